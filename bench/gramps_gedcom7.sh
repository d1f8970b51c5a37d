#!/usr/bin/env bash
# Exports each sample family with our GEDCOM 7.0 export and with the GEDCOM
# 5.5 UTF-8 export, imports both files into Gramps (a peer program) and
# compares what Gramps read from each: persons, names, sexes, event dates
# and the family links (Gramps' own GEDCOM export of both trees, through
# bench/gramps_gedcom7.py). Lists Gramps' import warnings for both files by
# kind: what Gramps says about GEDCOM 7.0.
# Usage: bench/gramps_gedcom7.sh [BUILD_DIR]   (default build/native)
# Needs: apt-get install -y gramps
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/native}"
cli="$build/src/cli/kinhaven-cli"
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 2; }
command -v gramps >/dev/null || { echo "gramps is not installed (apt-get install -y gramps)" >&2; exit 2; }
work=$(mktemp -d /tmp/kh-gramps7.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"   # Gramps keeps its trees and settings under HOME
mkdir -p "$HOME"
unset DISPLAY
source bench/gramps_warnings.sh
status=0
for src in tests/data/gedcom/bronte.ged tests/data/gedcom/kennedy.ged tests/data/gedcom/royal92.ged; do
  name=$(basename "$src" .ged)
  "$cli" convert "$src" "$work/$name.kdf" >/dev/null 2>&1
  echo "$name:"
  for v in 5 7; do
    out="$work/$name-$v.ged"
    if [ "$v" = 5 ]; then
      "$cli" convert "$work/$name.kdf" "$out" --charset utf-8
    else
      "$cli" convert "$work/$name.kdf" "$out" --gedcom 7
    fi
    tree="kh_${name}_$v"
    gramps -y -C "$tree" -i "$out" >"$work/$tree-import.log" 2>&1
    echo "  gramps warnings (GEDCOM $v): $(warnings_of "$work/$tree-import.log")"
    gramps -O "$tree" -e "$work/$tree-gramps.ged" >/dev/null 2>&1
  done
  python3 bench/gramps_gedcom7.py "$work/kh_${name}_5-gramps.ged" "$work/kh_${name}_7-gramps.ged" | sed 's/^/  /' ||
    status=1
done
exit $status
