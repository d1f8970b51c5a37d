# Sourced by the scripts: where the builds and the Wine prefix live, and the
# Wine settings for quiet, prompt-free runs.
KH_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KH_ROOT
export WINEPREFIX="${WINEPREFIX:-$KH_ROOT/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64
# CUPS' tools (lpadmin, cupsd) live in sbin, which a user's PATH may lack.
case ":$PATH:" in *:/usr/sbin:*) ;; *) export PATH="$PATH:/usr/sbin:/sbin" ;; esac

# Wine names files in the locale's character set: without UTF-8 (no LANG in
# a clean shell, or LANG=C) it cannot make a file or folder whose name has an
# accent. The character set becomes UTF-8; the language stays the user's.
kh_utf8_locale() {
  local charmap
  charmap=$(locale charmap 2>/dev/null || true)
  [ "$charmap" = UTF-8 ] && return 0
  if [ -n "${LC_ALL:-}" ]; then
    export LANG="$LC_ALL"
    unset LC_ALL
  fi
  export LC_CTYPE=C.UTF-8
  echo "The locale's character set is ${charmap:-unknown}, not UTF-8: LC_CTYPE=C.UTF-8 for this run." >&2
}
kh_utf8_locale

# KH_WERROR=ON (set by CI) makes compiler warnings errors.
kh_build() {  # kh_build PRESET
  cmake --preset "$1" -DKH_WERROR="${KH_WERROR:-OFF}" >/dev/null
  cmake --build --preset "$1" -j "${KH_JOBS:-$(nproc)}"  # KH_JOBS: fewer jobs on a shared machine
}

kh_wine_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
}

# A persistent wineserver with Wine's services already running, started with
# their output detached: a service started from inside a test would inherit
# CTest's pipe and keep CTest waiting after the test has ended.
kh_wine_start() {
  kh_wine_prefix
  # An already persistent server (a test run before this one) answers 2.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  kh_wine_fonts
}

# Without the Windows core fonts Wine draws every face it lacks with its
# default sans face; the Liberation faces stand in for them, as fontconfig
# makes them stand in for the command line.
kh_wine_fonts() {
  local reg
  reg=$(mktemp --suffix=.reg)
  printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"Arial"="Liberation Sans"' '"Times New Roman"="Liberation Serif"' '"Courier New"="Liberation Mono"' >"$reg"
  wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1 || true
  rm -f "$reg"
}

# kh_xvfb_start: a virtual screen on a display nobody uses (no lock file, no
# socket); exports DISPLAY and KH_XVFB_PID. Another run may take the same
# number at the same moment, so a server that does not come up is followed
# by the next number. On failure it shows what Xvfb said and returns 1.
kh_xvfb_start() {
  local n log i
  log=$(mktemp)
  n=$(( 90 + RANDOM % 100 ))
  KH_XVFB_PID=""
  for _ in $(seq 20); do
    n=$(( n + 1 ))
    if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$log" 2>&1 &
    KH_XVFB_PID=$!
    for ((i = 0; i < 50; i++)); do
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        rm -f "$log"
        export DISPLAY=":$n" KH_XVFB_PID
        return 0
      fi
      kill -0 "$KH_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$KH_XVFB_PID" 2>/dev/null || true
    KH_XVFB_PID=""
  done
  echo "Xvfb could not start a virtual screen; it said:" >&2
  cat "$log" >&2
  rm -f "$log"
  return 1
}
