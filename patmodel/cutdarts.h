/*
 * cutdarts.h: carrying a pattern's darts over to its cut line (or to a new outline).
 *
 * Each dart of the target list is placed on the target ring where the line from its source
 * dart's tip through each of the source's leg and cap vertices crosses the ring, and its cap is
 * built again there; a dart that cannot be placed is hidden and purged. The two lists run in
 * step, one target dart for each visible source dart.
 *
 * Owns gCutDartFailed.
 */
#ifndef VESTAMO_PATMODEL_CUTDARTS_H
#define VESTAMO_PATMODEL_CUTDARTS_H

#include <stdint.h>

struct VertexRec;
struct DartRec;

enum { kDartsToCutLine = 0, kDartsToOutline = 1 };

/* Set when a dart carried onto the cut line could not be closed there. */
extern uint8_t gCutDartFailed;

/* Settles *toDarts on the ring `to` built from `from` (the ring is read again from its owner
   after each dart, as placing one can change its first vertex); 1. */
int transferDartsToCutLine(VertexRec *from, VertexRec *to, DartRec *fromDarts, DartRec **toDarts,
                           int mode);
int transferDartToCutLine(VertexRec *from, VertexRec *to, DartRec *fromDart, DartRec *toDart,
                          int cutLine);
/* Places the target dart's legStart (which 1), legEnd (2) or mid (3) on the ring; 1 when
   placed. */
int projectDartPoint(VertexRec *ring, DartRec *fromDart, DartRec *toDart, int which);
/* Builds the dart's cap again on its ring, tried on a scratch copy of the pattern first; 1 when
   the dart could be closed. */
int closeCutLineDart(DartRec *dart, int cutLine);

#endif
