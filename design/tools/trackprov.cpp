/*
 * trackprov.cpp: provisional tracking services (see trackprov.h).
 */
#include "design/tools/trackprov.h"

#include "patmodel/current.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/windows.h"
#include "shell/windows/furniture.h"

long gTrackProvCalls = 0;

namespace {

/* The event's point lies in the current pattern window, below the read-out bar and right of
   the palette: the view and the rulers, where a tracking click or release belongs to the tool. */
bool inCurrentView(const EventRecord *event) {
  if (gCurPatWindow == nullptr) return false;
  WindowPtr hit = nullptr;
  if (FindWindow(event->where, &hit) != inContent || hit != gCurPatWindow) return false;
  Point local = event->where;
  GlobalToLocalWindow(gCurPatWindow, &local);
  return local.h >= gPaletteWidth && local.v >= kReadoutBarHeight &&
         local.h < gPWinRects[0].right && local.v < gPWinRects[0].bottom;
}

} // namespace

int handleTrackMouseDown(const EventRecord *event) {
  gTrackProvCalls++;
  if (event == nullptr || gCurPatWindow == nullptr) return 0;  /* no window parts to take it */
  return inCurrentView(event) ? 0 : 1;
}

void adjustCursorAt(Point) {
  gTrackProvCalls++;
  if (CursHandle cross = GetCursor(crossCursor)) SetCursor(*cross);
}
