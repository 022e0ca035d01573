/*
 * dartopen.h: opening, moving and closing darts by turning runs of the outline about the tip.
 *
 * A dart's opening is the angle at its tip between the two legs. Opening a dart of width w at a
 * vertex V turns the run on one side of V (or half the angle on each side) so that the chord
 * 5w (w in centimetres) opens at V; moving part of a dart to another vertex turns the run
 * between them by that part of the opening; closing turns the runs next to the cap until the
 * legs meet, and merges them into a corner. Result codes are dartgeom.h's.
 *
 * Owns these operations; caps are made by dartgeom.h, runs turned by rotateOutlineRun.
 */
#ifndef VESTAMO_GEOMETRY_DARTOPEN_H
#define VESTAMO_GEOMETRY_DARTOPEN_H

#include "geometry/dpoint.h"

struct DartRec;
struct EdgeRec;
struct VertexRec;

enum { kRunSideAfter = 1, kRunSideBefore = 2 };

/* What refitting the splines at a fixed run end needs from before the turn. */
struct RunEndMemo {
  VertexRec *end;        /* the vertex that stays at its distance from its neighbour */
  VertexRec *neighbour;  /* its neighbour inside the turned run */
  double length;         /* their distance before the turn */
  EdgeRec *inCopy;       /* copies of end's incoming and outgoing edges, with the old ends */
  EdgeRec *outCopy;
  DPoint inStart, inEnd, outStart, outEnd;
};

/* Moves part (fraction) of the dart's opening to a new dart at outline vertex v; the dart that
   remains (nil when it was moved whole, its legs then merged into a corner, or on failure, the
   run then turned back) with *code. */
DartRec *rotateDart(DartRec *dart, VertexRec *v, double fraction, int *code);
/* Opens a dart of width w (cm) at v, turning the run from v's new copy to the vertex before
   end (side 1) or from the vertex after end to v (side 2); with spline set the curves at end
   are refitted. A result code. */
int openDartByWidth(VertexRec *tip, VertexRec *v, VertexRec *end, double w, int side,
                    int spline);
/* The same with half the angle on each side: the run towards firstEnd (side 2) and the run
   towards secondEnd (side 1); the dart is made with the second turn when dart is set. */
int openDartBothSides(VertexRec *v, VertexRec *tip, VertexRec *firstEnd,
                      VertexRec *secondEnd, double w, int spline, int dart);
/* Turns the run next to copy (copy is v's new copy after v) towards end by (cosA, sinA) and,
   with dart set, makes the dart at legs a and b; on failure the run is turned back. */
int openDartRun(VertexRec *tip, VertexRec *a, VertexRec *b, VertexRec *copy,
                VertexRec *end, int side, double cosA, double sinA, int spline, int dart);
/* Puts memo.end back at its old distance from the turned neighbour, on its circle about the
   tip, and fits the remembered curves to the new ends. Frees the copies; 1, 0 when the circles
   do not meet. */
int refitRunEndSplines(RunEndMemo *memo, VertexRec *tip);
/* Closes the dart by turning the run from v1 (one vertex; side 1 the run after v1 up to the
   cap, side 2 from the cap up to the vertex before v1) or the two runs between v2 and v1 half
   way each; the legs merge into a corner and the dart goes. 1, or a code with nothing changed. */
int closeDart(DartRec *dart, VertexRec *v1, VertexRec *v2, int side, int *code, int spline);

#endif
