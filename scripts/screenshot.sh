#!/bin/bash
# Redraws docs/screenshot.png from a real run: on a virtual display, the backdrop test program
# shows the numbered 5 x 5 picture, the game starts and captures it, and once the shuffle has
# run the game's window is cut out of a screenshot of the display.
#   scripts/screenshot.sh [build tree, default build/win64] [output, default docs/screenshot.png]
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
. scripts/lib.sh
root=$PWD
bash scripts/install-deps.sh || exit 1
tree=$(realpath -m "${1:-build/win64}")
output=$(realpath -m "${2:-docs/screenshot.png}")

[ -f "$tree/CMakeCache.txt" ] || Die "configure $tree first"
cmake --build "$tree" -j "$(nproc)" --target TarvelShuffle backdrop >/dev/null || exit 1
game=$tree/app/TarvelShuffle.exe
backdrop=$tree/testkit/backdrop.exe

. "$root/harness/wine-lib.sh"
TarvelOpenPrivateRun "$tree/wine/template" "$tree/wine/runs" screenshot || exit 1
TarvelStartXvfb 1024x768x24 "$run/xvfb.log" || exit 1
export WINEDEBUG=-all DISPLAY=$TARVEL_XVFB_DISPLAY

WaitForWindow() {
  local _
  for _ in $(seq 300); do
    xdotool search --name "$1" 2>/dev/null | head -n 1 | grep . && return 0
    sleep 0.1
  done
  echo "screenshot.sh: no window named $1" >&2
  return 1
}

wine "$backdrop" >"$run/backdrop.log" 2>&1 &
WaitForWindow '^Backdrop$' >/dev/null || exit 1
sleep 1
wine "$game" >"$run/game.log" 2>&1 &
window=$(WaitForWindow '^Tarvel Shuffle$') || exit 1
# The first exchange is followed by a pause of 1.5 s, then the rest come quickly.
sleep 4
eval "$(xdotool getwindowgeometry --shell "$window")"
mkdir -p "$(dirname "$output")"
import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$output" || exit 1
echo "screenshot.sh: saved $output (${WIDTH}x${HEIGHT})"
