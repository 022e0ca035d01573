/*
 * seamoffset.cpp: offsetting an outline with the seam builder (see seamoffset.h).
 */
#include "patmodel/seamoffset.h"

#include "geometry/cutlineswap.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"

int offsetOutlineInto(PatRec **source, PatRec **destination) {
  if (!source || !destination || !(*destination)->outline) return 0;
  /* The builder keeps the destination's shown bit only to erase a cut line it replaces; the
     offset outline is no cut line, so nothing on the screen is at stake. */
  const uint8_t status = (*destination)->status;
  (*destination)->status &= (uint8_t)~kStatusSeamShown;
  const int r = buildCutLine(source, destination, 0, 0, 0);
  (*destination)->status = status;
  if (r < 1 || !(*destination)->cutLine) return r < 1 ? r : 0;
  swapSewCutLines(destination);
  return 1;
}
