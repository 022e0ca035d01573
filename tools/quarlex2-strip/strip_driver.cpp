// strip_driver.cpp: the strip-packing driver (see strip_driver.h).
#include "tools/quarlex2-strip/strip_driver.h"

#include <math.h>
#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <polyclipping/clipper.hpp>
#include <sstream>

#include "nestengine/foundation/nesting_constraints.h"

namespace strip {

namespace {

// Shoelace sum over the x, y pairs. The modulo joins the last vertex back to the first, so the
// outline must come without a repeated closing vertex, and the absolute value makes the winding
// direction irrelevant. For the square (0,0), (2,0), (2,2), (0,2) the terms are 0, 4, 4 and 0,
// which gives 4.
double abs_area(const std::vector<double> &p) {
  double a = 0.0;
  size_t n = p.size() / 2;
  for (size_t i = 0; i < n; i++) {
    size_t j = (i + 1) % n;
    a += p[2 * i] * p[2 * j + 1] - p[2 * j] * p[2 * i + 1];
  }
  return fabs(0.5 * a);
}

// Takes copies so that it can sort them: the order in the instance does not matter, and {180, 0}
// equals {0, 180}. Duplicates do count, because the sizes are compared first.
bool same_angles(std::vector<double> a, std::vector<double> b) {
  if (a.size() != b.size()) return false;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  for (size_t i = 0; i < a.size(); i++)
    if (fabs(a[i] - b[i]) > 1e-9) return false;
  return true;
}

// The engine's rotation argument for a set of orientations; 0 when it has none.
double rotation_step(const std::vector<double> &allowed) {
  // Angles are compared as written, without reducing them modulo 360. A set such as {90}, {0, 360}
  // or the empty one falls through to 0, on which parse_instance refuses the item.
  if (same_angles(allowed, {0.0})) return 360.0;
  if (same_angles(allowed, {0.0, 180.0})) return 180.0;
  if (same_angles(allowed, {0.0, 90.0, 180.0, 270.0})) return 90.0;
  return 0.0;
}

std::string number(double v) {
  char z[64];
  snprintf(z, sizeof z, "%.10g", v);
  return z;
}

}  // namespace

// Fills *pOut as it reads, so after a message it can still hold the width and the copies of the
// items before the bad one.
std::string parse_instance(const std::string &text, const std::string &name, Instance *pOut) {
  *pOut = Instance();
  pOut->name = name;
  // The last argument turns exceptions off: bad text comes back as a discarded value, tested on
  // the next line. A number too large for a double, such as 1e999, ends here too.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return "not valid JSON";
  if (!doc.is_object()) return "not a JSON object";
  if (!doc.contains("strip_height") || !doc["strip_height"].is_number())
    return "no strip_height";
  double width = doc["strip_height"].get<double>();
  if (!isfinite(width) || width <= 0.0) return "the strip height is not a positive number";
  pOut->width = width;
  if (!doc.contains("items") || !doc["items"].is_array() || doc["items"].empty())
    return "no items";
  int32_t index = 0;
  for (const auto &item : doc["items"]) {
    std::string what = "item " + std::to_string(index);
    if (!item.is_object()) return what + " is not an object";
    int64_t demand = 1;
    if (item.contains("demand")) {
      // A demand written as 2.0 is a floating-point value to the parser and is refused here.
      if (!item["demand"].is_number_integer()) return what + ": demand is not a whole number";
      demand = item["demand"].get<int64_t>();
      if (demand < 1 || demand > 100000) return what + ": demand out of range";
    }
    // An item without the key may only stand at 0 degrees. A list that is present replaces this
    // default entirely, so an empty list is refused below and does not mean 0.
    std::vector<double> allowed = {0.0};
    if (item.contains("allowed_orientations")) {
      if (!item["allowed_orientations"].is_array()) return what + ": orientations not a list";
      allowed.clear();
      for (const auto &a : item["allowed_orientations"]) {
        if (!a.is_number() || !isfinite(a.get<double>()))
          return what + ": an orientation is not a finite number";
        allowed.push_back(a.get<double>());
      }
    }
    double step = rotation_step(allowed);
    if (step == 0.0) return what + ": unknown orientations";
    if (!item.contains("shape") || !item["shape"].is_object() ||
        !item["shape"].contains("data") || !item["shape"]["data"].is_array())
      return what + ": no shape data";
    std::vector<double> pts;
    for (const auto &pt : item["shape"]["data"]) {
      if (!pt.is_array() || pt.size() != 2 || !pt[0].is_number() || !pt[1].is_number())
        return what + ": a vertex is not a pair of numbers";
      double x = pt[0].get<double>(), y = pt[1].get<double>();
      if (!isfinite(x) || !isfinite(y)) return what + ": a vertex is not finite";
      pts.push_back(x);
      pts.push_back(y);
    }
    // Needs at least two vertices, so that the first and the last are different entries. The
    // comparison is exact: a closing vertex that is merely near the first one stays in the
    // outline.
    if (pts.size() >= 4 && pts[0] == pts[pts.size() - 2] && pts[1] == pts[pts.size() - 1])
      pts.resize(pts.size() - 2);
    // Counted after the closing vertex is gone, so [[0,0],[1,0],[0,0]] fails with two vertices
    // left.
    if (pts.size() < 6) return what + " has fewer than 3 vertices";
    Copy c;
    c.item = index;
    c.pts = pts;
    c.allowed = allowed;
    c.step = step;
    c.area = abs_area(pts);
    // Written as a negation so that a NaN area, which huge coordinates can produce, is refused
    // together with the zero area of collinear points.
    if (!(c.area > 0.0)) return what + " has no area";
    // Each demanded copy gets its own entry. Its position in copies is the index used in the
    // engine's arrays, in Layout and in the fault messages, while c.item still leads back to the
    // item.
    for (int64_t k = 0; k < demand; k++) {
      pOut->copies.push_back(c);
      pOut->item_area += c.area;
    }
    index++;
  }
  return "";
}

std::string load_instance(const std::string &path, Instance *pOut) {
  std::ifstream in(path);
  if (!in) return "cannot be read";
  std::stringstream s;
  s << in.rdbuf();
  std::string name = path;
  size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  // "dir/fu.json" becomes "fu"; a file called just ".json" keeps its name, so the name does not
  // become empty.
  if (name.size() > 5 && name.substr(name.size() - 5) == ".json")
    name = name.substr(0, name.size() - 5);
  return parse_instance(s.str(), name, pOut);
}

// Width 15 has a log10 of about 1.18, so k is 1 and the scale 10, giving 150; width 2550 gives k =
// -1 and scale 0.1, giving 255. A width that is zero, negative or NaN gets 1.
double default_scale(double width) {
  if (!(width > 0.0)) return 1.0;
  int k = 2 - (int)floor(log10(width));
  double f = pow(10.0, k);
  // Guard the rounding of log10 at exact powers of ten.
  while (width * f >= 1000.0) f /= 10.0;
  while (width * f < 100.0) f *= 10.0;
  return f;
}

// The diagonal bounds a copy's extent at any rotation. Three 1000 x 9 rectangles on a strip 10
// high give 3 * 27000 / 10 + 2 * 1000.04, about 10100.
double surface_length(const Instance &in) {
  if (!(in.width > 0.0)) return 0.0;
  double longest = 0.0;
  for (const Copy &c : in.copies) {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (size_t k = 0; k + 1 < c.pts.size(); k += 2) {
      x0 = fmin(x0, c.pts[k]);
      x1 = fmax(x1, c.pts[k]);
      y0 = fmin(y0, c.pts[k + 1]);
      y1 = fmax(y1, c.pts[k + 1]);
    }
    longest = fmax(longest, hypot(x1 - x0, y1 - y0));
  }
  return 3.0 * in.item_area / in.width + 2.0 * longest;
}

// ---- Running the engine ------------------------------------------------------------------

namespace {

const double kEngineLength = 20000.0;  // the engine's surface length when none is given

// The engine's callbacks carry no user data: the state of the one running request.
struct Running {
  std::chrono::steady_clock::time_point start;
  double cpu_start = 0.0;  // processor seconds of the process at the start
  double seconds = 0.0;
  int32_t count = 0;
  int32_t solutions = 0;
  double first_seconds = -1.0;  // processor seconds to the first solution
  SolutionHook hook = nullptr;
  std::string refusal;     // the text of the first finding that stopped the request
};
// Written by run_instance before the engine call, read and updated by the callbacks during it, and
// cleared afterwards. A second run started meanwhile would overwrite the clock, counters and hook
// of the first.
Running g_running;

// Keeps the text of the first finding of level 9: the one that ends a refused request.
int32_t record_error(NestErrorDetails *pDetails) {
  // Once refusal holds a text, later findings are skipped. run_instance passes the text on only
  // when the engine returns non-zero, so a finding during a successful run does not reach the
  // result.
  if (!pDetails || pDetails->level < 9 || !g_running.refusal.empty()) return 0;
  char z[NEST_ERROR_TEXT_SIZE];
  textile_nesting_generate_error_message_from_error_details(pDetails, 0, z);
  g_running.refusal = z;
  return 0;
}

// Processor time is summed over all threads of the process, so it can run faster than the wall
// clock. If every reading fails, the differences stay 0 and only the wall limit of time_interrupt
// applies.
double process_seconds() {
  struct timespec t;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0.0;
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

// The engine's own limit counts processor time; on a loaded machine wall time runs ahead of
// it, and stopping by the wall clock would cut the end of the request (its compaction) short.
// The wall clock stops a request only at four times its seconds.
int32_t time_interrupt(void) {
  std::chrono::duration<double> d = std::chrono::steady_clock::now() - g_running.start;
  // With 60 seconds allowed, a run ends at 60 processor seconds or at 240 seconds of wall time,
  // whichever comes first.
  if (d.count() >= 4.0 * g_running.seconds) return 1;
  return process_seconds() - g_running.cpu_start >= g_running.seconds ? 1 : 0;
}

int32_t record_solution(const int32_t *pPlaced, const double *pX, const double *pY,
                        const double *pRotation, const int32_t *pFlip, double length1,
                        double length2, double yield) {
  // The post-increment makes this true for the first report only. The time is taken before the
  // hook runs, so the hook's own work is not in it.
  if (g_running.solutions++ == 0) g_running.first_seconds = process_seconds() - g_running.cpu_start;
  if (!g_running.hook) return 0;
  Layout l;
  int32_t n = g_running.count;
  // The hook gets vectors of its own with one entry per copy, in the order of Instance::copies, so
  // it may keep the layout after the call.
  l.placed.assign(pPlaced, pPlaced + n);
  l.flip.assign(pFlip, pFlip + n);
  l.x.assign(pX, pX + n);
  l.y.assign(pY, pY + n);
  l.rotation.assign(pRotation, pRotation + n);
  l.length1 = length1;
  l.length2 = length2;
  l.yield = yield;
  g_running.hook(l);
  return 0;
}

}  // namespace

// Turns the copies into parallel arrays with one entry per copy, sets up g_running for the
// callbacks, makes the single engine call, and then collects the counters before clearing the
// shared state.
RunResult run_instance(const Instance &in, const RunOptions &opt) {
  RunResult r;
  r.scale = opt.scale > 0.0 ? opt.scale : default_scale(in.width);
  int32_t n = (int32_t)in.copies.size();
  // Owns the scaled coordinates that polys points into. Each pointer is taken only after its
  // outline is complete, since a push_back could move the data, and nothing here may change until
  // the engine returns.
  std::vector<std::vector<double>> scaled(n);
  std::vector<const double *> polys(n);
  std::vector<int32_t> counts(n), flips(n, 0);
  std::vector<double> steps(n), tolerances(n, 0.0);
  for (int32_t i = 0; i < n; i++) {
    for (double v : in.copies[i].pts) scaled[i].push_back(v * r.scale);
    polys[i] = scaled[i].data();
    counts[i] = (int32_t)(in.copies[i].pts.size() / 2);
    steps[i] = in.copies[i].step;
  }
  int32_t seed = opt.seed;
  // The constraint holds the address of the local seed, which therefore has to outlive the engine
  // call.
  NestConstraint constraint{RANDOM_SEED, &seed};
  // The engine writes its outputs through the data() pointers of these vectors, so they must have
  // n entries beforehand.
  r.layout.placed.assign(n, 0);
  r.layout.flip.assign(n, 0);
  r.layout.x.assign(n, 0.0);
  r.layout.y.assign(n, 0.0);
  r.layout.rotation.assign(n, 0.0);
  // Has to precede the engine call, because the callbacks read this state. Starting from a fresh
  // object drops the solution count and refusal text of an earlier run.
  g_running = Running();
  g_running.start = std::chrono::steady_clock::now();
  g_running.cpu_start = process_seconds();
  g_running.seconds = opt.seconds;
  g_running.count = n;
  g_running.hook = opt.on_solution;
  if (opt.compact) textile_nesting_enable_compaction(1);
  // Never shorter than the engine's own length at load (20,000 of its units): an instance
  // that fits into it keeps the course it had; a longer one gets what it needs.
  r.length = opt.length > 0.0 ? opt.length : fmax(surface_length(in), kEngineLength / r.scale);
  // The engine takes its own units here, while r.length stays in instance units. For a strip 10
  // high the scale is 10 and the lower bound 20000 / 10 = 2000; an instance needing 10100 is given
  // 101,000.
  textile_nesting_set_surface_length(r.length * r.scale);
  r.engine_result = textile_nesting_api(
      polys.data(), counts.data(), steps.data(), flips.data(), tolerances.data(), nullptr, n,
      in.width * r.scale, NESTING_NO_PATTERN, 0.0, 0.0, 0.0, 0.0, NESTING_LAYER_OPEN, 0, nullptr,
      nullptr, 0, 20, 1, NESTING_MARKER_COMBI_MIX, opt.seconds, 0.0,
      opt.interrupt ? opt.interrupt : time_interrupt, record_solution, record_error,
      &constraint, 1,
      r.layout.placed.data(), r.layout.x.data(), r.layout.y.data(), r.layout.rotation.data(),
      r.layout.flip.data(), &r.layout.length1, &r.layout.length2, &r.layout.yield,
      NESTING_DUMP_NONE);
  std::chrono::duration<double> d = std::chrono::steady_clock::now() - g_running.start;
  r.seconds = d.count();
  // The counters and the refusal text must be copied out before g_running is cleared below.
  r.solutions = g_running.solutions;
  r.first_seconds = g_running.first_seconds;
  if (r.engine_result != 0) r.refusal = g_running.refusal;
  g_running = Running();
  // The surface length is set outside the arguments of the request, so it is reset here and this
  // run's value does not carry over to the next request.
  textile_nesting_set_surface_length(0.0);
  return r;
}

// ---- The check --------------------------------------------------------------------------------

std::vector<std::vector<double>> placed_outlines(const Instance &in, double scale,
                                                 const Layout &l) {
  std::vector<std::vector<double>> out(in.copies.size());
  // A layout with too few entries leaves the remaining outlines empty. The vectors x, y, rotation
  // and flip are indexed unchecked and must be as long as placed.
  for (size_t i = 0; i < in.copies.size() && i < l.placed.size(); i++) {
    if (!l.placed[i]) continue;
    const std::vector<double> &p = in.copies[i].pts;
    // Vertex 0 is the pivot, and the work is done in engine units because the layout's moves are
    // in them. At scale 1, vertex (3,1) of a triangle starting at (1,1), turned by 180 and moved
    // by (5,2), lands on (4,3).
    double x0 = p[0] * scale, y0 = p[1] * scale;
    double a = l.rotation[i] * M_PI / 180.0, c = cos(a), s = sin(a);
    for (size_t k = 0; k < p.size(); k += 2) {
      double x = p[k] * scale, y = p[k + 1] * scale;
      // Mirroring comes before the turn; swapping the two would give another outline at most
      // angles.
      if (l.flip[i] == 1) y = 2.0 * y0 - y;
      if (l.flip[i] == 2) x = 2.0 * x0 - x;
      double dx = x - x0, dy = y - y0;
      out[i].push_back((x0 + dx * c - dy * s + l.x[i]) / scale);
      out[i].push_back((y0 + dx * s + dy * c + l.y[i]) / scale);
    }
  }
  return out;
}

namespace {

// Clipper works on integers: a grid fine enough that rounding stays far below the overlap
// tolerance, coarse enough for the widest instance.
ClipperLib::Path clipper_path(const std::vector<double> &p, double grid) {
  ClipperLib::Path out;
  for (size_t i = 0; i < p.size(); i += 2)
    out.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround(p[i] * grid),
                                       (ClipperLib::cInt)llround(p[i + 1] * grid)));
  return out;
}

// Non-zero filling makes the result independent of the winding of either outline. Dividing by the
// grid squared turns grid units back into an area in instance units.
double overlap(const ClipperLib::Path &a, const ClipperLib::Path &b, double grid) {
  ClipperLib::Clipper c;
  c.AddPath(a, ClipperLib::ptSubject, true);
  c.AddPath(b, ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double s = 0.0;
  // Areas are signed and holes run against their outer contour, so summing before taking the
  // absolute value subtracts the holes.
  for (const auto &q : out) s += ClipperLib::Area(q);
  return fabs(s) / (grid * grid);
}

bool allowed_orientation(const Copy &c, double degrees) {
  // fmod keeps the sign, so -180 stays negative and the next line brings it to 180.
  double r = fmod(degrees, 360.0);
  if (r < 0.0) r += 360.0;
  for (double a : c.allowed) {
    double d = fabs(r - fmod(a, 360.0));
    // The second test closes the circle: 359.9999999 against an allowed 0 differs by almost 360
    // and still matches.
    if (d < 1e-6 || fabs(d - 360.0) < 1e-6) return true;
  }
  return false;
}

}  // namespace

// Goes from cheap to costly tests and returns at the first fault, with legal false and length and
// density still 0.
Check check_layout(const Instance &in, double scale, const Layout &l) {
  Check ck;
  size_t n = in.copies.size();
  if (l.placed.size() != n) {
    ck.fault = "the layout has " + std::to_string(l.placed.size()) + " entries for " +
               std::to_string(n) + " copies";
    return ck;
  }
  for (size_t i = 0; i < n; i++) {
    if (!l.placed[i]) {
      ck.fault = "copy " + std::to_string(i) + " is not placed";
      return ck;
    }
    if (l.flip[i] != 0) {
      ck.fault = "copy " + std::to_string(i) + " is flipped";
      return ck;
    }
    // Non-finite positions must be caught before the strip test below, where each comparison with
    // NaN is false and the copy would pass.
    if (!isfinite(l.x[i]) || !isfinite(l.y[i]) || !allowed_orientation(in.copies[i], l.rotation[i])) {
      ck.fault = "copy " + std::to_string(i) + " is at an orientation it does not allow (" +
                 number(l.rotation[i]) + ")";
      return ck;
    }
  }
  std::vector<std::vector<double>> outl = placed_outlines(in, scale, l);
  double W = in.width, tol = 1e-9 * W, L = -1e300;
  std::vector<double> box(4 * n);
  for (size_t i = 0; i < n; i++) {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (size_t k = 0; k < outl[i].size(); k += 2) {
      double x = outl[i][k], y = outl[i][k + 1];
      // There is no upper limit on x: the strip is open to the right, and the largest x found
      // becomes the length.
      if (x < -tol || y < -tol || y > W + tol) {
        ck.fault = "copy " + std::to_string(i) + " leaves the strip at (" + number(x) + ", " +
                   number(y) + ")";
        return ck;
      }
      x0 = fmin(x0, x);
      x1 = fmax(x1, x);
      y0 = fmin(y0, y);
      y1 = fmax(y1, y);
    }
    box[4 * i] = x0;
    box[4 * i + 1] = x1;
    box[4 * i + 2] = y0;
    box[4 * i + 3] = y1;
    L = fmax(L, x1);
  }
  double extent = fmax(L, W);
  // An extent of 6 keeps the grid of 1e6; an extent of 1e10 would give 1e16 and drops it to 1e5.
  // Coordinates of this size fit Clipper's 64-bit integers.
  double grid = 1e6;
  while (grid > 1.0 && extent * grid > 1e15) grid /= 10.0;
  std::vector<ClipperLib::Path> paths(n);
  for (size_t i = 0; i < n; i++) paths[i] = clipper_path(outl[i], grid);
  for (size_t i = 0; i < n; i++) {
    for (size_t j = i + 1; j < n; j++) {
      // Each box is stored as x0, x1, y0, y1. Pairs whose boxes are apart or merely touch, such as
      // x 0 to 2 beside 2 to 4, cannot overlap and skip the costly intersection.
      if (box[4 * i + 1] <= box[4 * j] || box[4 * j + 1] <= box[4 * i] ||
          box[4 * i + 3] <= box[4 * j + 2] || box[4 * j + 3] <= box[4 * i + 2])
        continue;
      // Measuring against the smaller copy keeps a small piece lying on a large one from passing.
      // Two 2 x 2 squares may share 4e-6; shifted by 1.5 they share 1 and fail.
      double a = fmin(in.copies[i].area, in.copies[j].area);
      double o = overlap(paths[i], paths[j], grid);
      if (o > 1e-6 * a) {
        ck.fault = "copies " + std::to_string(i) + " and " + std::to_string(j) + " overlap by " +
                   number(o);
        return ck;
      }
    }
  }
  ck.legal = true;
  ck.length = L;
  // Length counts from x = 0, so a gap at the left end lowers the density. Copies of area 10 on a
  // strip 4 high and 6 long give 10 / 24, about 0.417.
  ck.density = L > 0.0 ? in.item_area / (W * L) : 0.0;
  return ck;
}

// Draws what placed_outlines returns without judging it, so a layout that fails check_layout can
// still be looked at.
std::string layout_svg(const Instance &in, double scale, const Layout &l) {
  std::vector<std::vector<double>> outl = placed_outlines(in, scale, l);
  // Starting from the strip height keeps the drawn strip at least as long as it is high, even when
  // no copy is placed.
  double L = in.width;
  for (const auto &p : outl)
    for (size_t k = 0; k < p.size(); k += 2) L = fmax(L, p[k]);
  double m = 0.02 * in.width;
  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << number(-m) << " " << number(-m)
    << " " << number(L + 2 * m) << " " << number(in.width + 2 * m) << "\">\n";
  // y grows upwards in the instance: the picture is mirrored so that it reads the same way.
  s << "<g transform=\"translate(0 " << number(in.width) << ") scale(1 -1)\">\n";
  s << "<rect x=\"0\" y=\"0\" width=\"" << number(L) << "\" height=\"" << number(in.width)
    << "\" fill=\"none\" stroke=\"black\" stroke-width=\"" << number(m * 0.1) << "\"/>\n";
  for (size_t i = 0; i < outl.size(); i++) {
    if (outl[i].empty()) continue;
    s << "<polygon points=\"";
    for (size_t k = 0; k < outl[i].size(); k += 2)
      s << (k ? " " : "") << number(outl[i][k]) << "," << number(outl[i][k + 1]);
    // The hue depends on the item, so its copies share a colour. As 47 and 360 have no common
    // factor, the first 360 items get different hues; item 8 gets 376 % 360 = 16.
    int hue = (int)((in.copies[i].item * 47) % 360);
    s << "\" fill=\"hsl(" << hue << ",60%,70%)\" stroke=\"black\" stroke-width=\""
      << number(m * 0.05) << "\"/>\n";
  }
  s << "</g>\n</svg>\n";
  return s.str();
}

std::string result_line(const Instance &in, const Check &ck, double seconds, int32_t seed,
                        int32_t solutions, const std::string &refusal, double first_seconds) {
  // The ordered type writes keys in the order they are added; the plain json type would sort them.
  // dump() without an indent keeps everything on one line.
  nlohmann::ordered_json j;
  j["instance"] = in.name;
  j["length"] = ck.length;
  j["density"] = ck.density;
  j["seconds"] = seconds;
  j["legal"] = ck.legal;
  j["seed"] = seed;
  j["solutions"] = solutions;
  if (first_seconds >= 0.0) j["first_seconds"] = first_seconds;
  if (!refusal.empty()) j["refused"] = refusal;
  return j.dump();
}

}  // namespace strip
