/*
 * docwindows.cpp: the program's own windows (see docwindows.h).
 */
#include "shell/windows/docwindows.h"

#include <string.h>

#include "output/draw/drawglobals.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/patwindow.h"
#include "patmodel/pattern.h"
#include "patmodel/savedstate.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/memfail.h"
#include "services/util/pstrconcat.h"
#include "shell/views/rulers.h"
#include "shell/views/screenbounds.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/furniture.h"
#include "shell/windows/pwintips.h"
#include "shell/windows/wincmds.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/winbuffers.h"

// Runs the life of the program's windows on the classic Mac Toolbox: it makes and disposes of
// pattern windows, lays them out, answers their events, and keeps the Windows and saved-state
// menus in step. Event handlers look up the record stored in a window's reference value and branch
// on its type, passing work for other kinds of window to gWindowHooks. Drawing depends on shared
// globals (gCurPatWindow, gCurPatDoc, gCurScrollInfo, gPWinRects), so an update points them at its
// window and puts the earlier ones back, while activation changes the current window and document
// for good. initDocWindows must run before the first window is made, because it fills the places
// and the title prefix.
unsigned char gResumeRedraw = 0;
// Rect fields run top, left, bottom, right. These starting values equal what initWindowBounds
// works out for a screen 640 wide and 480 high: 480 - 5 = 475 and 640 - 5 = 635.
Rect gDragBounds = {25, 5, 475, 635};
Rect gGrowLimits = {100, 200, 480, 640};
Rect gWindowPlaces[3];
int32_t gPlaceCounts[3];
Rect gGarmentPlace;
short gGarmentWinWidth = 180;
short gGarmentWinLeft = 0;
Str255 gUntitledPrefix;
int32_t gUntitledCount = 1;

namespace {

const short kUntitledList = 1003, kUntitledEntry = 2;
const short kStateStrings = 1002, kCurrentStateEntry = 76;
const int32_t kMeasureToolVariant = 702;
const short kGarmentMinWidth = 180;
const int kFirstPatItem = 3;
constexpr int kMaxWindowItems = 250;

/* The windows of the Windows menu's pattern items, item 3 first; the garment window of item 1. */
WindowPtr gMenuWindows[kMaxWindowItems];
int gMenuWindowCount = 0;
WindowPtr gGarmentMenuWindow = nullptr;

// An empty BeginUpdate and EndUpdate pair clears the window's update region without drawing, which
// stops the Window Manager from reporting the same update again.
void validateUpdate(WindowPtr window) {
  traceHookDefault("gWindowHooks.update");
  BeginUpdate(window);
  EndUpdate(window);
}
void noActivate(WindowPtr, int) { traceHookDefault("gWindowHooks.activateGarmentList"); }
void noResize(WindowPtr, short, short) { traceHookDefault("gWindowHooks.resizeGarmentList"); }
void noWindowCall(WindowPtr) { traceHookDefault("gWindowHooks.entryField"); }
void noCall(void) { traceHookDefault("gWindowHooks.endEntryAndClearReadouts"); }
void noTool(int32_t) { traceHookDefault("gWindowHooks.setGroupTool"); }

const unsigned char kDummy[] = "\x05" "dummy";
const unsigned char kSeparator[] = "\x01" "-";

// Gives 0 for a window that has no record, so callers can compare types without testing for nil
// first.
uint8_t typeOf(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  return info ? (*info)->winType : 0;
}

Rect portOf(WindowPtr window) {
  Rect r = {0, 0, 0, 0};
  if (window) GetWindowPortBounds(window, &r);
  return r;
}

void setBackground(void) {
  if (gWindowBackOn) RGBBackColor(&gWindowBackColor);
  else BackColor(whiteColor);
}

/* The saved port again when it still belongs to an open window, laid out as that window. */
void restorePort(GrafPtr saved) {
  // The saved port's window may have gone in the meantime, so it is looked up in the window list
  // before use; if it is not there, the port just drawn in stays current. The layout is redone
  // because gPWinRects is shared and still describes the window just drawn.
  WindowPtr w = saved ? GetWindowFromPort(saved) : nullptr;
  if (w && isWindowOpen(w)) {
    SetPort(saved);
    layoutPWindow(w);
  }
}

// Writes n as a Pascal string with its length in byte 0. Digits come out lowest first and are then
// copied in reverse: -120 gives 0, 2, 1 and ends as length 4 and "-120". The longest result takes
// 12 bytes with the length.
void numText(int32_t n, unsigned char *out) {
  char digits[16];
  int len = 0;
  bool neg = n < 0;
  // Negating in 64 bits keeps the least int32_t value valid, since its magnitude 2147483648 does
  // not fit in an int32_t but does in a uint32_t.
  uint32_t v = neg ? (uint32_t)(-(int64_t)n) : (uint32_t)n;
  // The test comes last so that 0 still yields one digit.
  do {
    digits[len++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  int k = 0;
  if (neg) out[1 + k++] = '-';
  for (int i = len - 1; i >= 0; i--) out[1 + k++] = (unsigned char)digits[i];
  out[0] = (unsigned char)k;
}

// Imperial sizes are turned into whole centimetres before the multiplication, so the result is a
// multiple of 5: 10 inches is 25.4, rounded to 25, giving 125; a metric 10 gives 50.
int32_t pageCmTimes5(int32_t size, uint8_t units) {
  double cm = units == kUnitsImperial ? roundHalfAway(size * 2.54) : size;
  return (int32_t)cm * 5;
}

MenuHandle menuOf(short id) { return GetMenuHandle(id); }

void clearMenu(MenuHandle menu) {
  if (!menu) return;
  // Deletes from the last item upward, so the numbers of the items still to go do not shift.
  for (short n = CountMItems(menu); n > 0; n--) DeleteMenuItem(menu, n);
}

} // namespace

// The three update hooks start out validating the window rather than doing nothing, because an
// update left unanswered would be reported again and again.
WindowHooks gWindowHooks = {validateUpdate, validateUpdate, validateUpdate, noActivate, noResize,
                            noWindowCall,   noCall,         noWindowCall,   noTool};

/* ---- Own windows ---- */

void setWindowInfo(WindowPtr window, WindowInfoRec **info) {
  if (window) SetWRefCon(window, reinterpret_cast<long>(info));
}

WindowInfoRec **getWindowInfo(WindowPtr window) {
  // The order of the tests matters: isWindowOpen only compares pointers, so a pointer to a
  // disposed window is turned down before GetWindowKind or GetWRefCon reads through it.
  if (!window || !isWindowOpen(window) || GetWindowKind(window) != userKind) return nullptr;
  Handle h = reinterpret_cast<Handle>(GetWRefCon(window));
  return h && IsHandleValid(h) ? reinterpret_cast<WindowInfoRec **>(h) : nullptr;
}

Boolean isPWindow(WindowPtr window) { return getWindowInfo(window) != nullptr; }

Boolean isDAWindow(WindowPtr window) { return window && isWindowOpen(window) && GetWindowKind(window) < 0; }

Boolean isWindowOpen(WindowPtr window) {
  if (!window) return 0;
  // Walks the whole window list, hidden windows included, and never reads through the pointer it
  // was given.
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
    if (w == window) return 1;
  return 0;
}

// The search includes the window passed in, so a loop over all pattern windows must step with
// nextPWindow(GetNextWindow(w)) or it would stay on the same one.
WindowPtr nextPWindow(WindowPtr window) {
  for (WindowPtr w = window; w; w = GetNextWindow(w))
    if (typeOf(w) == kWinPattern) return w;
  return nullptr;
}

WindowPtr nextDocWindow(WindowPtr window) {
  for (WindowPtr w = window; w; w = GetNextWindow(w)) {
    uint8_t t = typeOf(w);
    if (t == kWinPattern || t == kWinGarment) return w;
  }
  return nullptr;
}

/* ---- Start-up and places ---- */

void initDocWindows(void) {
  initPaletteLayout();
  // Only font and size go from the default to the current style; the copy back then gives the
  // default style the current values of its remaining fields, leaving the two equal.
  gCurTextStyle.font = gDefTextStyle.font;
  gCurTextStyle.size = gDefTextStyle.size;
  gDefTextStyle = gCurTextStyle;
  gUntitledCount = 1;
  initWindowBounds();
  calcWindowPlaces();
  for (int32_t &c : gPlaceCounts) c = 0;
  GetIndString(gUntitledPrefix, kUntitledList, kUntitledEntry);
}

void initWindowBounds(void) {
  Rect screen;
  GetFrameBounds(&screen);
  // The drag limits are global coordinates, but the grow limits below are sizes: top and left hold
  // the least height and width, bottom and right the greatest.
  gDragBounds = Rect{25, 5, (short)(screen.bottom - 5), (short)(screen.right - 5)};
  gGrowLimits = Rect{100, 200, (short)(screen.bottom - screen.top), (short)(screen.right - screen.left)};
}

// Works out three cascaded places for pattern windows and one for the garment window to their
// right, all with the document area's top taken as 0; newPWindow and restackPWindows add the real
// top back.
void calcWindowPlaces(void) {
  Rect area;
  GetDocumentArea(&area);
  OffsetRect(&area, 0, (short)-area.top);
  int W = gGarmentWinWidth, G = gGarmentWinLeft;
  // r is the space kept free at the right. With an area 1024 wide, W = 180 and G = 0, r is 212 and
  // pattern windows end at 812. With G = 700, r becomes 1024 + 13 - 700 = 337 and they end at 687,
  // 13 short of the garment window. A left edge of 180 or less is ignored.
  int r = W + 32;
  if (G > 180 && area.right + 13 - G > r) r = area.right + 13 - G;
  gWindowPlaces[0] = Rect{30, (short)(area.left + 30), (short)(area.bottom - 10), (short)(area.right - r)};
  for (int i = 1; i < 3; i++) {
    gWindowPlaces[i] = gWindowPlaces[0];
    // Each further place starts 10 to the left and 16 lower, while the right and bottom edges stay
    // the same: tops 30, 46, 62.
    gWindowPlaces[i].left = (short)(gWindowPlaces[0].left - 10 * i);
    gWindowPlaces[i].top = (short)(gWindowPlaces[0].top + 16 * i);
  }
  // The garment window normally stands 7 in from the right edge (1024 - 180 - 7 = 837); a
  // remembered left edge is used only when it lies further left than that.
  int L = area.right - W - 7;
  if (G > 180 && G < L) L = G;
  gGarmentPlace = Rect{gWindowPlaces[0].top, (short)L, gWindowPlaces[0].bottom, (short)(L + W)};
}

// Takes over the garment window's present width and screen position, then recalculates the places
// so that later pattern windows keep clear of it. Windows already open are not moved.
void garmentWindowMoved(WindowPtr window) {
  if (!window) return;
  Rect port = portOf(window);
  gGarmentWinWidth = (short)(port.right - port.left);
  Point topLeft = {0, 0};
  LocalToGlobalWindow(window, &topLeft);
  gGarmentWinLeft = topLeft.h;
  calcWindowPlaces();
}

// Ties go to the lowest place, because only a strictly smaller count replaces the choice: counts
// 1, 0, 0 give place 1, and 1, 1, 1 give place 0.
int leastUsedPlace(void) {
  int k = 0;
  for (int i = 1; i < 3; i++)
    if (gPlaceCounts[i] < gPlaceCounts[k]) k = i;
  return k;
}

/* ---- Pattern windows ---- */

int newPWindow(ConstStringPtr title) {
  int k = leastUsedPlace();
  Rect area;
  GetDocumentArea(&area);
  Rect bounds = gWindowPlaces[k];
  OffsetRect(&bounds, 0, area.top);
  // Created hidden, so the caller can add scroll bars, buffers and rulers before anything shows.
  // The reference value starts at 0, so getWindowInfo gives nil until setWindowInfo is called.
  WindowPtr window = NewCWindow(nullptr, &bounds, title, 0, zoomDocProc, kWindowInFront, 1, 0);
  if (allocFailed(window)) return 0;
  gCurPatWindow = window;
  SetPortWindowPort(window);
  WindowInfoRec **info = newWindowInfo();
  if (!info) {
    DisposeWindow(window);
    // gCurPatWindow already points at the window just disposed of, so the current window and
    // document are taken again from the frontmost pattern window, or set to nil when there is
    // none.
    gCurPatWindow = nextPWindow(FrontWindow());
    WindowInfoRec **front = getWindowInfo(gCurPatWindow);
    gCurPatDoc = front ? (*front)->doc : nullptr;
    return 0;
  }
  setWindowInfo(window, info);
  if (gWindowBackOn) {
    RGBBackColor(&gWindowBackColor);
    Rect port = portOf(window);
    InvalWindowRect(window, &port);
  }
  // Counted only once nothing can fail any more; disposePWindow uses the slot in the record to
  // take the same count off again.
  gPlaceCounts[k]++;
  (*info)->placeSlot = k;
  gWindowHooks.setGroupTool(kMeasureToolVariant);
  addPWindowTooltips(window);
  return 1;
}

// Needs a record with a document; without one the window is left without scroll information. The
// page totals are worked out before newScrollInfo, so the document pointer is not used across a
// call that may move memory.
void setupPWindowScroll(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  if (!info || !(*info)->doc) return;
  PatDoc *doc = *(*info)->doc;
  int32_t vTotal = pageCmTimes5(doc->pageHeight, doc->units);
  int32_t hTotal = pageCmTimes5(doc->pageWidth, doc->units);
  ScrollInfoRec *scroll =
      newScrollInfo(window, nullptr, 0, 1, vTotal, gPaletteWidth, 25, 24 + 29, 1, hTotal, kReadoutBarHeight,
                    25, (int32_t)(24 + gPaletteWidth + 1), nullptr);
  (*info)->scrollInfo = scroll;
}

void nextUntitledTitle(StringPtr title) {
  Str255 number;
  numText(gUntitledCount, number);
  concatPStrMax(gUntitledPrefix, number, title);
}

// Builds the window completely while it is hidden and shows it last. The menu item is added after
// that, and the number advances only on success, so a failed attempt leaves it for the next try.
long newUntitledPWindow(void) {
  traceCmd("newUntitledPWindow", 0, 0, 0, 0);
  Str255 title;
  nextUntitledTitle(title);
  if (!newPWindow(title)) return 0;
  WindowPtr window = gCurPatWindow;
  setupPWindowScroll(window);
  newWindowBuffers(window);
  setupPWindowRulers(window);
  SelectWindow(window);
  ShowWindow(window);
  addPWindowMenuItem(window);
  gUntitledCount++;
  return 1;
}

void disposePWindow(WindowPtr window) {
  if (!window) return;
  // Menu item, tooltips and record are dealt with while the window still exists: once it has left
  // the window list, getWindowInfo gives nil and the record could no longer be reached.
  removeWindowMenuItem(window);
  disposePWindowTooltips(window);
  WindowInfoRec **info = getWindowInfo(window);
  if (info) {
    int32_t slot = (*info)->placeSlot;
    // The range test guards the array index, and the count is kept from going below zero.
    if (slot >= 0 && slot < 3 && gPlaceCounts[slot] > 0) gPlaceCounts[slot]--;
    // The scroll record belongs to the window being closed, so the shared pointer to it must not
    // outlive it.
    if (gCurScrollInfo == (*info)->scrollInfo) gCurScrollInfo = nullptr;
    // The reference value is cleared before the record is freed, so a lookup during the rest of
    // the disposal finds nil rather than a dead handle.
    setWindowInfo(window, nullptr);
    disposeWindowInfo(info);
  }
  DisposeWindow(window);
  gCurPatWindow = nextPWindow(FrontWindow());
  // FrontWindow passes over hidden windows; the second search starts from the full list, so a
  // hidden pattern window can still become current.
  if (!gCurPatWindow) gCurPatWindow = nextPWindow(GetWindowList());
  WindowInfoRec **front = getWindowInfo(gCurPatWindow);
  gCurPatDoc = front ? (*front)->doc : nullptr;
}

// Fills the shared gPWinRects for one pattern window and does nothing for other types. The last
// call wins, so it must be run for a window before its rectangles are used.
void layoutPWindow(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  if (!info || (*info)->winType != kWinPattern) return;
  ScrollInfoRec *scroll = (*info)->scrollInfo;
  Rect port = portOf(window);
  // Starts from the whole port and takes off scroll bars, rulers, palette and readout bar; what
  // remains is the drawing area.
  Rect frame = port;
  if (scroll && scroll->vBar) frame.right = (short)(frame.right - kScrollBarWidth);
  if (scroll && scroll->hBar) frame.bottom = (short)(frame.bottom - kScrollBarWidth);
  if (rulersShown(window)) {
    frame.left = (short)(frame.left + kRulerWidth);
    frame.top = (short)(frame.top + kRulerWidth);
  }
  frame.left = (short)(frame.left + gPaletteWidth);
  frame.top = (short)(frame.top + kReadoutBarHeight);
  gPWinRects[0] = frame;
  Rect &zoom = gPWinRects[2];
  zoom.left = 0;
  zoom.right = gZoomControlWidth;
  // The lower left corner is stacked upward from the port's bottom. With a bottom of 400 the zoom
  // control ends at 378, the percent box spans 379 to 399, and the 24 wide box beside it spans 384
  // to 399.
  zoom.bottom = (short)(port.bottom - 22);
  zoom.top = (short)(zoom.bottom - gZoomControlHeight);
  Rect &percent = gPWinRects[3];
  percent = Rect{(short)(zoom.bottom + 1), 0, (short)(port.bottom - 1), gZoomControlWidth};
  gPWinRects[4] = Rect{(short)(port.bottom - 16), percent.right, percent.bottom, (short)(percent.right + 24)};
  gZoomBoxCentre = (short)((percent.left + percent.right) / 2);
  gPWinRects[8] = Rect{0, (short)(port.right - kScrollBarWidth), kReadoutBarHeight, port.right};
  updateWindowPartTooltips(window);
}

void resizePWindow(WindowPtr window, short width, short height, int update, ScrollInfoRec *info) {
  if (!window) return;
  // Bars and zoom control are invalidated before and after the size change, once where they were
  // and once where they end up, so that no old image remains.
  invalScrollBars(window);
  invalZoomControl(window);
  ScrollInfoRec *saved = gCurScrollInfo;
  // The given scroll record is current only while the window is sized and its bars laid out; the
  // earlier one comes back afterwards.
  gCurScrollInfo = info;
  SizeWindow(window, width, height, (Boolean)(update != 0));
  invalScrollBars(window);
  invalZoomControl(window);
  layoutScrollBars(window);
  gCurScrollInfo = saved;
}

long restackPWindows(void) {
  traceCmd("restackPWindows", 0, 0, 0, 0);
  // The front window gets the place just before the one a new window would take, and windows
  // further back step down from there. If place 1 is least used, the order from front to back is
  // 0, 2, 1, 0 and so on.
  int k = leastUsedPlace() - 1;
  if (k < 0) k = 2;
  Rect area;
  GetDocumentArea(&area);
  for (WindowPtr w = nextPWindow(GetWindowList()); w; w = nextPWindow(GetNextWindow(w))) {
    const Rect &place = gWindowPlaces[k];
    MoveWindow(w, place.left, (short)(place.top + area.top), 0);
    // No nil test is needed here, as nextPWindow returns only windows that have a record.
    WindowInfoRec **info = getWindowInfo(w);
    resizePWindow(w, (short)(place.right - place.left), (short)(place.bottom - place.top), 1,
                  (*info)->scrollInfo);
    (*info)->placeSlot = k;
    k = k == 0 ? 2 : k - 1;
  }
  return 0;
}

void invalAllPWindows(int staleRegions) {
  for (WindowPtr w = nextDocWindow(GetWindowList()); w; w = nextDocWindow(GetNextWindow(w))) {
    Rect port = portOf(w);
    InvalWindowRect(w, &port);
    // Garment windows only need invalidating; the background colour and document regions below
    // concern pattern windows.
    if (typeOf(w) != kWinPattern) continue;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(w);
    if (!gWindowBackOn) {
      BackColor(whiteColor);
    } else {
      RGBBackColor(&gWindowBackColor);
      WindowInfoRec **info = getWindowInfo(w);
      if (staleRegions && (*info)->doc) invalidateAllPatRgns((*info)->doc);
    }
    SetPort(saved);
  }
}

// The strip is larger than the zoom rectangle set by layoutPWindow: it reaches 8 lower and
// gGradeMarkHeight + 2 higher, so what is drawn around the control is refreshed too.
void invalZoomControl(WindowPtr window) {
  if (!window) return;
  Rect port = portOf(window);
  Rect r;
  r.left = port.left;
  r.right = (short)(port.left + gZoomControlWidth);
  r.bottom = (short)(port.bottom - 14);
  r.top = (short)(r.bottom - gZoomControlHeight - (gGradeMarkHeight + 10));
  InvalWindowRect(window, &r);
}

/* ---- Window events ---- */

void updateWindowByType(WindowPtr window) {
  switch (typeOf(window)) {
    case kWinGarment: gWindowHooks.updateGarmentWindow(window); break;
    case kWinPattern:
    case kWinPatternAlt:
    case kWinHelp:
    case kWinTable: updatePWindow(window, 0); break;
    default:
      /* Not a window this module draws (the splash, or no record): its owner draws it; the
         update is taken over so it does not come back for ever, which would keep the input
         from ever being idle. */
      if (window && isWindowOpen(window)) validateUpdate(window);
      break;
  }
}

// Help and table windows go to their hooks, and pattern windows with layers take the buffered
// path. The rest are drawn directly between BeginUpdate and EndUpdate with this window made
// current for the time being.
void updatePWindow(WindowPtr window, int direction) {
  WindowInfoRec **info = getWindowInfo(window);
  if (!info) return;
  uint8_t type = (*info)->winType;
  if (type == kWinHelp) {
    gWindowHooks.updateHelpWindow(window);
    return;
  }
  if (type == kWinTable) {
    gWindowHooks.updateTableWindow(window);
    return;
  }
  if (type == kWinPattern && gBufferedDrawing && (*info)->buffers) {
    updatePWindowBuffered(window, direction);
    return;
  }
  GrafPtr saved;
  GetPort(&saved);
  WindowPtr savedWindow = gCurPatWindow;
  PatDoc **savedDoc = gCurPatDoc;
  gCurPatWindow = window;
  gCurPatDoc = (*info)->doc;
  // Called again after each switch of the current window, here and at the end, so that the ruler
  // offsets match the window then current.
  setRulerOffsets();
  SetPortWindowPort(window);
  SetOrigin(0, 0);
  Rect port = portOf(window);
  ClipRect(&port);
  // Must come before BeginUpdate, which limits drawing to the region invalidated so far; fields
  // added later would be clipped out of this pass.
  invalReadoutFields(window);
  BeginUpdate(window);
  layoutPWindow(window);
  if (gEraseOnUpdate) EraseRect(&port);
  /* A window without layers had its bar strip invalidated on screen by the scroll: the bars
     are drawn again then too. */
  if (direction == 0 || !(*info)->buffers) {
    DrawControls(window);
    drawGrowBox((*info)->scrollInfo, window);
  }
  if (type == kWinPattern) {
    drawPWindowContents(window, direction, 1, 1);
    if (window == FrontWindow()) gWindowHooks.drawReadoutFields(window);
  }
  EndUpdate(window);
  gCurPatWindow = savedWindow;
  gCurPatDoc = savedDoc;
  setRulerOffsets();
  restorePort(saved);
  // Turning erasing off lasts for one update only, as the flag is set again here.
  gEraseOnUpdate = 1;
}

// Used for pattern windows that have layers. It switches and restores the same globals as
// updatePWindow, but invalidates the layers over the whole port and leaves the drawing to
// redrawWindowBuffered.
void updatePWindowBuffered(WindowPtr window, int direction) {
  WindowInfoRec **info = getWindowInfo(window);
  if (!info) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  WindowPtr savedWindow = gCurPatWindow;
  PatDoc **savedDoc = gCurPatDoc;
  gCurPatWindow = window;
  gCurPatDoc = (*info)->doc;
  setRulerOffsets();
  SetOrigin(0, 0);
  Rect port = portOf(window);
  ClipRect(&port);
  invalWindowBuffers(window, port, 3);
  layoutPWindow(window);
  gEraseOnUpdate = 1;
  redrawWindowBuffered(window, direction);
  if (window == FrontWindow()) gWindowHooks.drawReadoutFields(window);
  gCurPatWindow = savedWindow;
  gCurPatDoc = savedDoc;
  setRulerOffsets();
  restorePort(saved);
}

void drawPWindowContents(WindowPtr window, int direction, int moving, int still) {
  ForeColor(blackColor);
  // The origin changes between steps: scrolled for the erase, 0,0 for furniture and rulers, which
  // stay put in the window, and scrolled again for the document.
  setOriginFromScroll(window);
  setBackground();
  GrafPtr port;
  GetPort(&port);
  // portRect is read from the port after the origin has moved, so it covers the visible part in
  // scrolled coordinates.
  if (still) EraseRect(&port->portRect);
  SetOrigin(0, 0);
  Rect bounds = portOf(window);
  ClipRect(&bounds);
  drawPWindowFurniture(window);
  drawRulers(window, direction, still);
  setOriginFromScroll(window);
  // Without buffering there are no separate layers to keep, so moving and still parts are drawn
  // together whatever the caller asked for.
  if (gBufferedDrawing) drawDocContents(moving, still);
  else drawDocContents(1, 1);
  // Leaves the port with a zero origin and the clip open to the whole window for whoever draws
  // next.
  SetOrigin(0, 0);
  ClipRect(&bounds);
}

void activateWindowByType(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  if (!info) return;
  SetPortWindowPort(window);
  ScrollInfoRec *scroll = (*info)->scrollInfo;
  switch ((*info)->winType) {
    case kWinGarment:
      HiliteWindow(window, 1);
      layoutPWindow(window);
      drawGrowBox(scroll, window);
      gWindowHooks.activateGarmentList(window, 1);
      (*info)->active = 1;
      break;
    case kWinPattern:
    case kWinPatternAlt: {
      bool full = (*info)->winType == kWinPattern;
      if (full) setBackground();
      drawGrowBox(scroll, window);
      activateScrollBars(scroll);
      // The current window and document must be set before the ruler offsets and the saved-state
      // menus, since the menus are built from gCurPatDoc.
      gCurPatWindow = window;
      gCurPatDoc = (*info)->doc;
      layoutPWindow(window);
      setRulerOffsets();
      if (full) gWindowHooks.activateEntryField(window);
      checkWindowMenuItem(findWindowMenuItem(window));
      if (full) rebuildSavedStateMenus();
      (*info)->active = 1;
      // Acts once: the first full activation after the flag is set redraws the whole window and
      // clears it.
      if (full && gResumeRedraw) {
        Rect port = portOf(window);
        InvalWindowRect(window, &port);
        gResumeRedraw = 0;
      }
      break;
    }
    default: break;
  }
}

void deactivateWindowByType(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  // A window that is not marked active is left alone, so a second deactivation does not end the
  // entry or redraw the controls again.
  if (!info || !(*info)->active) return;
  (*info)->active = 0;
  ScrollInfoRec *scroll = (*info)->scrollInfo;
  switch ((*info)->winType) {
    case kWinGarment:
      drawGrowBox(scroll, window);
      gWindowHooks.activateGarmentList(window, 0);
      break;
    case kWinPattern:
      hideRulerMarks(window);
      BackColor(whiteColor);
      drawGrowBox(scroll, window);
      deactivateScrollBars(scroll);
      gWindowHooks.endEntryAndClearReadouts();
      break;
    case kWinPatternAlt:
      drawGrowBox(scroll, window);
      deactivateScrollBars(scroll);
      break;
    default: break;
  }
}

void dragWindowByType(WindowPtr window, const EventRecord *event) {
  // Only the front window can be dragged. A garment window also passes on its new position, which
  // shifts the places for pattern windows.
  if (!window || !event || window != FrontWindow()) return;
  DragWindow(window, event->where, &gDragBounds);
  if (typeOf(window) == kWinGarment) garmentWindowMoved(window);
}

void growWindowByType(WindowPtr window, const EventRecord *event) {
  if (!window || !event) return;
  WindowInfoRec **info = getWindowInfo(window);
  uint8_t type = info ? (*info)->winType : 0;
  GrafPtr saved;
  GetPort(&saved);
  ScrollInfoRec *savedScroll = gCurScrollInfo;
  SetPortWindowPort(window);
  if (info) gCurScrollInfo = (*info)->scrollInfo;
  bool patternType = type == kWinPattern || type == kWinPatternAlt;
  if (patternType) {
    invalScrollBars(window);
    invalZoomControl(window);
  }
  Rect limits = gGrowLimits;
  // limits is a copy, so the smaller least width for the garment window does not change
  // gGrowLimits.
  if (type == kWinGarment) limits.left = kGarmentMinWidth;
  Rect old = portOf(window);
  long size = GrowWindow(window, event->where, &limits);
  // GrowWindow returns 0 when the size did not change; otherwise the low word is the width and the
  // high word the height: 0x01900258 means 600 wide and 400 high.
  if (size != 0) {
    SizeWindow(window, (short)(size & 0xFFFF), (short)(size >> 16), 1);
    Rect port = portOf(window);
    if (type == kWinGarment) {
      garmentWindowMoved(window);
      gWindowHooks.resizeGarmentList(window, (short)(port.right - 15), (short)(port.bottom - 15));
      InvalWindowRect(window, &port);
      // Erases the bottom strip where the old grow box stood, as far as it lies in the new port.
      // Growing from 300 to 400 high clears 284 to 300; shrinking to 280 leaves nothing to clear.
      Rect strip = {(short)(old.bottom - 16), old.left, old.bottom, old.right}, cut;
      if (SectRect(&strip, &port, &cut)) EraseRect(&cut);
    } else if (patternType) {
      invalScrollBars(window);
      layoutScrollBars(window);
      invalZoomControl(window);
    }
    layoutPWindow(window);
  }
  SetPort(saved);
  gCurScrollInfo = savedScroll;
}

void zoomWindowByType(WindowPtr window, short part, const EventRecord *event) {
  // TrackBox follows the mouse until release and is false when it is let go outside the box, which
  // cancels the zoom.
  if (!window || !event || !TrackBox(window, event->where, part)) return;
  WindowInfoRec **info = getWindowInfo(window);
  uint8_t type = info ? (*info)->winType : 0;
  bool patternType = type == kWinPattern || type == kWinPatternAlt;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  Rect port = portOf(window);
  // The old contents are erased with this window's port set before ZoomWindow changes the size.
  EraseRect(&port);
  if (patternType) invalScrollBars(window);
  ZoomWindow(window, part, 0);
  port = portOf(window);
  if (type == kWinGarment) {
    InvalWindowRect(window, &port);
  } else if (patternType) {
    invalScrollBars(window);
    ScrollInfoRec *savedScroll = gCurScrollInfo;
    // info cannot be nil here, because patternType is true only when a record supplied the type.
    gCurScrollInfo = (*info)->scrollInfo;
    layoutScrollBars(window);
    gCurScrollInfo = savedScroll;
  }
  layoutPWindow(window);
  SetPort(saved);
}

/* ---- Windows menu ---- */

MenuHandle windowsMenu(void) { return menuOf(kWindowsMenuId); }

// Pattern items start at 3 while the garment title and separator stand above them, otherwise at 1.
// Item numbers are therefore worked out on each use and not stored.
static int patItemBase(void) { return gGarmentMenuWindow ? kFirstPatItem : 1; }

void addPWindowMenuItem(WindowPtr window) {
  MenuHandle menu = windowsMenu();
  if (!menu || !window || gMenuWindowCount >= kMaxWindowItems) return;
  Str255 title;
  GetWTitle(window, title);
  int base = patItemBase();
  // The item goes in with placeholder text and gets its title afterwards, because InsertMenuItem
  // treats characters such as / and ; as commands while SetMenuItemText takes them literally.
  InsertMenuItem(menu, kDummy, (short)(base - 1));
  SetMenuItemText(menu, (short)base, title);
  // The table shifts along with the menu, so entry i always matches item base + i. A window beyond
  // the table's limit gets neither an entry nor an item.
  memmove(&gMenuWindows[1], &gMenuWindows[0], (size_t)gMenuWindowCount * sizeof(WindowPtr));
  gMenuWindows[0] = window;
  gMenuWindowCount++;
  checkWindowMenuItem((short)base);
}

void addGarmentWindowMenuItem(WindowPtr window) {
  MenuHandle menu = windowsMenu();
  if (!menu || !window || gGarmentMenuWindow) return;
  Str255 title;
  GetWTitle(window, title);
  InsertMenuItem(menu, kDummy, 0);
  SetMenuItemText(menu, 1, title);
  InsertMenuItem(menu, kSeparator, 1);
  // Setting this moves the base from 1 to 3, matching the two items just inserted; the table of
  // pattern windows needs no change.
  gGarmentMenuWindow = window;
  checkWindowMenuItem(1);
}

short findWindowMenuItem(WindowPtr window) {
  MenuHandle menu = windowsMenu();
  if (!menu || !window) return 0;
  if (window == gGarmentMenuWindow) return 1;
  int base = patItemBase();
  short count = CountMItems(menu);
  for (int i = 0; i < gMenuWindowCount && base + i <= count; i++)
    if (gMenuWindows[i] == window) return (short)(base + i);
  return 0;
}

void removeWindowMenuItem(WindowPtr window) {
  MenuHandle menu = windowsMenu();
  if (!menu || !window) return;
  if (window == gGarmentMenuWindow) {
    removeGarmentWindowMenuItem();
    return;
  }
  short item = findWindowMenuItem(window);
  if (item == 0) return;
  // The index is taken before anything is deleted. With base 3 and three windows, item 4 is entry
  // 1, and the one entry behind it moves up.
  int i = item - patItemBase();
  DeleteMenuItem(menu, item);
  memmove(&gMenuWindows[i], &gMenuWindows[i + 1], (size_t)(gMenuWindowCount - i - 1) * sizeof(WindowPtr));
  gMenuWindowCount--;
}

void removeGarmentWindowMenuItem(void) {
  MenuHandle menu = windowsMenu();
  if (!menu || !gGarmentMenuWindow) return;
  DeleteMenuItem(menu, 1);
  // Item 1 again on purpose: once the title is gone, the separator has moved up into its place.
  DeleteMenuItem(menu, 1);
  gGarmentMenuWindow = nullptr;
}

void checkWindowMenuItem(short item) {
  MenuHandle menu = windowsMenu();
  if (!menu) return;
  // Clears every mark first so that at most one item is checked; item 0 leaves them all clear.
  for (short i = 1; i <= CountMItems(menu); i++) CheckItem(menu, i, 0);
  if (item > 0) CheckItem(menu, item, 1);
}

void selectWindowMenuItem(short item) {
  MenuHandle menu = windowsMenu();
  if (!menu || item < 1 || item > CountMItems(menu)) return;
  WindowPtr window = nullptr;
  // With the garment window open, item 2 is the separator: it fits neither case, so window stays
  // nil and nothing happens.
  if (item == 1 && gGarmentMenuWindow) window = gGarmentMenuWindow;
  else if (item >= patItemBase() && item - patItemBase() < gMenuWindowCount)
    window = gMenuWindows[item - patItemBase()];
  if (!window || !isWindowOpen(window)) return;
  WindowPtr front = FrontWindow();
  if (window == front) return;
  short frontItem = findWindowMenuItem(front);
  CheckItem(menu, item, 1);
  if (frontItem) CheckItem(menu, frontItem, 0);
  SelectWindow(window);
}

long doWindowsMenu(int32_t item) {
  traceCmd("doWindowsMenu", item, 0, 0, 0);
  selectWindowMenuItem((short)item);
  return 0;
}

/* ---- Saved-state menus ---- */

void addSavedStateMenuItem(int32_t n) {
  MenuHandle first = menuOf(kStatesViewMenuId);
  Str255 name;
  savedStateName(gCurPatDoc, n, name);
  if (first) {
    if (n == 0) {
      Str255 current;
      GetIndString(current, kStateStrings, kCurrentStateEntry);
      InsertMenuItem(first, kDummy, 0);
      SetMenuItemText(first, 1, current);
      InsertMenuItem(first, kSeparator, 1);
    }
    InsertMenuItem(first, kDummy, 2);
    SetMenuItemText(first, 3, name);
  }
  static const short kOtherMenus[2] = {kStatesTakeMenuId, kStatesRestoreMenuId};
  for (short id : kOtherMenus) {
    MenuHandle menu = menuOf(id);
    if (!menu) continue;
    InsertMenuItem(menu, kDummy, 0);
    SetMenuItemText(menu, 1, name);
  }
}

long rebuildSavedStateMenus(void) {
  traceCmd("rebuildSavedStateMenus", 0, 0, 0, 0);
  clearMenu(menuOf(kStatesViewMenuId));
  clearMenu(menuOf(kStatesTakeMenuId));
  clearMenu(menuOf(kStatesRestoreMenuId));
  if (gCurPatDoc)
    for (int32_t n = 0; n < (*gCurPatDoc)->savedStateCount; n++) addSavedStateMenuItem(n);
  checkShownStateItem();
  return 0;
}

void checkShownStateItem(void) {
  MenuHandle first = menuOf(kStatesViewMenuId);
  if (!gCurPatDoc || !first) return;
  short count = CountMItems(first);
  for (short i = 1; i <= count; i++) CheckItem(first, i, 0);
  int32_t shown = (*gCurPatDoc)->shownState;
  int32_t states = (*gCurPatDoc)->savedStateCount;
  // Reverses the newest-first order: with 3 states, state 2 is item 3 and state 0 is item 5. A
  // negative shownState means the current-state item.
  short item = shown < 0 ? 1 : (short)(states - shown + 2);
  // With no saved states the menu is empty, so item 1 lies beyond count and nothing is checked.
  if (item >= 1 && item <= count) CheckItem(first, item, 1);
}


