#!/usr/bin/env bash
# How each command's time grows with the family, natively: the core's share
# (bench_growth: load, save, import, export, the layouts, the person lists,
# duplicates, check, relate, the index report) and then the whole
# kinhaven-cli process on the same families, written by bench_growth at
# 1 000, 2 000, 4 000, ..., 32 767 persons of every generated shape
# (bench/family_shapes.h): import (convert .ged to .kdf), load and save
# (.kdf to .kdf), export (.kdf to .ged), pedigree and descendants (chart to
# SVG), check, relate, duplicates and print (the index by name to PDF).
# Prints each command's time at every size (median of 3 runs) and the growth
# exponent fitted over all sizes; the core's rows are judged against a
# plain n log n task timed on the same family in the same run (see
# bench/growth.cpp), the CLI's against n^1.15.
# The process's start (about 4 ms) flattens the CLI's exponents for small
# families: the core's table is the one to judge by.
# Usage: bench/growth.sh [BUILD_DIR]   (default build/native)
# Exits 1 when a row is above n log n.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/native}"
if [ -z "${1:-}" ]; then
  source scripts/env.sh
  kh_build native >/dev/null
fi
bench="$build/bench/bench_growth"
cli="$build/src/cli/kinhaven-cli"
[ -x "$bench" ] && [ -x "$cli" ] || { echo "no $bench or $cli: build first" >&2; exit 2; }
work=$(mktemp -d /tmp/kh-growth.XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0

echo "== the core alone (bench_growth)"
"$bench" --write "$work" || status=1

echo "== the whole kinhaven-cli process (median of 3 runs, ms)"
python3 - "$cli" "$work" <<'PY' || status=1
import math, os, subprocess, sys, time
cli, work = sys.argv[1:]
sizes = [1000, 2000, 4000, 8000, 16000, 32767]
roots = {}
for line in open(os.path.join(work, "roots.txt")):
    shape, n, ped, desc = line.split()
    roots[(shape, int(n))] = (ped, desc)
shapes = []
for (shape, _n) in roots:
    if shape not in shapes:
        shapes.append(shape)

def commands(base, ped, desc, out):
    return [
        ("import", ["convert", base + ".ged", out + ".kdf"]),
        ("load+save", ["convert", base + ".kdf", out + ".kdf"]),
        ("export", ["convert", base + ".kdf", out + ".ged"]),
        ("pedigree", ["chart", base + ".kdf", out + ".svg", "--pedigree", ped]),
        ("descendants", ["chart", base + ".kdf", out + ".svg", "--descendants", desc]),
        ("check", ["check", base + ".kdf"]),
        ("relate", ["relate", base + ".kdf", ped, desc]),
        ("duplicates", ["duplicates", base + ".kdf"]),
        ("print index", ["print", "index-name", base + ".kdf", out + ".pdf"]),
    ]

def run_ms(args):
    times = []
    for _ in range(3):
        t = time.perf_counter()
        # check and duplicates exit 1 when they find something: that is no failure.
        r = subprocess.run([cli] + args + ["--quiet"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append((time.perf_counter() - t) * 1000)
        if r.returncode not in (0, 1):
            sys.exit("kinhaven-cli %s: status %d: %s" % (" ".join(args), r.returncode, r.stderr.decode()))
    return sorted(times)[1]

def exponent(ms):
    xs = [math.log(n) for n in sizes]
    ys = [math.log(max(t, 1e-3)) for t in ms]
    k = len(xs)
    sx, sy = sum(xs), sum(ys)
    sxx = sum(x * x for x in xs)
    sxy = sum(x * y for x, y in zip(xs, ys))
    return (k * sxy - sx * sy) / (k * sxx - sx * sx)

print("%-10s %-12s" % ("shape", "command") + "".join(" %9d" % n for n in sizes) + "  exponent")
above = False
for shape in shapes:
    rows = {}
    for n in sizes:
        ped, desc = roots[(shape, n)]
        base = os.path.join(work, "%s-%d" % (shape, n))
        for name, args in commands(base, ped, desc, os.path.join(work, "out")):
            rows.setdefault(name, []).append(run_ms(args))
    for name, ms in rows.items():
        e = exponent(ms)
        mark = "  ABOVE n log n" if e > 1.15 else ""
        above = above or bool(mark)
        print("%-10s %-12s" % (shape, name) + "".join(" %9.1f" % t for t in ms) + "  %8.2f%s" % (e, mark))
print("n log n is about 1.15 over these sizes")
sys.exit(1 if above else 0)
PY
exit $status
