// strip_driver.h: measuring the nesting engine on the public strip-packing instances.
//
// An instance (JSON: "strip_height", "items" with "demand", "allowed_orientations" in degrees
// and "shape" {"data": [[x, y], ...]}) becomes one engine request: one polygon per demanded
// copy, every coordinate multiplied by a scale so that the engine's absolute tolerances (in
// centimetres) fit the instance, the strip height as the fabric width. The engine's answer is
// checked independently of the engine (Clipper): every copy placed at an allowed orientation
// without flip, no two overlapping by more than 1e-6 of the smaller area, every vertex inside
// the strip. Lengths and densities are in instance units.
//
// The library does not link the engine: the command links libquarlex2.so, the tests the
// engine's static libraries. The engine serves one request at a time on the caller's thread,
// so run_instance is not re-entrant either.
#ifndef VESTAMO_TOOLS_QUARLEX2_STRIP_STRIP_DRIVER_H
#define VESTAMO_TOOLS_QUARLEX2_STRIP_STRIP_DRIVER_H

#include <stdint.h>

#include <string>
#include <vector>

#include "nestengine/placement/nesting_api.h"

namespace strip {

// One polygon of the request: a demanded copy of an item.
struct Copy {
  int32_t item = 0;             // index of the item in the instance
  std::vector<double> pts;      // x, y pairs in instance units, closing vertex dropped
  std::vector<double> allowed;  // allowed orientations, degrees
  double step = 360.0;          // the engine's rotation argument: 360, 180 or 90
  double area = 0.0;            // absolute area, instance units
};

struct Instance {
  std::string name;
  double width = 0.0;           // the strip height
  std::vector<Copy> copies;
  double item_area = 0.0;       // the copies' areas summed
};

// Reads an instance; "" on success, else the message (the instance is then unusable).
std::string load_instance(const std::string &path, Instance *pOut);
std::string parse_instance(const std::string &text, const std::string &name, Instance *pOut);

// The power of ten that brings the width into [100, 1000).
double default_scale(double width);

// A layout as the engine reports it: per polygon (engine units, degrees).
struct Layout {
  std::vector<int32_t> placed, flip;
  std::vector<double> x, y, rotation;
  double length1 = 0.0, length2 = 0.0, yield = 0.0;
};

// Called with every INTERMEDIATE_SOLUTION the engine reports (after the driver counted it).
using SolutionHook = void (*)(const Layout &layout);

struct RunOptions {
  double seconds = 60.0;        // the engine's allowed time and the processor-time budget
  int32_t seed = 1;             // RANDOM_SEED
  double scale = 0.0;           // 0: default_scale of the width
  bool compact = false;         // ask the engine to compact its best marker by annealing
  // The surface length the engine may fill, instance units; 0: surface_length of the
  // instance, and never shorter than the engine's own length at load.
  double length = 0.0;
  // The interrupt the engine polls; null: stop once `seconds` of the process's processor time
  // have passed (the clock of the engine's own limit), or four times that of wall time.
  NestManualInterrupt interrupt = nullptr;
  SolutionHook on_solution = nullptr;
};

struct RunResult {
  int32_t engine_result = 1;    // what textile_nesting_api returned
  Layout layout;                // its outputs (meaningful when engine_result is 0)
  int32_t solutions = 0;        // INTERMEDIATE_SOLUTION calls
  double first_seconds = -1.0;  // processor seconds to the first of them, -1 when none came
  double seconds = 0.0;         // wall time of the call
  double scale = 1.0;
  double length = 0.0;          // the surface length the engine was given, instance units
  std::string refusal;          // the engine's text when it refused the request, else ""
};

// The surface length a layout of the instance can need, instance units: three times the
// length its copies would fill at full density, and twice the longest copy (its box's
// diagonal) beside it, so that even a poor first layout finds room.
double surface_length(const Instance &instance);

// Builds the request and runs the engine once.
RunResult run_instance(const Instance &instance, const RunOptions &options);

// The independent check of a layout, in instance units.
struct Check {
  bool legal = false;
  double length = 0.0;          // largest x
  double density = 0.0;         // item area / (width x length)
  std::string fault;            // the first fault found, "" when legal
};
Check check_layout(const Instance &instance, double scale, const Layout &layout);

// The copies as the layout places them (instance units): x, y pairs per copy, empty for a
// copy not placed. The interface's rule: mirror by the flip (1 about the horizontal, 2 about
// the vertical line through vertex 0), turn counter-clockwise about vertex 0, move.
std::vector<std::vector<double>> placed_outlines(const Instance &instance, double scale,
                                                 const Layout &layout);

// An SVG picture of the strip and the placed copies.
std::string layout_svg(const Instance &instance, double scale, const Layout &layout);

// The result line: {"instance", "length", "density", "seconds", "legal", "seed", "solutions"},
// "refused" with the engine's text when it refused the request, and "first_seconds" (processor
// seconds to the first layout) when first_seconds is not negative.
std::string result_line(const Instance &instance, const Check &check, double seconds,
                        int32_t seed, int32_t solutions, const std::string &refusal = "",
                        double first_seconds = -1.0);

}  // namespace strip

#endif
