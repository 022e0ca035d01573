/*
 * nodegrules.cpp: grade rules at the level of nodes and patterns.
 *
 * The three references of a node may share records (an alternate equal to the current rule,
 * or both alternates equal), so the operations that change rules first collect the distinct
 * records, set 1 and set 2 before the current one: scaling or reversing a shared record twice
 * would undo or double the change.
 *
 * Owns nothing; freeing a node's whole triple is the vertex's own release (geometry/vertex.h).
 */
#include "patmodel/nodegrules.h"

#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patsizes.h"
#include "patmodel/patwalk.h"
#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

static void markGradedStale(PatRec **owner) {
  if (owner != nullptr) (*owner)->status |= kStatusGradedStale;
}

/* The distinct non-nil records among the node's set-1, set-2 and current rules, in that
   order; returns how many (0 to 3). */
static int distinctRules(const VertexRec *v, GRuleRec **out[3]) {
  int n = 0;
  GRuleRec **cur = v->gRule, **alt1 = v->gRuleAlt1, **alt2 = v->gRuleAlt2;
  if (alt1 != nullptr && alt1 != cur) out[n++] = alt1;
  if (alt2 != nullptr && alt2 != cur && alt2 != alt1) out[n++] = alt2;
  if (cur != nullptr) out[n++] = cur;
  return n;
}

/* ---- Making and removing ---- */

GRuleRec **newGRuleForPat(PatRec **pat) {
  int32_t count = 0, base = 0;
  char **names = nullptr;
  if (pat != nullptr) getPatSizes(pat, &count, &base, &names);
  if (NEVER(count < 0 || count > kMaxSizes || base < 0 || (count > 0 && base >= count)))
    return nullptr;
  GRuleRec **rule = newZeroGRule();
  if (rule == nullptr) return nullptr;
  GRuleRec *r = *rule;
  r->kind = kGRuleAbsolute;
  r->refOffset = 1;
  r->sizeCount = count;
  r->baseSize = base;
  r->formatMark = kGRuleFormatMark;
  /* The holder's names already fit the stored form, so nothing can be shortened here. */
  for (int32_t i = 0; i < count; i++) r->sizeNames[i] = dupSizeName(names[i], nullptr);
  if (count != 0) {
    /* One neighbour makes the new rule grade in a straight line once a second size is set;
       the base's own flag stays clear (it counts as explicit anyway). */
    int32_t neighbour;
    if (gGradeNeighbourBelow)
      neighbour = base == 0 ? 1 : base - 1;
    else
      neighbour = base == count - 1 ? count - 2 : base + 1;
    /* A one-size list has no neighbour above; below, size 1 is only a flag beyond the list. */
    if (neighbour >= 0 && neighbour < kMaxSizes) r->isExplicit[neighbour] = 1;
  }
  return rule;
}

GRuleRec **newVertexGRuleForSet(VertexRec *v, int32_t set) {
  if (NEVER(v == nullptr)) return nullptr;
  DocStateRec **state = gCurPatDoc != nullptr ? (*gCurPatDoc)->state : nullptr;
  int32_t savedMode = 0;
  if (state != nullptr) {
    savedMode = (*state)->gradeMode;
    (*state)->gradeMode = set;
  }
  GRuleRec **rule = newGRuleForPat(v->owner);
  if (state != nullptr) (*state)->gradeMode = savedMode;
  if (rule == nullptr) return nullptr;
  if (set == kGRuleSetCurrent)
    v->gRule = rule;
  else if (set == kGRuleSet1)
    v->gRuleAlt1 = rule;
  else
    v->gRuleAlt2 = rule;
  return rule;
}

/* Frees a current rule and clears the alternates that share it. */
static void removeSharedTriple(GRuleRec ***cur, GRuleRec ***alt1, GRuleRec ***alt2) {
  if (*alt1 == *cur) *alt1 = nullptr;
  if (*alt2 == *cur) *alt2 = nullptr;
  disposeGRule(*cur);
  *cur = nullptr;
}

/* The direction-point part; 1 when something was freed. */
static int removeDirRules(VertexRec *v) {
  if (v->kind != kVertexCurve || v->dirGRule == nullptr) return 0;
  removeSharedTriple(&v->dirGRule, &v->dirGRuleAlt1, &v->dirGRuleAlt2);
  return 1;
}

int removeVertexGRules(VertexRec *v) {
  if (v == nullptr || v->gRule == nullptr) return 0;
  removeSharedTriple(&v->gRule, &v->gRuleAlt1, &v->gRuleAlt2);
  removeDirRules(v);
  markGradedStale(v->owner);
  return 1;
}

int removeVertexDirGRules(VertexRec *v) {
  if (v != nullptr && removeDirRules(v)) markGradedStale(v->owner);
  return 1;
}

/* ---- Arithmetic ---- */

void scaleVertexGRules(VertexRec *v, double sx, double sy) {
  GRuleRec **rules[3];
  int n = distinctRules(v, rules);
  for (int i = 0; i < n; i++) scaleGRule(rules[i], sx, sy);
}

void zeroVertexGRules(VertexRec *v) {
  GRuleRec **rules[3];
  int n = distinctRules(v, rules);
  for (int i = 0; i < n; i++) zeroGRule(rules[i]);
}

/* ---- Predicates ---- */

int vertexHasNoGrading(VertexRec *node) {
  GRuleRec **rules[3];
  int n = distinctRules(node, rules);
  for (int i = 0; i < n; i++)
    if (!isZeroGRule(rules[i])) return 0;
  return 1;
}

int nodeHasNoGRule(VertexRec *node) {
  return node->gRule == nullptr && node->gRuleAlt1 == nullptr && node->gRuleAlt2 == nullptr;
}

int nodeHasNoSet1GRule(VertexRec *node) { return node->gRuleAlt1 == nullptr; }
int nodeHasNoSet2GRule(VertexRec *node) { return node->gRuleAlt2 == nullptr; }

/* The walk stops at the first node with a rule and then answers 0. */
int patNodesHaveGRules(PatRec **pat) {
  return pat != nullptr && !forEachPatNode(pat, 1, nodeHasNoGRule);
}

int patHasAltSetGRules(PatRec **pat, int32_t set) {
  if (pat == nullptr) return 0;
  return !forEachPatNode(pat, 1, set == kGRuleSet1 ? nodeHasNoSet1GRule : nodeHasNoSet2GRule);
}

int32_t countGradedVertices(PatRec **pat) {
  if (pat == nullptr) return 0;
  int32_t n = 0;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if (!nodeHasNoGRule(v)) n++;
  return n;
}

int patHasGRules(PatRec **pat) { return countGradedVertices(pat) > 0; }

/* ---- Dropping ---- */

int dropNodeGRules(VertexRec *node) {
  if (nodeHasNoGRule(node)) return 0;
  disposeVertexGRules(node);
  markGradedStale(node->owner);
  return 1;
}

int dropPatGRules(PatRec **pat) {
  if (pat == nullptr) return 0;
  int dropped = 0;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    dropped |= dropNodeGRules(v);
  for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat))
    dropped |= dropNodeGRules(p);
  VertexRec *start = (*pat)->cutLine;
  for (VertexRec *v = start; v != nullptr;) {
    dropped |= dropNodeGRules(v);
    if ((v = v->next) == start) break;
  }
  return dropped;
}

int dropZeroNodeGRules(VertexRec *node) {
  if (!vertexHasNoGrading(node)) return 0;
  dropNodeGRules(node);
  return 1;
}

/* ---- Relative rules ---- */

static int isRelativeKind(int32_t kind) { return kind == kGRuleRelBefore || kind == kGRuleRelAfter; }

void makeRelativeGRulesAbsolute(VertexRec *node) {
  GRuleRec **rules[3];
  int n = distinctRules(node, rules);
  for (int i = 0; i < n; i++)
    if (isRelativeKind((*rules[i])->kind)) (*rules[i])->kind = kGRuleAbsolute;
}

void reverseRelativeGRules(VertexRec *v) {
  GRuleRec **rules[3];
  int n = distinctRules(v, rules);
  for (int i = 0; i < n; i++) {
    GRuleRec *r = *rules[i];
    if (r->kind == kGRuleRelBefore)
      r->kind = kGRuleRelAfter;
    else if (r->kind == kGRuleRelAfter)
      r->kind = kGRuleRelBefore;
  }
}
