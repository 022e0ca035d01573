#!/bin/bash
# The marker's automatic nesting against the strip-packing driver on the same pieces at equal
# processor time. For each marker, `marker --nest` runs with a small preloaded library that
# writes the pieces of the marker's first engine request (its polygons as the marker hands them
# over, their rotation steps and the fabric width) as a strip-packing instance and logs every
# request it makes (pieces, seconds, constraints); then `quarlex2-strip --compact` nests that
# instance for the same seconds and seed. Prints one table row per marker, budget and seed.
#
#   scripts/marker_vs_driver.sh BUILD_DIR "SECONDS..." "SEEDS..." MARKER.MRK...
#
# BUILD_DIR holds marker/marker and tools/quarlex2-strip/quarlex2-strip (a release tree).
# MVD_JOBS (default 3) runs that many markers at a time; both programs count processor time.
# Each row: marker, seconds, seed, pieces, the marker's efficiency, the driver's density, the
# difference in points, and the marker's requests as "pieces@seconds" in call order.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$1
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
SECONDS_LIST=$2
SEEDS=$3
shift 3
MARKER=$BUILD/marker/marker
DRIVER=$BUILD/tools/quarlex2-strip/quarlex2-strip
[ -x "$MARKER" ] && [ -x "$DRIVER" ] || { echo "marker or quarlex2-strip not built in $BUILD" >&2; exit 1; }
JOBS=${MVD_JOBS:-3}
WORK=$(mktemp -d)
if [ -n "${KEEP:-}" ]; then echo "runs kept in $WORK" >&2; else trap 'rm -rf "$WORK"' EXIT; fi

cat > "$WORK/shim.cpp" << 'EOF'
// Preloaded into marker: writes the first request as a strip-packing instance (MVD_JSON) and
// one log line per request (MVD_LOG), then calls the engine.
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include "nestengine/placement/nesting_api.h"

typedef int32_t (*Api)(const double *const *, const int32_t *, const double *, const int32_t *,
                       const double *, const int32_t *, int32_t, double, int32_t, double, double,
                       double, double, int32_t, int32_t, const double *const *, const int32_t *,
                       int32_t, int32_t, int32_t, int32_t, double, double, NestManualInterrupt,
                       NestIntermediateSolution, NestErrorMessageCallback, const NestConstraint *,
                       int32_t, int32_t *, double *, double *, double *, int32_t *, double *,
                       double *, double *, int32_t);
static int g_calls = 0;

extern "C" int32_t textile_nesting_api(
    const double *const *polygons, const int32_t *counts, const double *steps,
    const int32_t *flips, const double *tolerances, const int32_t *groups, int32_t n,
    double width, int32_t pattern, double xr, double yr, double xo, double yo, int32_t layer,
    int32_t lengthOption, const double *const *holes, const int32_t *holeCounts,
    int32_t holeCount, int32_t productType, int32_t productPieces, int32_t combi,
    double seconds, double stopYield, NestManualInterrupt stop, NestIntermediateSolution sol,
    NestErrorMessageCallback err, const NestConstraint *constraints, int32_t constraintCount,
    int32_t *placed, double *x, double *y, double *rot, int32_t *flip, double *l1, double *l2,
    double *yield, int32_t dump) {
  static Api real = (Api)dlsym(RTLD_NEXT, "textile_nesting_api");
  if (const char *log = getenv("MVD_LOG")) {
    if (FILE *f = fopen(log, "a")) {
      int flipped = 0, tol = 0, grouped = 0;
      for (int32_t i = 0; i < n; i++) {
        if (flips && flips[i]) flipped++;
        if (tolerances && tolerances[i] != 0.0) tol++;
        if (groups && groups[i] != groups[0]) grouped++;
      }
      fprintf(f, "call %d pieces %d seconds %g width %g product %d/%d combi %d layer %d "
                 "length_option %d flips %d tolerances %d groups %s (%d apart from the first's) "
                 "constraints",
              g_calls, n, seconds, width, productType, productPieces, combi, layer, lengthOption,
              flipped, tol, groups ? "yes" : "no", grouped);
      for (int32_t k = 0; k < constraintCount; k++) fprintf(f, " %d", constraints[k].type);
      fprintf(f, "\n");
      fclose(f);
    }
  }
  const char *json = getenv("MVD_JSON");
  if (g_calls == 0 && json) {
    if (FILE *f = fopen(json, "w")) {
      fprintf(f, "{\"name\": \"marker\", \"strip_height\": %.6f, \"items\": [\n", width);
      for (int32_t i = 0; i < n; i++) {
        const double s = steps[i];
        fprintf(f, "%s{\"id\": %d, \"demand\": 1, \"allowed_orientations\": [", i ? ",\n" : "", i);
        if (s > 0.0 && s < 360.0)
          for (double a = 0.0; a < 359.999; a += s) fprintf(f, "%s%g", a > 0.0 ? ", " : "", a);
        else
          fprintf(f, "0");
        fprintf(f, "], \"shape\": {\"type\": \"simple_polygon\", \"data\": [");
        for (int32_t k = 0; k < counts[i]; k++)
          fprintf(f, "%s[%.6f, %.6f]", k ? ", " : "", polygons[i][2 * k], polygons[i][2 * k + 1]);
        fprintf(f, "]}}");
      }
      fprintf(f, "\n]}\n");
      fclose(f);
    }
  }
  g_calls++;
  return real(polygons, counts, steps, flips, tolerances, groups, n, width, pattern, xr, yr, xo,
              yo, layer, lengthOption, holes, holeCounts, holeCount, productType, productPieces,
              combi, seconds, stopYield, stop, sol, err, constraints, constraintCount, placed, x,
              y, rot, flip, l1, l2, yield, dump);
}
EOF
g++ -std=c++20 -O1 -shared -fPIC -I"$ROOT" -o "$WORK/shim.so" "$WORK/shim.cpp" -ldl ||
  { echo "the preload library did not build" >&2; exit 1; }

field() { grep -o "\"$1\": *[^,}]*" | head -1 | sed 's/.*: *//; s/"//g'; }

# one MARKER SECONDS SEED: a row of the table.
one() {
  local mrk=$1 s=$2 seed=$3 name tag dir line dline eff dens pieces calls
  name=$(basename "$mrk" .MRK)
  tag=$name-$s-$seed
  dir=$WORK/$tag
  mkdir -p "$dir/config" "$dir/data" "$dir/runtime"
  chmod 700 "$dir/runtime"
  cp "$mrk" "$dir/in.MRK"
  line=$(cd "$dir" && XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data \
    XDG_RUNTIME_DIR=$dir/runtime VESTAMO_DISPLAY=headless LD_PRELOAD=$WORK/shim.so \
    MVD_JSON=$dir/pieces.json MVD_LOG=$dir/calls.log \
    "$MARKER" --nest in.MRK --seconds "$s" --seed "$seed" --out out.MRK 2> "$dir/marker.err")
  dline=$("$DRIVER" "$dir/pieces.json" --seconds "$s" --seed "$seed" --compact 2> "$dir/driver.err")
  eff=$(field efficiency <<< "$line")
  pieces=$(field pieces <<< "$line")
  dens=$(field density <<< "$dline")
  calls=$(awk '{ printf("%s%s@%s", (NR > 1 ? " " : ""), $4, $6) }' "$dir/calls.log" 2> /dev/null)
  awk -v n="$name" -v s="$s" -v seed="$seed" -v p="$pieces" -v e="$eff" -v d="$dens" \
      -v c="$calls" -v legal="$(field legal <<< "$line")/$(field legal <<< "$dline")" 'BEGIN {
    if (e == "" || d == "") { printf "| %s | %s | %s | %s | failed | | | | %s |\n", n, s, seed, p, c; exit }
    printf "| %s | %s | %s | %s | %.2f %% | %.2f %% | %+.2f | %s | %s |\n", n, s, seed, p, e, 100 * d, e - 100 * d, legal, c
  }' > "$WORK/$tag.row"
}

echo "| marker | seconds | seed | pieces | marker --nest | driver --compact | marker - driver | legal | requests (pieces@seconds) |"
echo "|---|---|---|---|---|---|---|---|---|"
rows=()
for mrk in "$@"; do
  for s in $SECONDS_LIST; do
    for seed in $SEEDS; do
      while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
      one "$mrk" "$s" "$seed" &
      rows+=("$(basename "$mrk" .MRK)-$s-$seed")
    done
  done
done
wait
for r in "${rows[@]}"; do cat "$WORK/$r.row" 2> /dev/null || echo "| $r | failed |"; done
