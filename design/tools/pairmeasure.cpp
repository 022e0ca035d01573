/*
 * pairmeasure.cpp: the vertex-pair measurements (see pairmeasure.h).
 */
#include "design/tools/pairmeasure.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "design/tools/measuretable.h"
#include "design/tools/measuretools.h"
#include "design/tools/rubberband.h"
#include "design/tools/toolcursor.h"
#include "design/tools/toolsInt.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "output/draw/hilite.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/gradedbound.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/ringutil.h"
#include "patmodel/sizelist.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/beeps.h"
#include "services/ui/keystate.h"
#include "services/ui/memfail.h"
#include "services/util/numbertext.h"
#include "shell/views/screenbounds.h"
#include "shell/views/zoom.h"
#include "shell/windows/scrollbars.h"

// Measures pairs of clicked vertices in every size and shows the results as a table.
// measureVertexPairsTool gathers the clicks and calls measureVertexPair, which appends a record to
// gMeasureRecs and, from the second pair on, a running total after it. A record's values are
// indexed by kind, quantity (length, dx, dy) and size; measuring fills the first kind, and
// computeRecordDiffs must derive the other two before the table is shown. The records stay alive
// while the table is open and are freed afterwards, or when a new first pair is measured.
MeasureRec **gMeasureRecs = nullptr;
int32_t gMeasureRecCount = 0;
int32_t gMeasureNameCounter = 0;

namespace {

constexpr double kUnitsPerCm = kModelUnitsPerCm;
constexpr double kMirrorTol = 0.0001;
constexpr short kCellFormat = 82;
constexpr short kKeyTab = 48;
// Slots allocated in gMeasureRecs; gMeasureRecCount of them are in use, and a new record grows the
// array when the two are equal.
long sRecCapacity = 0;

void noTableEditor(MeasureTableData *table) {
  notBuiltCmd("runTableEditor", (int32_t)table->rows, (int32_t)table->cols);
}

bool onMirrorLine(const VertexRec *v) { return (v->flags2 & kVFlag2MirrorEnd) != 0; }

// A Pascal string keeps its length in one byte, so longer text is cut at 255 characters.
void setName(Str255 dst, const char *text) {
  const size_t n = strlen(text) > 255 ? 255 : strlen(text);
  dst[0] = (unsigned char)n;
  memcpy(dst + 1, text, n);
}

std::string nameOf(const MeasureRec *r) { return std::string((const char *)r->name + 1, r->name[0]); }

void setStr31(Str31 dst, ConstStringPtr src) {
  const unsigned char n = src[0] > 31 ? 31 : src[0];
  dst[0] = n;
  memcpy(dst + 1, src + 1, n);
}

/* The rows of the table: the measured pairs, then the last record when there is more than
   one. */
std::vector<int32_t> tableRows(void) {
  // Three pairs make the records pair, pair, total, pair, total. The rows are then 0, 1, 3 and 4:
  // the total at index 2 is skipped, because the last one already includes it.
  std::vector<int32_t> rows;
  for (int32_t i = 0; i < gMeasureRecCount; i++)
    if (gMeasureRecs[i]->kind != kMeasureKindTotal) rows.push_back(i);
  if (gMeasureRecCount > 1) rows.push_back(gMeasureRecCount - 1);
  return rows;
}

/* The sizes the first record keeps, in order. */
long keptSizes(int32_t *sizes) {
  long n = 0;
  if (gMeasureRecCount == 0) return 0;
  const MeasureRec *r = gMeasureRecs[0];
  // A record with one size keeps its value at the base index, not at 0, so the scan runs over the
  // whole array: base 3 yields the single entry 3. With more sizes leftOut decides: flags 0, 1, 0
  // yield sizes 0 and 2.
  for (int32_t s = 0; s < kMeasureMaxSizes && s < (r->sizeCount > 1 ? r->sizeCount : kMeasureMaxSizes); s++)
    if (r->sizeCount > 1 ? !r->leftOut[s] : s == r->baseSize) sizes[n++] = s;
  return n;
}

VertexRec *vertexUnder(DPoint p) { return findBoundVertexAtPtNext(p, isKeyPressed(kKeyTab)); }

/* The wheel's zoom keys while the tool waits ("Z" with key code 0xF1 in, 0xF0 out): one step
   about the mouse. */
void pairToolKey(const EventRecord *event) {
  const short code = (short)((event->message & keyCodeMask) >> 8);
  const char ch = (char)(event->message & charCodeMask);
  if (ch != 'Z' || (code != 0xF1 && code != 0xF0)) return;
  zoomByStep(code == 0xF1);
  if (gCurPatWindow) {
    // The zoom can change the scroll position, so the port and origin are set again before the
    // tool goes on.
    SetPortWindowPort(gCurPatWindow);
    setOriginFromScroll(gCurPatWindow);
  }
}

}  // namespace

// The table is lent for the duration of the call: showMeasureTable disposes of its handles as soon
// as this returns.
void (*gRunTableEditor)(MeasureTableData *table) = noTableEditor;

void invalPatWindow(void) {
  if (!gCurPatWindow) return;
  Rect r;
  GetWindowPortBounds(gCurPatWindow, &r);
  invalPortRect(gCurPatWindow, &r);
}

// Appends a cleared record and returns it, or null when memory fails, leaving the existing records
// as they were. The array grows by 16 pointers at a time. Growth moves only the array, so pointers
// to records stay valid while a saved copy of gMeasureRecs does not.
MeasureRec *newMeasureRecord(void) {
  if (gMeasureRecCount >= sRecCapacity) {
    const long capacity = sRecCapacity + 16;
    MeasureRec **grown = (MeasureRec **)NewPtr((Size)(capacity * (long)sizeof(MeasureRec *)));
    if (allocFailed(grown)) return nullptr;
    if (gMeasureRecs) {
      memcpy(grown, gMeasureRecs, (size_t)gMeasureRecCount * sizeof(MeasureRec *));
      DisposePtr((Ptr)gMeasureRecs);
    }
    gMeasureRecs = grown;
    sRecCapacity = capacity;
  }
  MeasureRec *r = (MeasureRec *)NewPtrClear((Size)sizeof(MeasureRec));
  if (allocFailed(r)) return nullptr;
  // -1 marks a record with no operands; a total sets both to record indices.
  r->op1 = r->op2 = -1;
  gMeasureRecs[gMeasureRecCount++] = r;
  return r;
}

// Also resets the name counter, so the next series of pairs is named from 1 again.
void freeMeasureRecords(void) {
  for (int32_t i = 0; i < gMeasureRecCount; i++) DisposePtr((Ptr)gMeasureRecs[i]);
  if (gMeasureRecs) DisposePtr((Ptr)gMeasureRecs);
  gMeasureRecs = nullptr;
  sRecCapacity = 0;
  gMeasureRecCount = 0;
  gMeasureNameCounter = 0;
}

// Decides whether a measurement stops at the fold and must be doubled to cover both halves. One of
// the two vertices has to be an end of the mirror line; the three outputs are zero whenever the
// result is 0.
int checkMirrorMeasure(VertexRec *v1, VertexRec *v2, int *doubleLength, int *doubleDX,
                       int *doubleDY) {
  *doubleLength = *doubleDX = *doubleDY = 0;
  const bool m1 = onMirrorLine(v1), m2 = onMirrorLine(v2);
  if (!m1 && !m2) return 0;
  // The edge from v1 to v2 is then the fold itself, which has no second half.
  if (m1 && m2 && v1->next == v2) return 0;
  double a, b, c;
  // a and b form the normal of the line. A vertical fold (a = 1, b = 0) doubles dx and not dy, a
  // horizontal one (a = 0, b = 1) dy and not dx, and a slanted one both.
  if (!v1->owner || !getPatMirrorLineEq(v1->owner, &a, &b, &c, 0)) return 0;
  *doubleLength = 1;
  *doubleDX = fabs(a) >= kMirrorTol;
  *doubleDY = fabs(b) >= kMirrorTol || (fabs(a - 1) >= kMirrorTol && fabs(a + 1) >= kMirrorTol);
  return 1;
}

// Derives the second and third kind from the first: the difference from the base size, and from
// the neighbour on the base's side. Lengths 10, 12, 15, 19 with base 1 give -2, 0, 3, 7 and -2, 0,
// 3, 4. The base itself gets 0, and stepping toward it keeps the neighbour's index in range.
void computeRecordDiffs(void) {
  if (gMeasureRecCount == 0) return;
  const int32_t count = gMeasureRecs[0]->sizeCount;
  for (int32_t i = 0; i < gMeasureRecCount; i++) {
    MeasureRec *r = gMeasureRecs[i];
    const int32_t base = r->baseSize;
    for (int q = 0; q < 3; q++)
      for (int32_t s = 0; s < count && s < kMeasureMaxSizes; s++) {
        const double *v = r->values[0][q];
        r->values[1][q][s] = v[s] - v[base];
        r->values[2][q][s] = s == base ? 0 : s > base ? v[s] - v[s - 1] : v[s] - v[s + 1];
      }
  }
}

// Adds the record of one pair, and a total when there is a record before it. The result is 0 when
// graded sizes are asked of a pattern without graded outlines, or when memory for the pair's
// record fails.
int measureVertexPair(VertexRec *v1, VertexRec *v2, int sum, int kind, int noMirror, int useCut,
                      int first, int ungraded) {
  if (first) freeMeasureRecords();
  PatRec **pat = v1->owner;
  int32_t count, base;
  char **names;
  getPatSizes(pat, &count, &base, &names);
  if (count > kMeasureMaxSizes) count = kMeasureMaxSizes;
  if (!ungraded && !(*pat)->gradedBounds) return 0;
  MeasureRec *r = newMeasureRecord();
  if (!r) return 0;
  int failed = 0;
  const bool relative = !ungraded && patHasRelativeGRules(pat, &failed) != 0;
  VertexRec *ring = useCut ? (*pat)->cutLine : (*pat)->outline;
  long n = 0;
  // n is the number of edges from v1 forward to v2. The walk stops after one full turn, so it ends
  // even when v2 is not on this ring.
  for (VertexRec *v = v1; v != v2; v = v->next) {
    n++;
    if (v->next == v1) break;
  }
  // Position of v1 in the ring; together with n it locates the same pair in a graded ring that has
  // matching vertices.
  const long k = getNodeIndex(v1, ring);
  r->sizeCount = ungraded ? 1 : count;
  int dl = 0, ddx = 0, ddy = 0;
  if (!noMirror && checkMirrorMeasure(v1, v2, &dl, &ddx, &ddy)) r->mirrored = 1;
  GradedBoundRec **g = (*pat)->gradedBounds;
  // Runs from the last size down, in step with the list of graded outlines, which has no entry for
  // the base size. With 5 sizes and base 2, the list is used up by sizes 4, 3, 1 and 0. Ungraded,
  // the loop runs once, for the base.
  for (int32_t s = ungraded ? base : count - 1; s >= (ungraded ? base : 0); s--) {
    VertexRec *a = v1, *b = v2;
    if (s != base) {
      if (!g) break;
      VertexRec *gring = useCut ? (*g)->cutLine : (*g)->outline;
      // Advanced before the test below, so an entry without a ring doesn't shift the sizes after
      // it. A skipped size keeps the 0 of the cleared record.
      g = (*g)->next;
      if (!gring) continue;
      // With relative rules the vertices are looked up one by one; otherwise equal positions are
      // taken to correspond.
      if (relative) {
        a = findGradedVertex(v1, ring, s, gring);
        b = findGradedVertex(v2, ring, s, gring);
      } else {
        a = getNthNode(gring, k);
        b = a ? getNthNode(a, n) : nullptr;
      }
      if (!a || !b) continue;
    }
    double length = kind == kMeasureKindStraight
                        ? hypot(a->pos.x - b->pos.x, a->pos.y - b->pos.y) / kUnitsPerCm
                        : pathLengthBetween(a, b);
    double dx = fabs(a->pos.x - b->pos.x) / kUnitsPerCm, dy = fabs(a->pos.y - b->pos.y) / kUnitsPerCm;
    // The three factors are separate because a fold doubles the length but perhaps only one of the
    // two distances.
    if (dl) length *= 2;
    if (ddx) dx *= 2;
    if (ddy) dy *= 2;
    r->values[0][0][s] = length;
    r->values[0][1][s] = dx;
    r->values[0][2][s] = dy;
  }
  if (first) {
    const int32_t modeCount = getModeSizeCount((*(*gCurPatDoc)->state)->gradeMode);
    const uint8_t *modeFlags = getModeSizeFlags((*(*gCurPatDoc)->state)->gradeMode);
    const SizeListRec *own = (*pat)->sizeList;
    // Chooses the table's columns. The base size is always kept. A size within the grade mode's
    // count needs its mode flag set and must not be hidden by the pattern's own list; a size
    // beyond that count needs only not to be hidden.
    for (int32_t s = 0; s < kMeasureMaxSizes; s++) {
      const bool hidden = own && s < own->count && own->sizeFlags[s];
      bool keep = s == base;
      if (!keep) keep = s < modeCount ? (modeFlags && modeFlags[s] && !hidden) : !hidden;
      r->leftOut[s] = keep ? 0 : 1;
    }
  } else if (gMeasureRecCount > 1) {
    // Later pairs copy the first record's choice, so that all rows have the same columns.
    memcpy(r->leftOut, gMeasureRecs[0]->leftOut, sizeof r->leftOut);
  }
  char text[16];
  // Totals don't use up a number, so the pairs are named 1, 2, 3 in order of measuring.
  snprintf(text, sizeof text, "%d", (int)++gMeasureNameCounter);
  setName(r->name, text);
  r->kind = kind;
  r->v1 = v1;
  r->v2 = v2;
  r->baseSize = base;

  if (gMeasureRecCount > 1) {
    // The record before the new pair is the first pair or the latest total, so the totals
    // accumulate: the third pair, at index 3, combines with the total at index 2.
    const int32_t prevIndex = gMeasureRecCount - 2, index = gMeasureRecCount - 1;
    MeasureRec *t = newMeasureRecord();
    // Still 1, since the pair itself has been recorded.
    if (!t) return 1;
    const MeasureRec *prev = gMeasureRecs[prevIndex];
    r = gMeasureRecs[index];
    t->op1 = prevIndex;
    t->op2 = index;
    t->kind = kMeasureKindTotal;
    t->sizeCount = r->sizeCount;
    t->baseSize = base;
    memcpy(t->leftOut, r->leftOut, sizeof t->leftOut);
    // Only the first kind is combined: 10 and 4 give 14, or 6 when subtracting. The differences
    // follow later from computeRecordDiffs.
    for (int q = 0; q < 3; q++)
      for (int32_t s = 0; s < kMeasureMaxSizes; s++)
        t->values[0][q][s] = prev->values[0][q][s] + (sum ? 1 : -1) * r->values[0][q][s];
    // Names chain the same way: "1+2", then "1+2-3" when the third pair is subtracted.
    setName(t->name, (nameOf(prev) + (sum ? "+" : "-") + nameOf(r)).c_str());
  }
  return 1;
}

// Kind and quantity count from 1 here and from 0 in the record. The pointer leads into the record
// itself and is valid until the records are freed.
double *getMeasureArray(int kind, int quantity, int32_t record) {
  if (record < 0 || record >= gMeasureRecCount || kind < 1 || kind > 3 || quantity < 1 || quantity > 3)
    return nullptr;
  return gMeasureRecs[record]->values[kind - 1][quantity - 1];
}

// Rewrites the cell texts in place for another kind or quantity. The handles are not resized, so
// the loops are also bounded by the rows and columns the table was built with.
void refillMeasureTable(MeasureTableData *table, int kind, int quantity) {
  const std::vector<int32_t> rows = tableRows();
  int32_t sizes[kMeasureMaxSizes];
  const long nRows = (long)rows.size(), nCols = keptSizes(sizes);
  for (long r = 0; r < nRows && r < table->rows; r++) {
    const MeasureRec *rec = gMeasureRecs[rows[r]];
    const double *values = getMeasureArray(kind, quantity, rows[r]);
    for (long c = 0; c < nCols && c < table->cols; c++) {
      Str255 text;
      // A single column shows the base size; this also covers an ungraded table, whose only value
      // lies at that index.
      inchesToText(values[nCols == 1 ? rec->baseSize : sizes[c]], text, kCellFormat);
      // Cells lie row by row: with 4 columns, row 2 and column 1 is cell 9.
      setStr31(((Str31 *)*table->cells)[r * table->cols + c], text);
    }
    if (table->rowFlags) ((uint8_t *)*table->rowFlags)[r] = rec->kind == kMeasureKindTotal;
    if (table->rowTitles) setStr31(((Str31 *)*table->rowTitles)[r], rec->name);
  }
}

void getMeasureRowColour(long row, long rowCount, RGBColor *colour) {
  // With several rows the last is the total and is black; a lone row is a pair and keeps its
  // colour.
  if (row >= rowCount - 1 && rowCount > 1) clearTableRowColor(colour);
  else setTableRowColor(row, colour);
}

int buildMeasureTableData(MeasureTableData *table, int ungraded) {
  *table = MeasureTableData{};
  if (gMeasureRecCount == 0) return 0;
  int32_t sizes[kMeasureMaxSizes];
  const long cols = ungraded ? 1 : keptSizes(sizes);
  const long rows = (long)tableRows().size();
  table->rows = rows;
  table->cols = cols;
  table->tableKind = 4;
  table->kindControl = !ungraded;
  table->colTitles = NewHandleClear((Size)(cols * (long)sizeof(Str31)));
  table->rowTitles = NewHandleClear((Size)(rows * (long)sizeof(Str31)));
  table->rowFlags = NewHandleClear((Size)rows);
  table->cells = NewHandleClear((Size)(rows * cols * (long)sizeof(Str31)));
  // Checked together: the dispose call skips the handles that are null, so a partial allocation is
  // released in full.
  if (!table->colTitles || !table->rowTitles || !table->rowFlags || !table->cells) {
    gMemFailed = 1;
    reportMemFailure(1);
    disposeMeasureTableData(table);
    return 0;
  }
  PatRec **pat = gMeasureRecs[0]->v1 ? gMeasureRecs[0]->v1->owner : nullptr;
  int32_t count, base;
  char **names;
  getPatSizes(pat, &count, &base, &names);
  for (long c = 0; c < cols; c++) {
    const int32_t s = ungraded ? gMeasureRecs[0]->baseSize : sizes[c];
    Str255 t;
    // A size without a name gets an empty title.
    setName(t, names && s < count && names[s] ? names[s] : "");
    setStr31(((Str31 *)*table->colTitles)[c], t);
  }
  // Starts with the plain values of the length; other views refill the same cells.
  refillMeasureTable(table, 1, 1);
  return 1;
}

// Each handle is set to null after disposal, so a second call does nothing.
void disposeMeasureTableData(MeasureTableData *table) {
  for (Handle *h : {&table->colTitles, &table->rowTitles, &table->rowFlags, &table->cells}) {
    if (*h) DisposeHandle(*h);
    *h = nullptr;
  }
}

int showMeasureTable(int ungraded) {
  // Must come before the table is built, so that kinds 2 and 3 are ready when the table is
  // refilled with them.
  computeRecordDiffs();
  MeasureTableData table;
  if (!buildMeasureTableData(&table, ungraded)) return 1;
  gRunTableEditor(&table);
  disposeMeasureTableData(&table);
  return 1;
}

// The colours repeat after kSizeColorCount entries.
void getMeasureColor(long n, RGBColor *colour) { *colour = gSizeColors[n % kSizeColorCount]; }

void setMeasureColor(long n) {
  RGBColor c;
  getMeasureColor(n, &c);
  RGBForeColor(&c);
}

void setTableRowColor(long n, RGBColor *colour) { getMeasureColor(n, colour); }

void clearTableRowColor(RGBColor *colour) { *colour = RGBColor{0, 0, 0}; }

void hiliteMeasurePath(const MeasureRec *r) {
  for (VertexRec *v = r->v1; v != r->v2; v = v->next) {
    hiliteEdge(v->outEdge, 0, 0, r->mirrored);
    // Stops after one full turn of the ring if v2 is never met.
    if (v->next == r->v1) break;
  }
}

void drawMeasureChord(const MeasureRec *r) {
  // The offset is added after the reflection, because the mirror line is in the pattern's own
  // coordinates.
  const DPoint off = r->v1->owner ? (*r->v1->owner)->pendingOffset : makeDPt(0, 0);
  DPoint ends[2] = {r->v1->pos, r->v2->pos};
  PenSize(3, 3);
  for (int image = 0; image < 2; image++) {
    if (image == 1) {
      /* The mirrored stretch runs on across the fold: its image about the mirror line. */
      double a, b, c;
      if (!r->mirrored || !r->v1->owner || !getPatMirrorLineEq(r->v1->owner, &a, &b, &c, 0)) break;
      for (DPoint &e : ends) reflectPtInLineEq(e.x, e.y, a, b, c, &e.x, &e.y);
    }
    const Point from = toolWindowPt(makeDPt(ends[0].x + off.x, ends[0].y + off.y));
    const Point to = toolWindowPt(makeDPt(ends[1].x + off.x, ends[1].y + off.y));
    MoveTo(from.h, from.v);
    LineTo(to.h, to.v);
  }
  PenSize(1, 1);
}

void drawMeasureRecords(void) {
  if (!gCurPatWindow) return;
  RGBColor held;
  GetForeColor(&held);
  TextFont(gLabelFont);
  TextSize((short)(gLabelSizeLarge + 4));
  TextFace(bold);
  long n = 0;
  for (int32_t i = 0; i < gMeasureRecCount; i++) {
    const MeasureRec *r = gMeasureRecs[i];
    // Totals have no vertices and are not drawn. As n counts drawn pairs alone, a pair's colour
    // matches that of its table row.
    if (!r->v1 || !r->v2) continue;
    setMeasureColor(n++);
    const DPoint off = r->v1->owner ? (*r->v1->owner)->pendingOffset : makeDPt(0, 0);
    Point at = toolWindowPt(makeDPt(r->v1->pos.x + off.x, r->v1->pos.y + off.y));
    // Centres the name 8 pixels right of the vertex: a name 20 wide starts 2 pixels left of it.
    const short half = (short)lround(StringWidth(r->name) / 2.0);
    MoveTo((short)(at.h + 8 - half), (short)(at.v - 8));
    DrawString(r->name);
    if (r->kind == kMeasureKindOutline) hiliteMeasurePath(r);
    else drawMeasureChord(r);
  }
  TextFace(normal);
  RGBForeColor(&held);
}

long measureVertexPairsTool(DPoint p) {
  VertexRec *v1 = vertexUnder(p);
  if (!v1) {
    beepWithMessage(kBeepPairNoVertex);
    return 0;
  }
  PatRec **pat = v1->owner;
  // Settled by the first pattern and kept for the whole run, so graded and ungraded rows don't
  // mix.
  const int ungraded = (*pat)->gradedBounds == nullptr;
  int32_t count, base;
  char **names;
  getPatSizes(pat, &count, &base, &names);
  gMeasureMarkNext = 0;
  hiliteVertex(v1);
  DocStateRec *st = *(*gCurPatDoc)->state;
  bool measured = false, firstPair = true;
  int sum = 1;
  for (;;) {
    st = *(*gCurPatDoc)->state;
    st->editMode = kEditModePairSecond;
    DPoint q;
    EventModifiers mods = 0;
    VertexRec *v2 = waitToolClick(&q, &mods, pairToolKey) ? vertexUnder(q) : nullptr;
    // Both ends must lie on one pattern. A miss ends the series, but the pairs measured before it
    // still reach the table.
    if (!v2 || v2->owner != v1->owner) {
      beepWithMessage(v2 ? kBeepPairOtherPattern : kBeepPairNoVertex);
      hiliteVertex(v1);
      break;
    }
    // Option measures the straight distance instead of the path along the outline; Command, passed
    // on below, turns off the doubling at the fold.
    const int kind = (mods & optionKey) ? kMeasureKindStraight : kMeasureKindOutline;
    if (measureVertexPair(v1, v2, sum, kind, (mods & cmdKey) != 0, 0, firstPair, ungraded)) measured = true;
    firstPair = false;
    hiliteVertex(v1);
    drawMeasureRecords();
    st = *(*gCurPatDoc)->state;
    st->editMode = kEditModePairFirst;
    VertexRec *next = nullptr;
    for (;;) {
      // A click on no vertex ends the series normally, without a beep.
      if (!waitToolClick(&q, &mods, pairToolKey) || !(next = vertexUnder(q))) break;
      // Shift on the first vertex of a pair makes that pair subtract from the running total.
      sum = (mods & shiftKey) ? 0 : 1;
      PatRec **np = next->owner;
      int32_t c2, b2;
      char **n2;
      getPatSizes(np, &c2, &b2, &n2);
      // Rows share their columns, so a graded pattern with another number of sizes or another base
      // is refused, and the tool waits for a different vertex.
      const bool refused = ungraded ? false : (!(*np)->gradedBounds || c2 != count || b2 != base);
      if (!refused) break;
      beepWithMessage(kBeepPairOtherSizes);
      next = nullptr;
    }
    if (!next) break;
    v1 = next;
    hiliteVertex(v1);
  }
  if (measured) {
    drawMeasureRecords();
    toolResetWindowPort(gCurPatWindow);
    // The records must outlive this call, since refilling the table reads them; they are freed
    // only after it returns.
    showMeasureTable(ungraded);
    invalPatWindow();
    freeMeasureRecords();
  }
  st = *(*gCurPatDoc)->state;
  st->editMode = 0;
  return 1;
}
