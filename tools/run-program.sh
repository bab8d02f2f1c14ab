#!/usr/bin/env bash
# Runs the program: the window when the build has it and there is a display to show it
# on; without a display, ornitrax-cli's demo (the same search, in the terminal).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
window=$root/build/src/app/ornitrax
cli=$root/build/src/cli/ornitrax-cli
if [ -x "$window" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    exec "$window" "$@"
fi
if [ -x "$window" ]; then
    echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): running 'ornitrax-cli demo' instead of the window." >&2
fi
if [ -x "$cli" ]; then
    exec "$cli" demo "$@"
fi
echo "Nothing built yet: run tools/dev.sh build" >&2
exit 1
