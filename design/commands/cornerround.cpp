/*
 * cornerround.cpp: rounding the selected corner (see cornerround.h).
 */
#include "design/commands/cornerround.h"

#include <math.h>

#include "design/commands/runsplines.h"
#include "design/commands/splitpat.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/intersect.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/edgepoints.h"
#include "patmodel/geommove.h"
#include "patmodel/insertgrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/split.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/sound.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/util/numbertext.h"
#include "shell/help/help.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"

// Rounds a corner by cutting its two edges at given distances, pulling the corner vertex inwards
// onto a chord between them and turning the run between the cuts into a spline. The dialog hands
// its result over in the two lengths, held in inches, and an OK flag; the lengths stay for the
// next time it opens. The geometry takes its lengths as arguments, so it does not depend on the
// dialog. Its order matters: measure both edges, cut them, move the corner, then convert.
double gRoundCornerLen1 = 0;
double gRoundCornerLen2 = 0;

namespace {

enum { kItemOK = 1, kItemCancel = 2, kItemLen1 = 4, kItemUnit1 = 5, kItemLen2 = 7, kItemUnit2 = 8 };
enum { kUnitList = 1005, kUnitCm = 2, kUnitIn = 4 };
enum { kBeepTooLong = 15 };

// Becomes 1 only when OK is chosen with two valid lengths.
uint8_t gRoundCornerOK = 0;

/* Both texts numbers and, read as lengths, greater than 0. */
int readLengths(DialogPtr dialog, double *len1, double *len2) {
  Str255 t1, t2;
  getItemText(dialog, kItemLen1, t1);
  getItemText(dialog, kItemLen2, t2);
  if (!isRealText(t1) || !isRealText(t2)) return 0;
  if (!parseLengthText(t1, len1) || !parseLengthText(t2, len2)) return 0;
  // A zero length is refused too, as its cut would fall on the corner itself.
  return *len1 > 0 && *len2 > 0;
}

void roundCornerDlgProc(DialogPtr dialog) {
  Str255 text;
  inchesToText(gRoundCornerLen1, text, 0);
  setItemText(dialog, kItemLen1, text);
  inchesToText(gRoundCornerLen2, text, 0);
  setItemText(dialog, kItemLen2, text);
  short unit = gCurPatDoc && (*gCurPatDoc)->units == kUnitsMetric ? kUnitCm : kUnitIn;
  setItemIndString(dialog, kItemUnit1, kUnitList, unit);
  setItemIndString(dialog, kItemUnit2, kUnitList, unit);
  SelectDialogItemText(dialog, kItemLen1, 0, 32767);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    if (tbNoMoreEvents()) {
      gRoundCornerOK = 0;  /* nobody can answer: as Cancel */
      return;
    }
    ModalDialog(dialogFilter, &item);
    if (item == kItemOK) {
      // Locals, because readLengths may fill one length and then fail on the other; the globals
      // change only once both are valid.
      double l1, l2;
      if (!readLengths(dialog, &l1, &l2)) {
        SysBeep(1);
        continue;
      }
      gRoundCornerLen1 = l1;
      gRoundCornerLen2 = l2;
      gRoundCornerOK = 1;
      return;
    }
    if (item == kItemCancel) {
      gRoundCornerOK = 0;
      return;
    }
  }
}

/* The point at fraction t of the edge. */
DPoint atFraction(const EdgeRec *e, double t) {
  double x = 0, y = 0;
  ptAtLengthOnEdge(e, t, &x, &y);
  return DPoint{x, y};
}

/* A corner vertex at p on the edge, graded from its neighbours; the replaced edge freed. Nil,
   reported, when the split failed. */
VertexRec *cutEdgeAt(DPoint p, EdgeRec *edge) {
  VertexRec *v = splitEdgeAtPt(p, edge, kVertexCorner);
  if (!v) {
    internalMessageC("Could not add vertex.");
    return nullptr;
  }
  // The old edge is freed only after the split succeeded. Callers must read the vertex's edge
  // again afterwards, not keep the pointer they passed in.
  disposeEdge(edge);
  // Needs the neighbour links that the split has just set.
  gradeInsertedVertex(v, v->prev, v->next);
  return v;
}

}  // namespace

int isPlainVertex(VertexRec *v) {
  if (!v || isDartVertex(v) || isSplitEndVertex(v, v->owner)) return 0;
  // A vertex that is no split end itself may still adjoin an edge that holds one, so both edges
  // are asked.
  if (v->outEdge && isSplitEnd(v->outEdge, v->owner)) return 0;
  if (v->inEdge && isSplitEnd(v->inEdge, v->owner)) return 0;
  return 1;
}

int runRoundCornerDialog(void) {
  // Cleared first, so a dialog that ends without setting it counts as cancelled.
  gRoundCornerOK = 0;
  runModalDialog(kRoundCornerDialogId, roundCornerDlgProc);
  return gRoundCornerOK;
}

int roundCornerAt(VertexRec *V, double len1, double len2) {
  if (!V->inEdge || !V->outEdge) return 0;
  double frac, x1, y1, x2, y2;
  EdgeRec *on = nullptr;
  // Both distances are measured before either edge is cut, so a length too long for its edge is
  // refused with the outline unchanged.
  if (!ptAtEdgeDistance(V->pos, V->inEdge, 0, len1, 0, &frac, &x1, &y1, &on) ||
      !ptAtEdgeDistance(V->pos, V->outEdge, 0, len2, 0, &frac, &x2, &y2, &on)) {
    beepWithMessage(kBeepTooLong);
    return 0;
  }
  VertexRec *v1 = cutEdgeAt(DPoint{x1, y1}, V->inEdge);
  if (!v1) return 0;
  VertexRec *v2 = cutEdgeAt(DPoint{x2, y2}, V->outEdge);
  if (!v2) return 0;
  // The edges now end at the cuts: the incoming one runs from v1 to V, the outgoing one from V to
  // v2. Fractions 0.55 and 0.45 therefore both lie 45% of the cut length from the corner; on
  // straight edges cut at 2, each point is 0.9 away.
  DPoint q1 = atFraction(V->inEdge, 0.55);
  DPoint q2 = atFraction(V->outEdge, 0.45);
  int side = 1;
  double c = cosAngleAtPts(V->pos, q1, q2, &side);
  if (c > 1.0) {
    internalMessageC("Cosine out of range.");
    return 0;
  }
  // Values below -1 are clamped to keep acos in its domain, and side gives the angle its turning
  // direction.
  double theta = acos(c < -1.0 ? -1.0 : c) * side;
  DPoint b;
  // Either rotation lands on the bisector, but the point on the longer side is used so that the
  // segment from V reaches the chord. With lengths 4 and 2 at a very sharp corner the chord is
  // crossed about 1.2 away: the longer side reaches 1.8, the shorter only 0.9.
  if (len2 <= len1) rotateDPtByAngle(V->pos, q1, theta / 2, &b.x, &b.y);
  else rotateDPtByAngle(V->pos, q2, -theta / 2, &b.x, &b.y);
  double ix, iy;
  if (!intsctSegSeg(q1, q2, V->pos, b, &ix, &iy)) {
    internalMessageC("No intersection, angle bisector with edge sector");
    return 0;
  }
  // The move is given as an offset. For a square corner cut at 2 and 2, V travels about 0.64 along
  // the bisector.
  moveVertexWithSplineEnds(V, ix - V->pos.x, iy - V->pos.y);
  if (!convertRunToSpline(v1, v2)) return 0;
  selectVertex(v1, 1);
  selectVertex(v2, 1);
  invalSelSummary();
  updatePatAfterEdit(v1->owner);
  gEraseOnUpdate = 1;
  return 1;
}

int roundCorner(void) {
  if (!gCurPatDoc) return 0;
  // The dialog comes before the selection is looked up, so with no vertex selected the lengths are
  // still asked for and kept.
  if (!runRoundCornerDialog()) return 0;
  VertexRec *V = (VertexRec *)getFirstSelVisObj(kKindVertex);
  if (!V) return 0;
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  return roundCornerAt(V, gRoundCornerLen1, gRoundCornerLen2);
}
