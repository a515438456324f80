#!/bin/bash
# Builds the 64-bit game and starts it under Wine. With a display ($DISPLAY) the game opens on it
# and the script ends when the game does. Without one the game runs on a virtual display (Xvfb)
# for a few seconds; a screenshot taken after the shuffle has begun is saved and its path printed.
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
. scripts/lib.sh
root=$PWD

bash scripts/install-deps.sh || exit 1
echo "play.sh: building the win64 preset"
cmake --preset win64 >build-win64-configure.log 2>&1 || { cat build-win64-configure.log; exit 1; }
rm -f build-win64-configure.log
cmake --build --preset win64 -j "$(nproc)" || exit 1
game=$root/build/win64/app/TarvelShuffle.exe
[ -f "$game" ] || Die "no $game after the build"

. "$root/harness/wine-lib.sh"
# The same template as the tests of this tree; each play gets a private copy of it.
TarvelOpenPrivateRun "$root/build/win64/wine/template" "$root/build/win64/wine/runs" play || exit 1
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

if [ -n "${DISPLAY:-}" ]; then
  # A desktop has a window manager to draw the frame; the template has Wine draw it for Xvfb.
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Decorated /f >"$run/reg.log" 2>&1
  echo "play.sh: starting the game on $DISPLAY; Wine's messages go to build/win64/play-wine.log"
  wine "$game" >"$root/build/win64/play-wine.log" 2>&1
  status=$?
  echo "play.sh: the game ended with exit code $status"
  exit "$status"
fi

echo "play.sh: no DISPLAY; running the game on a virtual display"
TarvelStartXvfb 1024x768x24 "$run/xvfb.log" || exit 1
export DISPLAY=$TARVEL_XVFB_DISPLAY
wine "$game" >"$root/build/win64/play-wine.log" 2>&1 &
game_pid=$!

shown=0
for _ in $(seq 300); do
  if xdotool search --name '^Tarvel Shuffle$' >/dev/null 2>&1; then shown=1; break; fi
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
if [ "$shown" != 1 ]; then
  Die "the game's window did not appear; see build/win64/play-wine.log"
fi
# The shuffle starts at once and pauses after its first exchange; three seconds show it well on.
sleep 3
screenshot=$root/build/win64/play-screenshot.png
if ! import -display "$DISPLAY" -window root "$screenshot"; then
  Die "the screenshot failed"
fi
echo "play.sh: screenshot saved: $screenshot"
exit 0
