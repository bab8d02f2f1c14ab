#!/usr/bin/env bash
# Runs the newest thing the build has to show: the window when it exists, else the
# headless command's demo, else the text library's benchmark over a generated page.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -x "$root/build/src/app/ornitrax" ]; then
    exec "$root/build/src/app/ornitrax" "$@"
elif [ -x "$root/build/src/cli/ornitrax-cli" ]; then
    exec "$root/build/src/cli/ornitrax-cli" demo "$@"
else
    exec "$root/build/tools/ornitrax-scan" "$@"
fi
