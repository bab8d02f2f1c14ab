#!/usr/bin/env bash
# The crawl through the window beside the headless crawl, on the same generated site
# served by nginx on 127.0.0.1:18080 (the shared crawl benchmark's site and nginx.conf).
# Builds nothing: build ornitrax-cli and ornitrax-window-bench first.
#
#   bench/app/run.sh [PAGES=10000] [RUNS=3]
#
# Environment: BUILD (default build/), SHARED_BENCH (default ../shared/bench beside the
# repository), WORK (default /tmp/ornitrax-window-bench). Prints each run and the
# medians: pages per second, peak memory (MB), and the window's memory growth per row.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
pages=${1:-10000}
runs=${2:-3}
build=${BUILD:-$root/build}
shared=${SHARED_BENCH:-$root/../shared/bench}
work=${WORK:-/tmp/ornitrax-window-bench}/n$pages
cli=$build/src/cli/ornitrax-cli
window=$build/bench/app/ornitrax-window-bench
for f in "$cli" "$window"; do
    [ -x "$f" ] || { echo "missing $f: build it first" >&2; exit 2; }
done
[ -f "$shared/gen_site.py" ] || { echo "no $shared/gen_site.py: set SHARED_BENCH" >&2; exit 2; }
command -v nginx >/dev/null || { echo "nginx is needed (apt-get install nginx)" >&2; exit 2; }

mkdir -p "$work/tmp" "$work/sandbox"
[ -f "$work/www/index.html" ] || python3 "$shared/gen_site.py" "$work" --pages "$pages" >/dev/null

nginx -p "$work/" -c "$shared/nginx.conf" -e "$work/error.log" &
nginx_pid=$!
trap 'kill $nginx_pid 2>/dev/null; wait $nginx_pid 2>/dev/null || true' EXIT
url=http://127.0.0.1:18080/
for i in $(seq 1 50); do
    curl -sf -o /dev/null "$url" 2>/dev/null && break
    python3 -c "import urllib.request,sys; urllib.request.urlopen('$url')" 2>/dev/null && break
    sleep 0.1
done

# Each run gets throwaway settings, data and temporary directories.
sandboxed() {
    local box
    box=$(mktemp -d "$work/sandbox/run.XXXXXX")
    mkdir -p "$box/config" "$box/home" "$box/tmp"
    XDG_CONFIG_HOME=$box/config ORNITRAX_HOME=$box/home TMPDIR=$box/tmp "$@"
    rm -rf "$box"
}

results=$work/results.txt
: > "$results"
for run in $(seq 1 "$runs"); do
    # headless
    sandboxed /usr/bin/time -f "%e %M" -o "$work/time.txt" \
        "$cli" crawl "$url" --set Connections/Threads=16 --set Depth/VisitForeignSites=false \
        --set Autosave/EnableAutosave=false --save-list "$work/cli-emails.txt" \
        >/dev/null 2>"$work/cli.err" || true
    read -r secs kb < "$work/time.txt"
    visited=$(grep -o 'URLs Visited: [0-9]*' "$work/cli.err" | tail -1 | grep -o '[0-9]*$')
    echo "cli run=$run pages=$visited seconds=$secs pages_per_s=$(python3 -c "print(round($visited/$secs,1))") peak_rss_mb=$(python3 -c "print(round($kb/1024,1))")" | tee -a "$results"
    # window
    line=$(sandboxed /usr/bin/time -f "%e %M" -o "$work/time.txt" \
        "$window" "$url" 16 "$work/window-emails.txt" 2>"$work/window.err")
    echo "$line run=$run" | tee -a "$results"
done

python3 - "$results" <<'PY'
import statistics, sys
rows = {"cli": [], "window": []}
for line in open(sys.argv[1]):
    kind, *fields = line.split()
    rows[kind].append(dict(f.split("=") for f in fields))
def med(kind, key):
    values = [float(r[key]) for r in rows[kind] if key in r]
    return statistics.median(values) if values else float("nan")
cli, win = med("cli", "pages_per_s"), med("window", "pages_per_s")
print(f"\nmedians over {len(rows['cli'])} runs")
print(f"{'':10}{'pages/s':>10}{'peak MB':>10}")
print(f"{'cli':10}{cli:>10.1f}{med('cli', 'peak_rss_mb'):>10.1f}")
print(f"{'window':10}{win:>10.1f}{med('window', 'peak_rss_mb'):>10.1f}")
print(f"window / cli pages per second: {win / cli * 100:.0f}% (target at least 80%)")
print(f"window memory growth per row: {med('window', 'rss_growth_per_row_bytes'):.0f} bytes "
      "(target about 1 KB or less)")
PY
