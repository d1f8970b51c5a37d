#!/usr/bin/env bash
# Every figure of the interactive commands on the largest families, each
# with its goal (a figure over its goal fails its test): the list dialogs
# and Show Pedigree / Show Descendants as a whole command on the generated
# family shapes of bench/family_shapes.h, the layouts with the info panes shown, a full repaint of the
# tree window over the densest part of the chart, scrolling by one page,
# opening a 32 767-person file, printing the chart of a 2 047-person family,
# the index and the Ahnentafel of 32 767 persons and the person report (one
# sheet a person) of KH_SPEED_PERSONS persons (default 2 047), all in the
# Windows program under Wine on a virtual screen; then the core's share of
# the same work natively, and the command-line convert row of
# bench/gedcom_speed.sh.
# Usage: bench/interactive.sh [GTEST_FILTER]   (default Speed.*)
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
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
kh_cups_start || echo "CUPS with the PDF printer is not available: the print figures will be missing."
kh_wine_start
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true

echo "== the Windows program under Wine (figures in milliseconds)"
drv=build/windows/bench/win/bench_interactive_win.exe
( cd build/windows/dist && ../../../scripts/wine-run "../../../$drv" --gtest_filter="$filter" ) | grep -E '^(figure|  |tree window|print_|\[  (FAILED|PASSED))' || true

echo "== the core alone, natively (bench_tree, bench_reports)"
build/native/bench/bench_tree
build/native/bench/bench_reports

echo "== kinhaven-cli convert against Gramps (bench/gedcom_speed.sh)"
bash bench/gedcom_speed.sh || echo "bench/gedcom_speed.sh did not run to its end"
