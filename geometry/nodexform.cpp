/*
 * nodexform.cpp: flips and turns of nodes, spline edges and grade rules (see nodexform.h).
 */
#include "geometry/nodexform.h"

#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/grule.h"
#include "patmodel/splinegrules.h"

/* ---- Grade rules ---- */

int flipGradeRuleX(GRuleRec **rule) {
  if (rule == nullptr) return 0;
  GRuleRec *r = *rule;
  for (int32_t i = 0; i < r->sizeCount && i < kMaxSizes; i++)
    if (i != r->baseSize) r->deltas[i].x = -r->deltas[i].x;
  return 1;
}

int flipGradeRuleY(GRuleRec **rule) {
  if (rule == nullptr) return 0;
  GRuleRec *r = *rule;
  for (int32_t i = 0; i < r->sizeCount && i < kMaxSizes; i++)
    if (i != r->baseSize) r->deltas[i].y = -r->deltas[i].y;
  return 1;
}

int rotateGRule(GRuleRec **rule, double cosA, double sinA) {
  if (rule == nullptr) return 0;
  GRuleRec *r = *rule;
  DPoint origin = makeDPt(0.0, 0.0);
  for (int32_t i = 0; i < r->sizeCount && i < kMaxSizes; i++)
    if (i != r->baseSize)
      rotateDPtAbout(origin, r->deltas[i], cosA, sinA, &r->deltas[i].x, &r->deltas[i].y);
  r->formatMark = kGRuleFormatMark;
  return 1;
}

/* Calls apply once on each distinct record of three references that may share records. */
template <typename Apply>
static void forDistinctRules(GRuleRec **a, GRuleRec **b, GRuleRec **c, Apply apply) {
  if (a != nullptr) apply(a);
  if (b != nullptr && b != a) apply(b);
  if (c != nullptr && c != a && c != b) apply(c);
}

template <typename Apply>
static void forNodeRules(VertexRec *node, Apply apply) {
  forDistinctRules(node->gRule, node->gRuleAlt1, node->gRuleAlt2, apply);
  if (node->kind == kVertexCurve)
    forDistinctRules(node->dirGRule, node->dirGRuleAlt1, node->dirGRuleAlt2, apply);
}

void flipNodeGRulesX(VertexRec *node) { forNodeRules(node, flipGradeRuleX); }
void flipNodeGRulesY(VertexRec *node) { forNodeRules(node, flipGradeRuleY); }

void rotateNodeGRules(VertexRec *node, double cosA, double sinA) {
  forNodeRules(node, [&](GRuleRec **r) { rotateGRule(r, cosA, sinA); });
}

static bool nodeHasRules(const VertexRec *node) {
  return node->gRule || node->gRuleAlt1 || node->gRuleAlt2 ||
         (node->kind == kVertexCurve && (node->dirGRule || node->dirGRuleAlt1 || node->dirGRuleAlt2));
}

/* ---- Nodes ---- */

static DPoint *dirPointOf(VertexRec *node) {
  return node->kind == kVertexCurve ? node->dirPoint : nullptr;
}

void flipNodeX(VertexRec *node, double s) {
  node->pos.x = s - node->pos.x;
  if (DPoint *d = dirPointOf(node)) d->x = s - d->x;
  if (nodeHasRules(node)) flipNodeGRulesX(node);
}

void flipNodeY(VertexRec *node, double s) {
  node->pos.y = s - node->pos.y;
  if (DPoint *d = dirPointOf(node)) d->y = s - d->y;
  if (nodeHasRules(node)) flipNodeGRulesY(node);
}

void rotateNode(VertexRec *node, DPoint centre, double cosA, double sinA) {
  rotateDPtAbout(centre, node->pos, cosA, sinA, &node->pos.x, &node->pos.y);
  if (DPoint *d = dirPointOf(node)) rotateDPtAbout(centre, *d, cosA, sinA, &d->x, &d->y);
  rotateNodeGRules(node, cosA, sinA);
}

/* ---- Edges ---- */

/* The per-node rules of a spline are displacements like any other: they turn and flip with
   the curve, or they would grade it the wrong way once they are applied. */
template <typename Apply>
static void forSplineRules(EdgeRec *edge, Apply apply) {
  Handle array = getSplineGRules(edge);
  long n = splineGRuleCount(array);
  GRuleRec ***entries = splineGRuleEntries(array);
  for (long i = 0; i < n; i++)
    if (entries[i] != nullptr) apply(entries[i]);
}

/* A rigid map takes the curve through the mapped control points onto the mapped curve, so the
   nodes and the evaluated polyline are mapped with them instead of being evaluated anew: that
   needs no memory (a flip cannot fail half-way) and keeps a flip twice bit for bit. */
template <typename MapFn>
static void mapSplinePoints(EdgeRec *edge, MapFn xMap) {
  SplineRec *rec = edge->spline;
  if (rec == nullptr) return;
  Handle arrays[3] = {rec->ctrlPts, rec->nodes, rec->pts};
  long counts[3] = {rec->count + 1, rec->count - 1, splinePtCount(rec)};
  for (int k = 0; k < 3; k++) {
    if (arrays[k] == nullptr) continue;
    DPoint *p = (DPoint *)*arrays[k];
    for (long i = 0; i < counts[k]; i++) xMap(&p[i]);
  }
}

int flipEdgeX(EdgeRec *edge, double s) {
  if (edge == nullptr || edge->curveType != kCurveSpline) return 1;
  forSplineRules(edge, flipGradeRuleX);
  mapSplinePoints(edge, [&](DPoint *p) { p->x = s - p->x; });
  return 1;
}

int flipEdgeY(EdgeRec *edge, double s) {
  if (edge == nullptr || edge->curveType != kCurveSpline) return 1;
  forSplineRules(edge, flipGradeRuleY);
  mapSplinePoints(edge, [&](DPoint *p) { p->y = s - p->y; });
  return 1;
}

int rotateEdge(EdgeRec *edge, DPoint centre, double cosA, double sinA) {
  if (edge == nullptr || edge->curveType != kCurveSpline) return 1;
  forSplineRules(edge, [&](GRuleRec **r) { rotateGRule(r, cosA, sinA); });
  mapSplinePoints(edge, [&](DPoint *p) { rotateDPtAbout(centre, *p, cosA, sinA, &p->x, &p->y); });
  return 1;
}
