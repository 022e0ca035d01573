/*
 * colors.cpp: standard colours, colour icons and colour pop-ups (see colors.h).
 */
#include "services/ui/colors.h"

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/windows.h"
#include "platform/winsvc/colorchooser.h"
#include "services/ui/dialogitems.h"

// Keeps the standard colours and one painted colour icon per pop-up number. A pop-up's colour goes
// from makeColorPopup or colorPopupClick to setColorIcon, which loads a fresh icon, has
// setCIconColor patch its colour table, and stores it where colorIconFor finds it. The colour
// table holds zeros until initColorTable has run.
RGBColor gColorTable[kStdColors];

namespace {

const RGBColor kDefaults[kStdColors] = {
    {65535, 65535, 35980}, {34695, 47802, 58339}, {65535, 54484, 54484}, {42405, 65535, 32639},
    {65535, 49087, 26214}, {55769, 3341, 6682},   {60000, 60000, 60000}, {50000, 50000, 50000}};

enum { kMaxColorPopups = 16 };
CIconHandle gaIcon[kMaxColorPopups] = {};

// Stores the low 16 bits high byte first, as resource data is laid out: 0x1234 becomes 0x12, 0x34.
void put16(unsigned char *p, unsigned v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

}  // namespace

void initColorTable(void) {
  for (int i = 0; i < kStdColors; i++) gColorTable[i] = kDefaults[i];
}

Boolean equalRGB(RGBColor a, RGBColor b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

void copyRGB(RGBColor c, RGBColor *dst) { *dst = c; }

OSErr setCIconColor(CIconHandle icon, short entry, RGBColor colour) {
  if (icon == nullptr || *icon == nullptr) return nilHandleErr;
  char state = HGetState(icon);
  // p below points straight into the block, so the block must not move until the handle's earlier
  // state is restored at the end.
  HLock(icon);
  OSErr err = noErr;
  long table = tbCIconColorTableOffset(icon);
  unsigned char *p = reinterpret_cast<unsigned char *>(*icon);
  if (table < 0) {
    err = kParamErr;
  } else {
    // The stored size is the highest entry index, not the number of entries, so with 7 stored the
    // entries 0 to 7 are accepted.
    short size = static_cast<short>((p[table + 6] << 8) | p[table + 7]);
    if (entry < 0 || entry > size) {
      err = kParamErr;
    } else {
      // Entries follow the 8-byte header and take 8 bytes each, a 2-byte value before the colour:
      // entry 2 starts at table + 24 and its red at table + 26.
      unsigned char *e = p + table + 8 + 8 * entry;
      put16(e + 2, colour.red);
      put16(e + 4, colour.green);
      put16(e + 6, colour.blue);
      long seed = GetCTSeed();
      put16(p + table, static_cast<unsigned>(seed >> 16));
      put16(p + table + 2, static_cast<unsigned>(seed));
    }
  }
  HSetState(icon, state);
  return err;
}

OSErr setColorIcon(RGBColor colour, short n) {
  if (n < 0 || n >= kMaxColorPopups) return kParamErr;
  CIconHandle icon = GetCIcon(static_cast<short>(kColorIconBase + n));
  if (icon == nullptr) return resNotFound;
  OSErr err = setCIconColor(icon, 0, colour);
  // The previous icon is given up only once its replacement is loaded. If painting fails, the new
  // icon is kept unpainted and the error is returned.
  DisposeCIcon(gaIcon[n]);
  gaIcon[n] = icon;
  return err;
}

CIconHandle colorIconFor(short n) {
  return n >= 0 && n < kMaxColorPopups ? gaIcon[n] : nullptr;
}

void makeColorPopup(DialogPtr dialog, short n, short item, short choice, RGBColor colour,
                    Boolean nameFlag, ConstStringPtr name) {
  SetDialogItemValue(dialog, item, choice);
  setColorIcon(colour, n);
  if (nameFlag) {
    if (MenuHandle menu = getItemPopupMenu(dialog, item)) SetMenuItemText(menu, 1, name);
  }
}

void colorPopupClick(DialogPtr dialog, short n, short item, short customEntry, short *choice,
                     RGBColor *colour) {
  *choice = GetDialogItemValue(dialog, item);
  // The choice is already stored here, so cancelling the chooser leaves it on the custom entry
  // with the old colour and icon.
  if (*choice != customEntry) return;
  RGBColor chosen;
  if (!chooseColorFor(*colour, &chosen, dialog, 0)) return;
  *colour = chosen;
  setColorIcon(chosen, n);
  invalItem(dialog, item);
}

short chooseColorFor(RGBColor in, RGBColor *out, DialogPtr dialog, short) {
  return chooseColor(in, out, dialog);
}

void getPicFrame(PicHandle pic, Rect *frame) { QDGetPictureBounds(pic, frame); }

void getPortRect(GrafPtr port, Rect *r) { GetPortBounds(port, r); }

GrafPtr getCurPort(void) { return tbCurrentPort(); }

void invalWindowRect(WindowPtr, const Rect *r) {
  GrafPtr port = tbCurrentPort();
  WindowPtr w = FrontWindow();
  // Finds the window that owns the current port. When none does, as with an offscreen port, the
  // test below fails and nothing is invalidated.
  for (WindowPtr p = GetWindowList(); p; p = GetNextWindow(p))
    if (GetWindowPort(p) == port) w = p;
  if (w && GetWindowPort(w) == port) InvalWindowRect(w, r);
}
