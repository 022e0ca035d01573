#!/usr/bin/env bash
# Compares two builds of the engine side by side on the strip-packing instances: every
# instance and seed is run once with each build's libquarlex2.so (compacting runs, as the
# compacted column of make nest-bench), the two runs of a pair queued one after the other so
# that both see the same load, and the table of ratios to the best published densities goes to
# standard output and OUT_DIR/ab.md.
#   nest_ab.sh BASE_LIB_DIR NEW_LIB_DIR SECONDS "SEEDS" OUT_DIR [INSTANCE ...]
# A LIB_DIR holds a copy of a build's libquarlex2.so (cp build/bench/nestengine/libquarlex2.so
# DIR/ after building each variant). The driver finds its library through its build tree's
# run path, so a copy of the driver alone still runs whatever library that tree holds now;
# LD_LIBRARY_PATH goes before the run path, which is what freezes a variant here. Two copies
# with the same bytes are refused: such a comparison measures only the noise.
# NEST_DRIVER names the driver (default build/bench's), NEST_BENCH_DIR the folder of
# instances, NEST_JOBS (default 3) the runs at a time; no INSTANCE means all of them.
# OUT_DIR/base and OUT_DIR/new get the driver's line and picture of every run.
set -uo pipefail

[ $# -ge 5 ] || { sed -n '2,15p' "$0" >&2; exit 2; }
base_lib=$1
new_lib=$2
seconds=$3
seeds=$4
out=$5
shift 5
root=$(cd "$(dirname "$0")/.." && pwd)
driver=${NEST_DRIVER:-$root/build/bench/tools/quarlex2-strip/quarlex2-strip}
bench_dir=${NEST_BENCH_DIR:-$root/../shared/bench/strip-packing}
jobs=${NEST_JOBS:-3}
for d in "$base_lib" "$new_lib"; do
  [ -f "$d/libquarlex2.so" ] || { echo "nest_ab.sh: no libquarlex2.so in $d" >&2; exit 2; }
done
if cmp -s "$base_lib/libquarlex2.so" "$new_lib/libquarlex2.so"; then
  echo "nest_ab.sh: the two libraries are the same file content" >&2
  exit 2
fi
[ -x "$driver" ] || { echo "nest_ab.sh: no driver $driver" >&2; exit 2; }
[ -d "$bench_dir" ] || { echo "nest_ab.sh: no instances in $bench_dir" >&2; exit 2; }
if [ $# -eq 0 ]; then
  set -- $(for f in "$bench_dir"/*.json; do basename "$f" .json; done)
fi
for name in "$@"; do
  [ -f "$bench_dir/$name.json" ] || { echo "nest_ab.sh: no instance $name" >&2; exit 2; }
done
base_lib=$(cd "$base_lib" && pwd)
new_lib=$(cd "$new_lib" && pwd)
mkdir -p "$out/base" "$out/new"

# One run; a run that printed nothing leaves an empty line file, which the table shows as "-".
run_one() {
  local lib=$1 dir=$2 name=$3 seed=$4
  LD_LIBRARY_PATH=$lib "$driver" "$bench_dir/$name.json" --seconds "$seconds" --seed "$seed" \
    --compact --svg "$dir/${name}_s$seed.svg" > "$dir/${name}_s$seed.json" 2>/dev/null
}
for seed in $seeds; do
  for name in "$@"; do
    for variant in base new; do
      while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
      if [ $variant = base ]; then lib=$base_lib; else lib=$new_lib; fi
      run_one "$lib" "$out/$variant" "$name" "$seed" &
    done
  done
done
wait

python3 - "$bench_dir/README.md" "$out" "$seeds" "$@" <<'EOF' | tee "$out/ab.md"
import json
import re
import sys

readme, out, seeds = sys.argv[1], sys.argv[2], sys.argv[3].split()
names = sys.argv[4:]
best = {}
for line in open(readme):
    m = re.match(r"^\| ([a-z0-9]+) +\|.*\| ([0-9.]+)% \|\s*$", line)
    if m:
        best[m.group(1)] = float(m.group(2))


def ratio(variant, name, seed):
    try:
        with open(f"{out}/{variant}/{name}_s{seed}.json") as f:
            d = json.loads(f.read())
    except (OSError, ValueError):
        return None
    if not d.get("legal") or name not in best:
        return None
    return 100.0 * d["density"] / best[name]


cells = {(v, n, s): ratio(v, n, s) for v in ("base", "new") for n in names for s in seeds}
print("| instance | " + " | ".join(f"base s{s} | new s{s}" for s in seeds) + " | mean diff |")
print("|---|" + "---|---|" * len(seeds) + "---|")
def fmt(x):
    return "-" if x is None else f"{x:.4f}"
for n in names:
    row, diffs = [], []
    for s in seeds:
        b, c = cells[("base", n, s)], cells[("new", n, s)]
        row += [fmt(b), fmt(c)]
        if b is not None and c is not None:
            diffs.append(c - b)
    d = f"{100 * sum(diffs) / len(diffs):+.2f}" if diffs else "-"
    print(f"| {n} | " + " | ".join(row) + f" | {d} |")
row, diffs = [], []
for s in seeds:
    pairs = [(cells[("base", n, s)], cells[("new", n, s)]) for n in names]
    pairs = [p for p in pairs if p[0] is not None and p[1] is not None]
    if pairs:
        mb = sum(p[0] for p in pairs) / len(pairs)
        mn = sum(p[1] for p in pairs) / len(pairs)
        row += [f"{mb:.4f}", f"{mn:.4f}"]
        diffs.append(mn - mb)
    else:
        row += ["-", "-"]
d = f"{100 * sum(diffs) / len(diffs):+.2f}" if diffs else "-"
print("| mean | " + " | ".join(row) + f" | {d} |")
print()
print("Ratios to the best published density; mean diff in points (new - base), over the seeds "
      "where both runs gave a legal layout.")
EOF
