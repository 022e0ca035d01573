/*
 * aboutbox.cpp: the about box (see aboutbox.h).
 */
#include "shell/app/aboutbox.h"

#include "platform/toolbox/pictures.h"
#include "platform/toolbox/windows.h"
#include "platform/toolbox/resources.h"
#include "shell/app/init.h"
#include "shell/help/help.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"

namespace {

enum { kItemOK = 1, kItemHelp = 2, kItemPicture = 3, kItemVersion = 4, kItemHidden = 5 };
enum { kKeyReturn = 0x24, kKeyEnter = 0x4C, kKeyEscape = 0x35 };

Rect itemBox(DialogPtr dialog, short item) {
  short kind = 0;
  Handle h = nullptr;
  // Starts as an empty rectangle, so the result is defined even if the lookup does not fill it in.
  Rect box = {0, 0, 0, 0};
  GetDialogItem(dialog, item, &kind, &h, &box);
  return box;
}

void drawAboutPicture(DialogPtr dialog, short item) {
  PicHandle pic = (PicHandle)GetResource(FOUR_CC('P', 'I', 'C', 'T'), kAboutPictureId);
  if (!pic) return;
  const Rect box = itemBox(dialog, item);
  DrawPicture(pic, &box);
}

} // namespace

// Takes the box of the picture item, not of the item being drawn, because the text is placed
// relative to the picture.
void drawAboutVersion(DialogPtr dialog, short) {
  const Rect picture = itemBox(dialog, kItemPicture);
  drawVersionText(&picture);
}

// Returning 1 with itemHit set ends the ModalDialog call as if the button had been clicked;
// returning 0 leaves the event to the dialog's normal handling.
Boolean aboutFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what != keyDown) return 0;
  // The key code sits in the second byte of the message and the character in the lowest, hence the
  // shift by 8.
  const short key = static_cast<short>((event->message & keyCodeMask) >> 8);
  const char ch = static_cast<char>(event->message & charCodeMask);
  short item = 0;
  if (key == kKeyReturn || key == kKeyEnter) item = kItemOK;
  else if (key == kKeyEscape || (ch == '.' && (event->modifiers & cmdKey))) item = kItemHelp;
  if (item == 0) return 0;
  flashButton(dialog, item);
  *itemHit = item;
  return 1;
}

void doAboutBox(void) {
  traceCmd("doAboutBox", 0, 0, 0, 0);
  // Works on the dialog resource, so it comes before GetNewDialog builds the window from it.
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), kAboutDialogId);
  DialogPtr dialog = GetNewDialog(kAboutDialogId, nullptr, kWindowInFront);
  if (fatalIfNil(dialog)) return;
  gCurDialogId = kAboutDialogId;
  // The drawing procedures go in before the window is shown, so that its first drawing already
  // includes the picture and version text.
  SetDialogItemProc(dialog, kItemVersion, drawAboutVersion);
  SetDialogItemProc(dialog, kItemPicture, drawAboutPicture);
  HideDialogItem(dialog, kItemHidden);
  showDialogWindow(dialog);
  // Starts at 0, which is neither button, so the loop runs at least once; hits on other items just
  // go round again.
  short item = 0;
  while (item != kItemOK && item != kItemHelp) ModalDialog(aboutFilter, &item);
  DisposeDialog(dialog);
  /* The help shown is the about box's own topic: the dialog id still names it. */
  if (item == kItemHelp) showDialogHelp();
  gCurDialogId = 0;
}
