/*
 * gradedrefresh.cpp: graded outline refresh (see gradedrefresh.h).
 */
#include "design/commands/gradedrefresh.h"

#include <math.h>
#include <string.h>

#include "design/commands/editmodes.h"
#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/outputcmds.h"
#include "output/draw/edgedraw.h"
#include "patmodel/current.h"
#include "patmodel/docview.h"
#include "patmodel/grule.h"
#include "patmodel/gradedbound.h"
#include "patmodel/patdoc.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/ringutil.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/windows.h"
#include "services/ui/memfail.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

namespace {

/* Sets the current pattern window's origin from its scroll position when it is at (0, 0): true
   then, so that the caller puts it back (originBack). */
bool originFromScroll(void) {
  if (!gCurPatWindow) return false;
  SetPortWindowPort(gCurPatWindow);
  Point o;
  GetOrigin(&o);
  if (o.h != 0 || o.v != 0) return false;
  setOriginFromScroll(gCurPatWindow);
  return true;
}

/* The origin at (0, 0) again, the clip the whole port. */
void originBack(void) { resetOriginAndClip(gCurPatWindow); }

}  // namespace

int32_t rebuildChangedGradedBounds(PatDoc **doc, int force, int cursor) {
  if (!doc) return 0;
  Cursor saved{};
  bool atZero = false;
  if (cursor) {
    if (const Cursor *c = tbCurrentCursor()) saved = *c;
    if (CursHandle watch = GetCursor(watchCursor)) SetCursor(*watch);
    atZero = originFromScroll();
    drawPatDoc();
    redrawEditModeMarks();
  }
  int32_t n = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    if (!((*p)->status & kStatusGradedStale) || !((*p)->gradedBounds || force)) continue;
    clearGradedBounds(p);
    buildGradedBounds(p);  /* a failure is the recorder's to report; p is left without them */
    invalPat(p);
    refreshPatSeam(p);
    n++;
  }
  if (cursor) {
    if (n == 0) drawPatDoc();
    else if (gCurPatWindow && doc == gCurPatDoc) updatePWindow(gCurPatWindow, 0);
    if (atZero) originBack();
    SetCursor(&saved);
  }
  return n;
}

long rebuildDocGradedBounds(PatDoc **doc) { return rebuildChangedGradedBounds(doc, 0, 1); }
long refreshDocGradedBounds(PatDoc **doc) { return rebuildChangedGradedBounds(doc, 0, 0); }

int rebuildPatGradedBounds(PatRec **pat) {
  if (!pat || !(*pat)->gradedBounds) return 1;
  const bool atZero = originFromScroll();
  invalPat(pat);
  clearGradedBounds(pat);
  int ok = buildGradedBounds(pat);
  if (!rebuildCopyGradedBounds(pat)) ok = 0;
  refreshPatSeam(pat);
  invalPat(pat);
  gEraseOnUpdate = 1;
  if (atZero) originBack();
  return ok;
}

int32_t drawVertexGradeMarks(VertexRec *v) {
  if (!v || !v->owner || (v->flags & kVFlagSplitLine)) return 0;
  PatRec **pat = v->owner;
  if (!(*pat)->gradedBounds) return 0;
  const long k = getNodeIndex(v, (*pat)->outline);
  if (k < 0) return 0;
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  bool redraw = false;
  GradedBoundRec **rec = (*pat)->gradedBounds;
  for (int32_t s = count - 1; s >= 0 && rec; s--) {
    if (s == base) continue;
    VertexRec *w = getNthNode((*rec)->outline, k);
    rec = (*rec)->next;
    if (!w) continue;
    const bool shown = isGradedSizeShown(pat, s) != 0;
    /* The old graded notch goes off the screen before it changes. */
    if (shown && w->kind == kVertexCurve) drawVertexMarkHilite(w);
    if (v->kind == kVertexCurve && w->kind == kVertexCorner) {
      if (!w->dirPoint) {
        w->dirPoint = (DPoint *)NewPtr(sizeof(DPoint));
        fatalIfNil(w->dirPoint);
      }
      *w->dirPoint = v->dirPoint ? *v->dirPoint : v->pos;
      w->kind = kVertexCurve;
      gradeVertexForSize(v, w, s);
    } else if (v->kind == kVertexCorner && w->kind == kVertexCurve) {
      DisposePtr((Ptr)w->dirPoint);
      w->dirPoint = nullptr;
      w->kind = kVertexCorner;
    } else if (w->kind == kVertexCurve) {
      gradeVertexForSize(v, w, s);
    } else {
      continue;
    }
    redraw = redraw || shown;
  }
  int failed = 0;
  if (patHasRelativeGRules(pat, &failed)) {
    clearGradedBounds(pat);
    buildGradedBounds(pat);
    redraw = true;
  }
  /* The graded notches are drawn in their size colours by the pattern's next update. */
  if (redraw) invalPat(pat);
  return 1;
}

/* ---- The update of one vertex ---- */

namespace {

/* Size index of each graded-outline record of a chain over count sizes with base: the chain
   runs from the highest index down and skips the base. */
int32_t firstRecordSize(int32_t count, int32_t base) {
  return count - 1 == base ? count - 2 : count - 1;
}
int32_t nextRecordSize(int32_t s, int32_t base) {
  s--;
  return s == base ? s - 1 : s;
}

}  // namespace

int gradeSplineEdgeForSize(const EdgeRec *source, EdgeRec *ge, int32_t) {
  if (!source || !ge || ge->curveType != kCurveSpline || !ge->spline ||
      source->curveType != kCurveSpline || !source->spline)
    return 1;
  SplineRec *g = ge->spline;
  const SplineRec *s = source->spline;
  if (g->count != s->count || !g->ctrlPts || !s->ctrlPts) return 1;
  memcpy(*g->ctrlPts, *s->ctrlPts, (size_t)(s->count + 1) * sizeof(DPoint));
  return remapSplineToEnds(source, ge);
}

namespace {

/* The graded copies of one vertex, each with its size. */
struct VertexCopies {
  int32_t n = 0;
  VertexRec *copy[kMaxSizes];
  int32_t size[kMaxSizes];
};

/* The copies of v in pat's graded outlines (its inner-point rings for an inner point). */
void findCopies(PatRec **pat, int32_t count, int32_t base, const VertexRec *v, VertexCopies *out) {
  out->n = 0;
  const bool inner = v->kind == kVertexInner;
  const long k = getNodeIndex(v, inner ? (*pat)->innerPoints : (*pat)->outline);
  if (k < 0) return;
  int32_t s = firstRecordSize(count, base);
  for (GradedBoundRec **rec = (*pat)->gradedBounds; rec && s >= 0 && out->n < kMaxSizes;
       rec = (*rec)->next, s = nextRecordSize(s, base)) {
    VertexRec *w = getNthNode(inner ? (*rec)->innerPoints : (*rec)->outline, k);
    if (!w) continue;
    out->copy[out->n] = w;
    out->size[out->n++] = s;
  }
}

void regradeCopies(const VertexCopies &c, VertexRec *v) {
  for (int32_t i = 0; i < c.n; i++) {
    VertexRec *w = c.copy[i];
    gradeVertexForSize(v, w, c.size[i]);
    if (v->kind == kVertexInner) continue;
    if (v->inEdge && w->inEdge) gradeSplineEdgeForSize(v->inEdge, w->inEdge, c.size[i]);
    if (v->outEdge && w->outEdge) gradeSplineEdgeForSize(v->outEdge, w->outEdge, c.size[i]);
  }
}

/* Whether the copies leave pat's box as it is: none of them lies on or near its edge and
   none ends a spline edge, which could reach out further; a mirrored or linked pattern's box
   is made of more than its own outlines. Inner points are not in the box. */
bool copiesInsideBox(PatRec **pat, const VertexCopies &c) {
  double a, b, cc;
  if ((*pat)->copyLinks || (*pat)->annotLinks || (*pat)->imageLinks ||
      getPatMirrorLineEq(pat, &a, &b, &cc, 0))
    return false;
  const Rect &r = (*pat)->bounds;
  for (int32_t i = 0; i < c.n; i++) {
    const VertexRec *w = c.copy[i];
    if (w->kind == kVertexInner) continue;
    if ((w->inEdge && w->inEdge->curveType == kCurveSpline) ||
        (w->outEdge && w->outEdge->curveType == kCurveSpline))
      return false;
    if (!(w->pos.x > r.left + 2 && w->pos.x < r.right - 2 && w->pos.y > r.top + 2 &&
          w->pos.y < r.bottom - 2))
      return false;
  }
  return true;
}

/* Widens the model box (x0, y0, x1, y1) by the copies and their ring neighbours: the edges
   that meet a copy are drawn between those points. */
void widenByCopies(const VertexCopies &c, double *x0, double *y0, double *x1, double *y1) {
  for (int32_t i = 0; i < c.n; i++) {
    const VertexRec *w = c.copy[i];
    const VertexRec *around[3] = {w, w->kind == kVertexInner ? w : w->prev,
                                  w->kind == kVertexInner ? w : w->next};
    for (const VertexRec *a : around) {
      if (!a) continue;
      if (a->pos.x < *x0) *x0 = a->pos.x;
      if (a->pos.y < *y0) *y0 = a->pos.y;
      if (a->pos.x > *x1) *x1 = a->pos.x;
      if (a->pos.y > *y1) *y1 = a->pos.y;
    }
  }
}

/* Invalidates the window area of a model box of pat, as wide as a pattern's own area is made
   for its marks and labels. */
void invalModelBox(PatRec **pat, double x0, double y0, double x1, double y1) {
  if (x0 > x1 || y0 > y1) return;
  auto clamp = [](double d) { return (short)(d > 32000 ? 32000 : d < -32000 ? -32000 : d); };
  Rect r = {clamp(floor(y0) - 1), clamp(floor(x0) - 1), clamp(ceil(y1) + 1), clamp(ceil(x1) + 1)};
  OffsetRect(&r, (short)roundHalfAway((*pat)->pendingOffset.x),
             (short)roundHalfAway((*pat)->pendingOffset.y));
  modelRectToView(&r);
  InsetRect(&r, -30, -30);
  invalPortRect(gCurPatWindow, &r);
  gEraseOnUpdate = 0;
}

bool hasProportionalRules(PatRec **pat) {
  const VertexRec *v = (*pat)->outline;
  do {
    if (v->gRule && (*v->gRule)->kind == kGRuleProportional) return true;
    v = v->next;
  } while (v && v != (*pat)->outline);
  return false;
}

}  // namespace

void regradeVertexCopies(PatRec **pat, int32_t count, int32_t base, VertexRec *v) {
  if (!pat || !v) return;
  VertexCopies c;
  findCopies(pat, count, base, v, &c);
  regradeCopies(c, v);
}

int refreshProportionalGRules(PatRec **pat) {
  if (!pat || !(*pat)->outline) return 0;
  int any = 0;
  VertexRec *v = (*pat)->outline;
  do {
    if (v->gRule && (*v->gRule)->kind == kGRuleProportional) {
      recomputeProportionalGRule(v, v->gRule);
      any = 1;
    }
    v = v->next;
  } while (v && v != (*pat)->outline);
  return any;
}

void disposeGradedBounds(PatRec **pat) {
  if (!pat) return;
  for (GradedBoundRec **rec = (*pat)->gradedBounds; rec; rec = (*rec)->next) {
    disposeBound((*rec)->cutLine);
    (*rec)->cutLine = nullptr;
  }
}

void drawVertexMarkHilite(VertexRec *v) {
  if (!v || !gCurPatWindow) return;
  PenState saved;
  GetPenState(&saved);
  PenMode(patXor);
  drawVertexMark(v);
  SetPenState(&saved);
}

int32_t updateGradedVertex(VertexRec *v) {
  if (!v || !v->owner || (v->flags & kVFlagSplitLine)) return 0;
  PatRec **pat = v->owner;
  if (!(*pat)->gradedBounds) return 0;
  int failed = 0;
  /* Graded cut lines are the seam builder's and relative vertices move with their
     references: either needs the whole pattern graded again. */
  if (((*pat)->options & 0x08u) || patHasRelativeGRules(pat, &failed)) {
    clearGradedBounds(pat);
    buildGradedBounds(pat);
    setPatBBox(pat);
  } else {
    bool hadCutLines = false;
    for (GradedBoundRec **rec = (*pat)->gradedBounds; rec; rec = (*rec)->next)
      hadCutLines = hadCutLines || (*rec)->cutLine;
    if ((*pat)->upkeep & kUpkeepHasSeam) disposeGradedBounds(pat);
    int32_t count = 0, base = 0;
    char **names = nullptr;
    getPatSizes(pat, &count, &base, &names);
    VertexCopies c;
    findCopies(pat, count, base, v, &c);
    /* The box goes by its extremes only: copies inside it before and after leave it as it is,
       and then only the area around them is drawn again. Otherwise the box is measured anew;
       it can only have grown, so the pattern's new area holds everything drawn before. */
    const bool local = !hadCutLines && copiesInsideBox(pat, c) && !hasProportionalRules(pat);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    if (local) widenByCopies(c, &x0, &y0, &x1, &y1);
    else eraseGradedOutlines(pat);
    regradeCopies(c, v);
    if (refreshProportionalGRules(pat)) {
      VertexRec *w = (*pat)->outline;
      do {
        if (w != v && w->gRule && (*w->gRule)->kind == kGRuleProportional)
          regradeVertexCopies(pat, count, base, w);
        w = w->next;
      } while (w != (*pat)->outline);
    }
    if (local && copiesInsideBox(pat, c)) {
      widenByCopies(c, &x0, &y0, &x1, &y1);
      invalModelBox(pat, x0, y0, x1, y1);
      if (gCurPatWindow && gCurPatDoc) updatePWindow(gCurPatWindow, 0);
      return 1;
    }
    setPatBBox(pat);
  }
  /* With graded outlines setPatBBox stored calcPatBounds' box: the invalidation takes it as
     it stands instead of walking every graded outline again. */
  if ((*pat)->gradedBounds) {
    const Rect box = (*pat)->bounds;
    invalPatBox(pat, &box);
  } else {
    invalPat(pat);
  }
  if (gCurPatWindow && pat && gCurPatDoc) updatePWindow(gCurPatWindow, 0);
  return 1;
}

/* ---- Walks over the pattern windows ---- */

namespace {

/* Calls fn(window, doc) for every pattern window, front to back. */
template <class Fn>
void forEachPatWindow(Fn fn) {
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    WindowInfoRec **info = getWindowInfo(w);
    if (!info || ((*info)->winType != kWinPattern && (*info)->winType != kWinPatternAlt) ||
        !(*info)->doc)
      continue;
    fn(w, (*info)->doc);
  }
}

/* The drawing area of w (laid out first), less a pixel at the top and the left. */
void invalDrawArea(WindowPtr w) {
  layoutPWindow(w);
  Rect r = gPWinRects[0];
  r.top++;
  r.left++;
  InvalWindowRect(w, &r);
}

}  // namespace

void invalGradedPats(void) {
  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  forEachPatWindow([](WindowPtr w, PatDoc **doc) {
    SetPortWindowPort(w);
    layoutPWindow(w);
    bool any = false;
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
      if (!(*p)->gradedBounds) continue;
      any = true;
      /* A pattern's screen place is known for the current window only; elsewhere the whole
         drawing area goes. */
      if (w == gCurPatWindow && doc == gCurPatDoc) {
        setOriginFromScroll(w);
        invalPat(p);
        resetOriginAndClip(w);
      }
    }
    if (any && !(w == gCurPatWindow && doc == gCurPatDoc)) invalDrawArea(w);
  });
  if (savedPort) SetPort(savedPort);
  gEraseOnUpdate = 1;
}

void refreshChangedGradedPats(void) {
  forEachPatWindow([](WindowPtr w, PatDoc **doc) {
    bool rebuilt = false;
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
      if (!((*p)->status & kStatusGradedStale)) continue;
      refreshPatSeam(p);
      if ((*p)->gradedBounds) {
        clearGradedBounds(p);
        buildGradedBounds(p);
        rebuilt = true;
      }
    }
    if (rebuilt) invalDrawArea(w);
  });
}
