#!/usr/bin/env bash
# The layer check over small source trees: each case is one file with one include, and whether
# the check must pass.
set -uo pipefail
check=${1:?usage: check_layers_test.sh <tools/check-layers>}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# file | include line | expected (pass or fail)
cases=(
    'platform/A.cpp|#include "base/B.h"|pass'
    'platform/A.cpp|#include "model/M.h"|fail'
    'model/A.cpp|#include "platform/P.h"|pass'
    'model/A.cpp|#include "services/spotify/S.h"|fail'
    'services/spotify/A.cpp|#include "services/spotify/S.h"|pass'
    'services/spotify/A.cpp|#include "services/applemusic/M.h"|fail'
    'shell/A.cpp|#include "popup/V.h"|fail'
    'popup/A.cpp|#include "shell/S.h"|pass'
    'popup/A.cpp|#include "preferences/P.h"|fail'
    'preferences/A.cpp|#include "services/spotify/S.h"|fail'
    'base/A.cpp|  #  include <platform/P.h>|fail'
    'model/A.cpp|#include <xcb/xcb.h>|pass'
    'popup/qml/A.cpp|#include "V.h"|pass'
    'popup/A.cpp|#include "W.h"|fail'
    'app/main.cpp|#include "preferences/P.h"|pass'
    'extra/A.cpp|#include "base/B.h"|fail'
)

# The headers the includes name.
headers=(base/B.h platform/P.h model/M.h services/spotify/S.h services/applemusic/M.h shell/S.h
         popup/V.h popup/qml/V.h preferences/P.h)

failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r file include expected <<<"$entry"
    tree="$scratch/case"
    rm -rf "$tree"
    for header in "${headers[@]}"; do
        mkdir -p "$tree/$(dirname "$header")"
        echo '#pragma once' >"$tree/$header"
    done
    mkdir -p "$tree/$(dirname "$file")"
    printf '%s\n' "$include" >"$tree/$file"
    if "$check" "$tree" >/dev/null 2>&1; then outcome=pass; else outcome=fail; fi
    if [[ $outcome != "$expected" ]]; then
        echo "$file with '$include': the check should $expected, it did $outcome" >&2
        failures=$((failures + 1))
    fi
done
((failures == 0)) && echo "${#cases[@]} cases as expected"
exit $((failures > 0))
