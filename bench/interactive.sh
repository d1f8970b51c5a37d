#!/usr/bin/env bash
# The interactive commands on 32 767-person families in the Windows program
# under Wine on a virtual screen, each as a user meets it (from the command
# until the window is idle again), on the generated family shapes of
# bench/family_shapes.h, the median of KH_SPEED_RUNS runs (default 5): the
# Link Parents and Child, Link Husband and Wife and Find Person dialogs,
# Show Pedigree and Show Descendants (their person list and the whole
# command), Open, Import GEDCOM, and the chart print of 2 000 persons in one
# column. One table of every figure and its goal; a missed goal makes the
# script exit 1. Then the core's layouts natively (bench_tree).
# Usage: bench/interactive.sh [GTEST_FILTER]   (default Speed.*; MoreSpeed.*
# has the layouts alone, repaints, scrolling and the long reports)
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-Speed.*}"
export WINEPREFIX="$PWD/build/wineprefix-test"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
source scripts/env.sh
source scripts/cups.sh

kh_build native >/dev/null
kh_build windows >/dev/null

display_num=$(( 200 + RANDOM % 100 ))
export DISPLAY=":$display_num"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; kh_cups_stop >/dev/null 2>&1 || true' EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
kh_cups_start || echo "CUPS with the PDF printer is not available: the print figures will be missing."
kh_wine_start
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true

echo "== the Windows program under Wine (figures in milliseconds)"
drv=build/windows/bench/win/bench_interactive_win.exe
log=$(mktemp)
status=0
( cd build/windows/dist && ../../../scripts/wine-run "../../../$drv" --gtest_filter="$filter" ) >"$log" 2>&1 || status=1
grep -E '^(figure|  |\||print_|\[  (FAILED|PASSED))' "$log" || true
grep -q '^\[  PASSED' "$log" || { echo "The Wine benchmark did not run to its end:"; tail -20 "$log"; status=1; }
rm -f "$log"

echo "== the core alone, natively (bench_tree)"
build/native/bench/bench_tree || status=1
[ $status = 0 ] || echo "A figure misses its goal."
exit $status
