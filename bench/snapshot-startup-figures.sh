#!/usr/bin/env bash
# Start-up on a large album-list snapshot: a valid Spotify snapshot of ALBUMS albums (234,000,
# about 50 MB, under the 64 MB read limit) in the data folder, Spotify chosen and no login. For
# each program given (default: this tree's release build), RUNS starts (5, after one uncounted
# start) in a test session of their own (tools/test-session) with trayer as the tray host:
# - start to tray icon: from the start of the process to its icon under the tray, viewable and
#   painted (bench/floor/TrayIconWatch.cpp);
# - first loop: from the start to the first wait of the main thread's event loop;
# - longest block: the longest time the main thread then kept away from its event loop, over the
#   first WATCH_SECONDS (6) from the start, which take in the launch warm-up at 1.5 s
#   (bench/floor/GuiBlockWatch.cpp);
# - peak memory: the largest resident set by then (VmHWM).
# Medians, and the largest longest block. Run it on the cores kept for benchmarks:
#   flock /work/bench.lock taskset -c 0,1 bench/snapshot-startup-figures.sh [program...]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${MURRELOW_FIGURES_SESSION:-}" ]; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1
    build() { taskset -c 2-7 nice -n 10 "$@" >/dev/null; }
    build cmake --preset bench
    build cmake --build --preset bench -j3 --target murrelow tray_icon_watch gui_block_watch \
        snapshot_file
    programs=("$@")
    [ ${#programs[@]} -gt 0 ] || programs=("$PWD/build/bench/murrelow")
    MURRELOW_FIGURES_SESSION=1 exec tools/test-session "$0" "${programs[@]}"
fi

runs=${RUNS:-5}
albums=${ALBUMS:-234000}
watch_seconds=${WATCH_SECONDS:-6}
watch=$PWD/build/bench/bench/tray_icon_watch
block_watch=$PWD/build/bench/bench/gui_block_watch

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

build/bench/bench/snapshot_file "$scratch/snapshot.json" "$albums"
echo "snapshot: $albums albums, $(stat -c %s "$scratch/snapshot.json") bytes" >&2

trayer --edge top --align right --widthtype pixel --width 200 --height 24 --SetDockType true \
    >/dev/null 2>&1 &
pids+=($!)
tray=
for _ in $(seq 100); do
    tray=$(xdotool search --name '^panel$' 2>/dev/null | head -1) && [ -n "$tray" ] && break
    sleep 0.1
done
[ -n "$tray" ] || { echo "trayer did not start" >&2; exit 1; }

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
largest() { sort -n | tail -1; }

# One start of $1 on new folders with the snapshot; appends to the figures of program $2.
start_once() {
    local program=$1 index=$2 count=$3 home
    home=$(mktemp -d "$scratch/home.XXXXXX")
    mkdir -p "$home/config/Murrelow" "$home/data/Pendrel"
    printf '{"musicServiceKind": {"text": "spotify"}}\n' >"$home/config/Murrelow/defaults.json"
    cp "$scratch/snapshot.json" "$home/data/Pendrel/album-cache-spotify.json"
    local begin pid tray_ms blocks peak
    begin=$(now_ms)
    XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data "$program" >>"$home/log" 2>&1 &
    pid=$!
    pids+=("$pid")
    "$block_watch" "$pid" "$begin" "$watch_seconds" >"$home/blocks" &
    tray_ms=$("$watch" "$tray" Murrelow "$begin" 20) || true
    wait $!
    blocks=$(cat "$home/blocks")
    peak=$(awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ "$count" = 1 ]; then
        echo "$tray_ms" >>"$scratch/tray.$index"
        echo "${blocks% *}" >>"$scratch/loop.$index"
        echo "${blocks#* }" >>"$scratch/block.$index"
        echo "$peak" >>"$scratch/peak.$index"
    fi
    echo "  $program: tray ${tray_ms} ms, first loop and longest block ${blocks} ms," \
        "peak ${peak} MiB" >&2
}

for run in $(seq 0 "$runs"); do
    index=0
    for program in "$@"; do
        start_once "$program" "$index" "$([ "$run" -gt 0 ] && echo 1 || echo 0)"
        index=$((index + 1))
    done
done

echo
echo "Measured on $(nproc) core(s) ($(taskset -pc $$ | sed 's/.*: //')), $(date -u '+%F %H:%M') UTC;" \
    "$albums albums, $(stat -c %s "$scratch/snapshot.json") bytes, median of $runs starts."
printf '%-10s %14s %13s %23s %20s %12s  %s\n' "" "start to tray" "first loop" \
    "longest block (median)" "longest block (max)" "peak memory" "program"
index=0
for program in "$@"; do
    printf '%-10s %11s ms %10s ms %20s ms %17s ms %8s MiB  %s\n' "program $index" \
        "$(median <"$scratch/tray.$index")" "$(median <"$scratch/loop.$index")" \
        "$(median <"$scratch/block.$index")" "$(largest <"$scratch/block.$index")" \
        "$(median <"$scratch/peak.$index")" "$program"
    index=$((index + 1))
done
