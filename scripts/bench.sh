#!/usr/bin/env bash
# Runs every benchmark program of a build folder in turn, each writing Google Benchmark's JSON report to
# <results>/<program>.json beside its table on the console. Exit status 1 when any program failed.
#   scripts/bench.sh <build folder> <results folder> [benchmark option ...]
# The programs are the ones the build folder lists in bench-programs.txt (one path a line).
set -uo pipefail

build=$1
results=$2
shift 2
mkdir -p "$results"

status=0
count=0
while read -r exe; do
  [ -n "$exe" ] || continue
  name=$(basename "$exe")
  count=$((count + 1))
  echo "bench: $name"
  if ! "$exe" --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@"; then
    echo "bench: $name FAILED"
    status=1
  fi
done <"$build/bench-programs.txt"

echo "bench: $count programs, reports in $results/"
exit $status
