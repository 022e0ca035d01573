/*
 * splinegrules.h: the per-node grade rules of a spline edge.
 *
 * The array is a relocatable block of GRuleRec handles, one per inner control point of the
 * spline: count - 3 entries for a spline of `count` (SplineRec.count), any of them nil. It
 * lives in EdgeRec.splineGRules of spline edges only; the edge owns the array and every rule
 * in it. Graded outlines only ask whether an edge has an array; the rules are copied,
 * reversed and stored with the document, not applied to geometry.
 *
 * The number of entries is always read from the block's size, never from the spline, so an
 * array that does not match its spline (a stored file from elsewhere) is still freed and
 * copied within its own bounds.
 *
 * Owns the array and its operations; the rule record is in grule.h.
 */
#ifndef VESTAMO_PATMODEL_SPLINEGRULES_H
#define VESTAMO_PATMODEL_SPLINEGRULES_H

#include "platform/toolbox/types.h"

struct EdgeRec;
struct GRuleRec;
struct SplineRec;

/* ---- The array ---- */
/* count - 3 nil entries; nil when count is below 3 or the allocation fails. */
Handle newSplineGRuleArray(const SplineRec *spline);
long splineGRuleCount(Handle array);               /* entries of the block; 0 for nil */
GRuleRec ***splineGRuleEntries(Handle array);      /* the entries, for reading and writing */
/* Frees every rule in the array and the array; nil does nothing. */
void disposeSplineGRuleArray(Handle array);
/* count entries holding copies (every size) of the first count entries that are set; nil for
   a nil array or on a failure (nothing left allocated). */
Handle dupSplineGRuleArray(Handle array, long count);

/* ---- On an edge ---- */
void setSplineGRules(EdgeRec *edge, Handle array);  /* stores it, the old one is the caller's */
Handle getSplineGRules(const EdgeRec *edge);
/* A new spline edge gets no per-node rules: always nil. */
Handle makeSplineGRules(EdgeRec *edge, const SplineRec *spline);
void ignoreSplineGRules(EdgeRec *edge, Handle array, const SplineRec *spline); /* nothing */
/* For a spline edge with an array: frees every rule in it and the array; other edges are left
   alone. */
void disposeSplineGRules(EdgeRec *edge);
/* When src has an array, target's is replaced by a copy of src's count - 3 entries. 1, or 0
   when the copy failed (target keeps its own). */
int copySplineGRules(const EdgeRec *src, EdgeRec *target);
/* When src has an array, target's is replaced by an array of the same size in reverse order:
   copies, or with move set src's own records (src's entries become nil). src and target may
   be the same edge. 1, or 0 when a copy failed (nothing changed). */
int reverseSplineGRules(EdgeRec *src, EdgeRec *target, int move);
/* New arrays after the edge's spline lost (remove) or gained (insert) a node: count - 3 entries
   with copies of the old ones, without the entry at index or with a nil entry right after
   index. Nil when the edge has no array or on a failure; the edge keeps its array. */
Handle removeSplineGRuleAt(const EdgeRec *edge, long index);
Handle insertSplineGRuleAt(const EdgeRec *edge, long index);

#endif
