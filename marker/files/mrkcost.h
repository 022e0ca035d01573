/*
 * mrkcost.h: the fabric cost calculation of a marker: its measures and waste, the garments
 * (bundles) it holds, the fabric consumption and cost per garment by weight or by length, the
 * fabric to order, and the same per model when the marker holds several garments.
 *
 * A model is one active garment entry of the marker (one not set aside). Every calculation
 * works on a MarkerCostRec the caller owns, normally a copy of the marker's own record
 * (mrkdoc.h): a fresh calculation copies the record (copyMarkerCostRec), runs
 * computeMarkerCosts, then computeLengthCosts or computeWeightCosts by costByLength. The model
 * table grows with the marker's active garments; disposeCostModels frees it, and only
 * storeMarkerCostRec writes a copy back into the marker.
 *
 * Values read from the current marker (gCurMarker): the fabric width W in mm and the placed
 * area A in cm² (parameter record), the used length U in model units (option record), the
 * fabric presentation and the sets option, the garment and piece entries.
 *
 * Owns gGarmentsAreSets. The dialog that edits the inputs is costdialog.h.
 */
#ifndef VESTAMO_MARKER_FILES_MRKCOST_H
#define VESTAMO_MARKER_FILES_MRKCOST_H

#include <stdint.h>

#include "marker/model/mrkdoc.h"
#include "platform/toolbox/types.h"

/* The sets option is on and every active garment uses the same sizes with the same placed
   counts: the marker's garments count as one set. Set by computeMarkerFabricStats. */
extern uint8_t gGarmentsAreSets;

/* dst becomes src without its model table (nil); dst's own table is freed first. */
void copyMarkerCostRec(const MarkerCostRec *src, MarkerCostRec *dst);
/* Frees the record's model table; the count goes to 0. */
void disposeCostModels(MarkerCostRec *rec);
/* Writes rec into the current marker's record, leaving the marker's record without a table. */
void storeMarkerCostRec(const MarkerCostRec *rec);

/* The marker's lengths, widths, waste and bundle count. */
void computeMarkerFabricStats(MarkerCostRec *rec);
/* computeMarkerFabricStats, the surplus area and the model table. 1, or 0 when memory for the
   table was short (then the record holds no table and counts no model). */
int computeMarkerCosts(MarkerCostRec *rec);
/* The costs by weight (grams, kilograms) and by length (metres). */
void computeWeightCosts(MarkerCostRec *rec);
void computeLengthCosts(MarkerCostRec *rec);

/* A consumption in the current marker's units: "%3.4f" by length (metres or yards), "%3.2f" by
   weight (grams or ounces). */
void formatConsumption(double value, int byLength, StringPtr out);

/* The sizes line and the counts line of a view of the information dialog: view 1 the whole
   marker, 2 + i model i of rec's table. Each at most 255 characters. */
void sizeCountLines(const MarkerCostRec *rec, int32_t view, StringPtr sizes, StringPtr counts);

/* The consumption per garment of a marker, as the alternative markers of a nesting run are
   compared: the marker's own costing without allowance, surplus deduction or override, a
   weight of 0 taken as 100 g/m². The marker's record is not changed; 1, or 0 for no marker. */
int markerConsumption(MrkDoc **doc, double *consumption);

#endif
