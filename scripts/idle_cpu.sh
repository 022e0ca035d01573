#!/bin/bash
# The processor time of design and marker while they have nothing to do, in a real window on
# a virtual X server: each program is brought into each idle state by an event script, left
# to settle, and its user and system ticks (/proc/PID/stat) are read over SECONDS seconds.
# Prints a table of the share of one core each state took.
#
#   scripts/idle_cpu.sh [BUILD_DIR]      (default build/release; SECONDS=10 by default)
#
# Needs xvfb-run; the programs must have been built in BUILD_DIR (make build-release).
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/release}
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
SECONDS_MEASURED=${SECONDS_MEASURED:-10}
SETTLE=${SETTLE:-4}

if [ -z "${IDLE_CPU_INNER:-}" ]; then
  command -v xvfb-run > /dev/null || { echo "xvfb-run is missing (apt-get install xvfb)" >&2; exit 1; }
  export IDLE_CPU_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$BUILD"
fi

DESIGN=$BUILD/design/design
MARKER=$BUILD/marker/marker
for p in "$DESIGN" "$MARKER"; do
  [ -x "$p" ] || { echo "$p is not built" >&2; exit 1; }
done
HZ=$(getconf CLK_TCK)
WORK=$(mktemp -d)
if [ -n "${KEEP:-}" ]; then echo "runs kept in $WORK"; else trap 'rm -rf "$WORK"' EXIT; fi
PAT=$ROOT/storage/patfile/fuzz/pat_document/corpus/full_document.pat
SHIRT=$ROOT/marker/files/tests/fixtures/shirt
PLACED=$ROOT/marker/files/tests/fixtures/placed.MRK

# A run's own folders; the environment a program runs with.
fresh() {
  local d=$WORK/$1
  rm -rf "$d"
  mkdir -p "$d/config" "$d/data" "$d/runtime"
  chmod 700 "$d/runtime"
  echo "$d"
}
runEnv() {
  local d=$1
  echo "XDG_CONFIG_HOME=$d/config XDG_DATA_HOME=$d/data XDG_RUNTIME_DIR=$d/runtime"
}

# A preferences file written by a headless run without input, so that no first-run question
# stands between the script and the state.
seed() {
  local program=$1 d=$2
  env -u VESTAMO_EVENT_SCRIPT $(runEnv "$d") VESTAMO_DISPLAY=headless "$program" > /dev/null 2>&1
}

ticksOf() { awk '{print $14 + $15}' "/proc/$1/stat" 2> /dev/null || echo 0; }

# measure PROGRAM STATE SCRIPT [ARG...]: starts the program with the script, waits until it
# has handled the script (its "ready" file) and settled, and prints the row of the state.
measure() {
  local program=$1 state=$2 script=$3
  shift 3
  local name
  name=$(basename "$program")
  local d
  d=$(fresh "$name-${state// /-}")
  seed "$program" "$d"
  printf '%s' "$script" > "$d/script.txt"
  printf 'shot %s\n' "$d/ready.png" >> "$d/script.txt"
  (cd "$d" && exec env $(runEnv "$d") VESTAMO_DISPLAY=sdl VESTAMO_EVENT_SCRIPT="$d/script.txt" \
     "$program" "$@" > /dev/null 2> "$d/stderr.txt") &
  local pid=$!
  local waited=0
  while [ ! -s "$d/ready.png" ] && [ $waited -lt 600 ] && kill -0 $pid 2> /dev/null; do
    sleep 0.1
    waited=$((waited + 1))
  done
  sleep "$SETTLE"
  local t0 t1
  t0=$(ticksOf $pid)
  sleep "$SECONDS_MEASURED"
  t1=$(ticksOf $pid)
  local alive=yes
  kill -0 $pid 2> /dev/null || alive="no (ended)"
  kill -9 $pid 2> /dev/null
  wait $pid 2> /dev/null
  awk -v p="$name" -v s="$state" -v t=$((t1 - t0)) -v hz="$HZ" -v sec="$SECONDS_MEASURED" -v a="$alive" \
    'BEGIN { printf "| %-6s | %-28s | %5d | %6.2f %% | %s |\n", p, s, t, 100 * t / hz / sec, a }'
}

echo "Idle processor use, $(basename "$BUILD") build, ${SECONDS_MEASURED} s each, $HZ ticks a second"
echo
echo "| program | state | ticks | share of a core | running |"
echo "|---|---|---|---|---|"

DISMISS='click 5 740
wait asleep
'
NEW_GARMENT="${DISMISS}key n cmd shift
text \"shirt.GAR\"
key return
key escape
wait asleep
"
OPEN_PAT="${NEW_GARMENT}key w cmd
key o cmd
text \"$PAT\"
key return
wait asleep
"
# design: the measuring tool (palette button 7) waiting for its second point after a click.
MEASURE="${OPEN_PAT}click 45 254
click 300 300
move 420 380
wait asleep
"
measure "$DESIGN" "splash, then empty" ""
measure "$DESIGN" "empty" "$DISMISS"
measure "$DESIGN" "document open" "$OPEN_PAT"
measure "$DESIGN" "tool waiting (measure)" "$MEASURE"
measure "$DESIGN" "pick waiting (link)" "${OPEN_PAT}key a cmd
menu 1007 24
wait asleep
"
measure "$DESIGN" "dialog open (About)" "${OPEN_PAT}menu 1001 1
wait asleep
"
measure "$DESIGN" "alert open (not a pattern)" "${NEW_GARMENT}key o cmd
text \"$ROOT/Makefile\"
key return
wait asleep
"
measure "$DESIGN" "file dialog (caret blinking)" "${NEW_GARMENT}key o cmd
wait asleep
"

# marker: a marker of the shirt made headless first, for the nesting run.
MD=$(fresh marker-files)
cp "$SHIRT/SHIRT.GAR" "$SHIRT/SHIRT.PAT" "$MD/"
env $(runEnv "$MD") VESTAMO_DISPLAY=headless "$MARKER" --new-marker "$MD/SHIRT.GAR" --out "$MD/Q.MRK" > /dev/null 2>&1
measure "$MARKER" "splash, then untitled" ""
measure "$MARKER" "empty (untitled marker)" "$DISMISS"
measure "$MARKER" "document open" "${DISMISS}drop $PLACED
wait asleep
"
measure "$MARKER" "dialog open (nest settings)" "${DISMISS}drop $PLACED
wait asleep
press 410 9
move 420 46
release 420 46
wait asleep
"
measure "$MARKER" "alert open (About)" "${DISMISS}menu 1001 1
wait asleep
"
measure "$MARKER" "nesting job finished" "${DISMISS}drop $MD/Q.MRK
wait asleep
press 410 9
move 420 118
release 420 118
wait asleep
wait seconds 1900
wait asleep
wait seconds 5
wait asleep
"
