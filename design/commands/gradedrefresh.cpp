/*
 * gradedrefresh.cpp: graded outline refresh (see gradedrefresh.h).
 */
#include "design/commands/gradedrefresh.h"

#include "design/commands/editmodes.h"
#include "geometry/vertex.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/ringutil.h"
#include "patmodel/seamupkeep.h"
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
