// The export's model pieces: block names, cleaned texts, notch points and their round trip
// through the import's reading of them, annotation rotation, header texts; and the showing of
// the collected warnings.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "design/exchange/dxfexport.h"
#include "design/exchange/dxfmessages.h"
#include "design/exchange/dxfwarnshow.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/ui/strutils.h"

namespace {

// Builds a garment whose articles are linked in the order of the names, because the index passed
// to makeBlockName is a position in this list. The caller frees the result with disposeGarment.
GarmentRec **garmentOf(std::initializer_list<const char *> names) {
  GarmentRec **g = newGarment(1);
  ArticleRec **last = nullptr;
  for (const char *n : names) {
    ArticleRec **a = newArticle();
    // The name set by newArticle is freed before it is replaced, or its block would leak.
    DisposePtr((*a)->name);
    (*a)->name = newCStrCopy(n);
    if (last) (*last)->next = a;
    else (*g)->articles = a;
    last = a;
    (*g)->articleCount++;
  }
  return g;
}

// Wraps makeBlockName for comparison as a string. The size is what the callee is told, so it can
// be set small to test cutting, but must not exceed the 256 bytes of the local buffer.
std::string blockName(GarmentRec **g, int32_t i, const char *name, size_t size = 256) {
  char out[256];
  makeBlockName(g, i, name, out, size);
  return out;
}

TEST(DxfExportNames, RepeatedPatternsAndBlanksAndTheStylePrefix) {
  GarmentRec **g = garmentOf({"X", "BACK", "X", "X", "FRONT PART\nLEFT"});
  DisposePtr((*g)->styleName);
  (*g)->styleName = newCStrCopy("SHIRT");
  EXPECT_EQ(blockName(g, 0, "X"), "X");
  // The number counts the earlier articles with the same block name: one "X" precedes index 2 and
  // two precede index 3. The first one gets no number.
  EXPECT_EQ(blockName(g, 2, "X"), "X_1");
  EXPECT_EQ(blockName(g, 3, "X"), "X_2");
  EXPECT_EQ(blockName(g, 4, "FRONT PART\nLEFT"), "FRONT_PART_LEFT");
  // Each blank or line end becomes its own "_", so the return and the blank after it give two.
  EXPECT_EQ(blockName(g, 1, "a\r b"), "a__b");
  // Four bytes hold "X_2" and its terminator exactly. With three, the name is cut away to keep
  // "_2"; with two, the number no longer fits and the bare name is returned.
  EXPECT_EQ(blockName(g, 3, "X", 4), "X_2");
  EXPECT_EQ(blockName(g, 3, "X", 3), "_2") << "a short buffer keeps the number";
  EXPECT_EQ(blockName(g, 3, "X", 2), "X");
  // The prefix switch is a global, so it is set back right after the check to keep later names
  // free of the style name.
  gDxfStylePrefix = 1;
  EXPECT_EQ(blockName(g, 2, "X"), "SHIRT_X_1");
  gDxfStylePrefix = 0;
  // Without a garment there is nothing to count repeats in, so the name is only cleaned.
  EXPECT_EQ(blockName(nullptr, 0, "A B"), "A_B");
  disposeGarment(g);
  // Names that differ only in blanks and "_" would make one block name twice.
  g = garmentOf({"A B", "A_B", "A\nB", "A  B"});
  EXPECT_EQ(blockName(g, 0, "A B"), "A_B");
  EXPECT_EQ(blockName(g, 1, "A_B"), "A_B_1");
  EXPECT_EQ(blockName(g, 2, "A\nB"), "A_B_2");
  // Two blanks give two "_", which makes this name different from the three before it, so it needs
  // no number.
  EXPECT_EQ(blockName(g, 3, "A  B"), "A__B");
  disposeGarment(g);

  char out[64];
  // The return and the line feed become one blank each, while blanks and line ends at the end are
  // dropped.
  cleanExportText("two\r\nlines  \n", out, sizeof out);
  EXPECT_STREQ(out, "two  lines");
  cleanExportText(nullptr, out, sizeof out);
  EXPECT_STREQ(out, "");
}

// The angle runs counterclockwise from the x axis, from the vertex to the direction point, and is
// kept in 0 to below 360. From (10, 7) to (10, 4) the difference is (0, -3), which must come out
// as 270 and not -90.
TEST(DxfExportNotches, DirectionLengthAndDepthInBothUnitSystems) {
  struct Case {
    DPoint dir;
    double angle;
  } cases[] = {{{13, 7}, 0}, {{10, 10}, 90}, {{7, 7}, 180}, {{10, 4}, 270}, {{13, 10}, 45}};
  for (const Case &c : cases) {
    DxfPoint p;
    makeNotchPoint({10, 7}, c.dir, 2, 0.3, 1, &p);
    EXPECT_NEAR(p.angle, c.angle, 1e-9) << c.dir.x << "," << c.dir.y;
    EXPECT_GE(p.angle, 0);
    EXPECT_LT(p.angle, 360);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 7);
    EXPECT_EQ(p.elevation, 0) << "group 38 is never written";
  }
  DxfPoint p;
  makeNotchPoint({0, 0}, {0, 0}, 1, 0.5, 1, &p);
  EXPECT_EQ(p.angle, 0) << "a notch without length points nowhere in particular";
  EXPECT_EQ(p.thickness, 0) << "kind 1 has no depth";

  // A notch 1.2 cm long and 0.4 cm deep: the copy was scaled by k before, which moved its
  // direction point with the vertex and kept its length in model units, so the length goes out
  // converted to the file's units, and the import (length times its scale, depth times
  // scale / 5) gives the same notch back.
  for (int metric : {1, 0}) {
    // The factor k is file units per model unit: 2 for millimetres and 1 / 12.7 for inches. The
    // length of 6 model units therefore becomes 12 mm, and the import's 12 * 0.5 gives 6 again;
    // the depth of 4 mm returns as 4 * 0.5 / 5 = 0.4 cm.
    const double k = dxfExportUnitFactor(metric);
    const double lengthModel = 1.2 * 5.0, depthCm = 0.4;
    makeNotchPoint({0, 0}, {lengthModel, 0}, 3, depthCm, metric, &p);
    EXPECT_NEAR(p.z, metric ? 12.0 : 1.2 / 2.54, 1e-12);
    EXPECT_NEAR(p.thickness, metric ? 4.0 : 0.4 / 2.54, 1e-12) << metric;
    const double importScale = 1.0 / k;
    EXPECT_NEAR(p.z * importScale, lengthModel, 1e-9);
    EXPECT_NEAR(p.thickness * importScale / 5.0, depthCm, 1e-9) << metric;
  }
}

// The rotation is passed as cosine and sine, and x may be moved through the pointer, so the checks
// on x depend on the order of the calls. A sine as small as 5e-7 counts as zero, which makes a
// half turn come out as 0 with x untouched.
TEST(DxfExportTexts, AnnotationRotationLineSpacingAndHeaderTexts) {
  const double d = M_PI / 180.0;
  double x = 100;
  EXPECT_EQ(annotExportRotation(1, 0, 10, &x), 0);
  EXPECT_EQ(annotExportRotation(cos(180 * d), 5e-7, 10, &x), 0);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(annotExportRotation(cos(90 * d), sin(90 * d), 10, &x), 90);
  EXPECT_EQ(x, 110) << "a quarter turn moves by the text height";
  // A slanted text comes back a quarter turn further, 30 + 90 = 120, and x stays at the 110 left
  // by the call before.
  EXPECT_NEAR(annotExportRotation(cos(30 * d), sin(30 * d), 10, &x), 120, 1e-9);
  EXPECT_EQ(x, 110);
  // Both results are four fifths of the height in whole numbers: 80 gives 64, and 12 gives 9.6,
  // rounded to 10.
  EXPECT_EQ(annotLineSpacing(80), 64);
  EXPECT_EQ(annotLineSpacing(12), 10);

  for (int metric : {1, 0}) {
    DxfModel *m = newDxfModel();
    ASSERT_EQ(addExportHeaderTexts(m, "SHIRT", metric, 1, "M", "SHIRT.GAR"), 1);
    std::vector<std::string> got;
    for (int32_t i = 0; i < m->headerTexts.count; i++) {
      DxfText *t = dxfAt<DxfText>(m->headerTexts, i);
      got.push_back(t->string);
      // The texts stand 50 mm from the origin in both directions, which is 50 / 25.4 = 1.9685
      // inches. The height is 10 in either unit system.
      EXPECT_NEAR(t->x, metric ? 50.0 : 1.9685, 1e-4);
      EXPECT_EQ(t->y, t->x);
      EXPECT_EQ(t->height, 10.0);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"Author: Vestamo", "GRADE RULE TABLE:SHIRT",
                                             metric ? "Units: Metric" : "Units: English",
                                             "Sample Size: M", "Style Name: SHIRT"}));
    // The rule table text is replaced in place and keeps its position, index 1, in the list.
    setModelRuleTableText(m, "SHIRT_1");
    EXPECT_STREQ(dxfAt<DxfText>(m->headerTexts, 1)->string, "GRADE RULE TABLE:SHIRT_1");
    disposeDxfModel(m);
  }
  DxfModel *m = newDxfModel();
  ASSERT_EQ(addExportHeaderTexts(m, "SHIRT", 1, 0, "M", "SHIRT"), 1);
  EXPECT_EQ(m->headerTexts.count, 4) << "no rule table text outside mode 3";
  disposeDxfModel(m);
}

// The warnings need only a name from the object they are raised for, so this type has no other
// field.
struct Named {
  const char *name;
};

TEST(DxfWarningsShown, EachRaisedSlotOnceWithItsNamesAndTheSlotsStay) {
  // The warning slots and the alert log are shared by the whole program. Both are emptied first so
  // that the counts below hold only what this test raises.
  resetDxfWarnings();
  alertLogClear();
  Named front{"FRONT"}, back{"BACK"};
  dxfWarn(&front, 47);
  dxfWarn(&back, 47);
  dxfWarn(nullptr, 46);
  showImportWarnings();
  std::vector<std::string> shown;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec r;
    ASSERT_TRUE(alertLogGet(i, &r));
    EXPECT_EQ(r.kind, kAlertLogInternal);
    // The logged text is a Pascal string: its first byte is the length and the characters follow.
    shown.emplace_back((const char *)r.text + 1, r.text[0]);
  }
  // Three warnings fill two slots, because both raised with 47 share one alert that lists their
  // names. It comes first since it was raised first, although 46 is the smaller code.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("WARNING: One or more patterns were not found!"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("FRONT, BACK (2 times)"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("Garment is empty!"), std::string::npos) << shown[1];
  int raised = 0;
  for (const DxfWarningSlot &s : gDxfWarnings.slots) raised += s.raised;
  EXPECT_EQ(raised, 2) << "showing does not clear";
  // Another table of a given length: only its own slots.
  alertLogClear();
  // The second argument limits the call to the first three slots, and a null table shows nothing
  // whatever its length. The expected count is taken from the raised flags, so it holds wherever
  // the two raised slots lie.
  showWarningSlots(gDxfWarnings.slots, 3);
  showWarningSlots(nullptr, 5);
  EXPECT_EQ(alertLogCount(), gDxfWarnings.slots[0].raised + gDxfWarnings.slots[1].raised +
                                 gDxfWarnings.slots[2].raised);
  resetDxfWarnings();
}

}  // namespace
