#!/usr/bin/env bash
# Checks the C++ files against the root .clang-format without changing them.
#   tools/check-format.sh [PATH...]
# Checks the files changed against origin/main (committed or not) or, where there is no
# such ref, every tracked C++ file under src/ tests/ bench/ tools/. PATHs narrow either
# set to files below them. Exits non-zero and names each file that is not formatted.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

formatter=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$formatter" >/dev/null; then
    echo "check-format: $formatter not found (apt-get install clang-format-14)" >&2
    exit 2
fi

if git rev-parse --verify -q origin/main >/dev/null; then
    mapfile -t files < <(git diff --name-only --diff-filter=ACMR origin/main -- src tests bench tools)
    mapfile -t -O "${#files[@]}" files < <(git ls-files --others --exclude-standard -- src tests bench tools)
else
    mapfile -t files < <(git ls-files -- src tests bench tools)
fi

selected=()
for file in "${files[@]}"; do
    case "$file" in
        *.cpp | *.h | *.hpp | *.cc) ;;
        *) continue ;;
    esac
    [ -f "$file" ] || continue
    if [ $# -gt 0 ]; then
        wanted=false
        for path in "$@"; do
            path=${path%/}
            case "$file" in "$path" | "$path"/*) wanted=true ;; esac
        done
        $wanted || continue
    fi
    selected+=("$file")
done

[ ${#selected[@]} -eq 0 ] && exit 0
"$formatter" --dry-run -Werror "${selected[@]}"
