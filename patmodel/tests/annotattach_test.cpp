/*
 * Annotations attached to patterns: links, propagation, selection, hit tests, bounds, walks,
 * duplication with the family and the transformations of the family.
 */
#include "annotfixture.h"
#include "docfixture.h"

#include <math.h>

#include <vector>

#include "geometry/dpoint.h"
#include "patmodel/annot.h"
#include "patmodel/docview.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/patwalk.h"
#include "patmodel/patxform.h"
#include "patmodel/ringutil.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/offscreen.h"

namespace {

AnnotRec *docAnnots() { return (*(*gCurPatDoc)->objLists)->annots; }

long countAnnots() {
  long n = 0;
  for (AnnotRec *a = docAnnots(); a; a = a->next) n++;
  return n;
}

long countLinks(const AttachLinkRec *l) {
  long n = 0;
  for (; l; l = l->next) n++;
  return n;
}

/* Everything of an annotation a transformation may change, with its picture's bits. */
struct AnnotShot {
  Rect textRect, rotRect;
  double rotCos, rotSin;
  DPoint rotCentre;
  uint16_t flags;
  Rect picBounds;
  std::vector<uint8_t> bits;
};

AnnotShot shootAnnot(const AnnotRec *a) {
  AnnotShot s{a->textRect, a->rotRect, a->rotCos, a->rotSin, a->rotCentre, a->flags, {}, {}};
  if (a->rotPicture) {
    PixMapHandle pm = GetGWorldPixMap(a->rotPicture);
    s.picBounds = (*pm)->bounds;
    const uint8_t *base = (const uint8_t *)GetPixBaseAddr(pm);
    long bytes = (long)GetPixRowBytes(pm) * ((*pm)->bounds.bottom - (*pm)->bounds.top);
    s.bits.assign(base, base + bytes);
  }
  return s;
}

bool sameRect(const Rect &a, const Rect &b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

void expectSameAnnot(const AnnotShot &a, const AnnotShot &b) {
  EXPECT_TRUE(sameRect(a.textRect, b.textRect));
  EXPECT_TRUE(sameRect(a.rotRect, b.rotRect));
  EXPECT_EQ(a.rotCos, b.rotCos);
  EXPECT_EQ(a.rotSin, b.rotSin);
  EXPECT_EQ(a.rotCentre.x, b.rotCentre.x);
  EXPECT_EQ(a.rotCentre.y, b.rotCentre.y);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_TRUE(sameRect(a.picBounds, b.picBounds));
  EXPECT_EQ(a.bits, b.bits);
}

}  // namespace

class AnnotAttachTest : public DocTest {
 protected:
  /* A 100-unit square at (0, 0) with a region, nothing selected. */
  PatRec **piece(double left = 0, double top = 0) {
    PatRec **p = addPat({{left, top}, {left + 100, top}, {left + 100, top + 100}, {left, top + 100}});
    EXPECT_EQ(makePatRgn(p), 1);
    return p;
  }
  AnnotRec *attached(PatRec **p, short left, short top, uint8_t linkFlags = 0) {
    AnnotRec *a = addTestAnnot("Front", left, top);
    deselectAnnot(a, 1);
    EXPECT_EQ(attachAnnotToPat(a, p, linkFlags), 1);
    return a;
  }
};

/* Attaching pushes links at the head and sets flag and owner; finding, detaching and the two
   deletions keep list and links in step; a failed link changes nothing. */
TEST_F(AnnotAttachTest, AttachDetachAndDelete) {
  PatRec **p = piece();
  AnnotRec *a = attached(p, 10, 10);
  AnnotRec *b = attached(p, 20, 20, kLinkOwned);
  EXPECT_EQ((*p)->annotLinks->object, b);
  EXPECT_EQ((*p)->annotLinks->next->object, a);
  EXPECT_TRUE(a->flags & kAnnotAttached);
  EXPECT_EQ(a->owner, p);
  EXPECT_EQ(findAnnotLink(a), (*p)->annotLinks->next);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));

  AnnotRec *c = addTestAnnot("x", 0, 0);
  tbMemFailAfter(1, 0);
  EXPECT_EQ(attachAnnotToPat(c, p, 0), 0);
  tbMemFailAfter(0, 0);
  gMemFailed = 0;
  EXPECT_FALSE(c->flags & kAnnotAttached);
  EXPECT_EQ(findAnnotLink(c), nullptr);
  EXPECT_EQ(countLinks((*p)->annotLinks), 2);

  deleteOwnedAttachments(p);  /* b goes, a stays */
  EXPECT_EQ(countAnnots(), 2);
  EXPECT_EQ(countLinks((*p)->annotLinks), 1);
  EXPECT_EQ((*p)->annotLinks->object, a);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));

  detachAnnotFromPat(a, p);
  EXPECT_EQ((*p)->annotLinks, nullptr);
  EXPECT_FALSE(a->flags & kAnnotAttached);
  EXPECT_EQ(findAnnotLink(a), nullptr);

  ASSERT_EQ(attachAnnotToPat(a, p, 0), 1);
  ASSERT_EQ(attachAnnotToPat(c, p, 0), 1);
  detachAllAttachments(p);
  EXPECT_EQ((*p)->annotLinks, nullptr);
  EXPECT_EQ(countAnnots(), 2) << "detached annotations survive as free objects";
  EXPECT_FALSE(c->flags & kAnnotAttached);

  ASSERT_EQ(attachAnnotToPat(a, p, 0), 1);
  deleteAllAttachments(p);
  EXPECT_EQ(countAnnots(), 1);
  EXPECT_EQ(docAnnots(), c);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

/* Moving, renumbering and the selection rules of dependants reach attached annotations. */
TEST_F(AnnotAttachTest, PropagationAndSelection) {
  PatRec **p = piece();
  AnnotRec *a = attached(p, 10, 10);
  AnnotRec *b = attached(p, 40, 40);
  moveCopiesWithPat(p, 5.4, -2.5);
  EXPECT_EQ(a->textRect.left, 15);
  EXPECT_EQ(a->textRect.top, 7);
  selectAnnot(b, 1);
  moveUnselectedAttachments(p, 10, 0);
  EXPECT_EQ(a->textRect.left, 25);
  EXPECT_EQ(b->textRect.left, 45) << "the drag moves a selected one itself";

  (*gCurPatDoc)->nextAnnotId = 50;
  renumberAttachments(p);
  EXPECT_EQ(b->id, 50);  /* the links run newest first */
  EXPECT_EQ(a->id, 51);
  EXPECT_EQ((*gCurPatDoc)->nextAnnotId, 52);

  /* b is selected while its owner is not: it is deselected. */
  EXPECT_EQ(deselectStrayAttachments(), 1);
  EXPECT_FALSE(isAnnotSelected(b, 1));
  EXPECT_EQ(deselectStrayAttachments(), 0);

  /* A locked (hidden by the command) annotation of a selected owner is unlocked, then both
     are selected with it. */
  a->flags |= kAnnotHideCmd;
  EXPECT_EQ(selectAnnot(a, 1), 0);
  (*p)->status |= kStatusSel1;
  unlockAttachmentsOfSelected();
  EXPECT_FALSE(a->flags & kAnnotHideCmd);
  selectAttachmentsOfSelected();
  EXPECT_TRUE(isAnnotSelected(a, 1));
  EXPECT_TRUE(isAnnotSelected(b, 1));
  EXPECT_EQ(deselectStrayAttachments(), 0);
}

/* Hit tests use the rotated bounds of a rotated annotation; containment tests take the
   target's pending translation off; bounds are widened as on screen; walks visit each
   attached annotation; aligning centres carries them along. */
TEST_F(AnnotAttachTest, HitsContainmentBoundsWalksAndAlignment) {
  PatRec **p = piece();
  AnnotRec *a = attached(p, 10, 10);
  const Rect t = a->textRect;
  EXPECT_EQ(hitTestAnnot(t.left + 1, t.top + 1, a), 1);
  EXPECT_EQ(hitTestAnnot(t.left - 1, t.top, a), 0);
  EXPECT_EQ(nextAnnot(docAnnots()), docAnnots()->next);
  a->flags |= kAnnotHidden;
  EXPECT_EQ(hitTestAnnot(t.left + 1, t.top + 1, a), 0);
  a->flags &= (uint16_t)~kAnnotHidden;
  ASSERT_EQ(rotateAnnot(a, 0.0, 1.0, 0), 1);
  /* A point inside the turned bounds but outside the text rectangle. */
  const Rect r = a->rotRect;
  Point inside = {(short)((r.top + r.bottom) / 2), (short)((r.left + r.right) / 2)};
  for (short v = r.top; v < r.bottom; v++)
    if (v < t.top || v >= t.bottom) {
      inside.v = v;
      break;
    }
  EXPECT_EQ(hitTestAnnot(inside.h, inside.v, a), 1);

  EXPECT_EQ(annotTouchesPat(a, p), 1);
  EXPECT_EQ(annotCentreInPat(a, p), 1);
  (*p)->pendingOffset = makeDPt(200, 0);
  EXPECT_EQ(annotTouchesPat(a, p), 0);
  EXPECT_EQ(annotCentreInPat(a, p), 0);
  (*p)->pendingOffset = makeDPt(0, 0);

  Rect ab;
  annotBounds(a, &ab);
  EXPECT_TRUE(sameRect(ab, Rect{(short)(r.top - 3), (short)(r.left - 3), (short)(r.bottom + 23),
                                (short)(r.right + 23)}));
  a->flags |= kAnnotHidden;  /* bounds do not look at visibility */
  ASSERT_EQ(rotateAnnot(a, 1.0, 0.0, 0), 1);
  a->flags &= (uint16_t)~kAnnotHidden;
  offsetAnnot(a, makeDPt(300, 0));
  Rect pb;
  calcPatBounds(p, &pb);
  EXPECT_GE(pb.right, a->textRect.right + 23);
  /* A pattern as far off as a damaged file can put it: its annotation's box, taken relative to
     the pattern, lies past the 16-bit range and adds nothing to the outline's. */
  for (double far : {-1e12, 1e12}) {
    (*p)->pendingOffset = makeDPt(far, far);
    Rect ob;
    calcPatOutlineBounds(p, &ob);
    calcPatBounds(p, &pb);
    EXPECT_TRUE(sameRect(pb, ob)) << far;
  }
  (*p)->pendingOffset = makeDPt(0, 0);

  static int visits;
  visits = 0;
  forPatAndCopiesNoResult(p, nullptr, [](AnnotRec *) { visits++; });
  EXPECT_EQ(visits, 1);

  PatRec **target = piece(500, 500);
  const Rect before = a->textRect;
  ASSERT_EQ(alignPatCentres(p, target), 1);
  EXPECT_EQ(a->textRect.left - before.left, 500);
  EXPECT_EQ(a->textRect.top - before.top, 500);
  EXPECT_EQ(alertLogCount(), 0);
}

/* A family duplicate gives each attached annotation a copy with a fresh id, attached to the
   new parent with the link's flags and keeping the hide bit; with the n-th allocation failing
   nothing is left behind and the counters are as before. */
TEST_F(AnnotAttachTest, DuplicatedFamilyCarriesItsAnnotations) {
  PatRec **p = piece();
  AnnotRec *a = attached(p, 10, 10, kLinkOwned);
  AnnotRec *b = attached(p, 30, 30);
  b->flags |= kAnnotHideCmd;
  ASSERT_EQ(rotateAnnot(b, 0.6, 0.8, 0), 1);
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long annots = countAnnots(), live = tbMemLiveBlocks();
    PatRec **first = (*gCurPatDoc)->firstPat;
    const int32_t nextAnnot = (*gCurPatDoc)->nextAnnotId;
    int ok = sweep.run([&] { return dupPatFamily(p); });
    if (!sweep.fired()) {
      ASSERT_EQ(ok, 1);
      PatRec **dup = (*gCurPatDoc)->firstPat;
      (*dup)->id = (*gCurPatDoc)->nextPatId++;  /* a duplicate keeps its source's id */
      EXPECT_TRUE(checkPatDoc(gCurPatDoc));
      ASSERT_EQ(countLinks((*dup)->annotLinks), 2);
      EXPECT_EQ(countAnnots(), annots + 2);
      EXPECT_EQ((*gCurPatDoc)->nextAnnotId, nextAnnot + 2);
      AnnotRec *ca = (AnnotRec *)(*dup)->annotLinks->object;  /* a's, pushed last */
      AnnotRec *cb = (AnnotRec *)(*dup)->annotLinks->next->object;
      EXPECT_EQ((*dup)->annotLinks->linkFlags, kLinkOwned);
      EXPECT_NE(ca->id, a->id);
      EXPECT_NE(cb->id, b->id);
      EXPECT_TRUE(cb->flags & kAnnotHideCmd);
      EXPECT_FALSE(ca->flags & kAnnotHideCmd);
      expectSameAnnot(shootAnnot(b), shootAnnot(cb));
      return;
    }
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    EXPECT_EQ((*gCurPatDoc)->firstPat, first);
    EXPECT_EQ(countAnnots(), annots);
    EXPECT_EQ((*gCurPatDoc)->nextAnnotId, nextAnnot);
    EXPECT_EQ(tbMemLiveBlocks(), live);
    gMemFailed = 0;
  });
}

/* Flips act on attached annotations: the rectangle is mirrored about the pattern's line in
   document coordinates, 90 degrees flipped in mode 1 turns to 270, 0 degrees in mode 2 to 180,
   and flipping twice restores everything, the picture's bits too. */
TEST_F(AnnotAttachTest, FlipsMirrorAnnotationsExactly) {
  PatRec **p = piece();
  (*p)->pendingOffset = makeDPt(20, 10);
  AnnotRec *up = attached(p, 30, 40);
  AnnotRec *flat = attached(p, 60, 20);
  ASSERT_EQ(rotateAnnot(up, 0.0, 1.0, 0), 1);
  const AnnotShot up0 = shootAnnot(up), flat0 = shootAnnot(flat);

  ASSERT_EQ(flipPat(p, 1), 1);
  /* The line x = 50 in pattern coordinates is x = 70 in the document. */
  EXPECT_EQ(up->textRect.left, 140 - up0.textRect.right);
  EXPECT_EQ(up->textRect.right - up->textRect.left, up0.textRect.right - up0.textRect.left);
  EXPECT_EQ(up->textRect.top, up0.textRect.top);
  EXPECT_EQ(up->rotCos, -0.0);
  EXPECT_EQ(up->rotSin, -1.0);
  EXPECT_TRUE(up->flags & kAnnotRotated);
  EXPECT_NE(up->rotPicture, nullptr);
  EXPECT_FALSE(flat->flags & kAnnotRotated) << "0 degrees stays in mode 1";
  ASSERT_EQ(flipPat(p, 1), 1);
  expectSameAnnot(up0, shootAnnot(up));
  expectSameAnnot(flat0, shootAnnot(flat));

  ASSERT_EQ(flipPat(p, 2), 1);
  EXPECT_EQ(flat->rotCos, -1.0);
  EXPECT_EQ(flat->rotSin, -0.0);
  EXPECT_TRUE(flat->flags & kAnnotRotated);
  EXPECT_EQ(flat->textRect.top, 2 * 60 - flat0.textRect.bottom);
  ASSERT_EQ(flipPat(p, 2), 1);
  expectSameAnnot(up0, shootAnnot(up));
  EXPECT_TRUE(sameRect(flat->textRect, flat0.textRect));
  EXPECT_EQ(flat->rotCos, 1.0);
  EXPECT_FALSE(flat->flags & kAnnotRotated);
  EXPECT_EQ(flat->rotPicture, nullptr);
  EXPECT_TRUE(sameRect(flat->rotRect, flat->textRect));
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

/* A rotation turns each annotation's centre about the pattern's centre in document
   coordinates and composes its rotation; a quarter turn and back restores it. */
TEST_F(AnnotAttachTest, RotationsTurnAnnotations) {
  PatRec **p = piece();
  (*p)->pendingOffset = makeDPt(100, 0);
  AnnotRec *a = attached(p, 180, 40);
  const AnnotShot a0 = shootAnnot(a);
  const double cx = (a0.textRect.left + a0.textRect.right) / 2.0;
  const double cy = (a0.textRect.top + a0.textRect.bottom) / 2.0;
  ASSERT_EQ(rotatePat(p, makeDPt(50, 50), 0.0, 1.0), 1);
  /* About (150, 50) in the document: (x, y) goes to (150 - (y - 50), 50 + (x - 150)). */
  const double nx = (a->textRect.left + a->textRect.right) / 2.0;
  const double ny = (a->textRect.top + a->textRect.bottom) / 2.0;
  EXPECT_NEAR(nx, 150 - (cy - 50), 0.5);
  EXPECT_NEAR(ny, 50 + (cx - 150), 0.5);
  EXPECT_EQ(a->rotCos, 0.0);
  EXPECT_EQ(a->rotSin, 1.0);
  EXPECT_TRUE(a->flags & kAnnotRotated);
  ASSERT_EQ(rotatePat(p, makeDPt(50, 50), 0.0, -1.0), 1);
  EXPECT_NEAR((a->textRect.left + a->textRect.right) / 2.0, cx, 1.0);
  EXPECT_NEAR((a->textRect.top + a->textRect.bottom) / 2.0, cy, 1.0);
  EXPECT_NEAR(a->rotCos, 1.0, 1e-12);
  EXPECT_NEAR(a->rotSin, 0.0, 1e-12);
  EXPECT_FALSE(a->flags & kAnnotRotated);
  EXPECT_EQ(rotatePat(p, makeDPt(50, 50), 1.0, 0.0), 1) << "the identity changes nothing";
}

/* With the n-th allocation failing, a flip, a rotation and a slanted mirror of a pattern with
   a linked copy and two annotations (one rotated) either complete or leave the annotations
   as they were, picture and all, with nothing leaked. */
TEST_F(AnnotAttachTest, TransformsUnderAllocationFailures) {
  PatRec **p = piece();
  AnnotRec *a = attached(p, 10, 10);
  AnnotRec *b = attached(p, 40, 50);
  ASSERT_EQ(rotateAnnot(b, 0.6, 0.8, 0), 1);
  struct Op {
    const char *name;
    std::function<int()> run;
  };
  const Op ops[] = {
      {"flip", [&] { return flipPat(p, 1); }},
      {"rotate", [&] { return rotatePat(p, makeDPt(50, 50), 0.8, 0.6); }},
      {"mirror", [&] { return mirrorPatAbout(p, 0.6, 0.8, 0); }},
  };
  for (const Op &op : ops) {
    SCOPED_TRACE(op.name);
    sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
      const AnnotShot a0 = shootAnnot(a), b0 = shootAnnot(b);
      const long live = tbMemLiveBlocks();
      int ok = sweep.run(op.run);
      EXPECT_TRUE(checkPatDoc(gCurPatDoc));
      if (!sweep.fired()) {
        EXPECT_EQ(ok, 1);
        return;
      }
      EXPECT_EQ(ok, 0);
      expectSameAnnot(a0, shootAnnot(a));
      expectSameAnnot(b0, shootAnnot(b));
      EXPECT_EQ(tbMemLiveBlocks(), live);
      gMemFailed = 0;
      alertLogClear();
    });
  }
}
