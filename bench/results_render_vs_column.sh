#!/usr/bin/env bash
# Whole-process comparison: `ranqor-render --format text` of a file that fills
# the results view, against `column -s, -t` aligning the same file.
#   bench/results_render_vs_column.sh [RUNS]     (default 100 runs of each)
# Builds into build/ first. Prints one line with the mean wall time of each.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-100}

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target ranqor-render bench_results_display >/dev/null

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
file=$dir/full.csv
build/bench/bench_results_display --write-full-capacity "$file"

# Mean milliseconds of one run of the command, output discarded.
time_runs() {
    local start end
    "$@" >/dev/null 2>&1 || true # warm the page cache and the dynamic loader
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do
        "$@" >/dev/null 2>&1 || true
    done
    end=$(date +%s%N)
    awk -v s="$start" -v e="$end" -v n="$runs" 'BEGIN { printf "%.2f", (e - s) / n / 1e6 }'
}

render_ms=$(time_runs build/tools/ranqor-render --format text "$file")
column_ms=$(time_runs column -s, -t "$file")
records=$(tr -cd '\r' <"$file" | wc -c)
bytes=$(wc -c <"$file")
echo "full-capacity file ($records records, $bytes bytes), $runs runs each:" \
    "ranqor-render --format text ${render_ms} ms/run, column -s, -t ${column_ms} ms/run"
