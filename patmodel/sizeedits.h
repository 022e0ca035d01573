/*
 * sizeedits.h: size edits of grade rules, one rule at a time and for a whole pattern family:
 * moving the base, renaming the sizes, inserting and deleting sizes, and the comparison of two
 * patterns' size lists.
 *
 * A size map describes an insertion or a deletion: after an insertion it has one entry per new
 * size (1 = the size is new), after a deletion one entry per old size (1 = the size goes).
 * Around every inserted or deleted size the neighbouring sizes that carry the rule's shape
 * become explicit, so that interpolation over the new list gives the kept sizes their old
 * values and the new sizes a straight continuation.
 *
 * Owns these edits and the adoption of sizes between patterns and the garment. The rule record and interpolation are in grule.h; the size lists and their
 * comparison are in sizelists.h (findSizeIndex finds a size by name).
 */
#ifndef VESTAMO_PATMODEL_SIZEEDITS_H
#define VESTAMO_PATMODEL_SIZEEDITS_H

#include <stdint.h>

struct GRuleRec;
struct PatRec;

/* ---- One rule; each returns 1 when the rule changed, 0 for nil or nothing to do ---- */

/* Makes newBase the base: the old base keeps its value as an explicit size unless its
   neighbours show it lies on the straight line through them; absolute and proportional rules
   have newBase's delta subtracted from every size. */
int setGRuleBase(GRuleRec **rule, int32_t newBase);

/* Replaces the rule's size names by copies of names (sizeCount entries; nil is the empty
   name). */
int setGRuleNames(GRuleRec **rule, char *const *names);

/* Inserts the sizes marked 1 in map (newCount entries); the new sizes are interpolated and
   have no names until setGRuleNames gives them theirs. */
int insertGRuleSizes(GRuleRec **rule, int32_t newCount, const uint8_t *map);

/* Deletes the sizes marked 1 in map (one entry per old size); a deleted base passes to the
   first kept size first. Nothing when every size would go. */
int deleteGRuleSizes(GRuleRec **rule, int32_t newCount, const uint8_t *map);

/* insertGRuleSizes for a larger count, deleteGRuleSizes for a smaller one. */
int changeGRuleSizeCount(GRuleRec **rule, int32_t newCount, const uint8_t *map);

/* ---- A pattern and its linked copies; each returns 1 when anything changed ----
   A pattern with alternate sets keeps a size list for each set and one for their combination:
   these edits change only its current rules, those of the set shown (display mode 1 or 2) or
   the combination (mode 0), and leave the other rules' sizes alone. */

/* Every rule of every outline vertex, inner point and (for a cut line that does not follow
   the outline) cut-line vertex rebased to base; the graded outlines are marked stale. */
int setPatBaseSize(PatRec **pat, int32_t base);

/* setGRuleNames on every rule; the graded outlines are marked stale when any changed. */
int setPatSizeNames(PatRec **pat, char *const *names);

/* Inserts or deletes sizes in every rule (changeGRuleSizeCount with map) and in the in-use
   flags of the pattern's own size list. With alternate sets shown in display mode 1 or 2 the
   in-use flags, which cover the combined list, lose or gain every combination with a deleted
   or inserted size of the set shown; a new combination is in use when the other set's size is
   (when any combination with it was). A pattern with graded outlines counts as changed. */
int changePatSizeCount(PatRec **pat, int32_t newCount, const uint8_t *map);

/* 1 when both patterns have the same sizes, names and base (sameSizeLists). */
int patsHaveSameSizes(PatRec **a, PatRec **b);

/* ---- Agreeing with the program-wide sizes ---- */

/* Makes pat agree with the program-wide size list: 1 when it does already; when only the base
   differs, pat is reshaped to the program-wide base (gradePatToSize) and 1; otherwise its
   points whose rules are all flat lose them, in walk order, up to the first point with a rule
   that is not flat (then 0); 1 when every point was flat. */
int conformPatToSizes(PatRec **pat);

/* The current garment takes the sizes of the first pattern of the current document that has
   sizes of its own (with gradedOnly, the first whose rules are not all flat), for each grade
   set when it has alternate sets; 1 when one was found and the garment took its sizes. */
int adoptDocSizesForGarment(int gradedOnly);

#endif
