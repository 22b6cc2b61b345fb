#!/usr/bin/env bash
# Runs test cases REPEATS times while every core is kept busy at the tests' own priority, as a build beside the
# player keeps a desktop's: under_load.sh REPEATS TEST_BINARY CASE...
set -euo pipefail
repeats=${1:?usage: under_load.sh REPEATS TEST_BINARY CASE...}
binary=${2:?usage: under_load.sh REPEATS TEST_BINARY CASE...}
shift 2
stress-ng --cpu "$(nproc)" --timeout 600 --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null || true' EXIT
for ((run = 1; run <= repeats; run++)); do
    echo "-- run $run of $repeats, with $(nproc) cores busy"
    "$binary" "$@"
done
