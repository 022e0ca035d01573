/*
 * dartcmds.h: operations on an existing dart: rotating its intake across clicked outline
 * vertices (edit mode 58, command 75), closing it at one or two vertices (edit mode 65,
 * command 76), turning it over (74), removing it (98), the dart operation with the output
 * settings' gapY length (106) and the dart-leg operation (50).
 *
 * A rotation moves the fraction gRotateDartFraction of the dart, typed as a percentage in the
 * value entry field, across the vertices in click order, each vertex taking an equal share of
 * the dart as it was at the start. The list holds at most kMaxRotateVertices; a click past
 * that beeps and is not taken.
 *
 * Owns gRotateDartFraction and these routines; dialog 428, the pattern checks and the refresh
 * are dartplace.h's, the geometry geometry/dartopen.h's.
 */
#ifndef VESTAMO_DESIGN_TOOLS_DARTCMDS_H
#define VESTAMO_DESIGN_TOOLS_DARTCMDS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct DartRec;
struct VertexRec;

enum { kModeRotateDart = 58, kModeCloseDart = 65, kModeRotateCollect = 66 };
enum {
  kCodeDartLeg = 50, kCodeTurnDart = 74, kCodeRotateDart = 75, kCodeCloseDart = 76,
  kCodeRemoveDart = 98, kCodeDartPlotValue = 106
};
enum { kMaxRotateVertices = 25 };
enum {
  kBeepRotateOtherPat = 49, kBeepCloseNextToMid = 77, kBeepDartLegGrading = 106,
  kBeepRotateListFull = 2450
};
enum { kMsgRotatePercent = 37 };

extern double gRotateDartFraction;  /* 0 to 1, 1.0 at start */

/* ---- Rotation (Dart menu item 3) ---- */
long setupRotateDart(void);
void endRotateDart(void);
int readRotateDartPercent(void);
/* The body of command 75: the clicks from p on, across which the dart is rotated. */
int32_t rotateDartClick(DPoint p, DartRec *dart);
/* The click of edit mode 58: command 75 on the first selected visible dart. */
long rotateDartModeClick(Point where, DPoint p, int16_t modifiers);

/* ---- Closing (Dart menu item 4) ---- */
long setupCloseDart(void);
void endCloseDart(void);
int32_t closeDartClick(DPoint p, DartRec *dart);
long closeDartModeClick(Point where, DPoint p, int16_t modifiers);

/* ---- The commands of Dart menu items 2, 5 and 6 and of the dart-leg submenu ---- */
/* mode 1 turn, 2 remove, 3 the gapY operation; the command's result. */
long dartMenuCmd(int32_t mode);
int32_t turnDartCmd(DartRec *dart);
int32_t removeDartCmd(DartRec *dart);
int32_t dartCmdWithPlotValue(DartRec *dart);
long dartLegCmd(int32_t mode);

/* 1 when p is among the first n entries of list. */
int isInPtrList(const void *p, void *const *list, int n);

#endif
