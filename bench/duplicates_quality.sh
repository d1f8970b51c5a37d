#!/usr/bin/env bash
# Precision and recall of the duplicate finder: each sample family is merged
# with a noisy copy of itself (a fifth of its persons changed), so person i
# and person i + N are the true pairs; every other pair found is false.
#
#   bench/duplicates_quality.sh [THRESHOLD [SEED]]   (after a native build)
# SEED: the noise script's seed (7 unless given), to see that the figures
# hold for other noisy copies too.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/native/src/cli/kinhaven-cli
[ -x "$cli" ] || { echo "build the native preset first" >&2; exit 1; }
threshold=${1:-55}
seed=${2:-7}
d=$(mktemp -d); trap 'rm -rf "$d"' EXIT
printf '%-10s %8s %8s %8s %8s %10s %8s %8s\n' family persons changed true found "true found" recall precision
for src in tests/data/gedcom/bronte.ged tests/data/gedcom/kennedy.ged tests/data/gedcom/royal92.ged; do
  [ -f "$src" ] || { echo "missing $src" >&2; continue; }
  name=$(basename "$src" .ged)
  changed=$(python3 bench/duplicates_noise.py "$src" "$d/noisy.ged" "$seed" 2>&1 | awk '{print $1}')
  "$cli" convert "$src" "$d/a.kdf" --quiet >/dev/null 2>&1 || "$cli" convert "$src" "$d/a.kdf" >/dev/null 2>&1
  "$cli" convert "$d/noisy.ged" "$d/b.kdf" >/dev/null 2>&1
  "$cli" merge "$d/a.kdf" "$d/b.kdf" "$d/m.kdf"
  n=$("$cli" info "$d/a.kdf" | sed -n 's/^Highest id: //p')
  persons=$("$cli" info "$d/a.kdf" | sed -n 's/^Persons: //p')
  "$cli" duplicates "$d/m.kdf" --tsv --threshold "$threshold" >"$d/pairs" || true
  found=$(wc -l <"$d/pairs")
  truefound=$(awk -F'\t' -v n="$n" '$2 == $1 + n' "$d/pairs" | wc -l)
  awk -v f="$name" -v p="$persons" -v c="$changed" -v t="$truefound" -v all="$found" 'BEGIN {
    printf "%-10s %8d %8d %8d %8d %10d %7.1f%% %7.1f%%\n", f, p, c, p, all, t, 100 * t / p, all ? 100 * t / all : 100 }'
done
