/*
 * grule.h: grade rules, where a graded point lies in every size relative to the base size.
 *
 * A GRuleRec is a zero-filled relocatable block over at most kMaxSizes sizes: the rule's kind,
 * its size range with the size names (owned), a displacement per size in grade units (one grade
 * unit is kModelUnitsPerCm model units, so deltas read as centimetres), a distance per size for
 * the relative kinds, and a flag per size saying whether the user set that size or it is derived
 * by interpolation.
 *
 * Invariants:
 *   1. sizeCount is 1 to kMaxSizes for a rule of a pattern, and 0 <= baseSize < sizeCount.
 *   2. The base size's delta is (0, 0) in every rule built or interpolated here.
 *   3. The base size counts as explicit in every per-size algorithm, whatever its flag holds.
 *   4. sizeNames[i] is an owned name (at most kSizeNameMax characters) or nil; entries from
 *      sizeCount on hold no name. No two rules share a name block.
 *
 * Owns GRuleRec and the arithmetic on whole rules. The operations on the rules of a vertex or a
 * pattern are in nodegrules.h; graded positions are computed by the graded-outline code.
 */
#ifndef VESTAMO_PATMODEL_GRULE_H
#define VESTAMO_PATMODEL_GRULE_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "geometry/units.h"
#include "patmodel/sizename.h"

/* Kinds of grade rule */
enum {
  kGRuleAbsolute = 0,      /* the point moves by its own deltas */
  kGRuleProportional = 1,  /* the point follows the segment between its absolutely graded
                              neighbours */
  kGRuleRelBefore = 2,     /* kept at a distance along the outline from the vertex refOffset
                              steps before it */
  kGRuleRelAfter = 3       /* likewise from the vertex refOffset steps after it */
};

/* Copy and merge modes: which components of the deltas take part */
enum { kGRuleAxisX = 0, kGRuleAxisY = 1, kGRuleAxisBoth = 2 };

/* Merge operations */
enum { kGRuleOpCopy = 1, kGRuleOpAdd = 2, kGRuleOpSubtract = 3 };

/* Model units in one grade unit: a stored delta d stands for the displacement kGradeUnit * d. */
constexpr double kGradeUnit = (double)kModelUnitsPerCm;

/* Written by every constructor and copy; compared by equalGRules, no other meaning here. */
constexpr int32_t kGRuleFormatMark = 2;

struct GRuleRec {
  int32_t kind;                   /* kGRuleAbsolute ... kGRuleRelAfter */
  int32_t refOffset;              /* ring steps from the point to its reference vertex; 1 new */
  int32_t sizeCount;              /* number of sizes, 1 to kMaxSizes */
  int32_t baseSize;               /* index of the base size */
  int32_t formatMark;             /* kGRuleFormatMark */
  char *sizeNames[kMaxSizes];     /* owned name of each size; nil from sizeCount on */
  DPoint deltas[kMaxSizes];       /* displacement in each size from the base, in grade units */
  double dists[kMaxSizes];        /* relative kinds, in centimetres: for a vertex the distance
                                     from the reference vertex along the outline, for a
                                     direction point its distance from its vertex */
  uint8_t isExplicit[kMaxSizes];  /* 1 where the size was set, 0 where it is interpolated */
};

/* Preference: newGRuleForPat marks the size below the base explicit (1, the default) or the
   size above it (0). */
extern uint8_t gGradeNeighbourBelow;

/* ---- Making and freeing ---- */

/* A rule block with every field zero (no names, kind 0, no sizes); nil when memory is short.
   Every other constructor starts from it. */
GRuleRec **newZeroGRule(void);

/* Kind 0 over sizeCount sizes without names; the base and the size below it (size 1 when the
   base is size 0) are explicit. nil when memory is short. */
GRuleRec **newGRule(int32_t baseSize, int32_t sizeCount);

/* rule becomes what newGRule(baseSize, sizeCount) makes, keeping its name blocks (their texts
   are the caller's to set); allocates nothing. */
void resetGRuleKeepNames(GRuleRec **rule, int32_t baseSize, int32_t sizeCount);
/* Frees the size names, then the record; nil does nothing. */
void disposeGRule(GRuleRec **rule);

/* A rule of kMaxSizes sizes with base kMaxSizes-1: size 0 takes points[0], size indexes[j]
   (when 1 <= indexes[j] < kMaxSizes) takes points[j+1] for j < count-1, and every other size
   takes the delta of the size before it. Those sizes are explicit. nil when memory is short. */
GRuleRec **newGRuleFromSizeTable(int32_t count, const int32_t *indexes, const DPoint *points);

/* ---- Copies ---- */

/* Makes target a copy of source with its own names; mode kGRuleAxis... says which delta
   components are copied; distances and flags always are. A name that cannot be copied stays
   nil (gMemFailed set). */
void copyGRule(GRuleRec **source, GRuleRec **target, int mode);

/* A new copy of source (see copyGRule), or nil for a nil source or a failure. The second
   argument is not read. */
GRuleRec **dupGRule(GRuleRec **source, GRuleRec **unused, int mode);

/* nil for a nil source; a copy of source when target is nil (op kGRuleOpSubtract negates the
   copy's selected components in every size but the base, as a flip needs); else
   mergeGRule(source, target, mode, op) and target. */
GRuleRec **dupOrMergeGRule(GRuleRec **source, GRuleRec **target, int mode, int op);

/* Copies, adds or subtracts (op kGRuleOp...) the selected delta components of source into
   target for every size of source; distances are copied and explicit flags added. A nil source
   stands for a zero rule of target's size range. 0 when target is nil or memory is short. */
int mergeGRule(GRuleRec **source, GRuleRec **target, int axes, int op);

/* True when both rules say exactly the same for every size of a. */
int equalGRules(GRuleRec **a, GRuleRec **b);

/* ---- Per-size operations ---- */

/* Fills the sizes that are not explicit by linear interpolation between explicit ones and
   extrapolation beyond them (on the distances for the relative kinds). 1 when some size was
   not explicit, else 0. */
int interpolateGRule(GRuleRec **rule);

/* Absolute deltas to steps: each size holds its difference to its neighbour on the base side. */
void gRuleToSteps(GRuleRec **rule);

/* Steps back to absolute deltas; a step at an explicit size counts once for every size between
   it and the previous explicit size on the base side. Non-explicit sizes are left as they are
   for the caller to interpolate. */
void gRuleFromSteps(GRuleRec **rule);

/* A rule of count sizes (base 0, no names) built from n + 1 steps and n break indices: the
   step between size j and size j + 1 is steps[i], where breaks i - 1 and i enclose j (break
   i - 1 <= j < break i; steps[0] before the first break, steps[n] from the last on). Every
   size is explicit. nil when memory is short or count lies outside 1..kMaxSizes. */
GRuleRec **makeGRuleFromBreaks(const DPoint *steps, const long *breaks, int32_t n, int32_t count);

/* Makes the steps of makeGRuleFromBreaks, with the rule's size count and base now set,
   relative to the base: the entries from the base up move up one place, the base entry becomes
   a zero step and the steps below the base are negated (each size then holds its difference
   to its neighbour on the base side, as gRuleFromSteps reads it). Every size is explicit. */
void rebaseStepGRule(GRuleRec **rule);

/* Scales dx by sx and dy by sy in every size, distances by sx (or the mean of sx and sy when
   the two differ). nil does nothing. */
void scaleGRule(GRuleRec **rule, double sx, double sy);

/* Every delta becomes (0, 0); nil does nothing. */
void zeroGRule(GRuleRec **rule);

/* True for nil or when every delta is exactly (0, 0). */
int isZeroGRule(GRuleRec **rule);

#endif
