/*
 * prefsfields.cpp: moving a page's described values between the record and the dialog
 * (see prefsfields.h).
 */
#include "marker/app/prefs/prefsfields.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/windows.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/prefsdialogs/prefsdialogs.h"

namespace {

// Gives the number of record units per unit shown. Loading divides by it and storing multiplies by
// it, so both must use the same metric setting for a value to survive the round trip. With scale 1
// and inches the factor is 2.54: a stored 25.4 shows as 10, and a typed 10 goes back as 25.4.
double effectiveScale(const PrefsFieldEntry &e, Boolean metric) {
  return (e.noUnitConversion || metric) ? e.scale : e.scale * 2.54;
}

// A Pascal string holds at most 255 characters, so 256 bytes also leave room for the terminating
// zero.
int defaultParse(ConstStringPtr text, double *value) {
  char c[256];
  pStrToCStr(text, c);
  return parseNumberText(c, value);
}

/* Reads and checks one field's text in the units shown: 1 with the value, 0 refused (beeped). */
int readEntry(DialogPtr dialog, short item, const PrefsFieldEntry &e, bool selectOnRange,
              double *out) {
  Str255 text;
  GetDialogItemText(dialog, item, text);
  double v = 0;
  int ok = text[0] != 0 && (e.parser ? e.parser(text, &v) : defaultParse(text, &v));
  // Truncation comes before the zero test, so 0.4 in an integer entry counts as 0 and is refused
  // unless allowZero is set.
  if (ok && e.integerEntry) v = trunc(v);
  if (ok && v == 0 && !e.allowZero) ok = 0;
  if (ok && v < 0 && !e.allowNegative) ok = 0;
  // The limits are compared with the typed number before any scaling, so minValue and maxValue are
  // in the units shown, not in those of the record.
  bool range = ok && ((e.checkMax && v > e.maxValue) || (e.checkMin && v < e.minValue));
  if (range && selectOnRange) SelectDialogItemText(dialog, item, 0, 32767);
  if (!ok || range) {
    prefsBeep();
    return 0;
  }
  *out = v;
  return 1;
}

}  // namespace

// Zeroing leaves every flag off and no parser or formatter set. The scale must then become 1,
// because loading divides by it.
void initFieldEntries(PrefsFieldEntry *entries, long n) {
  for (long i = 0; i < n; i++) {
    memset(&entries[i], 0, sizeof entries[i]);
    entries[i].scale = 1.0;
  }
}

// Only the counts are reset. Old item numbers and pointers stay in the arrays but are out of
// reach, since the loops here stop at the counts; the line and frame procs keep their values.
void clearFieldTable(PrefsFieldTable *table) {
  table->lineItemCount = table->frameItemCount = table->checkCount = 0;
  table->radioGroupCount = table->longCount = table->realCount = 0;
}

// Frees nothing and hands back the same pointer, so the table still belongs to the caller.
PrefsFieldTable *disposeFieldTable(PrefsFieldTable *table) { return table; }

void loadFieldTable(DialogPtr dialog, PrefsFieldTable *table, Boolean metric) {
  Str255 text;
  for (int32_t i = 0; i < table->longCount; i++) {
    const PrefsFieldEntry &e = table->longEntries[i];
    double shown = *table->longPtrs[i] / effectiveScale(e, metric);
    if (e.formatter) e.formatter(shown, text);
    else {
      char c[32];
      // Without a formatter the fraction is cut off, not rounded: 9.84 is shown as 9.
      snprintf(c, sizeof c, "%ld", static_cast<long>(shown));
      cStrToPStr(c, text);
    }
    SetDialogItemText(dialog, table->longItems[i], text);
  }
  for (int32_t i = 0; i < table->realCount; i++) {
    const PrefsFieldEntry &e = table->realEntries[i];
    double shown = *table->realPtrs[i] / effectiveScale(e, metric);
    if (e.formatter) e.formatter(shown, text);
    else realToFormatText(shown, text, 0);
    SetDialogItemText(dialog, table->realItems[i], text);
  }
  for (int32_t g = 0; g < table->radioGroupCount; g++) {
    const PrefsRadioGroup &grp = table->groups[g];
    // If no button carries the stored value, all of them are turned off.
    for (int32_t b = 0; b < grp.buttonCount; b++)
      SetDialogItemValue(dialog, grp.buttonItems[b], grp.buttonValues[b] == *grp.valuePtr);
  }
  for (int32_t i = 0; i < table->checkCount; i++)
    SetDialogItemValue(dialog, table->checkItems[i], *table->checkPtrs[i]);
}

// Works in two passes so that a refused entry leaves the record untouched: all numbers are first
// read into longWork and realWork, and only when each has passed is anything written. Radio groups
// and check boxes cannot be refused, so they are handled in the second pass. The flag is raised on
// a real change but never cleared here, so several pages can share it; it may be null.
int storeFieldTable(DialogPtr dialog, PrefsFieldTable *table, Boolean metric,
                    uint8_t *changedFlag) {
  for (int32_t i = 0; i < table->longCount; i++) {
    const PrefsFieldEntry &e = table->longEntries[i];
    double v;
    if (!readEntry(dialog, table->longItems[i], e, true, &v)) return 0;
    // Rounding follows the conversion: 3 inches at scale 1 become 7.62 and are stored as 8.
    double scaled = v * effectiveScale(e, metric);
    /* Rounded half away from zero. */
    table->longWork[i] = fabs(scaled) < 0.0001 ? 0.0 : trunc(scaled + (scaled < 0 ? -0.5 : 0.5));
  }
  for (int32_t i = 0; i < table->realCount; i++) {
    const PrefsFieldEntry &e = table->realEntries[i];
    double v;
    if (!readEntry(dialog, table->realItems[i], e, false, &v)) return 0;
    table->realWork[i] = v * effectiveScale(e, metric);
  }
  bool changed = false;
  for (int32_t i = 0; i < table->longCount; i++) {
    int32_t w = static_cast<int32_t>(table->longWork[i]);
    if (*table->longPtrs[i] != w) {
      *table->longPtrs[i] = w;
      changed = true;
    }
  }
  for (int32_t i = 0; i < table->realCount; i++) {
    // The comparison is exact, so even a difference in the last bits counts as a change.
    if (*table->realPtrs[i] != table->realWork[i]) {
      *table->realPtrs[i] = table->realWork[i];
      changed = true;
    }
  }
  for (int32_t g = 0; g < table->radioGroupCount; g++) {
    const PrefsRadioGroup &grp = table->groups[g];
    for (int32_t b = 0; b < grp.buttonCount; b++) {
      // The first button that is on decides the value. With none on, the record keeps what it had.
      if (!GetDialogItemValue(dialog, grp.buttonItems[b])) continue;
      if (*grp.valuePtr != grp.buttonValues[b]) {
        *grp.valuePtr = grp.buttonValues[b];
        changed = true;
      }
      break;
    }
  }
  for (int32_t i = 0; i < table->checkCount; i++) {
    uint8_t on = GetDialogItemValue(dialog, table->checkItems[i]) ? 1 : 0;
    if (*table->checkPtrs[i] != on) {
      *table->checkPtrs[i] = on;
      changed = true;
    }
  }
  if (changed && changedFlag) *changedFlag = 1;
  return 1;
}

// Call this after the table's items and procs are filled in; a null proc leaves its items as they
// are.
void installItemFrames(DialogPtr dialog, PrefsFieldTable *table) {
  if (table->lineItemProc)
    for (int32_t i = 0; i < table->lineItemCount; i++)
      SetDialogItemProc(dialog, table->lineItems[i], table->lineItemProc);
  if (table->frameItemProc == drawItemFrame) {
    /* A frame around a group must not take the clicks meant for the items inside it (the
       topmost item under the mouse takes them): the shared group frames draw the same outline
       and take none. */
    frameUserItems(dialog, table->frameItems, static_cast<short>(table->frameItemCount));
  } else if (table->frameItemProc) {
    for (int32_t i = 0; i < table->frameItemCount; i++)
      SetDialogItemProc(dialog, table->frameItems[i], table->frameItemProc);
  }
}

void drawItemLine(DialogPtr dialog, short item) {
  short kind;
  Rect box;
  GetDialogItem(dialog, item, &kind, nullptr, &box);
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  // The pen hangs below and to the right of its position, so the -1 keeps the line inside the
  // item's box.
  MoveTo(box.left, static_cast<short>(box.bottom - 1));
  LineTo(static_cast<short>(box.right - 1), static_cast<short>(box.bottom - 1));
  SetPort(saved);
}

void drawItemFrame(DialogPtr dialog, short item) {
  short kind;
  Rect box;
  GetDialogItem(dialog, item, &kind, nullptr, &box);
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  FrameRect(&box);
  SetPort(saved);
}

void drawRadioItem(DialogPtr dialog, short item) {
  short kind;
  Rect box;
  GetDialogItem(dialog, item, &kind, nullptr, &box);
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  ForeColor(blackColor);
  BackColor(whiteColor);
  EraseRect(&box);
  // The circle is 12 pixels wide and centred on the box's height. For a box from 10 to 26, mid is
  // 18, the circle runs from 12 to 24 and the dot from 15 to 21.
  const short mid = static_cast<short>((box.top + box.bottom) / 2);
  Rect circle = {static_cast<short>(mid - 6), static_cast<short>(box.left + 2),
                 static_cast<short>(mid + 6), static_cast<short>(box.left + 14)};
  PenNormal();
  FrameOval(&circle);
  if (GetDialogItemValue(dialog, item)) {
    Rect dot = {static_cast<short>(circle.top + 3), static_cast<short>(circle.left + 3),
                static_cast<short>(circle.bottom - 3), static_cast<short>(circle.right - 3)};
    PaintOval(&dot);
  }
  Str255 title;
  GetDialogItemText(dialog, item, title);
  MoveTo(static_cast<short>(box.left + 18), static_cast<short>(mid + 4));
  DrawString(title);
  SetPort(saved);
}

// Number of the text item that decides whether drawDimmedItem dims. It is one global for all
// dialogs, so a page has to set it before its dimmed items are drawn.
short gDimTextItem = 0;

// Greys out what is already drawn in the item's box while the text item is empty, so it has to run
// after the item itself is drawn. It paints in the current port and does not switch to the
// dialog's.
void drawDimmedItem(DialogPtr dialog, short item) {
  Str255 text;
  GetDialogItemText(dialog, gDimTextItem, text);
  if (text[0] != 0) return;
  short kind;
  Rect box;
  GetDialogItem(dialog, item, &kind, nullptr, &box);
  Pattern grey;
  GetQDGlobalsGray(&grey);
  PenPat(&grey);
  // patBic clears the pixels under the black dots of the grey pattern and leaves the others, which
  // thins the item out. PenNormal afterwards keeps this mode from affecting later drawing.
  PenMode(patBic);
  PaintRect(&box);
  PenNormal();
}

namespace {

// Answers 0 for an empty name and also for a name GetFNum does not know.
short fontOfName(MenuHandle menu, short entry) {
  Str255 name;
  GetMenuItemText(menu, entry, name);
  short num = 0;
  if (name[0]) GetFNum(name, &num);
  return num;
}

}  // namespace

// The result counts from 0 while menu items count from 1, so a match on the third item gives 2; -1
// means no menu or no match.
short findFontMenuItem(MenuHandle menu, short fontNumber) {
  if (!menu) return -1;
  const short n = CountMItems(menu);
  for (short i = 1; i <= n; i++)
    if (fontOfName(menu, i) == fontNumber) return static_cast<short>(i - 1);
  return -1;
}

// A font missing from the menu gives -1, which is raised to 0, so the popup then shows its first
// entry.
void selectFontPopup(DialogPtr dialog, short item, short fontNumber) {
  MenuHandle menu = GetDialogItemPopupMenu(dialog, item);
  if (!menu) return;
  short index = findFontMenuItem(menu, fontNumber);
  const short last = static_cast<short>(CountMItems(menu) - 1);
  if (index > last) index = last;
  if (index < 0) index = 0;
  SetDialogItemValue(dialog, item, static_cast<short>(index + 1));
}

// Appends to whatever the popup already holds, so filling the same menu twice would list the fonts
// twice.
void fillFontPopup(DialogPtr dialog, short item, short fontNumber) {
  MenuHandle menu = GetDialogItemPopupMenu(dialog, item);
  if (!menu) return;
  /* The names come from the shared font menu; an entry it adds for a font no name reaches
     stands for no font here and is left out. */
  if (MenuHandle fonts = newFontMenu(fontNumber)) {
    const unsigned char aPlaceholder[] = {1, 'a'};
    const short n = CountMItems(fonts);
    for (short i = 1; i <= n; i++) {
      if (fontOfName(fonts, i) == 0) continue;
      Str255 name;
      GetMenuItemText(fonts, i, name);
      // AppendMenu treats characters such as "(", ";" and "/" as commands. Adding a plain "a" and
      // then setting the text keeps a font name with such characters literal.
      AppendMenu(menu, aPlaceholder);
      SetMenuItemText(menu, CountMItems(menu), name);
    }
    DisposeMenu(fonts);
  }
  // The maximum is set before the selection, since a control's value is held within its range.
  SetDialogItemMaximum(dialog, item, CountMItems(menu));
  selectFontPopup(dialog, item, fontNumber);
}

// Goes by the chosen entry's name, not its position, so the order of the menu does not matter. The
// result is -1 only when the item has no popup menu.
short getFontPopup(DialogPtr dialog, short item) {
  MenuHandle menu = GetDialogItemPopupMenu(dialog, item);
  if (!menu) return -1;
  return fontOfName(menu, GetDialogItemValue(dialog, item));
}

// Only marks the whole port as needing redraw; the drawing itself comes with the next update
// event.
void invalWindowPort(WindowPtr window) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  Rect r;
  GetWindowPortBounds(window, &r);
  InvalWindowRect(window, &r);
  SetPort(saved);
}
