#!/usr/bin/env bash
# Median and p99 of panel_motion_bench's figures over several launches, for one or more builds of
# it taken in turn in the same session (say the build before a change and the one after):
#   flock /work/bench.lock taskset -c 0,1 bench/panel-motion-figures.sh 7 \
#       before=/path/to/old/panel_motion_bench after=build/bench/bench/panel_motion_bench
# Each launch runs on an X server of its own (xvfb-run, llvmpipe); each build keeps one cache
# folder (the GL driver's shader cache warm after one uncounted launch, as after a first start).
set -euo pipefail
runs=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

launch() { # name program
    XDG_CACHE_HOME="$scratch/$1-cache" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1920x1080x24" "$2" 2>/dev/null | grep -E '^[a-z_]+ [-0-9.]+$' || true
}

for build in "$@"; do launch "${build%%=*}" "${build#*=}" >/dev/null; done
for run in $(seq "$runs"); do
    for build in "$@"; do
        launch "${build%%=*}" "${build#*=}" >>"$scratch/${build%%=*}.txt"
    done
done

echo "Measured on $(nproc) core(s) ($(taskset -pc $$ | sed 's/.*: //')), $runs launches each, $(date -u '+%F %H:%M') UTC"
printf '%-40s' figure
for build in "$@"; do printf '%22s' "${build%%=*} median / p99"; done
echo
figures=$(awk '{ print $1 }' "$scratch/${1%%=*}.txt" | awk '!seen[$0]++')
for figure in $figures; do
    printf '%-40s' "$figure"
    for build in "$@"; do
        awk -v f="$figure" '$1 == f { print $2 }' "$scratch/${build%%=*}.txt" | sort -n |
            awk '{ a[NR] = $1 } END { if (NR == 0) { printf "%22s", "-"; exit }
                 m = a[int((NR + 1) / 2)]; p = a[int(NR * 0.99 + 0.999)];
                 printf "%14.1f / %5.1f", m, p }'
    done
    echo
done
