/*
 * strokefont_test.cpp: the glyph table and the stroking of one character.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "output/plot/plotdriver.h"
#include "output/plot/strokefont.h"

namespace {

// Checks strokeGlyph one character at a time, comparing the points and pen flags it stores in a
// GlyphRec with hand-worked figures. The font table is built once for the suite and the tests then
// read it. The grid helper asks for height 20, where grid units and output units coincide, so its
// records can be compared directly. Two globals steer the result, gOutputKind and gHighCharMap,
// and TearDown puts both back so that no test depends on the one before it.
class StrokeFont : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { buildStrokeFont(); }
  void TearDown() override {
    gOutputKind = kOutputFile;
    // Blank has no glyph, so with this fill a character from 128 up draws nothing until a test
    // maps it.
    std::memset(gHighCharMap, ' ', sizeof gHighCharMap);
  }
  /* The character at height 20, advance 0, anchor (0, 0), unturned: its grid points. */
  static GlyphRec grid(uint8_t ch) {
    GlyphRec g = {};
    EXPECT_EQ(strokeGlyph(ch, &g, 20, 0, 0, 0, 1, 0, DPoint{0, 0}), 1) << ch;
    return g;
  }
  // Compares just the first count points, so whatever lies in the unused tail of a record does not
  // matter.
  static bool same(const GlyphRec &a, const GlyphRec &b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; i++)
      if (a.x[i] != b.x[i] || a.y[i] != b.y[i] || a.pen[i] != b.pen[i]) return false;
    return true;
  }
};

TEST_F(StrokeFont, LowerCaseAndTheBracketsShareTheirGlyphs) {
  for (char c = 'a'; c <= 'z'; c++) EXPECT_TRUE(same(grid(c), grid(c - 'a' + 'A'))) << c;
  for (char c : {'<', '[', '{'}) EXPECT_TRUE(same(grid(c), grid('('))) << c;
  for (char c : {'>', ']', '}'}) EXPECT_TRUE(same(grid(c), grid(')'))) << c;
  EXPECT_TRUE(same(grid('`'), grid('\'')));
  EXPECT_FALSE(same(grid('('), grid(')')));
}

TEST_F(StrokeFont, TheIdentityDirectionGivesTheGridPoints) {
  GlyphRec a = grid('A');
  /* (0,0)-(0,20)-(10,20)-(10,0); (0,10)-(10,10) */
  const int32_t x[] = {0, 0, 10, 10, 0, 10}, y[] = {0, 20, 20, 0, 10, 10};
  const uint8_t pen[] = {0, 1, 1, 1, 0, 1};
  ASSERT_EQ(a.count, 6);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(a.x[i], x[i]) << i;
    EXPECT_EQ(a.y[i], y[i]) << i;
    EXPECT_EQ(a.pen[i], pen[i]) << i;
  }
  EXPECT_EQ(grid(':').count, 10) << "the colon uses every point of the record";
  EXPECT_EQ(grid('8').count, 7);
}

TEST_F(StrokeFont, CharactersWithoutAGlyphLeaveTheRecordAlone) {
  GlyphRec g;
  // The fill pattern makes a stray store visible: after the twelve refused characters the whole
  // record must still hold it.
  std::memset(&g, 0x5a, sizeof g);
  GlyphRec before = g;
  for (int ch : {int(' '), int('?'), int('$'), int('&'), int(';'), int('@'), int('^'), int('~'), 127, 0, 10, 200})
    EXPECT_EQ(strokeGlyph((uint8_t)ch, &g, 20, 0, 0, 0, 1, 0, DPoint{0, 0}), 0) << ch;
  EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0);
  /* A high character takes its replacement's glyph once the map gives it one */
  gHighCharMap[200 - 128] = 'E';
  EXPECT_EQ(strokeGlyph(200, &g, 20, 0, 0, 0, 1, 0, DPoint{0, 0}), 1);
  EXPECT_TRUE(same(g, grid('E')));
  gHighCharMap[200 - 128] = 0xC1;  /* a replacement outside the table */
  EXPECT_EQ(strokeGlyph(200, &g, 20, 0, 0, 0, 1, 0, DPoint{0, 0}), 0);
}

TEST_F(StrokeFont, RoundingIsSymmetricAndThePrinterMirrorsY) {
  /* '1' starts at (2,16) and reaches (5,20): at height 10 the 5 becomes 2.5 */
  GlyphRec g;
  ASSERT_EQ(strokeGlyph('1', &g, 10, 0, 0, 0, 1, 0, DPoint{0, 0}), 1);
  EXPECT_EQ(g.x[1], 3);
  EXPECT_EQ(g.y[1], 10);
  // The anchor is added before the rounding: 5 becomes 2.5, and less 5 that gives -2.5, stored as
  // -3.
  ASSERT_EQ(strokeGlyph('1', &g, 10, 0, -5, 0, 1, 0, DPoint{0, 0}), 1);
  EXPECT_EQ(g.x[1], -3) << "-2.5 rounds away from zero";
  gOutputKind = kOutputPrinter;
  // 16 becomes 8 and 20 becomes 10, both are negated, then 200 is added: 192 and 190.
  ASSERT_EQ(strokeGlyph('1', &g, 10, 0, 100, 200, 1, 0, DPoint{0, 0}), 1);
  EXPECT_EQ(g.y[1], 190) << "mirrored before it moves to the anchor";
  EXPECT_EQ(g.y[0], 200 - 8);
}

TEST_F(StrokeFont, AdvanceAndTurningFollowTheDirection) {
  /* '-' is (0,10)-(10,10); a quarter turn about the anchor stands it upright */
  GlyphRec g;
  // The advance of 30 shifts the dash to (30,10)-(40,10), the turn maps (x, y) to (-y, x), and the
  // anchor adds 100 to both coordinates: (90,130)-(90,140).
  ASSERT_EQ(strokeGlyph('-', &g, 20, 30, 100, 100, 0, 1, DPoint{100, 100}), 1);
  EXPECT_EQ(g.x[0], 90);
  EXPECT_EQ(g.y[0], 130);
  EXPECT_EQ(g.x[1], 90);
  EXPECT_EQ(g.y[1], 140);
}

}  // namespace
