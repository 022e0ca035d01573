/*
 * innerpts.h: a pattern's inner points, the kind-3 vertices of its innerPoints ring (linked
 * through next and prev only, no edges), and its reference point among them.
 *
 * A point that cannot be allocated ends the program through the fatal alert (fatalIfNil); when
 * the user cancels the quit the call gives nil (gMemFailed set) and the caller gives up.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_PATMODEL_INNERPTS_H
#define VESTAMO_PATMODEL_INNERPTS_H

struct VertexRec;
struct PatRec;
struct PatDoc;

/* Far outside any pattern: the reference point never lies on a piece. */
constexpr double kRefPointPos = -10000000.0;

/* A kind-3 point at (x, y) owned by pat, made the new first inner point (its place in the ring
   is in front of the old first, at the ring's end); nil when it cannot be allocated and the
   user went on after the fatal alert. */
VertexRec *addPatPoint(double x, double y, PatRec **pat);
/* The same without the fatal alert: nil with gMemFailed set when the point cannot be
   allocated, for callers that undo their work and report the shortage themselves. */
VertexRec *tryAddPatPoint(double x, double y, PatRec **pat);
/* An unselected inner point at (kRefPointPos, kRefPointPos) that becomes refPoint; nil on
   failure. */
VertexRec *addPatRefPoint(PatRec **pat);
/* The same without the fatal alert (as tryAddPatPoint). */
VertexRec *tryAddPatRefPoint(PatRec **pat);

/* Unlinks p (innerPoints moves on, or becomes nil when p was alone) and frees it; nil does
   nothing. */
void removePatPoint(VertexRec *p, PatRec **pat);
/* Removes every inner point but the reference point that lies outside the bounding box of its
   pattern's region (patterns without a region are left alone); 1. */
int purgeStrayPoints(PatDoc **doc);
/* Frees every inner point and adds a new reference point. */
void resetPatPoints(PatRec **pat);
/* A copy owned by pat with each point's vertex data, flags, grade rules and dart references;
   the image of the source owner's reference point becomes pat's. Nil, with nothing left, on failure. */
VertexRec *dupPointRing(VertexRec *ring, PatRec **pat);
/* dst's inner points become a copy of src's (nil without any); 1, or 0 on failure (dst
   unchanged). */
int copyPatPoints(PatRec **src, PatRec **dst);

#endif
