// The grading-mode command redraws the whole pattern window, before and after it runs, in
// both the layered and the plain drawing: the window's update area is all of it, whatever the
// port's origin while the command runs.
#include "shell/windows/tests/windowstest.h"

#include "design/commands/undocmd.h"
#include "platform/toolbox/drawing.h"
#include "shell/windows/winbuffers.h"

namespace {

class GradingModeInvalTest : public WindowsTest, public ::testing::WithParamInterface<int> {};

int32_t succeeds(CmdArgsRec) { return 1; }

}  // namespace

TEST_P(GradingModeInvalTest, TheWholeWindowIsInvalidatedAtTheScrollOrigin) {
  WindowPtr w = openWindow();
  addPat({{20, 20}, {120, 20}, {120, 100}, {20, 100}});
  gBufferedDrawing = (unsigned char)GetParam();
  Rect all;
  GetWindowPortBounds(w, &all);
  for (int invalBefore = 0; invalBefore <= 1; invalBefore++) {
    SCOPED_TRACE(invalBefore ? "before and after" : "after");
    settle();
    Rect r;
    ASSERT_FALSE(GetWindowUpdateBounds(w, &r));
    /* As a caller runs a command: the port's origin at the scroll origin. */
    SetPortWindowPort(w);
    setOriginFromScroll(w);
    Rect port;
    GetPortBounds(GetWindowPort(w), &port);
    ASSERT_TRUE(port.left != 0 || port.top != 0) << "the view is inset in the window";
    ASSERT_EQ(doUndoableCmd(93, (uint8_t)invalBefore, 0, succeeds, cmdArgs(0)), 1);
    SetOrigin(0, 0);
    ASSERT_TRUE(GetWindowUpdateBounds(w, &r));
    EXPECT_EQ(r.left, all.left);
    EXPECT_EQ(r.top, all.top);
    EXPECT_EQ(r.right, all.right);
    EXPECT_EQ(r.bottom, all.bottom);
  }
  gBufferedDrawing = 0;
}

INSTANTIATE_TEST_SUITE_P(PlainAndLayered, GradingModeInvalTest, ::testing::Values(0, 1));
