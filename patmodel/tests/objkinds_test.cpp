// Object kinds: the selection rules of every kind (two selections, locked patterns, linked
// copies that may not be edited, hide-command refusals), the cached pattern bits, the walks over
// outline and split line, and the per-object hit tests.
#include "docfixture.h"
#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/objkinds.h"
#include "patmodel/patlinks.h"
#include "patmodel/patwalk.h"
#include "services/util/program.h"

struct SplitRec;

namespace {

// A split record as far as the walks read it: its first field is the split line's ring.
struct TestSplit {
  VertexRec *ring;
  EdgeRec *startEdge, *endEdge;
  double startParam, endParam;
};

class ObjKindsTest : public DocTest {
 protected:
  void TearDown() override {
    for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) {
      if ((*p)->split == nullptr) continue;
      disposeBound(((TestSplit *)(void *)(*p)->split)->ring);
      (*p)->split = nullptr;
    }
    delete split;
    DocTest::TearDown();
  }
  void setZoom(double z) { (*(*gCurPatDoc)->state)->zoom = z; }
  void allowCopyEdits(bool on) {
    uint8_t &b = (*(*gCurPatDoc)->state)->dispB;
    b = on ? (uint8_t)(b | kDispBEditCopies) : (uint8_t)(b & ~kDispBEditCopies);
  }
  // Gives pat a split line through the points, marked as split lines are.
  VertexRec *giveSplit(PatRec **pat, std::initializer_list<DPoint> pts) {
    VertexRec *ring = makeRing(pts, pat);
    for (VertexRec *v = ring;;) {
      v->flags = kVFlagSplitLine;
      v->outEdge->flags |= kEFlagSplitLine;
      if ((v = v->next) == ring) break;
    }
    split = new TestSplit{ring, (*pat)->outline->outEdge, (*pat)->outline->next->next->outEdge, 0.5, 0.5};
    (*pat)->split = (SplitRec *)(void *)split;
    return ring;
  }
  TestSplit *split = nullptr;
};

// Which kinds of pattern the rules treat differently.
enum PatCase { kPlain, kLocked, kFrozenCopy, kEditableCopy };

TEST_F(ObjKindsTest, SelectionRulesOfVerticesEdgesDartsAndPatterns) {
  struct Row {
    PatCase pat;
    bool vertex, edge, dart, pattern;  // may each be selected?
  } rows[] = {
      {kPlain, true, true, true, true},
      {kLocked, false, false, false, false},
      {kFrozenCopy, false, false, false, false},  // a dart's vertices are the copy's nodes
      {kEditableCopy, true, true, true, true},
  };
  for (const Row &r : rows) {
    for (int sel : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "case " << r.pat << " sel " << sel);
      PatRec **parent = square();
      PatRec **pat = addPat({{0, 0}, {10, 0}, {10, 10}, {5, 15}, {0, 10}});
      VertexRec *tip = addPatPoint(5, 5, pat);
      ASSERT_NE(tip, nullptr);
      VertexRec *o = (*pat)->outline;
      ASSERT_TRUE(addDart(tip, o->next->next->next, o->next->next, o->next->next->next->next, pat));
      markDartVertices((*pat)->darts);
      if (r.pat == kLocked) (*pat)->attrs |= kAttrLocked;
      if (r.pat == kFrozenCopy || r.pat == kEditableCopy) {
        ASSERT_TRUE(linkChildPat(pat, parent, 0, 0));
      }
      allowCopyEdits(r.pat == kEditableCopy);
      uint16_t other = sel ? kObjSel2 : kObjSel1;

      EXPECT_EQ(selectVertex(o, sel), r.vertex);
      EXPECT_EQ(isVertexSelected(o, sel), r.vertex);
      EXPECT_FALSE(o->flags & other);
      EXPECT_EQ(selectVertex(tip, sel), r.vertex) << "inner points follow the vertex rules";
      tip->flags &= (uint16_t)~(kObjSel1 | kObjSel2);
      EXPECT_EQ(selectEdge(o->next->outEdge, sel), r.edge);
      EXPECT_EQ(isEdgeSelected(o->next->outEdge, sel), r.edge);
      DartRec *d = (*pat)->darts;
      EXPECT_EQ(selectMarkDart(d, 1), r.dart);
      EXPECT_EQ(isDartSelected(d, 1), r.dart);
      deselectDart(d, 1);
      EXPECT_EQ(selectDart(d, sel), r.dart);
      EXPECT_EQ(isDartSelected(d, sel), r.dart);
      EXPECT_EQ(selectPat(pat, sel), r.pattern);
      EXPECT_EQ(isPatSelected(pat, sel), r.pattern);
      EXPECT_EQ(((*pat)->status & (sel ? kStatusSel1 : kStatusSel2)) != 0, r.pattern);
      EXPECT_FALSE(isPatSelected(pat, !sel)) << "the other selection stays empty";
      EXPECT_FALSE(o->next->next->flags & other);
    }
  }
}

TEST_F(ObjKindsTest, FlagWordKindsKeepTheTwoSelectionsApart) {
  ConstrLineRec *c = newConstrLine(1, 0, 0);
  ASSERT_NE(c, nullptr);
  c->flags = 0;
  // Annotations and images are used only through their leading flag word.
  uint16_t annot[8] = {0}, image[8] = {0};
  AnnotRec *a = (AnnotRec *)(void *)annot;
  ImageObjRec *img = (ImageObjRec *)(void *)image;

  EXPECT_TRUE(selectConstr(c, 1));
  EXPECT_TRUE(selectAnnot(a, 0));
  EXPECT_TRUE(selectImage(img, 1));
  EXPECT_TRUE(isConstrSelected(c, 1) && !isConstrSelected(c, 0));
  EXPECT_TRUE(isAnnotSelected(a, 0) && !isAnnotSelected(a, 1));
  EXPECT_TRUE(isImageSelected(img, 1) && !isImageSelected(img, 0));

  // Select-and-mark puts the object in selection 1 and sets the mark; deselect clears both.
  EXPECT_TRUE(selectMarkAnnot(a, 1));
  EXPECT_EQ(annot[0], kObjSel1 | kObjSel2 | kObjMark);
  deselectAnnot(a, 1);
  EXPECT_EQ(annot[0], kObjSel2);

  // Hidden by the hide command: cannot be selected in either selection.
  c->flags = kObjHideCmd;
  annot[0] = kObjHideCmd;
  image[0] = kObjHideCmd;
  for (int sel : {1, 0}) {
    EXPECT_FALSE(selectConstr(c, sel));
    EXPECT_FALSE(selectAnnot(a, sel));
    EXPECT_FALSE(selectImage(img, sel));
  }
  EXPECT_EQ(c->flags, kObjHideCmd);
  // An attached image follows the linked-copy rule.
  image[0] = kObjAttached;
  allowCopyEdits(false);
  EXPECT_FALSE(selectImage(img, 1));
  allowCopyEdits(true);
  EXPECT_TRUE(selectImage(img, 1));

  setConstrScratch(c);
  EXPECT_TRUE(isConstrScratch(c));
  clearConstrScratch(c);
  EXPECT_FALSE(isConstrScratch(c));
  disposeNodeChain(c);
}

TEST_F(ObjKindsTest, CachedPatternBitsFollowDeselection) {
  PatRec **pat = square();
  VertexRec *p = addPatPoint(5, 5, pat);
  ASSERT_NE(p, nullptr);
  p->flags = 0;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat)) v->flags |= kObjSel1 | kObjSel2;
  // Inner points do not count for the answer, which is then cached.
  EXPECT_TRUE(isPatSelected(pat, 1));
  EXPECT_TRUE((*pat)->status & kStatusSel1);
  EXPECT_TRUE(isPatSelected(pat, 0));
  deselectVertex((*pat)->outline->next, 1);
  EXPECT_FALSE((*pat)->status & kStatusSel1);
  EXPECT_TRUE((*pat)->status & kStatusSel2) << "the other selection's bit stays";
  EXPECT_FALSE(isPatSelected(pat, 1));
  EXPECT_TRUE(patHasSelectedVertex(pat, 1));

  // An edge whose ends are in different selections is selected in neither.
  VertexRec *o = (*pat)->outline;
  deselectPat(pat, 1);
  deselectPat(pat, 0);
  selectVertex(o, 1);
  selectVertex(o->next, 0);
  EXPECT_FALSE(isEdgeSelected(o->outEdge, 1));
  EXPECT_FALSE(isEdgeSelected(o->outEdge, 0));

  // Marks survive deselectPatKeepMarks only.
  selectMarkVertex(o, 1);
  deselectPatKeepMarks(pat, 1);
  EXPECT_TRUE(isVertexMarked(o));
  EXPECT_FALSE(isVertexSelected(o, 1));
  deselectPat(pat, 1);
  EXPECT_FALSE(isVertexMarked(o));
  EXPECT_EQ(selectPatOfVertex(o), 1);
  EXPECT_EQ(selectPatOfVertex(o), 0) << "already selected";
  EXPECT_TRUE(isVertexSelected(p, 1)) << "selecting a pattern takes its inner points";
}

TEST_F(ObjKindsTest, WalksRunThroughSplitLinesAndOnToTheNextPattern) {
  PatRec **second = square();
  PatRec **first = addPat({{100, 0}, {110, 0}, {110, 10}, {100, 10}});
  ASSERT_EQ((*gCurPatDoc)->firstPat, first);
  VertexRec *ring = giveSplit(first, {{105, 0}, {105, 5}, {105, 10}});

  std::vector<VertexRec *> seen;
  for (VertexRec *v = (VertexRec *)firstObject(kKindVertex, nullptr); v; v = nextVertex(v, nullptr))
    seen.push_back(v);
  ASSERT_EQ(seen.size(), 4u + 3u + 4u);
  EXPECT_EQ(seen[4], ring) << "the split line follows the outline";
  EXPECT_EQ(seen[6], ring->next->next);
  EXPECT_EQ(seen[7], (*second)->outline) << "then the next pattern";
  EXPECT_EQ(nextVertex(ring->next->next, first), nullptr) << "with the pattern given, the end";

  long edges = 0;
  EdgeRec *last = nullptr;
  for (EdgeRec *e = (EdgeRec *)firstObject(kKindEdge, first); e; e = nextEdge(e, first)) {
    edges++;
    last = e;
  }
  EXPECT_EQ(edges, 4 + 2) << "the split ring's closing edge is not part of the line";
  EXPECT_EQ(last, ring->next->outEdge);

  // Ring selection through the split record, whose first field is its ring.
  EXPECT_FALSE(splitHasSelectedVertex(first, 1));
  selectRing(split, 1);
  EXPECT_TRUE(isRingSelected(split, 1));
  EXPECT_FALSE(isRingSelected(split, 0));
  EXPECT_TRUE(splitHasSelectedVertex(first, 1));
  EXPECT_TRUE(splitEndSelected(first));
  EXPECT_TRUE(countUnselectedAtLeast(first, 4)) << "the outline's four are not selected";
  EXPECT_FALSE(countUnselectedAtLeast(first, 5));
  deselectRingEdges(ring, 1);
  EXPECT_FALSE(isRingSelected(split, 1));
  EXPECT_FALSE(splitHasSelectedVertex(first, 1));

  // A hidden split line is still walked, but neither its vertices nor its edges are hit.
  setZoom(1);
  EXPECT_TRUE(isVertexNearPt(105, 5, ring->next));
  EXPECT_TRUE(hitTestEdge(105.5, 2, ring->outEdge));
  ring->flags |= kObjHidden;
  EXPECT_FALSE(isVertexNearPt(105, 5, ring->next));
  EXPECT_FALSE(hitTestEdge(105.5, 2, ring->outEdge));
}

TEST_F(ObjKindsTest, ConstructionLinesAreAnEmptyChainWhileNotShown) {
  ConstrLineRec *c = newConstrLine(0, 1, -5);
  ASSERT_NE(c, nullptr);
  (*(*gCurPatDoc)->objLists)->constrLines = c;
  uint8_t &dispA = (*(*gCurPatDoc)->state)->dispA;
  dispA |= kDispAConstrLines;
  EXPECT_EQ(firstObject(kKindConstrLine, nullptr), c);
  dispA &= (uint8_t)~kDispAConstrLines;
  EXPECT_EQ(firstObject(kKindConstrLine, nullptr), nullptr);
  EXPECT_EQ(firstObject(kKindVertex, nullptr), nullptr) << "no patterns: empty chain";
  EXPECT_EQ(firstObject(7, nullptr), nullptr);
}

TEST_F(ObjKindsTest, HitTestsScaleWithZoomAndHonourRefusals) {
  PatRec **pat = addPat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  VertexRec *o = (*pat)->outline;
  EdgeRec *bottom = o->outEdge;  // (0,0) -> (100,0)
  setZoom(2);                    // 6 pixels are 3 model units
  EXPECT_TRUE(hitTestEdge(50, 2.9, bottom));
  EXPECT_FALSE(hitTestEdge(50, 3.1, bottom));
  EXPECT_TRUE(isVertexNearPt(2.9, 0, o));
  EXPECT_FALSE(isVertexNearPt(3.1, 0, o));

  // The pending translation is taken off the point: hits follow what is drawn.
  (*pat)->pendingOffset = makeDPt(0, 50);
  EXPECT_TRUE(hitTestEdge(50, 52.9, bottom));
  EXPECT_FALSE(hitTestEdge(50, 2.9, bottom));
  (*pat)->pendingOffset = makeDPt(0, 0);

  // A spline edge: the squared tolerance is 36 / zoom^2 = 9 at zoom 2.
  giveEdgeSpline(bottom, 5);
  EXPECT_TRUE(hitTestEdge(50, 2.9, bottom));
  EXPECT_FALSE(hitTestEdge(50, 3.1, bottom));

  // Linked copy that may not be edited: never hit.
  PatRec **owner = square();
  ASSERT_TRUE(linkChildPat(pat, owner, 0, 0));
  allowCopyEdits(false);
  EXPECT_FALSE(hitTestEdge(50, 0, bottom));
  EXPECT_FALSE(isVertexNearPt(0, 0, o));
  EXPECT_FALSE(hitTestPatOutline(50, 0, pat));
  allowCopyEdits(true);
  EXPECT_TRUE(hitTestEdge(50, 0, bottom));
  EXPECT_TRUE(hitTestPatOutline(50, 0, pat));
  disposeAttachLinkList((*owner)->copyLinks);  // a free pattern again
  (*owner)->copyLinks = nullptr;
  (*pat)->parent = nullptr;
  (*pat)->attrs &= (uint8_t)~kAttrLinkedCopy;

  // The region: inside, and near the outline from outside.
  setZoom(1);
  EXPECT_TRUE(hitTestPat(50, 50, pat));
  EXPECT_FALSE(hitTestPat(150, 50, pat));
  EXPECT_TRUE(hitTestPatOutline(104, 50, pat));
  EXPECT_FALSE(hitTestPatOutline(120, 50, pat));
  (*pat)->status |= kStatusHidden;
  EXPECT_FALSE(hitTestPat(50, 50, pat));
  EXPECT_FALSE(hitTestEdge(50, 0, bottom));
}

/* Which program runs decides only whether the outline of a linked copy that may not be edited
   is hit: marker hits it, closed or open; design does not. Its edges and vertices are refused
   in both programs. */
TEST_F(ObjKindsTest, MarkerHitsTheOutlinesOfLinkedCopies) {
  struct ProgramGuard {
    ~ProgramGuard() { gProgram = kProgramDesign; }
  } guard;
  setZoom(1);
  allowCopyEdits(false);
  PatRec **owner = square();
  PatRec **closed = addPat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  PatRec **open = addPat({{200, 0}, {300, 0}, {300, 100}, {200, 100}}, true);
  ASSERT_TRUE(linkChildPat(closed, owner, 0, 0));
  ASSERT_TRUE(linkChildPat(open, owner, 0, 0));
  struct Row {
    ProgramKind program;
    bool outlineHit;
  } rows[] = {{kProgramDesign, false}, {kProgramMarker, true}};
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "program " << r.program);
    gProgram = r.program;
    EXPECT_EQ(hitTestPatOutline(104, 50, closed), r.outlineHit);
    EXPECT_EQ(hitTestPatOutline(250, 1, open), r.outlineHit);
    EXPECT_FALSE(hitTestPatOutline(120, 50, closed)) << "still only within the pick radius";
    EXPECT_FALSE(hitTestPatOutline(200.5, 50, open)) << "still never along the gap";
    EXPECT_FALSE(hitTestEdge(250, 1, (*open)->outline->outEdge));
    EXPECT_FALSE(isVertexNearPt(0, 0, (*closed)->outline));
    (*closed)->status |= kStatusHidden;
    EXPECT_FALSE(hitTestPatOutline(104, 50, closed)) << "a hidden copy is never hit";
    (*closed)->status &= (uint8_t)~kStatusHidden;
  }
}

TEST_F(ObjKindsTest, GapEdgeOfAnOpenOutlineIsNeverHit) {
  PatRec **pat = addPat({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
  EdgeRec *gap = (*pat)->outline->inEdge;
  ASSERT_TRUE(gap->edgeFlags & kEdgeGap);
  setZoom(1);
  EXPECT_FALSE(hitTestEdge(0, 50, gap));
  EXPECT_FALSE(hitTestPat(50, 50, pat)) << "an open outline has no inside";
  EXPECT_TRUE(hitTestPatOutline(50, 1, pat));
  EXPECT_FALSE(hitTestPatOutline(0.5, 50, pat)) << "only along the gap";
}

TEST_F(ObjKindsTest, DartAndConstructionLineHits) {
  PatRec **pat = addPat({{0, 0}, {40, 0}, {50, 10}, {60, 0}, {100, 0}, {100, 100}, {0, 100}});
  VertexRec *tip = addPatPoint(50, 50, pat);
  VertexRec *o = (*pat)->outline;
  ASSERT_TRUE(addDart(tip, o->next->next, o->next, o->next->next->next, pat));
  DartRec *d = (*pat)->darts;
  markDartVertices(d);
  setZoom(1);
  EXPECT_TRUE(hitTestDart(55.9, 30, d));  // tip (50,50) to mid (50,10)
  EXPECT_FALSE(hitTestDart(56.1, 30, d));
  d->flags |= kDartHidden;
  EXPECT_FALSE(hitTestDart(50, 30, d));
  EXPECT_FALSE(isDartVisible(d));

  ConstrLineRec *c = newConstrLine(0, 1, -5);  // y = 5
  ASSERT_NE(c, nullptr);
  setZoom(3);
  EXPECT_TRUE(hitTestConstr(1000, 6.9, c));
  EXPECT_FALSE(hitTestConstr(1000, 7.1, c));
  c->flags |= kObjHidden;
  EXPECT_FALSE(hitTestConstr(1000, 5, c));
  disposeNodeChain(c);
}

}  // namespace
