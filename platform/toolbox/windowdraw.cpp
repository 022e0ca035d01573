/*
 * windowdraw.cpp: the frame surface and what the window manager draws on it: the desk, the
 * menu bar, window frames (border, title bar with its title, close and zoom boxes), and the
 * white of content that was uncovered. Also each window's drawing port.
 *
 * The frame surface is one 32-bit pixel map the size of the frame; it is the main device's
 * pixels, and the display backend shows it. Every window port has its own pixel-map record over
 * those shared pixels, whose bounds put local (0, 0) at the content's top-left (moved further by
 * SetOrigin), and a visible region: its content less the windows in front, narrowed to the area
 * being updated between BeginUpdate and EndUpdate. So a program drawing into a window can never
 * paint over another window.
 *
 * Repainting. After every change of the window list (order, visibility, place, size, title,
 * highlight) the window manager calls tbui::frameChanged, which recomputes all visible regions
 * and paints, back to front, the desk where no window stands and each window's frame where no
 * window in front covers it, and erases the part of each content that awaits an update: what a
 * person saw uncovered turns white until the program redraws it. The chrome is cheap to draw,
 * so it is drawn whole each time rather than tracked piece by piece.
 *
 * The window list and geometry belong to windows.cpp; menus, dialogs and controls draw through
 * their own files (menudraw in this file for the bar, dialogdraw.cpp, controldraw.cpp).
 */
#include <algorithm>
#include <new>
#include <vector>

#include "platform/toolbox/controlsInt.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/menusInt.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/windowsInt.h"

using tbui::makeRect;
using tbui::rectEmpty;

struct WindowPort {
  GrafPort port;     /* the window's port; its pixel map is its own record over the frame */
};

namespace {

constexpr int kMaxFrameWidth = 0x3FFE / 4;  /* the 14-bit row-bytes field at 32 bits a pixel */

/* The frame surface: its pixels and the record the main device and the chrome port use. */
struct FrameSurface {
  std::vector<uint32_t> aPixel;  /* rows top down */
  PixMap map{};
  PixMap *pMaster = &map;        /* so &pMaster is a PixMapHandle */
  GrafPort chrome{};             /* whole-frame port for the chrome, origin (0, 0) */
  bool bChromeOpen = false;
  int width = 0, height = 0;
};
FrameSurface gSurface;

/* Makes the pixels match the frame's size; a new surface starts as the desk colour. */
void fitSurface() {
  Rect frame;
  GetFrameBounds(&frame);
  int width = std::min<int>(frame.right, kMaxFrameWidth), height = frame.bottom;
  if (width == gSurface.width && height == gSurface.height && !gSurface.aPixel.empty()) return;
  gSurface.width = width;
  gSurface.height = height;
  gSurface.aPixel.assign(static_cast<size_t>(std::max(width, 1)) * std::max(height, 1), 0x00808080u);
  gSurface.map.baseAddr = reinterpret_cast<Ptr>(gSurface.aPixel.data());
  gSurface.map.rowBytes = static_cast<short>((width * 4) | pixMapFlag);
  gSurface.map.bounds = makeRect(0, 0, height, width);
  gSurface.map.pixelSize = 32;
  gSurface.map.hRes = gSurface.map.vRes = 96;
  tbSetMainDevicePixMap(&gSurface.pMaster);
  GrafPtr pSaved = tbCurrentPort();
  if (gSurface.bChromeOpen) ClosePort(&gSurface.chrome);
  tbOpenPortOnPixMap(&gSurface.chrome, &gSurface.pMaster);
  gSurface.bChromeOpen = true;
  SetPort(pSaved ? pSaved : &gSurface.chrome);
}

RgnHandle rectRgn(const Rect &r) {
  RgnHandle h = NewRgn();
  RectRgn(h, &r);
  return h;
}

/* The structures of the visible windows in front of index i, as one region. */
RgnHandle coverInFrontOf(size_t i) {
  RgnHandle h = NewRgn();
  const auto &a = tbui::windowList();
  for (size_t k = 0; k < i && k < a.size(); k++) {
    if (!a[k]->bVisible) continue;
    RgnHandle r = rectRgn(tbui::structureRect(a[k]));
    UnionRgn(h, r, h);
    DisposeRgn(r);
  }
  return h;
}

RgnHandle areaRgn(const tbui::Area &area, int dh, int dv) {
  RgnHandle h = NewRgn();
  for (const Rect &r : area.rects()) {
    RgnHandle p = rectRgn(tbui::offsetRect(r, dh, dv));
    UnionRgn(h, p, h);
    DisposeRgn(p);
  }
  return h;
}

/* Brings a window port's map and visible region up to date with the window. */
void syncPort(WindowRecord *w, size_t iList) {
  if (!w->pPort) return;
  GrafPort &port = w->pPort->port;
  PixMap *pm = *port.portPixMap;
  Rect &pr = port.portRect;
  int ox = pr.left, oy = pr.top;  /* the origin the program set */
  int width = w->rContent.right - w->rContent.left, height = w->rContent.bottom - w->rContent.top;
  pr = makeRect(oy, ox, oy + height, ox + width);
  pm->baseAddr = gSurface.map.baseAddr;
  pm->rowBytes = gSurface.map.rowBytes;
  pm->pixelSize = 32;
  int dh = ox - w->rContent.left, dv = oy - w->rContent.top;  /* global to local */
  pm->bounds = tbui::offsetRect(gSurface.map.bounds, dh, dv);
  RgnHandle vis = rectRgn(w->bVisible ? w->rContent : Rect{0, 0, 0, 0});
  RgnHandle cover = coverInFrontOf(iList);
  DiffRgn(vis, cover, vis);
  DisposeRgn(cover);
  OffsetRgn(vis, static_cast<short>(dh), static_cast<short>(dv));
  if (w->bInUpdate) {
    RgnHandle upd = areaRgn(w->updating, ox, oy);
    SectRgn(vis, upd, vis);
    DisposeRgn(upd);
  }
  SetPortVisibleRegion(&port, vis);
  DisposeRgn(vis);
}

void drawBoxes(const WindowRecord *w) {
  Rect rClose = tbui::closeBoxRect(w), rZoom = tbui::zoomBoxRect(w);
  for (const Rect &r : {rClose, rZoom}) {
    if (rectEmpty(r)) continue;
    tbui::setInk(0xFFFFFF);
    PaintRect(&r);
    tbui::setInk(0x000000);
    FrameRect(&r);
  }
  if (!rectEmpty(rZoom)) {
    Rect inner = makeRect(rZoom.top, rZoom.left, rZoom.top + 6, rZoom.left + 6);
    FrameRect(&inner);
  }
}

/* One window's frame in the chrome port, whose clip already keeps it to what shows. */
void drawWindowFrame(const WindowRecord *w) {
  Rect s = tbui::structureRect(w), c = w->rContent;
  bool bActive = w->bHilited;
  unsigned ink = bActive ? 0x000000 : 0x808080;
  tbui::setInk(0xFFFFFF);
  RgnHandle border = rectRgn(s), content = rectRgn(c);
  DiffRgn(border, content, border);
  PaintRgn(border);
  DisposeRgn(border);
  DisposeRgn(content);
  tbui::setInk(ink);
  FrameRect(&s);
  switch (w->iVariant) {
    case dBoxProc: {
      Rect inner = tbui::insetRect(s, 2, 2);
      PenSize(2, 2);
      FrameRect(&inner);
      PenSize(1, 1);
      break;
    }
    case altDBoxProc: {
      Rect shadow = makeRect(s.top + 2, s.right - 2, s.bottom, s.right);
      PaintRect(&shadow);
      shadow = makeRect(s.bottom - 2, s.left + 2, s.bottom, s.right);
      PaintRect(&shadow);
      break;
    }
    default: break;
  }
  Rect t = tbui::titleBarRect(w);
  if (rectEmpty(t)) return;
  tbui::setInk(bActive ? 0xC8D0DC : 0xEEEEEE);
  Rect fill = tbui::insetRect(t, 1, 1);
  PaintRect(&fill);
  tbui::setInk(ink);
  MoveTo(t.left, static_cast<short>(t.bottom - 1));
  LineTo(static_cast<short>(t.right - 1), static_cast<short>(t.bottom - 1));
  if (bActive) drawBoxes(w);
  /* The title, centred between the boxes and cut to fit them. */
  TextFont(systemFont);
  TextSize(12);
  TextFace(bActive ? bold : normal);
  int room = (t.right - t.left) - 2 * 24;
  std::string title = w->title;
  while (!title.empty() && TextWidth(title.data(), 0, static_cast<short>(title.size())) > room)
    title.pop_back();
  short width = TextWidth(title.data(), 0, static_cast<short>(title.size()));
  tbui::setInk(ink);
  MoveTo(static_cast<short>((t.left + t.right - width) / 2), static_cast<short>(t.bottom - 5));
  DrawText(title.data(), 0, static_cast<short>(title.size()));
  TextFace(normal);
}

void drawDesk() {
  Rect area;
  GetDocumentArea(&area);
  RgnHandle desk = rectRgn(area);
  RgnHandle cover = coverInFrontOf(tbui::windowList().size());
  DiffRgn(desk, cover, desk);
  DisposeRgn(cover);
  tbui::setInk(0x808080);
  PaintRgn(desk);
  DisposeRgn(desk);
}

} // namespace

namespace tbui {

void frameChanged() {
  fitSurface();
  GrafPtr pSaved = tbCurrentPort();
  const auto &a = windowList();
  for (size_t i = 0; i < a.size(); i++) syncPort(a[i], i);
  SetPort(&gSurface.chrome);
  PenNormal();
  ClipRect(&gSurface.map.bounds);
  drawDesk();
  for (size_t i = a.size(); i-- > 0;) {
    WindowRecord *w = a[i];
    if (!w->bVisible) continue;
    RgnHandle shows = rectRgn(structureRect(w));
    RgnHandle cover = coverInFrontOf(i);
    DiffRgn(shows, cover, shows);
    DisposeRgn(cover);
    SetClip(shows);
    drawWindowFrame(w);
    /* Content waiting for an update is white until the program draws it. */
    RgnHandle wait = areaRgn(w->update, w->rContent.left, w->rContent.top);
    SectRgn(wait, shows, wait);
    tbui::setInk(0xFFFFFF);
    PaintRgn(wait);
    DisposeRgn(wait);
    DisposeRgn(shows);
  }
  ClipRect(&gSurface.map.bounds);
  drawMenuBar();
  tbui::setInk(0x000000);
  SetPort(pSaved ? pSaved : &gSurface.chrome);
}

void updateChanged(WindowRecord *w) {
  fitSurface();
  const auto &a = windowList();
  auto it = std::find(a.begin(), a.end(), w);
  if (it != a.end()) syncPort(w, static_cast<size_t>(it - a.begin()));
}

GrafPtr chromePort() {
  fitSurface();
  return &gSurface.chrome;
}

void disposeWindowPort(WindowRecord *w) {
  if (!w->pPort) return;
  ClosePort(&w->pPort->port);
  delete w->pPort;
  w->pPort = nullptr;
}

} // namespace tbui

/* ---- Window ports ---- */

GrafPtr GetWindowPort(WindowPtr window) {
  if (!tbui::windowIsListed(window)) return nullptr;
  fitSurface();
  if (!window->pPort) {
    auto *p = new (std::nothrow) WindowPort{};
    if (!p) return nullptr;
    GrafPtr pSaved = tbCurrentPort();
    SetGDevice(GetMainDevice());
    OpenPort(&p->port);
    p->port.portRect = makeRect(0, 0, 0, 0);
    window->pPort = p;
    SetPort(pSaved ? pSaved : &p->port);
  }
  tbui::updateChanged(window);
  return &window->pPort->port;
}

void SetPortWindowPort(WindowPtr window) {
  if (GrafPtr port = GetWindowPort(window)) SetPort(port);
}

WindowPtr GetWindowFromPort(GrafPtr port) {
  for (WindowRecord *w : tbui::windowList())
    if (w->pPort && &w->pPort->port == port) return w;
  return nullptr;
}

PixMapHandle tbGetFramePixMap(void) {
  fitSurface();
  return &gSurface.pMaster;
}

void DrawGrowIcon(WindowPtr window) {
  if (!tbui::windowIsListed(window) || !window->bVisible || !tbui::hasGrowBox(window)) return;
  GrafPtr pSaved = tbCurrentPort();
  SetPortWindowPort(window);
  Rect g = tbui::growBoxRect(window);
  Point origin;
  GetOrigin(&origin);
  g = tbui::offsetRect(g, origin.h - window->rContent.left, origin.v - window->rContent.top);
  /* The box where the scroll bars meet, with the lines that run along them. */
  Rect port = window->pPort->port.portRect;
  tbui::setInk(0x000000);
  MoveTo(static_cast<short>(g.left - 1), port.top);
  LineTo(static_cast<short>(g.left - 1), static_cast<short>(port.bottom - 1));
  MoveTo(port.left, static_cast<short>(g.top - 1));
  LineTo(static_cast<short>(port.right - 1), static_cast<short>(g.top - 1));
  EraseRect(&g);
  if (window->bHilited) {
    Rect big = makeRect(g.top + 4, g.left + 4, g.bottom - 2, g.right - 2);
    Rect small = makeRect(g.top + 2, g.left + 2, g.top + 8, g.left + 8);
    FrameRect(&big);
    EraseRect(&small);
    FrameRect(&small);
  }
  if (pSaved) SetPort(pSaved);
}
