#!/usr/bin/env bash
# Takes the README's two pictures: a pattern in design and a nested marker in marker, each the
# program's whole frame written by its event script ("shot FILE"), then made small for docs/.
#
#   scripts/screenshots.sh [BUILD_DIR]      (default build/release; make build-release first)
#
# It works in a folder of its own, with the shirt garment of the marker's tests: a marker of
# 150 cm is made and nested for 10 s headless, as the README's command lines do, then each
# program opens its file on the headless display and pictures it. Needs ImageMagick's convert
# for the scaling (apt-get install imagemagick); without it the full-size pictures are kept.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
design=$build/design/design
marker=$build/marker/marker
[ -x "$design" ] && [ -x "$marker" ] || { echo "screenshots: build $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root"/marker/files/tests/fixtures/shirt/SHIRT.GAR "$root"/marker/files/tests/fixtures/shirt/SHIRT.PAT "$work"/
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export VESTAMO_DISPLAY=headless

run() {  # PROGRAM RESOURCES SCRIPT ARGS...
  local program=$1 resources=$2 script=$3; shift 3
  VESTAMO_RESOURCE_FILE=$resources VESTAMO_EVENT_SCRIPT=$script timeout 120 "$program" "$@" \
    > "$work/out.txt" 2> "$work/err.txt" || { cat "$work/err.txt" >&2; return 1; }
}

cd "$work"
VESTAMO_RESOURCE_FILE=$build/marker/marker.rsrc "$marker" --new-marker SHIRT.GAR --width 150 --out SHIRT.MRK
VESTAMO_RESOURCE_FILE=$build/marker/marker.rsrc "$marker" --nest SHIRT.MRK --seconds 10 --out SHIRT.MRK

# The splash goes by itself; each script waits until the program is idle before its picture.
printf 'wait asleep\nkey 3 cmd\nwait asleep\nshot %s\nkey q cmd\n' "$work/marker.png" > marker.txt
run "$marker" "$build/marker/marker.rsrc" "$work/marker.txt" SHIRT.MRK
printf 'wait asleep\nclick 5 740\nwait asleep\nmenu 1005 7\nwait asleep\nmenu 1005 5\nwait asleep\nshot %s\nkey q cmd\n' "$work/design.png" > design.txt
run "$design" "$build/design/design.rsrc" "$work/design.txt" SHIRT.GAR SHIRT.PAT

mkdir -p "$root/docs"
for name in design marker; do
  if command -v convert >/dev/null 2>&1 && convert -version 2>/dev/null | grep -q ImageMagick; then
    convert "$work/$name.png" -resize 800x -strip -colors 64 "$root/docs/$name.png"
  else
    cp "$work/$name.png" "$root/docs/$name.png"
  fi
  echo "screenshots: docs/$name.png"
done
