/*
 * patattrs.cpp: colour and time stamps of patterns (see patattrs.h).
 */
#include "patmodel/patattrs.h"

#include "patmodel/pattern.h"
#include "platform/toolbox/tbtime.h"

void stampPatTimes(PatRec **pat) {
  uint32_t now;
  GetDateTime(&now);
  (*pat)->createTime = (*pat)->modTime = now;
}

void setPatColor(PatRec **pat, int16_t index, const RGBColor *color) {
  (*pat)->colorIndex = index;
  (*pat)->color = *color;
}
