#!/usr/bin/env bash
# Runs the strip-packing driver on every instance of ../shared/bench/strip-packing and writes
# the table of results (make nest-bench).
#   nest_bench.sh DRIVER SECONDS SEED OUT_DIR
# OUT_DIR/results.jsonl gets the driver's line per instance, OUT_DIR/results.md the table:
# instance, density, best published density (from the instances' README), ratio, legal, seconds.
set -uo pipefail

driver=$1
seconds=$2
seed=$3
out=$4
bench_dir=$(cd "$(dirname "$0")/.." && pwd)/../shared/bench/strip-packing
[ -d "$bench_dir" ] || { echo "nest_bench.sh: no instances in $bench_dir" >&2; exit 1; }
mkdir -p "$out"
: > "$out/results.jsonl"
status=0
for f in "$bench_dir"/*.json; do
  name=$(basename "$f" .json)
  line=$("$driver" "$f" --seconds "$seconds" --seed "$seed" --svg "$out/$name.svg")
  rc=$?
  if [ -z "$line" ]; then
    line="{\"instance\":\"$name\",\"length\":0,\"density\":0,\"seconds\":0,\"legal\":false,\"seed\":$seed,\"solutions\":0}"
  fi
  [ $rc -eq 0 ] || status=1
  echo "$line" | tee -a "$out/results.jsonl"
done

# The table: the best published densities come from the README's table (| name | ... | 89.82% |).
awk -v seconds="$seconds" -v seed="$seed" -v date="$(date -u +%Y-%m-%d)" \
    -v machine="$(uname -m), $(nproc) cores" '
  FNR == NR {
    if ($0 ~ /^\| [a-z0-9]+ +\|/) {
      n = split($0, cell, "|")
      name = cell[2]; gsub(/ /, "", name)
      best = cell[n - 1]; gsub(/[ %]/, "", best)
      if (best ~ /^[0-9.]+$/) published[name] = best
    }
    next
  }
  function field(key,   r) {
    if (match($0, "\"" key "\":[^,}]*")) {
      r = substr($0, RSTART + length(key) + 3, RLENGTH - length(key) - 3)
      gsub(/"/, "", r)
      return r
    }
    return ""
  }
  FNR == 1 {
    print "# Strip-packing benchmark"
    print ""
    print "Date " date ", machine " machine ", " seconds " s per instance, seed " seed "."
    print ""
    print "| instance | density | best published | ratio | legal | seconds |"
    print "|---|---|---|---|---|---|"
  }
  {
    name = field("instance"); d = field("density") * 100.0
    best = (name in published) ? published[name] : ""
    ratio = best != "" && best > 0 ? sprintf("%.3f", d / best) : "-"
    printf "| %s | %.2f%% | %s | %s | %s | %.1f |\n", name, d, best != "" ? best "%" : "-", \
           ratio, field("legal"), field("seconds")
  }
' "$bench_dir/README.md" "$out/results.jsonl" > "$out/results.md"
cat "$out/results.md"
exit $status
