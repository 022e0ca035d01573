/*
 * patsizes.cpp: the size queries of a pattern and the text of its size range.
 *
 * Owns nothing. The walks over a pattern's nodes are in patwalk.h.
 */
#include "patmodel/patsizes.h"

#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/util/pstrconcat.h"

// Answers which sizes a pattern has, which one is its base, and which of them its own size list
// uses. getPatSizes chooses between the current grade rules and an alternate set by the document's
// grade mode, which counts as 0 without a document or state. Both size queries look for a rule
// through findPatGRule and fall back on shared tables when there is none. The base name and range
// text are built from what getPatSizes returns, and the names stay the property of their holder.
static int32_t curGradeMode(void) {
  if (gCurPatDoc == nullptr || (*gCurPatDoc)->state == nullptr) return 0;
  return (*(*gCurPatDoc)->state)->gradeMode;
}

/* A rule's sizes, bounded to the size limit: readers and constructors keep a rule's count within
   it, and a count beyond it never makes the callers' per-size loops run past the tables. */
static void sizesOfRule(GRuleRec **rule, int32_t *count, int32_t *base, char ***names) {
  // Only the count is bounded; the base passes through as stored, so it must be checked before it
  // serves as an index.
  int32_t n = (*rule)->sizeCount;
  *count = n < 0 ? 0 : n > kMaxSizes ? kMaxSizes : n;
  *base = (*rule)->baseSize;
  *names = (*rule)->sizeNames;
}

static void currentSizes(int32_t *count, int32_t *base, char ***names) {
  *count = gSizeCount;
  *base = gBaseSize;
  *names = gSizeNames;
}

void getPatSizes(PatRec **pat, int32_t *count, int32_t *base, char ***names) {
  // The attribute bit is tested first because parent may be stale in a pattern that is not a
  // linked copy. From here on the parent's rules and upkeep bits decide.
  if (pat != nullptr && ((*pat)->attrs & kAttrLinkedCopy) && (*pat)->parent != nullptr)
    pat = (*pat)->parent;
  int32_t mode = curGradeMode();
  if (pat != nullptr && mode != 0 && ((*pat)->upkeep & kUpkeepAltSets)) {
    getPatSizesForMode(pat, count, base, names, mode);
    return;
  }
  GRuleRec **rule = pat != nullptr ? findPatGRule(pat, kGRuleSetCurrent) : nullptr;
  if (rule != nullptr)
    sizesOfRule(rule, count, base, names);
  else
    currentSizes(count, base, names);
}

void getPatSizesForMode(PatRec **pat, int32_t *count, int32_t *base, char ***names,
                        int32_t mode) {
  GRuleRec **rule = pat != nullptr ? findPatGRule(pat, mode) : nullptr;
  if (rule != nullptr) {
    sizesOfRule(rule, count, base, names);
    return;
  }
  SizeListRec *list = nullptr;
  if (gCurGarment != nullptr)
    list = mode == kGRuleSet1 ? (*gCurGarment)->altSizes1 : (*gCurGarment)->altSizes2;
  if (list != nullptr) {
    *count = list->count;
    *base = list->baseSize;
    *names = list->names;
  } else if (mode != kGRuleSet2) {
    currentSizes(count, base, names);
  } else {
    *count = gDefSizeCount2;
    *base = gDefBaseSize2;
    *names = gDefSizeNames2;
  }
}

static GRuleRec **ruleOfSet(const VertexRec *v, int32_t set) {
  if (set == kGRuleSetCurrent) return v->gRule;
  return set == kGRuleSet1 ? v->gRuleAlt1 : v->gRuleAlt2;
}

GRuleRec **findFirstGRuleInPat(PatRec **pat, int32_t set) {
  if (pat == nullptr) return nullptr;
  GRuleRec **rule;
  // Passing pat keeps nextVertex inside this pattern; after the outline it goes on to the split
  // line, if there is one, before the inner points get their turn.
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if ((rule = ruleOfSet(v, set)) != nullptr) return rule;
  for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat))
    if ((rule = ruleOfSet(p, set)) != nullptr) return rule;
  // The cut line needs its own loop: nextVertex ends a ring at the outline's first vertex, which
  // this ring never reaches.
  VertexRec *start = (*pat)->cutLine;
  for (VertexRec *v = start; v != nullptr;) {
    if ((rule = ruleOfSet(v, set)) != nullptr) return rule;
    if ((v = v->next) == start) break;
  }
  return nullptr;
}

/* Context of the walk over the linked copies: forPatAndCopies calls back with the pattern
   only. Everything runs on the event loop's thread. */
static int32_t sCopySet;
static GRuleRec **sCopyRule;

static int findRuleInCopy(PatRec **pat) {
  // walkCopies ignores the result and cannot be stopped, so a rule already found turns the
  // remaining calls into no-ops and the first copy in list order wins.
  if (sCopyRule == nullptr) sCopyRule = findFirstGRuleInPat(pat, sCopySet);
  return 1;
}

GRuleRec **findPatGRule(PatRec **pat, int32_t set) {
  GRuleRec **rule = findFirstGRuleInPat(pat, set);
  if (rule != nullptr || pat == nullptr || (*pat)->copyLinks == nullptr) return rule;
  sCopySet = set;
  // Must be cleared before the walk, or findRuleInCopy would keep an earlier rule and search
  // nothing.
  sCopyRule = nullptr;
  forPatAndCopies(pat, findRuleInCopy, nullptr);
  rule = sCopyRule;
  sCopyRule = nullptr;
  return rule;
}

void getPatBaseSize(PatRec **pat, int32_t *base) {
  *base = gBaseSize;
  if (pat == nullptr) return;
  // Narrower than getPatSizes: the grade mode, parent, copies, inner points and cut line are not
  // consulted, so the two can report different bases.
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat)) {
    if (v->gRule != nullptr) {
      *base = (*v->gRule)->baseSize;
      return;
    }
  }
}

void getPatBaseSizeName(PatRec **pat, StringPtr name) {
  int32_t count, base;
  char **names;
  getPatSizes(pat, &count, &base, &names);
  const char *text = "";
  // With a count of 5, a base of 5 or -1 gives an empty name.
  if (base >= 0 && base < count && base < kMaxSizes && names[base] != nullptr)
    text = names[base];
  CopyCStringToPascal(text, name);
}

void countPatSizesInUse(PatRec **pat, int32_t *counters) {
  if (NEVER(pat == nullptr || (*pat)->sizeList == nullptr)) return;
  // Counts are added to what counters already holds, so totals can build up over several patterns;
  // the caller sets the starting values.
  const uint8_t *flags = (*pat)->sizeList->sizeFlags;
  for (int i = 0; i < kMaxSizes; i++)
    if (flags[i] == 0) counters[i]++;
}

static int anySizeFlagged(const uint8_t *flags) {
  for (int i = 0; i < kMaxSizes; i++)
    if (flags[i] != 0) return 1;
  return 0;
}

int32_t patSizeRangeText(PatRec **pat, StringPtr text) {
  /* A list that flags nothing uses every size; so does a pattern without a list. */
  if (NEVER(pat == nullptr || (*pat)->sizeList == nullptr)) return kMaxSizes;
  if (!anySizeFlagged((*pat)->sizeList->sizeFlags)) return kMaxSizes;
  text[0] = 0;
  int32_t count, base;
  char **names;
  getPatSizes(pat, &count, &base, &names);
  // Only counts taken from a rule are already bounded; garment and program-wide counts are not,
  // and i also indexes sizeFlags.
  if (count > kMaxSizes) count = kMaxSizes;
  int32_t used = 0;
  Str255 piece;
  static const unsigned char kBlank[] = "\x01 ";
  for (int32_t i = 0; i < count; i++) {
    if ((*pat)->sizeList->sizeFlags[i] != 0) continue;
    // The old value of used is tested, so no blank precedes the first name: S, M, L with M flagged
    // gives "S L".
    if (used++ > 0) concatPStrMax(text, kBlank, text);
    CopyCStringToPascal(names[i] != nullptr ? names[i] : "", piece);
    concatPStrMax(text, piece, text);
  }
  // Flags set only beyond count leave every real size in use, so kMaxSizes is returned although
  // text was filled; 2 flagged of 5 returns 3.
  return used == count ? kMaxSizes : used;
}
