/*
 * patsizes.h: the size queries of a pattern: how many sizes it has, which one is the base and
 * what the sizes are called, and which of them its own size list uses.
 *
 * A pattern keeps no size list of its own for grading: its grade rules carry the sizes, a
 * linked copy takes them from its parent, a pattern with alternate grade sets takes them from
 * the set the grading display mode shows, and a pattern without rules falls back on the
 * current garment's lists and the program-wide tables (sizelists.h). The names array a query
 * returns belongs to that holder and is valid only until the holder changes.
 *
 * Owns nothing; the tables are in sizelists.h, the rules in grule.h.
 */
#ifndef VESTAMO_PATMODEL_PATSIZES_H
#define VESTAMO_PATMODEL_PATSIZES_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct PatRec;
struct GRuleRec;

/* Grade-rule sets a query can ask for */
enum { kGRuleSetCurrent = 0, kGRuleSet1 = 1, kGRuleSet2 = 2 };

/* The sizes of pat (nil allowed) as the current document's grading display mode shows them. */
void getPatSizes(PatRec **pat, int32_t *count, int32_t *base, char ***names);

/* The sizes of one grade-rule set (mode kGRuleSet...): the set's rules, else the current
   garment's alternate list, else the current list (set 1) or the second default list (set 2). */
void getPatSizesForMode(PatRec **pat, int32_t *count, int32_t *base, char ***names,
                        int32_t mode);

/* The first rule of the set met on the outline vertices, then the inner points, then the cut
   line; any set other than 0 and 1 is set 2. nil when none or for a nil pattern. */
GRuleRec **findFirstGRuleInPat(PatRec **pat, int32_t set);

/* findFirstGRuleInPat of pat, else of each of its linked copies in order; nil when none. */
GRuleRec **findPatGRule(PatRec **pat, int32_t set);

/* The base of the first outline vertex's current rule, else gBaseSize (also for nil). */
void getPatBaseSize(PatRec **pat, int32_t *base);

/* The name of pat's base size as a length-prefixed string (empty when it has none). */
void getPatBaseSizeName(PatRec **pat, StringPtr name);

/* Adds 1 to counters[i] for every size whose flag in pat's size list is 0 (kMaxSizes
   counters). */
void countPatSizesInUse(PatRec **pat, int32_t *counters);

/* The number of sizes pat's size list uses, their names joined by blanks in text (cut at 255
   characters). kMaxSizes when every size is used; text is then untouched when no flag is set
   at all. */
int32_t patSizeRangeText(PatRec **pat, StringPtr text);

#endif
