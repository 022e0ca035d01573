/*
 * proprules.h: proportional and relative grade rules, resolved into per-size deltas.
 *
 * A proportional rule (kind 1) makes a vertex follow the segment between its anchors, the
 * nearest absolutely graded vertices before and after it on the outline, keeping the angles of
 * the triangle it forms with them. A relative rule (kind 2 or 3) keeps a vertex at a per-size
 * distance along the outline from a reference vertex refOffset steps before (2) or after (3)
 * it. Chains of relative rules (a reference vertex that is relative itself) are detected and
 * reported, not resolved.
 *
 * Also here: the upkeep of the direction-point rules of curve points when a size is rotated, a
 * direction point is aligned to a segment or moved along its direction.
 *
 * Owns these derivations; the rule record is in grule.h, the graded outlines that place
 * relative vertices in gradedbound.h.
 */
#ifndef VESTAMO_PATMODEL_PROPRULES_H
#define VESTAMO_PATMODEL_PROPRULES_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct GRuleRec;
struct PatRec;
struct PatDoc;
struct VertexRec;

/* ---- Relative rules and their references ---- */
int isRelativeGRule(const VertexRec *v);                 /* current rule of kind 2 or 3 */
/* refOffset steps to next (kind 3) or to prev (any other kind). */
VertexRec *getGRuleRefVertex(VertexRec *v, GRuleRec **rule);
/* 0 for kinds 0 and 1; else 1 when the vertex offset steps away has a relative rule. */
int refIsRelative(VertexRec *v, int32_t kind, int32_t offset);
/* 1 when some outline vertex is relative; failed is 1 when some reference is relative too. */
int patHasRelativeGRules(PatRec **pat, int *failed);
int docHasRelativeGRules(PatDoc **doc);

/* ---- Proportional rules ---- */
VertexRec *findAnchorBackward(VertexRec *v);             /* nil when none */
VertexRec *findAnchorForward(VertexRec *v);
/* Re-derives rule for v from its anchors (zero deltas when it cannot); 1. */
int recomputeProportionalGRule(VertexRec *v, GRuleRec **rule);
int computeProportionalGRule(VertexRec *v, VertexRec *a, VertexRec *b);
int computeProportionalGRuleForSet(VertexRec *v, VertexRec *a, VertexRec *b, int32_t set);
/* Proportional rules of every outline vertex, and relative ones unless failed; 1 when any. */
int recomputeDerivedGRules(PatRec **pat, int failed);
/* W, the point that stands to the segment Pg-Ng as V stands to P-N (same angles at both ends);
   always 1. */
int mapPtToSegment(DPoint p, DPoint pg, DPoint n, DPoint ng, DPoint v, DPoint *w);

/* The same mapping for many points V of one pair of segments: the segments' lines are found
   once by initSegmentMap, and mapPtWithSegment then gives what mapPtToSegment gives. */
struct SegmentMapRec {
  DPoint p, pg, n, ng;  /* the segment P-N and its graded place Pg-Ng */
  double a1, b1, c1;    /* the line P-N, when lineOk */
  double a2, b2, c2;    /* the line Pg-Ng, when gradedOk */
  double mPg, mNg;      /* a2 * y - b2 * x at Pg and at Ng, when gradedOk: the part of the
                           graded line turned about either end that is the same for every V */
  int lineOk, gradedOk;
};
void initSegmentMap(SegmentMapRec *map, DPoint p, DPoint pg, DPoint n, DPoint ng);
void mapPtWithSegment(const SegmentMapRec *map, DPoint v, DPoint *w);

/* What the mapping takes from V and the segment P-N alone, the same for every graded place
   of the segment: how V is mapped, and for a point off the line the angles of PV against PN
   and of NV against NP (cos2 and sin2 against the reversed line). */
enum {
  kSegmentKeep,     /* P-N makes no line: V stays */
  kSegmentAtStart,  /* V on P: Pg */
  kSegmentAtEnd,    /* V on N: Ng */
  kSegmentAlong,    /* V on the line P-N: along Pg-Ng */
  kSegmentTurned    /* V off the line: by the angles */
};
struct SegmentAnglesRec {
  double cos1, sin1, cos2, sin2;
  int kind;
};
/* The angles of V for map's P-N (map's graded segment is not used). */
void segmentAnglesOf(const SegmentMapRec *map, DPoint v, SegmentAnglesRec *ang);
/* mapPtWithSegment for count points v[i] of the same P-N from their angles ang[i], into w[i]:
   the same points to the bit. */
void mapPtsWithAngles(const SegmentMapRec *map, const DPoint *v, const SegmentAnglesRec *ang,
                      long count, DPoint *w);

/* ---- Base-size distances and conversion ---- */
void storeRelativeBaseDistance(VertexRec *v, GRuleRec **rule);
void storeDirPointBaseDist(VertexRec *v, GRuleRec **rule);
void resolveRelativeBaseDistances(PatRec **pat);
/* The base distance of a relative rule being edited: the outline length in centimetres between v
   and the vertex that rule's kind and offset reach (0 for the other kinds), written into the base
   entry of rule and, when given, of pointRule (the rule v holds). */
double measureRelativeBase(VertexRec *v, GRuleRec **rule, GRuleRec **pointRule);
/* The direction length of the curve point v in centimetres (0 without a direction point),
   written into the base entry of rule and, when given, of pointRule. */
double measureNotchDirBase(VertexRec *v, GRuleRec **rule, GRuleRec **pointRule);
/* A kind-3 direction-point rule keeping the present direction length in every size; nil when
   memory is short. */
GRuleRec **makeRelativeDirGRule(VertexRec *v);
/* Relative rules of the pattern (deltas first brought up to date) become absolute; 1 when the
   pattern had any. When the deltas could not be brought up to date (out of memory) the rules
   stay relative. */
int makePatRelativeGRulesAbsolute(PatRec **pat);

/* ---- Direction-point rules of curve points ---- */
/* After v's graded position for size was turned about centre; d1 and d2 are v's delta for the
   size before and after. */
void rotateSizeDirGRule(VertexRec *v, int32_t size, DPoint centre, double cosA, double sinA,
                        DPoint d1, DPoint d2);
/* The curve point (a when which is 1, else b) continues the graded segment a-b in every size. */
void alignDirGRuleToSegment(VertexRec *a, VertexRec *b, int which);
/* After the direction point of v moved d further from v along its direction. */
void keepDirGRuleOnDistChange(VertexRec *v, double d);

#endif
