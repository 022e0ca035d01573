/*
 * dartplace.h: the two tools that put a new dart into a pattern's outline, the dialogs they
 * ask with, and the checks and pattern refresh that the dart commands (dartcmds.h) share.
 *
 * The define-dart tool (edit mode 57) takes an inner point as apex and two neighbouring outline
 * vertices; the insert-dart tool (edit mode 64) takes an optional inner point and two or three
 * outline vertices plus lengths typed in dialog 428. Both collect their clicks modally after
 * the first one, show every pick as an exclusive-or vertex highlight, and run one undoable
 * command (73 and 77).
 *
 * Dialog 428 remembers its lengths for the program's run, always in centimetres: the text
 * routines (inchesToText, parseLengthText) do the one conversion for imperial documents.
 *
 * Owns the remembered dialog values and these routines; the dart geometry is the geometry
 * kernel's (geometry/dartgeom.h, geometry/dartopen.h).
 */
#ifndef VESTAMO_DESIGN_TOOLS_DARTPLACE_H
#define VESTAMO_DESIGN_TOOLS_DARTPLACE_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct DartRec;
struct EdgeRec;
struct PatRec;
struct VertexRec;

enum { kModeDefineDart = 57, kModeInsertDart = 64 };
enum { kCodeDefineDart = 73, kCodeInsertDart = 77 };
enum { kDartLengthsDialogId = 428, kDartAdjustDialogId = 429 };

/* Dialog 428's items. */
enum {
  kDartItemOK = 1, kDartItemCancel = 2, kDartItemText = 3,
  kDartItemLabel1 = 4, kDartItemLen1 = 5, kDartItemUnit1 = 6,
  kDartItemLabel2 = 7, kDartItemLen2 = 8, kDartItemUnit2 = 9,
  kDartItemChoice1Text = 10, kDartItemChoice1 = 11, kDartItemChoice2Text = 12,
  kDartItemChoice2 = 13, kDartItemOption = 14
};

/* Beep explanations (string list 1006) and messages (string list 1001) of the dart tools. */
enum {
  kBeepDartNoVertex = 3, kBeepDartNoSecond = 4, kBeepDartOtherPat = 45,
  kBeepDartNotNeighbours = 46, kBeepDartNoInnerPt = 50, kBeepDartNegative = 51,
  kBeepDartLocked = 55, kBeepDartNeighbours = 58, kBeepDartOpen = 71, kBeepDartSplit = 83
};
enum {
  kMsgDartAdjustFailed = 33, kMsgDartCapMissed = 34, kMsgDartInsertFailed = 39,
  kMsgDartNotEligible = 48, kMsgDartCapAtEnd = 75, kMsgDartApexOutside = 82
};

/* The remembered values of dialog 428 (centimetres; choice 1 or 2; the option box). */
extern double gDartLength1;   /* 5.0 at start */
extern double gDartLength2;   /* 10.0 at start */
extern int32_t gDartChoice;   /* 1 at start */
extern uint8_t gDartOption;   /* 0 at start */

/* ---- The define-dart tool (edit mode 57, command 73) ---- */
void enterDefineDartMode(void);
void clearDartEditMode(void);
/* The click in mode 57 at model point p: the command's result, or 0. */
long defineDartClick(DPoint p);
/* The body of command 73: the dart through apex at the edge between a and b; 1 when made. */
int32_t defineDartCmd(VertexRec *apex, VertexRec *a, VertexRec *b);
int defineDartThroughPoint(VertexRec *apex, VertexRec *a, VertexRec *b, EdgeRec *edge);
/* Dialog 429: 1 for its first button (adjust the outline), 0 for the second. */
int askDartAdjust(void);

/* ---- The insert-dart tool (edit mode 64, command 77) ---- */
void enterInsertDartMode(void);
void endInsertDartMode(void);
long insertDartClick(DPoint p);
/* The body of command 77: apex may be nil (one is made), c may be nil (three points). */
int32_t insertDartCmd(VertexRec *apex, VertexRec *a, VertexRec *b, VertexRec *c, double len1,
                      double len2, int32_t choice);

/* ---- Shared with the dart commands ---- */
/* Dialog 428: 1 for OK with the lengths (cm) and the choice, 0 for Cancel. Without askLen1 the
   first length's items are hidden and the dialog says so; askLen2 shows the second. */
int runDartDialog(double *len1, double *len2, int32_t *choice, int askLen1, int askLen2);
/* 1 when darts may be put into v's pattern, else 0 with the beep explanation in *message
   (kMsgDartNotEligible is a message: its text is string list 1001's). */
int checkDartPattern(const VertexRec *v, short *message);
/* The pattern after a dart change: refreshed, its grain line recomputed, invalidated, and the
   attachments of the selection deselected. */
void refreshDartPat(PatRec **pat);
/* The dart geometry's failure code as the user sees it: messages 75 and 34, else the number. */
void reportDartCode(int code);

#endif
