// Scrolling a pattern window of 200 patterns by one page down and back, drawn through the
// window's offscreen layers and straight to the window, with the update events taken as the
// event loop takes them.
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/display/display.h"
#include "platform/display/headless.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/windowprefs.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/tests/settle.h"

namespace {

Point global(WindowPtr w, short h, short v) {
  Point p = {v, h};
  LocalToGlobalWindow(w, &p);
  return p;
}

void addPat(const std::vector<DPoint> &pts) {
  PatRec **pat = newPat();
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
  DisposeHandle(h);
  addPatWithBound(gCurPatDoc, pat, ring, 0);
}

void scrollOnePage(benchmark::State &state) {
  displayStart();
  while (WindowPtr w = GetWindowList()) DisposeWindow(w);
  headlessReset();
  gBufferedDrawing = (unsigned char)state.range(0);
  initDocWindows();
  static const short kIds[] = {kWindowsMenuId, kStatesViewMenuId, kStatesTakeMenuId, kStatesRestoreMenuId};
  for (short id : kIds)
    if (!GetMenuHandle(id)) InsertMenu(NewMenu(id, (ConstStringPtr) "\x04Menu"), hierMenu);
  if (newUntitledPWindow() != 1) {
    state.SkipWithError("no window");
    return;
  }
  WindowPtr w = gCurPatWindow;
  settleWindowEvents();
  /* 200 patterns, 20 across and 10 down, over a page several views wide and high. */
  for (int i = 0; i < 200; i++) {
    double x = 20 + (i % 20) * 90.0, y = 20 + (i / 20) * 120.0;
    addPat({{x, y}, {x + 70, y + 8}, {x + 60, y + 95}, {x + 30, y + 110}, {x - 5, y + 50}});
  }
  Rect port;
  GetWindowPortBounds(w, &port);
  InvalWindowRect(w, &port);
  settleWindowEvents();
  /* Clicks just inside the arrows, in the page parts of the bar, as the user makes them (the
     mouse is released where it was pressed): one page down first, then each round a page up to
     the top and a page down again, so the thumb is never under either point. */
  ControlHandle bar = scrollInfoOf(w)->vBar;
  Rect v;
  GetControlBounds(bar, &v);
  Point pageDown = global(w, (short)(v.left + 7), (short)(v.bottom - 18));
  Point pageUp = global(w, (short)(v.left + 7), (short)(v.top + 18));
  auto click = [&](Point at) {
    headlessPostEvent(mouseUp, 0, at, 0);
    scrollBarClick(w, at);
    settleWindowEvents();
  };
  click(pageDown);
  short page = GetControlValue(bar);
  if (page <= 0) state.SkipWithError("the window did not scroll");
  for (auto _ : state) {
    click(pageUp);
    click(pageDown);
  }
  if (GetControlValue(bar) != page) state.SkipWithError("the window did not scroll back");
  state.SetItemsProcessed(2 * state.iterations());  /* page scrolls */
  while (WindowPtr p = nextPWindow(GetWindowList())) disposePWindow(p);
  while (WindowPtr p = GetWindowList()) DisposeWindow(p);
  for (short id : kIds)
    if (MenuHandle m = GetMenuHandle(id)) DisposeMenu(m);
  gBufferedDrawing = 1;
}

}  // namespace

BENCHMARK(scrollOnePage)->ArgName("buffered")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
