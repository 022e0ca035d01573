/*
 * closespread.cpp: closing a spread at the split line (see closespread.h).
 */
#include "design/commands/closespread.h"

#include "design/commands/cmdregister.h"
#include <math.h>

#include <initializer_list>

#include "design/commands/gradedrefresh.h"
#include "design/commands/slashspread.h"
#include "design/commands/splitpat.h"
#include "design/tools/selection.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patjoin.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "services/ui/beeps.h"
#include "services/ui/messages.h"
#include "shell/views/screenbounds.h"

namespace {

constexpr double kLenTol = 0.0001;   /* two squared lengths match within this */
constexpr double kTurnTol = 0.0001;

double distSq(const VertexRec *a, const VertexRec *b) {
  const double dx = a->pos.x - b->pos.x, dy = a->pos.y - b->pos.y;
  return dx * dx + dy * dy;
}
// The tolerance is absolute and on squares, so it tightens as lengths grow: 10 and 10.00001 give
// 100 and 100.0002, which do not match.
bool match(double a, double b) { return fabs(a - b) < kLenTol; }

PatRec **selectedEdgePat() {
  EdgeRec *e = (EdgeRec *)getFirstSelVisObj(kKindEdge);
  return e ? e->owner : nullptr;
}

/* Cuts pat at its split line with the cut-off part left in place (it becomes the document's
   first pattern); 1 or 0. */
int cutInPlace(PatRec **pat) {
  DocStateRec *st = *(*gCurPatDoc)->state;
  const DPoint sep = st->splitSeparation;
  st->splitSeparation = makeDPt(0, 0);
  // The cut can move the state block, so the separation goes back through the handle and not
  // through st, whether or not the cut worked.
  const int ok = splitPatAtSplit(pat, 0);
  (*(*gCurPatDoc)->state)->splitSeparation = sep;
  return ok;
}

/* Takes v out of its ring: both its edges straight, its neighbours joined by one edge. */
void removeOpeningVertex(VertexRec *v) {
  for (EdgeRec *e : {v->inEdge, v->outEdge}) {
    if (e->curveType == kCurveSpline) {
      disposeEdgeCurve(e);
      e->curveType = kCurveLine;
    }
  }
  PatRec **owner = v->owner;
  // The head moves to the previous vertex, which is where closeParallelSpread then picks up the
  // first end of the line to join.
  if ((*owner)->outline == v) (*owner)->outline = v->prev;
  deleteVertex(v);
}

/* Turns b's pattern about b1 so that the direction b2 -> b1 runs as a1 -> a2 does. */
void turnOnto(VertexRec *a1, VertexRec *a2, VertexRec *b1, VertexRec *b2) {
  double ax = a2->pos.x - a1->pos.x, ay = a2->pos.y - a1->pos.y;
  double bx = b1->pos.x - b2->pos.x, by = b1->pos.y - b2->pos.y;
  const double la = sqrt(ax * ax + ay * ay), lb = sqrt(bx * bx + by * by);
  if (la < 1e-9 || lb < 1e-9) return;
  ax /= la, ay /= la, bx /= lb, by /= lb;
  // Cosine and sine of the turn from b to a, both unit vectors: b = (1, 0) and a = (0, 1) give c =
  // 0 and s = 1, a quarter turn.
  const double c = bx * ax + by * ay, s = bx * ay - by * ax;
  if (fabs(c - 1.0) < kTurnTol && fabs(s) < kTurnTol) return;
  rotatePat(b1->owner, b1->pos, c, s);
}

/* The cut-off part, once the closing failed its checks. */
void dropCutOff(int msg) {
  doMessage((short)msg);
  (*gCurPatDoc)->firstPat = deleteFirstPat((*gCurPatDoc)->firstPat, 1);
}

}  // namespace

int closeParallelSpread(PatRec **pat) {
  if (!cutInPlace(pat)) return 0;
  PatRec **cut = (*gCurPatDoc)->firstPat;
  // Without a new first pattern there is no cut-off part to join.
  if (cut == pat) return 0;
  VertexRec *a0 = (*pat)->outline, *b0 = (*cut)->outline;
  // The cut line runs in opposite directions in the two rings, so a0 pairs with b0->next and
  // a0->next with b0. The third test compares the two lines that will be joined.
  if (!match(distSq(a0, a0->prev), distSq(b0->next, b0->next->next)) ||
      !match(distSq(a0->next, a0->next->next), distSq(b0, b0->prev)) ||
      !match(distSq(a0->prev, a0->next->next), distSq(b0->prev, b0->next->next))) {
    dropCutOff(kMsgCloseParallelMisfit);
    return 0;
  }
  // The neighbour goes while a0 is still there to reach it; removing a0 then moves the outline to
  // its previous vertex.
  removeOpeningVertex(a0->next);
  removeOpeningVertex(a0);
  removeOpeningVertex(b0->next);
  removeOpeningVertex(b0);
  VertexRec *a1 = (*pat)->outline, *a2 = a1->next;
  VertexRec *b1 = (*cut)->outline, *b2 = b1->next;
  for (VertexRec *v : {a1, a2})
    if (v->kind == kVertexCurve) makeCornerVertex(v);
  // The opening's vertices are already gone here, so this refusal relies on the restore-on-failure
  // flag of the rows for codes 70 and 72.
  if (patHasSplit(pat) || patHasSplit(cut)) {
    beepWithMessage(kBeepCloseStillSplit);
    return 0;
  }
  turnOnto(a1, a2, b1, b2);
  return joinPatsAtLine(kJoinKeepGrading, a1, a2, b1, b2);
}

int closePivotSpread(PatRec **pat) {
  if (!cutInPlace(pat)) return 0;
  PatRec **cut = (*gCurPatDoc)->firstPat;
  if (cut == pat) return 0;
  VertexRec *a0 = (*pat)->outline, *b0 = (*cut)->outline;
  if (!match(distSq(a0->next, a0->next->next), distSq(b0, b0->prev)) ||
      !match(distSq(a0, a0->next->next), distSq(b0->prev, b0->next))) {
    dropCutOff(kMsgClosePivotMisfit);
    return 0;
  }
  // The pivot ends of the line, a0 and b0->next, stay; one vertex goes from each part.
  removeOpeningVertex(a0->next);
  removeOpeningVertex(b0);
  VertexRec *a1 = a0, *a2 = a0->next;
  VertexRec *b1 = (*cut)->outline, *b2 = b1->next;
  turnOnto(a1, a2, b1, b2);
  if (a2->kind == kVertexCurve) makeCornerVertex(a2);
  return joinPatsAtLine(kJoinKeepGrading, a1, a2, b1, b2);
}

int closeSpreadAtSplit(int32_t kind) {
  PatRec **pat = selectedEdgePat();
  if (!pat) return 0;
  if (!((*pat)->seamMode & kSeamFollows)) {
    doMessage(kMsgCloseNotCuttable);
    return 0;
  }
  // Both are read before the cut line is disposed of and the join changes the pattern.
  const bool seam = ((*pat)->status & kStatusSeamShown) != 0;
  const bool graded = (*pat)->gradedBounds != nullptr;
  if (seam) {
    disposeCutLine(pat, 0);
    (*pat)->status &= (uint8_t)~kStatusSeamShown;
  }
  // Every kind other than kCloseKindParallel is taken as a pivot closing.
  const int ok = kind == kCloseKindParallel ? closeParallelSpread(pat) : closePivotSpread(pat);
  if (seam) {
    /* The cut line of the closed pattern, and of no other. */
    gSpreadOpen = 0;
    // This runs after a failed closing too; the shown bit returns only when the cut line could be
    // rebuilt.
    if (refreshCutLine(pat) == 1) (*pat)->status |= kStatusSeamShown;
  }
  if (!ok) {
    invalPat(pat);
    gEraseOnUpdate = 1;
    return 0;
  }
  updateCopiesAfterEdit(pat);
  if (graded) rebuildGradedBounds(pat);
  refreshDocGradedBounds(gCurPatDoc);
  invalPat(pat);
  deselectAttachmentsOfSel();
  gEraseOnUpdate = 1;
  return 1;
}

int32_t closeSpreadCallback(CmdArgsRec args) { return closeSpreadAtSplit(args.mode); }

long doCloseSpreadCmd(int32_t code, int32_t kind) {
  PatRec **pat = selectedEdgePat();
  if (!pat) return 0;
  // The rows for codes 70 and 72 ask for no invalidation, so the old area is marked here.
  invalPat(pat);
  gSpreadOpen = 1;
  const long r = doRegisteredCmdMode(code, kFormUsual, kind);
  gSpreadOpen = 0;
  return r;
}
