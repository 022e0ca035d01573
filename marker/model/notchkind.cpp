/*
 * notchkind.cpp: the notch shape decision for the plot and the cutter (see notchkind.h).
 */
#include "marker/model/notchkind.h"

#include "marker/model/piecepoly.h"
#include "patmodel/notches.h"
#include "patmodel/plotconfig.h"

uint8_t gCutDefaultNotchesAsV = 0;
uint8_t gCutAllNotchesAsV = 0;

// shapeKind means something only when the result is true; some false answers leave it unwritten.
bool notchShapeKind(int32_t i, const DPoint *, const uint8_t *marks, int32_t kind,
                    bool forCutter, int32_t *shapeKind) {
  if (!marks || i < 0 || !(marks[i] & kPolyMarkNotch)) return false;
  if (!forCutter) {
    if (kind == kNotchSlit) return false;
    if (kind == kNotchDefault) {
      // Without a plot configuration the built-in default style decides.
      int32_t style = gCurPlotConfig && *gCurPlotConfig ? (*gCurPlotConfig)->choiceA
                                                        : kDefNotchStyle;
      if (style != kNotchV && style != kNotchBox) return false;
      *shapeKind = style;
      return true;
    }
    *shapeKind = kind;
    return kind >= kNotchV;
  }
  // Both preferences are needed: gCutAllNotchesAsV alone changes nothing. With both on, even a
  // slit (kind 1) answers true with shape 2.
  if (gCutDefaultNotchesAsV && gCutAllNotchesAsV) {
    *shapeKind = kNotchV;
    return true;
  }
  *shapeKind = kind;
  if (kind == kNotchDefault) {
    if (!gCutDefaultNotchesAsV) return false;
    *shapeKind = kNotchV;
    return true;
  }
  return kind == kNotchV || kind == kNotchBox;
}
