/*
 * hpgltest.h: reading plot text from memory in tests, with the diagnostics caught, and the
 * recorded points and polylines as plain values.
 */
#ifndef VESTAMO_EXCHANGE_HPGL_TESTS_HPGLTEST_H
#define VESTAMO_EXCHANGE_HPGL_TESTS_HPGLTEST_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/hpgl/plotreader.h"
#include "exchange/hpgl/plotrec.h"
#include "geometry/dpoint.h"

namespace hpgltest {

struct Pt {
  int move;
  int32_t x, y;
  bool operator==(const Pt &o) const { return move == o.move && x == o.x && y == o.y; }
};
inline std::ostream &operator<<(std::ostream &os, const Pt &p) {
  return os << (p.move ? "M" : "D") << "(" << p.x << "," << p.y << ")";
}

inline std::string &diagnostics() {
  static std::string s;
  return s;
}
inline void catchDiag(const char *text) { diagnostics() += text; }

/* One read of text: the record (owned by the caller), its status and the diagnostics. */
struct Read {
  HpglPlotRec *rec = nullptr;
  int status = 0;
  std::string diag;
  Read() = default;
  Read(const Read &) = delete;
  Read(Read &&o) noexcept : rec(o.rec), status(o.status), diag(std::move(o.diag)) { o.rec = nullptr; }
  ~Read() { disposePlotRec(rec); }
  std::vector<Pt> points() const {
    std::vector<Pt> v;
    if (rec)
      for (int32_t i = 0; i < rec->pointCount; i++)
        v.push_back({rec->points[i].move, rec->points[i].x, rec->points[i].y});
    return v;
  }
  std::vector<DPoint> polyline(int32_t i) const {
    const HpglPolyline &pl = rec->polylines[i];
    const DPoint *p = (const DPoint *)*pl.points;
    return std::vector<DPoint>(p, p + pl.count);
  }
};

inline Read readText(const std::string &text) {
  Read r;
  diagnostics().clear();
  void (*saved)(const char *) = gHpglDiagnosticHook;
  gHpglDiagnosticHook = catchDiag;
  r.rec = readPlotBytes((const uint8_t *)text.data(), text.size(), &r.status);
  gHpglDiagnosticHook = saved;
  r.diag = diagnostics();
  return r;
}

}  // namespace hpgltest

#endif
