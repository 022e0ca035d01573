#!/usr/bin/env bash
# Walks the README's steps as a new user takes them and checks the files they leave:
#   1. "A first pattern in design", menu by menu: a garment of five sizes and its first pattern,
#      a rectangle piece, seam allowance, grading, save, DXF with its RUL, an SVG per size and
#      a plot,
#   2. the command lines of "Command lines" on that DXF (imported and exported again, a marker
#      made, nested and checked),
#   3. "A first marker in marker", menu by menu, on the garment of step 1: a new marker 150 cm
#      wide, the garment added with quantities, automatic nesting, save, the cost report, a
#      plot and a cut file.
# Every program runs with a folder of its own and an event script (the menus are chosen by
# number, the dialogs answered by keys and clicks as a user would); its picture at each step is
# kept in the work folder.
#
#   scripts/readme_walk.sh [--xvfb] [BUILD_DIR]   (default build/release; make build-release first)
#
# --xvfb runs the programs' SDL display under a virtual X server (xvfb-run), as a user sees them;
# without it they run on the headless display. Exit status 0 when every step left what it should,
# else 1 with the steps that did not; the work folder is kept then (its path is printed).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
display=headless
if [ "${1:-}" = "--xvfb" ]; then display=sdl; shift; fi
build=$(cd "${1:-$root/build/release}" && pwd)
design=$build/design/design
marker=$build/marker/marker
[ -x "$design" ] && [ -x "$marker" ] || { echo "readme_walk: build $build first" >&2; exit 2; }

if [ "$display" = sdl ] && [ -z "${READMEWALK_UNDER_XVFB:-}" ]; then
  command -v xvfb-run > /dev/null || { echo "readme_walk: xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }
  READMEWALK_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --xvfb "$build"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/readme_walk.XXXXXX")
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Nothing is opened in a browser: the SVG export offers its file to the desktop's viewer.
mkdir -p "$work/bin" && printf '#!/bin/sh\nexit 0\n' > "$work/bin/xdg-open" && chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

failed=()
check() {  # DESCRIPTION TEST...
  local what=$1; shift
  if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; failed+=("$what"); fi
}
nonempty() { [ -s "$1" ]; }
has() { grep -q -- "$2" "$1" 2>/dev/null; }

# A program under its event script, in folder $1 (the script is $1/script.txt).
run_gui() {  # FOLDER PROGRAM RESOURCES ARGS...
  local folder=$1 program=$2 resources=$3; shift 3
  (cd "$folder" && VESTAMO_DISPLAY=$display VESTAMO_RESOURCE_FILE=$resources \
     VESTAMO_EVENT_SCRIPT=$folder/script.txt VESTAMO_ALERT_TRACE=$folder/alerts.txt \
     VESTAMO_COMMAND_TRACE=$folder/commands.txt timeout 300 "$program" "$@" \
     > "$folder/out.txt" 2> "$folder/err.txt")
}

# On the screen a first start asks about its missing preferences file; a headless start of each
# program writes it first, as a user's first start would have.
if [ "$display" = sdl ]; then
  for p in design marker; do
    (cd "$work" && : > seed.txt && VESTAMO_DISPLAY=headless VESTAMO_RESOURCE_FILE=$build/$p/$p.rsrc \
       VESTAMO_EVENT_SCRIPT=$work/seed.txt timeout 60 "$build/$p/$p" > /dev/null 2>&1) || true
  done
fi

# ---- 1. A first pattern in design
pat=$work/pattern
mkdir -p "$pat"
# The splash goes with the first click; Ctrl+Shift+N names the garment, then its first pattern.
# The rectangle tool (the palette's second button) takes two corners; Garment Sizes keeps its
# five sizes; Select All, Edge Seam Width 1 cm, Apply Seam Allowance, Show Graded Cut Lines;
# the select tool, the lower right corner clicked, Grade Point with steps of 1 cm (the
# increment typed, then +dx and +dy).
# Then Save, Export DXF (format 3 with RUL), Export SVG with every size chosen (a click on the
# first size, a shift-click on the last) and Plot to the plotter's file (the device dialog,
# then the file's name).
cat > "$pat/script.txt" <<EOF
click 5 740
wait asleep
key n cmd shift
wait asleep
text "shirt.GAR"
key return
wait asleep
text "front.PAT"
key return
wait asleep
click 45 92
click 151 342
click 351 502
wait asleep
menu 1011 6
wait asleep
key return
wait asleep
key a cmd
menu 1007 15
wait asleep
text "1"
key return
wait asleep
menu 1007 17
wait asleep
menu 1007 19
wait asleep
click 45 65
click 500 600
click 351 502
wait asleep
menu 1006 7
wait asleep
text "1"
click 657 341
click 597 367
wait asleep
shot $pat/grading.png
key return
wait asleep
shot $pat/pattern.png
key s cmd
wait asleep
menu 1002 8
wait asleep
shot $pat/dxf-dialog.png
key return
wait asleep
key return
wait asleep
menu 1002 17
wait asleep
click 233 188
click 233 252 shift
wait asleep
shot $pat/svg-dialog.png
key return
wait asleep
menu 1002 14
wait asleep
key return
wait asleep
key return
wait asleep
shot $pat/end.png
key q cmd
wait asleep
key escape
EOF
run_gui "$pat" "$design" "$build/design/design.rsrc" || true
check "design: the garment file is saved" nonempty "$pat/shirt.GAR"
check "design: the pattern document is saved" nonempty "$pat/front.PAT"
check "design: the garment holds its first pattern" has "$pat/shirt.GAR" "front"
check "design: Export DXF writes the DXF" bash -c "ls '$pat'/*.DXF '$pat'/*.dxf 2>/dev/null | grep -q ."
check "design: Export DXF writes its RUL" bash -c "ls '$pat'/*.RUL '$pat'/*.rul 2>/dev/null | grep -q ."
check "design: Export SVG writes an SVG for each of the five sizes" \
  bash -c "[ \$(ls '$pat'/front-*.svg 2>/dev/null | wc -l) -eq 5 ]"
check "design: Plot writes the plot file" nonempty "$pat/front.PLT"

# ---- 2. Command lines, on the DXF the first pattern was exported to
cli=$work/cli
mkdir -p "$cli/OUT"
cp "$pat/shirt.DXF" "$cli/PIECES.DXF" 2>/dev/null || true
cp "$pat/shirt.RUL" "$cli/PIECES.RUL" 2>/dev/null || true
design_cli() { (cd "$cli" && VESTAMO_DISPLAY=headless VESTAMO_RESOURCE_FILE=$build/design/design.rsrc "$design" "$@"); }
marker_cli() { (cd "$cli" && VESTAMO_DISPLAY=headless VESTAMO_RESOURCE_FILE=$build/marker/marker.rsrc "$marker" "$@"); }
design_cli --import PIECES.DXF --out SHIRT.PAT --print-summary > "$cli/summary.json" 2> "$cli/import.err" || true
check "design --import writes the pattern document and its garment" nonempty "$cli/SHIRT.PAT"
check "design --import --print-summary prints its summary" has "$cli/summary.json" '"patterns"'
design_cli --import PIECES.DXF --export-dxf OUT/SHIRT.DXF --format 3 > /dev/null 2> "$cli/export.err" || true
check "design --export-dxf writes the DXF" has "$cli/OUT/SHIRT.DXF" "Piece Name: front"
check "design --export-dxf writes its RUL" nonempty "$cli/OUT/SHIRT.RUL"
marker_cli --new-marker SHIRT.GAR --width 150 --out SHIRT.MRK > /dev/null 2> "$cli/new.err" || true
check "marker --new-marker writes the marker" nonempty "$cli/SHIRT.MRK"
marker_cli --nest SHIRT.MRK --seconds 10 --out SHIRT.MRK > "$cli/nest.json" 2> "$cli/nest.err" || true
check "marker --nest saves a legal layout" has "$cli/nest.json" '"saved": true'
marker_cli --check SHIRT.MRK > "$cli/check.txt" 2>&1 || true
check "marker --check says the layout is legal" has "$cli/check.txt" '"legal": true'
check "marker --check lists the placed pieces" has "$cli/check.txt" '"placed": [1-9]'


# ---- 3. A first marker in marker, on the garment of step 1
mrk=$work/marker
mkdir -p "$mrk"
cp "$pat/shirt.GAR" "$pat/front.PAT" "$mrk"/ 2>/dev/null || true
# New Marker, Marker Settings (the width field comes selected: 150), Add Garment, Garment
# Quantities (one of each size typed into the Ordered column), Queue and Start (the test clock
# runs the nesting budget out at once), Save as SHIRT.MRK, Marker Information by Weight with its
# Print button (the page set-up, then the print dialog's file), Plot, Plot and Write Cut File,
# and Exit, saving the marker when asked.
{
  cat <<EOF
wait asleep
key n cmd
wait asleep
menu 1004 1
wait asleep
text "150"
key return
wait asleep
menu 1004 6
wait asleep
text "shirt.GAR"
key return
wait asleep
menu 1004 3
wait asleep
EOF
  for row in 223 241 259 277; do printf 'click 605 %d\ntext "1"\n' "$row"; done
  cat <<EOF
wait asleep
shot $mrk/quantities.png
click 666 164
wait asleep
menu 1008 7
wait asleep
wait seconds 1900
wait asleep
wait seconds 5
wait asleep
shot $mrk/nested.png
key s cmd
wait asleep
text "SHIRT.MRK"
key return
wait asleep
menu 1004 31
wait asleep
click 244 514
wait asleep
key return
wait asleep
key return
wait asleep
click 774 514
wait asleep
menu 1002 16
wait asleep
key return
wait asleep
key return
wait asleep
key return
wait asleep
key return
wait asleep
key return
wait asleep
shot $mrk/end.png
key q cmd
wait asleep
key return
EOF
} > "$mrk/script.txt"
run_gui "$mrk" "$marker" "$build/marker/marker.rsrc" || true
check "marker: the marker is saved" nonempty "$mrk/SHIRT.MRK"
(cd "$mrk" && VESTAMO_DISPLAY=headless VESTAMO_RESOURCE_FILE=$build/marker/marker.rsrc \
   "$marker" --check SHIRT.MRK > "$mrk/check.txt" 2>&1) || true
check "marker: the saved layout is legal" has "$mrk/check.txt" '"legal": true'
check "marker: the saved layout has its pieces placed" has "$mrk/check.txt" '"placed": [1-9]'
check "marker: the cost report is printed" nonempty "$mrk/print.pdf"
check "marker: the plot file is written" nonempty "$mrk/SHIRT.PLT"
check "marker: the cut file is written" nonempty "$mrk/SHIRT.ICT"

if [ ${#failed[@]} -eq 0 ]; then
  rm -rf "$work"
  echo "readme_walk: every step left what it should"
  exit 0
fi
echo "readme_walk: ${#failed[@]} steps failed; the work folder $work keeps their files and pictures" >&2
exit 1
