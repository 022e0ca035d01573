/*
 * ringedit.cpp: in-place ring edits (see ringedit.h).
 */
#include "geometry/ringedit.h"

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/dims.h"
#include "platform/toolbox/memory.h"
#include "shell/ui/memfail.h"

int unlinkVertex(VertexRec *v, EdgeRec *e) {
  VertexRec *p = v->prev, *n = v->next;
  EdgeRec *in = v->inEdge, *out = v->outEdge;
  if (!e) {
    if (in->curveType == kCurveSpline || out->curveType == kCurveSpline) return 0;
    e = newEdge();
    if (!e) return 0;
    e->owner = v->owner;
    e->prev = p->inEdge;
    e->next = n->outEdge;
  }
  joinByEdge(p, n, e);
  p->inEdge->next = e;
  n->outEdge->prev = e;
  p->flags |= kVFlagSel1;
  n->flags |= kVFlagSel1;
  if (v->flags & kVFlagSplitLine) e->flags |= kEFlagSplitLine;
  e->seamWidth = in->seamWidth != out->seamWidth ? (in->seamWidth + out->seamWidth) / 2
                                                 : in->seamWidth;
  e->ringSeamWidth = in->ringSeamWidth != out->ringSeamWidth
                         ? (in->ringSeamWidth + out->ringSeamWidth) / 2
                         : in->ringSeamWidth;
  if ((in->edgeFlags | out->edgeFlags) & kEdgeSplitMark) e->edgeFlags |= kEdgeSplitMark;
  removeDimsAtVertex(v);
  v->flags |= kVFlagHidden;
  e->flags &= (uint16_t)~kEFlagHidden;
  return 1;
}

int replaceEdgeByPolyline(long n, const DPoint *points, EdgeRec *e) {
  VertexRec *a = e->start, *b = e->end;
  a->flags |= kVFlagSel2;
  b->flags |= kVFlagSel2;
  if (n < 1) {
    disposeEdgeCurve(e);
    e->curveType = kCurveLine;
    return 1;
  }
  /* verts[i] is the i-th new vertex; edges[i] enters it, edges[n] enters b. */
  VertexRec **verts = (VertexRec **)NewPtrClear((Size)(n * (long)sizeof(VertexRec *)));
  EdgeRec **edges = (EdgeRec **)NewPtrClear((Size)((n + 1) * (long)sizeof(EdgeRec *)));
  bool ok = !allocFailed(verts) && !allocFailed(edges);
  for (long i = 0; ok && i <= n; i++) {
    if (i < n) ok = (verts[i] = newVertex(points[i], kVertexCorner)) != nullptr;
    if (ok) ok = (edges[i] = newEdge()) != nullptr;
  }
  if (!ok) {
    for (long i = 0; verts && edges && i <= n; i++) {
      if (i < n) disposeVertex(verts[i]);
      disposeEdge(edges[i]);
    }
    DisposePtr((Ptr)verts);
    DisposePtr((Ptr)edges);
    return 0;
  }
  for (long i = 0; i <= n; i++) {
    VertexRec *from = i == 0 ? a : verts[i - 1];
    VertexRec *to = i == n ? b : verts[i];
    EdgeRec *edge = edges[i];
    joinByEdge(from, to, edge);
    edge->prev = i == 0 ? e->prev : edges[i - 1];
    edge->next = i == n ? e->next : edges[i + 1];
    edge->seamWidth = e->seamWidth;
    edge->ringSeamWidth = e->ringSeamWidth;
    edge->owner = e->owner;
    if (i < n) {
      verts[i]->flags = kVFlagSel2;
      verts[i]->owner = a->owner;
    }
  }
  e->prev->next = edges[0];
  e->next->prev = edges[n];
  DisposePtr((Ptr)verts);
  DisposePtr((Ptr)edges);
  disposeEdge(e);
  return 1;
}
