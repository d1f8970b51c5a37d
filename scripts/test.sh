#!/usr/bin/env bash
# Runs the tests: the native core tests, the Windows tests under Wine on a
# virtual screen, and short bounded fuzz runs. Installs what it needs.
#
#   scripts/test.sh                             everything (what CI runs)
#   scripts/test.sh --only native|windows|fuzz  one build's tests
#   scripts/test.sh --only native 'Store.*'     only the tests a GoogleTest
#   scripts/test.sh --only windows 'Tree.*'     filter matches (with windows: the core tests under Wine too)
set -euo pipefail
cd "$(dirname "$0")/.."

only=all
filter=""
while [ $# -gt 0 ]; do
  case "$1" in
    --only)
      only=${2:-}
      shift 2 || { echo "usage: $0 [--only native|windows|fuzz] [FILTER]" >&2; exit 2; }
      ;;
    -h | --help)
      sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    -*) echo "usage: $0 [--only native|windows|fuzz] [FILTER]" >&2; exit 2 ;;
    *) filter=$1; shift ;;
  esac
done
case "$only" in
  all | native | windows | fuzz) ;;
  *) echo "$0: --only takes native, windows or fuzz" >&2; exit 2 ;;
esac
want() { [ "$only" = all ] || [ "$only" = "$1" ]; }

bash scripts/deps.sh
# The tests get a Wine prefix of their own, set up for running headless, so
# the prefix that run.sh uses on the desktop keeps Wine's defaults.
export WINEPREFIX="$PWD/build/wineprefix-test"
# Setup's start-menu entries must not land in the host's application menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
source scripts/env.sh
source scripts/cups.sh

status=0
# Whether a test binary has a test that the filter selects (Windows ones
# listed under Wine).
matches() {
  local run=()
  case "$1" in *.exe) run=(scripts/wine-run) ;; esac
  "${run[@]}" "$1" --gtest_list_tests --gtest_filter="$filter" 2>/dev/null | grep -q '^  '
}

if want native; then
  echo "== native build"
  kh_build native
  echo "== native tests"
  if [ -z "$filter" ]; then
    ctest --preset native || status=1
  else
    ran=0
    while IFS= read -r t; do
      matches "$t" || continue
      ran=1
      "$t" --gtest_brief=1 --gtest_filter="$filter" || status=1
    done < <(find build/native/tests -type f -name 'kh_*_tests' -perm -u+x | sort)
    [ $ran = 1 ] || { echo "No native test matches '$filter'."; status=1; }
  fi
fi

if want windows; then
  echo "== windows build"
  kh_build windows

  xvfb_pid="" small_dir=""
  cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    kh_cups_stop || true
    if [ -n "$small_dir" ]; then
      rm -f "$WINEPREFIX/dosdevices/s:"
      # Wine's processes may take a moment to let go of the drive.
      for _ in $(seq 50); do
        ${small_sudo:-} umount "$small_dir" 2>/dev/null && { rmdir "$small_dir"; break; }
        sleep 0.1
      done
    fi
    return 0
  }
  trap cleanup EXIT

  # A private virtual screen and a persistent wineserver for the tests.
  kh_xvfb_start || exit 1
  xvfb_pid=$KH_XVFB_PID
  echo "virtual screen $DISPLAY"

  # A server left running for this prefix would not see a new drive mapping.
  wineserver -k 2>/dev/null || true
  kh_wine_prefix
  # Setup's disk-space test wants a small drive: Wine drive S: on a 512 KB
  # tmpfs, mapped before Wine starts. Mounting needs root (or sudo without
  # a password); without it that test is skipped, unless KH_SMALL_DRIVE
  # names such a drive.
  if [ -z "${KH_SMALL_DRIVE:-}" ]; then
    # A run that was killed may have left its mapping behind.
    [ -L "$WINEPREFIX/dosdevices/s:" ] && [ ! -e "$WINEPREFIX/dosdevices/s:" ] && rm -f "$WINEPREFIX/dosdevices/s:"
    small_sudo=""
    [ "$(id -u)" -eq 0 ] || small_sudo="sudo -n"
    small_dir=$(mktemp -d)
    if [ ! -e "$WINEPREFIX/dosdevices/s:" ] &&
        $small_sudo mount -t tmpfs -o size=512k,mode=1777 kinhaven-small "$small_dir" 2>/dev/null; then
      ln -s "$small_dir" "$WINEPREFIX/dosdevices/s:"
      export KH_SMALL_DRIVE=S:
    else
      rmdir "$small_dir"
      small_dir=""
      echo "No small drive could be mounted: setup's disk-space test is skipped."
    fi
  fi

  kh_cups_start || echo "CUPS with the PDF printer is not available: the printer tests will fail."
  kh_wine_start
  # With no window manager on the virtual screen, Wine waits for one each time
  # a window is hidden; letting Wine manage its own windows avoids that.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
  # A test process that crashes prints its backtrace and ends, instead of
  # waiting behind Wine's crash dialog until the test's time limit.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 || true

  echo "== windows tests (Wine)"
  if [ -z "$filter" ]; then
    ctest --preset windows || status=1
  else
    # The core tests under Wine, then the Windows tests, where one matches.
    ran=0
    for t in build/windows/tests/core/kh_core_tests.exe build/windows/tests/win/kh_win_tests.exe; do
      matches "$t" || continue
      ran=1
      (cd build/windows/dist &&
        ../../../scripts/wine-run "../../../$t" --gtest_brief=1 --gtest_filter="$filter") || status=1
    done
    [ $ran = 1 ] || { echo "No Windows test matches '$filter'."; status=1; }
  fi
fi

if want fuzz && [ -x scripts/fuzz.sh ]; then
  echo "== fuzz (bounded)"
  bash scripts/fuzz.sh short || status=1
fi
[ $status -eq 0 ] && echo "All test suites passed." || echo "Some tests FAILED."
exit $status
