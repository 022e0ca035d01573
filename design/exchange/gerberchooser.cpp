/*
 * gerberchooser.cpp: the Gerber import's chooser dialog (see gerberchooser.h).
 */
#include "design/exchange/gerberchooser.h"

#include <string.h>

#include "design/exchange/gerberfile.h"
#include "design/exchange/gerberimport.h"
#include "design/exchange/gerberpiece.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/lists.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"

const char kChooserLimitReached[] = "Limit reached. Not all data displayed in list.";

namespace {

constexpr short kStrListPrompts = 1005;
// Width kept free at the right of the list item for the vertical scroll bar, which the List
// Manager draws outside the view rectangle.
constexpr short kScrollStrip = 16;

/* The run of the dialog: its list, the rows and what the caller asked for. */
struct ChooserRun {
  PickList *picks = nullptr;
  int several = 0;
  int32_t kind = 0;
  int boxes = 0;
  int32_t rows = 0;
  ListHandle list = nullptr;
  Rect box = {};
  bool accepted = false;
};
// The dialog procedure and the event filter receive only the dialog, so the run's data reaches
// them through this variable. One chooser can run at a time.
ChooserRun sRun;
/* The check boxes take the preferences' values before the dialog's first use. */
bool sBoxesInitialised = false;
// Hold the last accepted state of the boxes between runs; a cancelled dialog does not change them.
uint8_t sInternals = 0, sSInternals = 0;

// The result is an index into the prompt string list; 0 means the kind has no prompt and the item
// is left alone.
short promptFor(int32_t kind) {
  switch (kind) {
    case kGerberAlteration: return 36;
    case kGerberModel: return 29;
    case kGerberPiece: return 30;
    case kGerberSizeCode: return 37;
    default: return 0;
  }
}

void drawList(DialogPtr dialog) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  Rect r = sRun.box;
  // Grows the rectangle by one pixel on each side, so the frame lies around the rows and not over
  // them.
  InsetRect(&r, -1, -1);
  FrameRect(&r);
  LUpdate(nullptr, sRun.list);
  SetPort(saved);
}

void selectAll(int on) {
  for (short i = 0; i < sRun.rows; i++) LSetSelect(on ? 1 : 0, Cell{i, 0}, sRun.list);
}

/* OK: the selected rows are chosen; false (after a beep) with none selected. */
bool acceptSelection(DialogPtr dialog) {
  int32_t picked = 0;
  for (short i = 0; i < sRun.rows; i++) {
    Cell c = {i, 0};
    // Written for unselected rows as well, so a mark from an earlier attempt cannot remain.
    sRun.picks->items[i].chosen = LGetSelect(0, &c, sRun.list) ? 1 : 0;
    picked += sRun.picks->items[i].chosen;
  }
  if (picked == 0) {
    SysBeep(1);
    return false;
  }
  // Without the boxes on show, the settings keep their values.
  if (sRun.boxes) {
    sInternals = isCtlItemOn(dialog, kChooseInternals) ? 1 : 0;
    sSInternals = isCtlItemOn(dialog, kChooseSInternals) ? 1 : 0;
    gGerberSettings.internalsAsLines = sInternals;
    gGerberSettings.sInternalsAsLines = sSInternals;
  }
  return true;
}

// Returning 1 tells ModalDialog that the event is dealt with. Item 0 then makes the loop in
// chooserProc do nothing and wait again, while kChooseOK from a double click ends the dialog like
// the button.
Boolean chooserFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what == mouseDown && sRun.list) {
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(dialog);
    Point p = event->where;
    // LClick and the hit test both need the point in the dialog's own coordinates, hence the port
    // set just before.
    GlobalToLocal(&p);
    const bool inList = PtInRect(p, &sRun.box);
    bool twice = false;
    // Tracks the mouse until it is released, selecting as it goes, and is true for a double click.
    if (inList) twice = LClick(p, event->modifiers, sRun.list);
    SetPort(saved);
    if (inList) {
      if (twice) {
        const Cell at = LLastClick(sRun.list);
        // A double click means its own row alone, even when several rows were selected before.
        selectAll(0);
        // The last click may lie outside the filled rows; then nothing is selected and
        // acceptSelection beeps.
        if (at.v >= 0 && at.v < sRun.rows) LSetSelect(1, Cell{at.v, 0}, sRun.list);
        *itemHit = kChooseOK;
      } else {
        *itemHit = 0;
      }
      return 1;
    }
  } else if (event->what == updateEvt && GetEventWindow(event) == dialog && sRun.list) {
    // BeginUpdate and EndUpdate clear the update region; without them the same update event would
    // keep coming back.
    BeginUpdate(dialog);
    DrawDialog(dialog);
    drawList(dialog);
    EndUpdate(dialog);
    *itemHit = 0;
    return 1;
  }
  return dialogKeyFilter(dialog, event, itemHit);
}

void chooserProc(DialogPtr dialog) {
  sRun.accepted = false;
  short kind;
  // Only the rectangle is wanted; the filter and drawList use it later for hits and the frame.
  GetDialogItem(dialog, kChooseList, &kind, nullptr, &sRun.box);
  Rect view = sRun.box;
  view.right = (short)(view.right - kScrollStrip);
  sRun.rows = chooserRowsThatFit(sRun.picks);
  // One column and no rows; the rows are added one at a time below.
  Rect bounds = {0, 0, 0, 1};
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  // The cell size of 0, 0 leaves the List Manager to work it out from the view and the font, which
  // is why the port is set first.
  sRun.list = LNew(&view, &bounds, Point{0, 0}, 0, dialog, 1, 0, 0, 1);
  SetPort(saved);
  // Leaves accepted false, so runGerberChooser treats this like a cancel.
  if (!sRun.list) return;
  SetListSelectionFlags(sRun.list, sRun.several ? (short)(lExtendDrag | lNoRect) : (short)lOnlyOne);
  for (short i = 0; i < sRun.rows; i++) {
    LAddRow(1, i, sRun.list);
    const char *n = sRun.picks->items[i].name;
    LSetCell(n, (short)strlen(n), Cell{i, 0}, sRun.list);
  }
  // A first row is selected at once, so OK works without a click.
  if (sRun.rows > 0) LSetSelect(1, Cell{0, 0}, sRun.list);
  if (sRun.rows < sRun.picks->count) internalMessageC(kChooserLimitReached);
  if (short prompt = promptFor(sRun.kind)) setItemIndString(dialog, kChoosePrompt, kStrListPrompts, prompt);
  if (!sRun.several) {
    HideDialogItem(dialog, kChooseNone);
    HideDialogItem(dialog, kChooseAll);
  }
  if (sRun.boxes) {
    setCtlItemValue(dialog, kChooseInternals, sInternals);
    setCtlItemValue(dialog, kChooseSInternals, sSInternals);
  } else {
    HideDialogItem(dialog, kChooseInternals);
    HideDialogItem(dialog, kChooseSInternals);
  }
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(chooserFilter, &item);
    if (item == kChooseOK) {
      // With no row selected the dialog stays open.
      if (!acceptSelection(dialog)) continue;
      sRun.accepted = true;
      break;
    }
    if (item == kChooseCancel) break;
    if (item == kChooseNone) selectAll(0);
    else if (item == kChooseAll) selectAll(1);
    else if (item == kChooseInternals || item == kChooseSInternals)
      setCtlItemValue(dialog, item, isCtlItemOn(dialog, item) ? 0 : 1);
  }
  // The selection has been copied into the pick list by now. Clearing the pointer afterwards makes
  // the filter pass over the list.
  LDispose(sRun.list);
  sRun.list = nullptr;
}

}  // namespace

// Counts the bytes of the names without terminators. With 10-byte names, 3276 rows take 32760
// bytes and fit; the next would reach 32770, so 3276 is returned.
int32_t chooserRowsThatFit(const PickList *list) {
  if (!list) return 0;
  long bytes = 0;
  for (int32_t i = 0; i < list->count; i++) {
    bytes += (long)strlen(list->items[i].name);
    if (bytes > kChooserListLimit) return i;
  }
  return list->count;
}

// Builds the pick list, runs the dialog on it and returns it to the caller, who then owns it. When
// the dialog is not accepted the list is released here.
PickList *runGerberChooser(const GerberCatalog *cat, int several, int32_t kind, int boxes) {
  PickList *picks = buildPickList(cat);
  if (!picks) return nullptr;
  if (!sBoxesInitialised) {
    sInternals = gGerberSettings.internalsAsLines;
    sSInternals = gGerberSettings.sInternalsAsLines;
    sBoxesInitialised = true;
  }
  sRun = ChooserRun{};
  sRun.picks = picks;
  sRun.several = several;
  sRun.kind = kind;
  sRun.boxes = boxes;
  runModalDialog(kGerberChooserId, chooserProc);
  const bool accepted = sRun.accepted;
  // Drops the pointer to the pick list, which from now on belongs to the caller or is released.
  sRun = ChooserRun{};
  if (!accepted) {
    disposePickList(picks);
    return nullptr;
  }
  return picks;
}
