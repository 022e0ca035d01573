/*
 * sizeedits.cpp: size edits of grade rules and of a pattern family's rules (see sizeedits.h).
 */
#include "patmodel/sizeedits.h"

#include <math.h>
#include <string.h>

#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/gradetosize.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/proprules.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"

namespace {

constexpr double kCancelTol = 0.0001;

bool isRelativeKind(int32_t kind) { return kind == kGRuleRelBefore || kind == kGRuleRelAfter; }

/* The anchors of a rule: the base and every explicit size; first and last of them. */
void anchorRange(const GRuleRec *r, int32_t *first, int32_t *last) {
  *first = *last = r->baseSize;
  for (int32_t i = 0; i < r->sizeCount; i++) {
    if (!r->isExplicit[i] && i != r->baseSize) continue;
    if (i < *first) *first = i;
    if (i > *last) *last = i;
  }
}

/* The distinct rule records of a node: its three position rules and three direction rules
   (alternates may share a record). */
int nodeRules(VertexRec *v, GRuleRec **out[6]) {
  GRuleRec **all[6] = {v->gRule,    v->gRuleAlt1,    v->gRuleAlt2,
                       v->dirGRule, v->dirGRuleAlt1, v->dirGRuleAlt2};
  int n = 0;
  for (GRuleRec **r : all) {
    if (r == nullptr) continue;
    bool seen = false;
    for (int k = 0; k < n; k++) seen = seen || out[k] == r;
    if (!seen) out[n++] = r;
  }
  return n;
}

/* Calls visit on every rule-carrying node of one pattern (not its copies): outline vertices,
   inner points and the vertices of a cut line that does not follow the outline. */
template <typename Visit>
void forEachRuleNode(PatRec **pat, Visit visit) {
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat)) visit(v);
  for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat)) visit(p);
  if (((*pat)->seamMode & kSeamFollows) == 0) {
    VertexRec *start = (*pat)->cutLine;
    for (VertexRec *v = start; v != nullptr;) {
      visit(v);
      if ((v = v->next) == start) break;
    }
  }
}

/* Calls fn on every distinct rule of every rule-carrying node of one pattern (not its
   copies); 1 when any call returned 1. */
template <typename Fn>
int forEachRuleOfPat(PatRec **pat, Fn fn) {
  int changed = 0;
  forEachRuleNode(pat, [&](VertexRec *v) {
    GRuleRec **rules[6];
    int n = nodeRules(v, rules);
    for (int k = 0; k < n; k++) changed |= fn(rules[k]);
  });
  return changed;
}

/* fn on the pattern and then on each linked copy; 1 when any changed. */
template <typename Fn>
int forPatFamily(PatRec **pat, Fn fn) {
  if (pat == nullptr) return 0;
  int changed = fn(pat);
  for (AttachLinkRec *l = (*pat)->copyLinks; l != nullptr; l = l->next)
    changed |= fn((PatRec **)l->object);
  return changed;
}

/* Marks size i of the working flags explicit, when it exists. */
void mark(uint8_t *ex, int32_t i, int32_t count) {
  if (i >= 0 && i < count) ex[i] = 1;
}

/* Installs new per-size arrays in the rule and fills the interpolated sizes. */
void installSizes(GRuleRec *r, int32_t count, int32_t base, char **names, const DPoint *deltas,
                  const double *dists, const uint8_t *ex) {
  for (int32_t i = 0; i < kMaxSizes; i++) {
    r->sizeNames[i] = i < count ? names[i] : nullptr;
    r->deltas[i] = i < count ? deltas[i] : DPoint{0, 0};
    r->dists[i] = i < count ? dists[i] : 0.0;
    r->isExplicit[i] = i < count ? ex[i] : 0;
  }
  r->sizeCount = count;
  r->baseSize = base;
  r->deltas[base] = DPoint{0, 0};
}

}  // namespace

/* ---- One rule ---- */

int setGRuleBase(GRuleRec **rule, int32_t newBase) {
  if (rule == nullptr) return 0;
  GRuleRec *r = *rule;
  int32_t b = r->baseSize, n = r->sizeCount;
  if (newBase == b || newBase < 0 || newBase >= n) return 0;
  bool keepOld;
  if (b == 0 || b == n - 1) {
    keepOld = true;
  } else if (fabs(r->deltas[b - 1].x + r->deltas[b + 1].x) >= kCancelTol ||
             fabs(r->deltas[b - 1].y + r->deltas[b + 1].y) >= kCancelTol) {
    keepOld = true;
  } else {
    /* The old base lies on the line through its neighbours: interpolation gives it back as
       long as some size besides the new base stays explicit. */
    keepOld = false;
    if (r->isExplicit[newBase]) {
      keepOld = true;
      for (int32_t i = 0; i < n; i++)
        if (i != newBase && i != b && r->isExplicit[i]) keepOld = false;
    }
  }
  r->isExplicit[b] = keepOld ? 1 : 0;
  if (!isRelativeKind(r->kind)) {
    DPoint d = r->deltas[newBase];
    for (int32_t i = 0; i < n; i++) {
      r->deltas[i].x -= d.x;
      r->deltas[i].y -= d.y;
    }
  }
  r->deltas[newBase] = DPoint{0, 0};
  r->baseSize = newBase;
  r->isExplicit[newBase] = 0;
  return 1;
}

int setGRuleNames(GRuleRec **rule, char *const *names) {
  if (rule == nullptr || names == nullptr) return 0;
  GRuleRec *r = *rule;
  for (int32_t i = 0; i < r->sizeCount; i++) {
    char *copy = dupSizeName(names[i], nullptr);
    if (copy == nullptr) continue;  /* the old name stays; gMemFailed is set */
    disposeSizeName(&(*rule)->sizeNames[i]);
    (*rule)->sizeNames[i] = copy;
  }
  return 1;
}

int insertGRuleSizes(GRuleRec **rule, int32_t newCount, const uint8_t *map) {
  if (rule == nullptr || map == nullptr) return 0;
  GRuleRec *r = *rule;
  int32_t oldCount = r->sizeCount, b = r->baseSize;
  if (newCount <= oldCount || newCount > kMaxSizes) return 0;
  int32_t inserted = 0;
  for (int32_t j = 0; j < newCount; j++) inserted += map[j] ? 1 : 0;
  if (inserted != newCount - oldCount) return 0;
  int32_t firstAnchor, lastAnchor;
  anchorRange(r, &firstAnchor, &lastAnchor);

  /* The old sizes that must hold their values: marked on the old indexes first. */
  uint8_t oex[kMaxSizes];
  memcpy(oex, r->isExplicit, sizeof oex);
  int32_t newBase = b;
  for (int32_t j = 0, i = 0; j < newCount; j++) {
    if (!map[j]) {
      i++;
      continue;
    }
    if (j > 0 && !map[j - 1]) {  /* follows old size i - 1 */
      int32_t prev = i - 1;
      mark(oex, prev != b ? prev : prev - 1, oldCount);
      if (prev <= firstAnchor) mark(oex, prev - 1, oldCount);
    }
    if (i < oldCount && j + 1 < newCount && !map[j + 1]) {  /* old size i follows */
      mark(oex, i != b ? i : i + 1, oldCount);
      if (lastAnchor <= i + 1) mark(oex, i + 1, oldCount);
    }
    if (i <= b) newBase++;
  }

  char *names[kMaxSizes];
  DPoint deltas[kMaxSizes];
  double dists[kMaxSizes];
  uint8_t ex[kMaxSizes];
  for (int32_t j = 0, i = 0; j < newCount; j++) {
    if (map[j]) {
      names[j] = nullptr;
      deltas[j] = DPoint{0, 0};
      dists[j] = 0.0;
      ex[j] = 0;
      continue;
    }
    names[j] = r->sizeNames[i];
    deltas[j] = r->deltas[i];
    dists[j] = r->dists[i];
    ex[j] = i == b ? 0 : oex[i];
    i++;
  }
  installSizes(r, newCount, newBase, names, deltas, dists, ex);
  interpolateGRule(rule);
  return 1;
}

int deleteGRuleSizes(GRuleRec **rule, int32_t newCount, const uint8_t *map) {
  if (rule == nullptr || map == nullptr) return 0;
  int32_t oldCount = (*rule)->sizeCount;
  if (newCount <= 0 || newCount >= oldCount) return 0;
  int32_t kept = 0, firstKept = -1;
  for (int32_t i = 0; i < oldCount; i++)
    if (!map[i]) {
      if (firstKept < 0) firstKept = i;
      kept++;
    }
  if (kept != newCount) return 0;
  if (map[(*rule)->baseSize]) setGRuleBase(rule, firstKept);

  GRuleRec *r = *rule;
  int32_t b = r->baseSize;
  int32_t firstAnchor, lastAnchor;
  anchorRange(r, &firstAnchor, &lastAnchor);
  uint8_t oex[kMaxSizes];
  memcpy(oex, r->isExplicit, sizeof oex);
  /* The kept size before index i (or after it), -1 when none. */
  auto keptBefore = [&](int32_t i) {
    for (int32_t p = i - 1; p >= 0; p--)
      if (!map[p]) return p;
    return (int32_t)-1;
  };
  auto keptAfter = [&](int32_t i) {
    for (int32_t p = i + 1; p < oldCount; p++)
      if (!map[p]) return p;
    return (int32_t)-1;
  };
  int32_t newBase = b;
  for (int32_t i = 0; i < oldCount; i++) {
    if (!map[i]) continue;
    if (i > 0 && !map[i - 1]) {
      int32_t prev = i - 1;
      int32_t before = keptBefore(prev);
      if (prev != b) oex[prev] = 1;
      else if (before >= 0) oex[before] = 1;
      if (prev <= firstAnchor && before >= 0) oex[before] = 1;
    }
    if (i < oldCount - 1 && !map[i + 1]) {
      int32_t next = i + 1;
      int32_t after = keptAfter(next);
      if (next != b) oex[next] = 1;
      else if (after >= 0) oex[after] = 1;
      if (lastAnchor <= next && after >= 0) oex[after] = 1;
    }
    if (i < b) newBase--;
  }

  char *names[kMaxSizes];
  DPoint deltas[kMaxSizes];
  double dists[kMaxSizes];
  uint8_t ex[kMaxSizes];
  int32_t k = 0;
  for (int32_t i = 0; i < oldCount; i++) {
    if (map[i]) {
      disposeSizeName(&r->sizeNames[i]);
      continue;
    }
    names[k] = r->sizeNames[i];
    deltas[k] = r->deltas[i];
    dists[k] = r->dists[i];
    ex[k] = i == b ? 0 : oex[i];
    k++;
  }
  installSizes(r, newCount, newBase, names, deltas, dists, ex);
  interpolateGRule(rule);
  return 1;
}

int changeGRuleSizeCount(GRuleRec **rule, int32_t newCount, const uint8_t *map) {
  if (rule == nullptr || newCount == (*rule)->sizeCount) return 0;
  if (newCount > (*rule)->sizeCount) return insertGRuleSizes(rule, newCount, map);
  return deleteGRuleSizes(rule, newCount, map);
}

/* ---- A pattern family ---- */

namespace {

bool hasAltSets(PatRec **p) { return ((*p)->upkeep & kUpkeepAltSets) != 0; }

/* fn on the current rules (position and direction rules of every node): with alternate sets
   they are the only ones sized by the size list being edited, the set shown or, in the
   combined mode, the combination; each set keeps a size list of its own. */
template <typename Fn>
int forEachShownRuleOfPat(PatRec **pat, Fn fn) {
  int changed = 0;
  forEachRuleNode(pat, [&](VertexRec *v) {
    if (v->gRule != nullptr) changed |= fn(v->gRule);
    if (v->dirGRule != nullptr && v->dirGRule != v->gRule) changed |= fn(v->dirGRule);
  });
  return changed;
}

/* fn on the rules a size-list edit of p reaches: every rule, or with alternate sets the current
   ones. */
template <typename Fn>
int forEachSizedRuleOfPat(PatRec **p, Fn fn) {
  return hasAltSets(p) ? forEachShownRuleOfPat(p, fn) : forEachRuleOfPat(p, fn);
}

}  // namespace

int setPatBaseSize(PatRec **pat, int32_t base) {
  return forPatFamily(pat, [base](PatRec **p) {
    resolveRelativeBaseDistances(p);
    int changed = forEachSizedRuleOfPat(p, [base](GRuleRec **r) { return setGRuleBase(r, base); });
    if (changed) (*p)->status |= kStatusGradedStale;
    return changed;
  });
}

int setPatSizeNames(PatRec **pat, char *const *names) {
  return forPatFamily(pat, [names](PatRec **p) {
    int changed =
        forEachSizedRuleOfPat(p, [names](GRuleRec **r) { return setGRuleNames(r, names); });
    if (changed) (*p)->status |= kStatusGradedStale;
    return changed;
  });
}

namespace {

int32_t docGradeMode(void) {
  return gCurPatDoc != nullptr && (*gCurPatDoc)->state != nullptr ? (*(*gCurPatDoc)->state)->gradeMode : 0;
}

/* The pattern's own in-use bytes over one size list, after the sizes of map were inserted
   (new count larger) or deleted: a new size is in use, the others keep their bytes. */
void editFlatFlags(SizeListRec *list, int32_t oldCount, int32_t newCount, const uint8_t *map) {
  uint8_t flags[kMaxSizes] = {};
  if (newCount > oldCount) {
    for (int32_t j = 0, i = 0; j < kMaxSizes; j++)
      flags[j] = (j < newCount && map[j]) ? 0 : (i < kMaxSizes ? list->sizeFlags[i++] : 0);
  } else {
    int32_t k = 0;
    for (int32_t i = 0; i < kMaxSizes; i++)
      if (i >= oldCount || !map[i]) flags[k++] = list->sizeFlags[i];
  }
  memcpy(list->sizeFlags, flags, sizeof flags);
}

/* The same over the combined list of a pattern with alternate sets whose set `shown` (1 or 2)
   changed from oldCount to newCount sizes: the combined size (i1, i2) sits at i1 * count2 +
   i2. Every combination with an inserted size of the shown set is new and in use when the
   other set's size is; the combinations of a deleted size go. */
void editCombinedFlags(SizeListRec *list, int32_t shown, int32_t oldCount, int32_t newCount,
                       const uint8_t *map, int32_t otherCount, const uint8_t *otherInUse) {
  uint8_t flags[kMaxSizes];
  memset(flags, 1, sizeof flags);
  const bool inserting = newCount > oldCount;
  const int32_t n1New = shown == 1 ? newCount : otherCount, n2New = shown == 1 ? otherCount : newCount;
  const int32_t n2Old = shown == 1 ? otherCount : oldCount;
  /* For every size of the new shown list, its old index (-1 for an inserted one); after a
     deletion the kept old sizes in order. */
  int32_t oldOf[kMaxSizes];
  for (int32_t j = 0, i = 0; j < newCount && j < kMaxSizes; j++) {
    if (inserting) {
      oldOf[j] = map[j] ? -1 : i++;
    } else {
      while (i < oldCount && map[i]) i++;
      oldOf[j] = i++;
    }
  }
  for (int32_t i1 = 0; i1 < n1New; i1++)
    for (int32_t i2 = 0; i2 < n2New; i2++) {
      const int32_t k = i1 * n2New + i2;
      if (k >= kMaxSizes) continue;
      const int32_t s = shown == 1 ? i1 : i2, o = shown == 1 ? i2 : i1;
      const int32_t was = oldOf[s];
      if (was < 0) {
        flags[k] = otherInUse == nullptr || otherInUse[o] ? 0 : 1;
        continue;
      }
      const int32_t old = shown == 1 ? was * n2Old + i2 : i1 * n2Old + was;
      flags[k] = old < kMaxSizes ? list->sizeFlags[old] : 0;
    }
  memcpy(list->sizeFlags, flags, sizeof flags);
}

/* Which sizes of the set not shown are in use, read from the pattern's combined bytes: a size
   is in use when any combination with it is. */
void otherSetInUse(const SizeListRec *list, int32_t shown, int32_t shownCount, int32_t otherCount,
                   uint8_t *inUse) {
  memset(inUse, 0, kMaxSizes);
  const int32_t n2 = shown == 1 ? otherCount : shownCount;
  for (int32_t o = 0; o < otherCount && o < kMaxSizes; o++)
    for (int32_t s = 0; s < shownCount && !inUse[o]; s++) {
      const int32_t k = shown == 1 ? s * n2 + o : o * n2 + s;
      if (k < kMaxSizes && list->sizeFlags[k] == 0) inUse[o] = 1;
    }
}

}  // namespace

int changePatSizeCount(PatRec **pat, int32_t newCount, const uint8_t *map) {
  const int32_t mode = docGradeMode();
  return forPatFamily(pat, [newCount, map, mode](PatRec **p) {
    const bool alt = ((*p)->upkeep & kUpkeepAltSets) && (mode == 1 || mode == 2);
    SizeListRec *list = (*p)->sizeList;
    GRuleRec **any = findFirstGRuleInPat(p, kGRuleSetCurrent);
    const int32_t oldCount = any != nullptr ? (*any)->sizeCount : 0;
    if (list != nullptr && map != nullptr && any != nullptr && newCount != oldCount) {
      if (!alt) {
        editFlatFlags(list, oldCount, newCount, map);
      } else {
        const int32_t other = mode == 1 ? kGRuleSet2 : kGRuleSet1;
        int32_t otherCount = 0, otherBase = 0;
        char **otherNames = nullptr;
        getPatSizesForMode(p, &otherCount, &otherBase, &otherNames, other);
        uint8_t otherInUse[kMaxSizes];
        otherSetInUse(list, mode, oldCount, otherCount, otherInUse);
        editCombinedFlags(list, mode, oldCount, newCount, map, otherCount, otherInUse);
      }
    }
    auto edit = [newCount, map](GRuleRec **r) { return changeGRuleSizeCount(r, newCount, map); };
    int changed = forEachSizedRuleOfPat(p, edit);
    if (changed || (*p)->gradedBounds != nullptr) {
      (*p)->status |= kStatusGradedStale;
      changed = 1;
    }
    return changed;
  });
}

int patsHaveSameSizes(PatRec **a, PatRec **b) {
  int32_t countA = 0, baseA = 0, countB = 0, baseB = 0, reason = 0;
  char **namesA = nullptr, **namesB = nullptr;
  getPatSizes(a, &countA, &baseA, &namesA);
  getPatSizes(b, &countB, &baseB, &namesB);
  return sameSizeLists(countA, baseA, namesA, countB, baseB, namesB, false, &reason);
}

/* ================================ Program-wide sizes ================================ */

namespace {

/* Every position rule of every node of pat and its copies is flat (or absent). */
int patRulesFlat(PatRec **pat) { return forEachPatNode(pat, 1, vertexHasNoGrading); }

}  // namespace

int conformPatToSizes(PatRec **pat) {
  if (pat == nullptr) return 0;
  int32_t count = 0, base = 0, reason = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  if (sameSizeLists(count, base, names, gSizeCount, gBaseSize, gSizeNames, 0, &reason)) return 1;
  if (reason == kSizeListsBaseDiffers) {
    gradePatToSize(pat, gBaseSize);
    return 1;
  }
  int conforms = 1;
  auto strip = [&](VertexRec *v) {
    if (!conforms) return;
    if (!vertexHasNoGrading(v)) {
      conforms = 0;
      return;
    }
    if (dropNodeGRules(v)) (*pat)->status |= kStatusGradedStale;
  };
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat)) strip(v);
  for (VertexRec *v = (*pat)->innerPoints; v != nullptr; v = nextPatPoint(v, pat)) strip(v);
  return conforms;
}

int adoptDocSizesForGarment(int gradedOnly) {
  if (gCurPatDoc == nullptr || gCurGarment == nullptr) return 0;
  /* With no program-wide sizes a pattern without rules reports none of its own. */
  const int32_t savedCount = gSizeCount;
  gSizeCount = 0;
  PatRec **found = nullptr;
  int32_t count = 0, base = 0;
  char **names = nullptr;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr && found == nullptr; p = (*p)->next) {
    getPatSizes(p, &count, &base, &names);
    if (count > 0 && (!gradedOnly || !patRulesFlat(p))) found = p;
  }
  gSizeCount = savedCount;
  if (found == nullptr) return 0;
  return installPatSizesInGarment(count, base, names, gCurGarment, found);
}
