/*
 * alloc_sweep.h: allocation-failure sweeps for the tests of every folder.
 *
 * A sweep runs the code under test once with the first allocation failing, once with the
 * second, and so on, until a run makes every allocation it needs without the armed failure
 * firing: that run is the success, and every run before it took one out-of-memory path.
 *
 *   sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
 *     setUp();                                       // allocates normally
 *     int ok = sweep.run([&] { return build(); });   // the sweep.n()-th allocation fails
 *     if (!sweep.fired()) { EXPECT_EQ(ok, 1); return; }  // the last run: success
 *     EXPECT_EQ(ok, 0);                              // a failure, cleanly
 *   });
 *
 * The two functions are the allocator's test hook (the toolbox's tbMemFailAfter and
 * tbMemFaultFired, the engine's ne_alloc_fail_after and ne_alloc_fault_fired): failAfter(n, 0)
 * arms the n-th allocation from now, failAfter(0, 0) disarms, fired() tells whether it fired.
 * The failure is armed only inside sweep.run, so the body's own set-up and checks allocate
 * normally. Each run's failures are told with the allocation that failed; a fatal failure
 * (ASSERT_...) ends the sweep. The sweep returns the number of the successful run, and fails the
 * test when the body never calls run or no run succeeds within the limit. A step above 1 samples
 * the failures: the 1st, the (1 + step)-th, ... allocation, up to the first run that succeeds,
 * for code whose every failure is too long a sweep.
 *
 * Header-only, for tests; the engine's tests use it too.
 */
#ifndef VESTAMO_PLATFORM_BASE_TESTS_ALLOC_SWEEP_H
#define VESTAMO_PLATFORM_BASE_TESTS_ALLOC_SWEEP_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

class AllocationSweep {
 public:
  AllocationSweep(long n, std::function<void(long)> arm, std::function<bool()> firedNow)
      : n_(n), arm_(std::move(arm)), firedNow_(std::move(firedNow)) {}

  long n() const { return n_; }
  /* The armed failure fired during run. */
  bool fired() const { return fired_; }
  bool ran() const { return ran_; }

  /* Runs op with the n-th allocation from now failing, and gives op's result. */
  template <class Op>
  decltype(auto) run(Op &&op) {
    ran_ = true;
    arm_(n_);
    if constexpr (std::is_void_v<std::invoke_result_t<Op>>) {
      op();
      disarm();
    } else {
      decltype(auto) result = op();
      disarm();
      return result;
    }
  }

 private:
  void disarm() {
    fired_ = firedNow_();
    arm_(0);
  }

  long n_;
  std::function<void(long)> arm_;
  std::function<bool()> firedNow_;
  bool fired_ = false;
  bool ran_ = false;
};

template <class FailAfter, class Fired, class Body>
long sweepAllocationFailures(FailAfter failAfter, Fired fired, Body body, long limit = 100000,
                             long step = 1) {
  for (long n = 1; n <= limit; n += step) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
    AllocationSweep sweep(
        n, [&failAfter](long k) { failAfter(k, 0); }, [&fired] { return fired() != 0; });
    body(sweep);
    if (!sweep.ran()) {
      ADD_FAILURE() << "the sweep's body never ran the code under test";
      return n;
    }
    if (!sweep.fired() || ::testing::Test::HasFatalFailure()) return n;
  }
  ADD_FAILURE() << "an allocation still failed after " << limit << " runs";
  return limit;
}

#endif
