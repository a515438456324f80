# Shell procedures shared by the Wine test harness and the play script: template prefixes,
# private copies of them, private Xvfb displays, and the clean-up that leaves nothing running.
# Source it from bash; every procedure returns non-zero on failure and never exits the caller.

TarvelNote() { printf '[wine] %s\n' "$*" >&2; }

# What a template was made by, with the settings it is given; a Wine upgrade or a change of the
# settings changes it, and the template is then made anew.
TarvelWineStamp() {
  local wine32=no
  [ -x /usr/lib/wine/wine ] && wine32=yes
  printf '%s wine32=%s wine.inf=%s fonts=%s x11=undecorated,unmanaged\n' "$(wine --version 2>/dev/null)" "$wine32" \
    "$(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null || echo none)" \
    "$(find /usr/share/wine/fonts -type f 2>/dev/null | sort | cksum | cut -d' ' -f1)"
}

# The folders of a prefix that hold Wine's DLL copies (about 1.2 GB). Copies of a template share
# these files through hard links; everything else (registry, user folders, ini files) is copied.
TARVEL_SHARED_DIRS="drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs"

# Debian's Wine keeps a prefix's server socket in a /tmp/wine-XXXXXX folder named in the file
# <prefix>/wineserver; it outlives the server, so it is removed with the prefix.
TarvelRemoveServerDir() {
  local prefix=$1 name
  [ -f "$prefix/wineserver" ] || return 0
  name=$(cat "$prefix/wineserver" 2>/dev/null)
  case $name in
    wine-??????) rm -rf "/tmp/$name" ;;
  esac
  rm -f "$prefix/wineserver"
}

# Ends every Wine process of a prefix and waits, bounded, for its server to go.
TarvelStopWine() {
  local prefix=$1
  [ -d "$prefix" ] || return 0
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  WINEPREFIX=$prefix timeout 20 wineserver -w >/dev/null 2>&1
  return 0
}

TarvelDiscardPrefix() {
  TarvelStopWine "$1"
  TarvelRemoveServerDir "$1"
  rm -rf "$1"
}

TarvelTemplateIsCurrent() {
  [ -f "$1/.tarvel-template" ] && [ "$(cat "$1/.tarvel-template")" = "$(TarvelWineStamp)" ]
}

# Makes the template prefix DIR unless one made by this Wine is already there. Safe to call from
# parallel runs: they wait on DIR.lock while one of them makes it. The log goes to DIR.log.
TarvelEnsureTemplate() {
  local dir=$1 status
  TarvelTemplateIsCurrent "$dir" && return 0
  mkdir -p "$(dirname "$dir")" || return 1
  (
    flock -x 9
    TarvelTemplateIsCurrent "$dir" && exit 0
    TarvelNote "making the Wine template prefix $dir ($(TarvelWineStamp))"
    rm -rf "$dir" "$dir.new"
    local started=$SECONDS
    # No display and no Mono or Gecko: the installers of those would wait for a click.
    if ! WINEPREFIX="$dir.new" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        timeout -k 10 300 env -u DISPLAY wineboot -i >"$dir.log" 2>&1; then
      TarvelNote "wineboot failed; see $dir.log"
      TarvelDiscardPrefix "$dir.new"
      exit 1
    fi
    # Without a window manager nobody draws the frames: Wine is told to draw caption and frame
    # itself, as Windows does, so that screenshots show the whole window. Its windows are not
    # handed to a window manager either: else hiding one (a dialog that closes) blocks the
    # program for 2 s waiting for a manager that is not there, and its timer ticks are lost.
    if ! WINEPREFIX="$dir.new" WINEDEBUG=-all timeout -k 10 60 env -u DISPLAY \
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >>"$dir.log" 2>&1 ||
       ! WINEPREFIX="$dir.new" WINEDEBUG=-all timeout -k 10 60 env -u DISPLAY \
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$dir.log" 2>&1; then
      TarvelNote "setting the X11 driver options failed; see $dir.log"
      TarvelDiscardPrefix "$dir.new"
      exit 1
    fi
    TarvelStopWine "$dir.new"
    TarvelRemoveServerDir "$dir.new"
    # The stamp is written last: files of the shared folders are never newer than it.
    TarvelWineStamp >"$dir.new/.tarvel-template" && mv "$dir.new" "$dir" || exit 1
    TarvelNote "template ready in $((SECONDS - started)) s"
  ) 9>"$dir.lock"
  status=$?
  return $status
}

# Copies the template TPL to the new folder DEST: the shared DLL folders as hard links, the rest
# as real files. Holds a shared lock so that no template is remade under a copy.
TarvelCopyPrefix() {
  local tpl=$1 dest=$2
  (
    flock -s 9
    TarvelTemplateIsCurrent "$tpl" || { TarvelNote "no current template in $tpl"; exit 1; }
    shopt -s dotglob nullglob
    mkdir -p "$dest/drive_c/windows" || exit 1
    local entry name
    for entry in "$tpl"/* "$tpl"/drive_c/* "$tpl"/drive_c/windows/*; do
      name=${entry#"$tpl"/}
      case $name in drive_c | drive_c/windows | wineserver | .tarvel-template) continue ;; esac
      case " $TARVEL_SHARED_DIRS " in
        *" $name "*) cp -al "$entry" "$dest/$name" || exit 1 ;;
        *) cp -a "$entry" "$dest/$name" || exit 1 ;;
      esac
    done
  ) 9>"$tpl.lock"
}

# Lists the shared files of template TPL that were written after it was made: a copy that wrote
# into a hard-linked file would have changed the template for every later run.
TarvelChangedSharedFiles() {
  local tpl=$1 dir
  for dir in $TARVEL_SHARED_DIRS; do
    [ -d "$tpl/$dir" ] && find "$tpl/$dir" -type f -newer "$tpl/.tarvel-template"
  done
}

# Marks template TPL as stale, so that the next run makes it anew.
TarvelInvalidateTemplate() {
  ( flock -x 9; rm -f "$1/.tarvel-template" ) 9>"$1.lock"
}

# Starts Xvfb on a free display number chosen at random in 100-999, screen WxHxD, log LOG.
# Sets TARVEL_XVFB_PID and TARVEL_XVFB_DISPLAY (":N").
TarvelStartXvfb() {
  local screen=$1 log=$2 n ready _
  TARVEL_XVFB_PID='' TARVEL_XVFB_DISPLAY=''
  ready=$(mktemp) || return 1
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    n=$((100 + RANDOM % 900))
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    : >"$ready"
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp -noreset -displayfd 3 3>"$ready" >>"$log" 2>&1 &
    TARVEL_XVFB_PID=$!
    # Xvfb writes its display number to the fd once it accepts clients.
    for _ in $(seq 100); do
      if [ -s "$ready" ]; then
        rm -f "$ready"
        TARVEL_XVFB_DISPLAY=":$n"
        return 0
      fi
      kill -0 "$TARVEL_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    # Lost a race for the number, or too slow: try another one.
    kill "$TARVEL_XVFB_PID" 2>/dev/null
    wait "$TARVEL_XVFB_PID" 2>/dev/null
    TARVEL_XVFB_PID=''
  done
  rm -f "$ready"
  TarvelNote "could not start Xvfb; see $log"
  return 1
}

TarvelStopXvfb() {
  [ -n "${TARVEL_XVFB_PID:-}" ] || return 0
  kill "$TARVEL_XVFB_PID" 2>/dev/null
  local _
  for _ in $(seq 50); do
    kill -0 "$TARVEL_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$TARVEL_XVFB_PID" 2>/dev/null
  wait "$TARVEL_XVFB_PID" 2>/dev/null
  TARVEL_XVFB_PID=''
  return 0
}

# Windows form of an absolute Linux path: Wine shows / as drive Z:.
TarvelWindowsPath() {
  printf 'Z:%s' "${1//\//\\}"
}

# A private copy of the template under RUNS/NAME.XXXXXX for a script of its own: sets `run` and
# `prefix`, exports WINEPREFIX, and cleans everything up when the script exits.
TarvelOpenPrivateRun() {
  local template=$1 runs=$2 name=$3
  TarvelEnsureTemplate "$template" || return 1
  mkdir -p "$runs" || return 1
  run=$(mktemp -d "$runs/$name.XXXXXX") || return 1
  prefix=$run/prefix
  trap TarvelClosePrivateRun EXIT
  trap 'exit 1' INT TERM HUP
  TarvelCopyPrefix "$template" "$prefix" || return 1
  export WINEPREFIX=$prefix
}

TarvelClosePrivateRun() {
  TarvelStopWine "$prefix"
  TarvelStopXvfb
  TarvelRemoveServerDir "$prefix"
  rm -rf "$run"
}
