/*
 * importpositions_test.cpp: the positions of the patterns a garment takes in, as marker keeps
 * them while a plot's patterns are read back: recorded in list order only while recording is
 * on, never for linked copies or open outlines, the table growing past its first 200 entries,
 * and a table that cannot grow marking the recording failed.
 */
#include <gtest/gtest.h>

#include "marker/files/importpositions.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/garmentadd.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"
#include "patmodel/sizelists.h"

namespace {

class ImportPositions : public ::testing::Test {
 protected:
  void SetUp() override {
    initSizeTables();
    saved = {gProgram, gMarkerPatAddedHook};
    gProgram = kProgramMarker;
    gMarkerPatAddedHook = recordImportPosition;
    doc = newPatDoc();
    ASSERT_NE(doc, nullptr);
    gCurPatDoc = doc;
    gCurGarment = newGarment(1);
    ASSERT_NE(gCurGarment, nullptr);
  }
  void TearDown() override {
    endImportPositions();
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    disposePatDoc(doc);
    gCurPatDoc = nullptr;
    gProgram = saved.program;
    gMarkerPatAddedHook = saved.hook;
    gMemFailed = 0;
  }
  /* A named square at (x, y) in the document, lying where its offset puts it. */
  PatRec **square(const char *name, double x, double y) {
    Handle pts = NewHandle(4 * sizeof(DPoint));
    DPoint *p = (DPoint *)*pts;
    p[0] = makeDPt(0, 0), p[1] = makeDPt(10, 0), p[2] = makeDPt(10, 10), p[3] = makeDPt(0, 10);
    const int made = makePatFromPoints(doc, 4, pts, 0);
    DisposeHandle(pts);
    if (!made) return nullptr;
    PatRec **pat = (*doc)->firstPat;
    setPatName(pat, name);
    (*pat)->pendingOffset = makeDPt(x, y);
    return pat;
  }
  struct {
    ProgramKind program;
    void (*hook)(PatRec **);
  } saved{};
  PatDoc **doc = nullptr;
};

}  // namespace

// The patterns added to the garment are recorded in the document's list order (newest first);
// a linked copy and an open outline are not added, so not recorded; before the recording
// begins and after it ends nothing is.
TEST_F(ImportPositions, EveryAddedPatternInListOrderWhileRecording) {
  ASSERT_TRUE(square("1", 100, 20));
  ASSERT_TRUE(square("2", 250, 40));
  PatRec **linked = square("3", 999, 999);
  ASSERT_TRUE(linked);
  (*linked)->attrs |= kAttrLinkedCopy;
  ASSERT_TRUE(square("4", 400, 60));
  EXPECT_EQ(addDocPatsToGarment(), 1);
  EXPECT_EQ(importPositionCount(), 0) << "not recording yet";

  disposeGarment(gCurGarment);
  gCurGarment = newGarment(1);
  ASSERT_EQ(beginImportPositions(), 1);
  EXPECT_EQ(addDocPatsToGarment(), 1);
  ASSERT_EQ(importPositionCount(), 3);
  const DPoint want[3] = {{400, 60}, {250, 40}, {100, 20}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(importPositionAt(i).x, want[i].x) << i;
    EXPECT_EQ(importPositionAt(i).y, want[i].y) << i;
  }
  EXPECT_EQ(importPositionAt(3).x, 0) << "outside the table";
  EXPECT_FALSE(importPositionsFailed());
  endImportPositions();
  EXPECT_EQ(importPositionCount(), 0);
  EXPECT_FALSE(recordingImportPositions());
  (*linked)->attrs &= (uint8_t)~kAttrLinkedCopy;  /* a stand-in, no real copy */
}

// The table grows by 200 entries when full and keeps what it held; a table that cannot grow
// stops the recording, keeps its entries, marks the recording failed and sets the shared flag.
TEST_F(ImportPositions, TheTableGrowsAndAFailedGrowthIsReported) {
  PatRec **pat = square("1", 0, 0);
  ASSERT_TRUE(pat);
  ASSERT_EQ(beginImportPositions(), 1);
  for (int i = 0; i < 450; i++) {
    (*pat)->pendingOffset = makeDPt(i, -i);
    recordImportPosition(pat);
  }
  ASSERT_EQ(importPositionCount(), 450);
  for (int i : {0, 199, 200, 399, 400, 449}) EXPECT_EQ(importPositionAt(i).x, i) << i;

  ASSERT_EQ(beginImportPositions(), 1) << "a new recording starts empty";
  EXPECT_EQ(importPositionCount(), 0);
  for (int i = 0; i < kImportPositionsStep; i++) recordImportPosition(pat);
  tbMemFailAfter(1, 1);
  recordImportPosition(pat);
  tbMemFailAfter(0, 0);
  EXPECT_TRUE(importPositionsFailed());
  EXPECT_FALSE(recordingImportPositions());
  EXPECT_EQ(gMemFailed, 1);
  EXPECT_EQ(importPositionCount(), kImportPositionsStep);
  recordImportPosition(pat);
  EXPECT_EQ(importPositionCount(), kImportPositionsStep) << "stopped";
}
