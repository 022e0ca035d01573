/*
 * piecetable.h: the piece table of a marker (Automatic menu item 1): one row per piece of every
 * garment of the current marker that is not excluded, with the values automatic nesting reads
 * per piece (allowed rotation, rotation tolerance, placement group, the zones across the width,
 * the allowance at the dividing lines, the fold) and, per size in use, the pieces to lay. The
 * table runs in the marker's table control (marker/app/tables/mrktable.h); this file builds its
 * blocks and reads them back into the garments and piece entries.
 *
 * Columns, left to right: garment, outline picture, piece, rotation, tolerance, group; zones
 * when the marker has more than one zone; line allowance when it has dividing lines; fold on
 * folded fabric or with a keep-out band; then one column per size in use (the largest number
 * of sizes with garments over all garments). A garment's k-th size column is its k-th size
 * with garments; cells beyond its own sizes, and sizes where the piece has no pieces, read
 * "---".
 *
 * Owns pieceTableCmd and its building, applying and button handlers.
 */
#ifndef VESTAMO_MARKER_NESTING_PIECETABLE_H
#define VESTAMO_MARKER_NESTING_PIECETABLE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct MGarmentRec;
struct MPieceRec;
struct TableModelRec;

/* The buttons of the table: 207 puts back each size's full count, 208 sets every count to 0. */
enum { kCntlResetSizeCounts = 207, kCntlClearSizeCounts = 208 };
/* The strings of the column titles (1008) and of the garment title (1004). */
enum {
  kPieceTableStrings = 1008,
  kStrColOutline = 1,
  kStrColPiece = 2,
  kStrColRotation = 3,
  kStrColTolerance = 4,
  kStrColGroup = 5,
  kStrColFold = 7,
  kStrColSize = 8,
  kStrColZones = 27,
  kStrColAllowance = 28
};

/* Menu item 1: 1 when the user accepted the table (the menu marks the marker changed), else 0.
   When the marker holds saved versions and a count changed, the user is asked first; kept
   versions leave the marker as it was (the command still answers 1). */
int32_t pieceTableCmd(void);
/* Fills the five blocks (column widths and kinds, 256-byte titles and cells, a picture per
   cell) for the current marker; 0 when it has no garments or memory ran out (every picture
   made so far freed). */
int32_t buildPieceTable(Handle widths, Handle kinds, Handle titles, Handle cells, Handle pictures, int32_t *colsOut,
                        int32_t *rowsOut);
/* Writes the table's cells back into the current marker's garments and piece entries. */
void applyPieceTable(Handle cells, int32_t cols);
/* 1 when some size cell differs from its piece entry's count to lay. */
int32_t sizeCountsChanged(Handle cells, int32_t cols);
/* Every size cell of the table: "---" where the piece has no pieces in the size, else 0
   (toZero) or the entry's full count. Ends a cell edit first. */
void fillSizeCounts(TableModelRec *table, uint8_t toZero);
int32_t resetSizeCountsButton(TableModelRec *table);
int32_t clearSizeCountsButton(TableModelRec *table);
/* The first piece entry of piece i over the garment's sizes in size order, or nil. */
MPieceRec **firstPieceEntry(MGarmentRec **garment, int32_t i);

#endif
