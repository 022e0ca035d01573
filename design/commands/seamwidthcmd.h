/*
 * seamwidthcmd.h: the seam width of the selected outline edges (dialog 411, command 59) and the
 * two seam-allowance switches of a pattern (dialog 431, command 61).
 *
 * Dialog 411 takes one width for every selected edge, in centimetres or inches; with its inside
 * option the width is taken to the inside of the outline (the outline becomes the cut line).
 * Widths of one pattern are all negative or none: an edge whose new width has the other sign
 * than its pattern's edges keeps its width, with a beep. Dialog 431 switches a pattern's seam
 * allowance on or off and says whether its outline is its cut line; a linked copy stands for
 * its parent, and the parent's copies follow.
 *
 * Lengths: the dialog shows centimetres (model units / 5); gEdgeSeamWidth is in model units.
 *
 * Owns the dialog state below.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_SEAMWIDTHCMD_H
#define VESTAMO_DESIGN_COMMANDS_SEAMWIDTHCMD_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "platform/toolbox/dialogs.h"
#include "services/prefs/shapeprefs.h"

struct EdgeRec;
struct PatRec;
struct VertexRec;

enum {
  kSeamWidthDialogId = 411,
  kPatSeamDialogId = 431,
  kCodeEdgeSeamWidth = 59,
  kCodePatSeamSettings = 61,
  /* dialog 411 */
  kSwOK = 1, kSwCancel = 2, kSwSecond = 4, kSwWidth = 6, kSwInside = 7, kSwUnit1 = 8,
  kSwUnit2 = 9,
  /* dialog 431 */
  kPsOK = 1, kPsCancel = 2, kPsSeamOn = 3, kPsOutlineIsCut = 4, kPsOutlineIsSew = 5,
  kPsLine = 7, kPsFrame = 8,
  /* texts */
  kMsgNoSeamAllowance = 48,      /* string list 1001 */
  kQuestionMixedWidths = 11,     /* string list 1001 */
  kBeepWidthUnreadable = 54,     /* string list 1006 */
  kBeepWidthSign = 109,
  kBeepTooSmall = 113,
  kTextMixed = 7,                /* string list 1005: the second widths disagree */
  kTextUnitCm = 2, kTextUnitIn = 4
};

/* The second width shown when the selected edges' second widths disagree. */
constexpr double kMixedSecondWidth = 32767.0;

/* The default seam width the dialog offers is the preference gDefaultSeamWidth
   (services/prefs/shapeprefs.h). */

extern double gEdgeSeamWidth;       /* model units */
extern double gEdgeSecondWidth;     /* model units, kMixedSecondWidth when mixed */
extern double gEdgeStartWidth;      /* what the dialog opened with, model units */
extern uint8_t gEdgeSeamInside;     /* the inside option */
extern uint8_t gMirrorCornerSeam;   /* force: every edge takes the width, even an equal one */
extern uint8_t gEdgeSeamChanged;

extern PatRec **gPatSeamPat;        /* dialog 431's pattern */
extern uint8_t gPatSeamOn, gPatSeamOutlineIsCut, gPatSeamChanged;

/* ---- Dialog 411 ---- */
long doEdgeSeamWidthCmd(void);
int collectEdgeSeamWidth(void);      /* 1 when the dialog may open */
void initEdgeSeamWidthDlg(DialogPtr dialog, double secondWidth);
/* OK: 1 and the state set when the width is accepted, 0 after the beep (the dialog stays). */
int readEdgeSeamWidthDlg(DialogPtr dialog);
void edgeSeamWidthDlgProc(DialogPtr dialog);
int32_t applyEdgeSeamWidth(void);    /* 1 when an edge changed */
int32_t applyEdgeSeamWidthCallback(CmdArgsRec args);
int setEdgeSeamWidth(EdgeRec *edge);
int markPatSeamRebuild(VertexRec *v);
/* Some selected pattern is open or has a split line. */
int selHasOpenOrSplitPat(void);

/* ---- Dialog 431 ---- */
long doPatSeamSettingsCmd(void);
void initPatSeamDlg(DialogPtr dialog);
int readPatSeamDlg(DialogPtr dialog, PatRec **pat);
void patSeamDlgProc(DialogPtr dialog);
int32_t applyPatSeamSettings(void);
int32_t applyPatSeamSettingsCallback(CmdArgsRec args);

#endif
