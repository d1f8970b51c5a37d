#!/usr/bin/env bash
# Times our core GEDCOM import of royal92.ged and of a generated file of
# 32 000 persons against Gramps' import of the same files (in the same run),
# our export of 32 000 persons, and the whole process of
# `kinhaven-cli convert royal92.ged OUT.kdf` (goal < 25 ms and >= 200 x
# faster than Gramps' import). Prints the times and the ratios.
# Usage: bench/gedcom_speed.sh [BUILD_DIR]   (default build/native)
# Needs: apt-get install -y gramps
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/native}"
bench="$build/bench/bench_gedcom_speed"
cli="$build/src/cli/kinhaven-cli"
[ -x "$bench" ] && [ -x "$cli" ] || { echo "no $bench or $cli: build first" >&2; exit 2; }
command -v gramps >/dev/null || { echo "gramps is not installed (apt-get install -y gramps)" >&2; exit 2; }
work=$(mktemp -d /tmp/kh-speed.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
royal=tests/data/gedcom/royal92.ged

echo "== ours (best of 3): $bench $royal $work"
ours=$("$bench" "$royal" "$work")
echo "$ours"
t_royal=$(awk '/^ours_import_royal92/{print $2}' <<<"$ours")
t_gen=$(awk '/^ours_import_gen32000/{print $2}' <<<"$ours")
t_exp=$(awk '/^ours_export_32000/{print $2}' <<<"$ours")

echo "== kinhaven-cli convert $royal OUT.kdf (whole process, 30 runs, a new OUT each time)"
read -r c_best c_median < <(python3 - "$cli" "$royal" "$work" <<'PY'
import os, subprocess, sys, time
cli, src, work = sys.argv[1:]
times = []
for i in range(30):
    out = os.path.join(work, "cli%d.kdf" % i)
    t = time.perf_counter()
    subprocess.run([cli, "convert", src, out], stderr=subprocess.DEVNULL, check=True)
    times.append(time.perf_counter() - t)
times.sort()
print("%.4f %.4f" % (times[0], times[len(times) // 2]))
PY
)
echo "cli_convert_royal92 best $c_best median $c_median (goal < 0.025 s)"

gramps_time() {  # name file: wall seconds of one Gramps command-line import
  local s e
  s=$(date +%s.%N)
  (unset DISPLAY; gramps -y -C "$1" -i "$2" >"$work/$1.log" 2>&1)
  e=$(date +%s.%N)
  echo "$e - $s" | bc
}
echo "== Gramps (gramps -y -C NAME -i FILE, wall time including its start-up)"
g_royal=$(gramps_time royal "$royal")
echo "gramps_import_royal92 $g_royal"
g_gen=$(gramps_time gen "$work/gen32000.ged")
echo "gramps_import_gen32000 $g_gen"

printf 'ratio royal92: %.0f x\n' "$(echo "$g_royal / $t_royal" | bc -l)"
printf 'ratio cli convert royal92 (median) against Gramps import: %.0f x (goal >= 200 x)\n' \
  "$(echo "$g_royal / $c_median" | bc -l)"
printf 'ratio gen32000: %.0f x\n' "$(echo "$g_gen / $t_gen" | bc -l)"
printf 'export of 32000 persons: %.3f s (goal < 0.5 s)\n' "$t_exp"
