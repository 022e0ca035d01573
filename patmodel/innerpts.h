/*
 * innerpts.h: a pattern's inner points, the kind-3 vertices of its innerPoints ring (linked
 * through next and prev only, no edges), and its reference point among them.
 *
 * PROVISIONAL, partly: adding points and the reference point are here with their behaviour;
 * removing, purging and copying inner points come with the split and inner-point module. A
 * point that cannot be allocated gives nil (gMemFailed set) and the caller gives up; the
 * program is not ended for it.
 *
 * Owns these two routines.
 */
#ifndef VESTAMO_PATMODEL_INNERPTS_H
#define VESTAMO_PATMODEL_INNERPTS_H

struct VertexRec;
struct PatRec;

/* Far outside any pattern: the reference point never lies on a piece. */
constexpr double kRefPointPos = -10000000.0;

/* A kind-3 point at (x, y) owned by pat, made the new first inner point (its place in the ring
   is in front of the old first, at the ring's end); nil when it cannot be allocated. */
VertexRec *addPatPoint(double x, double y, PatRec **pat);
/* An unselected inner point at (kRefPointPos, kRefPointPos) that becomes refPoint; nil on
   failure. */
VertexRec *addPatRefPoint(PatRec **pat);

#endif
