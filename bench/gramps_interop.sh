#!/usr/bin/env bash
# Exports collections with our GEDCOM export (in UTF-8, and in the default
# IBMPC for the counts) and imports each file into Gramps (a peer program).
# Compares what Gramps read with what we wrote: people, families, names with
# their accents, sexes, birth dates and parents (Gramps' own GEDCOM export of
# the tree, through bench/gedcom_compare.py), and lists every Gramps import
# warning by kind.
# Usage: bench/gramps_interop.sh [BUILD_DIR]   (default build/native)
# Needs: apt-get install -y gramps
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/native}"
cli="$build/src/cli/kinhaven-cli"
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 2; }
command -v gramps >/dev/null || { echo "gramps is not installed (apt-get install -y gramps)" >&2; exit 2; }
work=$(mktemp -d /tmp/kh-gramps.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"   # Gramps keeps its trees and settings under HOME
mkdir -p "$HOME"
unset DISPLAY
status=0
source bench/gramps_warnings.sh
for src in tests/data/gedcom/bronte.ged tests/data/gedcom/kennedy.ged tests/data/gedcom/royal92.ged; do
  name=$(basename "$src" .ged)
  # The collection: the file imported by us and saved as a data file.
  "$cli" convert "$src" "$work/$name.kdf" 2>/dev/null
  for cs in ibmpc utf-8; do
    out="$work/$name-$cs.ged"
    "$cli" convert "$work/$name.kdf" "$out" --charset "$cs"
    tree="kh_${name}_$cs"
    gramps -y -C "$tree" -i "$out" >"$work/$tree-import.log" 2>&1
    echo "$name ($cs):"
    echo "  gramps warnings: $(warnings_of "$work/$tree-import.log")"
    gramps -O "$tree" -e "$work/$tree-gramps.ged" >/dev/null 2>&1
    if [ "$cs" = utf-8 ]; then
      python3 bench/gedcom_compare.py "$out" "$work/$tree-gramps.ged" | sed 's/^/  /' || status=1
    else
      gramps -O "$tree" -a report -p "name=summary,off=txt,of=$work/$tree-summary.txt" >/dev/null 2>&1
      g_people=$(sed -n 's/^Number of individuals: //p' "$work/$tree-summary.txt")
      g_families=$(sed -n 's/^Number of families: //p' "$work/$tree-summary.txt")
      our_people=$(grep -c '^0 @I[0-9]*@ INDI' "$out" || true)
      our_families=$(grep -c '^0 @F[0-9]*@ FAM' "$out" || true)
      echo "  people ours=$our_people gramps=$g_people; families ours=$our_families gramps=$g_families"
      [ "$our_people" = "$g_people" ] && [ "$our_families" = "$g_families" ] || status=1
    fi
  done
done
exit $status
