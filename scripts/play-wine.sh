#!/bin/bash
# Builds the 64-bit Windows game (only the game, and the backdrop program without a display) and
# starts it under Wine, saying how long each step took.
# With a display ($DISPLAY) the game opens on it as any other window, managed by the desktop's
# window manager, and the script ends when the game does.
# Without one the game runs on a virtual display (Xvfb) for a few seconds: the screen first shows
# a picture made at run time with ImageMagick, which the game captures at start; screenshots of
# the game's window at start, during the shuffle and in play are saved and their paths printed.
#   scripts/play-wine.sh [--tree DIR] [--no-build]
# --tree takes the game from another 64-bit build tree (default build/win64); --no-build runs
# what is built there as it is.
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
. scripts/lib.sh
root=$PWD
tree=$root/build/win64
build=1
jobs=${TARVEL_BUILD_JOBS:-$(nproc)}

while [ $# -gt 0 ]; do
  case $1 in
    --tree) tree=$(realpath -m "$2"); shift 2 ;;
    --no-build) build=0; shift ;;
    *) sed -n '9p' "${BASH_SOURCE[0]}" | sed 's/^# *//' >&2; exit 2 ;;
  esac
done

Say() { printf 'play-wine.sh: %s\n' "$*"; }
NowMs() { echo $(($(date +%s%N) / 1000000)); }
Seconds() { printf '%d.%d s' $(($1 / 1000)) $(($1 % 1000 / 100)); }  # milliseconds as "1.2 s"
# Step <what> <command...>: runs the command and says how long it took.
Step() {
  local what=$1 started status
  shift
  started=$(NowMs)
  "$@"
  status=$?
  Say "$what: $(Seconds $(($(NowMs) - started)))"
  return $status
}

Configure() {
  mkdir -p "$tree"
  cmake --preset win64 -B "$tree" >"$tree/configure.log" 2>&1 || { cat "$tree/configure.log"; return 1; }
}

if [ "$build" = 1 ]; then
  Step "dependencies" bash scripts/install-deps.sh || exit 1
  Step "configure (win64 preset)" Configure || Die "configuring the win64 preset failed"
  targets=(TarvelShuffle)
  [ -n "${DISPLAY:-}" ] || targets+=(backdrop)
  Step "build (${targets[*]})" cmake --build "$tree" --target "${targets[@]}" -j "$jobs" || Die "the build failed"
fi
game=$tree/app/TarvelShuffle.exe
[ -f "$game" ] || Die "no $game after the build"

. "$root/harness/wine-lib.sh"
# A private copy of this tree's template prefix (made once, with the Wine fonts).
Step "Wine prefix" TarvelOpenPrivateRun "$tree/wine/template" "$tree/wine/runs" play || exit 1
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
log=$tree/play-wine.log

if [ -n "${DISPLAY:-}" ]; then
  # The template keeps Wine's windows from a window manager and draws their frames itself, for the
  # tests on a bare Xvfb; a desktop's window manager must manage and frame the game's window.
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /f >"$run/reg.log" 2>&1
  if wine reg query 'HKCU\Software\Wine\X11 Driver' >>"$run/reg.log" 2>&1; then
    Die "the prefix still holds the tests' X11 driver settings; see $run/reg.log"
  fi
  Say "starting the game on $DISPLAY; Wine's messages go to $log"
  started=$SECONDS
  wine "$game" >"$log" 2>&1
  status=$?
  Say "the game ran $((SECONDS - started)) s and ended with exit code $status"
  exit "$status"
fi

Say "no DISPLAY: the game runs on a virtual display"
TarvelStartXvfb 1024x768x24 "$run/xvfb.log" || exit 1
export DISPLAY=$TARVEL_XVFB_DISPLAY

# A capture under Wine sees only Wine's windows: the picture is shown by a Wine program.
picture=$run/picture.bmp
Step "picture (ImageMagick)" convert -size 1024x768 plasma:steelblue-orange -blur 0x2 \
  \( logo: -resize 70% \) -gravity center -composite -type TrueColor BMP3:"$picture" ||
  Die "ImageMagick could not make the picture"


wine "$tree/testkit/backdrop.exe" "$(TarvelWindowsPath "$picture")" >"$run/backdrop.log" 2>&1 &
TarvelWaitForWindow '^Backdrop$' >/dev/null || Die "the picture's window did not appear"
sleep 1
started=$(NowMs)
wine "$game" >"$log" 2>&1 &
window=$(TarvelWaitForWindow '^Tarvel Shuffle$') || Die "the game's window did not appear; see $log"
appeared=$(NowMs)
Say "the game's window appeared after $(Seconds $((appeared - started)))"

# Grab <file> [<milliseconds after the window appeared>]: the game's window, cut out of the screen.
Grab() {
  local file=$1 wait
  if [ $# -gt 1 ]; then
    wait=$((appeared + $2 - $(NowMs)))
    [ "$wait" -gt 0 ] && sleep "$(printf '%d.%03d' $((wait / 1000)) $((wait % 1000)))"
  fi
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$file"
}
Differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }

# The whole captured picture stays 1.5 s (the shuffle's pause), then the exchanges come within
# about half a second and play begins: frames are grabbed over that stretch, and the first that
# differs from the start is the shuffle.
Grab "$run/start.ppm" 300 || Die "the screenshot at start failed"
frame=0 shuffle=
while [ $(($(NowMs) - appeared)) -lt 3500 ]; do
  frame=$((frame + 1))
  Grab "$run/frame-$frame.ppm" || Die "a screenshot during the shuffle failed"
  if [ $(($(NowMs) - appeared)) -gt 1000 ] && Differs "$run/start.ppm" "$run/frame-$frame.ppm"; then
    shuffle=$run/frame-$frame.ppm
    break
  fi
done
[ -n "$shuffle" ] || { Say "no frame caught the shuffle; the last one is saved"; shuffle=$run/frame-$frame.ppm; }
Grab "$run/play.ppm" 5000 || Die "the screenshot in play failed"
for shot in start:"$run/start.ppm" shuffle:"$shuffle" play:"$run/play.ppm"; do
  file=$tree/play-${shot%%:*}.png
  convert "${shot#*:}" "$file" || Die "cannot write $file"
  Say "screenshot saved: $file"
done
exit 0
