#!/usr/bin/env bash
# The program started with a link to /dev/zero and FIFOs in place of its settings file and its
# album-list snapshots: it comes up without growing, stays up past the warm-up that reads the
# snapshots, ends at once on SIGTERM (its event loop runs), sets the settings file aside, logs
# both and leaves /dev/zero alone.
set -u
program=$1
fail() { echo "FAIL: $*"; cat "$scratch/first.log"; exit 1; }

# One run per arrangement: the settings file, then the snapshots, as the link to /dev/zero.
run() {
    local settings_kind=$1 snapshot_kind=$2
    scratch=$(mktemp -d)
    export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
    mkdir -p "$XDG_CONFIG_HOME/Murrelow" "$XDG_DATA_HOME/Pendrel"
    place "$settings_kind" "$XDG_CONFIG_HOME/Murrelow/defaults.json"
    for name in album-cache-appleMusic.json album-cache-spotify.json album-cache.json; do
        place "$snapshot_kind" "$XDG_DATA_HOME/Pendrel/$name"
    done

    "$program" >"$scratch/first.log" 2>&1 &
    first=$!
    # The warm-up reads the snapshots 1.5 s after launch; a loaded machine may take longer to
    # get there, and a SIGTERM before the launch has finished would end it unhandled.
    for _ in $(seq 300); do
        [ "$(grep -c 'not a regular file' "$scratch/first.log")" -ge 2 ] && break
        kill -0 "$first" 2>/dev/null || break
        sleep 0.1
    done
    sleep 0.5
    kill -0 "$first" 2>/dev/null || fail "the program did not stay up"
    rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$first/status")
    [ "$rss_kb" -lt 400000 ] || fail "the program grew to $rss_kb kB"

    kill -TERM "$first"
    for _ in $(seq 50); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$first" 2>/dev/null && fail "SIGTERM did not end the program: its event loop is stuck"
    wait "$first"
    status=$?
    first=
    [ "$status" -eq 0 ] || fail "SIGTERM ended the program with $status"

    [ -c /dev/zero ] || fail "/dev/zero is no longer a device"
    settings="$XDG_CONFIG_HOME/Murrelow/defaults.json"
    { [ -L "$settings" ] || [ -p "$settings" ]; } && fail "the settings file was not set aside"
    ls "$XDG_CONFIG_HOME/Murrelow"/defaults.json.damaged-* >/dev/null 2>&1 ||
        fail "the settings file was not set aside"
    [ "$(grep -c 'not a regular file' "$scratch/first.log")" -ge 2 ] ||
        fail "the settings file and the snapshot were not both logged"
    rm -rf "$scratch"
}

place() {
    case $1 in
    zero) ln -s /dev/zero "$2" ;;
    fifo) mkfifo "$2" ;;
    esac
}

trap 'kill -9 "${first:-}" 2>/dev/null; rm -rf "${scratch:-}"' EXIT
run zero fifo
run fifo zero
echo "bad files smoke test passed"
