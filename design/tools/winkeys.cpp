/*
 * winkeys.cpp: the keys of the document windows (see winkeys.h).
 */
#include "design/tools/winkeys.h"

#include <ctype.h>

#include "design/garments/garmentcmds.h"
#include "design/tools/patclick.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "design/tools/toolentries.h"
#include "design/tools/toolpalette.h"
#include "design/tools/toolsInt.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/windows.h"
#include "shell/help/help.h"
#include "shell/views/zoom.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"
#include "storage/commands/garmentcmds.h"

namespace {

// Takes a key event to whatever should act on it in the front document window. doWindowKey splits
// the event into a character and a key code, then hands it to the garment window's keys or, with
// the port and scrolled origin set up, to patternWindowKey. There the tool, the selection and the
// edit mode in the current document's state record decide, in a fixed order, who gets the key.
// What the edit modes leave over goes through passWindowKeyOn to the zoom keys and the tool
// letters.
enum { kEditModeTextEdit = 51, kEditModeDirection = 52, kEditModeTextFrame = 53,
       kEditModeDartDefine = 58, kEditModeDartInsert = 64, kEditModeImageAnchor = 80,
       kEditModeSplineEdit = 41, kEditModeRulerOrigin = 47 };
enum { kSnapPercent = 9, kSnapDistance = 10 };

/* The palette group of each letter A to Z, -1 for none; Z is the zoom mode. */
const signed char kGroupOfLetter[26] = {
    /* A */ 0,  /* B */ 9,  /* C */ 2,  /* D */ 16, /* E */ -1, /* F */ 11, /* G */ 15,
    /* H */ -1, /* I */ -1, /* J */ 13, /* K */ 14, /* L */ 5,  /* M */ 7,  /* N */ -1,
    /* O */ 10, /* P */ 3,  /* Q */ -1, /* R */ 1,  /* S */ 6,  /* T */ 8,  /* U */ -1,
    /* V */ 4,  /* W */ 12, /* X */ -1, /* Y */ -1, /* Z */ -1};

// The file is written only when removeSelGarmentRow reports a removal, so a delete key that
// removes nothing causes no save.
void garmentWindowKey(short keyCode) {
  switch (keyCode) {
    case kKeyReturn: case kKeyEnter: openSelArticle(); break;
    case kKeyDelete: case kKeyForwardDelete:
      if (removeSelGarmentRow()) saveGarmentFile();
      break;
    case kKeyDown: gToolEntries.moveGarmentRowSelection(1); break;
    case kKeyUp: gToolEntries.moveGarmentRowSelection(0); break;
    default: break;
  }
}

/* The mouse in the pattern window, a window point. */
Point mouseInWindow(WindowPtr window) {
  // GetMouse answers in the port's local coordinates, so the origin is zeroed for the call and
  // then put back. With the origin at 300, a mouse 20 from the left edge gives 20, not 320.
  SetPortWindowPort(window);
  Point origin;
  GetOrigin(&origin);
  SetOrigin(0, 0);
  Point p;
  GetMouse(&p);
  SetOrigin(origin.h, origin.v);
  return p;
}

/* The keys of a pattern window; the origin is set from the scroll bars while they run. */
void patternWindowKey(WindowPtr window, const EventRecord *event, short ch, short keyCode) {
  // st is a plain pointer taken out of a handle, so it is fetched afresh after the snap-mode calls
  // below instead of being kept across them.
  DocStateRec *st = *(*gCurPatDoc)->state;
  const int32_t mode = st->editMode;
  const bool deleteKey = keyCode == kKeyDelete || keyCode == kKeyForwardDelete;
  // A range test works because the four arrows have adjoining codes, 123 (left) to 126 (up).
  const bool arrowKey = keyCode >= kKeyLeft && keyCode <= kKeyUp;
  // With something selected the arrow tool keeps these keys even if nothing changes, so Up and
  // Down step through the snap modes only when this test fails.
  if (isArrowTool(st->tool) && mode == 0 && !isNothingSelected() && (deleteKey || arrowKey)) {
    const long changed = deleteKey ? gToolEntries.doDeleteSelection() : gToolEntries.nudgeByKey(event);
    if (changed && gCurPatWindow) setDocModified(gCurPatWindow);
    return;
  }
  // A result of 0 means that no snap mode took the key, which then goes on to the edit mode's own
  // handler.
  if (keyCode == kKeyUp && cycleSnapModeBack()) return;
  if (keyCode == kKeyDown && cycleSnapModeForward()) return;
  st = *(*gCurPatDoc)->state;
  // Left alone while an entry or a text is being typed, where the same key may be wanted as a
  // character.
  if (keyCode == kKeySnapOff && !gToolEntries.isEntryTyping() && st->editMode != kEditModeTextEdit &&
      st->editMode != kEditModeTextFrame && toggleSnapMode(kSnapOff))
    return;
  st = *(*gCurPatDoc)->state;
  switch (st->editMode) {
    case 0: case kEditModeSplineEdit: case kEditModeRulerOrigin: {
      // In these modes the flag depends on the tool and on a percent or distance snap; the special
      // modes below pass a fixed 1.
      const int flag = (st->tool == kToolInsertVertex || gToolEntries.toolUsesEdgeSnap(st->tool)) &&
                       (st->snapMode == kSnapPercent || st->snapMode == kSnapDistance);
      // A result of 1 is carried out as a click at the mouse. The origin stays at zero afterwards;
      // doWindowKey resets the port once this returns.
      if (gToolEntries.handleWindowToolKey(event, flag) == 1) {
        SetOrigin(0, 0);
        doViewClick(mouseInWindow(window), 0);
      }
      break;
    }
    case kEditModeDigitize: gToolEntries.digitizerKey(event); break;
    case kEditModeTextEdit: case kEditModeTextFrame: gToolEntries.textEditKey(ch, keyCode); break;
    case kEditModeDirection:
      if (gToolEntries.handleWindowToolKey(event, 1) == 1) gToolEntries.commitDirectionLength();
      break;
    case kEditModeZoomEntry: valueEntryKey(ch, keyCode); break;
    case kEditModeDartDefine: case kEditModeDartInsert: gToolEntries.handleWindowToolKey(event, 1); break;
    case kEditModeImageAnchor: {
      // -1 ends the placement and 1 applies the typed distance; after any other result the mode
      // simply goes on.
      const int r = gToolEntries.handleWindowToolKey(event, 1);
      if (r == -1) gToolEntries.endImagePlacement();
      else if (r == 1) gToolEntries.applyAnchorDistance();
      break;
    }
    default: passWindowKeyOn(event); break;
  }
}

} // namespace

// The raw-input codes must be tested before the letters: they arrive with "Z" too, and
// doToolLetterKey would toggle the zoom mode for them.
void passWindowKeyOn(const EventRecord *event) {
  const short ch = (short)(event->message & charCodeMask);
  const short keyCode = (short)((event->message & keyCodeMask) >> 8);
  if (ch == 'Z' && keyCode == kKeyZoom) doZoomKey(event);
  else if (ch == 'Z' && keyCode == kKeyWheelIn) zoomByStep(1);
  else if (ch == 'Z' && keyCode == kKeyWheelOut) zoomByStep(0);
  else if (ch == ' ' && keyCode == kKeyWheelIn) rubberBandFromMouse();
  else doToolLetterKey(ch);
}

void doWindowKey(const EventRecord *event) {
  if (!event) return;
  // The low byte of the message is the character and the next one the key code: 0x3308 gives
  // character 8 and key code 0x33 = 51, kKeyDelete.
  const short ch = (short)(event->message & charCodeMask);
  const short keyCode = (short)((event->message & keyCodeMask) >> 8);
  // Help mode swallows every key; character 13 also ends it.
  if (gHelpMode) {
    if (ch == 13) gHelpMode = 0;
    return;
  }
  if (!gCurPatDoc && !gCurGarment) return;
  WindowPtr front = FrontWindow();
  if (!isPWindow(front)) return;
  if (front == gGarmentWindow) {
    garmentWindowKey(keyCode);
    return;
  }
  WindowPtr window = gCurPatWindow;
  if (!window || !gCurPatDoc || front != window) return;
  DocStateRec *st = *(*gCurPatDoc)->state;
  // Marks the whole window for redrawing; the drawing itself comes with the next update event.
  if (st->editMode == 0 && (keyCode == kKeyF6 || keyCode == kKeyF7)) {
    Rect r;
    GetWindowPortBounds(window, &r);
    InvalWindowRect(window, &r);
    return;
  }
  GrafPtr savedPort;
  GetPort(&savedPort);
  SetPortWindowPort(window);
  setOriginFromScroll(window);
  patternWindowKey(window, event, ch, keyCode);
  // The global is read again because the key's action may have changed the current window; with
  // none left there is nothing to reset.
  if (gCurPatWindow) toolResetWindowPort(gCurPatWindow);
  SetPort(savedPort);
}

int cycleSnapModeBack(void) {
  if (!gCurPatDoc) return 0;
  return (*(*gCurPatDoc)->state)->snapMode == kSnapOff ? selectLastSnapMode() : selectPrevSnapMode();
}

int cycleSnapModeForward(void) {
  if (!gCurPatDoc) return 0;
  return (*(*gCurPatDoc)->state)->snapMode == kSnapOff ? selectFirstSnapMode() : selectNextSnapMode();
}

void doToolLetterKey(short ch) {
  // The cast keeps the value within 0 to 255, as toupper requires.
  const int u = toupper((unsigned char)ch);
  if (u == 'Z') {
    toggleZoomMode();
    return;
  }
  if (u < 'A' || u > 'Z') return;
  // For "k" the index is 'K' - 'A' = 10, which gives group 14; "E" gives -1 and is ignored.
  const int group = kGroupOfLetter[u - 'A'];
  if (group >= 0) choosePaletteGroup(group);
}

