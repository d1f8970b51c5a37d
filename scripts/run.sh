#!/usr/bin/env bash
# Builds the distribution disk (installing the toolchain on first use) and
# starts Kinhaven under Wine from it, opening a data file or importing a
# GEDCOM file when one is named:
#   scripts/run.sh [FAMILY.KDF | FAMILY.GED | FAMILY.GDZ]
set -euo pipefail
usage() { sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  -*) echo "run.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "run.sh: one file at most" >&2; usage >&2; exit 2; }
caller=$PWD
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/env.sh
source scripts/cups.sh

# The whole disk: the program, its resource library and help, setup and
# ctl3dv2.dll.
cmake --preset windows >/dev/null
cmake --build --preset windows -j "${KH_JOBS:-$(nproc)}" --target kinhaven kinhavrl kinhaven_hlp setup ctl3dv2

own_screen=""
printer=""
cleanup() {
  [ -n "$own_screen" ] && { wineserver -k 2>/dev/null; kill "$KH_XVFB_PID" 2>/dev/null; }
  [ -n "$printer" ] && kh_cups_stop
  return 0
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  # No desktop: give Wine a virtual screen.
  kh_xvfb_start || exit 1
  own_screen=1
  echo "No DISPLAY: running on the virtual screen $DISPLAY (look at it with: DISPLAY=$DISPLAY import -window root shot.png)"
fi

# Without a default printer Kinhaven reports "Common Dialog Error 4104" at
# every start; the PDF printer of the tests serves instead.
if ! kh_cups_has_default; then
  if kh_cups_start; then
    printer=1
    echo "No default printer: Kinhaven prints to the PDF printer \"$KH_CUPS_QUEUE\"; the PDFs land in $KH_PDF_DIR"
  else
    echo "No default printer, and the PDF printer could not be set up: Kinhaven will report Common Dialog Error 4104."
  fi
fi

kh_wine_prefix
kh_wine_fonts
# On a virtual screen without a window manager Wine draws the windows'
# captions itself when it manages them; on a desktop the window manager does.
if [ -n "$own_screen" ]; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
else
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f </dev/null >/dev/null 2>&1 || true
fi

# The program runs from its own folder; a data file named on the command line
# is passed as a Windows path.
args=()
for a in "$@"; do
  case "$a" in
    /*) ;;
    *) [ -e "$caller/$a" ] && a="$caller/$a" ;;
  esac
  [ -e "$a" ] && a=$(winepath -w "$a" 2>/dev/null)
  args+=("$a")
done
cd build/windows/dist
wine kinhaven.exe "${args[@]}"
