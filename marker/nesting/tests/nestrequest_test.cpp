/*
 * nestrequest_test.cpp: building a nesting request from a marker: the values decided while
 * building (pattern type, combination, placement groups, product type), the request list
 * (new run ids, a rebuild that keeps the run id, a failed rebuild that keeps the previous
 * request, unlinking a request that is not the head), and every allocation failure of a build
 * leaving no request and no block behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nestfixture.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestsections.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

int32_t listLength() {
  int32_t n = 0;
  for (NestRequest *r = gNestRequests; r; r = r->next) n++;
  return n;
}

// Ends only because each call unlinks the head it is given; a dispose that left the head in the
// list would loop forever.
void disposeAllRequests() {
  while (gNestRequests) disposeNestRequest(gNestRequests->runId);
}

// The fixed arguments come back in the table test as a time limit of 30, a version limit of 15 and
// a stop yield of 100. A newId of 1 starts a new run, while 0 rebuilds the current one under its
// run id.
int32_t buildRequest(int32_t productIndex, int32_t combi, uint8_t newId) {
  return buildNestRequest(30, 0.0, 15, productIndex, 100, combi, 0, nullptr, newId);
}

}  // namespace

class NestRequestTest : public NestTest {
 protected:
  // Requests point at the fixture's marker, so they go before the base class takes the fixture
  // down.
  void TearDown() override {
    disposeAllRequests();
    gNestSectionsAtStart = 0;
    NestTest::TearDown();
  }
  /* Two entries of two pieces each, in placement groups g0 and g1. */
  void twoEntries(int16_t g0, int16_t g1) {
    e0 = fx.entry(0, 50, 100, 2);
    e1 = fx.entry(1, 40, 60, 2);
    ng().piecePlaceGroup[0] = g0;
    ng().piecePlaceGroup[1] = g1;
  }
  MPieceRec **e0 = nullptr, **e1 = nullptr;
};

// The values a build decides, one marker per row.
TEST_F(NestRequestTest, ValuesDecidedWhileBuilding) {
  // One row: how to change the standard marker, the arguments of the build, and the values
  // expected in the request. With built false the expected values are not looked at.
  struct Case {
    const char *name;
    std::function<void(MarkerFixture &, NestMarkerRec &, NestGarmentRec &)> dress;
    int16_t g0, g1;
    int32_t productIndex, combi;
    bool built;
    int32_t patternType, combiSent, productType;
    // Expected group of each polygon in request order. The entry added last comes first, so groups
    // 1 and 2 with two copies each give 2, 2, 1, 1.
    std::vector<int32_t> groups;
  };
  auto none = [](MarkerFixture &, NestMarkerRec &, NestGarmentRec &) {};
  const Case cases[] = {
      {"every piece held", [](MarkerFixture &f, NestMarkerRec &, NestGarmentRec &) {
         // Holding as many copies as were requested leaves no polygon to nest, which makes the
         // build fail.
         for (MPieceRec **e = (*f.doc)->pieces; e; e = (*e)->next)
           nestEntryRec(e)->heldCount = (*e)->requested;
       }, 1, 2, 1, 1, false, 0, 0, 0, {}},
      {"plain fabric", none, 1, 2, 1, 1, true, 0, 1, 1, {2, 2, 1, 1}},
      {"repeat across only", [](MarkerFixture &f, NestMarkerRec &, NestGarmentRec &) {
         (*(*f.doc)->params)->stripeRepeatY = 50;
       }, 1, 2, 1, 1, true, 1, 1, 1, {2, 2, 1, 1}},
      {"repeat along only", [](MarkerFixture &f, NestMarkerRec &, NestGarmentRec &) {
         (*(*f.doc)->params)->stripeRepeatX = 50;
       }, 1, 2, 1, 1, true, 2, 1, 1, {2, 2, 1, 1}},
      {"both repeats", [](MarkerFixture &f, NestMarkerRec &, NestGarmentRec &) {
         (*(*f.doc)->params)->stripeRepeatX = 50;
         (*(*f.doc)->params)->stripeRepeatY = 30;
       }, 1, 2, 1, 1, true, 2, 1, 1, {2, 2, 1, 1}},
      {"chain with two sections", [](MarkerFixture &, NestMarkerRec &m, NestGarmentRec &g) {
         // With two sections a combination of 0 is sent as 1; the next row has one section and
         // sends it as 0. Further down, 1 is sent as 2 when both entries share group 3.
         m.sectionCount = 2;
         g.sizeSection[0] = 1;
       }, 1, 2, 1, 0, true, 0, 1, 1, {2, 2, 1, 1}},
      {"chain with one section", none, 1, 2, 1, 0, true, 0, 0, 1, {2, 2, 1, 1}},
      {"gear in one group", none, 3, 3, 1, 1, true, 0, 2, 1, {3, 3, 3, 3}},
      {"mix: every polygon in group 1", none, 3, 2, 1, 2, true, 0, 2, 1, {1, 1, 1, 1}},
      {"product index 0", none, 1, 2, 0, 1, true, 0, 1, 20, {2, 2, 1, 1}},
      {"product index 2", none, 1, 2, 2, 1, true, 0, 1, 20, {2, 2, 1, 1}},
      {"product index 18", none, 1, 2, 18, 1, true, 0, 1, 20, {2, 2, 1, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new marker for each row, so held counts, repeats and sections of one row cannot leak into
    // the next.
    MarkerFixture f;
    f.entry(0, 50, 100, 2);
    f.entry(1, 40, 60, 2);
    NestGarmentRec &g = *nestGarmentRec(f.garment);
    g.piecePlaceGroup[0] = c.g0;
    g.piecePlaceGroup[1] = c.g1;
    c.dress(f, *nestMarkerRec(f.doc), g);
    const int32_t before = listLength();
    const int32_t id = buildRequest(c.productIndex, c.combi, 1);
    if (!c.built) {
      EXPECT_EQ(id, -1);
      EXPECT_EQ(listLength(), before) << "a failed build leaves no request";
    } else {
      ASSERT_GE(id, 0);
      NestRequest *r = findNestRequestById(id);
      // A new request goes to the head of the list.
      ASSERT_EQ(r, gNestRequests);
      // A repeat in Y alone gives 1; a repeat in X gives 2, with or without one in Y.
      EXPECT_EQ(r->patternType, c.patternType);
      EXPECT_EQ(r->combiType, c.combiSent);
      // This is not the code from nestProductCode(): index 2 has code 3 there, but is sent here as
      // type 20.
      EXPECT_EQ(r->productType, c.productType);
      EXPECT_EQ(std::vector<int32_t>(r->placeGroups, r->placeGroups + r->polyCount), c.groups);
      EXPECT_EQ(r->productPieces, 1);
      EXPECT_EQ(r->lengthOption, 0);
      EXPECT_EQ(r->timeLimitMin, 30);
      EXPECT_EQ(r->stopYield, 100.0);
      EXPECT_EQ(r->passCount, 3);
      EXPECT_EQ((*f.doc)->versionPieceCount, r->polyCount);
      EXPECT_EQ((*f.doc)->versionLimit, 15);
      EXPECT_EQ(findRunIdOfMarker(f.doc), id);
    }
    // The request points at this row's marker, so it goes before the marker's nesting records and
    // the marker itself.
    disposeAllRequests();
    forgetNestRecords(f.doc);
  }
}

TEST_F(NestRequestTest, SurfaceFromTheParameters) {
  twoEntries(1, 1);
  (*(*fx.doc)->params)->fabricWidth = 1500;
  (*(*fx.doc)->params)->stripeRepeatY = 25;
  // A bare record that is not in the request list, so the surface step runs without the rest of a
  // build.
  req = newNestRequestRecord(fx.doc);
  EXPECT_EQ(setNestSurface(req), 1);
  // The parameters are ten times the engine's units: 1500 becomes 150.0 and a repeat of 25 becomes
  // 2.5. Folding then doubles the width to 300.0.
  EXPECT_DOUBLE_EQ(req->surfaceWidth, 150.0);
  EXPECT_DOUBLE_EQ(req->yRepeat, 2.5);
  EXPECT_EQ(req->layerType, 0);
  (*(*fx.doc)->params)->fabricLayout = kFabricFolded;
  setNestSurface(req);
  EXPECT_DOUBLE_EQ(req->surfaceWidth, 300.0) << "folded fabric: both layers' width";
  EXPECT_EQ(req->layerType, 1);
}

// A rebuild (newId 0) keeps the run id and the list's length; a rebuild that fails leaves
// the previous request in place, and the steps a worker runs on it next stay clean.
TEST_F(NestRequestTest, RebuildKeepsTheRunAndAFailedRebuildKeepsTheRequest) {
  twoEntries(1, 2);
  const int32_t other = buildRequest(1, 1, 1);
  const int32_t id = buildRequest(1, 1, 1);
  ASSERT_GE(other, 0);
  ASSERT_EQ(id, other + 1);
  EXPECT_EQ(listLength(), 2);
  NestRequest *first = gNestRequests;

  EXPECT_EQ(buildRequest(1, 1, 0), id);
  EXPECT_EQ(listLength(), 2);
  // The rebuild puts a new record in the old one's place, so a pointer taken before it must be
  // looked up again by run id.
  EXPECT_NE(gNestRequests, first);
  EXPECT_EQ(gNestRequests->runId, id);
  EXPECT_EQ(gNestRequests->next->runId, other);
  // The counter holds the next id to give out, and the rebuild has not used one up.
  EXPECT_EQ(gNestRunCounter, id + 1);

  NestRequest *kept = gNestRequests;
  // Holding every requested copy is the simplest way to make the next rebuild fail.
  for (MPieceRec **e = (*fx.doc)->pieces; e; e = (*e)->next)
    nestEntryRec(e)->heldCount = (*e)->requested;
  EXPECT_EQ(buildRequest(1, 1, 0), -1);
  // The same record, not an equal copy: code that still holds the pointer after a failed rebuild
  // can go on using it.
  ASSERT_EQ(gNestRequests, kept);
  EXPECT_EQ(findNestRequestById(id), kept);
  EXPECT_EQ(listLength(), 2);
  /* What the worker does after a pass, on the request it holds. */
  savePassStart(kept);
  restoreSavedPass(kept);
  EXPECT_EQ(saveSectionResult(kept), 1);
  EXPECT_EQ(kept->marker, fx.doc);
}

TEST_F(NestRequestTest, DisposingARequestBehindTheHeadUnlinksIt) {
  twoEntries(1, 2);
  // New requests go in front, so the list runs c, b, a, and removing b has to link c to a.
  const int32_t a = buildRequest(1, 1, 1), b = buildRequest(1, 1, 1), c = buildRequest(1, 1, 1);
  ASSERT_GE(a, 0);
  NestRequest *head = gNestRequests;
  disposeNestRequest(b);
  EXPECT_EQ(gNestRequests, head);
  EXPECT_EQ(head->runId, c);
  ASSERT_NE(head->next, nullptr);
  EXPECT_EQ(head->next->runId, a);
  EXPECT_EQ(findNestRequestById(b), nullptr);
  disposeNestRequest(12345);  /* no such run: nothing */
  EXPECT_EQ(listLength(), 2);
  head->threadId = 7;
  EXPECT_EQ(findNestRequestByThread(7), head);
  // The busy flag belongs to the marker and not to the request. Both remaining requests share this
  // marker, so once it is set the search gives the first in the list.
  EXPECT_EQ(findBusyNestRequest(), nullptr);
  (*fx.doc)->busy = 1;
  EXPECT_EQ(findBusyNestRequest(), head);
  (*fx.doc)->busy = 0;
}

TEST(NestRequestProducts, TheProductTable) {
  // The codes do not follow the index: 2 gives 3, 3 gives 2 and 7 gives 13. Indexes outside 0 to
  // 18 give -1.
  const int32_t codes[] = {0, 1, 3, 2, 4, 5, 6, 13, 7, 8, 9, 10, 11, 12, 15, 16, 18, 19, 17};
  for (int32_t i = 0; i < 19; i++) EXPECT_EQ(nestProductCode(i), codes[i]) << i;
  EXPECT_EQ(nestProductCode(19), -1);
  EXPECT_EQ(nestProductCode(-1), -1);
}

TEST(NestRequestSweep, EveryAllocationFailureOfABuildLeavesNothing) {
  {
    // Makes and drops one marker before the blocks are counted, so that anything set up once and
    // kept does not look like a leak.
    MarkerFixture warm;
    warm.entry(0, 50, 100, 2);
    forgetNestRecords(warm.doc);
  }
  const long live = tbMemLiveBlocks();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    {
      MarkerFixture fx;
      fx.entry(0, 50, 100, 2);
      fx.entry(1, 40, 60, 3);
      nestGarmentRec(fx.garment)->piecePlaceGroup[1] = 2;
      // Only the build runs under the fault; the marker is made before it, so a failure cannot hit
      // the fixture.
      const int32_t id = sweep.run([&] { return buildRequest(1, 1, 1); });
      if (!sweep.fired()) {
        EXPECT_GE(id, 0);
        EXPECT_EQ(listLength(), 1);
      } else {
        // No failed allocation may be passed over: once one has fired, the build has to give no
        // run id and an empty list.
        EXPECT_EQ(id, -1);
        EXPECT_EQ(gNestRequests, nullptr) << "no request left";
      }
      // Clears the failure flag, which would otherwise carry over into the next run.
      gMemFailed = 0;
      disposeAllRequests();
      forgetNestRecords(fx.doc);
    }
    // Counted after the inner block closes, because the fixture's own blocks are released only
    // there.
    EXPECT_EQ(tbMemLiveBlocks(), live) << "run " << sweep.n();
  });
}
