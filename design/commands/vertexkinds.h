/*
 * vertexkinds.h: the small commands of menus 1004 and 1009 that change one attribute of the
 * selected vertices, edges, inner points or patterns: vertex kind (code 28), curve-point
 * direction (118), spline node reduction (104), mirror line (110, 111), joining open outlines
 * (121), inner point type with dialog 452 (112), outline start (125) and second point (116,
 * 117), and the seam mark of an edge (124).
 *
 * Each menu entry prunes the selection where its command needs that, then runs one undoable
 * command whose body walks the selected visible objects of one kind. A body reports the objects
 * it visited, not those it changed: a refused object stays as it was.
 *
 * Owns these commands, dialog 452's item procedure, gSplineReduceTol and the inner point type
 * marks; the attributes themselves are the model's (patmodel/mirrorline.h, ringutil.h,
 * joinopen.h, geometry/dirpoint.h).
 */
#ifndef VESTAMO_DESIGN_COMMANDS_VERTEXKINDS_H
#define VESTAMO_DESIGN_COMMANDS_VERTEXKINDS_H

#include <stdint.h>

#include "geometry/vertex.h"
#include "platform/toolbox/dialogs.h"

struct EdgeRec;
struct PatRec;
struct VertexRec;

enum {
  kCodeToggleKind = 28, kCodeFlipNotches = 118, kCodeReduceSpline = 104, kCodeMirrorLine = 110,
  kCodeClearMirror = 111, kCodeJoinOpen = 121, kCodePointType = 112, kCodeOutlineStart = 125,
  kCodeSecondPoint = 116, kCodeClearSecond = 117, kCodeEdgeMark = 124
};
enum { kBeepNoneMarked = 117, kBeepReduceFailed = 118 };
enum { kPointTypeDialog = 452 };
/* Inner point types are VertexRec.flags2's kVFlag2PointType2 and kVFlag2PointType3
   (geometry/vertex.h). */

/* The node reduction tolerance: 1 at the first choice, 2 more at each repetition, at most 20. */
extern double gSplineReduceTol;

/* ---- Per-object operations: 1 when the object was changed ---- */
/* Corner <-> curve point; inner points stay. The menu's toggleCornerVertex: the per-vertex step
   of toggleSelVertexKinds. */
int toggleVertexKind(VertexRec *v);
/* A corner made a notch with its default direction (gFlipNotchDir deciding the side), and a
   notch made a corner; each redrawn with its graded copies. 0 for another kind. */
int makeNotchVertexDrawn(VertexRec *v);
int makeCornerVertexDrawn(VertexRec *v);
int reverseNotchDir(VertexRec *v);        /* a curve point's direction turned by a half turn */
int reduceEdgeSpline(EdgeRec *edge);      /* refit with fewer nodes within gSplineReduceTol */
int setPointType(VertexRec *p, int32_t type);  /* type 1..3; -1 changes nothing (0) */
int toggleEdgeMark(EdgeRec *edge);        /* the seam mark, not on gap or mirror edges */
int32_t getSelPointType(void);            /* type of the selected inner points, -1 mixed */

/* ---- Command bodies ---- */
int32_t toggleSelVertexKinds(void);       /* 28, then seams and graded outlines */
int32_t reverseSelNotchDirs(void);        /* 118, then seams (the menu's recalcCurveVertex) */
int32_t reduceSelSplines(void);           /* 104 */
int32_t setSelMirrorLines(void);          /* 110 */
int32_t clearSelMirrorLines(void);        /* 111 */
int32_t joinSelOpenPats(void);            /* 121: the number of joins */
int32_t setSelPointTypes(int32_t type);   /* 112 */
int32_t setSelOutlineStarts(void);        /* 125, the menu's vertexPairCmd125 */
int32_t markSelSecondPoints(void);        /* 116, the menu's vertexPairCmd116 */
int32_t clearSelSecondPoints(void);       /* 117, the menu's mirrorVertexCmd */
int32_t toggleSelEdgeMarks(void);         /* 124, then seams */

/* Every spline edge of every outline of the current document refitted within tolerance, each
   pattern refreshed; gSplineReduceTol is restored afterwards (the importers). */
void reduceAllSplines(double tolerance);

/* ---- Menu entries: 1 when a command was recorded ---- */
long doToggleVertexKindCmd(void);
long doReverseNotchDirsCmd(void);
long doReduceSplineCmd(void);    /* code 104, the menu's splineEdgeCmd */
long doSetMirrorLineCmd(void);   /* code 110, the menu's lineEdgeCmd */
long doClearMirrorLineCmd(void); /* code 111, the menu's mirrorPatsCmd */
long doJoinOpenPatsCmd(void);
long doPointTypeCmd(void);       /* dialog 452, code 112: the menu's pointDialog452Cmd */
long doSetOutlineStartCmd(void);
long doMarkSecondPointCmd(void);
long doClearSecondPointCmd(void);
long doToggleEdgeMarkCmd(void);

/* Dialog 452: radio items 4, 5 and 6 for types 1 to 3; OK 1, Cancel 2. The chosen type (or -1)
   and whether it was confirmed are left in the two globals. */
void pointTypeDlgProc(DialogPtr dialog);
extern int32_t gPointTypeChoice;
extern uint8_t gPointTypeAccepted;

#endif
