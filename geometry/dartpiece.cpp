/*
 * dartpiece.cpp: dart pieces (see dartpiece.h).
 */
#include "geometry/dartpiece.h"

#include <math.h>

#include "geometry/bound.h"
#include "geometry/dartgeom.h"
#include "geometry/pickradius.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/gradeops.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

// Builds a three-vertex ring from a dart's leg ends and tip and hands it to addLinkedCopy as a new
// piece of the dart's pattern. makeDartPiece picks one of two ways to grade the ring: rules copied
// from the dart's own vertices, or rules derived from one ring per size. The batch and single-dart
// entry points both go through addDartPiece, which also marks and places the piece.
constexpr double G = (double)gPickRadius;
/* Option bit of a pattern that is a dart piece. */
constexpr uint8_t kPatOptDartPiece = 0x01;

/* The point d centimetres beyond leg end p on the line from the tip t. */
DPoint beyond(DPoint t, DPoint p, double d) {
  // With t at (0, 0), p at (3, 4) and d * G equal to 10, len is 5 and the result is (9, 12).
  double len = sqrt(distSqDPt(t, p));
  // A leg end on the tip gives no direction, and dividing by len would fail, so it stays put.
  if (len < kGeomTol) return p;
  return makeDPt(p.x + (p.x - t.x) / len * d * G, p.y + (p.y - t.y) / len * d * G);
}

/* The triangle of size k (or the base geometry for k < 0). */
VertexRec *dartPieceRing(const DartRec *dart, PatRec **owner, int32_t k, double d) {
  DPoint t = k < 0 ? dart->tip->pos : gradedVertexPos(dart->tip, k);
  DPoint a = k < 0 ? dart->legStart->pos : gradedVertexPos(dart->legStart, k);
  DPoint b = k < 0 ? dart->legEnd->pos : gradedVertexPos(dart->legEnd, k);
  Handle h = NewHandle((Size)(3 * sizeof(DPoint)));
  if (allocFailed(h)) return nullptr;
  DPoint *p = (DPoint *)*h;
  // The order leg start, tip, leg end must match the from array in makeDartPiece, which pairs
  // rules with vertices by position.
  p[0] = beyond(t, a, d);
  p[1] = t;
  p[2] = beyond(t, b, d);
  VertexRec *ring = makeBoundFromPts(owner, 3, h);
  DisposeHandle(h);
  return ring;
}

/* The base triangle with rules derived from one triangle per size; nil on failure. */
VertexRec *gradedPieceRing(const DartRec *dart, PatRec **pat, double d) {
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  if (count < 1) return dartPieceRing(dart, pat, -1, d);
  // Cleared entries let the cleanup loop tell which rings were made when an early size fails.
  VertexRec **rings = (VertexRec **)NewPtrClear((Size)(count * (long)sizeof(VertexRec *)));
  if (allocFailed(rings)) return nullptr;
  bool ok = true;
  // The base size uses the stored positions (-1) instead of graded ones.
  for (int32_t k = 0; ok && k < count; k++)
    ok = (rings[k] = dartPieceRing(dart, pat, k == base ? -1 : k, d)) != nullptr;
  // Every base vertex needs a rule before the rules can be derived; the walk ends on returning to
  // the first vertex.
  for (VertexRec *v = ok ? rings[base] : nullptr; ok;) {
    ok = (v->gRule = newGRuleForPat(pat)) != nullptr;
    if ((v = v->next) == rings[base]) break;
  }
  if (ok) ok = gradeRulesFromSizePatterns(rings, count, base, 0, base) != 0;
  VertexRec *result = ok ? rings[base] : nullptr;
  // Frees the helper rings, and the base ring too on failure, as result is then nil.
  for (int32_t k = 0; k < count; k++)
    if (rings[k] && rings[k] != result) disposeBound(rings[k]);
  DisposePtr((Ptr)rings);
  return result;
}

}  // namespace

PatRec **makeDartPiece(DartRec *dart, double d, uint8_t flags) {
  if (!dart || isDartIncomplete(dart) || !dart->legStart || !dart->legEnd) return nullptr;
  PatRec **pat = dart->tip->owner;
  if (!pat) return nullptr;
  VertexRec *ring;
  // Unextended corners coincide with the dart's vertices, so their rules fit as they are. An
  // extended end also depends on each size's leg direction, so its rules must be derived.
  if (fabs(d) < kGeomTol) {
    ring = dartPieceRing(dart, pat, -1, d);
    const VertexRec *from[3] = {dart->legStart, dart->tip, dart->legEnd};
    VertexRec *v = ring;
    for (int i = 0; ring && i < 3; i++, v = v->next) {
      if (!copyVertexGradeRules(from[i], v)) {
        disposeBound(ring);
        ring = nullptr;
      }
    }
  } else {
    ring = gradedPieceRing(dart, pat, d);
  }
  if (!ring) return nullptr;
  PatRec **piece = addLinkedCopy(pat, ring, 1, flags, 0);
  if (piece) fixPatOwnerLinks(piece);
  return piece;
}

namespace {

/* The piece of one dart, marked and placed right behind its pattern; nil on failure. */
PatRec **addDartPiece(DartRec *dart, double d, uint8_t flags) {
  PatRec **piece = makeDartPiece(dart, d, flags);
  if (!piece) return nullptr;
  (*piece)->options |= kPatOptDartPiece;
  movePatAfter(piece, dart->tip->owner);
  return piece;
}

}  // namespace

void makeDartPieces(DartRec *first, double d) {
  // The result is ignored, so one failed dart does not stop the rest.
  for (DartRec *dart = first; dart; dart = dart->next)
    if (!(dart->flags & kDartHidden)) addDartPiece(dart, d, kLinkOutputCopy);
}

int dartPlotValueGeom(DartRec *dart, double length, int flag) {
  if (!dart || (dart->flags & kDartHidden)) return 0;
  // Dividing by G turns model units into the centimetres that beyond multiplies by G again.
  return addDartPiece(dart, length / G, flag ? kLinkOutputCopy : kLinkOwned) != nullptr;
}
