/*
 * rotatecmds.h: turning patterns: palette tools 10 (about a picked pivot, towards a picked
 * point), 1001 (about the pattern's or group's centre) and 1002 (a quarter turn), the rotate
 * submenus (16 the selected patterns, 17 the grade rules of the selected points) with their
 * presets, and the angle dialog 409.
 *
 * The tools turn the geometry step by step while the mouse moves (command 8, the snapshot taken
 * before tracking began is what Undo restores) and record the whole turn in the accumulated
 * rotation at the end, so that the pattern can later be turned back to its reference
 * orientation. A grouped pattern turns with its whole group about one centre.
 *
 * Direction: the angle dialog remembers counter-clockwise (1) or clockwise (2); every later
 * menu rotation turns that way.
 *
 * Owns RotTrackRec, the direction and angle globals, the tools, the menu rotations and dialog
 * 409. The turns themselves are patmodel/patxform.h's and groups.h's; the per-point rotation of
 * grade rules is gradingsel.h's.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_ROTATECMDS_H
#define VESTAMO_DESIGN_COMMANDS_ROTATECMDS_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/types.h"

struct PatRec;
struct VertexRec;

enum { kCodeRotate = 8 };
enum { kRotModeCentre = 1, kRotModePivot = 2, kRotModeQuarter = 3 };
enum { kRotCcw = 1, kRotCw = 2 };
enum { kDragPivotRotation = 14, kDragCentreRotation = 15 };
enum { kRotStepStart = 1, kRotStepMove = 2, kRotStepEnd = 3 };
/* Beep explanations (list 1006). */
enum { kBeepRotNothing = 3, kBeepRotSamePoint = 4, kBeepRotNoPat = 8, kBeepRotNoRefLine = 16,
       kBeepRotOtherGroup = 34, kBeepRotHidden = 55 };
/* Dialog 409: 1 OK, 2 Cancel, 3 counter-clockwise, 4 clockwise, 7 the angle in degrees. */
enum { kAngleDialogId = 409, kAnOK = 1, kAnCancel = 2, kAnCcw = 3, kAnCw = 4, kAnAngle = 7 };

struct RotTrackRec;
typedef void (*RotStepProc)(RotTrackRec *rec, Point where, int step);

/* One interactive rotation, from the pick that starts it to the closing click. */
struct RotTrackRec {
  Point lastWin;            /* the window point of the last step */
  Point startWin;           /*   and of the start */
  DPoint centreDoc;         /* the centre of the turn, document coordinates */
  DPoint anchor;            /* the constraint's anchor: the second pick, or the picked point */
  DPoint centrePat;         /* the centre in the pattern's own frame */
  VertexRec *vertex;        /* the picked vertex: its pattern is the one turned */
  PatRec **pat;
  DPoint trackedStart;      /* pivot rotation: the second pick, pattern frame, at the start */
  DPoint trackedNow;        /*   and turned along with the pattern */
  int32_t savedFlag;        /* 1 when status bit 0x80 was set when tracking began */
  int32_t scrollH, scrollV; /* scroll origin, buffered windows only */
  RotStepProc step;
};

extern int32_t gRotDirection;   /* kRotCcw or kRotCw */
extern double gRotAngle;        /* the last typed angle, radians */
extern uint8_t gRotAccepted;    /* dialog 409 was confirmed */

/* ---- Tools ---- */
long doPivotRotateTool(DPoint p);    /* tool 10 */
long doCenterRotateTool(DPoint p);   /* tool 1001 */
long doRotate90Tool(DPoint p);       /* tool 1002 */
/* The callback of code 8 by mode (args.mode): 1 centre, 2 pivot, 3 quarter turn, else 0. */
int32_t rotateCmdCallback(CmdArgsRec args);
int32_t trackPivotRotation(CmdArgsRec args);
int32_t trackCenterRotation(CmdArgsRec args);
int32_t rotatePat90(CmdArgsRec args);

/* ---- Tracking ---- */
RotTrackRec *newPivotRotTrack(PatRec **pat, VertexRec *v, DPoint pivot, DPoint second);
RotTrackRec *newCenterRotTrack(PatRec **pat, VertexRec *v, DPoint picked);
/* Until the closing click, release or typed value; 1 when it finished, 0 when it stopped. */
int trackRotation(RotTrackRec *rec);
/* Turns the pattern (group) at once so that pivot -> tracked point lies along the snap mode's
   line; 1, or 0 after beep 16 (modes 2 and 3 without a reference line). */
int rotateToSnapDirection(RotTrackRec *rec);
void rotTrackXorStep(RotTrackRec *rec, Point where, int step);
void rotTrackBufferedStep(RotTrackRec *rec, Point where, int step);
/* The turn of a move step from the last point to where (document coordinates of window
   points); nothing when the cosine is outside -1..1. */
void rotTrackTurn(RotTrackRec *rec, Point where);

/* ---- Menus ---- */
/* Submenu 16 (variant 0) or 17 (1), item 1-5 a preset, 7 the dialog, else nothing. */
long doRotateMenu(short item, int variant);
/* Dialog 409, then command 8 (variant 0) or 51 (1) with the typed angle. */
long doRotateByAngle(int variant);
/* The cosine and sine of a typed angle, each within 0.0001 of 0, 1 or -1 snapped to it. */
void angleCosSin(double radians, double *cosA, double *sinA);
/* The body of code 8 from the menus: every visible selected pattern (its group once) turned by
   (cosA, sinA), clockwise when so remembered; 1 when any turned. */
int32_t rotateSelPats(double cosA, double sinA);
void rotateAngleDlgProc(DialogPtr dialog);

#endif
