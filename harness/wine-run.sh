#!/bin/bash
# Runs one Windows program under Wine, isolated: a private copy of a template prefix, a private
# Xvfb display, a time bound, and a clean-up that leaves no Wine process or display behind.
#
#   wine-run.sh [--timeout SECONDS] [--screen WxHxD] [--template DIR] [--artifacts DIR]
#               [--name NAME] [--files PATH]... <program.exe> [args...]
#   wine-run.sh --template DIR --prepare
#
# The exit code is the program's; 124 when the time bound ran out; 125 when the harness failed.
# The program finds in its environment (both as Linux paths and, with the suffix _WIN, as
# Windows paths on drive Z:):
#   TARVEL_ARTIFACTS    folder for its screenshots and logs
#   TARVEL_OPENED_URLS  file in which every address handed to xdg-open is appended, one a line
# Both are in a short private folder under /tmp, whatever the path of the build, so that the
# paths the program sees do not grow with it; at the end its contents are copied to the
# artifacts folder, which also receives wine-stdout.txt, wine-stderr.txt and xvfb.txt. An
# argument naming a path inside the artifacts folder names its place in the private one.
# --files PATH puts a file or folder that the program reads or writes (a copy of it; an empty
# folder when there is none yet) into the private folder, and an argument naming PATH names the
# copy.
# --prepare makes the template (when missing or made by another Wine) and checks that 32- and
# 64-bit programs run from a copy of it.

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$HERE/wine-lib.sh"
. "$HERE/run-lib.sh"

timeout_s=120
screen=1024x768x24
template=${TARVEL_WINE_TEMPLATE:-${TMPDIR:-/tmp}/tarvel-wine-template-$(id -u)}
artifacts=
name=
prepare=0
files=()

Usage() {
  sed -n '5,7p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 125
}

while [ $# -gt 0 ]; do
  case $1 in
    --timeout) timeout_s=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --template) template=$2; shift 2 ;;
    --artifacts) artifacts=$2; shift 2 ;;
    --name) name=$2; shift 2 ;;
    --files) files+=("$2"); shift 2 ;;
    --prepare) prepare=1; shift ;;
    --) shift; break ;;
    -*) Usage ;;
    *) break ;;
  esac
done
case $timeout_s in ''|*[!0-9]*) TarvelNote "--timeout takes whole seconds"; exit 125 ;; esac
case $screen in [0-9]*x[0-9]*x[0-9]*) ;; *) TarvelNote "--screen takes WxHxD"; exit 125 ;; esac
template=$(realpath -m "$template")

if [ "$prepare" = 1 ]; then
  TarvelEnsureTemplate "$template" || exit 1
  # A prefix made without wine32 runs only 64-bit programs: check both kinds from a copy.
  failed=0
  for cmd in 'C:\windows\syswow64\cmd.exe' 'C:\windows\system32\cmd.exe'; do
    out=$(bash "${BASH_SOURCE[0]}" --template "$template" --timeout 60 --name prepare \
          --artifacts "$(dirname "$template")/prepare-check" "$cmd" /c 'echo ready& exit 3')
    status=$?
    if [ "$status" = 3 ] && [[ $out == *ready* ]]; then
      echo "ok: $cmd runs from a copy of the template (exit code 3 as asked)"
    else
      echo "FAILED: $cmd from a copy of the template gave exit code $status, output '$out'"
      failed=1
    fi
  done
  exit $failed
fi

[ $# -ge 1 ] || Usage
program=$1
shift
[ -f "$program" ] || case $program in [A-Za-z]:\\*) ;; *) TarvelNote "no program $program"; exit 125 ;; esac
# Runs of one program with other arguments are other tests: their default folders differ.
if [ -z "$name" ]; then
  name=$(basename "${program//\\//}" .exe)
  [ $# -gt 0 ] && name=$name-$(printf '%s\n' "$@" | cksum | cut -d' ' -f1)
fi
name=${name//[^A-Za-z0-9._-]/_}

# Artifacts: a folder given by --artifacts or the default one is the harness's own and is emptied
# first; a folder given through TARVEL_ARTIFACTS is the caller's and is used as it is.
own_artifacts=1
if [ -z "$artifacts" ] && [ -n "$TARVEL_ARTIFACTS" ]; then
  artifacts=$TARVEL_ARTIFACTS
  own_artifacts=0
fi
[ -n "$artifacts" ] || artifacts=$PWD/wine-artifacts/$name
artifacts_given=${artifacts%/}
artifacts=$(realpath -m "$artifacts")
if [ "$own_artifacts" = 1 ] && [ -f "$artifacts/.tarvel-artifacts" ]; then
  rm -rf "$artifacts"
fi
mkdir -p "$artifacts" || exit 125
[ "$own_artifacts" = 1 ] && : >"$artifacts/.tarvel-artifacts"

TarvelEnsureTemplate "$template" || exit 125

# The prefix is a copy of the template, hard-linked, so on the template's file system; its Unix
# path never reaches the program (it sees drive C:), and Wine keeps its socket under /tmp.
runs=$(dirname "$template")/runs
mkdir -p "$runs" || exit 125
run=$(mktemp -d "$runs/$name.XXXXXX") || exit 125
prefix=$run/prefix
scratch=$(mktemp -d /tmp/tv.XXXXXX) || { rm -rf "$run"; exit 125; }

Cleanup() {
  TarvelStopWine "$prefix"
  TarvelStopXvfb
  TarvelRemoveServerDir "$prefix"
  cp -a "$scratch/artifacts/." "$artifacts/" 2>/dev/null
  rm -rf "$scratch"
  if [ -n "$TARVEL_KEEP_PREFIX" ]; then
    TarvelNote "prefix kept in $prefix"
  else
    rm -rf "$run"
  fi
}
trap Cleanup EXIT
trap 'exit 125' INT TERM HUP

TarvelCopyPrefix "$template" "$prefix" || exit 125

# The files handed to the program, and its artifacts, in the private folder; the arguments name
# those places.
mkdir -p "$scratch/artifacts" || exit 125
arguments=()
for argument in "$@"; do
  case $argument in
    "$artifacts"/*) argument=$scratch/artifacts/${argument#"$artifacts"/} ;;
    "$artifacts_given"/*) argument=$scratch/artifacts/${argument#"$artifacts_given"/} ;;
  esac
  arguments+=("$argument")
done
for n in "${!files[@]}"; do
  copy=$(TarvelCopyFiles "${files[$n]}" "$scratch/$n") || exit 125
  for i in "${!arguments[@]}"; do
    [ "${arguments[$i]}" = "${files[$n]}" ] && arguments[$i]=$copy
  done
done

# The stub stands in for the desktop's browser launcher; it has to be on PATH before the
# prefix's wineserver starts, since Wine's processes take their PATH from there.
mkdir -p "$run/bin"
urls=$scratch/artifacts/opened-urls.txt
: >"$urls"
cat >"$run/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>'$urls'
EOF
chmod +x "$run/bin/xdg-open"

TarvelStartXvfb "$screen" "$artifacts/xvfb.txt" || exit 125

export PATH="$run/bin:$PATH"
export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=$TARVEL_XVFB_DISPLAY
export TARVEL_ARTIFACTS=$scratch/artifacts
export TARVEL_ARTIFACTS_WIN
TARVEL_ARTIFACTS_WIN=$(TarvelWindowsPath "$scratch/artifacts")
export TARVEL_OPENED_URLS=$urls
export TARVEL_OPENED_URLS_WIN
TARVEL_OPENED_URLS_WIN=$(TarvelWindowsPath "$urls")

# timeout puts the program and the processes it starts in one group, killed together on expiry.
# Wine's output goes beside the program's artifacts, where a driver may read it.
output=$scratch/artifacts
timeout -k 5 "$timeout_s" wine "$program" "${arguments[@]}" </dev/null \
  >"$output/wine-stdout.txt" 2>"$output/wine-stderr.txt"
status=$?
cat "$output/wine-stdout.txt"

if [ "$status" = 124 ] || [ "$status" = 137 ]; then
  TarvelNote "$(basename "$program") did not end within $timeout_s s: killed"
  status=124
fi
# Wine's note that drive Z: has no volume label is noise; the rest may tell why a run failed.
if [ "$status" != 0 ] && grep -qv 'Read access denied for device' "$output/wine-stderr.txt"; then
  TarvelNote "exit code $status; last lines of $artifacts/wine-stderr.txt:"
  grep -v 'Read access denied for device' "$output/wine-stderr.txt" | tail -n 20 >&2
fi

Cleanup
trap - EXIT
changed=$(TarvelChangedSharedFiles "$template")
if [ -n "$changed" ]; then
  TarvelNote "the run wrote into files shared with the template $template; the next run makes it anew:"
  printf '%s\n' "$changed" >&2
  TarvelInvalidateTemplate "$template"
  status=125
fi
exit "$status"
