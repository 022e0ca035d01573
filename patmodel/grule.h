/*
 * grule.h: grade rules, the per-size displacements of a vertex.
 *
 * PROVISIONAL. Only what the geometry kernel already calls is declared: freeing a rule and
 * duplicating one. The record itself and its constructors come with the grade-rule module;
 * until then GRuleRec is opaque and no rule can be made, so dupGRule honestly reports that it
 * cannot copy and fails.
 *
 * Owns nothing yet.
 */
#ifndef VESTAMO_PATMODEL_GRULE_H
#define VESTAMO_PATMODEL_GRULE_H

struct GRuleRec;  /* a vertex's grade rule over at most 80 sizes (opaque for now) */

/* Frees the rule (its size names, then the record); nil does nothing. */
void disposeGRule(GRuleRec **rule);

/* A new copy of source made with the given copy mode, or nil for a nil source or a failure.
   The second argument is not read. */
GRuleRec **dupGRule(GRuleRec **source, GRuleRec **unused, int mode);

#endif
