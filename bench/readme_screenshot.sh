#!/usr/bin/env bash
# The README's and the software centre listing's screenshot: ranqor under Xvfb (no window manager)
# with a fresh HOME, drawn at 150 % as on a high-density screen in a 1280 x 720 window, showing the
# example season given on the command line from a folder of the example results files; the window
# alone captured.
#   bench/readme_screenshot.sh [OUTPUT]     (default docs/screenshot.png)
# Needs build/ranqor, xvfb-run, xdotool and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")
program=$PWD/build/ranqor
width=1280 height=720 scale=1.5

# The folder list shows the whole path, so the files sit in a folder with a
# plain name rather than a random temporary one.
results=/tmp/ranqor-examples
mkdir "$results"
dir=$(mktemp -d)
trap 'rm -rf "$dir" "$results"' EXIT
mkdir -p "$dir/home" "$dir/config"
cp examples/*.csv "$results/"
export HOME=$dir/home XDG_CONFIG_HOME=$dir/config PROGRAM=$program OUT=$out QT_SCALE_FACTOR=$scale
export WIDTH=$width HEIGHT=$height
cd "$results"
xvfb-run -a -s "-screen 0 1600x1000x24" bash -euo pipefail -c '
  "$PROGRAM" season.csv & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  wid=$(xdotool search --sync --onlyvisible --name "Race results" | head -n 1)
  # Without a window manager the window has no frame: this is the size captured.
  xdotool windowsize --sync "$wid" "$WIDTH" "$HEIGHT"
  sleep 2
  import -window "$wid" "$OUT.full.png"
'
convert "$out.full.png" -strip -colors 128 "$out"
rm -f "$out.full.png"
identify -format '%f: %wx%h\n' "$out"
ls -l "$out"
