# Shell procedures shared by the test harnesses (linux-run.sh, gnome-run.sh, wine-run.sh). Source
# it from bash.

# Runs the lister (a command and its arguments that prints what is still running) until it prints
# nothing, for at most SECONDS; when the time runs out, prints the lister's last output and fails.
#   TarvelWaitUntilNoneLeft SECONDS lister [arguments...]
TarvelWaitUntilNoneLeft() {
  local seconds=$1 left deadline
  shift
  # In microseconds: SECONDS counts whole seconds and would cut the bound by up to one.
  deadline=$((${EPOCHREALTIME//[!0-9]/} + seconds * 1000000))
  for (( ; ; )); do
    left=$("$@")
    [ -z "$left" ] && return 0
    if [ "${EPOCHREALTIME//[!0-9]/}" -ge "$deadline" ]; then
      printf '%s\n' "$left"
      return 1
    fi
    sleep 0.2
  done
}

# Copies PATH, a file or a folder's contents (an empty folder when PATH does not exist yet, for a
# program that writes there), to the folder DEST/<name of PATH> and prints the copy's path.
TarvelCopyFiles() {
  local path=${1%/} dest=$2 copy
  copy=$dest/$(basename "$path")
  mkdir -p "$dest" || return 1
  if [ -f "$path" ]; then
    cp -a "$path" "$copy" || return 1
  else
    mkdir -p "$copy" || return 1
    if [ -d "$path" ]; then
      cp -a "$path/." "$copy/" || return 1
    fi
  fi
  printf '%s\n' "$copy"
}
