#!/usr/bin/env bash
# Times kinhaven-cli printing the index by name, the person report of all
# persons and the chart of a generated family of 32 767 persons to PDF,
# against the program under Wine printing the same reports of the same file
# to the CUPS PDF printer, in the same run. Prints the times, the ratios, and
# the pages and sizes of both PDFs. Other programs print to the same PDF
# folder: the program's PDF counts only when its first page holds this run's
# surnames and it has as many pages as the command line's; otherwise the row
# says so and the script exits 1.
# Usage: bench/print_speed.sh [REPORT...]   (default: index-name all chart;
#        build both presets first: source scripts/env.sh; kh_build native; kh_build windows)
# KH_BENCH_LIMIT: seconds the program may take for one report (default 1800).
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX="$PWD/build/wineprefix-test"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
source scripts/env.sh
source scripts/cups.sh
cli=build/native/src/cli/kinhaven-cli
gen=build/native/bench/bench_print_family
drv=build/windows/bench/win/bench_print_win.exe
for f in "$cli" "$gen" "$drv"; do [ -e "$f" ] || { echo "no $f: build both presets first" >&2; exit 2; }; done
reports=("$@")
[ ${#reports[@]} -gt 0 ] || reports=(index-name all chart)
declare -A command=([index-name]=1088 [all]=103 [chart]=1072)

work=$(mktemp -d /tmp/kh-print.XXXXXX)
export DISPLAY=":$(( 200 + RANDOM % 100 ))"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  kh_cups_stop || true
  rm -rf "$work"
}
trap cleanup EXIT
kh_cups_start
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
kh_wine_start || true  # a persistent server may be running already
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true

tag="Kb$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n' | tr '0-9' 'g-p')"
export KH_BENCH_MATCH="$tag"
"$gen" "$work/big.kdf" "$tag"
echo "family: 32767 persons, $(stat -c %s "$work/big.kdf") bytes"
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/{print $2}'; }
now() { date +%s.%N; }
status=0
for r in "${reports[@]}"; do
  id=${command[$r]:?unknown report $r}
  s=$(now)
  "$cli" print "$r" "$work/big.kdf" "$work/cli-$r.pdf" --quiet
  e=$(now)
  t_cli=$(echo "$e - $s" | bc)
  line=$(cd build/windows/dist && ../../../scripts/wine-run "../../../$drv" "Z:$work/big.kdf" "$id" | tr -d '\r' | grep '^gui ') || true  # the program exits 3 past its limit
  t_gui=$(awk '{print $3}' <<<"$line")
  gui_pdf=$(awk '{print $4}' <<<"$line")
  if [ "$t_gui" = over ]; then
    printf '%-10s cli %8.2f s  %5s pages %10s bytes | program did not finish within %s s | > %.0f x\n' "$r" \
      "$t_cli" "$(pages "$work/cli-$r.pdf")" "$(stat -c %s "$work/cli-$r.pdf")" "$gui_pdf" \
      "$(echo "$gui_pdf / $t_cli" | bc -l)"
    status=1
    continue
  fi
  if [ ! -s "$gui_pdf" ] || ! pdftotext -l 1 "$gui_pdf" - 2>/dev/null | grep -q "$tag" ||
     [ "$(pages "$gui_pdf")" != "$(pages "$work/cli-$r.pdf")" ]; then
    printf '%-10s cli %8.2f s  %5s pages | the program printed no PDF of this family with as many pages (%s: %s pages)\n' \
      "$r" "$t_cli" "$(pages "$work/cli-$r.pdf")" "${gui_pdf:-none}" "$(pages "$gui_pdf")"
    status=1
    continue
  fi
  printf '%-10s cli %8.2f s  %5s pages %10s bytes | program %8.2f s  %5s pages %10s bytes | %5.1f x\n' "$r" \
    "$t_cli" "$(pages "$work/cli-$r.pdf")" "$(stat -c %s "$work/cli-$r.pdf")" \
    "$t_gui" "$(pages "$gui_pdf")" "$(stat -c %s "$gui_pdf")" "$(echo "$t_gui / $t_cli" | bc -l)"
  rm -f "$gui_pdf"
done
exit "$status"
