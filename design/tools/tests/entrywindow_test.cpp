// The entry fields in a real pattern window: a typed value stays in its read-out field while
// the read-outs follow the mouse, and the value field appears and goes with its snap mode.
#include "shell/windows/tests/windowstest.h"

#include "design/tools/entryfields.h"
#include "patmodel/tracking.h"
#include "shell/views/rulers.h"

namespace {

class EntryWindowTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    saved = gWindowHooks;
    installEntryFieldHooks();
    resetTrackConstraints();
    gCommittedField = kEntryModeNone;
    gKeysOutsideDrag = 0;
  }
  void TearDown() override {
    resetTrackConstraints();
    gWindowHooks = saved;
    WindowsTest::TearDown();
  }
  static int key(char c, short code) {
    EventRecord e = {};
    e.what = keyDown;
    e.message = ((long)code << 8) | (unsigned char)c;
    return handleWindowToolKey(&e, 0);
  }
  std::vector<uint32_t> fieldPixels(WindowPtr w, int field) {
    Rect r;
    entryFieldRect(field, &r);
    Rect content;
    GetWindowContentRect(w, &content);
    std::vector<uint32_t> all = pixelsOf(w), out;
    const int width = content.right - content.left;
    for (int v = r.top; v < r.bottom; v++)
      for (int h = r.left; h < r.right; h++) out.push_back(all[(size_t)v * width + h]);
    return out;
  }
  static long inkOf(const std::vector<uint32_t> &px) {
    long n = 0;
    for (uint32_t p : px) n += (p & 0xFFFFFF) != 0xFFFFFF;
    return n;
  }
  WindowHooks saved{};
};

TEST_F(EntryWindowTest, TypedValueStaysWhileReadoutsFollowTheMouse) {
  WindowPtr w = openWindow();
  SetPortWindowPort(w);
  drawCoordReadout(0, 1, makeDPt(0, 0), makeDPt(0, 0));
  settle();
  const std::vector<uint32_t> mouseText = fieldPixels(w, kEntryX);
  ASSERT_EQ(key('\t', 48), 0);  // outside a drag: Tab makes X current
  ASSERT_EQ((*(*gCurPatDoc)->state)->entryMode, kEntryX);
  key('7', 0x1A);
  key('7', 0x1A);
  EXPECT_EQ(key(13, 36), 1);
  EXPECT_EQ(gEntryValues[kEntryX], 77.0);
  EXPECT_EQ(gTrackConstraint.kind, kTrackLine);  // X alone needs no drag origin
  settle();
  const std::vector<uint32_t> typed = fieldPixels(w, kEntryX);
  EXPECT_GT(inkOf(typed), 0);
  EXPECT_NE(typed, mouseText);
  drawCoordReadout(0, 1, makeDPt(0, 0), makeDPt(0, 0));
  settle();
  EXPECT_EQ(fieldPixels(w, kEntryX), typed);  // the read-out left it alone
  // Once reset, the read-out shows the mouse again.
  resetTrackConstraints();
  (*(*gCurPatDoc)->state)->entryMode = kEntryModeNone;
  drawCoordReadout(0, 1, makeDPt(0, 0), makeDPt(0, 0));
  settle();
  EXPECT_EQ(fieldPixels(w, kEntryX), mouseText);
}

TEST_F(EntryWindowTest, ValueFieldComesAndGoesWithItsMode) {
  WindowPtr w = openWindow();
  DocStateRec *st = *(*gCurPatDoc)->state;
  SetPortWindowPort(w);
  settle();
  const std::vector<uint32_t> before = fieldPixels(w, kEntryValue);
  st->snapMode = 10;
  showSnapValueField(10, 1);
  settle();
  EXPECT_EQ(st->readoutMode, 7);
  EXPECT_EQ(st->entryMode, kEntryValue);
  EXPECT_NE(fieldPixels(w, kEntryValue), before);  // "0.00", selected for typing
  showSnapValueField(10, 0);
  st->snapMode = 64;
  settle();
  EXPECT_EQ(fieldPixels(w, kEntryValue), before);
  EXPECT_EQ(st->readoutMode, 6);
  EXPECT_EQ(st->entryMode, kEntryModeNone);
}

}  // namespace
