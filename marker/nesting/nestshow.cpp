/*
 * nestshow.cpp: showing the solutions of a running job (nestshow.h).
 */
#include "marker/nesting/nestshow.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "marker/app/edit/mrklists.h"
#include "marker/app/commands/mrkselect.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/shell/mrkcursor.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkview.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkkept.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/queries.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestapply.h"
#include "marker/nesting/nestqueue.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "marker/nesting/nestversions.h"
#include "output/draw/drawglobals.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/tbthreads.h"

namespace {

double shownLength(MrkDoc **doc) {
  return (*doc)->options ? (*(*doc)->options)->markerLength / 5.0 * 10.0 : 0.0;
}

/* A version's values once shown; its list text marks it as shown. */
void recordShown(MrkDoc **doc, MrkVersionRec *v, int32_t number, double minutes) {
  const int32_t n = (*doc)->versionPieceCount;
  MrkVersionKept k = mrkVersionKept(v, n);
  k.minutes = minutes;
  k.value2 = number;
  /* The marker's statistics, as the window's strip, the report and the summary show them. */
  k.efficiency = calcMarkerEfficiency(doc);
  k.value4 = shownLength(doc);
  setMrkVersionKept(v, n, k);
  nameMarkerVersionOf(doc, v, n);
}

/* The marker's window, the marker and the view scale made current for a redraw of the
   window, and what was current before given back afterwards. Nothing in between yields, so
   the worker's turn never sees the switched state. */
class MarkerWindowFocus {
 public:
  MarkerWindowFocus(MrkDoc **doc, WindowPtr window)
      : window_(window), keptWindow_(gMarkerWindow), keptMarker_(gCurMarker),
        keptScale_(gMarkerViewScale) {
    GetPort(&keptPort_);
    gCurMarker = doc;
    if (!window_) return;
    gMarkerWindow = window_;
    if ((*doc)->patDoc && (*(*doc)->patDoc)->state) gMarkerViewScale = (*(*(*doc)->patDoc)->state)->scale;
    SetPortWindowPort(window_);
    layoutMarkerWindow(window_);
  }
  ~MarkerWindowFocus() {
    gMarkerWindow = keptWindow_;
    gCurMarker = keptMarker_;
    gMarkerViewScale = keptScale_;
    if (window_ && keptWindow_ && keptWindow_ != window_) layoutMarkerWindow(keptWindow_);
    SetPort(keptPort_);
  }
  MarkerWindowFocus(const MarkerWindowFocus &) = delete;
  MarkerWindowFocus &operator=(const MarkerWindowFocus &) = delete;
  WindowPtr window() const { return window_; }

 private:
  WindowPtr window_;
  WindowPtr keptWindow_;
  MrkDoc **keptMarker_;
  double keptScale_;
  GrafPtr keptPort_ = nullptr;
};

/* The version just laid on the request's marker becomes its best when it is better than the
   best laid before it: a legal layout before one whose pieces overlap or leave the fabric,
   then more pieces placed, then as many on no more length. A run's later solutions can be
   worse (on folded fabric the engine's often are once laid), and the marker keeps the best
   it was shown. */
void keepIfBest(NestRequest *req, MrkVersionRec *v) {
  MrkDoc **doc = req->marker;
  const uint8_t legal = gNestLayoutLegal(doc) ? 1 : 0;
  int32_t placed = 0, total = 0;
  countPlacedAndRequired(doc, &placed, &total);
  double length = 0.0, area = 0.0;
  gMrkStatusHooks.getUsedLength(doc, &length, &area);
  if (req->laidBestSet) {
    if (legal != req->laidBestLegal) {
      if (!legal) return;
    } else if (placed != req->laidBestPlaced) {
      if (placed < req->laidBestPlaced) return;
    } else if (length > req->laidBestLength + 1e-6) {
      return;
    }
  }
  req->laidBestSet = 1;
  req->laidBestLegal = legal;
  req->laidBestPlaced = placed;
  req->laidBestLength = length;
  setNestBestVersion(doc, v);
}

/* The request's window, else the front-most window of its marker. */
WindowPtr requestWindow(NestRequest *req) {
  if (req->window && windowMarker(req->window) == req->marker) return req->window;
  return findMarkerWindow(req->marker);
}

/* The version's placement on the current marker, its lists in order again; with a window the
   view follows, the cursor is set, the selection cleared and the window redrawn. */
void layVersion(MrkDoc **doc, MrkVersionRec *v, WindowPtr window) {
  offsetSectionSolution(doc, v);
  applyNestSolution(doc, v->pieceInts, v->pieceX, v->pieceY, v->pieceAngle, nullptr, 0);
  resortInstanceLists(doc);
  if (!window) return;
  /* The strip of the window shows the version laid (a marker read later is checked then). */
  recheckMarkerStatus(doc);
  updateMarkerScroll();
  adjustMrkCursor();
  clearPieceSelection(1);
  invalMarkerContent(window);
  redrawMarkerWindow(window);
}

}  // namespace

double nestMarkerEfficiency(MrkDoc **doc) {
  PatInstance **last = nullptr;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &cur); p;
       p = getNextVisPatInstance(&cur))
    if (!last || (*p)->right > (*last)->right) last = p;
  return last ? efficiencyUpTo(last, doc) : 0.0;
}

int32_t nestVersionNumber(const MrkVersionRec *v, int32_t pieceCount) {
  return v ? mrkVersionKept(v, pieceCount).value2 : 0;
}

void showNestSolution(NestRequest *req, MrkVersionRec *v) {
  if (!req || !req->marker) return;
  MrkDoc **doc = req->marker;
  MarkerWindowFocus focus(doc, requestWindow(req));
  if (!v || !v->pieceInts) return;
  gNestHoldRedraw = 0;
  layVersion(doc, v, focus.window());
  if (focus.window()) drawNestProgress(req, v);
  /* The newest version is shown now: its minutes are those of the progress line. */
  recordShown(doc, v, req->solutionCount, nestRunMinutes(req));
  double cutX = 0, cutE = 0;
  findPassCut(req, v, &cutX, &cutE);
}

void applyMarkerVersion(MrkDoc **doc, MrkVersionRec *v) {
  if (!doc) return;
  MarkerWindowFocus focus(doc, findMarkerWindow(doc));
  if (v && v->pieceInts) {
    applyNestSolution(doc, v->pieceInts, v->pieceX, v->pieceY, v->pieceAngle, nullptr, 0);
    resortInstanceLists(doc);
  }
  WindowPtr w = focus.window();
  if (!w) return;
  /* The strip of the window shows the version laid (a marker read later is checked then). */
  if (v && v->pieceInts) recheckMarkerStatus(doc);
  updateMarkerScroll();
  if (v && v->pieceInts) {
    adjustMrkCursor();
    clearPieceSelection(1);
  }
  invalMarkerContent(w);
  redrawMarkerWindow(w);
}

void drawNestProgress(NestRequest *req, MrkVersionRec *v) {
  if (!req || !req->marker) return;
  TextState saved;
  GetPortTextState(&saved);
  TextFont(gLabelFont);
  TextSize(gLabelSizeLarge);
  const double minutes = nestRunMinutes(req);
  if (v) {
    MrkDoc **doc = req->marker;
    const int32_t n = (*doc)->versionPieceCount;
    MrkVersionKept k = mrkVersionKept(v, n);
    k.minutes = minutes;
    setMrkVersionKept(v, n, k);
  }
  char text[64];
  formatNestProgress(req->solutionCount, minutes, text);
  GrafPtr port = nullptr;
  GetPort(&port);
  Rect r;
  GetPortBounds(port, &r);
  MoveTo((short)(r.left + 60), (short)(r.bottom - 4));
  Str255 line;
  CopyCStringToPascal(text, line);
  DrawString(line);
  SetPortTextState(&saved);
}

int showNewSolutions(NestRequest *req) {
  if (!req) req = findBusyNestRequest();
  if (!req || !req->marker) return 0;
  MrkDoc **doc = req->marker;
  MrkVersionRec *newest = (*doc)->versions;
  if (!newest || !(*doc)->newVersionFlag) return 0;
  ThreadBeginCritical();
  const int32_t n = (*doc)->versionCount;
  const int32_t pieces = (*doc)->versionPieceCount;
  int32_t k = 2;
  for (MrkVersionRec *v = newest->next; v && k <= n; v = v->next, k++) {
    if (v->text[0]) continue;
    const double arrived = nestVersionMinutes(v, pieces);
    {
      MarkerWindowFocus focus(doc, requestWindow(req));
      if (v->pieceInts) layVersion(doc, v, focus.window());
    }
    recordShown(doc, v, n - k + 1, arrived);
    keepIfBest(req, v);
  }
  showNestSolution(req, newest);
  keepIfBest(req, newest);
  /* Each version was laid to measure it; the marker keeps the best of them. Every one is
     shown by now, so its places already lie behind the earlier sections. */
  MrkVersionRec *best = nestBestVersion(doc);
  if (best && best != newest && best->pieceInts) {
    MarkerWindowFocus focus(doc, requestWindow(req));
    applyNestSolution(doc, best->pieceInts, best->pieceX, best->pieceY, best->pieceAngle,
                      nullptr, 0);
    resortInstanceLists(doc);
    if (WindowPtr w = focus.window()) {
      recheckMarkerStatus(doc);
      updateMarkerScroll();
      invalMarkerContent(w);
      redrawMarkerWindow(w);
      drawNestProgress(req, nullptr);
    }
  }
  if (WindowPtr w = requestWindow(req)) setMarkerDirty(w);
  (*doc)->newVersionFlag = 0;
  ThreadEndCritical();
  return 1;
}

void flushPendingSolutions(NestRequest *req) {
  if (!req || !req->marker) return;
  MrkDoc **doc = req->marker;
  MrkVersionRec *newest = (*doc)->versions;
  if (!newest || fabs(nestVersionEfficiency(newest, (*doc)->versionPieceCount)) > 0.0001)
    return;
  showNewSolutions(req);
  purgeHiddenInstances(doc);
}

int findPassCut(NestRequest *req, MrkVersionRec *v, double *cutX, double *cutEfficiency) {
  *cutX = *cutEfficiency = 0;
  (void)v;
  double lo, hi;
  passCutWindow(req, &lo, &hi);
  return bestCutBetween(lo, hi, cutX, cutEfficiency, req->marker) ? 1 : 0;
}

MrkDoc **anyMarkerNesting(void) {
  NestRequest *r = findBusyNestRequest();
  return r ? r->marker : nullptr;
}
