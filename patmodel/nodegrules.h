/*
 * nodegrules.h: the grade rules of a node (outline vertex, cut-line vertex or inner point) and
 * of a whole pattern: making a rule in a pattern's sizes, removing, scaling and zeroing a
 * node's rules, the predicates the walks use, and dropping rules.
 *
 * A node holds up to three position rules (current, set 1, set 2) and, as a curve point, three
 * direction-point rules; an alternate reference may share the current rule or the other
 * alternate, so every operation here visits each distinct record once. Every operation that
 * frees rules marks the owner pattern's graded outlines stale; the others leave that to their
 * callers.
 *
 * Owns nothing; the rule record is in grule.h, the size queries in patsizes.h.
 */
#ifndef VESTAMO_PATMODEL_NODEGRULES_H
#define VESTAMO_PATMODEL_NODEGRULES_H

#include <stdint.h>

struct GRuleRec;
struct PatRec;
struct VertexRec;

/* ---- Making and removing ---- */

/* A kind-0 rule in the sizes of pat (getPatSizes; none for a nil pattern) with copies of their
   names; one neighbour of the base is explicit, the one below or above as
   gGradeNeighbourBelow says. nil when memory is short; a name that cannot be copied stays
   nil. */
GRuleRec **newGRuleForPat(PatRec **pat);

/* Makes a rule in the sizes of set (0 current, 1, 2) of v's pattern and stores it as v's rule
   of that set, which the caller has emptied; the document's grading display mode is switched
   to set for the while. Returns the rule, nil when memory is short. */
GRuleRec **newVertexGRuleForSet(VertexRec *v, int32_t set);

/* Frees v's current rule (and the alternates that share it), and likewise the direction-point
   rules of a curve point; 0 when v has no current rule. */
int removeVertexGRules(VertexRec *v);

/* The direction-point half of removeVertexGRules alone; 1. */
int removeVertexDirGRules(VertexRec *v);

/* ---- Arithmetic on all of a node's position rules ---- */
void scaleVertexGRules(VertexRec *v, double sx, double sy);
void zeroVertexGRules(VertexRec *v);

/* ---- Predicates (for forEachPatNode, which stops at the first false) ---- */
int vertexHasNoGrading(VertexRec *node);   /* no rule, or every position rule zero */
int nodeHasNoGRule(VertexRec *node);      /* no position rule in any set */
int nodeHasNoSet1GRule(VertexRec *node);
int nodeHasNoSet2GRule(VertexRec *node);
int patNodesHaveGRules(PatRec **pat);     /* some vertex or inner point has a rule */
int patHasAltSetGRules(PatRec **pat, int32_t set);  /* set 1, or 2 for any other value */

/* 1 when an outline vertex has a position rule; 0 for nil. */
int patHasGRules(PatRec **pat);
/* The number of outline vertices with a position rule; 0 for nil. */
int32_t countGradedVertices(PatRec **pat);

/* ---- Dropping ---- */

/* Frees all of node's rules and marks its pattern stale; 0 when it had no position rule. */
int dropNodeGRules(VertexRec *node);
/* dropNodeGRules on every vertex, inner point and cut-line vertex; 1 when any lost rules. */
int dropPatGRules(PatRec **pat);
/* Drops node's rules when they are all zero: 1 then, else 0. */
int dropZeroNodeGRules(VertexRec *node);

/* ---- Relative rules ---- */

/* Relative rules of the node (kinds 2 and 3) become absolute, keeping their deltas. */
void makeRelativeGRulesAbsolute(VertexRec *node);
/* Kinds 2 and 3 swap, for a ring whose direction was reversed. */
void reverseRelativeGRules(VertexRec *v);

#endif
