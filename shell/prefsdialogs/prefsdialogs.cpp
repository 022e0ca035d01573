/*
 * prefsdialogs.cpp: the dispatcher of the preference dialogs, the undo-depth and server
 * dialogs, the default size lists and the pieces the dialogs share (see prefsdialogs.h).
 */
#include "shell/prefsdialogs/prefsdialogs.h"

#include "storage/database/dblogin.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "patmodel/garment.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "shell/prefsdialogs/displayprefs.h"
#include "shell/prefsdialogs/exchangeprefs.h"
#include "shell/prefsdialogs/generalprefs.h"
#include "shell/prefsdialogs/outputprefs.h"
#include "shell/prefsfile/prefsrec.h"
#include "shell/prefsfile/prefsstore.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/popupitems.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"

uint8_t gPrefsChanged = 0;
uint8_t gPrefsRedraw = 0;

namespace {

int noUndoHistory(void) { return 1; }
long noGarmentSizesDialog(int32_t) { return 0; }
void noDigitizerSettings(void) { prefsBeep(); }

}  // namespace

int (*gConfirmClearUndoHook)(void) = noUndoHistory;
long (*gEditGarmentSizesHook)(int32_t mode) = noGarmentSizesDialog;
void (*gDigitizerSettingsHook)(void) = noDigitizerSettings;

/* ---- Shared ---- */

void prefsBeep(void) { SysBeep(kPrefsBeepTicks); }

int32_t roundedTextSize(double v) {
  /* The range is checked before rounding, so that no huge value is converted. */
  if (!(v >= 5.5 && v < 128.5)) return 0;
  return roundHalfAway(v);
}

namespace {

/* The names the text manager takes for its fonts, one per font number, in menu order. */
const char *const kFontMenuNames[] = {"Courier", "Geneva", "Helvetica", "Monaco", "New York", "Times"};

/* The font number of each entry of the font menus made (two at most are open at a time). */
struct FontMenuNumbers {
  MenuHandle menu;
  short count;
  short num[kMaxFontMenuEntries];
};
FontMenuNumbers gaFontMenu[4];
int gNextFontMenu = 0;

FontMenuNumbers *numbersOf(MenuHandle menu) {
  for (FontMenuNumbers &f : gaFontMenu)
    if (f.menu == menu && menu) return &f;
  return nullptr;
}

}  // namespace

MenuHandle newFontMenu(short current) {
  const unsigned char aEmpty[] = {0};
  MenuHandle menu = NewMenu(kFontMenuId, aEmpty);
  if (!menu) return nullptr;
  FontMenuNumbers &f = gaFontMenu[gNextFontMenu];
  gNextFontMenu = (gNextFontMenu + 1) % 4;
  f = FontMenuNumbers{menu, 0, {}};
  const unsigned char aPlaceholder[] = {1, 'a'};
  bool haveCurrent = false;
  for (const char *z : kFontMenuNames) {
    Str255 name;
    CopyCStringToPascal(z, name);
    short num = 0;
    GetFNum(name, &num);
    if (num == 0) continue;  /* a name the text manager does not know */
    AppendMenu(menu, aPlaceholder);
    SetMenuItemText(menu, CountMItems(menu), name);
    f.num[f.count++] = num;
    haveCurrent = haveCurrent || num == current;
  }
  /* A font the names do not reach (the application font of a fresh start, a number from an
     older file) is offered under the name of the face it is drawn with, so that confirming the
     dialog does not change it behind the user's back. */
  if (!haveCurrent) {
    Str255 name;
    GetFontName(current, name);
    char z[300];
    char face[256];
    CopyPascalStringToC(name, face);
    snprintf(z, sizeof z, "%s (%d)", face, (int)current);
    CopyCStringToPascal(z, name);
    AppendMenu(menu, aPlaceholder);
    SetMenuItemText(menu, CountMItems(menu), name);
    f.num[f.count++] = current;
  }
  return menu;
}

short fontOfMenuEntry(MenuHandle menu, short entry) {
  FontMenuNumbers *f = numbersOf(menu);
  if (!f || entry < 1 || entry > f->count) return 0;
  return f->num[entry - 1];
}

short fontMenuEntryOf(MenuHandle menu, short font) {
  FontMenuNumbers *f = numbersOf(menu);
  for (short i = 0; f && i < f->count; i++)
    if (f->num[i] == font) return (short)(i + 1);
  return 1;
}

namespace {

/* The frames of the dialog being run: the dialog manager gives a click to the last item under
   it, so a frame around a group would take the clicks meant for the items inside. Its box is
   emptied and the rectangle kept here for drawing. */
struct GroupFrame {
  DialogPtr dialog;
  short item;
  Rect box;
};
GroupFrame gaGroupFrame[kMaxGroupFrames];

void drawGroupFrame(DialogPtr dialog, short item) {
  for (const GroupFrame &f : gaGroupFrame) {
    if (f.dialog != dialog || f.item != item) continue;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(dialog);
    PenNormal();
    FrameRect(&f.box);
    SetPort(saved);
  }
}

}  // namespace

void frameUserItems(DialogPtr dialog, const short *items, short count) {
  for (short i = 0; i < count && i < kMaxGroupFrames; i++) {
    short kind;
    Handle h;
    Rect box;
    GetDialogItem(dialog, items[i], &kind, &h, &box);
    gaGroupFrame[i] = GroupFrame{dialog, items[i], box};
    Rect empty = {box.top, box.left, box.top, box.left};
    SetDialogItemBox(dialog, items[i], &empty);
    SetDialogItemProc(dialog, items[i], drawGroupFrame);
  }
  for (short i = count; i < kMaxGroupFrames; i++) gaGroupFrame[i] = GroupFrame{nullptr, 0, {0, 0, 0, 0}};
}

namespace {

/* A mouse-down on a pop-up control of the dialog (kind 7): its menu is shown over it and the
   entry chosen becomes its value. 1 when the click was on one (item in *item, 0 when nothing was
   chosen). */
int trackPopupControl(DialogPtr dialog, const EventRecord *event, short *item) {
  Point local = event->where;
  GlobalToLocalWindow(dialog, &local);
  for (short i = 1; i <= CountDITL(dialog); i++) {
    short kind;
    Handle h;
    Rect box;
    GetDialogItem(dialog, i, &kind, &h, &box);
    if ((kind & 0x7F) != popUpItem || !IsDialogItemVisible(dialog, i)) continue;
    if (local.v < box.top || local.v >= box.bottom || local.h < box.left || local.h >= box.right)
      continue;
    MenuHandle menu = GetDialogItemPopupMenu(dialog, i);
    if (!menu) return 0;
    Point topLeft = {box.top, box.left};
    LocalToGlobalWindow(dialog, &topLeft);
    long chosen = PopUpMenuSelect(menu, topLeft.v, topLeft.h, GetDialogItemValue(dialog, i));
    short entry = (short)(chosen & 0xFFFF);
    *item = 0;
    if (chosen != 0 && entry > 0) {
      SetDialogItemValue(dialog, i, entry);
      invalItem(dialog, i);
      *item = i;
    }
    return 1;
  }
  return 0;
}

}  // namespace

Boolean prefsPopupFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what == mouseDown) {
    if (popupItemClick(dialog, event, itemHit)) return 1;
    short item = 0;
    if (trackPopupControl(dialog, event, &item)) {
      if (item) {
        *itemHit = item;
        return 1;
      }
      event->what = nullEvent;  /* the menu closed without a choice: nothing happened */
      return 0;
    }
  }
  return dialogKeyFilter(dialog, event, itemHit);
}

/* ---- The dispatcher ---- */

void doPrefsDialog(short item) {
  setPrefsH(makePrefsRec());
  if (!gPrefsH) return;
  gPrefsChanged = 0;
  gPrefsRedraw = 0;
  switch (item) {
    case 1: doGeneralPrefsDialog(); break;
    case 2: doUndoDepthDialog(); break;
    case 3: doOutputPrefsDialog(); break;
    case 4: doServerDialog(); break;
    case 5: doExchangePrefsDialog(); break;
    case 6: gDigitizerSettingsHook(); break;
    case 7: editDefaultSizes(1); break;
    case 8: editDefaultSizes(2); break;
    case 9: doDisplayPrefsDialog(); break;
    default: break;
  }
  if (item == 9 && gPrefsChanged) invalAllPWindows(gPrefsRedraw);
  if (gPrefsChanged) {
    savePrefs();
    applyPrefsRec();
  }
  disposePrefsRec();
}

/* ---- Undo depth ---- */

void doUndoDepthDialog(void) { runModalDialog(kUndoDepthDialogId, undoDepthItems); }

void undoDepthItems(DialogPtr dialog) {
  setItemLong(dialog, 5, (long)(*prefsH())->undoDepth - 1);
  SelectDialogItemText(dialog, 5, 0, 32767);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == 1) {
      Str255 text;
      getItemText(dialog, 5, text);
      if (!isRealText(text)) {
        prefsBeep();
        continue;
      }
      double v = 0;
      textToReal(text, &v);
      double n = v + 1;
      if (n < 1 || n > (double)kMaxUndoDepth) {
        prefsBeep();
        continue;
      }
      int32_t depth = (int32_t)n;
      if (depth == (*prefsH())->undoDepth) return;
      if (!gConfirmClearUndoHook()) continue;
      gPrefsChanged = 1;
      (*prefsH())->undoDepth = depth;
      return;
    }
    if (item == 2 || item == 0) {
      gPrefsChanged = 0;
      return;
    }
    if (item == 3) {
      gConfirmClearUndoHook();
      gPrefsChanged = 0;
    }
  }
}

/* ---- Server address ---- */

void doServerDialog(void) {
  askServerAddress((*prefsH())->serverHost, &(*prefsH())->serverPort);
}

void askServerAddress(StringPtr hostDst, int32_t *portDst) {
  Str255 host, port;
  copyPStr(hostDst, host);
  port[0] = 0;
  /* A stored port of 1 is a port too: hiding it would make confirming the dialog refuse it and
     drop a changed host with it. */
  if (*portDst >= 1) {
    char z[16];
    snprintf(z, sizeof z, "%ld", (long)*portDst);
    CopyCStringToPascal(z, port);
  }
  if (!askForTwoTexts(kPromptServerHost, kPromptServerPort, host, port)) return;
  /* The login belongs to the server's settings: it follows the address, so that a password the
     server refused, or a new one, can always be entered here. */
  if (applyServerTextsTo(host, port, hostDst, portDst)) dbEditLogin();
}

int applyServerTexts(ConstStringPtr host, ConstStringPtr port) {
  return applyServerTextsTo(host, port, (*prefsH())->serverHost, &(*prefsH())->serverPort);
}

int applyServerTextsTo(ConstStringPtr host, ConstStringPtr port, StringPtr hostDst,
                       int32_t *portDst) {
  long value = 0;
  if (isIntegerText(port, 0)) {
    char z[256];
    CopyPascalStringToC(port, z);
    errno = 0;
    value = strtol(z, nullptr, 10);
    if (errno) value = 0;
  }
  if (value < 1 || value > 65535) {
    beepWithMessage(kMsgBadServerPort);
    doBeepMessage(kMsgBadServerPort);
    return 0;
  }
  *portDst = (int32_t)value;
  copyPStr(host, hostDst);
  gPrefsChanged = 1;
  return 1;
}

/* ---- Default size lists ---- */

void editDefaultSizes(short list) {
  GarmentRec **saved = gCurGarment;
  GarmentRec **temp = newGarment(list);
  if (!temp) return;
  gCurGarment = temp;
  installGarmentSizes(temp);
  if (gEditGarmentSizesHook(1)) {
    PrefsRec *r = *prefsH();
    int32_t *count = list == 1 ? &r->sizeCount : &r->sizeCount2;
    int32_t *base = list == 1 ? &r->baseSize : &r->baseSize2;
    char **names = list == 1 ? r->sizeNames : r->sizeNames2;
    uint8_t *flags = list == 1 ? r->sizeFlags : r->sizeFlags2;
    const GarmentRec *g = *temp;
    int32_t n = g->sizeCount < kMaxPrefSizes ? g->sizeCount : kMaxPrefSizes;
    /* The copies are made first, so that a shortage of memory leaves the list as it was. */
    char *copies[kMaxPrefSizes] = {};
    bool ok = true;
    for (int32_t i = 0; i < n && ok; i++) {
      copies[i] = newCStrCopy(g->sizeNames[i] ? g->sizeNames[i] : "");
      ok = copies[i] != nullptr;
    }
    if (ok) {
      for (int32_t i = 0; i < kMaxPrefSizes; i++) {
        if (names[i]) DisposePtr(names[i]);
        names[i] = nullptr;
      }
      *count = n;
      *base = g->baseSize;
      for (int32_t i = 0; i < n; i++) {
        names[i] = copies[i];
        flags[i] = g->sizeFlags[i];
      }
      gPrefsChanged = 1;
    } else {
      for (int32_t i = 0; i < n; i++)
        if (copies[i]) DisposePtr(copies[i]);
      prefsBeep();
    }
  }
  disposeGarment(temp);
  gCurGarment = saved;
  if (saved) installGarmentSizes(saved);
}
