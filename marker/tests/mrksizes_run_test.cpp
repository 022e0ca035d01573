// A graded garment laid in every size and cut and plotted as a cutting room does: the shirt's
// four sizes made into a marker by `marker --new-marker`, nested by `marker --nest`, then the
// cut file and the plot written from the marker window. Every size of a piece carries the same
// notches, of the same kind and depth: the slits of the shirt's pattern are slits in S and M,
// and were cut and plotted as V shapes in L and XL (the notches of a size larger than the
// pattern's base were tested against the base outline, outside which they lie).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "marker/tests/cutplot.h"
#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

namespace {

using cutplot::Pt;

struct Entry {
  std::string piece, size;
  double side1, side2;  /* the outline's box sides, smaller first, cm */
};

/* The entry whose box the points have, within tol cm; nil for none. */
const Entry *entryOf(const std::vector<Entry> &entries, const std::vector<Pt> &pts, double tol) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Pt &p : pts) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  const double a = std::min(x1 - x0, y1 - y0), b = std::max(x1 - x0, y1 - y0);
  for (const Entry &e : entries)
    if (std::fabs(a - e.side1) <= tol && std::fabs(b - e.side2) <= tol) return &e;
  return nullptr;
}

/* The points at which a plotted outline runs out along a slit and back: p[i - 1] = p[i + 1]. */
int outAndBack(const std::vector<Pt> &run) {
  int n = 0;
  for (size_t i = 1; i + 1 < run.size(); i++)
    n += std::hypot(run[i - 1].x - run[i + 1].x, run[i - 1].y - run[i + 1].y) < 1e-6 &&
         std::hypot(run[i].x - run[i - 1].x, run[i].y - run[i - 1].y) > 0.05;
  return n;
}

TEST(MarkerSizesRun, EverySizeOfAPieceIsCutAndPlottedWithTheSameNotches) {
  RunFolder run("sizesnotches");
  const std::string shirt = markerrun::sourceRoot() + "/marker/files/tests/fixtures/shirt/";
  for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"}) run.put(f, markerrun::contents(shirt + f));
  const std::string marker = run.at("S.MRK"), cut = run.at("S.ICT"), plot = run.at("S.PLT");
  pid_t pid = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", marker});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  pid = run.start("", {"--nest", marker, "--seconds", "2", "--seed", "1"});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  pid = run.start("", {"--check", marker}, "headless", {}, run.at("check.json"));
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const nlohmann::json check = nlohmann::json::parse(markerrun::contents(run.at("check.json")), nullptr, false);
  ASSERT_FALSE(check.is_discarded());
  std::vector<Entry> entries;
  for (const auto &e : check["entries"]) {
    const auto &b = e["box"];
    const double w = b[2].get<double>() - b[0].get<double>(), h = b[3].get<double>() - b[1].get<double>();
    entries.push_back({e.value("piece", ""), e.value("size", ""), std::min(w, h), std::max(w, h)});
  }
  ASSERT_EQ(check.value("sizes", 0), 4);

  run.put("script.txt", cutplot::cutAndPlotScript(marker, cut, plot));
  pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";

  /* Per piece, what each size's knife path holds: its outline's points and its slits' depths
     in tenths of a millimetre. */
  std::map<std::string, std::map<std::string, std::set<std::pair<size_t, std::vector<long>>>>> knife;
  for (const cutplot::CutPiece &c : cutplot::cutPieces(markerrun::contents(cut))) {
    const Entry *e = entryOf(entries, c.outline, 0.03);
    ASSERT_NE(e, nullptr) << "a cut outline of no piece: " << c.outline.size() << " points";
    std::vector<long> depths;
    for (const auto &[a, z] : c.slits) depths.push_back(std::lround(std::hypot(a.x - z.x, a.y - z.y) * 100));
    std::sort(depths.begin(), depths.end());
    for (long &d : depths) d = (d + 1) / 2 * 2;  /* 9.9 and 10.0 mm are one depth */
    knife[e->piece][e->size].insert({c.outline.size(), depths});
  }
  /* Per piece, what each size's plotted outline holds: its points and its slits, which the
     pen runs out and back. */
  std::map<std::string, std::map<std::string, std::set<std::pair<size_t, int>>>> drawn;
  for (const auto &o : cutplot::plotOutlines(markerrun::contents(plot))) {
    const Entry *e = entryOf(entries, o, 0.03);
    if (!e) continue;  /* the fabric's frame */
    drawn[e->piece][e->size].insert({o.size(), outAndBack(o)});
  }
  ASSERT_EQ(knife.size(), 6u);
  ASSERT_EQ(drawn.size(), 6u);
  for (const auto &[piece, sizes] : knife) {
    SCOPED_TRACE(piece);
    ASSERT_EQ(sizes.size(), 4u) << "every size cut";
    for (const auto &[size, forms] : sizes) {
      EXPECT_EQ(forms.size(), 1u) << size << ": its pieces alike";
      EXPECT_EQ(forms, sizes.begin()->second) << size << " is cut as " << sizes.begin()->first << " is";
      EXPECT_FALSE(forms.begin()->second.empty()) << size << ": its notches are slits";
    }
    ASSERT_EQ(drawn[piece].size(), 4u) << "every size plotted";
    for (const auto &[size, forms] : drawn[piece]) {
      EXPECT_EQ(forms, drawn[piece].begin()->second) << size << " is plotted as " << drawn[piece].begin()->first << " is";
      EXPECT_GT(forms.begin()->second, 0) << size << ": its notches are slits";
    }
  }
}

}  // namespace
