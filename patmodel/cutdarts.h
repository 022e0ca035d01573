/*
 * cutdarts.h: carrying a pattern's darts over to its cut line (or to a new outline).
 *
 * Each dart of the target list belongs to the dart at the same place in the source list. Its
 * leg ends and cap are the points where the lines from the source dart's tip through the
 * source's leg ends and cap meet the target ring: the ring gets a vertex there (or the vertex
 * already there moves onto the point), with the dart's marks, and the vertex the target dart
 * named before hands on its curve point and, for a leg, its grade rules. The dart is then
 * closed on the ring by building its cap again, tried first on a duplicate of the pattern so
 * that a cap that cannot be built leaves the pattern alone. A dart that cannot be placed is
 * hidden and purged; one that cannot be closed sets gCutDartFailed.
 *
 * Owns these operations and gCutDartFailed.
 */
#ifndef VESTAMO_PATMODEL_CUTDARTS_H
#define VESTAMO_PATMODEL_CUTDARTS_H

#include <stdint.h>

struct VertexRec;
struct DartRec;

enum { kDartsToCutLine = 0, kDartsToOutline = 1 };
enum { kDartPointLegStart = 1, kDartPointLegEnd = 2, kDartPointMid = 3 };

/* Set when closing a dart carried onto the cut line failed; the seam code reads and clears it. */
extern uint8_t gCutDartFailed;

/* Places every dart of *toDarts on the ring `to` built from `from`; the darts that cannot be
   placed are hidden and purged. Always 1. */
int transferDartsToCutLine(VertexRec *from, VertexRec *to, DartRec *fromDarts, DartRec **toDarts,
                           int mode);
/* One pair of darts; always 1. */
int transferDartToCutLine(VertexRec *from, VertexRec *to, DartRec *fromDart, DartRec *toDart,
                          int mode);
/* The source dart's point `which` (kDartPoint...) projected from its tip onto ring; 1 when the
   target dart now names a vertex of ring there. */
int projectDartPoint(VertexRec *ring, const DartRec *fromDart, DartRec *toDart, int which);
/* Builds the dart's cap again on its ring, first on a duplicate of its pattern; 1 when done. */
int closeCutLineDart(DartRec *dart, int mode);

#endif
