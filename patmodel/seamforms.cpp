/*
 * seamforms.cpp: fold ends, seam widths across rings and the output swaps (see seamforms.h).
 */
#include "patmodel/seamforms.h"

#include "geometry/cutlineswap.h"
#include "geometry/edge.h"
#include "geometry/dirpoint.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/pattern.h"
#include "patmodel/ringcopy.h"
#include "patmodel/ringutil.h"
#include "patmodel/seam.h"

// Prepares rings and their grade rules for the cut-line build and swaps the sew and cut lines for
// output. useCutLineForOutput decides whether to swap; swapForOutput then sets kSeamExchanged, the
// bit that seamStepApplies and edgeSeamWidthDiff read, so the side and sign of an offset follow
// the swap. The relative grade-rule helpers hand over to seam.h with slot 0.
bool findTwoMarkedVertices(VertexRec *ring, VertexRec **first, VertexRec **second) {
  *first = *second = nullptr;
  if (!ring) return false;
  VertexRec *v = ring;
  do {
    if (v->flags2 & kVFlag2MirrorEnd) {
      if (!*first) {
        *first = v;
      } else {
        *second = v;
        break;
      }
    }
    v = v->next;
  } while (v && v != ring);
  if (!*first || !*second) return false;
  // Neighbouring marks give false but leave both pointers set, so a caller must test the result,
  // not the pointers.
  return (*first)->next != *second && (*first)->prev != *second;
}

bool copyEdgeSeamWidths(VertexRec *a, VertexRec *b) {
  if (!a || !b) return false;
  VertexRec *va = a, *vb = b;
  do {
    if (va->outEdge && vb->outEdge) vb->outEdge->seamWidth = va->outEdge->seamWidth;
    va = va->next;
    vb = vb->next;
  } while (va && vb && vb != b);
  // The walk ends when b is round. With 4 vertices in a and 5 in b, va then stands one past a and
  // the answer is false, yet the edges of b have already been given widths.
  return va == a && vb == b;
}

bool useCutLineForOutput(PatRec **pat) {
  if (!pat || !(*pat)->cutLine) return false;
  PatRec **decider = ((*pat)->attrs & kAttrLinkedCopy) && (*pat)->parent ? (*pat)->parent : pat;
  if (!((*decider)->seamMode & kSeamCutLineOutput)) return false;
  swapForOutput(pat);
  return true;
}

void swapForOutput(PatRec **pat) {
  swapSewCutLines(pat);
  (*pat)->seamMode |= kSeamExchanged;
}

/* ---------------------------------------------------------------- marker forms */

bool seamStepApplies(const VertexRec *v) {
  if (v == nullptr || v->owner == nullptr) return false;
  if (gForceSeamStep) return true;
  const PatRec *p = *v->owner;
  bool r = !(p->upkeep & kUpkeepNegSeam);
  // With neither kUpkeepNegSeam nor kSeamExchanged set, r starts true and ends false; once
  // exchanged, and without kSeamCmdMark, it stays true.
  if (!(p->seamMode & kSeamExchanged) || (p->seamMode & kSeamCmdMark)) r = !r;
  return r;
}

double edgeSeamWidthDiff(const EdgeRec *edge) {
  const double d = edge->ringSeamWidth - edge->seamWidth;
  // A ringSeamWidth of 10 with 4 already applied gives 6, or -6 while the lines are exchanged.
  return edge->owner && ((*edge->owner)->seamMode & kSeamExchanged) ? -d : d;
}

VertexRec *seamWorkingRing(PatRec **pat, int keepMarks) {
  VertexRec *w = copyBoundToPat((*pat)->outline, pat);
  if (w == nullptr) return nullptr;
  w = removeCoincidentVertices(w);
  if (keepMarks || w == nullptr) return w;
  VertexRec *v = w;
  do {
    if (v->flags2 & kVFlag2SeamMade) {
      clearVertexAttrs(v);
      if (v->kind == kVertexCurve && v->dirMode == 0) makeCornerVertex(v);
    }
    v = v->next;
  } while (v != nullptr && v != w);
  return w;
}

bool collectGradedPair(VertexRec *v, VertexRec *w, RelRulePairs *pairs) {
  return recordRelativeGRulePair(v, w, 0, pairs) != 0;
}

void keepGradeRuleOnMove(VertexRec *v, VertexRec *w, VertexRec *ring) {
  if (!(v->gRule || v->gRuleAlt1 || v->gRuleAlt2) || !isNodeInRing(w, ring)) return;
  if (!(w->gRule || w->gRuleAlt1 || w->gRuleAlt2)) return;
  shiftGradeRuleByArc(v, w);
}

bool shiftGradeRuleByArc(VertexRec *v, VertexRec *w) { return shiftRelativeGRule(v, w, 0) != 0; }
