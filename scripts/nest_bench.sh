#!/usr/bin/env bash
# Runs the strip-packing driver on every instance of ../shared/bench/strip-packing, once as it
# is and once asking the engine to compact its marker (--compact), and writes the table of
# results (make nest-bench).
#   nest_bench.sh DRIVER SECONDS SEED OUT_DIR
# OUT_DIR/results.jsonl gets the driver's line per instance, OUT_DIR/results_compacted.jsonl the
# line of the compacting run, OUT_DIR/results.md the table: instance, density, compacted
# density, best published density (from the instances' README), the ratio of each, legal (both
# runs), seconds (of each). NEST_BENCH_DIR names another folder of instances (a worktree has
# no ../shared of its own); NEST_JOBS (default 1) runs that many instances at a time: the
# engine's time limit is processor time, so the figures do not depend on it.
set -uo pipefail

driver=$1
seconds=$2
seed=$3
out=$4
bench_dir=${NEST_BENCH_DIR:-$(cd "$(dirname "$0")/.." && pwd)/../shared/bench/strip-packing}
[ -d "$bench_dir" ] || { echo "nest_bench.sh: no instances in $bench_dir" >&2; exit 1; }
mkdir -p "$out"
: > "$out/results.jsonl"
: > "$out/results_compacted.jsonl"
jobs=${NEST_JOBS:-1}
# One run of the driver; its line goes to the file (a stand-in line when it printed none), and
# a failing run leaves a mark beside it.
run_one() {
  local f=$1 name=$2 svg=$3 line_file=$4
  shift 4
  local line rc
  line=$("$driver" "$f" --seconds "$seconds" --seed "$seed" --svg "$svg" "$@")
  rc=$?
  if [ -z "$line" ]; then
    line="{\"instance\":\"$name\",\"length\":0,\"density\":0,\"seconds\":0,\"legal\":false,\"seed\":$seed,\"solutions\":0}"
  fi
  [ $rc -eq 0 ] || touch "$line_file.failed"
  echo "$line" > "$line_file"
  echo "$line"
}
run_instance() {
  local f=$1 name
  name=$(basename "$f" .json)
  run_one "$f" "$name" "$out/$name.svg" "$out/$name.line"
  run_one "$f" "$name" "$out/${name}_compacted.svg" "$out/$name.cline" --compact
}
rm -f "$out"/*.line "$out"/*.cline "$out"/*.failed
for f in "$bench_dir"/*.json; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_instance "$f" &
done
wait
status=0
for f in "$bench_dir"/*.json; do
  name=$(basename "$f" .json)
  cat "$out/$name.line" >> "$out/results.jsonl"
  cat "$out/$name.cline" >> "$out/results_compacted.jsonl"
  if [ -e "$out/$name.line.failed" ] || [ -e "$out/$name.cline.failed" ]; then status=1; fi
done
rm -f "$out"/*.line "$out"/*.cline "$out"/*.failed

# The table: the best published densities come from the README's table (| name | ... | 89.82% |),
# the compacted densities from the compacting runs' lines.
awk -v seconds="$seconds" -v seed="$seed" -v date="$(date -u +%Y-%m-%d)" \
    -v machine="$(uname -m), $(nproc) cores" '
  FILENAME == ARGV[1] {
    if ($0 ~ /^\| [a-z0-9]+ +\|/) {
      n = split($0, cell, "|")
      name = cell[2]; gsub(/ /, "", name)
      best = cell[n - 1]; gsub(/[ %]/, "", best)
      if (best ~ /^[0-9.]+$/) published[name] = best
    }
    next
  }
  FILENAME == ARGV[2] {
    name = field("instance")
    cdensity[name] = field("density") * 100.0
    clegal[name] = field("legal")
    cseconds[name] = field("seconds")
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
    print "Date " date ", machine " machine ", " seconds " s per instance and run, seed " seed \
          "; compacted: the same run asking the engine to compact its marker."
    print ""
    print "| instance | density | compacted | best published | ratio | ratio compacted | legal | seconds |"
    print "|---|---|---|---|---|---|---|---|"
  }
  {
    name = field("instance"); d = field("density") * 100.0
    c = (name in cdensity) ? cdensity[name] : 0
    best = (name in published) ? published[name] : ""
    ratio = best != "" && best > 0 ? sprintf("%.3f", d / best) : "-"
    cratio = best != "" && best > 0 ? sprintf("%.3f", c / best) : "-"
    legal = field("legal") "/" ((name in clegal) ? clegal[name] : "false")
    printf "| %s | %.2f%% | %.2f%% | %s | %s | %s | %s | %.1f/%.1f |\n", name, d, c, \
           best != "" ? best "%" : "-", ratio, cratio, legal, field("seconds"), cseconds[name]
  }
' "$bench_dir/README.md" "$out/results_compacted.jsonl" "$out/results.jsonl" > "$out/results.md"
cat "$out/results.md"
exit $status
