/*
 * seamwidth.cpp: seam widths and the signed edge offset (see seamwidth.h).
 */
#include "geometry/seamwidth.h"

#include <math.h>

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "services/util/program.h"

// Works out how far each edge of a ring moves and maintains the two widths that distance comes
// from. Callers stage a width in ringSeamWidth, read the signed distance through getEdgeSeamOffset
// and its replaceable rule, and commit, after which the default rule gives 0 until a width
// changes. While a line-offset mode is active the default rule ignores both widths and uses the
// edge mark and gOffsetDist.
uint8_t gLineOffsetMode0, gLineOffsetMode1, gLineOffsetMode2, gLineOffsetMode3, gLineOffsetMode4;
double gOffsetDist;
double gOffsetDist2 = 0;

void markEdge(EdgeRec *edge) {
  if (edge) edge->flags |= kEFlagOffsetMark;
}
void unmarkEdge(EdgeRec *edge) {
  if (edge) edge->flags &= (uint16_t)~kEFlagOffsetMark;
}
int isEdgeMarked(const EdgeRec *edge) { return edge && (edge->flags & kEFlagOffsetMark) != 0; }

int lineOffsetModeActive(void) {
  // Mode flags left set have no effect in marker; offsets there still come from the widths.
  if (gProgram == kProgramMarker) return 0;
  return gLineOffsetMode0 || gLineOffsetMode1 || gLineOffsetMode2 || gLineOffsetMode3 ||
         gLineOffsetMode4;
}

static double defaultEdgeSeamOffset(const EdgeRec *edge) { return edgeSeamOffset(edge, 0); }

double (*gEdgeSeamOffsetRule)(const EdgeRec *edge) = defaultEdgeSeamOffset;

double getEdgeSeamOffset(const EdgeRec *edge) {
  if (edge == nullptr) return 0.0;
  // Setting the hook to null brings back the default rule.
  return gEdgeSeamOffsetRule ? gEdgeSeamOffsetRule(edge) : defaultEdgeSeamOffset(edge);
}

/* Outlines run counter-clockwise (positive area), so moving an edge to the right of its
   direction moves it outwards: a positive width gives a cut line outside the sew line. */
double edgeSeamOffset(const EdgeRec *edge, int exchanged) {
  const bool marked = isEdgeMarked(edge);
  if (lineOffsetModeActive()) {
    // Modes 0 and 4 win when combined with others: a marked gap edge then stays put.
    if (gLineOffsetMode0 || gLineOffsetMode4)
      return marked && !(edge->edgeFlags & kEdgeGap) ? gOffsetDist : 0.0;
    return marked ? gOffsetDist : 0.0;
  }
  // Widths 10 staged and 4 applied give 6, only the part still to be added; exchanged gives -6.
  double d = edge->ringSeamWidth - edge->seamWidth;
  return exchanged ? -d : d;
}

/* Calls f on the outgoing edge of every vertex of the ring. */
template <typename Fn>
static void forEachEdge(VertexRec *first, Fn f) {
  if (first == nullptr) return;
  VertexRec *v = first;
  do {
    // An open chain ends here, so edges before first are not visited. f must leave v linked, as
    // v->next is read after it.
    if (v->outEdge == nullptr) return;
    f(v->outEdge);
    v = v->next;
  } while (v != nullptr && v != first);
}

template <typename Pred>
static int anyEdge(const VertexRec *first, Pred p) {
  int found = 0;
  forEachEdge(const_cast<VertexRec *>(first), [&](EdgeRec *e) {
    if (p(e)) found = 1;
  });
  return found;
}

void setRingSeamWidth(VertexRec *first, double width) {
  forEachEdge(first, [&](EdgeRec *e) { e->ringSeamWidth = width; });
}

void negateRingSeamWidths(VertexRec *first, int zeroApplied) {
  forEachEdge(first, [&](EdgeRec *e) {
    if (e->ringSeamWidth == 0.0) return;
    e->ringSeamWidth = -e->ringSeamWidth;
    // Staged 10 and applied 4 become -10 and -4, turning a difference of 6 into -6; with
    // zeroApplied it becomes -10.
    e->seamWidth = zeroApplied ? 0.0 : -e->seamWidth;
  });
}

void commitRingSeamWidths(VertexRec *first) {
  forEachEdge(first, [&](EdgeRec *e) { e->seamWidth = e->ringSeamWidth; });
}

int restoreAppliedSeamWidths(VertexRec *first, int copy) {
  int any = 0;
  forEachEdge(first, [&](EdgeRec *e) {
    if (e->seamWidth == 0.0) return;
    any = 1;
    // Must precede the zeroing below, or the applied width would be lost.
    if (copy) e->ringSeamWidth = e->seamWidth;
    e->seamWidth = 0.0;
  });
  return any;
}

int ringHasSeamWidth(const VertexRec *first) {
  return anyEdge(first, [](const EdgeRec *e) { return fabs(e->ringSeamWidth) >= kSeamWidthTol; });
}

int ringHasSeamChange(const VertexRec *first) {
  return anyEdge(first, [](const EdgeRec *e) {
    return fabs(e->ringSeamWidth - e->seamWidth) >= kSeamWidthTol;
  });
}
