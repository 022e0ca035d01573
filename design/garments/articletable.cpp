/*
 * articletable.cpp: the article table dialog (see articletable.h).
 */
#include "design/garments/articletable.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "design/garments/articlepat.h"
#include "patmodel/garment.h"
#include "patmodel/geommove.h"
#include "patmodel/pattern.h"
#include "patmodel/patsizes.h"
#include "patmodel/sizename.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/menubar/menubar.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/util/pstrconcat.h"
#include "shell/help/help.h"
#include "shell/tabletext/tabletext.h"
#include "storage/files/fileinfo.h"

namespace {

// Runs a paged dialog over a working copy of the garment's articles, held in gTable. Loading
// copies the chain, builds the size and shrinkage texts from each article's pattern and fits the
// dialog to the columns worth showing. Only the shown page has its edits in dialog fields, so they
// are read into the copy before paging, storing or copying to the clipboard. OK writes the
// differing entries to the articles and frees the copy; Cancel just frees it. Entry i belongs to
// the article at chain position i, so the chain must keep its order while the dialog runs.
enum {
  // Row k has seven consecutive items from 12 + 7k, so the tenth row takes 75 to 81, just below
  // the shrinkage header. The shrinkage and sizes texts have one item a row, 83 to 92 and 94 to
  // 103.
  kItemOK = 1, kItemCancel = 2, kItemPrevious = 3, kItemNext = 4, kItemFirstHeader = 5,
  kItemLabel = 12, kItemQuantity = 13, kItemMirrored = 14, kItemMaterial = 15, kItemValue = 16,
  kItemOption2 = 17, kItemOption1 = 18, kRowItems = 7, kItemShrinkHeader = 82,
  kItemShrink = 83, kItemSizesHeader = 93, kItemSizes = 94, kItemFirstLine = 104,
  kItemLastLine = 114
};
enum { kReportStrList = 1004, kAllSizesText = 20, kNoSizeText = 21 };
enum { kFixedNamesList = 1003, kYesText = 8, kNoText = 9 };
enum { kOption1 = 1, kOption2 = 2 };
constexpr double kNoShrink = 0.0001;

/* One article as the dialog edits it. */
struct TableEntry {
  char label[256];      /* "%2d. %s" */
  int32_t quantity;
  int32_t mirrorQuantity;
  uint32_t flags;
  char *material;       /* owned; nil for none */
  int32_t value;
};

// The two text blocks run parallel to entries and are owned here like them. count covers the
// entries filled so far, page counts from 1, and an all-zero table is the empty state.
struct ArticleTable {
  TableEntry *entries;
  int32_t count;
  short page, lastPage;
  Str255 *sizeTexts, *shrinkTexts;
  uint8_t allSizes, anyShrink;
};
ArticleTable gTable;

/* ---- The article record's fields that the table shows ---- */
int32_t &mirrorOf(ArticleRec *a) { return a->quantity2; }
int32_t &valueOf(ArticleRec *a) { return a->value1; }
// Signed in the article but kept as unsigned in the entry, where the option bits are masked; both
// directions cast.
int32_t &flagsOf(ArticleRec *a) { return a->value3; }
char *&materialOf(ArticleRec *a) { return a->text2; }

const char *orEmpty(const char *s) { return s ? s : ""; }

void setCItemText(DialogPtr dialog, short item, const char *text) {
  Str255 p;
  CopyCStringToPascal(orEmpty(text), p);
  setItemText(dialog, item, p);
}

/* The platform's decimal reading: leading digits with their sign, 0 when there are none,
   kept within 32 bits. */
int32_t itemNumber(DialogPtr dialog, short item) {
  Str255 p;
  getItemText(dialog, item, p);
  char text[256];
  CopyPascalStringToC(p, text);
  // Read in 64 bits so that the limits can be applied before narrowing: 3000000000 becomes
  // 2147483647, and "12abc" gives 12.
  long long v = strtoll(text, nullptr, 10);
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return (int32_t)v;
}

} // namespace

// Works on an empty or half-loaded table too, since nil pointers are skipped, and the reset at the
// end makes a second call do nothing. The material strings go first because they are reached
// through the entries block.
void disposeArticleTable(void) {
  for (int32_t i = 0; gTable.entries && i < gTable.count; i++)
    if (gTable.entries[i].material) DisposePtr(gTable.entries[i].material);
  if (gTable.entries) DisposePtr((Ptr)gTable.entries);
  if (gTable.sizeTexts) DisposePtr((Ptr)gTable.sizeTexts);
  if (gTable.shrinkTexts) DisposePtr((Ptr)gTable.shrinkTexts);
  gTable = ArticleTable{};
}

namespace {

/* The working copy of the chain; 0 when memory is short. */
int copyArticles(void) {
  const int32_t count = (*gCurGarment)->articleCount;
  gTable.count = 0;
  // A garment without articles is no failure; the dialog then shows one page with its rows hidden.
  if (count <= 0) return 1;
  // Cleared memory makes every material nil until it is copied, which disposeArticleTable depends
  // on.
  gTable.entries = (TableEntry *)NewPtrClear((long)count * (long)sizeof(TableEntry));
  if (allocFailed(gTable.entries)) return 0;
  int32_t i = 0;
  for (ArticleRec **a = (*gCurGarment)->articles; a && i < count; a = (*a)->next, i++) {
    TableEntry &e = gTable.entries[i];
    snprintf(e.label, sizeof e.label, "%2d. %s", (int)(i + 1), orEmpty((*a)->name));
    e.quantity = (*a)->quantity;
    e.mirrorQuantity = mirrorOf(*a);
    e.flags = (uint32_t)flagsOf(*a);
    e.value = valueOf(*a);
    // Raised before the material is copied, so a failure there still leaves this entry and the
    // earlier ones within reach of disposal. If the chain ends before articleCount, count is the
    // number really copied.
    gTable.count = i + 1;
    if (materialOf(*a)) {
      e.material = newCStrCopy(materialOf(*a));
      if (allocFailed(e.material)) return 0;
    }
  }
  return 1;
}

void showItem(DialogPtr dialog, short item, bool show) {
  if (show) ShowDialogItem(dialog, item);
  else HideDialogItem(dialog, item);
}

} // namespace

void showArticleTablePage(DialogPtr dialog, short page) {
  gTable.page = page;
  enableCtlItem(dialog, kItemPrevious, page > 1);
  enableCtlItem(dialog, kItemNext, page < gTable.lastPage);
  // Page 3 starts at entry 20.
  const int32_t first = (int32_t)(page - 1) * kArticleTableRows;
  for (short k = 0; k < kArticleTableRows; k++) {
    const int32_t i = first + k;
    const short base = (short)(kItemLabel + kRowItems * k);
    const bool present = i < gTable.count;
    if (present) {
      const TableEntry &e = gTable.entries[i];
      setCItemText(dialog, base, e.label);
      setItemLong(dialog, (short)(base + 1), e.quantity);
      setItemLong(dialog, (short)(base + 2), e.mirrorQuantity);
      setCItemText(dialog, (short)(base + 3), e.material);
      setItemLong(dialog, (short)(base + 4), e.value);
      setCtlItemValue(dialog, (short)(base + 5), (e.flags & kOption2) ? 1 : 0);
      setCtlItemValue(dialog, (short)(base + 6), (e.flags & kOption1) ? 1 : 0);
      if (gTable.anyShrink) setItemText(dialog, (short)(kItemShrink + k), gTable.shrinkTexts[i]);
      // Size texts are read only when allSizes is 0, which makeArticleSizeTexts sets only with
      // both blocks allocated.
      if (!gTable.allSizes) setItemText(dialog, (short)(kItemSizes + k), gTable.sizeTexts[i]);
    }
    // Set for present rows as well as missing ones, because a short last page hides rows that the
    // page before it needs again.
    for (short item = base; item < base + kRowItems; item++) showItem(dialog, item, present);
    showItem(dialog, (short)(kItemShrink + k), present && gTable.anyShrink);
    showItem(dialog, (short)(kItemSizes + k), present && !gTable.allSizes);
  }
  showItem(dialog, kItemShrinkHeader, gTable.anyShrink);
  showItem(dialog, kItemSizesHeader, !gTable.allSizes);
  SelectDialogItemText(dialog, kItemQuantity, 0, 32767);
}


// Relies on gTable.page still being the page whose fields are on screen, so it must run before
// showArticleTablePage changes it. Labels are not read back.
void readArticleTablePage(DialogPtr dialog) {
  const int32_t first = (int32_t)(gTable.page - 1) * kArticleTableRows;
  for (short k = 0; k < kArticleTableRows && first + k < gTable.count; k++) {
    TableEntry &e = gTable.entries[first + k];
    const short base = (short)(kItemLabel + kRowItems * k);
    e.quantity = itemNumber(dialog, (short)(base + 1));
    e.mirrorQuantity = itemNumber(dialog, (short)(base + 2));
    e.value = itemNumber(dialog, (short)(base + 4));
    Str255 p;
    getItemText(dialog, (short)(base + 3), p);
    char text[256];
    CopyPascalStringToC(p, text);
    // An unchanged text keeps its string, and a nil material with an empty field stays nil. When
    // the copy fails, the old material remains.
    if (strcmp(text, orEmpty(e.material)) != 0) {
      char *copy = newCStrCopy(text);
      if (!allocFailed(copy)) {
        if (e.material) DisposePtr(e.material);
        e.material = copy;
      }
    }
    // Only the two option bits are rebuilt and other flag bits survive: flags 5 with just the
    // option 2 box on become 6.
    e.flags &= ~(uint32_t)(kOption1 | kOption2);
    if (isCtlItemOn(dialog, (short)(base + 5))) e.flags |= kOption2;
    if (isCtlItemOn(dialog, (short)(base + 6))) e.flags |= kOption1;
  }
}

namespace {

bool entryDiffers(const TableEntry &e, ArticleRec *a) {
  return e.quantity != a->quantity || e.mirrorQuantity != mirrorOf(a) ||
         e.flags != (uint32_t)flagsOf(a) || e.value != valueOf(a) ||
         strcmp(orEmpty(e.material), orEmpty(materialOf(a))) != 0;
}

/* Writes the working copy back, every page; 1 when an article differed from its entry. */
} // namespace

int storeArticleTable(DialogPtr dialog) {
  // The shown page may hold edits that no paging has read yet.
  readArticleTablePage(dialog);
  int changed = 0;
  int32_t i = 0;
  for (ArticleRec **a = (*gCurGarment)->articles; a && i < gTable.count; a = (*a)->next, i++) {
    TableEntry &e = gTable.entries[i];
    if (!entryDiffers(e, *a)) continue;
    changed = 1;
    (*a)->quantity = e.quantity;
    mirrorOf(*a) = e.mirrorQuantity;
    flagsOf(*a) = (int32_t)e.flags;
    valueOf(*a) = e.value;
    // Compared again because a number alone may have caused the difference; the entry then keeps
    // its string, and disposeArticleTable frees it below.
    if (strcmp(orEmpty(e.material), orEmpty(materialOf(*a))) != 0) {
      if (materialOf(*a)) DisposePtr(materialOf(*a));
      materialOf(*a) = e.material;  /* the entry's string passes to the article */
      e.material = nullptr;
    }
  }
  disposeArticleTable();
  return changed;
}

namespace {

/* The dialog narrowed by the columns left out; the row lines end where the dialog does. */
void fitArticleTableDialog(DialogPtr dialog, short width) {
  Rect bounds;
  GetWindowPortBounds(dialog, &bounds);
  SizeWindow(dialog, width, (short)(bounds.bottom - bounds.top), 1);
  for (short item = kItemFirstLine; item <= kItemLastLine; item++) {
    short kind;
    Handle h;
    Rect box;
    GetDialogItem(dialog, item, &kind, &h, &box);
    // The lines keep a margin of 8 pixels from the new right edge.
    box.right = (short)(width - 8);
    SetDialogItemBox(dialog, item, &box);
  }
}

} // namespace

int loadArticleTable(DialogPtr dialog) {
  // Clears without freeing, so an earlier table must have been stored or disposed of before this
  // call.
  gTable = ArticleTable{};
  if (!copyArticles()) return 0;
  gTable.allSizes = 1;
  gTable.sizeTexts = makeArticleSizeTexts(&gTable.allSizes, &gTable.anyShrink, &gTable.shrinkTexts);
  // Nil texts are normal for an empty table; with articles present they mean that memory was
  // short.
  if (gTable.count > 0 && !gTable.sizeTexts) return 0;
  Rect bounds;
  GetWindowPortBounds(dialog, &bounds);
  short width = (short)(bounds.right - bounds.left);
  if (!gTable.anyShrink) {
    // The sizes header and its ten texts, items 93 to 103, move left into the place of the missing
    // shrinkage column.
    moveItemRange(dialog, kItemSizesHeader, (short)(kItemSizes + (int)kArticleTableRows - 1),
                  -kShrinkColumnWidth, 0);
    width = (short)(width - kShrinkColumnWidth);
  }
  // With both columns left out the dialog becomes 280 pixels narrower.
  if (gTable.allSizes) width = (short)(width - kSizesColumnWidth);
  fitArticleTableDialog(dialog, width);
  // Rounds up with at least one page: 10 articles give 1, 11 give 2, and none give 1.
  gTable.lastPage = (short)((gTable.count > 0 ? (gTable.count - 1) / kArticleTableRows : 0) + 1);
  showArticleTablePage(dialog, 1);
  HiliteMenu(0);
  // doArticleTableDialog enables the menu bar again after the dialog; another caller of this step
  // has to do so itself.
  disableMenuBar();
  return 1;
}

namespace {

// The first byte is the length and the characters follow it.
void pstrToC(ConstStringPtr p, std::string &out) { out.assign((const char *)p + 1, p[0]); }

} // namespace

void copyArticleTableText(DialogPtr dialog) {
  // The clipboard thus gets what is typed at the moment, even before OK has stored it.
  readArticleTablePage(dialog);
  Str255 code, name, folder, headers[7], yes, no, shrinkHeader, sizesHeader;
  CopyCStringToPascal(orEmpty((*gCurGarment)->text2), code);
  getFileInfoName((*gCurGarment)->fileInfo, name);
  getFileInfoFolderPath((*gCurGarment)->fileInfo, folder);
  GarmentTableTexts texts{};
  texts.garmentText = code;
  texts.name = name;
  texts.folder = folder;
  for (short i = 0; i < 7; i++) {
    GetDialogItemText(dialog, (short)(kItemFirstHeader + i), headers[i]);
    texts.items[i] = headers[i];
  }
  GetIndString(yes, kFixedNamesList, kYesText);
  GetIndString(no, kFixedNamesList, kNoText);
  GetDialogItemText(dialog, kItemShrinkHeader, shrinkHeader);
  GetDialogItemText(dialog, kItemSizesHeader, sizesHeader);
  texts.yes = yes;
  texts.no = no;
  texts.item82 = shrinkHeader;
  texts.item93 = sizesHeader;
  texts.show82 = gTable.anyShrink;
  texts.hide93 = gTable.allSizes;
  // Sized once and never resized, so the c_str pointers placed in rows stay valid until
  // copyGarmentTable returns.
  std::vector<std::string> shrink((size_t)gTable.count), sizes((size_t)gTable.count);
  std::vector<GarmentTableRow> rows((size_t)gTable.count);
  for (int32_t i = 0; i < gTable.count; i++) {
    const TableEntry &e = gTable.entries[i];
    if (gTable.shrinkTexts) pstrToC(gTable.shrinkTexts[i], shrink[(size_t)i]);
    if (gTable.sizeTexts) pstrToC(gTable.sizeTexts[i], sizes[(size_t)i]);
    rows[(size_t)i] = GarmentTableRow{e.label, e.quantity, e.value, e.mirrorQuantity,
                                      orEmpty(e.material), e.flags, shrink[(size_t)i].c_str(),
                                      sizes[(size_t)i].c_str()};
  }
  copyGarmentTable(&texts, gTable.count, rows.data());
}


// F5 is reported as handled with item 0, which matches no branch of the dialog loop, so the dialog
// simply goes on.
Boolean articleTableFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (isF5Key(event)) {
    copyArticleTableText(dialog);
    *itemHit = 0;
    return 1;
  }
  return dialogFilter(dialog, event, itemHit);
}

namespace {

// Carries the result out of articleTableProc, which returns nothing; it stays 0 after Cancel or a
// failed load.
int gTableResult = 0;

void articleTableProc(DialogPtr dialog) {
  // A failed load can leave part of the table allocated, so it is disposed of before leaving.
  if (!loadArticleTable(dialog)) {
    disposeArticleTable();
    return;
  }
  SelectWindow(dialog);
  for (short item = kItemFirstLine; item <= kItemLastLine; item++)
    SetDialogItemProc(dialog, item, bottomLineItemProc);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(articleTableFilter, &item);
    if (item == kItemOK) {
      gTableResult = storeArticleTable(dialog);
      break;
    }
    if (item == kItemCancel) {
      disposeArticleTable();
      break;
    }
    if (item == kItemPrevious || item == kItemNext) {
      // The edits are taken into the copy before the same items are filled with another page's
      // rows.
      readArticleTablePage(dialog);
      short page = (short)(gTable.page + (item == kItemNext ? 1 : -1));
      if (page >= 1 && page <= gTable.lastPage) showArticleTablePage(dialog, page);
      SelectWindow(dialog);
      showDialogWindow(dialog);
    }
    /* Typing and the option boxes (turned over by the dialog manager) need nothing here: OK
       compares every entry with its article. */
  }
}

void emptyText(Str255 t) { t[0] = 0; }

} // namespace

Str255 *makeArticleSizeTexts(uint8_t *allSizes, uint8_t *anyShrink, Str255 **shrinkTexts) {
  *allSizes = 1;
  *anyShrink = 0;
  *shrinkTexts = nullptr;
  if (!gCurGarment || (*gCurGarment)->articleCount <= 0) return nullptr;
  const long count = (*gCurGarment)->articleCount;
  Str255 *sizes = (Str255 *)NewPtrClear(count * (long)sizeof(Str255));
  // Tried only when the first block was obtained; if this one fails, the first is released and the
  // caller gets neither.
  Str255 *shrink = sizes ? (Str255 *)NewPtrClear(count * (long)sizeof(Str255)) : nullptr;
  if (allocFailed(sizes) || allocFailed(shrink)) {
    if (sizes) DisposePtr((Ptr)sizes);
    return nullptr;
  }
  long i = 0;
  for (ArticleRec **a = (*gCurGarment)->articles; a && i < count; a = (*a)->next, i++) {
    emptyText(sizes[i]);
    emptyText(shrink[i]);
    WindowPtr window = nullptr;
    int wasOpen = 0;
    PatRec **pat = getArticlePat(a, &window, &wasOpen);
    // A window without a pattern means that the file opened but lacks it, so the article is named
    // here. Without a window, getArticlePat has already shown the reason. Either way the texts
    // stay empty and neither flag changes.
    if (!pat) {
      if (window) {
        Str255 quoted;
        makeQuotedNameMsg((*a)->name, quoted);
        useArrowCursor();
        errorMessage(15, quoted);
      }
      continue;
    }
    // A pattern without a size list counts as using every size. A range text is kept only for a
    // partial list; the fixed texts for all sizes and for none replace it.
    int32_t used = (*pat)->sizeList ? patSizeRangeText(pat, sizes[i]) : kMaxSizes;
    if (used == kMaxSizes) {
      GetIndString(sizes[i], kReportStrList, kAllSizesText);
    } else {
      *allSizes = 0;
      if (used == 0) GetIndString(sizes[i], kReportStrList, kNoSizeText);
    }
    // Made for every reached pattern, even one below the threshold, because a single shrunk
    // pattern brings up the column for all rows.
    formatPatXYPair(pat, shrink[i], 0);
    if (fabs((*pat)->shrinkAcross) >= kNoShrink || fabs((*pat)->shrinkAlong) >= kNoShrink)
      *anyShrink = 1;
  }
  *shrinkTexts = shrink;
  return sizes;
}

short articleTablePage(void) { return gTable.page; }
short articleTableLastPage(void) { return gTable.lastPage; }

int doArticleTableDialog(void) {
  if (!gCurGarment) return 0;
  gTableResult = 0;
  runPlainDialog(kArticleTableDialogId, articleTableProc);
  // Also undoes the disabling done by loadArticleTable, whichever way the dialog ended.
  enableMenuBar();
  traceCmd("doArticleTableDialog", gTableResult, (*gCurGarment)->articleCount, 0, 0);
  return gTableResult;
}
