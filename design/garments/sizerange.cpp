/*
 * sizerange.cpp: the size range dialog, its working copy, pages and stored size sets (see
 * sizerange.h). What the callers do with the result is in sizerangeapply.cpp.
 */
#include "design/garments/sizerange.h"

#include <string.h>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelist.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/lists.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/windows.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "shell/help/help.h"
#include "shell/prefsfile/sizesets.h"

// Edits a list of sizes (names, in-use marks and a base) in a paged dialog, working on the copy in
// gSizeEdit. The normal order is openSizesDialog, one of the load functions, runSizesDialog and
// closeSizesDialog; freeSizeEdit releases the copy separately, so the result outlives the window.
// Names and boxes on the shown page live in the dialog until readSizePage fetches them, so it must
// run before rows move or the page turns. runSizesDialog returns on OK without that call and
// reports through SizeChanges what kinds of change were made. Stored sets are kept in the chain
// gSizeSets, whose order matches the rows of the preset list.
SizeEditRec gSizeEdit = {};
void (*gSwitchSizeSetProc)(DialogPtr dialog, SizeChanges *changes) = nullptr;

namespace {

constexpr short kPromptList = 1005;
constexpr short kScrollStrip = 16;
constexpr short kPresetRowHeight = 17;
constexpr short kAltButtonsStrip = 40;

ListHandle sPresetList = nullptr;
Rect sPresetBox;          /* item 95: the list with its scroll bar strip */
// Is -1 when no row is remembered. It may differ from the list's selection until runSizesDialog
// handles the click.
long sPresetRow = -1;     /* the remembered row */

// A row has six consecutive items, from its base radio to its delete button, so row 2's item is
// the first row's plus 12.
short rowItem(short first, int32_t k) { return (short)(first + 6 * k); }
// Pages count from 1 and entries from 0.
int32_t firstEntryOfPage(void) { return (gSizeEdit.page - 1) * kSizeRowsPerPage; }
// A full page doesn't open another: with n rows per page, n sizes give 1 page and n + 1 give 2.
int32_t lastPageOf(int32_t count) { return (count - 1) / kSizeRowsPerPage + 1; }

void freeNames(void) {
  for (char *&n : gSizeEdit.names) {
    if (n) DisposePtr(n);
    n = nullptr;
  }
}

void setNameItem(DialogPtr dialog, short item, const char *name) {
  Str255 p;
  cStrToPStr(name ? name : "", p);
  setItemText(dialog, item, p);
}

/* A copy of the item's text; nil when memory is short. */
char *itemCopy(DialogPtr dialog, short item) {
  Str255 p;
  getItemText(dialog, item, p);
  char c[256];
  pStrToCStr(p, c);
  return newCStrCopy(c);
}

void setEditColumn(DialogPtr dialog, short first, Boolean on) {
  for (int32_t k = 0; k < kSizeRowsPerPage; k++) enableCtlItem(dialog, rowItem(first, k), on);
}

/* The dimmed column on the dialog's buttons (the append button goes with the insert column). */
void applyDimmedColumn(DialogPtr dialog) {
  // Insertions and deletions can't be mixed in one working copy, because map has two meanings:
  // inserted entries are marked at their current index, deleted ones at their index in the loaded
  // list. The first change of one kind therefore dims the other column, and setSizeEdit lifts this
  // together with clearing the map.
  const bool insertOn = gSizeEdit.dimmed != kSizeDimInsert;
  setEditColumn(dialog, kSizeItemInsert, insertOn);
  enableCtlItem(dialog, kSizeItemAppend, insertOn);
  setEditColumn(dialog, kSizeItemDelete, gSizeEdit.dimmed != kSizeDimDelete);
}

// Runs as the item procedure of the preset list's item, so DrawDialog draws the list along with
// the other items.
void drawPresetList(DialogPtr dialog, short) {
  if (!sPresetList) return;
  Rect r = sPresetBox;
  InsetRect(&r, -1, -1);
  FrameRect(&r);
  (void)dialog;
  LUpdate(nullptr, sPresetList);
}

// Cuts the name to 255 characters and always ends it, as strncpy doesn't when the name fills the
// buffer; out must hold 256 bytes.
void presetName(const SizeSetRec *s, char *out) {
  const char *n = s && s->setName ? s->setName : "";
  strncpy(out, n, 255);
  out[255] = 0;
}

// Gives nil past the end of the chain. A negative index would give the first set, so -1 has to be
// caught before the call.
SizeSetRec *presetAt(long index) {
  SizeSetRec *s = gSizeSets;
  for (long i = 0; s && i < index; i++) s = s->next;
  return s;
}

void selectPresetRow(long row) {
  if (!sPresetList) return;
  // LSetSelect doesn't turn off other rows by itself, so the loop sets the wanted row and clears
  // the rest.
  for (short i = 0; i < (short)gSizeSetCount; i++) LSetSelect(i == row, Cell{i, 0}, sPresetList);
}

Boolean sizeDialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what == mouseDown) {
    // ModalDialog hands back just an item number, so the option key is noted here for
    // clickInUseBox to use afterwards.
    gSizeEdit.optionClick = (event->modifiers & optionKey) ? 1 : 0;
    if (sPresetList) {
      GrafPtr saved;
      GetPort(&saved);
      SetPortWindowPort(dialog);
      Point p = event->where;
      GlobalToLocal(&p);
      const bool inList = PtInRect(p, &sPresetBox);
      Boolean twice = 0;
      if (inList) twice = LClick(p, event->modifiers, sPresetList);
      SetPort(saved);
      if (inList) {
        // The first click of the pair has already come back as kSizeItemPresetList, where
        // runSizesDialog marks the changes for a newly chosen row. The second click loads the set
        // here, and as sPresetRow is then equal to the selected row, nothing is marked again.
        if (twice && gSizeEdit.presetLoadOK) {
          Cell c = {0, 0};
          if (LGetSelect(1, &c, sPresetList)) {
            sPresetRow = c.v;
            loadSelSizePreset(dialog);
          }
        }
        *itemHit = kSizeItemPresetList;
        return 1;
      }
    }
  } else if (event->what == updateEvt && GetEventWindow(event) == dialog && sPresetList) {
    BeginUpdate(dialog);
    DrawDialog(dialog);
    EndUpdate(dialog);
    *itemHit = 0;
    return 1;
  }
  return dialogFilter(dialog, event, itemHit);
}

/* Base radio of the row of item. */
void clickBaseSizeRadio(DialogPtr dialog, short item, SizeChanges *ch) {
  // Division by 6 turns the item into its row: kSizeItemBase + 12 is row 2, which on page 1 is
  // entry 2.
  const int32_t e = (item - kSizeItemBase) / 6 + firstEntryOfPage();
  if (e == gSizeEdit.base || e >= gSizeEdit.count) return;
  const int32_t first = firstEntryOfPage();
  // The old radio has to be turned off by hand, but only when its row is on this page; on other
  // pages showSizePage sets the radios from gSizeEdit.base.
  if (gSizeEdit.base >= first && gSizeEdit.base < first + kSizeRowsPerPage)
    setCtlItemValue(dialog, rowItem(kSizeItemBase, gSizeEdit.base - first), 0);
  setCtlItemValue(dialog, item, 1);
  gSizeEdit.base = e;
  ch->changed = ch->base = 1;
}

/* The dialog manager has turned the clicked box over already; with the option key every box
   of the page follows it (the opposite of its value before the click). */
void clickInUseBox(DialogPtr dialog, short item, SizeChanges *ch) {
  // gSizeEdit.inUse is not touched here; readSizePage picks up the boxes later.
  ch->changed = ch->flags = 1;
  if (!gSizeEdit.optionClick) return;
  const short now = isCtlItemOn(dialog, item) ? 1 : 0;
  const int32_t first = firstEntryOfPage();
  for (int32_t k = 0; k < kSizeRowsPerPage && first + k < gSizeEdit.count; k++)
    setCtlItemValue(dialog, rowItem(kSizeItemInUse, k), now);
}

/* OK: question 24 when the garment's graded patterns would be changed; 0 keeps the dialog. */
int confirmSizeChanges(const SizeChanges *ch, int askOnOK) {
  // Changes of in-use marks alone don't bring up the question.
  if (askOnOK && ch->changed && (ch->count || ch->base || ch->names))
    return askByIndex(kAskSizeChangeAll, 4);
  return 1;
}

}  // namespace

/* ---- The working copy ---- */

int setSizeEdit(int32_t count, int32_t base, char *const *names, const uint8_t *inUse) {
  // The old names go first, so the names passed in must not be those of gSizeEdit itself.
  freeNames();
  // Out-of-range values are brought in range rather than refused: count 0 with base 3 becomes one
  // size with base 0. If names is given, it therefore needs a first entry even when count is 0.
  if (count < 1) count = 1;
  if (count > kMaxSizes) count = kMaxSizes;
  if (base < 0 || base >= count) base = 0;
  for (int32_t i = 0; i < count; i++) {
    gSizeEdit.names[i] = newCStrCopy(names && names[i] ? names[i] : "");
    // A failed copy frees the names made so far and leaves an empty working copy, never a
    // half-filled one.
    if (allocFailed(gSizeEdit.names[i])) {
      freeNames();
      gSizeEdit.count = 0;
      return 0;
    }
    gSizeEdit.inUse[i] = inUse ? (inUse[i] ? 1 : 0) : 1;
  }
  for (int32_t i = count; i < kMaxSizes; i++) gSizeEdit.inUse[i] = 0;
  gSizeEdit.count = count;
  // Stays fixed while count changes, since deleteSizeRow looks up deleted sizes by their place in
  // the loaded list.
  gSizeEdit.loadedCount = count;
  gSizeEdit.base = base;
  memset(gSizeEdit.map, 0, sizeof gSizeEdit.map);
  gSizeEdit.page = 1;
  gSizeEdit.lastPage = lastPageOf(count);
  gSizeEdit.dimmed = kSizeDimNone;
  return 1;
}

void freeSizeEdit(void) {
  freeNames();
  gSizeEdit.count = 0;
  memset(gSizeEdit.map, 0, sizeof gSizeEdit.map);
}

int loadGarmentSizeEdit(DialogPtr dialog) {
  if (!gCurGarment) return 0;
  GarmentRec *g = *gCurGarment;
  // A nil dialog is allowed in the load functions: the copy is filled and nothing is shown.
  if (!setSizeEdit(g->sizeCount, g->baseSize, g->sizeNames, g->sizeFlags)) return 0;
  if (dialog) {
    applyDimmedColumn(dialog);
    showSizePage(dialog, 1);
  }
  return 1;
}

int loadPatSizeEdit(DialogPtr dialog, PatRec **pat) {
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  uint8_t inUse[kMaxSizes];
  for (uint8_t &f : inUse) f = 1;
  SizeListRec *list = pat ? (*pat)->sizeList : nullptr;
  if (list) {
    if (gSizeEdit.mode == 0) {
      // A pattern's size list stores 1 for a size that is switched off, the opposite of
      // gSizeEdit.inUse, so the flags are turned over.
      for (int32_t i = 0; i < kMaxSizes; i++) inUse[i] = list->sizeFlags[i] ? 0 : 1;
    } else {
      int32_t c1 = 0, c2 = 0, b = 0;
      char **n = nullptr;
      // Only the two counts are wanted here, to split the combined flags; base and names have been
      // fetched above.
      getPatSizesForMode(pat, &c1, &b, &n, 1);
      getPatSizesForMode(pat, &c2, &b, &n, 2);
      readAltInUse(list->sizeFlags, c1, c2, gSizeEdit.mode, inUse);
    }
  }
  if (!setSizeEdit(count, base, names, inUse)) return 0;
  if (dialog) {
    applyDimmedColumn(dialog);
    showSizePage(dialog, 1);
  }
  return 1;
}

int loadPresetSizeEdit(DialogPtr dialog, long index) {
  SizeSetRec *s = presetAt(index);
  if (!s) return 0;
  // Stored sets keep their flags in the same sense as gSizeEdit.inUse, so unlike a pattern's they
  // pass unchanged.
  if (!setSizeEdit(s->count, s->baseSize, s->sizeNames, s->flags)) return 0;
  if (dialog) {
    applyDimmedColumn(dialog);
    showSizePage(dialog, 1);
  }
  return 1;
}

void readAltInUse(const uint8_t *off, int32_t count1, int32_t count2, int32_t list,
                  uint8_t *inUse) {
  // The off flags cover combinations of two lists, with entry i of list 1 and j of list 2 at i *
  // count2 + j. An entry is in use when at least one of its combinations is not off. With counts 2
  // and 3 and all but flag 4 off, 4 = 1 * 3 + 1, so list 1 reads 0 1 and list 2 reads 0 1 0.
  const int32_t n = list == 1 ? count1 : count2;
  for (int32_t i = 0; i < n && i < kMaxSizes; i++) inUse[i] = 0;
  for (int32_t i = 0; i < count1; i++)
    for (int32_t j = 0; j < count2; j++) {
      const int32_t c = i * count2 + j;
      if (c >= kMaxSizes || off[c]) continue;
      inUse[list == 1 ? i : j] = 1;
    }
}

void writeAltInUse(uint8_t *off, int32_t count1, int32_t count2, int32_t list,
                   const uint8_t *inUse) {
  uint8_t other[kMaxSizes];
  // The other list's marks must be read before the loop overwrites the flags they come from.
  readAltInUse(off, count1, count2, list == 1 ? 2 : 1, other);
  for (int32_t i = 0; i < count1; i++)
    for (int32_t j = 0; j < count2; j++) {
      const int32_t c = i * count2 + j;
      if (c >= kMaxSizes) continue;
      // A combination is on when both its entries are in use. With counts 2 and 3, list 2 at 0 1 0
      // and list 1 set to 1 1, combinations 1 and 4 are on and the other four off. A combination
      // that was off by itself is turned on if both its entries are in use.
      const bool on = list == 1 ? inUse[i] && other[j] : other[i] && inUse[j];
      off[c] = on ? 0 : 1;
    }
}

/* ---- The dialog ---- */

DialogPtr openSizesDialog(int withAltSets, short titleEntry) {
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), kSizeRangeDialogId);
  DialogPtr dialog = GetNewDialog(kSizeRangeDialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
  fatalIfNil(dialog);
  if (!dialog) return nullptr;
  gCurDialogId = kSizeRangeDialogId;
  if (!withAltSets) {
    // The set buttons lie in the bottom strip, so without them the window is made shorter by that
    // strip.
    Rect r;
    GetWindowPortBounds(dialog, &r);
    SizeWindow(dialog, (short)(r.right - r.left), (short)(r.bottom - r.top - kAltButtonsStrip), 1);
    /* The line above the set buttons goes with them: left, it doubles the dialog's bottom edge. */
    HideDialogItem(dialog, kSizeItemButtonLine);
  }
  // The sets are read afresh at each opening, replacing whatever chain was still held.
  disposeSizeSets(gSizeSets);
  gSizeSets = readSizeSets(&gSizeSetCount);
  short kind;
  Handle h;
  GetDialogItem(dialog, kSizeItemPresetList, &kind, &h, &sPresetBox);
  Rect view = sPresetBox;
  view.right = (short)(view.right - kScrollStrip);
  // One column and no rows; the loop below adds a row per stored set in chain order, which lets a
  // row number serve as the index for presetAt.
  Rect bounds = {0, 0, 0, 1};
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  sPresetList = LNew(&view, &bounds, Point{kPresetRowHeight, (short)(view.right - view.left)}, 0,
                     dialog, 1, 0, 0, 1);
  SetPort(saved);
  if (allocFailed(sPresetList)) {
    DisposeDialog(dialog);
    gCurDialogId = 0;
    return nullptr;
  }
  SetListSelectionFlags(sPresetList, lOnlyOne);
  short row = 0;
  for (SizeSetRec *s = gSizeSets; s; s = s->next, row++) {
    char n[256];
    presetName(s, n);
    LAddRow(1, row, sPresetList);
    LSetCell(n, (short)strlen(n), Cell{row, 0}, sPresetList);
  }
  sPresetRow = -1;
  /* The lines lie inside their items, one pixel above the bottom: a hidden row's line goes
     with its item's place. */
  for (int32_t k = 0; k < kSizeRowsPerPage; k++)
    SetDialogItemProc(dialog, rowItem(kSizeItemRowLine, k), drawItemBottomLine);
  SetDialogItemProc(dialog, kSizeItemAppendLine, drawItemBottomLine);
  SetDialogItemProc(dialog, kSizeItemButtonLine, drawItemBottomLine);
  SetDialogItemProc(dialog, kSizeItemPresetLine, grayLeftLineItemProc);
  SetDialogItemProc(dialog, kSizeItemPresetList, drawPresetList);
  updateSizeDialogButtons(dialog);
  // Entry 0 keeps the title from the dialog template.
  if (titleEntry) {
    Str255 t;
    GetIndString(t, kPromptList, titleEntry);
    SetWTitle(dialog, t);
  }
  return dialog;
}

void closeSizesDialog(DialogPtr dialog) {
  // The list goes before the dialog, because its scroll bar belongs to the dialog's window. The
  // nil pointer then stops the filter and drawing code from using it. gSizeEdit is left alone.
  if (sPresetList) LDispose(sPresetList);
  sPresetList = nullptr;
  sPresetRow = -1;
  disposeSizeSets(gSizeSets);
  gSizeSets = nullptr;
  gSizeSetCount = 0;
  if (dialog) DisposeDialog(dialog);
  gCurDialogId = 0;
}

void readSizePage(DialogPtr dialog) {
  const int32_t first = firstEntryOfPage();
  for (int32_t k = 0; k < kSizeRowsPerPage && first + k < gSizeEdit.count; k++) {
    char *name = itemCopy(dialog, rowItem(kSizeItemName, k));
    // When memory is short the entry keeps its previous name. The base needs no reading, as
    // clickBaseSizeRadio stores it at once.
    if (name) {
      if (gSizeEdit.names[first + k]) DisposePtr(gSizeEdit.names[first + k]);
      gSizeEdit.names[first + k] = name;
    }
    gSizeEdit.inUse[first + k] = isCtlItemOn(dialog, rowItem(kSizeItemInUse, k)) ? 1 : 0;
  }
}

void showSizePage(DialogPtr dialog, int32_t page) {
  // Must be set first, because firstEntryOfPage works from it. Typed names and boxes of the page
  // shown before are overwritten below, so they have to be read beforehand.
  gSizeEdit.page = page;
  enableCtlItem(dialog, kSizeItemPrevPage, page > 1);
  enableCtlItem(dialog, kSizeItemNextPage, page < gSizeEdit.lastPage);
  const int32_t first = firstEntryOfPage();
  int32_t rows = gSizeEdit.count - first;
  if (rows < 0) rows = 0;
  if (rows > kSizeRowsPerPage) rows = kSizeRowsPerPage;
  for (int32_t k = 0; k < kSizeRowsPerPage; k++) {
    if (k < rows) {
      const int32_t e = first + k;
      setCtlItemValue(dialog, rowItem(kSizeItemBase, k), e == gSizeEdit.base ? 1 : 0);
      setNameItem(dialog, rowItem(kSizeItemName, k), gSizeEdit.names[e]);
      setCtlItemValue(dialog, rowItem(kSizeItemInUse, k), gSizeEdit.inUse[e] ? 1 : 0);
      for (short item = rowItem(kSizeItemBase, k); item <= rowItem(kSizeItemDelete, k); item++)
        ShowDialogItem(dialog, item);
    } else {
      for (short item = rowItem(kSizeItemBase, k); item <= rowItem(kSizeItemDelete, k); item++)
        HideDialogItem(dialog, item);
    }
  }
  // True when the last page is exactly full: there is no free row left to hold an insert button
  // for the end of the list, so the separate append button appears.
  if (rows == kSizeRowsPerPage && gSizeEdit.count - first == kSizeRowsPerPage) {
    ShowDialogItem(dialog, kSizeItemAppend);
    ShowDialogItem(dialog, kSizeItemAppendLine);
  } else {
    HideDialogItem(dialog, kSizeItemAppend);
    HideDialogItem(dialog, kSizeItemAppendLine);
    // On a last page with room, the first free row shows just its insert button and line, which
    // adds at the end. Deleting the single size of page 2 makes lastPage 1 while page 2 stays
    // shown; rows is then 0 and row 0 gets the button, hence the >= test.
    if (rows < kSizeRowsPerPage && page >= gSizeEdit.lastPage) {
      ShowDialogItem(dialog, rowItem(kSizeItemInsert, rows));
      ShowDialogItem(dialog, rowItem(kSizeItemRowLine, rows));
    }
  }
  if (gSizeEdit.forPats) setItemIndString(dialog, kSizeItemNote, kPromptList, kSizeStrPatsNote);
  if (gSizeEdit.mode == 1 || gSizeEdit.mode == 2) {
    ShowDialogItem(dialog, kSizeItemSet1);
    ShowDialogItem(dialog, kSizeItemSet2);
    enableCtlItem(dialog, kSizeItemSet1, gSizeEdit.mode != 1);
    enableCtlItem(dialog, kSizeItemSet2, gSizeEdit.mode != 2);
  } else {
    HideDialogItem(dialog, kSizeItemSet1);
    HideDialogItem(dialog, kSizeItemSet2);
  }
  if (rows > 0) SelectDialogItemText(dialog, kSizeItemName, 0, 32767);
}

int insertSizeRow(DialogPtr dialog, short item) {
  if (gSizeEdit.count >= kMaxSizes) {
    SysBeep(1);
    return 0;
  }
  // The rows are about to shift, so the typed names and boxes must be in the arrays first.
  readSizePage(dialog);
  const int32_t p = item == kSizeItemAppend
                        ? gSizeEdit.count
                        : (item - kSizeItemInsert) / 6 + firstEntryOfPage();
  if (p < 0 || p > gSizeEdit.count) return 0;
  // The new entry starts with the append item's text as its name. The copy is made before anything
  // moves, so a failure leaves the lists as they were.
  char *name = itemCopy(dialog, kSizeItemAppend);
  if (allocFailed(name)) return 0;
  // Runs from the end down so that no entry is overwritten before it has moved; the map marks
  // travel with their entries.
  for (int32_t i = gSizeEdit.count; i > p; i--) {
    gSizeEdit.names[i] = gSizeEdit.names[i - 1];
    gSizeEdit.inUse[i] = gSizeEdit.inUse[i - 1];
    gSizeEdit.map[i] = gSizeEdit.map[i - 1];
  }
  gSizeEdit.names[p] = name;
  gSizeEdit.inUse[p] = 1;
  gSizeEdit.map[p] = 1;
  // The base stays on the same size: with base 2, inserting at 2 makes it 3, while inserting at 3
  // leaves it.
  if (gSizeEdit.base >= p) gSizeEdit.base++;
  gSizeEdit.count++;
  gSizeEdit.lastPage = lastPageOf(gSizeEdit.count);
  int32_t page = gSizeEdit.page;
  // Adding below a full page puts the entry on the next page, so the display follows it.
  if (p >= firstEntryOfPage() + kSizeRowsPerPage) page++;
  showSizePage(dialog, page);
  const int32_t k = p - firstEntryOfPage();
  // showSizePage has selected the first row's name; clearing the others leaves the new name alone
  // selected, ready to be typed over.
  for (int32_t r = 0; r < kSizeRowsPerPage; r++)
    if (r != k) SelectDialogItemText(dialog, rowItem(kSizeItemName, r), 0, 0);
  SelectDialogItemText(dialog, rowItem(kSizeItemName, k), 0, 32767);
  return 1;
}

int deleteSizeRow(DialogPtr dialog, short item) {
  const int32_t e = (item - kSizeItemDelete) / 6 + firstEntryOfPage();
  if (e < 0 || e >= gSizeEdit.count) return 0;
  // The base can't be deleted, which also keeps the later adjustment simple: base is either before
  // e or after it.
  if (e == gSizeEdit.base || gSizeEdit.count <= 1) {
    SysBeep(1);
    return 0;
  }
  readSizePage(dialog);
  if (gSizeEdit.names[e]) DisposePtr(gSizeEdit.names[e]);
  for (int32_t i = e; i + 1 < gSizeEdit.count; i++) {
    gSizeEdit.names[i] = gSizeEdit.names[i + 1];
    gSizeEdit.inUse[i] = gSizeEdit.inUse[i + 1];
  }
  // The last pointer has moved down one place; left here as well, it would be freed twice.
  gSizeEdit.names[gSizeEdit.count - 1] = nullptr;
  gSizeEdit.inUse[gSizeEdit.count - 1] = 0;
  /* The loaded size that entry e stands for: the (e + 1)-th one not deleted yet. */
  for (int32_t i = 0, kept = 0; i < gSizeEdit.loadedCount; i++) {
    if (gSizeEdit.map[i]) continue;
    // Entry numbers close up after each deletion while map keeps loaded numbers. Deleting entry 1
    // twice from five sizes marks loaded size 1, then loaded size 2, since size 1 is skipped in
    // the count.
    if (kept++ == e) {
      gSizeEdit.map[i] = 1;
      break;
    }
  }
  if (e < gSizeEdit.base) gSizeEdit.base--;
  gSizeEdit.count--;
  gSizeEdit.lastPage = lastPageOf(gSizeEdit.count);
  showSizePage(dialog, gSizeEdit.page);
  return 1;
}

int saveSizePreset(DialogPtr dialog) {
  readSizePage(dialog);
  Str255 p;
  getItemText(dialog, kSizeItemPresetName, p);
  if (p[0] == 0) {
    beepWithMessage(kBeepPresetNameEmpty);
    return 0;
  }
  char name[256];
  pStrToCStr(p, name);
  // Cleared memory leaves the unfilled name pointers nil, so a set abandoned halfway can be given
  // to disposeSizeSet.
  SizeSetRec *set = (SizeSetRec *)NewPtrClear((long)sizeof(SizeSetRec));
  if (allocFailed(set)) return 0;
  set->count = (int16_t)gSizeEdit.count;
  set->baseSize = (int16_t)gSizeEdit.base;
  set->setName = newCStrCopy(name);
  bool ok = set->setName != nullptr;
  for (int32_t i = 0; ok && i < gSizeEdit.count; i++) {
    set->flags[i] = gSizeEdit.inUse[i];
    set->sizeNames[i] = newCStrCopy(gSizeEdit.names[i] ? gSizeEdit.names[i] : "");
    ok = set->sizeNames[i] != nullptr;
  }
  if (!ok) {
    // Called with nil to report the shortage, since the loop above just notes it in ok.
    allocFailed(nullptr);
    disposeSizeSet(set);
    return 0;
  }
  long index = -1;
  Boolean isNew = 1;
  gSizeSets = insertSizeSet(set, gSizeSets, &index, &isNew);
  if (index < 0) {
    disposeSizeSet(set);  /* the user kept the stored one */
    return 0;
  }
  // A set that replaces a stored one of the list keeps its row, so a row is added just for a new
  // one; otherwise rows and chain would no longer match.
  if (isNew) {
    gSizeSetCount++;
    LAddRow(1, (short)index, sPresetList);
    LSetCell(name, (short)strlen(name), Cell{(short)index, 0}, sPresetList);
  }
  selectPresetRow(index);
  sPresetRow = index;
  writeSizeSets(gSizeSetCount, gSizeSets);
  return 1;
}

int deleteSizePreset(DialogPtr) {
  Cell c = {0, 0};
  if (!sPresetList || !LGetSelect(1, &c, sPresetList)) return 0;
  SizeSetRec *s = presetAt(c.v);
  if (!s || askDeleteSizeSet(s) != 1) return 0;
  // Chain, count and list row are changed together, so that the row numbers still index the chain
  // for presetAt.
  gSizeSets = removeSizeSet(gSizeSets, c.v);
  gSizeSetCount--;
  LDelRow(1, c.v, sPresetList);
  writeSizeSets(gSizeSetCount, gSizeSets);
  sPresetRow = -1;
  return 1;
}

int loadSelSizePreset(DialogPtr dialog) {
  if (sPresetRow < 0 || !gSizeEdit.presetLoadOK) return 0;
  // The old working copy is given up before the load, so if the load fails gSizeEdit is left
  // empty.
  freeSizeEdit();
  if (!loadPresetSizeEdit(dialog, sPresetRow)) return 0;
  char n[256];
  presetName(presetAt(sPresetRow), n);
  setNameItem(dialog, kSizeItemPresetName, n);
  SelectWindow(dialog);
  ShowWindow(dialog);
  return 1;
}

void updateSizeDialogButtons(DialogPtr dialog) {
  Cell c = {0, 0};
  // With 1 as its first argument LGetSelect searches onward from the first cell, so any selected
  // row is found.
  const bool selected = sPresetList && LGetSelect(1, &c, sPresetList);
  enableCtlItem(dialog, kSizeItemDeletePreset, selected);
  enableCtlItem(dialog, kSizeItemLoadPreset, selected && gSizeEdit.presetLoadOK);
}

int runSizesDialog(DialogPtr dialog, SizeChanges *ch, int askOnOK) {
  *ch = SizeChanges{};
  for (;;) {
    short item = 0;
    ModalDialog(sizeDialogFilter, &item);
    // Reduces a row item to the matching item of the first row: kSizeItemBase + 8 becomes
    // kSizeItemBase + 2, as 8 % 6 is 2. Items outside the rows give 0, and the full item number
    // still goes to the handlers, which work out the row from it.
    const short rowPart = item >= kSizeItemBase && item < kSizeItemAppend
                              ? (short)((item - kSizeItemBase) % 6 + kSizeItemBase)
                              : 0;
    if (rowPart == kSizeItemName) ch->changed = ch->names = 1;
    if (item == kSizeItemOK) {
      if (confirmSizeChanges(ch, askOnOK)) return 1;
    } else if (item == kSizeItemCancel) {
      return 0;
    } else if (rowPart == kSizeItemBase) {
      clickBaseSizeRadio(dialog, item, ch);
    } else if (rowPart == kSizeItemInUse) {
      clickInUseBox(dialog, item, ch);
    } else if (rowPart == kSizeItemInsert || item == kSizeItemAppend) {
      if (insertSizeRow(dialog, item)) {
        // Names count as changed too, because the entries after the new one have moved to other
        // indexes.
        ch->changed = ch->count = ch->names = 1;
        gSizeEdit.dimmed = kSizeDimDelete;
        applyDimmedColumn(dialog);
      }
    } else if (rowPart == kSizeItemDelete) {
      if (deleteSizeRow(dialog, item)) {
        ch->changed = ch->count = ch->names = 1;
        gSizeEdit.dimmed = kSizeDimInsert;
        applyDimmedColumn(dialog);
      }
    } else if (item == kSizeItemPrevPage || item == kSizeItemNextPage) {
      readSizePage(dialog);
      // showSizePage disables the page button at either end, which keeps this step within the
      // pages.
      showSizePage(dialog, gSizeEdit.page + (item == kSizeItemNextPage ? 1 : -1));
      SelectWindow(dialog);
    } else if (item == kSizeItemPresetList) {
      Cell c = {0, 0};
      // Choosing another row marks every kind of change already at this point, since loading the
      // set marks nothing itself.
      if (sPresetList && LGetSelect(1, &c, sPresetList) && c.v != sPresetRow) {
        ch->changed = ch->count = ch->base = ch->names = ch->flags = 1;
        sPresetRow = c.v;
      }
    } else if (item == kSizeItemSavePreset) {
      saveSizePreset(dialog);
    } else if (item == kSizeItemDeletePreset) {
      deleteSizePreset(dialog);
    } else if (item == kSizeItemLoadPreset) {
      if (sPresetRow >= 0) loadSelSizePreset(dialog);
    } else if ((item == kSizeItemSet1 || item == kSizeItemSet2) && gSwitchSizeSetProc) {
      // The set buttons have no effect unless a procedure was installed; it gets the change record
      // so it can add its own marks.
      gSwitchSizeSetProc(dialog, ch);
    }
    // Done after every item, since a click, a save or a delete may have changed whether a row is
    // selected.
    updateSizeDialogButtons(dialog);
  }
}

long sizePresetRow(void) { return sPresetRow; }
long sizePresetCount(void) { return gSizeSetCount; }
