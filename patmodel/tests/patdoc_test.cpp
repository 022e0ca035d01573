/*
 * patdoc_test.cpp: documents, patterns and their small records, in memory.
 */
#include <gtest/gtest.h>

#include <string>

#include <string.h>

#include "geometry/bound.h"
#include "geometry/ringedit.h"
#include "patmodel/annot.h"
#include "patmodel/dims.h"
#include "patmodel/tests/docfixture.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "services/util/numbertext.h"
#include "patmodeltest.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

TEST_F(DocTest, NewDocumentPageSizeFollowsUnits) {
  EXPECT_EQ((*gCurPatDoc)->pageWidth, 300);
  EXPECT_EQ((*gCurPatDoc)->pageHeight, 300);
  EXPECT_EQ((*gCurPatDoc)->nextPatId, 1);
  EXPECT_EQ((*gCurPatDoc)->writeVersion, -1);
  EXPECT_EQ((*gCurPatDoc)->shownState, -1);
  DocStateRec *st = *(*gCurPatDoc)->state;
  for (int g = 0; g < kPaletteGroups; g++) EXPECT_EQ(st->groupTool[g], g);
  EXPECT_EQ(st->dispA, 15);
  EXPECT_EQ(st->snapMode, 64);
  EXPECT_EQ(st->entryMode, 100);
  EXPECT_EQ(st->readoutMode, 6);
  EXPECT_EQ(st->refLine, nullptr);
  // Both text-edit records are made with the state: the entry field empty, on one line.
  ASSERT_NE(st->entryField, nullptr);
  ASSERT_NE(st->textField, nullptr);
  EXPECT_EQ(TEGetTextLength(st->entryField), 0);
  TEKey('1', st->entryField);
  TEKey(13, st->entryField);
  EXPECT_EQ(TECountLines(st->entryField), 1);
  TESetText("", 0, st->entryField);
  EXPECT_NEAR(st->maxZoom, 30000.0 / 1500.0 * 0.95, 1e-12);

  gDefUnits = kUnitsImperial;
  gCurTextStyle.size = 31;
  gDefTextStyle.size = 12;
  PatDoc **imp = newPatDoc();
  EXPECT_EQ(gCurTextStyle.size, 12);  /* reset to the preference default */
  gDefTextStyle.size = 0;
  ASSERT_NE(imp, nullptr);
  EXPECT_EQ((*imp)->pageWidth, 118);
  EXPECT_EQ((*imp)->pageHeight, 118);
  // The number text shows lengths in the current document's units through the hook.
  PatDoc **cur = gCurPatDoc;
  uint8_t (*savedUnits)(void) = gCurDocUnits;
  gCurDocUnits = curPatDocUnits;
  gCurPatDoc = imp;
  EXPECT_EQ(curPatDocUnits(), kUnitsImperial);
  unsigned char text[256];
  inchesToText(3.81, text, 52);
  EXPECT_EQ(std::string((char *)text + 1, text[0]), "1 1/2");
  gCurPatDoc = nullptr;
  EXPECT_EQ(curPatDocUnits(), 0);
  gCurPatDoc = cur;
  gCurDocUnits = savedUnits;
  disposePatDoc(imp);
}

TEST_F(DocTest, IdsAndDefaultNames) {
  PatRec **a = square();
  PatRec **b = square();
  EXPECT_EQ((*a)->id, 1);
  EXPECT_EQ((*b)->id, 2);
  EXPECT_STREQ((*a)->name, "_1");
  CopyCStringToPascal("FILE.PAT", (*gCurPatDoc)->fileInfo.name);
  setDefaultPatName(b);
  EXPECT_STREQ((*b)->name, "FILE_2");
  appendPatName(b, "X");
  EXPECT_STREQ((*b)->name, "FILE_2_X");
}

TEST_F(DocTest, LookupSkipsHiddenPatterns) {
  PatRec **a = square();
  PatRec **b = square();
  EXPECT_EQ(findPatByName("_1", gCurPatDoc), a);
  EXPECT_EQ(findPatByID(2, gCurPatDoc), b);
  (*a)->status |= kStatusHidden;
  EXPECT_EQ(findPatByName("_1", gCurPatDoc), nullptr);
  EXPECT_EQ(findPatByID(1, gCurPatDoc), nullptr);
  EXPECT_EQ(findOtherPatByName("_2", gCurPatDoc, b), nullptr);
}

static std::string order(void) {
  std::string s;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) s += (char)('A' + (*p)->id - 1);
  return s;
}

TEST_F(DocTest, BringToFrontStopsAtLockedPattern) {
  PatRec **d = square();
  square();
  square();
  PatRec **a = square();  /* ids 1..4 pushed at the head: list D C B A by id letter */
  ASSERT_EQ(order(), "DCBA");
  (*d)->attrs |= kAttrLocked;  /* id 1 = 'A' is last and locked */
  EXPECT_EQ(bringPatToFront(a), 1);
  EXPECT_EQ(order(), "CBDA");
  EXPECT_EQ(bringPatToFront(d), 0);  /* already last */
  EXPECT_EQ(sendPatToBack((*gCurPatDoc)->firstPat), 0);
}

TEST_F(DocTest, OffsetStaysPendingOnlyWithinTheGuard) {
  PatRec **p = square();
  double k = (*(*gCurPatDoc)->state)->maxZoom;
  setPatOffset(p, 100, 50);
  EXPECT_EQ((*p)->pendingOffset.x, 100);
  EXPECT_EQ((*p)->outline->pos.x, 0);
  setPatOffset(p, kPatOffsetLimit / k + 1, 0);  /* past the guard: applied at once */
  EXPECT_EQ((*p)->pendingOffset.x, 0);
  EXPECT_NEAR((*p)->outline->pos.x, kPatOffsetLimit / k + 1, 1e-9);
}

TEST_F(DocTest, DeleteSelectedVerticesRefusalsAndSuccess) {
  struct Case {
    bool open;
    int nSel;
    bool locked;
    short beep;
    long left;
  } cases[] = {
      {false, 2, false, 13, 4}, {false, 1, false, 0, 3}, {false, 1, true, 55, 4},
      {true, 3, false, 61, 4},  {true, 2, false, 0, 2},
  };
  for (const Case &c : cases) {
    PatRec **p = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, c.open);
    if (c.locked) (*p)->attrs |= kAttrLocked;
    VertexRec *v = (*p)->outline->next;
    for (int i = 0; i < c.nSel; i++, v = v->next) v->flags |= kVFlagSel1;
    clearBeepLog();
    EXPECT_EQ(deleteSelectedVertices(gCurPatDoc), c.beep == 0 ? 1 : 0);
    EXPECT_EQ(gLastBeepMessage, c.beep);
    EXPECT_EQ(countVertices((*p)->outline), c.left);
    EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
    deletePat(p, 1);
  }
}

TEST_F(DocTest, AssureCcwiseReversesOnceAndKeepsDimensionValues) {
  PatRec **p = addPat({{0, 0}, {0, 10}, {10, 10}, {10, 0}});  /* clockwise */
  VertexRec *v0 = (*p)->outline, *v1 = v0->next;
  DimRec *d = newDim(nullptr, v0, v1, 7, 3);
  d->sizeValues = (double *)NewPtrClear(2 * sizeof(double));
  d->sizeValues[1] = 42.5;
  (*p)->dims = d;
  EXPECT_FALSE(isPatCcw(p));
  ASSERT_EQ(assureCcwise(p), 1);
  EXPECT_TRUE(isPatCcw(p));
  EXPECT_NEAR(calcPatArea(p), 4.0, 1e-12);
  ASSERT_EQ((*p)->dims, d);  /* the same record, moved */
  EXPECT_EQ(d->sizeValues[1], 42.5);
  /* ends swapped, each on the image of its old vertex */
  EXPECT_TRUE(equalDPt(d->vertex2->pos, makeDPt(0, 0)));
  EXPECT_TRUE(equalDPt(d->vertex1->pos, makeDPt(0, 10)));
  VertexRec *after = (*p)->outline;
  EXPECT_EQ(assureCcwise(p), 1);
  EXPECT_EQ((*p)->outline, after);  /* nothing done the second time */
}

TEST_F(DocTest, AssureCcwiseLeavesAnOutlineWithoutArea) {
  /* Bow ties of two equal halves: the computed area is a rounding of nothing (here the x of
     the first point, a denormal, is lost in one order and not the other), so neither way round
     is reversed, and reading a written outline gives the same outline. */
  const double tiny = 3 * 5e-324;
  const std::vector<DPoint> ties[] = {
      {{tiny, -80}, {100, 80}, {100, 0}, {0, 0}},
      {{0, 0}, {100, 0}, {100, 80}, {tiny, -80}},
      {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
  };
  for (const std::vector<DPoint> &pts : ties) {
    PatRec **p = addPat(pts);
    VertexRec *before = (*p)->outline;
    EXPECT_TRUE(isPatCcw(p));
    ASSERT_EQ(assureCcwise(p), 1);
    EXPECT_EQ((*p)->outline, before);
    EXPECT_TRUE(equalDPt((*p)->outline->next->pos, pts[1]));
    deletePat(p, 1);
  }
  /* A thin piece with a real area still turns. */
  PatRec **p = addPat({{0, 0}, {0, 1e-6}, {1000, 1e-6}, {1000, 0}});
  EXPECT_FALSE(isPatCcw(p));
  deletePat(p, 1);
}

TEST_F(DocTest, RemapReversedMapsPositionsAndMismatchDropsDimensions) {
  PatRec **p = square();
  VertexRec *o = (*p)->outline;
  PatRec **q = square();
  VertexRec *r = (*q)->outline;
  for (int i = 0; i < 4; i++) {
    DimRec *d = newDim(nullptr, getNthNode(o, i), o, 0, 0);
    d->next = (*p)->dims;
    (*p)->dims = d;
  }
  remapPatDims(p, r, 1);
  int want[4] = {3, 2, 1, 0};  /* pushed in reverse: positions 3, 2, 1, 0 -> 1, 2, 3, 0 */
  int got = 0;
  for (DimRec *d = (*p)->dims; d; d = d->next, got++)
    EXPECT_EQ(d->vertex2, getNthNode(r, (4 - want[got]) % 4));
  /* put them back so purge keeps them, then a ring of another count drops them */
  for (DimRec *d = (*p)->dims; d; d = d->next) d->vertex1 = d->vertex2 = o;
  PatRec **t = addPat({{0, 0}, {5, 0}, {0, 5}});
  remapPatDims(p, (*t)->outline, 0);
  EXPECT_EQ((*p)->dims, nullptr);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(alertLogCount() - 1, &rec));
  EXPECT_EQ(memcmp(rec.text + 1, "unecpected num of vertices - loss of dimension data",
                   rec.text[0]),
            0);
}

/* An outline edit frees vertices without touching the measurements that end at them; the
   next purge drops those measurements without reading the freed vertices (the sanitizer
   would report a use after free). */
TEST_F(DocTest, PurgeDropsMeasurementsOfFreedVertices) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}});
  VertexRec *o = (*p)->outline;
  VertexRec *gone = getNthNode(o, 3);
  DimRec *keep = newDim(nullptr, getNthNode(o, 1), getNthNode(o, 2), 0, 0);
  DimRec *lost = newDim(nullptr, o, gone, 0, 0);
  keep->next = lost;
  (*p)->dims = keep;
  int changed = 0;
  (*p)->outline = mergeVertexIntoNeighbour(o, gone, 1, &changed);
  EXPECT_EQ(countVertices((*p)->outline), 4);
  purgePatDims(p);
  ASSERT_EQ((*p)->dims, keep);
  EXPECT_EQ(keep->next, nullptr);
}

/* The vertices between two go with their measurements; the edge that joins the two is
   straight, and so is the edge of two neighbours. */
TEST_F(DocTest, RemovingVerticesBetweenTakesTheirMeasurements) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}});
  VertexRec *o = (*p)->outline;
  VertexRec *a = getNthNode(o, 1), *b = getNthNode(o, 4);
  DimRec *keep = newDim(nullptr, a, b, 0, 0);
  DimRec *lost = newDim(nullptr, o, getNthNode(o, 3), 0, 0);
  keep->next = lost;
  (*p)->dims = keep;
  giveEdgeSpline(o->outEdge, 5);
  removeVerticesBetween(a, b);
  EXPECT_EQ(countVertices((*p)->outline), 3);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(a->outEdge, b->inEdge);
  EXPECT_EQ((*p)->dims, keep);
  EXPECT_EQ(keep->next, nullptr);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
  removeVerticesBetween(o, a);
  EXPECT_EQ(o->outEdge->curveType, kCurveLine);
  EXPECT_EQ(o->outEdge->spline, nullptr);
}

TEST_F(DocTest, ModelToViewSaturatesAndRounds) {
  int32_t x, y;
  modelToViewInts(2.5, -2.5, &x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, -3);
  modelToViewInts(1e300, -1e300, &x, &y);
  EXPECT_EQ(x, INT32_MAX);
  EXPECT_EQ(y, INT32_MIN);
  Point pt;
  modelToViewPt(makeDPt(40000, -40000), &pt);
  EXPECT_EQ(pt.h, 32767);
  EXPECT_EQ(pt.v, -32767);
  (*(*gCurPatDoc)->state)->zoom = 2.0;
  Rect r = {10, 10, 20, 20};
  modelRectToView(&r);
  EXPECT_EQ(r.top, 21);
  EXPECT_EQ(r.right, 41);
  Point m;
  viewPtToModelPt(Point{5, -5}, &m);
  EXPECT_EQ(m.v, 3);
  EXPECT_EQ(m.h, -3);
}

/* Every allocation of making a document, and of a pattern in it, may fail: each run ends with
   nil and no block left behind. */
TEST(DocMemory, FailedAllocationsLeaveNothing) {
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long n = sweep.n();
    long live = tbMemLiveBlocks();
    PatDoc **doc = sweep.run([&] { return newPatDoc(); });
    bool fired = sweep.fired();
    if (!fired) {
      ASSERT_NE(doc, nullptr);
      disposePatDoc(doc);
      EXPECT_EQ(tbMemLiveBlocks(), live);
      return;
    }
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(tbMemLiveBlocks(), live) << "failing allocation " << n;
  });
  gCurPatDoc = newPatDoc();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long n = sweep.n();
    long live = tbMemLiveBlocks();
    int32_t id = (*gCurPatDoc)->nextPatId;
    PatRec **pat = sweep.run([&] { return newPat(); });
    if (pat) {
      disposePat(pat);
      return;  /* done, or only the name failed: still a pattern */
    }
    EXPECT_EQ((*gCurPatDoc)->nextPatId, id);
    EXPECT_EQ(tbMemLiveBlocks(), live) << "failing allocation " << n;
  });
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = nullptr;
  gMemFailed = 0;
}

}  // namespace
