/*
 * polyclip.cpp: the clip operation over Clipper, the release of ClipPolygons and their areas
 * (see polyclip.h). Clipper's integer paths and polygon tree stay inside this file.
 */
#include "platform/polyclip/polyclip.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unordered_map>

namespace {

ClipAllocFn gAlloc = nullptr;

void *clipAlloc(size_t bytes) { return gAlloc ? gAlloc(bytes) : std::malloc(bytes); }

const double kScale = std::ldexp(1.0, kClipScaleBits);

void clearPolygon(ClipPolygon *p) {
  p->numContours = 0;
  p->hole = nullptr;
  p->contour = nullptr;
}

/* The input coordinates by their scaled value, per axis: a result coordinate that equals one of
   them on the grid gets the exact double back, so clipping moves no input vertex and no point
   on an axis-parallel input edge by the scaling. */
struct ExactVertices {
  std::unordered_map<ClipperLib::cInt, double> x, y;
};

/* Converts the usable contours of a polygon to Clipper paths; false when a coordinate is out of
   range. */
bool toPaths(const ClipPolygon *in, ClipperLib::Paths &out, ExactVertices *exact) {
  if (in->numContours > 0 && !in->contour) return false;
  for (int32_t c = 0; c < in->numContours; ++c) {
    const ClipVertexList &list = in->contour[c];
    if (list.numVertices < 3) continue;
    if (!list.vertex) return false;
    ClipperLib::Path path;
    path.reserve((size_t)list.numVertices);
    for (int32_t i = 0; i < list.numVertices; ++i) {
      double x = list.vertex[i].x, y = list.vertex[i].y;
      if (!(std::fabs(x) < kClipCoordLimit) || !(std::fabs(y) < kClipCoordLimit)) return false;
      path.emplace_back((ClipperLib::cInt)std::llround(x * kScale),
                        (ClipperLib::cInt)std::llround(y * kScale));
      if (exact) {
        exact->x.emplace(path.back().X, x);
        exact->y.emplace(path.back().Y, y);
      }
    }
    out.push_back(std::move(path));
  }
  return true;
}

double pathArea(const ClipperLib::Path &path) {
  double sum = 0;
  size_t n = path.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++)
    sum += ((double)path[j].X + (double)path[i].X) * ((double)path[j].Y - (double)path[i].Y);
  return -sum / 2 / kScale / kScale;
}


bool runClipper(ClipperLib::ClipType type, const ClipperLib::Paths &a, const ClipperLib::Paths &b,
                ClipperLib::PolyTree &tree) {
  ClipperLib::Clipper clipper;
  clipper.ReverseSolution(true); /* outer contours clockwise, holes anticlockwise */
  clipper.AddPaths(a, ClipperLib::ptSubject, true);
  clipper.AddPaths(b, ClipperLib::ptClip, true);
  return clipper.Execute(type, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
}

double treeArea(const ClipperLib::PolyTree &tree) {
  double a = 0;
  for (const ClipperLib::PolyNode *n = tree.GetFirst(); n; n = n->GetNext())
    if (!n->IsOpen()) a -= pathArea(n->Contour); /* reversed orientation: outers negative */
  return a;
}

/* The even-odd area of a set of paths. */
double evenOddArea(const ClipperLib::Paths &paths) {
  if (paths.size() == 1) return std::fabs(pathArea(paths[0]));
  ClipperLib::PolyTree tree;
  runClipper(ClipperLib::ctUnion, paths, ClipperLib::Paths(), tree);
  return treeArea(tree);
}

/* The intersection as what is left of a once its part outside b is removed: a \ (a \ b). */
void intersectionByDifference(const ClipperLib::Paths &a, const ClipperLib::Paths &b,
                              ClipperLib::PolyTree &tree) {
  ClipperLib::Clipper outside;
  outside.AddPaths(a, ClipperLib::ptSubject, true);
  outside.AddPaths(b, ClipperLib::ptClip, true);
  ClipperLib::Paths aOutside;
  outside.Execute(ClipperLib::ctDifference, aOutside, ClipperLib::pftEvenOdd,
                  ClipperLib::pftEvenOdd);
  ClipperLib::Clipper rest;
  rest.ReverseSolution(true);
  rest.AddPaths(a, ClipperLib::ptSubject, true);
  rest.AddPaths(aOutside, ClipperLib::ptClip, true);
  rest.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
}

/* Fills result from the tree; false (result empty) when an allocation fails. */
bool fromTree(const ClipperLib::PolyTree &tree, const ExactVertices &exact, ClipPolygon *result,
              const char **what) {
  int32_t count = 0;
  for (const ClipperLib::PolyNode *n = tree.GetFirst(); n; n = n->GetNext())
    if (!n->IsOpen() && n->Contour.size() >= 3) ++count;
  if (count == 0) return true;
  result->hole = (int32_t *)clipAlloc(sizeof(int32_t) * (size_t)count);
  result->contour = (ClipVertexList *)clipAlloc(sizeof(ClipVertexList) * (size_t)count);
  if (!result->hole || !result->contour) {
    *what = result->hole ? "contour array" : "hole flag array";
    std::free(result->hole);
    std::free(result->contour);
    clearPolygon(result);
    return false;
  }
  int32_t k = 0;
  for (const ClipperLib::PolyNode *n = tree.GetFirst(); n; n = n->GetNext()) {
    if (n->IsOpen() || n->Contour.size() < 3) continue;
    ClipVertexList &list = result->contour[k];
    list.numVertices = (int32_t)n->Contour.size();
    list.vertex = (ClipVertex *)clipAlloc(sizeof(ClipVertex) * n->Contour.size());
    if (!list.vertex) {
      *what = "vertex list";
      for (int32_t c = 0; c < k; ++c) std::free(result->contour[c].vertex);
      std::free(result->hole);
      std::free(result->contour);
      clearPolygon(result);
      return false;
    }
    for (size_t i = 0; i < n->Contour.size(); ++i) {
      auto fx = exact.x.find(n->Contour[i].X);
      auto fy = exact.y.find(n->Contour[i].Y);
      list.vertex[i].x = fx != exact.x.end() ? fx->second : (double)n->Contour[i].X / kScale;
      list.vertex[i].y = fy != exact.y.end() ? fy->second : (double)n->Contour[i].Y / kScale;
    }
    result->hole[k] = n->IsHole() ? 1 : 0;
    result->numContours = ++k;
  }
  return true;
}

}  // namespace

void setClipAllocator(ClipAllocFn alloc) { gAlloc = alloc; }

namespace {

/* The clip operation; byDifference forces the second form of the intersection. */
bool clipWith(int operation, bool byDifference, const ClipPolygon *subject,
              const ClipPolygon *clip, ClipPolygon *result) {
  if (!result) return false;
  clearPolygon(result);
  if (!subject || !clip || (operation != kClipIntersection && operation != kClipUnion))
    return false;
  ClipperLib::Paths a, b;
  ExactVertices exact;
  ClipperLib::PolyTree tree;
  const char *what = "clipper";
  try {
    if (!toPaths(subject, a, &exact) || !toPaths(clip, b, &exact)) return false;
    if (byDifference) {
      intersectionByDifference(a, b, tree);
    } else if (operation == kClipUnion) {
      runClipper(ClipperLib::ctUnion, a, b, tree);
    } else {
      runClipper(ClipperLib::ctIntersection, a, b, tree);
      // Clipper can lose the intersection of two polygons that share a vertex, answering
      // nothing where they overlap. The union shows it: when its area falls short of the sum of
      // the two areas but the intersection came out smaller, take the intersection as what is
      // left of the subject once its part outside the clip is removed.
      if (!a.empty() && !b.empty()) {
        ClipperLib::PolyTree uni;
        runClipper(ClipperLib::ctUnion, a, b, uni);
        double areaA = evenOddArea(a), areaB = evenOddArea(b);
        double expected = areaA + areaB - treeArea(uni);
        double got = treeArea(tree);
        double tol = 1e-9 * (areaA + areaB + 1.0);
        if (std::fabs(expected - got) > tol) {
          tree.Clear();
          intersectionByDifference(a, b, tree);
        }
      }
    }
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "gpc malloc failure: %s\n", what);
    return true;
  } catch (const std::exception &) {
    return false;
  }
  if (!fromTree(tree, exact, result, &what))
    std::fprintf(stderr, "gpc malloc failure: %s\n", what);
  return true;
}

}  // namespace

bool clipPolygons(int operation, const ClipPolygon *subject, const ClipPolygon *clip,
                  ClipPolygon *result) {
  return clipWith(operation, false, subject, clip, result);
}

bool clipIntersectionByDifference(const ClipPolygon *subject, const ClipPolygon *clip,
                                  ClipPolygon *result) {
  return clipWith(kClipIntersection, true, subject, clip, result);
}

void freeClipPolygon(ClipPolygon *polygon) {
  if (!polygon || polygon->numContours <= 0) return;
  if (polygon->contour)
    for (int32_t c = 0; c < polygon->numContours; ++c) std::free(polygon->contour[c].vertex);
  std::free(polygon->hole);
  std::free(polygon->contour);
  clearPolygon(polygon);
}

double clipContourArea(const ClipVertexList *contour) {
  if (!contour || contour->numVertices < 3 || !contour->vertex) return 0;
  double sum = 0;
  int32_t n = contour->numVertices;
  for (int32_t i = 0, j = n - 1; i < n; j = i++)
    sum += (contour->vertex[j].x + contour->vertex[i].x) *
           (contour->vertex[j].y - contour->vertex[i].y);
  return -sum / 2;
}

double clipPolygonArea(const ClipPolygon *polygon) {
  if (!polygon || !polygon->contour) return 0;
  double a = 0;
  for (int32_t c = 0; c < polygon->numContours; ++c) {
    double k = std::fabs(clipContourArea(&polygon->contour[c]));
    a += polygon->hole && polygon->hole[c] ? -k : k;
  }
  return a;
}
