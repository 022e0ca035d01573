// Text annotations: the records and their list, copies and clones, moving and rotation state,
// text metrics at a scale and making an annotation from pasted text, with failed allocations.
#include "annotfixture.h"
#include "docfixture.h"
#include "patmodel/annot.h"
#include "patmodel/objkinds.h"
#include "patmodel/textstate.h"
#include "platform/toolbox/drawtext.h"

#include <cmath>
#include <string>

namespace {

// These tests drive the annotation functions against a document that the base fixture sets up,
// reading results from the records and from the document's list and id counter. Each fixture test
// starts with the same text style, so sizes measured in one place can be compared with sizes
// measured in another. New annotations go to the front of the list, which is why several tests
// take the result of a call from head(). Tests that make an allocation fail clear the failure flag
// afterwards, because it is a global that outlives the call.
class AnnotTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    gCurTextStyle = AnnotTextStyle{geneva, 0, 12, {0, 0, 0}};
  }
  // Returns a reference to the list's own pointer, so a test can also assign the head after
  // disposing records.
  AnnotRec *&head() { return (*(*gCurPatDoc)->objLists)->annots; }
  // An annotation of the given text with its top-left at (left, top), in the document.
  AnnotRec *add(const std::string &text, short left = 10, short top = 20) {
    return addTestAnnot(text, left, top);
  }
  int count() {
    int n = 0;
    for (AnnotRec *a = head(); a; a = a->next) n++;
    return n;
  }
  // Height of one line of text in the fixture's style at vertical scale 1.
  int lineHeight() {
    // The height is only available through an annotation, so a temporary one is added and removed
    // again. Callers' lists are unchanged, but an id is used up.
    AnnotRec *a = add("x");
    int32_t h = annotLineHeight(a);
    deleteAnnot(a);
    return h;
  }
};

TEST(AnnotScale, PairsFromFactors) {
  // The expected denominator drops by tens until the numerator fits a short: 50.0 over 1000 would
  // need 50000, so 5000/100 is expected. At 40000.0 even a denominator of 1 is too small and the
  // numerator is held at 32767.
  struct Case { double f; short n, d; } cases[] = {
      {1.0, 1000, 1000}, {50.0, 5000, 100}, {0.5, 500, 1000}, {2.5, 2500, 1000},
      {40.0, 4000, 100}, {1000.0, 10000, 10}, {40000.0, 32767, 1}, {0.0012, 1, 1000},
  };
  for (const Case &c : cases) {
    short n, d;
    annotScaleAxis(c.f, &n, &d);
    EXPECT_EQ(n, c.n) << c.f;
    EXPECT_EQ(d, c.d) << c.f;
  }
  Point n, d;
  // The first factor goes to the h fields and the second to the v fields.
  annotScalePair(50.0, 0.5, &n, &d);
  EXPECT_EQ(n.h, 5000); EXPECT_EQ(d.h, 100);
  EXPECT_EQ(n.v, 500); EXPECT_EQ(d.v, 1000);
}

TEST_F(AnnotTest, NewAnnotTakesIdsAndDefaults) {
  // Ids are compared relative to this value, so the test does not depend on where the counter
  // starts.
  const int32_t first = (*gCurPatDoc)->nextAnnotId;
  AnnotRec *a = add("a"), *b = add("b");
  EXPECT_EQ(a->id, first);
  EXPECT_EQ(b->id, first + 1);
  EXPECT_EQ((*gCurPatDoc)->nextAnnotId, first + 2);
  EXPECT_EQ(head(), b);  // new ones go to the front
  EXPECT_EQ(b->next, a);
  EXPECT_TRUE(isAnnotSelected(a, 1));
  EXPECT_EQ(a->hScale, 1.0); EXPECT_EQ(a->vScale, 1.0);
  EXPECT_EQ(a->rotCos, 1.0); EXPECT_EQ(a->rotSin, 0.0);
  EXPECT_EQ(a->rotPicture, nullptr);
}

TEST_F(AnnotTest, BoundsFromLinesAndMinimum) {
  const int lh = lineHeight();
  ASSERT_GT(lh, 0);
  AnnotRec *empty = add("", 10, 20);
  EXPECT_EQ(empty->textRect.bottom - empty->textRect.top, 16);
  // The minimum text width of 16 plus the 5-unit margin. The height of 16 has no margin.
  EXPECT_EQ(empty->textRect.right - empty->textRect.left, 21);
  EXPECT_EQ(empty->textRect.top, 20);
  EXPECT_EQ(empty->textRect.left, 10);
  // A return at the very end opens no further line: "a\r" counts 1 and "\r\r" counts 2, while the
  // empty line inside "a\r\rb" does count, giving 3.
  struct Case { const char *text; int lines; } cases[] = {
      {"a\r\rb", 3}, {"a\r", 1}, {"ab", 1}, {"a\rb\rc\rd", 4}, {"\r\r", 2},
  };
  for (const Case &c : cases) {
    AnnotRec *a = add(c.text);
    int h = a->textRect.bottom - a->textRect.top;
    EXPECT_EQ(h, std::max(16, c.lines * lh)) << c.text;
  }
  // The widest line sets the width, plus the 5-unit margin.
  AnnotRec *wide = add("i\rWWWWWWWW\ri");
  TextFont(geneva); TextSize(12); TextFace(0);
  // The string starts with its length byte, 8. The hex escape ends there because W is not a hex
  // digit.
  short w = StringWidth((ConstStringPtr)"\x08WWWWWWWW");
  EXPECT_EQ(wide->textRect.right - wide->textRect.left, std::max<int>(16, w) + 5);
}

TEST_F(AnnotTest, ScaleStretchesMetrics) {
  AnnotRec *a = add("WWWW\rW");
  const Rect r1 = a->textRect;
  const int32_t lh1 = annotLineHeight(a);
  a->hScale = 2.0;
  a->vScale = 3.0;
  // The bounds are computed again here from the scales just set; r1 is a copy and keeps the
  // unscaled ones.
  setAnnotBounds(a, 0);
  const int32_t lh3 = annotLineHeight(a);
  EXPECT_NEAR(lh3, 3 * lh1, 3);
  EXPECT_NEAR(a->textRect.bottom - a->textRect.top, 3 * (r1.bottom - r1.top), 6);
  // The margin does not scale, so it is taken off both sides first. A width of 45 would become 2 *
  // 40 + 5 = 85. The tolerance allows for rounding.
  EXPECT_NEAR(a->textRect.right - a->textRect.left - 5, 2 * (r1.right - r1.left - 5), 4);
}

TEST_F(AnnotTest, TextStateRestoredAroundMeasuring) {
  // Every setting differs from the fixture's style, so any that measuring left behind would show.
  TextFont(times); TextSize(9); TextMode(srcXor); TextFace(bold);
  TextStateRec before;
  saveTextState(&before);
  AnnotRec *a = add("hello\rworld");
  annotLineHeight(a);
  TextStateRec after;
  saveTextState(&after);
  EXPECT_EQ(after.font, before.font);
  EXPECT_EQ(after.size, 9);
  EXPECT_EQ(after.mode, srcXor);
  EXPECT_EQ(after.face, bold);
}

TEST_F(AnnotTest, OffsetRoundsAndMovesBothRects) {
  AnnotRec *a = add("abc", 10, 20);
  const Rect t = a->textRect;
  // The offset itself is rounded, halves away from zero: 0.5 moves left from 10 to 11 and -0.5
  // moves top from 20 to 19.
  offsetAnnot(a, DPoint{0.5, -0.5});
  EXPECT_EQ(a->textRect.left, t.left + 1);
  EXPECT_EQ(a->textRect.top, t.top - 1);
  EXPECT_EQ(a->rotRect.left, t.left + 1);
  EXPECT_EQ(a->rotRect.bottom, t.bottom - 1);
  offsetAnnot(a, DPoint{-100.4, 30.6});
  EXPECT_EQ(a->textRect.left, t.left + 1 - 100);
  EXPECT_EQ(a->textRect.top, t.top - 1 + 31);
}

TEST_F(AnnotTest, RotationIdentityAndRefusal) {
  AnnotRec *a = add("abc", 10, 20);
  // Within the identity threshold: no picture, rotRect is textRect.
  EXPECT_EQ(rotateAnnot(a, 0.9999995, 0.0000005, 0), 1);
  EXPECT_EQ(a->flags & kAnnotRotated, 0);
  EXPECT_EQ(a->rotPicture, nullptr);
  EXPECT_EQ(memcmp(&a->rotRect, &a->textRect, sizeof(Rect)), 0);
  const Rect &t = a->textRect;
  // The centre is rounded to whole units, halves upwards: edges 10 and 31 give 20.5, stored as 21.
  EXPECT_EQ(a->rotCentre.x, std::floor((t.left + t.right) / 2.0 + 0.5));
  EXPECT_EQ(a->rotCentre.y, std::floor((t.top + t.bottom) / 2.0 + 0.5));
  // A picture that cannot be made leaves the previous rotation in place.
  const DPoint centre = a->rotCentre;
  const Rect rr = a->rotRect;
  alertLogClear();
  tbMemFailAfter(1, false);  // the source world of the picture
  EXPECT_EQ(rotateAnnot(a, 0.0, 1.0, 0), 0);
  tbMemFailAfter(0, false);
  gMemFailed = 0;
  EXPECT_GT(alertLogCount(), 0);
  // The factors passed within the threshold are stored as given, not snapped to 1 and 0, so these
  // odd values prove that the failed turn wrote nothing.
  EXPECT_EQ(a->rotCos, 0.9999995);
  EXPECT_EQ(a->rotSin, 0.0000005);
  EXPECT_EQ(a->rotCentre.x, centre.x);
  EXPECT_EQ(a->rotCentre.y, centre.y);
  EXPECT_EQ(memcmp(&a->rotRect, &rr, sizeof(Rect)), 0);
  EXPECT_EQ(a->flags & kAnnotRotated, 0);
  // So does one of a rectangle far past any text (a damaged file's), before any pixel.
  a->textRect = Rect{0, 0, 16384, 12032};
  alertLogClear();
  // The factors 0.6 and 0.8 form a true rotation, since 0.36 + 0.64 = 1, so only the rectangle's
  // size can be the reason for refusal.
  EXPECT_EQ(rotateAnnot(a, 0.6, 0.8, 0), 0);
  EXPECT_GT(alertLogCount(), 0);
  EXPECT_EQ(a->rotCos, 0.9999995);
  EXPECT_EQ(a->flags & kAnnotRotated, 0);
  // A large one within the bound turns.
  a->textRect = Rect{0, 0, 200, 1500};
  EXPECT_EQ(rotateAnnot(a, 0.6, 0.8, 0), 1);
  EXPECT_NE(a->flags & kAnnotRotated, 0);
  alertLogClear();
}

TEST_F(AnnotTest, CopyAndClone) {
  AnnotRec *src = add("one\rtwo", 30, 40);
  src->hScale = 1.5;
  src->style.size = 18;
  setAnnotBounds(src, 0);
  // The second selection bit must survive cloning; the attached and hidden bits must not.
  src->flags |= kAnnotSel2 | kAnnotAttached | kAnnotHidden;
  const int32_t next = (*gCurPatDoc)->nextAnnotId;
  ASSERT_EQ(cloneAnnot(src), 1);
  AnnotRec *c = head();
  ASSERT_NE(c, src);
  // A clone shares its source's id and leaves the counter alone. A caller that needs a distinct id
  // has to assign one.
  EXPECT_EQ((*gCurPatDoc)->nextAnnotId, next);
  EXPECT_EQ(c->id, src->id);
  EXPECT_EQ(c->textLen, src->textLen);
  EXPECT_STREQ(c->text, "one\rtwo");
  EXPECT_NE(c->text, src->text);
  EXPECT_EQ(c->hScale, 1.5);
  EXPECT_EQ(c->style.size, 18);
  EXPECT_EQ(memcmp(&c->textRect, &src->textRect, sizeof(Rect)), 0);
  EXPECT_TRUE(isAnnotSelected(c, 1));
  EXPECT_TRUE(isAnnotSelected(c, 2));
  EXPECT_EQ(c->flags & (kAnnotAttached | kAnnotHidden), 0);
  // copyAnnotData keeps the destination's identity and stops the text at a zero byte.
  AnnotRec *dst = add("long old text");
  const int32_t dstId = dst->id;
  src->text[1] = 0;
  ASSERT_EQ(copyAnnotData(src, dst), 1);
  EXPECT_EQ(dst->id, dstId);
  EXPECT_EQ(dst->textLen, src->textLen);
  EXPECT_EQ(dst->text[0], 'o');
  // The length stays 7 although the text now ends after "o", so the rest must be zero. The loop
  // includes index textLen, the terminator.
  for (int i = 1; i <= dst->textLen; i++) EXPECT_EQ(dst->text[i], 0) << i;
  src->flags &= (uint16_t)~kAnnotAttached;  /* it has no owner to be attached to */
}

TEST_F(AnnotTest, FailedAllocationsAddNothing) {
  AnnotRec *src = add("text");
  const int n = count();
  const int32_t next = (*gCurPatDoc)->nextAnnotId;
  for (long nth : {1L, 2L}) {  // the record, then its text block
    gMemFailed = 0;
    tbMemFailAfter(nth, false);
    EXPECT_EQ(cloneAnnot(src), 0) << nth;
    EXPECT_TRUE(gMemFailed);
    EXPECT_EQ(count(), n);
    EXPECT_EQ((*gCurPatDoc)->nextAnnotId, next);
  }
  Handle h = NewHandle(3);
  memcpy(*h, "xyz", 3);
  for (long nth : {1L, 2L}) {
    gMemFailed = 0;
    tbMemFailAfter(nth, false);
    // The outcome is read from gMemFailed and the unchanged count, as no result is taken from the
    // call.
    makeAnnot(gCurPatDoc, 3, h, 10.0);
    EXPECT_TRUE(gMemFailed);
    EXPECT_EQ(count(), n) << nth;
  }
  DisposeHandle(h);
  gMemFailed = 0;
}

TEST_F(AnnotTest, MakeAnnotSizesAndCentres) {
  Handle h = NewHandle(5);
  // Only the first five bytes, "Hi\rth", are copied, with no terminator. The annotation has to add
  // its own zero byte.
  memcpy(*h, "Hi\rthere", 5);
  // The expected sizes are 0.7 of the given size, rounded: 12.5 gives 8.75, so 9. The result is at
  // least 6, as 5.0 would give 3.5, and a size of zero gives 12.
  struct Case { double size; int16_t pts; } cases[] = {
      {5.0, 6}, {20.0, 14}, {0.0, 12}, {9.0, 6}, {10.0, 7}, {12.5, 9},
  };
  GrafPtr port;
  GetPort(&port);
  Rect p;
  GetPortBounds(port, &p);
  for (const Case &c : cases) {
    makeAnnot(gCurPatDoc, 5, h, c.size);
    AnnotRec *a = head();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->style.size, c.pts) << c.size;
    EXPECT_EQ(a->textLen, 5);
    EXPECT_EQ(memcmp(a->text, "Hi\rth", 5), 0);
    EXPECT_EQ(a->text[5], 0);
    EXPECT_TRUE(isAnnotSelected(a, 1));
    // At zoom 1 the annotation lies in the middle of the port.
    const Rect &t = a->textRect;
    // Sums of opposite edges are twice the centre, so a difference of 1 allows half a unit of
    // rounding.
    EXPECT_LE(std::abs((t.left + t.right) - (p.left + p.right)), 1) << c.size;
    EXPECT_LE(std::abs((t.top + t.bottom) - (p.top + p.bottom)), 1) << c.size;
    EXPECT_EQ(memcmp(&a->rotRect, &a->textRect, sizeof(Rect)), 0);
  }
  DisposeHandle(h);
}

TEST_F(AnnotTest, ListOperations) {
  AnnotRec *a = add("a"), *b = add("b"), *c = add("c");  // list c, b, a
  // Numbering runs from the head and starts at 0, and the counter ends one past the last id.
  renumberAnnots(gCurPatDoc);
  EXPECT_EQ(c->id, 0); EXPECT_EQ(b->id, 1); EXPECT_EQ(a->id, 2);
  EXPECT_EQ((*gCurPatDoc)->nextAnnotId, 3);
  AnnotRec stranger{};
  deleteAnnot(&stranger);  // not in the list: nothing happens
  deleteAnnot(nullptr);
  EXPECT_EQ(count(), 3);
  deleteAnnot(b);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(c->next, a);
  // Frees the record after c, here a, and returns c, now linked to whatever followed.
  EXPECT_EQ(disposeNextAnnot(c), c);
  EXPECT_EQ(c->next, nullptr);
  // The head has to be replaced by the returned successor, since the record it pointed to is gone.
  head() = disposeHeadAnnot(c);
  EXPECT_EQ(head(), nullptr);
  disposeAnnot(nullptr);
  disposeAnnotList(nullptr);
  // A long list goes without recursion.
  for (int i = 0; i < 20000; i++) add("");
  disposeAnnotList(head());
  // Disposing frees the records but the document's pointer still has to be cleared by hand.
  head() = nullptr;
}

TEST_F(AnnotTest, RenderDrawsTextInsideItsRect) {
  GWorldPtr w = nullptr;
  Rect bounds = {0, 0, 100, 200};
  // One bit per pixel, which the pixel test below relies on.
  ASSERT_EQ(NewGWorld(&w, 1, &bounds, nullptr, nullptr, 0), 0);
  CGrafPtr savedPort;
  GDHandle savedDev;
  GetGWorld(&savedPort, &savedDev);
  SetGWorld((CGrafPtr)w, nullptr);
  // Clears the world first so that the set pixels counted later come from the text alone.
  EraseRect(&bounds);
  AnnotRec *a = add("HH\rHH", 10, 20);
  Rect r = a->textRect;
  renderAnnot(a, &r, 1.0, 1.0, 0);
  PixMapHandle pm = GetGWorldPixMap(w);
  const unsigned char *base = (const unsigned char *)GetPixBaseAddr(pm);
  const int rb = GetPixRowBytes(pm);
  int inside = 0, outside = 0, bottomHalf = 0;
  const int mid = (r.top + r.bottom) / 2;
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 200; x++) {
      // The leftmost pixel of a byte is its high bit: x = 10 is in byte 1 under mask 0x20.
      if (!(base[y * rb + x / 8] & (0x80 >> (x % 8)))) continue;
      bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      (in ? inside : outside)++;
      if (in && y >= mid) bottomHalf++;
    }
  // The old port is made current before the world is disposed, and the checks wait until both are
  // done.
  SetGWorld(savedPort, savedDev);
  DisposeGWorld(w);
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(bottomHalf, 5);  // the second line is drawn below the first
}

}  // namespace
