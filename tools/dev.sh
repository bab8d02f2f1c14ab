#!/usr/bin/env bash
# One entry point for building and checking Ornitrax.
#   tools/dev.sh run [ARGS]     install what is missing, build, start the window (the demo
#                               in the terminal when there is no display)
#   tools/dev.sh test           install what is missing, build, run every test
#   tools/dev.sh sanitize       the same tests in an address + undefined-behaviour build
#   tools/dev.sh fuzz [SECONDS] build the libFuzzer targets (clang), run each on its corpus
#   tools/dev.sh build          build only (build/)
# test and sanitize treat warnings as errors when CI is set or ORNITRAX_WERROR=ON.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)

configure() { # DIR [cmake args]
    local dir=$1; shift
    [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

# Configures DIR with -Werror on or off as the environment asks; an existing build
# directory is reconfigured only when its setting differs.
configure_checked() { # DIR [cmake args]
    local dir=$1; shift
    local werror=OFF
    if [ -n "${CI:-}" ] || [ "${ORNITRAX_WERROR:-OFF}" = ON ]; then
        werror=ON
    fi
    if [ -f "$dir/build.ninja" ] && ! grep -qx "ORNITRAX_WERROR:BOOL=$werror" "$dir/CMakeCache.txt"; then
        cmake -S . -B "$dir" -DORNITRAX_WERROR=$werror >/dev/null
    fi
    configure "$dir" "$@" -DORNITRAX_WERROR=$werror
}

build() { # DIR [targets]
    local dir=$1; shift
    cmake --build "$dir" -j "$jobs" ${1:+--target "$@"}
}

run_tests() { # DIR
    ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 300
}

cmd=${1:-test}
[ $# -gt 0 ] && shift
case "$cmd" in
    deps)
        tools/install-deps.sh ;;
    build)
        tools/install-deps.sh
        configure build
        build build ;;
    run)
        tools/install-deps.sh
        configure build
        build build ornitrax ornitrax-cli
        exec tools/run-program.sh "$@" ;;
    test)
        tools/install-deps.sh
        configure_checked build
        build build
        run_tests build ;;
    sanitize)
        tools/install-deps.sh
        configure_checked build-asan -DORNITRAX_SANITIZE=ON -DORNITRAX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
        build build-asan
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            QT_QPA_PLATFORM=offscreen run_tests build-asan ;;
    fuzz)
        seconds=${1:-60}
        tools/install-deps.sh
        configure build-fuzz -DORNITRAX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
        build build-fuzz
        tools/run-fuzzers.sh build-fuzz "$seconds" ;;
    *)
        sed -n '2,8p' "$0" >&2
        exit 2 ;;
esac
