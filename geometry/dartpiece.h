/*
 * dartpiece.h: a dart cut out as a piece of its own, for output.
 *
 * The piece is the dart's triangle: the tip and the two leg ends, each leg end pushed on by an
 * extension along its leg. It is a linked copy of the dart's pattern, graded like the dart.
 *
 * Owns these operations; linked copies are patlinks.h's.
 */
#ifndef VESTAMO_GEOMETRY_DARTPIECE_H
#define VESTAMO_GEOMETRY_DARTPIECE_H

#include <stdint.h>

struct DartRec;
struct PatRec;

/* The dart piece of the dart with its leg ends pushed on by d centimetres, a linked copy of the
   dart's pattern with link flags `flags`; nil for an incomplete dart or on failure. */
PatRec **makeDartPiece(DartRec *dart, double d, uint8_t flags);
/* makeDartPiece (output-copy link) for every dart of the list from first; each piece gets
   option 0x01 and stands right behind its pattern. */
void makeDartPieces(DartRec *first, double d);

#endif
