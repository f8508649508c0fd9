#!/usr/bin/env bash
# The README's screenshot: ranqor under Xvfb (no window manager) with a fresh
# HOME, started in a folder of the example results files, season.csv chosen by
# a click on its row in the file list, the window alone captured.
#   bench/readme_screenshot.sh [OUTPUT]     (default docs/screenshot.png)
# Needs build/ranqor, xvfb-run, xdotool and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")
program=$PWD/build/ranqor

# The folder list shows the whole path, so the files sit in a folder with a
# plain name rather than a random temporary one.
results=/tmp/ranqor-examples
mkdir "$results"
dir=$(mktemp -d)
trap 'rm -rf "$dir" "$results"' EXIT
mkdir -p "$dir/home" "$dir/config"
cp examples/*.csv "$results/"

export HOME=$dir/home XDG_CONFIG_HOME=$dir/config PROGRAM=$program OUT=$out
cd "$results"
xvfb-run -a -s "-screen 0 1280x800x24" bash -euo pipefail -c '
  "$PROGRAM" & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  wid=$(xdotool search --sync --onlyvisible --name "Race results" | head -n 1)
  sleep 1
  # The file list lists broken-time, no-records, season, sprint: season.csv is
  # the third row. The list starts at (152, 28) of the client area, rows 16
  # pixels high, both scaled with the window font.
  scale=$(xwininfo -id "$wid" | awk "/Width:/ { print \$2 / 798 }")
  x=$(awk -v s="$scale" "BEGIN { printf \"%d\", (152 + 60) * s }")
  y=$(awk -v s="$scale" "BEGIN { printf \"%d\", (28 + 2 + 2 * 16 + 8) * s }")
  xdotool mousemove --window "$wid" "$x" "$y" click 1
  sleep 1
  import -window "$wid" "$OUT.full.png"
'
convert "$out.full.png" -strip -colors 64 "$out"
rm -f "$out.full.png"
ls -l "$out"
