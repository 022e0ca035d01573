/*
 * patdims_test.cpp: measurements of a pattern: the four measure types on a rectangle, the two
 * halves of the outline, doubling at a mirror line, graded values, replacing by name, the
 * refresh after a vertex went and deleting the selection's measurements.
 */
#include <gtest/gtest.h>

#include "patmodel/tests/docfixture.h"

#include <math.h>
#include <string.h>

#include <string>

#include "design/garments/patdims.h"
#include "geometry/bound.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/dims.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "services/ui/questions.h"
#include "shell/views/screenbounds.h"

namespace {

char *cname(const char *s) {
  char *p = (char *)NewPtrClear((Size)(strlen(s) + 1));
  memcpy(p, s, strlen(s));
  return p;
}

class PatDims : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    gQuestionAnswer = 0;
    clearQuestionLog();
    /* 40 x 20 cm */
    pat = addRect(0, 0, 200, 100);
  }
  void TearDown() override {
    gQuestionAnswer = 0;
    DocTest::TearDown();
  }
  PatRec **addRect(double x0, double y0, double x1, double y1) {
    return addPat({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  }
  VertexRec *vtx(int k, PatRec **p = nullptr) {
    VertexRec *v = (*(p ? p : pat))->outline;
    while (k-- > 0) v = v->next;
    return v;
  }
  double one(int a, int b, int type, int keep = 0) {
    double v = -1;
    measureDim(vtx(a), vtx(b), type, keep, 1, 0, &v);
    return v;
  }
  PatRec **pat = nullptr;
};

TEST_F(PatDims, TypesOnTheCurrentShape) {
  struct Case { int a, b, type; double cm; } cases[] = {
      {0, 2, kDimHorizontal, 40}, {0, 2, kDimVertical, 20},
      {0, 2, kDimStraight, sqrt(40.0 * 40 + 20 * 20)}, {0, 2, kDimAlongOutline, 60},
      {2, 0, kDimAlongOutline, 60}, {1, 0, kDimAlongOutline, 80},
  };
  for (const Case &c : cases) EXPECT_NEAR(one(c.a, c.b, c.type), c.cm, 1e-9) << c.a << c.b << c.type;
  /* The two directions along the outline always make up its length. */
  for (int a = 0; a < 4; a++) {
    for (int b = 0; b < 4; b++) {
      if (a == b) continue;
      EXPECT_NEAR(one(a, b, 3) + one(b, a, 3), 120, 1e-9);
    }
  }
}

TEST_F(PatDims, UngradedRecordHasOneValue) {
  ASSERT_NE(addPatDim(cname("Width"), vtx(0), vtx(1), kDimHorizontal, 0), nullptr);
  ASSERT_EQ(updatePatDimValues(pat), 1);
  DimRec *d = (*pat)->dims;
  ASSERT_NE(d->sizeValues, nullptr);
  EXPECT_EQ(GetPtrSize((Ptr)d->sizeValues), (Size)sizeof(double));
  EXPECT_NEAR(d->sizeValues[0], 40, 1e-9);
}

TEST_F(PatDims, DoublingAtAVerticalMirrorLine) {
  /* The right side x = 200 is the mirror line. */
  vtx(1)->flags2 |= kVFlag2MirrorEnd;
  vtx(2)->flags2 |= kVFlag2MirrorEnd;
  EXPECT_NEAR(one(0, 1, kDimHorizontal), 80, 1e-9);
  EXPECT_NEAR(one(0, 1, kDimHorizontal, 1), 40, 1e-9);  /* command key: kept single */
  EXPECT_NEAR(one(0, 2, kDimVertical), 20, 1e-9);       /* along the line: not doubled */
  EXPECT_NEAR(one(0, 1, kDimStraight), 80, 1e-9);
  /* Both ends on the line, the second following the first: the line itself, not doubled. */
  EXPECT_NEAR(one(1, 2, kDimAlongOutline), 20, 1e-9);
  int s = 9, h = 9, v = 9;
  EXPECT_EQ(getDimDoubling(vtx(0), vtx(3), &s, &h, &v), 0);
  EXPECT_EQ(s, 9);
  EXPECT_EQ(getDimDoubling(vtx(2), vtx(1), &s, &h, &v), 1);
  EXPECT_EQ(s + 2 * h + 4 * v, 3);
}

TEST_F(PatDims, DoublingAtAHorizontalMirrorLine) {
  vtx(2)->flags2 |= kVFlag2MirrorEnd;
  vtx(3)->flags2 |= kVFlag2MirrorEnd;
  EXPECT_NEAR(one(0, 3, kDimVertical), 40, 1e-9);
  EXPECT_NEAR(one(0, 3, kDimHorizontal), 0, 1e-9);
  EXPECT_NEAR(one(1, 3, kDimHorizontal), 40, 1e-9);  /* across the line's direction: single */
}

TEST_F(PatDims, SameNameAsksAndReplaces) {
  PatRec **other = addRect(300, 0, 400, 100);
  ASSERT_NE(addPatDim(cname("Hip"), vtx(0), vtx(1), 0, 0), nullptr);
  ASSERT_NE(addPatDim(cname("Hip"), vtx(0, other), vtx(1, other), 0, 0), nullptr);
  EXPECT_EQ(gQuestionCount, 0);  /* another pattern's name does not clash */
  /* Declined: nothing added. */
  EXPECT_EQ(addPatDim(cname("Hip"), vtx(1), vtx(2), 1, 0), nullptr);
  EXPECT_EQ(gLastQuestion, kDimReplaceQuestion);
  EXPECT_EQ(countPatDims(pat), 1);
  EXPECT_EQ((*pat)->dims->dimCode, 0);
  /* Case differs: a different name. */
  ASSERT_NE(addPatDim(cname("hip"), vtx(1), vtx(2), 1, 0), nullptr);
  EXPECT_EQ(countPatDims(pat), 2);
  /* Confirmed: the old record goes, the new one is at the head. */
  gQuestionAnswer = 1;
  DimRec *d = addPatDim(cname("Hip"), vtx(2), vtx(3), 2, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ((*pat)->dims, d);
  EXPECT_EQ(countPatDims(pat), 2);
  int hips = 0;
  for (DimRec *x = (*pat)->dims; x; x = x->next) hips += strcmp(x->label, "Hip") == 0;
  EXPECT_EQ(hips, 1);
  EXPECT_EQ(countPatDims(other), 1);
  /* Ends on two patterns are refused. */
  EXPECT_EQ(addPatDim(cname("Cross"), vtx(0), vtx(0, other), 0, 0), nullptr);
}

TEST_F(PatDims, RefreshDropsAMeasurementOfADeletedVertex) {
  ASSERT_NE(addPatDim(cname("A"), vtx(0), vtx(2), 2, 0), nullptr);
  ASSERT_NE(addPatDim(cname("B"), vtx(0), vtx(1), 0, 0), nullptr);
  ASSERT_EQ(deleteVertex(vtx(2)), 1);
  ASSERT_EQ(updatePatDimValues(pat), 1);
  ASSERT_EQ(countPatDims(pat), 1);
  EXPECT_STREQ((*pat)->dims->label, "B");
  EXPECT_NEAR((*pat)->dims->sizeValues[0], 40, 1e-9);
}

TEST_F(PatDims, DeleteLeavesHiddenAndUnselectedPatterns) {
  PatRec **hidden = addRect(300, 0, 400, 100);
  PatRec **unsel = addRect(500, 0, 600, 100);
  for (PatRec **p : {pat, hidden, unsel})
    ASSERT_NE(addPatDim(cname("M"), vtx(0, p), vtx(1, p), 0, 0), nullptr);
  for (PatRec **p : {pat, hidden, unsel}) deselectPat(p, 1);
  selectPat(pat, 1);
  selectPat(hidden, 1);
  (*hidden)->status |= kStatusHidden;
  EXPECT_EQ(selPatsHaveDims(), 1);
  /* No: nothing goes. */
  EXPECT_EQ(deleteSelPatDims(), 0);
  EXPECT_EQ(countPatDims(pat), 1);
  gQuestionAnswer = 1;
  gEraseOnUpdate = 0;
  EXPECT_EQ(deleteSelPatDims(), 1);
  EXPECT_EQ(gEraseOnUpdate, 1);
  EXPECT_EQ(countPatDims(pat), 0);
  EXPECT_EQ(countPatDims(hidden), 1);
  EXPECT_EQ(countPatDims(unsel), 1);
  EXPECT_EQ(selPatsHaveDims(), 0);
  EXPECT_EQ(deleteSelPatDims(), 0);
}

} // namespace
