/*
 * measuretables.cpp: the measurement tables (see measuretables.h).
 */
#include "design/garments/measuretables.h"

#include <string.h>

#include "design/garments/articlepat.h"
#include "design/garments/patdims.h"
#include "design/garments/printtables.h"
#include "design/garments/tableeditor.h"
#include "patmodel/current.h"
#include "patmodel/dims.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/objkinds.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/views/screenbounds.h"

namespace {

// Turns the measurements of one or more patterns into rows of text cells, runs the table editor on
// them and prints on request. The measurement values are brought up to date first, because the
// rows are copied from the stored values and do not follow later changes. The first pattern
// appended fixes the columns and the later ones fill the same columns. Edits return to the pattern
// only from the single-pattern table; the tables of several patterns are thrown away after the
// editor closes. The blocks belong to the function that opens the table, which disposes them on
// each way out.
enum { kBeepNoGarmentDims = 125 };  /* string list 1006 */
// Each string takes a full 256-byte slot whatever its length, so entry i starts at i * 256 and a
// block's size tells its number of entries.
constexpr Size kStr = (Size)sizeof(Str255);

// Builds a Pascal string from prefix and src, cut to 255 characters in total: after a five-space
// prefix at most 250 characters of src are kept. A null src leaves just the prefix.
void setStr(StringPtr dst, const char *src, const char *prefix = "") {
  size_t np = strlen(prefix), n = src ? strlen(src) : 0;
  if (np > 255) np = 255;
  if (n > 255 - np) n = 255 - np;
  memcpy(dst + 1, prefix, np);
  if (n) memcpy(dst + 1 + np, src, n);
  dst[0] = (unsigned char)(np + n);
}

/* Grows h to size bytes; 0 (the resource-error alert shown) when it could not. */
int growTo(Handle h, Size size) {
  SetHandleSize(h, size);
  if (MemError() != noErr || GetHandleSize(h) != size) {
    reportResError();
    return 0;
  }
  return 1;
}

// The pointer goes into the handle's block and is good only until that block moves, so it is
// fetched again for each use and never kept across growTo.
StringPtr strAt(Handle h, int32_t i) { return (StringPtr)(*h + (Size)i * kStr); }

/* The patterns of a collection, sized from its count. */
struct PatList {
  PatRec ***pats = nullptr;
  int32_t count = 0;
  ~PatList() { DisposePtr((Ptr)pats); }
  int make(int32_t n) {
    // At least one slot is requested, so an empty list still gets an array and a null result means
    // that memory ran out.
    pats = (PatRec ***)NewPtrClear((Size)((n > 0 ? n : 1) * (int32_t)sizeof(PatRec **)));
    if (!pats) reportResError();
    return pats != nullptr;
  }
};

/* Whether every pattern of pats fits the first one's graded size list. */
int allGradedAlike(PatRec ***pats, int32_t n) {
  // The first pattern serves as the reference, so it must be graded itself; the others are checked
  // by patSizesDiffer, which counts an ungraded pattern as different.
  if (n < 1 || !(*pats[0])->gradedBounds) return 0;
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pats[0], &count, &base, &names);
  int seen = 0;
  for (int32_t i = 1; i < n; i++)
    if (patSizesDiffer(pats[i], count, base, names, &seen)) return 0;
  return 1;
}

} // namespace

int newTableBlocks(TableBlocks *t) {
  Handle *blocks[6] = {&t->colWidths, &t->colFlags, &t->colTitles,
                       &t->rowTitles, &t->rowMarks, &t->cells};
  // All six are cleared before the first allocation, so a failure halfway lets disposeTableBlocks
  // free exactly the blocks already made.
  for (Handle *b : blocks) *b = nullptr;
  t->rows = t->cols = 0;
  for (Handle *b : blocks) {
    *b = NewHandle(0);
    if (!*b) {
      reportResError();
      disposeTableBlocks(t);
      return 0;
    }
  }
  return 1;
}

// Clears each handle and the counts as it goes, so a second call finds nothing left to free.
void disposeTableBlocks(TableBlocks *t) {
  Handle *blocks[6] = {&t->colWidths, &t->colFlags, &t->colTitles,
                       &t->rowTitles, &t->rowMarks, &t->cells};
  for (Handle *b : blocks) {
    if (*b) DisposeHandle(*b);
    *b = nullptr;
  }
  t->rows = t->cols = 0;
}

int appendPatDimRows(PatRec **pat, TableBlocks *t, int titleRow, int useGrading) {
  int32_t sizes = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &sizes, &base, &names);
  int graded = (*pat)->gradedBounds != nullptr;
  /* The values block holds one value per size of a graded pattern, else one. */
  int32_t valueCount = graded ? sizes : 1;
  // A graded pattern with five sizes gives five columns with useGrading and one without; an
  // ungraded pattern gives one either way.
  int32_t n = graded && useGrading && sizes > 0 ? sizes : 1;
  int first = t->rows == 0;
  // Later patterns keep the column count of the first, so useGrading should be set only when the
  // size lists agree.
  int32_t cols = first ? n : t->cols;
  int32_t rows = t->rows + countPatDims(pat) + (titleRow ? 1 : 0);
  if (first) {
    if (!growTo(t->colWidths, (Size)n * (Size)sizeof(int32_t)) || !growTo(t->colFlags, n) ||
        !growTo(t->colTitles, (Size)n * kStr))
      return 0;
    for (int32_t c = 0; c < n; c++) {
      ((int32_t *)*t->colWidths)[c] = kDimColumnWidth;
      ((uint8_t *)*t->colFlags)[c] = kTableColReadOnly;
      // A single column carries the base size's name: with S, M, L and base 1 it is titled M,
      // while three columns are titled S, M, L.
      const char *name = names ? names[n == 1 ? base : c] : nullptr;
      setStr(strAt(t->colTitles, c), name);
    }
  }
  if (!growTo(t->rowMarks, (Size)rows * kStr) || !growTo(t->rowTitles, (Size)rows * kStr) ||
      !growTo(t->cells, (Size)rows * cols * kStr))
    return 0;
  // The mark "+" means keep, and applyDimTableEdits deletes rows without it; tables with title
  // rows get a blank mark instead.
  for (int32_t r = t->rows; r < rows; r++) setStr(strAt(t->rowMarks, r), titleRow ? " " : "+");
  int32_t r = t->rows;
  if (titleRow) {
    setStr(strAt(t->rowTitles, r), (*pat)->name);
    // Cells are stored row after row: with 5 columns, row 2, column 3 is cell 2 * 5 + 3 = 13.
    for (int32_t c = 0; c < cols; c++) setStr(strAt(t->cells, r * cols + c), " ");
    r++;
  }
  for (DimRec *d = (*pat)->dims; d; d = d->next, r++) {
    setStr(strAt(t->rowTitles, r), d->label, titleRow ? "     " : "");
    for (int32_t c = 0; c < cols; c++) {
      /* One column of a graded pattern shows its current shape, the base size's value. */
      int32_t k = cols == 1 && graded ? base : c;
      StringPtr cell = strAt(t->cells, r * cols + c);
      // The block's real size is checked besides the size count, since it may hold fewer values
      // than the pattern has sizes; k = 4 needs 40 bytes. A missing value shows as a blank cell.
      if (d->sizeValues && k < valueCount && (Size)(k + 1) * (Size)sizeof(double) <=
                                                 GetPtrSize((Ptr)d->sizeValues))
        inchesToText(d->sizeValues[k], cell, 82);
      else
        setStr(cell, " ");
    }
  }
  // The counts are set only after all blocks have grown and been filled, so when a growth fails
  // they still describe the earlier rows.
  t->rows = rows;
  t->cols = cols;
  return 1;
}

bool patSizesDiffer(PatRec **pat, int32_t count, int32_t base, char *const *names,
                    int *gradedSeen) {
  if (!pat || !(*pat)->gradedBounds) return true;
  if (gradedSeen) *gradedSeen = 1;
  int32_t c = 0, b = 0, reason = 0;
  char **nm = nullptr;
  getPatSizes(pat, &c, &b, &nm);
  return !sameSizeLists(count, base, names, c, b, nm, true, &reason);
}

// Expects a table built without a title row, because row i is matched to the i-th measurement and
// its title is compared with the plain, unindented name. Renaming runs before deleting, while rows
// and list still correspond one to one.
int applyDimTableEdits(PatRec **pat, Handle rowTitles, Handle rowMarks) {
  if (!pat) return 0;
  int32_t rows = (int32_t)(GetHandleSize(rowTitles) / kStr);
  int32_t marks = (int32_t)(GetHandleSize(rowMarks) / kStr);
  int changed = 0;
  int32_t i = 0;
  for (DimRec *d = (*pat)->dims; d && i < rows; d = d->next, i++) {
    char title[256];
    pStrToCStr(strAt(rowTitles, i), title);
    if (d->label && strcmp(d->label, title) == 0) continue;
    DimRec *other = findPatDim(pat, title);
    if (other && other != d) {
      errorMessage(kErrDimNameTaken, strAt(rowTitles, i));
      continue;
    }
    // The copy is made before the old label is freed, so the measurement keeps its name when
    // memory is short.
    char *name = newCStrCopy(title);
    if (!name) continue;
    DisposePtr((Ptr)d->label);
    d->label = name;
    changed = 1;
  }
  i = 0;
  // link is the address of the pointer leading to the current record, so removing the first record
  // works like removing one further on.
  DimRec **link = &(*pat)->dims;
  while (*link) {
    DimRec *d = *link;
    StringPtr mark = i < marks ? strAt(rowMarks, i) : nullptr;
    // Counts every original row, deleted or not: with marks "+", " ", "+" the second record goes
    // and the third is still checked against its own mark.
    i++;
    // A measurement with no row in the marks block is kept; only an explicit other mark deletes
    // it.
    if (!mark || (mark[0] == 1 && mark[1] == '+')) {
      link = &d->next;
      continue;
    }
    *link = d->next;
    // With next cleared, the record being disposed no longer leads to those that stay in the list.
    d->next = nullptr;
    disposeDim(d);
    changed = 1;
  }
  return changed;
}

int showPatDimTable(PatRec **pat) {
  // dims is tested after the update, so a pattern left without measurements opens no table.
  if (!pat || !updatePatDimValues(pat) || !(*pat)->dims) return 0;
  TableBlocks t;
  if (!newTableBlocks(&t)) return 0;
  int r = 0;
  if (appendPatDimRows(pat, &t, 0, 1)) {
    int32_t result = 0, changed = 0;
    runTableEditor(&t, nullptr, 1, 1, 1, 1, 1, 0, &result, &changed);
    // Print closes the editor like OK, so changes are written back for both; any other result
    // drops them.
    if ((result == kTableOK || result == kTablePrint) && changed) {
      r = applyDimTableEdits(pat, t.rowTitles, t.rowMarks);
      if (r) gEraseOnUpdate = 1;
    }
    // Comes after the edits are applied, so the printed table is made from the pattern's new names
    // and remaining measurements.
    if (result == kTablePrint) printPatDimTable(pat);
  }
  disposeTableBlocks(&t);
  return r;
}

int editPatDimTable(void) {
  PatRec **pat = firstSelVisPat();
  return pat ? showPatDimTable(pat) : 0;
}

int showDimTableOfPats(PatRec ***pats, int32_t count, int useGrading) {
  TableBlocks t;
  if (!newTableBlocks(&t)) return 0;
  for (int32_t i = 0; i < count; i++) {
    if (!appendPatDimRows(pats[i], &t, 1, useGrading)) {
      disposeTableBlocks(&t);
      return 0;
    }
  }
  int32_t result = 0, changed = 0;
  runTableEditor(&t, nullptr, 0, 0, 0, 1, 1, 0, &result, &changed);
  // Prints from the blocks themselves, so it has to come before they are disposed.
  if (result == kTablePrint) printDimTable(&t);
  disposeTableBlocks(&t);
  return 0;
}

void showSelPatsDimTable(void) {
  if (!gCurPatDoc) return;
  // Used for both the count and the fill, so the array is sized by the same test that fills it.
  auto wanted = [](PatRec **p) {
    return isPatVisible(p) && isPatSelected(p, 1) && (*p)->dims != nullptr;
  };
  int32_t n = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n += wanted(p);
  if (n == 0) return;
  PatList list;
  if (!list.make(n)) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p && list.count < n; p = (*p)->next) {
    if (!wanted(p)) continue;
    // One failed update gives up the whole table rather than showing old values beside new ones;
    // the list frees its array on return.
    if (!updatePatDimValues(p)) return;
    list.pats[list.count++] = p;
  }
  showDimTableOfPats(list.pats, list.count, allGradedAlike(list.pats, list.count));
}

void showGarmentDimTable(void) {
  int32_t articles = 0;
  if (gCurGarment)
    for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next) articles++;
  // all decides whether sizes get their own columns, withDims supplies the rows. An ungraded
  // pattern without measurements therefore adds no rows but still reduces the table to one column.
  PatList all, withDims;
  if (!all.make(articles) || !withDims.make(articles)) return;
  if (gCurGarment) {
    for (ArticleRec **a = (*gCurGarment)->articles; a && all.count < articles; a = (*a)->next) {
      WindowPtr window = nullptr;
      int wasOpen = 0;
      PatRec **pat = getArticlePat(a, &window, &wasOpen);
      if (!pat) continue;
      all.pats[all.count++] = pat;
      if (!(*pat)->dims) continue;
      if (!updatePatDimValues(pat)) return;
      // Tested again because the update may have left the pattern without measurements.
      if ((*pat)->dims) withDims.pats[withDims.count++] = pat;
    }
  }
  // Also reached without a current garment: the article count is then 0 and both lists stay empty.
  if (withDims.count == 0) {
    beepWithMessage(kBeepNoGarmentDims);
    return;
  }
  showDimTableOfPats(withDims.pats, withDims.count, allGradedAlike(all.pats, all.count));
}
