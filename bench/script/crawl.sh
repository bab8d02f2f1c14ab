#!/usr/bin/env bash
# The crawl of the generated benchmark site with a script defining all six hooks
# (crawl/hooks.SBS, `ornitrax-cli run`) beside the same crawl without one
# (`ornitrax-cli crawl`), taking turns in each round so that drift hits both alike.
# Prints pages per second of each run and the medians. Builds nothing; see README.md.
#
#   flock /tmp/ornitrax-build.lock bench/script/crawl.sh [PAGES=10000] [RUNS=5]
#
# Environment: ORNITRAX (default build/src/cli/ornitrax-cli), BENCH (the shared bench
# directory with gen_site.py and nginx.conf, default ../shared/bench beside the
# repository), WORK (default /tmp/ornitrax-script-crawl).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ORNITRAX=${ORNITRAX:-$root/build/src/cli/ornitrax-cli}
BENCH=${BENCH:-$root/../shared/bench}
PAGES=${1:-10000}
RUNS=${2:-5}
W=${WORK:-/tmp/ornitrax-script-crawl}/n$PAGES
URL=http://127.0.0.1:18080/
HOOKS=$root/bench/script/crawl/hooks.SBS
[ -x "$ORNITRAX" ] || { echo "no ornitrax-cli at $ORNITRAX: build it, or set ORNITRAX" >&2; exit 2; }
[ -f "$BENCH/gen_site.py" ] || { echo "no gen_site.py in $BENCH: set BENCH" >&2; exit 2; }

mkdir -p "$W/runs" "$W/out" "$W/tmp"
[ -f "$W/expected_emails.txt" ] || python3 "$BENCH/gen_site.py" "$W" --pages "$PAGES"

# The program never touches the user's settings, lists or autosave.
sandbox=$(mktemp -d /tmp/ornitrax-script-crawl.XXXXXX)
mkdir -p "$sandbox/config" "$sandbox/home" "$sandbox/tmp"
export XDG_CONFIG_HOME=$sandbox/config ORNITRAX_HOME=$sandbox/home TMPDIR=$sandbox/tmp

if wget -q --tries=1 -O /dev/null "$URL"; then
    echo "something already answers on $URL; stop it first" >&2
    exit 1
fi
rm -f "$W/access.log"
nginx -p "$W/" -c "$BENCH/nginx.conf" -e "$W/error.log" &
nginx_pid=$!
trap 'kill -QUIT $nginx_pid 2>/dev/null; wait $nginx_pid 2>/dev/null || true; rm -rf "$sandbox"' EXIT
for i in $(seq 50); do
    kill -0 $nginx_pid 2>/dev/null || { echo "nginx failed, see $W/error.log" >&2; exit 1; }
    wget -q --tries=1 -O /dev/null "$URL" && break
    [ "$i" -lt 50 ] || { echo "nginx does not answer on $URL" >&2; exit 1; }
    sleep 0.1
done
# SIGUSR1 makes nginx write its buffered log and reopen it.
rotate_log() { mv "$W/access.log" "$1"; kill -USR1 $nginx_pid; sleep 0.5; }
rotate_log "$W/runs/warmup.access"

csv=$W/results.csv
echo "mode,run,wall_s,pages,pages_per_s,emails_found,emails_expected,rc" > "$csv"
for run in $(seq "$RUNS"); do
    for mode in plain hooks; do
        out=$W/out/$mode log=$W/runs/$mode.$run
        rm -rf "$out" "$sandbox/home" && mkdir -p "$out" "$sandbox/home"
        if [ $mode = plain ]; then cmd=("$ORNITRAX" crawl "$URL"); else cmd=("$ORNITRAX" run "$HOOKS" "$URL"); fi
        rc=0
        start=$(date +%s.%N)
        "${cmd[@]}" --set Connections/Threads=16 --set Depth/VisitForeignSites=false \
            --save-list "$out/emails.txt" >"$log.out" 2>&1 || rc=$?
        end=$(date +%s.%N)
        rotate_log "$log.access"
        pages=$(awk '$1 == 200 { u[$2] } END { print length(u) }' "$log.access")
        found=$(grep -oE '[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}' "$out/emails.txt" 2>/dev/null \
            | tr '[:upper:]' '[:lower:]' | sort -u | comm -12 - "$W/expected_emails.txt" | wc -l)
        awk -v m=$mode -v r="$run" -v s="$start" -v e="$end" -v p="$pages" -v f="$found" \
            -v x="$(wc -l < "$W/expected_emails.txt")" -v rc=$rc \
            'BEGIN { w = e - s; printf "%s,%d,%.2f,%d,%.0f,%d,%d,%d\n", m, r, w, p, p / w, f, x, rc }' \
            | tee -a "$csv"
    done
done

echo
echo "$PAGES pages, medians of $RUNS runs, $(nproc) cores"
median() {  # median pages/s of mode $1
    awk -F, -v m="$1" 'NR > 1 && $1 == m { print $5 }' "$csv" | sort -n \
        | awk '{ a[NR] = $1 } END { print NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
plain=$(median plain) hooks=$(median hooks)
awk -v p="$plain" -v h="$hooks" 'BEGIN {
    printf "without a script: %.0f pages/s\nwith all six hooks: %.0f pages/s (%.0f%%)\n", p, h, 100 * h / p
}' | tee "$W/table.txt"
