/*
 * parallines.cpp: parallel construction lines and dialog 427 (see parallines.h).
 */
#include "design/tools/parallines.h"

#include <string.h>

#include "design/tools/hiding.h"
#include "design/tools/selection.h"
#include "design/tools/toolentries.h"
#include "patmodel/constrbuild.h"
#include "geometry/units.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/util/numbertext.h"
#include "shell/windows/scrollbars.h"

// Lets the user list distances in a modal dialog and adds one parallel copy of the selected
// construction line for each. The distance list is the only channel between the two halves: OK
// fills it through collectDistances, and makeParallelConstrLines reads and frees it when the
// registered command runs. Rows exist only while the dialog is open, so they are turned into
// numbers before the list control is disposed. A list that is nil or has a count of zero means
// there is nothing to add, and the line is then selected again.
Handle gDistanceList = nullptr;
long gDistanceCount = 0;
ListHandle gDistanceRows = nullptr;
long gDistanceRowCount = 0;

namespace {

constexpr short kRowHeight = 17;
constexpr short kListBarWidth = 16;
constexpr short kDistanceSelFlags = 0x5C;  /* several rows, selected by dragging over them */
constexpr short kPromptsList = 1005;
enum { kEntryCm = 2, kEntryInches = 4 };


void clearDistances(void) {
  if (gDistanceList != nullptr) DisposeHandle(gDistanceList);
  gDistanceList = nullptr;
  gDistanceCount = 0;
  gDistanceRowCount = 0;
}

Rect itemBox(DialogPtr dialog, short item) {
  short kind;
  Handle h;
  Rect box;
  GetDialogItem(dialog, item, &kind, &h, &box);
  return box;
}

void drawDistanceList(DialogPtr dialog, short item) {
  Rect box = itemBox(dialog, item);
  InsetRect(&box, -1, -1);
  FrameRect(&box);
  if (gDistanceRows != nullptr) LUpdate(nullptr, gDistanceRows);
}

void drawSeparator(DialogPtr dialog, short item) { drawItemBottomLine(dialog, item); }

} // namespace

/* ---- The command ---- */

int makeParallelConstrLines(ConstrLineRec *line) {
  PatDoc **doc = gCurPatDoc;
  if (line != nullptr && doc != nullptr && gDistanceList != nullptr) {
    const double a = line->a, b = line->b, c = line->c;
    // Taking the line as ax + by + c = 0, the sign of b (of a when b is 0) decides which way c
    // must move. For a = 0, b = 1, c = -10 (y = 10), a distance of 4 gives c = -14, so y = 14;
    // with b = -1, c = 10, it gives c = 14, again y = 14. The shift equals d only while (a, b) has
    // length 1.
    const bool plus = b == 0.0 ? a <= 0.0 : b <= 0.0;
    for (long i = 0; i < gDistanceCount; i++) {
      // The handle is dereferenced anew on each pass, because adding a line may allocate memory
      // and move the block.
      const double d = ((const double *)*gDistanceList)[i];
      addConstrLine(doc, a, b, plus ? c + d : c - d);  /* a line that cannot be made is skipped */
    }
  }
  clearDistances();
  return 1;
}

long parallelConstrLinesCmd(void) {
  ConstrLineRec *line = (ConstrLineRec *)getFirstSelObj(kKindConstrLine);
  if (line == nullptr) return 0;
  drawPatDoc();
  deselectConstr(line, 1);
  invalSelSummary();
  // Starting with no list means that a handle found after the dialog can only come from its OK.
  clearDistances();
  gRedrawAfterDialog = 1;
  runModalDialog(kParallelLinesDialogId, runDistanceListDialog);
  // OK with no rows leaves a handle but a count of 0, and is treated like Cancel.
  if (gDistanceList != nullptr && gDistanceCount > 0) {
    CmdArgsRec args = cmdArgs(0);
    args.ref1 = (intptr_t)line;
    const long r = gToolEntries.doRegisteredCmd(kCmdParallelLines, 0, args);
    clearDistances();  /* a command the recorder refused leaves its list behind */
    return r;
  }
  clearDistances();
  // The line was deselected before the dialog opened, so the path that adds nothing has to restore
  // its selection.
  selectConstr(line, 1);
  invalSelSummary();
  if (gCurPatWindow != nullptr) setOriginFromScroll(gCurPatWindow);
  drawPatDoc();
  return 0;
}

/* ---- Dialog 427 ---- */

int setupDistanceListDialog(DialogPtr dialog) {
  const bool imperial = gCurPatDoc != nullptr && (*gCurPatDoc)->units == kUnitsImperial;
  setItemIndString(dialog, kDistItemUnit, kPromptsList, imperial ? kEntryInches : kEntryCm);
  Rect box = itemBox(dialog, kDistItemList);
  Rect view = box;
  // The list control puts its vertical scroll bar outside the view rectangle, so the view gives up
  // that width to keep the bar inside the item's box.
  view.right = (short)(view.right - kListBarWidth);
  // No rows and one column; rows come later through LAddRow.
  Rect bounds = {0, 0, 0, 1};
  gDistanceRows = LNew(&view, &bounds, Point{kRowHeight, 0}, 0, dialog, 0, 0, 0, 1);
  if (allocFailed(gDistanceRows)) return 0;
  SetListSelectionFlags(gDistanceRows, kDistanceSelFlags);
  gDistanceRowCount = 0;
  LDoDraw(1, gDistanceRows);
  SelectDialogItemText(dialog, kDistItemField, 0, 32767);
  return 1;
}

// With dropLast set, the field's last character is removed before parsing, for a caller whose key
// has already reached the field. A text that is empty or does not parse adds no row and stays in
// the field.
void addDistanceFromField(DialogPtr dialog, int dropLast) {
  Str255 text;
  getItemText(dialog, kDistItemField, text);
  if (dropLast && text[0] > 0) {
    text[0]--;
    setItemText(dialog, kDistItemField, text);
  }
  double value = 0.0;
  if (text[0] == 0 || !parseLengthText(text, &value)) {
    beepWithMessage(kBeepUnreadDistance);
    return;
  }
  const short row = LAddRow(1, (short)gDistanceRowCount, gDistanceRows);
  LSetCell(text + 1, text[0], Point{row, 0}, gDistanceRows);
  gDistanceRowCount++;
  // Selecting the whole text lets the next typed distance replace this one.
  SelectDialogItemText(dialog, kDistItemField, 0, 32767);
}

void deleteSelectedDistances(void) {
  if (gDistanceRows == nullptr) return;
  // Runs from the bottom up because a deletion renumbers the rows below it. With rows 1 and 2
  // selected, deleting 1 first would turn 2 into 1 and the loop would step past it.
  for (long r = gDistanceRowCount - 1; r >= 0; r--) {
    Cell cell = {(short)r, 0};
    if (LGetSelect(0, &cell, gDistanceRows)) {
      LDelRow(1, (short)r, gDistanceRows);
      gDistanceRowCount--;
    }
  }
}

void updateDeleteDistanceItem(DialogPtr dialog) {
  Cell cell = {0, 0};
  // With its first argument 1, LGetSelect searches onward from the given cell, so starting at row
  // 0 finds a selection in any row.
  const bool any = gDistanceRows != nullptr && gDistanceRowCount > 0 && LGetSelect(1, &cell, gDistanceRows);
  enableCtlItem(dialog, kDistItemDelete, any);
}

int collectDistances(void) {
  const long n = gDistanceRowCount;
  if (gDistanceList != nullptr) DisposeHandle(gDistanceList);
  gDistanceList = nullptr;
  gDistanceCount = 0;
  // Room for at least one double, so an empty list still gets a real handle.
  Handle h = NewHandle((Size)((n > 0 ? n : 1) * (long)sizeof(double)));
  if (allocFailed(h)) return 0;
  for (long r = 0; r < n; r++) {
    unsigned char text[256];
    // On entry the room available, on return the bytes copied; 255 leaves the first byte free for
    // the length.
    short len = 255;
    LGetCell(text + 1, &len, Point{(short)r, 0}, gDistanceRows);
    text[0] = (unsigned char)len;
    double value = 0.0;
    parseLengthText(text, &value);  /* every row parsed when it was added */
    ((double *)*h)[r] = value * kModelUnitsPerCm;
  }
  // The globals are set only once every value is stored, so a failed allocation leaves them nil
  // and 0.
  gDistanceList = h;
  gDistanceCount = n;
  return 1;
}

Boolean distanceListFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what == mouseDown && gDistanceRows != nullptr) {
    Point local = event->where;
    GlobalToLocalWindow(dialog, &local);
    Rect box = itemBox(dialog, kDistItemList);
    if (PtInRect(local, &box)) {
      LClick(local, event->modifiers, gDistanceRows);
      updateDeleteDistanceItem(dialog);
      return 0;
    }
  }
  if ((event->what == keyDown || event->what == autoKey) && (event->message & charCodeMask) == '+') {
    /* The filter sees the key before the field does: the field holds no '+' to drop, and
       taking the event here keeps it out. */
    addDistanceFromField(dialog, 0);
    updateDeleteDistanceItem(dialog);
    *itemHit = 0;
    return 1;
  }
  return dialogKeyFilter(dialog, event, itemHit);
}

void runDistanceListDialog(DialogPtr dialog) {
  if (!setupDistanceListDialog(dialog)) return;
  SetDialogItemProc(dialog, kDistItemList, drawDistanceList);
  SetDialogItemProc(dialog, kDistItemSeparator, drawSeparator);
  updateDeleteDistanceItem(dialog);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(distanceListFilter, &item);
    if (item == kDistItemOK) {
      // Must come before LDispose, since it reads the rows. If it fails there is no list, and the
      // command ends as after Cancel.
      collectDistances();
      break;
    }
    if (item == kDistItemCancel) break;
    if (item == kDistItemAdd) addDistanceFromField(dialog, 0);
    else if (item == kDistItemDelete) deleteSelectedDistances();
    updateDeleteDistanceItem(dialog);
  }
  LDispose(gDistanceRows);
  gDistanceRows = nullptr;
}
