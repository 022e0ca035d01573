/*
 * ringlist.h: the vertices of a ring as a list, for the import steps that walk a ring while
 * they change it (the plot clean-up and the DXF grading).
 *
 * Owns ringVertices.
 */
#ifndef VESTAMO_EXCHANGE_HPGL_RINGLIST_H
#define VESTAMO_EXCHANGE_HPGL_RINGLIST_H

#include <vector>

#include "geometry/vertex.h"

/* The ring from first along next, each vertex once; empty for nil. */
inline std::vector<VertexRec *> ringVertices(VertexRec *first) {
  std::vector<VertexRec *> v;
  for (VertexRec *x = first; x;) {
    v.push_back(x);
    if ((x = x->next) == first) break;
  }
  return v;
}

#endif
