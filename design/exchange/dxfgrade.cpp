/*
 * dxfgrade.cpp: the nest inference of a block-per-size DXF file (see dxfgrade.h).
 */
#include "design/exchange/dxfgrade.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "design/exchange/dxffinish.h"
#include "design/exchange/dxfmessages.h"
#include "design/exchange/dxfmodel.h"
#include "design/exchange/dxftranslate.h"
#include "design/exchange/importstate.h"
#include "design/exchange/rulfile.h"
#include "design/tools/selection.h"
#include "exchange/hpgl/ringlist.h"
#include "geometry/dpoint.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/importnums.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizename.h"
#include "services/prefs/newdocprefs.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "storage/files/progress.h"

static_assert(kDxfNestMax <= kMaxSizes, "a nest is graded by one rule");

namespace {

enum { kProgressTexts = 1004, kProgressDxfRead = 12 };

/* The ends of a grade reference line that count as one point (file units, squared). */
constexpr double kSameEndSq = 1e-8;

/* The inner points but the reference point, in ring order. */
std::vector<VertexRec *> innerOf(PatRec **pat) {
  std::vector<VertexRec *> v;
  for (VertexRec *x : ringVertices((*pat)->innerPoints))
    if (x != (*pat)->refPoint) v.push_back(x);
  return v;
}

const DxfBlock *blockOf(PatRec **pat) {
  const DxfPatInfo *info = dxfPatInfo(pat, 0);
  if (!info || !gDxfModel || info->blockIndex < 0 || info->blockIndex >= gDxfModel->blocks.count)
    return nullptr;
  return dxfAt<DxfBlock>(gDxfModel->blocks, info->blockIndex);
}

void markTwin(PatRec **pat, bool on) {
  DxfPatInfo *info = dxfPatInfo(pat, on ? 1 : 0);
  if (!info) return;
  if (on) info->marks |= kDxfPatSizeTwin;
  else info->marks &= ~(uint32_t)kDxfPatSizeTwin;
}

void applyPending(PatRec **pat) {
  DPoint d = (*pat)->pendingOffset;
  if (d.x != 0 || d.y != 0) applyPatOffset(pat);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **c = (PatRec **)l->object;
    if (c && ((*c)->pendingOffset.x != 0 || (*c)->pendingOffset.y != 0)) applyPatOffset(c);
  }
}

/* The rule of v for size i: made when i is the first size handled, else v's current one. */
GRuleRec **ruleFor(VertexRec *v, bool first, int32_t b, int32_t n, const char *baseName) {
  if (first || !v->gRule) {
    if (v->gRule) removeVertexGRules(v);
    GRuleRec **rule = newGRule(b, n);
    if (!rule) return nullptr;
    (*rule)->sizeNames[b] = dupSizeName(baseName, nullptr);
    v->gRule = rule;
  }
  return v->gRule;
}

bool setDelta(VertexRec *v, const VertexRec *w, int32_t i, bool first, int32_t b, int32_t n,
              const char *baseName, const char *sizeName) {
  GRuleRec **rule = ruleFor(v, first, b, n, baseName);
  if (!rule) return false;
  (*rule)->deltas[i] = makeDPt((w->pos.x - v->pos.x) / kGradeUnit, (w->pos.y - v->pos.y) / kGradeUnit);
  (*rule)->isExplicit[i] = 1;
  disposeSizeName(&(*rule)->sizeNames[i]);
  (*rule)->sizeNames[i] = dupSizeName(sizeName, nullptr);
  return true;
}

bool setNoGrade(VertexRec *v, int32_t i, bool first, int32_t b, int32_t n, const char *baseName,
                const char *sizeName) {
  GRuleRec **rule = ruleFor(v, first, b, n, baseName);
  if (!rule) return false;
  (*rule)->isExplicit[i] = 0;
  disposeSizeName(&(*rule)->sizeNames[i]);
  (*rule)->sizeNames[i] = dupSizeName(sizeName, nullptr);
  return true;
}

/* The pairs of P's ring with the size's ring by vertex number; a vertex of P without a match
   pairs with nil. The size's ring is walked at most one lap per vertex of P. */
std::vector<VertexRec *> pairRings(const std::vector<VertexRec *> &p, const std::vector<VertexRec *> &q) {
  std::vector<VertexRec *> pairs(p.size(), nullptr);
  if (q.empty()) return pairs;
  if (p.size() == q.size()) {
    for (size_t k = 0; k < p.size(); k++) pairs[k] = q[k];
    return pairs;
  }
  const size_t m = q.size();
  size_t at = 0;
  for (size_t k = 0; k < p.size(); k++) {
    const int32_t want = vertexPointNumber(p[k]);
    size_t j = at;
    for (size_t steps = 0; steps < m; steps++) {
      const int32_t have = vertexPointNumber(q[j]);
      if (have == want) break;
      j = have < want ? (j + 1) % m : (j + m - 1) % m;
    }
    if (vertexPointNumber(q[j]) == want) {
      pairs[k] = q[j];
      at = j;
    }
  }
  return pairs;
}

/* The size name of nest index i: its SIZE attribute, else the index as "%2d". */
void sizeNameOf(PatRec **pat, int32_t i, char *out, size_t size) {
  const char *s = dxfPatText(pat, kDxfInfoSize);
  if (s[0]) snprintf(out, size, "%s", s);
  else snprintf(out, size, "%2d", (int)i);
}

/* The internals of a base with linked copies: every size's block must carry as many polylines
   and lines of the internal layer as the base's; the first that does not is reported (35). */
void checkNestInternals(PatRec **const *nest, int32_t b, int32_t n) {
  PatRec **p = nest[b];
  if (((*p)->attrs & kAttrLinkedCopy) || !(*p)->copyLinks) return;
  auto counts = [](const DxfBlock *block, int32_t *polylines, int32_t *lines) {
    const DxfLayerSet *set = block ? block->layers[kDxfSlotInternals] : nullptr;
    *polylines = set ? set->polylines.count : 0;
    *lines = set ? set->lines.count : 0;
  };
  int32_t pp, pl;
  counts(blockOf(p), &pp, &pl);
  for (int32_t i = 0; i < n; i++) {
    if (i == b) continue;
    int32_t qp, ql;
    const DxfBlock *qb = blockOf(nest[i]);
    counts(qb, &qp, &ql);
    if (qp != pp || ql != pl) {
      dxfWarn(qb, kDxfMsgNestInternals);
      return;
    }
  }
}

}  // namespace

int alignNestSizes(PatRec **const *nest, int32_t b, int32_t n) {
  PatRec **p = nest[b];
  const DxfBlock *pb = blockOf(p);
  if (!pb) return 0;
  auto refStart = [](const DxfBlock *block, DPoint *start, DPoint *end) {
    *start = *end = makeDPt(0, 0);
    const DxfLayerSet *set = block->layers[kDxfSlotGradeRef];
    if (!set || set->lines.count == 0) return;
    const DxfLine *l = dxfAt<DxfLine>(set->lines, 0);
    *start = makeDPt(l->x1, l->y1);
    *end = makeDPt(l->x2, l->y2);
  };
  DPoint a, aEnd;
  refStart(pb, &a, &aEnd);
  const bool noReference = isNearDPt(a, aEnd, kSameEndSq);
  const DPoint posP = dxfPatInfo(p, 0)->position;
  for (int32_t j = 0; j < n; j++) {
    if (j == b) continue;
    PatRec **q = nest[j];
    if (!noReference) {
      const DxfBlock *qb = blockOf(q);
      if (!qb) return 0;
      DPoint a2, a2End;
      refStart(qb, &a2, &a2End);
      /* The size's reference line onto the base's, with their placements. */
      const DPoint posQ = dxfPatInfo(q, 0)->position;
      const double dx = (a.x - a2.x) + (posP.x - posQ.x), dy = (a.y - a2.y) + (posP.y - posQ.y);
      const DPoint at = (*q)->pendingOffset;
      setPatOffset(q, at.x + dx, at.y + dy);
      moveCopiesWithPat(q, dx, dy);
    }
    applyPending(q);
  }
  applyPending(p);
  return 1;
}

int separateNestSizes(PatRec **const *nest, int32_t b, int32_t n) {
  if (!((*nest[b])->attrs & kAttrLinkedCopy) && !alignNestSizes(nest, b, n)) return 0;
  std::vector<std::string> names((size_t)n);
  for (int32_t i = 0; i < n; i++) {
    char name[kSizeNameBytes];
    sizeNameOf(nest[i], i, name, sizeof name);
    names[(size_t)i] = name;
  }
  for (int32_t i = 0; i < n; i++) {
    PatRec **q = nest[i];
    VertexRec *ref = (*q)->refPoint;
    if (!ref) continue;
    GRuleRec **rule = newGRule(i, n);
    SizeListRec *list = (*q)->sizeList ? nullptr : newSizeList();
    if (!rule || (!(*q)->sizeList && !list)) {
      disposeGRule(rule);
      disposeSizeList(list);
      return 0;
    }
    for (int32_t j = 0; j < n; j++) (*rule)->sizeNames[j] = dupSizeName(names[(size_t)j].c_str(), nullptr);
    if (ref->gRule) removeVertexGRules(ref);
    ref->gRule = rule;
    if (list) (*q)->sizeList = list;
    setOwnSizeOnly((*q)->sizeList, n, i, (*rule)->sizeNames);
  }
  return 1;
}

void setOwnSizeOnly(SizeListRec *list, int32_t n, int32_t own, char *const *names) {
  for (int32_t j = 0; j < list->count; j++) {
    DisposePtr(list->names[j]);
    list->names[j] = nullptr;
  }
  list->count = n;
  list->baseSize = own;
  for (int32_t j = 0; j < n; j++) {
    list->names[j] = dupSizeName(names[j] ? names[j] : "", nullptr);
    list->sizeFlags[j] = j != own;  /* every size but its own switched off */
  }
}

int gradeNestFromSizes(PatRec **const *nest, int32_t b, const char *baseName, int32_t n) {
  PatRec **p = nest[b];
  PatRec **copy = nullptr;
  if (!((*p)->attrs & kAttrLinkedCopy)) {
    if (!alignNestSizes(nest, b, n)) return 0;
    PatRec **oldFirst = (*gCurPatDoc)->firstPat;
    if (!dupPatFamily(p)) return 0;
    copy = (*gCurPatDoc)->firstPat;
    /* The copies take ids of their own. */
    for (PatRec **c = copy; c && c != oldFirst; c = (*c)->next) (*c)->id = (*gCurPatDoc)->nextPatId++;
    setPatName(copy, (*p)->name);
    setPatInfoAttr(copy, kDxfAttrPieceName, dxfPatText(p, kDxfInfoPieceName));
  }
  /* Undo of a failed grading: the copy's name back to P, the copy gone, P without rules. */
  auto undo = [&](void) {
    if (copy) {
      setPatName(p, (*copy)->name);
      deletePat(copy, 1);
    }
    clearGradedBounds(p);
    dropPatGRules(p);
    dxfWarn(blockOf(p), kDxfMsgNestUnpaired);
    return 0;
  };
  setPatName(p, dxfPatText(nest[0], kDxfInfoPieceName));
  const std::vector<VertexRec *> ring = ringVertices((*p)->outline);
  const std::vector<VertexRec *> inner = innerOf(p);
  bool firstHandled = true;
  for (int32_t i = 0; i < n; i++) {
    if (i == b) continue;
    const bool first = firstHandled;
    firstHandled = false;
    char name[kSizeNameBytes];
    sizeNameOf(nest[i], i, name, sizeof name);
    /* Every outline vertex of P must find its number in the size: a size that lacks one (or
       has more than a lap can reach) leaves the whole nest ungraded. */
    const std::vector<VertexRec *> pairs = pairRings(ring, ringVertices((*nest[i])->outline));
    for (size_t k = 0; k < ring.size(); k++)
      if (!pairs[k]) return undo();
    for (size_t k = 0; k < ring.size(); k++)
      if (!setDelta(ring[k], pairs[k], i, first, b, n, baseName, name)) return undo();
    /* Inner points pair in ring order; those the size lacks get no grade in it. */
    const std::vector<VertexRec *> qInner = innerOf(nest[i]);
    for (size_t k = 0; k < inner.size(); k++) {
      bool ok = k < qInner.size() ? setDelta(inner[k], qInner[k], i, first, b, n, baseName, name)
                                  : setNoGrade(inner[k], i, first, b, n, baseName, name);
      if (!ok) return undo();
    }
  }
  if (copy) markTwin(copy, true);
  markTwin(p, false);
  return buildGradedBounds(p) ? 1 : undo();
}

void gradeImportedPats(short vol, long dirID) {
  const char *table = dxfHeaderValue(kDxfHeaderRuleTable);
  int graded = 0;
  if (!table[0]) {
    Str255 title;
    GetIndString(title, kProgressTexts, kProgressDxfRead);
    openProgressDlog(title, 0, gDxfModel ? gDxfModel->blocks.count : 0);
    graded = inferGradedNests();
    closeProgressDlog();
  }
  if (!graded) gDxfImport.rulResult = readRulForImport(table, vol, dirID, gDxfImport.metric);
  simplifyImportedOutlines();
  /* The file's creation date and time stamp the patterns it made, which are still selected. */
  uint32_t stamp = 0;
  if (tbParseDateTime(dxfHeaderValue(kDxfHeaderCreationDate), dxfHeaderValue(kDxfHeaderCreationTime), &stamp))
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (isPatSelected(p, 1)) (*p)->createTime = stamp;
  deselectAll(gCurPatDoc, 1);
  /* Every piece's grain vertical: the layout blocks of a drawing program are no pieces and
     have no grain, so they do not count (with them, such pieces came back turned). */
  if (gDxfModel && gDxfImport.pieceBlocks > 0 && gDxfImport.verticalGrains == gDxfImport.pieceBlocks)
    resetPatRotations();
}

void resetPatRotations(void) {
  (*gCurPatDoc)->grainDir = kGrainVertical;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    (*p)->rotCos = 1;
    (*p)->rotSin = 0;
  }
}

int inferGradedNests(void) {
  if (!gCurPatDoc) return 0;
  if (gDxfOrigin == kDxfOriginTesan) {
    bool named = false;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p && !named; p = (*p)->next)
      named = isPatVisible(p) && dxfPatText(p, kDxfInfoPieceName)[0];
    if (!named) {
      dxfWarn(nullptr, kDxfMsgNoPieceNames);
      return 0;
    }
  }
  char baseName[kDxfHeaderValueBytes];
  snprintf(baseName, sizeof baseName, "%s", dxfHeaderValue(kDxfHeaderSampleSize));
  if (!baseName[0] && (*gCurPatDoc)->firstPat)
    snprintf(baseName, sizeof baseName, "%s", dxfPatText((*gCurPatDoc)->firstPat, kDxfInfoSize));
  if (!baseName[0]) return 0;
  /* The patterns were made first in front: reversed, they stand in block order. */
  PatRec **reversed = nullptr;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p;) {
    PatRec **next = (*p)->next;
    (*p)->next = reversed;
    reversed = p;
    p = next;
  }
  (*gCurPatDoc)->firstPat = reversed;
  std::vector<PatRec **> list;
  for (PatRec **p = reversed; p; p = (*p)->next) list.push_back(p);
  /* The patterns of each piece name, in list order: a file of thousands of pieces is then
     not searched once for every piece. The names do not change while the nests are made. */
  std::unordered_map<std::string, std::vector<PatRec **>> byPiece;
  for (PatRec **q : list)
    if (const DxfPatInfo *qinfo = dxfPatInfo(q, 0)) byPiece[qinfo->texts[kDxfInfoPieceName]].push_back(q);
  /* A nest has one pattern of the base size. Two pieces drawn under one piece name (a left
     and a right pocket both "POCKET") each take the other for a size of theirs, so both end
     hidden and out of the garment: the warning names them. */
  auto isBase = [&](PatRec **q) {
    const DxfPatInfo *info = dxfPatInfo(q, 0);
    return info && ((*q)->status & kStatusSel1) && strcmp(info->texts[kDxfInfoSize], baseName) == 0;
  };
  for (PatRec **p : list) {
    const DxfPatInfo *pinfo = dxfPatInfo(p, 0);
    if (!isBase(p) || !pinfo->texts[kDxfInfoPieceName][0]) continue;
    for (PatRec **q : byPiece[pinfo->texts[kDxfInfoPieceName]])
      if (q != p && isBase(q)) {
        dxfWarn(blockOf(p), kDxfMsgSharedPieceName);
        break;
      }
  }
  int graded = 0;
  for (PatRec **p : list) {
    const DxfPatInfo *pinfo = dxfPatInfo(p, 0);
    if (!pinfo || !((*p)->status & kStatusSel1) || strcmp(pinfo->texts[kDxfInfoSize], baseName) != 0)
      continue;
    const char *piece = pinfo->texts[kDxfInfoPieceName];
    if (!piece[0]) continue;
    std::vector<PatRec **> nest;
    bool placed = false;
    int32_t sizes = 0;
    for (PatRec **q : byPiece[piece]) {
      const DxfPatInfo *qinfo = dxfPatInfo(q, 0);
      if (q == p || !qinfo) continue;
      if (qinfo->marks & kDxfPatSizeTwin) continue;  /* a size of a nest graded before */
      if (sizes >= kDxfNestMax - 1) {
        dxfWarn(blockOf(q), kDxfMsgNestUnpaired);  /* beyond the nest: stays ungraded */
        continue;
      }
      if (!placed && qinfo->blockIndex > pinfo->blockIndex) {
        nest.push_back(p);
        placed = true;
      }
      nest.push_back(q);
      sizes++;
      markTwin(q, true);
    }
    if (!placed && !nest.empty() &&
        dxfPatInfo(nest.back(), 0)->blockIndex == pinfo->blockIndex - 1) {
      nest.push_back(p);
      placed = true;
    }
    if (nest.empty()) continue;
    if (!placed) {
      /* The sizes stay hidden behind a base that has no place among them: say so. */
      dxfWarn(blockOf(p), kDxfMsgNestUnpaired);
      continue;
    }
    int32_t b = 0;
    while (nest[b] != p) b++;
    if (gImportSeparateSizes) {
      if (separateNestSizes(nest.data(), b, (int32_t)nest.size())) graded = 1;
    } else {
      checkNestInternals(nest.data(), b, (int32_t)nest.size());
      if (gradeNestFromSizes(nest.data(), b, baseName, (int32_t)nest.size())) graded = 1;
    }
    advanceProgress(1);
  }
  return graded;
}
