#!/usr/bin/env bash
# Builds the fuzz targets and runs each one: "short" for the bounded run of
# the test command, or a number of seconds per target for a longer run.
# Seeds come from each target's seed writer (run with -kh_seeds=DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
mode="${1:-short}"
secs=20
[ "$mode" != "short" ] && secs="$mode"
kh_build fuzz >/dev/null
status=0
shopt -s nullglob
for exe in build/fuzz/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  # A target may write its seeds when asked; the others start empty.
  KH_WRITE_SEEDS="$corpus" "$exe" -runs=0 >/dev/null 2>&1 || true
  echo "-- $name for ${secs}s"
  if ! "$exe" "$corpus" -max_total_time="$secs" -print_final_stats=1 -rss_limit_mb=2048 \
        -artifact_prefix="build/fuzz/$name-" >"build/fuzz/$name.log" 2>&1; then
    echo "FINDING in $name (see build/fuzz/$name.log)"
    tail -40 "build/fuzz/$name.log"
    status=1
  fi
  grep -E '^stat::number_of_executed_units' "build/fuzz/$name.log" || true
done
exit $status
