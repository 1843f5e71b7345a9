#!/usr/bin/env bash
# Fails when a module of the program includes itself through a chain of includes. A module
# is a header with its source file (app/grid.h and app/grid.cpp are one), so a cycle means
# that neither side can be read, changed or tested without the other. Run from the source
# tree; prints the modules of a cycle.
set -euo pipefail
shopt -s nullglob

sources=()
for folder in */; do
    case "$folder" in build* | tests/ | bench/ | tools/ | docs/ | examples/) continue ;; esac
    sources+=("$folder"*.h "$folder"*.cpp)
done
((${#sources[@]} > 0)) || { echo "include_cycles: no sources below $(pwd)" >&2; exit 1; }

# One "module included-module" pair a line; a module's own header does not count. Nor does
# a testing header (testing.h, NAME_testing.h): it declares steps of the modules it serves
# for the tests, and their source files include it only to check their definitions.
pairs=$(grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+\.h"' "${sources[@]}" |
    sed -E 's#^([^:]+)\.(h|cpp):.*"([^"]+)\.h".*#\1 \3#' |
    awk '$1 != $2 && $2 !~ /(^|\/|_)testing$/')
if ! loops=$(tsort <<<"$pairs" 2>&1 >/dev/null); then
    echo "include_cycles: these modules include each other:" >&2
    grep -v 'input contains a loop' <<<"$loops" | sed 's/^tsort: /  /' >&2
    exit 1
fi
echo "include_cycles: no cycles among ${#sources[@]} files"
