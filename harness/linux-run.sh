#!/bin/bash
# Runs one command in a desktop of its own: a fresh Xvfb display, a private D-Bus session with the
# accessibility bus, a home of its own and a browser stub that records the addresses handed to it.
# Everything started here is ended on every path, and a process still alive after the command is
# reported as a failure.
#   linux-run.sh [--timeout S] [--screen WxHxD] [--artifacts DIR] [--files PATH]... [--wm openbox]
#     -- command [args...]
# With --wm openbox the display has that window manager, started before the command.
# The command sees DISPLAY, TARVEL_RUN_DIR (its scratch folder) and TARVEL_OPENED_URLS (the file
# the stub appends each address to, one a line). The run's folders (runtime folder, sockets, home,
# scratch) live in a short private folder under /tmp, whatever the path of the build: a socket's
# path holds at most 107 bytes. --artifacts DIR receives the files the command left in its
# scratch folder (logs, screenshots) at the end. --files PATH copies a file or folder that the
# command hands to the program into the private folder, and an argument naming PATH names the
# copy instead. Exit code: the command's, 124 when the time ran out, 125 when the desktop could not be
# set up or something was left running.
set -u

timeout_s=120
screen=1024x768x24
artifacts=""
wm=""
files=()
while [ $# -gt 0 ]; do
  case $1 in
    --timeout) timeout_s=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --artifacts) artifacts=$2; shift 2 ;;
    --wm) wm=$2; shift 2 ;;
    --files) files+=("$2"); shift 2 ;;
    --) shift; break ;;
    *) echo "linux-run: unknown option $1" >&2; exit 125 ;;
  esac
done
[ $# -gt 0 ] || { echo "linux-run: no command given" >&2; exit 125; }

if [ -n "$artifacts" ]; then
  rm -rf "$artifacts"
  mkdir -p "$artifacts" || exit 125
fi
run_dir=$(mktemp -d /tmp/tv.XXXXXX) || exit 125
xvfb_pid=""
wm_pid=""
session_pid=""

. "$(dirname "${BASH_SOURCE[0]}")/run-lib.sh"

# The command's session is its own process group (setsid), so that the game, the bus launcher
# and anything they started go with it.
SessionGroup() {
  ps -eo pid=,pgid=,stat=,args= | awk -v group="$session_pid" '$2 == group && $3 !~ /^Z/'
}

Cleanup() {
  if [ -n "$session_pid" ]; then
    kill -TERM -- "-$session_pid" 2>/dev/null
    TarvelWaitUntilNoneLeft 2 SessionGroup >/dev/null || kill -KILL -- "-$session_pid" 2>/dev/null
  fi
  if [ -n "$wm_pid" ]; then
    kill -TERM "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  if [ -n "$artifacts" ]; then
    find "$run_dir" -maxdepth 1 -type f ! -name displayfd -exec cp -t "$artifacts" {} + 2>/dev/null
  fi
  rm -rf "$run_dir"
}
trap Cleanup EXIT
trap 'exit 125' INT TERM HUP

# Xvfb picks a free display number and writes it to the pipe.
mkfifo "$run_dir/displayfd" || exit 125
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$run_dir/displayfd" \
  >"$run_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t 20 display <"$run_dir/displayfd"
rm -f "$run_dir/displayfd"
if [ -z "$display" ]; then
  echo "linux-run: Xvfb did not start; its log:" >&2
  cat "$run_dir/xvfb.log" >&2
  exit 125
fi

# A home of its own: no settings, recent files or folders of the user's reach the game.
home=$run_dir/home
mkdir -p "$home/.config" "$home/.local/share/applications" "$home/.cache" "$run_dir/runtime" "$run_dir/bin"
chmod 700 "$run_dir/runtime"

# The browser stub: the game hands the address to the desktop through GIO's default handler for
# web addresses, or through xdg-open; both lead here.
urls=$run_dir/opened-urls.txt
: >"$urls"
cat >"$run_dir/bin/tarvel-browser-stub" <<STUB
#!/bin/sh
for address in "\$@"; do printf '%s\n' "\$address" >>"$urls"; done
STUB
chmod +x "$run_dir/bin/tarvel-browser-stub"
ln -s tarvel-browser-stub "$run_dir/bin/xdg-open"
cat >"$home/.local/share/applications/tarvel-browser-stub.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Browser stub
Exec=$run_dir/bin/tarvel-browser-stub %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
NoDisplay=true
DESKTOP
cat >"$home/.config/mimeapps.list" <<MIME
[Default Applications]
x-scheme-handler/http=tarvel-browser-stub.desktop
x-scheme-handler/https=tarvel-browser-stub.desktop
MIME

# The window manager owns the display's manager selection once it runs.
if [ "$wm" = openbox ]; then
  HOME="$home" XDG_CONFIG_HOME="$home/.config" DISPLAY=":$display" openbox --sm-disable \
    >"$run_dir/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 100); do
    DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "linux-run: openbox did not start; its log:" >&2
    cat "$run_dir/openbox.log" >&2
    exit 125
  fi
elif [ -n "$wm" ]; then
  echo "linux-run: unknown window manager $wm" >&2
  exit 125
fi

# The files and folders handed to the program, copied; the command's arguments name the copies.
command=("$@")
for n in "${!files[@]}"; do
  copy=$(TarvelCopyFiles "${files[$n]}" "$run_dir/files/$n") || exit 125
  for i in "${!command[@]}"; do
    [ "${command[$i]}" = "${files[$n]}" ] && command[$i]=$copy
  done
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u NO_AT_BRIDGE -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS \
  DISPLAY=":$display" GDK_BACKEND=x11 HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$run_dir/runtime" \
  GSETTINGS_BACKEND=memory GTK_USE_PORTAL=0 GIO_USE_VFS=local LANG=C.UTF-8 LC_ALL=C.UTF-8 \
  PATH="$run_dir/bin:$PATH" TARVEL_RUN_DIR="$run_dir" TARVEL_OPENED_URLS="$urls" \
  setsid timeout -k 5 "$timeout_s" dbus-run-session -- bash "$here/linux-session.sh" "${command[@]}" &
session_pid=$!
wait "$session_pid"
code=$?
if [ "$code" = 124 ] || [ "$code" = 137 ]; then
  echo "linux-run: the command did not end within $timeout_s s" >&2
  code=124
fi

# The session's group must be empty now: a game or helper still alive is a fault.
# The session bus may take a moment to go after dbus-run-session has ended.
if ! left=$(TarvelWaitUntilNoneLeft 20 SessionGroup); then
  echo "linux-run: still running after the command ended (now killed):" >&2
  echo "$left" >&2
  [ "$code" = 0 ] && code=125
fi
exit "$code"
