// The exchange model: list growth by step, copies, disposal of full models, failed allocations.
#include <gtest/gtest.h>

#include <cstring>

#include "design/exchange/dxfmodel.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/memory.h"

namespace {

// Builds models by hand and checks how their lists grow, how a polyline is copied and what is left
// after disposal or a failed allocation. Strings put into records come from NewPtr here, because
// the dispose functions free them together with their record. An appended record belongs to its
// list, so one call on the outermost owner releases the whole tree. Leaks show as a difference in
// tbMemLiveBlocks, and the forced failures also work through the global gDxfMemFailed.
char *str(const char *s) {
  char *p = (char *)NewPtr((Size)strlen(s) + 1);
  strcpy(p, s);
  return p;
}

TEST(DxfModel, ListsGrowByTheirStepAndKeepOrder) {
  DxfLayerSet *set = newDxfLayerSet();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->polylines.capacity, 2);
  EXPECT_EQ(set->points.capacity, 20);
  EXPECT_EQ(set->ellipses.capacity, 5);
  DxfPolyline *a[3];
  // The first capacity is 2, so three appends are the fewest that force the list to move its
  // pointers to a larger array.
  for (int i = 0; i < 3; i++) {
    a[i] = newDxfPolyline();
    ASSERT_EQ(appendDxfPolyline(set, a[i]), 1);
  }
  EXPECT_EQ(set->polylines.count, 3);
  EXPECT_EQ(set->polylines.capacity, 4);  // 2 -> 4 at the third
  for (int i = 0; i < 3; i++) EXPECT_EQ(dxfAt<DxfPolyline>(set->polylines, i), a[i]);
  // An index equal to the count is already out of range, even though the capacity of 4 has room
  // for it.
  EXPECT_EQ(dxfAt<DxfPolyline>(set->polylines, 3), nullptr);
  EXPECT_EQ(dxfAt<DxfPolyline>(set->polylines, -1), nullptr);
  disposeDxfLayerSet(set);
}

TEST(DxfModel, ConstructorsSetTheirDefaults) {
  DxfText *t = newDxfText();
  DxfInsert *ins = newDxfInsert();
  EXPECT_EQ(t->xScale, 1.0);
  EXPECT_EQ(t->string, nullptr);
  EXPECT_EQ(ins->xScale, 1.0);
  EXPECT_EQ(ins->yScale, 1.0);
  EXPECT_EQ(ins->zScale, 1.0);
  DxfBlock *b = newDxfBlock();
  for (DxfLayerSet *s : b->layers) EXPECT_NE(s, nullptr);
  disposeDxfText(t);
  disposeDxfInsert(ins);
  disposeDxfBlock(b);
}

/* A model with something in every list that owns strings or arrays. */
DxfModel *fullModel(void) {
  DxfModel *m = newDxfModel();
  for (int nBlock = 0; nBlock < 12; nBlock++) {  // past the blocks' first capacity
    DxfBlock *b = newDxfBlock();
    b->name = str("FRONT");
    b->secondName = str("FRONT");
    // Blocks 0 to 11 fill slots 0 to 11, one each, so disposal has to visit more than the first
    // layer set of a block.
    DxfLayerSet *s = b->layers[nBlock % kDxfLayerSlots];
    DxfPolyline *p = newDxfPolyline();
    for (int i = 0; i < 25; i++) appendDxfVertex(p, newDxfVertex());
    appendDxfPolyline(s, p);
    DxfText *t = newDxfText();
    t->string = str("Piece Name: FRONT");
    t->style = str("STANDARD");
    appendDxfText(s, t);
    DxfText *label = newDxfText();
    label->string = str("#12");
    appendDxfGradeLabel(s, label);
    DxfAttdef *a = newDxfAttdef();
    a->value = str("LINK:4");
    a->tag = str("DEPENDENCY");
    a->prompt = str("?");
    appendDxfAttdef(s, a);
    DxfSpline *sp = newDxfSpline();
    // Only the pointers are set here, not the counts beside them, so disposal has to free these
    // arrays by pointer.
    sp->knots = (double *)NewPtrClear(8 * sizeof(double));
    sp->controls = (DPoint *)NewPtrClear(4 * sizeof(DPoint));
    sp->fits = (DPoint *)NewPtrClear(2 * sizeof(DPoint));
    appendDxfSpline(s, sp);
    DxfLwPolyline *lw = newDxfLwPolyline();
    lw->points = (DPoint *)NewPtrClear(3 * sizeof(DPoint));
    appendDxfLwPolyline(s, lw);
    appendDxfPoint(s, newDxfPoint());
    appendDxfLine(s, newDxfLine());
    appendDxfCircle(s, newDxfCircle());
    appendDxfArc(s, newDxfArc());
    appendDxfEllipse(s, newDxfEllipse());
    appendDxfBlock(m, b);
    DxfInsert *ins = newDxfInsert();
    ins->blockName = str("FRONT");
    appendDxfInsert(m, ins);
    DxfText *h = newDxfText();
    h->string = str("UNITS: METRIC");
    appendDxfHeaderText(m, h);
  }
  return m;
}

TEST(DxfModel, DisposingAFullModelFreesEverything) {
  long before = tbMemLiveBlocks();
  DxfModel *m = fullModel();
  EXPECT_EQ(m->blocks.count, 12);
  EXPECT_EQ(m->blocks.capacity, 20);
  disposeDxfModel(m);
  EXPECT_EQ(tbMemLiveBlocks(), before);
  // Nil records of every kind are accepted.
  disposeDxfModel(nullptr);
  disposeDxfBlock(nullptr);
  disposeDxfLayerSet(nullptr);
  disposeDxfPolyline(nullptr);
  disposeDxfText(nullptr);
  disposeDxfAttdef(nullptr);
  disposeDxfSpline(nullptr);
  disposeDxfLwPolyline(nullptr);
  disposeDxfInsert(nullptr);
}

TEST(DxfModel, CopyOfAPolylineIsDeepAndFailsCleanly) {
  DxfPolyline *p = newDxfPolyline();
  p->flags = 1;
  p->startWidth = 0.5;
  for (int i = 0; i < 30; i++) {
    DxfVertex *v = newDxfVertex();
    v->x = i;
    v->bulge = i * 0.1;
    appendDxfVertex(p, v);
  }
  // Taken after the source polyline is built, so its own blocks are part of the baseline and only
  // leftovers of the copy can change the count.
  long before = tbMemLiveBlocks();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    // A failed allocation sets this global to 1, so every round starts by clearing it.
    gDxfMemFailed = 0;
    DxfPolyline *copy = nullptr;
    sweep.run([&] { return (copy = copyDxfPolyline(p)) != nullptr; });
    // The round in which no fault fired is the one with a complete copy to compare; in the others
    // the copy must be null.
    if (!sweep.fired()) {
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->flags, 1);
      EXPECT_EQ(copy->startWidth, 0.5);
      ASSERT_EQ(copy->vertices.count, 30);
      for (int i = 0; i < 30; i++) {
        DxfVertex *v = dxfAt<DxfVertex>(copy->vertices, i);
        // The vertices must be separate records: shared ones would be freed once with the copy and
        // again with the source.
        EXPECT_NE(v, dxfAt<DxfVertex>(p->vertices, i));
        EXPECT_EQ(v->x, i);
        EXPECT_DOUBLE_EQ(v->bulge, i * 0.1);
      }
      disposeDxfPolyline(copy);
      return;
    }
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(tbMemLiveBlocks(), before);  // nothing left over
  });
  disposeDxfPolyline(p);
}

TEST(DxfModel, ConstructorsFailWithoutLeftoversAndAppendsKeepTheList) {
  long before = tbMemLiveBlocks();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    // A block allocates a layer set for every slot, so a failure can strike halfway, and the
    // constructor then has to release the sets it already made.
    DxfBlock *b = nullptr;
    sweep.run([&] { return (b = newDxfBlock()) != nullptr; });
    if (!sweep.fired()) {
      disposeDxfBlock(b);
      return;
    }
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(tbMemLiveBlocks(), before);
  });
  DxfLayerSet *set = newDxfLayerSet();
  appendDxfPolyline(set, newDxfPolyline());
  appendDxfPolyline(set, newDxfPolyline());
  // Allocated before the fault is armed, so the one allocation that fails is the growth of the
  // full list, not the record itself.
  DxfPolyline *third = newDxfPolyline();
  gDxfMemFailed = 0;
  tbMemFailAfter(1, 0);
  EXPECT_EQ(appendDxfPolyline(set, third), 0);
  tbMemFailAfter(0, 0);
  EXPECT_EQ(gDxfMemFailed, 1);
  // Count and capacity are as before the failed append, so the two earlier polylines stay
  // reachable.
  EXPECT_EQ(set->polylines.count, 2);
  EXPECT_EQ(set->polylines.capacity, 2);
  // A refused append leaves the record with the caller. The set frees only the two it holds, so
  // the third needs its own disposal.
  disposeDxfPolyline(third);
  disposeDxfLayerSet(set);
  gDxfMemFailed = 0;
}

}  // namespace
