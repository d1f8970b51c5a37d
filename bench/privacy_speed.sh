#!/usr/bin/env bash
# Times the privacy filter on the generated family of 32 767 persons:
# converted to GEDCOM with the living shown, by name only and left out (the
# difference is the rule and the filter), and the index by name printed
# with every person shown and by name only.
# Usage: bench/privacy_speed.sh   (build the native preset first)
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/native/src/cli/kinhaven-cli
gen=build/native/bench/bench_print_family
for f in "$cli" "$gen"; do [ -e "$f" ] || { echo "no $f: build the native preset first" >&2; exit 2; }; done
work=$(mktemp -d /tmp/kh-privacy.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$gen" "$work/big.kdf" >/dev/null
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc; }
# The generated persons all have a death. Without their deaths and burials,
# and "today" in 1500, before anyone was born (the eldest in 1530), every one
# of them is living: the filter's worst case.
"$cli" convert "$work/big.kdf" "$work/all.ged" >/dev/null 2>&1
awk '/^1 (DEAT|BURI)/ {skip=1; next} /^1 / {skip=0} !skip' "$work/all.ged" > "$work/nodeaths.ged"
for input in big.kdf nodeaths.ged; do
  today=2026-06-01
  [ "$input" = nodeaths.ged ] && today=1500-01-01
  for mode in show name leave-out; do
    t=$(seconds "$cli" convert "$work/$input" "$work/$mode.ged" --living "$mode" --today "$today")
    n=$(grep -c '^0 @I[0-9]*@ INDI' "$work/$mode.ged" || true)
    l=$(grep -c '^1 NAME Living ' "$work/$mode.ged" || true)
    printf '%-12s --today %s --living %-9s %6.2f s  %5d individuals, %5d named Living\n' "$input" "$today" "$mode" "$t" "$n" "$l"
  done
done
for mode in show name; do
  t=$(seconds "$cli" print index-name "$work/nodeaths.ged" "$work/i-$mode.pdf" --living "$mode" --today 1500-01-01 --quiet)
  printf 'print index-name --living %-4s %6.2f s\n' "$mode" "$t"
done
