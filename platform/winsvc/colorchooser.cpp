/*
 * colorchooser.cpp: the colour chooser dialog (see colorchooser.h).
 *
 * Items of template 7102: 1 OK, 2 Cancel, 3 red, 4 green, 5 blue (edit texts), 6 the swatch
 * (user item), 7 "Add to Custom Colours", 8 the custom colours (user item, 2 rows of 8 wells).
 */
#include "platform/winsvc/colorchooser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/toolbox/cursors.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"

// Runs the colour chooser as a modal loop in which the three text fields decide the result. Typing
// goes through readFields into gShown, which drawSwatch paints; a click on a well goes the other
// way, as showColor sets the fields and gShown together. A change to shared state is followed by
// invalidating the item that shows it, so painting is left to the draw procedures. OK reads the
// fields again rather than trusting gShown, which keeps the last valid colour while a field is
// incomplete.
COLORREF gCustomColors[kCustomColors] = {
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};

namespace {

enum { kOK = 1, kCancel = 2, kRed = 3, kGreen = 4, kBlue = 5, kSwatch = 6, kAdd = 7, kWells = 8 };

// Index of the place the next added colour overwrites; it carries over from one dialog to the
// next.
int gNextCustom = 0;
COLORREF gShown = 0;  /* the colour of the swatch */

Rect itemBox(DialogPtr d, short item) {
  short kind;
  Handle h;
  Rect r{};
  GetDialogItem(d, item, &kind, &h, &r);
  return r;
}

// Wells are numbered by rows: well 10 is row 1, column 2. The two-pixel inset leaves gaps that
// belong to no well, for painting and clicks alike.
Rect wellBox(DialogPtr d, int i) {
  Rect all = itemBox(d, kWells);
  short w = static_cast<short>((all.right - all.left) / 8), h = static_cast<short>((all.bottom - all.top) / 2);
  short left = static_cast<short>(all.left + (i % 8) * w), top = static_cast<short>(all.top + (i / 8) * h);
  return Rect{static_cast<short>(top + 2), static_cast<short>(left + 2), static_cast<short>(top + h - 2),
              static_cast<short>(left + w - 2)};
}

void paintColor(const Rect &r, COLORREF ref) {
  RGBColor c;
  colorRefToRgb(ref, &c);
  RGBColor saved;
  GetForeColor(&saved);
  RGBForeColor(&c);
  PaintRect(&r);
  // Restored before framing, so the outline has the port's earlier colour and not the fill's.
  RGBForeColor(&saved);
  FrameRect(&r);
}

void drawSwatch(DialogPtr d, short item) { paintColor(itemBox(d, item), gShown); }

void drawWells(DialogPtr d, short) {
  for (int i = 0; i < kCustomColors; i++) paintColor(wellBox(d, i), gCustomColors[i]);
}

void setField(DialogPtr d, short item, int v) {
  char text[8];
  snprintf(text, sizeof text, "%d", v);
  Str255 p;
  CopyCStringToPascal(text, p);
  SetDialogItemText(d, item, p);
}

void showColor(DialogPtr d, COLORREF ref) {
  gShown = ref;
  setField(d, kRed, ref & 0xFF);
  setField(d, kGreen, (ref >> 8) & 0xFF);
  setField(d, kBlue, (ref >> 16) & 0xFF);
  Rect r = itemBox(d, kSwatch);
  InvalWindowRect(d, &r);
}

/* The colour of the three fields; false when one is not a whole number from 0 to 255. */
bool readFields(DialogPtr d, COLORREF *ref) {
  COLORREF out = 0;
  for (short item = kRed; item <= kBlue; item++) {
    Str255 p;
    GetDialogItemText(d, item, p);
    char text[256];
    CopyPascalStringToC(p, text);
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    // The empty check is needed because strtol turns an empty field into 0; the *end check refuses
    // trailing text, as in "12a".
    if (text[0] == 0 || *end != 0 || v < 0 || v > 255) return false;
    out |= static_cast<COLORREF>(v) << (8 * (item - kRed));
  }
  *ref = out;
  return true;
}

}  // namespace

// The division drops the remainder: 0x1234 becomes 0x12, which colorRefToRgb widens to 0x1212.
COLORREF rgbToColorRef(RGBColor c) {
  return static_cast<COLORREF>(c.red / 257) | static_cast<COLORREF>(c.green / 257) << 8 |
         static_cast<COLORREF>(c.blue / 257) << 16;
}

void colorRefToRgb(COLORREF ref, RGBColor *c) {
  c->red = static_cast<unsigned short>((ref & 0xFF) * 257);
  c->green = static_cast<unsigned short>(((ref >> 8) & 0xFF) * 257);
  c->blue = static_cast<unsigned short>(((ref >> 16) & 0xFF) * 257);
}

short chooseColor(RGBColor in, RGBColor *out, WindowPtr) {
  DialogPtr d = GetNewDialog(kColorChooserDialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
  if (d == nullptr) return 0;
  GrafPtr saved = tbCurrentPort();
  // GetMouse answers in the current port's coordinates, so the well test below depends on this.
  SetPortWindowPort(d);
  SetDialogItemProc(d, kSwatch, drawSwatch);
  SetDialogItemProc(d, kWells, drawWells);
  showColor(d, rgbToColorRef(in));
  SelectDialogItemText(d, kRed, 0, 32767);
  ShowWindow(d);
  short answer = 0;
  for (;;) {
    short hit = 0;
    ModalDialog(nullptr, &hit);
    COLORREF ref;
    // Colours already added to the wells stay after a cancel.
    if (hit == kCancel) break;
    if (hit >= kRed && hit <= kBlue) {
      if (readFields(d, &ref) && ref != gShown) {
        // Set directly, since showColor would rewrite the field being typed in.
        gShown = ref;
        Rect r = itemBox(d, kSwatch);
        InvalWindowRect(d, &r);
      }
    } else if (hit == kAdd) {
      if (readFields(d, &ref)) {
        gCustomColors[gNextCustom] = ref;
        // After the sixteenth place it wraps to 0 and replaces the earliest addition.
        gNextCustom = (gNextCustom + 1) % kCustomColors;
        Rect r = itemBox(d, kWells);
        InvalWindowRect(d, &r);
      } else {
        SysBeep(10);
      }
    } else if (hit == kWells) {
      Point where;
      GetMouse(&where);
      for (int i = 0; i < kCustomColors; i++) {
        Rect r = wellBox(d, i);
        if (where.v >= r.top && where.v < r.bottom && where.h >= r.left && where.h < r.right)
          showColor(d, gCustomColors[i]);
      }
    } else if (hit == kOK) {
      if (!readFields(d, &ref)) {
        SysBeep(10);  /* a field outside 0 to 255: the dialog stays */
        continue;
      }
      colorRefToRgb(ref, out);
      /* A confirmed colour that the fields give exactly keeps its own 16-bit components. */
      if (ref == rgbToColorRef(in)) *out = in;
      answer = 1;
      break;
    }
  }
  DisposeDialog(d);
  if (saved) SetPort(saved);
  return answer;
}
