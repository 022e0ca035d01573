// Tests of the point information commands: new records shared by a group, editing one record of
// a group, copying from a clicked point, removing, the value text of the dialog in an imperial
// document, and the records' file form written, read and written again.
#include "undofixture.h"

#include <string.h>

#include "design/commands/pointinfocmds.h"
#include "geometry/pointinfo.h"
#include "patmodel/innerpts.h"
#include "services/prefs/newdocprefs.h"
#include "services/util/numbertext.h"
#include "storage/files/fileheader.h"

using namespace undotest;

namespace {

// Each test selects vertices of a small pattern, runs a point information command on them and then
// looks at the records their info pointers lead to. fields() builds the input and apply() parks it
// in a static before going through the recorder, with the edit flag travelling as the command's
// mode. The commands work from the selection, so a changed selection is followed by
// invalSelSummary() before the next command runs. The later tests leave the selection aside and
// check the value text and the file form.
class PointInfoTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    st()->zoom = 1.0;
  }
  void TearDown() override {
    // The imperial test swaps this global function, so it goes back before the next test asks for
    // units.
    gCurDocUnits = savedUnits;
    UndoTest::TearDown();
  }
  DocStateRec *st() { return *(*doc())->state; }
  // The name is a counted string: byte 0 holds the length and the text starts at byte 1, so "hem"
  // becomes 3, h, e, m. The rest stays zero from the initialiser.
  static PointInfoFields fields(const char *name, int32_t type, double v1, double v2, int32_t c1,
                                int32_t c2) {
    PointInfoFields f = {};
    f.name[0] = (unsigned char)strlen(name);
    memcpy(f.name + 1, name, f.name[0]);
    f.type = type;
    f.value1 = v1;
    f.value2 = v2;
    f.choice1 = c1;
    f.choice2 = c2;
    return f;
  }
  /* The fields applied as the dialog's OK would, through the recorder. */
  int32_t apply(const PointInfoFields &f, int edit) {
    // The lambda captures nothing, so it reaches the fields through this static. They must be set
    // before the command runs.
    gFields = f;
    return doUndoableCmd(edit ? kCodeEditPointInfo : kCodeNewPointInfo, 0, 0,
                         [](CmdArgsRec a) { return (int32_t)applyPointInfoFields(&gFields, a.mode); },
                         cmdArgs(edit));
  }
  static PointInfoFields gFields;
  // Taken when the fixture object is built, thus before SetUp or the test body can change it.
  uint8_t (*savedUnits)(void) = gCurDocUnits;
};
PointInfoFields PointInfoTest::gFields = {};

TEST_F(PointInfoTest, NewRecordOnThreePointsMakesOneGroupAndEditingOneChangesAll) {
  PatRec **p = square(0, 0, 40);
  VertexRec *a = nthVertex(p, 0), *b = nthVertex(p, 1), *c = nthVertex(p, 2);
  for (VertexRec *v : {a, b, c}) selectVertex(v, 1);
  invalSelSummary();
  // The counter's value becomes the group's number. Three points in one command use up one number,
  // so afterwards it stands at counter + 1.
  const int32_t counter = (*doc())->nextPointInfoId;
  ASSERT_EQ(apply(fields("seam", 1, 0, 0, 2, 3), 0), 1);
  EXPECT_EQ((*doc())->nextPointInfoId, counter + 1);
  for (VertexRec *v : {a, b, c}) {
    ASSERT_NE(v->info, nullptr);
    EXPECT_EQ(v->info->number, counter);
    EXPECT_EQ(v->info->choice1, 2);
  }
  EXPECT_EQ(nthVertex(p, 3)->info, nullptr);
  /* Edit: only b selected; the group joins the selection and takes the change. */
  deselectAll(doc(), 1);
  selectVertex(b, 1);
  invalSelSummary();
  ASSERT_EQ(selectSamePointInfo(), b);
  EXPECT_TRUE(isVertexSelected(a, 1) && isVertexSelected(c, 1));
  // Cut back to b alone, so the edit below has to reach a and c through the shared record and not
  // through the selection.
  deselectAll(doc(), 1);
  selectVertex(b, 1);
  invalSelSummary();
  ASSERT_EQ(apply(fields("hem", 2, 1.5, 2.5, 1, 2), 1), 1);
  for (VertexRec *v : {a, b, c}) {
    EXPECT_EQ(v->info->type, 2);
    EXPECT_EQ(v->info->value2, 2.5);
    EXPECT_EQ(v->info->name[0], 3);
    EXPECT_EQ(v->info->number, counter) << "the group keeps its number";
  }
}

TEST_F(PointInfoTest, CopyingFromAClickedPointJoinsItsGroup) {
  PatRec **p = square(0, 0, 40);
  VertexRec *src = nthVertex(p, 0), *d1 = nthVertex(p, 1), *d2 = nthVertex(p, 2);
  selectVertex(src, 1);
  invalSelSummary();
  ASSERT_EQ(apply(fields("src", 1, 0, 0, 3, 1), 0), 1);
  deselectAll(doc(), 1);
  selectVertex(d1, 1);
  invalSelSummary();
  ASSERT_EQ(apply(fields("own", 1, 0, 0, 1, 1), 0), 1);
  // d1 is still selected, so the copy meets both cases at once: d1, whose own record must give
  // way, and d2, which has none.
  selectVertex(d2, 1);
  invalSelSummary();
  startCopyPointInfo();
  EXPECT_EQ(st()->editMode, kModeCopyPointInfo);
  ASSERT_EQ(copyPointInfoFromClick(Point{0, 0}, src->pos, 0), 1);
  EXPECT_EQ(st()->editMode, 0);
  for (VertexRec *v : {d1, d2}) {
    ASSERT_NE(v->info, nullptr);
    EXPECT_EQ(v->info->number, src->info->number);
    EXPECT_EQ(v->info->choice1, 3);
  }
  EXPECT_TRUE(st()->dispB & kDispBPointInfo);
  /* A point without a record, and no point at all. */
  startCopyPointInfo();
  // The fourth corner was never given a record. The mode is started again before each click
  // because a click ends it.
  EXPECT_EQ(copyPointInfoFromClick(Point{0, 0}, nthVertex(p, 3)->pos, 0), 0);
  EXPECT_EQ(gLastBeepMessage, 72);
  startCopyPointInfo();
  EXPECT_EQ(copyPointInfoFromClick(Point{0, 0}, DPoint{200, 200}, 0), 0);
  EXPECT_EQ(gLastBeepMessage, 3);
}

TEST_F(PointInfoTest, RemovingWithoutSelectedPointsBeeps73AndChangesNothing) {
  PatRec **p = square(0, 0, 40);
  selectVertex(nthVertex(p, 0), 1);
  invalSelSummary();
  ASSERT_EQ(apply(fields("x", 1, 0, 0, 1, 1), 0), 1);
  deselectAll(doc(), 1);
  invalSelSummary();
  const long records = list()->count;
  EXPECT_EQ(doUndoableCmd(kCodeRemovePointInfo, 0, 0, [](CmdArgsRec) { return (int32_t)removeSelPointInfo(); },
                          cmdArgs(0)), 0);
  EXPECT_EQ(gLastBeepMessage, 73);
  EXPECT_EQ(list()->count, records);
  EXPECT_NE(nthVertex(p, 0)->info, nullptr);
  selectVertex(nthVertex(p, 0), 1);
  invalSelSummary();
  EXPECT_EQ(doUndoableCmd(kCodeRemovePointInfo, 0, 0, [](CmdArgsRec) { return (int32_t)removeSelPointInfo(); },
                          cmdArgs(0)), 1);
  EXPECT_EQ(nthVertex(p, 0)->info, nullptr);
  ASSERT_EQ(undoCmd(doc()), 1);
  // The pattern is looked up again through the document, so the check does not depend on p
  // outliving the Undo.
  EXPECT_NE(nthVertex((*doc())->firstPat, 0)->info, nullptr) << "Undo gives the record back";
}

TEST_F(PointInfoTest, AnImperialValueShownAgainIsKeptExactly) {
  (*doc())->units = kUnitsImperial;
  gCurDocUnits = curPatDocUnits;
  const double cm = 3.2;  /* 1.2598 in: shown cut to 1/32 */
  Str255 shown;
  inchesToText(cm, shown, 22);
  double v = 0;
  // 3.2 cm is 1.2598 in, which cut to 1/32 shows as 1 1/4 in, or 3.175 cm. Text equal to what was
  // shown must therefore return the old value and not the parsed one.
  ASSERT_EQ(pointInfoValueFromText(shown, shown, cm, &v), 1);
  EXPECT_EQ(v, cm) << "confirming unchanged keeps the value";
  double parsed = 0;
  parseLengthText(shown, &parsed);
  EXPECT_NE(parsed, cm) << "the shown text alone would have changed it";
  // Counted string of five characters, "1 1/2". It differs from the shown text, so it is parsed:
  // 1.5 in gives 3.81 cm.
  Str255 typed = {5, '1', ' ', '1', '/', '2'};
  ASSERT_EQ(pointInfoValueFromText(typed, shown, cm, &v), 1);
  EXPECT_NEAR(v, 1.5 * 2.54, 1e-9);
  Str255 bad = {3, 'a', 'b', 'c'};
  EXPECT_EQ(pointInfoValueFromText(bad, shown, cm, &v), 0);
}

TEST_F(PointInfoTest, RecordsSurviveWritingAndReadingByteForByte) {
  Handle h = NewHandle(4 * sizeof(DPoint));
  const DPoint corners[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
  memcpy(*h, corners, sizeof corners);
  ASSERT_EQ(makePatFromPoints(doc(), 4, h, 0), 1);
  DisposeHandle(h);
  PatRec **p = (*doc())->firstPat;
  // Clears any selection left from making the pattern, so the record goes to just the two points
  // chosen below.
  deselectAll(doc(), 1);
  // An inner point shares the record with an outline corner, so the written form has to carry one
  // record across both kinds of point.
  VertexRec *inner = addPatPoint(20, 20, p);
  ASSERT_NE(inner, nullptr);
  selectVertex(nthVertex(p, 1), 1);
  selectVertex(inner, 1);
  invalSelSummary();
  ASSERT_EQ(apply(fields("notch", 2, 1.25, -0.5, 2, 3), 0), 1);
  auto write = [](PatRec **pat) {
    return writeRecord([pat](short ref) {
      Boolean skip = 1;
      return writePat(pat, ref, &skip) != 0;
    });
  };
  const std::string bytes = write(p);
  MemStreamRec mem = {};
  short ref = memStreamOpen(&mem, bytes.data(), (long)bytes.size());
  // No file header is read here, so the version the reader goes by is set by hand before readPat.
  gReadFileVersion = kCurFileVersion;
  ASSERT_EQ(readPat(ref), 1);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  PatRec **back = (*doc())->firstPat;
  // Makes sure the pattern read back is a new one. Otherwise the byte comparison would set the
  // original against itself.
  ASSERT_NE(back, p);
  EXPECT_EQ(write(back), bytes);
  ASSERT_NE(nthVertex(back, 1)->info, nullptr);
  EXPECT_EQ(nthVertex(back, 1)->info->value1, 1.25);
}

}  // namespace
