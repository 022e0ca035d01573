#!/usr/bin/env bash
# Builds every fuzz target of the tree with clang (VESTAMO_FUZZ=ON) in its own build tree and runs
# each for a while, then prints one line per target: runs, runs per second, coverage (edges) and
# findings (crash, leak, time-out and out-of-memory inputs). Called by `make fuzz`.
#
#   scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]
#
# The targets are the fuzz/fuzz_<name>.cpp files beside the code they drive; each starts from a
# copy of its seed corpus and regressions (fuzz/<name>/corpus, fuzz/<name>/regressions) in
# BUILD_DIR/corpus/<name>, and whatever it finds lands in BUILD_DIR/findings/<name>/: copy a
# finding into the target's regressions/ folder once it is mended, so that `make test` replays it.
# Each run has a memory cap (FUZZ_RSS_MB, 2048) and a time limit per input (FUZZ_TIMEOUT, 10 s).
# FUZZ_PARALLEL (1) targets run at once; a long run of every target is only practical that way.
set -euo pipefail

build=${1:?build directory}
seconds=${2:?seconds per target}
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
rss_mb=${FUZZ_RSS_MB:-2048}
timeout_s=${FUZZ_TIMEOUT:-10}
jobs=${JOBS:-$(nproc)}
parallel=${FUZZ_PARALLEL:-1}

declare -A source_of
for f in $(cd "$root" && find . -path ./build -prune -o -path '*/fuzz/fuzz_*.cpp' -print | sort); do
  name=$(basename "$f" .cpp)
  source_of[${name#fuzz_}]=$(dirname "${f#./}")
done
if [ $# -gt 0 ]; then names=("$@"); else names=($(printf '%s\n' "${!source_of[@]}" | sort)); fi
for name in "${names[@]}"; do
  [ -n "${source_of[$name]:-}" ] || { echo "fuzz.sh: no fuzz target $name" >&2; exit 2; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVESTAMO_FUZZ=ON -DVESTAMO_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' "${names[@]}")

build=$(cd "$build" && pwd)

# One target's run; its summary line goes to logs/<name>.row so that parallel runs do not mix.
fuzz_one() {
  local name=$1
  local dir="$root/${source_of[$name]}/$name"
  local corpus="$build/corpus/$name"
  local findings="$build/findings/$name"
  local log="$build/logs/$name.log"
  mkdir -p "$corpus" "$findings" "$build/logs"
  for seeds in "$dir/corpus" "$dir/regressions"; do
    [ -d "$seeds" ] && cp -p "$seeds"/* "$corpus"/ 2>/dev/null || true
  done
  echo "== fuzz_$name: $seconds s" >&2
  local rc=0
  (cd "$build/logs" && VESTAMO_DISPLAY=headless "$(find "$build" -name "fuzz_$name" -type f -perm -u+x | head -1)" \
     -max_total_time="$seconds" -rss_limit_mb="$rss_mb" -timeout="$timeout_s" -close_fd_mask=1 \
     -print_final_stats=1 -artifact_prefix="$findings/" "$corpus") >"$log" 2>&1 || rc=$?
  local runs speed cov found
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  found=$(find "$findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
  [ "$rc" -eq 0 ] || [ "$found" -gt 0 ] || found="run failed (see $log)"
  printf '%-22s %12s %10s %8s  %s\n' "$name" "${runs:-?}" "${speed:-?}" "${cov:-?}" "$found" >"$build/logs/$name.row"
}

running=0
for name in "${names[@]}"; do
  rm -f "$build/logs/$name.row"
  fuzz_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then wait -n || true; running=$((running - 1)); fi
done
wait

status=0
printf '\n%-22s %12s %10s %8s  %s\n' target runs runs/s coverage findings
for name in "${names[@]}"; do
  row=$(cat "$build/logs/$name.row" 2>/dev/null || printf '%-22s  %s' "$name" "no result")
  echo "$row"
  case "$row" in *"  0") ;; *) status=1 ;; esac
done
echo "(corpora in $build/corpus, findings in $build/findings, logs in $build/logs)"
exit $status
