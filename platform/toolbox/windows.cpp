/*
 * windows.cpp: the window list, the frame surface's geometry, part codes, tracking and update
 * areas.
 *
 * Window frames. Every window has its content rectangle (global). Document kinds and the
 * movable modal add a title bar of kTitleHeight pixels above the content and a one-pixel
 * border; the modal dialog frame adds kDialogBorder pixels all round; the plain and shadowed
 * frames one pixel (and the shadow two more to the right and below). The grow box is the
 * bottom-right 15 x 15 pixels inside the content, where the scroll bars meet.
 *
 * Activation. The front visible window is the active one. Pending activate events are kept here
 * (not in the queue) so that they come out before any queued event, as a person expects: the
 * window that was clicked redraws as active before the click is handled.
 *
 * Drawing of frames, the frame surface and window ports belong to windowdraw.cpp, which this
 * file tells of every change (tbui::frameChanged).
 */
#include "platform/toolbox/windowsInt.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>

#include "platform/toolbox/backend.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/dialogsInt.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/uiReadInt.h"

using tbui::Area;
using tbui::makeRect;
using tbui::offsetRect;
using tbui::pointIn;
using tbui::rectEmpty;
using tbui::sectRect;

namespace {

constexpr short kMenuBarHeight = 20;  /* the menu bar along the frame's top */
constexpr int kTitleHeight = 18;      /* title bar above the content, its bottom line included */
constexpr int kDialogBorder = 4;      /* modal dialog frame around the content */
constexpr int kBoxSize = 11;          /* close and zoom boxes */
constexpr int kGrowSize = 15;         /* grow box, the width of a scroll bar less its border */

Rect gFrame = {0, 0, 768, 1024};      /* the frame surface, global */
std::vector<WindowRecord *> gaWindow; /* front to back */
uint32_t gnNextSerial = 1;            /* window numbers are never reused, so a stale event
                                         message finds no window rather than the wrong one */
WindowRecord *gpActive = nullptr;     /* the window last activated */

struct PendingActivate {
  uint32_t nSerial;  /* window */
  bool bActivate;    /* activate, else deactivate */
};
std::deque<PendingActivate> gaActivate;

WindowRecord *findSerial(uint32_t n) {
  for (WindowRecord *w : gaWindow)
    if (w->nSerial == n) return w;
  return nullptr;
}

WindowRecord *frontVisible() {
  for (WindowRecord *w : gaWindow)
    if (w->bVisible && !w->bFloating) return w;
  return nullptr;
}

/* Queues the activate and deactivate events that make the front visible window the active
 * one. Called after every change of order or visibility. */
void settleActivation() {
  WindowRecord *pFront = frontVisible();
  if (pFront == gpActive) return;
  if (gpActive) {
    gpActive->bHilited = false;
    gaActivate.push_back({gpActive->nSerial, false});
  }
  gpActive = pFront;
  if (pFront) {
    pFront->bHilited = true;
    gaActivate.push_back({pFront->nSerial, true});
  }
}

/* Something covering the global rectangle r went away (moved, hidden, disposed): the windows
 * that were behind it, from iFrom on, redraw what showed through. */
void exposeBehind(const Rect &r, size_t iFrom) {
  for (size_t i = iFrom; i < gaWindow.size(); i++) {
    WindowRecord *w = gaWindow[i];
    if (!w->bVisible) continue;
    Rect s = sectRect(r, w->rContent);
    if (!rectEmpty(s)) w->update.add(offsetRect(s, -w->rContent.left, -w->rContent.top));
  }
}

size_t indexOf(const WindowRecord *w) {
  auto it = std::find(gaWindow.begin(), gaWindow.end(), w);
  return static_cast<size_t>(it - gaWindow.begin());
}

void invalAll(WindowRecord *w) {
  w->update.clear();
  w->update.add(makeRect(0, 0, w->rContent.bottom - w->rContent.top,
                         w->rContent.right - w->rContent.left));
}

void setTitle(WindowRecord *w, ConstStringPtr title) {
  w->title = title ? std::string(reinterpret_cast<const char *>(title + 1), title[0]) : "";
}

} // namespace

namespace tbui {

bool hasTitleBar(const WindowRecord *w) {
  return w->iVariant == documentProc || w->iVariant == noGrowDocProc ||
         w->iVariant == movableDBoxProc || w->iVariant == zoomDocProc ||
         w->iVariant == zoomNoGrow;
}
bool hasGrowBox(const WindowRecord *w) {
  return w->iVariant == documentProc || w->iVariant == zoomDocProc;
}
bool hasZoomBox(const WindowRecord *w) {
  return w->iVariant == zoomDocProc || w->iVariant == zoomNoGrow;
}
Rect titleBarRect(const WindowRecord *w) {
  if (!hasTitleBar(w)) return Rect{0, 0, 0, 0};
  const Rect &c = w->rContent;
  return makeRect(c.top - kTitleHeight - 1, c.left - 1, c.top, c.right + 1);
}
Rect closeBoxRect(const WindowRecord *w) {
  if (!w->bGoAway || !hasTitleBar(w) || w->iVariant == movableDBoxProc) return Rect{0, 0, 0, 0};
  Rect t = titleBarRect(w);
  int top = t.top + (kTitleHeight - kBoxSize) / 2 + 1;
  return makeRect(top, t.left + 8, top + kBoxSize, t.left + 8 + kBoxSize);
}
Rect zoomBoxRect(const WindowRecord *w) {
  if (!hasZoomBox(w)) return Rect{0, 0, 0, 0};
  Rect t = titleBarRect(w);
  int top = t.top + (kTitleHeight - kBoxSize) / 2 + 1;
  return makeRect(top, t.right - 8 - kBoxSize, top + kBoxSize, t.right - 8);
}
Rect growBoxRect(const WindowRecord *w) {
  if (!hasGrowBox(w)) return Rect{0, 0, 0, 0};
  const Rect &c = w->rContent;
  return makeRect(c.bottom - kGrowSize, c.right - kGrowSize, c.bottom, c.right);
}
Rect structureRect(const WindowRecord *w) {
  const Rect &c = w->rContent;
  if (hasTitleBar(w)) return makeRect(c.top - kTitleHeight - 1, c.left - 1, c.bottom + 1, c.right + 1);
  switch (w->iVariant) {
    case dBoxProc: return tbui::insetRect(c, -kDialogBorder, -kDialogBorder);
    case altDBoxProc: return makeRect(c.top - 1, c.left - 1, c.bottom + 3, c.right + 3);
    default: return tbui::insetRect(c, -1, -1);
  }
}
bool windowIsListed(const WindowRecord *w) {
  return w && std::find(gaWindow.begin(), gaWindow.end(), w) != gaWindow.end();
}
const std::vector<WindowRecord *> &windowList() { return gaWindow; }

} // namespace tbui

bool tbTakeActivateEvent(EventMask mask, EventRecord *pEvent, bool bRemove) {
  if (!(mask & activMask)) return false;
  while (!gaActivate.empty() && !findSerial(gaActivate.front().nSerial)) gaActivate.pop_front();
  if (gaActivate.empty()) return false;
  PendingActivate a = gaActivate.front();
  if (bRemove) gaActivate.pop_front();
  if (pEvent) {
    *pEvent = EventRecord{activateEvt, a.nSerial, TickCount(), Point{0, 0},
                          static_cast<EventModifiers>(a.bActivate ? activeFlag : 0)};
  }
  return true;
}

bool tbTakeUpdateEvent(EventMask mask, EventRecord *pEvent, bool /*bRemove*/) {
  /* An update event is not removed by being taken: it stays pending until BeginUpdate takes the
   * area over, so a program that forgets to redraw keeps being told to. */
  if (!(mask & updateMask)) return false;
  for (WindowRecord *w : gaWindow) {
    if (!w->bVisible || w->update.empty()) continue;
    if (pEvent) *pEvent = EventRecord{updateEvt, w->nSerial, TickCount(), Point{0, 0}, 0};
    return true;
  }
  return false;
}

/* ---- The frame ---- */

void GetFrameBounds(Rect *pBounds) { *pBounds = gFrame; }
void SetFrameSize(short width, short height) {
  gFrame = makeRect(0, 0, std::max<short>(height, kMenuBarHeight), std::max<short>(width, 0));
  tbui::frameChanged();
}
void GetDocumentArea(Rect *pArea) {
  *pArea = makeRect(kMenuBarHeight, 0, gFrame.bottom, gFrame.right);
}
short GetMBarHeight(void) { return kMenuBarHeight; }

/* ---- Creating and disposing ---- */

WindowPtr NewCWindow(void * /*wStorage*/, const Rect *boundsRect, ConstStringPtr title,
                     Boolean visible, short procID, WindowPtr behind, Boolean goAwayFlag,
                     long refCon) {
  if (!boundsRect || boundsRect->bottom < boundsRect->top || boundsRect->right < boundsRect->left)
    return nullptr;
  WindowRecord *w = new (std::nothrow) WindowRecord;
  if (!w) return nullptr;
  w->nSerial = gnNextSerial++;
  w->iVariant = static_cast<short>(procID & 15);
  w->rContent = *boundsRect;
  w->rUserState = *boundsRect;
  w->bGoAway = goAwayFlag != 0;
  w->refCon = refCon;
  setTitle(w, title);
  if (behind == kWindowInFront || !tbui::windowIsListed(behind)) {
    gaWindow.insert(behind == kWindowInFront ? gaWindow.begin() : gaWindow.end(), w);
  } else {
    gaWindow.insert(gaWindow.begin() + static_cast<long>(indexOf(behind)) + 1, w);
  }
  if (visible) ShowWindow(w);
  return w;
}

WindowPtr NewWindow(void *wStorage, const Rect *boundsRect, ConstStringPtr title, Boolean visible,
                    short procID, WindowPtr behind, Boolean goAwayFlag, long refCon) {
  return NewCWindow(wStorage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon);
}

/*
 * 'WIND' layout (big-endian), written by tools/rescomp:
 *   OFFSET SIZE DESCRIPTION
 *   0      8    content rectangle, global: top, left, bottom, right (16-bit each)
 *   8      2    procID
 *   10     1    visible (0 or 1)
 *   11     1    has a close box (0 or 1)
 *   12     4    reference constant
 *   16     1+n  title, length-prefixed
 */
WindowPtr GetNewCWindow(short windowID, void *wStorage, WindowPtr behind) {
  tbui::WindowTemplate t;
  if (!tbui::readWindowTemplate(FOUR_CC('W', 'I', 'N', 'D'), windowID, false, &t)) return nullptr;
  return NewCWindow(wStorage, &t.rBounds, t.title, t.bVisible, t.procID, behind, t.bGoAway,
                    t.refCon);
}

void DisposeWindow(WindowPtr window) {
  if (!tbui::windowIsListed(window)) return;
  tbDisposeDialogData(window);
  KillControls(window);
  size_t i = indexOf(window);
  Rect rGone = tbui::structureRect(window);
  bool bWasVisible = window->bVisible;
  gaWindow.erase(gaWindow.begin() + static_cast<long>(i));
  if (bWasVisible) exposeBehind(rGone, i);
  if (gpActive == window) gpActive = nullptr;
  settleActivation();
  tbui::disposeWindowPort(window);
  delete window;
  tbui::frameChanged();
}

void CloseWindow(WindowPtr window) { DisposeWindow(window); }

/* ---- Showing and ordering ---- */

void ShowWindow(WindowPtr window) {
  if (!tbui::windowIsListed(window) || window->bVisible) return;
  window->bVisible = true;
  invalAll(window);
  settleActivation();
  tbui::frameChanged();
}

void HideWindow(WindowPtr window) {
  if (!tbui::windowIsListed(window) || !window->bVisible) return;
  window->bVisible = false;
  window->update.clear();
  exposeBehind(tbui::structureRect(window), indexOf(window) + 1);
  settleActivation();
  tbui::frameChanged();
}

void BringToFront(WindowPtr window) {
  if (!tbui::windowIsListed(window)) return;
  size_t i = indexOf(window);
  if (i == 0) return;
  /* What the windows in front covered shows now. */
  for (size_t k = 0; k < i; k++) {
    if (!gaWindow[k]->bVisible) continue;
    Rect s = sectRect(tbui::structureRect(gaWindow[k]), window->rContent);
    if (window->bVisible && !rectEmpty(s))
      window->update.add(offsetRect(s, -window->rContent.left, -window->rContent.top));
  }
  gaWindow.erase(gaWindow.begin() + static_cast<long>(i));
  gaWindow.insert(gaWindow.begin(), window);
  tbui::frameChanged();
}

void SelectWindow(WindowPtr window) {
  if (!tbui::windowIsListed(window)) return;
  BringToFront(window);
  settleActivation();
}

void SendBehind(WindowPtr window, WindowPtr behindWindow) {
  if (!tbui::windowIsListed(window) || window == behindWindow) return;
  size_t i = indexOf(window);
  gaWindow.erase(gaWindow.begin() + static_cast<long>(i));
  if (tbui::windowIsListed(behindWindow))
    gaWindow.insert(gaWindow.begin() + static_cast<long>(indexOf(behindWindow)) + 1, window);
  else
    gaWindow.push_back(window);
  if (window->bVisible) exposeBehind(tbui::structureRect(window), 0);
  settleActivation();
  tbui::frameChanged();
}

void HiliteWindow(WindowPtr window, Boolean fHilite) {
  if (!tbui::windowIsListed(window)) return;
  window->bHilited = fHilite != 0;
  tbui::frameChanged();
}
WindowPtr FrontWindow(void) { return frontVisible(); }
void tbSetWindowFloating(WindowPtr window, Boolean floating) {
  if (!tbui::windowIsListed(window)) return;
  window->bFloating = floating != 0;
  settleActivation();
}
WindowPtr GetWindowList(void) { return gaWindow.empty() ? nullptr : gaWindow.front(); }
WindowPtr GetNextWindow(WindowPtr window) {
  if (!tbui::windowIsListed(window)) return nullptr;
  size_t i = indexOf(window) + 1;
  return i < gaWindow.size() ? gaWindow[i] : nullptr;
}
Boolean IsWindowVisible(WindowPtr window) { return tbui::windowIsListed(window) && window->bVisible; }
Boolean IsWindowHilited(WindowPtr window) { return tbui::windowIsListed(window) && window->bHilited; }

/* ---- Properties ---- */

short GetWindowKind(WindowPtr window) { return tbui::windowIsListed(window) ? window->windowKind : 0; }
void SetWindowKind(WindowPtr window, short kind) {
  if (tbui::windowIsListed(window)) window->windowKind = kind;
}
long GetWRefCon(WindowPtr window) { return tbui::windowIsListed(window) ? window->refCon : 0; }
void SetWRefCon(WindowPtr window, long data) {
  if (tbui::windowIsListed(window)) window->refCon = data;
}
void SetWTitle(WindowPtr window, ConstStringPtr title) {
  if (!tbui::windowIsListed(window)) return;
  setTitle(window, title);
  tbui::frameChanged();
}
void GetWTitle(WindowPtr window, StringPtr title) {
  title[0] = 0;
  if (!tbui::windowIsListed(window)) return;
  size_t n = std::min<size_t>(window->title.size(), 255);
  title[0] = static_cast<unsigned char>(n);
  std::memcpy(title + 1, window->title.data(), n);
}
short GetWVariant(WindowPtr window) { return tbui::windowIsListed(window) ? window->iVariant : 0; }
void GetWindowContentRect(WindowPtr window, Rect *pGlobal) { *pGlobal = window->rContent; }
void GetWindowStructureRect(WindowPtr window, Rect *pGlobal) {
  *pGlobal = tbui::structureRect(window);
}
void GetWindowPortBounds(WindowPtr window, Rect *pLocal) {
  *pLocal = makeRect(0, 0, window->rContent.bottom - window->rContent.top,
                     window->rContent.right - window->rContent.left);
}
void LocalToGlobalWindow(WindowPtr window, Point *pPoint) {
  pPoint->h = static_cast<short>(pPoint->h + window->rContent.left);
  pPoint->v = static_cast<short>(pPoint->v + window->rContent.top);
}
void GlobalToLocalWindow(WindowPtr window, Point *pPoint) {
  pPoint->h = static_cast<short>(pPoint->h - window->rContent.left);
  pPoint->v = static_cast<short>(pPoint->v - window->rContent.top);
}

/* ---- Finding and tracking ---- */

short FindWindow(Point thePoint, WindowPtr *pWindow) {
  *pWindow = nullptr;
  if (pointIn(thePoint, makeRect(0, 0, kMenuBarHeight, gFrame.right))) return inMenuBar;
  for (WindowRecord *w : gaWindow) {
    if (!w->bVisible || w->bFloating || !pointIn(thePoint, tbui::structureRect(w))) continue;
    *pWindow = w;
    if (pointIn(thePoint, tbui::closeBoxRect(w))) return inGoAway;
    if (pointIn(thePoint, tbui::zoomBoxRect(w))) return w->bZoomed ? inZoomIn : inZoomOut;
    if (pointIn(thePoint, tbui::titleBarRect(w))) return inDrag;
    if (pointIn(thePoint, tbui::growBoxRect(w))) return inGrow;
    return inContent;
  }
  return inDesk;
}

void DragWindow(WindowPtr window, Point startPt, const Rect *boundsRect) {
  if (!tbui::windowIsListed(window)) return;
  Rect bounds = boundsRect ? *boundsRect : gFrame;
  Point pt = startPt;
  while (tbui::trackMouse(&pt)) {}
  /* The pointer is pinned to the bounds, so the title bar can never be dragged out of reach. */
  int h = tbui::clampInt(pt.h, bounds.left, bounds.right - 1);
  int v = tbui::clampInt(pt.v, bounds.top, bounds.bottom - 1);
  int dh = h - startPt.h, dv = v - startPt.v;
  bool bFront = !(displayBackend()->xModifiers() & cmdKey);
  if (dh || dv) MoveWindow(window, static_cast<short>(window->rContent.left + dh),
                           static_cast<short>(window->rContent.top + dv), bFront);
  else if (bFront) SelectWindow(window);
}

long GrowWindow(WindowPtr window, Point startPt, const Rect *sizeRect) {
  if (!tbui::windowIsListed(window)) return 0;
  Point pt = startPt;
  while (tbui::trackMouse(&pt)) {}
  int width = window->rContent.right - window->rContent.left + pt.h - startPt.h;
  int height = window->rContent.bottom - window->rContent.top + pt.v - startPt.v;
  if (sizeRect) {
    width = tbui::clampInt(width, sizeRect->left, std::max(sizeRect->left, sizeRect->right));
    height = tbui::clampInt(height, sizeRect->top, std::max(sizeRect->top, sizeRect->bottom));
  }
  width = tbui::clampInt(width, 0, 32767);
  height = tbui::clampInt(height, 0, 32767);
  if (width == window->rContent.right - window->rContent.left &&
      height == window->rContent.bottom - window->rContent.top)
    return 0;
  return static_cast<long>((static_cast<uint32_t>(height) << 16) | static_cast<uint32_t>(width));
}

void MoveWindow(WindowPtr window, short hGlobal, short vGlobal, Boolean front) {
  if (!tbui::windowIsListed(window)) return;
  Rect rOld = tbui::structureRect(window);
  int dh = hGlobal - window->rContent.left, dv = vGlobal - window->rContent.top;
  window->rContent = offsetRect(window->rContent, dh, dv);
  if (window->bVisible && (dh || dv)) {
    exposeBehind(rOld, indexOf(window) + 1);
    invalAll(window);  /* the frame surface keeps no pixels of a window to move */
  }
  if (front) SelectWindow(window);
  tbui::frameChanged();
}

void SizeWindow(WindowPtr window, short width, short height, Boolean fUpdate) {
  if (!tbui::windowIsListed(window) || width < 0 || height < 0) return;
  Rect rOld = tbui::structureRect(window);
  int oldW = window->rContent.right - window->rContent.left;
  int oldH = window->rContent.bottom - window->rContent.top;
  window->rContent.right = static_cast<short>(window->rContent.left + width);
  window->rContent.bottom = static_cast<short>(window->rContent.top + height);
  Rect rLocal = makeRect(0, 0, height, width);
  window->update.clipTo(rLocal);
  if (!window->bVisible) return;
  exposeBehind(rOld, indexOf(window) + 1);
  if (fUpdate) {
    /* The strips that are new, and where the grow box stood, which now holds content. */
    window->update.add(makeRect(0, oldW - kGrowSize, height, width));
    window->update.add(makeRect(oldH - kGrowSize, 0, height, width));
    window->update.clipTo(rLocal);
  }
  tbui::frameChanged();
}

void SetWindowStandardState(WindowPtr window, const Rect *pGlobal) { window->rStdState = *pGlobal; }
void GetWindowStandardState(WindowPtr window, Rect *pGlobal) {
  if (!rectEmpty(window->rStdState)) {
    *pGlobal = window->rStdState;
    return;
  }
  Rect area;
  GetDocumentArea(&area);
  /* Fill the document area, frame included, with a small margin so the frame stays visible. */
  *pGlobal = makeRect(area.top + kTitleHeight + 3, area.left + 3, area.bottom - 3, area.right - 3);
}

void ZoomWindow(WindowPtr window, short partCode, Boolean front) {
  if (!tbui::windowIsListed(window) || (partCode != inZoomIn && partCode != inZoomOut)) return;
  Rect target;
  if (partCode == inZoomOut) {
    window->rUserState = window->rContent;
    GetWindowStandardState(window, &target);
  } else {
    target = window->rUserState;
  }
  window->bZoomed = partCode == inZoomOut;
  MoveWindow(window, target.left, target.top, front);
  SizeWindow(window, static_cast<short>(target.right - target.left),
             static_cast<short>(target.bottom - target.top), true);
  invalAll(window);
}

namespace {
/* True when the press ends inside box: the person did not change their mind. */
bool trackBoxRect(const Rect &box, Point pt) {
  if (rectEmpty(box)) return false;
  while (tbui::trackMouse(&pt)) {}
  return pointIn(pt, box);
}
} // namespace

Boolean TrackGoAway(WindowPtr window, Point thePt) {
  return tbui::windowIsListed(window) && trackBoxRect(tbui::closeBoxRect(window), thePt);
}
Boolean TrackBox(WindowPtr window, Point thePt, short /*partCode*/) {
  return tbui::windowIsListed(window) && trackBoxRect(tbui::zoomBoxRect(window), thePt);
}

/* ---- Update areas ---- */

void InvalWindowRect(WindowPtr window, const Rect *pLocal) {
  if (!tbui::windowIsListed(window) || !window->bVisible) return;
  Rect s = sectRect(*pLocal, makeRect(0, 0, window->rContent.bottom - window->rContent.top,
                                      window->rContent.right - window->rContent.left));
  window->update.add(s);
}
void ValidWindowRect(WindowPtr window, const Rect *pLocal) {
  if (tbui::windowIsListed(window)) window->update.subtract(*pLocal);
}
Boolean GetWindowUpdateBounds(WindowPtr window, Rect *pLocal) {
  *pLocal = window->update.bounds();
  return !window->update.empty();
}
short CountWindowUpdateRects(WindowPtr window) {
  return static_cast<short>(window->update.rects().size());
}
void BeginUpdate(WindowPtr window) {
  if (!tbui::windowIsListed(window)) return;
  window->updating = window->update;
  window->update.clear();
  window->bInUpdate = true;
  tbui::updateChanged(window);
}
void EndUpdate(WindowPtr window) {
  if (!tbui::windowIsListed(window)) return;
  window->updating.clear();
  window->bInUpdate = false;
  tbui::updateChanged(window);
}
Boolean GetUpdatingBounds(WindowPtr window, Rect *pLocal) {
  *pLocal = window->updating.bounds();
  return window->bInUpdate && !window->updating.empty();
}

WindowPtr GetEventWindow(const EventRecord *pEvent) {
  if (pEvent->what != updateEvt && pEvent->what != activateEvt) return nullptr;
  return findSerial(pEvent->message);
}
