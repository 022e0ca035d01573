/*
 * placed.h: placed pieces, a piece entry laid on the marker in one of its orientations. Only
 * their disposal is declared so far: the marker document frees its placed pieces through it.
 *
 * Owns PatInstance.
 */
#ifndef VESTAMO_MARKER_MODEL_PLACED_H
#define VESTAMO_MARKER_MODEL_PLACED_H

struct MrkDoc;
struct PatInstance;

/* Frees the placed piece and counts it out of the document's instanceCount; nil does nothing.
   A placed piece owns no other block yet. */
void disposePatInstance(PatInstance **piece, MrkDoc **doc);

#endif
