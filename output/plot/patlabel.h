/*
 * patlabel.h: where a design pattern's label block goes inside its outline, for the plot and
 * the SVG export. Either beside the grain line (the pattern's along-the-grain option), or the
 * best spot the label grid (labelgrid.h) finds in the pattern's region at zoom 1: full size,
 * else half size, else (when a quarter of the height is still 4 units or more) quarter size,
 * each tried horizontal first and then with the text running vertically.
 *
 * The pattern record keeps the vertical choice in its options (kPatOptLabelTurned); the anchor
 * and the reduced size have no field in the record, so placePatLabel hands them back to its
 * caller, which keeps them with the plot's or the export's own label records.
 *
 * Owns placePatLabel, findLabelSpot and countLabelProbesInside.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PATLABEL_H
#define VESTAMO_OUTPUT_PLOT_PATLABEL_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatRec;

/* PatRec.options bits of the label. */
enum : uint32_t {
  kPatOptLabelTurned = 0x20,     /* written here: the label text runs vertically */
  kPatOptLabelAlongGrain = 0x80  /* read here: the label goes beside the grain line */
};

/* Places a label block of height by width (region units) in pat: 1 with the anchor and the
   size (kLabelFull, kLabelHalf, kLabelQuarter of plotitems.h) it takes, and the turned bit of
   the options set or cleared; 0 (nothing changed) when pat has no region and none can be
   made. A label that fits nowhere still gets the best partial spot. */
int placePatLabel(PatRec **pat, double height, double width, DPoint *anchor, uint8_t *scale);

/* The grid search at one size: 1 when a rectangle fitted. The best anchor found is set in any
   case and vertical tells whether it came from the vertical phase. */
int findLabelSpot(double height, double width, PatRec **pat, DPoint *anchor, int *vertical);

/* How many of the rectangle's corners and side midpoints lie in the pattern's region. */
int countLabelProbesInside(double left, double top, double right, double bottom, PatRec **pat);

#endif
