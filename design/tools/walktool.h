/*
 * walktool.h: pattern walking: one pattern (the moving one) is laid against another (the fixed
 * one) at the clicked ends of two selected seams and rolled along them step by step with the
 * arrow keys, so that the user can compare the seams and put notch vertices at the contact
 * point on either pattern or both.
 *
 * A seam is a run of selected outline vertices, followed from the clicked end in the direction
 * in which its neighbour is selected. Lengths are centimetres, as edgeLength measures them: the
 * fixed run of length L1 is cut into n = max(1, round(L1 / 0.35)) equal steps and the moving
 * run of length L2 into as many, so that both walks reach their end vertices together. A run
 * of length 0 cannot be walked.
 *
 * The walk runs inside one click of edit mode 67, as the callback of undoable command 65: the
 * whole walk, with the vertices it added, is one undo step. Keys during the walk: up arrow one
 * step forward, down arrow one step back, "1" a notch vertex on the fixed pattern, "2" on the
 * moving one, "3" on both (keypad 1 to 3 likewise); Return, Enter or a click end it.
 *
 * Owns the walk state (for one walk) and these routines; the two length boxes are
 * lengthbox.h's.
 */
#ifndef VESTAMO_DESIGN_TOOLS_WALKTOOL_H
#define VESTAMO_DESIGN_TOOLS_WALKTOOL_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct EdgeRec;
struct PatRec;
struct VertexRec;

enum { kModeWalk = 67, kCodeWalk = 65 };
enum {
  kBeepWalkNoVertex = 3, kBeepWalkNearVertex = 40, kBeepWalkSplitEnd = 44, kBeepWalkDart = 47,
  kBeepWalkLocked = 55, kBeepWalkNoRun = 59, kBeepWalkSamePat = 60
};
enum { kQuestionWalkSeams = 53 };

/* The fixed run is cut into steps of about this length (cm). */
constexpr double kWalkStepCm = 0.35;
/* Steps shorter than what is left on an edge by this much stay on it (cm), and positions this
   close (as fractions of an edge) to its ends snap onto its vertices. */
constexpr double kWalkTol = 0.0001;

/* One run of the walk. */
struct WalkRun {
  PatRec **pat;          /* the run's pattern */
  VertexRec *start;      /* the clicked vertex */
  VertexRec *end;        /* the last selected vertex of its run */
  int dir;               /* +1 along the ring's next links, -1 along the previous links */
  double step;           /* step length, cm */
  DPoint pos;            /* the contact point, in the pattern's own coordinates */
  EdgeRec *edge;         /* the edge that holds pos */
  double frac;           /* part of edge covered in the walking direction: 0 entry, 1 far end */
  double walked;         /* signed sum of the steps taken, cm */
};

/* The walk in progress: 0 the fixed run, 1 the moving run. */
extern WalkRun gWalkRuns[2];

void startPatWalk(void);
void endWalkMode(void);
/* The click of edit mode 67: command 65 around patWalkClick. */
long walkModeClick(Point where, DPoint p, int16_t modifiers);
/* The body of command 65; 1 when a walk took place. */
int32_t patWalkClick(DPoint p);

/* The other end of the selected run that v ends, with its direction; nil when v is not
   selected or not the end of a run. */
VertexRec *selectedRunEnd(VertexRec *v, int *dir);
/* Length (cm) along the outline from v to end in the direction. */
double runLength(VertexRec *v, VertexRec *end, int dir);
/* Fills both runs from their ends and computes the steps; 0 when a run has length 0. */
int initWalk(VertexRec *fixedStart, VertexRec *fixedEnd, int fixedDir, VertexRec *movingStart,
             VertexRec *movingEnd, int movingDir, double *step1, double *step2);
/* The rotation (about the moving start vertex) that turns the moving run's first direction
   onto the fixed run's. */
void walkStartRotation(VertexRec *fixedStart, int fixedDir, VertexRec *movingStart, int movingDir,
                       DPoint *pivot, double *cosA, double *sinA);
/* The moving pattern's translation that puts its point onto the fixed point. */
void alignTranslation(DPoint fixedPt, DPoint fixedOffset, DPoint movingPt, DPoint movingOffset,
                      DPoint *out);
/* Moves a run's contact point by step toward its end vertex (advance) or start vertex
   (retreat); the new current edge. */
EdgeRec *advanceOnRun(WalkRun *run, double step);
EdgeRec *retreatOnRun(WalkRun *run, double step);
/* One step of both runs, d = +1 forward or -1 back, with the moving pattern rolled on; 1. */
int walkStep(int d);
/* A notch vertex at the contact point of run 1 (fixed) or 2 (moving): 1 when added or refused
   with a beep, 0 when the edge could not be split. */
int addWalkVertex(int which);

#endif
