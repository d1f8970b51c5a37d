#!/usr/bin/env bash
# Per-field agreement of our GEDCOM import with Gramps' (a peer program) on
# the sample files and on further real files, and the round-trip identity of
# our export (bench/gedcom_fidelity.py says how each is measured).
# Files: tests/data/gedcom/*.ged, bench/data/gedcom/*.ged (see its README),
# and Gramps' own example when it is installed.
# Usage: bench/gedcom_fidelity.sh [BUILD_DIR] [FILE...]   (default build/native)
# Needs: apt-get install -y gramps
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/native}"
[ $# -gt 0 ] && shift
cli="$build/src/cli/kinhaven-cli"
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 2; }
command -v gramps >/dev/null || { echo "gramps is not installed (apt-get install -y gramps)" >&2; exit 2; }
work=$(mktemp -d /tmp/kh-fidelity.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"   # Gramps keeps its trees and settings under HOME
mkdir -p "$HOME"
unset DISPLAY
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  files=(tests/data/gedcom/*.ged bench/data/gedcom/*.ged)
  sample=/usr/share/doc/gramps/example/gedcom/sample.ged
  [ -f "$sample" ] && files+=("$sample")
fi
python3 bench/gedcom_fidelity.py "$(realpath "$cli")" "${files[@]}"
