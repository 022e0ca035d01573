/*
 * dialogrunner.cpp: the modal dialog runners and the dialog utilities (see dialogrunner.h).
 */
#include "services/ui/dialogrunner.h"

#include <string.h>

#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbthreads.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/memfail.h"
#include "services/util/hooktrace.h"

// Runs modal dialogs from templates, remembers where the user moved them, filters their events,
// and draws decorations around their items. A runner first edits the bounds of the loaded
// template, then creates the dialog, hands it to a callback that does the whole interaction, and
// disposes of it when the callback returns. The text dialogs pass prompts and answers through
// shared buffers, because that callback receives nothing but the dialog. This makes the order
// fixed: fill the buffers, run the dialog, then read gTextConfirmed before copying a text back.
// The drawing helpers switch to the dialog's port and put the caller's port back.
short gCurDialogId = 0;
uint8_t gRedrawAfterDialog = 0;
DialogPtr gUnderlyingDialog = nullptr;
uint8_t gTextConfirmed = 0;

namespace {

void noPatWindowRedraw(void) { traceHookDefault("gRedrawPatWindowAfterDialog"); }

// BeginUpdate empties the window's update region, so the pair with no drawing between them is
// enough to stop the same update event from being reported again.
void markWindowDrawn(WindowPtr window) {
  BeginUpdate(window);
  EndUpdate(window);
}

constexpr unsigned kReturnKey = 0x24, kEnterKey = 0x4C, kEscapeKey = 0x35, kF5Key = 0x60;

const ResType kDlogType = FOUR_CC('D', 'L', 'O', 'G');

struct SavedDialogPos {
  int32_t dialogId;
  int32_t h, v;   /* global top-left of the dialog's content */
};
// Filled from the front: entries 0 to gSavedPosCount - 1 are valid, and the searches stop there.
SavedDialogPos gaSavedPos[kMaxSavedDialogPos];
int32_t gSavedPosCount = 0;

/* The text dialogs' buffers: prompts and texts. */
Str255 gPrompt1, gText1, gPrompt2, gText2;

/* Template bounds are the first 8 bytes of a 'DLOG' or 'ALRT': top, left, bottom, right. */
short getBE16(const unsigned char *p) { return static_cast<short>((p[0] << 8) | p[1]); }
// The shift works on the unsigned value so that negative coordinates split cleanly: -2 is stored
// as FF FE, which getBE16 reads back as -2.
void putBE16(unsigned char *p, short value) {
  p[0] = static_cast<unsigned char>((static_cast<unsigned short>(value) >> 8) & 0xFF);
  p[1] = static_cast<unsigned char>(value & 0xFF);
}

/* The loaded template of type and id, nil when it is missing or too short to hold bounds. */
unsigned char *templateBytes(ResType type, short id) {
  Handle h = GetResource(type, id);
  if (h == nullptr || GetHandleSize(h) < 8) return nullptr;
  // This points into the loaded resource itself, so what moveTemplateTo writes here is what
  // GetNewDialog later finds.
  return reinterpret_cast<unsigned char *>(*h);
}

// Height and width must be taken before the first write, because top and left are overwritten.
// Bounds 40, 40, 140, 240 moved to left 100, top 60 become 60, 100, 160, 300.
void moveTemplateTo(unsigned char *p, short left, short top) {
  short height = static_cast<short>(getBE16(p + 4) - getBE16(p));
  short width = static_cast<short>(getBE16(p + 6) - getBE16(p + 2));
  putBE16(p, top);
  putBE16(p + 2, left);
  putBE16(p + 4, static_cast<short>(top + height));
  putBE16(p + 6, static_cast<short>(left + width));
}

Point contentTopLeft(DialogPtr dialog) {
  Rect r;
  GetWindowContentRect(dialog, &r);
  Point pt;
  pt.h = r.left;
  pt.v = r.top;
  return pt;
}

/* Return or Enter: item 1; Escape or Command-period: item 2. 0 for other events. */
short keyChoice(const EventRecord *event) {
  if (event->what != keyDown) return 0;
  // The key code sits in the second-lowest byte of the message and the character in the lowest.
  // Return, Enter and Escape are matched by key code, the period by character, so it is found
  // wherever the keyboard layout puts it.
  unsigned key = (event->message & keyCodeMask) >> 8;
  char c = static_cast<char>(event->message & charCodeMask);
  if (key == kReturnKey || key == kEnterKey) return 1;
  if (key == kEscapeKey || (c == '.' && (event->modifiers & cmdKey))) return 2;
  return 0;
}

// Draws with a 1 by 1 gray pen in the dialog's port. draw is a plain function pointer, so a lambda
// passed here cannot capture anything; what it needs must come from the box.
void withGrayPen(DialogPtr dialog, short item, void (*draw)(const Rect &box)) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  PenState state;
  GetPenState(&state);
  PenSize(1, 1);
  Pattern gray;
  GetQDGlobalsGray(&gray);
  PenPat(&gray);
  short kind;
  Rect box;
  GetDialogItem(dialog, item, &kind, nullptr, &box);
  draw(box);
  // SetPenState acts on the current port, so it has to come before the caller's port is restored.
  SetPenState(&state);
  SetPort(saved);
}

void drawBoxOutline(DialogPtr dialog, short item, short outset) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  short kind;
  Rect box;
  GetDialogItem(dialog, item, &kind, nullptr, &box);
  // A negative inset enlarges the box: with outset 1, a box from (10, 10) to (50, 30) becomes (9,
  // 9) to (51, 31).
  InsetRect(&box, static_cast<short>(-outset), static_cast<short>(-outset));
  PenSize(1, 1);
  FrameRect(&box);
  SetPort(saved);
}

/* The item loop of the text dialogs: until OK (item 1) or Cancel (item 2). */
short runTextLoop(void) {
  short item = 0;
  do {
    ModalDialog(alertFilter, &item);
  } while (item != 1 && item != 2 && item != 0);
  // An item of 0 ends the loop as well; the callers store texts for item 1 only, so it counts as a
  // cancel.
  return item;
}

void askTextItemProc(DialogPtr dialog) {
  SetDialogItemText(dialog, 3, gPrompt1);
  SetDialogItemText(dialog, 4, gText1);
  // The range 0 to 32767 covers the whole text, so the first key typed replaces the old entry.
  SelectDialogItemText(dialog, 4, 0, 32767);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  gTextConfirmed = 0;
  if (runTextLoop() == 1) {
    // The text has to be fetched here, while the dialog still exists; runModalDialog disposes of
    // it as soon as this procedure returns.
    GetDialogItemText(dialog, 4, gText1);
    gTextConfirmed = 1;
  }
}

void askTwoTextsItemProc(DialogPtr dialog) {
  SetDialogItemText(dialog, 3, gPrompt1);
  SetDialogItemText(dialog, 4, gText1);
  SetDialogItemText(dialog, 5, gPrompt2);
  SetDialogItemText(dialog, 6, gText2);
  SelectDialogItemText(dialog, 4, 0, 32767);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  gTextConfirmed = 0;
  if (runTextLoop() == 1) {
    GetDialogItemText(dialog, 4, gText1);
    GetDialogItemText(dialog, 6, gText2);
    gTextConfirmed = 1;
  }
}

}  // namespace

void (*gRedrawPatWindowAfterDialog)(void) = noPatWindowRedraw;
void (*gUpdateOwnWindow)(WindowPtr window) = markWindowDrawn;

void positionDialogRes(ResType type, short templateId) {
  unsigned char *p = templateBytes(type, templateId);
  if (p == nullptr) return;
  Rect screen;
  GetFrameBounds(&screen);
  int usableTop = screen.top + kMenuBandHeight;
  int height = getBE16(p + 4) - getBE16(p);
  int width = getBE16(p + 6) - getBE16(p + 2);
  // On a screen from 0 to 480 with a dialog 150 high, usableTop is 30, the free height is 300 and
  // top becomes 30 + 60 = 90. With a screen width of 640 and a dialog width of 300, left becomes
  // 170.
  int top = usableTop + (screen.bottom - usableTop - height) / 5;
  int left = screen.left + (screen.right - screen.left - width) / 2;
  moveTemplateTo(p, static_cast<short>(left), static_cast<short>(top));
}

// When nothing is found, h and v are left unset, so callers may read them only after a true
// answer.
Boolean findSavedDialogPos(short dialogId, long *h, long *v) {
  for (int32_t i = 0; i < gSavedPosCount; i++) {
    if (gaSavedPos[i].dialogId != dialogId) continue;
    *h = gaSavedPos[i].h;
    *v = gaSavedPos[i].v;
    return 1;
  }
  return 0;
}

// Does not look for an existing entry. Callers check with findSavedDialogPos first, since a second
// entry for the same id would never be reached: the searches stop at the first match.
void addSavedDialogPos(short dialogId, long h, long v) {
  if (gSavedPosCount >= kMaxSavedDialogPos) return;
  gaSavedPos[gSavedPosCount].dialogId = dialogId;
  gaSavedPos[gSavedPosCount].h = static_cast<int32_t>(h);
  gaSavedPos[gSavedPosCount].v = static_cast<int32_t>(v);
  gSavedPosCount++;
}

void updateSavedDialogPos(short dialogId, long h, long v) {
  for (int32_t i = 0; i < gSavedPosCount; i++) {
    if (gaSavedPos[i].dialogId != dialogId) continue;
    gaSavedPos[i].h = static_cast<int32_t>(h);
    gaSavedPos[i].v = static_cast<int32_t>(v);
    return;
  }
}

void runModalDialog(short dialogId, DialogItemProcPtr itemProc) {
  long h, v;
  if (findSavedDialogPos(dialogId, &h, &v)) {
    if (unsigned char *p = templateBytes(kDlogType, dialogId))
      moveTemplateTo(p, static_cast<short>(h), static_cast<short>(v));
  } else {
    positionDialogRes(kDlogType, dialogId);
  }
  DialogPtr dialog = GetNewDialog(dialogId, nullptr, kWindowInFront);
  if (fatalIfNil(dialog)) return;
  gCurDialogId = dialogId;
  Point before = contentTopLeft(dialog);
  itemProc(dialog);
  Point after = contentTopLeft(dialog);
  // Comparing the position before and after the item procedure means that a dialog left in place
  // gets no entry and goes on being centred by positionDialogRes.
  if (after.h != before.h || after.v != before.v) {
    if (findSavedDialogPos(dialogId, &h, &v)) updateSavedDialogPos(dialogId, after.h, after.v);
    else addSavedDialogPos(dialogId, after.h, after.v);
  }
  DisposeDialog(dialog);
  gCurDialogId = 0;
  // Mouse clicks still queued from the dialog would otherwise be handled by whatever lies beneath
  // it.
  FlushEvents(mDownMask | mUpMask, 0);
  // The flag is cleared after the hook has run, whether or not it was set, so one change causes
  // one redraw.
  if (gRedrawAfterDialog) gRedrawPatWindowAfterDialog();
  gRedrawAfterDialog = 0;
}

void runPlainDialog(short dialogId, DialogItemProcPtr itemProc) {
  positionDialogRes(kDlogType, dialogId);
  DialogPtr dialog = GetNewDialog(dialogId, nullptr, kWindowInFront);
  if (fatalIfNil(dialog)) return;
  gCurDialogId = dialogId;
  itemProc(dialog);
  DisposeDialog(dialog);
  gCurDialogId = 0;
}

short runDialogWithProc(short dialogId, DialogHandlerProcPtr handler) {
  long h, v;
  // Positions are only looked up here; moving the dialog during the handler is not recorded by
  // this runner. Any other id goes straight to positionDialogRes, even if it has a saved entry.
  if ((dialogId == 421 || dialogId == 422) && findSavedDialogPos(dialogId, &h, &v)) {
    if (unsigned char *p = templateBytes(kDlogType, dialogId))
      moveTemplateTo(p, static_cast<short>(h), static_cast<short>(v));
  } else {
    positionDialogRes(kDlogType, dialogId);
  }
  DialogPtr dialog = GetNewDialog(dialogId, nullptr, kWindowInFront);
  if (fatalIfNil(dialog)) return 0;
  gCurDialogId = dialogId;
  short result = handler(dialog);
  DisposeDialog(dialog);
  gCurDialogId = 0;
  return result;
}

void showDialogWindow(DialogPtr dialog) {
  ShowWindow(dialog);
  SelectWindow(dialog);
  InitCursor();
}

void outlineDefaultButton(DialogPtr dialog) {
  short kind;
  Rect box;
  GetDialogItem(dialog, 1, &kind, nullptr, &box);
  // The top bit of the kind marks a disabled item; masking it off lets a disabled button pass the
  // same test as an enabled one.
  if ((kind & 0x7F) != btnCtrl) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  PenState state;
  GetPenState(&state);
  PenSize(3, 3);
  // Growing the box by 4 and framing it with a pen 3 wide leaves a gap of one pixel between the
  // button and the ring.
  InsetRect(&box, -4, -4);
  FrameRoundRect(&box, 16, 16);
  SetPenState(&state);
  SetPort(saved);
}

namespace {
Boolean noDialogHelpKey(DialogPtr, const EventRecord *) {
  traceHookDefault("gDialogHelpKeyHook");
  return 0;
}
}  // namespace

Boolean (*gDialogHelpKeyHook)(DialogPtr dialog, const EventRecord *event) = noDialogHelpKey;

void updateWindowUnderModal(WindowPtr window) {
  if (window == nullptr) return;
  if (IsDialog(window)) {
    /* gUnderlyingDialog, or another dialog of ours under this one: its items. */
    BeginUpdate(window);
    DrawDialog(window);
    EndUpdate(window);
  } else {
    gUpdateOwnWindow(window);
  }
}

namespace {
/* An update of a window behind the modal dialog is drawn at once: the window behind shows what
   it holds while the dialog is up, and its pending update does not stay in the queue for the
   whole dialog (input would never look idle). */
void updateWindowBehind(DialogPtr dialog, EventRecord *event) {
  WindowPtr window = GetEventWindow(event);
  // The dialog's own update is left alone: dialogKeyFilter returns 0 for it, and ModalDialog then
  // redraws the items itself.
  if (window != dialog) updateWindowUnderModal(window);
}
}  // namespace

Boolean dialogKeyFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what == updateEvt) {
    updateWindowBehind(dialog, event);
    return 0;
  }
  // The help hook sees a key before keyChoice does, so a key it takes can no longer choose a
  // button.
  if (event->what == keyDown && gDialogHelpKeyHook(dialog, event)) return 1;
  short item = keyChoice(event);
  if (item == 0) return 0;
  flashButton(dialog, item);
  *itemHit = item;
  return 1;
}

Boolean alertFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  return dialogKeyFilter(dialog, event, itemHit);
}

Boolean yieldingAlertFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  // The filter is called again and again while ModalDialog waits, which gives other threads
  // regular turns during the dialog.
  if (!gAlertNoYield) YieldToAnyThread();
  return alertFilter(dialog, event, itemHit);
}

Boolean isF5Key(const EventRecord *event) {
  return event->what == keyDown && ((event->message & keyCodeMask) >> 8) == kF5Key;
}

void messageItemProc(DialogPtr dialog) {
  showDialogWindow(dialog);
  short item = 0;
  ModalDialog(nullptr, &item);
}

void frameItemProc(DialogPtr dialog, short item) { drawBoxOutline(dialog, item, 0); }

void outsetFrameItemProc(DialogPtr dialog, short item) { drawBoxOutline(dialog, item, 1); }

void grayFrameItemProc(DialogPtr dialog, short item) {
  const RGBColor gray = {0xC000, 0xC000, 0xC000};
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  RGBColor kept;
  GetForeColor(&kept);
  RGBForeColor(&gray);
  // drawBoxOutline sets and restores the port but leaves the colour alone. The gray must therefore
  // be set, and the old colour put back, while the dialog's port is current.
  drawBoxOutline(dialog, item, 0);
  RGBForeColor(&kept);
  SetPort(saved);
}

void bottomLineItemProc(DialogPtr dialog, short item) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  short kind;
  Rect box;
  GetDialogItem(dialog, item, &kind, nullptr, &box);
  // A rectangle's bottom edge lies outside it, so this line falls just below the box: with bottom
  // 30, a frame's last row is 29 and the line is drawn at 30.
  MoveTo(box.left, box.bottom);
  LineTo(box.right, box.bottom);
  SetPort(saved);
}

void grayBottomLineItemProc(DialogPtr dialog, short item) {
  withGrayPen(dialog, item, [](const Rect &box) {
    MoveTo(box.left, box.bottom);
    LineTo(box.right, box.bottom);
  });
}

void grayLeftLineItemProc(DialogPtr dialog, short item) {
  withGrayPen(dialog, item, [](const Rect &box) {
    MoveTo(box.left, box.top);
    LineTo(box.left, box.bottom);
  });
}

void grayTopBottomItemProc(DialogPtr dialog, short item) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  short kind;
  Rect box;
  GetDialogItem(dialog, item, &kind, nullptr, &box);
  PenSize(1, 1);
  Pattern gray, black;
  GetQDGlobalsGray(&gray);
  GetQDGlobalsBlack(&black);
  PenPat(&gray);
  MoveTo(box.left, box.top);
  LineTo(box.right, box.top);
  MoveTo(box.left, box.bottom);
  LineTo(box.right, box.bottom);
  // Unlike withGrayPen, this does not save the pen state; the pattern goes back to black and the
  // pen stays 1 by 1.
  PenPat(&black);
  SetPort(saved);
}

int askForText(short promptN, StringPtr text) {
  // Cleared before the run because runModalDialog can return without calling the item procedure,
  // and a 1 left from an earlier dialog would then pass for a confirmation.
  gTextConfirmed = 0;
  GetIndString(gPrompt1, kPromptStrList, promptN);
  // The first byte of a Pascal string is its length, so length + 1 bytes are copied: 5 for a text
  // of 4 characters, and at most 256, which just fills the buffer.
  memcpy(gText1, text, static_cast<size_t>(text[0]) + 1);
  runModalDialog(kTextDialogId, askTextItemProc);
  if (!gTextConfirmed) return 0;
  memcpy(text, gText1, static_cast<size_t>(gText1[0]) + 1);
  return 1;
}

int askForTwoTexts(short promptN1, short promptN2, StringPtr text1, StringPtr text2) {
  gTextConfirmed = 0;
  GetIndString(gPrompt1, kPromptStrList, promptN1);
  GetIndString(gPrompt2, kPromptStrList, promptN2);
  memcpy(gText1, text1, static_cast<size_t>(text1[0]) + 1);
  memcpy(gText2, text2, static_cast<size_t>(text2[0]) + 1);
  runModalDialog(kTwoTextsDialogId, askTwoTextsItemProc);
  // Both texts are replaced together or not at all; on a cancel the caller's strings keep their
  // old contents.
  if (!gTextConfirmed) return 0;
  memcpy(text1, gText1, static_cast<size_t>(gText1[0]) + 1);
  memcpy(text2, gText2, static_cast<size_t>(gText2[0]) + 1);
  return 1;
}
