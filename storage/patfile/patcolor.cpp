/*
 * patcolor.cpp: the colour of a pattern (layout in patcolor.h).
 */
#include "storage/patfile/patcolor.h"

#include "patmodel/patattrs.h"
#include "patmodel/pattern.h"
#include "platform/base/checks.h"
#include "services/prefs/newdocprefs.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"

// Stores a pattern's colour index and RGB value and restores them through setPatColor. Nothing in
// the record marks the fields, so reader and writer must keep the same order.
int writePatColor(PatRec **pat, short ref) {
  if (NEVER(pat == nullptr)) return 0;
  return writeBEShort((*pat)->colorIndex, ref) && writeBERGBColor((*pat)->color, ref);
}

int readPatColor(PatRec **pat, short ref) {
  if (NEVER(pat == nullptr)) return 0;
  if (gReadFileVersion < kVerPatColor) {
    setPatColor(pat, -1, &gPatColor);
    return 1;
  }
  // Both fields are read into locals first, so a short read leaves the pattern untouched.
  int16_t index;
  RGBColor color;
  if (!readBEShort(&index, ref) || !readBERGBColor(&color, ref)) return 0;
  setPatColor(pat, index, &color);
  return 1;
}
