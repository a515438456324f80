#!/bin/bash
# Builds the Linux edition (linux preset) and starts it. With a display ($DISPLAY or
# $WAYLAND_DISPLAY) the game opens on it and the script ends when the game does, with its exit
# code. Without one the game runs on a virtual X display (Xvfb) over a picture made at run time
# and shown on the root window by another program: the game's first picture is that screen, cut
# into 25 pieces. A screenshot taken after the shuffle has begun is saved and its path printed;
# the game and the virtual display are then stopped.
#   bash scripts/play.sh --wine    the Windows game under Wine instead (scripts/play-wine.sh)
# TARVEL_BUILD_JOBS sets the build's parallel jobs (default: the cores).
set -u
if [ "${1:-}" = --wine ]; then
  shift
  exec bash "$(dirname "${BASH_SOURCE[0]}")/play-wine.sh" "$@"
fi
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
. scripts/lib.sh
root=$PWD

bash scripts/install-deps.sh || exit 1
echo "play.sh: building the linux preset"
cmake --preset linux >build-linux-configure.log 2>&1 || { cat build-linux-configure.log; exit 1; }
rm -f build-linux-configure.log
cmake --build --preset linux -j "${TARVEL_BUILD_JOBS:-$(nproc)}" || exit 1
game=$root/build/linux/gtk/tarvel-shuffle
[ -x "$game" ] || Die "no $game after the build"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "play.sh: starting the game on ${WAYLAND_DISPLAY:-$DISPLAY}"
  "$game"
  status=$?
  echo "play.sh: the game ended with exit code $status"
  exit "$status"
fi

echo "play.sh: no display; running the game on a virtual display"
work=$root/build/linux/play
mkdir -p "$work" || exit 1
xvfb_pid=""
backdrop_pid=""
game_pid=""
StopAll() {
  for pid in $game_pid $backdrop_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
}
trap StopAll EXIT

# The first display number with no server and no lock.
number=""
for candidate in $(seq 90 199); do
  if [ ! -e "/tmp/.X11-unix/X$candidate" ] && [ ! -e "/tmp/.X$candidate-lock" ]; then
    number=$candidate
    break
  fi
done
[ -n "$number" ] || Die "no free X display number"
# -noreset: the picture on the root stays when the program that put it there has gone.
Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=:$number
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done

# A picture of the virtual screen's size, shown by another X client before the game starts.
backdrop=$work/backdrop.png
convert -size 1024x768 -seed 7 plasma:fractal -blur 0x8 \
  -fill white -stroke black -strokewidth 2 -pointsize 90 -gravity center -annotate 0 'Tarvel Shuffle' \
  "$backdrop" || exit 1
display -window root "$backdrop" &
backdrop_pid=$!
# The game's capture must find the picture on the screen: wait until the root shows it (its
# colours within a few levels of the file's, as display may round them).
for _ in $(seq 100); do
  if import -window root "$work/root.png" 2>/dev/null; then
    differing=$(compare -metric AE -fuzz 3% "$backdrop" "$work/root.png" null: 2>&1)
    [ "$differing" = 0 ] && break
  fi
  sleep 0.1
done

echo "play.sh: starting the game on $DISPLAY; its messages go to build/linux/play/game.log"
"$game" >"$work/game.log" 2>&1 &
game_pid=$!
shown=0
for _ in $(seq 300); do
  if xdotool search --onlyvisible --name '^Tarvel Shuffle$' >/dev/null 2>&1; then shown=1; break; fi
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
[ "$shown" = 1 ] || Die "the game's window did not appear; see $work/game.log"
# The shuffle pauses 1.5 s on the whole picture after its first exchange; three seconds show
# the pieces well on in the game.
sleep 3
screenshot=$root/build/linux/play-screenshot.png
import -window root "$screenshot" || Die "the screenshot failed"
echo "play.sh: screenshot saved: $screenshot"
exit 0
