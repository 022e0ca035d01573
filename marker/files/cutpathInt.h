/*
 * cutpathInt.h: the parts of a piece's knife path (cutpath.h) that the knife-path files share
 * and their tests call: outline runs, the start corner of a closed outline, slits and shaped
 * notches, the split vertex and leads of folded pieces, and the two halves of a fold-cut piece.
 *
 * A ring is a piece polygon seen by the knife: points 0..n (n repeats 0 on a closed ring) in
 * the piece's own coordinates, one flag byte per point and one notch record per notch point in
 * point order. Flag bits (piecepoly.h's marks):
 *
 *   BIT    VALUE  MEANING HERE
 *   0      0x01   the point carries a notch (its record is the next one in point order)
 *   2      0x04   meeting point: the outline is cut in two runs from point 0 that meet here
 *   4      0x10   the segment from this point to the next one is not cut
 *
 * A closed ring notched at point 0 holds a second record for point n; the runs cut it there.
 * Every position is written as cutPointOf(point, P), P the placed piece's position.
 *
 * Every routine that writes returns 1, or 0 as soon as a write fails; 0 stops the piece.
 * Knife state along a run: the run knows whether the knife is down only from its own blocks.
 *
 * Owns nothing; the writer's state and the emitters are cutcmds.h's, the settings cutprefs.h's.
 */
#ifndef VESTAMO_MARKER_FILES_CUTPATHINT_H
#define VESTAMO_MARKER_FILES_CUTPATHINT_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PiecePolyRec;
struct PieceOutlineRec;

/* Bits of a ring's flag bytes (the polygon's marks) read by the knife path */
enum {
  kCutFlagNotch = 0x01,
  kCutFlagMeeting = 0x04,
  kCutFlagNoCut = 0x10
};

/* Error list entry shown when a fold-cut piece cannot be split: ^0 the piece name */
enum { kCutErrCannotUnfold = 2350 };

/* A polygon as the runs read it. */
struct CutRing {
  const DPoint *points;         /* n + 1 points */
  const DPoint *tips;           /* notchCount notch points (inner ends), or nil */
  const uint8_t *flags;         /* n + 1 flag bytes */
  int32_t n;                    /* index of the last point */
  int32_t notchCount;           /* records behind tips; a notch flag beyond them is ignored */
};

/* The ring view of a polygon; false (ring cleared) for nil or a polygon without points. */
bool cutRingOf(const PiecePolyRec *poly, CutRing *ring);

/* ---- Outline runs ---- */
/* Cuts the segments a-1 -> a, ..., b-1 -> b and the notches at a..b (the skip point's is left
   out; -1 none). liftFirst writes knife up first, liftLast knife up at the end; doNotches cuts
   the slits (all before the outline with gCutNotchesFirst), doCut the segments. */
int cutRunForward(const CutRing *ring, int32_t skip, DPoint pos, int32_t a, int32_t b,
                  bool liftFirst, bool liftLast, bool doNotches, bool doCut);
/* Cuts the segments a -> a-1, ..., b+1 -> b walking down, and the notches at a-1..b; the one
   at a too with startNotch. */
int cutRunBackward(const CutRing *ring, int32_t skip, DPoint pos, int32_t a, int32_t b,
                   bool startNotch, bool liftFirst, bool liftLast);
/* The same leaving out the notch at b, which a forward run ending at b has cut already. */
int cutRunBackwardTo(const CutRing *ring, int32_t skip, DPoint pos, int32_t a, int32_t b,
                     bool startNotch, bool endNotch, bool liftFirst, bool liftLast);
/* Cuts the ring a..b (normally 1..n) once round from its start corner. */
int cutClosedOutline(const CutRing *ring, int32_t skip, DPoint pos, int32_t a, int32_t b);

/* The point the cut of a closed ring starts after: a when point a-1 is a corner, else the
   point after the first corner among a..b-2, else a. */
int32_t findCutStartCorner(const DPoint *points, int32_t a, int32_t b, int32_t n);
/* The angle at point i (its neighbours across the closing point for 0 and n) lies strictly
   between 22.5 and 157.5 degrees. */
bool isCutCorner(int32_t i, const DPoint *points, int32_t n);

/* ---- Slits ---- */
/* Cuts the slit from outline point A (at file position here) to notch point B. */
int cutNotchSlit(LongPt here, DPoint pos, DPoint a, DPoint b);
/* The slit end: B, or with gStretchShortSlits and a slit of 0.01 cm to gSlitStretchLimit the
   point gSlitStretchLength from A towards B. */
DPoint stretchShortSlit(DPoint a, DPoint b);

/* ---- Shaped notches ---- */
/* A copy of the polygon with every notch that is cut as a V or box built into the outline and
   the others kept as slit notches; nil when it has no notches or memory is short (the
   allocation warning is raised). */
PiecePolyRec *buildNotchedCutPoly(const PiecePolyRec *poly);

/* ---- Folded pieces ---- */
/* The point among from..to-1 where a folded piece's two runs meet, in three passes of fewer
   tests; false when none passes. flipped: orientation 5 or 7. */
bool findFoldSplitVertex(const DPoint *points, DPoint pos, int32_t from, int32_t to, double minY,
                         double maxY, bool flipped, int32_t *split);
/* The knife path of a folded piece's ring (its point n ends the fold line). */
int cutFoldedOutline(const CutRing *ring, DPoint pos, double minY, double maxY, bool flipped);
/* A lead of gFoldLeadLength along A -> B: a lead-in ending at A (knife up, move, knife down,
   move to A) or a lead-out beyond B (move there, knife up). */
int cutLeadInOut(DPoint a, DPoint b, DPoint pos, bool leadOut);
/* The piece cut as the two halves of its outline folded along the middle of its box. 0 when
   the halves cannot be made (after a message naming the piece) or a write failed. */
int cutFoldPieceHalves(PieceOutlineRec **rec, DPoint pos, int32_t code, bool bufferBit,
                       const char *pieceName);

/* The point (piece coordinates) lies in the outline record's box, sides included. */
bool isPointInOutlineBox(DPoint p, PieceOutlineRec **rec);

/* The polygon the knife follows: the buffered one unless the piece cuts its piece polygon,
   and the cached cut polygon when the chosen one has notches. */
const PiecePolyRec *cutOutlinePoly(PieceOutlineRec **rec, bool bufferBit, bool useCutPoly);

#endif
