#!/usr/bin/env bash
# Runs every libFuzzer binary of a fuzz build for SECONDS each, starting from its seed
# corpus (tests/fuzz/corpus/NAME) in a scratch copy, so the committed seeds stay small.
set -euo pipefail
dir=$(cd "$1" && pwd)
seconds=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
status=0
for bin in $(find "$dir" -maxdepth 4 -type f -name '*_fuzz' -perm -u+x | sort); do
    name=$(basename "$bin" _fuzz)
    work=$(mktemp -d)
    [ -d "$root/tests/fuzz/corpus/$name" ] && cp -r "$root/tests/fuzz/corpus/$name/." "$work/"
    echo "fuzz: $name for ${seconds}s" >&2
    if ! (cd "$work" && "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=0 . >"$work/log" 2>&1); then
        tail -n 60 "$work/log" >&2
        echo "fuzz: $name FAILED (crash input kept in $work)" >&2
        status=1
        continue
    fi
    rm -rf "$work"
done
exit $status
