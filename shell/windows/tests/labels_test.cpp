// A pattern's name label drawn again by an update that covers part of it, without erasing the
// window first (the update after one pattern's area was invalidated): the label's pixels stay
// as a full redraw leaves them.
#include "patmodel/patattrs.h"
#include "platform/toolbox/drawing.h"
#include "shell/windows/tests/windowstest.h"
#include "shell/windows/winbuffers.h"

namespace {

class Labels : public WindowsTest, public ::testing::WithParamInterface<int> {};

TEST_P(Labels, APartialUpdateLeavesANameAsItWas) {
  WindowPtr w = openWindow();
  if (GetParam()) {
    gBufferedDrawing = 1;
    newWindowBuffers(w);
  }
  PatRec **pat = addPat({{20, 20}, {200, 20}, {200, 120}, {20, 120}});
  ASSERT_EQ(setPatName(pat, "FRONT PANEL"), 1);
  Rect port;
  GetWindowPortBounds(w, &port);
  InvalWindowRect(w, &port);
  settle();
  const std::vector<uint32_t> unnamed = pixelsOf(w);
  (*(*gCurPatDoc)->state)->dispA |= kDispAPatNames;
  InvalWindowRect(w, &port);
  settle();
  const std::vector<uint32_t> full = pixelsOf(w);
  ASSERT_NE(full, unnamed) << "the name is drawn";
  for (int pass = 0; pass < 3; pass++) {
    /* Stripes across the view, each drawn again without the window's erase. */
    for (short top = 60; top < 260; top += 16) {
      Rect stripe = {top, 60, (short)(top + 7), 400};
      InvalWindowRect(w, &stripe);
      gEraseOnUpdate = 0;
      settle();
    }
  }
  const std::vector<uint32_t> after = pixelsOf(w);
  ASSERT_EQ(full.size(), after.size());
  long differing = 0;
  for (size_t i = 0; i < full.size(); i++) differing += full[i] != after[i];
  EXPECT_EQ(differing, 0);
}

/* Drawn straight into the window, and through the offscreen layers. */
INSTANTIATE_TEST_SUITE_P(Drawing, Labels, ::testing::Values(0, 1));

}  // namespace
