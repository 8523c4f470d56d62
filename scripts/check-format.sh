#!/usr/bin/env bash
# Checks that C++ sources follow the root .clang-format, without changing them.
#
#   scripts/check-format.sh --all          every C++ file of the checkout
#   scripts/check-format.sh --list FILE    the files FILE names, one per line ('#' starts a comment)
#   scripts/check-format.sh PATH...        the files given
#
# Paths are taken from the root of the checkout. Exit 0 when every file follows the style, 1 when
# some do not (they are named, with the command that shows how), 2 on bad arguments or without
# clang-format. CLANG_FORMAT names another clang-format program.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
tool="${CLANG_FORMAT:-clang-format}"

usage() {
    echo "usage: scripts/check-format.sh --all | --list FILE | PATH..." >&2
    exit 2
}

if ! command -v "$tool" > /dev/null 2>&1; then
    echo "check-format: $tool not found (apt install clang-format)" >&2
    exit 2
fi

files=()
case "${1:-}" in
"")
    usage
    ;;
--all)
    [ $# -eq 1 ] || usage
    if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
    else
        mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
    fi
    ;;
--list)
    [ $# -eq 2 ] || usage
    [ -f "$2" ] || { echo "check-format: no list $2" >&2; exit 2; }
    while IFS= read -r line || [ -n "$line" ]; do
        line="${line%%#*}"
        line="${line#"${line%%[![:space:]]*}"}"
        line="${line%"${line##*[![:space:]]}"}"
        [ -n "$line" ] && files+=("$line")
    done < "$2"
    ;;
--*)
    usage
    ;;
*)
    files=("$@")
    ;;
esac

if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no files to check" >&2
    exit 2
fi

for file in "${files[@]}"; do
    if [ ! -f "$file" ]; then
        echo "check-format: no such file: $file" >&2
        exit 2
    fi
done
# One run over every file: each place off the style is reported as FILE:LINE:COLUMN.
report=$("$tool" --style=file --dry-run -- "${files[@]}" 2>&1 || true)
mapfile -t off < <(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: [a-z]*: code should be clang-formatted.*/\1/p' | sort -u)

if [ ${#off[@]} -gt 0 ]; then
    echo "check-format: ${#off[@]} of ${#files[@]} files do not follow .clang-format:" >&2
    printf '  %s\n' "${off[@]}" >&2
    echo "see the changes with: $tool --style=file FILE | diff FILE -" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
