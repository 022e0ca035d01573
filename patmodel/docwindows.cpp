/*
 * docwindows.cpp: the document windows by type, as far as they are built (see docwindows.h).
 */
#include "patmodel/docwindows.h"

#include "platform/toolbox/memory.h"

// Ties each window to its information record and hands mouse and update events to the toolbox.
// setWindowInfo stores the record's handle in the reference value, and getWindowInfo is the
// checked way back, which isPWindow and the activation pair rely on. Dragging, growing and zooming
// don't ask for a record.
unsigned char gResumeRedraw = 0;

void initDocWindows(void) {}

void setWindowInfo(WindowPtr window, WindowInfoRec **info) {
  if (window) SetWRefCon(window, reinterpret_cast<long>(info));
}

// The window kind is tested before the reference value is read as a handle, since another kind of
// window may keep anything there.
WindowInfoRec **getWindowInfo(WindowPtr window) {
  if (!window || GetWindowKind(window) != userKind) return nullptr;
  Handle h = reinterpret_cast<Handle>(GetWRefCon(window));
  return h && IsHandleValid(h) ? reinterpret_cast<WindowInfoRec **>(h) : nullptr;
}

Boolean isPWindow(WindowPtr window) { return getWindowInfo(window) != nullptr; }

void updateWindowByType(WindowPtr window) {
  if (!window) return;
  BeginUpdate(window);
  EndUpdate(window);
}

void activateWindowByType(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  if (info) (*info)->active = 1;
  // Cleared even when the window has no record.
  gResumeRedraw = 0;
}

void deactivateWindowByType(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  if (info) (*info)->active = 0;
}

void dragWindowByType(WindowPtr window, const EventRecord *event) {
  if (!window || !event) return;
  Rect area;
  GetDocumentArea(&area);
  DragWindow(window, event->where, &area);
}

void growWindowByType(WindowPtr window, const EventRecord *event) {
  if (!window || !event) return;
  Rect area;
  GetDocumentArea(&area);
  // Sizes, not a place: top and left hold the least height and width, bottom and right the
  // greatest.
  Rect limits = {100, 160, static_cast<short>(area.bottom - area.top),
                 static_cast<short>(area.right - area.left)};
  long size = GrowWindow(window, event->where, &limits);
  // Width is in the low word, height in the high one: 0x012C0190 gives 400 wide, 300 high. Zero
  // means no change.
  if (size != 0) SizeWindow(window, static_cast<short>(size & 0xFFFF), static_cast<short>(size >> 16), 1);
}

void zoomWindowByType(WindowPtr window, short part, const EventRecord *event) {
  if (!window || !event) return;
  if (TrackBox(window, event->where, part)) ZoomWindow(window, part, 1);
}

void drawCoordReadout(double, double, double, double) {}

void zoomEntryIdle(WindowPtr) {}
