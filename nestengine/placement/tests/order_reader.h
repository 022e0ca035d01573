// A reader of order dumps for the tests: parses a .nst/.dxf pair back into the arguments of a
// request, so that a test can dump it again (or run it) and compare. It reads what the dump
// writes and nothing more; a value printed as "ERROR" comes back as a value outside its list,
// which prints "ERROR" again. Constraint types it cannot rebuild are named in `unread`.
#ifndef VESTAMO_NESTENGINE_PLACEMENT_TESTS_ORDER_READER_H
#define VESTAMO_NESTENGINE_PLACEMENT_TESTS_ORDER_READER_H

#include <stdlib.h>
#include <string.h>

#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "nestengine/foundation/nesting_constraints.h"
#include "nestengine/placement/nesting_api.h"
#include "nestengine/placement/order_dump.h"
#include "nestengine/placement/request_validation.h"

namespace orderreader {

// The three callbacks have the signatures the request takes but do no work. An order only tells
// whether the caller had set a callback, so dump_again needs nothing more than a non-null function
// to pass.
inline int32_t reader_interrupt(void) { return 1; }
inline int32_t reader_solution(const int32_t *, const double *, const double *, const double *,
                               const int32_t *, double, double, double) {
  return 0;
}
inline int32_t reader_message(NestErrorDetails *) { return 0; }

// Holds the scalar arguments by value and the constraint records through aKept. The pointers
// inside aConstraints lead into that storage, so they are good only while this order, or a copy
// sharing the same aKept entries, is alive.
struct ParsedOrder {
  std::vector<std::vector<double>> aPolygons;
  std::vector<double> aSteps, aTols;
  std::vector<int32_t> aFlips, aGroups;
  bool bGroups = false;
  double surface_width = 0, x_rapport = 0, y_rapport = 0, x_offset = 0, y_offset = 0;
  int32_t surface_pattern = 0, layer_type = 0, length_option = 0;
  std::vector<std::vector<double>> aHoles;
  int32_t product_type = 0, product_pieces = 0, combi = 0;
  double allowed_time = 0, termination_yield = 0;
  std::vector<NestConstraint> aConstraints;
  // Tells which of the caller's output arrays and callbacks were set, in the order of azCaller in
  // read_order: 0 to 4 are the per-polygon arrays, 5 to 7 the marker results, 8 to 10 the
  // callbacks. dump_again uses the same indices, so both lists must change together.
  bool abSet[11] = {};
  int32_t dump = 0;
  bool bIteration = false;     // a P001 line: written in run mode 1
  // Stays -1 unless a P001 line was read, in which case bIteration is true as well.
  long iteration = -1;
  std::vector<std::string> unread;  // constraint names the reader cannot rebuild

  // Storage of the constraint records and their arrays.
  std::deque<std::shared_ptr<void>> aKept;
  // Moves a record to the heap and returns its address. The shared_ptr<void> still remembers how
  // to destroy a T, so records of different types can share one container, and the address stays
  // the same as aKept grows.
  template <class T>
  T *keep(T value) {
    auto p = std::make_shared<T>(std::move(value));
    aKept.push_back(p);
    return p.get();
  }
  // Does for a list what keep does for a record: the vector lives on in aKept and the caller gets
  // a bare pointer to its elements. The length is not stored with it, so each record must carry
  // its own count, and an empty vector may yield a null pointer.
  template <class T>
  T *array(std::vector<T> v) {
    auto p = std::make_shared<std::vector<T>>(std::move(v));
    aKept.push_back(p);
    return p->data();
  }

  // The order dumped again, through the dump's own entry.
  int32_t dump_again(char **pzName) {
    // The polygon count comes from aPolygons alone. The steps, flips, tolerances and groups are
    // passed as bare arrays of the same length, which read_order ensures by adding one entry to
    // each of them per stencil line.
    int32_t n = (int32_t)aPolygons.size();
    std::vector<const double *> aPolys, aHolePtrs;
    std::vector<int32_t> aCounts, aHoleCounts;
    for (auto &p : aPolygons) {
      aPolys.push_back(p.data());
      // The vertices are stored flat as x, y, x, y, so a polygon of 8 numbers has 4 points.
      aCounts.push_back((int32_t)p.size() / 2);
    }
    for (auto &h : aHoles) {
      aHolePtrs.push_back(h.data());
      aHoleCounts.push_back((int32_t)h.size() / 2);
    }
    // At least one element, so that data() is not null even for an order without polygons;
    // otherwise an output array that had been set would be passed as if it had not.
    std::vector<int32_t> aInt(n > 0 ? n : 1);
    std::vector<double> aDouble(n > 0 ? n : 1);
    // All three marker results may point at this one double, because only their being null or
    // non-null is carried over from the order.
    double one = 0.0;
    // These pick the buffer for output k, or null when the order said it was not set. Several
    // outputs share a buffer for the same reason.
    auto ip = [&](int k) { return abSet[k] ? aInt.data() : nullptr; };
    auto dp = [&](int k) { return abSet[k] ? aDouble.data() : nullptr; };
    return api_dump_call_data(
        aPolys.data(), aCounts.data(), aSteps.data(), aFlips.data(), aTols.data(),
        bGroups ? aGroups.data() : nullptr, n, surface_width, surface_pattern, x_rapport,
        y_rapport, x_offset, y_offset, layer_type, length_option,
        aHolePtrs.empty() ? nullptr : aHolePtrs.data(),
        aHoleCounts.empty() ? nullptr : aHoleCounts.data(), (int32_t)aHoles.size(),
        product_type, product_pieces, combi, allowed_time, termination_yield,
        abSet[8] ? reader_interrupt : nullptr, abSet[9] ? reader_solution : nullptr,
        abSet[10] ? reader_message : nullptr, aConstraints.empty() ? nullptr : aConstraints.data(),
        (int32_t)aConstraints.size(), ip(0), dp(1), dp(2), dp(3), ip(4), abSet[5] ? &one : nullptr,
        abSet[6] ? &one : nullptr, abSet[7] ? &one : nullptr, dump, pzName);
  }
};

// An empty string gives an empty list, not a list with one empty field.
inline std::vector<std::string> split(const std::string &z, char c) {
  std::vector<std::string> a;
  std::string cur;
  std::istringstream in(z);
  while (std::getline(in, cur, c)) a.push_back(cur);
  // getline reports no field after a final separator, so it is added here: "a,b," becomes "a", "b"
  // and "". Without it an empty last field would vanish and the count of fields would be one
  // short.
  if (!z.empty() && z.back() == c) a.push_back("");
  return a;
}

// Strips spaces only; tabs and carriage returns stay in the text.
inline std::string trim(const std::string &z) {
  size_t b = z.find_first_not_of(' '), e = z.find_last_not_of(' ');
  return b == std::string::npos ? "" : z.substr(b, e - b + 1);
}

// "x,y;x,y" into x, y, x, y
inline std::vector<double> points(const std::string &z) {
  std::vector<double> a;
  // A blank value means no points. The other list parsers below make the same test, so that a
  // value of spaces does not turn into a single 0.
  if (trim(z).empty()) return a;
  for (const std::string &p : split(z, ';'))
    for (const std::string &v : split(p, ',')) a.push_back(strtod(v.c_str(), nullptr));
  return a;
}

// "(a,b)" into a, b
inline std::vector<double> pair(const std::string &z) {
  // The first and the last character are dropped together once a leading bracket is seen, so
  // "(3,4)" becomes "3,4". A value without brackets is read as it stands.
  std::string s = trim(z);
  if (s.size() >= 2 && s.front() == '(') s = s.substr(1, s.size() - 2);
  return points(s);
}

// "0_1,1_1" into 0, 1
inline std::vector<int32_t> polygons(const std::string &z) {
  std::vector<int32_t> a;
  if (trim(z).empty()) return a;
  // strtol stops at the underscore, so "12_1" gives 12 and the part behind it is ignored.
  for (const std::string &p : split(z, ',')) a.push_back((int32_t)strtol(p.c_str(), nullptr, 10));
  return a;
}

inline std::vector<double> doubles(const std::string &z) {
  std::vector<double> a;
  if (trim(z).empty()) return a;
  for (const std::string &p : split(z, ',')) a.push_back(strtod(p.c_str(), nullptr));
  return a;
}

inline std::vector<int32_t> ints(const std::string &z) {
  std::vector<int32_t> a;
  if (trim(z).empty()) return a;
  for (const std::string &p : split(z, ',')) a.push_back((int32_t)strtol(p.c_str(), nullptr, 10));
  return a;
}

// Position of z in the list az, or bad when it is absent. Callers pass a bad value outside the
// list's range, so that an unreadable code does not turn into a legal one.
inline int32_t index_of(const char *const *az, int32_t n, const std::string &z, int32_t bad) {
  for (int32_t i = 0; i < n; i++)
    if (z == az[i]) return i;
  return bad;
}

// One constraint as read: its name and its key lines in order.
struct ReadConstraint {
  std::string name;
  // A list and not a map, because keys such as HOLE, QZONE or DEMAND can occur many times and
  // their order gives the index of the item they describe.
  std::vector<std::pair<std::string, std::string>> lines;
  // bUnknown marks a block that carries a type number in place of a name, bNoData one whose data
  // pointer was null. rebuild handles both before it looks at any key line.
  bool bUnknown = false, bNoData = false;
  int32_t unknown_type = 0;
  // Returns the value of the nth line with this key, counted from 0; nth goes down only on a line
  // whose key matches. A missing key and an empty value both give "", so callers that must tell
  // them apart use all().
  std::string get(const std::string &zKey, size_t nth = 0) const {
    for (const auto &l : lines)
      if (l.first == zKey && nth-- == 0) return l.second;
    return "";
  }
  std::vector<std::string> all(const std::string &zKey) const {
    std::vector<std::string> a;
    for (const auto &l : lines)
      if (l.first == zKey) a.push_back(l.second);
    return a;
  }
};

// Rebuilds one constraint record; false when the reader does not know the type.
inline bool rebuild(ParsedOrder &o, const ReadConstraint &c) {
  // Gives an unknown constraint a data pointer that is not null. It is static because the record
  // outlives this call and does not go through aKept.
  static int32_t unknownData = 0;
  if (c.bUnknown) {
    o.aConstraints.push_back(NestConstraint{c.unknown_type, &unknownData});
    return true;
  }
  // Maps the printed name back to the type value. POLYGON_DISTANCE_2001 has no entry of its own:
  // it is read under the name POLYGON_DISTANCE and told apart by its pair lines further down.
  static const std::map<std::string, int32_t> kTypes = {
      {"SIMULT_ROTATION", SIMULT_ROTATION}, {"OVLP_STENCILS", OVLP_STENCILS},
      {"VARIANT", VARIANT}, {"LEFT_RIGHT", LEFT_RIGHT}, {"PATTERN", PATTERN}, {"FOLD", FOLD},
      {"FIXED_POSITION", FIXED_POSITION}, {"STNCL_BASE_CONTOUR", STNCL_BASE_CONTOUR},
      {"COMMON_STRIP", COMMON_STRIP}, {"IRREGULAR_SURFACE", IRREGULAR_SURFACE},
      {"REMNANT_SHEET", REMNANT_SHEET}, {"PATTERN_POSITION", PATTERN_POSITION},
      {"IRREGULAR_PATTERN", IRREGULAR_PATTERN}, {"GRAIN_LINE", GRAIN_LINE},
      {"POLYGON_HOLE", POLYGON_HOLE}, {"SPLICE_MARKS", SPLICE_MARKS},
      {"POLYGON_DISTANCE", POLYGON_DISTANCE}, {"FIXED_STRIPE_FLIP_ROT_DEP", FIXED_STRIPE_FLIP_ROT_DEP},
      {"ROTATION_TOLERANCE", ROTATION_TOLERANCE}, {"POLYGON_PROXIMITY", POLYGON_PROXIMITY},
      {"RANDOM_SEED", RANDOM_SEED}, {"CONTPACK", CONTPACK},
      {"FIXED_RELATIVE_POSITION", FIXED_RELATIVE_POSITION},
      {"STENCIL_QUALITY_ZONES", STENCIL_QUALITY_ZONES},
      {"SURFACE_QUALITY_ZONES", SURFACE_QUALITY_ZONES}, {"ROTATION_ANGLE", ROTATION_ANGLE},
      {"CUT_PLANNING", CUT_PLANNING}};
  auto it = kTypes.find(c.name);
  // The caller then puts the name into unread and goes on with the next constraint.
  if (it == kTypes.end()) return false;
  int32_t type = it->second;
  // The type is known but its data was missing, so the null pointer is restored and no key line is
  // parsed.
  if (c.bNoData) {
    o.aConstraints.push_back(NestConstraint{type, nullptr});
    return true;
  }
  void *pData = nullptr;
  // Each case parses its key lines into local vectors, hands them to o.array and builds the record
  // with o.keep, so nothing in the record points at a local. The initialisers follow the field
  // order of the record types. Fixed indices such as a[0] or p[1] rely on the dump having written
  // that many values.
  switch (type) {
    case SIMULT_ROTATION:
    case OVLP_STENCILS: {
      std::vector<int32_t> a = polygons(c.get("NAMES"));
      int32_t n = (int32_t)a.size();
      pData = o.keep(SimultRotationData{o.array(a), n});
      break;
    }
    case VARIANT: {
      std::vector<int32_t> a = polygons(c.get("VARIANTS"));
      int32_t n = (int32_t)a.size();
      pData = o.keep(VariantData{polygons(c.get("ORIGINAL"))[0], o.array(a), n});
      break;
    }
    case LEFT_RIGHT: {
      std::vector<int32_t> a = polygons(c.get("NAMES"));
      pData = o.keep(LeftRightData{a[0], a[1], (int32_t)atoi(c.get("ALWAYS SYMMETRICAL").c_str())});
      break;
    }
    case PATTERN: {
      static const std::map<std::string, int32_t> kKinds = {
          {"os", PATTERN_OS}, {"osu", PATTERN_OSU}, {"o", PATTERN_O}, {"ou", PATTERN_OU},
          {"s", PATTERN_S}};
      // A kind not in the table becomes 99, so the constraint is still rebuilt but with a kind
      // outside the list.
      auto k = kKinds.find(c.get("TYPE"));
      std::vector<int32_t> a = polygons(c.get("NAMES"));
      std::string zPoints = c.get("POINTS");
      // Cuts between the two brackets: in "(1,2),(3,4)" cut is 4, so the first piece is the 5
      // characters "(1,2)" and the second starts at 6 with "(3,4)".
      size_t cut = zPoints.find("),(");
      std::vector<double> p1 = pair(zPoints.substr(0, cut + 1)), p2 = pair(zPoints.substr(cut + 2));
      pData = o.keep(PatternData{k == kKinds.end() ? 99 : k->second, a[0], a[1], {p1[0], p1[1]},
                                 {p2[0], p2[1]}, strtod(c.get("DIRECTION").c_str(), nullptr)});
      break;
    }
    case FOLD: {
      // The position of a letter in these two lists is the value stored in the record, so their
      // order matters; 9 stands for a letter not listed.
      static const char *const azWhere[5] = {"c", "u", "a", "t", "b"};
      static const char *const azWhen[3] = {"n", "a", "e"};
      pData = o.keep(FoldData{polygons(c.get("NAME"))[0], index_of(azWhere, 5, c.get("WHERE"), 9),
                              strtod(c.get("Y").c_str(), nullptr),
                              index_of(azWhen, 3, c.get("WHEN"), 9)});
      break;
    }
    case FIXED_POSITION: {
      std::vector<double> p = pair(c.get("POS"));
      auto d = [&](const char *z) { return strtod(c.get(z).c_str(), nullptr); };
      pData = o.keep(FixedPositionData{polygons(c.get("NAME"))[0], p[0], p[1], d("NX"), d("PX"),
                                       d("NY"), d("PY")});
      break;
    }
    case STNCL_BASE_CONTOUR: {
      std::vector<double> p = points(c.get("CONTOUR"));
      int32_t n = (int32_t)p.size() / 2;
      pData = o.keep(StnclBaseContourData{polygons(c.get("NAME"))[0], o.array(p), n});
      break;
    }
    case COMMON_STRIP: {
      std::vector<int32_t> a = polygons(c.get("NAMES"));
      // The length of NAMES is the only count in the record, so POINTS has to match it.
      int32_t n = (int32_t)a.size();
      auto d = [&](const char *z) { return strtod(c.get(z).c_str(), nullptr); };
      auto i = [&](const char *z) { return (int32_t)atoi(c.get(z).c_str()); };
      pData = o.keep(CommonStripData{o.array(a), o.array(points(c.get("POINTS"))), n,
                                     d("VERTICAL STRIP WIDTH"), d("HORIZONTAL STRIP WIDTH"),
                                     i("DIRECTION"), i("MIRROR"), i("PLACE ON MIDDLE ALLOWED")});
      break;
    }
    case IRREGULAR_SURFACE:
    case REMNANT_SHEET: {
      std::vector<double> p = points(c.get("CONTOUR"));
      int32_t n = (int32_t)p.size() / 2;
      pData = o.keep(IrregularSurfaceData{o.array(p), n});
      break;
    }
    case PATTERN_POSITION: {
      std::vector<double> p = pair(c.get("POINT")), q = pair(c.get("OFFSET"));
      pData = o.keep(PatternPositionData{polygons(c.get("NAME"))[0], {p[0], p[1]}, {q[0], q[1]}});
      break;
    }
    case IRREGULAR_PATTERN: {
      int32_t nColumns = atoi(c.get("COLUMN NUMBER").c_str());
      int32_t nRows = atoi(c.get("ROW NUMBER").c_str());
      std::vector<double> p = points(c.get("CROSS POINTS"));
      // Without a y repeat the points are not printed: any points dump the same.
      if (p.empty() && !(o.y_rapport > 0.0)) p.assign(2 * (size_t)(nColumns * nRows), 0.0);
      // Every column must have all its rows, two numbers per point. Any other count makes the
      // constraint unread rather than letting the slices below run past the end.
      if ((int32_t)p.size() != 2 * nColumns * nRows) return false;
      // The flat list is cut column by column. With 2 columns of 3 rows there are 12 numbers:
      // column 0 takes 0 to 5 and column 1 takes 6 to 11.
      std::vector<double *> aColumns;
      for (int32_t k = 0; k < nColumns; k++)
        aColumns.push_back(o.array(std::vector<double>(p.begin() + 2 * k * nRows,
                                                       p.begin() + 2 * (k + 1) * nRows)));
      pData = o.keep(IrregularPatternData{o.array(aColumns), nColumns, nRows});
      break;
    }
    case GRAIN_LINE: {
      std::vector<double> p = points(c.get("GRAIN LINE"));
      int32_t n = (int32_t)p.size() / 2;
      pData = o.keep(GrainLineData{o.array(p), n,
                                   (int32_t)atoi(c.get("PRIORITY GRAIN OR LEFT RIGHT").c_str())});
      break;
    }
    case POLYGON_HOLE: {
      std::vector<double *> aHoles;
      std::vector<int32_t> aCounts;
      // One HOLE line per hole; the vertex counts and the contours are collected side by side so
      // that index i means the same hole in both arrays.
      for (const std::string &z : c.all("HOLE")) {
        std::vector<double> p = points(z);
        aCounts.push_back((int32_t)p.size() / 2);
        aHoles.push_back(o.array(p));
      }
      int32_t n = (int32_t)aHoles.size();
      pData = o.keep(PolygonHoleData{atoi(c.get("NAME").c_str()), o.array(aHoles), o.array(aCounts), n});
      break;
    }
    case SPLICE_MARKS:
      pData = o.keep(SpliceMarksData{strtod(c.get("MAX SPLICE LENGTH").c_str(), nullptr),
                                     strtod(c.get("MAX SPLICE DISTANCE").c_str(), nullptr)});
      break;
    case POLYGON_DISTANCE: {
      std::vector<double> g = pair(c.get("GLOBAL DISTANCE"));
      std::vector<std::string> aPairs = c.all("DISTANCE");
      // Without pair lines this is the plain constraint with its global distance only. With them
      // the type is switched and a full table is built.
      if (aPairs.empty()) {
        pData = o.keep(PolygonDistanceData{{g[0], g[1]}});
        break;
      }
      /* the pair distances of type 2001: "(i,j)(a,b)" */
      int32_t n = (int32_t)o.aPolygons.size();
      // A table of n by n polygon pairs with two numbers each; pairs that no line names stay at 0.
      // It needs the final number of polygons, which is why read_order rebuilds the constraints
      // only after its last line.
      std::vector<double> aAll(2 * (size_t)n * (size_t)n, 0.0);
      for (const std::string &z : aPairs) {
        // "(1,2)(5,6)" is cut after the first closing bracket into "(1,2)" and "(5,6)".
        size_t cut = z.find(")(");
        std::vector<double> ij = pair(z.substr(0, cut + 1)), ab = pair(z.substr(cut + 1));
        // Row i, column j, two doubles per cell: for the pair (1,2) among 3 polygons this is 2 *
        // (1 * 3 + 2) = 10, so the distances go to 10 and 11.
        size_t at = 2 * ((size_t)ij[0] * (size_t)n + (size_t)ij[1]);
        aAll[at] = ab[0];
        aAll[at + 1] = ab[1];
      }
      // Set here because the record pushed at the end must carry the type that matches the larger
      // data.
      type = POLYGON_DISTANCE_2001;
      pData = o.keep(PolygonPairDistanceData{{g[0], g[1]}, o.array(aAll)});
      break;
    }
    case FIXED_STRIPE_FLIP_ROT_DEP: {
      std::vector<double> lo = doubles(c.get("YMIN")), hi = doubles(c.get("YMAX")),
                          an = doubles(c.get("ANGLE"));
      std::vector<int32_t> fl = ints(c.get("FLIP"));
      // YMIN sets the count; YMAX, FLIP and ANGLE are expected to have as many values.
      int32_t n = (int32_t)lo.size();
      pData = o.keep(FixedStripeData{atoi(c.get("NAME").c_str()), o.array(lo), o.array(hi),
                                     o.array(fl), o.array(an), n});
      break;
    }
    case ROTATION_TOLERANCE: {
      std::vector<double> a = doubles(c.get("ROTATION TOLERANCE STEP"));
      int32_t n = (int32_t)a.size();
      pData = o.keep(RotationToleranceData{o.array(a), n});
      break;
    }
    case POLYGON_PROXIMITY: {
      std::vector<int32_t> a = polygons(c.get("NAMES"));
      int32_t n = (int32_t)a.size();
      std::vector<double> b = pair(c.get("BORDER DISTANCE")), m = pair(c.get("MID DISTANCE"));
      pData = o.keep(PolygonProximityData{o.array(a), n, {b[0], b[1]}, {m[0], m[1]},
                                          strtod(c.get("STRENGTH").c_str(), nullptr)});
      break;
    }
    case RANDOM_SEED:
      // The record is the bare int32_t itself, with no structure around it.
      pData = o.keep((int32_t)atoi(c.get("RANDOM SEED").c_str()));
      break;
    case CONTPACK:
      pData = o.keep(ContpackData{(int32_t)atoi(c.get("MAX ROTATION NUM").c_str()),
                                  strtod(c.get("CONTAINER LENGTH").c_str(), nullptr)});
      break;
    case FIXED_RELATIVE_POSITION: {
      std::vector<int32_t> a = polygons(c.get("NAMES"));
      int32_t n = (int32_t)a.size();
      auto d = [&](const char *z) { return o.array(doubles(c.get(z))); };
      pData = o.keep(FixedRelativePositionData{o.array(a), o.array(points(c.get("POS"))),
                                               o.array(ints(c.get("FLIP"))), d("ANGLE"), d("NX"),
                                               d("PX"), d("NY"), d("PY"), n});
      break;
    }
    case STENCIL_QUALITY_ZONES:
    case SURFACE_QUALITY_ZONES: {
      // Both zone types share one record layout and differ only in the name of the index key.
      const char *zIndex = type == STENCIL_QUALITY_ZONES ? "STENCIL INDEX" : "SURFACE INDEX";
      std::vector<std::string> aZones = c.all("QZONE"), aLevels = c.all("QUALITY LEVEL"),
                               aIndices = c.all(zIndex);
      std::vector<QualityZone> aRecords;
      // The nth contour, level and index belong to the same zone, so the three lists are read in
      // step.
      for (size_t z = 0; z < aZones.size(); z++) {
        std::vector<double> pts = points(aZones[z]);
        int32_t n = (int32_t)pts.size() / 2;
        aRecords.push_back(QualityZone{o.array(pts), n, atoi(aLevels[z].c_str()),
                                       atoi(aIndices[z].c_str())});
      }
      int32_t n = (int32_t)aRecords.size();
      pData = o.keep(QualityZonesData{o.array(aRecords), n});
      break;
    }
    case ROTATION_ANGLE: {
      std::vector<int32_t> aCounts;
      std::vector<double *> aIntervals;
      for (const auto &l : c.lines) {
        // The key goes on after the opening bracket, so only its beginning is compared; get() and
        // all() need the whole key and cannot find these lines.
        if (l.first.rfind("LG,RG,STEP [", 0) != 0) continue;
        std::vector<double> v;
        // An empty value is a polygon entry without intervals. It still adds a count of 0, so that
        // the entries after it keep their index.
        if (!trim(l.second).empty()) {
          for (const std::string &z : split(l.second, ';')) {
            // Each item is a bracketed range and a step: for "[0,90],5" cut is 5, the range text
            // is "0,90" and the step starts at 7, which appends 0, 90, 5.
            size_t cut = z.find("],");
            std::vector<double> lr = doubles(z.substr(1, cut - 1));
            v.insert(v.end(), lr.begin(), lr.end());
            v.push_back(strtod(z.c_str() + cut + 2, nullptr));
          }
        }
        // Three numbers per interval, so 6 values count as 2 intervals.
        aCounts.push_back((int32_t)v.size() / 3);
        aIntervals.push_back(o.array(v));
      }
      int32_t n = (int32_t)aCounts.size();
      pData = o.keep(RotationAngleData{n, o.array(aCounts), o.array(aIntervals)});
      break;
    }
    case CUT_PLANNING: {
      /* Names as printed (an index printed for a missing name reads back as that text). */
      auto name_of = [&](const std::string &z) {
        // The name is the first field of the line. The string is kept in aKept as the record holds
        // only a char pointer to it; the cast is there because the field is not const.
        std::string zName = split(z, ',')[0];
        auto p = std::make_shared<std::string>(zName);
        o.aKept.push_back(p);
        return const_cast<char *>(p->c_str());
      };
      // The numbers of a line after its first skip fields; skip is 1 where a name comes first.
      auto rest_ints = [&](const std::string &z, size_t skip) {
        std::vector<std::string> a = split(z, ',');
        std::vector<int32_t> v;
        for (size_t i = skip; i < a.size(); i++) v.push_back((int32_t)strtol(a[i].c_str(), nullptr, 10));
        return v;
      };
      auto rest_doubles = [&](const std::string &z, size_t skip) {
        std::vector<std::string> a = split(z, ',');
        std::vector<double> v;
        for (size_t i = skip; i < a.size(); i++) v.push_back(strtod(a[i].c_str(), nullptr));
        return v;
      };
      // Zeroed first, so optional arrays whose lines are missing stay null and are not taken for
      // empty ones.
      CutPlanningData d = {};
      std::vector<std::string> aDemand = c.all("DEMAND"), aGroups = c.all("GROUP");
      // The DEMAND lines define how many groups there are and their names; the rows of the demand
      // table are read from the same lines further down.
      d.group_count = (int32_t)aDemand.size();
      std::vector<char *> aGroupNames;
      for (const std::string &z : aDemand) aGroupNames.push_back(name_of(z));
      d.group_names = o.array(aGroupNames);
      if (!aGroups.empty()) {
        std::vector<int32_t> aMemberCounts;
        std::vector<int32_t *> aMembers;
        for (const std::string &z : aGroups) {
          // After the name come the member count and then the members: "A,2,0,3" gives the count 2
          // and the members 0 and 3.
          std::vector<int32_t> v = rest_ints(z, 1);
          aMemberCounts.push_back(v[0]);
          aMembers.push_back(o.array(std::vector<int32_t>(v.begin() + 1, v.end())));
        }
        d.member_counts = o.array(aMemberCounts);
        d.members = o.array(aMembers);
      }
      std::vector<std::string> aMaterials = c.all("MATERIAL");
      d.material_count = (int32_t)aMaterials.size();
      std::vector<char *> aMaterialNames;
      std::vector<int32_t> aEntryCounts;
      std::vector<double *> aEntries;
      for (const std::string &z : aMaterials) {
        aMaterialNames.push_back(name_of(z));
        // Same shape as the groups: the first number behind the name is the entry count and the
        // rest are the entries, all read as doubles.
        std::vector<double> v = rest_doubles(z, 1);
        aEntryCounts.push_back((int32_t)v[0]);
        aEntries.push_back(o.array(std::vector<double>(v.begin() + 1, v.end())));
      }
      d.material_names = o.array(aMaterialNames);
      d.entry_counts = o.array(aEntryCounts);
      d.entries = o.array(aEntries);
      int32_t **aaDemand[3];
      const char *const azKeys[3] = {"DEMAND", "DEMAND DEVIATION UNDER", "DEMAND DEVIATION OVER"};
      // Builds three tables of rows, one row per line with the leading name dropped. azKeys and
      // the three assignments after the loop must keep the same order.
      for (int k = 0; k < 3; k++) {
        std::vector<int32_t *> aRows;
        for (const std::string &z : c.all(azKeys[k])) aRows.push_back(o.array(rest_ints(z, 1)));
        aaDemand[k] = o.array(aRows);
      }
      d.demand = aaDemand[0];
      d.demand_deviation_under = aaDemand[1];
      d.demand_deviation_over = aaDemand[2];
      std::vector<double> cf = doubles(c.get("COSTS FIXED"));
      d.costs_fixed[0] = cf[0];
      d.costs_fixed[1] = cf[1];
      std::vector<double> aCosts;
      // The rows are joined into one flat array in line order: "A,1,2" followed by "B,3,4" gives
      // 1, 2, 3, 4.
      for (const std::string &z : c.all("COSTS PER GROUP")) {
        std::vector<double> v = rest_doubles(z, 1);
        aCosts.insert(aCosts.end(), v.begin(), v.end());
      }
      if (!aCosts.empty()) d.costs_per_group = o.array(aCosts);
      std::vector<double> mm = doubles(c.get("MARKER MAX"));
      d.marker_max = (int32_t)mm[0];
      d.marker_max_value = mm[1];
      d.plies_max_num = atoi(c.get("PLIES MAX NUM").c_str());
      // Tested with all() because get() returns "" for a missing line too, and the pointer must
      // stay null in that case.
      if (!c.all("GROUP AREA").empty()) d.group_areas = o.array(doubles(c.get("GROUP AREA")));
      if (!c.all("MARKER EFFICIENCY").empty())
        d.marker_efficiencies = o.array(doubles(c.get("MARKER EFFICIENCY")));
      pData = o.keep(d);
      break;
    }
    default:
      return false;
  }
  o.aConstraints.push_back(NestConstraint{type, pData});
  return true;
}

// The POLYGONn blocks of the dump's DXF: per block the vertices of its polyline (the block's
// own base point is not one).
inline std::vector<std::vector<double>> read_dxf(const std::string &zDxf) {
  // A DXF file is a sequence of line pairs, a group code and then its value, so the loop steps by
  // two and an unpaired last line is left out.
  std::vector<std::string> a = split(zDxf, '\n');
  std::vector<std::vector<double>> aBlocks;
  std::string zEntity;
  for (size_t i = 0; i + 1 < a.size(); i += 2) {
    std::string code = trim(a[i]), value = a[i + 1];
    // Code 0 starts a new entity, and the codes after it belong to that entity. Remembering it is
    // what separates a vertex's 10 and 20 from the same codes elsewhere.
    if (code == "0") zEntity = value;
    else if (code == "2" && zEntity == "BLOCK" && value.rfind("POLYGON", 0) == 0) aBlocks.emplace_back();
    else if ((code == "10" || code == "20") && zEntity == "VERTEX" && !aBlocks.empty())
      aBlocks.back().push_back(strtod(value.c_str(), nullptr));
  }
  return aBlocks;
}

// Parses the pair; false (with the reason) when the order file is not one the dump wrote.
inline bool read_order(const std::string &zNst, const std::string &zDxf, ParsedOrder &o,
                       std::string &zWhy) {
  // Fills o while reading, so after a false return it may hold part of an order. It expects a
  // fresh o: the number of polygons already in it selects the next DXF block.
  std::vector<std::string> aLines = split(zNst, '\n');
  if (aLines.empty() || aLines[0] != "# NESTING ORDER FORMAT 1.0 (don't change this line)") {
    zWhy = "not an order file";
    return false;
  }
  std::vector<std::vector<double>> aBlocks = read_dxf(zDxf);
  bool bStencils = false, bConstraints = false;
  // Constraints are only collected during the loop and rebuilt at its end, because some of them
  // need the polygon count or the y repeat.
  std::vector<ReadConstraint> aRead;
  static const char *const azCaller[11] = {
      "POLYGON_PLACED", "X_TRANSLATION", "Y_TRANSLATION", "ROTATION", "FLIP", "MARKER_LENGTH1",
      "MARKER_LENGTH2", "MARKER_YIELD", "MANUAL_INTERRUPT", "INTERMEDIATE_SOLUTION",
      "ERROR_MESSAGE"};
  for (size_t li = 1; li < aLines.size(); li++) {
    const std::string &z = aLines[li];
    // The section markers are tested before anything else, since the constraint and debugging
    // headings start with '#' and would otherwise be dropped as comments.
    if (z == "STENCIL SET BEGIN") { bStencils = true; continue; }
    if (z == "STENCIL SET END") { bStencils = false; continue; }
    if (z.find(" CONSTRAINTS ") != std::string::npos && z[0] == '#') { bConstraints = true; continue; }
    if (z.find(" DEBUGGING ") != std::string::npos && z[0] == '#') { bConstraints = false; continue; }
    if (bStencils) {
      // The table has fixed columns with the flip at 58. Shorter lines, the heading and the rule
      // beneath it hold no stencil.
      if (z.size() < 58 || z.rfind("POS", 0) == 0 || z.rfind("---", 0) == 0) continue;
      static const char *const azFlips[6] = {"N", "X", "Y", "XY", "-X", "-Y"};
      // Runs parallel to azFlips: "XY" is at index 3 and gives 3, "-Y" at index 5 gives -2.
      static const int32_t aFlipValues[6] = {0, 1, 2, 3, -1, -2};
      size_t at = 58;
      int32_t flip = 99;
      // A flip printed as "ERROR" is accepted and keeps the value 99, outside the list; any other
      // unlisted text ends the reading with a reason.
      if (z.compare(at, 5, "ERROR") == 0) {
        at += 5;
      } else {
        std::string f = trim(z.substr(at, 6));
        int32_t k = index_of(azFlips, 6, f, -1);
        if (k < 0) { zWhy = "flip " + f; return false; }
        flip = aFlipValues[k];
        at += 6;
      }
      // From here on the fields are separated by white space, so their exact columns no longer
      // matter.
      std::istringstream rest(z.substr(at));
      std::string zAngle, zTol, zGroup;
      rest >> zAngle >> zTol >> zGroup;
      o.aFlips.push_back(flip);
      o.aSteps.push_back(strtod(zAngle.c_str(), nullptr));
      o.aTols.push_back(strtod(zTol.c_str(), nullptr));
      o.aGroups.push_back((int32_t)atoi(zGroup.c_str()));
      // Stencil lines and DXF blocks are matched by position, the first line with the first block,
      // not by name.
      size_t i = o.aPolygons.size();
      if (i >= aBlocks.size()) { zWhy = "a stencil without its DXF block"; return false; }
      o.aPolygons.push_back(aBlocks[i]);
      continue;
    }
    if (bConstraints) {
      // These three lines begin with '#' but carry data, so they must be caught before the general
      // skipping of comments below.
      if (z == "# UNKNOWN_CONSTRAINT") {
        aRead.emplace_back();
        aRead.back().bUnknown = true;
        continue;
      }
      if (z.rfind("# TYPE : ", 0) == 0 && !aRead.empty()) {
        // The number starts behind the 9 characters of "# TYPE : ".
        aRead.back().unknown_type = atoi(z.c_str() + 9);
        continue;
      }
      if (z == "# ERROR" && !aRead.empty() && !aRead.back().bUnknown) {
        aRead.back().bNoData = true;
        continue;
      }
    }
    if (z.rfind("# (DEBUG-INFO) ", 0) == 0) {
      size_t cut = z.find(" : ");
      // The prefix is 15 characters long, and what lies between it and the separator is the key.
      std::string key = trim(z.substr(15, cut - 15)), value = z.substr(cut + 3);
      if (key == "P001") {
        o.bIteration = true;
        o.iteration = atol(value.c_str());
      }
      for (int k = 0; k < 11; k++)
        if (key == azCaller[k]) o.abSet[k] = value == "set";
      continue;
    }
    // Cuts at the first " : ", so a value may contain that text itself. Lines without it, empty
    // lines and comments are passed over.
    size_t cut = z.find(" : ");
    if (z.empty() || z[0] == '#' || cut == std::string::npos) continue;
    std::string key = trim(z.substr(0, cut)), value = z.substr(cut + 3);
    // Constraint keys are stored unread under the last CONSTRAINT line. Leaving here also keeps
    // them from being mistaken for the order's own keys below.
    if (bConstraints) {
      if (key == "CONSTRAINT") {
        aRead.emplace_back();
        aRead.back().name = value;
      } else if (!aRead.empty()) {
        aRead.back().lines.push_back({key, value});
      }
      continue;
    }
    auto d = [&]() { return strtod(value.c_str(), nullptr); };
    if (key == "SURFACE WIDTH") o.surface_width = d();
    else if (key == "SURFACE PATTERN") {
      static const char *const az[3] = {"U", "S", "K"};
      o.surface_pattern = index_of(az, 3, value, 9);
    } else if (key == "X-RAPPORT") o.x_rapport = d();
    else if (key == "Y-RAPPORT") o.y_rapport = d();
    else if (key == "X-RAPPORT OFFSET") o.x_offset = d();
    else if (key == "Y-RAPPORT OFFSET") o.y_offset = d();
    else if (key == "LAYER TYPE") {
      static const char *const az[4] = {"O", "F", "D", "T"};
      o.layer_type = index_of(az, 4, value, 9);
    } else if (key == "LENGTH OPTION") o.length_option = atoi(value.c_str());
    else if (key == "SURFACE HOLE") o.aHoles.push_back(points(value));
    else if (key == "PRODUCT TYPE") {
      o.product_type = -999;  // a code without a name prints "ERROR" again
      // Only the way from code to name is available, so the codes are tried in turn; the first one
      // whose name matches is taken, and product_type_name may return null for a code.
      for (int32_t code = -1; code < 1000; code++) {
        const char *zName = product_type_name(code);
        if (zName && value == zName) {
          o.product_type = code;
          break;
        }
      }
    } else if (key == "NUMBER OF PRODUCT PIECES") o.product_pieces = atoi(value.c_str());
    else if (key == "MARKER COMBI TYPE") {
      static const char *const az[3] = {"C", "G", "M"};
      o.combi = index_of(az, 3, value, 9);
    } else if (key == "ALLOWED TIME") o.allowed_time = d();
    else if (key == "TERMINATION YIELD") o.termination_yield = d();
    else if (key == "DUMP") o.dump = atoi(value.substr(value.find('#') + 1).c_str());
  }
  /* Groups: " 1 " for every polygon reads as no groups. */
  o.bGroups = false;
  // One group other than 1 is enough to pass the array; if all are 1, dump_again passes null.
  for (int32_t g : o.aGroups) o.bGroups |= g != 1;
  // A constraint that cannot be rebuilt does not fail the order: the result is still true, so
  // callers have to look at unread to know that the order is complete.
  for (const ReadConstraint &c : aRead)
    if (!rebuild(o, c)) o.unread.push_back(c.name);
  return true;
}

}  // namespace orderreader

#endif
