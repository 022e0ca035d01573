// The plot reader and the command interpreter on small plots: the lexical rules, escapes and
// PJL, PE, the commands' recorded points and labels, fatal errors, state between files, and
// the cut into polylines with the retrace trim.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "exchange/hpgl/hpglinterp.h"
#include "hpgltest.h"

namespace {

using hpgltest::Pt;
using hpgltest::readText;
namespace fs = std::filesystem;

// The move flag of a point, with the values addPlotPoint takes as its third argument: 1 for a
// pen-up move, 0 for a draw.
constexpr int M = 1, D = 0;

// The escape byte has a literal of its own because a hex escape takes in every hex digit that
// follows: in a single literal, ESC and E would read as the number 1BE.
std::string esc(const std::string &s) { return "\x1b" + s; }

struct PointCase {
  const char *name;
  // A std::string and not a C string, since one of the cases starts with NUL bytes, which would
  // end the text at once.
  std::string text;
  std::vector<Pt> expect;
};

TEST(HpglReader, EdgeCasesRecordTheirPoints) {
  /* The steps as the interpreter takes them: the angle accumulated in single precision. */
  std::vector<Pt> circle = {{M, 0, 0}, {M, 100, 0}};
  // Five degrees in radians, the step CI takes when it names no chord angle. It must stay a float:
  // summed in double, the angles would round differently from those of the interpreter.
  const float chord = 5 * 0.017453292522222223f;
  int steps = 0;
  for (float a = chord; a < 6.283185308f; a += chord, steps++)
    circle.push_back({D, (int32_t)(float)(100 * cos((double)a)), (int32_t)(float)(100 * sin((double)a))});
  // Checks the table's own premise: a loop that ended a step early or late would make the expected
  // circle wrong, not the reader.
  EXPECT_EQ(steps, 72);
  EXPECT_EQ(circle.back(), (Pt{D, 100, 0})) << "the 72nd angle lies just below a full turn";
  // The closing draw repeats the point of the 72nd step, since both come out at (100, 0); the move
  // after it takes the pen back to the centre. With the two moves at the front the circle has 2 +
  // 72 + 2 = 76 points.
  circle.push_back({D, 100, 0});
  circle.push_back({M, 0, 0});
  // Some of the numbers: in the SC case user 5 of 0 to 10 falls halfway between the input points 0
  // and 1000, hence 500. In the overlong token the 5 stands after 100 zeros, beyond the part that
  // counts, so x is 0, yet the 7 is still read as y. A PD without pairs records a move and a draw
  // at the same place, which is why the collinear AT case has two moves at the start before its
  // single line.
  const std::vector<PointCase> cases = {
      {"lower case ends the parameters", "pa100,100pd200,200;", {{M, 100, 100}, {D, 200, 200}}},
      {"upper case", "PA100,100PD200,200;", {{M, 100, 100}, {D, 200, 200}}},
      {"blanks and commas", "PA 100 , 100 ;", {{M, 100, 100}}},
      {"line ends separate", "PA100\r\n100;", {{M, 100, 100}}},
      {"a token with two dots reads as its first number", "PA1.5.7,2;", {{M, 1, 2}}},
      {"a token over 79 characters is consumed whole",
       "PA" + std::string(100, '0') + "5,7;PA9,9;", {{M, 0, 7}, {M, 9, 9}}},
      {"commands without terminators", "PU0,0PD10,0PU", {{M, 0, 0}, {D, 10, 0}}},
      {"PCL reset skipped to ESC %1B",
       esc("E") + "PA5,5;" + esc("*p0X") + esc("%1B") + "PU10,10;", {{M, 10, 10}}},
      {"ESC %0B returns too", esc("E") + "PU5,5;" + esc("%0B") + "PU1,1;", {{M, 1, 1}}},
      {"device-control escapes skipped",
       esc(".(") + esc(".I81;;17:") + esc(".@;0:") + "PU1,2;", {{M, 1, 2}}},
      {"universal exit with PJL entering HP-GL/2",
       esc("%-12345X") + "@PJL JOB NAME = \"plot 1\"\r\n@PJL ENTER LANGUAGE = HPGL2\r\nIN;PU1,2;",
       {{M, 1, 2}}},
      {"PJL naming PCL skips to ESC %1B",
       esc("%-12345X") + "@PJL ENTER LANGUAGE=PCL\n" + "PU1,2;" + esc("%1B") + "PU3,4;", {{M, 3, 4}}},
      {"NUL padding before the job", std::string(4000, '\0') + "IN;PU7,8;", {{M, 7, 8}}},
      {"PD without pairs after IN is a dot at (3, 3)", "IN;PD;", {{M, 3, 3}, {D, 3, 3}}},
      {"CI 100 gives a move, 72 steps, the closing draw and the move back", "IN;PU0,0;CI100;", circle},
      {"EA draws the rectangle and moves back",
       "IN;PU0,0;EA10,20;", {{M, 0, 0}, {D, 0, 20}, {D, 10, 20}, {D, 10, 0}, {D, 0, 0}, {M, 0, 0}}},
      {"RO 90 turns points", "IN;RO90;PU100,0;", {{M, 0, 100}}},
      {"SM ends every step with a move",
       "IN;SM*;PU0,0;PD10,0,20,0;",
       {{M, 0, 0}, {M, 0, 0}, {D, 10, 0}, {M, 10, 0}, {D, 20, 0}, {M, 20, 0}}},
      {"PT keeps the pen down", "IN;PD;PT0.5;PA10,10;", {{M, 3, 3}, {D, 3, 3}, {D, 10, 10}}},
      {"PR steps relative", "IN;PA10,10;PR5,5,5,0;", {{M, 10, 10}, {M, 15, 15}, {M, 20, 15}}},
      {"SC gives user units", "IN;IP0,0,1000,1000;SC0,10,0,10;PU5,5;", {{M, 500, 500}}},
      {"collinear AT points draw the line", "IN;PU0,0;PD;AT5,5,10,10;",
       {{M, 0, 0}, {M, 0, 0}, {D, 0, 0}, {D, 10, 10}}},
      {"NP 0 then a pen: no division", "IN;NP0;SP3;PU1,1;", {{M, 1, 1}}},
  };
  for (const PointCase &c : cases) {
    hpgltest::Read r = readText(c.text);
    // A missing record ends the whole test here, while a wrong point list below only marks its
    // case and lets the later ones run.
    ASSERT_NE(r.rec, nullptr) << c.name;
    EXPECT_EQ(r.points(), c.expect) << c.name << "\n" << r.diag;
  }
}

/* The PE encoding of one number in 8-bit mode (6 value bits per character, sign in bit 0). */
std::string peNumber(long v) {
  // Doubling frees bit 0 for the sign: 400 becomes 800 and -20 becomes 41.
  unsigned long a = v < 0 ? (unsigned long)(-v) * 2 + 1 : (unsigned long)v * 2;
  std::string s;
  // The low six bits go first, as characters 63 to 126, which tell the reader that more follow.
  // For 400 the value 800 is 12 * 64 + 32, so character 95 comes first and 191 + 12 = 203 ends the
  // number.
  while (a >= 64) {
    s += (char)(63 + (a & 63));
    a >>= 6;
  }
  // The last character lies in 191 to 254, a range apart from the others, and that alone ends the
  // number. Zero still takes one character, 191.
  s += (char)(191 + a);
  return s;
}

TEST(HpglReader, AWindowResetToTheHardClipLimitsSaysNothing) {
  // IW without parameters follows an IP that has moved the input points; the reset must leave no
  // message in the diagnostics.
  hpgltest::Read r = readText("IN;IP0,0,1000,1000;IW;PU0,0;PD100,100;");
  EXPECT_NE(r.rec, nullptr);
  EXPECT_EQ(r.diag, "");
}

TEST(HpglReader, PolylineEncodedData) {
  /* A pen-up absolute move, then relative draws; a 7-bit run gives the same. */
  hpgltest::Read r = readText("IN;PE<=" + peNumber(400) + peNumber(-20) + peNumber(100) +
                              peNumber(0) + peNumber(0) + peNumber(50) + ";");
  // The "<" and "=" hold for the first pair only: (400, -20) is an absolute move, then (100, 0)
  // and (0, 50) are added to it as draws, giving (500, -20) and (500, 30).
  EXPECT_EQ(r.points(), (std::vector<Pt>{{M, 400, -20}, {D, 500, -20}, {D, 500, 30}})) << r.diag;
  /* Fractional bits divide: ">" with 4 (two bits) makes 400 read as 100. */
  hpgltest::Read f = readText("IN;PE>" + peNumber(2).substr(0, 0) + std::string(1, (char)(191 + 4)) +
                              "<=" + peNumber(400) + peNumber(800) + ";");
  // The raw character value 4 is the number 2 shifted past its sign bit, so there are two
  // fractional bits and each coordinate is divided by 4: 400 gives 100 and 800 gives 200.
  EXPECT_EQ(f.points(), (std::vector<Pt>{{M, 100, 200}})) << f.diag;
  /* Pen 9 with 8 pens: replaced by 1, with the message. */
  hpgltest::Read p = readText("IN;PE:" + peNumber(9) + ";");
  EXPECT_NE(p.diag.find("Illegal pen number 9: replaced by 1"), std::string::npos) << p.diag;
  // The state view shows what the latest read left behind, so it has to be looked at before the
  // next readText.
  EXPECT_EQ(hpglStateView().pen, 1);
  /* End of file inside a number cuts the plot off there: what came before stands. */
  hpgltest::Read e = readText("IN;PU0,0;PD10,0;PE<=" + peNumber(400).substr(0, 1));
  // The text stops after the first of the two characters of 400. That one announces a
  // continuation, so the number never ends; the plot is marked as cut off, but the read counts as
  // good and the stroke drawn before PE is kept.
  ASSERT_NE(e.rec, nullptr);
  EXPECT_EQ(e.status, kHpglReadOK);
  EXPECT_EQ(e.rec->truncated, 1);
  EXPECT_EQ(e.rec->polylineCount, 1);
  /* Characters that start no number are counted, not reported one by one. */
  hpgltest::Read bad = readText("IN;PE<=" + peNumber(400) + peNumber(0) + "0000=" + peNumber(10) + peNumber(10) + ";");
  ASSERT_NE(bad.rec, nullptr);
  // The four "0" characters have code 48, below the 63 at which number characters begin, and each
  // adds one to the count. The block still ends at its semicolon, so the plot is not marked as cut
  // off.
  EXPECT_EQ(bad.rec->peErrors, 4);
  EXPECT_EQ(bad.diag.find("PE data"), std::string::npos) << bad.diag;
  EXPECT_EQ(bad.rec->truncated, 0);
}

TEST(HpglReader, APlotCutOffInsideACommandIsReadUpToTheCutAndMarked) {
  // Its first stroke has three points, (0, 0), (400, 0) and (400, 400), the least that must
  // survive every cut below.
  const std::string body = "IN;SP1;PU0,0;PD400,0,400,400;";
  struct Cut {
    const char *name;
    std::string text;
    // 1 when the text ends inside a command, label, PE block or escape sequence; 0 when the last
    // command was ended by a terminator or line end, also with NUL padding or a universal exit
    // after it.
    int truncated;
  } cases[] = {
      {"after a comma", body + "PD0,400,0,", 1},
      {"inside the second number of a pair", body + "PD0,40", 1},
      {"after a mnemonic's first letter", body + "P", 1},
      {"right after a mnemonic", body + "PD", 1},
      {"inside a label", body + "PU0,0;LBFRONT PIE", 1},
      {"inside a PE block", body + "PE<=" + peNumber(400) + peNumber(0), 1},
      {"inside an escape sequence", body + "\x1b", 1},
      {"at a terminator", body, 0},
      {"at a line end", body + "\r\n", 0},
      {"without terminators, at a line end", "IN\nSP1\nPU0 0\nPD400 0 400 400\n", 0},
      {"in NUL padding", body + std::string(5000, '\0'), 0},
      {"after the universal exit", body + esc("%-12345X"), 0},
  };
  for (const Cut &c : cases) {
    hpgltest::Read r = readText(c.text);
    ASSERT_NE(r.rec, nullptr) << c.name << "\n" << r.diag;
    EXPECT_EQ(r.status, kHpglReadOK) << c.name;
    EXPECT_EQ(r.rec->truncated, c.truncated) << c.name;
    // Stops the test when there is no polyline, because the next check indexes the first one.
    ASSERT_GE(r.rec->polylineCount, 1) << c.name;
    EXPECT_GE(r.rec->polylines[0].count, 3) << c.name << ": the strokes before the cut are kept";
  }
}

TEST(HpglReader, PolygonModeGivesOneClosedOutlinePerSubPolygon) {
  // A closed polyline does not repeat its start point. The square has a move and four draws, the
  // last one back at the start, so it counts 4. The circle has its start, 72 steps and the closing
  // draw, 74 points, and counts 73. Edging and filling the same buffer, in either order, must not
  // give a second outline.
  struct PolyCase {
    const char *name;
    std::string text;
    std::vector<int32_t> counts;  /* the closed polylines' point counts, in order */
  } cases[] = {
      {"two polygons, each edged and filled",
       "IN;PU0,0;PM0;PD400,0,400,400,0,400,0,0;PM2;EP;FP;"
       "PU1000,0;PM0;PD1400,0,1400,400,1000,400,1000,0;PM2;FP;EP;",
       {4, 4}},
      {"a sub-polygon after PM1 is an outline of its own",
       "IN;PU0,0;PM0;PD1000,0,1000,1000,0,1000,0,0;PM1;PU200,200;PD400,200,400,400,200,400,200,200;PM2;EP;",
       {4, 4}},
      {"a polygon left open is closed", "IN;PU0,0;PM0;PD400,0,400,400,0,400;PM2;EP;", {4}},
      {"a circle in polygon mode: its 72 steps and the closing one, as CI draws outside it",
       "IN;PU500,500;PM0;CI100;PM2;EP;", {73}},
      {"a buffer edged twice gives one outline", "IN;PU0,0;PM0;PD400,0,400,400,0,0;PM2;EP;EP;", {3}},
  };
  for (const PolyCase &c : cases) {
    hpgltest::Read r = readText(c.text);
    ASSERT_NE(r.rec, nullptr) << c.name;
    std::vector<int32_t> counts;
    // Walks over everything the record holds, so that a surplus outline makes the lists differ
    // just as a missing one does.
    for (int32_t i = 0; i < r.rec->polylineCount; i++) {
      EXPECT_EQ(r.rec->polylines[i].open, 0) << c.name << " polyline " << i;
      counts.push_back(r.rec->polylines[i].count);
    }
    EXPECT_EQ(counts, c.counts) << c.name;
  }
}

TEST(HpglReader, RotationAndInputPointsApplyFromWhereTheyStand) {
  // In the IP case the pen stands at plotter (500, 500), user (50, 50). After the second IP one
  // user unit is 20 plotter units instead of 10; the pen keeps its plotter place and is now at
  // user (25, 25). The relative draw of 10 therefore ends at 500 + 10 * 20 = 700.
  const std::vector<PointCase> cases = {
      {"RO sets the turn, it does not add to it", "IN;RO90;RO90;PU100,0;", {{M, 0, 100}}},
      {"RO without a number turns back", "IN;RO90;RO;PU100,0;", {{M, 100, 0}}},
      {"IN turns the plot upright again", "IN;RO90;PU100,0;IN;PU100,0;", {{M, 0, 100}, {M, 100, 0}}},
      {"points before RO stay where they were drawn", "IN;PU100,0;RO90;PU100,0;", {{M, 100, 0}, {M, 0, 100}}},
      {"IP leaves the pen where it is in user units",
       "IN;IP0,0,1000,1000;SC0,100,0,100;PU50,50;IP0,0,2000,2000;PR;PD10,0;",
       {{M, 500, 500}, {D, 700, 500}}},
  };
  for (const PointCase &c : cases) {
    hpgltest::Read r = readText(c.text);
    ASSERT_NE(r.rec, nullptr) << c.name;
    EXPECT_EQ(r.points(), c.expect) << c.name << "\n" << r.diag;
  }
}

TEST(HpglReader, APlotMakesAtMostTheRecordsLimitOfPoints) {
  HpglPlotRec *rec = newPlotRec();
  ASSERT_NE(rec, nullptr);
  // addPlotPoint takes no record argument: it adds to the current one, so this must be set before
  // the first point.
  gCurPlotRec = rec;
  int32_t stored = 0;
  while (addPlotPoint(stored, 0, 0)) stored++;
  // Cleared before the record is freed, so that the global is not left pointing at freed memory.
  gCurPlotRec = nullptr;
  // The loop ends at the first refused point, which is not counted; the record must then carry its
  // over-limit mark too.
  EXPECT_EQ(stored, kHpglMaxPlotPoints);
  EXPECT_EQ(rec->overLimit, 1);
  disposePlotRec(rec);
}

TEST(HpglReader, LabelsAndTheirTexts) {
  // One text takes the label terminator through its changes: ETX at first, the semicolon after
  // "DT;", and ETX again at the end. The SI sizes are in centimetres, the recorded ones in plotter
  // units at 400 to the centimetre, so 0.2 and 0.3 become 80 and 120.
  hpgltest::Read r = readText("IN;SI0.2,0.3;PU100,50;LBfront\x03;DT;LBback;PU0,0;LB" +
                              std::string(200, 'x') + ";RO90;PU10,0;DT\x03;LBturned\x03");
  ASSERT_NE(r.rec, nullptr);
  // The checks below index labels 0 to 3, so any other count must end the test here.
  ASSERT_EQ(r.rec->labelCount, 4);
  EXPECT_STREQ(r.rec->labels[0].text, "front");
  EXPECT_DOUBLE_EQ(r.rec->labels[0].x, 100);
  EXPECT_DOUBLE_EQ(r.rec->labels[0].y, 50);
  EXPECT_NEAR(r.rec->labels[0].width, 80, 1e-3);
  EXPECT_NEAR(r.rec->labels[0].height, 120, 1e-3);
  EXPECT_STREQ(r.rec->labels[1].text, "back;") << "DT; makes the semicolon the terminator";
  // The 200 letters and the semicolon that ends them: a printable terminator stays in the text,
  // whereas the ETX after "front" does not.
  EXPECT_EQ(strlen(r.rec->labels[2].text), 201u) << "a long label comes through whole";
  EXPECT_DOUBLE_EQ(r.rec->labels[3].x, 10) << "the reference point is the unrotated pen position";
  EXPECT_DOUBLE_EQ(r.rec->labels[3].y, 0);
}

TEST(HpglReader, ArcsBreakAtTheInputWindowAndAlwaysEnd) {
  // A half circle of radius 100 about the origin rises to y = 100, but the window ends at y = 50.
  // The middle of the arc is left out, which gives one polyline on each side.
  hpgltest::Read w = readText("IN;IW-200,-200,200,50;PU100,0;PD;AA0,0,180;");
  ASSERT_NE(w.rec, nullptr);
  EXPECT_EQ(w.rec->polylineCount, 2) << "the arc leaves the window and comes back";
  for (int32_t i = 0; i < w.rec->pointCount; i++) {
    // Only draws are held to the window's upper edge; the moves between the pieces are not
    // checked.
    if (!w.rec->points[i].move) {
      EXPECT_LE(w.rec->points[i].y, 50);
    }
  }
  /* Zero, negative, tiny and huge chords, and a huge sweep: every arc ends. */
  /* Counts with one step of slack for the single-precision accumulation. */
  struct Chord {
    std::string text;
    // The expected count is the points around the arc plus its steps. Chords of 0 and 0.0000001
    // both give 720 steps to a turn, half a degree each, and so 180 for a sweep of 90 degrees; a
    // negative chord counts by its size, -5 giving 72 and -3 giving 30 over 90 degrees. A sweep of
    // 1 with 40 zeros is held to one turn. The 3 before the AA arcs are the move of PU and the
    // move and draw of the bare PD.
    int32_t points;
  } chords[] = {
      {"IN;PU0,0;CI100,0;", 2 + 720 + 2},
      {"IN;PU0,0;CI100,-5;", 2 + 72 + 2},
      {"IN;PU0,0;CI100,0.0000001;", 2 + 720 + 2},
      {"IN;PU100,0;PD;AA0,0,1" + std::string(40, '0') + ",5;", 3 + 72},
      {"IN;PU100,0;PD;AA0,0,-90,0;", 3 + 180},
      {"IN;PU0,0;EW100,0,90,-3;", 1 + 1 + 30 + 1},
  };
  for (const Chord &c : chords) {
    hpgltest::Read r = readText(c.text);
    ASSERT_NE(r.rec, nullptr) << c.text;
    EXPECT_GE(r.rec->pointCount, c.points) << c.text;
    EXPECT_LE(r.rec->pointCount, c.points + 1) << c.text;
  }
  /* AT through three points of a circle ends at the end point. */
  hpgltest::Read a = readText("IN;PU100,0;PD;AT0,100,-100,0;");
  ASSERT_NE(a.rec, nullptr);
  const HpglPoint &last = a.rec->points[a.rec->pointCount - 1];
  EXPECT_EQ(last.x, -100);
  EXPECT_EQ(last.y, 0);
  // The circle has its centre at the origin, and the arc must pass through (0, 100); taken the
  // other way round it would reach y = -100. Index 2 is the first draw, after the moves of PU and
  // PD, and the -1 leaves room for rounding.
  for (int32_t i = 2; i < a.rec->pointCount; i++) {
    EXPECT_GE(a.rec->points[i].y, -1) << "the upper half";
  }
}

TEST(HpglReader, FatalErrorsGiveNoRecordAndTheirMessage) {
  // PD with an odd number of coordinates is reported under the name PA, so the expected text does
  // not always name the command in the plot.
  struct Fatal {
    const char *text;
    const char *message;
  } cases[] = {
      {"IN;PA10;", "Error in command PA: No second parameter"},
      {"IN;PD10,10,20;", "Error in command PA: No second parameter"},
      {"IN;AA0,0;", "Error in command AA: No third parameter"},
      {"IN;CI100,-;", "Error in command CI: Internal error"},
      {"IN;SI0,1;", "Error in command SI: Illegal parameters"},
      {"IN;SC0,10,0,10,7;", "Error in command SC: Illegal parameters"},
      {"IN;IP0,0,5;", "Error in command IP: No fourth parameter"},
      {"IN;DI0,0;", "Error in command DI: Illegal parameters"},
  };
  for (const Fatal &c : cases) {
    hpgltest::Read r = readText(c.text);
    EXPECT_EQ(r.rec, nullptr) << c.text;
    EXPECT_EQ(r.status, kHpglReadFatal) << c.text;
    EXPECT_NE(r.diag.find(c.message), std::string::npos) << c.text << ": " << r.diag;
    // The position is in the diagnostics only; hpglLastFatalMessage must equal the bare message
    // exactly.
    EXPECT_NE(r.diag.find(" @ Cmd 0"), std::string::npos);
    EXPECT_STREQ(hpglLastFatalMessage(), c.message);
  }
  /* The next read is whole again. */
  hpgltest::Read ok = readText("IN;PU1,1;");
  // A fatal error must not stick: the read after eight failed ones gives its record and point as
  // usual.
  ASSERT_NE(ok.rec, nullptr);
  EXPECT_EQ(ok.points(), (std::vector<Pt>{{M, 1, 1}}));
}

TEST(HpglReader, NothingCarriesOverFromTheFileBefore) {
  // It has no IN of its own, so a setting left from another file would show: the rotation would
  // turn its points, the small window would cut them, the terminator "!" would run the label on,
  // and polygon mode would take the draws into the buffer.
  const std::string second = "PU0,0;PD100,0,100,100;SI;PU5,5;LBx\x03;PU300,300;CI10;";
  // The reference is read before the file with the odd settings.
  hpgltest::Read alone = readText(second);
  /* A file that ends in polygon mode, with an input window, a plot size, a rotation and text
     settings of its own. */
  hpgltest::Read first = readText("IN;PS2000,1000;IW0,0,10,10;RO90;SI1,1;DT!;PM0;PD50,50;");
  ASSERT_NE(first.rec, nullptr);
  hpgltest::Read after = readText(second);
  ASSERT_NE(alone.rec, nullptr);
  ASSERT_NE(after.rec, nullptr);
  EXPECT_EQ(after.points(), alone.points());
  ASSERT_EQ(after.rec->labelCount, 1);
  EXPECT_STREQ(after.rec->labels[0].text, "x");
  EXPECT_EQ(after.rec->labels[0].height, alone.rec->labels[0].height);
  /* IN inside a file resets them as well. */
  hpgltest::Read in = readText("IN;IW0,0,10,10;PM0;PD50,50;IN;" + second);
  ASSERT_NE(in.rec, nullptr);
  EXPECT_EQ(in.rec->polylineCount, alone.rec->polylineCount);
  EXPECT_EQ(hpglStateView().polygonMode, 0);
}

TEST(HpglReader, PolygonBufferKeepsAtMost2048Vertices) {
  std::string text = "IN;PU0,0;PM0;PD";
  // The draws run along a straight line, one unit each, and go well past the buffer's size; the
  // surplus must be dropped without a fatal error.
  for (int i = 1; i <= 3000; i++) text += std::to_string(i) + ",0,";
  text += "0,0;PM2;EP;";
  hpgltest::Read r = readText(text);
  ASSERT_NE(r.rec, nullptr);
  EXPECT_EQ(hpglStateView().polygonCount, kHpglPolygonMax);
  // The buffer holds two vertices, start and end, for each segment. With the 2048 of the test's
  // name that makes 1024 draws, and 1028 points in all.
  EXPECT_EQ(r.rec->pointCount, 1 + 1 + kHpglPolygonMax / 2 + 1 + 1)
      << "the move of PU, then one outline of the stored segments: its move, a draw per segment "
         "and the closing draw, and the move back";
}

TEST(HpglReader, FilesAreOpenedByNameAndStandardInputIsNever) {
  // The process number keeps test programs that run at the same time out of each other's
  // directory.
  const fs::path dir = fs::path(::testing::TempDir()) / ("hpgl_" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "-plot.plt", std::ios::binary);
    out << "IN;PU0,0;PD400,0,400,400,0,400,0,0;";
  }
  const fs::path cwd = fs::current_path();
  // The reader must be given a name that itself begins with a dash; a path with a directory in
  // front would not test that.
  fs::current_path(dir);
  // A value put in beforehand, so that the check for kHpglReadOK shows that the reader did set the
  // status.
  int status = 99;
  HpglPlotRec *rec = readPlotFile("-plot.plt", &status);
  // Put back before the first ASSERT, which may leave the function and would otherwise strand
  // later tests in the temporary directory.
  fs::current_path(cwd);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(status, kHpglReadOK);
  EXPECT_EQ(rec->polylineCount, 1);
  disposePlotRec(rec);
  /* A long full path is taken whole. */
  fs::path deep = dir;
  // Twelve names of 40 characters with their separators add 492 characters to the path, while each
  // single name stays short enough for the file system.
  for (int i = 0; i < 12; i++) deep /= std::string(40, (char)('a' + i));
  fs::create_directories(deep);
  fs::copy_file(dir / "-plot.plt", deep / "-plot.plt");
  ASSERT_GT(deep.string().size(), 400u);
  rec = readPlotFile((deep / "-plot.plt").c_str(), &status);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->polylineCount, 1);
  disposePlotRec(rec);
  /* A file that is not there: an empty record and the reason. */
  rec = readPlotFile((dir / "missing.plt").c_str(), &status);
  // A file that cannot be opened differs from a fatal error in the plot: the caller gets a record,
  // though an empty one, and must look at the status to tell the reason.
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(status, kHpglReadCannotOpen);
  EXPECT_EQ(rec->pointCount, 0);
  disposePlotRec(rec);
  rec = readPlotFile("-", &status);
  EXPECT_EQ(status, kHpglReadCannotOpen) << "\"-\" is a file name like any other";
  disposePlotRec(rec);
  fs::remove_all(dir);
}

/* ---- Polylines ---- */

struct SplitCase {
  const char *name;
  std::vector<Pt> points;
  std::vector<std::vector<std::pair<int, int>>> polylines;  // plotter units
  // One flag for each expected polyline, in the same order: 0 closed, 1 open.
  std::vector<int> open;
};

TEST(HpglPolylines, RunsAreClosedTrimmedAndConverted) {
  // These are coordinate values, whereas the letters in the case names are corners: there A is (0,
  // 0), B (100, 0) and C (100, 100).
  const int A = 0, B = 100, C = 200;
  // Makes one run of the listed positions: the first is the move, the rest are draws.
  auto pts = [](std::initializer_list<std::pair<int, int>> l) {
    std::vector<Pt> v;
    bool first = true;
    for (auto p : l) {
      v.push_back({first ? 1 : 0, p.first, p.second});
      first = false;
    }
    return v;
  };
  // A run that ends on its start is closed and loses the repeated point. A run that comes back to
  // its start and goes on is cut after the last return if just one point follows, and stays open
  // with that return kept; with two points after it, as in A B C A D E, nothing is cut. The dot at
  // the start is also such a return, followed by two points.
  const std::vector<SplitCase> cases = {
      {"A B C D A closes with four points", pts({{A, A}, {B, A}, {B, B}, {A, B}, {A, A}}),
       {{{A, A}, {B, A}, {B, B}, {A, B}}}, {0}},
      {"A B C D stays open", pts({{A, A}, {B, A}, {B, B}, {A, B}}),
       {{{A, A}, {B, A}, {B, B}, {A, B}}}, {1}},
      {"A B C A X is trimmed to A B C A", pts({{A, A}, {B, A}, {B, B}, {A, A}, {C, C}}),
       {{{A, A}, {B, A}, {B, B}, {A, A}}}, {1}},
      {"A B C A B C A B to A B C A B C A",
       pts({{A, A}, {B, A}, {B, B}, {A, A}, {B, A}, {B, B}, {A, A}, {B, A}}),
       {{{A, A}, {B, A}, {B, B}, {A, A}, {B, A}, {B, B}, {A, A}}}, {1}},
      {"A B C A D E keeps its points", pts({{A, A}, {B, A}, {B, B}, {A, A}, {C, A}, {C, C}}),
       {{{A, A}, {B, A}, {B, B}, {A, A}, {C, A}, {C, C}}}, {1}},
      {"a lone move gives nothing", pts({{A, A}}), {}, {}},
      {"a dot at the start keeps the strokes after it", pts({{A, A}, {A, A}, {B, A}, {B, B}}),
       {{{A, A}, {A, A}, {B, A}, {B, B}}}, {1}},
  };
  for (const SplitCase &c : cases) {
    HpglPlotRec *rec = newPlotRec();
    ASSERT_NE(rec, nullptr);
    gCurPlotRec = rec;
    for (const Pt &p : c.points) addPlotPoint(p.x, p.y, (uint8_t)p.move);
    gCurPlotRec = nullptr;
    // readText delivers records that are already split; points added by hand need this call before
    // there are polylines to check.
    splitPlotPolylines(rec);
    ASSERT_EQ(rec->polylineCount, (int32_t)c.polylines.size()) << c.name;
    for (size_t i = 0; i < c.polylines.size(); i++) {
      const HpglPolyline &pl = rec->polylines[i];
      EXPECT_EQ(pl.open, c.open[i]) << c.name;
      ASSERT_EQ(pl.count, (int32_t)c.polylines[i].size()) << c.name;
      // The points are held through a handle, hence the double dereference.
      const DPoint *p = (const DPoint *)*pl.points;
      for (int32_t k = 0; k < pl.count; k++) {
        // 400 plotter units make 5 model units, so 100 becomes 1.25; y changes its sign as well,
        // and 100 becomes -1.25.
        EXPECT_DOUBLE_EQ(p[k].x, c.polylines[i][k].first * 5.0 / 400) << c.name;
        EXPECT_DOUBLE_EQ(p[k].y, -c.polylines[i][k].second * 5.0 / 400) << c.name;
      }
    }
    disposePlotRec(rec);
  }
}

TEST(HpglPolylines, DrawnPointsBeforeTheFirstMoveAreDropped) {
  hpgltest::Read r = readText("IN;PD;PD10,10;PU0,0;PD400,0,400,400,0,400,0,0;");
  ASSERT_NE(r.rec, nullptr);
  ASSERT_EQ(r.rec->polylineCount, 2) << "the dot after IN starts with a move of its own";
  /* Without the move the drawn points belong to no polyline. */
  HpglPlotRec *rec = newPlotRec();
  gCurPlotRec = rec;
  // The third argument 0 makes these two draws with no move before them, which the texts read
  // above do not produce, since a PD after IN records its own move.
  addPlotPoint(5, 5, 0);
  addPlotPoint(6, 6, 0);
  addPlotPoint(0, 0, 1);
  addPlotPoint(400, 0, 0);
  gCurPlotRec = nullptr;
  splitPlotPolylines(rec);
  ASSERT_EQ(rec->polylineCount, 1);
  EXPECT_EQ(rec->polylines[0].count, 2);
  disposePlotRec(rec);
  /* 400 x 400 plotter units are one centimetre: 5 x 5 model units. */
  const std::vector<DPoint> square = r.polyline(1);
  ASSERT_EQ(square.size(), 4u);
  EXPECT_DOUBLE_EQ(square[1].x - square[0].x, 5.0);
  EXPECT_DOUBLE_EQ(square[2].y - square[1].y, -5.0) << "y grows downwards in the model";
}

TEST(HpglPolylines, EveryAllocationFailureLeavesNothingBehind) {
  // A closed outline, a label and a second stroke, so that the failing request falls on different
  // parts of the record as n grows.
  const std::string text = "IN;PU0,0;PD400,0,400,400,0,400,0,0;LBabc\x03;PU10,10;PD20,20;";
  for (long n = 1; n < 40; n++) {
    // Counted anew in each round and before the failure is armed, so that each n is judged by
    // itself.
    const long before = tbMemLiveBlocks();
    tbMemFailAfter(n, false);
    hpgltest::Read r = readText(text);
    // Disarmed before the clean-up, so that the set failure cannot reach past the read being
    // tested.
    tbMemFailAfter(0, false);
    disposePlotRec(r.rec);
    // Cleared so that the record just freed is not reached through r again. Whether the read gave
    // a record is left open; only the number of live blocks is compared.
    r.rec = nullptr;
    EXPECT_EQ(tbMemLiveBlocks(), before) << "allocation " << n;
  }
}

}  // namespace
