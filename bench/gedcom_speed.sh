#!/usr/bin/env bash
# Times our GEDCOM import against Gramps' import of the same files, in the
# same run:
#   - the whole process of `kinhaven-cli convert royal92.ged OUT.kdf` against
#     `gramps -y -C NAME -i royal92.ged` (goal: >= 200 x faster). The runs
#     are paired: each Gramps import sits between ROUNDS runs of ours before
#     and after it, each pair gives a ratio (Gramps over the median of ours
#     around it), and the goal is judged on the median of those ratios, so
#     that a busy moment of the machine slows both sides alike;
#   - the core's import of royal92.ged and of a generated file of 32 000
#     persons against Gramps' import of them (figures only), and our export
#     of those 32 000 persons (goal < 0.5 s).
# Prints the figures and exits 1 when a goal is missed.
# Usage: bench/gedcom_speed.sh [BUILD_DIR] [PAIRS]   (default build/native, 5)
# Needs: apt-get install -y gramps
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/native}"
pairs="${2:-5}"
bench="$build/bench/bench_gedcom_speed"
cli="$build/src/cli/kinhaven-cli"
[ -x "$bench" ] && [ -x "$cli" ] || { echo "no $bench or $cli: build first" >&2; exit 2; }
command -v gramps >/dev/null || { echo "gramps is not installed (apt-get install -y gramps)" >&2; exit 2; }
work=$(mktemp -d /tmp/kh-speed.XXXXXX)
trap 'rm -rf "$work"' EXIT
# Gramps keeps its family trees under HOME: a scratch one, and no display.
export HOME="$work/home"
mkdir -p "$HOME"
unset DISPLAY
royal=tests/data/gedcom/royal92.ged

echo "== ours in-process (best of 3): $bench $royal $work"
ours=$("$bench" "$royal" "$work")
echo "$ours"

echo "== kinhaven-cli convert $royal OUT.kdf (whole process, a new OUT each time)"
echo "   against gramps -y -C NAME -i $royal (wall time including its start-up), $pairs pairs"
python3 - "$cli" "$royal" "$work" "$pairs" "$ours" <<'PY'
import os, statistics, subprocess, sys, time

cli, royal, work, pairs, ours = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
figures = {l.split()[0]: float(l.split()[1]) for l in ours.splitlines() if l.strip()}
runs = 0

def convert():
    global runs
    runs += 1
    out = os.path.join(work, "cli%d.kdf" % runs)
    t = time.perf_counter()
    subprocess.run([cli, "convert", royal, out, "--quiet"], check=True)
    s = time.perf_counter() - t
    os.unlink(out)
    return s

def gramps(name, path):
    with open(os.path.join(work, name + ".log"), "wb") as log:
        t = time.perf_counter()
        subprocess.run(["gramps", "-y", "-C", name, "-i", path], stdout=log, stderr=log, check=True)
        return time.perf_counter() - t

ROUNDS = 10  # runs of ours before and after each Gramps run
for _ in range(3):
    convert()  # the binary and the input in the page cache
ratios, all_ours, all_gramps = [], [], []
for p in range(pairs):
    before = [convert() for _ in range(ROUNDS)]
    g = gramps("royal%d" % p, royal)
    after = [convert() for _ in range(ROUNDS)]
    m = statistics.median(before + after)
    all_ours += before + after
    all_gramps.append(g)
    ratios.append(g / m)
    print("pair %d: gramps %.3f s, ours median %.2f ms (min %.2f) -> %.0f x"
          % (p + 1, g, 1000 * m, 1000 * min(before + after), g / m))
ratio = statistics.median(ratios)
print("cli_convert_royal92 median %.2f ms (%d runs), gramps_import_royal92 median %.3f s (%d runs)"
      % (1000 * statistics.median(all_ours), len(all_ours), statistics.median(all_gramps), len(all_gramps)))
print("ratio cli convert royal92 against Gramps import (median of the pairs): %.0f x (goal >= 200 x)" % ratio)

g_gen = gramps("gen", os.path.join(work, "gen32000.ged"))
print("gramps_import_gen32000 %.3f s" % g_gen)
print("ratio core import royal92: %.0f x" % (statistics.median(all_gramps) / figures["ours_import_royal92"]))
print("ratio core import gen32000: %.0f x" % (g_gen / figures["ours_import_gen32000"]))
export = figures["ours_export_32000"]
print("export of 32000 persons: %.3f s (goal < 0.5 s)" % export)

missed = []
if ratio < 200:
    missed.append("convert royal92 is %.0f x faster than Gramps' import, not 200 x" % ratio)
if export >= 0.5:
    missed.append("the export of 32000 persons takes %.3f s, not under 0.5 s" % export)
for m in missed:
    print("MISSED: " + m)
sys.exit(1 if missed else 0)
PY
