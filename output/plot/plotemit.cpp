/*
 * plotemit.cpp: the page layout and the emission of a pattern document (see plotemit.h and
 * pagelayout.h).
 */
#include "output/plot/plotemit.h"

#include "output/plot/devtext.h"
#include "output/plot/outtext.h"
#include "output/plot/patlabel.h"

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "geometry/bound.h"
#include "geometry/units.h"
#include "output/plot/pageextras.h"
#include "output/plot/plotdriver.h"
#include "output/plot/plotfile.h"
#include "output/plot/plotitems.h"
#include "output/plot/plotpiece.h"
#include "output/plot/printerdrv.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/gradedseam.h"
#include "patmodel/grainline.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patjoin.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "patmodel/printertext.h"
#include "patmodel/seam.h"
#include "patmodel/seamupkeep.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/dialogs.h"
#include "services/util/pstrconcat.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "storage/files/progress.h"

DPoint gPageOrigin = {0, 0};
DPoint gPageEnd = {0, 0};
int32_t gPageTotal = 0;
int32_t gFirstPage = 1;
int32_t gLastPage = 32767;
uint8_t gFirstSizePass = 0;
double gLabelLineHeight = 0;
int32_t gLabelTextSize = 0;
int32_t gLabelCharWidth = 0;
int32_t gHeaderTextSize = 0;
int32_t gHeaderCharWidth = 0;

namespace {

constexpr double kFileDevPerCm = 100.0;  /* file devices: 0.1 mm */
constexpr short kProgressList = 1004, kProgressPlotting = 12;
constexpr short kPlotTextList = 1009;
constexpr short kSizeAlertId = 502;

PlotConfig *config(void) { return *gCurPlotConfig; }

bool optionOn(int n) {
  uint8_t *o = plotOption(config(), n);
  return o && *o;
}

int32_t roundedInt(double v) { return nint(v); }

/* The patterns of the current document in list order, read before the loop body may change
   the list. */
std::vector<PatRec **> docPats(void) {
  std::vector<PatRec **> out;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) out.push_back(p);
  return out;
}

bool isTempForPlot(PatRec **p) { return ((*p)->seamMode & kSeamCmdMark) != 0; }

/* What an emission changes in the document beside its temporary patterns, put back at the
   end: the id counters the temporaries used, and the hide marks of members of an unfolded
   family that were hidden before the family was. */
struct EmissionState {
  int32_t nextPatId = 0, nextAnnotId = 0, nextImageId = 0;
  std::vector<PatRec **> hiddenPats;
  std::vector<AnnotRec *> hiddenAnnots;
  /* grain lines computed for the plot while the document does not show them */
  struct Grain {
    PatRec **pat;
    DPoint start, end, arrow;
    uint8_t status;  /* the computation may make the region and clear its stale mark */
  };
  std::vector<Grain> grains;
  /* The seam of a pattern whose cut line the plot rebuilt: the cut line and its darts as the
     document held them, and the pattern's flag bytes with their stale marks. */
  struct Seam {
    PatRec **pat;
    VertexRec *cutLine;
    DartRec *cutDarts;
    uint8_t status, attrs, seamMode, upkeep;
  };
  std::vector<Seam> seams;
  bool active = false;
};
EmissionState gEmission;

void rememberHiddenFamily(PatRec **pat) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **c = (PatRec **)l->object;
    if ((*c)->status & kStatusHidden) gEmission.hiddenPats.push_back(c);
  }
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next) {
    AnnotRec *a = (AnnotRec *)l->object;
    if (a->flags & kAnnotHidden) gEmission.hiddenAnnots.push_back(a);
  }
}

/* A zero-terminated text of string list 1009. */
void plotText(short entry, StringPtr out) { GetIndString(out, kPlotTextList, entry); }

void showSizeAlert(short first, short second, short third, const char *patName,
                   const char *sizeName) {
  if (gQuietAlerts) return;
  Str255 t1, t2, t3, part;
  plotText(first, t1);
  plotText(second, t2);
  CopyCStringToPascal((std::string(" '") + (sizeName ? sizeName : "") + "'").c_str(), part);
  concatPStrMax(t2, part, t2);
  plotText(third, t3);
  CopyCStringToPascal((std::string(" '") + (patName ? patName : "") + "'").c_str(), part);
  concatPStrMax(t3, part, t3);
  alertLogRecordOwn(first, t2, t3);
  if (!alertsCanShow()) return;
  ParamText(t1, t2, t3, (ConstStringPtr) "\0");
  positionDialogRes(FOUR_CC('A', 'L', 'R', 'T'), kSizeAlertId);
  showAlertKind(kSizeAlertId, 2);
}

/* Frees the items of a page loop and the dart pieces made for it. */
void endPageLoop(DPoint lo, DPoint hi) {
  disposePlotItems(gPlotItems);
  gPlotItems = nullptr;
  resetPageWindow(lo, hi);
  if (optionOn(kOptDartPieces)) deleteDocOutputCopies();
}

}  // namespace

/* ---------------------------------------------------------------- page layout */

int plotDirection(void) {
  if (gCurPatDoc && (*gCurPatDoc)->grainDir == 2) return 2;
  return 1;
}

bool rectsMeet(DRect a, DRect b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

DRect pageWindowRect(void) { return DRect{gPageOrigin.x, gPageOrigin.y, gPageEnd.x, gPageEnd.y}; }

static void clipPageEnd(DPoint hi) {
  if (gOrientAlongX) {
    gPageEnd.x = fmin(gPageOrigin.x + gPageLenModel, hi.x);
    gPageEnd.y = fmin(gPageOrigin.y + gPageWidthModel, hi.y);
  } else {
    gPageEnd.x = fmin(gPageOrigin.x + gPageWidthModel, hi.x);
    gPageEnd.y = fmin(gPageOrigin.y + gPageLenModel, hi.y);
  }
}

/* The page extents of the configuration along and across the advance (model units); 0 when a
   scale is 0 or below or an extent does not round to at least 1 model unit. */
static int pageExtents(double *len, double *wid) {
  const PlotConfig *c = config();
  double k = kModelUnitsPerCm, sx = c->scaleX, sy = c->scaleY;
  if (!(sx > 0) || !(sy > 0)) return 0;
  int d = plotDirection();
  *len = d == 2 ? k * c->plotLength / sy : k * c->plotLength / sx;
  *wid = d == 2 ? k * c->plotWidth / sx : k * c->plotWidth / sy;
  return isfinite(*len) && isfinite(*wid) && roundedInt(*len) > 0 && roundedInt(*wid) > 0;
}

bool layoutPossible(void) {
  double len, wid;
  return pageExtents(&len, &wid) != 0;
}

static int32_t pagesAlong(double extent, double page) {
  int32_t e = roundedInt(extent), p = roundedInt(page);
  if (p >= e) return 1;
  return (int32_t)ceil((double)e / p);
}

int setupPlotLayout(DPoint lo, DPoint hi) {
  const PlotConfig *c = config();
  double k = kModelUnitsPerCm, sx = c->scaleX, sy = c->scaleY;
  /* A scale of 0 or below, or a page of no model unit, gives no page at all: refused before
     the page count divides by the extents. */
  double len, wid;
  if (!pageExtents(&len, &wid)) return 0;
  int d = plotDirection();
  if (!choosePlotTransform(d)) return 0;
  gPageLenModel = len;
  gPageWidthModel = wid;
  double along = d == 1 ? hi.x - lo.x : hi.y - lo.y;
  double across = d == 1 ? hi.y - lo.y : hi.x - lo.x;
  int64_t total = (int64_t)pagesAlong(along, len) * pagesAlong(across, wid);
  int64_t range = (int64_t)gLastPage - gFirstPage + 1;
  if (total > range) total = range;
  gPageTotal = (int32_t)(total < 0 ? 0 : total);
  double r = gOutputKind == kOutputPrinter ? gPrinterDPI / 2.54 / k : kFileDevPerCm / k;
  if (d == 2) {
    gPageLenDev = roundedInt(r * len * sy);
    gPageWidthDev = roundedInt(r * wid * sx);
  } else {
    gPageLenDev = roundedInt(r * len * sx);
    gPageWidthDev = roundedInt(r * wid * sy);
  }
  gHalfPageLenDev = roundedInt(gPageLenDev / 2.0);
  gHalfPageWidthDev = roundedInt(gPageWidthDev / 2.0);
  gDevPerModel = DPoint{r * sx * gPlotUnitScale, r * sy * gPlotUnitScale};
  gDevClampLimit = 2147483647.0 / r - 1;
  gOrientAlongX = d == 1;
  gPlotNextPage = d == 1 ? advancePageAlongX : advancePageAlongY;
  resetPageWindow(lo, hi);
  return 1;
}

void resetPageWindow(DPoint lo, DPoint hi) {
  gPageOrigin = lo;
  clipPageEnd(hi);
}

int advancePageAlongX(DPoint lo, DPoint hi) {
  if (gPageOrigin.x + gPageLenModel < hi.x) {
    gPageOrigin.x += gPageLenModel;
  } else if (gPageOrigin.y + gPageWidthModel < hi.y) {
    gPageOrigin.x = lo.x;
    gPageOrigin.y += gPageWidthModel;
  } else {
    return 1;
  }
  clipPageEnd(hi);
  return 0;
}

int advancePageAlongY(DPoint lo, DPoint hi) {
  if (gPageOrigin.y + gPageLenModel < hi.y) {
    gPageOrigin.y += gPageLenModel;
  } else if (gPageOrigin.x + gPageWidthModel < hi.x) {
    gPageOrigin.y = lo.y;
    gPageOrigin.x += gPageWidthModel;
  } else {
    return 1;
  }
  clipPageEnd(hi);
  return 0;
}

/* ---------------------------------------------------------------- pages */

int plotPages(DPoint lo, DPoint hi, int32_t size) {
  const char *sizeName = size >= 0 && size < kPlotSizeNames ? config()->sizeNames[size] : nullptr;
  bool firstWritten = true;
  int exhausted = 0;
  for (int32_t p = 1; p <= gLastPage && !exhausted; p++) {
    if (p >= gFirstPage) {
      if (gOneFilePerPage && (p > gFirstPage || !gFirstSizePass)) {
        gPlotClose(p);
        gPageFileFollows = 1;
        int opened = gPlotOpen();
        gPageFileFollows = 0;
        if (!opened) return 0;
      }
      /* The factor measures the printer's text; file devices write no printer text. */
      if (p == gFirstPage && gOutputKind == kOutputPrinter)
        gPrinterFontScale = printerFontScale(gPrinterDPI);
      if (!gPlotBeginPage(p)) return 0;
      if (firstWritten) plotPageHeader();
      firstWritten = false;
      plotAnnotsOnPage();
      plotImageFrames();
      plotItemsOnPage(sizeName);
      advanceProgress(1);
      if (!gPlotEndPage(gPageLenDev)) return 0;
    }
    exhausted = gPlotNextPage(lo, hi);
  }
  return 1;
}

/* ---------------------------------------------------------------- preparation */

bool patInPlotArea(PatRec **pat, DPoint lo, DPoint hi) {
  const PatRec *p = *pat;
  DRect box;
  if (p->region) {
    const Rect &r = (**p->region).rgnBBox;
    box = DRect{(double)r.left, (double)r.top, (double)r.right, (double)r.bottom};
  } else {
    double x0, y0, x1, y1;
    boundCurveExtent(p->outline, &x0, &y0, &x1, &y1);
    box = DRect{x0, y0, x1, y1};
  }
  box.x0 += p->pendingOffset.x;
  box.x1 += p->pendingOffset.x;
  box.y0 += p->pendingOffset.y;
  box.y1 += p->pendingOffset.y;
  return rectsMeet(box, DRect{fmin(lo.x, hi.x), fmin(lo.y, hi.y), fmax(lo.x, hi.x),
                              fmax(lo.y, hi.y)});
}

int unfoldMirroredForPlot(DPoint lo, DPoint hi) {
  for (PatRec **pat : docPats()) {
    if (((*pat)->attrs & kAttrLinkedCopy) || !isPatVisible(pat) || !patInPlotArea(pat, lo, hi))
      continue;
    VertexRec *m1, *m2;
    if (!getPatMirrorLine(pat, &m1, &m2, 0)) continue;
    rememberHiddenFamily(pat);
    (*pat)->seamMode |= kSeamCmdMark;
    markPatRemoved(pat);
    /* Short of memory the pattern would be left out of the plot, or plotted from a piece
       the join could not finish (its region or graded outlines missing): the emission is
       refused instead, and restoreAfterPlot shows the hidden original again. */
    int32_t failedBefore = gMemFailed;
    gMemFailed = 0;
    PatRec **unfolded = nullptr;
    if (dupPatFamily(pat)) {
      PatRec **dup = (*gCurPatDoc)->firstPat;
      (*dup)->seamMode |= kSeamCmdMark;
      unfolded = makeUnfoldedCopy(dup);
      if (unfolded) (*unfolded)->seamMode |= kSeamCmdMark;
    }
    bool shortOfMemory = !unfolded || gMemFailed;
    gMemFailed = gMemFailed || failedBefore;
    if (shortOfMemory) return 0;
  }
  return 1;
}

void measureLabelBlock(double *height, double *width) {
  const PlotConfig *c = config();
  gLabelLineHeight = kModelUnitsPerCm * (c->labelSize + 0.3);
  gCharAspect = gOutputKind != kOutputPrinter && isTextCmdDevice(c->deviceType) ? 0.8 : 0.6;
  double step = gCharAspect * gLabelLineHeight;
  *height = *width = 0;
  if (optionOn(kOptSizeLabel) || optionOn(kOptPercentLabel)) {
    size_t chars = 0;
    if (optionOn(kOptSizeLabel))
      for (int32_t i = 0; i < c->sizeCount && i < kPlotSizeNames; i++)
        if (c->sizeNames[i] && strlen(c->sizeNames[i]) > chars) chars = strlen(c->sizeNames[i]);
    if (optionOn(kOptPercentLabel)) chars += 14;
    *height += gLabelLineHeight;
    *width = chars * step;
  }
  if (optionOn(kOptGarmentLabel)) {
    *height += gLabelLineHeight;
    Str255 name;
    name[0] = 0;
    if (gCurGarment && *gCurGarment) fileNameToProgramText((*gCurGarment)->fileInfo.name, name);
    size_t chars = name[0];
    if (chars * step > *width) *width = chars * step;
  }
  if (optionOn(kOptPatLabel)) *height += gLabelLineHeight;
}

void placeLabelsForPlot(DPoint lo, DPoint hi, double height, double width) {
  bool labels = optionOn(kOptSizeLabel) || optionOn(kOptPercentLabel) ||
                optionOn(kOptGarmentLabel) || optionOn(kOptPatLabel);
  bool showsGrain = gCurPatDoc && ((*(*gCurPatDoc)->state)->dispC & kDispCGrainLines);
  for (PatRec **pat : docPats()) {
    if (!isPatVisible(pat) || !patInPlotArea(pat, lo, hi)) continue;
    if (labels) {
      double w = width;
      if (optionOn(kOptPatLabel) && (*pat)->name) {
        double nameWidth = strlen((*pat)->name) * gCharAspect * gLabelLineHeight;
        if (nameWidth > w) w = nameWidth;
      }
      DPoint pos;
      uint8_t scale = kLabelFull;
      if (placePatLabel(pat, height, w, &pos, &scale)) recordPlotLabel(pat, pos, scale);
    }
    if (optionOn(kOptGrainLines) && !showsGrain) {
      const PatRec *p = *pat;
      gEmission.grains.push_back({pat, p->grainStart, p->grainEnd, p->grainArrow, p->status});
      calcPatGrainLineNow(gCurPatDoc, pat);
    }
  }
}

/* Whether bringing the pattern's seam up to date builds its cut line anew or derives the cut
   line's grade rules again: no cut line yet, or one that follows the outline and is marked
   stale or edited. */
bool seamWouldChange(PatRec **pat) {
  const PatRec *p = *pat;
  if (!(p->upkeep & kUpkeepHasSeam) || (p->attrs & kAttrOpen)) return false;
  if (!p->cutLine) return true;
  return (p->seamMode & kSeamFollows) && ((p->status & kStatusSeamStale) || (p->upkeep & kUpkeepEdited));
}

/* The cut line the plot built goes, and the document's own comes back with its marks. */
void putSeamBack(const EmissionState::Seam &s) {
  disposeCutLine(s.pat, 0);
  PatRec *p = *s.pat;
  p->cutLine = s.cutLine;
  p->cutDarts = s.cutDarts;
  p->status = s.status;
  p->attrs = s.attrs;
  p->seamMode = s.seamMode;
  p->upkeep = s.upkeep;
}

void prepareSeamsForPlot(DPoint lo, DPoint hi) {
  for (PatRec **pat : docPats()) {
    if (!isPatVisible(pat) || !patInPlotArea(pat, lo, hi)) continue;
    /* A stale seam is built for the plot alone: the document keeps its own cut line and
       marks, so that the plot leaves it as it was (the temporary patterns go anyway). The
       cut line is taken aside, so the rebuild makes a new one instead of replacing it. */
    bool keep = !isTempForPlot(pat) && seamWouldChange(pat);
    if (keep) {
      PatRec *p = *pat;
      gEmission.seams.push_back(
          {pat, p->cutLine, p->cutDarts, p->status, p->attrs, p->seamMode, p->upkeep});
      p->cutLine = nullptr;
      p->cutDarts = nullptr;
    }
    int r = ensurePatSeam(pat, 0);
    if (r == -1) reportSeamError(pat, kSeamErrBuild);
    /* No cut line could be built: the plot takes the document's, as it stands. */
    if (keep && !(*pat)->cutLine) {
      putSeamBack(gEmission.seams.back());
      gEmission.seams.pop_back();
    }
  }
}

void restoreAfterPlot(void) {
  clearPlotLabels();
  if (!gCurPatDoc) return;
  for (const EmissionState::Seam &s : gEmission.seams) putSeamBack(s);
  gEmission.seams.clear();
  PatDoc *d = *gCurPatDoc;
  /* The originals come back into view with their families. */
  for (PatRec **p = d->firstPat; p; p = (*p)->next)
    if (isTempForPlot(p) && ((*p)->status & kStatusHidden)) {
      unmarkPatRemoved(p);
      (*p)->seamMode &= (uint8_t)~kSeamCmdMark;
    }
  /* The grain lines the document keeps are its own, brought up to date when it shows them. */
  for (const EmissionState::Grain &g : gEmission.grains) {
    (*g.pat)->grainStart = g.start;
    (*g.pat)->grainEnd = g.end;
    (*g.pat)->grainArrow = g.arrow;
    (*g.pat)->status = g.status;
  }
  gEmission.grains.clear();
  for (PatRec **p : gEmission.hiddenPats) (*p)->status |= kStatusHidden;
  for (AnnotRec *a : gEmission.hiddenAnnots) a->flags |= kAnnotHidden;
  gEmission.hiddenPats.clear();
  gEmission.hiddenAnnots.clear();
  /* The copies of the temporary patterns go with them. */
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (((*p)->attrs & kAttrLinkedCopy) && (*p)->parent && isTempForPlot((*p)->parent))
      (*p)->seamMode |= kSeamCmdMark;
  std::vector<AnnotRec *> attached;
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next)
    if ((a->flags & kAnnotAttached) && a->owner && isTempForPlot(a->owner)) attached.push_back(a);
  for (AnnotRec *a : attached) {
    detachAnnotFromPat(a, a->owner);
    deleteAnnot(a);
  }
  PatRec **first = (*gCurPatDoc)->firstPat;
  while (first && isTempForPlot(first)) first = deleteFirstPat(first, 1);
  (*gCurPatDoc)->firstPat = first;
  for (PatRec **p = first; p && (*p)->next;) {
    if (isTempForPlot((*p)->next)) deleteNextPat(p, 1);
    else p = (*p)->next;
  }
  if (gEmission.active) {
    d = *gCurPatDoc;
    d->nextPatId = gEmission.nextPatId;
    d->nextAnnotId = gEmission.nextAnnotId;
    d->nextImageId = gEmission.nextImageId;
    gEmission.active = false;
  }
}

/* ---------------------------------------------------------------- alerts */

/* During the SVG export both alerts open with the export's own first text (entry 14). */
void alertSizeMissing(const char *patName, const char *sizeName) {
  showSizeAlert(gSvgExporting ? 14 : 1, 2, 3, patName, sizeName);
}

void alertSizeMismatch(const char *patName, const char *sizeName) {
  showSizeAlert(gSvgExporting ? 14 : 11, 12, 13, patName, sizeName);
}

/* ---------------------------------------------------------------- the emission */

int emitPlotFile(DPoint lo, DPoint hi) {
  if (!gCurPatDoc || !gCurPlotConfig || !*gCurPlotConfig) return 0;
  if (gFirstPage < 1) gFirstPage = 1;
  installPlotDriver();
  gPlotFileNumber = 0;
  /* A scale or page that gives no page is refused before the output is opened. */
  if (!layoutPossible()) return 0;
  if (!gPlotOpen()) return 0;
  gGeneratingPlot = 1;
  if (!setupPlotLayout(lo, hi)) {
    gPlotClose(1);
    gGeneratingPlot = 0;
    return 0;
  }
  double labelHeight, labelWidth;
  measureLabelBlock(&labelHeight, &labelWidth);
  gPlotGetTextSizes(&gLabelTextSize, &gLabelCharWidth, &gHeaderTextSize, &gHeaderCharWidth);
  Str255 progress;
  GetIndString(progress, kProgressList, kProgressPlotting);
  openProgressDlog(progress, 0, gPageTotal);

  PatDoc *d = *gCurPatDoc;
  gEmission.nextPatId = d->nextPatId;
  gEmission.nextAnnotId = d->nextAnnotId;
  gEmission.nextImageId = d->nextImageId;
  gEmission.active = true;
  resetPageWindows();
  bool ok = unfoldMirroredForPlot(lo, hi) == 1;
  if (ok) {
    placeLabelsForPlot(lo, hi, labelHeight, labelWidth);
    prepareSeamsForPlot(lo, hi);
  }

  gFirstSizePass = 1;
  bool together = config()->sizesTogether != 0;
  bool firstSelected = true;
  for (int32_t i = 0; ok && i < config()->sizeCount && i < kPlotSizeNames; i++) {
    if (!config()->sizeSelected || !config()->sizeSelected[i]) continue;
    const char *sizeName = config()->sizeNames[i];
    uint8_t firstSize = together && firstSelected ? 1 : 0;
    firstSelected = false;
    for (PatRec **pat = (*gCurPatDoc)->firstPat; pat; pat = (*pat)->next) {
      if (!isPatVisible(pat) || ((*pat)->attrs & kAttrLocked) || !patInPlotArea(pat, lo, hi))
        continue;
      PlotItemRec **item = nullptr;
      int r = makePlotItem(pat, sizeName, i, firstSize, &item);
      if (r == kItemNoMemory) {
        ok = false;
        break;
      }
      if (r == kItemSizeMissing) alertSizeMissing((*pat)->name, sizeName);
      else if (r == kItemSizeMismatch) alertSizeMismatch((*pat)->name, sizeName);
      else insertPlotItem(item);
    }
    if (!ok || together) continue;
    if (!plotPages(lo, hi, i)) ok = false;
    endPageLoop(lo, hi);
    gFirstSizePass = 0;
  }
  if (ok && together && gPlotItems) {
    if (!plotPages(lo, hi, config()->baseSize)) ok = false;
  }
  if (together || !ok) endPageLoop(lo, hi);
  closeProgressDlog();
  gPlotClose(1);
  gGeneratingPlot = 0;
  restoreAfterPlot();
  return ok ? 1 : 0;
}
