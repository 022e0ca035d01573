// Edit modes in a real pattern window: a finishing routine that hands the window back to the
// mode it interrupted makes the exit answer 0, and the frame handles of mode 63 are drawn once
// by each update of the window.
#include "design/tools/tests/dispatchtest.h"

#include "design/commands/editmodes.h"
#include "shell/views/screenbounds.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/docwindows.h"

namespace {

class EditModeWindowTest : public DispatchTest {
 protected:
  long traced(const char *zName) {
    long n = 0;
    for (long i = 0; i < cmdTraceCount(); i++)
      if (const CmdTraceRec *r = cmdTraceAt(i)) n += strcmp(r->name, zName) == 0;
    return n;
  }
};

}  // namespace

// The zoom percentage typed while spline points are edited: ending the typing returns the
// window to spline editing, so the exit answers 0 and the mode stays.
TEST_F(EditModeWindowTest, AFinishingRoutineThatKeepsAModeMakesTheExitAnswerZero) {
  st()->editMode = 41;
  startZoomEntry();
  ASSERT_EQ(st()->editMode, 54);
  EXPECT_EQ(exitEditMode(), 0);
  EXPECT_EQ(st()->editMode, 41);
  st()->editMode = 0;
}

// Mode 63 (an annotation's frame under edit): each update of the window draws the frame
// handles once, as the program installs the view's feedback.
TEST_F(EditModeWindowTest, FrameHandlesShowOnceAfterEachRedrawOfTheWindow) {
  const ViewHooks kept = gViewHooks;
  gViewHooks.drawEditObjectFeedback = redrawEditModeMarks;
  st()->editMode = 63;
  for (int i = 1; i <= 2; i++) {
    Rect r;
    GetWindowPortBounds(window_, &r);
    InvalWindowRect(window_, &r);
    clearCmdTrace();
    updatePWindow(window_, 0);
    EXPECT_EQ(traced("drawFrameHandles"), 1) << "update " << i;
  }
  st()->editMode = 0;
  gViewHooks = kept;
}
