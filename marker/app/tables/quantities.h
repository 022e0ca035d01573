/*
 * quantities.h: Marker > Garment Quantities: one row of the table control (mrktable.h) per size
 * of every garment of the current marker, where the user sets the ordered quantity, the nesting
 * number and, with the fabric in lanes, the lanes a size may use or its quantity per lane. On OK
 * the garments take the values, the piece entries' open counts follow and the marker's pieces
 * are refreshed.
 *
 * Lanes: the marker's lane count is MrkParamRec.layerCount (0, or 2 to 6), its lane choice
 * laneChoice (0 each size lists its lanes, 1 a quantity per lane); a size's lane set is
 * MGarmentRec.layerBits (bit k for lane k), its lane quantities layerCounts. The nesting number
 * is sizeOnes, the outlines-built mark sizeBytes, the sizes matched across garments
 * acrossGarments.
 *
 *   column        width  flags                                   text
 *   0             200    read-only                               the garment
 *   1             60     read-only                               the size, " *" for the base
 *   2             60     summed, signed (and sum-checked over    the ordered quantity
 *                        the lanes with a quantity per lane)
 *   3             100    number list (lane lists)                the lanes "1,3", "0" for none
 *   3..L+2        60     summed, unsigned (lane quantities)      the size's quantity per lane
 *   L+3 (last)    60     signed                                  the nesting number
 *
 * Owns these routines and gQuantityHooks.
 */
#ifndef VESTAMO_MARKER_APP_TABLES_QUANTITIES_H
#define VESTAMO_MARKER_APP_TABLES_QUANTITIES_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct MGarmentRec;
struct MrkDoc;
struct TableModelRec;

/* Strings of list 1004 (titles), alert 505 and the button that clears the lanes. */
enum {
  kStrQtyGarment = 5, kStrQtySize = 6, kStrQtyOrdered = 7, kStrQtyNesting = 8, kStrQtyLanes = 36,
  kStrQtyLane = 37
};
enum { kAlertBelowPlaced = 505, kCntlClearLanes = 208 };

/* The message for a negative answer of the garments' size check (checkGarmentSizeCounts): its
   owner, the marker settings dialog, is not built yet; the default records the code in the
   command trace and shows nothing. */
struct QuantityHooks {
  void (*alertGarmentSizeMismatch)(int code);
};
extern QuantityHooks gQuantityHooks;

/* The menu command: 1 when the table was confirmed and applied. */
int doGarmentQuantities(void);
/* Fills the empty handles from the current marker (totals only with quantities per lane; nil
   otherwise); 1, or 0 when the marker has no garment or a handle cannot grow. */
int buildQuantityTable(Handle widths, Handle flags, Handle titles, Handle totals, Handle sumFirsts,
                       Handle sumLasts, Handle cells, int32_t *colCount, int32_t *rowCount);
/* The edited cells into the garments: 0 when saved versions were not to be discarded (nothing
   changed), else 1. */
int applyQuantityTable(Handle cells, int32_t colCount);
void alertBelowPlaced(MGarmentRec **garment, int32_t size);
/* The lane quantities of every row set to "0"; 0, so the table stays open. */
int32_t clearLaneQuantities(TableModelRec *model);
/* The table's lane columns: 0, 1 (one lane list) or the lane count (one per lane). */
int32_t quantityLaneColumns(MrkDoc **doc);

void installGarmentQuantities(void);

#endif
