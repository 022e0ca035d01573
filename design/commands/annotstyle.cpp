/*
 * annotstyle.cpp: dialog 416 and the text style command (see annotstyle.h).
 */
#include "design/commands/annotstyle.h"

#include <math.h>

#include "design/commands/annottext.h"
#include "design/tools/selection.h"
#include "output/draw/outputcmds.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/popupitems.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"

// Takes a text style from a modal dialog and gives it to the selected annotations. The dialog is
// filled from the first selected visible annotation, and on OK the reader checks the items and
// stores them in the globals below. These globals are the only link to applyAnnotStyleToSel, which
// annotStyleCmd calls just when the result says that OK was accepted with an annotation at hand.
int16_t gAnnotStyleFont = 0;
int32_t gAnnotStyleSize = 12;
uint8_t gAnnotStyleFace = 0;
double gAnnotStyleHScale = 1.0;
double gAnnotStyleVScale = 1.0;
double gAnnotStyleCos = 1.0;
double gAnnotStyleSin = 0.0;
// 1 is the positive direction, 2 the negative. The last choice stays for the next dialog opened
// without a selected annotation.
int32_t gAnnotStyleDir = 1;
// 0 after Cancel, 1 after OK with an annotation selected, 2 after OK without one.
int32_t gAnnotStyleResult = 0;

namespace {

/* The families the text manager draws, by the names it takes for them. */
const char *const kAnnotFontNames[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};

const short kFaceItems = kAsLastFace - kAsFirstFace + 1;  /* bits 1, 2, 4, 8, 16 */

// The second entry, with item 0, ends the list.
PopupItemRec gaStylePopup[2];

int16_t fontOfEntry(MenuHandle menu, short entry) {
  Str255 name;
  GetMenuItemText(menu, entry, name);
  short num = 0;
  GetFNum(name, &num);
  return num;
}

void refuse(void) { SysBeep(10); }

/* The item's number, or 0 after the beep. */
int readNumber(DialogPtr dialog, short item, double *v) {
  Str255 t;
  getItemText(dialog, item, t);
  if (!isRealText(t)) {
    refuse();
    // The whole text is selected so that typing replaces the refused entry.
    SelectDialogItemText(dialog, item, 0, 32767);
    return 0;
  }
  textToReal(t, v);
  return 1;
}

void setDirection(DialogPtr dialog, int32_t dir) {
  setCtlItemValue(dialog, kAsDirPositive, dir == 1 ? 1 : 0);
  setCtlItemValue(dialog, kAsDirNegative, dir == 1 ? 0 : 1);
}

}  // namespace

MenuHandle newAnnotFontMenu(void) {
  const unsigned char aEmpty[] = {0};
  MenuHandle menu = NewMenu(kAnnotFontMenuId, aEmpty);
  if (!menu) return nullptr;
  const unsigned char aPlaceholder[] = {1, 'a'};
  for (const char *z : kAnnotFontNames) {
    Str255 name;
    CopyCStringToPascal(z, name);
    // AppendMenu gives some characters a special meaning, so a plain placeholder is added first
    // and the real name set afterwards, which takes it literally.
    AppendMenu(menu, aPlaceholder);
    SetMenuItemText(menu, CountMItems(menu), name);
  }
  return menu;
}

short annotFontMenuEntry(MenuHandle menu, int16_t font) {
  for (short i = 1; i <= CountMItems(menu); i++)
    if (fontOfEntry(menu, i) == font) return i;
  // A font the menu doesn't offer shows as the first entry, and OK then stores that one.
  return 1;
}

void showStyleDialog(DialogPtr dialog) {
  GrafPtr port = nullptr;
  GetPort(&port);
  showDialogWindow(dialog);
  if (port) SetPort(port);
}

Boolean annotStyleFilter(DialogPtr dialog, EventRecord *event, short *item) {
  if (event->what == mouseDown && popupItemClick(dialog, event, item)) return 1;
  return dialogKeyFilter(dialog, event, item);
}

// All numbers are read and checked before the first global is written, so a refused entry leaves
// the previous style whole.
int readAnnotStyleDialog(DialogPtr dialog, StringPtr fontName) {
  double size = 0, h = 0, v = 0, angle = 0;
  if (!readNumber(dialog, kAsSize, &size)) return 0;
  /* The size is stored in 16 bits and must draw something. */
  if (!(size >= 1 && size < 32768)) {
    refuse();
    SelectDialogItemText(dialog, kAsSize, 0, 32767);
    return 0;
  }
  if (!readNumber(dialog, kAsHScale, &h) || !readNumber(dialog, kAsVScale, &v)) return 0;
  if (!readNumber(dialog, kAsAngle, &angle)) return 0;
  gAnnotStyleDir = isCtlItemOn(dialog, kAsDirPositive) ? 1 : 2;
  // The fraction is cut off: 12.9 becomes 12.
  gAnnotStyleSize = (int32_t)size;
  // Percent to factor, without the sign: 150 and -150 both give 1.5.
  gAnnotStyleHScale = fabs(h / 100.0);
  gAnnotStyleVScale = fabs(v / 100.0);
  gAnnotStyleCos = cos(angle * M_PI / 180.0);
  gAnnotStyleSin = sin(angle * M_PI / 180.0);
  // Turning the other way changes only the sine: 30 degrees in direction 2 has cosine 0.866 and
  // sine -0.5.
  if (gAnnotStyleDir == 2) gAnnotStyleSin = -gAnnotStyleSin;
  const PopupItemRec &font = gaStylePopup[0];
  GetMenuItemText(font.menu, font.choice, fontName);
  short num = 0;
  GetFNum(fontName, &num);
  gAnnotStyleFont = num;
  uint8_t face = 0;
  // Box k stands for bit k, so the first and third boxes switched on give 1 + 4 = 5.
  for (short k = 0; k < kFaceItems; k++)
    if (isCtlItemOn(dialog, (short)(kAsFirstFace + k))) face = (uint8_t)(face | (1 << k));
  gAnnotStyleFace = face;
  return 1;
}

void annotStyleDialog(DialogPtr dialog) {
  AnnotRec *a = (AnnotRec *)getFirstSelVisObj(kKindAnnot);
  const AnnotTextStyle style = a ? a->style : newAnnotTextStyle();
  gAnnotStyleResult = 0;
  MenuHandle menu = newAnnotFontMenu();
  if (!menu) return;
  gaStylePopup[0] = PopupItemRec{kAsFont, kAnnotFontMenuId, menu, annotFontMenuEntry(menu, style.font)};
  gaStylePopup[1] = PopupItemRec{0, 0, nullptr, 0};
  setupPopupItems(dialog, gaStylePopup);
  setItemLong(dialog, kAsSize, style.size);
  SelectDialogItemText(dialog, kAsSize, 0, 32767);
  for (short k = 0; k < kFaceItems; k++)
    setCtlItemValue(dialog, (short)(kAsFirstFace + k), (style.face >> k) & 1);
  // The hidden boxes keep the values just set and are still read on OK, so these two bits of the
  // style survive the dialog.
  HideDialogItem(dialog, kAsFirstFace + 3);
  HideDialogItem(dialog, kAsLastFace);
  double h = 100, v = 100, angle = 0;
  if (a) {
    h = a->hScale * 100;
    v = a->vScale * 100;
    // Rounding can push a stored cosine slightly past 1, where acos would give NaN.
    const double c = a->rotCos > 1 ? 1 : a->rotCos < -1 ? -1 : a->rotCos;
    const double s = a->rotSin > 1 ? 1 : a->rotSin < -1 ? -1 : a->rotSin;
    // acos answers 0 to 180 degrees only, so the sign of the sine picks the direction: cosine 0.5
    // with sine -0.866 shows as 60 in direction 2, which the reader turns back into the same pair.
    angle = acos(c) * 180.0 / M_PI;
    gAnnotStyleDir = asin(s) > 0 ? 1 : 2;
  }
  setItemReal(dialog, kAsHScale, realToText1, h);
  setItemReal(dialog, kAsVScale, realToText1, v);
  setItemReal(dialog, kAsAngle, realToText1, angle);
  setDirection(dialog, gAnnotStyleDir);
  showStyleDialog(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(annotStyleFilter, &item);
    if (item == kAsOK) {
      Str255 name;
      // A refused entry keeps the loop going with the dialog open.
      if (readAnnotStyleDialog(dialog, name)) {
        gAnnotStyleResult = a ? 1 : 2;
        break;
      }
    } else if (item == kAsCancel) {
      gAnnotStyleResult = 0;
      break;
    } else if (item == kAsDirPositive || item == kAsDirNegative) {
      setDirection(dialog, item == kAsDirPositive ? 1 : 2);
    }
    /* The face boxes: the dialog manager switches a clicked box itself. */
  }
  disposePopupItems();
}

void applyAnnotStyleToSel(void) {
  if (!gCurPatDoc) return;
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  drawPatDoc();
  deselectAllConstrLines(gCurPatDoc, 1);
  deselectAllPats(gCurPatDoc, 1);
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next) {
    if (!isAnnotSelected(a, 1)) continue;
    // Invalidated here for the old bounds and again after the change for the new ones, which may
    // be larger or smaller.
    invalAnnot(a);
    selectAnnot(a, 1);
    a->style.font = gAnnotStyleFont;
    // Fits in 16 bits because the reader refuses sizes of 32768 and above.
    a->style.size = (int16_t)gAnnotStyleSize;
    a->style.face = gAnnotStyleFace;
    a->hScale = gAnnotStyleHScale;
    a->vScale = gAnnotStyleVScale;
    setAnnotBounds(a, 0);
    // The angle replaces the annotation's old one; it isn't added to it.
    rotateAnnot(a, gAnnotStyleCos, gAnnotStyleSin, 0);
    invalAnnot(a);
    gEraseOnUpdate = 1;
  }
}

long annotStyleCmd(void) {
  if (!gCurPatDoc) return 0;
  runModalDialog(kAnnotStyleDialogId, annotStyleDialog);
  if (gAnnotStyleResult != 1) return 0;
  applyAnnotStyleToSel();
  return 1;
}

int32_t annotStyleCallback(CmdArgsRec) { return (int32_t)annotStyleCmd(); }
