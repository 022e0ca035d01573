/*
 * mrkcursor.cpp: the marker window's cursor shapes and the busy animation (see mrkcursor.h).
 */
#include "marker/app/shell/mrkcursor.h"

#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/shell/mrktools.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/windows.h"

namespace {

Cursor gShapes[kMrkCursorShapes];

int noEdge(Point) { return 0; }

// The key code picks a byte and a bit in it: 0x31 (49) is bit 1 of byte 6.
bool keyHeld(const KeyMap keys, int code) { return (keys[code / 8] & (1u << (code % 8))) != 0; }

int spaceBarHeld(void) {
  KeyMap keys;
  GetKeys(keys);
  return keyHeld(keys, 0x31) ? 1 : 0;
}

/* The shape mirrored left to right; the hot spot follows. */
Cursor mirrored(const Cursor &c) {
  Cursor m = c;
  for (int row = 0; row < 16; row++) {
    uint16_t d = 0, k = 0;
    for (int bit = 0; bit < 16; bit++) {
      if (c.data[row] & (1u << bit)) d = (uint16_t)(d | (1u << (15 - bit)));
      if (c.mask[row] & (1u << bit)) k = (uint16_t)(k | (1u << (15 - bit)));
    }
    m.data[row] = d;
    m.mask[row] = k;
  }
  m.hotSpot.h = (short)(15 - c.hotSpot.h);
  return m;
}

/* The shape turned a quarter clockwise; the hot spot follows. */
Cursor turned(const Cursor &c) {
  // Starts blank because bits are only ever added. A dot at row 2, column 5 lands at row 5, column
  // 13, which is bit 2.
  Cursor t = {};
  for (int row = 0; row < 16; row++)
    for (int col = 0; col < 16; col++) {
      /* Row r, column c goes to row c, column 15 - r. */
      const uint16_t bit = (uint16_t)(1u << (15 - col));
      const uint16_t to = (uint16_t)(1u << (15 - (15 - row)));
      if (c.data[row] & bit) t.data[col] = (uint16_t)(t.data[col] | to);
      if (c.mask[row] & bit) t.mask[col] = (uint16_t)(t.mask[col] | to);
    }
  t.hotSpot.v = c.hotSpot.h;
  t.hotSpot.h = (short)(15 - c.hotSpot.v);
  return t;
}

void show(int shape) { SetCursor(markerCursor(shape)); }

}  // namespace

MrkCursorHooks gMrkCursorHooks = {noEdge, noEdge, noEdge, spaceBarHeld};
short gMrkBusyFrame = 1;

void loadMarkerCursors(void) {
  Cursor arrow;
  GetQDGlobalsArrow(&arrow);
  // Must precede the loads, which write a slot only when their resource is found.
  for (Cursor &c : gShapes) c = arrow;
  auto load = [](int shape, short id) {
    if (CursHandle h = GetCursor(id)) gShapes[shape] = **h;
  };
  load(kCursTool0 + 1, 505);
  load(kCursTool0 + 2, 506);
  load(kCursTool0 + 3, 507);
  load(kCursTool0 + 4, 508);
  load(kCursTool0 + 5, 509);
  load(kCursTool0 + 7, 510);
  load(kCursTool0 + 9, 2);
  load(kCursGuideShift, 511);
  load(kCursTool0 + 10, 512);
  load(kCursPen, 513);
  load(kCursZoom, 514);
  load(kCursHand, 515);
  load(kCursBusy1, 4);
  // The derived shapes come after all loads, since they copy whatever their source slot holds by
  // then.
  gShapes[kCursTool0 + 6] = mirrored(gShapes[kCursTool0 + 5]);
  gShapes[kCursTool0 + 8] = mirrored(gShapes[kCursTool0 + 7]);
  gShapes[kCursResizeH] = gShapes[kCursTool0 + 2];
  gShapes[kCursResizeV] = gShapes[kCursTool0 + 3];
  // Each frame turns the one before it, so the order matters: 90, 180, then 270 degrees from the
  // watch.
  for (int i = 1; i < 4; i++) gShapes[kCursBusy1 + i] = turned(gShapes[kCursBusy1 + i - 1]);
}

const Cursor *markerCursor(int shape) {
  // An unknown shape falls back to tool 0's, so the pointer returned is always into the table.
  if (shape < 0 || shape >= kMrkCursorShapes) shape = kCursTool0;
  return &gShapes[shape];
}

int markerCursorShapeAt(Point pt, int32_t tool, int optionHeld, int shiftHeld, int spaceHeld) {
  const int pane = markerPaneAt(pt);
  // Edges are tested before keys and tools, so a resize arrow wins over the hand. The bottom edge
  // is asked about in every pane and wins over the right edge.
  if (pane == 5 || gMrkCursorHooks.isOnCellBottomEdge(pt)) return kCursResizeV;
  if (pane == 1 && gMrkCursorHooks.isOnCellRightEdge(pt)) return kCursResizeH;
  // A grab point outside pane 0 goes on to the key and tool rules below, as pane 0 does.
  if (pane != 0 && !gMrkCursorHooks.isPaletteGrabPoint(pt)) return kCursTool0;
  if (spaceHeld) return kCursHand;
  if (optionHeld) tool = kToolArrow;
  // Only the low byte selects the tool: 0x109 counts as 9.
  switch (tool & 0xFF) {
    case kToolGuide: return shiftHeld ? kCursGuideShift : kCursTool0 + kToolGuide;
    case kToolPolyline:
    case kToolCutOrder: return kCursPen;
    case kToolZoom: return kCursZoom;
    // Tools past kToolBump must not index the table directly, as slots from 11 on hold other
    // roles.
    default: return (tool & 0xFF) <= kToolBump ? kCursTool0 + (tool & 0xFF) : kCursTool0;
  }
}

void adjustMrkCursor(void) {
  WindowPtr front = FrontWindow();
  if (!windowMarker(front)) return;
  GrafPtr saved;
  GetPort(&saved);
  // GetMouse answers in the current port's coordinates, so port and origin are set before it.
  SetPortWindowPort(front);
  SetOrigin(0, 0);
  Point pt;
  GetMouse(&pt);
  layoutMarkerWindow(front);
  KeyMap keys;
  GetKeys(keys);
  MrkDoc **before = gCurMarker;
  // currentMarkerTool takes no argument, so the front window's marker is made current just for
  // this call.
  gCurMarker = windowMarker(front);
  const int32_t tool = currentMarkerTool();
  gCurMarker = before;
  show(markerCursorShapeAt(pt, tool, keyHeld(keys, 0x3A), keyHeld(keys, 0x38), gMrkCursorHooks.spaceHeld()));
  SetPort(saved);
}

void stepBusyCursor(void) {
  // The variable holds the frame to show now and is then advanced: 2 shows shape 18 and leaves 3;
  // 4 shows shape 20 and leaves 1.
  switch (gMrkBusyFrame) {
    case 2:
    case 3:
    case 4:
      show(kCursBusy1 + gMrkBusyFrame - 1);
      gMrkBusyFrame = (short)(gMrkBusyFrame == 4 ? 1 : gMrkBusyFrame + 1);
      break;
    default:
      show(kCursBusy1);
      gMrkBusyFrame = 2;
      break;
  }
}
