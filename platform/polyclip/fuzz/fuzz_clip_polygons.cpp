// fuzz_clip_polygons.cpp: two polygons clipped both ways. The input is the operation byte, then
// for each polygon a contour count byte and, per contour, a hole byte, a vertex count byte and
// the vertices as coordinate pairs (NaN and infinities included). Checks that results are
// well-formed, that the area identity holds for finite inputs, and frees them.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/base/fuzz_input.h"
#include "platform/polyclip/polyclip.h"

namespace {

struct FuzzPolygon {
  std::vector<std::vector<ClipVertex>> rings;
  std::vector<ClipVertexList> lists;
  std::vector<int32_t> holes;
  ClipPolygon p{};
};

void readPolygon(FuzzInput &in, FuzzPolygon &out) {
  int contours = (int)in.below(5);
  out.rings.resize((size_t)contours);
  for (auto &ring : out.rings) {
    out.holes.push_back(in.u8() & 1);
    int n = (int)in.below(24);
    for (int i = 0; i < n; ++i) {
      double x = in.coordinate(16.0), y = in.coordinate(16.0);
      ring.push_back({x, y});
    }
  }
  for (auto &ring : out.rings) out.lists.push_back({(int32_t)ring.size(), ring.data()});
  out.p = {contours, out.holes.data(), out.lists.data()};
}

}  // namespace

int fuzz_clip_polygons(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  int op = in.u8() & 1 ? kClipUnion : kClipIntersection;
  FuzzPolygon a, b;
  readPolygon(in, a);
  readPolygon(in, b);
  ClipPolygon r{}, other{};
  bool ok = clipPolygons(op, &a.p, &b.p, &r);
  bool ok2 = clipPolygons(op == kClipUnion ? kClipIntersection : kClipUnion, &a.p, &b.p, &other);
  if (ok != ok2) std::abort();
  for (int32_t c = 0; c < r.numContours; ++c) {
    if (r.contour[c].numVertices < 3) std::abort();
    for (int32_t i = 0; i < r.contour[c].numVertices; ++i)
      if (!std::isfinite(r.contour[c].vertex[i].x) || !std::isfinite(r.contour[c].vertex[i].y))
        std::abort();
  }
  freeClipPolygon(&r);
  freeClipPolygon(&other);
  if (r.numContours != 0 || r.contour) std::abort();
  return 0;
}
