/*
 * bufpieces.h: pieces for the buffer tests: rings with given edge distances and pattern
 * records that hold only an outline and its time stamps.
 */
#ifndef VESTAMO_MARKER_APP_TESTS_BUFPIECES_H
#define VESTAMO_MARKER_APP_TESTS_BUFPIECES_H

#include <cmath>
#include <vector>

#include "marker/app/tests/bufgeom.h"
#include "patmodel/pattern.h"

namespace buftest {

/* A regular polygon with the given distances on its edges, edge k leaving vertex k. */
inline VertexRec *ringWith(const std::vector<double> &d) {
  Poly p;
  const double n = static_cast<double>(d.size());
  for (size_t i = 0; i < d.size(); i++)
    p.push_back(DPoint{100 * std::cos(6.283185307 * i / n), 100 * std::sin(6.283185307 * i / n)});
  VertexRec *r = ringOf(p);
  VertexRec *v = r;
  for (double x : d) {
    v->outEdge->ringSeamWidth = x;
    v = v->next;
  }
  return r;
}

inline std::vector<double> distancesOf(const VertexRec *r) {
  std::vector<double> d;
  const VertexRec *v = r;
  do {
    d.push_back(v->outEdge->ringSeamWidth);
    v = v->next;
  } while (v != r);
  return d;
}

/* A pattern record that only holds an outline (owned) and its stamps. */
struct FakePat {
  PatRec **h = nullptr;
  explicit FakePat(VertexRec *ring) {
    h = reinterpret_cast<PatRec **>(NewHandleClear(sizeof(PatRec)));
    (*h)->outline = ring;
  }
  ~FakePat() {
    disposeBound((*h)->outline);
    DisposeHandle(reinterpret_cast<Handle>(h));
  }
  FakePat(const FakePat &) = delete;
  FakePat &operator=(const FakePat &) = delete;
};

}  // namespace buftest

#endif
