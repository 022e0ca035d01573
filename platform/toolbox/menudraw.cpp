/*
 * menudraw.cpp: drawing of the menu bar along the frame's top: a white band with a line below
 * it, each menu's title where the bar's layout puts it, the highlighted title inverted and the
 * titles of disabled menus in grey.
 *
 * The bar's layout and its state belong to menus.cpp; the frame surface to windowdraw.cpp.
 */
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/menusInt.h"
#include "platform/toolbox/windowsInt.h"

namespace tbui {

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
