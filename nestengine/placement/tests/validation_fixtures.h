// Requests for the validation tests, built field by field, and the findings that a request's
// ERROR_MESSAGE callback saw as (code, level, arguments). Shared by the placement tests and the
// test of the shared library, so both builds are held to the same findings.
#ifndef VESTAMO_NESTENGINE_PLACEMENT_TESTS_VALIDATION_FIXTURES_H
#define VESTAMO_NESTENGINE_PLACEMENT_TESTS_VALIDATION_FIXTURES_H

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "nestengine/placement/nesting_api.h"

namespace valfix {

// One finding: its code, level and arguments, each printed ("%d", "%g", or the string) and
// joined by single blanks.
struct Finding {
  int32_t code;
  int32_t level;
  std::string args;
  bool operator==(const Finding &o) const {
    return code == o.code && level == o.level && args == o.args;
  }
};

inline std::ostream &operator<<(std::ostream &os, const Finding &f) {
  return os << "{" << f.code << ", " << f.level << ", \"" << f.args << "\"}";
}

// The argument types of a code, in order, from its catalogue text: 'd' an int32, 'f' a double,
// 's' a string ("%%" is no argument).
inline std::string argument_types(const char *zFormat) {
  std::string types;
  for (const char *z = zFormat; *z; z++) {
    if (*z != '%') continue;
    z++;
    if (*z == '%') continue;
    while (*z && !strchr("dfsli", *z)) z++;
    while (*z == 'l') z++;
    if (*z == 'd' || *z == 'i') types += 'd';
    else if (*z == 'f') types += 'f';
    else if (*z == 's') types += 's';
    if (!*z) break;
  }
  return types;
}

// The argument types of a catalogue code; code 1 carries the engine's own text.
inline std::string catalogue_types(int32_t code) {
  struct Row {
    int32_t code;
    const char *zFormat;
  };
  static const Row aRows[] = {
#include "nestengine/foundation/error_catalogue_texts.inc"
  };
  if (code == 1) return "s";
  for (const Row &row : aRows)
    if (row.code == code) return argument_types(row.zFormat);
  return "";
}

// Prints the arguments of pDetails by the given types; a count that differs from the types is
// shown as "!count".
inline std::string format_arguments(const NestErrorDetails *pDetails, const std::string &types) {
  if ((size_t)pDetails->argument_count != types.size())
    return "!" + std::to_string(pDetails->argument_count);
  std::string out;
  for (size_t i = 0; i < types.size(); i++) {
    char zArg[64];
    const void *p = pDetails->arguments[i];
    if (i) out += ' ';
    if (types[i] == 's') {
      out += (const char *)p;
      continue;
    }
    if (types[i] == 'd') snprintf(zArg, sizeof zArg, "%d", *(const int32_t *)p);
    else snprintf(zArg, sizeof zArg, "%g", *(const double *)p);
    out += zArg;
  }
  return out;
}

// The finding that a callback is handed.
inline Finding finding_of(const NestErrorDetails *pDetails) {
  return {pDetails->code, pDetails->level,
          format_arguments(pDetails, catalogue_types(pDetails->code))};
}

inline std::vector<double> square(double x, double y, double s) {
  return {x, y, x, y + s, x + s, y + s, x + s, y};  // clockwise in the engine's sense
}
inline std::vector<double> rect(double x, double y, double w, double h) {
  return {x, y, x, y + h, x + w, y + h, x + w, y};
}

// A request with every argument a field; constraint records are kept alive by the request.
struct Request {
  std::vector<std::vector<double>> aShapes;
  std::vector<double> aRotation, aTolerance;
  std::vector<int32_t> aFlips;
  std::vector<int32_t> aGroups;  // empty: no placement groups
  double surface_width = 150.0;
  int32_t surface_pattern = 0;
  double x_rapport = 0.0, y_rapport = 0.0, x_offset = 0.0, y_offset = 0.0;
  int32_t layer_type = 0, length_option = 0;
  std::vector<std::vector<double>> aHoles;
  int32_t product_type = 0, product_pieces = 1, combi = 2;
  double allowed_time = 100000.0, termination_yield = 0.0;
  std::vector<NestConstraint> aConstraints;
  std::deque<std::shared_ptr<void>> aKept;
  std::vector<std::pair<const void *, size_t>> aRegions;  // every block handed to the engine

  // Output arrays and the views the call takes.
  std::vector<const double *> aPolys, aHolePtrs;
  std::vector<int32_t> aCounts, aHoleCounts, aPlaced, aFlipOut;
  std::vector<double> aX, aY, aRot;
  double length1 = -5.0, length2 = -5.0, yield = -5.0;

  Request() = default;
  explicit Request(int32_t n, double rotation = 360.0) {
    for (int32_t i = 0; i < n; i++) add(square(3.0 * i, 0.0, 1.0), rotation);
  }
  Request(const Request &) = delete;
  Request &operator=(const Request &) = delete;

  int32_t add(std::vector<double> shape, double rotation = 360.0, int32_t flip = 0,
              double tolerance = 0.0) {
    aShapes.push_back(std::move(shape));
    aRotation.push_back(rotation);
    aFlips.push_back(flip);
    aTolerance.push_back(tolerance);
    return (int32_t)aShapes.size() - 1;
  }
  template <class T>
  T *keep(const T &value) {
    auto p = std::make_shared<T>(value);
    aKept.push_back(p);
    aRegions.push_back({p.get(), sizeof(T)});
    return p.get();
  }
  template <class T>
  T *array(std::vector<T> values) {
    auto p = std::make_shared<std::vector<T>>(std::move(values));
    aKept.push_back(p);
    aRegions.push_back({p->data(), p->size() * sizeof(T)});
    return p->data();
  }
  template <class T>
  void constrain(int32_t type, const T &record) {
    aConstraints.push_back(NestConstraint{type, keep(record)});
  }
  // The bytes of every input block: the shapes, the per-polygon arrays, the holes, the
  // constraint array and every record and array kept for it.
  std::vector<std::string> snapshot() {
    prepare();
    std::vector<std::string> out;
    auto take = [&out](const void *p, size_t n) {
      out.push_back(n ? std::string((const char *)p, n) : std::string());
    };
    for (auto &sh : aShapes) take(sh.data(), sh.size() * sizeof(double));
    for (auto &h : aHoles) take(h.data(), h.size() * sizeof(double));
    take(aRotation.data(), aRotation.size() * sizeof(double));
    take(aTolerance.data(), aTolerance.size() * sizeof(double));
    take(aFlips.data(), aFlips.size() * sizeof(int32_t));
    take(aGroups.data(), aGroups.size() * sizeof(int32_t));
    take(aConstraints.data(), aConstraints.size() * sizeof(NestConstraint));
    for (auto &r : aRegions) take(r.first, r.second);
    return out;
  }
  void prepare() {
    aPolys.clear();
    aCounts.clear();
    for (auto &s : aShapes) {
      aPolys.push_back(s.data());
      aCounts.push_back((int32_t)(s.size() / 2));
    }
    aHolePtrs.clear();
    aHoleCounts.clear();
    for (auto &h : aHoles) {
      aHolePtrs.push_back(h.data());
      aHoleCounts.push_back((int32_t)(h.size() / 2));
    }
    size_t n = aShapes.size();
    aPlaced.assign(n, -1);
    aFlipOut.assign(n, -1);
    aX.assign(n, -1.0);
    aY.assign(n, -1.0);
    aRot.assign(n, -1.0);
  }
  // The request through an export of the given type (the static one or one from dlsym).
  template <class Api>
  int32_t run(Api api, NestErrorMessageCallback callback) {
    prepare();
    return api(aPolys.data(), aCounts.data(), aRotation.data(), aFlips.data(), aTolerance.data(),
               aGroups.empty() ? nullptr : aGroups.data(), (int32_t)aShapes.size(),
               surface_width, surface_pattern, x_rapport, y_rapport, x_offset, y_offset,
               layer_type, length_option, aHoles.empty() ? nullptr : aHolePtrs.data(),
               aHoles.empty() ? nullptr : aHoleCounts.data(), (int32_t)aHoles.size(),
               product_type, product_pieces, combi, allowed_time, termination_yield, nullptr,
               nullptr, callback, aConstraints.empty() ? nullptr : aConstraints.data(),
               (int32_t)aConstraints.size(), aPlaced.data(), aX.data(), aY.data(), aRot.data(),
               aFlipOut.data(), &length1, &length2, &yield, 0);
  }
};

// A host overlap callback for the OVERLAP_CALLBACK constraint.
inline int32_t never_overlap(int32_t, double, double, double, int32_t, double, double, double) {
  return 0;
}

// A request of four polygons with one constraint of every type the engine reads, and one it
// does not, and the findings it gives.
inline void build_every_constraint_request(Request &r) {
  r.add(square(0, 0, 2));                 // 0
  r.add(square(5, 0, 2));                 // 1
  r.add(rect(10, 0, 2, 3), 90.0);         // 2: rotatable
  r.add(rect(15, 0, 2, 3), 90.0, 1);      // 3: rotatable, flips about the horizontal
  r.surface_pattern = 2;
  r.x_rapport = 2.0;
  r.y_rapport = 3.0;
  r.constrain(SIMULT_ROTATION, SimultRotationData{r.array<int32_t>({2, 3}), 2});
  r.constrain(VARIANT, VariantData{0, r.array<int32_t>({1}), 1});
  r.constrain(LEFT_RIGHT, LeftRightData{0, 1, 1});
  r.constrain(OVLP_STENCILS, OvlpStencilsData{r.array<int32_t>({0, 1}), 2});
  r.constrain(PATTERN, PatternData{PATTERN_O, 0, 1, {1, 1}, {6, 1}, 90.0});
  r.constrain(FOLD, FoldData{0, 1, 75.0, 2});
  r.constrain(FIXED_POSITION, FixedPositionData{2, 10, 20, 1, 1, 1, 1});  // 116: a step
  r.constrain(STNCL_BASE_CONTOUR,
              StnclBaseContourData{1, r.array<double>(square(5, 0, 2)), 4});
  r.constrain(COMMON_STRIP, CommonStripData{r.array<int32_t>({0, 1}),
                                            r.array<double>({1, 1, 6, 1}), 2, 0.0, 0.0, 1, 0, 0});
  r.constrain(IRREGULAR_SURFACE,
              IrregularSurfaceData{r.array<double>({1e20, 0, 50, 0, 50, 150, 1e20, 150}), 4});
  r.constrain(PATTERN_POSITION, PatternPositionData{1, {6, 1}, {0.5, 1e20}});
  std::vector<std::vector<double>> aGrid = {{0, 0, 0, 3}, {2, 0, 2, 3}};
  double **aColumns = r.array<double *>({r.array<double>(aGrid[0]), r.array<double>(aGrid[1])});
  r.constrain(IRREGULAR_PATTERN, IrregularPatternData{aColumns, 2, 2});
  r.constrain(GRAIN_LINE, GrainLineData{r.array<double>({5, 0, 100, 10}), 2, 1});
  r.constrain(SPLICE_MARKS, SpliceMarksData{50.0, 1.0});
  r.constrain(FIXED_STRIPE_FLIP_ROT_DEP,
              FixedStripeData{3, r.array<double>({0}), r.array<double>({10}),
                              r.array<int32_t>({2}), r.array<double>({90}), 1});
  r.constrain(DIRECTION_BIAS, DirectionBiasData{1, 40.0});
  r.constrain(DB_ALGORITHM, int32_t(0));
  r.constrain(POLYGON_PROXIMITY, PolygonProximityData{r.array<int32_t>({0, 1}), 2, {1, 1},
                                                      {2, 2}, 0.5});
  r.constrain(REMNANT_SHEET, RemnantSheetData{r.array<double>({200, 0, 200, 150, 300, 150,
                                                               300, 0}), 4});
  r.constrain(REFERENCE_LENGTH, double(500.0));
  r.constrain(RANDOM_SEED, int32_t(-7));
  r.constrain(STENCIL_MARK, StencilListData{r.array<int32_t>({0}), 1});
  r.aConstraints.push_back(NestConstraint{RESERVED_4007, r.array<int32_t>({1, 2, 3, 4, 5})});
  r.constrain(OVERLAP_CALLBACK, OverlapCallbackData{never_overlap});
  r.constrain(POLYGON_HOLE, int32_t(0));
}

inline std::vector<Finding> every_constraint_findings() {
  return {
      {116, 9, "6 2 90"},
      {126, 5, "12 5"},
      {143, 5, "13 1 2"},
      {1, 9,
       "Constraint 14 (fixed stripe flip rot dependency): For polygon 3 you have set flip[0]=2 "
       "which is not compatible with the flip value 1 of this polygon. This is not allowed. "
       "Ignoring constraint."},
      {129, 1, "24 14"},
  };
}

}  // namespace valfix

#endif
