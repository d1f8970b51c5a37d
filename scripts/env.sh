# Sourced by the scripts: where the builds and the Wine prefix live, and the
# Wine settings for quiet, prompt-free runs.
KH_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KH_ROOT
export WINEPREFIX="${WINEPREFIX:-$KH_ROOT/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64

# KH_WERROR=ON (set by CI) makes compiler warnings errors.
kh_build() {  # kh_build PRESET
  cmake --preset "$1" -DKH_WERROR="${KH_WERROR:-OFF}" >/dev/null
  cmake --build --preset "$1" -j "$(nproc)"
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
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
