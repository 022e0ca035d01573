// Marker pictures: the frame (whole fabric without pieces, the used length with them; the report
// picture always at the used length), translucency and drill marks left out, scale and options
// back afterwards, outlines rebuilt only for another scale, and Copy's 'PICT' on the scrap.
#include <string.h>

#include "marker/app/draw/mrkpicture.h"
#include "mrkdrawtest.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/scrap.h"
#include "output/draw/drawglobals.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"

namespace {

class MrkPicture : public MrkDrawTest {
 protected:
  Rect frameOf(PicHandle pic) {
    Rect r;
    QDGetPictureBounds(pic, &r);
    return r;
  }
  /* Plays the picture back at its own size with its frame at the world's top-left. */
  void play(PicHandle pic) {
    clear();
    Rect r = frameOf(pic);
    OffsetRect(&r, (short)-r.left, (short)-r.top);
    DrawPicture(pic, &r);
  }
  double scale() { return (*(*(*doc())->patDoc)->state)->scale; }
};

TEST_F(MrkPicture, TheFrameIsTheFabricOrTheUsedLengthWithTheMargin) {
  PicHandle empty = makeMarkerPicture(doc(), 1.0, 10);
  ASSERT_NE(empty, nullptr);
  Rect r = frameOf(empty);
  EXPECT_EQ(r.right - r.left, 500 + 20);
  EXPECT_EQ(r.bottom - r.top, 150 + 20);
  KillPicture(empty);
  PatInstance **p = piece(20, 20);
  PicHandle placed = makeMarkerPicture(doc(), 0.5, 5);
  r = frameOf(placed);
  EXPECT_EQ(r.right - r.left, 200 + 10);  /* used length 400 at half scale */
  KillPicture(placed);
  /* The report picture stops at the used length, also without pieces. */
  (*(*doc())->options)->markerLength = 300;
  (*p)->flags |= kInstHidden;
  PicHandle report = makeMarkerReportPicture(doc(), 1.0, 5, 300);
  r = frameOf(report);
  EXPECT_EQ(r.right - r.left, 300 + 10);
  KillPicture(report);
}

TEST_F(MrkPicture, NoTranslucencyNorDrillMarksAndTheStateComesBack) {
  options() = kMrkShowFilled | kMrkShowTranslucent | kMrkShowDrills;
  PatInstance **p = piece(20, 20, 60, 40);
  PieceOutlineRec **o = (*p)->outline;
  (*o)->innerCount = 1;
  (*o)->innerPoints = NewHandleClear((Size)sizeof(InnerPointRec));
  ((InnerPointRec *)*(*o)->innerPoints)[0] = {2, {30, 20}, {0, 0}};
  /* Drawing polygons made at the display scale. */
  getOutlineDrawPoly(o);
  PolyHandle before = (*o)->mainDraw;
  PicHandle pic = makeMarkerPicture(doc(), 1.0, 10);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(options(), kMrkShowFilled | kMrkShowTranslucent | kMrkShowDrills);
  EXPECT_EQ(scale(), 1.0);
  EXPECT_EQ((*o)->mainDraw, before);                 /* the same scale: nothing rebuilt */
  EXPECT_FALSE((*o)->flags & kOutlineDrawStale);
  play(pic);
  /* The piece at (30, 30) in the played picture: its size colour, not blended; no drill mark
     (radius 3, its square from 57 to 63) round (60, 50). */
  EXPECT_TRUE(shows(40, 40, garmentColorEntry(0)));
  EXPECT_TRUE(shows(57, 50, garmentColorEntry(0)));
  EXPECT_TRUE(shows(57, 48, garmentColorEntry(0)));
  KillPicture(pic);
  /* Another scale marks the outlines before and again after. */
  PicHandle other = makeMarkerPicture(doc(), 0.5, 10);
  EXPECT_TRUE((*o)->flags & kOutlineDrawStale);
  EXPECT_EQ(scale(), 1.0);
  EXPECT_EQ(gMarkerViewScale, 1.0);
  KillPicture(other);
  /* The report picture keeps the options and draws the drill mark. */
  options() = kMrkShowFilled | kMrkShowDrills;
  PicHandle report = makeMarkerReportPicture(doc(), 1.0, 10, 72);
  play(report);
  EXPECT_TRUE(shows(40, 40, garmentColorEntry(0)));
  EXPECT_FALSE(shows(57, 48, garmentColorEntry(0)));
  options() = kMrkShowFilled | kMrkShowTranslucent;
  PicHandle blended = makeMarkerReportPicture(doc(), 1.0, 10, 72);
  play(blended);
  EXPECT_FALSE(shows(40, 40, garmentColorEntry(0)));
  KillPicture(blended);
  KillPicture(report);
}

TEST_F(MrkPicture, CopyPutsThePictureOnTheScrap) {
  piece(20, 20);
  ASSERT_EQ(copyMarkerPicture(), 1);
  Handle h = NewHandle(0);
  long off = 0;
  const long n = GetScrap(h, FOUR_CC('P', 'I', 'C', 'T'), &off);
  ASSERT_GT(n, 10);
  PicHandle again = makeMarkerPicture(doc(), 1.0, 10);
  ASSERT_EQ(GetHandleSize((Handle)again), n);
  EXPECT_EQ(memcmp(*h, *again, (size_t)n), 0);
  /* Its playback is the picture's. */
  play((PicHandle)h);
  const std::vector<uint32_t> fromScrap = raster();
  play(again);
  EXPECT_EQ(raster(), fromScrap);
  EXPECT_TRUE(shows(50, 45, garmentColorEntry(0)));
  KillPicture(again);
  DisposeHandle(h);
}

TEST_F(MrkPicture, WithoutAPictureNothingIsTouchedAndCopyAnswersZero) {
  piece(20, 20);
  options() = kMrkShowFilled | kMrkShowDrills;
  /* One offscreen world at a time: a second recording cannot start. */
  Rect r = {0, 0, 10, 10};
  PicHandle busy = openOffscreen(&r, 1);
  ASSERT_NE(busy, nullptr);
  EXPECT_EQ(makeMarkerPicture(doc(), 0.5, 10), nullptr);
  EXPECT_EQ(makeMarkerReportPicture(doc(), 0.5, 10, 300), nullptr);
  EXPECT_EQ(copyMarkerPictureToClipboard(doc(), 0.5, 10), 0);
  closeOffscreen();
  KillPicture(busy);
  EXPECT_EQ(scale(), 1.0);
  EXPECT_EQ(options(), kMrkShowFilled | kMrkShowDrills);
  EXPECT_EQ(gDrawingPicture, 0);
  gMemFailed = 0;
}

}  // namespace
