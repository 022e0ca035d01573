// Tests of undo records and snapshots: what is shared and what duplicated, relinking of
// copies, attachments and groups, the selection copies, reverting, allocation failures, and a
// long random run of commands, Undo and Redo checked against the document as it was written.
#include "undofixture.h"

#include <random>

#include "platform/base/tests/alloc_sweep.h"

using namespace undotest;

namespace {

// The tests build a small document, run a command through doUndoableCmd or take a record directly
// with newUndoRec, then compare the text from serialise with the text taken earlier. That text
// leaves the selection marks out, so a test about selections looks at the vertices themselves.
// Handles are compared as well as contents, because a record shares the patterns a command does
// not touch and duplicates the others. A record made directly by a test belongs to the test, which
// must dispose of it before TearDown compares the block counts.
class RecordTest : public UndoTest {
 protected:
  // The distance travels in pt1.x, where moveSelected reads it. With nothing selected moveSelected
  // returns 0, which counts as a failed command, so a caller selects something first.
  int32_t moveBy(double dx, int32_t code = 8) {
    CmdArgsRec a = cmdArgs(0);
    a.pt1.x = dx;
    return doUndoableCmd(code, 0, 0, moveSelected, a);
  }
  // Returns the handles themselves in list order, so tests can check identity. The fixture adds at
  // the head, so the newest pattern comes first.
  static std::vector<PatRec **> pats(PatDoc **d) {
    std::vector<PatRec **> out;
    for (PatRec **p = (*d)->firstPat; p; p = (*p)->next) out.push_back(p);
    return out;
  }
};

TEST_F(RecordTest, AnEmptyDocumentGivesARecordOfCountsZero) {
  UndoRec **rec = newUndoRec(doc(), 8, 1);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ((*rec)->patCount, 0);
  EXPECT_EQ((*rec)->annotCount, 0);
  EXPECT_EQ((*rec)->constrCount, 0);
  EXPECT_EQ((*rec)->imageCount, 0);
  EXPECT_EQ((*rec)->pats, nullptr);
  EXPECT_EQ(recordUndoSelections(rec), 1);
  EXPECT_EQ((*rec)->sel[0].nodeCount + (*rec)->sel[1].nodeCount, 0);
  disposeUndoRec(nullptr, rec, doc());
}

// List order is c, b, a. Only b is selected, so c and a must come back as the very same handles
// while b's place is taken by its duplicate.
TEST_F(RecordTest, UndoPutsBackTheSelectedPatternAndLeavesEveryOtherTheSameObject) {
  PatRec **a = square(0, 0), **b = square(20, 0), **c = square(40, 0);
  selectWhole(b);
  std::string before = serialise(doc());
  ASSERT_EQ(moveBy(3), 1);
  EXPECT_EQ(nthVertex(b, 0)->pos.x, 23) << "the command changed the document's own pattern";
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(serialise(doc()), before);
  std::vector<PatRec **> now = pats(doc());
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0], c);
  EXPECT_NE(now[1], b) << "the pattern from before the command, a duplicate";
  // b can still be read here although it has left the document: the record keeps it for Redo.
  EXPECT_EQ((*now[1])->id, (*b)->id);
  EXPECT_EQ(now[2], a);
  ASSERT_EQ(redoCmd(doc()), 1);
  EXPECT_EQ(pats(doc())[1], b) << "Redo puts the changed pattern itself back";
}

// The shifts are 2 and then 5, so the vertex stands 7 from its start. The first Undo must leave it
// at 2 and the second at 0. The first Undo swaps in a duplicate of p, so the older record has to
// refer to that duplicate and no longer to p.
TEST_F(RecordTest, TwoCommandsOnOnePatternUndoToTheStateBeforeBoth) {
  PatRec **p = square(0, 0);
  square(30, 0);
  selectVertex(nthVertex(p, 1), 1);
  std::string before = serialise(doc());
  ASSERT_EQ(moveBy(2), 1);
  std::string middle = serialise(doc());
  ASSERT_EQ(moveBy(5), 1);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(serialise(doc()), middle);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(serialise(doc()), before) << "the older record was redirected to the first copy";
}

TEST_F(RecordTest, DuplicatedLinkedCopiesAreRelinkedToTheParentsDuplicate) {
  PatRec **parent = square(0, 0, 10, "parent");
  PatRec **c1 = square(20, 0, 10, "c1"), **c2 = square(40, 0, 10, "c2");
  ASSERT_EQ(linkChildPat(c1, parent, kLinkOwned, 3), 1);
  ASSERT_EQ(linkChildPat(c2, parent, 0, 5), 1);
  PatRec **loose = square(60, 0, 10, "loose");
  (*doc())->state[0]->dispB |= kDispBEditCopies;
  // One vertex of one copy is selected, yet the parent and the other copy must be duplicated with
  // it, while the loose pattern stays shared.
  selectVertex(nthVertex(c2, 0), 1);
  UndoRec **rec = newUndoRec(doc(), 8, 1);
  ASSERT_NE(rec, nullptr);
  UndoRec *r = *rec;
  ASSERT_EQ(r->patCount, 4);
  PatRec **snap[4];
  for (int i = 0; i < 4; i++) snap[i] = r->pats[i].snapshot;
  /* list order: loose, c2, c1, parent */
  EXPECT_EQ(snap[0], loose);
  EXPECT_FALSE(r->pats[0].copied);
  for (int i = 1; i < 4; i++) EXPECT_TRUE(r->pats[i].copied) << "the whole family is copied";
  // A duplicate that still named the document's own parent would refer to a pattern outside the
  // document once the record was put back.
  EXPECT_EQ((*snap[1])->parent, snap[3]);
  EXPECT_EQ((*snap[2])->parent, snap[3]);
  EXPECT_TRUE((*snap[1])->attrs & kAttrLinkedCopy);
  AttachLinkRec *l = (*snap[3])->copyLinks;
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->object, (void *)snap[2]) << "the copy list keeps its order";
  EXPECT_EQ(l->linkFlags, kLinkOwned);
  EXPECT_EQ(l->linkFlags2, 3);
  ASSERT_NE(l->next, nullptr);
  EXPECT_EQ(l->next->object, (void *)snap[1]);
  EXPECT_EQ(l->next->linkFlags2, 5);
  EXPECT_EQ(l->next->next, nullptr);
  // Relinking the duplicates must not add links to the live parent, whose list still ends after
  // its two copies.
  EXPECT_EQ((*parent)->copyLinks->next->next, nullptr) << "the document's parent is untouched";
  disposeUndoRec(nullptr, rec, doc());
}

// Annotation links run newest first, unlike copy links, which keep the order of linking.
// Duplicating a list by adding at its head would turn the order round, so both annotations are
// checked by their text.
TEST_F(RecordTest, AttachedObjectsFollowTheirOwnersDuplicateInTheirOrder) {
  PatRec **p = square(0, 0);
  AnnotRec *a1 = addAnnot("one", 0, 0), *a2 = addAnnot("two", 5, 5);
  AnnotRec *free = addAnnot("free", 50, 50);
  ImageObjRec *img = addImage("pic.png", 0, 0);
  ASSERT_EQ(attachAnnotToPat(a1, p, kLinkOwned), 1);
  ASSERT_EQ(attachAnnotToPat(a2, p, 0), 1);
  ASSERT_EQ(attachImageToPat(img, p, 0), 1);
  ConstrLineRec *line = addLine(1, 0, -5);
  selectVertex(nthVertex(p, 0), 1);
  UndoRec **rec = newUndoRec(doc(), 8, 1);
  ASSERT_NE(rec, nullptr);
  PatRec **snap = (*rec)->pats[0].snapshot;
  // One selected vertex is enough to duplicate the pattern. Its annotations and image are not
  // selected themselves and are duplicated because their owner is.
  ASSERT_NE(snap, p);
  AttachLinkRec *l = (*snap)->annotLinks;
  ASSERT_NE(l, nullptr);
  AnnotRec *d2 = (AnnotRec *)l->object, *d1 = (AnnotRec *)l->next->object;
  EXPECT_NE(d2, a2);
  EXPECT_EQ(strcmp(d2->text, "two"), 0) << "the last attached first, as in the source";
  EXPECT_EQ(strcmp(d1->text, "one"), 0);
  EXPECT_EQ(l->next->linkFlags, kLinkOwned);
  EXPECT_EQ(d1->owner, snap);
  EXPECT_TRUE(d1->flags & kAnnotAttached);
  ASSERT_NE((*snap)->imageLinks, nullptr);
  EXPECT_EQ(((ImageObjRec *)(*snap)->imageLinks->object)->owner, snap);
  /* the free annotation and the unselected line are shared */
  for (int i = 0; i < (*rec)->annotCount; i++) {
    if ((*rec)->annots[i].source == free) {
      EXPECT_EQ((*rec)->annots[i].snapshot, (void *)free);
    }
  }
  EXPECT_EQ((*rec)->constrs[0].snapshot, (void *)line);
  EXPECT_EQ((*p)->annotLinks->object, (void *)a2) << "the document's links are untouched";
  disposeUndoRec(nullptr, rec, doc());
}

// The ring p, q, r becomes q, r after the deletion and must take the first pattern in again on
// Undo. q and r are unselected and keep their handles, but the restored pattern may be another
// handle than p, so it is looked up by its id, 1.
TEST_F(RecordTest, AGroupRingIsRestoredByIds) {
  PatRec **p = square(0, 0), **q = square(20, 0), **r = square(40, 0);
  group({p, q, r});
  selectWhole(p);
  ASSERT_EQ(doUndoableCmd(2, 1, 0, deleteSelected, cmdArgs(0)), 1);
  ASSERT_EQ(findPatByID(1, doc()), nullptr);
  EXPECT_EQ((*q)->groupNext, r);
  EXPECT_EQ((*r)->groupNext, q) << "the ring closed behind the deleted pattern";
  ASSERT_EQ(undoCmd(doc()), 1);
  PatRec **back = findPatByID(1, doc());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ((*back)->groupNext, q);
  EXPECT_EQ((*q)->groupNext, r);
  EXPECT_EQ((*r)->groupNext, back);
  ASSERT_EQ(redoCmd(doc()), 1);
  EXPECT_EQ((*q)->groupNext, r);
  EXPECT_EQ((*r)->groupNext, q);
}

TEST_F(RecordTest, SelectionReferencesPastTheRingRestoreNothing) {
  PatRec **p = square(0, 0);
  AnnotRec *a = addAnnot("a", 0, 0);
  selectVertex(nthVertex(p, 2), 1);
  // The last argument 0 means selection 2, so the two selections of the record hold different
  // vertices.
  selectVertex(nthVertex(p, 3), 0);
  selectAnnot(a, 1);
  UndoRec **rec = newUndoRec(doc(), 8, 1);
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(recordUndoSelections(rec), 1);
  UndoSelCopy *s1 = &(*rec)->sel[0];
  ASSERT_EQ(s1->nodeCount, 1);
  // A node reference is the index of the pattern's entry in the record and the index of the vertex
  // from the start of the ring.
  EXPECT_EQ(s1->nodes[0].entry, 0);
  EXPECT_EQ(s1->nodes[0].node, 2);
  EXPECT_EQ(s1->nodes[0].kind, 1);
  EXPECT_EQ(s1->annotCount, 1);
  ASSERT_EQ((*rec)->sel[1].nodeCount, 1);
  EXPECT_EQ((*rec)->sel[1].nodes[0].node, 3);
  PatRec **snap = (*rec)->pats[0].snapshot;
  // Clears the marks the snapshot took over from the source, so that a mark found later can only
  // come from restoreUndoSelection.
  deselectPat(snap, 1);
  s1->nodes[0].node = 4;  /* one past the four vertices */
  // The ring is circular, so a walk of 4 steps without an end check would come back to vertex 0
  // and select it.
  restoreUndoSelection(rec, 1, 1);
  for (int i = 0; i < 4; i++) EXPECT_FALSE(isVertexSelected(nthVertex(snap, i), 1)) << i;
  s1->nodes[0].node = 1;
  s1->nodes[0].entry = 7;  /* no such entry */
  restoreUndoSelection(rec, 1, 1);
  for (int i = 0; i < 4; i++) EXPECT_FALSE(isVertexSelected(nthVertex(snap, i), 1)) << i;
  s1->nodes[0].entry = 0;
  // The second argument names the recorded selection to read, the third the selection to set.
  restoreUndoSelection(rec, 1, 2);
  EXPECT_TRUE(isVertexSelected(nthVertex(snap, 1), 0)) << "put back as selection 2";
  EXPECT_FALSE(isVertexSelected(nthVertex(snap, 1), 1));
  disposeUndoRec(nullptr, rec, doc());
}

TEST_F(RecordTest, AFailedCommandIsRevertedAndWhatItMadeIsDisposed) {
  PatRec **p = square(0, 0);
  selectWhole(p);
  ASSERT_EQ(moveBy(1), 1);
  std::string before = serialise(doc());
  // Leaves three kinds of change behind before failing: a moved pattern, a new one, and the moved
  // one deleted. The revert has to undo them together.
  auto addThenFail = [](CmdArgsRec a) -> int32_t {
    moveSelected(a);
    addSquare(a);
    deletePat(findPatByID(1, gCurPatDoc), 1);
    return 0;
  };
  CmdArgsRec a = cmdArgs(0);
  a.pt1.x = 4;
  EXPECT_EQ(doUndoableCmd(8, 0, 1, addThenFail, a), 0);
  EXPECT_EQ(serialise(doc()), before);
  // The failed command adds no record, so the Undo below takes back the earlier move by 1.
  EXPECT_EQ(list()->count, 1);
  ASSERT_EQ(undoCmd(doc()), 1);
  // Looked up by id because the revert and the Undo may each have put another handle in p's place.
  EXPECT_EQ(nthVertex(findPatByID(1, doc()), 0)->pos.x, 0);
}

TEST_F(RecordTest, AnAllocationFailureAtAnySnapshotStepGivesNoRecordAndAnUnchangedDocument) {
  PatRec **parent = square(0, 0, 10, "parent");
  PatRec **copy = square(20, 0, 10, "copy");
  ASSERT_EQ(linkChildPat(copy, parent, 0, 0), 1);
  AnnotRec *a = addAnnot("label", 0, 0);
  ASSERT_EQ(attachAnnotToPat(a, parent, 0), 1);
  ImageObjRec *img = addImage("pic.png", 0, 0);
  ASSERT_EQ(attachImageToPat(img, parent, 0), 1);
  addImage("other.png", 40, 40);
  ConstrLineRec *line = addLine(0, 1, -3);
  square(40, 0);
  // Id 3 is the square added just above, after the parent (1) and the copy (2).
  group({parent, findPatByID(3, doc())});
  selectWhole(parent);
  selectConstr(line, 1);
  std::string before = serialise(doc());
  long blocks = tbMemLiveBlocks();
  // The body runs again with the failure at a later allocation, until a run completes with none.
  // That last run must give a record of all 3 patterns.
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    // A failed run sets this flag, so it is cleared before the next one is judged.
    gMemFailed = 0;
    UndoRec **rec = sweep.run([&] { return newUndoRec(doc(), 8, 1); });
    if (!sweep.fired()) {
      ASSERT_NE(rec, nullptr);
      EXPECT_EQ((*rec)->patCount, 3);
      disposeUndoRec(nullptr, rec, doc());
      return;
    }
    EXPECT_EQ(rec, nullptr);
    EXPECT_NE(gMemFailed, 0);
    EXPECT_EQ(serialise(doc()), before);
    // A snapshot broken off half way must have freed the duplicates it had already made.
    EXPECT_EQ(tbMemLiveBlocks(), blocks);
  });
  gMemFailed = 0;
}

/* ---- The random run ---- */

class RandomRunTest : public RecordTest {
 protected:
  void build() {
    (*doc())->state[0]->dispB |= kDispBEditCopies;
    PatRec **parent = square(0, 0, 12, "parent");
    PatRec **c1 = square(20, 0, 12, "copy 1"), **c2 = square(40, 0, 12, "copy 2");
    linkChildPat(c1, parent, kLinkOwned, 1);
    linkChildPat(c2, parent, 0, 2);
    PatRec **g1 = square(0, 40, 10, "g1"), **g2 = square(20, 40, 10, "g2");
    PatRec **g3 = square(40, 40, 10, "g3");
    group({g1, g2, g3});
    square(80, 80, 15, "loose");
    AnnotRec *a = addAnnot("front", 1, 1);
    attachAnnotToPat(a, parent, kLinkOwned);
    AnnotRec *b = addAnnot("back", 3, 3);
    attachAnnotToPat(b, g2, 0);
    addAnnot("note", 90, 90);
    ImageObjRec *i = addImage("pic.png", 2, 2);
    attachImageToPat(i, parent, 0);
    addImage("loose.png", 60, 60);
    addLine(1, 0, -30);
    addLine(0, 1, -50);
  }

  /* A random selection of nodes and objects in selection 1. */
  void select(std::mt19937 &rng) {
    deselectAll(doc(), 1);
    std::vector<PatRec **> all = pats(doc());
    // Picks 0 to 2 patterns. With none picked, and no object either, move and delete find nothing
    // and fail, which exercises that path too.
    int picks = (int)(rng() % 3);
    for (int k = 0; k < picks && !all.empty(); k++) {
      PatRec **p = all[rng() % all.size()];
      if (rng() % 2) selectWhole(p);
      else selectVertex(nthVertex(p, (int)(rng() % 4)), 1);
    }
    DocObjLists *lists = *(*doc())->objLists;
    if (rng() % 4 == 0)
      for (AnnotRec *a = lists->annots; a; a = a->next)
        if (rng() % 2) selectAnnot(a, 1);
    if (rng() % 4 == 0)
      for (ConstrLineRec *c = lists->constrLines; c; c = c->next)
        if (rng() % 2) selectConstr(c, 1);
    if (rng() % 5 == 0)
      for (ImageObjRec *i = lists->images; i; i = i->next)
        if (rng() % 2) selectImage(i, 1);
  }
};

TEST_F(RandomRunTest, TenThousandStepsUndoAndRedoToTheStatesAsWritten) {
  build();
  // The seed is fixed, so the step named in a failure trace can be reached again by rerunning.
  std::mt19937 rng(20261215);
  // hist holds the text of each state and cur is the index of the one the document should now be
  // in. Undo steps cur back, Redo steps it forward, and a successful command cuts off what lies
  // after it.
  std::vector<std::string> hist{serialise(doc())};
  size_t cur = 0;
  int undos = 0, redos = 0, commands = 0;
  for (int step = 0; step < 10000; step++) {
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_EQ(danglingRefs(doc()), "");
    unsigned what = rng() % 10;
    // Of ten values three give Undo, two Redo and five a command.
    if (what < 3) {
      int32_t r = (int32_t)undoCmd(doc());
      if (r) {
        // Checked in one direction only: hist keeps all states while the fixture sets gUndoSlots
        // to 17, so Undo may have nothing left although cur is above 0.
        ASSERT_GT(cur, 0u);
        cur--;
        undos++;
      }
      ASSERT_EQ(firstDiff(serialise(doc()), hist[cur]), "") << "after Undo " << r;
    } else if (what < 5) {
      int32_t r = (int32_t)redoCmd(doc());
      // With 3 states and cur at 1 Redo must work; at 2 it must return 0. States after cur stay in
      // hist when a command fails, so this also checks that a failed command does not cost the
      // user Redo.
      ASSERT_EQ(r != 0, cur + 1 < hist.size()) << "Redo is there exactly when a state is";
      if (r) {
        cur++;
        redos++;
      }
      ASSERT_EQ(firstDiff(serialise(doc()), hist[cur]), "") << "after Redo";
    } else {
      select(rng);
      CmdArgsRec a = cmdArgs(0);
      // The distance runs from -3 to 3. A move by 0 still counts as done when something is
      // selected, so two neighbouring states may have equal text.
      a.pt1 = DPoint{(double)(rng() % 7) - 3, (double)(rng() % 50)};
      int32_t r = 0;
      size_t npats = pats(doc()).size();
      // Below 4 patterns the draw is 0 to 2, which leaves out deletion, so the document can grow
      // again. Otherwise 1 and 3 both move, and 5 falls to the default, a command that fails
      // without touching anything.
      switch (rng() % (npats < 4 ? 3 : 6)) {
        case 0: r = doUndoableCmd(3, 0, 0, addSquare, a); break;
        case 1: case 3: r = doUndoableCmd(8, 0, 0, moveSelected, a); break;
        case 2: r = doUndoableCmd(8, 0, 1, moveThenFail, a); break;
        case 4: r = doUndoableCmd(2, 1, 0, deleteSelected, a); break;
        default: r = doUndoableCmd(12, 0, 0, failUntouched, a); break;
      }
      ASSERT_EQ(danglingRefs(doc()), "") << "after command " << r;
      if (r) {
        // With 5 states and cur at 2, states 3 and 4 are dropped, the new one becomes state 3 and
        // cur follows it.
        hist.resize(cur + 1);
        hist.push_back(serialise(doc()));
        cur++;
        commands++;
      } else {
        ASSERT_EQ(firstDiff(serialise(doc()), hist[cur]), "") << "a failed command changes nothing";
      }
    }
    ASSERT_TRUE(checkPatDoc(doc()));
    ASSERT_EQ(gMemFailed, 0);
  }
  // Guards against a run that passes because Undo, Redo or the commands hardly ever succeeded.
  // About 3000 Undo, 2000 Redo and 5000 command attempts are expected.
  EXPECT_GT(undos, 1000);
  EXPECT_GT(redos, 500);
  EXPECT_GT(commands, 1000);
}

}  // namespace
