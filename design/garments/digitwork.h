/*
 * digitwork.h: the record of the pattern being digitized, the rules that accept or refuse each
 * digitizing action, the history of accepted actions with its one-step undo, and the
 * exclusive-or marks that show the data in the pattern window.
 *
 * One DigitWorkRec exists at a time (gDigitWork, nil when none). Every accepted action grows one
 * array by one element: an outline point of kind 1 (corner point), 2 (notch point: a vertex with
 * a direction) or 4 (notch: a point inside a curve), an inner point, the direction of a notch
 * point, a grade point of the last point for the next graded size, or one of the two points of
 * the direction line (the digitized grain). A refused action calls digitWarn (digitmode.h) with
 * the number of its digitizer message and changes nothing. The caller (handleDigitButton) puts
 * the action's button code into the history when an add routine answers 1; undoDigitAction takes
 * the newest one back.
 *
 * Flag byte of an outline point: the kind in the low four bits, kDigitHasDir when its direction
 * was digitized, kDigitGraded when it has grade points. Of an inner point: kDigitInner, plus
 * kDigitGraded.
 *
 * Owns gDigitWork, the list that received the last point, and these routines; the pattern made
 * from the record is digitpat.h's, the mode around it digitmode.h's.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_DIGITWORK_H
#define VESTAMO_DESIGN_GARMENTS_DIGITWORK_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

enum {
  kDigitCorner = 1, kDigitNotchPt = 2, kDigitNotch = 4, kDigitInner = 8,
  kDigitHasDir = 16, kDigitGraded = 32, kDigitKindMask = 0x0F
};

/* The list that received the last point. */
enum { kDigitOutlineList = 1, kDigitInnerList = 3 };

/* Button codes of the actions kept in the history. */
enum {
  kDigitCodeCorner = 1, kDigitCodeNotchPt = 2, kDigitCodeNotchDir = 4, kDigitCodeNotch = 8,
  kDigitCodeGrade = 16, kDigitCodeInner = 32, kDigitCodeDirection = 128
};

/* Digitizer messages (string list 1008). */
enum {
  kDigitMsgLoseData = 1, kDigitMsgFirst = 2, kDigitMsgDirTooClose = 4, kDigitMsgDirDone = 5,
  kDigitMsgNotchFirst = 6, kDigitMsgGradeIncomplete = 7, kDigitMsgTooClose = 8,
  kDigitMsgNoNotchPt = 9, kDigitMsgHasDir = 10, kDigitMsgNoGradable = 11,
  kDigitMsgGradesDone = 12, kDigitMsgFewClosed = 13, kDigitMsgNoDirection = 14,
  kDigitMsgNothingAbandon = 15, kDigitMsgNothingUndo = 16, kDigitMsgFewOpen = 17
};
enum { kDigitMessageList = 1008 };

struct DigitWorkRec {
  Handle boundPts;        /* DPoint per outline point, in the order digitized */
  Handle innerPts;        /* DPoint per inner point */
  Handle notchDirPts;     /* direction points, in the order of the notch points owning them */
  Handle boundGradePts;   /* grade points of outline points, in the order given */
  Handle innerGradePts;   /* grade points of inner points */
  Handle boundFlags;      /* a flag byte per outline point */
  Handle innerFlags;      /* a flag byte per inner point */
  Handle history;         /* int32 button code per accepted action, oldest first */
  int32_t boundCount;
  int32_t boundMainCount; /* outline points that are not notches */
  int32_t innerCount;
  int32_t notchDirCount;
  int32_t directionState; /* 0 none, 1 first point given, 2 both */
  int32_t boundGradeCount;
  int32_t innerGradeCount;
  int32_t gradeProgress;  /* grade points given so far for the last point */
  int32_t historyCount;
  DPoint directionFrom;
  DPoint directionTo;
};

extern DigitWorkRec **gDigitWork;
extern int32_t gDigitLastList;  /* kDigitOutlineList or kDigitInnerList */

/* Frees an existing record, makes a new empty one and clears the context's finished flag;
   0 (nothing made) when memory is short. */
int newDigitWork(void);
void disposeDigitWork(void);

/* Each 1 when accepted, 0 when refused (digitWarn called, nothing changed). */
int addBoundPoint(int32_t kind, DPoint p);
int addInnerPoint(DPoint p);
int addNotchDir(DPoint p);
int addGradePoint(DPoint p);
int addDirectionPoint(DPoint p);
/* Appends an accepted action's button code to the history. */
void addDigitHistory(int32_t code);
/* Drops the newest history entry. */
void dropDigitHistory(void);

/* Undoes the newest action; the removal's result (0 with message 16 when nothing can be
   undone). */
int undoDigitAction(void);
int removeBoundPoint(void);
int removeInnerPoint(void);
int removeNotchDir(void);
int removeGrading(void);
int removeDirection(void);

/* Draws every mark of the record once (again: erases them); nothing without a record, while
   the pen is replayed or after the pattern was made. */
void drawDigitMarks(void);

/* Element access for the pattern maker and the tests. */
DPoint digitPt(Handle h, int32_t i);
uint8_t digitFlag(Handle h, int32_t i);
int32_t digitHistoryAt(int32_t i);

#endif
