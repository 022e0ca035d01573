/*
 * notchkind.h: which notches of a piece polygon are cut into the outline as a shape (V or castle)
 * rather than marked with a slit, for the plot and for the cutter file, and the two cutter
 * preferences that decide it for the cutter.
 *
 * Notch kinds of a polygon's notch entries: 0 the default kind, 1 slit, 2 V notch, 3 castle.
 * A default-kind notch takes the notch style of the plot configuration (choiceA) on the plot,
 * and the cutter preference on the cutter.
 *
 * Owns notchShapeKind and the cutter preferences (off until the preferences set them).
 */
#ifndef VESTAMO_MARKER_MODEL_NOTCHKIND_H
#define VESTAMO_MARKER_MODEL_NOTCHKIND_H

#include <stdint.h>

#include "geometry/dpoint.h"

/* The cutter cuts default-kind notches as V notches; with gCutAllNotchesAsV too, every notch. */
extern uint8_t gCutDefaultNotchesAsV;
extern uint8_t gCutAllNotchesAsV;

/* Whether point i's notch (of kind `kind`) is cut as a shape, and the shape kind (2 V, 3 castle;
   kinds above 3 make no shape). false when point i carries no notch mark. points is the
   polygon's and may be nil. */
bool notchShapeKind(int32_t i, const DPoint *points, const uint8_t *marks, int32_t kind,
                    bool forCutter, int32_t *shapeKind);

#endif
