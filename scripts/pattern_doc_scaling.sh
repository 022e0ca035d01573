#!/bin/bash
# How importing, saving and opening a pattern document grow with its size: an AAMA DXF file of
# N pieces of 44 vertices (one size, and 1,000 pieces graded over 5 sizes) is generated, then
#   import        design --import FILE.dxf --kind dxf                (read and translated only)
#   import+save   design --import FILE.dxf --kind dxf --out DOC.PAT  (saved as a document)
#   open          design headless, File > Open of DOC.PAT by an event script, then closed
# are timed, each REPEAT times (the best kept), as processor seconds (user + system, the machine
# may be shared) and wall seconds. Save is import+save less import; open is the run less the
# same run opening a document of one piece. Prints a table.
#
#   scripts/pattern_doc_scaling.sh [BUILD_DIR] [COUNTS]   (default build/release, "200 1000 2000 5000")
#
# The design program must have been built in BUILD_DIR (make build-release, or the target
# design of any tree).
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/release}
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
COUNTS=${2:-200 1000 2000 5000}
REPEAT=${REPEAT:-3}
DESIGN=$BUILD/design/design
[ -x "$DESIGN" ] || { echo "$DESIGN is not built" >&2; exit 1; }
WORK=$(mktemp -d)
if [ -n "${KEEP:-}" ]; then echo "runs kept in $WORK" >&2; else trap 'rm -rf "$WORK"' EXIT; fi
mkdir -p "$WORK/config" "$WORK/data" "$WORK/runtime"
chmod 700 "$WORK/runtime"
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK/runtime
export VESTAMO_DISPLAY=headless
cd "$WORK" || exit 1

# gen PIECES SIZES OUT: the AAMA file, one block per piece and size, placed by an insert.
gen() {
  python3 - "$@" << 'EOF'
import math, sys
pieces, sizes, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
verts = 44
lines = []
def g(code, value):
    lines.append(f"{code:>3}\n{value}\n")
def name(p, z):
    return f"P{p}" + (f"_S{z}" if sizes > 1 else "")
g(0, "SECTION"); g(2, "BLOCKS")
for p in range(pieces):
    for z in range(sizes):
        g(0, "BLOCK"); g(8, "1"); g(2, name(p, z)); g(70, "0"); g(10, "0.0"); g(20, "0.0"); g(3, name(p, z))
        g(0, "POLYLINE"); g(8, "1"); g(66, "1"); g(70, "1")
        r = 100 + (p % 50) + 3 * z
        pts = [(r * math.cos(2 * math.pi * i / verts), 0.6 * r * math.sin(2 * math.pi * i / verts)) for i in range(verts)]
        for x, y in pts:
            g(0, "VERTEX"); g(8, "1"); g(10, f"{x:.3f}"); g(20, f"{y:.3f}")
        g(0, "SEQEND"); g(8, "1")
        for x, y in pts[::4]:
            g(0, "POINT"); g(8, "2"); g(10, f"{x:.3f}"); g(20, f"{y:.3f}")
        g(0, "LINE"); g(8, "7"); g(10, "0.0"); g(20, f"{-0.4 * r:.3f}"); g(11, "0.0"); g(21, f"{0.4 * r:.3f}")
        for t in (f"Piece Name: P{p}", f"Size: S{z}", "Quantity: 1"):
            g(0, "TEXT"); g(8, "1"); g(10, "0.0"); g(20, "0.0"); g(40, "2.0"); g(1, t)
        g(0, "ENDBLK")
g(0, "ENDSEC"); g(0, "SECTION"); g(2, "ENTITIES")
for p in range(pieces):
    for z in range(sizes):
        g(0, "INSERT"); g(8, "1"); g(2, name(p, z)); g(10, f"{300.0 * (p % 70):.1f}"); g(20, f"{250.0 * (p // 70):.1f}")
for t in ("AUTHOR: Vestamo", "UNITS: METRIC", f"SAMPLE SIZE: S{sizes // 2}", "STYLE NAME: SCALING"):
    g(0, "TEXT"); g(8, "1"); g(1, t)
g(0, "ENDSEC"); g(0, "EOF")
open(out, "w").write("".join(lines))
EOF
}

# run LABEL COMMAND...: the best of REPEAT runs as "cpu wall" (seconds); fails the script when
# the program does.
run() {
  local best_cpu="" best_wall="" i out
  for ((i = 0; i < REPEAT; i++)); do
    rm -f ./*.GAR.new x.GAR
    if ! /usr/bin/time -o run.time -f "%U %S %e" "$@" > /dev/null 2> run.err; then
      echo "failed: $* ($(tail -3 run.err))" >&2
      exit 1
    fi
    out=$(tail -1 run.time)
    if ! grep -q '^[0-9.]* [0-9.]* [0-9.]*$' <<< "$out"; then
      echo "failed: $* ($(tail -3 run.err))" >&2
      exit 1
    fi
    read -r u s w <<< "$out"
    local cpu
    cpu=$(awk -v a="$u" -v b="$s" 'BEGIN { printf "%.2f", a + b }')
    if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then
      best_cpu=$cpu
      best_wall=$w
    fi
  done
  echo "$best_cpu $best_wall"
}

# The event script that opens DOC and closes the program once it waits again. A new garment
# first, as a pattern maker starts.
openScript() {
  cat > "open.txt" << EOF
click 5 740
wait asleep
key n cmd shift
text "x.GAR"
key return
key escape
wait asleep
key o cmd
text "$1"
key return
wait asleep
close
EOF
}

# The preferences a first start writes, so that no first-run question stands in the way.
env -u VESTAMO_EVENT_SCRIPT "$DESIGN" > /dev/null 2>&1

gen 1 1 one.dxf
"$DESIGN" --import one.dxf --kind dxf --out one.PAT > /dev/null 2>&1 || { echo "the one-piece import failed" >&2; exit 1; }
openScript "$WORK/one.PAT"
read -r base_cpu base_wall <<< "$(run env VESTAMO_EVENT_SCRIPT=open.txt "$DESIGN")"

minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a - b }'; }
megabytes() { awk -v n="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", n / 1e6 }'; }

echo "Pattern documents of 44-vertex pieces, processor seconds (wall seconds), best of $REPEAT"
echo
echo "| pieces | sizes | DXF MB | document MB | import | save | import+save | open |"
echo "|---|---|---|---|---|---|---|---|"
row() {
  local n=$1 sizes=$2 f=p$1x$2
  gen "$n" "$sizes" "$f.dxf"
  read -r ic iw <<< "$(run "$DESIGN" --import "$f.dxf" --kind dxf)"
  read -r sc sw <<< "$(run "$DESIGN" --import "$f.dxf" --kind dxf --out "$f.PAT")"
  openScript "$WORK/$f.PAT"
  read -r oc ow <<< "$(run env VESTAMO_EVENT_SCRIPT=open.txt "$DESIGN")"
  printf '| %s | %s | %s | %s | %s (%s) | %s (%s) | %s (%s) | %s (%s) |\n' "$n" "$sizes" \
    "$(megabytes "$f.dxf")" "$(megabytes "$f.PAT")" \
    "$ic" "$iw" "$(minus "$sc" "$ic")" "$(minus "$sw" "$iw")" "$sc" "$sw" \
    "$(minus "$oc" "$base_cpu")" "$(minus "$ow" "$base_wall")"
  rm -f "$f.dxf" "$f.PAT" "$f.GAR"
}
for n in $COUNTS; do row "$n" 1; done
row 1000 5
