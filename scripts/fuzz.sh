#!/usr/bin/env bash
# Builds the fuzz targets and runs each one.
#   fuzz.sh short         the bounded run of the test command (a few seconds each)
#   fuzz.sh SECONDS       each target in turn for that many seconds
#   fuzz.sh long HOURS    every target at once with forked workers, at low
#                         priority, for HOURS (a decimal such as 1.25 is fine)
#   fuzz.sh report        the figures of the last long run, also while it runs
# Corpora are kept between runs in build/fuzz/corpus/<target>; seeds come
# from each target's seed writer (run with KH_WRITE_SEEDS=DIR). Findings of a
# long run land in build/fuzz/findings, its logs in build/fuzz/long.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
mode="${1:-short}"

targets() {
  shopt -s nullglob
  for exe in build/fuzz/fuzz/fuzz_*; do [ -x "$exe" ] && echo "$exe"; done
}

seed() {  # seed EXE CORPUS
  mkdir -p "$2"
  KH_WRITE_SEEDS="$2" "$1" -runs=0 >/dev/null 2>&1 || true
}

# Workers per target in a long run: two for the slow targets so that they
# reach their ten million runs, one for the fast ones; KH_FUZZ_WORKERS
# gives every target the same number.
workers() {
  if [ -n "${KH_FUZZ_WORKERS:-}" ]; then echo "$KH_FUZZ_WORKERS"; return; fi
  case "$1" in
    fuzz_gedcom_import|fuzz_gedcom_read|fuzz_mergekdf|fuzz_help_source) echo 2 ;;
    *) echo 1 ;;
  esac
}

report() {
  printf '%-20s %12s %8s %8s %9s\n' target executions cov ft artifacts
  for exe in $(targets); do
    name=$(basename "$exe")
    # Forked runs report "#N: cov: C ft: F corp: ..."; a target may have
    # had more than one run (name.log, name.*.log): their runs add up.
    execs=0
    for log in "build/fuzz/long/$name.log" build/fuzz/long/"$name".*.log; do
      [ -f "$log" ] || continue
      n=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 | sed -E 's/^#([0-9]+):.*/\1/' || true)
      execs=$((execs + ${n:-0}))
    done
    # Coverage of the kept corpus, replayed once (the forked runs' own
    # figures grow when the binary is rebuilt during a run).
    inited=$("$exe" "build/fuzz/corpus/$name" -runs=0 2>&1 | grep -E 'INITED' | tail -1 || true)
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$inited")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$inited")
    found=$(find build/fuzz/findings -maxdepth 1 -name "$name-*" -type f 2>/dev/null | wc -l)
    printf '%-20s %12s %8s %8s %9s\n' "$name" "$execs" "${cov:--}" "${ft:--}" "$found"
  done
  # A timeout may only say that the machine was busy: each finding is run
  # again alone, and counts when it fails again.
  real=0
  for f in build/fuzz/findings/*; do
    [ -f "$f" ] || continue
    name=$(basename "$f")
    if timeout 120 "build/fuzz/fuzz/${name%%-*}" "$f" -timeout=25 -rss_limit_mb=2048 >/dev/null 2>&1; then
      echo "finding: $name (passes when run alone)"
    else
      echo "finding: $name (FAILS when run alone)"
      real=$((real + 1))
    fi
  done
  return $real
}

case "$mode" in
  report)
    report || true
    exit 0
    ;;
  long)
    hours="${2:?usage: fuzz.sh long HOURS}"
    secs=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
    kh_build fuzz >/dev/null
    mkdir -p build/fuzz/long build/fuzz/findings
    rm -f build/fuzz/long/fuzz_*.log
    pids=()
    for exe in $(targets); do
      name=$(basename "$exe")
      corpus="build/fuzz/corpus/$name"
      seed "$exe" "$corpus"
      w=$(workers "$name")
      echo "-- $name: $w worker(s) for ${secs}s"
      # Forked workers merge what they find into the corpus and carry on
      # after a finding, so that one fault does not end the run.
      nice -n 19 "$exe" "$corpus" -fork="$w" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$secs" -rss_limit_mb=2048 -timeout=25 \
        -artifact_prefix="build/fuzz/findings/$name-" >"build/fuzz/long/$name.log" 2>&1 &
      pids+=($!)
    done
    for p in "${pids[@]}"; do wait "$p" || true; done
    report
    exit $?
    ;;
esac

secs=10
[ "$mode" != "short" ] && secs="$mode"
kh_build fuzz >/dev/null
status=0
for exe in $(targets); do
  name=$(basename "$exe")
  corpus="build/fuzz/corpus/$name"
  seed "$exe" "$corpus"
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
