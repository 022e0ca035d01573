/*
 * plotsetup.cpp: a marker's plot configuration and its defaults (see plotsetup.h).
 */
#include "marker/files/plotsetup.h"

#include <string.h>

#include "marker/app/prefs/mrkprefs.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrkoutput.h"
#include "marker/model/plotsettings.h"
#include "output/plot/printerdrv.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

/* The options sit right behind the output settings record in its handle. */
constexpr Size kRecordSize = (Size)sizeof(MrkOutputRec);
constexpr Size kWithOptions = kRecordSize + (Size)sizeof(MrkPlotOptions);

/* The preferences behind the options the preferences hold: the plot output page's values,
   choices and options, in one place (plot option P, the per-page files counted down, is read
   by the plot command itself). */
void takePreferenceDefaults(PlotConfig *c, MrkPlotOptions *o) {
  pieceTextHeight(c) = gPlotValueA;
  c->headerSize = gPlotValueB;
  c->markSize = gPlotValueE;
  c->choiceA = gPlotChoiceA;
  c->choiceAFlag = gPlotFlagQ;
  symbolStyle(c) = gPlotChoiceB;
  symbolSize(c) = gPlotValueF;
  c->choiceC = gPlotChoiceC;
  c->distanceC = gPlotValueG;
  strokeFontText(c) = gPlotFlagN;
  o->plotGarmentName = gPlotFlagA;
  o->plotMarkerName = gPlotFlagB;
  o->plotGuideLinesOpt = gPlotFlagC;
  o->plotMarkedElements = gPlotFlagD;
  o->plotPieceXY = gPlotFlagF;
  o->plotMarkedElementsExtra = gPlotFlagG;
  o->plotDashedElements = gPlotFlagH;
  o->plotGarmentText2Opt = gPlotFlagI;
  o->plotMarkerText1Opt = gPlotFlagK;
  o->fabricEdgeExtra = gPlotFlagO;
  o->infoBlockAfter = gPlotFlagR;
  o->infoBlockBefore = gPlotFlagM;
  o->infoLineAfter = gPlotFlagS;
  o->infoLineBefore = gPlotFlagT;
  o->plotFabricEdges = gPlotFlagU;
  o->outlineMode = gPlotChoiceD;
  o->fitWidthToFabric = gPlotFlagW;
  o->fitLengthToMarker = gPlotFlagX;
  o->splitMarkMargin = gPlotValueH;
}

}  // namespace

void initMrkPlotConfig(MrkDoc **, PlotConfig **config, MrkPlotOptions *o) {
  PlotConfig *c = *config;
  c->unitsMetric = 1;
  c->plotWidth = 90.0;
  c->plotLength = 50.0;
  /* gapX and gapY are left as they are. */
  c->areaSet = 0;
  c->areaMin = c->areaMax = DPoint{0, 0};
  c->scaleX = c->scaleY = 1.0;
  c->reserved1 = c->reserved2 = -1.0;
  c->reserved3 = c->reserved4 = 1;
  c->dashAllowed = 1;
  c->deviceType = 7;
  c->dashLength = 20.0;
  c->dashGap = 0.1;
  c->cutToolNumber = 1;
  c->penToolNumber = 2;
  *o = MrkPlotOptions{};
  o->magic = kPlotOptionsMagic;
  o->plotNotches = 1;
  o->plotThreePointMarkOpt = 1;
  o->plotSymbols = 1;
  o->plotSizeName = 1;
  o->plotPieceTextOpt = 1;
  o->plotBundleNumber = 1;
  o->plotInternalRingsOpt = 1;
  o->splitMarkSide = 1;
  o->pageNumbers = 1;
  o->freeTextOn = 0;
  o->freeText[0] = 0;
  takePreferenceDefaults(c, o);
}

PlotConfig **mrkPlotConfig(MrkDoc **doc) {
  MrkOutputRec **rec = markerOutputRec(doc);
  if (!rec) return nullptr;
  Handle h = (Handle)rec;
  if (!plotOptionsOf((PlotConfig **)h)) {
    Size before = GetHandleSize(h);
    if (before < kWithOptions) {
      SetHandleSize(h, kWithOptions);
      if (MemError() != noErr || GetHandleSize(h) < kWithOptions) {
        gMemFailed = 1;
        return nullptr;
      }
    }
    /* The record keeps the settings its dialog made; its plot part gets the defaults. */
    initMrkPlotConfig(doc, (PlotConfig **)h, (MrkPlotOptions *)(*h + kRecordSize));
  }
  return (PlotConfig **)h;
}

MrkPlotOptions *curPlotOptions(void) { return plotOptionsOf(gCurPlotConfig); }

void printAnnotTextIfOn(AnnotRec *annot, int32_t x, int32_t y, DPoint offset, int32_t height,
                        int32_t width) {
  const MrkPlotOptions *o = curPlotOptions();
  if (o && o->plotInternalRingsOpt) printAnnotText(annot, x, y, offset, height, width);
}

double markerSectionSpacing(MrkDoc **doc) {
  PlotConfig **config = mrkPlotConfig(doc);
  const MrkPlotOptions *o = config ? plotOptionsOf(config) : nullptr;
  return o ? o->splitMarkMargin : 0.0;
}
