/*
 * menudraw.cpp: drawing of the menu bar along the frame's top: a white band with a line below
 * it, each menu's title where the bar's layout puts it, the highlighted title inverted and the
 * titles of disabled menus in grey.
 *
 * While a menu is tracked, the open menus are drawn over the frame surface: a white box with a
 * frame and a shadow, each item's mark, text and command key ("Ctrl+X"), a triangle for an item
 * that opens a submenu, separator lines, disabled items in grey and the item under the pointer
 * inverted. The pixels below each open menu are kept and put back when it closes.
 *
 * The bar's layout and its state belong to menus.cpp; the frame surface to windowdraw.cpp.
 */
#include <algorithm>
#include <vector>

#include "platform/toolbox/backend.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/menusInt.h"
#include "platform/toolbox/windowsInt.h"

namespace {

constexpr int kShadow = 2;   /* the shadow along the right and bottom edges */

/* A rectangle of the frame surface's pixels, kept from below an open menu. */
struct SavedArea {
  Rect r;
  std::vector<uint32_t> aPixel;
};
std::vector<SavedArea> gaSaved;   /* in the order the menus were drawn */

PixMap *surfaceMap() { return *tbui::chromePort()->portPixMap; }

Rect clipToSurface(Rect r) {
  const PixMap *pm = surfaceMap();
  r.top = std::max(r.top, pm->bounds.top);
  r.left = std::max(r.left, pm->bounds.left);
  r.bottom = std::min(r.bottom, pm->bounds.bottom);
  r.right = std::min(r.right, pm->bounds.right);
  if (r.bottom < r.top) r.bottom = r.top;
  if (r.right < r.left) r.right = r.left;
  return r;
}

uint32_t *rowOf(int v) {
  PixMap *pm = surfaceMap();
  return reinterpret_cast<uint32_t *>(pm->baseAddr + (long)(v - pm->bounds.top) * (pm->rowBytes & rowBytesMask)) -
         pm->bounds.left;
}

void saveArea(Rect r) {
  SavedArea a{clipToSurface(r), {}};
  for (int v = a.r.top; v < a.r.bottom; v++)
    a.aPixel.insert(a.aPixel.end(), rowOf(v) + a.r.left, rowOf(v) + a.r.right);
  gaSaved.push_back(std::move(a));
}

void restoreAreas() {
  for (auto it = gaSaved.rbegin(); it != gaSaved.rend(); ++it) {
    size_t w = static_cast<size_t>(it->r.right - it->r.left), i = 0;
    for (int v = it->r.top; v < it->r.bottom; v++, i += w)
      std::copy(it->aPixel.begin() + (long)i, it->aPixel.begin() + (long)(i + w), rowOf(v) + it->r.left);
  }
  gaSaved.clear();
}

void drawString(const std::string &text, int h, int v) {
  MoveTo(static_cast<short>(h), static_cast<short>(v));
  DrawText(text.data(), 0, static_cast<short>(text.size()));
}

void drawCheck(int h, int v) {   /* a check mark in the mark column, v the text baseline */
  PenSize(2, 2);
  MoveTo(static_cast<short>(h), static_cast<short>(v - 5));
  LineTo(static_cast<short>(h + 3), static_cast<short>(v - 2));
  LineTo(static_cast<short>(h + 8), static_cast<short>(v - 10));
  PenSize(1, 1);
}

void drawOpenMenu(const tbui::OpenMenu &open) {
  using tbui::makeRect;
  const MenuRecord *m = open.pMenu;
  Rect box = tbui::menuRect(m, open.origin);
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0}, grey{0x8080, 0x8080, 0x8080},
      shadow{0x4040, 0x4040, 0x4040};
  Rect shade = makeRect(box.top + kShadow, box.left + kShadow, box.bottom + kShadow, box.right + kShadow);
  RGBForeColor(&shadow);
  PaintRect(&shade);
  RGBForeColor(&white);
  PaintRect(&box);
  RGBForeColor(&black);
  FrameRect(&box);
  for (int i = 1; i <= static_cast<int>(m->aItem.size()); i++) {
    const MenuItem &item = m->aItem[i - 1];
    Rect r = tbui::menuItemRect(m, i, open.origin);
    if (tbui::menuIsSeparator(item)) {
      RGBForeColor(&grey);
      int v = (r.top + r.bottom) / 2;
      MoveTo(static_cast<short>(r.left + 1), static_cast<short>(v));
      LineTo(static_cast<short>(r.right - 2), static_cast<short>(v));
      continue;
    }
    bool bEnabled = item.bEnabled && m->bEnabled;
    bool bHot = i == open.iHot && bEnabled;
    if (bHot) {
      Rect band = makeRect(r.top, r.left + 1, r.bottom, r.right - 1);
      RGBForeColor(&black);
      PaintRect(&band);
    }
    RGBForeColor(bHot ? &white : (bEnabled ? &black : &grey));
    int baseline = r.bottom - 5;
    if (item.mark == checkMark) drawCheck(r.left + 4, baseline);
    else if (item.mark) drawString(std::string(1, static_cast<char>(item.mark)), r.left + 4, baseline);
    drawString(item.text, r.left + 18, baseline);
    if (item.submenuID) {
      /* A small triangle pointing right. */
      int h = r.right - 12, v = (r.top + r.bottom) / 2;
      for (int d = 0; d < 5; d++) {
        MoveTo(static_cast<short>(h + d), static_cast<short>(v - 4 + d));
        LineTo(static_cast<short>(h + d), static_cast<short>(v + 4 - d));
      }
    } else if (item.cmdKey) {
      std::string key = std::string("Ctrl+") + static_cast<char>(item.cmdKey);
      drawString(key, r.right - tbui::kMenuKeyColumn + 4, baseline);
    }
  }
}

} // namespace

namespace tbui {

void showOpenMenus() {
  GrafPtr pSaved = tbCurrentPort();
  restoreAreas();
  SetPort(chromePort());
  Rect frame;
  GetFrameBounds(&frame);
  ClipRect(&frame);
  PenNormal();
  TextFont(systemFont);
  TextSize(12);
  TextMode(srcOr);
  for (const OpenMenu &open : openMenus()) {
    Rect box = menuRect(open.pMenu, open.origin);
    saveArea(makeRect(box.top, box.left, box.bottom + kShadow, box.right + kShadow));
    drawOpenMenu(open);
  }
  RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  if (pSaved) SetPort(pSaved);
  displayBackend()->xPresent(true);
}

void closeOpenMenus() {
  restoreAreas();
  displayBackend()->xPresent(true);
}

void drawMenuBar() {
  GrafPtr pSaved = tbCurrentPort();
  SetPort(chromePort());
  Rect frame;
  GetFrameBounds(&frame);
  Rect bar = makeRect(0, 0, GetMBarHeight(), frame.right);
  ClipRect(&bar);
  PenNormal();
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0}, grey{0x8080, 0x8080, 0x8080};
  RGBForeColor(&white);
  PaintRect(&bar);
  RGBForeColor(&black);
  MoveTo(0, static_cast<short>(bar.bottom - 1));
  LineTo(static_cast<short>(bar.right - 1), static_cast<short>(bar.bottom - 1));
  TextFont(systemFont);
  TextSize(12);
  TextMode(srcOr);
  for (const MenuRecord *m : menuBar()) {
    Rect t = barTitleRect(m);
    bool bHilited = GetHilitedMenu() == m->menuID;
    RGBForeColor(bHilited ? &black : &white);
    Rect band = makeRect(t.top, t.left, t.bottom - 1, t.right);
    PaintRect(&band);
    RGBForeColor(bHilited ? &white : (m->bEnabled ? &black : &grey));
    MoveTo(static_cast<short>(t.left + kMenuCharWidth), static_cast<short>(t.bottom - 6));
    DrawText(m->title.data(), 0, static_cast<short>(m->title.size()));
  }
  RGBForeColor(&black);
  if (pSaved) SetPort(pSaved);
}

} // namespace tbui
