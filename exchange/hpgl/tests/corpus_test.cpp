// The reader against an independent one: every plot of the corpus (hand-made files and plots
// written by our HP-GL driver) read into polylines is compared with hp2xx's vector output
// (-m gpt), both brought to one frame: every vertex of either side lies within one plotter unit
// of the other side's strokes. Every truncated prefix of the corpus reads or fails with a
// message, leaving nothing behind.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hpgltest.h"

namespace {

namespace fs = std::filesystem;

struct P {
  double x, y;
};
using Stroke = std::vector<P>;  // a path; one point for a dot

const fs::path kCorpus = fs::path(VESTAMO_SOURCE_DIR) / "exchange/hpgl/fuzz/plot_reader/corpus";
const fs::path kDriverPlots = fs::path(VESTAMO_SOURCE_DIR) / "output/plot/tests/golden";

std::string readBytes(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool haveHp2xx() { return std::system("command -v hp2xx >/dev/null 2>&1") == 0; }

/* The plot as hp2xx is given it: label texts taken out, since hp2xx draws their glyphs as
   strokes and the reader records labels apart; line types taken out, since hp2xx dashes. */
std::string forHp2xx(const std::string &plot) {
  std::string out;
  for (size_t i = 0; i < plot.size();) {
    if (i + 1 < plot.size() && plot[i] == 'L' && plot[i + 1] == 'B') {
      size_t end = plot.find('\x03', i);
      i = end == std::string::npos ? plot.size() : end + 1;
    } else if (i + 1 < plot.size() && plot[i] == 'L' && plot[i + 1] == 'T') {
      i += 2;
      while (i < plot.size() && (isdigit((unsigned char)plot[i]) || plot[i] == ',' || plot[i] == '.' ||
                                 plot[i] == '-'))
        i++;
    } else {
      out += plot[i++];
    }
  }
  return out;
}

/* hp2xx's strokes: each "#PU" starts a path at the point that follows, each "#PD" adds one. */
std::vector<Stroke> hp2xxStrokes(const std::string &plot) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("hp2xx_" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "in.plt", std::ios::binary);
    out << forHp2xx(plot);
  }
  const std::string cmd = "cd '" + dir.string() + "' && hp2xx -q -n -m gpt -f out.gpt in.plt >/dev/null 2>&1 </dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(dir / "out.gpt");
  std::vector<Stroke> strokes;
  std::string line, mode;
  while (std::getline(in, line)) {
    if (line.rfind("#PU", 0) == 0 || line.rfind("#PD", 0) == 0) {
      mode = line.substr(1, 2);
      continue;
    }
    double x, y;
    if (sscanf(line.c_str(), "%lf %lf", &x, &y) != 2) continue;
    if (mode == "PU" || strokes.empty()) strokes.push_back({});
    strokes.back().push_back({x, y});
  }
  fs::remove_all(dir);
  /* A path of a single point is a pen-up move: drawn paths only. */
  std::vector<Stroke> drawn;
  for (Stroke &s : strokes)
    if (s.size() > 1) drawn.push_back(s);
  return drawn;
}

/* Our polylines back in plotter units, closed ones with their closing stroke. */
std::vector<Stroke> ourStrokes(const HpglPlotRec *rec) {
  std::vector<Stroke> strokes;
  const double k = 400.0 / 5;
  for (int32_t i = 0; i < rec->polylineCount; i++) {
    const HpglPolyline &pl = rec->polylines[i];
    const DPoint *p = (const DPoint *)*pl.points;
    Stroke s;
    for (int32_t j = 0; j < pl.count; j++) s.push_back({p[j].x * k, -p[j].y * k});
    if (!pl.open && pl.count > 1) s.push_back(s.front());
    strokes.push_back(s);
  }
  return strokes;
}

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void add(P p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
};
Box boxOf(const std::vector<Stroke> &v) {
  Box b;
  for (const Stroke &s : v)
    for (P p : s) b.add(p);
  return b;
}

double distToSegment(P p, P a, P b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::max(0.0, std::min(1.0, t));
  return hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}
double distToStrokes(P p, const std::vector<Stroke> &v) {
  double best = 1e300;
  for (const Stroke &s : v) {
    if (s.size() == 1) best = std::min(best, hypot(p.x - s[0].x, p.y - s[0].y));
    for (size_t i = 0; i + 1 < s.size(); i++) best = std::min(best, distToSegment(p, s[i], s[i + 1]));
  }
  return best;
}

/* The largest distance of a vertex of either side from the other's strokes, hp2xx's brought
   into our frame by the two boxes. */
double mismatch(const std::vector<Stroke> &ours, std::vector<Stroke> theirs, std::string *where) {
  const Box a = boxOf(ours), b = boxOf(theirs);
  const double sx = (b.x1 > b.x0) ? (a.x1 - a.x0) / (b.x1 - b.x0) : 1;
  const double sy = (b.y1 > b.y0) ? (a.y1 - a.y0) / (b.y1 - b.y0) : sx;
  for (Stroke &s : theirs)
    for (P &p : s) p = {a.x0 + (p.x - b.x0) * sx, a.y0 + (p.y - b.y0) * sy};
  double worst = 0;
  auto note = [&](P p, double d, const char *side) {
    if (d <= worst) return;
    worst = d;
    *where = std::string(side) + " vertex (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
  };
  /* Dots (PD without pairs) are strokes of one point that hp2xx leaves out. */
  for (const Stroke &s : ours)
    if (s.size() > 1)
      for (P p : s) note(p, distToStrokes(p, theirs), "our");
  for (const Stroke &s : theirs)
    for (P p : s) note(p, distToStrokes(p, ours), "hp2xx's");
  return worst;
}

std::vector<fs::path> comparedPlots() {
  std::vector<fs::path> v;
  for (const auto &e : fs::directory_iterator(kCorpus))
    /* Checked apart, where hp2xx reads otherwise: it multiplies by 2^n where PE's fractional
       bits divide, draws a large circle for AT and RT, and makes ticks of its own length. */
    if (e.path().filename() != "pe_fraction.plt" && e.path().filename() != "arc3pt_ticks.plt")
      v.push_back(e.path());
  for (const char *name : {"hpgl-07.plt", "hpgl-11.plt", "hpgl-15.plt", "hpgl-16.plt", "hpgl-20.plt",
                           "hpgl-24.plt", "hpgl-29.plt"})
    v.push_back(kDriverPlots / name);
  std::sort(v.begin(), v.end());
  return v;
}

TEST(HpglCorpus, PolylinesMatchHp2xxWithinOnePlotterUnit) {
  if (!haveHp2xx()) GTEST_SKIP() << "hp2xx missing";
  for (const fs::path &path : comparedPlots()) {
    const std::string plot = readBytes(path);
    ASSERT_FALSE(plot.empty()) << path;
    hpgltest::Read r = hpgltest::readText(plot);
    ASSERT_NE(r.rec, nullptr) << path << "\n" << r.diag;
    const std::vector<Stroke> ours = ourStrokes(r.rec), theirs = hp2xxStrokes(plot);
    ASSERT_FALSE(ours.empty()) << path;
    ASSERT_FALSE(theirs.empty()) << path;
    /* One unit in each coordinate (the recorded points are cut toward zero), and the chord's
       sagitta on the corpus's arcs of radius 100 at 5 degrees. */
    std::string where;
    EXPECT_LE(mismatch(ours, theirs, &where), sqrt(2.0) + 0.1) << path << ": " << where;
  }
}

TEST(HpglCorpus, FractionalBitsDivideTheValues) {
  /* A plain line of 500 units, then PE with two fractional bits: 4000 means 1000. */
  hpgltest::Read r = hpgltest::readText(readBytes(kCorpus / "pe_fraction.plt"));
  ASSERT_NE(r.rec, nullptr);
  ASSERT_EQ(r.rec->polylineCount, 2);
  const std::vector<Stroke> s = ourStrokes(r.rec);
  EXPECT_NEAR(s[1][0].x, 1000, 1e-9);
  EXPECT_NEAR(s[1][1].x, 2000, 1e-9);
  EXPECT_NEAR(s[1][2].y, 2000, 1e-9);
}

TEST(HpglCorpus, EveryTruncatedPrefixReadsOrFailsWithAMessage) {
  for (const fs::path &path : comparedPlots()) {
    const std::string plot = readBytes(path);
    /* Every prefix of the small files; of the large ones, a few hundred spread over them. */
    const size_t step = std::max<size_t>(1, plot.size() / 300);
    for (size_t n = 0; n <= plot.size(); n += step) {
      const long before = tbMemLiveBlocks();
      hpgltest::Read r = hpgltest::readText(plot.substr(0, n));
      if (!r.rec) {
        EXPECT_EQ(r.status, kHpglReadFatal) << path << " at " << n;
        EXPECT_NE(r.diag.find("Error in command"), std::string::npos) << path << " at " << n;
      }
      disposePlotRec(r.rec);
      r.rec = nullptr;
      EXPECT_EQ(tbMemLiveBlocks(), before) << path << " at " << n;
    }
  }
}

}  // namespace
