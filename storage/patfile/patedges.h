/*
 * patedges.h: one edge record of the pattern record (outline, split ring and cut line edges).
 *
 *   FIELD                 SIZE      PRESENT
 *   curve type            4         always (1 straight, 4 spline)
 *   edge flags            2         from version 3128; of it only kEFlagReverseMark is taken
 *   spline data           ...       curve type other than 1 (patsplines.h)
 *   spline grade rules    ...       curve type other than 1
 *   seam width 1          8         always (EdgeRec.seamWidth)
 *   seam width 2          8         always (EdgeRec.ringSeamWidth)
 *
 * Both return 1 or 0 after the failure was shown.
 */
#ifndef VESTAMO_STORAGE_PATFILE_PATEDGES_H
#define VESTAMO_STORAGE_PATFILE_PATEDGES_H

struct EdgeRec;

int writeEdgeRecord(EdgeRec *edge, short ref);
/* Reads into an edge of a ring being read (straight, no curve, no rules). On failure the edge
   is straight and holds no curve data or rules. */
int readEdgeRecord(EdgeRec *edge, short ref);

#endif
