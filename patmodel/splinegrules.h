/*
 * splinegrules.h: the per-node grade rules of a spline edge.
 *
 * PROVISIONAL. Only disposeSplineGRules is declared, because freeing an edge calls it. The
 * arrays and their operations come with the module that moves geometry with its grade rules;
 * until then nothing can make an array.
 *
 * Owns nothing yet.
 */
#ifndef VESTAMO_PATMODEL_SPLINEGRULES_H
#define VESTAMO_PATMODEL_SPLINEGRULES_H

struct EdgeRec;

/* For a spline edge with an array: frees every rule in it and the array; other edges are left
   alone. */
void disposeSplineGRules(EdgeRec *edge);

#endif
