/*
 * sizepick.cpp: the size pick dialog (see sizepick.h).
 */
#include "design/garments/sizepick.h"

#include "design/garments/articlepat.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/lists.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/windows.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"

#include <string.h>

// Runs a modal list dialog in which some sizes of a pattern are picked, and leaves the result in
// global tables. sizePickDialogProc finds the pattern, takeSizes copies its sizes into the tables,
// initSizePicks sets the starting picks, and the loop works on a list whose clicks and drawing go
// through sizePickFilter. The caller sets gSizePickForGarment before the dialog runs, since it
// decides the pattern, the starting picks and whether the check box shows. OK copies the list
// selection into gSizePickFlags and sets gSizePickAccepted; the other tables are filled even if
// the user cancels.
int32_t gSizePickCount = 0;
int32_t gSizePickBase = 0;
char *gSizePickNames[kMaxSizes] = {};
uint8_t gSizePickFlags[kMaxSizes] = {};
uint8_t gSizePickOwnSizeOnly = 1;
uint8_t gSizePickForGarment = 0;
uint8_t gSizePickFirstGarmentUse = 1;
uint8_t gSizePickAccepted = 0;

namespace {

constexpr short kStrListPrompts = 1005;
constexpr short kScrollStrip = 16;
/* Several rows by click or drag; Shift extends the run from the last click, Command turns one
   row over and the rows dragged over after it take its new state. */
constexpr short kSizePickListFlags = lExtendDrag | lNoRect | lUseSense;

// Exists only while sizePickDialogProc runs; the filter tests it for nil before touching the list.
ListHandle sList = nullptr;
Rect sListBox;   /* item 3 with the scroll bar strip */

PatRec **firstSelectedPat(void) {
  if (!gCurPatDoc) return nullptr;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && isPatSelected(p, 1)) return p;
  return nullptr;
}

PatRec **pickPattern(void) {
  if (!gSizePickForGarment) return firstSelectedPat();
  // Garment mode uses the article at index 0; with no current garment or no article the result is
  // nil and the dialog ends before it shows.
  ArticleRec **a = gCurGarment ? getArticleFromIndex(0, gCurGarment) : nullptr;
  if (!a) return nullptr;
  WindowPtr window = nullptr;
  int wasOpen = 0;
  return getArticlePat(a, &window, &wasOpen);
}

/* The pattern's sizes into the tables; a pattern without rules is asked through a rule of its
   sizes made for the while. 0 when memory is short. */
int takeSizes(PatRec **pat) {
  int32_t count = 0, base = 0;
  char **names = nullptr;
  GRuleRec **temp = nullptr;
  if (patNodesHaveGRules(pat)) {
    getPatSizes(pat, &count, &base, &names);
  } else {
    temp = newGRuleForPat(pat);
    if (!temp) return 0;
    count = (*temp)->sizeCount;
    base = (*temp)->baseSize;
    names = (*temp)->sizeNames;
  }
  // The name and flag tables have kMaxSizes entries, so sizes past that are not offered.
  if (count > kMaxSizes) count = kMaxSizes;
  // The names of the previous use are freed here and not when the dialog closes, so they stay
  // readable for the caller until the next use.
  for (char *&n : gSizePickNames) {
    if (n) DisposePtr(n);
    n = nullptr;
  }
  for (int32_t i = 0; i < count; i++)
    gSizePickNames[i] = newCStrCopy(names && names[i] ? names[i] : "");
  gSizePickCount = count;
  gSizePickBase = base;
  // The names array belongs to the temporary rule, so the rule may go only after the copies above
  // are made.
  if (temp) disposeGRule(temp);
  return 1;
}

void drawListFrame(DialogPtr dialog) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  Rect r = sListBox;
  // The frame lies one pixel outside the box, so list cells and scroll bar don't draw over it.
  InsetRect(&r, -1, -1);
  FrameRect(&r);
  LUpdate(nullptr, sList);
  SetPort(saved);
}

Boolean sizePickFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what == mouseDown && sList) {
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(dialog);
    Point p = event->where;
    GlobalToLocal(&p);
    const bool inList = PtInRect(p, &sListBox);
    // LClick tracks the mouse until release and changes the selection itself. Item 0 then makes
    // ModalDialog return with a number the dialog's loop ignores.
    if (inList) LClick(p, event->modifiers, sList);
    SetPort(saved);
    if (inList) {
      *itemHit = 0;
      return 1;
    }
  } else if (event->what == updateEvt && GetEventWindow(event) == dialog && sList) {
    // The list is no dialog item, so DrawDialog leaves it out; it is drawn after the items, inside
    // the same update.
    BeginUpdate(dialog);
    DrawDialog(dialog);
    drawListFrame(dialog);
    EndUpdate(dialog);
    *itemHit = 0;
    return 1;
  }
  /* The key filter also draws the windows behind the dialog on their updates. */
  return dialogKeyFilter(dialog, event, itemHit);
}

}  // namespace

void initSizePicks(void) {
  if (!gSizePickForGarment) {
    for (int32_t i = 0; i < gSizePickCount; i++) gSizePickFlags[i] = 1;
  } else if (gSizePickFirstGarmentUse) {
    // With five sizes and base index 2 the flags become 0 0 1 0 0. Later garment uses skip both
    // branches and keep the flags by index, even if the sizes offered are different ones.
    for (int32_t i = 0; i < gSizePickCount; i++) gSizePickFlags[i] = i == gSizePickBase ? 1 : 0;
    gSizePickFirstGarmentUse = 0;
  }
}

void sizePickDialogProc(DialogPtr dialog) {
  PatRec **pat = pickPattern();
  // These early returns leave gSizePickAccepted as it was, which is why the caller has to clear it
  // beforehand.
  if (!pat || !takeSizes(pat) || gSizePickCount == 0) return;
  initSizePicks();
  if (gSizePickForGarment) setItemIndString(dialog, kSizePickNote, kStrListPrompts, kSizePickStrGarment);
  short kind;
  GetDialogItem(dialog, kSizePickList, &kind, nullptr, &sListBox);
  Rect view = sListBox;
  // The List Manager puts the vertical scroll bar outside the view rectangle, so its 16 pixels are
  // taken off the view's right side.
  view.right = (short)(view.right - kScrollStrip);
  Rect bounds = {0, 0, (short)gSizePickCount, 1};
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  // A cell size of 0, 0 lets the List Manager work out the size from the view and the font.
  sList = LNew(&view, &bounds, Point{0, 0}, 0, dialog, 1, 0, 0, 1);
  SetPort(saved);
  if (allocFailed(sList)) return;
  SetListSelectionFlags(sList, kSizePickListFlags);
  for (short i = 0; i < gSizePickCount; i++) {
    const char *n = gSizePickNames[i] ? gSizePickNames[i] : "";
    LSetCell(n, (short)strlen(n), Cell{i, 0}, sList);
    if (gSizePickFlags[i]) LSetSelect(1, Cell{i, 0}, sList);
  }
  if (!gSizePickForGarment) setCtlItemValue(dialog, kSizePickOwnOnly, gSizePickOwnSizeOnly ? 1 : 0);
  else HideDialogItem(dialog, kSizePickOwnOnly);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(sizePickFilter, &item);
    if (item == kSizePickOK) {
      int32_t picked = 0;
      // The picks are gathered in a local table first, so an OK refused for lack of picks leaves
      // gSizePickFlags alone. It starts zeroed, so the copy also clears the flags past
      // gSizePickCount.
      uint8_t flags[kMaxSizes] = {};
      for (short i = 0; i < gSizePickCount; i++) {
        Cell c = {i, 0};
        Cell found = c;
        // With 0 as its first argument LGetSelect tests just this cell instead of searching on for
        // the next selected one.
        flags[i] = LGetSelect(0, &found, sList) ? 1 : 0;
        picked += flags[i];
      }
      if (picked == 0) {
        SysBeep(1);
        continue;
      }
      memcpy(gSizePickFlags, flags, sizeof flags);
      if (!gSizePickForGarment) gSizePickOwnSizeOnly = isCtlItemOn(dialog, kSizePickOwnOnly) ? 1 : 0;
      gSizePickAccepted = 1;
      break;
    }
    if (item == kSizePickCancel) {
      gSizePickAccepted = 0;
      break;
    }
  }
  LDispose(sList);
  sList = nullptr;
}
