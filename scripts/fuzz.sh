#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build folder, each for a time, and says what each did.
#   scripts/fuzz.sh <build folder> <seconds per target> [target ...]
# Seeds come from the folders each target names in fuzz/CMakeLists.txt; what a run learns is kept in
# <build>/corpus/<target>/, and an input that fails is kept in <build>/artifacts/<target>/ (run the
# target on that file alone to repeat it). Exit status 1 when any target failed.
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)

# Each target works in a scratch folder under TMPDIR; keep them inside the build folder.
export TMPDIR="$build/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

status=0
while read -r name exe seeds; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  log="$build/$name.log"
  mkdir -p "$corpus" "$artifacts"
  seed_dirs=()
  for s in $seeds; do seed_dirs+=("$root/$s"); done
  echo "fuzz: $name for ${seconds} s"
  if "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" "${seed_dirs[@]}" >"$log" 2>&1; then
    result="clean"
  else
    result="FAILED (log $log, input in $artifacts/)"
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  found=$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -1)
  echo "fuzz: $name: $result, ${runs:-?} inputs (${speed:-?}/s), $found new, corpus $(ls "$corpus" | wc -l)"
  if [ "$result" != "clean" ]; then grep -m3 -E '^(==[0-9]+==ERROR|SUMMARY|fuzz check failed|terminate)' "$log" || true; fi
done <"$build/fuzz-targets.txt"

rm -rf "$TMPDIR"
exit $status
