/*
 * measuretable.cpp: the per-size measurement arrays, their filling along outlines and between
 * vertices, and dialog 420 (see measuretable.h).
 */
#include "design/tools/measuretable.h"

#include <math.h>
#include <string.h>

#include <initializer_list>

#include "design/tools/measuretools.h"
#include "design/tools/toolsInt.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/ringutil.h"
#include "patmodel/sizelists.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/menubar.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/popupitems.h"
#include "services/util/numbertext.h"
#include "shell/tabletext/tabletext.h"

// These globals carry one measurement from its filling to the dialog: takeSizes sets the count,
// base and names, allocMeasureArrays sizes the arrays by that count, the add routines fill them,
// and the dialog reads them until freeMeasureArrays.
int32_t gMeasureSizeCount = 0;
int32_t gMeasureBaseSize = 0;
char **gMeasureSizeNames = nullptr;
// First index: value, difference from the base size, step between neighbouring sizes. Second
// index: length, x distance, y distance. An array has one entry per size, in centimetres.
double *gMeasureArrays[3][3] = {};

namespace {

constexpr double kUnitsPerCm = kModelUnitsPerCm;
constexpr short kPromptsList = 1005;
enum { kEntryCm = 2, kEntryInches = 4 };
constexpr short kLengthFormat = 52;
constexpr uint32_t kGradedOnCutLine = 0x08;  /* PatRec.options: graded outlines on the cut line */
constexpr int kEditModeMeasure = 62;
// First item of each column; row r of a page uses first + r. The starts from names to units lie 14
// apart, so more than 14 rows a page would run into the next column.
enum { kItemTitleFirst = 4, kItemNames = 8, kItemLengths = 22, kItemDX = 36, kItemDY = 50,
       kItemUnits = 64 };

int sShownKind = kMeasureAbsolute;   /* the arrays last chosen */
int sPage = 1;
PopupItemRec sKindPopup[2] = {};

double *array(int kind, int quantity) { return gMeasureArrays[kind - 1][quantity - 1]; }

DPoint offsetOf(PatRec **pat) { return pat ? (*pat)->pendingOffset : makeDPt(0, 0); }

/* The three values of the stretch a-b added to (or taken from) size s. */
void addValues(int32_t s, DPoint a, DPoint b, double length, int add) {
  // The x and y distances are absolute, so direction does not matter: a straight stretch of 3 cm
  // by 4 cm adds 5, 3 and 4. With add 0 the same call takes it away again. The length array must
  // exist; the other two may be missing.
  const double sign = add ? 1.0 : -1.0;
  array(1, 1)[s] += sign * length;
  if (array(1, 2)) array(1, 2)[s] += sign * fabs(a.x - b.x) / kUnitsPerCm;
  if (array(1, 3)) array(1, 3)[s] += sign * fabs(a.y - b.y) / kUnitsPerCm;
}

void addStraight(int32_t s, DPoint a, DPoint b, int add) {
  addValues(s, a, b, hypot(a.x - b.x, a.y - b.y) / kUnitsPerCm, add);
}

// Gives the place without the pending translation; the caller adds the difference between two
// patterns itself. A vertex with no rule entry for s keeps its base place.
DPoint gradedPt(const VertexRec *v, int32_t s) {
  DPoint p = v->pos;
  if (v->gRule && s < (*v->gRule)->sizeCount) {
    p.x += (*v->gRule)->deltas[s].x * kUnitsPerCm;
    p.y += (*v->gRule)->deltas[s].y * kUnitsPerCm;
  }
  return p;
}

bool onCutLine(const VertexRec *v) {
  PatRec **p = v->owner;
  return p && (*p)->cutLine && isNodeInRing(v, (*p)->cutLine);
}
bool isInner(const VertexRec *v) { return v->kind == kVertexInner; }

VertexRec *ringOf(GradedBoundRec **g, int kind) {
  if (!g) return nullptr;
  switch (kind) {
    case kMeasureRingOutline: return (*g)->outline;
    case kMeasureRingInner: return (*g)->innerPoints;
    default: return (*g)->cutLine;
  }
}

int ringSelector(int kind) {
  return kind == kMeasureRingOutline ? kRingOutline : kind == kMeasureRingInner ? kRingInnerPoints
                                                                               : kRingCutLine;
}

/* The size list of pat as the measurement's. */
void takeSizes(PatRec **pat) {
  getPatSizes(pat, &gMeasureSizeCount, &gMeasureBaseSize, &gMeasureSizeNames);
  // Clamped so that the arrays and table rows stay within kMaxSizes, and a pattern with no sizes
  // is measured as one.
  if (gMeasureSizeCount > kMaxSizes) gMeasureSizeCount = kMaxSizes;
  if (gMeasureSizeCount < 1) gMeasureSizeCount = 1;
}

/* Marks at both points, then the dialog in the whole port; the marks go afterwards. */
void runTable(DPoint m1, DPoint m2) {
  if (addMeasureMark(m1) && addMeasureMark(m2)) {
    DocStateRec *st = *(*gCurPatDoc)->state;
    st->editMode = kEditModeMeasure;
    if (gCurPatWindow) toolResetWindowPort(gCurPatWindow);
    runModalDialog(kMeasureTableDialogId, measureTableDialogProc);
    // Fetched again because the dialog may have moved the block that st pointed into.
    st = *(*gCurPatDoc)->state;
    st->editMode = 0;
  }
  freeMeasureMarks();
}

void setItemLength(DialogPtr dialog, short item, const double *values, int32_t s) {
  Str255 text;
  text[0] = 0;
  if (values) inchesToText(values[s], text, kLengthFormat);
  setItemText(dialog, item, text);
}

void grayRule(DialogPtr dialog, short item, bool left) {
  short kind;
  Handle h;
  Rect box;
  GetDialogItem(dialog, item, &kind, &h, &box);
  PenState held;
  GetPenState(&held);
  Pattern grey;
  GetQDGlobalsGray(&grey);
  PenPat(&grey);
  if (left) {
    MoveTo(box.left, box.top);
    LineTo(box.left, (short)(box.bottom - 1));
  } else {
    MoveTo(box.left, (short)(box.bottom - 1));
    LineTo((short)(box.right - 1), (short)(box.bottom - 1));
  }
  SetPenState(&held);
}

void drawGreyRowRule(DialogPtr dialog, short item) { grayRule(dialog, item, false); }
void drawGreyColumnRule(DialogPtr dialog, short item) { grayRule(dialog, item, true); }

}  // namespace

int allocMeasureArrays(void) {
  freeMeasureArrays();
  const int32_t n = gMeasureSizeCount > 0 ? gMeasureSizeCount : 1;
  for (auto &row : gMeasureArrays)
    for (double *&a : row) {
      // Cleared memory is required, because addValues adds to what is there. gMeasureSizeCount
      // must be set before this runs.
      a = (double *)NewPtrClear((Size)(n * (long)sizeof(double)));
      if (allocFailed(a)) {
        freeMeasureArrays();
        return 0;
      }
    }
  return 1;
}

void freeMeasureArrays(void) {
  for (auto &row : gMeasureArrays)
    for (double *&a : row) {
      if (a) DisposePtr((Ptr)a);
      // A null entry marks an array as absent; it makes a second call harmless and lets the
      // readers test for it.
      a = nullptr;
    }
}

void computeMeasureDiffs(void) {
  const int32_t base = gMeasureBaseSize;
  for (int q = 1; q <= 3; q++) {
    const double *v = array(1, q);
    double *rel = array(2, q), *step = array(3, q);
    if (!v || !rel || !step) continue;
    for (int32_t i = 0; i < gMeasureSizeCount; i++) {
      rel[i] = v[i] - v[base];
      // Steps are taken from the neighbour nearer the base. Values 50, 52, 55, 59, 64 with base
      // index 2 give differences -5, -3, 0, 4, 9 and steps -2, -3, 0, 4, 5.
      step[i] = i == base ? 0 : i > base ? v[i] - v[i - 1] : v[i] - v[i + 1];
    }
  }
}

int addGradedNodeDistances(VertexRec *a1, VertexRec *a2, int add, int kind1, int kind2,
                           DPoint offset) {
  PatRec **p1 = a1->owner, **p2 = a2->owner;
  const bool two = p1 != p2;
  // A node is found in a graded ring by its position in the base ring, so both rings must keep the
  // same order. A node not found in its ring counts as position 0.
  long i1 = getNodeIndexInRing(a1, ringSelector(kind1));
  long i2 = getNodeIndexInRing(a2, ringSelector(kind2));
  if (i1 < 0) i1 = 0;
  if (i2 < 0) i2 = 0;
  GradedBoundRec **g1 = (*p1)->gradedBounds, **g2 = (*p2)->gradedBounds;
  for (int32_t s = gMeasureSizeCount - 1; s >= 0; s--) {
    DPoint q1, q2;
    // The graded list is read as having no record for the base size and running from the largest
    // index down: with three sizes and base 1, the first record is size 2 and the second size 0.
    // The lists therefore advance in the other branch alone.
    if (s == gMeasureBaseSize) {
      q1 = a1->pos;
      q2 = a2->pos;
    } else {
      VertexRec *n1 = g1 ? getNthNode(ringOf(g1, kind1), i1) : nullptr;
      VertexRec *n2 = g2 ? getNthNode(ringOf(g2, kind2), i2) : nullptr;
      if (!n1 || !n2) return 0;
      q1 = n1->pos;
      q2 = n2->pos;
      g1 = (*g1)->next;
      g2 = two ? (*g2)->next : g1;
    }
    // offset is the first pattern's pending translation less the second's, so moving one point
    // puts both into one frame.
    if (two) q1 = makeDPt(q1.x + offset.x, q1.y + offset.y);
    addStraight(s, q1, q2, add);
  }
  return 1;
}

int measureGradedDistance(VertexRec *a1, VertexRec *a2) {
  PatRec **p1 = a1->owner, **p2 = a2->owner;
  if (!p1 || !p2) return 0;
  takeSizes(p1);
  DPoint offset = makeDPt(0, 0);
  if (p2 != p1) {
    if (!(*p2)->gradedBounds) return 0;
    int32_t n2, base2, reason;
    char **names2;
    getPatSizes(p2, &n2, &base2, &names2);
    // Sizes are paired by index, so both patterns must have matching lists.
    if (!sameSizeLists(gMeasureSizeCount, gMeasureBaseSize, gMeasureSizeNames, n2, base2, names2,
                       false, &reason))
      return 0;
    const DPoint o1 = offsetOf(p1), o2 = offsetOf(p2);
    offset = makeDPt(o1.x - o2.x, o1.y - o2.y);
  }
  const bool cut1 = onCutLine(a1), cut2 = onCutLine(a2);
  for (const VertexRec *v : {a1, a2}) {
    PatRec **p = v->owner;
    // With the seam shown, a cut-line point needs graded outlines that lie on the cut line. The
    // test after this loop refuses the opposite case, two points off the cut line in one pattern
    // graded on it.
    if (((*p)->status & kStatusSeamShown) && onCutLine(v) && !((*p)->options & kGradedOnCutLine))
      return 0;
  }
  if (p1 == p2 && !cut1 && !cut2 && ((*p1)->options & kGradedOnCutLine)) return 0;
  if (!allocMeasureArrays()) return 0;
  // Two outline points are graded from their own rules, without the graded outlines. If either is
  // an inner point or on the cut line, positions in the graded rings are used instead.
  if (!cut1 && !cut2 && !isInner(a1) && !isInner(a2)) {
    for (int32_t s = gMeasureSizeCount - 1; s >= 0; s--) {
      DPoint q1 = s == gMeasureBaseSize ? a1->pos : gradedPt(a1, s);
      const DPoint q2 = s == gMeasureBaseSize ? a2->pos : gradedPt(a2, s);
      q1 = makeDPt(q1.x + offset.x, q1.y + offset.y);
      addStraight(s, q1, q2, 1);
    }
  } else {
    const int k1 = cut1 ? kMeasureRingCut : isInner(a1) ? kMeasureRingInner : kMeasureRingOutline;
    const int k2 = cut2 ? kMeasureRingCut : isInner(a2) ? kMeasureRingInner : kMeasureRingOutline;
    if (!addGradedNodeDistances(a1, a2, 1, k1, k2, offset)) {
      freeMeasureArrays();
      return 0;
    }
  }
  const DPoint o1 = offsetOf(p1), o2 = offsetOf(p2);
  runTable(makeDPt(a1->pos.x + o1.x, a1->pos.y + o1.y), makeDPt(a2->pos.x + o2.x, a2->pos.y + o2.y));
  freeMeasureArrays();
  return 1;
}

void addGradedPathLengths(VertexRec *a1, VertexRec *a2, int add, int onCut) {
  PatRec **pat = a1->owner;
  if (!pat || !(*pat)->gradedBounds) return;
  VertexRec *ring = onCut ? (*pat)->cutLine : (*pat)->outline;
  // k is a1's position in the ring and n the number of steps from a1 to a2. The walk follows next
  // from a1, so exchanging a1 and a2 measures the other way round the ring.
  const long k = getNodeIndex(a1, ring);
  long n = 0;
  for (VertexRec *v = a1; v != a2; v = v->next) {
    n++;
    if (v->next == a1) return;  /* a2 is not on a1's ring */
  }
  int failed = 0;
  const bool relative = patHasRelativeGRules(pat, &failed) != 0;
  GradedBoundRec **g = (*pat)->gradedBounds;
  for (int32_t s = gMeasureSizeCount - 1; s >= 0; s--) {
    VertexRec *first = a1, *last = a2;
    if (s != gMeasureBaseSize) {
      if (!g) return;
      VertexRec *gring = onCut ? (*g)->cutLine : (*g)->outline;
      if (!gring) return;
      // With relative rules the vertices are looked up by findGradedVertex, otherwise by position.
      // last is counted from first, which carries the count past the ring's start: position 4 in a
      // ring of 6 with n 3 ends at position 1.
      if (relative) {
        first = findGradedVertex(a1, ring, s, gring);
        last = findGradedVertex(a2, ring, s, gring);
      } else {
        first = getNthNode(gring, k);
        last = getNthNode(first, n);
      }
      // Advanced before the test, so a size whose vertices are not found is left out without
      // shifting the later sizes onto wrong records.
      g = (*g)->next;
      if (!first || !last) continue;
    }
    // The length follows the path, while x and y are taken straight between its ends.
    addValues(s, first->pos, last->pos, pathLengthBetween(first, last), add);
  }
}

void measureGradedPath(VertexRec *a1, VertexRec *a2, int onCut) {
  PatRec **pat = a1->owner;
  takeSizes(pat);
  if (!allocMeasureArrays()) return;
  addGradedPathLengths(a1, a2, 1, onCut);
  const DPoint o = offsetOf(pat);
  runTable(makeDPt(a1->pos.x + o.x, a1->pos.y + o.y), makeDPt(a2->pos.x + o.x, a2->pos.y + o.y));
  freeMeasureArrays();
}

/* ---- Dialog 420 ---- */

int measureLastPage(void) {
  // With R rows a page, R sizes give a last page of 1 and R + 1 sizes give 2.
  return (gMeasureSizeCount > 0 ? (gMeasureSizeCount - 1) / kMeasureRowsPerPage : 0) + 1;
}

void drawItemRule(DialogPtr dialog, short item) { drawItemBottomLine(dialog, item); }

void fillMeasurePage(DialogPtr dialog, int kind, int page) {
  if (kind >= kMeasureAbsolute && kind <= kMeasureStep) sShownKind = kind;
  const bool imperial = gCurPatDoc && (*gCurPatDoc)->units == kUnitsImperial;
  Str255 unit, empty;
  empty[0] = 0;
  GetIndString(unit, kPromptsList, imperial ? kEntryInches : kEntryCm);
  const bool offsets = array(sShownKind, 2) && array(sShownKind, 3);
  for (short r = 0; r < kMeasureRowsPerPage; r++) {
    const int32_t s = kMeasureRowsPerPage * (page - 1) + r;
    if (s < gMeasureSizeCount) {
      setItemText(dialog, (short)(kItemUnits + r), unit);
      Str255 name;
      const char *z = gMeasureSizeNames && gMeasureSizeNames[s] ? gMeasureSizeNames[s] : "";
      const size_t len = strlen(z) > 255 ? 255 : strlen(z);
      name[0] = (unsigned char)len;
      memcpy(name + 1, z, len);
      setItemText(dialog, (short)(kItemNames + r), name);
      setItemLength(dialog, (short)(kItemLengths + r), array(sShownKind, 1), s);
      setItemLength(dialog, (short)(kItemDX + r), offsets ? array(sShownKind, 2) : nullptr, s);
      setItemLength(dialog, (short)(kItemDY + r), offsets ? array(sShownKind, 3) : nullptr, s);
    } else {
      // Rows past the last size are emptied, else a page turn would leave the previous page's rows
      // standing.
      for (short base : {kItemUnits, kItemNames, kItemLengths, kItemDX, kItemDY})
        setItemText(dialog, (short)(base + r), empty);
    }
  }
}

void setupMeasurePage(DialogPtr dialog, int page, int kind) {
  SetDialogItemProc(dialog, 78, drawItemRule);
  SetDialogItemProc(dialog, 79, drawItemRule);
  for (short i = 81; i <= 94; i++) SetDialogItemProc(dialog, i, drawGreyRowRule);
  for (short i = 95; i <= 98; i++) SetDialogItemProc(dialog, i, drawGreyColumnRule);
  if (!array(1, 2)) HideDialogItem(dialog, 6);
  if (!array(1, 3)) HideDialogItem(dialog, 7);
  sPage = page;
  fillMeasurePage(dialog, kind, page);
  enableCtlItem(dialog, kMeasureItemPrev, page > 1);
  enableCtlItem(dialog, kMeasureItemNext, page < measureLastPage());
  disableMenuBar();
}

void clearMeasureItemProcs(DialogPtr dialog) {
  SetDialogItemProc(dialog, 78, nullptr);
  SetDialogItemProc(dialog, 79, nullptr);
  for (short i = 81; i <= 98; i++) SetDialogItemProc(dialog, i, nullptr);
}

void redrawMeasureDialog(DialogPtr dialog) {
  showDialogWindow(dialog);
  DrawDialog(dialog);
}

void printMeasureTableKey(DialogPtr dialog) {
  Str255 t4, t5, t6, t7, title, rowEnd;
  getItemText(dialog, 4, t4);
  getItemText(dialog, 5, t5);
  getItemText(dialog, 6, t6);
  getItemText(dialog, 7, t7);
  title[0] = 0;
  if (sKindPopup[0].menu) GetMenuItemText(sKindPopup[0].menu, sKindPopup[0].choice, title);
  // The first row's unit text is there on whichever page is shown, because even the last page
  // holds at least one size.
  getItemText(dialog, kItemUnits, rowEnd);
  ConstStringPtr titles[4] = {t4, t5, t6, t7};
  // The full arrays go out with all sizes, not just the page on view, in the kind now shown.
  copyMeasureTable(gMeasureSizeCount, gMeasureSizeNames, titles, title, rowEnd,
                   array(sShownKind, 1), array(sShownKind, 2), array(sShownKind, 3));
}

Boolean measureDialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what == mouseDown && popupItemClick(dialog, event, itemHit)) return true;
  if (event->what == keyDown || event->what == autoKey) {
    if (isF5Key(event)) {
      printMeasureTableKey(dialog);
      *itemHit = 0;
      // Item 0 matches no test in the dialog's loop, so a handled event ends this ModalDialog call
      // without effect.
      return true;
    }
    const short code = (short)((event->message & keyCodeMask) >> 8);
    const char ch = (char)(event->message & charCodeMask);
    if (code == 53 || ((event->modifiers & cmdKey) && ch == '.')) {
      *itemHit = 0;
      return true;  /* would press item 2, which pages back here */
    }
  }
  if (event->what == updateEvt && GetEventWindow(event) == dialog) {
    BeginUpdate(dialog);
    redrawMeasureDialog(dialog);
    EndUpdate(dialog);
    *itemHit = 0;
    return true;
  }
  return dialogKeyFilter(dialog, event, itemHit);
}

void measureTableDialogProc(DialogPtr dialog) {
  // The callers fill the absolute arrays alone; the other two kinds are derived here, before the
  // first page is filled.
  computeMeasureDiffs();
  MenuHandle kinds = GetMenu(kMeasureKindsMenuId);
  if (!kinds) {
    internalMessageC("Fail to get measure type menu.");
    return;
  }
  sKindPopup[0] = PopupItemRec{kMeasureItemKind, kMeasureKindsMenuId, kinds, 1};
  sKindPopup[1] = PopupItemRec{0, 0, nullptr, 0};
  setupPopupItems(dialog, sKindPopup);
  // Reset because it outlives the dialog and would otherwise keep the kind chosen last time.
  sShownKind = kMeasureAbsolute;
  setupMeasurePage(dialog, 1, kMeasureAbsolute);
  /* The table has no Cancel (its item 2 turns the page back): OK ends it when nobody can. */
  SetDialogUnattendedItem(dialog, kMeasureItemOK);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(measureDialogFilter, &item);
    /* Without input left no one can press OK: the dialog ends instead of turning for ever. */
    if (item == kMeasureItemOK || tbNoMoreEvents()) break;
    // The limits are tested here as well, so a page before the first or after the last is not set
    // up.
    if ((item == kMeasureItemPrev && sPage > 1) || (item == kMeasureItemNext && sPage < measureLastPage())) {
      setupMeasurePage(dialog, item == kMeasureItemPrev ? sPage - 1 : sPage + 1, sShownKind);
      redrawMeasureDialog(dialog);
    } else if (item == kMeasureItemKind) {
      // The menu's item number is used directly as the kind, so the menu's order must follow the
      // kMeasure constants.
      fillMeasurePage(dialog, sKindPopup[0].choice, sPage);
    }
  }
  clearMeasureItemProcs(dialog);
  disposePopupItems();
  // printMeasureTableKey tests this pointer; null keeps it from reading a menu already disposed.
  sKindPopup[0].menu = nullptr;
  enableMenuBar();
}
