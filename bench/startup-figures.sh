#!/usr/bin/env bash
# Start-up, idle CPU and memory of murrelow next to a bare Qt Quick tray program (the floor,
# bench/floor/TrayFloor.cpp), both built here by the bench preset and measured in the same run,
# inside a test session of their own (tools/test-session: Xvfb, private D-Bus, unlocked keyring)
# with trayer as the tray host. Run it on the cores kept for benchmarks:
#   MURRELOW_WITH_BENCH=1 tools/install-deps
#   flock /work/bench.lock taskset -c 0,1 bench/startup-figures.sh
# Figures:
# - start to tray icon: from the start of the process to its icon under the tray host's window,
#   viewable and painted (bench/floor/TrayIconWatch.cpp); one uncounted start each, then the
#   median of RUNS starts (5) taken in turn, each program on new folders of its own;
# - CPU over IDLE_SECONDS (30) of idle, from /proc/<pid>/stat, once the start has settled;
# - resident memory (RSS and PSS, /proc/<pid>/smaps_rollup) at idle and with 2,000 albums shown:
#   the program's come from the fake Spotify (logged in) and are on screen in the panel summoned
#   with the shortcut, once with their covers and once without (the covers' origin refuses); the
#   floor's window shows a row of 2,000 generated albums without images;
# - CPU over IDLE_SECONDS once the panel with the albums has gone again.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${MURRELOW_FIGURES_SESSION:-}" ]; then
    # The builds run on the shared cores, never the measured ones.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1
    build() { taskset -c 2-7 nice -n 10 "$@" >/dev/null; }
    build cmake --preset bench
    build cmake --build --preset bench -j3 --target murrelow tray_floor tray_icon_watch
    build cmake --preset dev
    build cmake --build --preset dev -j3 --target murrelow_fake_spotify
    MURRELOW_FIGURES_SESSION=1 exec tools/test-session "$0" "$@"
fi

runs=${RUNS:-5}
idle_seconds=${IDLE_SECONDS:-30}
albums=2000
program=$PWD/build/bench/murrelow
floor=$PWD/build/bench/bench/tray_floor
watch=$PWD/build/bench/bench/tray_icon_watch
fake_program=$PWD/build/dev/tests/murrelow-fake-spotify

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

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
# Resident memory in KiB: "<RSS> <PSS>".
memory_kib() { awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { print r, p }' "/proc/$1/smaps_rollup"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2fx", a / b; else print "n/a" }'; }

# Starts "$@" on the folders under $home; sets $started (its pid) and $tray_ms (milliseconds
# from the start to its icon in the tray, or "timeout").
start_to_tray() {
    local class=$1 home=$2
    shift 2
    mkdir -p "$home/config" "$home/data"
    local begin
    begin=$(now_ms)
    XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data "$@" >>"$home/log" 2>&1 &
    started=$!
    pids+=("$started")
    tray_ms=$("$watch" "$tray" "$class" "$begin" 20) || true
}

stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# Percent of one core over $idle_seconds.
idle_cpu() {
    local before after
    before=$(cpu_ticks "$1")
    sleep "$idle_seconds"
    after=$(cpu_ticks "$1")
    awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$idle_seconds" \
        'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

echo "start to tray: one uncounted start each, then $runs each, in turn" >&2
floor_times=()
program_times=()
for run in $(seq 0 "$runs"); do
    start_to_tray TrayFloor "$scratch/floor-$run" "$floor"
    [ "$run" -gt 0 ] && floor_times+=("$tray_ms")
    stop "$started"
    start_to_tray Murrelow "$scratch/murrelow-$run" "$program"
    [ "$run" -gt 0 ] && program_times+=("$tray_ms")
    stop "$started"
done
floor_start=$(printf '%s\n' "${floor_times[@]}" | median)
program_start=$(printf '%s\n' "${program_times[@]}" | median)
echo "  floor: ${floor_times[*]} ms; murrelow: ${program_times[*]} ms" >&2

echo "idle: $idle_seconds s each" >&2
start_to_tray TrayFloor "$scratch/floor-idle" "$floor"
sleep 5
read -r floor_rss floor_pss < <(memory_kib "$started")
floor_cpu=$(idle_cpu "$started")
stop "$started"
# The launch warm-up runs 1.5 s after the start; 5 s leaves it done.
start_to_tray Murrelow "$scratch/murrelow-idle" "$program"
sleep 5
read -r program_rss program_pss < <(memory_kib "$started")
program_cpu=$(idle_cpu "$started")
stop "$started"

echo "$albums albums shown" >&2
start_to_tray TrayFloor "$scratch/floor-albums" "$floor" --albums "$albums"
sleep 5
[ -n "$(xdotool search --onlyvisible --name '^Tray floor$' 2>/dev/null)" ] ||
    { echo "the floor's window is not on screen" >&2; exit 1; }
read -r floor_albums_rss floor_albums_pss < <(memory_kib "$started")
stop "$started"

# The program's albums: logged in to the fake Spotify, whose library they are.
"$fake_program" --albums "$albums" >"$scratch/fake.out" 2>"$scratch/fake.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/fake.out" ] && break; sleep 0.1; done
origin=$(head -1 "$scratch/fake.out")
# The login a browser would make (PKCE, S256), then the tokens where the program keeps them.
client=1f3e5d7c9b0a2f4e6d8c0b1a3f5e7d9c
base64url() { base64 -w0 | tr '+/' '-_' | tr -d '='; }
verifier=$(head -c 32 /dev/urandom | base64url)
# SHA-256 as bytes, without openssl: sha256sum's hex turned back into bytes by printf.
challenge=$(printf "$(printf %s "$verifier" | sha256sum | cut -c1-64 | sed 's/../\\x&/g')" | base64url)
redirect=http%3A%2F%2F127.0.0.1%3A9%2Flogin
location=$(curl -s -o /dev/null -w '%{redirect_url}' "$origin/authorize?client_id=$client&response_type=code&redirect_uri=$redirect&scope=user-library-read&code_challenge=$challenge&code_challenge_method=S256&state=s")
code=$(sed -n 's/.*[?&]code=\([^&]*\).*/\1/p' <<<"$location")
tokens=$(curl -s -d "grant_type=authorization_code&code=$code&redirect_uri=$redirect&client_id=$client&code_verifier=$verifier" "$origin/api/token")
access=$(sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p' <<<"$tokens")
refresh=$(sed -n 's/.*"refresh_token":"\([^"]*\)".*/\1/p' <<<"$tokens")
[ -n "$access" ] && [ -n "$refresh" ] || { echo "no login at the fake: $tokens" >&2; exit 1; }
expires=$(($(date +%s) - 978307200 + 3600)) # seconds since 2001-01-01
printf '{"accessToken":"%s","refreshToken":"%s","expiresAt":%s}' "$access" "$refresh" "$expires" |
    secret-tool store --label="Murrelow" user spotify-internal-tokens server app.murrelow.Murrelow \
        type plaintext

# The requests the fake has had, its own log's excluded.
service_requests() { curl -s "$origin/fake/log" | grep -o '"target": *"[^"]*"' | grep -vc '"/fake/'; }

# Starts the program on the fake's library with covers from $2, summons the panel with the
# shortcut and waits until the library is paged in (the fake has had no request for 3 s). Sets
# $requests, $shown_rss and $shown_pss, then hides the panel and sets $hidden_cpu: the idle that
# follows, from 10 s after the hide, when the work the show started has ended.
show_albums() {
    local home=$scratch/$1 image_origin=$2
    mkdir -p "$home/config/Murrelow"
    {
        printf '{"musicServiceKind": {"text": "spotify"}'
        for key in Accounts ClientToken WebApi PartnerApi; do
            printf ', "spotify%sOrigin": {"text": "%s"}' "$key" "$origin"
        done
        printf ', "spotifyImageOrigin": {"text": "%s"}}\n' "$image_origin"
    } >"$home/config/Murrelow/defaults.json"
    local before
    before=$(service_requests)
    start_to_tray Murrelow "$home" "$program"
    sleep 2
    xdotool key alt+super+j
    local count last=-1
    for _ in $(seq 100); do
        sleep 3
        count=$(service_requests)
        [ "$count" = "$last" ] && break
        last=$count
    done
    requests=$((count - before))
    [ -n "$(xdotool search --onlyvisible --classname murrelow 2>/dev/null)" ] ||
        { echo "the panel is not on screen" >&2; exit 1; }
    # What was on screen, for the record (ImageMagick, when it is there).
    import -window root "build/bench/startup-figures-$1.png" 2>/dev/null || true
    read -r shown_rss shown_pss < <(memory_kib "$started")
    xdotool key Escape
    sleep 10
    hidden_cpu=$(idle_cpu "$started")
    stop "$started"
}

# Covers from the fake, and covers from an origin that refuses them: the library alone.
show_albums murrelow-covers "$origin"
covers_requests=$requests
program_albums_rss=$shown_rss program_albums_pss=$shown_pss program_albums_cpu=$hidden_cpu
show_albums murrelow-no-covers http://127.0.0.1:9
bare_requests=$requests
program_bare_rss=$shown_rss program_bare_pss=$shown_pss program_bare_cpu=$hidden_cpu

echo
echo "Measured on $(nproc) core(s) ($(taskset -pc $$ | sed 's/.*: //')), $(date -u '+%F %H:%M') UTC;" \
    "the fake served $albums albums in $covers_requests requests with covers, $bare_requests" \
    "without."
printf '%-40s %14s %14s %8s %s\n' "figure" "murrelow" "floor" "ratio" "goal"
printf '%-40s %11s ms %11s ms %8s %s\n' "start to tray icon (median of $runs)" \
    "$program_start" "$floor_start" "$(ratio "$program_start" "$floor_start")" "1.5x"
printf '%-40s %12s %% %12s %% %8s %s\n' "CPU over $idle_seconds s idle" "$program_cpu" "$floor_cpu" \
    "" "near 0"
printf '%-40s %12s %% %14s %8s %s\n' "CPU over $idle_seconds s idle, after $albums shown" \
    "$program_albums_cpu" "" "" "near 0"
printf '%-40s %12s %% %14s %8s %s\n' "  the same, no covers" "$program_bare_cpu" "" "" "near 0"
memory_row() {
    printf '%-40s %10s KiB %10s KiB %8s %s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "2x"
}
memory_row "RSS at idle" "$program_rss" "$floor_rss"
memory_row "PSS at idle" "$program_pss" "$floor_pss"
memory_row "RSS, $albums albums shown" "$program_albums_rss" "$floor_albums_rss"
memory_row "PSS, $albums albums shown" "$program_albums_pss" "$floor_albums_pss"
memory_row "RSS, $albums albums shown, no covers" "$program_bare_rss" "$floor_albums_rss"
memory_row "PSS, $albums albums shown, no covers" "$program_bare_pss" "$floor_albums_pss"
