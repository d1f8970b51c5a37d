#!/usr/bin/env bash
# Times kinhaven-cli web on the generated family of 32 767 persons (goal:
# under 10 s), with the living shown and by name only; prints the time,
# the pages and the size of the site.
# Usage: bench/web_speed.sh   (build the native preset first)
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/native/src/cli/kinhaven-cli
gen=build/native/bench/bench_print_family
for f in "$cli" "$gen"; do [ -e "$f" ] || { echo "no $f: build the native preset first" >&2; exit 2; }; done
work=$(mktemp -d /tmp/kh-web.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$gen" "$work/big.kdf" >/dev/null
for mode in show name; do
  s=$(date +%s.%N)
  "$cli" web "$work/big.kdf" "$work/site-$mode" --living "$mode" --quiet
  e=$(date +%s.%N)
  pages=$(find "$work/site-$mode" -name '*.html' | wc -l)
  size=$(du -sm "$work/site-$mode" | cut -f1)
  printf 'web --living %-4s %6.2f s  %6d pages  %5d MB\n' "$mode" "$(echo "$e - $s" | bc)" "$pages" "$size"
done
