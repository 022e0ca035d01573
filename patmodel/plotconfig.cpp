/*
 * plotconfig.cpp: making, refreshing and freeing a document's plot configuration, and
 * applying a chosen output device (see plotconfig.h).
 *
 * A new configuration starts from the plot defaults of the preferences (services/prefs): the
 * output defaults gOut... and the default device's gDev... globals. Their factory values are
 * the factory values of the configuration.
 */
#include "patmodel/plotconfig.h"

#include <cstring>

#include "geometry/units.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/strutils.h"

PlotConfig **gCurPlotConfig;

Str255 gPlotFileSuffix = {3, 'P', 'L', 'T'};
double gPlotUnitScale = 1.0;
uint8_t gOneFilePerPage = 0;
Str255 gPlotOutFolder = {0};

namespace {

/* Message of string list 1001: several sizes chosen, yet no visible pattern is graded. */
constexpr short kMsgNoGradedPatterns = 52;

/* Model units per inch of an imperial page: kModelUnitsPerCm x 2.54. */
constexpr double kModelUnitsPerInch = kModelUnitsPerCm * 2.54;

void freeSizeNames(PlotConfig *c) {
  for (int i = 0; i < kPlotSizeNames; i++) {
    if (c->sizeNames[i]) DisposePtr((Ptr)c->sizeNames[i]);
    c->sizeNames[i] = nullptr;
  }
}

/* 1 when some outline point of pat carries a grade rule. */
bool patIsGraded(PatRec **pat) {
  VertexRec *first = (*pat)->outline;
  if (!first) return false;
  VertexRec *v = first;
  do {
    if (v->gRule) return true;
    v = v->next;
  } while (v && v != first);
  return false;
}

bool docHasVisibleGradedPat(PatDoc **doc) {
  if (!doc) return false;
  for (PatRec **pat = (*doc)->firstPat; pat; pat = (*pat)->next)
    if (isPatVisible(pat) && patIsGraded(pat)) return true;
  return false;
}

}  // namespace

uint8_t *plotOption(PlotConfig *c, int n) {
  if (n >= 1 && n <= 9) return &c->optLabels[n - 1];
  if (n >= 10 && n <= kPlotOptBytes) return &c->optLabels2[n - 10];
  return nullptr;
}

void initPlotConfig(PatDoc **doc, PlotConfig **config) {
  if (!config || !*config) return;
  PlotConfig *c = *config;
  c->unitsMetric = gOutMetric;
  c->plotWidth = gDevPageWidth;
  c->plotLength = gDevPageLength;
  c->labelSize = gOutLenA;
  c->headerSize = gOutLenB;
  c->gapX = gOutLenC;
  c->gapY = gOutLenD;
  c->markSize = gOutLenE;
  c->sizesTogether = gOutFlag1;
  /* The preferences keep the options in the record's order, with the flag and the unused
     byte between the ninth and the tenth as the record has them. */
  const uint8_t opts[kPlotOptBytes] = {gOutCheck10, gOutCheck11, gOutCheck16, gOutCheck17,
                                       gOutCheck12, gOutCheck13, gOutCheck8,  gOutCheck9,
                                       gOutCheck7,  gOutCheck14, gOutCheck15, gOutCheck44};
  for (int n = 1; n <= kPlotOptBytes; n++) *plotOption(c, n) = opts[n - 1];
  c->optFlag11 = gOutFlag11;
  c->spareByte = -1;
  c->choiceA = gOutChoiceA;
  c->choiceAFlag = gOutChoiceD;
  c->choiceB = gOutChoiceB;
  c->distanceB = gOutLenF;
  c->choiceC = gOutChoiceC;
  c->distanceC = gOutLenG;
  c->strokeText = gDevOption81;
  c->areaSet = 0;
  c->areaMin = DPoint{0, 0};
  c->scaleX = c->scaleY = 1.0;
  c->reserved1 = c->reserved2 = -1.0;
  c->reserved3 = c->reserved4 = 1;
  c->dashAllowed = gDevOption96;
  c->deviceType = gDevType;
  c->dashLength = gDevRealParam1;
  c->dashGap = gDevRealParam2;
  c->penToolNumber = gDevIntParam1;
  c->cutToolNumber = gDevIntParam2;
  c->sizeCount = 0;
  c->baseSize = -1;
  c->sizeSelected = nullptr;
  c->configName[0] = 0;
  if (!doc) return;  /* the program's default keeps areaMax as it was allocated */
  c->areaMax = plotPageExtent(doc);
}

DPoint plotPageExtent(PatDoc **doc) {
  const PatDoc *d = *doc;
  double f = d->units == kUnitsImperial ? kModelUnitsPerInch : (double)kModelUnitsPerCm;
  return DPoint{d->pageWidth * f, d->pageHeight * f};
}

void clearPlotConfigSizes(PlotConfig *c) {
  if (!c) return;
  freeSizeNames(c);
  if (c->sizeSelected) DisposePtr((Ptr)c->sizeSelected);
  c->sizeSelected = nullptr;
}

void disposePlotConfig(PlotConfig **config) {
  if (!config) return;
  clearPlotConfigSizes(*config);
  DisposeHandle((Handle)config);
}

int refreshPlotSizes(PlotConfig **config, int warn) {
  int32_t n = gSizeCount, b = gBaseSize;
  if (n < 0) n = 0;
  if (n > kPlotSizeNames) n = kPlotSizeNames;
  PlotConfig *c = *config;
  int ok = 1;
  /* The names of the list as it is now; the reader of a file leaves none behind. */
  freeSizeNames(c);
  for (int32_t i = 0; i < n; i++) {
    c->sizeNames[i] = newCStrCopy(gSizeNames[i] ? gSizeNames[i] : "");
    if (!c->sizeNames[i]) ok = 0;  /* newCStrCopy has set gMemFailed; the slot stays nil */
  }
  if (!(c->sizeSelected && c->sizeCount == n && c->baseSize == b)) {
    if (c->sizeSelected) DisposePtr((Ptr)c->sizeSelected);
    c->sizeSelected = nullptr;
    c->sizeCount = 0;
    if (n > 0) {
      uint8_t *sel = (uint8_t *)NewPtrClear((Size)n);
      c = *config;
      if (allocFailed(sel)) {
        /* No selection to plot from: the command stops here with sizeCount 0. */
        c->baseSize = b;
        return 0;
      }
      if (b >= 0 && b < n) sel[b] = 1;
      c->sizeSelected = sel;
    }
  }
  c->sizeCount = n;
  c->baseSize = b;
  if (warn == 1) {
    bool others = false;
    for (int32_t i = 0; c->sizeSelected && i < n; i++)
      if (i != b && c->sizeSelected[i]) others = true;
    if (others && !docHasVisibleGradedPat(gCurPatDoc)) doMessage(kMsgNoGradedPatterns);
  }
  return ok;
}

void applyPlotDevice(const PlotDeviceRec *dev) {
  if (!dev) return;
  if (gCurPlotConfig && *gCurPlotConfig) {
    PlotConfig *c = *gCurPlotConfig;
    c->plotWidth = dev->devWidth;
    c->plotLength = dev->devLength;
    c->strokeText = dev->devStrokeText;
    c->dashAllowed = dev->devDashAllowed;
    c->deviceType = dev->devType;
    c->dashLength = dev->devDashLength;
    c->dashGap = dev->devDashGap;
    c->penToolNumber = dev->devPenTool;
    c->cutToolNumber = dev->devCutTool;
  }
  gOneFilePerPage = dev->devFilePerPage;
  copyPStr(dev->devFileSuffix, gPlotFileSuffix);
  gPlotUnitScale = dev->devUnitScale;
  copyPStr(dev->devOutFolder, gPlotOutFolder);
}
