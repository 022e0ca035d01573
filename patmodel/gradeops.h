/*
 * gradeops.h: grade-rule operations on whole patterns: deriving rules from outlines that each
 * show one size, turning every size so that a line keeps its base direction, making one vertex
 * the fixed origin of the grading, and making a vertex slide along a line in every size.
 *
 * Every operation here changes the rules of many points; the caller marks the graded outlines
 * stale or rebuilds them.
 *
 * Owns these operations; single rules are in grule.h, node rules in nodegrules.h, derived rules
 * and direction-point upkeep in proprules.h.
 */
#ifndef VESTAMO_PATMODEL_GRADEOPS_H
#define VESTAMO_PATMODEL_GRADEOPS_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct GRuleRec;
struct PatRec;
struct VertexRec;

/* A pair of the pair table: a target vertex and its counterpart on a size outline. */
struct GradePairRec {
  VertexRec *target;   /* vertex of the target outline */
  VertexRec *sized;    /* the same point on the size outline */
};

/* ---- Rules from per-size outlines ---- */
/* Sets the deltas of the rules of outlines[target] (every vertex must have a current rule) from
   the other outlines, one per size (update clear) or one per explicit size and the base
   (update set). 1; 0 when the pair table cannot be allocated (nothing changed). */
int gradeRulesFromSizePatterns(VertexRec **outlines, int32_t count, int32_t base, int update,
                               int32_t target);
/* Size `size` of v's current rule from its counterpart w on the size outline. */
void setSizeDeltaFromPair(PatRec **targetPat, PatRec **sizePat, int32_t size, VertexRec *v,
                          VertexRec *w, const GradePairRec *pairs, long pairCount);
/* Size `size` of v's direction-point rule from w's direction, when it differs by 0.5 or more. */
void setSizeDirDeltaFromPair(PatRec **targetPat, int32_t size, VertexRec *v, VertexRec *w);
/* interpolateGRule on every outline vertex (of the copies too when withCopies is set) and
   every inner point. */
void interpolatePatGRules(PatRec **pat, int withCopies);

/* ---- Turning sizes ---- */
/* Turns every graded size so that the line A-B keeps its base direction; count, and per size
   the cosine and sine turned by, go out (cosines and sines when the arrays are given). */
void alignSizesToLine(VertexRec *a, VertexRec *b, int32_t *count, double *cosOut,
                      double *sinOut);
void rotatePatSizeGRules(PatRec **pat, int32_t size, DPoint centre, double cosA, double sinA);
void rotateSizeGRules(PatRec **pat, int32_t size, DPoint centre, double cosA, double sinA);

/* ---- Grade origin ---- */
/* 0 when v has no rule in any set; else every other node loses v's rules and v's become zero. */
int makeVertexGradeOrigin(PatRec **pat, VertexRec *v);
void subtractVertexGRuleFromPat(PatRec **pat, VertexRec *v);
void subtractVertexGRules(VertexRec *w, VertexRec *v);
void subtractGRule(GRuleRec **a, GRuleRec **b);      /* a -= b in every size but a's base */
int zeroRefPointGRules(PatRec **pat);

/* ---- Sliding along a line ---- */
/* A (or B, when only B is graded) moves only along the line A-B in every size, the rest of its
   grading going to every other point; 0 when neither is graded or A and B coincide. */
int slideGRuleAlongLine(PatRec **pat, VertexRec *a, VertexRec *b);
/* The same with a scratch rule from newSlideScratch, which it overwrites: it allocates
   nothing, so that a caller that made the scratch in advance cannot fail halfway. */
int slideGRuleAlongLineWith(PatRec **pat, VertexRec *a, VertexRec *b, GRuleRec **scratch);
GRuleRec **newSlideScratch(void);  /* nil when memory ran short; disposeGRule frees it */
int projectDeltasOnLineX(GRuleRec **rule, double a, double b);  /* dx := -dy * b / a */
int projectDeltasOnLineY(GRuleRec **rule, double a, double b);  /* dy := -dx * a / b */

#endif
