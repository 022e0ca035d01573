// Shared helpers of the pattern-model tests: the leak-checking fixture, alert counts, rules.
#ifndef VESTAMO_PATMODEL_TESTS_PATMODELTEST_H
#define VESTAMO_PATMODEL_TESTS_PATMODELTEST_H

#include <gtest/gtest.h>

#include <string>

#include "geometry/tests/geomtest.h"
#include "patmodel/grule.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

// The toolbox makes its default port on first use of a region (every pattern records one);
// that port lasts for the program, so suites that make patterns call this before any baseline.
inline void makeToolboxPort() {
  RgnHandle r = NewRgn();
  OpenRgn();
  CloseRgn(r);
  DisposeRgn(r);
}

// Every block a test makes must be gone when it ends (the geometry tests' fixture).
using PatModelTest = LeakCheckTest;

// The messages recorded since the last clear that went to the given error list entry.
inline long countErrorAlerts(short entry) {
  long n = 0;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec) && rec.kind == kAlertLogError && rec.entry == entry) n++;
  }
  return n;
}

// A rule of n sizes with the given base whose only explicit sizes are those listed.
inline GRuleRec **ruleWithExplicit(int n, int base, std::initializer_list<int> explicitSizes) {
  GRuleRec **rule = newGRule(base, n);
  if (rule == nullptr) return nullptr;
  for (int i = 0; i < kMaxSizes; i++) (*rule)->isExplicit[i] = 0;
  for (int i : explicitSizes) (*rule)->isExplicit[i] = 1;
  return rule;
}

// A rule of three sizes with base 1: size 2 moves by (dx, dy), size 0 by the opposite.
inline GRuleRec **threeSizeRule(double dx, double dy) {
  GRuleRec **r = newGRule(1, 3);
  if (r == nullptr) return nullptr;
  (*r)->deltas[0] = makeDPt(-dx, -dy);
  (*r)->deltas[2] = makeDPt(dx, dy);
  return r;
}

#endif
