// The default piece buffer of the preferences reaches a marker made headless: with 1 cm set,
// marker --new-marker gives the shirt's pieces buffered outlines (the file holds them beside
// the cut lines), without it the same command writes the pieces alone. A piece of such a
// marker dragged onto the fabric shows, filled, the light-grey band between its cut line and
// its buffer, headless and on the SDL screen; and the buffers read back from the file are the
// ones the buffer construction makes of the saved cut lines.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "marker/app/prefs/bufoutline.h"
#include "marker/app/prefs/piecebuf.h"
#include "marker/app/tests/prefsfixture.h"
#include "marker/tests/markerrun.h"
#include "platform/toolbox/memory.h"

using markerrun::RunFolder;

namespace {

/* The preferences of the run: the factory settings, with the default buffer in cm. */
void putPreferences(RunFolder &run, double bufferCm) {
  prefsfixture::Fix prefs;
  prefs.num["defaultBuffer"] = bufferCm;
  mkdir(run.at("data/vestamo").c_str(), 0755);
  const prefsfixture::Bytes bytes = prefs.bytes();
  std::ofstream out(run.at("data/vestamo/Vestamo Marker Preferences"), std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<long>(bytes.size()));
}

/* The shirt's marker made headless with the preferences' default buffer: its bytes. */
std::string newShirtMarker(const std::string &name, double bufferCm) {
  RunFolder run(name);
  putPreferences(run, bufferCm);
  const std::string shirt = markerrun::sourceRoot() + "/marker/files/tests/fixtures/shirt/";
  for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"}) run.put(f, markerrun::contents(shirt + f));
  pid_t made = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", run.at("N.MRK")});
  EXPECT_EQ(markerrun::exitCode(made), 0) << run.errors(made);
  EXPECT_EQ(run.errors(made), "") << "the preferences read without a question";
  return markerrun::contents(run.at("N.MRK"));
}

}  // namespace

TEST(MarkerBufferRun, TheDefaultBufferOfThePreferencesReachesAMarkerMadeHeadless) {
  const std::string buffered = newShirtMarker("bufnew1", 1.0), plain = newShirtMarker("bufnew0", 0.0);
  ASSERT_FALSE(buffered.empty());
  ASSERT_FALSE(plain.empty());
  EXPECT_GT(buffered.size(), plain.size() + 4000) << "each piece keeps its buffered outline too";
}

namespace {

/* The shirt marker made under a default buffer of bufferCm, its front dragged from the palette
   onto the fabric (a new marker shows filled pieces): pixels of the band's light grey in the
   pane. */
int bandPixelsOfPlacedFront(const std::string &name, double bufferCm, const std::string &display = "headless") {
  /* The run's shirt files are dated long ago: the marker made from them warns of nothing. */
  RunFolder run(name);
  putPreferences(run, bufferCm);
  pid_t made = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", run.at("N.MRK")});
  EXPECT_EQ(markerrun::exitCode(made), 0) << run.errors(made);
  /* The front of size M (palette cell 1) dragged into the pane, the selection cleared. */
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + run.at("N.MRK") +
                            "\"\nkey return\nwait asleep\npress 184 131\nmove 300 300\nmove 300 400\n"
                            "release 300 400\nwait asleep\nclick 800 600\nwait asleep\nshot " + run.at("filled.png") +
                            /* saved, so that ending the program asks nothing */
                            "\nkey s cmd\nwait asleep\nshot " + run.at("saved.png") + "\n" +
                            (display == "sdl" ? markerrun::kQuit : ""));
  pid_t pid = run.start(run.at("script.txt"), {}, display);
  markerrun::Picture shot;
  if (display == "sdl") markerrun::finishSdlRun(run, pid, run.at("saved.png"), shot);
  else EXPECT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  if (!markerrun::loadPicture(run.at("filled.png"), shot)) return -1;
  int n = 0;
  for (int y = 240; y < 618; y++)
    for (int x = 44; x < 846; x++) n += shot(x, y) == 0xE4E4E4u;
  return n;
}

void expectTheBand(const std::string &display = "headless") {
  const int buffered = bandPixelsOfPlacedFront("bufband1" + display, 1.0, display);
  const int plain = bandPixelsOfPlacedFront("bufband0" + display, 0.0, display);
  EXPECT_GT(buffered, 300) << "the light-grey band between the piece's cut line and its buffer";
  EXPECT_EQ(plain, 0) << "without a default buffer the piece has no band";
}

}  // namespace

TEST(MarkerBufferRun, ThePlacedPieceShowsTheBandBetweenItsCutLineAndItsBuffer) {
  expectTheBand();
}

TEST(SdlProgram, ThePlacedPieceShowsItsBufferBandOnTheScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  expectTheBand("sdl");
}

namespace {

/* A polygon of the outline section: its points (the closing one left out). */
using Points = std::vector<std::pair<double, double>>;

/* An outline with a buffer: its cut line, its buffer, and the direction of its grain line (the
   first two of its three grain points). */
struct BufferedOutline {
  Points cut, buffer;
  double grainX = 1, grainY = 0;
};

/* The cut and buffer polygons of every outline of the marker file's outline section that has
   both (the buffer is then the outline's outer polygon, the cut line its inner one). Empty when
   the section holds something this reader does not follow (annotations). */
std::vector<BufferedOutline> cutAndBufferPolygons(const std::string &file) {
  const std::string s = markerrun::fileSection(file, 2);
  size_t at = 0;
  bool bad = false;
  auto need = [&](size_t n) {
    if (at + n > s.size()) bad = true;
    return !bad;
  };
  auto be32 = [&]() -> int32_t {
    if (!need(4)) return 0;
    const int32_t v = (int32_t)((uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 |
                                (uint32_t)(uint8_t)s[at + 2] << 8 | (uint8_t)s[at + 3]);
    at += 4;
    return v;
  };
  auto beDouble = [&]() -> double {
    if (!need(8)) return 0;
    uint64_t u = 0;
    for (int i = 0; i < 8; i++) u = u << 8 | (uint8_t)s[at + i];
    at += 8;
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
  };
  auto skip = [&](size_t n) {
    if (need(n)) at += n;
  };
  /* A polygon record: n, extra points h, n + 1 points, the extra points' tips, kinds and widths,
     per point an angle, a concave byte and a mark, the optional vertex numbers, the code. */
  auto poly = [&]() {
    Points p;
    const int32_t n = be32(), h = be32();
    if (n < 0 || h < 0 || n > 100000 || h > 100000) {
      bad = true;
      return p;
    }
    for (int32_t i = 0; i <= n && !bad; i++) {
      const double x = beDouble(), y = beDouble();
      if (i < n) p.emplace_back(x, y);
    }
    skip((size_t)h * 28 + (size_t)(n + 1) * 10);
    if (need(1) && s[at++]) skip((size_t)(n + 1) * 2);
    skip(2);
    return p;
  };
  std::vector<BufferedOutline> out;
  for (int32_t k = be32(); k > 0 && !bad; k--) {
    skip(1 + 32 + 32);  /* flags, box, label spot, origin */
    const double g0x = beDouble(), g0y = beDouble(), g1x = beDouble(), g1y = beDouble();
    skip(16);           /* the grain's third point */
    const int32_t segments = be32();
    be32();             /* index */
    const Points outer = poly();
    skip((outer.size() + 1) * 4);  /* bump values, one per point and the closing one */
    skip((size_t)std::max(0, segments) * 33);  /* kind, position, second point */
    const int32_t polys = be32(), annots = be32();
    if (annots != 0) return {};
    for (int32_t i = 0; i < polys && !bad; i++) {
      poly();
      skip(2);
    }
    Points inner;
    if (need(1) && s[at++]) {
      inner = poly();
      skip((inner.size() + 1) * 4);
    }
    for (int32_t m = be32(); m > 0 && !bad; m--) {
      skip(16 + 32);
      if (need(1)) skip(1 + (uint8_t)s[at]);
    }
    if (!inner.empty()) out.push_back(BufferedOutline{inner, outer, g1x - g0x, g1y - g0y});
  }
  if (bad || at != s.size()) return {};
  return out;
}

}  // namespace

// The buffers the program made for the shirt's pieces under a default buffer of 1 cm, read back
// from the file, are what buildBufferedOutline makes of the same cut lines with 1 cm on every
// side. The sides of a buffer are the sides along and across the piece's grain: each cut line is
// turned with its grain along the x axis, buffered, and turned back.
TEST(MarkerBufferRun, TheSavedBuffersAreTheBuiltBuffersOfTheSavedCutLines) {
  const std::string file = newShirtMarker("bufcompare", 1.0);
  const auto outlines = cutAndBufferPolygons(file);
  ASSERT_FALSE(outlines.empty()) << "the outline section read";
  const uint32_t kind = setBufferKind(0, kBufItemSides);
  const double d = 1.0 * kBufUnitsPerCm;
  for (size_t k = 0; k < outlines.size(); k++) {
    /* The frame the buffer was built in: the grain's, but for a piece its article lays turned
       (the shirt's sleeves, 30 degrees), whose grain line turns with it while its buffer was
       built along the marker before (for its mirrored partner: after) the turn. */
    auto worstIn = [&](double turn) -> double {
      const Points &cut = outlines[k].cut, &saved = outlines[k].buffer;
      const double len = std::hypot(outlines[k].grainX, outlines[k].grainY);
      EXPECT_GT(len, 0) << "outline " << k;
      const double g = std::atan2(outlines[k].grainY, outlines[k].grainX) - turn * M_PI / 180;
      const double c = std::cos(g), sn = std::sin(g);
      Handle pts = NewHandle((Size)(cut.size() * sizeof(DPoint)));
      if (!pts) return 1e300;
      for (size_t i = 0; i < cut.size(); i++)
        ((DPoint *)*pts)[i] = DPoint{c * cut[i].first + sn * cut[i].second, -sn * cut[i].first + c * cut[i].second};
      VertexRec *ring = makeBoundFromPts(nullptr, (long)cut.size(), pts);
      DisposeHandle(pts);
      if (!ring) return 1e300;
      VertexRec *built = buildBufferedOutline(ring, kind, d, d, d, d);
      disposeBound(ring);
      if (!built) return 1e300;
      Points mine;
      const VertexRec *v = built;
      do {
        mine.emplace_back(c * v->pos.x - sn * v->pos.y, sn * v->pos.x + c * v->pos.y);
        v = v->next;
      } while (v && v != built);
      disposeBound(built);
      /* The same ring, whatever vertex it starts at: every corner of each on a corner of the
         other, every vertex of each on the other's outline. A vertex in the middle of a straight
         run (the fold's end on the straight hem of an unfolded piece) is no corner: the
         program's placement ring may leave it out. */
      auto nearest = [](const Points &in, std::pair<double, double> p) {
        double best = 1e300;
        for (const auto &q : in) best = std::min(best, std::hypot(q.first - p.first, q.second - p.second));
        return best;
      };
      auto nearestOnOutline = [](const Points &in, std::pair<double, double> p) {
        double best = 1e300;
        for (size_t i = 0; i < in.size(); i++) {
          const auto &a = in[i], &b = in[(i + 1) % in.size()];
          const double dx = b.first - a.first, dy = b.second - a.second, l2 = dx * dx + dy * dy;
          const double t = l2 > 0 ? std::clamp(((p.first - a.first) * dx + (p.second - a.second) * dy) / l2, 0.0, 1.0) : 0;
          best = std::min(best, std::hypot(a.first + t * dx - p.first, a.second + t * dy - p.second));
        }
        return best;
      };
      auto corners = [](const Points &in) {
        Points out;
        for (size_t i = 0; i < in.size(); i++) {
          const auto &a = in[(i + in.size() - 1) % in.size()], &p = in[i], &b = in[(i + 1) % in.size()];
          const double cross = (p.first - a.first) * (b.second - p.second) - (p.second - a.second) * (b.first - p.first);
          if (std::fabs(cross) > 1e-6 * std::hypot(p.first - a.first, p.second - a.second) *
                                     std::hypot(b.first - p.first, b.second - p.second))
            out.push_back(p);
        }
        return out;
      };
      const Points myCorners = corners(mine), savedCorners = corners(saved);
      double worst = 0;
      for (const auto &p : myCorners) worst = std::max(worst, nearest(savedCorners, p));
      for (const auto &p : savedCorners) worst = std::max(worst, nearest(myCorners, p));
      for (const auto &p : mine) worst = std::max(worst, nearestOnOutline(saved, p));
      for (const auto &p : saved) worst = std::max(worst, nearestOnOutline(mine, p));
      /* Within the construction's own tolerance (1e-4 of a model unit merges and straightens). */
      return myCorners.size() == savedCorners.size() ? worst : 1e300;
    };
    double best = 1e300;
    for (double turn : {0.0, 30.0, -30.0}) best = std::min(best, worstIn(turn));
    EXPECT_LT(best, 1e-3) << "outline " << k;
  }
}
