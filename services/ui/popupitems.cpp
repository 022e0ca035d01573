/*
 * popupitems.cpp: pop-up items and the scratch worlds (see popupitems.h).
 */
#include "services/ui/popupitems.h"

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"

// Draws and tracks the pop-up items of the dialog whose table is installed, and separately copies
// window pixels to and from two offscreen world slots. setupPopupItems installs the table, fits
// the boxes and makes drawPopupItem their draw procedure; popupItemClick then finds the box hit,
// runs its menu, stores a new choice and redraws. For the worlds, newBackGWorld saves the current
// port and device, and restoreSavedGWorld goes back to that pair, so a world has to be made before
// the copy routines are used.
PopupItemRec *gCurPopupTable = nullptr;

namespace {

WindowPtr noPatWindow(void) { return nullptr; }

/* Runs f with the dialog as the current port, the port of before restored after. */
template <typename F>
void inPortOf(DialogPtr dialog, F &&f) {
  GrafPtr saved = tbCurrentPort();
  SetPortWindowPort(dialog);
  f();
  // If no port was current before, the dialog's port stays current.
  if (saved) SetPort(saved);
}

Rect itemBox(DialogPtr dialog, short item) {
  short kind;
  Handle h;
  Rect box{};
  GetDialogItem(dialog, item, &kind, &h, &box);
  return box;
}

short lineHeight(const FontInfo &info) {
  return static_cast<short>(info.ascent + info.descent + info.leading);
}

}  // namespace

void setupPopupItems(DialogPtr dialog, PopupItemRec *table) {
  gCurPopupTable = table;
  inPortOf(dialog, [&] {
    FontInfo info;
    GetFontInfo(&info);
    for (PopupItemRec *p = table; p && p->item != 0; p++) {
      if (p->menu == nullptr) continue;
      Rect box = itemBox(dialog, p->item);
      // The width read below comes from this calculation. A menu 80 wide makes a 200 wide box 94
      // wide; the extra 14 pixels equal the arrow's distance from the right edge in drawPopupItem.
      CalcMenuSize(p->menu);
      /* A box is shrunk to its menu, never widened. */
      if (GetMenuWidth(p->menu) + 14 < box.right - box.left)
        box.right = static_cast<short>(box.left + GetMenuWidth(p->menu) + 14);
      // The box becomes one text line high: ascent 12, descent 3 and leading 1 give 16.
      box.bottom = static_cast<short>(box.top + lineHeight(info));
      SetDialogItemBox(dialog, p->item, &box);
      SetDialogItemProc(dialog, p->item, drawPopupItem);
    }
  });
}

PopupItemRec *findPopupRec(short item) {
  for (PopupItemRec *p = gCurPopupTable; p && p->item != 0; p++)
    if (p->item == item) return p;
  return nullptr;
}

void drawPopupArrow(short h, short v) {
  for (short r = 0; r < 6; r++) {
    if (r == 0) continue;  /* the point: a row of length 0 */
    // Row r is 2r pixels wide and r pixels above the point: row 1 runs from h + 4 to h + 5, row 5
    // from h to h + 9.
    MoveTo(static_cast<short>(h + 5 - r), static_cast<short>(v - r));
    LineTo(static_cast<short>(h + 5 - r + 2 * r - 1), static_cast<short>(v - r));
  }
}

void drawPopupItem(DialogPtr dialog, short item) {
  PopupItemRec *p = findPopupRec(item);
  if (p == nullptr || p->menu == nullptr) return;
  inPortOf(dialog, [&] {
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    Rect box = itemBox(dialog, item);
    FontInfo info;
    GetFontInfo(&info);
    short baseline = static_cast<short>(box.top + info.ascent);
    /* The title, right-aligned 2 pixels left of the box. */
    Str255 title;
    GetMenuTitle(p->menu, title);
    MoveTo(static_cast<short>(box.left - StringWidth(title) - 2), baseline);
    DrawString(title);
    /* The choice, cut with an ellipsis to the room left beside the check-mark column. */
    Str255 choice;
    GetMenuItemText(p->menu, p->choice, choice);
    short indent = static_cast<short>(CharWidth(kPopupCheckChar) + 2);
    short room = static_cast<short>(box.right - box.left - indent);
    if (StringWidth(choice) > room) {
      // The ellipsis is paid for before cutting: with 60 pixels of room and an 8 pixel ellipsis,
      // the text is shortened to 52 or less.
      room = static_cast<short>(room - CharWidth(kPopupEllipsisChar));
      while (choice[0] > 0 && StringWidth(choice) > room) choice[0]--;
      // The increment lengthens the Pascal string and gives the index of its new last character in
      // one step.
      choice[++choice[0]] = kPopupEllipsisChar;
    }
    MoveTo(static_cast<short>(box.left + indent), baseline);
    DrawString(choice);
    drawPopupArrow(static_cast<short>(box.right - 14), baseline);
    /* The frame and its shadow. */
    Rect frame = box;
    InsetRect(&frame, -1, -2);
    FrameRect(&frame);
    MoveTo(static_cast<short>(frame.left + 2), frame.bottom);
    LineTo(frame.right, frame.bottom);
    LineTo(frame.right, static_cast<short>(frame.top + 2));
    SetPenState(&pen);
  });
}

Boolean popupItemClick(DialogPtr dialog, const EventRecord *event, short *itemHit) {
  Boolean changed = 0;
  inPortOf(dialog, [&] {
    Point local = event->where;
    GlobalToLocalWindow(dialog, &local);
    short hit = 0;
    // The loop runs on after a hit, so where boxes overlap the later table entry wins.
    for (PopupItemRec *p = gCurPopupTable; p && p->item != 0; p++) {
      Rect box = itemBox(dialog, p->item);
      if (local.v >= box.top && local.v < box.bottom && local.h >= box.left &&
          local.h < box.right)
        hit = p->item;
    }
    PopupItemRec *p = hit ? findPopupRec(hit) : nullptr;
    // This leaves only the lambda: inPortOf still restores the port, and the click is reported as
    // no change.
    if (p == nullptr || p->menu == nullptr) return;
    Rect box = itemBox(dialog, hit);
    Point topLeft{box.top, box.left};
    LocalToGlobalWindow(dialog, &topLeft);
    Str255 title;
    GetMenuTitle(p->menu, title);
    Rect titleRect{box.top, static_cast<short>(box.left - 1 - StringWidth(title) - 2), box.bottom,
                   static_cast<short>(box.left - 1)};
    Rect erase{static_cast<short>(box.top - 1), static_cast<short>(box.left - 1),
               static_cast<short>(box.bottom + 2), static_cast<short>(box.right + 2)};
    EraseRect(&erase);
    // The title is highlighted while the menu is open; inverting the same rectangle again
    // afterwards takes the highlight off.
    InvertRect(&titleRect);
    // PopUpMenuSelect needs the menu in the menu list, and hierMenu puts it there without showing
    // it in the menu bar. It is deleted again after the choice.
    InsertMenu(p->menu, hierMenu);
    SetItemMark(p->menu, p->choice, kPopupCheckChar);
    CalcMenuSize(p->menu);
    Delay(10, nullptr);
    long chosen = PopUpMenuSelect(p->menu, topLeft.v, topLeft.h, p->choice);
    // The mark comes off the old choice, so this must run before p->choice is changed.
    SetItemMark(p->menu, p->choice, 0);
    DeleteMenu(GetMenuID(p->menu));
    // The low word of the result is the item and the high word the menu. A result of 0 means
    // nothing was chosen, and picking the current choice again does not count as a change.
    short entry = static_cast<short>(chosen & 0xFFFF);
    if (chosen != 0 && entry != 0 && entry != p->choice) {
      p->choice = entry;
      *itemHit = hit;
      changed = 1;
    }
    InvertRect(&titleRect);
    drawPopupItem(dialog, hit);
  });
  return changed;
}

void redrawPopupItem(DialogPtr dialog, short item) {
  inPortOf(dialog, [&] {
    Rect box = itemBox(dialog, item);
    Rect grown = box;
    // The frame and shadow lie up to two pixels outside the box, so the invalidated area is grown
    // to take them in.
    InsetRect(&grown, -4, -4);
    InvalWindowRect(dialog, &grown);
    EraseRect(&box);
    drawPopupItem(dialog, item);
  });
}

void disposePopupItems(void) {
  for (PopupItemRec *p = gCurPopupTable; p && p->item != 0; p++) {
    if (p->menu == nullptr) continue;
    DisposeMenu(p->menu);
    // With the handle cleared, a second call or a late redraw skips the entry, though the table
    // itself stays installed.
    p->menu = nullptr;
  }
}

/* ---- Scratch worlds ---- */

WindowPtr (*gBackWorldWindow)(void) = noPatWindow;
GWorldPtr gBackGWorld1 = nullptr, gBackGWorld2 = nullptr;

namespace {

CGrafPtr gSavedPort = nullptr;
GDHandle gSavedDevice = nullptr;

GWorldPtr currentWorld(void) { return gBackGWorld2 ? gBackGWorld2 : gBackGWorld1; }

}  // namespace

int newBackGWorld(short left, short top, short right, short bottom) {
  // Each call replaces the saved pair, even one that then fails to make a world.
  GetGWorld(&gSavedPort, &gSavedDevice);
  Rect r{top, left, bottom, right};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 0, &r, nullptr, nullptr, 0) != noErr || world == nullptr) return 0;
  SetGWorld(reinterpret_cast<CGrafPtr>(world), nullptr);
  // The world's top left pixel gets the coordinates left, top, so a world made for 100, 50 is
  // addressed from there and not from 0, 0.
  SetOrigin(left, top);
  restoreSavedGWorld();
  if (gBackGWorld1 == nullptr) gBackGWorld1 = world;
  else gBackGWorld2 = world;
  return 1;
}

void disposeBackGWorld(void) {
  // A reference, so that the slot just disposed of is the one cleared. Slot 2 goes first, after
  // which slot 1 is in use again.
  GWorldPtr &slot = gBackGWorld2 ? gBackGWorld2 : gBackGWorld1;
  DisposeGWorld(slot);
  slot = nullptr;
}

void restoreSavedGWorld(void) { SetGWorld(gSavedPort, gSavedDevice); }

void clearBackGWorld(void) {
  if (gBackGWorld1 == nullptr) return;
  // The world is left as the current port, so drawing can follow; the caller goes back with
  // restoreSavedGWorld.
  SetGWorld(reinterpret_cast<CGrafPtr>(gBackGWorld1), nullptr);
  GrafPtr port = tbWorldPort(gBackGWorld1);
  Rect r;
  GetPortBounds(port, &r);
  ClipRect(&r);
  EraseRect(&r);
}

void saveUnderToBackGWorld(short mode, const Rect *src, const Rect *dst) {
  GWorldPtr world = currentWorld();
  WindowPtr window = gBackWorldWindow();
  if (world == nullptr || window == nullptr) return;
  SetGWorld(reinterpret_cast<CGrafPtr>(world), nullptr);
  Rect r;
  GetPortBounds(tbWorldPort(world), &r);
  EraseRect(&r);
  PixMapHandle pm = GetGWorldPixMap(world);
  // Locking fails when the pixels have been purged. The port was already switched, so it must be
  // put back before leaving.
  if (!LockPixels(pm)) {
    SysBeep(10);
    restoreSavedGWorld();
    return;
  }
  CopyBits(GetPortBitMapForCopyBits(GetWindowPort(window)),
           GetPortBitMapForCopyBits(tbWorldPort(world)), src, dst, mode, nullptr);
  restoreSavedGWorld();
  UnlockPixels(pm);
}

void blitBackGWorld(short mode, const Rect *src, const Rect *dst) {
  GWorldPtr world = currentWorld();
  WindowPtr window = gBackWorldWindow();
  if (world == nullptr || window == nullptr) return;
  PixMapHandle pm = GetGWorldPixMap(world);
  if (!LockPixels(pm)) {
    SysBeep(10);
    return;
  }
  // The caller's port and clip are kept separately, because the saved pair dates from when a world
  // was made and may name another port.
  GrafPtr port = tbCurrentPort();
  RgnHandle savedClip = NewRgn();
  if (port) GetClip(savedClip);
  GrafPtr windowPort = GetWindowPort(window);
  RgnHandle vis = NewRgn(), clip = NewRgn();
  GetPortVisibleRegion(windowPort, vis);
  SetPort(windowPort);
  GetClip(clip);
  // The copy is masked by the part of the window that is both visible and inside its clip.
  SectRgn(vis, clip, vis);
  CopyBits(GetPortBitMapForCopyBits(tbWorldPort(world)), GetPortBitMapForCopyBits(windowPort),
           src, dst, mode, vis);
  UnlockPixels(pm);
  restoreSavedGWorld();
  if (port) {
    // SetClip acts on the current port, so the port has to be set first.
    SetPort(port);
    SetClip(savedClip);
  }
  DisposeRgn(savedClip);
  DisposeRgn(vis);
  DisposeRgn(clip);
}

Point textCharPosition(short offset, TEHandle te) { return TEGetPoint(offset, te); }
