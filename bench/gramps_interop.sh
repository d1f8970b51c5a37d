#!/usr/bin/env bash
# Exports collections with our GEDCOM export and imports each file into
# Gramps (a peer program), then compares Gramps' count of people and
# families with ours and lists every Gramps import warning.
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
status=0
for src in ../shared/data/gedcom/bronte.ged ../shared/data/gedcom/kennedy.ged ../shared/data/gedcom/royal92.ged; do
  name=$(basename "$src" .ged)
  # The collection: the file imported by us and saved as a data file.
  "$cli" convert "$src" "$work/$name.kdf" 2>/dev/null
  "$cli" convert "$work/$name.kdf" "$work/$name-out.ged"
  our_people=$(grep -c '^0 @I[0-9]*@ INDI' "$work/$name-out.ged" || true)
  our_families=$(grep -c '^0 @F[0-9]*@ FAM' "$work/$name-out.ged" || true)
  gramps -y -C "kh_$name" -i "$work/$name-out.ged" >"$work/$name-import.log" 2>&1
  gramps -O "kh_$name" -a report -p "name=summary,off=txt,of=$work/$name-summary.txt" >/dev/null 2>&1
  g_people=$(sed -n 's/^Number of individuals: //p' "$work/$name-summary.txt")
  g_families=$(sed -n 's/^Number of families: //p' "$work/$name-summary.txt")
  warnings=$(grep -o 'GEDCOM import report: [0-9]* errors detected' "$work/$name-import.log" | grep -o '[0-9]*' || echo 0)
  echo "$name: ours people=$our_people families=$our_families; gramps people=$g_people families=$g_families; gramps warnings=$warnings"
  if [ "$warnings" != "0" ]; then
    # Warnings by kind (the kinds Gramps reports for our files), and the rest.
    known=0
    for kind in "does not refer back to the family" "DEL or C1 control chars" "Empty note ignored" \
                "Skipped subordinate line" "Line ignored as not understood"; do
      n=$({ grep -o "$kind" "$work/$name-import.log" || true; } | wc -l)
      known=$((known + n))
      if [ "$n" -gt 0 ]; then printf '  %5d  %s\n' "$n" "$kind"; fi
    done
    printf '  %5d  other\n' $((warnings - known))
  fi
  [ "$our_people" = "$g_people" ] && [ "$our_families" = "$g_families" ] || status=1
done
exit $status
