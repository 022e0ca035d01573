/*
 * gradedseam.cpp: cut-line upkeep and graded cut lines (see gradedseam.h).
 */
#include "patmodel/gradedseam.h"

#include "geometry/bound.h"
#include "geometry/cutlineswap.h"
#include "geometry/pickradius.h"
#include "geometry/seamwidth.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/gradeops.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

// Shares its bit with kUpkeepSeamBook, so setting or clearing either one changes the other.
constexpr uint8_t kUpkeepGradeFailed = kUpkeepSeamBook;  /* deriving the cut line's rules failed */

/* ---------------------------------------------------------------- ensuring and exchanging */

int ensurePatSeam(PatRec **pat, int rebuild) {
  // Returns 0 for a pattern without a seam or with an open outline, -1 when the cut line could not
  // be refreshed, -2 when only the graded part failed, and 1 when all is ready.
  if (!((*pat)->upkeep & kUpkeepHasSeam) || ((*pat)->attrs & kAttrOpen)) return 0;
  bool stale = ((*pat)->seamMode & kSeamFollows) && ((*pat)->status & kStatusSeamStale);
  // Staleness counts only while the cut line follows the outline; a frozen one is remade only when
  // it is missing.
  if ((*pat)->cutLine == nullptr || stale) {
    if (refreshCutLine(pat) < 0) return -1;
  }
  if (!buildGradedCutLines(pat, rebuild)) return -2;
  return 1;
}

// Only -1 prevents the swap. After -2 the lines are still exchanged and -2 is passed on, so a
// negative result does not mean that nothing changed.
static int switchSewCutLines(PatRec **pat, bool toExchanged) {
  int r = ensurePatSeam(pat, 0);
  if (r == -1) return r;
  if (r == 0 || (*pat)->cutLine == nullptr) return 0;
  bool exchanged = ((*pat)->seamMode & kSeamExchanged) != 0;
  if (exchanged == toExchanged) return r < 0 ? r : 0;
  /* The split belongs to the sew line; shown on the cut line it would cut the wrong ring. */
  disposePatSplit((*pat)->split);
  (*pat)->split = nullptr;
  swapSewCutLines(pat);
  commitPatSeamWidths(pat);
  // The test above reads this bit, so it must change with every swap; otherwise a repeated call
  // would swap the lines back.
  if (toExchanged) (*pat)->seamMode |= kSeamExchanged;
  else (*pat)->seamMode &= (uint8_t)~kSeamExchanged;
  return r;
}

int exchangeSewCutLines(PatRec **pat) { return switchSewCutLines(pat, true); }
int restoreSewCutLines(PatRec **pat) { return switchSewCutLines(pat, false); }

// The linked copies are switched too, but their results are dropped; the caller learns only how
// pat itself fared.
static int switchAllSewCutLines(PatRec **pat, bool toExchanged) {
  int r = switchSewCutLines(pat, toExchanged);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (l->object) switchSewCutLines((PatRec **)l->object, toExchanged);
  return r;
}

int exchangeAllSewCutLines(PatRec **pat) { return switchAllSewCutLines(pat, true); }
int restoreAllSewCutLines(PatRec **pat) { return switchAllSewCutLines(pat, false); }

void getPatSeamFlags(PatRec **pat, uint8_t *stale, uint8_t *edited) {
  *stale = ((*pat)->status & kStatusSeamStale) ? 1 : 0;
  *edited = ((*pat)->upkeep & kUpkeepEdited) ? 1 : 0;
}

void setPatSeamFlags(PatRec **pat, uint8_t stale, uint8_t edited) {
  if (stale) (*pat)->status |= kStatusSeamStale;
  else (*pat)->status &= (uint8_t)~kStatusSeamStale;
  if (edited) (*pat)->upkeep |= kUpkeepEdited;
  else (*pat)->upkeep &= (uint8_t)~kUpkeepEdited;
}

/* ---------------------------------------------------------------- matching rings */

static bool hasDartMark(const VertexRec *v) { return (v->flags & kDartMarks) != 0; }

// Walks both rings in step and stops when either is back at its start. With 4 against 5 vertices,
// x is back at a after four steps while y is on its fifth vertex, so the rings differ. Two nil
// rings match.
bool ringsMatchByKind(VertexRec *a, VertexRec *b, int dartMarks) {
  if (a == nullptr || b == nullptr) return a == b;
  VertexRec *x = a, *y = b;
  do {
    if (x->kind != y->kind) return false;
    // -1 stands for a vertex without an out edge.
    int32_t cx = x->outEdge ? x->outEdge->curveType : -1, cy = y->outEdge ? y->outEdge->curveType : -1;
    if (cx != cy) return false;
    if (dartMarks && hasDartMark(x) != hasDartMark(y)) return false;
    x = x->next;
    y = y->next;
  } while (x != a && y != b && x && y);
  return x == a && y == b;
}

// Looks for the vertex of r closest to where templ's rule moves it in this size. On a tie the
// vertex met first wins; r must not be nil.
VertexRec *findNearestVertexStart(VertexRec *templ, VertexRec *r, int32_t size) {
  DPoint target = templ->pos;
  if (templ->gRule) {
    GRuleRec *g = *templ->gRule;
    // A size beyond the rule uses its last delta: size 7 with sizeCount 5 reads deltas[4]. An
    // empty rule gives -1, and the target stays unmoved.
    int32_t s = size < g->sizeCount ? size : g->sizeCount - 1;
    if (s >= 0) {
      target.x += g->deltas[s].x * gPickRadius;
      target.y += g->deltas[s].y * gPickRadius;
    }
  }
  VertexRec *best = r, *v = r;
  double bestD = distSqDPt(r->pos, target);
  while ((v = v->next) != r && v != nullptr) {
    double d = distSqDPt(v->pos, target);
    if (d < bestD) {
      bestD = d;
      best = v;
    }
  }
  return best;
}

// Keeps the given start if the rings already match there; otherwise only the nearest vertex is
// tried, and nil means that this failed too.
VertexRec *alignRingStart(VertexRec *templ, VertexRec *r, int32_t size) {
  if (ringsMatchByKind(templ, r, 0)) return r;
  VertexRec *s = findNearestVertexStart(templ, r, size);
  return ringsMatchByKind(templ, s, 0) ? s : nullptr;
}

// Rewrites the entries in place and leaves nil at the one that fails, so a caller that owns the
// rings needs a second array to free them from.
int alignGradedRings(VertexRec **rings, int32_t count, int32_t base) {
  for (int32_t i = 0; i < count; i++) {
    if (i == base) continue;
    rings[i] = alignRingStart(rings[base], rings[i], i);
    if (rings[i] == nullptr) return 0;
  }
  return 1;
}

/* ---------------------------------------------------------------- graded cut lines */

void disposeGradedCutLines(PatRec **pat) {
  for (GradedBoundRec **g = (*pat)->gradedBounds; g; g = (*g)->next) {
    disposeBound((*g)->cutLine);
    (*g)->cutLine = nullptr;
  }
}

/* The derivation proper: per-size cut lines into their own array, aligned to the cut line,
   then new rules for the cut line derived from them. True on success. */
static bool deriveCutLineRules(PatRec **pat) {
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  if (count < 1 || base < 0 || base >= count) return false;
  VertexRec **rings = (VertexRec **)NewPtrClear((Size)count * (Size)sizeof(VertexRec *));
  if (allocFailed(rings)) return false;
  // made keeps the original pointers for freeing, because alignment may move or clear those in
  // rings. The base entry stays nil here, since that ring belongs to the pattern.
  VertexRec **made = (VertexRec **)NewPtrClear((Size)count * (Size)sizeof(VertexRec *));
  if (allocFailed(made)) {
    DisposePtr((Ptr)rings);
    return false;
  }
  bool ok = true;
  rings[base] = (*pat)->cutLine;
  // The chain runs from the highest size down and has no base record. With 5 sizes and base 2, the
  // records get indices 4, 3, 1 and 0.
  int32_t idx = count - 1;
  for (GradedBoundRec **g = (*pat)->gradedBounds; g && ok; g = (*g)->next, idx--) {
    if (idx == base) idx--;
    if (idx < 0) {
      ok = false;  /* more records than sizes */
      break;
    }
    made[idx] = computeCutLineFor(pat, (*g)->outline, (*g)->innerPoints, nullptr);
    rings[idx] = made[idx];
    if (made[idx] == nullptr) ok = false;
  }
  // A complete chain ends at -1, or at 0 when the base is size 0 and has no record to use that
  // index up.
  if (ok && (idx > 0 || (idx == 0 && base != 0))) ok = false;  /* fewer records than sizes */
  if (ok) {
    long n = countVertices(rings[base]);
    for (int32_t i = 0; i < count && ok; i++)
      if (countVertices(rings[i]) != n) ok = false;
  }
  if (ok) ok = alignGradedRings(rings, count, base) != 0;
  if (ok) {
    bool anyAbsolute = false;
    VertexRec *v = (*pat)->cutLine;
    do {
      // Must be asked before the old rule is removed. From here on the cut line's former rules are
      // lost, even if a later step fails.
      if (!isRelativeGRule(v)) anyAbsolute = true;
      if (v->gRule) removeVertexGRules(v);
      v->gRule = newGRuleForPat(pat);
      if (v->gRule == nullptr) ok = false;
      v = v->next;
    } while (v != (*pat)->cutLine && ok);
    // A cut line whose vertices were all relative counts as a failed derivation.
    if (ok && anyAbsolute) ok = gradeRulesFromSizePatterns(rings, count, base, 0, base) != 0;
    else ok = false;
  }
  for (int32_t i = 0; i < count; i++) disposeBound(made[i]);
  DisposePtr((Ptr)made);
  DisposePtr((Ptr)rings);
  return ok;
}

// Returns 1 also when there is nothing to derive; 0 means that the derivation failed now or in an
// earlier call.
int buildGradedCutLines(PatRec **pat, int rebuild) {
  PatRec *p = *pat;
  if (!(p->upkeep & kUpkeepHasSeam) || p->cutLine == nullptr || !(p->seamMode & kSeamFollows))
    return 1;
  // Without rules on the pattern, those left on the cut line are dropped once, while the edited
  // bit is still set.
  if (!patHasGRules(pat)) {
    if ((*pat)->upkeep & kUpkeepEdited) {
      VertexRec *v = (*pat)->cutLine;
      do {
        dropNodeGRules(v);
        v = v->next;
      } while (v != (*pat)->cutLine);
      (*pat)->upkeep &= (uint8_t)~kUpkeepEdited;
    }
    return 1;
  }
  // The edited bit asks for a new derivation. Without it the stored outcome is reported and
  // nothing is tried again.
  if (!((*pat)->upkeep & kUpkeepEdited)) return ((*pat)->upkeep & kUpkeepGradeFailed) ? 0 : 1;
  if ((*pat)->upkeep & kUpkeepAltSets) {
    /* With alternate grade sets the cut line keeps no rules of its own: nothing to derive. */
    (*pat)->upkeep &= (uint8_t)~(kUpkeepEdited | (int)kUpkeepGradeFailed);
    return 1;
  }
  bool temporary = false;
  if ((*pat)->gradedBounds == nullptr) {
    // The derivation reads the graded outlines, so a missing chain is built just for it and
    // cleared afterwards. A failure here leaves the edited bit set, so the next call tries again.
    if (!buildGradedBounds(pat) || (*pat)->gradedBounds == nullptr) {
      clearGradedBounds(pat);
      (*pat)->upkeep |= kUpkeepGradeFailed;
      return 0;
    }
    temporary = true;
  }
  bool ok = deriveCutLineRules(pat);
  if (temporary) {
    // rebuild matters only for a chain that existed before the call; a temporary one always goes.
    clearGradedBounds(pat);
  } else if (rebuild) {
    clearGradedBounds(pat);
    buildGradedBounds(pat);
  }
  (*pat)->upkeep &= (uint8_t)~kUpkeepEdited;
  // The edited bit is already cleared at this point, so a failed derivation is not repeated until
  // something sets that bit again.
  if (ok) (*pat)->upkeep &= (uint8_t)~kUpkeepGradeFailed;
  else (*pat)->upkeep |= kUpkeepGradeFailed;
  return ok ? 1 : 0;
}

/* Line-offset modes 0 to 3 are off while graded cut lines are built, and back on every exit. */
struct SuspendLineOffsetModes {
  uint8_t m0 = gLineOffsetMode0, m1 = gLineOffsetMode1, m2 = gLineOffsetMode2,
          m3 = gLineOffsetMode3;
  // The member initializers run before this body, so the old modes are saved before they are
  // zeroed.
  SuspendLineOffsetModes() { gLineOffsetMode0 = gLineOffsetMode1 = gLineOffsetMode2 = gLineOffsetMode3 = 0; }
  ~SuspendLineOffsetModes() {
    gLineOffsetMode0 = m0;
    gLineOffsetMode1 = m1;
    gLineOffsetMode2 = m2;
    gLineOffsetMode3 = m3;
  }
};

int rebuildGradedCutLines(PatRec **pat) {
  if ((*pat)->gradedBounds == nullptr) return 0;
  SuspendLineOffsetModes suspended;
  // The old rings must be freed first, because the loops below overwrite the cutLine pointers.
  disposeGradedCutLines(pat);
  bool ok = true;
  if (!((*pat)->seamMode & kSeamFollows)) {
    /* A frozen cut line is graded like an outline rather than offset anew. */
    if ((*pat)->cutLine == nullptr) return 0;
    int32_t count = 0, base = 0;
    char **names = nullptr;
    getPatSizes(pat, &count, &base, &names);
    // While swapped, the pattern's outline is the cut line, which is what copyBound and
    // gradeBoundForSize then work on. The loop leaves by break, not return, so that the second
    // swap always follows.
    swapSewCutLines(pat);
    int32_t idx = count - 1, relative = 0, failed = 0, first = 1;
    for (GradedBoundRec **g = (*pat)->gradedBounds; g && ok; g = (*g)->next, idx--) {
      if (idx == base) idx--;
      // A negative index means more records than sizes and ends in failure through the nil copy.
      VertexRec *copy = idx >= 0 ? copyBound((*pat)->outline, pat) : nullptr;
      if (copy == nullptr) {
        ok = false;
        break;
      }
      int error = 0;
      (*g)->cutLine = gradeBoundForSize(pat, copy, nullptr, idx, first, 0, g, &relative,
                                        &failed, &error);
      // The relative and failed flags are computed for the first record only and reused for the
      // other sizes.
      first = 0;
      if ((*g)->cutLine == nullptr) ok = false;
    }
    swapSewCutLines(pat);
  } else {
    for (GradedBoundRec **g = (*pat)->gradedBounds; g && ok; g = (*g)->next) {
      (*g)->cutLine = computeCutLineFor(pat, (*g)->outline, (*g)->innerPoints, nullptr);
      if ((*g)->cutLine == nullptr) ok = false;
    }
  }
  if (!ok) {
    // All or nothing: if one size fails, the cut lines already made for the others are freed too.
    disposeGradedCutLines(pat);
    return 0;
  }
  return 1;
}
