// A text of everything of a ring that a failed edit must leave as it was: positions, kinds,
// flags, edge curves and direction points, vertex by vertex.
#ifndef VESTAMO_PATMODEL_TESTS_RINGTEXT_H
#define VESTAMO_PATMODEL_TESTS_RINGTEXT_H

#include <sstream>
#include <string>

#include "geometry/edge.h"
#include "geometry/vertex.h"

inline std::string ringText(const VertexRec *first) {
  std::ostringstream o;
  o.precision(12);
  const VertexRec *v = first;
  do {
    o << v->pos.x << ',' << v->pos.y << " k" << v->kind << " f" << v->flags << " e"
      << v->outEdge->curveType << " s" << (v->outEdge->spline != nullptr);
    if (v->dirPoint) o << " d" << v->dirPoint->x << ',' << v->dirPoint->y;
    o << ';';
    v = v->next;
  } while (v != first);
  return o.str();
}

#endif
