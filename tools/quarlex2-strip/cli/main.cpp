// quarlex2-strip: nests one strip-packing instance with the engine and prints one JSON line
// (instance, length, density, seconds, legal, seed, solutions).
//
//   quarlex2-strip INSTANCE.json [--seconds S] [--seed N] [--svg FILE] [--scale F] [--compact]
//                  [--length L]
//
// The engine's surface is as long as the instance can need (strip::surface_length, and at
// least the engine's own 20,000 units), or L
// (instance units); a request whose copies cannot fit into it is refused at once, and the
// line then carries the engine's text as "refused".
//
// Exit codes: 0 a legal layout; 1 no layout or an illegal one; 2 malformed input or arguments
// (a message on stderr, nothing written).
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>

#include "tools/quarlex2-strip/strip_driver.h"

namespace {

int usage(const char *zWhy) {
  fprintf(stderr, "quarlex2-strip: %s\n", zWhy);
  fprintf(stderr,
          "usage: quarlex2-strip INSTANCE.json [--seconds S] [--seed N] [--svg FILE] "
          "[--scale F] [--compact] [--length L]\n");
  return 2;
}

// A finite number from the whole of the text.
bool read_number(const char *z, double *pOut) {
  char *zEnd = nullptr;
  double v = strtod(z, &zEnd);
  if (zEnd == z || *zEnd != '\0' || !isfinite(v)) return false;
  *pOut = v;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  const char *zInstance = nullptr, *zSvg = nullptr;
  strip::RunOptions opt;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    double v = 0.0;
    if (a == "--seconds" || a == "--seed" || a == "--svg" || a == "--scale" || a == "--length") {
      if (i + 1 >= argc) return usage(("missing value of " + a).c_str());
      const char *z = argv[++i];
      if (a == "--svg") {
        zSvg = z;
        continue;
      }
      if (!read_number(z, &v)) return usage(("not a number: " + a + " " + z).c_str());
      if (a == "--seconds") {
        if (v <= 0.0) return usage("--seconds must be above 0");
        opt.seconds = v;
      } else if (a == "--seed") {
        if (v != floor(v) || v < -2147483647.0 || v > 2147483647.0)
          return usage("--seed must be a whole number");
        opt.seed = (int32_t)v;
      } else if (a == "--length") {
        if (v <= 0.0) return usage("--length must be above 0");
        opt.length = v;
      } else {
        if (v <= 0.0) return usage("--scale must be above 0");
        opt.scale = v;
      }
    } else if (a == "--compact") {
      opt.compact = true;
    } else if (!a.empty() && a[0] == '-') {
      return usage(("unknown option " + a).c_str());
    } else if (zInstance) {
      return usage("more than one instance");
    } else {
      zInstance = argv[i];
    }
  }
  if (!zInstance) return usage("no instance");
  strip::Instance in;
  std::string err = strip::load_instance(zInstance, &in);
  if (!err.empty()) {
    fprintf(stderr, "quarlex2-strip: %s: %s\n", zInstance, err.c_str());
    return 2;
  }
  strip::RunResult r = strip::run_instance(in, opt);
  strip::Check ck;
  if (r.engine_result == 0) ck = strip::check_layout(in, r.scale, r.layout);
  else if (!r.refusal.empty()) ck.fault = "the engine refused the request: " + r.refusal;
  else ck.fault = "the engine found no layout";
  printf("%s\n",
         strip::result_line(in, ck, r.seconds, opt.seed, r.solutions, r.refusal,
                             r.first_seconds).c_str());
  fflush(stdout);
  if (!ck.legal) fprintf(stderr, "quarlex2-strip: %s: %s\n", in.name.c_str(), ck.fault.c_str());
  if (zSvg && r.engine_result == 0) {
    std::ofstream out(zSvg);
    out << strip::layout_svg(in, r.scale, r.layout);
    if (!out) {
      fprintf(stderr, "quarlex2-strip: cannot write %s\n", zSvg);
      return 1;
    }
  }
  return ck.legal ? 0 : 1;
}
