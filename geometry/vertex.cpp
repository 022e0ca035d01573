/*
 * vertex.cpp: making, freeing and copying single vertices and their owned blocks.
 *
 * Owns the rules by which a vertex's blocks are freed and copied: the direction point block
 * (kind 2), the point information record and the six grade-rule references, of which an
 * alternate may share the current rule. The rules' contents belong to the pattern model, the
 * information record's to the edit commands.
 */
#include "geometry/vertex.h"

#include "geometry/pointinfo.h"
#include "patmodel/grule.h"
#include "platform/toolbox/memory.h"
#include "platform/base/checks.h"
#include "services/ui/memfail.h"

VertexRec *newVertex(DPoint pos, int32_t kind) {
  VertexRec *v = (VertexRec *)NewPtrClear(sizeof(VertexRec));
  if (allocFailed(v)) return nullptr;
  v->flags = kVFlagSel1;
  v->auxShort = -1;
  v->kind = kind;
  v->pos = pos;
  v->curveParam = 0.5;
  if (kind == kVertexCurve) {
    v->dirPoint = (DPoint *)NewPtrClear(sizeof(DPoint));
    if (allocFailed(v->dirPoint)) {
      DisposePtr((Ptr)v);
      return nullptr;
    }
  }
  return v;
}

void disposeVertex(VertexRec *v) {
  if (v == nullptr) return;
  disposeVertexBlocks(v);
  DisposePtr((Ptr)v);
}

void disposeVertexBlocks(VertexRec *v) {
  disposeVertexGRules(v);
  if (v->kind == kVertexCurve) {
    DisposePtr((Ptr)v->dirPoint);
    v->dirPoint = nullptr;
  }
  disposePointInfoRec(v->info);
  v->info = nullptr;
}

/* Frees a triple of current and alternate rules; an alternate equal to the current one is the
   same rule and is freed once, with the current. */
static void disposeRuleTriple(GRuleRec ***cur, GRuleRec ***alt1, GRuleRec ***alt2) {
  if (*alt1 != *cur) disposeGRule(*alt1);
  if (*alt2 != *cur && *alt2 != *alt1) disposeGRule(*alt2);
  disposeGRule(*cur);
  *cur = *alt1 = *alt2 = nullptr;
}

void disposeDirGRules(VertexRec *v) {
  if (v->dirGRule == nullptr && v->dirGRuleAlt1 == nullptr && v->dirGRuleAlt2 == nullptr) return;
  disposeRuleTriple(&v->dirGRule, &v->dirGRuleAlt1, &v->dirGRuleAlt2);
}

void disposeVertexGRules(VertexRec *v) {
  if (v->gRule != nullptr || v->gRuleAlt1 != nullptr || v->gRuleAlt2 != nullptr)
    disposeRuleTriple(&v->gRule, &v->gRuleAlt1, &v->gRuleAlt2);
  /* The direction point's rules are freed even when the position has none: skipping them
     then would leak them with the vertex. */
  disposeDirGRules(v);
}

/* Copy mode of dupGRule that copies every size of the rule. */
static const int kDupAllSizes = 2;

/* Copies one reference of a triple: an alternate that shares the source's current rule shares
   the destination's current rule, anything else is duplicated. 0 when duplication failed. */
static int copyRuleRef(GRuleRec **src, GRuleRec **srcCur, GRuleRec **dstCur, GRuleRec ***dst) {
  if (src == nullptr) return 1;
  if (src == srcCur && dstCur != nullptr) {
    *dst = dstCur;
    return 1;
  }
  GRuleRec **copy = dupGRule(src, nullptr, kDupAllSizes);
  if (copy == nullptr) return 0;
  *dst = copy;
  return 1;
}

static int copyRuleTriple(GRuleRec **s0, GRuleRec **s1, GRuleRec **s2, GRuleRec ***d0,
                          GRuleRec ***d1, GRuleRec ***d2) {
  if (!copyRuleRef(s0, nullptr, nullptr, d0)) return 0;
  GRuleRec **dstCur = s0 != nullptr ? *d0 : nullptr;
  return copyRuleRef(s1, s0, dstCur, d1) && copyRuleRef(s2, s0, dstCur, d2);
}

int copyVertexGradeRules(const VertexRec *src, VertexRec *dst) {
  return copyRuleTriple(src->gRule, src->gRuleAlt1, src->gRuleAlt2, &dst->gRule, &dst->gRuleAlt1,
                        &dst->gRuleAlt2) &&
         copyRuleTriple(src->dirGRule, src->dirGRuleAlt1, src->dirGRuleAlt2, &dst->dirGRule,
                        &dst->dirGRuleAlt1, &dst->dirGRuleAlt2);
}

void moveVertexGRules(VertexRec *src, VertexRec *dst) {
  dst->gRule = src->gRule;
  dst->gRuleAlt1 = src->gRuleAlt1;
  dst->gRuleAlt2 = src->gRuleAlt2;
  dst->dirGRule = src->dirGRule;
  dst->dirGRuleAlt1 = src->dirGRuleAlt1;
  dst->dirGRuleAlt2 = src->dirGRuleAlt2;
  src->gRule = src->gRuleAlt1 = src->gRuleAlt2 = nullptr;
  src->dirGRule = src->dirGRuleAlt1 = src->dirGRuleAlt2 = nullptr;
}

void copyVertexAttrs(const VertexRec *src, VertexRec *dst) {
  dst->cornerType = src->cornerType;
  dst->cornerParam1 = src->cornerParam1;
  dst->cornerParam2 = src->cornerParam2;
  dst->cornerMode = src->cornerMode;
  dst->cornerSide = src->cornerSide;
  dst->cornerLength = src->cornerLength;
}

void clearVertexAttrs(VertexRec *dst) {
  dst->cornerType = 0;
  dst->cornerParam1 = dst->cornerParam2 = 0;
  dst->cornerMode = 0;
  dst->cornerSide = 0;
  dst->cornerLength = 0;
}

/* Corner type of the same treatment seen from a ring running the other way: the one-sided
   types come in left/right pairs, the symmetric ones map to themselves. */
static const int32_t kMirrorCornerType[14] = {0, 1, 2, 4, 3, 6, 5, 7, 8, 10, 9, 12, 11, 13};
static const int32_t kCornerTwoParams = 13;  /* the type whose two parameters are per side */

void reverseVertexAttrs(VertexRec *v) {
  if (ALWAYS(v->cornerType >= 0 && v->cornerType <= 13))
    v->cornerType = kMirrorCornerType[v->cornerType];
  if (v->cornerSide == 1) v->cornerSide = 2;
  else if (v->cornerSide == 2) v->cornerSide = 1;
  if (v->cornerType == kCornerTwoParams) {
    double t = v->cornerParam1;
    v->cornerParam1 = v->cornerParam2;
    v->cornerParam2 = t;
  }
}

void copyDirMode(const VertexRec *src, VertexRec *dst) { dst->dirMode = src->dirMode; }

void reverseDirMode(VertexRec *v) {
  if (v->dirMode == 2) v->dirMode = 3;
  else if (v->dirMode == 3) v->dirMode = 2;
}

void clearDirMode(VertexRec *v) { v->dirMode = 0; }

/* Gives dst the direction point of src: its own block (reused when it has one) for a kind-2
   source with a direction point, otherwise none, so dst never keeps a block its kind does not
   own. 0 when the block could not be made. */
static int copyDirPoint(const VertexRec *src, VertexRec *dst) {
  if (src->kind != kVertexCurve || src->dirPoint == nullptr) {
    DisposePtr((Ptr)dst->dirPoint);
    dst->dirPoint = nullptr;
    return 1;
  }
  if (dst->dirPoint == nullptr) {
    dst->dirPoint = (DPoint *)NewPtr(sizeof(DPoint));
    if (allocFailed(dst->dirPoint)) return 0;
  }
  *dst->dirPoint = *src->dirPoint;
  return 1;
}

int copyVertexData(const VertexRec *src, VertexRec *dst) {
  if (!copyDirPoint(src, dst)) return 0;
  dst->kind = src->kind;
  dst->flags = src->flags;
  dst->auxShort = src->auxShort;
  dst->auxLong = src->auxLong;
  dst->curveKind = src->curveKind;
  dst->curveParam = src->curveParam;
  if (!copyPointInfo(src, dst)) return 0;
  dst->auxLong2 = src->auxLong2;
  dst->auxLong3 = src->auxLong3;
  copyVertexAttrs(src, dst);
  dst->flags2 = src->flags2;
  dst->dirMode = src->dirMode;
  return 1;
}

int copyVertexFull(const VertexRec *src, VertexRec *dst) {
  if (!copyVertexData(src, dst)) return 0;
  if (copyVertexGradeRules(src, dst)) return 1;
  disposeVertexBlocks(dst);
  return 0;
}

VertexRec *duplicateVertex(const VertexRec *v) {
  VertexRec *copy = newVertex(v->pos, v->kind);
  if (copy == nullptr) return nullptr;
  if (copy->dirPoint != nullptr && v->dirPoint != nullptr) *copy->dirPoint = *v->dirPoint;
  if (!copyPointInfo(v, copy)) {
    disposeVertex(copy);
    return nullptr;
  }
  copy->flags2 = v->flags2;
  return copy;
}

/* ---------------------------------------------------------------- selection writes */

static void noOwnerMark(PatRec **) {}
void (*gNodeOwnerSelectedHook)(PatRec **owner) = noOwnerMark;

void noteNodeOwnerSelected(PatRec **owner) {
  if (owner != nullptr) gNodeOwnerSelectedHook(owner);
}

/* A node left in a selection clears the mark whether or not the bit was on before: a new
   vertex is made in selection 1 before it has an owner. */
void setNodeFlags(VertexRec *v, uint16_t flags) {
  v->flags = flags;
  if (flags & (kVFlagSel1 | kVFlagSel2)) noteNodeOwnerSelected(v->owner);
}

void addNodeFlags(VertexRec *v, uint16_t bits) { setNodeFlags(v, (uint16_t)(v->flags | bits)); }
