#!/bin/bash
# A player's run on a desktop: the game started by scripts/play-wine.sh on a display with a
# window manager (openbox on Xvfb) is managed like any other window: listed by the manager,
# framed by it, moved when asked, and closed from it with exit code 0. None of the harness's
# settings for a bare Xvfb (Wine's windows unmanaged, drawn without a manager) may reach it.
#   managed-window.sh <64-bit build tree with the game built>
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
tree=$(realpath -m "$1")
. "$root/harness/wine-lib.sh"

for tool in openbox wmctrl; do
  command -v $tool >/dev/null || { echo "FAILED: $tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-managed.XXXXXX") || exit 1
failed=0
Check() {  # Check <status> <what>
  if [ "$1" = 0 ]; then echo "ok: $2"; else echo "FAILED: $2"; failed=1; fi
}
wm_pid='' play_pid=''
Cleanup() {
  # play-wine.sh ends its game and its prefix's Wine on its way out.
  [ -n "$play_pid" ] && kill -TERM -- "-$play_pid" 2>/dev/null && wait "$play_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  TarvelStopXvfb
  rm -rf "$scratch"
}
trap Cleanup EXIT

TarvelStartXvfb 1024x768x24 "$scratch/xvfb.log" || exit 1
export DISPLAY=$TARVEL_XVFB_DISPLAY
openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
Check $? "openbox manages the display $DISPLAY" || exit 1

# Its own process group, so that a failed check can end it with everything it started.
setsid bash "$root/scripts/play-wine.sh" --tree "$tree" --no-build >"$scratch/play.log" 2>&1 &
play_pid=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^Tarvel Shuffle$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$play_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ]
Check $? "the game's window appears" || { cat "$scratch/play.log"; exit 1; }
hex=$(printf '0x%x' "$window")
sleep 1  # the manager frames and lists a new window after mapping it

xprop -root _NET_CLIENT_LIST | grep -qiw "$hex"
Check $? "the window manager lists the game's window ($hex) in _NET_CLIENT_LIST"
parent=$(xwininfo -tree -id "$window" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
root_window=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
[ -n "$parent" ] && [ "$parent" != "$root_window" ]
Check $? "the window manager has framed it (its parent is $parent, not the root window)"
xprop -id "$window" _NET_FRAME_EXTENTS | grep -q '='
Check $? "the window manager draws its frame (_NET_FRAME_EXTENTS: $(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //'))"

eval "$(xdotool getwindowgeometry --shell "$window")"
before="$X,$Y"
target_x=$((X > 300 ? 100 : 400)) target_y=$((Y > 250 ? 80 : 300))
xdotool windowmove "$window" "$target_x" "$target_y"
moved=1
for _ in $(seq 30); do
  sleep 0.1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The manager may keep the frame, not the client, at the asked place.
  if [ $((X - target_x)) -ge -40 ] && [ $((X - target_x)) -le 40 ] && [ $((Y - target_y)) -ge -40 ] &&
     [ $((Y - target_y)) -le 40 ]; then
    moved=0
    break
  fi
done
Check $moved "moved from $before towards $target_x,$target_y, the window is at $X,$Y"

# Closed from the window manager: it asks the game through WM_DELETE_WINDOW, as its close button does.
wmctrl -i -c "$hex"
ended=1
for _ in $(seq 150); do
  kill -0 "$play_pid" 2>/dev/null || { ended=0; break; }
  sleep 0.1
done
Check $ended "the window manager's close command ends the game"
if [ "$ended" = 0 ]; then
  wait "$play_pid"
  status=$?
  play_pid=''
  Check "$status" "play-wine.sh ends with the game's exit code 0 (it is $status)"
fi
grep '^play-wine.sh' "$scratch/play.log"
exit $failed
