#!/usr/bin/env bash
# Runs every test: the native core tests, the Windows tests under Wine on a
# virtual screen, and short bounded fuzz runs. Installs what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The tests get a Wine prefix of their own, set up for running headless, so
# the prefix that run.sh uses on the desktop keeps Wine's defaults.
export WINEPREFIX="$PWD/build/wineprefix-test"
# Setup's start-menu entries must not land in the host's application menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
source scripts/env.sh
source scripts/cups.sh

echo "== native build"
kh_build native
echo "== windows build"
kh_build windows

# A private virtual screen and a persistent wineserver for the Windows tests.
display_num=$(( 90 + RANDOM % 100 ))
export DISPLAY=":$display_num"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  kh_cups_stop || true
}
trap cleanup EXIT
kh_cups_start || echo "CUPS with the PDF printer is not available: the printer tests will fail."
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
kh_wine_start
# With no window manager on the virtual screen, Wine waits for one each time
# a window is hidden; letting Wine manage its own windows avoids that.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true

status=0
echo "== native tests"
ctest --preset native || status=1
echo "== windows tests (Wine)"
ctest --preset windows || status=1
if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz (bounded)"
  bash scripts/fuzz.sh short || status=1
fi
[ $status -eq 0 ] && echo "All test suites passed." || echo "Some tests FAILED."
exit $status
