// Text: fonts by number and name, widths against what drawing advances, modes, scaled text and
// text boxes, checked on pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pixels.h"
#include "platform/toolbox/drawtext.h"

using tbtest::rect;
using tbtest::World;

namespace {

// Builds a Pascal string: one length byte, then the characters. The length must fit that byte, so
// texts may have at most 255 characters.
std::string pstr(const char *z) {
  std::string s(1, (char)std::strlen(z));
  return s + z;
}
// The pointer leads into the string's own storage, so the string must outlive its use and stay
// unchanged meanwhile.
ConstStringPtr P(const std::string &s) { return reinterpret_cast<ConstStringPtr>(s.data()); }

// Columns and rows that have ink.
Rect inkBounds(const World &w) {
  // Starts inside out so that the first inked pixel sets all four edges. Right and bottom are
  // exclusive: a lone pixel at (3, 5) gives left 3, right 4, top 5, bottom 6. With no ink the
  // rectangle stays inside out and would satisfy checks such as left >= 10, so callers also need a
  // check that fails on a blank map.
  Rect b = {32767, 32767, -32767, -32767};
  for (int y = 0; y < w.height(); y++)
    for (int x = 0; x < w.width(); x++)
      if (w.ink(x, y)) {
        b.left = std::min<short>(b.left, (short)x);
        b.right = std::max<short>(b.right, (short)(x + 1));
        b.top = std::min<short>(b.top, (short)y);
        b.bottom = std::max<short>(b.bottom, (short)(y + 1));
      }
  return b;
}

TEST(TextTest, StringWidthIsTheSumOfTheDrawnAdvances) {
  World w(32, rect(0, 0, 400, 60));
  // The faces include those that change the advance, and one text has codes outside printable
  // ASCII. The space after \x12 also ends that hex escape.
  struct Case { short font; Style face; short size; const char *text; } cases[] = {
      {helvetica, normal, 12, "0000000"}, {times, bold, 18, "Front Panel 38"},
      {courier, italic, 10, "Size \x12 \xC9"}, {systemFont, bold | italic, 24, "Wj,|"},
      {geneva, extend, 9, "Sleeve"}, {monaco, condense | underline, 14, "CB-12"},
  };
  for (const auto &c : cases) {
    TextFont(c.font);
    TextFace(c.face);
    TextSize(c.size);
    std::string s = pstr(c.text);
    short width = StringWidth(P(s));
    short sum = 0;
    // Begins at 1 to skip the length byte. The cast keeps codes above 127, such as 0xC9, from
    // turning negative where char is signed. An exact sum means that widths are whole pixels per
    // character, with no adjustment between neighbours.
    for (size_t i = 1; i < s.size(); i++) sum += CharWidth((unsigned char)s[i]);
    EXPECT_EQ(width, sum) << c.text;
    EXPECT_EQ(TextWidth(c.text, 0, (short)std::strlen(c.text)), width);
    MoveTo(10, 40);
    DrawString(P(s));
    Point pen;
    GetPen(&pen);
    // Layout code relies on this: the pen ends exactly the measured width from its start at 10, so
    // a following string joins on without a gap.
    EXPECT_EQ(pen.h, 10 + width) << c.text;
    EXPECT_EQ(pen.v, 40);
  }
}

TEST(TextTest, TextSitsOnTheBaselineWithinItsMetrics) {
  World w(32, rect(0, 0, 200, 60));
  TextFont(helvetica);
  TextSize(20);
  FontInfo fi;
  GetFontInfo(&fi);
  EXPECT_GT(fi.ascent, 12);
  EXPECT_GT(fi.descent, 2);
  EXPECT_GT(fi.widMax, 10);
  std::string s = pstr("Hxg");
  MoveTo(20, 40);
  DrawString(P(s));
  Rect b = inkBounds(w);
  EXPECT_GE(b.left, 20);
  // One pixel of slack lets the last glyph reach slightly past its advance.
  EXPECT_LE(b.right, 20 + StringWidth(P(s)) + 1);
  EXPECT_GE(b.top, 40 - fi.ascent);
  EXPECT_LT(b.top, 40 - 10);          // the capital reaches well above the baseline
  // The bottom edge is exclusive, so a value above 41 means ink in row 41 or lower, beyond what
  // letters resting on the baseline at 40 need.
  EXPECT_GT(b.bottom, 41);            // the g descends below it
  EXPECT_LE(b.bottom, 40 + fi.descent);
}

TEST(TextTest, FontsByNumberAndNameAndFaces) {
  World w;
  short num = -1;
  std::string helv = pstr("Helvetica"), mono = pstr("DejaVu Sans Mono"), none = pstr("No Such Font");
  GetFNum(P(helv), &num);
  EXPECT_EQ(num, helvetica);
  // Several numbers can share one face. This name leads to courier, yet monaco reports the same
  // name below, so going from number to name and back need not return the number.
  GetFNum(P(mono), &num);
  EXPECT_EQ(num, courier);
  GetFNum(P(none), &num);
  // The variable still held courier's number, so the 0 was written by the failed lookup.
  EXPECT_EQ(num, 0);
  Str255 name;
  GetFontName(monaco, name);
  EXPECT_EQ(std::string((char *)name + 1, name[0]), "DejaVu Sans Mono");
  GetFontName(newYork, name);
  EXPECT_EQ(std::string((char *)name + 1, name[0]), "DejaVu Serif");

  TextSize(12);
  TextFont(courier);
  EXPECT_EQ(CharWidth('i'), CharWidth('W')) << "mono is monospaced";
  TextFont(helvetica);
  EXPECT_LT(CharWidth('i'), CharWidth('W'));
  std::string s = pstr("Bodice");
  short plain = StringWidth(P(s));
  TextFace(bold);
  EXPECT_GT(StringWidth(P(s)), plain);

  // The state is saved with helvetica at 12 and the mode untouched since the port was made. All
  // three are then changed, so the checks can pass only if the restore brings them back; srcOr is
  // therefore also the mode of a fresh port.
  TextState saved;
  GetPortTextState(&saved);
  TextFont(times);
  TextSize(30);
  TextMode(srcXor);
  SetPortTextState(&saved);
  EXPECT_EQ(w.port()->txFont, helvetica);
  EXPECT_EQ(w.port()->txSize, 12);
  EXPECT_EQ(w.port()->txMode, srcOr);
}

TEST(TextTest, XorTextTwiceRestoresAndBicErases) {
  for (short depth : {32, 1}) {
    World w(depth, rect(0, 0, 120, 40));
    // The stripe ends at x = 60 and the text starts at 30, so the glyphs can fall on both inked
    // and blank pixels, and xor has to undo itself on each.
    Rect stripe = rect(0, 0, 60, 40);
    PaintRect(&stripe);
    auto before = w.snapshot();
    TextSize(16);
    TextMode(srcXor);
    std::string s = pstr("Notch 7");
    MoveTo(30, 25);
    DrawString(P(s));
    EXPECT_NE(w.snapshot(), before);
    // Drawing moved the pen, so it must return to the same start or the second pass would miss the
    // first one's pixels.
    MoveTo(30, 25);
    DrawString(P(s));
    EXPECT_EQ(w.snapshot(), before) << "depth " << depth;
  }
  World w(1, rect(0, 0, 120, 40));
  TextSize(16);
  std::string s = pstr("Grain");
  MoveTo(5, 25);
  DrawString(P(s));
  // Makes sure there was ink to erase; otherwise the final count of 0 would prove nothing.
  EXPECT_GT(w.inkCount(), 30);
  TextMode(srcBic);
  MoveTo(5, 25);
  DrawString(P(s));
  EXPECT_EQ(w.inkCount(), 0);
}

TEST(TextTest, ScaledMeasureAndDraw) {
  World w(32, rect(0, 0, 300, 80));
  TextSize(12);
  const char *z = "Yoke 10";
  Point numer = {2, 2}, denom = {1, 1};
  FontInfo fi;
  short wide = StdTxMeas(7, z, &numer, &denom, &fi);
  // The call takes the scale into the font size, 12 * 2 / 1 = 24, and rewrites the fractions to
  // what remains, here 1:1. The returned width and metrics are thus already scaled and must not be
  // multiplied again.
  EXPECT_EQ(numer.h, denom.h);
  TextSize(24);
  EXPECT_EQ(wide, TextWidth(z, 0, 7)) << "2/1 at 12 is 24";
  FontInfo fi24;
  GetFontInfo(&fi24);
  EXPECT_EQ(fi.ascent, fi24.ascent);
  TextSize(12);
  MoveTo(5, 50);
  // Fresh points are passed because the measuring call changed numer and denom. The size is back
  // at 12, so the doubling comes from the scale alone.
  StdText(7, z, Point{2, 2}, Point{1, 1});
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 5 + wide);
  // zero and negative scale parts are taken as 1:1, never as a division by zero
  Point zn = {0, -3}, zd = {0, 0};
  EXPECT_EQ(StdTxMeas(7, z, &zn, &zd, nullptr), TextWidth(z, 0, 7));
}

TEST(TextTest, TextBoxWrapsInsideItsRectangle) {
  World w(32, rect(0, 0, 200, 120));
  TextSize(12);
  const char *z = "Front panel with a dart and a seam allowance of one centimetre";
  Rect box = rect(10, 10, 110, 100);
  TextBox(z, (long)std::strlen(z), &box, teJustLeft);
  // Taken before the later boxes are drawn, so their ink cannot widen these bounds.
  Rect b = inkBounds(w);
  EXPECT_GE(b.left, 10);
  EXPECT_LE(b.right, 110);
  EXPECT_GE(b.top, 10);
  FontInfo fi;
  GetFontInfo(&fi);
  // Also fails on a blank map, where the left, right and top checks would pass.
  EXPECT_GT(b.bottom - b.top, 3 * (fi.ascent + fi.descent)) << "several lines";
  // From here on the calls only have to return: a word wider than its 10-pixel box must still make
  // progress line by line, and an empty rectangle or null text must be accepted.
  const char *huge = "Averyveryverylongwordwithoutanyspaceatall";
  Rect narrow = rect(150, 10, 160, 110);
  TextBox(huge, (long)std::strlen(huge), &narrow, teJustCenter);   // breaks inside the word
  Rect empty = rect(5, 5, 5, 5);
  TextBox(z, 10, &empty, teJustLeft);
  TextBox(nullptr, 10, &box, teJustLeft);
}

}  // namespace
