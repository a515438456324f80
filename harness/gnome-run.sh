#!/bin/bash
# Runs one command in a headless GNOME Shell Wayland session of its own: a system bus and a session
# bus of its own (their logs apart from the command's output), gnome-shell --headless --wayland with one virtual monitor (its Xwayland
# included), the desktop portal and its GNOME back end started by the session bus when first
# called, a home of its own. Everything started here is ended on every path, and a process still
# alive afterwards is reported as a failure.
#   gnome-run.sh [--timeout S] [--monitor WxH] [--artifacts DIR] [--background FILE] -- command...
# The command sees WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, HOME,
# TARVEL_RUN_DIR (its scratch folder), TARVEL_XWAYLAND_DISPLAY and TARVEL_XWAYLAND_AUTH (the
# session's Xwayland, for an X11 program inside the session); DISPLAY is unset. With --background
# the desktop shows that picture, stretched over the monitor, and banners are off.
# Needs root for two machine-wide facts gnome-shell insists on: /tmp/.X11-unix owned by root with
# mode 1777, and no /run/systemd/seats left from systemd's install when systemd does not run.
# Exit code: the command's, 124 when the time ran out, 125 when the session could not be set up or
# something was left running, 77 when this machine cannot have such a session (not root, or a
# program missing).
set -u

timeout_s=180
monitor=1280x1024
artifacts=""
background=""
while [ $# -gt 0 ]; do
  case $1 in
    --timeout) timeout_s=$2; shift 2 ;;
    --monitor) monitor=$2; shift 2 ;;
    --artifacts) artifacts=$2; shift 2 ;;
    --background) background=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "gnome-run: unknown option $1" >&2; exit 125 ;;
  esac
done
[ $# -gt 0 ] || { echo "gnome-run: no command given" >&2; exit 125; }
for program in gnome-shell dbus-daemon dbus-run-session gdbus gsettings Xwayland \
  /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gnome; do
  command -v "$program" >/dev/null || { echo "gnome-run: $program is not installed" >&2; exit 77; }
done
[ "$(id -u)" = 0 ] || { echo "gnome-run: needs root (see above)" >&2; exit 77; }

# The sockets live in a short private folder (a socket's path holds at most 107 bytes); the logs
# are copied to the artifacts folder at the end.
run_dir=$(mktemp -d /tmp/tv.XXXXXX) || exit 125
if [ -n "$artifacts" ]; then
  rm -rf "$artifacts"
  mkdir -p "$artifacts" || exit 125
  artifacts=$(cd "$artifacts" && pwd)
fi
system_bus_pid=""
session_pid=""
. "$(dirname "${BASH_SOURCE[0]}")/run-lib.sh"

# Everything the session started either stays in its process group or names the run folder on
# its command line (the document portal's fusermount3 makes a group of its own).
SessionProcesses() {
  ps -eo pid=,pgid=,stat=,args= >"$run_dir/ps.txt"
  TV_GROUP=$session_pid TV_DIR=$run_dir TV_BUS=$system_bus_pid awk '$3 !~ /^Z/ && $1 != ENVIRON["TV_BUS"] &&
    (($2 == ENVIRON["TV_GROUP"] && ENVIRON["TV_GROUP"] != "") || index($0, ENVIRON["TV_DIR"]) > 0)' "$run_dir/ps.txt"
}

# Ends the session's processes, asking first.
EndSession() {
  local pids
  pids=$(SessionProcesses | awk '{print $1}')
  [ -n "$pids" ] && kill -TERM $pids 2>/dev/null
  TarvelWaitUntilNoneLeft 3 SessionProcesses >/dev/null && return
  pids=$(SessionProcesses | awk '{print $1}')
  [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
}

Cleanup() {
  [ -n "$session_pid" ] && EndSession
  # The document portal's file system, should its process have left it mounted.
  if grep -qs " $run_dir/runtime/doc " /proc/mounts; then
    fusermount3 -u -z "$run_dir/runtime/doc" 2>/dev/null || umount -l "$run_dir/runtime/doc" 2>/dev/null
  fi
  if [ -n "$system_bus_pid" ]; then
    kill -TERM "$system_bus_pid" 2>/dev/null
    wait "$system_bus_pid" 2>/dev/null
  fi
  if [ -n "$artifacts" ]; then
    cp -r "$run_dir"/*.log "$run_dir"/out "$artifacts"/ 2>/dev/null
  fi
  rm -rf "$run_dir" 2>/dev/null
}
trap Cleanup EXIT
trap 'exit 125' INT TERM HUP

# Xwayland puts its socket in /tmp/.X11-unix and refuses a folder that is not root's with 1777.
if [ ! -d /tmp/.X11-unix ]; then
  mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix || exit 125
fi
if [ "$(stat -c '%u %a' /tmp/.X11-unix)" != "0 1777" ]; then
  echo "gnome-run: /tmp/.X11-unix must be root's with mode 1777 ($(stat -c '%U %a' /tmp/.X11-unix))" >&2
  exit 125
fi
# Without a running systemd, a seats folder from its install makes the shell look for logind's
# seat there and give up.
if [ -d /run/systemd/seats ] && [ "$(cat /proc/1/comm 2>/dev/null)" != systemd ]; then
  rm -rf /run/systemd/seats
fi

# A system bus of its own: the shell talks to logind, accounts and others there and goes on when
# they are absent, but not without a bus. Nothing is activated on it.
cat >"$run_dir/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$run_dir/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$run_dir/system-bus.conf" --nofork >"$run_dir/system-bus.log" 2>&1 &
system_bus_pid=$!
for _ in $(seq 1 100); do
  [ -S "$run_dir/system_bus_socket" ] && break
  kill -0 "$system_bus_pid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -S "$run_dir/system_bus_socket" ]; then
  echo "gnome-run: the system bus did not start; its log:" >&2
  cat "$run_dir/system-bus.log" >&2
  exit 125
fi

home=$run_dir/home
mkdir -p "$home" "$run_dir/runtime" "$run_dir/out"
# The desktop's picture, copied into the private folder as every file a run hands out.
if [ -n "$background" ]; then
  cp "$background" "$run_dir/background.png" || exit 125
  background=$run_dir/background.png
fi
chmod 700 "$run_dir/runtime"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
env -i PATH="$PATH" HOME="$home" USER="${USER:-root}" LANG=C.UTF-8 LC_ALL=C.UTF-8 \
  XDG_RUNTIME_DIR="$run_dir/runtime" XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland \
  XDG_SESSION_DESKTOP=gnome XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$run_dir/system_bus_socket" \
  TARVEL_RUN_DIR="$run_dir/out" TARVEL_SESSION_DIR="$run_dir" TARVEL_MONITOR="$monitor" \
  TARVEL_BACKGROUND="$background" PYTHONDONTWRITEBYTECODE=1 \
  setsid timeout -k 5 "$timeout_s" bash "$here/gnome-session.sh" "$@" &
session_pid=$!
wait "$session_pid"
code=$?
if [ "$code" = 124 ] || [ "$code" = 137 ]; then
  echo "gnome-run: the command did not end within $timeout_s s" >&2
  code=124
fi

# The buses may take a moment to go after the session has ended.
if ! left=$(TarvelWaitUntilNoneLeft 20 SessionProcesses); then
  echo "gnome-run: still running after the command ended (now ended):" >&2
  echo "$left" >&2
  [ "$code" = 0 ] && code=125
fi
exit "$code"
