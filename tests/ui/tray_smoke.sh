#!/usr/bin/env bash
# The program in a real X session with a tray host: its icon is embedded in the tray, it stays up,
# a second launch hands over a reopen request and exits 0, and SIGTERM ends it cleanly.
set -u
program=$1
fail() { echo "FAIL: $*"; exit 1; }

scratch=$(mktemp -d)
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
trap 'kill "${first:-}" "${tray:-}" 2>/dev/null; rm -rf "$scratch"' EXIT

trayer --edge top --align right --widthtype pixel --width 200 --height 24 >/dev/null 2>&1 &
tray=$!
for _ in $(seq 50); do xdotool search --name '^panel$' >/dev/null 2>&1 && break; sleep 0.1; done
panel=$(xdotool search --name '^panel$' | head -1)
[ -n "$panel" ] || fail "the tray host did not start"

"$program" >"$scratch/first.log" 2>&1 &
first=$!
embedded=no
for _ in $(seq 100); do
    if xwininfo -tree -id "$panel" | grep -q '("murrelow" "Murrelow")'; then embedded=yes; break; fi
    sleep 0.1
done
[ "$embedded" = yes ] || fail "no tray icon embedded in the tray host"
kill -0 "$first" 2>/dev/null || fail "the program did not stay up"

timeout 10 "$program" >"$scratch/second.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "a second launch exited with $status"
kill -0 "$first" 2>/dev/null || fail "the first instance ended after a second launch"

kill -TERM "$first"
wait "$first"
status=$?
first=
[ "$status" -eq 0 ] || fail "SIGTERM ended the program with $status"
echo "tray smoke test passed"
