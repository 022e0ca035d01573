/*
 * tabletext.cpp: the dialog tables as clipboard text (see tabletext.h).
 *
 * Every piece is a length-prefixed string extended in place (appendTab, appendCR), so a title
 * that received a tab and later a carriage return carries both when it is used again.
 */
#include "shell/tabletext/tabletext.h"

#include <stdio.h>
#include <string.h>

#include "patmodel/grule.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"
#include "services/util/numbertext.h"
#include "services/util/ospaths.h"

namespace {

// Lays out four dialog tables as text and hands it to the clipboard. Each build routine starts a
// TableText, shapes its pieces in a scratch string, adds them in reading order, flattens the
// header once it is complete, and then adds the rows. A piece that cannot be added clears a flag
// that turns later additions into no-ops, so the loops need no checks and finish settles the
// outcome. The copy routines pass the handle to toClipboard, which frees it.
constexpr long kTextBlock = 1024;
enum { kMeasureCode = 52, kGradeCode = 22, kPromptStrList = 1005, kTableCorner = 38 };

/* The text being built: the handle and the length written so far. */
struct TableText {
  Handle h = nullptr;
  long length = 0;
  bool ok = true;

  // On failure h is nil, allocFailed has set gMemFailed, and the caller returns before touching
  // its length.
  bool begin(void) {
    h = NewHandle(kTextBlock);
    if (allocFailed(h)) {
      h = nullptr;
      return false;
    }
    (*h)[0] = 0;
    return true;
  }
  // length moves only after a successful write, so it is both the next offset and the size of the
  // text. After a failure nothing more is written, so no later piece can close up over a lost one.
  void add(const char *text, long n) {
    if (!ok || n <= 0) return;
    if (!putTextInHandle(text, n, h, length)) {
      ok = false;
      return;
    }
    length += n;
  }
  void add(ConstStringPtr s) { add((const char *)s + 1, s[0]); }
  /* A zero-terminated element name, followed by a tab of the text's own. */
  void addName(const char *zName) {
    // A null name still gets its tab, so the cells after it stay in their columns.
    add(zName ? zName : "", zName ? (long)strlen(zName) : 0);
    add("\t", 1);
  }
  /* Line breaks of [start, end) as spaces. */
  void flatten(long start, long end) {
    if (ok && end > start) lineBreaksToSpaces(start, end, *h);
  }
  /* The text, or nil (freed) when a piece could not be added. */
  Handle finish(long *outLength) {
    if (!ok) {
      if (h) DisposeHandle(h);
      h = nullptr;
      return nullptr;
    }
    *outLength = length;
    return h;
  }
};

// A copy is needed because appendTab and appendCR change their string in place, while the titles
// passed in are const. A null title becomes an empty cell.
void copyOf(ConstStringPtr s, Str255 dst) {
  if (s) memcpy(dst, s, (size_t)s[0] + 1);
  else dst[0] = 0;
}

void lengthPiece(double value, short code, Str255 dst) { inchesToText(value, dst, code); }

void numberPiece(int32_t n, Str255 dst) {
  // The longest 32-bit value, -2147483648, takes 11 characters and a terminator, so it fits.
  char buf[16];
  int len = snprintf(buf, sizeof buf, "%ld", (long)n);
  dst[0] = (unsigned char)len;
  memcpy(dst + 1, buf, (size_t)len);
}

void textPiece(const char *z, Str255 dst) {
  size_t n = z ? strlen(z) : 0;
  // The length byte holds at most 255; a 300-character text keeps its first 255.
  if (n > 255) n = 255;
  dst[0] = (unsigned char)n;
  if (n) memcpy(dst + 1, z, n);
}

void toClipboard(Handle h, long length) {
  if (!h) return;
  copyTextToScrap(length, h);
  DisposeHandle(h);
}

}  // namespace

Handle buildMeasureTable(long rows, const char *const *names, ConstStringPtr const titles[4],
                         ConstStringPtr title, ConstStringPtr rowEnd, const double *a,
                         const double *b, const double *c, long *length) {
  TableText t;
  if (!t.begin()) return nullptr;
  Str255 s;
  copyOf(title, s);
  appendCR(s);
  t.add(s);
  for (int i = 0; i < 4; i++) {
    copyOf(titles[i], s);
    appendTab(s);
    // The last title gets a tab and then a CR, which leaves an empty header cell above the rowEnd
    // text of the rows.
    if (i == 3) appendCR(s);
    t.add(s);
  }
  /* The title's line end too: title and first column title share the line. */
  t.flatten(0, t.length - 1);
  Str255 end;
  copyOf(rowEnd, end);
  appendCR(end);
  const double *aCol[3] = {a, b, c};
  for (long r = 0; r < rows; r++) {
    t.addName(names[r]);
    for (const double *col : aCol) {
      lengthPiece(col[r], kMeasureCode, s);
      appendTab(s);
      t.add(s);
    }
    t.add(end);
  }
  return t.finish(length);
}

void copyMeasureTable(long rows, const char *const *names, ConstStringPtr const titles[4],
                      ConstStringPtr title, ConstStringPtr rowEnd, const double *a,
                      const double *b, const double *c) {
  long n = 0;
  Handle h = buildMeasureTable(rows, names, titles, title, rowEnd, a, b, c, &n);
  toClipboard(h, n);
}

Handle buildGradeRuleTable(GRuleRec **rule, ConstStringPtr const titles[4], long *length) {
  if (!rule) return nullptr;
  TableText t;
  if (!t.begin()) return nullptr;
  // These two kinds are read as an x and a y delta per size and need two value columns; other
  // kinds give one distance.
  const bool pairs = (*rule)->kind == kGRuleAbsolute || (*rule)->kind == kGRuleProportional;
  Str255 s, t84;
  copyOf(titles[0], s);
  appendTab(s);
  t.add(s);
  copyOf(titles[1], s);
  // The space joins this title to titles[3]: "dx" and "cm" make the one cell "dx cm".
  appendSpace(s);
  t.add(s);
  copyOf(titles[3], t84);
  if (!pairs) {
    appendCR(t84);
    t.add(t84);
  } else {
    appendTab(t84);
    t.add(t84);
    copyOf(titles[2], s);
    appendSpace(s);
    t.add(s);
    appendCR(t84);  /* item 84 again, now ending in its tab and a CR */
    t.add(t84);
  }
  t.flatten(0, t.length - 2);
  // The rule is read through its handle on each pass, as growing the text may move relocatable
  // blocks. kMaxSizes bounds the index even if sizeCount is larger.
  for (int32_t i = 0; i < (*rule)->sizeCount && i < kMaxSizes; i++) {
    t.addName((*rule)->sizeNames[i]);
    if (!pairs) {
      lengthPiece((*rule)->dists[i], kGradeCode, s);
      appendTab(s);
      // The last cell is a single space: 4.25 becomes "4.25", tab, space, CR.
      appendSpace(s);
      appendCR(s);
      t.add(s);
    } else {
      lengthPiece((*rule)->deltas[i].x, kGradeCode, s);
      appendTab(s);
      t.add(s);
      lengthPiece((*rule)->deltas[i].y, kGradeCode, s);
      appendCR(s);
      t.add(s);
    }
  }
  return t.finish(length);
}

void copyGradeRuleTable(GRuleRec **rule, ConstStringPtr const titles[4]) {
  long n = 0;
  Handle h = buildGradeRuleTable(rule, titles, &n);
  toClipboard(h, n);
}

Handle buildTableEditorTable(long rows, long cols, const Str255 *rowTitles,
                             const Str255 *colTitles, const Str255 *cells, long *length) {
  TableText t;
  if (!t.begin()) return nullptr;
  Str255 s;
  GetIndString(s, kPromptStrList, kTableCorner);
  appendTab(s);
  t.add(s);
  for (long c = 0; c < cols; c++) {
    copyOf(colTitles[c], s);
    if (c + 1 < cols) appendTab(s);
    else appendCR(s);
    t.add(s);
  }
  t.flatten(0, t.length - 2);
  for (long r = 0; r < rows; r++) {
    copyOf(rowTitles[r], s);
    appendTab(s);
    t.add(s);
    for (long c = 0; c < cols; c++) {
      // With cols 3, row 1 and column 2 is cells[5].
      copyOf(cells[r * cols + c], s);
      if (c + 1 < cols) appendTab(s);
      else appendCR(s);
      t.add(s);
    }
  }
  return t.finish(length);
}

void copyTableEditorTable(long rows, long cols, const Str255 *rowTitles, const Str255 *colTitles,
                          const Str255 *cells) {
  long n = 0;
  Handle h = buildTableEditorTable(rows, cols, rowTitles, colTitles, cells, &n);
  toClipboard(h, n);
}

Handle buildGarmentTable(const GarmentTableTexts *x, long rows, const GarmentTableRow *row,
                         long *length) {
  TableText t;
  if (!t.begin()) return nullptr;
  Str255 s;
  // An empty garment text drops its line entirely, so the header is then the third line instead of
  // the fourth.
  if (x->garmentText && x->garmentText[0]) {
    copyOf(x->garmentText, s);
    appendCR(s);
    t.add(s);
  }
  copyOf(x->name, s);
  translateChars(s[0], s + 1, 2);
  appendCR(s);
  t.add(s);
  copyOf(x->folder, s);
  // Both conversions work in place on s[0] characters, so they run before the CR is appended and
  // see only the folder.
  translateChars(s[0], s + 1, 2);
  macPathToWinPath(s[0], s + 1);
  appendCR(s);
  t.add(s);
  // Flattening starts here; from 0 it would turn the line ends above into spaces and merge those
  // lines with the header.
  const long headerStart = t.length;
  /* Item 11 and the flag-bit-0 column end the line when no optional column follows. */
  const bool endAfter11 = x->hide93 && !x->show82;
  Str255 titles[7];
  for (int i = 0; i < 7; i++) {
    copyOf(x->items[i], titles[i]);
    // Exactly one title carries the CR: item 93 when shown, else item 82 when shown, else item 11.
    // The rows below repeat this choice, and the two must stay in step.
    if (i == 6 && endAfter11) appendCR(titles[i]);
    else appendTab(titles[i]);
    t.add(titles[i]);
  }
  Str255 t82, t93;
  if (x->show82) {
    copyOf(x->item82, t82);
    if (x->hide93) appendCR(t82);
    else appendTab(t82);
    t.add(t82);
  }
  if (!x->hide93) {
    copyOf(x->item93, t93);
    appendCR(t93);
    t.add(t93);
  }
  t.flatten(headerStart, t.length - 2);
  for (long r = 0; r < rows; r++) {
    const GarmentTableRow &a = row[r];
    t.addName(a.name);
    // number3 comes before number2: numbers 2, 3, 4 with text "t2" give the cells 2, 4, t2, 3.
    const int32_t aNumber[2] = {a.number1, a.number3};
    for (int32_t n : aNumber) {
      numberPiece(n, s);
      appendTab(s);
      t.add(s);
    }
    textPiece(a.text2, s);
    appendTab(s);
    t.add(s);
    numberPiece(a.number2, s);
    appendTab(s);
    t.add(s);
    // Bit 1 comes before bit 0, so flags 0x02 reads yes, no.
    copyOf((a.flags & 0x02) ? x->yes : x->no, s);
    appendTab(s);
    t.add(s);
    copyOf((a.flags & 0x01) ? x->yes : x->no, s);
    if (endAfter11) appendCR(s);
    else appendTab(s);
    t.add(s);
    if (x->show82) {
      textPiece(a.text82, s);
      if (x->hide93) appendCR(s);
      else appendTab(s);
      t.add(s);
    }
    if (!x->hide93) {
      textPiece(a.text93, s);
      appendCR(s);
      t.add(s);
    }
  }
  return t.finish(length);
}

void copyGarmentTable(const GarmentTableTexts *texts, long rows, const GarmentTableRow *row) {
  long n = 0;
  Handle h = buildGarmentTable(texts, rows, row, &n);
  toClipboard(h, n);
}
