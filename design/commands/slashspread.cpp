/*
 * slashspread.cpp: slash and spread and the opening of a split line (see slashspread.h).
 */
#include "design/commands/slashspread.h"

#include "design/commands/cmdregister.h"
#include <math.h>

#include <initializer_list>
#include <string.h>

#include <vector>

#include "design/commands/edgepick.h"
#include "design/commands/editmodes.h"
#include "design/commands/splitpat.h"
#include "design/commands/vertextools.h"
#include "design/tools/modetools.h"
#include "design/tools/selection.h"
#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/nodexform.h"
#include "geometry/pickradius.h"
#include "geometry/ringedit.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/gradedbound.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/ringutil.h"
#include "patmodel/splineruns.h"
#include "patmodel/viewmap.h"
#include "patmodel/split.h"
#include "platform/toolbox/dialogs.h"
#include "shell/help/help.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "services/ui/alerts.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/views/screenbounds.h"

// Cuts a pattern along lines between two of its edges and opens the cuts by turning and shifting
// one part away from the other. clickSlashSpread takes the two edges and the dialog's settings and
// passes them through a registered command to doSlashSpread, which sets matching vertices on both
// edges and opens the lines one after another. An opening needs a split on the pattern and goes
// through spreadWithRetry to openPatAtSplit, which uses the split up. The opening distances travel
// in gOffsetDist and gOffsetDist2, so these must be set before an opening, and doSlashSpread
// restores or clears them when it ends.
int32_t gSlashCount = 2;
// The openings at the first and second edge in centimetres, as typed. clickSlashSpread multiplies
// them by gPickRadius to get model distances.
double gSpreadAmount1 = 0;
double gSpreadAmount2 = 1.0;
int32_t gSmoothEdge1 = 0;
int32_t gSmoothEdge2 = 0;
// 0 uses the whole second edge; 1 and 2 use the section of it that faces the first edge
// horizontally or vertically.
uint8_t gEdgeSectionMode = 0;
// Which part moves: 2 is the part running forward along the outline from the split's first end to
// its last, 1 is the other.
int32_t gSpreadSide = 2;
uint8_t gAmountDivision = 0;
uint8_t gKeepSlashLines = 0;

uint8_t gSpreadPivot = 0;
uint8_t gSpreadOpen = 0;
// Makes a kept slash line follow the moved part instead of the part that stayed.
uint8_t gSpreadTwoSided = 0;
// The two vertices of the staying part at the ends of the last opening. spreadAtSplitTwice lays
// its second split between them.
VertexRec *gSpreadJoinStart = nullptr;
VertexRec *gSpreadJoinEnd = nullptr;

namespace {

constexpr double kAmountTol = 0.0001;
// Squared, so points within 0.5 model units count as the same place.
constexpr double kOnEdgeTolSq = 0.25;
// With 25 tries the last one is 24 steps down, which is 1.2 model units less than the amount asked
// for.
constexpr double kRetryStep = 0.05;
constexpr int kRetryCount = 25;
constexpr double kSlashLineInset = 2.0 * gPickRadius;  /* 2 cm */

double distSq(DPoint a, DPoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

/* ---------------------------------------------------------------- geometry helpers */

/* Twice the signed area of the polygon through the vertices first .. last (closed back to
   first). */
double chainArea2(const VertexRec *first, const VertexRec *last) {
  // The sign gives the direction of travel: a unit square run counter-clockwise gives +2,
  // clockwise -2. Last must be reachable from first through next, or the loop does not end.
  double a = 0;
  const VertexRec *v = first;
  for (;;) {
    const VertexRec *w = v == last ? first : v->next;
    a += v->pos.x * w->pos.y - w->pos.x * v->pos.y;
    if (v == last) break;
    v = v->next;
  }
  return a;
}

/* Whether p lies inside the polygon first .. last. */
bool inChain(DPoint p, const VertexRec *first, const VertexRec *last) {
  bool in = false;
  const VertexRec *v = first;
  for (;;) {
    const VertexRec *w = v == last ? first : v->next;
    // Counts the edges crossed by a ray from p towards larger x. Comparing one end with > and the
    // other with its opposite counts a vertex on the ray once, and it leaves out horizontal edges,
    // which would divide by zero.
    if ((v->pos.y > p.y) != (w->pos.y > p.y)) {
      const double x = v->pos.x + (p.y - v->pos.y) * (w->pos.x - v->pos.x) / (w->pos.y - v->pos.y);
      if (p.x < x) in = !in;
    }
    if (v == last) break;
    v = v->next;
  }
  return in;
}

// Both ends of each segment must lie strictly on opposite sides of the other. Segments that merely
// touch or share a point do not count, as happens at the hinge of a pivot opening.
bool segmentsCross(DPoint a, DPoint b, DPoint c, DPoint d) {
  const double d1 = crossAtPts(c, d, a), d2 = crossAtPts(c, d, b);
  const double d3 = crossAtPts(a, b, c), d4 = crossAtPts(a, b, d);
  return ((d1 > 1e-9 && d2 < -1e-9) || (d1 < -1e-9 && d2 > 1e-9)) &&
         ((d3 > 1e-9 && d4 < -1e-9) || (d3 < -1e-9 && d4 > 1e-9));
}

/* The closed polygon crosses itself (edges that are not neighbours meet inside). */
bool polygonCrosses(const std::vector<DPoint> &p) {
  const size_t n = p.size();
  for (size_t i = 0; i < n; i++)
    for (size_t j = i + 2; j < n; j++) {
      // The first and last edges are neighbours through the closing point.
      if (i == 0 && j == n - 1) continue;
      if (segmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
    }
  return false;
}

/* The outline vertex at p on edge: an end within the tolerance, else a new corner split in. */
VertexRec *vertexAt(DPoint p, EdgeRec *edge) {
  // Reusing a near end keeps two vertices from lying practically on one spot, with an edge of
  // almost no length between them.
  if (distSq(edge->start->pos, p) <= kOnEdgeTolSq) return edge->start;
  if (distSq(edge->end->pos, p) <= kOnEdgeTolSq) return edge->end;
  return addVertexOnEdge(p, edge, kVertexCorner, kOnEdgeTolSq, 0);
}

/* The rigid motion of one opening: about pivot by (c, s), then by shift. */
struct Motion {
  DPoint pivot;
  double c, s;
  DPoint shift;
  // The shift is added after the turn and is not turned itself. rotateSpreadPart and the loop over
  // the inner points keep this order, so the tested outline is the one that results.
  DPoint apply(DPoint p) const {
    double x = 0, y = 0;
    rotateDPtAbout(pivot, p, c, s, &x, &y);
    return makeDPt(x + shift.x, y + shift.y);
  }
};

/* The vertex becomes a notch whose direction point lies gPickRadius toward `toward`. */
void makeSlashNotch(VertexRec *v, DPoint toward) {
  // Points this close together give no usable direction.
  if (distSq(v->pos, toward) < kOnEdgeTolSq) return;
  // A curve vertex keeps its kind and just gets the direction. Another vertex must first become a
  // notch and is left without a direction if that fails.
  if (v->kind != kVertexCurve && !makeNotchVertex(v, 0)) return;
  setNotchDirToward(v, v->pos, toward, gPickRadius);
}

/* ---------------------------------------------------------------- opening one split */

/* Opens pat's split line by dS at its first vertex and dE at its last (model distances, at
   least 0): the part on `side` turns about the first vertex and moves away from the other.
   1, or 0 with pat unchanged (the amounts cannot open the line, or the outline would cross
   itself). */
int openPatAtSplit(PatRec **pat, int32_t side, double dS, double dE, int32_t slashMode) {
  SplitRec *split = (*pat)->split;
  if (!split || !split->ring || !split->startEdge || !split->endEdge) return 0;
  // The ring is circular, so the vertex before its first is the last point of the split line.
  const DPoint S = split->ring->pos, E = split->ring->prev->pos;
  const double len = sqrt(distSq(S, E));
  if (len < 0.5 || (dS < kAmountTol && dE < kAmountTol)) return 0;
  // The turn must make up the difference between the two openings over the length of the line.
  // With length 100, dS 1 and dE 5 the sine is 0.04, and the far end moves 1 + 100 * 0.04 = 5.
  const double sinT = (dE - dS) / len;
  // A difference as large as the line itself cannot be reached by turning it.
  if (fabs(sinT) >= 1.0) return 0;
  const double cosT = sqrt(1.0 - sinT * sinT);

  /* The two outline vertices at the ends; the end inside the start's edge when both lie on
     one edge is found in whichever half holds it. */
  EdgeRec *es = split->startEdge, *ee = split->endEdge;
  const bool sameEdge = es == ee;
  VertexRec *sv = vertexAt(S, es);
  if (!sv) return 0;
  if (sameEdge && distSq(sv->pos, S) <= kOnEdgeTolSq) {
    ee = distSqPtToSegment(E, sv->inEdge->start->pos, sv->pos) <
                 distSqPtToSegment(E, sv->pos, sv->outEdge->end->pos)
             ? sv->inEdge
             : sv->outEdge;
  }
  VertexRec *ev = vertexAt(E, ee);
  if (!ev || ev == sv) return 0;
  /* The moving part runs forward from x to y along the outline. */
  VertexRec *x = side == 2 ? sv : ev, *y = side == 2 ? ev : sv;
  // An outline of just these two vertices has no part to move.
  if (x->next == y && y->next == x) return 0;

  /* Its normal away from the other part: the chord y -> x closes the part, which lies to its
     left when the part runs counter-clockwise. */
  const double ux = (E.x - S.x) / len, uy = (E.y - S.y) / len;
  const double cx = x->pos.x - y->pos.x, cy = x->pos.y - y->pos.y;
  const double area = chainArea2(x, y);
  double nx = -cy, ny = cx;
  // For a clockwise outline the part lies to the right of the chord. Counter-clockwise with y at
  // (0,0) and x at (10,0), the normal points to (0,1), into the part above.
  if (area < 0) nx = cy, ny = -cx;
  const double nl = sqrt(nx * nx + ny * ny);
  if (nl < 1e-9) return 0;
  nx /= nl;
  ny /= nl;
  // The turn leaves S in place, so the shift alone opens the first end, by dS.
  Motion m{S, cosT, sinT, makeDPt(dS * nx, dS * ny)};
  {
    double qx = 0, qy = 0;
    rotateDPtAbout(S, makeDPt(S.x + ux, S.y + uy), cosT, sinT, &qx, &qy);
    // A trial point one unit from S towards E shows which way a positive sine turns. If it goes
    // against the normal, the sine is negated, so that the far end swings away from the staying
    // part.
    if ((qx - S.x) * nx + (qy - S.y) * ny < 0) m.s = -sinT;
  }

  /* The outline the opening would give, tested before anything changes. */
  const bool copyAtS = dS >= kAmountTol, copyAtE = dE >= kAmountTol;
  const bool copyAtX = side == 2 ? copyAtS : copyAtE, copyAtY = side == 2 ? copyAtE : copyAtS;
  std::vector<DPoint> result;
  for (VertexRec *v = y;; v = v->next) {  /* the part that stays, y .. x */
    result.push_back(v->pos);
    if (v == x) break;
  }
  for (VertexRec *v = x;; v = v->next) {  /* the moving part, x .. y */
    const bool endX = v == x, endY = v == y;
    // An end that is not copied is already in the list from the staying part. Adding it again
    // would put a doubled point in the polygon.
    if ((!endX || copyAtX) && (!endY || copyAtY)) result.push_back(m.apply(v->pos));
    if (v == y) break;
  }
  if (polygonCrosses(result)) return 0;

  /* Inner points in the moving part go with it. */
  std::vector<VertexRec *> inner;
  // Collected before anything moves, because inChain needs the moving part at its old place.
  for (VertexRec *p = (*pat)->innerPoints; p; p = p->next == (*pat)->innerPoints ? nullptr : p->next)
    if (inChain(p->pos, x, y)) inner.push_back(p);

  VertexRec *first = x, *last = y;
  if (copyAtX) {
    // The copies lie inside the run from x to y and become the ends of the moving part, while x
    // and y stay with the other part.
    first = insertVertexCopy(x, 1);
    if (!first) return 0;
  }
  if (copyAtY) {
    last = insertVertexCopy(y, 0);
    if (!last) {
      // Takes the first copy out again, so that a failure here does not leave a doubled vertex in
      // the outline.
      if (first != x) deleteVertex(first);
      return 0;
    }
  }
  rotateSpreadPart(first, last, m.pivot, m.c, m.s, m.shift);
  for (VertexRec *p : inner) {
    rotateNode(p, m.pivot, m.c, m.s);
    moveVertexPosition(p, m.shift.x, m.shift.y);
  }
  for (VertexRec *v : {first, last}) v->flags &= (uint16_t)~kVFlagSplitLine;

  /* The two outline vertices of the part that stayed mark the slash; the ones that moved are
     plain corners. */
  VertexRec *stayS = side == 2 ? x : y, *stayE = side == 2 ? y : x;
  VertexRec *moveS = side == 2 ? first : last, *moveE = side == 2 ? last : first;
  makeSlashNotch(stayS, stayE->pos);
  makeSlashNotch(stayE, stayS->pos);
  // At a hinge both names mean the same vertex, which has just been made a notch and must not
  // become a corner again.
  if (moveS != stayS) makeCornerVertex(moveS);
  if (moveE != stayE) makeCornerVertex(moveE);
  gSpreadJoinStart = stayS;
  gSpreadJoinEnd = stayE;

  // The split's line has been opened, so a further opening of this pattern needs a new one.
  disposePatSplit(split);
  (*pat)->split = nullptr;

  if (gKeepSlashLines) {
    const bool outer = gSpreadTwoSided != 0;
    // Mode 1 draws a line along both sides of the opening. Mode 0 draws one, on the moved side for
    // a two-sided spread and otherwise on the staying side. Other modes draw none.
    if (slashMode == 1) {
      addSlashLine(stayS, stayE, 0);
      addSlashLine(moveS, moveE, 0);
    } else if (slashMode == 0) {
      if (outer) addSlashLine(moveS, moveE, 0);
      else addSlashLine(stayS, stayE, 0);
    }
  }
  (*pat)->status |= kStatusRgnStale | kStatusGradedStale;
  return 1;
}

/* ---------------------------------------------------------------- dialog 443 */

enum {
  kItemOK = 1, kItemCancel = 2, kItemLine = 4, kItemText1 = 6, kItemText2 = 7, kItemUnit1 = 9,
  kItemUnit2 = 10, kItemCount = 11, kItemAmount1 = 12, kItemAmount2 = 13, kItemSmooth1 = 14,
  kItemSmooth2 = 15, kItemSection0 = 16, kItemSection1 = 17, kItemSection2 = 18, kItemSide1 = 20,
  kItemSide2 = 22, kItemKeepLines = 23, kItemDivOff = 24, kItemDivOn = 25
};
enum { kPromptList = 1005, kUnitCm = 2, kUnitIn = 4, kTextPlain1 = 39, kTextPlain2 = 40,
       kTextShared1 = 41, kTextShared2 = 42 };
const short kaSection[] = {kItemSection0, kItemSection1, kItemSection2};
const short kaSide[] = {kItemSide1, kItemSide2};
const short kaDivision[] = {kItemDivOff, kItemDivOn};

uint8_t gSpreadAccepted = 0;

// Metric is assumed when no document is open.
bool metric() { return !gCurPatDoc || (*gCurPatDoc)->units == kUnitsMetric; }

void drawLine(DialogPtr dialog, short item) { drawItemBottomLine(dialog, item); }

void showDivisionTexts(DialogPtr dialog, bool shared) {
  setItemIndString(dialog, kItemText1, kPromptList, shared ? kTextShared1 : kTextPlain1);
  setItemIndString(dialog, kItemText2, kPromptList, shared ? kTextShared2 : kTextPlain2);
}

void updateKeepLines(DialogPtr dialog) {
  // Slash lines can be kept only while neither edge is smoothed; readSpreadDialog applies the same
  // rule to the value it stores.
  enableCtlItem(dialog, kItemKeepLines,
                !isCtlItemOn(dialog, kItemSmooth1) && !isCtlItemOn(dialog, kItemSmooth2));
}

void initSpreadDialog(DialogPtr dialog) {
  SetDialogItemProc(dialog, kItemLine, drawLine);
  const short unit = metric() ? kUnitCm : kUnitIn;
  setItemIndString(dialog, kItemUnit1, kPromptList, unit);
  setItemIndString(dialog, kItemUnit2, kPromptList, unit);
  setItemLong(dialog, kItemCount, gSlashCount);
  Str255 text;
  inchesToText(gSpreadAmount1, text, 22);
  setItemText(dialog, kItemAmount1, text);
  inchesToText(gSpreadAmount2, text, 22);
  setItemText(dialog, kItemAmount2, text);
  setCtlItemValue(dialog, kItemSmooth1, gSmoothEdge1 ? 1 : 0);
  setCtlItemValue(dialog, kItemSmooth2, gSmoothEdge2 ? 1 : 0);
  setRadioGroup(dialog, kaSection[gEdgeSectionMode <= 2 ? gEdgeSectionMode : 0], 3, kaSection);
  setRadioGroup(dialog, gSpreadSide == 1 ? kItemSide1 : kItemSide2, 2, kaSide);
  setCtlItemValue(dialog, kItemKeepLines, gKeepSlashLines ? 1 : 0);
  setRadioGroup(dialog, gAmountDivision ? kItemDivOn : kItemDivOff, 2, kaDivision);
  showDivisionTexts(dialog, gAmountDivision != 0);
  updateKeepLines(dialog);
  SelectDialogItemText(dialog, kItemCount, 0, 32767);
}

/* A typed length in the document's unit as centimetres (the length parser converts inches). */
bool readAmount(DialogPtr dialog, short item, bool zeroOK, double *cm) {
  return getItemReal(dialog, item, parseLengthText, false, zeroOK, cm) != 0;
}

// The settings are stored after all tests have passed, so a refused entry leaves the former ones
// as they were and the dialog open.
int readSpreadDialog(DialogPtr dialog) {
  long count = 0;
  if (!getItemLong(dialog, kItemCount, nullptr, false, false, &count)) {
    beepWithMessage(kBeepSpreadCount);
    return 0;
  }
  double a1 = 0, a2 = 0;
  if (!readAmount(dialog, kItemAmount1, true, &a1) || !readAmount(dialog, kItemAmount2, false, &a2)) {
    beepWithMessage(kBeepSpreadAmount);
    return 0;
  }
  // The first amount is either zero or above 0.1, the second must be above 0.1, so a first amount
  // of 0.05 is refused. Written with the comparisons negated, the test also refuses a value that
  // is not a number.
  if (!(fabs(a1) < kAmountTol || a1 > 0.1) || !(a2 > 0.1)) {
    beepWithMessage(kBeepSpreadSmall);
    return 0;
  }
  // Equal amounts pass. The second edge thus opens at least as far as the first, and the turn in
  // openPatAtSplit goes towards it or is zero.
  if (a2 < a1) {
    beepWithMessage(kBeepSpreadOrder);
    return 0;
  }
  gSlashCount = (int32_t)count;
  gSpreadAmount1 = a1;
  gSpreadAmount2 = a2;
  gSmoothEdge1 = isCtlItemOn(dialog, kItemSmooth1) ? 1 : 0;
  gSmoothEdge2 = isCtlItemOn(dialog, kItemSmooth2) ? 1 : 0;
  const short section = getRadioGroupItem(dialog, 3, kaSection);
  // The three items are numbered in the order of the modes, so item 17 gives mode 1. No item
  // chosen counts as mode 0.
  gEdgeSectionMode = (uint8_t)(section < 0 ? 0 : section - kItemSection0);
  gSpreadSide = getRadioGroupItem(dialog, 2, kaSide) == kItemSide1 ? 1 : 2;
  gKeepSlashLines = isCtlItemOn(dialog, kItemKeepLines) && !gSmoothEdge1 && !gSmoothEdge2 ? 1 : 0;
  gAmountDivision = getRadioGroupItem(dialog, 2, kaDivision) == kItemDivOn ? 1 : 0;
  return 1;
}

void spreadDialog(DialogPtr dialog) {
  initSpreadDialog(dialog);
  showDialogWindow(dialog);
  for (;;) {
    // Without further events ModalDialog could not bring the loop to its end, so this counts as a
    // cancel.
    if (tbNoMoreEvents()) {
      gSpreadAccepted = 0;
      return;
    }
    short item = 0;
    ModalDialog(dialogFilter, &item);
    switch (item) {
      case kItemOK:
        if (readSpreadDialog(dialog)) {
          gSpreadAccepted = 1;
          return;
        }
        break;
      case kItemCancel:
        gSpreadAccepted = 0;
        return;
      case kItemSmooth1:
      case kItemSmooth2:
        /* The dialog manager has switched the clicked box already. */
        updateKeepLines(dialog);
        break;
      case kItemSection0:
      case kItemSection1:
      case kItemSection2:
        setRadioGroup(dialog, item, 3, kaSection);
        break;
      case kItemSide1:
      case kItemSide2:
        setRadioGroup(dialog, item, 2, kaSide);
        break;
      case kItemDivOff:
      case kItemDivOn:
        setRadioGroup(dialog, item, 2, kaDivision);
        showDivisionTexts(dialog, item == kItemDivOn);
        break;
      default:
        break;
    }
  }
}

/* ---------------------------------------------------------------- picks */

/* The refusal of an edge for the spread, 0 when it may be picked. */
short edgeRefusal(EdgeRec *e) {
  // Comes first because the later tests read the pattern. A hidden and a locked pattern share one
  // beep.
  if (!e || !e->owner) return kBeepSpreadNoEdge;
  PatRec **pat = e->owner;
  if (!isPatVisible(pat) || ((*pat)->attrs & kAttrLocked)) return kBeepSpreadLocked;
  if (isSplitEndVertex(e->start, pat) || isSplitEndVertex(e->end, pat)) return kBeepSpreadSplitEnd;
  if (isNearDartVertex(e->start) || isNearDartVertex(e->end)) return kBeepSpreadDart;
  return 0;
}

/* The count vertices after v (those insertEvenVertices put on v's outgoing edge). */
std::vector<VertexRec *> verticesAfter(VertexRec *v, long count) {
  // The vertices come in outline order and v itself is not among them. The edge must have received
  // its count vertices already.
  std::vector<VertexRec *> out;
  for (long i = 0; i < count; i++) {
    v = v->next;
    out.push_back(v);
  }
  return out;
}

// Clears the second distance and the pivot choice, so that a later single split does not inherit
// them. gOffsetDist is restored separately by the caller, which knows its former value.
void resetSpreadGlobals() {
  gOffsetDist2 = 0;
  gSpreadPivot = 0;
  gSpreadOpen = 0;
}

}  // namespace

/* ---------------------------------------------------------------- mode 74 */

void startSlashSpread(void) {
  setEditMode(kModeSlashSpread, 1);
  gOffsetDist2 = 0;
}

void endSlashSpread(void) {
  gOffsetDist2 = 0;
  endEdgePickAndUpdate();
}

int runSpreadDialog(void) {
  // Cleared beforehand, so that a dialog that does not reach OK reads as cancelled.
  gSpreadAccepted = 0;
  runModalDialog(kSpreadDialogId, spreadDialog);
  return gSpreadAccepted;
}

short pickSpreadEdges(DPoint pt, EdgeRec **edge1, EdgeRec **edge2) {
  *edge1 = *edge2 = nullptr;
  EdgeRec *e1 = findEdgeAtPt(pt);
  if (short r = edgeRefusal(e1)) return r;
  // Recorded before the wait for the second click. allocEdgePicks must have succeeded by then.
  pushEdgePick(0, e1, 0, 0, 0, nullptr);
  Point where;
  if (!getToolClick(&where)) return kBeepSpreadNoEdge;
  DPoint p2;
  viewPtToModel(where, &p2);
  EdgeRec *e2 = findEdgeAtPt(p2);
  if (!e2) return kBeepSpreadNoEdge;
  // The same edge is tested before the owner, and the owner before the general refusals, so that
  // the beep names the nearest cause.
  if (e2 == e1) return kBeepSpreadSameEdge;
  if (e2->owner != e1->owner) return kBeepSpreadOtherPat;
  if (short r = edgeRefusal(e2)) return r;
  pushEdgePick(0, e2, 0, 0, 0, nullptr);
  *edge1 = e1;
  *edge2 = e2;
  return 0;
}

long clickSlashSpread(Point, DPoint pt, int16_t) {
  if (!gCurPatDoc) return 0;
  if (!allocEdgePicks()) {
    endSlashSpread();
    return 0;
  }
  EdgeRec *e1 = nullptr, *e2 = nullptr;
  const short refusal = pickSpreadEdges(pt, &e1, &e2);
  if (refusal) {
    endSlashSpread();
    beepWithMessage(refusal);
    return 0;
  }
  PatRec **pat = e1->owner;
  if (!((*pat)->seamMode & kSeamFollows)) {
    endSlashSpread();
    doMessage(kMsgSpreadNotCuttable);
    return 0;
  }
  const int ok = runSpreadDialog();
  // The mode and its picks end before the answer is looked at, so OK and Cancel leave the same
  // state behind.
  endSlashSpread();
  if (!ok) return 0;
  deselectAll(gCurPatDoc, 1);
  selectPat(pat, 1);
  CmdArgsRec args = cmdArgs(0);
  // The count travels as a real number in pt1.x, and slashSpreadCallback converts it back. The
  // amounts go into pt3 as model distances and the smoothing choices into mode and param. Side,
  // section, division and kept lines are not packed: doSlashSpread and openPatAtSplit read them
  // from the globals.
  args.pt1 = makeDPt((double)gSlashCount, 0);
  args.scrPt1 = Point{0, 0};
  args.mode = gSmoothEdge1;
  args.param = gSmoothEdge2;
  args.pt3 = makeDPt(gPickRadius * gSpreadAmount1, gPickRadius * gSpreadAmount2);
  args.ref1 = (intptr_t)e1;
  args.ref2 = (intptr_t)e2;
  return doRegisteredCmd(kCodeSlashSpread, kFormUsual, args);
}

int32_t slashSpreadCallback(CmdArgsRec args) {
  return doSlashSpread((EdgeRec *)args.ref1, (EdgeRec *)args.ref2, (long)args.pt1.x, args.pt3.x,
                       args.pt3.y, args.mode, args.param);
}

/* ---------------------------------------------------------------- command 92 */

int doSlashSpread(EdgeRec *edge1, EdgeRec *edge2, long count, double amount1, double amount2,
                  int32_t smooth1, int32_t smooth2) {
  if (!edge1 || !edge2 || count < 1) return 0;
  PatRec **pat = edge1->owner;
  // Both globals are overwritten below and put back on success and on failure.
  const int32_t sideWas = gSpreadSide;
  const double distWas = gOffsetDist;
  GradedBoundRec **graded = nullptr;
  bool mirrored = false;
  double axis = 0;
  // The failures below leave through here. The mirroring is taken back about the same line, and
  // the graded outlines set aside replace whatever list the pattern has by then, which is disposed
  // first.
  auto fail = [&](short beep) {
    resetSpreadGlobals();
    gOffsetDist = distWas;
    if (mirrored) {
      flipPatFamily(pat, axis, 1);
      gSpreadSide = sideWas;
    }
    if (graded) {
      disposeGradedBoundList((*pat)->gradedBounds);
      (*pat)->gradedBounds = graded;
    }
    beepWithMessage(beep);
    return 0;
  };
  // Side 2 is worked as side 1 on the mirrored pattern, so the openings below all use side 1.
  if (gSpreadSide == 2) {
    /* Mirrored left to right the outline runs the other way: the edge that left the vertex at
       index i enters the one at index (n - i) mod n. */
    const long n = countVertices((*pat)->outline);
    // Read before the flip, after which the edges are looked up again by number. With six
    // vertices, the edge leaving vertex 2 is the one entering vertex 4, and the edge leaving 0
    // enters 0.
    const long i1 = getVertexIndex(edge1->start, pat), i2 = getVertexIndex(edge2->start, pat);
    if (n < 3 || i1 < 0 || i2 < 0) return fail(kBeepSpreadFailed);
    /* The mirror line stays where it was for the way back, so that the part that does not
       widen keeps its place. */
    double lo = 1e300, hi = -1e300;
    VertexRec *v = (*pat)->outline;
    do {
      lo = fmin(lo, v->pos.x);
      hi = fmax(hi, v->pos.x);
      v = v->next;
    } while (v != (*pat)->outline);
    // Twice the x of the middle: extremes of 10 and 30 give 40. It is worked out once, because the
    // openings change the extremes.
    axis = lo + hi;
    // The graded outlines are taken off the pattern during the work, so that the flip does not
    // reach them. Until they are put back this variable alone holds them.
    graded = (*pat)->gradedBounds;
    (*pat)->gradedBounds = nullptr;
    if (!flipPatFamily(pat, axis, 1)) return fail(kBeepSpreadFailed);
    mirrored = true;
    gSpreadSide = 1;
    edge1 = getNthNode((*pat)->outline, (n - i1) % n)->inEdge;
    edge2 = getNthNode((*pat)->outline, (n - i2) % n)->inEdge;
  }
  // The typed amounts are totals shared out over the slashes and then halved: 6 over three slashes
  // gives 1 for an opening.
  if (gAmountDivision) {
    amount1 = amount1 / (double)count / 2.0;
    amount2 = amount2 / (double)count / 2.0;
  }
  if (fabs(amount1) < kAmountTol) {
    gSpreadPivot = 1;
    // The sign does not matter to spreadWithRetry, which takes the magnitude.
    gOffsetDist = -fmax(amount1, amount2);
    gOffsetDist2 = 0;
  } else {
    gSpreadOpen = 1;
    gOffsetDist = -amount1;
    // Zero stands for an equal opening at both ends. spreadWithRetry then shrinks both ends
    // together when it has to reduce the amount.
    gOffsetDist2 = fabs(amount1 - amount2) < kAmountTol ? 0 : -amount2;
  }
  // Kept because the edge is about to be divided, while its start vertex remains the place from
  // which the new ones are counted.
  VertexRec *s1 = edge1->start;
  if (!insertEvenVertices(edge1, 0, count)) return fail(kBeepSpreadFailed);
  std::vector<VertexRec *> on1 = verticesAfter(s1, count);
  VertexRec *sec1 = nullptr, *sec2 = nullptr;
  if (gEdgeSectionMode == 1 || gEdgeSectionMode == 2) {
    if (!projectEdgeSection(gEdgeSectionMode, s1, on1.back()->next, &edge2,
                            &sec1, &sec2))
      return fail(kBeepSpreadSection);
  }
  // Read after the section step, which may have replaced edge2 by a shorter edge with another
  // start.
  VertexRec *s2 = edge2->start;
  if (!insertEvenVertices(edge2, 0, count)) return fail(kBeepSpreadFailed);
  std::vector<VertexRec *> on2 = verticesAfter(s2, count);
  deselectAllPats(gCurPatDoc, 1);
  for (long i = 0; i < count; i++) {
    // The outline passes the two edges in opposite directions, so the first vertex on one faces
    // the last on the other. With three slashes the pairs are 0 and 2, 1 and 1, 2 and 0, and the
    // lines do not cross.
    VertexRec *a = on1[(size_t)i], *b = on2[(size_t)(count - 1 - i)];
    Handle h = NewHandle(2 * (Size)sizeof(DPoint));
    if (!h) return fail(kBeepSpreadFailed);
    ((DPoint *)*h)[0] = a->pos;
    ((DPoint *)*h)[1] = b->pos;
    // The positions are read anew in each round, since earlier openings have moved vertices. Each
    // incoming edge ends at its vertex, so vertexAt finds that vertex and adds none.
    newPatSplit(2, h, a->inEdge, b->inEdge, 1.0, 1.0);
    DisposeHandle(h);
    if (!hasSplitLine(pat)) return fail(kBeepSpreadFailed);
    const int ok = gSpreadPivot ? spreadAtSplitPivot(pat) : spreadAtSplit(pat);
    if (!ok) {
      // A successful opening disposes its split itself; after a failed one it is still there and
      // must go here.
      disposePatSplit((*pat)->split);
      (*pat)->split = nullptr;
      return fail(kBeepSpreadFailed);
    }
    deselectPat(pat, 1);
  }
  const bool zero1 = fabs(amount1) < kAmountTol, zero2 = fabs(amount2) < kAmountTol;
  // A failed smoothing just beeps, and the openings already made stand.
  if (smooth1 && !smoothSpreadEdge(s1, on1.back()->next, count, zero1)) SysBeep(1);
  (void)sec1;
  (void)sec2;
  if (smooth2 && !smoothSpreadEdge(s2, on2.back()->next, count, zero2)) SysBeep(1);
  /* The section's bounding vertices go again unless a smoothed edge ends on them: the first
     stays for a smoothed first edge, the second for a smoothed second edge. */
  if (sec1 && !smooth1 && sec1->owner == pat && sec1->prev && sec1->next) deleteVertex(sec1);
  if (sec2 && !smooth2 && sec2->owner == pat && sec2->prev && sec2->next) deleteVertex(sec2);
  updatePatAfterEdit(pat);
  selectPat(pat, 1);
  invalPat(pat);
  resetSpreadGlobals();
  gOffsetDist = distWas;
  if (mirrored) {
    gSpreadSide = sideWas;
    // Flipped back after the smoothing and the clean-up, which work on vertices found in the
    // mirrored outline.
    flipPatFamily(pat, axis, 1);
    makePatRgn(pat);
    if (graded) {
      // The list that arose while the pattern was mirrored is dropped for the one set aside. That
      // one is then rebuilt, because the outline has changed since.
      disposeGradedBoundList((*pat)->gradedBounds);
      (*pat)->gradedBounds = graded;
      rebuildGradedBounds(pat);
    }
  }
  return 1;
}

/* ---------------------------------------------------------------- split openings */

int hasSplitLine(PatRec **pat) { return pat && (*pat)->split ? 1 : 0; }

// The distances come from gOffsetDist and gOffsetDist2, which the caller must have set. The pivot
// form below keeps the first end closed.
int spreadAtSplit(PatRec **pat) { return spreadPatAtSplit(pat, gSpreadSide, 0, 0); }

int spreadAtSplitPivot(PatRec **pat) { return spreadPatAtSplit(pat, gSpreadSide, 1, 0); }

int spreadAtSplitTwice(PatRec **pat, int32_t side) {
  // Cleared so that vertices of an earlier opening cannot be taken for the ends of this one.
  gSpreadJoinStart = gSpreadJoinEnd = nullptr;
  gSpreadTwoSided = side != 1 ? 1 : 0;
  if (!spreadPatAtSplit(pat, 1, 0, 0)) return 0;
  VertexRec *a = gSpreadJoinStart, *b = gSpreadJoinEnd;
  if (!a || !b) return 1;
  PatRec **owner = a->owner;
  Handle h = NewHandle(2 * (Size)sizeof(DPoint));
  if (!h) return 0;
  ((DPoint *)*h)[0] = a->pos;
  ((DPoint *)*h)[1] = b->pos;
  // The second split lies on the original line, whose vertices stayed put in the first opening.
  // Opening it with side 2 moves the other part away as well, so with 5 at both ends and no
  // reduction the gap is 10 wide with the old line in its middle.
  newPatSplit(2, h, a->inEdge, b->inEdge, 1.0, 1.0);
  DisposeHandle(h);
  if (!hasSplitLine(owner)) return 0;
  return spreadPatAtSplit(owner, 2, 0, 0);
}

int spreadPatAtSplit(PatRec **pat, int32_t side, int pivot, int32_t slashMode) {
  if (!hasSplitLine(pat)) return 0;
  return spreadWithRetry(pat, side, pivot, slashMode);
}

int spreadWithRetry(PatRec **pat, int32_t side, int pivot, int32_t slashMode) {
  const double typed = gOffsetDist;
  const double magnitude = fabs(typed);
  int ok = 0;
  double used = magnitude;
  // The first try is the full amount. From 4 the tries go 4, 3.95 and on down to 2.8; from 0.08
  // there is just one, since 0.03 is below half.
  for (int k = 0; k < kRetryCount && !ok; k++) {
    used = magnitude - kRetryStep * k;
    /* Never to zero, nor below half of what was typed: a smaller opening is not the one the
       user asked for. */
    if (used < kAmountTol || used < magnitude / 2.0) break;
    double dS = 0, dE = 0;
    if (pivot) {
      dE = used;
    } else {
      dS = used;
      // Without a second amount of its own the far end shrinks with the near one. A separate
      // second amount is kept in full on each try.
      dE = fabs(gOffsetDist2) < kAmountTol ? used : fabs(gOffsetDist2);
    }
    ok = openPatAtSplit(pat, side, dS, dE, slashMode);
  }
  gOffsetDist = typed;
  if (!ok) return 0;
  // Tells the user the amount used when it is smaller than the one asked for. Dividing by
  // gPickRadius reverses the scaling done for the command.
  if (magnitude - used >= kAmountTol) {
    Str255 text;
    inchesToText(used / gPickRadius, text, 22);
    const unsigned char *unit = (const unsigned char *)(metric() ? "\003 cm" : "\003 in");
    // These strings begin with their length in one byte, which holds at most 255. The unit is
    // three characters long and is appended only if it fits.
    if (text[0] + unit[0] <= 255) {
      memcpy(text + 1 + text[0], unit + 1, unit[0]);
      text[0] = (unsigned char)(text[0] + unit[0]);
    }
    errorMessage(kErrSpreadReduced, text);
  }
  updatePatAfterEdit(pat);
  return 1;
}

void rotateSpreadPart(VertexRec *first, VertexRec *last, DPoint pivot, double cosA, double sinA,
                      DPoint shift) {
  for (VertexRec *v = first;; v = v->next) {
    rotateNode(v, pivot, cosA, sinA);
    moveVertexPosition(v, shift.x, shift.y);
    // Leaves before the edge after last is touched, since that edge no longer belongs to the
    // moving part.
    if (v == last) break;
    rotateEdge(v->outEdge, pivot, cosA, sinA);
    // The curve data is turned and shifted in the same order as the vertices, so that a spline
    // still meets its ends.
    moveSplineEdge(v->outEdge, shift.x, shift.y);
  }
}

int addSlashLine(VertexRec *v1, VertexRec *v2, int rebuildGrading) {
  if (!v1 || !v2 || !v1->owner) return 0;
  const double len = sqrt(distSq(v1->pos, v2->pos));
  // The line stops short of the outline by the inset at both ends. It must be longer than two
  // insets, or its ends would meet or change places: 10 cm leaves a line of 6 cm, and 4 cm leaves
  // none.
  if (len <= 2.0 * kSlashLineInset) return 0;
  DPoint a, b;
  ptTowardsAtDist(v1->pos, v2->pos, kSlashLineInset, &a.x, &a.y);
  ptTowardsAtDist(v2->pos, v1->pos, kSlashLineInset, &b.x, &b.y);
  Handle h = NewHandle(2 * (Size)sizeof(DPoint));
  if (!h) return 0;
  ((DPoint *)*h)[0] = a;
  ((DPoint *)*h)[1] = b;
  VertexRec *ring = makeBoundFromPts(nullptr, 2, h);
  DisposeHandle(h);
  if (!ring) return 0;
  // The line's ends take the rules of the outline vertices they point to, so that it grades with
  // them. Until addLinkedCopy has the ring it is still owned here and must be disposed on failure.
  if ((v1->gRule && !copyVertexGradeRules(v1, ring)) ||
      (v2->gRule && !copyVertexGradeRules(v2, ring->next))) {
    disposeBound(ring);
    return 0;
  }
  PatRec **copy = addLinkedCopy(v1->owner, ring, 0, 0, 0);
  if (!copy) return 0;
  if (rebuildGrading) rebuildGradedBounds(copy);
  return 1;
}

int smoothSpreadEdge(VertexRec *first, VertexRec *last, long count, int zeroAmount) {
  if (!first || !last || first == last || count < 1) return 0;
  // Positions are copied, not vertices, because the vertices are removed before the new run is
  // laid through these points.
  std::vector<DPoint> taken;
  // An edge that did not open has one vertex per slash, and these are taken in order. An edge that
  // opened has two at each slash, so curve vertices are passed over and the taking stops at count.
  if (zeroAmount) {
    VertexRec *v = first->next;
    for (long i = 0; i < count && v != last; i++, v = v->next) taken.push_back(v->pos);
  } else {
    for (VertexRec *v = first->next; v != last && (long)taken.size() < count; v = v->next)
      if (v->kind != kVertexCurve) taken.push_back(v->pos);
  }
  if (taken.empty()) return 0;
  double seam = 0, ring = 0;
  long n = 0;
  // The edges about to vanish carry the seam widths, so their mean is worked out first and given
  // to the one edge that replaces them. Widths of 1, 1 and 2.5 give 1.5.
  for (VertexRec *v = first; v != last; v = v->next, n++) {
    seam += v->outEdge->seamWidth;
    ring += v->outEdge->ringSeamWidth;
  }
  if (n) seam /= (double)n, ring /= (double)n;
  removeVerticesBetween(first, last);
  // After the removal a single edge joins first to last. It gets as many vertices as there are
  // points, and these are moved onto them one by one before the spline is made.
  if (!insertEvenVertices(first->outEdge, 0, (long)taken.size())) return 0;
  VertexRec *v = first->next;
  for (const DPoint &p : taken) {
    moveVertexPosition(v, p.x - v->pos.x, p.y - v->pos.y);
    v = v->next;
  }
  SplineRec *rec = makeSplineFromRun(first, last);
  if (!rec) return 0;
  if (!replaceSpanBySpline(first, last, *rec)) {
    disposeSpline(rec);
    return 0;
  }
  initSpline(rec, 0);  /* the edge owns the arrays now */
  disposeSpline(rec);
  first->outEdge->seamWidth = seam;
  first->outEdge->ringSeamWidth = ring;
  return 1;
}

int projectEdgeSection(int mode, VertexRec *s, VertexRec *e, EdgeRec **edge, VertexRec **v1,
                       VertexRec **v2) {
  *v1 = *v2 = nullptr;
  // Just the direction counts, because projectToEdge treats the two points as an endless line. The
  // 50 is no reach limit.
  const DPoint dir = mode == 1 ? makeDPt(50, 0) : makeDPt(0, 50);
  int atEnd = 0;
  VertexRec *a = projectToEdge(s->pos, makeDPt(s->pos.x + dir.x, s->pos.y + dir.y), *edge, &atEnd);
  // No vertex with atEnd set means that the line met an end of the edge, which then serves as the
  // limit. No vertex without it means a miss.
  if (!a && !atEnd) return 0;
  // The edge is narrowed from its far end first: it runs against the first edge, so the hit for e
  // is looked for before a. The edge leaving b then runs from b to a.
  if (a) *edge = a->inEdge;
  atEnd = 0;
  VertexRec *b = projectToEdge(e->pos, makeDPt(e->pos.x + dir.x, e->pos.y + dir.y), *edge, &atEnd);
  if (!b && !atEnd) return 0;
  if (b) *edge = b->outEdge;
  *v1 = a;
  *v2 = b;
  return 1;
}

VertexRec *projectToEdge(DPoint p0, DPoint p1, EdgeRec *edge, int *atEnd) {
  *atEnd = 0;
  if (!edge || !edge->owner) return nullptr;
  PatRec **pat = edge->owner;
  // The offset is zero while the hit is found and the vertex inserted, so both use the stored
  // coordinates. There is no return before it is put back.
  const DPoint offset = (*pat)->pendingOffset;
  (*pat)->pendingOffset = makeDPt(0, 0);
  std::vector<DPoint> pts;
  // A spline is searched as the chain of its points, a straight edge as one segment.
  if (edge->curveType == kCurveSpline && edge->spline) {
    const long n = splinePtCount(edge->spline);
    const DPoint *q = (const DPoint *)*edge->spline->pts;
    for (long k = 0; k < n; k++) pts.push_back(q[k]);
  } else {
    pts.push_back(edge->start->pos);
    pts.push_back(edge->end->pos);
  }
  bool found = false;
  DPoint hit{0, 0};
  // The first hit in edge order is taken, even if the line meets a curved edge again further on.
  for (size_t k = 0; k + 1 < pts.size() && !found; k++) {
    const DPoint a = pts[k], b = pts[k + 1];
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double den = dx * ey - dy * ex;
    if (fabs(den) < 1e-12) continue;
    // With p0 at (0,5), a horizontal line and a segment from (20,0) to (20,10), den is 500 and t
    // is 250 / 500 = 0.5, so the hit is (20,5). The place along the line itself is not limited, so
    // hits on both sides of p0 count.
    const double t = ((a.x - p0.x) * dy - (a.y - p0.y) * dx) / den;  /* along the segment */
    if (t < -1e-9 || t > 1 + 1e-9) continue;
    hit = makeDPt(a.x + t * ex, a.y + t * ey);
    found = true;
  }
  VertexRec *v = nullptr;
  if (found) {
    // A hit this near an end adds no vertex. The caller learns of it through atEnd and uses the
    // end.
    if (distSq(hit, edge->start->pos) <= kOnEdgeTolSq || distSq(hit, edge->end->pos) <= kOnEdgeTolSq)
      *atEnd = 1;
    else
      v = addVertexOnEdge(hit, edge, kVertexCorner, kOnEdgeTolSq, 0);
  }
  (*pat)->pendingOffset = offset;
  return v;
}
