#!/usr/bin/env bash
# Takes the screenshots of docs/ that show the program itself: a test of
# the Windows build puts each screen up and waits; this script photographs
# the virtual screen each time.
#   scripts/docs_screenshots.sh      writes docs/descendants.png, docs/save-question.png
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
temp="$PWD/build/wineprefix-test/drive_c/users/$(id -un)/Temp"
GTEST_ALSO_RUN_DISABLED_TESTS=1 bash scripts/test.sh --only windows 'OpenAndSave.DISABLED_ScreensForTheDocs' >"$log" 2>&1 &
runner=$!
shots=(descendants save-question)
taken=0
for _ in $(seq 3000); do
  display=$(sed -n 's/^virtual screen //p' "$log" | tail -1)
  for name in "${shots[@]}"; do
    if [ -n "$display" ] && [ -e "$temp/$name.ready" ] && [ ! -e "$temp/$name.done" ]; then
      sleep 1  # let the screen finish painting
      # The main window stands at the top left, 1280 x 800.
      DISPLAY=$display import -window root -crop 1280x800+0+0 +repage "docs/$name.png"
      touch "$temp/$name.done"
      taken=$((taken + 1))
      echo "docs/$name.png"
    fi
  done
  [ "$taken" -eq "${#shots[@]}" ] && break
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.2
done
wait "$runner" || { cat "$log"; exit 1; }
rm -f "$log"
[ "$taken" -eq "${#shots[@]}" ]
