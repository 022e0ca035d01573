/*
 * cutreplay.h: the knife-path tests' tools: a capture that points the cut emitters at a fresh
 * file, a replayer that turns the blocks of a cut file into knife strokes (written from the
 * command vocabulary, never calling the writer), piece polygons built from point tables, and
 * the coverage oracle that measures how often each outline segment was cut.
 *
 * Replay rules: "M14*" lowers and "M15*" lifts the knife; a move with the knife down is a
 * stroke, the first stroke after "M19*" a slit; a move with the knife up is a travel; a move
 * ending in "M43*" or "M44*" is a marked point. Positions go back to piece coordinates through
 * the scale, the fabric width and the piece's position given to the capture.
 */
#ifndef VESTAMO_MARKER_FILES_TESTS_CUTREPLAY_H
#define VESTAMO_MARKER_FILES_TESTS_CUTREPLAY_H

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "marker/files/cutcmds.h"
#include "marker/files/cutprefs.h"
#include "marker/model/notchkind.h"
#include "marker/files/cutpathInt.h"
#include "marker/model/piecepoly.h"
#include "patmodel/notches.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"

namespace cuttest {

/* ---- Capture ---- */

/* Opens a scratch cut file and sets the writer's state for a run at the scale (file units per
   marker unit) on a fabric of widthUnits; text() closes it and gives its bytes. */
class CutCapture {
 public:
  explicit CutCapture(double scale = 20.0, double widthUnits = 450.0) : scale_(scale) {
    char tmpl[] = "/tmp/vestamo-cutpath-XXXXXX";
    dir_ = mkdtemp(tmpl) ? tmpl : "";
    int16_t vol = 0;
    int32_t dirID = 0;
    PathToDirID(dir_.c_str(), &vol, &dirID);
    Str255 name;
    cStrToPStr("piece.ICT", name);
    createDocFile(kTextFileKind, name, vol, dirID);
    short ref = 0;
    openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone);
    gCutWriter = CutWriterState{};
    gCutWriter.ref = ref;
    gCutWriter.vol = vol;
    gCutWriter.dirID = dirID;
    gCutWriter.xScale = gCutWriter.yScale = scale;
    gCutWriter.widthUnits = widthUnits;
    gCutWriter.widthMm = widthUnits * 2.0;
  }
  ~CutCapture() {
    close();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  void close() {
    if (gCutWriter.ref) {
      closeDocFile(gCutWriter.ref, gCutWriter.vol);
      gCutWriter.ref = 0;
    }
  }
  std::string text() {
    close();
    std::ifstream in(dir_ + "/piece.ICT", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  double scale() const { return scale_; }

 private:
  std::string dir_;
  double scale_;
};

/* ---- Replay ---- */

struct Stroke {
  DPoint a, b;
};

struct Replay {
  std::vector<Stroke> cuts;     /* knife-down moves that are not slits */
  std::vector<Stroke> slits;
  std::vector<Stroke> travels;  /* knife-up moves */
  std::vector<std::pair<DPoint, int>> marks;
  std::vector<std::string> blocks;
  bool ok = true;
  std::string error;
};

inline bool readLong(const std::string &s, size_t *i, long *v) {
  size_t j = *i;
  if (j < s.size() && s[j] == '-') j++;
  const size_t digits = j;
  while (j < s.size() && isdigit((unsigned char)s[j])) j++;
  if (j == digits) return false;
  *v = std::stol(s.substr(*i, j - *i));
  *i = j;
  return true;
}

/* The strokes of the cut file's command part, in piece coordinates of a piece at pos. */
inline Replay replayCut(const std::string &bytes, double scale, double widthUnits, DPoint pos) {
  Replay r;
  auto fail = [&](const std::string &why) {
    if (r.ok) r.error = why;
    r.ok = false;
  };
  bool down = false, slitNext = false, known = false;
  DPoint at{0, 0};
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t end = bytes.find('*', i);
    if (end == std::string::npos) {
      fail("a block without its end");
      break;
    }
    const std::string b = bytes.substr(i, end - i);
    i = end + 1;
    r.blocks.push_back(b);
    if (b == "M15") {
      if (slitNext) fail("knife up between M19 and its slit");
      down = false;
    } else if (b == "M14") {
      down = true;
    } else if (b == "M19") {
      if (!down) fail("a slit with the knife up");
      slitNext = true;
    } else if (b == "D1" || b == "D2" || b == "M42" || b == "M0" || b == "H1" ||
               b == "ZX0" || b == "G71" || (b.size() > 1 && b[0] == 'N')) {
      /* pen and program blocks carry no knife stroke */
    } else if (!b.empty() && b[0] == 'X') {
      size_t p = 1;
      long x = 0, y = 0;
      if (!readLong(b, &p, &x) || p >= b.size() || b[p] != 'Y' || !readLong(b, &++p, &y)) {
        fail("bad move " + b);
        continue;
      }
      const std::string rest = b.substr(p);
      const DPoint q{x / scale - pos.x, widthUnits - y / scale - pos.y};
      if (rest == "M43" || rest == "M44") {
        r.marks.push_back({q, rest == "M43" ? 1 : 2});
        continue;
      }
      if (!rest.empty()) fail("bad move end " + b);
      if (down && !known) fail("a cut from an unknown position");
      if (down) {
        (slitNext ? r.slits : r.cuts).push_back({at, q});
        slitNext = false;
      } else if (known) {
        r.travels.push_back({at, q});
      }
      at = q;
      known = true;
    } else {
      fail("unknown block " + b);
    }
  }
  return r;
}

/* Whether error entry `entry` was shown (in the alert log) with the parameter text. */
inline bool errorShownWith(short entry, const std::string &param) {
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec) && rec.kind == kAlertLogError && rec.entry == entry &&
        std::string((const char *)rec.text + 1, rec.text[0]) == param)
      return true;
  }
  return false;
}

/* ---- Piece polygons from point tables ---- */

struct NotchSpec {
  int32_t at;      /* point index */
  DPoint tip;      /* notch point, piece coordinates */
  int32_t kind;    /* 0 default, 1 slit, 2 V, 3 box */
  double width;    /* cm */
};

/* A polygon of the points (closed when the caller repeats the first at the end), per-point
   flag bits, and the notches; on a closed one a notch at point 0 gets its second record for
   point n. */
inline PiecePolyRec *makeCutTestPoly(const std::vector<DPoint> &pts,
                                     const std::vector<uint8_t> &flags,
                                     std::vector<NotchSpec> notches) {
  const int32_t n = (int32_t)pts.size() - 1;
  PiecePolyRec *p = newPiecePoly(n);
  for (int32_t i = 0; i <= n; i++) {
    polyPoints(p)[i] = pts[(size_t)i];
    polyMarks(p)[i] = i < (int32_t)flags.size() ? flags[(size_t)i] : 0;
  }
  std::sort(notches.begin(), notches.end(),
            [](const NotchSpec &a, const NotchSpec &b) { return a.at < b.at; });
  const bool closed = pts.front().x == pts.back().x && pts.front().y == pts.back().y;
  if (closed && !notches.empty() && notches[0].at == 0) {
    NotchSpec last = notches[0];
    last.at = n;
    notches.push_back(last);
  }
  if (!notches.empty()) {
    const size_t k = notches.size();
    p->notchCount = (int32_t)k;
    p->notchTips = NewHandleClear((Size)(k * sizeof(DPoint)));
    p->notchKinds = (int32_t *)NewPtrClear((Size)(k * sizeof(int32_t)));
    p->notchWidths = (double *)NewPtrClear((Size)(k * sizeof(double)));
    for (size_t j = 0; j < k; j++) {
      polyNotchTips(p)[j] = notches[j].tip;
      p->notchKinds[j] = notches[j].kind;
      p->notchWidths[j] = notches[j].width;
      polyMarks(p)[notches[j].at] |= kPolyMarkNotch;
    }
  }
  return p;
}

/* ---- Coverage ---- */

inline double dist(DPoint a, DPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
inline bool nearPt(DPoint a, DPoint b, double tol) { return dist(a, b) <= tol; }

/* Distance of p from the segment ab and its position along it (0 at a, |ab| at b). */
inline double onSegment(DPoint p, DPoint a, DPoint b, double *along) {
  const double len = dist(a, b);
  const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
  *along = (p.x - a.x) * ux + (p.y - a.y) * uy;
  const double off = std::fabs((p.x - a.x) * uy - (p.y - a.y) * ux);
  if (*along < -1e-9) return std::max(off, -*along);
  if (*along > len + 1e-9) return std::max(off, *along - len);
  return off;
}

/* How the strokes cover one segment: the length covered not exactly `expected` times at
   every place, where expected(t) is the wanted count at position t along it. Strokes lying on
   the segment (both ends within tol) are counted and marked used. */
template <class Expected>
double coverageMismatch(DPoint a, DPoint b, const std::vector<Stroke> &strokes,
                        std::vector<bool> &used, double tol, Expected expected) {
  const double len = dist(a, b);
  if (len < 1e-9) return 0;
  std::vector<std::pair<double, double>> spans;
  std::vector<double> cuts{0.0, len};
  for (size_t s = 0; s < strokes.size(); s++) {
    double t0, t1;
    if (onSegment(strokes[s].a, a, b, &t0) > tol || onSegment(strokes[s].b, a, b, &t1) > tol)
      continue;
    if (std::fabs(t1 - t0) < 1e-12) {
      used[s] = true;   /* a stroke of no length */
      continue;
    }
    used[s] = true;
    spans.push_back({std::min(t0, t1), std::max(t0, t1)});
    cuts.push_back(std::clamp(t0, 0.0, len));
    cuts.push_back(std::clamp(t1, 0.0, len));
  }
  for (double t : expected.breaks(len)) cuts.push_back(t);
  std::sort(cuts.begin(), cuts.end());
  double bad = 0;
  for (size_t k = 0; k + 1 < cuts.size(); k++) {
    const double lo = cuts[k], hi = cuts[k + 1];
    if (hi - lo < 1e-12) continue;
    const double mid = (lo + hi) / 2;
    int count = 0;
    for (const auto &sp : spans)
      if (sp.first < mid && mid < sp.second) count++;
    if (count != expected(mid)) bad += hi - lo;
  }
  return bad;
}

/* ---- The oracle: what a correct cut of a ring looks like ---- */

/* The arc length of each point from point 0. */
inline std::vector<double> arcsOf(const std::vector<DPoint> &pts) {
  std::vector<double> c(pts.size(), 0.0);
  for (size_t i = 1; i < pts.size(); i++) c[i] = c[i - 1] + dist(pts[i - 1], pts[i]);
  return c;
}

/* The point at arc position s along the ring (0 <= s <= total). */
inline DPoint pointAtArc(const std::vector<DPoint> &pts, double s) {
  const std::vector<double> c = arcsOf(pts);
  for (size_t i = 1; i < pts.size(); i++)
    if (s <= c[i] + 1e-12) {
      const double len = c[i] - c[i - 1], t = len > 0 ? (s - c[i - 1]) / len : 0;
      return {pts[i - 1].x + (pts[i].x - pts[i - 1].x) * t,
              pts[i - 1].y + (pts[i].y - pts[i - 1].y) * t};
    }
  return pts.back();
}

struct Expectation {
  std::vector<int32_t> uncut;                     /* segments (by start point) not cut */
  std::vector<std::pair<double, double>> windows; /* arc spans removed by shaped notches */
  std::vector<Stroke> extras;                     /* shape strokes and leads, either way */
  std::vector<Stroke> slits;                      /* from the outline point to the end */
};

/* The tip of a slit or shape after stretching, as the settings say. */
inline DPoint stretchedTip(DPoint p, DPoint tip) {
  const double d = dist(p, tip), cm = d / 5.0;
  if (!gStretchShortSlits || cm < 0.01 || cm > gSlitStretchLimit + 1e-9) return tip;
  const double len = gSlitStretchLength * 5.0;
  return {p.x + (tip.x - p.x) / d * len, p.y + (tip.y - p.y) / d * len};
}

/* A shaped notch at point i of the ring, half width d: its window and its strokes. */
inline void expectShape(Expectation &e, const std::vector<DPoint> &pts, int32_t i, DPoint tip,
                 int kind, double d) {
  const std::vector<double> c = arcsOf(pts);
  const double total = c.back();
  const double s = c[(size_t)i];
  const DPoint p = pts[(size_t)i];
  const DPoint b = pointAtArc(pts, i == 0 ? total - d : s - d);
  const DPoint a = pointAtArc(pts, i == 0 ? d : s + d);
  if (i == 0) {
    e.windows.push_back({total - d, total});
    e.windows.push_back({0, d});
  } else {
    e.windows.push_back({s - d, s + d});
  }
  const DPoint t = stretchedTip(p, tip);
  if (kind == kNotchV) {
    e.extras.push_back({b, t});
    e.extras.push_back({t, a});
    return;
  }
  /* Box: the feet of B and A on the line through the tip across the notch. */
  const double ux = (t.x - p.x) / dist(p, t), uy = (t.y - p.y) / dist(p, t);
  auto foot = [&](DPoint q) {
    const double k = (t.x - q.x) * ux + (t.y - q.y) * uy;
    return DPoint{q.x + ux * k, q.y + uy * k};
  };
  e.extras.push_back({b, foot(b)});
  e.extras.push_back({foot(b), foot(a)});
  e.extras.push_back({foot(a), a});
}

inline bool sameStroke(const Stroke &s, const Stroke &t, double tol) {
  return (nearPt(s.a, t.a, tol) && nearPt(s.b, t.b, tol)) ||
         (nearPt(s.a, t.b, tol) && nearPt(s.b, t.a, tol));
}

/* "" when the replay cuts the ring as expected, else what is wrong. */
inline std::string checkCut(const Replay &r, const std::vector<DPoint> &pts,
                     const std::vector<uint8_t> &flags, const Expectation &e, double tol) {
  std::ostringstream why;
  if (!r.ok) return "replay: " + r.error;
  const std::vector<double> c = arcsOf(pts);
  std::vector<bool> used(r.cuts.size(), false);
  for (size_t s = 0; s + 1 < pts.size(); s++) {
    const bool uncut = (s < flags.size() && (flags[s] & kCutFlagNoCut)) ||
                       std::find(e.uncut.begin(), e.uncut.end(), (int32_t)s) != e.uncut.end();
    struct Want {
      bool uncut;
      double c0;
      const std::vector<std::pair<double, double>> *w;
      int operator()(double t) const {
        if (uncut) return 0;
        for (const auto &x : *w)
          if (c0 + t > x.first && c0 + t < x.second) return 0;
        return 1;
      }
      std::vector<double> breaks(double len) const {
        std::vector<double> b;
        for (const auto &x : *w)
          for (double v : {x.first - c0, x.second - c0})
            if (v > 0 && v < len) b.push_back(v);
        return b;
      }
    } want{uncut, c[s], &e.windows};
    const double bad = coverageMismatch(pts[s], pts[s + 1], r.cuts, used, tol, want);
    if (bad > 4 * tol) why << "segment " << s << " cut wrongly over " << bad << "; ";
  }
  std::vector<bool> extraFound(e.extras.size(), false);
  for (size_t k = 0; k < r.cuts.size(); k++) {
    if (used[k]) continue;
    bool matched = false;
    for (size_t x = 0; x < e.extras.size() && !matched; x++)
      if (!extraFound[x] && sameStroke(r.cuts[k], e.extras[x], tol)) extraFound[x] = matched = true;
    if (!matched && dist(r.cuts[k].a, r.cuts[k].b) > tol)
      why << "a cut off the outline (" << r.cuts[k].a.x << "," << r.cuts[k].a.y << ")-("
          << r.cuts[k].b.x << "," << r.cuts[k].b.y << "); ";
  }
  for (size_t x = 0; x < e.extras.size(); x++)
    if (!extraFound[x])
      why << "missing stroke (" << e.extras[x].a.x << "," << e.extras[x].a.y << ")-("
          << e.extras[x].b.x << "," << e.extras[x].b.y << "); ";
  std::vector<bool> slitFound(e.slits.size(), false);
  for (const Stroke &s : r.slits) {
    bool matched = false;
    for (size_t x = 0; x < e.slits.size() && !matched; x++)
      if (!slitFound[x] && nearPt(s.a, e.slits[x].a, tol) && nearPt(s.b, e.slits[x].b, tol))
        slitFound[x] = matched = true;
    if (!matched) why << "an unexpected slit (" << s.a.x << "," << s.a.y << ")-(" << s.b.x << "," << s.b.y << "); ";
  }
  for (size_t x = 0; x < e.slits.size(); x++)
    if (!slitFound[x]) why << "missing slit at (" << e.slits[x].a.x << "," << e.slits[x].a.y << "); ";
  return why.str();
}

}  // namespace cuttest

#endif
