/*
 * docfixture.h: the test fixture of the pattern-model tests: a current document, disposed and
 * checked for leaked blocks at the end of each test, with helpers that add small patterns.
 */
#ifndef VESTAMO_PATMODEL_TESTS_DOCFIXTURE_H
#define VESTAMO_PATMODEL_TESTS_DOCFIXTURE_H

#include <gtest/gtest.h>

#include "patmodeltest.h"

#include <string.h>

#include <initializer_list>
#include <vector>

#include "geometry/bound.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"

/* A current document that is disposed (and checked for leaks) at the end of each test. */
class DocTest : public ::testing::Test {
 protected:
  /* The toolbox makes its default port on first use of a region; that lasts for the program
     and is not the document's. */
  static void SetUpTestSuite() { makeToolboxPort(); }
  void SetUp() override {
    gMemFailed = 0;
    alertLogClear();
    clearBeepLog();
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
  }
  void TearDown() override {
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    gDefUnits = kUnitsMetric;
    EXPECT_EQ(tbMemLiveBlocks(), live);
  }
  /* A pattern at the head of the list with a ring through the given points. */
  PatRec **addPat(std::initializer_list<DPoint> pts, bool open = false) {
    return addPat(std::vector<DPoint>(pts), open);
  }
  PatRec **addPat(const std::vector<DPoint> &pts, bool open = false) {
    PatRec **pat = newPat();
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
    DisposeHandle(h);
    EXPECT_EQ(addPatWithBound(gCurPatDoc, pat, ring, open), 1);
    for (VertexRec *v = ring;;) {  /* nothing selected */
      v->flags &= (uint16_t)~kVFlagSel1;
      if ((v = v->next) == ring) break;
    }
    (*pat)->status &= (uint8_t)~kStatusSel1;
    return pat;
  }
  PatRec **square(double s = 10) { return addPat({{0, 0}, {s, 0}, {s, s}, {0, s}}); }
  long live = 0;
};

#endif
