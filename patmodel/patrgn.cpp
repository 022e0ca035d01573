/*
 * patrgn.cpp: the cached screen region and polygon of patterns, and the refresh after edits
 * (see pattern.h).
 *
 * Regions are recorded at zoom 1 from the untranslated geometry; the polygon at the current
 * zoom. Both are traced by the drawing module's plain ring tracing.
 */
#include "geometry/bound.h"
#include "patmodel/grainline.h"
#include "patmodel/imageobj.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/ringtrace.h"
#include "patmodel/seam.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/split.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/regions.h"
#include "services/ui/memfail.h"

/* Whether the second ring is traced instead of the outline: the seam is shown and the rings
   are exchanged (and, for the region, no seam width is negative). */
static bool tracesCutLine(PatRec **pat, bool forRegion) {
  PatRec *p = *pat;
  bool useCut = (p->status & kStatusSeamShown) && p->cutLine && (p->seamMode & kSeamExchanged);
  if (forRegion && (p->upkeep & kUpkeepNegSeam)) useCut = false;
  return useCut;
}

/* With the split applied and both its ends found on the outline, the outline vertices at the
   split's start (a) and end (b); false when the pattern is traced whole. */
static bool splitPartEnds(PatRec **pat, VertexRec **a, VertexRec **b) {
  if (!((*pat)->attrs & kAttrSplitApplied) || !patHasSplit(pat)) return false;
  return findSplitEnds(pat, a, b);
}

/* Traces the part of a split outline on one side: side 0 runs from a to b along the outline and
   back along the split line, side 1 from b to a and forward along it. */
static void traceSplitPart(PatRec **pat, VertexRec *a, VertexRec *b, int side) {
  VertexRec *ring = (*pat)->split->ring;
  if (side == 0) traceSplitPartPath(a, b, ring, 0);
  else traceSplitPartPath(b, a, ring, 1);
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
    VertexRec *a, *b;
    bool useCut = tracesCutLine(pat, true);
    bool useSplit = !useCut && splitPartEnds(pat, &a, &b);
    OpenRgn();
    if (useCut) traceRing((*pat)->cutLine);
    else if (useSplit) traceSplitPart(pat, a, b, 0);
    else traceRing((*pat)->outline);
    CloseRgn(rgn);
    if (useSplit) {
      /* The second part joins the first; when its region cannot be had the first part alone
         stays, and the shortage is reported with the command. */
      RgnHandle other = NewRgn();
      if (!allocFailed(other)) {
        OpenRgn();
        traceSplitPart(pat, a, b, 1);
        CloseRgn(other);
        UnionRgn(rgn, other, rgn);
        DisposeRgn(other);
      }
    }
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
    VertexRec *a, *b;
    if (tracesCutLine(pat, false)) {
      traceRing((*pat)->cutLine);
    } else if (splitPartEnds(pat, &a, &b)) {
      traceSplitPart(pat, a, b, 0);
      traceSplitPart(pat, a, b, 1);
    } else {
      traceRing((*pat)->outline);
    }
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
  if (((*pat)->status & kStatusSeamShown) && ((*pat)->seamMode & kSeamFollows)) {
    /* A failed rebuild leaves the outline as it was and the seam hidden; the seam stays stale
       so that showing it again tries once more, and the user learns why it disappeared. */
    if (refreshCutLine(pat) < 0) {
      (*pat)->status &= (uint8_t)~kStatusSeamShown;
      (*pat)->status |= kStatusSeamStale;
      reportMemFailure(0);
      reportSeamError(pat, kSeamErrBuild);
    }
  } else {
    (*pat)->status |= kStatusSeamStale;
  }
  (*pat)->upkeep |= kUpkeepEdited;
  makePatRgn(pat);
  int ok = 1;
  if ((*pat)->gradedBounds) {
    clearGradedBounds(pat);
    if (!buildGradedBounds(pat)) {
      /* The outlines are gone for now: marked for the next forced rebuild, and the shortage
         reported with the command. */
      (*pat)->status |= kStatusGradedStale;
      gMemFailed = 1;
      ok = 0;
    }
  }
  retransformPatImages(pat);
  return ok;
}

int updateChangedPats(PatDoc **doc) {
  int any = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    if (!((*p)->status & kStatusRgnStale)) continue;
    any = 1;
    updatePatAfterEdit(p);
    calcPatGrainLine(doc, p);
  }
  return any;
}
