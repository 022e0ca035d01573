/*
 * cutdarts.h: carrying a pattern's darts over to its cut line (or to a new outline).
 *
 * PROVISIONAL. The darts' own shape on the cut line comes with the carry-over module. Until
 * then a carried dart keeps the references that copying the rings gave it (its outline
 * vertices' images on the new ring, its tip unchanged); a dart any of whose outline vertices
 * did not reach the new ring is dropped from the new list rather than left pointing at a
 * freed vertex.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_PATMODEL_CUTDARTS_H
#define VESTAMO_PATMODEL_CUTDARTS_H

struct VertexRec;
struct DartRec;

enum { kDartsToCutLine = 0, kDartsToOutline = 1 };

/* Settles *toDarts on the ring `to` built from `from`; 1. */
int transferDartsToCutLine(VertexRec *from, VertexRec *to, DartRec *fromDarts, DartRec **toDarts,
                           int mode);

#endif
