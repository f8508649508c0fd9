#!/usr/bin/env bash
# Idle cost of following: the real program shows a results file while nothing
# changes, with "Follow changes" on and then off (the saved setting); for each,
# over SECONDS (default 10) after it settled, the CPU time and the context
# switches of all its threads (/proc/PID/task/*), and perf stat's count when
# perf can attach. A last run with following on appends one record halfway,
# to show that the counters do see the program wake.
#   bench/follow_idle.sh [SECONDS]
# The platform is the inherited one (a display, or QT_QPA_PLATFORM); offscreen
# when neither is set. Builds into build/ first.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target ranqor >/dev/null
if [[ -z "${DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    export QT_QPA_PLATFORM=offscreen
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/races" "$dir/config/ranqor"
cp examples/season.csv "$dir/races/live.csv"
cp examples/sprint.csv "$dir/races/sprint.csv"
export HOME=$dir XDG_CONFIG_HOME=$dir/config

# CPU ticks (user + system) and context switches of every thread of $1.
sample() {
    local ticks=0 switches=0 task
    for task in /proc/"$1"/task/*; do
        ticks=$((ticks + $(awk '{ print $14 + $15 }' "$task/stat")))
        switches=$((switches + $(awk '/ctxt_switches/ { s += $2 } END { print s }' "$task/status")))
    done
    echo "$ticks $switches"
}

run() { # label, follow (1/0), whether to append halfway
    printf '[Software\\Brevanta\\Ranqor]\n"Follow"=dword:%s\n' "$2" >"$dir/config/ranqor/settings.ini"
    build/ranqor "$dir/races/live.csv" >/dev/null 2>&1 &
    local pid=$!
    sleep 3
    local before after perf=""
    before=$(sample $pid)
    if [[ $3 == append ]]; then
        (sleep $((seconds / 2)) && printf '17,7800000,APP,Appended\r\n' >>"$dir/races/live.csv") &
    fi
    if command -v perf >/dev/null && perf stat -x, -e context-switches,task-clock -p $pid -o "$dir/perf" -- sleep "$seconds" 2>/dev/null; then
        perf=$(awk -F, '/context-switches/ { cs = ($1 ~ /not counted/) ? "0 (never scheduled)" : $1 } /task-clock/ { tc = $1 } END { printf "perf: %s context switches, %.2f ms task clock", cs, tc }' "$dir/perf")
    else
        sleep "$seconds"
    fi
    after=$(sample $pid)
    kill $pid
    wait $pid 2>/dev/null || true
    read -r t0 s0 <<<"$before"
    read -r t1 s1 <<<"$after"
    echo "$1: over ${seconds} s, $((t1 - t0)) CPU ticks ($(getconf CLK_TCK) a second), $((s1 - s0)) context switches; $perf"
}

run "following, nothing changes" 1 none
run "not following, nothing changes" 0 none
run "following, one record appended" 1 append
