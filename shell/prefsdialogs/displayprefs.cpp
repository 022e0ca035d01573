/*
 * displayprefs.cpp: the display preferences dialog (see displayprefs.h).
 */
#include "shell/prefsdialogs/displayprefs.h"

#include <stdlib.h>

#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/newdocprefs.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "shell/prefsfile/prefsrec.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/colors.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/popupitems.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"

namespace {

// Runs the display preferences dialog: the settings record is copied into the items, edited there,
// and written back only when OK passes its checks. setupDisplayPrefs fills the items,
// displayPrefsItems handles the clicks and applyDisplayPrefs validates and stores. The fonts and
// colours chosen live in gaFontPopups and gaColor, not in dialog text, so those tables must stay
// valid from setup until disposeDisplayPrefs, which runs on each way out, a failed setup included.
PopupItemRec gaFontPopups[3];
MenuHandle gPieceMenu = nullptr, gBackMenu = nullptr;

/* Pop-up 1 is the piece colour (item 14), 2 the background (item 15). */
struct ColorChoice {
  // The menu entry, two above the index in the record: entry 1 stands for index -1 (none), entry 2
  // for 0 and entry 10 for 8.
  short choice;
  RGBColor colour;
};
ColorChoice gaColor[2];

/* The check box of each display option, in record order. */
const short kViewFlagItems[13] = {17, 19, 18, 20, 22, 23, 24, 25, 26, 27, 29, 21, 28};

const RGBColor kWhite = {65535, 65535, 65535};

MenuHandle loadColorMenu(DialogPtr dialog, short menuId, short item) {
  MenuHandle menu = GetMenu(menuId);
  if (!menu) return nullptr;
  // hierMenu puts the menu in the menu list without giving it a title in the bar.
  InsertMenu(menu, hierMenu);
  // The control's maximum has to match the entry count, or the last entries could not be its
  // value.
  SetDialogItemMaximum(dialog, item, CountMItems(menu));
  return menu;
}

void dropMenu(MenuHandle *menu) {
  if (!*menu) return;
  // Out of the menu list first, then freed; the other order would leave the list holding a dead
  // handle.
  DeleteMenu(GetMenuID(*menu));
  DisposeMenu(*menu);
  *menu = nullptr;
}

/* The font a string of list 1010 names by number, else font 3. */
short defaultFont(short entry) {
  Str255 text;
  GetIndString(text, kFontDefaultsList, entry);
  if (!isIntegerText(text, 0)) return 3;
  char z[256];
  CopyPascalStringToC(text, z);
  long n = strtol(z, nullptr, 10);
  // The number must fit a positive short: 0, negative numbers and 32768 or more all fall back to
  // font 3.
  return n > 0 && n < 32768 ? (short)n : 3;
}

// An index outside the standard table, the one for the user's own colour included, gives back the
// caller's colour.
RGBColor colorOfIndex(int32_t index, RGBColor own) {
  return index >= 0 && index < kStdColors ? gColorTable[index] : own;
}

}  // namespace

void doDisplayPrefsDialog(void) {
  runModalDialog(kDisplayPrefsDialogId, displayPrefsItems);
}

Boolean displayPrefsFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  return prefsPopupFilter(dialog, event, itemHit);
}

void displayColorChoice(short which, short *choice, RGBColor *colour) {
  *choice = gaColor[which - 1].choice;
  *colour = gaColor[which - 1].colour;
}

void setDisplayColorChoice(DialogPtr dialog, short which, short choice, RGBColor colour) {
  // which is not checked and must be 1 or 2; it picks the slot here and the dialog item below, 13
  // + 1 = 14 or 13 + 2 = 15.
  gaColor[which - 1].choice = choice;
  gaColor[which - 1].colour = colour;
  makeColorPopup(dialog, which, (short)(13 + which), choice, colour, 0, nullptr);
}

int setupDisplayPrefs(DialogPtr dialog) {
  const PrefsRec *r = *prefsH();
  // Choice 1 is only a placeholder; the real entry can be looked up once both font menus are known
  // to exist.
  gaFontPopups[0] = PopupItemRec{7, kFontMenuId, newFontMenu((short)r->labelFont), 1};
  gaFontPopups[1] = PopupItemRec{8, kFontMenuId, newFontMenu((short)r->screenFont), 1};
  gaFontPopups[2] = PopupItemRec{0, 0, nullptr, 0};
  gPieceMenu = loadColorMenu(dialog, kPieceColorMenuId, 14);
  gBackMenu = loadColorMenu(dialog, kBackColorMenuId, 15);
  if (!gaFontPopups[0].menu || !gaFontPopups[1].menu || !gPieceMenu || !gBackMenu) {
    // This path never reaches setupPopupItems, yet disposeDisplayPrefs still runs, so the table is
    // made current here.
    gCurPopupTable = gaFontPopups;
    return 0;
  }
  gaFontPopups[0].choice = fontMenuEntryOf(gaFontPopups[0].menu, (short)r->labelFont);
  gaFontPopups[1].choice = fontMenuEntryOf(gaFontPopups[1].menu, (short)r->screenFont);
  setupPopupItems(dialog, gaFontPopups);
  setItemLong(dialog, 9, r->labelSizeSmall);
  setItemLong(dialog, 10, r->labelSizeLarge);
  SelectDialogItemText(dialog, 9, 0, 32767);
  Str255 none;
  GetIndString(none, kMenuTextList, kNoPieceColorText);
  gaColor[0] = ColorChoice{(short)(r->patColorIndex + 2), r->patColor};
  makeColorPopup(dialog, 1, 14, gaColor[0].choice, r->patColor, 1, none);
  GetIndString(none, kMenuTextList, kNoBackColorText);
  gaColor[1] = ColorChoice{(short)(r->backColorIndex + 2), r->backColor};
  makeColorPopup(dialog, 2, 15, gaColor[1].choice, r->backColor, 1, none);
  for (int i = 0; i < 13; i++) setCtlItemValue(dialog, kViewFlagItems[i], r->viewFlags[i] ? 1 : 0);
  bool metric = gDefUnits == kUnitsMetric;
  // The page is stored in centimetres: 254 shows as 100 in inches. applyDisplayPrefs multiplies by
  // 2.54 to undo this.
  double f = metric ? 1.0 : 1.0 / 2.54;
  setItemReal(dialog, 32, realToText52, r->pageDim1 * f);
  setItemReal(dialog, 33, realToText52, r->pageDim2 * f);
  setItemIndString(dialog, 34, kPromptStrList, metric ? 2 : 4);
  setItemIndString(dialog, 35, kPromptStrList, metric ? 2 : 4);
  return 1;
}

void disposeDisplayPrefs(void) {
  // The pop-ups go while gCurPopupTable still points at their table; only then is the pointer
  // cleared.
  disposePopupItems();
  gCurPopupTable = nullptr;
  dropMenu(&gPieceMenu);
  dropMenu(&gBackMenu);
}

void displayPrefsItems(DialogPtr dialog) {
  if (setupDisplayPrefs(dialog)) {
    showDialogWindow(dialog);
    outlineDefaultButton(dialog);
    for (;;) {
      short item = 0;
      ModalDialog(displayPrefsFilter, &item);
      if (item == 1) {
        if (applyDisplayPrefs(dialog)) break;
      } else if (item == 2 || item == 0) {
        // Item 0 is the value preset before ModalDialog, so a call that reports no item ends the
        // dialog as item 2 does.
        gPrefsChanged = 0;
        break;
      } else if (item == 11) {
        resetDisplayFonts(dialog);
      } else if (item == 14 || item == 15) {
        // Item 14 uses slot 0 and item 15 slot 1. The click writes straight into the slot, which
        // applyDisplayPrefs reads later.
        ColorChoice &c = gaColor[item - 14];
        colorPopupClick(dialog, (short)(item - 13), item, kOwnColorEntry, &c.choice, &c.colour);
      }
      /* Check boxes 17 to 29 are turned over by the dialog manager. */
    }
  }
  disposeDisplayPrefs();
}

// Changes only the dialog; the record keeps its fonts and sizes until OK.
void resetDisplayFonts(DialogPtr dialog) {
  gaFontPopups[0].choice = fontMenuEntryOf(gaFontPopups[0].menu, defaultFont(1));
  gaFontPopups[1].choice = fontMenuEntryOf(gaFontPopups[1].menu, defaultFont(2));
  setItemLong(dialog, 9, 10);
  setItemLong(dialog, 10, 12);
  redrawPopupItem(dialog, 7);
  redrawPopupItem(dialog, 8);
}

int applyDisplayPrefs(DialogPtr dialog) {
  // Everything typed is read and checked before the record is touched, so a refusal leaves no
  // half-stored settings.
  double small = 0, large = 0, dim1 = 0, dim2 = 0;
  Str255 text;
  getItemText(dialog, 9, text);
  if (!isRealText(text)) {
    prefsBeep();
    return 0;
  }
  textToReal(text, &small);
  getItemText(dialog, 10, text);
  if (!isRealText(text)) {
    prefsBeep();
    return 0;
  }
  textToReal(text, &large);
  int32_t sizeSmall = roundedTextSize(small), sizeLarge = roundedTextSize(large);
  // A rounded size of 0 marks a number that cannot be used as a text size.
  if (!sizeSmall || !sizeLarge) {
    prefsBeep();
    return 0;
  }
  if (!getItemReal(dialog, 32, nullptr, 0, 0, &dim1) || !getItemReal(dialog, 33, nullptr, 0, 0, &dim2)) {
    beepWithMessage(kMsgNotPositive);
    return 0;
  }
  short labelFont = fontOfMenuEntry(gaFontPopups[0].menu, gaFontPopups[0].choice);
  short screenFont = fontOfMenuEntry(gaFontPopups[1].menu, gaFontPopups[1].choice);
  int32_t patIndex = gaColor[0].choice - 2, backIndex = gaColor[1].choice - 2;
  uint8_t patOn = patIndex < 0 ? 0 : 1;
  // A white colour of the user's own (index 8) counts as no background, though its index and
  // colour are still stored.
  uint8_t backOn = backIndex < 0 || (backIndex == 8 && equalRGB(gaColor[1].colour, kWhite)) ? 0 : 1;

  PrefsRec *r = *prefsH();
  // Choosing none for pieces keeps the stored colour for later, while none for the background
  // resets it to white.
  RGBColor patColor = patIndex < 0 ? r->patColor : colorOfIndex(patIndex, gaColor[0].colour);
  RGBColor backColor = backIndex < 0 ? kWhite : colorOfIndex(backIndex, gaColor[1].colour);
  bool same = sizeSmall == r->labelSizeSmall && sizeLarge == r->labelSizeLarge &&
              labelFont == r->labelFont && screenFont == r->screenFont && patOn == r->patColorOn &&
              patIndex == r->patColorIndex && backIndex == r->backColorIndex &&
              equalRGB(patColor, r->patColor) && equalRGB(backColor, r->backColor);
  if (!same) {
    // Has to be compared before patColorOn is overwritten below, or the change could no longer be
    // seen.
    if (patOn != r->patColorOn) gPrefsRedraw = 1;
    r->labelSizeSmall = sizeSmall;
    r->labelSizeLarge = sizeLarge;
    r->labelFont = labelFont;
    r->screenFont = screenFont;
    r->patColorOn = patOn;
    r->backColorOn = backOn;
    r->backColorIndex = backIndex;
    r->patColorIndex = patIndex;
    r->backColor = backColor;
    r->patColor = patColor;
  }
  for (int i = 0; i < 13; i++) r->viewFlags[i] = isCtlItemOn(dialog, kViewFlagItems[i]) ? 1 : 0;
  double f = gDefUnits == kUnitsMetric ? 1.0 : 2.54;
  r->pageDim1 = dim1 * f;
  r->pageDim2 = dim2 * f;
  gPrefsChanged = 1;
  return 1;
}
