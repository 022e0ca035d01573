/*
 * gerberalter.cpp: Gerber alterations into the second alternate grade-rule set (see
 * gerberalter.h).
 */
#include "design/exchange/gerberalter.h"

#include <stdio.h>
#include <string.h>

#include "design/exchange/gerberimport.h"
#include "design/garments/garmentinfo.h"
#include "patmodel/altsets.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/importnums.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "patmodel/sizename.h"
#include "geometry/vertex.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "storage/commands/garmentcmds.h"

// Matched against size names that have already lost their blanks, and looked up afresh for each
// code in buildAlterSizeList.
char gAlterSizeSeparator[16] = "";

const char kAlterDifferentCounts[] =
    "All size combinations must have same number of alteration rules";
const char kAlterDifferentNames[] = "All size combinations must have same alteration rule names";
const char kAlterNotBoth[] = "WARNING: Can only handle correctly alteration rules of type BOTH";
const char kAlterNotXY[] =
    "pWARNING: Can only handle correctly alteration rules of XY MOVEMENT.  Rule is skipped.";
const char kAlterTooMany[] = "Max num of rules exceeded.";
const char kAlterNoRules[] = "No alterations rules found.";
const char kAlterAllZero[] = "All alterations are zero.";
const char kAlterNoneApply[] = "There are no alteration rules that apply to these patterns.";
const char kAlterTooManySizes[] =
    "The size codes give more than 80 sizes for the base size. Nothing was altered.";

namespace {

// A code value of 3937 gives weight 1 and 7874 gives 2; the division is whole, so 3936 gives 0.
enum { kAlterBoth = 2, kAlterXYMove = 4, kAlterWeightUnit = 3937 };
// Divides the product of a move and its weight: dx 500 at weight 200 is 100000, a delta of 1.0.
constexpr double kAlterScale = 100000.0;
// Compared with a squared length, so it stands for a move of 0.01.
constexpr double kAlterZeroSq = 0.0001;

/* src without its blanks into out (size bytes). */
void noBlanks(const char *src, char *out, size_t size) {
  size_t n = 0;
  // One byte is kept back for the terminator, so a longer name is cut at size - 1 characters after
  // its blanks are dropped.
  for (; *src && n + 1 < size; src++)
    if (*src != ' ') out[n++] = *src;
  out[n] = 0;
}

/* The node visitors' rule and its range. */
GRuleRec **gInstall = nullptr;
// The range starts out empty (first above last), so no node matches until one of the loops over
// the rules sets it. The visitors take only the node, which is why rule and range travel through
// these variables.
int32_t gFirst = 0, gLast = -1;

bool inRange(const VertexRec *v) {
  const int32_t n = vertexPointNumber(v);
  return n >= gFirst && n <= gLast;
}
// Returning 0 ends the walk at the first node in range, and anyRuleApplies reads the walk's zero
// result as a hit.
int stopInRange(VertexRec *v) { return inRange(v) ? 0 : 1; }
// Returns 1 for nodes inside and outside the range alike, so the walk goes on to the last node.
int installInRange(VertexRec *v) {
  if (!inRange(v)) return 1;
  // A node that already has a rule is filled in place, and one without gets its own duplicate. No
  // node holds gInstall itself, which installRules disposes of after the walk.
  if (v->gRule) copyGRule(gInstall, v->gRule, kGRuleAxisBoth);
  else v->gRule = dupGRule(gInstall, nullptr, kGRuleAxisBoth);
  return 1;
}

// Linked copies are left out both when looking for a match and when installing, so the two walks
// cover the same patterns.
bool isOriginal(PatRec **p) { return ((*p)->attrs & kAttrLinkedCopy) == 0; }

/* Some node of the current document lies in some rule's range. */
bool anyRuleApplies(const AlterRules *rules) {
  // Also covers the missing document: applyAlterations refuses on false, so its later uses of
  // gCurPatDoc are reached only with one open.
  if (!gCurPatDoc) return false;
  for (int32_t r = 0; r < rules->count; r++) {
    // The range variables are only borrowed here; installRules sets them again for each rule.
    gFirst = rules->entries[r].first;
    gLast = rules->entries[r].last;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (isOriginal(p) && !forEachPatNode(p, 1, stopInRange)) return true;
  }
  return false;
}

// Compares squares to spare the root. A delta of (0.03, 0.04) gives 0.0025 and counts as a move;
// (0.005, 0.005) gives 0.00005 and does not. One size of one rule is enough.
bool anyDeltaNonZero(const AlterRules *rules) {
  for (int32_t r = 0; r < rules->count; r++) {
    GRuleRec *g = *rules->entries[r].rule;
    for (int32_t s = 0; s < g->sizeCount; s++)
      if (g->deltas[s].x * g->deltas[s].x + g->deltas[s].y * g->deltas[s].y >= kAlterZeroSq)
        return true;
  }
  return false;
}

/* The program-wide list of the second set, saved while the alteration's is installed. */
struct SavedSet2 {
  int32_t count, base;
  // The pointers themselves are moved here and back, not duplicated, so installSet2 and
  // restoreSet2 must be called as a pair.
  char *names[kMaxSizes];
  uint8_t flags[kMaxSizes];
};

// Makes all the new names before touching a global. When memory runs out, the names made so far
// are released and the program-wide set is as it was, so a 0 result needs no restoreSet2. The list
// must not exceed kMaxSizes, which buildAlterSizeList sees to.
int installSet2(const SizeListRec *list, SavedSet2 *saved) {
  // Slots past the list's count stay null, and the whole array is copied into the globals.
  char *names[kMaxSizes] = {};
  for (int32_t i = 0; i < list->count; i++) {
    if (!(names[i] = dupSizeName(list->names[i] ? list->names[i] : "", nullptr))) {
      for (int32_t j = 0; j < i; j++) DisposePtr(names[j]);
      return 0;
    }
  }
  saved->count = gDefSizeCount2;
  saved->base = gDefBaseSize2;
  memcpy(saved->names, gDefSizeNames2, sizeof saved->names);
  memcpy(saved->flags, gDefSizeFlags2, sizeof saved->flags);
  memset(gDefSizeNames2, 0, sizeof gDefSizeNames2);
  memcpy(gDefSizeNames2, names, sizeof names);
  gDefSizeCount2 = list->count;
  gDefBaseSize2 = list->baseSize;
  // Every slot gets its flag, including those past the list's count; the old flags come back from
  // saved.
  for (int32_t i = 0; i < kMaxSizes; i++) gDefSizeFlags2[i] = 1;
  return 1;
}

void restoreSet2(const SavedSet2 *saved) {
  // These are the duplicates made by installSet2. They must go before the saved pointers are
  // copied back, or the old names would be the ones released.
  for (int32_t i = 0; i < kMaxSizes; i++) DisposePtr(gDefSizeNames2[i]);
  memcpy(gDefSizeNames2, saved->names, sizeof saved->names);
  memcpy(gDefSizeFlags2, saved->flags, sizeof saved->flags);
  gDefSizeCount2 = saved->count;
  gDefBaseSize2 = saved->base;
}

// Needs grading mode 2 already set, since the visitor writes whatever rule the node currently
// shows. Rules go in by entry order, so a node lying in two ranges is visited by the later rule
// last.
void installRules(const AlterRules *rules) {
  for (int32_t r = 0; r < rules->count; r++) {
    GRuleRec **copy = dupGRule(rules->entries[r].rule, nullptr, kGRuleAxisBoth);
    if (!copy) continue;
    gInstall = copy;
    gFirst = rules->entries[r].first;
    gLast = rules->entries[r].last;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (isOriginal(p)) forEachPatNode(p, 0, installInRange);
    disposeGRule(copy);
  }
  // The last template has been disposed of by now, so the pointer must not outlive the loop.
  gInstall = nullptr;
}

}  // namespace

int buildAlterSizeList(const GerberSizeCodeRec *codes, const char *baseName, SizeListRec **out,
                       AlterWeights *weights) {
  *out = nullptr;
  // Cleared before the first exit, so a failed call leaves the weights empty and the list nil.
  memset(weights, 0, sizeof *weights);
  if (!codes) return 0;
  char base[64];
  noBlanks(baseName ? baseName : "", base, sizeof base);
  /* The matching codes first: their number fixes the list and the weight table. */
  int32_t chosen = 0, m = 0;
  // This pass only counts and compares. With base M, the codes M/S, M/M and M/L are chosen and S/M
  // is not, giving three sizes.
  for (int32_t i = 0; i < codes->count; i++) {
    const GerberSizeCode &c = codes->entries[i];
    char first[16];
    noBlanks(c.size1, first, sizeof first);
    if (c.ruleCount < 1 || strcmp(first, base) != 0) continue;
    // The first matching code fixes the number of rules that the others must have.
    if (chosen == 0) m = c.ruleCount;
    else if (c.ruleCount != m) {
      internalMessageC(kAlterDifferentCounts);
      return 0;
    }
    chosen++;
  }
  if (chosen == 0 || m == 0) return 0;
  // Refused before anything is allocated; the arrays of kMaxSizes names in installSet2 rely on
  // this bound.
  if (chosen > kMaxSizes) {
    internalMessageC(kAlterTooManySizes);
    return 0;
  }
  SizeListRec *list = newSizeList();
  weights->names = (char(*)[11])NewPtrClear((Size)(sizeof(char[11]) * (size_t)m));
  weights->weights = (int32_t *)NewPtrClear((Size)(sizeof(int32_t) * (size_t)m * (size_t)chosen));
  weights->rows = m;
  weights->sizes = chosen;
  if (!list || !weights->names || !weights->weights) {
    disposeSizeList(list);
    disposeAlterWeights(weights);
    return 0;
  }
  int32_t k = 0;
  for (int32_t i = 0; i < codes->count; i++) {
    const GerberSizeCode &c = codes->entries[i];
    char first[16];
    noBlanks(c.size1, first, sizeof first);
    // Must stay the same test as in the counting pass: k then stops at chosen, and the writes
    // below stay inside the weight table.
    if (c.ruleCount < 1 || strcmp(first, base) != 0) continue;
    char name[16];
    noBlanks(c.size2, name, sizeof name);
    const char *shown = name;
    if (gAlterSizeSeparator[0]) {
      // Keeps what follows the first separator: with ":" the name "28:M" becomes "M". A name
      // without the separator is kept whole.
      if (const char *at = strstr(name, gAlterSizeSeparator)) shown = at + strlen(gAlterSizeSeparator);
    }
    list->names[k] = dupSizeName(shown, nullptr);
    list->sizeFlags[k] = 1;
    list->count = k + 1;
    if (!list->names[k]) {
      disposeSizeList(list);
      disposeAlterWeights(weights);
      return 0;
    }
    for (int32_t r = 0; r < m; r++) {
      // Same width as a row of weights->names, so the copy below fits exactly; names are cut at 10
      // characters.
      char rule[11];
      noBlanks(c.rules[r].name, rule, sizeof rule);
      if (k == 0) {
        memcpy(weights->names[r], rule, sizeof rule);
      } else if (strcmp(weights->names[r], rule) != 0) {
        internalMessageC(kAlterDifferentNames);
        disposeSizeList(list);
        disposeAlterWeights(weights);
        return 0;
      }
      const int32_t value = c.rules[r].value;
      // Row r, column k: with three sizes, rule 2 of size 1 lands at 2 * 3 + 1 = 7. A value of
      // -5000 becomes -1.
      weights->weights[(size_t)r * (size_t)chosen + (size_t)k] = value / kAlterWeightUnit;
      // Tests the raw value, not the weight: a value of 100 also has weight 0 but does not mark
      // the base size. If several sizes have a zero value, the last one stands.
      if (value == 0) list->baseSize = k;
    }
    k++;
  }
  *out = list;
  return 1;
}

void disposeAlterWeights(AlterWeights *weights) {
  if (!weights) return;
  DisposePtr((Ptr)weights->names);
  DisposePtr((Ptr)weights->weights);
  // Leaves null pointers and zero counts behind, so the record no longer refers to the released
  // blocks.
  memset(weights, 0, sizeof *weights);
}

// Turns each x-y point into one entry, with a delta per size taken from the weight row of the
// rule's name. Points keep the alteration's order. On failure the rules built so far are released
// and nil is returned.
AlterRules *buildAlterRules(const GerberAlterRec *alter, const AlterWeights *weights,
                            const SizeListRec *list) {
  AlterRules *rules = (AlterRules *)NewPtrClear((Size)sizeof(AlterRules));
  if (!rules) return nullptr;
  for (int32_t e = 0; e < alter->count; e++) {
    const GerberAlterRule &entry = alter->rules[e];
    // Only a warning: the rule is still converted like the others.
    if (entry.type != kAlterBoth) internalMessageC(kAlterNotBoth);
    char name[16];
    noBlanks(entry.name, name, sizeof name);
    int32_t row = -1;
    for (int32_t r = 0; r < weights->rows && row < 0; r++)
      if (strcmp(weights->names[r], name) == 0) row = r;
    // One name without a weight row gives up the whole alteration, not just this rule.
    if (row < 0) {
      disposeAlterRules(rules);
      return nullptr;
    }
    for (int32_t i = 0; i < entry.pointCount; i++) {
      const GerberAlterPoint &pt = entry.points[i];
      if (pt.type != kAlterXYMove) {
        internalMessageC(kAlterNotXY);
        // Drops this point only; the rule's other points are still converted.
        continue;
      }
      // The limit counts points over the whole alteration, because each becomes an entry of its
      // own.
      if (rules->count >= kAlterMaxRules) {
        internalMessageC(kAlterTooMany);
        disposeAlterRules(rules);
        return nullptr;
      }
      GRuleRec **g = newGRule(list->baseSize, list->count);
      if (!g) {
        disposeAlterRules(rules);
        return nullptr;
      }
      for (int32_t s = 0; s < list->count; s++) {
        const int32_t w = weights->weights[(size_t)row * (size_t)weights->sizes + (size_t)s];
        /* The products wrap as 32-bit integers do. */
        const int32_t px = (int32_t)((int64_t)pt.dx * w);
        // Multiplied in 64 bits and then cut to the low 32: 40000 * 100000 is 4000000000, which
        // becomes -294967296.
        const int32_t py = (int32_t)((int64_t)pt.dy * w);
        (*g)->deltas[s].x = px / kAlterScale;
        (*g)->deltas[s].y = py / kAlterScale;
        (*g)->sizeNames[s] = dupSizeName(list->names[s] ? list->names[s] : "", nullptr);
      }
      // The count rises only once the grade rule is filled, so disposeAlterRules never meets a
      // half-made entry.
      AlterRuleEntry &out = rules->entries[rules->count++];
      out.first = pt.firstPoint;
      out.last = pt.lastPoint;
      out.rule = g;
    }
  }
  return rules;
}

// Releases the template rules only; nodes hold their own copies by the time this runs.
void disposeAlterRules(AlterRules *rules) {
  if (!rules) return;
  for (int32_t i = 0; i < rules->count; i++) disposeGRule(rules->entries[i].rule);
  DisposePtr((Ptr)rules);
}

// Builds the size list, then the rules, then tests them, and only after that changes patterns.
// Failures up to installSet2 release what was built and return 0 with the document as it was.
int applyAlterations(const GerberAlterRec *alter) {
  SizeListRec *list = nullptr;
  AlterWeights weights;
  // An unset or out-of-range base size becomes the empty name, which then matches only codes whose
  // first size is blank.
  const char *baseName = gBaseSize >= 0 && gBaseSize < kMaxSizes && gSizeNames[gBaseSize]
                             ? gSizeNames[gBaseSize]
                             : "";
  if (!buildAlterSizeList(gGerberImport.sizeCodes, baseName, &list, &weights)) return 0;
  AlterRules *rules = buildAlterRules(alter, &weights, list);
  // The weights are already worked into the deltas, so they can go whether or not the rules were
  // built.
  disposeAlterWeights(&weights);
  if (!rules) {
    disposeSizeList(list);
    return 0;
  }
  // The first reason that holds is the one reported, and the later tests are not run. The walk
  // over all nodes comes last.
  const char *refused = rules->count == 0        ? kAlterNoRules
                        : !anyDeltaNonZero(rules) ? kAlterAllZero
                        : !anyRuleApplies(rules)  ? kAlterNoneApply
                                                  : nullptr;
  SavedSet2 saved;
  // installSet2 is not called when there is a refusal, so there is nothing to restore on this
  // path. Running out of memory in it ends here too, without a message.
  if (refused || !installSet2(list, &saved)) {
    if (refused) internalMessageC(refused);
    disposeAlterRules(rules);
    disposeSizeList(list);
    return 0;
  }
  // From here on the document changes, with the alteration's size list standing in as the
  // program-wide second set.
  if (gCurGarment) enableGarmentAltGrading(gCurGarment);
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isOriginal(p)) enablePatAltGrading(p);
  // Must come before installRules, so that the rules reach the second set and not the first.
  setGradingMode(gCurPatDoc, 2);
  installRules(rules);
  setGradingModeStale(gCurPatDoc, 0);
  // The program-wide list returns to its old state only after the nodes have their rules.
  restoreSet2(&saved);
  disposeAlterRules(rules);
  disposeSizeList(list);
  /* A garment that was never saved has no file to write yet. */
  if (gCurGarment && (*gCurGarment)->fileInfo.name[0]) {
    saveGarmentFile();
    saveArticlePats(gCurGarment);
  }
  return 1;
}

// Reads into a new record and hands it to the import only when the reading succeeded. The held
// pointer is simply replaced, so an earlier record must be released first, as
// importGerberAlteration does.
int importGerberSizeCodes(long start, const char *name, const uint8_t *buf, long end) {
  (void)name;
  GerberSizeCodeRec *rec = (GerberSizeCodeRec *)NewPtrClear((Size)sizeof(GerberSizeCodeRec));
  if (!rec) return 0;
  if (!readSizeCodeRec(start, buf, end, rec)) {
    DisposePtr((Ptr)rec);
    return 0;
  }
  gGerberImport.sizeCodes = rec;
  return 1;
}

static void freeSizeCodes(void) {
  if (!gGerberImport.sizeCodes) return;
  // Releases what the record holds; the record itself is a separate block and follows. The pointer
  // is then cleared, because nil means that no size codes are held.
  disposeSizeCodeRec(gGerberImport.sizeCodes);
  DisposePtr((Ptr)gGerberImport.sizeCodes);
  gGerberImport.sizeCodes = nullptr;
}

// Reads the alteration, then has the user's size-code step fill gGerberImport.sizeCodes, and
// applies one to the other. The size codes are released on the way out, whatever the result.
int importGerberAlteration(long start, const char *name, const uint8_t *buf, long end) {
  (void)name;
  GerberAlterRec alter;
  if (!readAlterRec(start, buf, end, &alter)) return 0;
  // Codes left from an earlier import must go first; otherwise a cancelled size-code step would
  // look like a successful one.
  freeSizeCodes();
  showGerberWarnings();
  importGerberCmd(kGerberSizeCode);
  int result = 0;
  // The outcome of the size-code step is read from the held record, since nothing is returned
  // here. Nil or empty codes, an empty alteration or no open document all give 0.
  if (gGerberImport.sizeCodes && gGerberImport.sizeCodes->count > 0 && alter.count > 0 &&
      gCurPatDoc)
    result = applyAlterations(&alter);
  freeSizeCodes();
  disposeAlterRec(&alter);
  return result;
}
