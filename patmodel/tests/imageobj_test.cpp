// Image objects: placement size, list order, corners with rotation, anchors to the owner's
// outline, and attached images carried by the pattern transforms and moves.
#include <math.h>

#include <algorithm>
#include <vector>

#include "docfixture.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patlinks.h"
#include "patmodel/patxform.h"
#include "services/ui/alerts.h"

namespace {

// Checks images placed in a document and tied to a pattern, working on the current document
// throughout. image() builds an image in that document, attachImageToPat ties it to a pattern and
// measures two anchors to the outline, and getImageAnchor reads them back. Image bounds, corners
// and anchors are in document coordinates, so a pattern's pendingOffset has to be added to its
// vertex positions before the two can be compared. The transform test maps the corners itself
// beforehand and compares them with what the pattern's transform made of the image.
class Images : public DocTest {
 protected:
  // The new image goes to the head of the document's list, in front of the earlier ones. The angle
  // is in degrees and turns the image about the centre of its bounds; the bounds themselves stay
  // unturned.
  ImageObjRec *image(double x0, double y0, double x1, double y1, double angle = 0) {
    ImageObjRec *img = newImageObj();
    EXPECT_NE(img, nullptr);
    img->bounds = DRect{x0, y0, x1, y1};
    img->angle = angle;
    addImageObjToDoc(gCurPatDoc, img);
    return img;
  }
  std::vector<DPoint> corners(const ImageObjRec *img) {
    DPoint c[4];
    imageObjCorners(img, c);
    return std::vector<DPoint>(c, c + 4);
  }
  /* Every point of want has a point of got within 1e-6, and the counts agree. */
  static void expectSameSet(std::vector<DPoint> got, std::vector<DPoint> want, double tol = 1e-6) {
    // A failed ASSERT leaves only this helper, so the calling test runs on. The order of the
    // points is ignored, which lets a flip or a turn start the four corners elsewhere.
    ASSERT_EQ(got.size(), want.size());
    for (const DPoint &w : want) {
      auto it = std::find_if(got.begin(), got.end(), [&](const DPoint &g) {
        return fabs(g.x - w.x) < tol && fabs(g.y - w.y) < tol;
      });
      EXPECT_TRUE(it != got.end()) << "missing (" << w.x << ", " << w.y << ")";
      // A matched point is used up, so two equal points in want need two in got.
      if (it != got.end()) got.erase(it);
    }
  }
};

TEST_F(Images, PlacedImageSpansItsPixelsAtItsResolution) {
  // The 150 is the height and the 300 the width, in pixels. At 150 per inch, 300 pixels are 2
  // inches or 5.08 cm, and at five units to the centimetre that is 25.4 units, so x1 is 50 + 25.4
  // = 75.4. The height is half of that, 12.7.
  ImageObjRec *img = newImageObjFromFile(nullptr, "logo.png", 50, 50, 150, 300, 150.0, 1);
  ASSERT_NE(img, nullptr);
  EXPECT_NEAR(img->bounds.x1, 75.4, 1e-9);
  EXPECT_NEAR(img->bounds.y1, 62.7, 1e-9);
  EXPECT_NEAR(img->naturalWidth, 25.4, 1e-9);
  EXPECT_NEAR(img->naturalHeight, 12.7, 1e-9);
  EXPECT_STREQ(img->fileName, "logo.png");
  EXPECT_EQ(img->angle, 0.0);
  // A resolution of zero gives no size to compute, and no object is returned.
  EXPECT_EQ(newImageObjFromFile(nullptr, "x.png", 0, 0, 1, 1, 0.0, 1), nullptr);
  disposeImageObj(img);
}

TEST_F(Images, FrontAndBackOrder) {
  // Each new image becomes the head, so creating c, b, a in this order gives the list a, b, c from
  // front to back.
  ImageObjRec *c = image(0, 0, 1, 1), *b = image(0, 0, 1, 1), *a = image(0, 0, 1, 1);
  ImageObjRec **head = &(*(*gCurPatDoc)->objLists)->images;
  EXPECT_EQ(*head, a);
  EXPECT_EQ(bringImageToFront(gCurPatDoc, a), 0) << "the head is on top already";
  EXPECT_EQ(bringImageToFront(gCurPatDoc, c), 1);
  EXPECT_EQ(*head, c);
  EXPECT_EQ(c->next, a);
  EXPECT_EQ(sendImageToBack(gCurPatDoc, b), 0) << "the last one is at the back";
  EXPECT_EQ(sendImageToBack(gCurPatDoc, c), 1);
  EXPECT_EQ(*head, a);
  EXPECT_EQ(b->next, c);
  /* a background image at the end: foreground images go just before it */
  c->flags |= kImageLocked;
  EXPECT_EQ(sendImageToBack(gCurPatDoc, a), 1);
  EXPECT_EQ(*head, b);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(a->next, c);
  /* the second image is a background one: nothing moves */
  a->flags |= kImageLocked;
  EXPECT_EQ(sendImageToBack(gCurPatDoc, b), 0);
}

TEST_F(Images, CornersAndBoundsTurnAboutTheCentre) {
  ImageObjRec *img = image(0, 0, 20, 10, 90);
  // The centre is (10, 5). Corner (0, 0) lies (-10, -5) from it and turns to (5, -10), which is
  // (15, -5). A turn of -90 would give the same set, so the checks on the first corner below are
  // what fix the direction.
  expectSameSet(corners(img), {{15, -5}, {15, 15}, {5, 15}, {5, -5}});
  EXPECT_NEAR(corners(img)[0].x, 15, 1e-9) << "the first corner turned clockwise on screen";
  EXPECT_NEAR(corners(img)[0].y, -5, 1e-9);
  DRect b;
  imageObjBounds(img, &b);
  EXPECT_NEAR(b.x0, 5, 1e-9);
  EXPECT_NEAR(b.y0, -5, 1e-9);
  EXPECT_NEAR(b.x1, 15, 1e-9);
  EXPECT_NEAR(b.y1, 15, 1e-9);
  EXPECT_TRUE(hitTestImage(10, 14, img));
  EXPECT_TRUE(hitTestImage(10, 20, img)) << "within 6 of a side";
  // Turned about (30, 5), this one covers x 25 to 35 and y -25 to 35.
  ImageObjRec *longImg = image(0, 0, 60, 10, 90);
  EXPECT_FALSE(hitTestImage(50, 5, longImg)) << "inside the unturned rectangle, outside the turned one";
  EXPECT_TRUE(hitTestImage(30, 30, longImg));
}

TEST_F(Images, AnchorsMeasureToTheOutline) {
  PatRec **pat = square(100);
  const double kH = sqrt(0.5);
  const struct {
    const char *name;
    DRect r;
    double angle;
    // The result expected from getImageAnchor for anchor 0, which runs up or down; anchor 1 runs
    // sideways. Where it is 0 the side and points of the row are only fillers and are not
    // compared.
    int set0, side0;
    DPoint from0, to0;
    int set1, side1;
    DPoint from1, to1;
  } cases[] = {
      {"nearer sides", {20, 30, 40, 40}, 0, 1, kAnchorSideTop, {30, 30}, {30, 0}, 1, kAnchorSideLeft,
       {20, 35}, {0, 35}},
      {"ties take sides 0 and 1", {40, 40, 60, 60}, 0, 1, kAnchorSideTop, {50, 40}, {50, 0}, 1,
       kAnchorSideRight, {60, 50}, {100, 50}},
      {"above the piece: one direction misses", {20, -50, 40, -30}, 0, 1, kAnchorSideBottom,
       {30, -30}, {30, 0}, 0, 0, {0, 0}, {0, 0}},
      /* centre (70, 75), corners turned 45 degrees: lowest y (66.46, 64.39), largest x
         (80.61, 78.54), largest y (73.54, 85.61), smallest x (59.39, 71.46) */
      {"turned: extreme corners", {60, 70, 80, 80}, 45, 1, kAnchorSideBottom,
       {70 + 5 * kH, 75 + 15 * kH}, {70 + 5 * kH, 100}, 1, kAnchorSideRight,
       {70 + 15 * kH, 75 + 5 * kH}, {100, 75 + 5 * kH}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ImageObjRec *img = image(c.r.x0, c.r.y0, c.r.x1, c.r.y1, c.angle);
    ASSERT_EQ(attachImageToPat(img, pat, 0), 1);
    DPoint from, to;
    // from and to start out unset, so they are read only when the call returns 1.
    ASSERT_EQ(getImageAnchor(img, 0, &from, &to), c.set0);
    if (c.set0) {
      EXPECT_EQ(img->anchors[0].side, c.side0);
      EXPECT_NEAR(from.x, c.from0.x, 1e-6);
      EXPECT_NEAR(from.y, c.from0.y, 1e-6);
      EXPECT_NEAR(to.x, c.to0.x, 1e-6);
      EXPECT_NEAR(to.y, c.to0.y, 1e-6);
      EXPECT_EQ(img->anchors[0].kind, 2);
    }
    ASSERT_EQ(getImageAnchor(img, 1, &from, &to), c.set1);
    if (c.set1) {
      EXPECT_EQ(img->anchors[1].side, c.side1);
      EXPECT_NEAR(from.x, c.from1.x, 1e-6);
      EXPECT_NEAR(from.y, c.from1.y, 1e-6);
      EXPECT_NEAR(to.x, c.to1.x, 1e-6);
      EXPECT_NEAR(to.y, c.to1.y, 1e-6);
    }
  }
}

TEST_F(Images, AnchorsFollowTheOwnersTranslation) {
  PatRec **pat = square(100);
  (*pat)->pendingOffset = makeDPt(200, 10);
  // The square is drawn from (200, 10), so relative to it this image lies at (20, 30) to (40, 40).
  // The top edge is 30 away and the bottom 60, so anchor 0 goes up.
  ImageObjRec *img = image(220, 40, 240, 50);
  ASSERT_EQ(attachImageToPat(img, pat, 0), 1);
  DPoint from, to;
  ASSERT_EQ(getImageAnchor(img, 0, &from, &to), 1);
  EXPECT_NEAR(from.x, 230, 1e-9);
  EXPECT_NEAR(from.y, 40, 1e-9);
  EXPECT_NEAR(to.x, 230, 1e-9);
  EXPECT_NEAR(to.y, 10, 1e-9) << "the outline's top edge where the pattern is drawn";
  /* moving the image re-anchors it */
  offsetImageObj(img, 0, 5);
  ASSERT_EQ(getImageAnchor(img, 0, &from, &to), 1);
  EXPECT_NEAR(from.y, 45, 1e-9);
  EXPECT_NEAR(to.y, 10, 1e-9);
  gImageAnchoringOff = 1;
  offsetImageObj(img, 0, 5);
  gImageAnchoringOff = 0;
  // The image's top is now at 50, yet the anchor still starts at 45 with anchoring on again:
  // getImageAnchor returns what was stored and measures nothing. Only a move made while anchoring
  // is on brings it up to date.
  ASSERT_EQ(getImageAnchor(img, 0, &from, &to), 1);
  EXPECT_NEAR(from.y, 45, 1e-9) << "anchors kept as they were while anchoring is off";
}

/* The pattern transforms carry the attached image: its corners go where the same map takes
   them, and nothing is reported. */
TEST_F(Images, TransformsOfThePatternCarryItsImage) {
  const DPoint src[4] = {{0, 0}, {60, 0}, {60, 40}, {0, 40}};
  struct Case {
    const char *name;
    void (*apply)(PatRec **);
    /* the map of the transform, in document coordinates */
    DPoint (*map)(DPoint);
    /* a mirrored angle is a whole number of degrees off a slanted axis */
    double tol;
  };
  static const Case cases[] = {
      {"flip x", [](PatRec **p) { flipPat(p, 1); }, [](DPoint q) { return makeDPt(60 - q.x, q.y); }, 1e-6},
      {"flip y", [](PatRec **p) { flipPat(p, 2); }, [](DPoint q) { return makeDPt(q.x, 40 - q.y); }, 1e-6},
      {"turn 90 about (10, 0)", [](PatRec **p) { rotatePat(p, makeDPt(10, 0), 0.0, 1.0); },
       [](DPoint q) { return makeDPt(10 - q.y, q.x - 10); }, 1e-6},
      {"mirror about a slanted line",
       [](PatRec **p) { mirrorPatAbout(p, 0.6, 0.8, 0.0); },
       [](DPoint q) {
         /* the line 0.6 x + 0.8 y = cx (cx = 30, the x of the region's centre) */
         const double d = 0.6 * q.x + 0.8 * q.y - 30.0;
         // (0.6, 0.8) has length 1, so d is the signed distance from the line and going back twice
         // that distance reflects the point. For (0, 0), d is -30 and the image point is (36, 48).
         return makeDPt(q.x - 2 * d * 0.6, q.y - 2 * d * 0.8);
       }, 0.15},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PatRec **pat = addPat({src[0], src[1], src[2], src[3]});
    ImageObjRec *img = image(10, 5, 30, 15, 20);
    ASSERT_EQ(attachImageToPat(img, pat, 0), 1);
    std::vector<DPoint> want;
    // Taken before the transform runs, since it changes the image in place.
    for (const DPoint &q : corners(img)) want.push_back(c.map(q));
    const long alerts = alertLogCount();
    c.apply(pat);
    EXPECT_EQ(alertLogCount(), alerts) << "no message";
    /* the outline went with the same map */
    std::vector<DPoint> outline;
    VertexRec *v = (*pat)->outline;
    do {
      // A transform may leave part of its movement in pendingOffset, so only the sum tells where
      // the vertex is in the document.
      outline.push_back(makeDPt(v->pos.x + (*pat)->pendingOffset.x, v->pos.y + (*pat)->pendingOffset.y));
      v = v->next;
    } while (v != (*pat)->outline);
    std::vector<DPoint> wantOutline;
    for (const DPoint &q : src) wantOutline.push_back(c.map(q));
    expectSameSet(outline, wantOutline);
    // The corners lie about 11.2 from the image's centre, so an angle half a degree off shifts
    // them by about 0.1, within the 0.15 allowed for the slanted mirror.
    expectSameSet(corners(img), want, c.tol);
    // The link is undone before either end goes, and the next case starts with a pattern and image
    // of its own.
    detachImageFromPat(img, pat);
    removeImageObj(img);
    deletePat(pat, 1);
  }
}

TEST_F(Images, CopiesAndMovesTakeTheImages) {
  PatRec **pat = square(50);
  ImageObjRec *img = image(10, 10, 20, 20);
  ASSERT_EQ(attachImageToPat(img, pat, 0), 1);
  const long alerts = alertLogCount();
  moveCopiesWithPat(pat, 5, 7);
  EXPECT_NEAR(img->bounds.x0, 15, 1e-9);
  EXPECT_NEAR(img->bounds.y1, 27, 1e-9);
  selectImage(img, 1);
  // Were the selected image not skipped here, a drag would move it twice and x0 would be 115.
  moveUnselectedAttachments(pat, 100, 100);
  EXPECT_NEAR(img->bounds.x0, 15, 1e-9) << "a selected image moves with the drag";
  const int32_t next = (*gCurPatDoc)->nextImageId;
  renumberAttachments(pat);
  // The image takes the document's next free id, and the counter rises by one for the one image
  // attached.
  EXPECT_EQ(img->id, next);
  EXPECT_EQ((*gCurPatDoc)->nextImageId, next + 1);
  /* the owner not selected: the image is a stray */
  EXPECT_EQ(deselectStrayAttachments(), 1);
  EXPECT_FALSE(isImageSelected(img, 1));
  EXPECT_EQ(alertLogCount(), alerts);
}

}  // namespace
