// One step of the arrow drag in a pattern window of 200 patterns of 300 vertices each, drawn
// straight to the window: with the picture (the selection's picture copied off and on in
// exclusive-or) and with the outlines (the moving parts drawn off in exclusive-or, the model
// moved, the parts drawn on). The selection is 20 whole patterns; the outline style also runs
// with one partly selected pattern (40 vertices of its outline).
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "design/tools/movesel.h"
#include "design/tools/seldrag.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/display/display.h"
#include "platform/display/headless.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/popupitems.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/tests/settle.h"

namespace {

constexpr int kPats = 200, kVertices = 300;

PatRec **addRoundPat(double cx, double cy, double r) {
  std::vector<DPoint> pts;
  for (int i = 0; i < kVertices; i++) {
    double t = 2 * M_PI * i / kVertices;
    pts.push_back(makeDPt(cx + r * cos(t), cy + r * (0.8 + 0.2 * cos(3 * t)) * sin(t)));
  }
  PatRec **pat = newPat();
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
  DisposeHandle(h);
  addPatWithBound(gCurPatDoc, pat, ring, 0);
  deselectPat(pat, 1);
  makePatRgn(pat);
  return pat;
}

WindowPtr openDoc(std::vector<PatRec **> &pats) {
  setenv("VESTAMO_DISPLAY", "headless", 0);
  displayStart();
  while (WindowPtr w = GetWindowList()) DisposeWindow(w);
  headlessReset();
  gBufferedDrawing = 0;
  initDocWindows();
  static const short kIds[] = {kWindowsMenuId, kStatesViewMenuId, kStatesTakeMenuId, kStatesRestoreMenuId};
  for (short id : kIds)
    if (!GetMenuHandle(id)) InsertMenu(NewMenu(id, (ConstStringPtr) "\x04Menu"), hierMenu);
  if (newUntitledPWindow() != 1) return nullptr;
  WindowPtr w = gCurPatWindow;
  gBackWorldWindow = [] { return gCurPatWindow; };
  settleWindowEvents();
  for (int i = 0; i < kPats; i++) pats.push_back(addRoundPat(30 + (i % 20) * 40.0, 30 + (i / 20) * 40.0, 16));
  SetPortWindowPort(w);
  setOriginFromScroll(w);
  return w;
}

void closeDoc(WindowPtr w) {
  disposePWindow(w);
  while (WindowPtr x = GetWindowList()) DisposeWindow(x);
  static const short kIds[] = {kWindowsMenuId, kStatesViewMenuId, kStatesTakeMenuId, kStatesRestoreMenuId};
  for (short id : kIds)
    if (MenuHandle m = GetMenuHandle(id)) {
      DeleteMenu(id);
      DisposeMenu(m);
    }
}

void dragStep(benchmark::State &state) {
  std::vector<PatRec **> pats;
  WindowPtr w = openDoc(pats);
  if (!w) {
    state.SkipWithError("no window");
    return;
  }
  const bool picture = state.range(0) == 1, part = state.range(1) == 1;
  if (part) {
    VertexRec *v = (*pats[47])->outline;
    for (int i = 0; i < 40; i++, v = v->next) selectVertex(v, 1);
  } else {
    for (int i = 0; i < 20; i++) selectPat(pats[i * 3], 1);
  }
  DPoint p = makeDPt(30, 30);
  Point wp;
  DPoint vp;
  modelToViewPt(p, &wp);
  modelToViewXY(p.x, p.y, &vp.x, &vp.y);
  DragRec *rec = beginSelectionDrag(wp, vp);
  if (!rec || (picture && rec->feedback != dragImageFeedback)) {
    state.SkipWithError("no drag of that style");
    closeDoc(w);
    return;
  }
  if (!picture && rec->feedback == dragImageFeedback) {
    disposeBackGWorld();   /* the picture was made; this run uses the outlines */
    rec->feedback = dragOutlineFeedback;
  }
  rec->feedback(rec, wp, vp, kDragStart);
  int k = 0;
  for (auto _ : state) {
    const short d = (short)((k++ & 1) ? -1 : 1);
    Point q = {(short)(rec->curPt.v + d), (short)(rec->curPt.h + d)};
    rec->feedback(rec, q, makeDPt(rec->curView.x + d, rec->curView.y + d), kDragMove);
  }
  rec->feedback(rec, rec->curPt, rec->curView, kDragEnd);
  closeDoc(w);
}

}  // namespace

BENCHMARK(dragStep)->ArgNames({"picture", "part"})->Args({1, 0})->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);
