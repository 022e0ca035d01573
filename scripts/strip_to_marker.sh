#!/bin/bash
# Makes a marker of a strip-packing instance: its items as the pieces of one garment (an AAMA
# DXF file, one block a piece, its demand times COPIES as the piece's quantity, one instance
# unit as UNIT millimetres), imported by `design` into a garment and laid out by
# `marker --new-marker` on a fabric as wide as the strip.
#
#   scripts/strip_to_marker.sh BUILD_DIR INSTANCE.json OUT.MRK [COPIES] [UNIT]
#
# COPIES (default 1) multiplies every demand; UNIT is the millimetres of one unit (by default
# the unit that makes the fabric 150 cm wide).
# The DXF file, the garment and its pattern document stay in OUT.files/ beside the marker.
# BUILD_DIR holds design/design and marker/marker (a release tree).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$1
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
IN=$(realpath "$2")
OUT=$(realpath -m "$3")
COPIES=${4:-1}
UNIT=${5:-auto}
# The garment and its pattern document stay beside the marker, which names them.
name=$(basename "$OUT" .MRK)
WORK=$(dirname "$OUT")/$name.files
mkdir -p "$WORK/config" "$WORK/data" "$WORK/runtime"
chmod 700 "$WORK/runtime"
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK/runtime
export VESTAMO_DISPLAY=headless
width=$(python3 - "$IN" "$WORK/$name.dxf" "$COPIES" "$UNIT" << 'EOF'
import json, sys
src, out, copies = sys.argv[1], sys.argv[2], int(sys.argv[3])
doc = json.load(open(src))
unit = 1500.0 / doc["strip_height"] if sys.argv[4] == "auto" else float(sys.argv[4])
lines = []
def g(code, value):
    lines.append(f"{code:>3}\n{value}\n")
g(0, "SECTION"); g(2, "BLOCKS")
items = doc["items"]
for it in items:
    pts = it["shape"]["data"]
    if len(pts) > 1 and pts[0] == pts[-1]:
        pts = pts[:-1]
    xs = [p[0] for p in pts]; ys = [p[1] for p in pts]
    x0, y0 = min(xs), min(ys)
    name = f"I{it['id']}"
    g(0, "BLOCK"); g(8, "1"); g(2, name); g(70, "0"); g(10, "0.0"); g(20, "0.0"); g(3, name)
    g(0, "POLYLINE"); g(8, "1"); g(66, "1"); g(70, "1")
    for x, y in pts:
        g(0, "VERTEX"); g(8, "1"); g(10, f"{(x - x0) * unit:.4f}"); g(20, f"{(y - y0) * unit:.4f}")
    g(0, "SEQEND"); g(8, "1")
    for t in (f"Piece Name: {name}", "Size: M", f"Quantity: {it.get('demand', 1) * copies}"):
        g(0, "TEXT"); g(8, "1"); g(10, "0.0"); g(20, "0.0"); g(40, "2.0"); g(1, t)
    g(0, "ENDBLK")
g(0, "ENDSEC"); g(0, "SECTION"); g(2, "ENTITIES")
x = 0.0
for it in items:
    g(0, "INSERT"); g(8, "1"); g(2, f"I{it['id']}"); g(10, f"{x:.1f}"); g(20, "0.0")
    x += 2000.0
for t in ("AUTHOR: Vestamo", "UNITS: METRIC", "SAMPLE SIZE: M", "STYLE NAME: " + doc.get("name", "STRIP").upper()):
    g(0, "TEXT"); g(8, "1"); g(1, t)
g(0, "ENDSEC"); g(0, "EOF")
open(out, "w").write("".join(lines))
print(f"{doc['strip_height'] * unit / 10.0:.4f}")
EOF
)
cd "$WORK"
"$BUILD/design/design" --import "$name.dxf" --kind dxf --out "$name.PAT" > import.out 2> import.err ||
  { echo "strip_to_marker.sh: the import failed: $(tail -3 import.err)" >&2; exit 1; }
gar=$(ls ./*.GAR 2> /dev/null | head -1)
[ -n "$gar" ] || { echo "strip_to_marker.sh: the import wrote no garment" >&2; exit 1; }
"$BUILD/marker/marker" --new-marker "$gar" --width "$width" --out "$OUT" > new.out 2> new.err ||
  { echo "strip_to_marker.sh: --new-marker failed: $(tail -3 new.err)" >&2; exit 1; }
echo "$OUT: width $width cm"
