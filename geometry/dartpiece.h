/*
 * dartpiece.h: a dart cut out as a piece of its own: for output, and as the dart's cap that the
 * Darts menu's Dart Cap adds to the pattern for good.
 *
 * The piece is the dart's triangle: the tip and the two leg ends, each leg end pushed on by an
 * extension along its leg. It is a linked copy of the dart's pattern, graded like the dart in
 * every size of the pattern, and marked as a dart piece (option 0x01).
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
/* The Dart Cap command: the dart's piece with its legs pushed on by length model units, kept
   with the pattern (an owned linked copy; with flag set a temporary output copy instead),
   marked as a dart piece and right behind its pattern. 1, or 0 when the dart is incomplete or
   memory is short (nothing is left behind). */
int dartPlotValueGeom(DartRec *dart, double length, int flag);

#endif
