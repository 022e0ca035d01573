/*
 * patrgn.cpp: the cached screen region and polygon of patterns, and the refresh after edits
 * (see pattern.h).
 *
 * Regions are recorded at zoom 1 from the untranslated geometry; the polygon at the current
 * zoom. Both are traced by the drawing module's plain ring tracing.
 */
#include "geometry/bound.h"
#include "output/draw/ringtrace.h"
#include "output/images/imageobj.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/regions.h"
#include "shell/ui/memfail.h"

/* The ring a region or polygon is traced from: the second ring when the seam is shown and the
   rings are exchanged, else the outline. The split parts come with the split module. */
static VertexRec *tracedRing(PatRec **pat, bool forRegion) {
  PatRec *p = *pat;
  bool useCut = (p->status & kStatusSeamShown) && p->cutLine && (p->seamMode & kSeamExchanged);
  if (forRegion && (p->upkeep & kUpkeepNegSeam)) useCut = false;
  return useCut ? p->cutLine : p->outline;
}

int makePatRgn(PatRec **pat) {
  (*pat)->upkeep |= kUpkeepPolyStale;
  DisposeRgn((*pat)->region);
  (*pat)->region = nullptr;
  RgnHandle rgn = NewRgn();
  if (allocFailed(rgn)) return 0;
  if ((*pat)->attrs & kAttrOpen) {
    Rect r;
    boundToRect((*pat)->outline, &r);
    RectRgn(rgn, &r);
  } else {
    DocStateRec *st = *(*gCurPatDoc)->state;
    double zoom = st->zoom;
    st->zoom = 1.0;
    gRegionTrace = 1;
    OpenRgn();
    traceRingPath(tracedRing(pat, true));
    CloseRgn(rgn);
    gRegionTrace = 0;
    (*(*gCurPatDoc)->state)->zoom = zoom;
  }
  (*pat)->region = rgn;
  (*pat)->status &= (uint8_t)~kStatusRgnStale;
  return 1;
}

void refreshPatRgn(PatRec **pat) {
  makePatRgn(pat);
  if ((*pat)->gradedBounds) {
    clearGradedBounds(pat);
    buildGradedBounds(pat);
  }
}

PolyHandle getPatPolygon(PatRec **pat) {
  if (!pat) return nullptr;
  if (!((*pat)->upkeep & kUpkeepPolyStale)) return (*pat)->polygon;
  KillPoly((*pat)->polygon);
  gRegionTrace = 1;
  PolyHandle poly = OpenPoly();
  if (!allocFailed(poly)) {
    traceRingPath(tracedRing(pat, false));
    ClosePoly();
  }
  gRegionTrace = 0;
  (*pat)->polygon = poly;
  (*pat)->upkeep &= (uint8_t)~kUpkeepPolyStale;
  return poly;
}

/* Undo snapshots hold no patterns yet (the recorder is not built), so only the document's
   own list, its saved states and the stash are walked. */
void invalidateAllPatRgns(PatDoc **doc) {
  PatDoc *d = *doc;
  auto mark = [](PatRec **first) {
    for (PatRec **p = first; p; p = (*p)->next) (*p)->upkeep |= kUpkeepPolyStale;
  };
  mark(d->firstPat);
  for (int i = 0; i < d->savedStateCount; i++)
    if (i != d->shownState) mark(d->savedStates[i].pats);
  if (d->shownState >= 0) mark(d->stashPats);
}

int updatePatAfterEdit(PatRec **pat) {
  if (((*pat)->status & kStatusSeamShown) && ((*pat)->seamMode & kSeamFollows))
    refreshCutLine(pat);
  else
    (*pat)->status |= kStatusSeamStale;
  (*pat)->upkeep |= kUpkeepEdited;
  makePatRgn(pat);
  if ((*pat)->gradedBounds) {
    clearGradedBounds(pat);
    buildGradedBounds(pat);
  }
  retransformPatImages(pat);
  return 1;
}

int updateChangedPats(PatDoc **doc) {
  int any = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    if (!((*p)->status & kStatusRgnStale)) continue;
    any = 1;
    updatePatAfterEdit(p);
    calcPatGrainLine(p);
  }
  return any;
}
