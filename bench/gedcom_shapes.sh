#!/usr/bin/env bash
# Seconds per MB of the GEDCOM import on hostile shapes (bench/gedcom_shapes.h):
# the core's import and round trip (native build) at 1 and 4 MB, where
# linear work keeps the figure level, and each GEDCOM fuzz target on one
# 4 MB file of each shape (its -timeout is 25 s per input in scripts/fuzz.sh).
# Run it on two builds (main's and a branch's) for the figures before and after.
# Usage: bench/gedcom_shapes.sh [NATIVE_BUILD_DIR [FUZZ_BUILD_DIR]]
#        (default build/native and build/fuzz; the fuzz part is skipped
#        when its targets are not built: cmake --build --preset fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
native="${1:-build/native}"
fuzz="${2:-build/fuzz}"
bench="$native/bench/bench_gedcom_shapes"
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 2; }
work=$(mktemp -d /tmp/kh-shapes.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== core import, $bench 1 4"
"$bench" 1 4

targets=()
for t in fuzz_gedcom_read fuzz_gedcom_import; do
  [ -x "$fuzz/fuzz/$t" ] && targets+=("$fuzz/fuzz/$t")
done
[ ${#targets[@]} -gt 0 ] || { echo "no GEDCOM fuzz targets in $fuzz/fuzz: skipped"; exit 0; }
"$bench" --write "$work" 4
echo "== fuzz targets, one run of each 4 MB shape (seconds per MB of the input; a limit of 120 s)"
printf '%-18s' shape
for exe in "${targets[@]}"; do printf ' %18s' "$(basename "$exe")"; done
echo
for f in "$work"/*.ged; do
  printf '%-18s' "$(basename "$f" .ged)"
  mb=$(echo "$(stat -c %s "$f") / 1048576" | bc -l)
  for exe in "${targets[@]}"; do
    s=$(date +%s.%N)
    # One run of the input, without the leak check that runs it again.
    if timeout 150 "$exe" -timeout=120 -rss_limit_mb=4096 -detect_leaks=0 "$f" >"$work/log" 2>&1; then
      e=$(date +%s.%N)
      printf ' %18.2f' "$(echo "($e - $s) / $mb" | bc -l)"
    else
      printf ' %18s' "$(grep -oE 'timeout|out-of-memory|AddressSanitizer' "$work/log" | head -1 || echo failed)"
    fi
  done
  echo
done
