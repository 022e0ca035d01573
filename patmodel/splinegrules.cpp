/*
 * splinegrules.cpp: provisional disposeSplineGRules.
 *
 * The array layout is not built yet, so an array found on an edge cannot be freed here: it is
 * reported as an internal message and left (the edge forgets it). No code can make one yet.
 */
#include "patmodel/splinegrules.h"

#include "geometry/edge.h"
#include "shell/ui/alerts.h"

static const unsigned char kNoSplineGRules[] = "\x2B" "disposeSplineGRules: spline rules not built";
static_assert(sizeof kNoSplineGRules == 0x2B + 2, "length byte of kNoSplineGRules");

void disposeSplineGRules(EdgeRec *edge) {
  if (edge == nullptr || edge->curveType != kCurveSpline || edge->splineGRules == nullptr) return;
  internalMessage(kNoSplineGRules);
  edge->splineGRules = nullptr;
}
