// The recorder passes over the patterns that hold no selected node: a random run against the
// plain rules walked in full. Before each command selection bits are scattered over outline,
// split-line and inner-point nodes (in both selections, some nodes hidden) through the node
// setters, now and then an inner point is added, and the command itself flips bits on any
// pattern, affected or not. Then the record's duplicates are exactly the affected patterns,
// its two selection copies are the nodes as the command left them, selection 2 equals
// selection 1 on every node, and exactly the patterns the stamping rule names got a
// modification time. The plain rules read the nodes themselves, never the patterns'
// selection-free marks, so a write that goes around the setters fails the comparison.
#include "undofixture.h"

#include <map>
#include <random>
#include <set>
#include <tuple>

#include "design/tools/selection.h"
#include "patmodel/innerpts.h"
#include "patmodel/split.h"

using namespace undotest;

namespace {

std::vector<VertexRec *> ringNodes(VertexRec *first) {
  std::vector<VertexRec *> out;
  if (!first) return out;
  VertexRec *v = first;
  do {
    out.push_back(v);
    v = v->next;
  } while (v && v != first);
  return out;
}

/* Every node of a pattern: outline, split line, inner points. */
std::vector<VertexRec *> allNodes(PatRec **p) {
  std::vector<VertexRec *> out;
  for (VertexRec *first : {(*p)->outline, patSplitRing(p), (*p)->innerPoints})
    for (VertexRec *v : ringNodes(first)) out.push_back(v);
  return out;
}

bool ringHasBit(VertexRec *first, uint16_t bit) {
  for (VertexRec *v : ringNodes(first))
    if (v->flags & bit) return true;
  return false;
}

typedef std::tuple<int32_t, int32_t, int> NodeRef;  /* entry, node, kind */

/* What the plain rules expect, taken at the end of the command. */
struct Seen {
  std::map<PatRec **, std::vector<uint16_t>> outline, inner;  /* flags in ring order */
  std::set<PatRec **> stamped;
};

Seen gSeen;
std::mt19937 *gRng = nullptr;
int32_t gCode = 0;
std::vector<PatRec **> gPats;

void scatterBits(std::mt19937 &rng, int flips) {
  for (int k = 0; k < flips; k++) {
    PatRec **p = gPats[rng() % gPats.size()];
    std::vector<VertexRec *> nodes = allNodes(p);
    VertexRec *v = nodes[rng() % nodes.size()];
    setNodeFlags(v, (uint16_t)(v->flags ^ ((rng() % 3 == 0) ? kObjSel2 : kObjSel1)));
    if (rng() % 11 == 0) v->flags ^= kVFlagHidden;
  }
}

/* The affected rule read from the nodes and flags alone. */
bool plainHasSel1(PatRec **p) {
  if ((*p)->status & kStatusSel1) return true;
  for (VertexRec *v : allNodes(p))
    if (v->flags & kObjSel1) return true;
  for (AttachLinkRec *l = (*p)->annotLinks; l; l = l->next)
    if (((AnnotRec *)l->object)->flags & kObjSel1) return true;
  for (AttachLinkRec *l = (*p)->imageLinks; l; l = l->next)
    if (((ImageObjRec *)l->object)->flags & kObjSel1) return true;
  return false;
}

bool plainAffected(PatRec **p) {
  PatRec **root = (((*p)->attrs & kAttrLinkedCopy) && (*p)->parent) ? (*p)->parent : p;
  if (plainHasSel1(root)) return true;
  for (AttachLinkRec *l = (*root)->copyLinks; l; l = l->next)
    if (plainHasSel1((PatRec **)l->object)) return true;
  return false;
}

bool plainHasSelNode(PatRec **p) {
  if ((*p)->status & kStatusSel1) return true;
  for (VertexRec *v : allNodes(p))
    if (v->flags & kObjSel1) return true;
  return false;
}

int32_t flipAndLook(CmdArgsRec) {
  scatterBits(*gRng, (int)((*gRng)() % 4));
  if ((*gRng)() % 9 == 0) (*gPats[(*gRng)() % gPats.size()])->status |= kStatusSel1;
  gSeen = Seen{};
  const bool anySelVis = getFirstSelVisObj(kKindVertex) || getFirstSelVisObj(kKindInnerPoint);
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    for (VertexRec *v : ringNodes((*p)->outline)) gSeen.outline[p].push_back(v->flags);
    for (VertexRec *v : ringNodes((*p)->innerPoints)) gSeen.inner[p].push_back(v->flags);
    if (!anySelVis || gCode == 23) continue;
    bool stamp = isPatSelected(p, 1) ? gCode != 19
                                     : ringHasBit((*p)->outline, kObjSel1) ||
                                           ringHasBit((*p)->innerPoints, kObjSel1);
    if (!stamp) continue;
    gSeen.stamped.insert(p);
    if (((*p)->attrs & kAttrLinkedCopy) && (*p)->parent) gSeen.stamped.insert((*p)->parent);
  }
  return 1;
}

class SelScanTest : public UndoTest {
 protected:
  void build() {
    (*doc())->state[0]->dispB |= kDispBEditCopies;
    for (int i = 0; i < 6; i++) square(20.0 * i, 0, 10);
    PatRec **parent = square(0, 40, 12, "parent");
    PatRec **c1 = square(20, 40, 12, "copy 1"), **c2 = square(40, 40, 12, "copy 2");
    linkChildPat(c1, parent, kLinkOwned, 1);
    linkChildPat(c2, parent, 0, 2);
    PatRec **split = addPat({{0, 80}, {20, 80}, {40, 80}, {40, 100}, {20, 100}, {0, 100}});
    Handle h = NewHandle(2 * sizeof(DPoint));
    ((DPoint *)*h)[0] = DPoint{20, 85};
    ((DPoint *)*h)[1] = DPoint{20, 95};
    newPatSplit(2, h, nthVertex(split, 0)->outEdge, nthVertex(split, 3)->outEdge, 0.5, 0.5);
    DisposeHandle(h);
    ASSERT_NE(patSplitRing(split), nullptr);
    PatRec **inner = square(60, 80, 20, "inner");
    for (int i = 0; i < 3; i++) ASSERT_NE(addPatPoint(62.0 + 5 * i, 85, inner), nullptr);
    PatRec **owner = square(100, 80, 10, "owner");
    attachAnnotToPat(addAnnot("label", 101, 81), owner, kLinkOwned);
    attachImageToPat(addImage("pic.png", 102, 82), owner, 0);
    addAnnot("loose", 150, 150);
    for (PatRec **p = (*doc())->firstPat; p; p = (*p)->next)
      for (VertexRec *v : allNodes(p)) v->flags &= (uint16_t)~(kObjSel1 | kObjSel2);
    gPats = pats(doc());
  }
  static std::vector<PatRec **> pats(PatDoc **d) {
    std::vector<PatRec **> out;
    for (PatRec **p = (*d)->firstPat; p; p = (*p)->next) out.push_back(p);
    return out;
  }
  void TearDown() override {
    gPats.clear();
    gSeen = Seen{};
    UndoTest::TearDown();
  }
};

TEST_F(SelScanTest, TheRecorderMatchesThePlainRulesOverARandomRun) {
  build();
  std::mt19937 rng(20261216);
  gRng = &rng;
  const int32_t codes[3] = {8, 19, 23};
  int commands = 0, passedOver = 0, attachedOnly = 0, added = 0, marked = 0;
  for (int step = 0; step < 1500; step++) {
    SCOPED_TRACE("step " + std::to_string(step));
    if (rng() % 6 == 0) {
      undoCmd(doc());
      continue;
    }
    if (rng() % 9 == 0) {
      redoCmd(doc());
      continue;
    }
    gPats = pats(doc());
    /* Mostly a fresh, sparse selection; now and then the one the last step left. */
    if (rng() % 4 != 0)
      for (PatRec **p : gPats)
        for (VertexRec *v : allNodes(p)) v->flags &= (uint16_t)~(kObjSel1 | kObjSel2);
    scatterBits(rng, (int)(rng() % 5));
    if (rng() % 25 == 0) {
      PatRec **p = gPats[rng() % gPats.size()];
      ASSERT_NE(tryAddPatPoint(1.0 + (double)(rng() % 8), 1.0, p), nullptr);
      added++;
    }
    DocObjLists *lists = *(*doc())->objLists;
    for (AnnotRec *a = lists->annots; a; a = a->next)
      if (rng() % 7 == 0) a->flags ^= kObjSel1;
    /* The cached whole-pattern bit, now and then stale on a pattern not wholly selected. */
    for (PatRec **p : gPats) (*p)->status &= (uint8_t)~kStatusSel1;
    if (rng() % 13 == 0) (*gPats[rng() % gPats.size()])->status |= kStatusSel1;
    for (PatRec **p : gPats) (*p)->modTime = 0;
    /* The plain affected rule, before the command. When Undo left a state on view the
       recorder first puts that state's selection 2 back; the rule sees selection 1, which it
       leaves alone. */
    std::map<PatRec **, int> affected;
    for (PatRec **p : gPats) {
      affected[p] = plainAffected(p) ? 1 : 0;
      if (affected[p] && !plainHasSelNode(p) && (*p)->copyLinks == nullptr &&
          !((*p)->attrs & kAttrLinkedCopy))
        attachedOnly++;
    }
    gCode = codes[rng() % 3];
    ASSERT_EQ(doUndoableCmd(gCode, 0, 0, flipAndLook, cmdArgs(0)), 1);
    commands++;
    UndoRec *r = *list()->recs[0];
    ASSERT_EQ(r->patCount, (int32_t)gPats.size());
    std::vector<NodeRef> want[2];
    for (int32_t e = 0; e < r->patCount; e++) {
      const UndoPatEntry &pe = r->pats[e];
      ASSERT_EQ(pe.source, gPats[(size_t)e]);
      ASSERT_EQ(pe.copied, affected[pe.source]) << "entry " << e;
      if (!pe.copied) passedOver++;
      /* A duplicate keeps the nodes as they were; a shared pattern is read as the command
         left it, before selection 2 was made equal to selection 1. */
      std::vector<uint16_t> outline, inner;
      if (pe.copied) {
        for (VertexRec *v : ringNodes((*pe.snapshot)->outline)) outline.push_back(v->flags);
        for (VertexRec *v : ringNodes((*pe.snapshot)->innerPoints)) inner.push_back(v->flags);
      } else {
        outline = gSeen.outline[pe.snapshot];
        inner = gSeen.inner[pe.snapshot];
      }
      const std::vector<uint16_t> *rings[2] = {&outline, &inner};
      for (int ring = 0; ring < 2; ring++)
        for (size_t k = 0; k < rings[ring]->size(); k++) {
          uint16_t f = (*rings[ring])[k];
          NodeRef ref{e, (int32_t)k, ring == 0 ? 1 : 0};
          if (f & kObjSel1) want[0].push_back(ref);
          if (f & kObjSel2) want[1].push_back(ref);
        }
    }
    for (int s = 0; s < 2; s++) {
      std::vector<NodeRef> got;
      for (int32_t i = 0; i < r->sel[s].nodeCount; i++) {
        const UndoNodeRef &n = r->sel[s].nodes[i];
        got.push_back(NodeRef{n.entry, n.node, n.kind});
      }
      ASSERT_EQ(got, want[s]) << "selection copy " << s + 1;
    }
    std::set<PatRec **> stamped;
    for (PatRec **p = (*doc())->firstPat; p; p = (*p)->next) {
      if (isPatSelFree(p)) marked++;
      EXPECT_EQ((*p)->status & kStatusSel2, 0);
      for (VertexRec *v : allNodes(p))
        ASSERT_EQ((v->flags & kObjSel1) != 0, (v->flags & kObjSel2) != 0)
            << "selection 2 equals selection 1 on every node";
      if ((*p)->modTime) stamped.insert(p);
    }
    ASSERT_EQ(stamped, gSeen.stamped) << "code " << gCode;
  }
  gRng = nullptr;
  EXPECT_GT(commands, 1000);
  EXPECT_GT(passedOver, 5000) << "most patterns are shared";
  EXPECT_GT(attachedOnly, 10) << "some patterns are affected through an attachment alone";
  EXPECT_GT(added, 20);
  EXPECT_GT(marked, 3000) << "most patterns are passed over by their marks";
}

/* A selection bit written around the setters on a pattern the recorder has marked leaves the
   mark wrong: the check finds it, and the recorder stops on it in a debug build rather than
   lose the node from its record. */
TEST_F(SelScanTest, ABitWrittenAroundTheSettersIsCaught) {
  build();
  ASSERT_EQ(doUndoableCmd(8, 0, 0, [](CmdArgsRec) -> int32_t { return 1; }, cmdArgs(0)), 1);
  PatRec **p = gPats[2];
  ASSERT_TRUE(isPatSelFree(p));
  EXPECT_TRUE(checkSelFreeMarks(doc()));
  VertexRec *v = (*p)->outline->next;
  selectVertex(v, 1);
  EXPECT_FALSE(isPatSelFree(p)) << "a setter clears the mark";
  deselectVertex(v, 1);
  ASSERT_EQ(doUndoableCmd(8, 0, 0, [](CmdArgsRec) -> int32_t { return 1; }, cmdArgs(0)), 1);
  ASSERT_TRUE(isPatSelFree(p));
  v->flags |= kObjSel1;
  EXPECT_FALSE(checkSelFreeMarks(doc()));
  EXPECT_EQ(patHasSelectedNode(p, 1), 0) << "the mark is trusted";
#ifndef NDEBUG
  EXPECT_DEATH(doUndoableCmd(8, 0, 0, [](CmdArgsRec) -> int32_t { return 1; }, cmdArgs(0)),
               "checkSelFreeMarks");
#endif
  v->flags &= (uint16_t)~kObjSel1;
}

}  // namespace
