// The engine's memory across requests: a small request with each allocation failing in turn
// ends with the request's error and leaves nothing behind, and the next request gives what it
// gives with memory to spare; ten thousand requests, valid and refused, leave the heap where
// it was.
#include <gtest/gtest.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fuzz/fuzz_polygon_input.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/stepping_clock.h"
#include "platform/base/tests/alloc_sweep.h"
#include "validation_fixtures.h"

namespace {

using valfix::Finding;
using valfix::Request;

std::vector<Finding> gSeen;

int32_t seen(NestErrorDetails *pDetails) {
  gSeen.push_back(valfix::finding_of(pDetails));
  return 0;
}

// Three pieces, one rotatable and one mirrored, and a hole in the surface.
void small_request(Request &r) {
  r.add(valfix::square(0, 0, 4));
  r.add(valfix::rect(10, 0, 3, 6), 90.0);
  r.add({0, 0, 2, 5, 6, 4, 5, 0}, 180.0, 1);
  r.aHoles.push_back(valfix::square(60, 40, 5));
}

struct Outcome {
  int32_t rc;
  std::vector<Finding> findings;
};

Outcome run_small_request() {
  Request r;
  small_request(r);
  r.termination_yield = 1.0;  // a full request ends with its first marker
  gSeen.clear();
  int32_t rc = r.run(textile_nesting_api, seen);
  return {rc, gSeen};
}

class RequestMemory : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    textile_nesting_api_set_mode(GetParam());
    // 100 s at every reading, so that a full request whose runs fail (memory short) still
    // ends after a few runs.
    steppingclock::install(100000);
  }
  void TearDown() override {
    textile_nesting_api_set_mode(1);
    steppingclock::remove();
  }
};

// Each failed allocation in turn (every step-th of them) with the request run once more after
// it: a request that fails for want of memory ends with the engine's out-of-memory error, the
// engine keeps no block of it and the next request gives what it gives with memory to spare.
void sweep_requests(long step) {
  const Finding kOutOfMemory = {NEST_ERROR_OUT_OF_MEMORY, 9, ""};
  Outcome want = run_small_request();
  int64_t before = engineBlocksInUse();
  long runs = sweepAllocationFailures(
      ne_alloc_fail_after, ne_alloc_fault_fired,
      [&](AllocationSweep &sweep) {
        Outcome got = sweep.run([] { return run_small_request(); });
        if (sweep.fired() && got.rc != want.rc) {
          EXPECT_EQ(got.rc, 1);
          EXPECT_EQ(std::count(got.findings.begin(), got.findings.end(), kOutOfMemory), 1)
              << "a request failed for want of memory without telling so";
        }
        EXPECT_EQ(stencil_table, nullptr);
        // A full request keeps some of its state for the next one, which a failed one may not
        // have made: the blocks are counted once the next request has run, so a leaked one
        // stays seen.
        Outcome next = run_small_request();
        EXPECT_EQ(next.rc, want.rc);
        EXPECT_EQ(next.findings, want.findings);
        EXPECT_EQ(engineBlocksInUse(), before);
      },
      100000, step);
  EXPECT_GT(runs, 20);
}

// Run mode 0 stops after validation and preparation; 1 goes on to the placement.
TEST_P(RequestMemory, EveryFailedAllocationEndsTheRequestWithItsErrorAndLeavesNothing) {
  // With the placement running the sweep fails each of some 2400 allocations in turn, which
  // takes about a minute of CPU under the sanitizers: too long for the suite, which runs the
  // sample below.
  if (GetParam() == 1 && !getenv("VESTAMO_LONG_SWEEPS"))
    GTEST_SKIP() << "the placement's sweep is long; VESTAMO_LONG_SWEEPS=1 runs it";
  sweep_requests(1);
}

INSTANTIATE_TEST_SUITE_P(RunModes, RequestMemory, ::testing::Values(0, 1));

// The placement's sweep in the suite: every 13th allocation, so that each stage of a full
// request (validation, the runs' preparation, the laying order, the placement pass, the
// hodographs and set operations, the result) has failure points in it.
class SampledRequestMemory : public RequestMemory {};

TEST_P(SampledRequestMemory, FailedAllocationsEndTheRequestWithItsErrorAndLeaveNothing) {
  sweep_requests(13);
}

INSTANTIATE_TEST_SUITE_P(FullRuns, SampledRequestMemory, ::testing::Values(1));

// A valid request and three refused ones (no polygons, a vertex that is not a number, a surface
// without width), over and over: neither the engine's blocks nor the process heap grow.
TEST(RequestMemory, TenThousandRequestsLeaveTheHeapWhereItWas) {
  textile_nesting_api_set_mode(0);
  auto one = [](int i) {
    Request r;
    switch (i % 4) {
      case 0: small_request(r); break;
      case 1: break;
      case 2: r.add({0, 0, 0, 1, std::nan(""), 1}); break;
      default:
        r.add(valfix::square(0, 0, 1));
        r.surface_width = 0.0;
        break;
    }
    return r.run(textile_nesting_api, nullptr);
  };
  // Whatever is made once and kept is made now. The blocks are counted as they are, the error
  // list of the last request included: every run below ends with the same request.
  for (int i = 0; i < 4; i++) one(i);
  int64_t blocks = ne_alloc_live_blocks();
  struct mallinfo2 heapBefore = mallinfo2();
  for (int i = 0; i < 10000; i++) ASSERT_LE(one(i), 1);
  EXPECT_EQ(ne_alloc_live_blocks(), blocks);
  struct mallinfo2 heapAfter = mallinfo2();
  // The process heap as the C library counts it (the sanitizer build's allocator keeps its own
  // books and reports nothing here, which the engine's count above covers).
  EXPECT_LE(heapAfter.uordblks, heapBefore.uordblks + 4096);
  textile_nesting_api_set_mode(1);
}

}  // namespace
