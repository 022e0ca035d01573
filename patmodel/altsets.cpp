/*
 * altsets.cpp: alternate grade-rule sets and grading display modes (see altsets.h).
 */
#include "patmodel/altsets.h"

#include <string.h>

#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/gradeops.h"
#include "patmodel/grule.h"
#include "patmodel/modelhooks.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patsizes.h"
#include "patmodel/patwalk.h"
#include "patmodel/sizename.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"

// Keeps two grade rules per node, one for each grading dimension, and decides which record the
// node's current rule refers to: set 1, set 2, or a grid combined from both. The mode switches
// walk the nodes of patterns and end in switchNodeSet, which stores the current record into the
// set being left, then selects the other set or recombines. References share records by pointer,
// so a record is compared with the other references before it is freed. An optional keep holds
// combinations while a set is current, so that recombining can reuse them. The set named as the
// one being left must really be current, since storing overwrites it.
uint8_t gKeepSet1OnDisable = 0;

static void noRedraw(void) { traceHookDefault("gRedrawGradeModeIndicatorHook"); }
static void noRebuild(PatDoc **) { traceHookDefault("gRebuildDocGradedBoundsHook"); }
// Both hooks start out with a default, so changeGradingMode calls them without testing for nil.
void (*gRedrawGradeModeIndicatorHook)(void) = noRedraw;
void (*gRebuildDocGradedBoundsHook)(PatDoc **doc) = noRebuild;

/* The three references of one rule family of a node. */
struct RuleRefs {
  // These are the addresses of the node's own fields, so writing through cur, alt1 or alt2 changes
  // the node itself. One routine can thus serve both position and direction-point rules.
  GRuleRec ***cur, ***alt1, ***alt2;
};

static RuleRefs posRefs(VertexRec *v) { return {&v->gRule, &v->gRuleAlt1, &v->gRuleAlt2}; }
static RuleRefs dirRefs(VertexRec *v) {
  return {&v->dirGRule, &v->dirGRuleAlt1, &v->dirGRuleAlt2};
}
// Direction-point references are touched only on curve points; each node-level routine checks this
// before it calls dirRefs.
static bool hasDirRules(const VertexRec *v) { return v->kind == kVertexCurve; }

// Without a current document this reports 0, the combined mode. The mode comes from gCurPatDoc,
// not from the document of the pattern being worked on.
static int32_t docMode(void) {
  return gCurPatDoc != nullptr ? (*(*gCurPatDoc)->state)->gradeMode : 0;
}

static bool patHasAltSets(PatRec **pat) { return ((*pat)->upkeep & kUpkeepAltSets) != 0; }

/* ---- Combined rules kept through set switches ---- */

static CombinedRuleKeep *gKeep = nullptr;

static void forPatNodes(PatRec **pat, void (*fn)(VertexRec *, int32_t, int32_t), int32_t a,
                        int32_t b);

// The walk's callback has no context argument, so the count lives here; reserveCombinedRules
// zeroes it before counting.
static long gNodeCount = 0;
static void countNodeFn(VertexRec *, int32_t, int32_t) { gNodeCount++; }

// Counts with the same walk the set switches use, adding to gNodeCount, so the reserved room
// matches the nodes that can park a rule.
static void countFamilyNodes(PatRec **pat) {
  if (pat == nullptr) return;
  forPatNodes(pat, countNodeFn, 0, 0);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    forPatNodes((PatRec **)l->object, countNodeFn, 0, 0);
}

// A return of 1 can also mean that nothing was reserved. Such an empty keep may still be put in
// use: with capacity 0 parkCombination refuses, and the combination is freed as if there were no
// keep.
int reserveCombinedRules(CombinedRuleKeep *keep, PatRec **p, PatRec **q) {
  *keep = CombinedRuleKeep{nullptr, 0, 0, 0, {nullptr, nullptr}};
  if (docMode() != kGRuleSetCurrent) return 1;
  if (!patHasAltSets(p) && (q == nullptr || !patHasAltSets(q))) return 1;
  gNodeCount = 0;
  countFamilyNodes(p);
  countFamilyNodes(q);
  // Two entries per node: one for the position rule and one for the direction-point rule a curve
  // point also has.
  long capacity = 2 * gNodeCount;
  if (capacity == 0) return 1;
  keep->entries = (CombinedRuleKeep::Entry *)NewPtrClear(
      (Size)(capacity * (long)sizeof(CombinedRuleKeep::Entry)));
  if (allocFailed(keep->entries)) return 0;
  keep->capacity = capacity;
  for (int s = 0; s < 2; s++) {
    // The size given here hardly matters, as copyIntoScratch overwrites the whole record. What
    // counts is that the memory exists before any node is switched.
    keep->scratch[s] = newGRule(0, 1);
    if (keep->scratch[s] == nullptr) {
      releaseCombinedRules(keep);
      return 0;
    }
  }
  return 1;
}

void useCombinedRules(CombinedRuleKeep *keep) { gKeep = keep; }

void releaseCombinedRules(CombinedRuleKeep *keep) {
  // The static pointer must not outlive the caller's keep, so it is cleared before the contents
  // go.
  if (gKeep == keep) gKeep = nullptr;
  // Entries taken back have a nil rule, their record belonging to the node again; only
  // combinations still parked are freed here.
  for (long i = 0; i < keep->count; i++) disposeGRule(keep->entries[i].rule);
  DisposePtr((Ptr)keep->entries);
  disposeGRule(keep->scratch[0]);
  disposeGRule(keep->scratch[1]);
  *keep = CombinedRuleKeep{nullptr, 0, 0, 0, {nullptr, nullptr}};
}

/* Parks rule, the combination node gives up; false when there is no keep or no room. */
static bool parkCombination(VertexRec *node, int dirPoint, GRuleRec **rule) {
  CombinedRuleKeep *k = gKeep;
  if (k == nullptr) return false;
  // Entries taken back stay in the array as gaps, so a keep used for several rounds of switching
  // fills up although few rules are parked. Compaction happens only then.
  if (k->count == k->capacity) {
    /* The entries taken back make room. */
    long n = 0;
    // Keeps the order of the remaining entries, which the search in takeCombination relies on for
    // speed.
    for (long i = 0; i < k->count; i++)
      if (k->entries[i].rule != nullptr) k->entries[n++] = k->entries[i];
    k->count = n;
    k->cursor = 0;
    // Nothing could be compacted. The caller still owns the rule and frees it.
    if (n == k->capacity) return false;
  }
  k->entries[k->count++] = CombinedRuleKeep::Entry{node, dirPoint, rule};
  return true;
}

/* The record parked for node, taken out of the keep; nil when none. Nodes are combined again
   in the order they were parked, so the search starts where the last one ended. */
static GRuleRec **takeCombination(VertexRec *node, int dirPoint) {
  CombinedRuleKeep *k = gKeep;
  if (k == nullptr || k->count == 0) return nullptr;
  for (long n = 0; n < k->count; n++) {
    // The remainder wraps a cursor standing at the end back to entry 0. With three entries parked
    // and taken in the same order, each is found at the first probe; another order costs a longer
    // search but still finds the entry.
    long i = (k->cursor + n) % k->count;
    CombinedRuleKeep::Entry &e = k->entries[i];
    if (e.rule != nullptr && e.node == node && e.dirPoint == dirPoint) {
      GRuleRec **rule = e.rule;
      // Ownership passes to the caller; the nil rule keeps releaseCombinedRules from freeing the
      // record a second time.
      e.rule = nullptr;
      k->cursor = i + 1;
      return rule;
    }
  }
  return nullptr;
}

/* ---- Node level ---- */

static void makeRefsSetCurrent(int32_t set, RuleRefs r, VertexRec *node, int dirPoint) {
  // Any set value other than kGRuleSet1 selects set 2, here and in the other routines that pick
  // mine and other this way.
  GRuleRec ***mine = set == kGRuleSet1 ? r.alt1 : r.alt2;
  GRuleRec ***other = set == kGRuleSet1 ? r.alt2 : r.alt1;
  if (*r.cur == *mine) return;
  // A current record that neither set holds is the node's own combination, and this reference is
  // the last one to it. It is parked if possible, otherwise freed. A record the other set shares
  // must survive the switch.
  if (*r.cur != nullptr && *r.cur != *other && !parkCombination(node, dirPoint, *r.cur))
    disposeGRule(*r.cur);
  *r.cur = *mine;
}

void makeSetCurrent(int32_t set, VertexRec *node) {
  if (set == kGRuleSetCurrent) return;
  makeRefsSetCurrent(set, posRefs(node), node, 0);
  if (hasDirRules(node)) makeRefsSetCurrent(set, dirRefs(node), node, 1);
}

// Afterwards the set and the current reference name the same record. A nil current rule empties
// the set as well.
static void storeRefsIntoSet(int32_t set, RuleRefs r) {
  GRuleRec ***mine = set == kGRuleSet1 ? r.alt1 : r.alt2;
  GRuleRec ***other = set == kGRuleSet1 ? r.alt2 : r.alt1;
  /* A record the set held on its own (the current rule was replaced since) would be lost. */
  if (*mine != nullptr && *mine != *r.cur && *mine != *other) disposeGRule(*mine);
  *mine = *r.cur;
}

void storeCurrentIntoSet(int32_t set, VertexRec *node) {
  storeRefsIntoSet(set, posRefs(node));
  if (hasDirRules(node)) storeRefsIntoSet(set, dirRefs(node));
}

// Going from 1 to 2 with rules A and B, the current A is stored into set 1 and the current
// reference then takes B, so nothing is freed. Going from 0 to 1, the combination is parked or
// freed and A becomes current.
int switchNodeSet(int32_t from, int32_t to, VertexRec *node) {
  if (from == to) return 1;
  if (from == kGRuleSetCurrent) {
    makeSetCurrent(to, node);
  } else if (to == kGRuleSetCurrent) {
    storeCurrentIntoSet(from, node);
    recombineNodeSets(node);
  } else {
    // Storing comes first: the current rule may have been replaced while its set was active, and
    // the assignment below would drop the only reference to the new record.
    storeCurrentIntoSet(from, node);
    node->gRule = to == kGRuleSet1 ? node->gRuleAlt1 : node->gRuleAlt2;
    if (hasDirRules(node))
      node->dirGRule = to == kGRuleSet1 ? node->dirGRuleAlt1 : node->dirGRuleAlt2;
  }
  return 1;
}

// Both sets must be up to date before this call, because a current record that neither of them
// holds is freed when the combination replaces it.
void recombineNodeSets(VertexRec *node) {
  combineAltGRuleSets(node, 0);
  if (hasDirRules(node)) combineAltGRuleSets(node, 1);
}

static bool isRelKind(int32_t kind) { return kind == kGRuleRelBefore || kind == kGRuleRelAfter; }

/* The current reference takes rule; the record it held is freed unless a set shares it. */
static void replaceCurrent(RuleRefs r, GRuleRec **rule) {
  GRuleRec **old = *r.cur;
  *r.cur = rule;
  if (old != nullptr && old != rule && old != *r.alt1 && old != *r.alt2) disposeGRule(old);
}

/* scratch, a record without names, becomes a copy of rule's values. */
static GRuleRec **copyIntoScratch(GRuleRec **rule, GRuleRec **scratch) {
  memcpy(*scratch, *rule, sizeof(GRuleRec));
  // The name strings still belong to the set's record; clearing the copied pointers leaves them
  // with a single owner.
  memset((*scratch)->sizeNames, 0, sizeof (*scratch)->sizeNames);
  return scratch;
}

// Copies both sets, turns the copies into steps between neighbouring sizes, interleaves these into
// one grid and converts back. A relative rule cannot be expressed as steps, so its distances are
// spread over the grid instead. The result replaces the current rule only at the end; sets 1 and 2
// are read but not changed.
void combineAltGRuleSets(VertexRec *node, int dirPoint) {
  RuleRefs r = dirPoint ? dirRefs(node) : posRefs(node);
  if (*r.alt1 == nullptr && *r.alt2 == nullptr) {
    replaceCurrent(r, nullptr);
    return;
  }
  /* With a record parked for the node, the combination is written into it from the keep's
     scratch copies, and nothing is allocated. */
  GRuleRec **parked = takeCombination(node, dirPoint);
  // Conversion to steps and removal of the base slot rewrite a rule in place, so the work is done
  // on copies and the sets keep their values.
  GRuleRec **copy[2] = {nullptr, nullptr};
  int32_t count[2], base[2];
  char **names[2];
  bool relative[2] = {false, false}, proportional = false;
  for (int s = 0; s < 2; s++) {
    GRuleRec **set = s == 0 ? *r.alt1 : *r.alt2;
    /* A set that cannot be copied is combined as if it were absent. */
    if (set != nullptr)
      copy[s] = parked ? copyIntoScratch(set, gKeep->scratch[s])
                       : dupGRule(set, nullptr, kGRuleAxisBoth);
    if (copy[s] != nullptr) {
      count[s] = (*copy[s])->sizeCount;
      base[s] = (*copy[s])->baseSize;
      // Taken from the set and not from the copy, since a scratch copy carries no names.
      names[s] = (*set)->sizeNames;
      relative[s] = isRelKind((*copy[s])->kind);
      proportional |= (*copy[s])->kind == kGRuleProportional;
    } else {
      // A missing set has no sizes of its own to report, so the pattern supplies the count, base
      // and names for mode s + 1, that is 1 or 2. Its steps then count as zero.
      getPatSizesForMode(node->owner, &count[s], &base[s], &names[s], s + 1);
    }
    /* A dimension without sizes counts as one unnamed size, so that the other one is kept. */
    if (count[s] < 1) {
      count[s] = 1;
      base[s] = 0;
      names[s] = nullptr;
    }
  }
  int32_t n = count[0] * count[1];
  if (n > kMaxSizes) n = kMaxSizes;
  // With 3 x 2 sizes and bases 1 and 0 the combined base is 1 * 2 + 0 = 2, and n is 6. The limits
  // below keep the base a valid index when the grid is cut at kMaxSizes.
  int32_t b = base[0] * count[1] + base[1];
  if (b > kMaxSizes - 1) b = kMaxSizes - 1;
  if (b > n - 1) b = n - 1;
  GRuleRec **result = nullptr;
  if (parked != nullptr) {
    // The record left the keep in takeCombination, so from here on it belongs to this node. Its
    // name blocks are kept to be rewritten below.
    result = parked;
    resetGRuleKeepNames(result, b, n);
  } else if (n > 0) {
    result = newGRule(b, n);
    if (result == nullptr) {
      /* Out of memory: the node keeps the rule it had, so it never loses its grading. */
      gMemFailed = 1;
      disposeGRule(copy[0]);
      disposeGRule(copy[1]);
      return;
    }
  }
  if (result != nullptr) {
    if (!relative[0] && !relative[1]) {
      for (int s = 0; s < 2; s++)
        if (copy[s] != nullptr) {
          // The order matters: the base slot can be dropped only once the deltas are steps, and
          // combineStepGrids needs slot k to be the step from size k to k + 1.
          gRuleToSteps(copy[s]);
          removeBaseSlot(copy[s]);
        }
      combineStepGrids(copy[0], copy[1], result, count[0], count[1]);
      // The same conversions undone in reverse order: the base slot returns first, as
      // gRuleFromSteps works on a rule that has one.
      insertBaseSlot(result);
      gRuleFromSteps(result);
      interpolateGRule(result);
      /* A derived point stays derived in the combination, so that it is re-derived there. */
      if (proportional) (*result)->kind = kGRuleProportional;
    } else {
      combineRelativeGrids(copy[0], copy[1], result, count[0], count[1]);
    }
    for (int32_t i = 0; i < count[0]; i++)
      for (int32_t j = 0; j < count[1]; j++) {
        int32_t k = i * count[1] + j;
        // Leaves only the inner loop, but k grows with i, so every later row stops at its first
        // size.
        if (k >= kMaxSizes) break;
        const char *a = names[0] != nullptr ? names[0][i] : nullptr;
        const char *c = names[1] != nullptr ? names[1][j] : nullptr;
        char **slot = &(*result)->sizeNames[k];
        if (*slot != nullptr) {
          /* a name block of the record's own, rewritten in place */
          joinSizeNamesInto(*slot, a, c, nullptr);
          continue;
        }
        char *name = joinSizeNames(a, c, nullptr);
        // A name that cannot be made ends the naming, not the combination: the graded values are
        // complete by now, so the rule is installed with its remaining names missing.
        if (name == nullptr) goto namesDone;
        *slot = name;
      }
    /* No names from the size count on. */
    for (int32_t k = n; k < kMaxSizes; k++) disposeSizeName(&(*result)->sizeNames[k]);
  }
namesDone:
  // Coming from mode 1 or 2 the old current record is shared with a set and survives; an old
  // combination in mode 0 is freed.
  replaceCurrent(r, result);
  // With a parked record the copies are the keep's scratch rules, which are needed again for the
  // next node.
  if (parked == nullptr) {
    disposeGRule(copy[0]);
    disposeGRule(copy[1]);
  }
}

static void dropRefsSet(RuleRefs r, int32_t set) {
  GRuleRec ***mine = set == kGRuleSet1 ? r.alt1 : r.alt2;
  GRuleRec ***other = set == kGRuleSet1 ? r.alt2 : r.alt1;
  // If both sets hold the same record, dropping the first spares it because the other still refers
  // to it, and dropping the second frees it unless it is also current.
  if (*mine != nullptr && *mine != *r.cur && *mine != *other) disposeGRule(*mine);
  *mine = nullptr;
}

static void dropSet(VertexRec *node, int32_t set) {
  dropRefsSet(posRefs(node), set);
  if (hasDirRules(node)) dropRefsSet(dirRefs(node), set);
}

void dropAltSet1(VertexRec *node) { dropSet(node, kGRuleSet1); }
void dropAltSet2(VertexRec *node) { dropSet(node, kGRuleSet2); }

/* Set 1 takes the current rule; 1 when something moved. */
static bool initRefs(RuleRefs r, int32_t mode) {
  if (*r.cur == nullptr) return false;
  *r.alt1 = *r.cur;
  // In mode 1 the record stays shared between set 1 and the current reference. In mode 2 the
  // current rule becomes nil because set 2 is still empty; in mode 0 the caller builds a
  // combination.
  if (mode != kGRuleSet1) *r.cur = nullptr;
  return true;
}

// Overwrites set 1 without freeing what it held, so the sets must have been dropped before, as
// enableNodeFn does.
void initAltSetsFromCurrent(VertexRec *node) {
  int32_t mode = docMode();
  bool moved = initRefs(posRefs(node), mode);
  // The |= always evaluates initRefs, so the direction-point rule is moved even when the position
  // rule already was.
  if (hasDirRules(node)) moved |= initRefs(dirRefs(node), mode);
  if (moved && mode == kGRuleSetCurrent) recombineNodeSets(node);
}

/* ---- Grids ---- */

static void negateBelowBase(GRuleRec *r) {
  // Below the base the steps run away from the base, above it they run upward; the sign change
  // makes all of them run from size k to k + 1, and a second call undoes it. Zeros are skipped, so
  // no negative zero appears.
  for (int32_t i = 0; i < r->baseSize; i++) {
    if (r->deltas[i].x != 0) r->deltas[i].x = -r->deltas[i].x;
    if (r->deltas[i].y != 0) r->deltas[i].y = -r->deltas[i].y;
  }
}

void removeBaseSlot(GRuleRec **rule) {
  GRuleRec *r = *rule;
  // With base 1 and four sizes, the slots a, base, b, c become -a, b, c: the slots above the base
  // move down one, then those below it change sign.
  for (int32_t i = r->baseSize; i < kMaxSizes - 1; i++) {
    r->deltas[i] = r->deltas[i + 1];
    r->isExplicit[i] = r->isExplicit[i + 1];
  }
  negateBelowBase(r);
}

void insertBaseSlot(GRuleRec **rule) {
  GRuleRec *r = *rule;
  int32_t base = r->baseSize, count = r->sizeCount;
  // Runs from the top down so that each slot is read before it is overwritten.
  for (int32_t i = kMaxSizes - 1; i > base; i--) {
    r->deltas[i] = r->deltas[i - 1];
    r->isExplicit[i] = r->isExplicit[i - 1];
  }
  r->deltas[base] = makeDPt(0, 0);
  r->isExplicit[base] = 1;
  negateBelowBase(r);
  if (base == 0 || base == count - 1) return;
  /* A step counts for every size back to the previous explicit one, so the flags above the
     base are moved to where each run of steps begins. */
  int32_t j = base + 1;
  while (j < count && !r->isExplicit[j]) j++;
  if (j >= count) return;
  if (j - 1 != base) r->isExplicit[j - 1] = 1;
  // Example with base 1, count 6 and flags above the base at 3 and 5: slot 2 has just been
  // flagged. At j = 3 the next flag is at s = 5, so slot 4 is flagged and slot 3 cleared, which
  // leaves 2, 4 and 5.
  while (j < count - 1) {
    if (r->isExplicit[j + 1]) {
      j++;
      continue;
    }
    int32_t s = j + 2;
    while (s < count && !r->isExplicit[s]) s++;
    if (s >= count) break;
    r->isExplicit[s - 1] = 1;
    r->isExplicit[j] = 0;
    j = s;
  }
}

// A missing rule contributes zero steps, so that dimension does not change the shape.
static DPoint stepOf(GRuleRec **rule, int32_t i) {
  return rule != nullptr ? (*rule)->deltas[i] : makeDPt(0, 0);
}

// Within a row the grid repeats the steps of r2. Between rows one step goes from the last size of
// a row to the first of the next, so it takes the step of r1 less all that r2 added along the row.
// Both rules must be in step form without their base slot.
void combineStepGrids(GRuleRec **r1, GRuleRec **r2, GRuleRec **result, int32_t count1,
                      int32_t count2) {
  GRuleRec *res = *result;
  int32_t last = res->sizeCount - 1;  /* step slots 0 .. last-1 */
  DPoint sum2 = makeDPt(0, 0);
  for (int32_t j = 0; j < count2 - 1; j++) {
    DPoint s = stepOf(r2, j);
    sum2.x += s.x;
    sum2.y += s.y;
  }
  int32_t k = 0;
  auto put = [&](DPoint d) {
    res->deltas[k] = d;
    res->isExplicit[k] = 1;
    k++;
  };
  // For 2 x 3 sizes with r1 step 10 and r2 steps 2 and 3, sum2 is 5 and the slots become 2, 3, 10
  // - 5 = 5, 2, 3. Size 3, the first of the second row, then lies 2 + 3 + 5 = 10 from size 0, just
  // as r1 asks. The tests on last stop the filling when the grid was cut.
  for (int32_t i = 0; i < count1 - 1 && k < last; i++) {
    for (int32_t j = 0; j < count2 - 1 && k < last; j++) put(stepOf(r2, j));
    if (k >= last) break;
    DPoint s = stepOf(r1, i);
    put(makeDPt(s.x - sum2.x, s.y - sum2.y));
  }
  for (int32_t j = 0; j < count2 - 1 && k < last; j++) put(stepOf(r2, j));
}

void combineRelativeGrids(GRuleRec **r1, GRuleRec **r2, GRuleRec **result, int32_t count1,
                          int32_t count2) {
  bool rel1 = r1 != nullptr && isRelKind((*r1)->kind);
  bool rel2 = r2 != nullptr && isRelKind((*r2)->kind);
  if (!rel1 && !rel2) return;
  // When both rules are relative, the kind, offset and distances all come from r1 and those of r2
  // are not used.
  GRuleRec **from = rel1 ? r1 : r2;
  GRuleRec *res = *result;
  res->kind = (*from)->kind;
  res->refOffset = (*from)->refOffset;
  for (int32_t i = 0; i < count1; i++)
    for (int32_t j = 0; j < count2; j++) {
      int32_t k = i * count2 + j;
      if (k >= res->sizeCount) return;
      // In a 2 x 3 grid the distances of r1 come out as d0 d0 d0 d1 d1 d1, those of r2 as d0 d1 d2
      // d0 d1 d2.
      res->dists[k] = (*from)->dists[rel1 ? i : j];
      res->isExplicit[k] = 1;
    }
}

/* ---- Pattern and document level ---- */

static void forRing(VertexRec *ring, void (*fn)(VertexRec *, int32_t, int32_t), int32_t a,
                    int32_t b) {
  if (ring == nullptr) return;
  VertexRec *v = ring;
  do {
    // The successor is read before fn runs. The loop ends back at the start for a closed ring and
    // at nil for an open chain.
    VertexRec *next = v->next;
    fn(v, a, b);
    v = next;
  } while (v != ring && v != nullptr);
}

/* fn on every inner point, every outline (and split-line) vertex and every cut-line vertex. */
static void forPatNodes(PatRec **pat, void (*fn)(VertexRec *, int32_t, int32_t), int32_t a,
                        int32_t b) {
  forRing((*pat)->innerPoints, fn, a, b);
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat)) fn(v, a, b);
  forRing((*pat)->cutLine, fn, a, b);
}

static void switchFn(VertexRec *v, int32_t from, int32_t to) { switchNodeSet(from, to, v); }
static void makeCurrentFn(VertexRec *v, int32_t set, int32_t) { makeSetCurrent(set, v); }
static void recombineFn(VertexRec *v, int32_t, int32_t) { recombineNodeSets(v); }

void swapPatGRuleSet(int32_t from, int32_t to, PatRec **pat) {
  if (!patHasAltSets(pat) || from == to) return;
  forPatNodes(pat, switchFn, from, to);
}

// Linked copies have node rules of their own and must follow the original, or they would be graded
// in another mode than the document's. Each copy is switched only if its own flag says it has
// alternate sets.
void switchPatGradingSet(int32_t from, int32_t to, PatRec **pat) {
  if (!patHasAltSets(pat) || from == to) return;
  swapPatGRuleSet(from, to, pat);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    swapPatGRuleSet(from, to, (PatRec **)l->object);
}

// Unlike swapPatGRuleSet this does not store the current rule anywhere first, nor does it check
// for alternate sets.
void makePatSetCurrent(int32_t set, PatRec **pat) { forPatNodes(pat, makeCurrentFn, set, 0); }

void makePatAndCopiesSetCurrent(int32_t set, PatRec **pat) {
  makePatSetCurrent(set, pat);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    makePatSetCurrent(set, (PatRec **)l->object);
}

void recombinePatSets(PatRec **pat) {
  if (patHasAltSets(pat)) forPatNodes(pat, recombineFn, 0, 0);
}

// Recombining leaves the pattern as in mode 0, so the switch afterwards brings it to the
// document's mode. In mode 0 that switch does nothing; in mode 1 or 2 the new combination gives
// way to the set again.
void refreshPatCombinedSets(PatRec **pat) {
  recombinePatSets(pat);
  switchPatGradingSet(kGRuleSetCurrent, docMode(), pat);
}

/* In mode 0 a pattern with alternate sets runs op in set 1 and set 2 and is recombined. */
static bool runsPerSet(PatRec **pat) {
  return pat != nullptr && patHasAltSets(pat) && docMode() == kGRuleSetCurrent;
}

int reserveGRuleSetScratch(GRuleSetScratch *s) {
  s->rule[0] = newSlideScratch();
  // The second rule is tried only if the first was made, so testing rule[1] alone tells whether
  // both exist.
  s->rule[1] = s->rule[0] ? newSlideScratch() : nullptr;
  if (s->rule[1] != nullptr) return 1;
  disposeGRule(s->rule[0]);
  s->rule[0] = nullptr;
  return 0;
}

void releaseGRuleSetScratch(GRuleSetScratch *s) {
  disposeGRule(s->rule[0]);
  disposeGRule(s->rule[1]);
  s->rule[0] = s->rule[1] = nullptr;
}

int forEachGRuleSetWith(PatRec **pat, VertexRec *a, VertexRec *b, GRuleSetScratch *s) {
  if (!runsPerSet(pat)) return slideGRuleAlongLineWith(pat, a, b, s->rule[0]);
  // The round trip 0, 1, 2, 0 matters: each switch away from a set stores what the slide left as
  // the current rule, and the last one recombines the two changed sets. Outside this case only the
  // first scratch rule is used.
  switchPatGradingSet(0, 1, pat);
  slideGRuleAlongLineWith(pat, a, b, s->rule[0]);
  switchPatGradingSet(1, 2, pat);
  int ok = slideGRuleAlongLineWith(pat, a, b, s->rule[1]);
  switchPatGradingSet(2, 0, pat);
  return ok;
}

int forEachGRuleSet(PatRec **pat, VertexRec *a, VertexRec *b) {
  GRuleSetScratch s;
  if (!reserveGRuleSetScratch(&s)) return 0;
  int ok = forEachGRuleSetWith(pat, a, b, &s);
  releaseGRuleSetScratch(&s);
  return ok;
}

void forEachGRuleSetLine(VertexRec *a, VertexRec *b, int32_t *count, double *cosOut,
                         double *sinOut) {
  PatRec **pat = a->owner;
  if (!runsPerSet(pat)) {
    alignSizesToLine(a, b, count, cosOut, sinOut);
    return;
  }
  // Same round trip as in forEachGRuleSetWith. Both runs get the same output pointers, so what the
  // set 2 run writes there replaces the values from set 1.
  switchPatGradingSet(0, 1, pat);
  alignSizesToLine(a, b, count, cosOut, sinOut);
  switchPatGradingSet(1, 2, pat);
  alignSizesToLine(a, b, count, cosOut, sinOut);
  switchPatGradingSet(2, 0, pat);
}

int32_t setGradingMode(PatDoc **doc, int32_t mode) {
  int32_t old = (*(*doc)->state)->gradeMode;
  if (old == mode) return mode;
  // Copies are skipped because they are switched with their original, and a second switch would do
  // damage. After 1 to 2 the current rule is already set 2's; repeating it would free set 1's
  // record and store set 2's in its place.
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (!((*p)->attrs & kAttrLinkedCopy)) switchPatGradingSet(old, mode, p);
  (*(*doc)->state)->gradeMode = mode;
  return mode;
}

static void markAltGradedStale(PatDoc **doc) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if ((*p)->gradedBounds != nullptr && patHasAltSets(p)) (*p)->status |= kStatusGradedStale;
}

void setGradingModeStale(PatDoc **doc, int32_t mode) {
  if ((*(*doc)->state)->gradeMode == mode) return;
  setGradingMode(doc, mode);
  markAltGradedStale(doc);
}

int changeGradingMode(PatDoc **doc, int32_t mode) {
  if ((*(*doc)->state)->gradeMode == mode) return 0;
  bool any = false;
  for (PatRec **p = (*doc)->firstPat; p && !any; p = (*p)->next) any = patHasAltSets(p);
  // Without alternate sets the requested mode is not stored either, and the document keeps its old
  // one.
  if (!any) return 0;
  markAltGradedStale(doc);
  setGradingMode(doc, mode);
  // The hooks run after the mode is stored and the rules are switched, so they find the new state.
  gRedrawGradeModeIndicatorHook();
  gRebuildDocGradedBoundsHook(doc);
  return 1;
}

/* ---- Enabling and disabling on patterns ---- */

static int hasNoRuleFn(VertexRec *v) { return nodeHasNoGRule(v); }

/* A pattern without any rule gets a zero rule on its reference point, so that its sizes are
   held by a rule of its own. */
static void ensurePatHasGRule(PatRec **pat) {
  if (!forEachPatNode(pat, 1, hasNoRuleFn)) return;
  VertexRec *ref = (*pat)->refPoint;
  if (ref == nullptr || ref->gRule != nullptr) return;
  ref->gRule = newGRuleForPat(pat);  /* nil when short of memory: the sets stay empty */
  if (ref->gRule != nullptr) zeroGRule(ref->gRule);
}

// Any old sets go first, because initAltSetsFromCurrent overwrites set 1. A record that is also
// current survives the dropping.
static int enableNodeFn(VertexRec *v) {
  dropAltSet1(v);
  dropAltSet2(v);
  initAltSetsFromCurrent(v);
  return 1;
}

static void enableRingNodes(VertexRec *ring) {
  if (ring != nullptr) forEachRingNode(ring, 0, enableNodeFn);
}

int enablePatAltGrading(PatRec **pat) {
  // Enabling twice would lose rules: enableNodeFn frees set 2, and in mode 0 it would make the
  // combination the new set 1.
  if (patHasAltSets(pat)) return 0;
  // Must come before the walk below, so that the zero rule is moved into set 1 like the other
  // rules.
  ensurePatHasGRule(pat);
  forEachPatNode(pat, 0, enableNodeFn);
  (*pat)->status |= kStatusGradedStale;
  enableRingNodes((*pat)->cutLine);
  (*pat)->upkeep |= kUpkeepAltSets;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    (*copy)->upkeep |= kUpkeepAltSets;
    (*copy)->status |= kStatusGradedStale;
    enableRingNodes((*copy)->cutLine);
  }
  return 1;
}

static int dropSetsFn(VertexRec *v) {
  dropAltSet1(v);
  dropAltSet2(v);
  return 1;
}

int disablePatAltGrading(PatRec **pat) {
  if (!patHasAltSets(pat)) return 0;
  if (gKeepSet1OnDisable) {
    // Set 1's record has to be current before the sets are dropped; dropAltSet1 then finds it
    // shared and leaves it alive. Without this step the record current at the time remains.
    makePatAndCopiesSetCurrent(kGRuleSet1, pat);
    (*pat)->status |= kStatusGradedStale;
  }
  forEachPatNode(pat, 0, dropSetsFn);
  if ((*pat)->cutLine != nullptr) forEachRingNode((*pat)->cutLine, 0, dropSetsFn);
  (*pat)->upkeep &= (uint8_t)~kUpkeepAltSets;
  return 1;
}

int altGradingCommand(int enable) {
  PatDoc **doc = gCurPatDoc;
  if (!enable) {
    if (!gAskAltGradingDisableHook()) return 0;
    // Returns the whole document to mode 0, unselected patterns included, before any set is
    // dropped. The current rules are then the combinations, and these are what a pattern keeps
    // unless gKeepSet1OnDisable is set.
    setGradingModeStale(doc, 0);
  }
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    if (((*p)->attrs & kAttrLinkedCopy) || !isPatVisible(p) || !isPatSelected(p, 1)) continue;
    if (enable) enablePatAltGrading(p);
    else disablePatAltGrading(p);
  }
  return 1;
}
