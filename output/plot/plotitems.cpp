/*
 * plotitems.cpp: making, ordering and freeing plot items (see plotitems.h).
 */
#include "output/plot/plotitems.h"

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "geometry/bound.h"
#include "geometry/cutlineswap.h"
#include "geometry/dartpiece.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/units.h"
#include "output/plot/plotdriver.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/gradedbound.h"
#include "patmodel/notches.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "patmodel/ringtrace.h"
#include "patmodel/seam.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/memfail.h"

PlotItemRec **gPlotItems = nullptr;
uint8_t gCutOutline = 0;

namespace {

constexpr int32_t kPlotSplineRes = 10;  /* polyline points per span of plotted splines */

PlotConfig *config(void) { return *gCurPlotConfig; }

bool optionOn(int n) {
  uint8_t *o = plotOption(config(), n);
  return o && *o;
}

char *copyText(const char *text) {
  size_t n = text ? strlen(text) : 0;
  char *p = (char *)NewPtr((Size)n + 1);
  if (allocFailed(p)) return nullptr;
  if (n) memcpy(p, text, n);
  p[n] = 0;
  return p;
}

/* Each spline edge of the ring gets the output resolution; 0 when memory ran out. */
int refineSplines(VertexRec *ring) {
  if (!ring) return 1;
  VertexRec *v = ring;
  do {
    EdgeRec *e = v->outEdge;
    if (e && e->curveType == kCurveSpline && e->spline && e->spline->resolution != kPlotSplineRes &&
        !changeSplineRes(e->spline, kPlotSplineRes)) {
      gMemFailed = 1;
      return 0;
    }
    v = v->next;
  } while (v && v != ring);
  return 1;
}

/* Grades the copy of source (one of the pattern's two rings) into size s: the pattern's rings
   are exchanged for the time of the grading when source is its cut line, since the grading
   walks the pattern's outline beside the copy. */
VertexRec *gradeCopy(PatRec **pat, VertexRec *source, VertexRec *copy, VertexRec *inner,
                     int32_t s) {
  bool swap = source != (*pat)->outline;
  if (swap) swapSewCutLines(pat);
  int relative = 0, failed = 0, error = 0;
  copy = gradeBoundForSize(pat, copy, inner, s, 1, 0, nullptr, &relative, &failed, &error);
  if (swap) swapSewCutLines(pat);
  return copy;
}

/* The pattern's sew line and cut line. */
VertexRec *sewLineOf(PatRec **pat) { return (*pat)->outline; }
VertexRec *cutLineOf(PatRec **pat) { return (*pat)->cutLine; }

/* The cut line of the graded sew line ring (which is freed): the new ring, nil on failure. */
VertexRec *deriveCutLine(PatRec **pat, VertexRec *sew, VertexRec *inner) {
  VertexRec *cut = computeCutLineFor(pat, sew, inner, nullptr);
  disposeBound(sew);
  if (!cut) gMemFailed = 1;
  return cut;
}

void disposeItemParts(PlotItemRec *p) {
  disposeBound(p->outline);
  disposeBound(p->secondLine);
  disposeVertexRing(p->inner);
  DisposePtr((Ptr)p->name);
  DisposePtr((Ptr)p->sizeText);
  if (p->region) DisposeRgn(p->region);
  p->outline = p->secondLine = p->inner = nullptr;
  p->name = p->sizeText = nullptr;
  p->region = nullptr;
}

/* The size label: the size name (or every selected name joined by "-" for the first-size item
   of a together-emission) and the pattern's percentages; nil when memory ran out. */
char *makeSizeText(PatRec **pat, const char *sizeName, uint8_t firstSize) {
  std::string text;
  PlotConfig *c = config();
  if (optionOn(kOptSizeLabel)) {
    if (firstSize && c->sizesTogether) {
      for (int32_t k = 0; k < c->sizeCount && k < kPlotSizeNames; k++) {
        if (!c->sizeSelected || !c->sizeSelected[k] || !c->sizeNames[k]) continue;
        text += c->sizeNames[k];
        text += "-";
      }
      if (!text.empty()) text.pop_back();
    } else {
      text = sizeName ? sizeName : "";
    }
  }
  if (optionOn(kOptPercentLabel)) {
    char pair[256];
    text += formatPatXYPairCStr(pat, pair, sizeof pair, 0);
  }
  return copyText(text.c_str());
}

/* The region of the item's outline at zoom 1; nil when it cannot be made. */
RgnHandle makeItemRegion(PatRec **pat, VertexRec *outline) {
  RgnHandle rgn = NewRgn();
  if (allocFailed(rgn)) return nullptr;
  if ((*pat)->attrs & kAttrOpen) {
    Rect r;
    boundToRect((*pat)->outline, &r);
    RectRgn(rgn, &r);
    return rgn;
  }
  DocStateRec *st = *(*gCurPatDoc)->state;
  double zoom = st->zoom;
  st->zoom = 1.0;
  gRegionTrace = 1;
  OpenRgn();
  traceRing(outline);
  CloseRgn(rgn);
  gRegionTrace = 0;
  (*(*gCurPatDoc)->state)->zoom = zoom;
  return rgn;
}

/* The vertex of copy standing where v stands in ring (both rings walked in step). */
VertexRec *vertexInStep(VertexRec *ring, VertexRec *copy, VertexRec *v) {
  if (!ring || !copy || !v) return nullptr;
  VertexRec *a = ring, *b = copy;
  do {
    if (a == v) return b;
    a = a->next;
    b = b->next;
  } while (a && b && a != ring && b != copy);
  return nullptr;
}

/* Label placements of the current emission */
struct LabelPlacement {
  PatRec **pat;
  DPoint pos;
  uint8_t scale;
};
std::vector<LabelPlacement> gLabels;

}  // namespace

/* ---------------------------------------------------------------- the steps */

VertexRec *copyOutlineForPlot(PatRec **pat, int32_t s, int32_t b, int derive,
                              VertexRec **source) {
  PatRec *p = *pat;
  VertexRec *src;
  if (p->cutLine && (p->seamMode & kSeamExchanged)) {
    gCutOutline = 1;
    src = (derive && s != b) ? sewLineOf(pat) : cutLineOf(pat);
  } else {
    gCutOutline = 0;
    src = sewLineOf(pat);
  }
  *source = src;
  return copyBound(src, pat);
}

VertexRec *makeSecondLineForPlot(PatRec **pat, int32_t s, int32_t b, int derive, int *failed) {
  *failed = 0;
  if (!(*pat)->cutLine) return nullptr;
  VertexRec *src = gCutOutline ? sewLineOf(pat) : cutLineOf(pat);
  bool deriveHere = !gCutOutline && derive && s != b;
  if (deriveHere) src = sewLineOf(pat);
  VertexRec *ring = copyBound(src, pat);
  if (!ring || !refineSplines(ring)) {
    disposeBound(ring);
    *failed = 1;
    return nullptr;
  }
  if (s != b) {
    ring = gradeCopy(pat, src, ring, nullptr, s);
    if (deriveHere) {
      ring = deriveCutLine(pat, ring, nullptr);
      if (!ring) {
        *failed = 1;
        return nullptr;
      }
    }
  }
  return ring;
}

void addDartPiecesForPlot(PatRec **pat, VertexRec *outline, VertexRec *inner, int32_t s,
                          int32_t b) {
  PatRec *p = *pat;
  if (!p->darts && !p->cutDarts) return;
  bool useCut = gCutOutline && !((*pat)->seamMode & kSeamFollows);
  DartRec *own = useCut ? p->cutDarts : p->darts;
  if (!own) return;
  double extension = config()->gapY;
  if (s == b) {
    makeDartPieces(own, extension);
    return;
  }
  /* On the graded rings: a copy of the dart list re-pointed at the graded vertices. */
  DartRec *savedDarts = (*pat)->darts;
  (*pat)->darts = nullptr;
  if (!copyPatDarts(own, pat)) {
    disposeDartList((*pat)->darts);
    (*pat)->darts = savedDarts;
    gMemFailed = 1;
    return;
  }
  /* A derived cut line does not match the dart's ring vertex for vertex: its darts stay on
     the pattern's own rings. */
  VertexRec *ownOutline = useCut ? cutLineOf(pat) : sewLineOf(pat);
  bool inStep = outline && countVertices(ownOutline) == countVertices(outline) &&
                (!(*pat)->innerPoints || !inner ||
                 countVertices((*pat)->innerPoints) == countVertices(inner));
  if (inStep) {
    copyBoundDartMarks(ownOutline, outline, 1);
    if ((*pat)->innerPoints && inner) copyBoundDartMarks((*pat)->innerPoints, inner, 3);
  }
  makeDartPieces(inStep ? (*pat)->darts : own, extension);
  disposeDartList((*pat)->darts);
  (*pat)->darts = savedDarts;
}

VertexRec *cutNotchesForPlot(VertexRec *outline, uint8_t option, int32_t style) {
  if (!option || !outline) return outline;
  if (style == kNotchSlit && !ringHasStyledNotch(outline)) return outline;
  int done = 0;
  VertexRec *cut = cutNotchesIntoRing(outline, 0, &done);
  if (!cut) {
    disposeBound(outline);
    gMemFailed = 1;
    return nullptr;
  }
  if (done && cut != outline) {
    disposeBound(outline);
    /* The cutting run-marks every vertex; in the item that mark means "no mark". */
    VertexRec *v = cut;
    do {
      v->flags &= (uint16_t)~kVFlagRunMark;
      v = v->next;
    } while (v && v != cut);
  }
  return cut;
}

int setBackDartHoles(PatRec **pat, VertexRec *inner, int32_t s, double distance) {
  if (!inner || !(*pat)->innerPoints || fabs(distance) < 0.0001) return 1;
  const uint16_t apexMarks = kVFlagKeep1 | kVFlagKeep2;
  struct Added {
    VertexRec *after;
    DPoint pos;
  };
  std::vector<Added> added;
  VertexRec *v = (*pat)->innerPoints, *c = inner;
  do {
    if ((v->flags & apexMarks) == apexMarks) {
      DPoint apex = c->pos;
      int n = 0;
      for (DartRec *d = (*pat)->darts; d; d = d->next) {
        if ((d->flags & kDartHidden) || d->tip != v || !d->mid) continue;
        DPoint toward = gradedVertexPos(d->mid, s);
        double x, y;
        ptTowardsAtDist(toward, apex, kModelUnitsPerCm * distance, &x, &y);
        if (n++ == 0) c->pos = DPoint{x, y};
        else added.push_back({c, DPoint{x, y}});
      }
    }
    v = v->next;
    c = c->next;
  } while (v && c && v != (*pat)->innerPoints && c != inner);
  for (const Added &a : added) {
    VertexRec *nv = duplicateVertex(a.after);
    if (allocFailed(nv)) return 0;
    nv->pos = a.pos;
    nv->next = a.after->next;
    nv->prev = a.after;
    a.after->next->prev = nv;
    a.after->next = nv;
  }
  return 1;
}

/* ---------------------------------------------------------------- items */

int makePlotItem(PatRec **pat, const char *sizeName, int32_t i, uint8_t firstSize,
                 PlotItemRec ***out) {
  *out = nullptr;
  int32_t count = 0, b = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &b, &names);
  int32_t s = findSizeIndex(sizeName, count, names);
  if (s < 0) return kItemSizeMissing;
  if (s != i) return kItemSizeMismatch;

  PlotItemRec **item = (PlotItemRec **)NewHandleClear(sizeof(PlotItemRec));
  if (allocFailed(item)) return kItemNoMemory;
  PatRec *p = *pat;
  /* The copies are the pattern's own vertices' kin: grading, notch cutting and spline work on
     them mark the pattern's region and orientation as changed, though its geometry is not.
     The pattern gets its flag bytes back on every path. */
  const uint8_t kept[4] = {p->status, p->attrs, p->seamMode, p->upkeep};
  auto putFlagsBack = [&]() {
    PatRec *q = *pat;
    q->status = kept[0];
    q->attrs = kept[1];
    q->seamMode = kept[2];
    q->upkeep = kept[3];
  };
  int derive = (p->seamMode & kSeamFollows) != 0;
  PlotItemRec *it = *item;
  it->flags0 = p->status;
  it->flags1 = p->attrs;
  it->flags2 = p->seamMode;
  it->flags3 = (uint8_t)(derive ? (p->upkeep | kItemDerivesCut) : (p->upkeep & ~kItemDerivesCut));
  it->flags4 = p->options;
  it->pattern = pat;
  it->firstSize = firstSize;

  bool ok = false;
  do {
    VertexRec *source = nullptr;
    it->outline = copyOutlineForPlot(pat, s, b, derive, &source);
    if (source && !it->outline) break;
    if ((*pat)->innerPoints) {
      it->inner = duplicateVertexRing((*pat)->innerPoints, pat);
      if (allocFailed(it->inner)) break;
      it->refPoint = vertexInStep((*pat)->innerPoints, it->inner, (*pat)->refPoint);
    }
    if (!refineSplines(it->outline)) break;
    if (s != b && it->outline) {
      it->outline = gradeCopy(pat, source, it->outline, it->inner, s);
      if (gCutOutline && derive) {
        it->outline = deriveCutLine(pat, it->outline, it->inner);
        if (!it->outline) break;
      }
    }
    if (optionOn(kOptDartPieces)) addDartPiecesForPlot(pat, it->outline, it->inner, s, b);
    it->outline = cutNotchesForPlot(it->outline, optionOn(kOptNotchShapes), config()->choiceA);
    if (source && !it->outline) break;
    if (!setBackDartHoles(pat, it->inner, s, config()->gapX)) break;
    it->name = copyText((*pat)->name);
    if (!it->name) break;
    it->sizeText = makeSizeText(pat, sizeName, firstSize);
    if (!it->sizeText) break;
    it->region = makeItemRegion(pat, it->outline);
    if (!it->region) break;
    if (optionOn(kOptDashedSecond)) {
      int failed = 0;
      it->secondLine = makeSecondLineForPlot(pat, s, b, derive, &failed);
      if (failed) break;
    }
    ok = true;
  } while (false);

  putFlagsBack();
  if (!ok) {
    disposeItemParts(*item);
    DisposeHandle((Handle)item);
    gMemFailed = 1;
    return kItemNoMemory;
  }
  it = *item;
  p = *pat;
  it->offset = p->pendingOffset;
  it->grainStart = p->grainStart;
  it->grainEnd = p->grainEnd;
  it->grainArrow = p->grainArrow;
  it->labelPlaced = (uint8_t)findPlotLabel(pat, &it->labelPos, &it->labelScale);
  *out = item;
  return kItemMade;
}

double plotItemKey(PlotItemRec **item) {
  const PlotItemRec *it = *item;
  const Rect &r = (**it->region).rgnBBox;
  return gOrientAlongX ? r.left + it->offset.x : r.top + it->offset.y;
}

bool plotItemPrecedes(PlotItemRec **a, PlotItemRec **b) { return plotItemKey(a) < plotItemKey(b); }

void insertPlotItem(PlotItemRec **item) {
  PlotItemRec **prev = nullptr, **cur = gPlotItems;
  while (cur && !plotItemPrecedes(item, cur)) {
    prev = cur;
    cur = (*cur)->next;
  }
  (*item)->next = cur;
  if (prev) (*prev)->next = item;
  else gPlotItems = item;
}

void disposePlotItems(PlotItemRec **first) {
  while (first) {
    PlotItemRec **next = (*first)->next;
    disposeItemParts(*first);
    DisposeHandle((Handle)first);
    first = next;
  }
}

/* ---------------------------------------------------------------- label placements */

int recordPlotLabel(PatRec **pat, DPoint pos, uint8_t scale) {
  for (LabelPlacement &l : gLabels)
    if (l.pat == pat) {
      l.pos = pos;
      l.scale = scale;
      return 1;
    }
  gLabels.push_back({pat, pos, scale});
  return 1;
}

int findPlotLabel(PatRec **pat, DPoint *pos, uint8_t *scale) {
  for (const LabelPlacement &l : gLabels)
    if (l.pat == pat) {
      *pos = l.pos;
      *scale = l.scale;
      return 1;
    }
  return 0;
}

void clearPlotLabels(void) { gLabels.clear(); }
