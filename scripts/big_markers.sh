#!/usr/bin/env bash
# Runs an instance with every demand multiplied, for each factor and each build of the engine
# given, plain and compacting, and prints a table of the first layout's processor seconds,
# the solutions, the density and the peak memory (the maximum resident size by /usr/bin/time)
# side by side to standard output and OUT_DIR/big.md.
#   big_markers.sh OUT_DIR SECONDS "FACTORS" LIB_DIR [LIB_DIR ...]
# A LIB_DIR holds a copy of a build's libquarlex2.so, put before the driver's run path by
# LD_LIBRARY_PATH (see nest_ab.sh). NEST_INSTANCE names the instance (default shirts),
# NEST_SEED the seed (default 1), NEST_DRIVER the driver (default build/bench's), NEST_BENCH_DIR
# the folder of instances, NEST_JOBS (default 4) the runs at a time. The runs of one factor
# and mode are queued one after the other for every build, so that they see the same load.
# OUT_DIR gets the instances (NAME_xK.json) and every run's line and time report.
set -uo pipefail

[ $# -ge 4 ] || { sed -n '2,12p' "$0" >&2; exit 2; }
out=$1
seconds=$2
factors=$3
shift 3
root=$(cd "$(dirname "$0")/.." && pwd)
driver=${NEST_DRIVER:-$root/build/bench/tools/quarlex2-strip/quarlex2-strip}
bench_dir=${NEST_BENCH_DIR:-$root/../shared/bench/strip-packing}
name=${NEST_INSTANCE:-shirts}
seed=${NEST_SEED:-1}
jobs=${NEST_JOBS:-4}
[ -x "$driver" ] || { echo "big_markers.sh: no driver $driver" >&2; exit 2; }
[ -f "$bench_dir/$name.json" ] || { echo "big_markers.sh: no instance $name" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "big_markers.sh: no /usr/bin/time" >&2; exit 2; }
libs=()
for d in "$@"; do
  [ -f "$d/libquarlex2.so" ] || { echo "big_markers.sh: no libquarlex2.so in $d" >&2; exit 2; }
  libs+=("$(cd "$d" && pwd)")
done
mkdir -p "$out"

for k in $factors; do
  python3 - "$bench_dir/$name.json" "$out/${name}_x$k.json" "$k" <<'EOF'
import json
import sys

src, dst, k = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(src) as f:
    d = json.load(f)
for it in d["items"]:
    it["demand"] = it.get("demand", 1) * k
with open(dst, "w") as f:
    json.dump(d, f)
EOF
done

run_one() {
  local lib=$1 tag=$2 k=$3 mode=$4
  local flag=""
  [ "$mode" = compact ] && flag=--compact
  LD_LIBRARY_PATH=$lib /usr/bin/time -v -o "$out/${tag}_x${k}_$mode.time" \
    "$driver" "$out/${name}_x$k.json" --seconds "$seconds" --seed "$seed" $flag \
    > "$out/${tag}_x${k}_$mode.json" 2>/dev/null
}
for k in $factors; do
  for mode in plain compact; do
    for i in "${!libs[@]}"; do
      while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
      run_one "${libs[$i]}" "lib$i" "$k" "$mode" &
    done
  done
done
wait

python3 - "$out" "$name" "$factors" "${#libs[@]}" <<'EOF' | tee "$out/big.md"
import json
import re
import sys

out, name, factors, nlib = sys.argv[1], sys.argv[2], sys.argv[3].split(), int(sys.argv[4])


def run(tag, k, mode):
    try:
        with open(f"{out}/{tag}_x{k}_{mode}.json") as f:
            d = json.loads(f.read())
    except (OSError, ValueError):
        d = {}
    mem = None
    try:
        for line in open(f"{out}/{tag}_x{k}_{mode}.time"):
            m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", line)
            if m:
                mem = int(m.group(1)) / 1024.0
    except OSError:
        pass
    return d, mem


def pair(vals, fmt):
    return " / ".join("-" if v is None else fmt.format(v) for v in vals)


print("| marker | build | first layout plain / compacted (s) | solutions | density plain | "
      "density compacted | peak memory (MB) |")
print("|---|---|---|---|---|---|---|")
for k in factors:
    for i in range(nlib):
        rows = [run(f"lib{i}", k, mode) for mode in ("plain", "compact")]
        ds = [r[0] for r in rows]
        pieces = None
        try:
            with open(f"{out}/{name}_x{k}.json") as f:
                pieces = sum(it.get("demand", 1) for it in json.load(f)["items"])
        except (OSError, ValueError):
            pass
        legal = all(d.get("legal") for d in ds)
        dens = ["-" if not d.get("legal") else f"{100.0 * d['density']:.2f} %" for d in ds]
        print(f"| {name} x{k} ({pieces}) | {i} | "
              f"{pair([d.get('first_seconds') for d in ds], '{:.1f}')} | "
              f"{pair([d.get('solutions') for d in ds], '{}')} | {dens[0]} | {dens[1]} | "
              f"{pair([r[1] for r in rows], '{:.0f}')} |" + ("" if legal else " not legal |"))
print()
print("build: the LIB_DIR in the order given; first layout in processor seconds.")
EOF
