/*
 * nodexform.h: flipping and turning single nodes, spline edges and grade rules.
 *
 * A node (outline, split-line or cut-line vertex, or inner point) moves with its direction
 * point (curve points) and with its grade rules: a flip negates one component of every rule's
 * deltas, a turn rotates them, so that the graded positions are the flipped or turned graded
 * positions. A node's three position rules (and its three direction-point rules) may share
 * records; each distinct record is changed once. The base size's delta is never touched: it is
 * (0, 0) by the rules' own invariant, and leaving it alone keeps a flip exact.
 *
 * Owns these per-node operations. The walks over whole patterns are patmodel/patxform.h's,
 * mirroring about an arbitrary line is edgemirror.h's, the spline's own maps are spline.h's.
 */
#ifndef VESTAMO_GEOMETRY_NODEXFORM_H
#define VESTAMO_GEOMETRY_NODEXFORM_H

#include "geometry/dpoint.h"

struct EdgeRec;
struct GRuleRec;
struct VertexRec;

/* ---- Grade rules ---- */
/* Negate dx (X) or dy (Y) of every size but the base; 0 for a nil rule, else 1. */
int flipGradeRuleX(GRuleRec **rule);
int flipGradeRuleY(GRuleRec **rule);
/* Turns every size's delta but the base's about (0, 0) and sets formatMark to 2; 0 for nil. */
int rotateGRule(GRuleRec **rule, double cosA, double sinA);

/* The same on each distinct rule record of the node and, for a curve point, of its direction
   point. */
void flipNodeGRulesX(VertexRec *node);
void flipNodeGRulesY(VertexRec *node);
void rotateNodeGRules(VertexRec *node, double cosA, double sinA);

/* ---- Nodes ---- */
/* x := s - x (X) or y := s - y (Y) for the position and a curve point's direction point, and
   the node's rules flipped to match. */
void flipNodeX(VertexRec *node, double s);
void flipNodeY(VertexRec *node, double s);
/* Position and direction point turned about centre, the rules turned with them. */
void rotateNode(VertexRec *node, DPoint centre, double cosA, double sinA);

/* ---- Edges ---- */
/* A spline edge's curve mirrored (x := s - x, y := s - y) or turned, with its per-node rules;
   a straight edge is left alone. Control points, nodes and evaluated points are mapped alike,
   nothing is evaluated anew and nothing allocated: always 1. */
int flipEdgeX(EdgeRec *edge, double s);
int flipEdgeY(EdgeRec *edge, double s);
int rotateEdge(EdgeRec *edge, DPoint centre, double cosA, double sinA);

#endif
