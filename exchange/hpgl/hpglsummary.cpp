/*
 * hpglsummary.cpp: the plot import run without a screen (see hpglsummary.h).
 */
#include "exchange/hpgl/hpglsummary.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "exchange/hpgl/hpglimport.h"
#include "exchange/hpgl/plotreader.h"
#include "exchange/hpgl/plotrec.h"
#include "geometry/bound.h"
#include "geometry/dpoint.h"
#include "geometry/pickradius.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "services/util/jsontext.h"

namespace {

// Rounds to four decimals, so 12.34567 becomes "12.3457"; snprintf cuts text that would overrun
// the buffer.
std::string number(double v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

/* What the read found besides the patterns: the labels read and dropped, and the damage. */
std::string readFacts(void) {
  // Reads the global that describes the last read, so call it only after readHpglIntoNewDoc. The
  // members come back without enclosing braces: the success path splices them into its object, the
  // failure path hands them over bare.
  const HpglReadInfo &r = gHpglLastRead;
  std::string s = "\"labels\":" + std::to_string(r.labelsRead) + ",\"labelsDropped\":" +
                  std::to_string(r.labelsDropped);
  if (r.truncated) s += ",\"truncated\":true";
  if (r.peErrors) s += ",\"peErrors\":" + std::to_string(r.peErrors);
  if (r.truncated || r.peErrors) s += ",\"incomplete\":true";
  return s;
}

}  // namespace

int isHpglPlotName(const char *path) {
  const char *dot = path ? strrchr(path, '.') : nullptr;
  // A slash after the last dot means the dot belongs to a directory, as in "a.plt/sheet". A null
  // path ends here too.
  if (!dot || strchr(dot, '/')) return 0;
  for (const char *ext : {".plt", ".hpgl", ".hpg", ".hp"})
    if (strcasecmp(dot, ext) == 0) return 1;
  return 0;
}

int importHpglForSummary(const char *path, double unitsPerCm, int cleanup, std::string *summary) {
  // Zero and negative values both select the standard scale. perCm takes only the whole part:
  // 400.5 gives 400 there, while unitsPerCm keeps the fraction.
  if (unitsPerCm > 0) {
    gHpglOptions.unitChoice = kHpglUnitsPerCm;
    gHpglOptions.perCm = (long)unitsPerCm;
    gHpglOptions.unitsPerCm = unitsPerCm;
  } else {
    gHpglOptions.unitChoice = kHpglUnitsStandard;
    gHpglOptions.unitsPerCm = 400;
  }
  const uint8_t on = cleanup ? 1 : 0;
  gHpglOptions.notches = gHpglOptions.curves = gHpglOptions.innerPats = gHpglOptions.texts = on;
  if (!readHpglIntoNewDoc(path) || !gCurPatDoc) {
    *summary = gHpglLastRead.labelsRead || gHpglLastRead.truncated || gHpglLastRead.peErrors ? readFacts() : "";
    return 0;
  }
  // Counts the patterns and also tells the first piece, which gets no leading comma.
  long n = 0;
  std::string pieces;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next, n++) {
    /* The outline as drawn, its curves included. */
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The pending offset is added to both corners afterwards, then gPickRadius divides them into
    // centimetres: with a radius of 20, x 30 and offset 10 print as 2.0000.
    boundCurveExtent((*p)->outline, &x0, &y0, &x1, &y1);
    const DPoint o = (*p)->pendingOffset;
    x0 += o.x, x1 += o.x, y0 += o.y, y1 += o.y;
    const double k = 1.0 / gPickRadius;
    pieces += std::string(n ? "," : "") + "{\"name\":" + jsonProgramText((*p)->name ? (*p)->name : "") + ",\"box\":[" +
              number(x0 * k) + "," + number(y0 * k) + "," + number(x1 * k) + "," + number(y1 * k) + "]}";
  }
  *summary = "{\"patterns\":" + std::to_string(n) + ",\"pieces\":[" + pieces + "]," + readFacts() + "}";
  return 1;
}
