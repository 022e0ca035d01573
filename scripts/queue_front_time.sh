#!/bin/bash
# The five-marker nesting queue with the job list in front against the same queue with the
# last marker in front: five new markers of the shirt are queued (the first with Queue and
# Start, the other four with Queue while it runs), then either the job list (Automatic > Job
# List) or the newest marker (the Window menu's first item) is brought to the front and every
# job runs to its time limit on the test clock, each given the same number of idle turns.
# Each turn lets the worker run until the engine asks whether to stop, so both runs do the
# same engine work and differ only in what the program draws between the turns. Prints the
# wall and processor seconds of each run (the best of REPEAT) and their ratio.
#
#   scripts/queue_front_time.sh [BUILD_DIR]   (default build/release; TURNS per job, REPEAT)
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/release}
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
TURNS=${TURNS:-12}
REPEAT=${REPEAT:-3}
MARKER=$BUILD/marker/marker
[ -x "$MARKER" ] || { echo "$MARKER is not built" >&2; exit 1; }
WORK=$(mktemp -d)
if [ -n "${KEEP:-}" ]; then echo "runs kept in $WORK" >&2; else trap 'rm -rf "$WORK"' EXIT; fi
export VESTAMO_DISPLAY=headless VESTAMO_RESOURCE_FILE=$BUILD/marker/marker.rsrc
cp "$ROOT"/marker/files/tests/fixtures/shirt/SHIRT.* "$WORK"/

# fresh FOLDER: settings, data and the five markers made anew for a run.
fresh() {
  rm -rf "$1"; mkdir -p "$1/config" "$1/data" "$1/runtime"; chmod 700 "$1/runtime"
  for n in A B C D E; do
    XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data XDG_RUNTIME_DIR=$1/runtime \
      "$MARKER" --new-marker "$WORK/SHIRT.GAR" --out "$1/$n.MRK" > /dev/null 2>&1 || exit 1
  done
}

# script FOLDER FRONT: the event script; FRONT is the command that brings the window forward.
script() {
  local d=$1 front=$2 s n k
  s="click 5 740\nwait asleep\ndrop $d/A.MRK\nwait asleep\nmenu 1008 7\nwait asleep\n"
  for n in B C D E; do s+="drop $d/$n.MRK\nwait asleep\nmenu 1008 8\nwait asleep\n"; done
  s+="$front\nwait asleep\n"
  for n in A B C D E; do
    s+="wait seconds 1900\n"
    for ((k = 0; k < TURNS; k++)); do s+="wait asleep\n"; done
  done
  s+="menu 1002 30\nwait asleep\n"
  printf "$s" > "$d/script.txt"
}

# run FOLDER: wall, user+system seconds of the program under its script.
run() {
  local d=$1 t
  t=$( { XDG_CONFIG_HOME=$d/config XDG_DATA_HOME=$d/data XDG_RUNTIME_DIR=$d/runtime \
         VESTAMO_EVENT_SCRIPT=$d/script.txt /usr/bin/time -f "%e %U %S" "$MARKER" > /dev/null 2> "$d/err.txt"; } 2>&1 )
  tail -1 "$d/err.txt" | awk '{printf "%.2f %.2f\n", $1, $2 + $3}'
}

best() {  # best FRONT-COMMAND: the best wall and processor time of REPEAT runs
  local front=$1 bw="" bc="" w c r
  for ((r = 0; r < REPEAT; r++)); do
    fresh "$WORK/run"; script "$WORK/run" "$front"
    read -r w c < <(run "$WORK/run")
    for n in A B C D E; do
      XDG_CONFIG_HOME=$WORK/run/config XDG_DATA_HOME=$WORK/run/data XDG_RUNTIME_DIR=$WORK/run/runtime \
        "$MARKER" --check "$WORK/run/$n.MRK" 2>/dev/null | grep -q '"versions": \[[0-9]' ||
        echo "  $n: no nested version saved" >&2
    done
    if [ -z "$bw" ] || awk "BEGIN{exit !($w < $bw)}"; then bw=$w; fi
    if [ -z "$bc" ] || awk "BEGIN{exit !($c < $bc)}"; then bc=$c; fi
  done
  echo "$bw $bc"
}

read -r lw lc < <(best "menu 1008 19")
read -r mw mc < <(best "menu 11 1")
printf "%-22s %8s %12s\n" "front window" "wall s" "processor s"
printf "%-22s %8.2f %12.2f\n" "job list" "$lw" "$lc" "newest marker" "$mw" "$mc"
awk -v a="$lw" -v b="$mw" -v c="$lc" -v d="$mc" 'BEGIN{printf "%-22s %8.2f %12.2f\n", "job list / marker", a / b, c / d}'
