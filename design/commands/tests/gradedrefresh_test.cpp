// Bringing graded outlines up to date: the document-wide rebuild of the patterns a command
// marked, with and without building outlines that did not exist, and a vertex's graded copies
// following it between corner and curve point.
#include "undofixture.h"

#include <math.h>

#include "design/commands/gradedrefresh.h"
#include "geometry/dirpoint.h"
#include "patmodel/gradedbound.h"
#include "platform/toolbox/cursors.h"

namespace {

using undotest::UndoTest;

class GradedRefresh : public UndoTest {
 protected:
  /* A square graded over S, M, L (base S) with its graded outlines built. */
  PatRec **graded(double x) {
    PatRec **p = square(x, 0, 40);
    gradeOver(p, {"S", "M", "L"});
    EXPECT_EQ(buildGradedBounds(p), 1);
    return p;
  }
};

// Only marked patterns are rebuilt: one with graded outlines follows its moved vertex, an
// unmarked one keeps its outlines as they were, and a marked one without outlines gets them
// only when they are forced. The cursor is the same afterwards.
TEST_F(GradedRefresh, OnlyMarkedPatternsAreRebuiltAndOnlyForcedOnesGainOutlines) {
  struct Case {
    int force, cursor;
  } const aCase[] = {{0, 1}, {1, 0}};
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.force);
    PatRec **marked = graded(0), **unmarked = graded(100), **bare = square(200, 0, 40);
    gradeOver(bare, {"S", "M", "L"});
    for (PatRec **p : {marked, unmarked, bare}) (*p)->status &= (uint8_t)~kStatusGradedStale;
    (*marked)->outline->pos.x -= 10;
    (*marked)->status |= kStatusGradedStale;
    (*bare)->status |= kStatusGradedStale;
    GradedBoundRec **kept = (*unmarked)->gradedBounds;
    InitCursor();
    const Cursor before = *tbCurrentCursor();
    EXPECT_EQ(rebuildChangedGradedBounds(doc(), c.force, c.cursor), c.force ? 2 : 1);
    EXPECT_EQ(memcmp(tbCurrentCursor(), &before, sizeof before), 0);
    /* Size L (the first record) lies two units a size outward of the moved vertex. */
    ASSERT_NE((*marked)->gradedBounds, nullptr);
    EXPECT_NEAR((*(*marked)->gradedBounds)->outline->pos.x, -10 + 2 * kGradeUnit, 1e-9);
    EXPECT_EQ((*unmarked)->gradedBounds, kept);
    EXPECT_EQ((*bare)->gradedBounds != nullptr, c.force != 0);
    for (PatRec **p : {marked, unmarked, bare}) deletePat(p, 1);
  }
}

TEST_F(GradedRefresh, NothingMarkedOnlyRedraws) {
  PatRec **p = graded(0);
  (*p)->status &= (uint8_t)~kStatusGradedStale;
  GradedBoundRec **kept = (*p)->gradedBounds;
  EXPECT_EQ(rebuildDocGradedBounds(doc()), 0);
  EXPECT_EQ((*p)->gradedBounds, kept);
}

// A vertex made a curve point gives every graded copy a direction point at the same offset
// from its graded position (no direction rule); made a corner again, the copies lose it.
TEST_F(GradedRefresh, GradedCopiesFollowAVertexBetweenCornerAndCurvePoint) {
  PatRec **p = graded(0);
  VertexRec *v = (*p)->outline->next;
  ASSERT_EQ(makeNotchVertex(v, 1), 1);
  ASSERT_NE(v->dirPoint, nullptr);
  const DPoint off = {v->dirPoint->x - v->pos.x, v->dirPoint->y - v->pos.y};
  EXPECT_EQ(drawVertexGradeMarks(v), 1);
  const std::vector<VertexRec *> copies = copiesOf(p, 1);
  ASSERT_EQ(copies.size(), 2u);
  for (VertexRec *w : copies) {
    EXPECT_EQ(w->kind, kVertexCurve);
    ASSERT_NE(w->dirPoint, nullptr);
    EXPECT_NEAR(w->dirPoint->x - w->pos.x, off.x, 1e-9);
    EXPECT_NEAR(w->dirPoint->y - w->pos.y, off.y, 1e-9);
  }
  /* Size L moved two units a size out, M one. */
  EXPECT_NEAR(copies[0]->pos.x - v->pos.x, 2 * kGradeUnit, 1e-9);
  EXPECT_NEAR(copies[1]->pos.x - v->pos.x, 1 * kGradeUnit, 1e-9);
  ASSERT_EQ(makeCornerVertex(v), 1);
  EXPECT_EQ(drawVertexGradeMarks(v), 1);
  for (VertexRec *w : copiesOf(p, 1)) {
    EXPECT_EQ(w->kind, kVertexCorner);
    EXPECT_EQ(w->dirPoint, nullptr);
  }
}

TEST_F(GradedRefresh, NothingToFollowWithoutGradedOutlinesOrOnASplitLine) {
  PatRec **bare = square(0, 0, 40);
  EXPECT_EQ(drawVertexGradeMarks((*bare)->outline), 0);
  PatRec **p = graded(100);
  VertexRec *v = (*p)->outline;
  v->flags |= kVFlagSplitLine;
  EXPECT_EQ(drawVertexGradeMarks(v), 0);
  v->flags &= (uint16_t)~kVFlagSplitLine;
  EXPECT_EQ(drawVertexGradeMarks(nullptr), 0);
}

}  // namespace
