/*
 * nestversions_test.cpp: the line of a saved version in the versions list: its columns, the
 * length in centimetres or feet, the lock's star and the spaces after the line.
 */
#include <gtest/gtest.h>

#include <string>

#include "marker/files/mrkkept.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/tests/placedfixture.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestversions.h"

namespace {

// Both ends are included, and positions are those of a length-prefixed string: text[0] holds the
// length, so the first shown character is column 1.
std::string column(const MrkVersionRec *v, int from, int to) {
  return std::string(v->text + from, v->text + to + 1);
}

TEST(VersionLine, ColumnsUnitsLockAndPadding) {
  struct Case {
    const char *what;
    int32_t number;
    // Lengths are in millimetres: 12345 shows as 1234.50 with units 1 (centimetres) and as 12345 /
    // 304.8 = 40.50 with units 2 (feet), while 0.00009 counts as no length and leaves the column
    // blank.
    double minutes, efficiency, length;
    uint8_t units, locked;
    const char *numberCol, *minutesCol, *efficiencyCol, *lengthCol;
    char star;
  } cases[] = {
      {"metric", 7, 1.5, 82.346, 12345.0, 1, 0, "7         ", " 1.50            ",
       "82.35       ", "1234.50         ", ' '},
      {"feet", 12, 12.25, 79.0, 12345.0, 2, 1, "12        ", "12.25            ",
       "79.00       ", "40.50           ", '*'},
      {"no length", 3, 0.0, 0.0, 0.00009, 1, 0, "3         ", " 0.00            ",
       " 0.00       ", "                ", ' '},
      {"long number cut", -1234567890, 100000.0, 100.0, -5.0, 1, 1, "-123456789",
       "100000.00        ", "100.00      ", "-0.50           ", '*'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MarkerFixture fx;
    (*fx.doc)->versionLimit = 5;
    (*fx.doc)->versionPieceCount = 3;
    (*(*fx.doc)->patDoc)->units = c.units;
    MrkVersionRec *v = addMarkerVersion(fx.doc, 0);
    ASSERT_NE(v, nullptr);
    // Old text is planted first, so a column or padding that nameMarkerVersion failed to write
    // would show up as x.
    memset(v->text, 'x', sizeof v->text);
    const MrkVersionKept kept{c.minutes, c.number, c.efficiency, c.length};
    ASSERT_EQ(setMrkVersionKept(v, 3, kept), 1);
    v->keep = c.locked;
    nameMarkerVersion(v);
    // The columns take 10 + 17 + 12 + 16 = 55 characters; a locked version's length byte counts
    // the star in position 56 too.
    EXPECT_EQ((uint8_t)v->text[0], c.locked ? 56 : 55);
    EXPECT_EQ(column(v, 1, 10), c.numberCol);
    EXPECT_EQ(column(v, 11, 27), c.minutesCol);
    EXPECT_EQ(column(v, 28, 39), c.efficiencyCol);
    EXPECT_EQ(column(v, 40, 55), c.lengthCol);
    EXPECT_EQ(v->text[56], c.star);
    EXPECT_EQ(column(v, 57, 200), std::string(144, ' '));
  }
}

}  // namespace
