// Screen rectangles of patterns and of the selection, and which patterns each drawing pass
// draws, checked on the pixels of an offscreen world.
#include "shell/views/screenbounds.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "geometry/bound.h"
#include "geometry/constrline.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/display/display.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/regions.h"
#include "services/ui/memfail.h"

namespace {

// Gives a test an empty current document and an offscreen world, 400 pixels wide and 300 high, as
// the current port. No window is current. drawn() uses model coordinates directly as pixel
// positions, so it suits tests that leave the zoom and the scroll position alone.
class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    displayStart();
    gMemFailed = 0;
    gCurPatWindow = nullptr;
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    Rect r = {0, 0, 300, 400};
    ASSERT_EQ(NewGWorld(&world_, 32, &r, nullptr, nullptr, 0), noErr);
    GetGWorld(&savedPort_, &savedDevice_);
    // The old port and device are saved first, so that TearDown can put them back before it
    // disposes the world; the current port would otherwise point at freed memory.
    SetGWorld(tbWorldPort(world_), nullptr);
    EraseRect(&r);
  }
  void TearDown() override {
    SetGWorld(savedPort_, savedDevice_);
    DisposeGWorld(world_);
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
  }
  // Builds a pattern from its corner points and adds it to the current document. With selected
  // set, the selection bit goes on the first vertex alone and the pattern's own status bit stays
  // clear, so the pattern is only partly selected; a test that wants all of it selected sets
  // kStatusSel1 itself.
  static PatRec **addPat(const std::vector<DPoint> &pts, bool selected = false) {
    PatRec **pat = newPat();
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
    DisposeHandle(h);
    EXPECT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    for (VertexRec *v = ring;;) {
      v->flags &= (uint16_t)~kVFlagSel1;
      if ((v = v->next) == ring) break;
    }
    if (selected) ring->flags |= kVFlagSel1;
    (*pat)->status &= (uint8_t)~kStatusSel1;
    return pat;
  }
  static PatRec **square(double x, double y, bool selected = false) {
    return addPat({{x, y}, {x + 40, y}, {x + 40, y + 40}, {x, y + 40}}, selected);
  }
  /* Black pixels along the left edge of the square at (x, y). */
  bool drawn(double x, double y) {
    // Reads the pixel 20 rows below the corner, the middle of the 40-unit left edge: for (120, 20)
    // that is column 120, row 40. The mask strips the flag bits that share rowBytes with the row
    // length, and the top byte of the pixel is left out of the comparison.
    PixMapHandle pm = GetGWorldPixMap(world_);
    long rowBytes = (*pm)->rowBytes & rowBytesMask;
    int h = (int)x, v = (int)y + 20;
    const uint32_t *row = (const uint32_t *)((*pm)->baseAddr + (long)v * rowBytes);
    return (row[h] & 0xFFFFFF) == 0;
  }
  GWorldPtr world_ = nullptr;
  CGrafPtr savedPort_ = nullptr;
  GDHandle savedDevice_ = nullptr;
};

TEST_F(ViewsTest, EachPassDrawsItsPatterns) {
  PatRec **still = square(20, 20);
  PatRec **moving = square(120, 20, true);
  PatRec **copy = square(220, 20);       /* a linked copy of the moving one */
  (*copy)->attrs |= kAttrLinkedCopy;
  (*copy)->parent = moving;
  (*moving)->status |= kStatusSel1;      /* the whole original is selected */
  PatRec **hidden = square(20, 120);
  (*hidden)->status |= kStatusHidden;
  (void)still;
  // The copy has no selection of its own, yet its expected result equals the moving pattern's in
  // every row: it goes with its parent's pass.
  struct Case {
    int moving, still;
    bool wantStill, wantMoving, wantCopy;
  } aCase[] = {
      {1, 1, true, true, true},
      {0, 1, true, false, false},
      {1, 0, false, true, true},
      {0, 0, false, false, false},
  };
  Rect all = {0, 0, 300, 400};
  for (const Case &c : aCase) {
    EraseRect(&all);
    drawPatsForPass(c.moving, c.still);
    EXPECT_EQ(drawn(20, 20), c.wantStill) << c.moving << c.still;
    EXPECT_EQ(drawn(120, 20), c.wantMoving) << c.moving << c.still;
    EXPECT_EQ(drawn(220, 20), c.wantCopy) << c.moving << c.still;
    EXPECT_FALSE(drawn(20, 120));
  }
  /* No link record was made: the document is disposed as plain patterns. */
  (*copy)->attrs &= (uint8_t)~kAttrLinkedCopy;
  (*copy)->parent = nullptr;
}

TEST_F(ViewsTest, APatternsScreenRectReaches30PixelsBeyondItsBounds) {
  Rect r;
  EXPECT_EQ(patScreenRect(nullptr, &r), 0);
  EXPECT_TRUE(EmptyRect(&r));
  PatRec **pat = square(100, 60);
  Rect box;
  GetRegionBounds((*pat)->region, &box);
  struct Case {
    double zoom, dx, dy;
  } aCase[] = {{1, 0, 0}, {2, 0, 0}, {1, 10.5, -3.5}, {3, -7, 9}};
  // Offsets ending in a half show the rounding: 10.5 moves the box by 11 and -3.5 by -4. A zoom of
  // 2 or 3 scales the box but not the 30 pixels.
  for (const Case &c : aCase) {
    (*(*gCurPatDoc)->state)->zoom = c.zoom;
    (*pat)->pendingOffset = DPoint{c.dx, c.dy};
    ASSERT_EQ(patScreenRect(pat, &r), 1);
    /* The box one unit larger, at the rounded position, in window pixels, then 30 more. */
    Rect want = {(short)(box.top - 1 + roundHalfAway(c.dy)), (short)(box.left - 1 + roundHalfAway(c.dx)),
                 (short)(box.bottom + 1 + roundHalfAway(c.dy)), (short)(box.right + 1 + roundHalfAway(c.dx))};
    modelRectToView(&want);
    InsetRect(&want, -30, -30);
    EXPECT_TRUE(EqualRect(&r, &want)) << c.zoom << " " << r.left << "," << r.top;
  }
  EXPECT_EQ(roundHalfAway(-2.5), -3);
  EXPECT_EQ(roundHalfAway(2.5), 3);
}

TEST_F(ViewsTest, TheSelectionRectCoversWhatIsSelected) {
  Rect r;
  double l, t, rt, b;
  square(20, 20);
  selectionScreenRect(&r, 1);
  EXPECT_TRUE(EmptyRect(&r));
  selectionBounds(&l, &t, &rt, &b);
  EXPECT_EQ(l + t + rt + b, 0.0);

  // The first square supplies the left and top of the union and the second its right and bottom,
  // so a rectangle that missed either would not match.
  PatRec **a = square(100, 20, true);
  PatRec **c = square(200, 150, true);
  Rect ra, rc, want;
  patScreenRect(a, &ra);
  patScreenRect(c, &rc);
  UnionRect(&ra, &rc, &want);
  selectionScreenRect(&r, 1);
  EXPECT_TRUE(EqualRect(&r, &want));
  selectionScreenRect(&r, 2);  /* the other selection is empty */
  EXPECT_TRUE(EmptyRect(&r));
  // These are plain model bounds, without the 30-pixel border of the screen rectangles.
  selectionBounds(&l, &t, &rt, &b);
  Rect ba = (*a)->bounds, bc = (*c)->bounds;
  EXPECT_EQ(l, ba.left);
  EXPECT_EQ(t, ba.top);
  EXPECT_EQ(rt, bc.right);
  EXPECT_EQ(b, bc.bottom);

  /* A selected construction line: the whole clip area. */
  ConstrLineRec *line = newConstrLine(1, 0, -50);
  line->flags |= 0x0001;
  (*(*gCurPatDoc)->objLists)->constrLines = line;
  // Smaller than the world, so that the clip area cannot be confused with the whole port.
  Rect clip = {10, 20, 110, 220};
  ClipRect(&clip);
  selectionScreenRect(&r, 1);
  EXPECT_TRUE(EqualRect(&r, &clip));
  Rect all = {0, 0, 300, 400};
  ClipRect(&all);
}

TEST_F(ViewsTest, FlaggedPatternsAreTheLockedOnes) {
  PatRec **a = square(20, 20);
  // Unlocked, so it must not widen the result.
  square(120, 20);
  Rect r;
  flaggedPatsScreenRect(&r);
  EXPECT_TRUE(EmptyRect(&r));
  (*a)->attrs |= kAttrLocked;
  flaggedPatsScreenRect(&r);
  Rect want;
  patScreenRect(a, &want);
  EXPECT_TRUE(EqualRect(&r, &want));
}

TEST_F(ViewsTest, APatternArrayThatCannotBeMadeDrawsNothing) {
  square(20, 20);
  // The square already exists, so the failure falls on memory asked for while drawing.
  tbMemFailAfter(1, 0);
  drawPatsForPass(1, 1);
  tbMemFailAfter(0, 0);
  EXPECT_EQ(gMemFailed, 1);
  EXPECT_FALSE(drawn(20, 20));
  gMemFailed = 0;
}

}  // namespace
