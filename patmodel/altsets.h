/*
 * altsets.h: switching the rule references of a node between the alternate grade-rule sets.
 *
 * PROVISIONAL. The alternate grade sets are not built yet. Derivations that must run in every
 * set of a pattern with alternate sets call switchNodeSet under its own name; this stand-in
 * reports that it cannot switch and answers 0, and the callers then leave the rules as they
 * are instead of deriving them in the wrong set.
 *
 * Owns nothing; the routine moves to the alternate-set module.
 */
#ifndef VESTAMO_PATMODEL_ALTSETS_H
#define VESTAMO_PATMODEL_ALTSETS_H

#include <stdint.h>

struct VertexRec;

/* Makes set `to` (0 the combined set, 1, 2) current for node, storing set `from` away; 1, or 0
   when it cannot. Nothing and 1 when from equals to. */
int switchNodeSet(int32_t from, int32_t to, VertexRec *node);

#endif
