#!/usr/bin/env bash
# Builds Kinhaven (installing the toolchain on first use) and starts it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/env.sh
kh_build windows
kh_wine_prefix
if [ -z "${DISPLAY:-}" ]; then
  # No desktop: give Wine a virtual screen.
  export DISPLAY=:77
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  trap 'kill $! 2>/dev/null' EXIT
  sleep 1
  echo "No DISPLAY: running on the virtual screen $DISPLAY"
fi
cd build/windows/dist
wine kinhaven.exe "$@"
