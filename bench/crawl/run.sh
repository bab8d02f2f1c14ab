#!/usr/bin/env bash
# Crawl benchmark of ornitrax-cli beside its peers, on a generated site served by nginx
# on 127.0.0.1. Builds nothing: it takes the built ornitrax-cli and runs the shared
# peers script with it. See README.md.
#
#   bench/crawl/run.sh [PAGES=10000] [RUNS=3]
#
# Environment: ORNITRAX (default build/src/cli/ornitrax-cli), PEERS (default
# "wget-h10 ornitrax"), PEERS_SH (default ../shared/bench/peers.sh beside the repository),
# WORK and ORNITRAX_ARGS as peers.sh reads them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export ORNITRAX=${ORNITRAX:-$root/build/src/cli/ornitrax-cli}
export PEERS=${PEERS:-"wget-h10 ornitrax"}
peers_sh=${PEERS_SH:-$root/../shared/bench/peers.sh}
[ -x "$ORNITRAX" ] || { echo "no ornitrax-cli at $ORNITRAX: build it, or set ORNITRAX" >&2; exit 2; }
[ -f "$peers_sh" ] || { echo "no peers script at $peers_sh: set PEERS_SH" >&2; exit 2; }

# The benchmark never reads or writes the user's settings, lists or autosave: the program
# gets a throwaway settings directory, data directory and temporary directory.
sandbox=$(mktemp -d /tmp/ornitrax-crawl-bench.XXXXXX)
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/config" "$sandbox/home" "$sandbox/tmp"
export XDG_CONFIG_HOME=$sandbox/config ORNITRAX_HOME=$sandbox/home TMPDIR=$sandbox/tmp

# The peers script installs every peer's Debian package that is missing, Scrapy included.
# When Scrapy is not among the peers asked for, it is not needed: answer that install
# with a stand-in apt-get, so the benchmark runs offline.
if [[ " $PEERS " != *scrapy* ]] && ! /usr/bin/python3 -c 'import scrapy' 2>/dev/null; then
    mkdir -p "$sandbox/bin"
    printf '#!/bin/sh\necho "run.sh: not installing ($*): Scrapy is not among the peers" >&2\n' \
        > "$sandbox/bin/apt-get"
    chmod +x "$sandbox/bin/apt-get"
    export PATH=$sandbox/bin:$PATH
fi

bash "$peers_sh" "${1:-10000}" "${2:-3}"
