/*
 * twins.h: the hidden twin pieces of an import, kept beside the piece the user sees.
 *
 * PROVISIONAL. The importers that make twin pieces are not built yet, so no pattern carries
 * import information and no pattern has twins: for such a pattern moving its twins is exactly
 * nothing. A pattern that does carry import information is reported instead of guessed at.
 *
 * Owns nothing yet; the twins come with the importers.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_TWINS_H
#define VESTAMO_DESIGN_EXCHANGE_TWINS_H

struct PatRec;

/* Moves the hidden patterns of the same import as pat by (dx, dy). */
void moveHiddenTwinPats(PatRec **pat, double dx, double dy);

#endif
