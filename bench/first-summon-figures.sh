#!/usr/bin/env bash
# The first summon on a large album-list snapshot: ALBUMS (50,000) albums of one service in the
# data folder and that service chosen, with no Music app (none on Linux) and no Spotify login.
# Spotify's albums name their covers on a local https origin where nothing listens, so that no
# request leaves the machine and each cover fails as a network request does. For each program
# given (default: this tree's release build) and each service, RUNS starts (3, after one
# uncounted start) in a test session of their own (tools/test-session) with trayer as the tray
# host: once the icon is in the tray and the launch warm-up is over, the shortcut (⌥⌘J) summons
# the panel, and bench/floor/GuiBlockWatch.cpp reports the longest time the main thread then kept
# away from its event loop over WATCH_SECONDS (8). Medians, and the largest. Run it on the cores
# kept for benchmarks:
#   flock /work/bench.lock taskset -c 0,1 bench/first-summon-figures.sh [program...]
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

runs=${RUNS:-3}
albums=${ALBUMS:-50000}
watch_seconds=${WATCH_SECONDS:-8}
services=(spotify appleMusic)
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

for service in "${services[@]}"; do
    build/bench/bench/snapshot_file "$scratch/$service.json" "$albums" "$service" \
        https://127.0.0.1:9
done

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

# One start of $1 on new folders with the snapshot of service $3, and one summon; appends to the
# figures of program $2 when $4 is 1.
summon_once() {
    local program=$1 index=$2 service=$3 count=$4 home
    home=$(mktemp -d "$scratch/home.XXXXXX")
    mkdir -p "$home/config/Murrelow" "$home/data/Pendrel"
    printf '{"musicServiceKind": {"text": "%s"}}\n' "$service" \
        >"$home/config/Murrelow/defaults.json"
    cp "$scratch/$service.json" "$home/data/Pendrel/album-cache-$service.json"
    local begin pid tray_ms summoned blocks
    begin=$(now_ms)
    XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data "$program" >>"$home/log" 2>&1 &
    pid=$!
    pids+=("$pid")
    tray_ms=$("$watch" "$tray" Murrelow "$begin" 20) || true
    sleep 3 # past the launch warm-up, 1.5 s after the start
    summoned=$(now_ms)
    "$block_watch" "$pid" "$summoned" "$watch_seconds" >"$home/blocks" &
    local watching=$!
    sleep 0.2
    xdotool key alt+super+j
    wait "$watching"
    blocks=$(cat "$home/blocks")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ "$count" = 1 ]; then
        echo "${blocks#* }" >>"$scratch/block.$index.$service"
    fi
    echo "  $program, $service: tray ${tray_ms} ms, longest block after the summon" \
        "${blocks#* } ms" >&2
}

for run in $(seq 0 "$runs"); do
    index=0
    for program in "$@"; do
        for service in "${services[@]}"; do
            summon_once "$program" "$index" "$service" "$([ "$run" -gt 0 ] && echo 1 || echo 0)"
        done
        index=$((index + 1))
    done
done

echo
echo "Measured on $(nproc) core(s) ($(taskset -pc $$ | sed 's/.*: //')), $(date -u '+%F %H:%M') UTC;" \
    "$albums albums, median of $runs first summons."
printf '%-10s %-11s %23s %20s  %s\n' "" "service" "longest block (median)" \
    "longest block (max)" "program"
index=0
for program in "$@"; do
    for service in "${services[@]}"; do
        printf '%-10s %-11s %20s ms %17s ms  %s\n' "program $index" "$service" \
            "$(median <"$scratch/block.$index.$service")" \
            "$(largest <"$scratch/block.$index.$service")" "$program"
    done
    index=$((index + 1))
done
