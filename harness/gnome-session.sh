#!/bin/bash
# The session of gnome-run.sh, in a process group of its own: starts the session bus, sets the
# desktop's picture, starts the headless shell, waits until it answers and its Xwayland is up,
# runs the command, then ends the shell and the bus. The bus and the services it starts write to
# the bus's log, the shell to its own; the command has the caller's output.
set -u
log=$TARVEL_SESSION_DIR/gnome-shell.log

dbus-daemon --session --nofork --address="unix:path=$TARVEL_SESSION_DIR/session_bus_socket" \
  --print-address=3 3>"$TARVEL_SESSION_DIR/session-bus.address" \
  >"$TARVEL_SESSION_DIR/session-bus.log" 2>&1 </dev/null &
session_bus=$!
for _ in $(seq 1 100); do
  [ -s "$TARVEL_SESSION_DIR/session-bus.address" ] && break
  sleep 0.05
done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$TARVEL_SESSION_DIR/session-bus.address")
if [ -z "$DBUS_SESSION_BUS_ADDRESS" ]; then
  echo "gnome-session: the session bus did not start" >&2
  kill "$session_bus" 2>/dev/null
  exit 125
fi
export DBUS_SESSION_BUS_ADDRESS

if [ -n "$TARVEL_BACKGROUND" ]; then
  uri="file://$(realpath "$TARVEL_BACKGROUND")"
  gsettings set org.gnome.desktop.background picture-uri "$uri" &&
    gsettings set org.gnome.desktop.background picture-uri-dark "$uri" &&
    gsettings set org.gnome.desktop.background picture-options stretched &&
    gsettings set org.gnome.desktop.notifications show-banners false ||
    { echo "gnome-session: the desktop settings could not be written" >&2; kill "$session_bus"; exit 125; }
fi

shell=""
EndShell() {
  [ -n "$shell" ] || return
  local helpers
  helpers=$(ps -o pid= --ppid "$shell")
  kill -TERM "$shell" $helpers 2>/dev/null
  for _ in $(seq 1 25); do
    kill -0 "$shell" 2>/dev/null || break
    sleep 0.2
  done
  kill -KILL "$shell" $helpers 2>/dev/null
  wait "$shell" 2>/dev/null
  shell=""
}

# Starts the shell and waits until it has started (its log says so), its Wayland socket is there
# and mutter has started its Xwayland, whose command line it puts in xwayland.
StartShell() {
  gnome-shell --headless --wayland --virtual-monitor "$TARVEL_MONITOR" >>"$log" 2>&1 </dev/null &
  shell=$!
  xwayland=""
  for _ in $(seq 1 200); do
    kill -0 "$shell" 2>/dev/null || return 1
    if [ -S "$XDG_RUNTIME_DIR/wayland-0" ] && grep -q "GNOME Shell started" "$log"; then
      xwayland=$(ps -o args= --ppid "$shell" | awk '$1 ~ /Xwayland$/ {print; exit}')
      [ -n "$xwayland" ] && return 0
    fi
    sleep 0.1
  done
  return 1
}

# Seldom, on a busy machine, the shell hangs in its start; a second start has always come up.
if ! StartShell; then
  echo "gnome-session: the shell did not start within 20 s; starting it again" >&2
  EndShell 2>/dev/null
  StartShell
fi
if [ -z "$xwayland" ] || ! gdbus wait --session --timeout 10 org.gnome.Mutter.RemoteDesktop; then
  echo "gnome-session: the shell did not come up; its log:" >&2
  tail -40 "$log" >&2
  EndShell 2>/dev/null
  kill "$session_bus" 2>/dev/null
  exit 125
fi
display=$(echo "$xwayland" | awk '{print $2}')
auth=$(echo "$xwayland" | sed -n 's/.* -auth \([^ ]*\).*/\1/p')

WAYLAND_DISPLAY=wayland-0 TARVEL_XWAYLAND_DISPLAY=$display TARVEL_XWAYLAND_AUTH=$auth "$@"
code=$?
# The shell crashes on its way out after SIGTERM; bash's word of that is no news.
EndShell 2>/dev/null
kill "$session_bus" 2>/dev/null
wait "$session_bus" 2>/dev/null
exit "$code"
