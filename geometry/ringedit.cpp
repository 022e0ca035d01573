/*
 * ringedit.cpp: in-place ring edits (see ringedit.h).
 */
#include "geometry/ringedit.h"

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/dims.h"

int unlinkVertex(VertexRec *v, EdgeRec *e) {
  VertexRec *p = v->prev, *n = v->next;
  EdgeRec *in = v->inEdge, *out = v->outEdge;
  if (!e) {
    if (in->curveType == kCurveSpline || out->curveType == kCurveSpline) return 0;
    e = newEdge();
    if (!e) return 0;
    e->owner = v->owner;
    e->start = p;
    e->end = n;
    e->prev = p->inEdge;
    e->next = n->outEdge;
  }
  p->outEdge = e;
  p->next = n;
  n->inEdge = e;
  n->prev = p;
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
