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
#include "geometry/pickradius.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "services/util/jsontext.h"

namespace {

std::string number(double v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

/* The plot's label count, read once more: the import keeps no record after it ends. */
long labelCount(const char *path) {
  HpglPlotRec *rec = readPlotFile(path);
  const long n = rec ? rec->labelCount : 0;
  disposePlotRec(rec);
  return n;
}

}  // namespace

int isHpglPlotName(const char *path) {
  const char *dot = path ? strrchr(path, '.') : nullptr;
  if (!dot || strchr(dot, '/')) return 0;
  for (const char *ext : {".plt", ".hpgl", ".hpg", ".hp"})
    if (strcasecmp(dot, ext) == 0) return 1;
  return 0;
}

int importHpglForSummary(const char *path, double unitsPerCm, int cleanup, std::string *summary) {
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
  if (!readHpglIntoNewDoc(path) || !gCurPatDoc) return 0;
  long n = 0;
  std::string pieces;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next, n++) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    patExtent(p, &x0, &y0, &x1, &y1);
    const double k = 1.0 / gPickRadius;
    pieces += std::string(n ? "," : "") + "{\"name\":" + jsonString((*p)->name ? (*p)->name : "") + ",\"box\":[" +
              number(x0 * k) + "," + number(y0 * k) + "," + number(x1 * k) + "," + number(y1 * k) + "]}";
  }
  *summary = "{\"patterns\":" + std::to_string(n) + ",\"pieces\":[" + pieces +
             "],\"labels\":" + std::to_string(labelCount(path)) + "}";
  return 1;
}
