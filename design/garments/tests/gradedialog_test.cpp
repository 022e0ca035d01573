/*
 * gradedialog_test.cpp: the point grading dialog on a square pattern: the templates' items, the
 * page layout and the shrinking, the sign conventions, what an untouched OK leaves, the rule
 * controls, the table on the clipboard and the arrow keys; and the size pick dialog.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "design/garments/gradedialog.h"
#include "design/garments/graderulectls.h"
#include "design/garments/sizepick.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/grule.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/sizelists.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/beeps.h"
#include "services/menubar/menubar.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "platform/toolbox/sound.h"

namespace {

std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string text(DialogPtr d, short item) {
  Str255 t;
  getItemText(d, item, t);
  return std::string((const char *)t + 1, t[0]);
}
void type(DialogPtr d, short item, const char *s) {
  Str255 t;
  t[0] = (unsigned char)strlen(s);
  memcpy(t + 1, s, t[0]);
  setItemText(d, item, t);
}
Rect box(DialogPtr d, short item) {
  short kind;
  Rect r;
  GetDialogItem(d, item, &kind, nullptr, &r);
  return r;
}
short kindOf(DialogPtr d, short item) {
  short kind;
  Rect r;
  GetDialogItem(d, item, &kind, nullptr, &r);
  return (short)(kind & 0x7F);
}
short row(short base, int i) { return (short)(base + 5 * i); }

std::vector<GRuleRec **> gInstalled;
void recordInstall(GRuleRec **rule) { gInstalled.push_back(rule); }
int32_t noFile(ConstStringPtr) { return 0; }

class GradeDialog : public uitest::UiTest {
 protected:
  static void SetUpTestSuite() { initSizeTables(); }
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("gradedialogs.txt") + readSource("strings.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    gCurPatWindow = nullptr;
    gGradeAbsolute = 1;
    gGradeIncrement = 0;
    gGradeFlipY = gGradeBelowBaseSign = 0;
    gGradeShowAxes = 0;
    gDefUnits = kUnitsMetric;
    gInstalled.clear();
    clearBeepLog();
    pat = addSquare();
  }
  void TearDown() override {
    finish();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    gDefUnits = kUnitsMetric;
    gGradeAbsolute = 0;
    gGradeShowAxes = 1;
    UiTest::TearDown();
  }

  PatRec **addSquare() {
    const DPoint pts[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    PatRec **p = newPat();
    Handle h = NewHandle((Size)sizeof pts);
    memcpy(*h, pts, sizeof pts);
    VertexRec *ring = makeBoundFromPts(p, 4, h);
    DisposeHandle(h);
    EXPECT_EQ(addPatWithBound(gCurPatDoc, p, ring, 0), 1);
    return p;
  }
  VertexRec *point(int k = 1) {
    VertexRec *v = (*pat)->outline;
    while (k-- > 0) v = v->next;
    return v;
  }
  /* A kind-0 rule over n sizes with base b, the listed sizes explicit, dx = dy = size - base. */
  static GRuleRec **rule(int32_t n, int32_t b, std::vector<int> explicitSizes = {}) {
    GRuleRec **r = newGRule(b, n);
    for (int32_t i = 0; i < n; i++) {
      char name[16];
      snprintf(name, sizeof name, "S%d", (int)i);
      (*r)->sizeNames[i] = dupSizeName(name, nullptr);
      (*r)->deltas[i] = DPoint{(double)(i - b), (double)(i - b)};
      (*r)->isExplicit[i] = 0;
    }
    for (int s : explicitSizes) (*r)->isExplicit[s] = 1;
    (*r)->isExplicit[b] = 1;
    return r;
  }
  /* Opens the dialog on the rule of point k, without its modal loop. */
  DialogPtr open(GRuleRec **r, int k = 1, int readOnly = 0, uint8_t notchDir = 0) {
    VertexRec *v = point(k);
    if (notchDir) v->dirGRule = r;
    else v->gRule = r;
    gGradeHost = GradeDialogHostRec{v, notchDir, 0, recordInstall, noFile};
    EXPECT_EQ(beginGradeWork(r, readOnly), 1);
    dialog = GetNewDialog(kGradeDialogId, nullptr, kWindowInFront);
    EXPECT_NE(dialog, nullptr);
    initGradeDialog(dialog);
    return dialog;
  }
  void close() {
    if (!dialog) return;
    freeGradeRefMarks();
    endGradeWork();
    enableMenuBar();
    DisposeDialog(dialog);
    dialog = nullptr;
  }
  /* Closes the dialog and frees the copies it installed and point 1's rule. */
  void finish() {
    close();
    std::vector<GRuleRec **> done;
    for (GRuleRec **r : gInstalled) {
      bool seen = false;
      for (GRuleRec **d : done) seen = seen || d == r;
      if (!seen && r != point()->gRule) disposeGRule(r);
      done.push_back(r);
    }
    gInstalled.clear();
    if (point()->gRule) disposeGRule(point()->gRule);
    point()->gRule = nullptr;
  }
  /* A click as the dialog manager reports it: a check box turned over first. */
  void click(short item) {
    if (kindOf(dialog, item) == chkCtrl) toggleCtlItem(dialog, item);
    if (kindOf(dialog, item) == radCtrl) setCtlItemValue(dialog, item, 1);
    gradeDialogItem(dialog, item);
  }
  double absDx(int s) {
    GRuleRec **copy = dupGRule(gGradeWorkRule, nullptr, kGRuleAxisBoth);
    if (!gGradeAbsolute) gRuleFromSteps(copy);
    interpolateGRule(copy);
    const double dx = (*copy)->deltas[s].x;
    disposeGRule(copy);
    return dx;
  }

  PatRec **pat = nullptr;
  DialogPtr dialog = nullptr;
};

// Every item the two templates' tables name is there, of the kind its role needs.
TEST_F(GradeDialog, TemplatesHoldEveryItemTheyName) {
  DialogPtr d = GetNewDialog(kGradeDialogId, nullptr, kWindowInFront);
  ASSERT_NE(d, nullptr);
  EXPECT_GE(CountDITL(d), kGradeItemSwatches);
  for (short item : {1, 2, 4, 5, 86, 87, 88, 97, 98, 101, 104, 105, 106, 107})
    EXPECT_EQ(kindOf(d, item), btnCtrl) << item;
  for (short item : {81, 82, 83, 90, 91, 92, 93}) EXPECT_EQ(kindOf(d, item), radCtrl) << item;
  for (short item : {89}) EXPECT_EQ(kindOf(d, item), chkCtrl) << item;
  for (short item : {94, 95, 99}) EXPECT_EQ(kindOf(d, item), editText) << item;
  for (short item : {3, 7, 8, 9, 84, 85, 96, 100}) EXPECT_EQ(kindOf(d, item), statText) << item;
  for (short item : {103, 108, 109}) EXPECT_EQ(kindOf(d, item), userItem) << item;
  for (int i = 0; i < kGradeRowsPerPage; i++) {
    EXPECT_EQ(kindOf(d, row(kGradeItemRowBase, i)), chkCtrl) << i;
    EXPECT_EQ(kindOf(d, row(kGradeItemRowName, i)), statText) << i;
    EXPECT_EQ(kindOf(d, row(kGradeItemRowValue1, i)), editText) << i;
    EXPECT_EQ(kindOf(d, row(kGradeItemRowValue2, i)), editText) << i;
    EXPECT_EQ(kindOf(d, row(kGradeItemRowExplicit, i)), chkCtrl) << i;
    EXPECT_EQ(box(d, row(kGradeItemRowName, i)).top - box(d, row(kGradeItemRowName, 0)).top,
              i * kGradeRowHeight);
  }
  DisposeDialog(d);
  d = GetNewDialog(kSizePickDialogId, nullptr, kWindowInFront);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(CountDITL(d), 5);
  EXPECT_EQ(kindOf(d, 1), btnCtrl);
  EXPECT_EQ(kindOf(d, 2), btnCtrl);
  EXPECT_EQ(kindOf(d, 3), userItem);
  EXPECT_EQ(kindOf(d, 4), statText);
  EXPECT_EQ(kindOf(d, 5), chkCtrl);
  DisposeDialog(d);
}

// Pages of 14 sizes, the shrink by 20 pixels a missing row (at most 4) with the bottom items
// moving with it, and the read-only marker out of sight when the values are editable.
TEST_F(GradeDialog, PagesShrinkingAndTheReadOnlyMarker) {
  struct Case {
    int32_t sizes;
    int readOnly;
    int pages;
    short shrink;
    int rowsOnLastPage;
  } aCase[] = {{5, 0, 1, 60, 5}, {12, 0, 1, 40, 12}, {14, 1, 1, 0, 14}, {15, 0, 2, 0, 1}};
  DialogPtr plain = GetNewDialog(kGradeDialogId, nullptr, kWindowInFront);
  Rect full;
  GetWindowPortBounds(plain, &full);
  const Rect ok0 = box(plain, 1), axes0 = box(plain, 83), line0 = box(plain, 108), ro0 = box(plain, 3);
  DisposeDialog(plain);
  for (const Case &c : aCase) {
    open(rule(c.sizes, 1), 1, c.readOnly);
    Rect r;
    GetWindowPortBounds(dialog, &r);
    EXPECT_EQ((full.bottom - full.top) - (r.bottom - r.top), c.shrink) << c.sizes;
    EXPECT_EQ(ok0.top - box(dialog, 1).top, c.shrink) << c.sizes;
    EXPECT_EQ(axes0.top - box(dialog, 83).top, c.shrink) << c.sizes;
    EXPECT_EQ(line0.bottom - box(dialog, 108).bottom, c.shrink) << c.sizes;
    EXPECT_EQ(line0.top, box(dialog, 108).top);
    EXPECT_EQ(gGradePageCount, c.pages) << c.sizes;
    const short moved = c.readOnly ? 0 : 1000;
    EXPECT_EQ(ro0.left - box(dialog, 3).left, moved) << c.sizes;
    EXPECT_EQ(ro0.top - box(dialog, 3).top, moved) << c.sizes;
    if (c.pages == 2) {
      EXPECT_TRUE(IsDialogItemVisible(dialog, row(kGradeItemRowName, 13)));
      click(kGradeItemNextPage);
      EXPECT_EQ(gGradePage, 2);
      EXPECT_EQ(text(dialog, row(kGradeItemRowName, 0)), "S14");
      for (int i = 1; i < 14; i++)
        for (short k = 0; k < 5; k++) EXPECT_FALSE(IsDialogItemVisible(dialog, (short)(row(11, i) + k)));
      EXPECT_TRUE(IsDialogItemVisible(dialog, row(kGradeItemRowValue1, 0)));
    }
    finish();
  }
}

// However many sizes the rule has, no two shown controls of the dialog overlap: the buttons
// that come up with a short size list stop below the step buttons, and one page shows no page
// buttons.
TEST_F(GradeDialog, NoTwoShownControlsOverlap) {
  for (int32_t sizes : {3, 5, 10, 12, 14, 15}) {
    open(rule(sizes, 1));
    std::vector<short> aItem;
    for (short item = 1; item <= CountDITL(dialog); item++) {
      const short k = kindOf(dialog, item);
      if ((k == btnCtrl || k == chkCtrl || k == radCtrl || k == editText) && IsDialogItemVisible(dialog, item))
        aItem.push_back(item);
    }
    for (size_t i = 0; i < aItem.size(); i++)
      for (size_t j = i + 1; j < aItem.size(); j++) {
        const Rect a = box(dialog, aItem[i]), b = box(dialog, aItem[j]);
        const bool bOverlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        EXPECT_FALSE(bOverlap) << sizes << " sizes: items " << aItem[i] << " and " << aItem[j];
      }
    if (sizes <= kGradeRowsPerPage) {
      EXPECT_FALSE(IsDialogItemVisible(dialog, kGradeItemPrevPage)) << sizes;
      EXPECT_FALSE(IsDialogItemVisible(dialog, kGradeItemNextPage)) << sizes;
    }
    finish();
  }
}

// The below-base sign shows a size below the base reversed and reads it back the same way, the
// base row stays empty; flip y reverses dy everywhere; a typed value of a size that is not
// explicit gives way to the interpolation.
TEST_F(GradeDialog, SignConventionsAndInterpolatedSizes) {
  gGradeBelowBaseSign = 1;
  GRuleRec **r = rule(5, 2, {0, 4});
  (*r)->deltas[1] = DPoint{0, 0.5};
  open(r);
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue2, 1)), "-0.50");
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue1, 2)), "");
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue2, 2)), "");
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue2, 3)), "1.00");
  type(dialog, row(kGradeItemRowValue2, 0), "-0.75");
  ASSERT_EQ(readGradePage(dialog), 1);
  EXPECT_DOUBLE_EQ((*gGradeWorkRule)->deltas[0].y, 0.75);
  EXPECT_DOUBLE_EQ((*gGradeWorkRule)->deltas[1].y, 0.5) << "an untouched field keeps its value";
  finish();

  gGradeBelowBaseSign = 0;
  gGradeFlipY = 1;
  open(rule(5, 2, {0, 4}));
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue2, 3)), "-1.00");
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue1, 3)), "1.00");
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue1, 2)), "0.00");
  type(dialog, row(kGradeItemRowValue2, 4), "-3");
  type(dialog, row(kGradeItemRowValue1, 3), "7");  /* size 3 is not explicit */
  click(kGradeItemInterpolate);
  EXPECT_DOUBLE_EQ((*gGradeWorkRule)->deltas[4].y, 3);
  EXPECT_DOUBLE_EQ((*gGradeWorkRule)->deltas[3].x, 1) << "interpolated again";
  EXPECT_DOUBLE_EQ((*gGradeWorkRule)->deltas[3].y, 1.5);
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue1, 3)), "1.00");
}

// An OK without edits leaves the rule exactly as it was, values below the display precision
// included (0.123 cm; a tenth of a centimetre in inches, finer than 1/32), with steps shown or
// not; an edit changes only the size typed into and the sizes interpolated from it.
TEST_F(GradeDialog, UntouchedOkKeepsEveryBitAndReportsNoChange) {
  for (uint8_t units : {kUnitsMetric, kUnitsImperial})
    for (uint8_t absolute : {0, 1}) {
      gDefUnits = units;
      gGradeAbsolute = absolute;
      GRuleRec **r = rule(5, 2, {0, 1, 3, 4});
      (*r)->deltas[1] = DPoint{-0.123, 0.1};
      (*r)->deltas[3] = DPoint{0.1 / 3, 0.7};
      GRuleRec **before = dupGRule(r, nullptr, kGRuleAxisBoth);
      open(r);
      click(kGradeItemOK);
      EXPECT_EQ(gGradeChanged, 0) << (int)units << " " << (int)absolute;
      EXPECT_TRUE(gInstalled.empty());
      EXPECT_EQ(memcmp((*r)->deltas, (*before)->deltas, sizeof((*r)->deltas)), 0);
      EXPECT_EQ(memcmp((*r)->dists, (*before)->dists, sizeof((*r)->dists)), 0);
      EXPECT_EQ(memcmp((*r)->isExplicit, (*before)->isExplicit, sizeof((*r)->isExplicit)), 0);
      EXPECT_TRUE(equalGRules(r, before));
      close();
      open(r);
      type(dialog, row(kGradeItemRowValue1, 4), absolute ? "3" : "2");
      click(kGradeItemOK);
      EXPECT_EQ(gGradeChanged, 1);
      ASSERT_EQ(gInstalled.size(), 1u);
      GRuleRec *w = *gInstalled[0];
      const double unit = units == kUnitsImperial ? 2.54 : 1;
      EXPECT_NEAR(w->deltas[4].x, absolute ? 3 * unit : 0.1 / 3 + 2 * unit, 1e-12);
      EXPECT_EQ(w->deltas[1].x, -0.123);
      EXPECT_EQ(w->deltas[1].y, 0.1);
      EXPECT_EQ(w->deltas[3].y, 0.7);
      disposeGRule(before);
      finish();
    }
}

// The set-all items, the axes, the base row's box and the proportional kind.
TEST_F(GradeDialog, RuleControlsChangeTheWorkingRule) {
  gGradeAbsolute = 0;
  open(rule(5, 1, {0, 2}));
  type(dialog, kGradeItemIncrement, "0.5");
  click(kGradeItemPlusDx);
  const double want[5] = {-0.5, 0, 0.5, 1.0, 1.5};
  for (int s = 0; s < 5; s++) EXPECT_DOUBLE_EQ(absDx(s), want[s]) << s;
  EXPECT_DOUBLE_EQ(gGradeIncrement, 0.5);
  ASSERT_FALSE(gInstalled.empty()) << "Apply follows a set-all";
  EXPECT_EQ(gInstalled.back(), gGradeWorkRule);
  finish();

  gGradeAbsolute = 1;
  GRuleRec **r = rule(5, 2, {0, 4});
  open(r);
  click(kGradeItemAxisX);
  EXPECT_EQ(gGradeAxes, kGRuleAxisX);
  for (int s : {0, 4}) EXPECT_EQ((*gGradeWorkRule)->deltas[s].y, 0) << s;
  EXPECT_EQ((*gGradeWorkRule)->deltas[1].y, -1) << "not explicit: left to the interpolation";
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue2, 0)), "0.00");
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue2, 4)), "0.00");
  EXPECT_TRUE(IsDialogItemReadOnly(dialog, row(kGradeItemRowValue2, 4)));
  EXPECT_FALSE(IsDialogItemReadOnly(dialog, row(kGradeItemRowValue1, 4)));

  clearBeepLog();
  click(row(kGradeItemRowExplicit, 2));
  EXPECT_EQ(gLastBeepMessage, kGradeBeepBaseExplicit);
  EXPECT_FALSE(isCtlItemOn(dialog, row(kGradeItemRowExplicit, 2)));
  click(row(kGradeItemRowExplicit, 1));
  EXPECT_EQ((*gGradeWorkRule)->isExplicit[1], 1);
  EXPECT_FALSE(IsDialogItemReadOnly(dialog, row(kGradeItemRowValue1, 1)));

  click(kGradeItemProportional);
  EXPECT_EQ((*gGradeWorkRule)->kind, kGRuleProportional);
  for (int i = 0; i < 5; i++) {
    EXPECT_FALSE(IsDialogItemVisible(dialog, row(kGradeItemRowExplicit, i))) << i;
    EXPECT_TRUE(IsDialogItemReadOnly(dialog, row(kGradeItemRowValue1, i))) << i;
    EXPECT_TRUE(IsDialogItemReadOnly(dialog, row(kGradeItemRowValue2, i))) << i;
  }
  EXPECT_EQ(gradeRefMarkCount(), 2) << "a mark at each anchor";
}

// The steps box shows differences to the neighbour on the base side and back again; a kind
// switched to relative and back to absolute shows the deltas and the explicit boxes again.
TEST_F(GradeDialog, StepsAndKindsShowTheSameRule) {
  open(rule(5, 2, {0, 4}));
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue1, 4)), "2.00");
  click(kGradeItemSteps);
  EXPECT_EQ(gGradeAbsolute, 0);
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue1, 4)), "1.00");
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue1, 0)), "-1.00");
  click(kGradeItemSteps);
  EXPECT_EQ(gGradeAbsolute, 1);
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue1, 4)), "2.00");
  click(kGradeItemRelBackward);
  EXPECT_EQ((*gGradeWorkRule)->kind, kGRuleRelBefore);
  EXPECT_TRUE(IsDialogItemVisible(dialog, kGradeItemOffsetBackward));
  EXPECT_FALSE(IsDialogItemVisible(dialog, kGradeItemAxisX));
  EXPECT_EQ(text(dialog, kGradeItemTitle1), "Distance");
  click(kGradeItemAbsolute);
  EXPECT_EQ((*gGradeWorkRule)->kind, kGRuleAbsolute);
  EXPECT_EQ(text(dialog, kGradeItemTitle1), "dx");
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue1, 4)), "2.00");
  EXPECT_TRUE(IsDialogItemVisible(dialog, row(kGradeItemRowExplicit, 4)));
  EXPECT_TRUE(IsDialogItemVisible(dialog, row(kGradeItemRowValue2, 4)));
  EXPECT_FALSE(IsDialogItemVisible(dialog, kGradeItemOffsetBackward));
}

// A relative rule whose reference is relative itself is refused with beep 82; choosing the kind
// moves the offset to the smallest valid one. Distances are shown in centimetres as stored.
TEST_F(GradeDialog, RelativeReferencesAndDistances) {
  GRuleRec **relative = rule(3, 1);
  (*relative)->kind = kGRuleRelAfter;
  point(2)->gRule = relative;  /* one step forward from point 1 */
  open(rule(3, 1, {0, 2}));
  click(kGradeItemRelForward);
  EXPECT_EQ(text(dialog, kGradeItemOffsetForward), "2");
  EXPECT_EQ((*gGradeWorkRule)->kind, kGRuleRelAfter);
  EXPECT_EQ((*gGradeWorkRule)->refOffset, 2);
  EXPECT_EQ(gradeRefMarkCount(), 1);
  EXPECT_EQ(text(dialog, row(kGradeItemRowValue1, 1)), "40.00") << "two sides of 20 cm";
  EXPECT_FALSE(IsDialogItemVisible(dialog, row(kGradeItemRowValue2, 0)));
  type(dialog, kGradeItemOffsetForward, "1");
  clearBeepLog();
  EXPECT_EQ(readGradePage(dialog), 0);
  EXPECT_EQ(gLastBeepMessage, kGradeBeepBadRelative);
  click(kGradeItemOK);
  EXPECT_EQ(gGradeChanged, 0) << "refused: the dialog stays open";
  type(dialog, kGradeItemOffsetForward, "2");
  type(dialog, kGradeItemIncrement, "1.5");
  click(kGradeItemSetZero);
  EXPECT_EQ((*gGradeWorkRule)->dists[0], 1.5) << "kept as typed, in centimetres";
  EXPECT_EQ((*gGradeWorkRule)->dists[2], 1.5);
}

// Each column title and unit label shown fits its box, whatever the rule's kind (the distance
// column of a relative rule or a notch's direction rule was titled "Distanc").
TEST_F(GradeDialog, ColumnTitlesAndUnitsFitTheirBoxes) {
  auto fits = [&](const char *what) {
    SetPortWindowPort(dialog);
    TextFont(systemFont);
    TextSize(12);
    for (short item : {kGradeItemTitle1, kGradeItemUnit1, kGradeItemTitle2, kGradeItemUnit2}) {
      if (!IsDialogItemVisible(dialog, item)) continue;
      const std::string t = text(dialog, item);
      const Rect r = box(dialog, item);
      EXPECT_LE(TextWidth(t.data(), 0, (short)t.size()), r.right - r.left)
          << what << ": item " << item << " \"" << t << "\"";
    }
  };
  open(rule(3, 1, {0, 2}));
  fits("absolute");
  click(kGradeItemRelForward);
  fits("relative");
  finish();
  GRuleRec **r = rule(3, 1);
  (*r)->kind = kGRuleRelAfter;
  open(r, 1, 0, 1);
  fits("notch direction");
}

// A direction rule of kind 3 whose base length is 0 is refused with beep 110.
TEST_F(GradeDialog, DirectionRuleWithoutLengthIsRefused) {
  GRuleRec **r = rule(3, 1);
  (*r)->kind = kGRuleRelAfter;
  open(r, 1, 0, 1);  /* the vertex has no direction point: its length measures 0 */
  EXPECT_FALSE(IsDialogItemVisible(dialog, kGradeItemProportional));
  EXPECT_EQ(text(dialog, kGradeItemRelForward), "Direction  length");
  clearBeepLog();
  click(kGradeItemOK);
  EXPECT_EQ(gLastBeepMessage, kGradeBeepBadDirRule);
  EXPECT_EQ(gGradeChanged, 0);
}

// F5 puts the table on the clipboard and keeps the dialog open; the down arrow confirms and
// asks for the next point, the up arrow for the previous one.
TEST_F(GradeDialog, TableOnTheClipboardAndArrowKeys) {
  GRuleRec **r = rule(3, 1, {0, 2});
  point()->gRule = r;
  gGradeHost = GradeDialogHostRec{point(), 0, 0, recordInstall, noFile};
  ZeroScrap();
  uitest::postKey(0, 0x60);
  uitest::postKey(0, 0x7D);
  EXPECT_EQ(runGradePointDialog(r, 0), 0);
  EXPECT_EQ(gGradeHost.step, 1);
  Handle h = NewHandle(0);
  long offset = 0;
  const long n = GetScrap(h, FOUR_CC('T', 'E', 'X', 'T'), &offset);
  ASSERT_GT(n, 0);
  const std::string got((const char *)*h, (size_t)n);
  DisposeHandle(h);
  EXPECT_EQ(got, "Size\tdx cm\tdy cm\t\rS0\t-1.00\t-1.00\rS1\t0.00\t0.00\rS2\t1.00\t1.00\r");
  uitest::postKey(0, 0x7E);
  runGradePointDialog(r, 0);
  EXPECT_EQ(gGradeHost.step, 2);
  uitest::postKey(27, 0x35);
  runGradePointDialog(r, 0);
  EXPECT_EQ(gGradeHost.step, 0) << "Escape cancels";
  EXPECT_EQ(gInGradeDialog, 0);
}

class SizePick : public GradeDialog {};

// Pattern mode offers the selected pattern's sizes all picked, without giving a rule-less
// pattern a rule; OK with nothing picked only beeps.
TEST_F(SizePick, PatternModeAndAnEmptyPick) {
  const int32_t keptCount = gSizeCount, keptBase = gBaseSize;
  gSizeCount = 3;
  gBaseSize = 1;
  for (int i = 0; i < 3; i++) snprintf(gSizeNames[i], 8, "L%d", i);
  selectPat(pat, 1);
  gSizePickForGarment = 0;
  gSizePickAccepted = 0;
  runModalDialog(kSizePickDialogId, sizePickDialogProc);
  EXPECT_EQ(gSizePickAccepted, 0) << "no input: Cancel";
  EXPECT_EQ(gSizePickCount, 3);
  EXPECT_EQ(gSizePickBase, 1);
  EXPECT_STREQ(gSizePickNames[2], "L2");
  for (int32_t i = 0; i < gSizePickCount; i++) EXPECT_EQ(gSizePickFlags[i], 1) << i;
  VertexRec *v = (*pat)->outline;
  do {
    EXPECT_EQ(v->gRule, nullptr) << "the pattern is not changed";
    v = v->next;
  } while (v != (*pat)->outline);

  GRuleRec **one = rule(1, 0);
  point()->gRule = one;
  /* One size: a Command-click on its row takes the only pick away. */
  DialogPtr probe = GetNewDialog(kSizePickDialogId, nullptr, kWindowInFront);
  const Rect list = box(probe, kSizePickList);
  DisposeDialog(probe);
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), kSizePickDialogId);
  Handle t = GetResource(FOUR_CC('D', 'L', 'O', 'G'), kSizePickDialogId);
  const unsigned char *b = (const unsigned char *)*t;
  const Point at = {(short)(((b[0] << 8) | b[1]) + list.top + 4), (short)(((b[2] << 8) | b[3]) + list.left + 10)};
  uitest::postDown(at, cmdKey);
  uitest::postUp(at, cmdKey);
  const Point ok = {(short)(((b[0] << 8) | b[1]) + 316), (short)(((b[2] << 8) | b[3]) + 250)};
  uitest::postDown(ok);
  uitest::postUp(ok);
  const long beeps = tbSoundBeepCount();
  runModalDialog(kSizePickDialogId, sizePickDialogProc);
  EXPECT_EQ(gSizePickCount, 1);
  EXPECT_EQ(gSizePickAccepted, 0) << "OK with nothing picked keeps the dialog open";
  EXPECT_EQ(tbSoundBeepCount() - beeps, 1);
  gSizeCount = keptCount;
  gBaseSize = keptBase;
}

// Garment mode starts with the base alone on its first use and with the previous picks after
// that; pattern mode always starts with every size.
TEST_F(SizePick, StartingPicksByMode) {
  gSizePickCount = 4;
  gSizePickBase = 2;
  gSizePickForGarment = 1;
  gSizePickFirstGarmentUse = 1;
  memset(gSizePickFlags, 1, sizeof gSizePickFlags);
  initSizePicks();
  EXPECT_EQ(std::vector<int>(gSizePickFlags, gSizePickFlags + 4), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(gSizePickFirstGarmentUse, 0);
  gSizePickFlags[0] = 1;
  gSizePickFlags[2] = 0;
  initSizePicks();
  EXPECT_EQ(std::vector<int>(gSizePickFlags, gSizePickFlags + 4), (std::vector<int>{1, 0, 0, 0}));
  gSizePickForGarment = 0;
  initSizePicks();
  EXPECT_EQ(std::vector<int>(gSizePickFlags, gSizePickFlags + 4), (std::vector<int>{1, 1, 1, 1}));
}

}  // namespace
