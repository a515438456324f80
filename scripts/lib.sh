# Helpers that the scripts share; each script sources this file: . "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Stage TEXT: the heading of the next step in the log.
Stage() { printf '\n==== %s\n' "$*"; }

# Die TEXT: the message, named after the script, on stderr, and exit 1.
Die() { printf '%s: %s\n' "$(basename "$0")" "$*" >&2; exit 1; }

# JobCount N: N bounded to 2 to 8, how many Wine tests run side by side (each has its own
# prefix copy and display; more than 8 only crowd the machine's wineservers).
JobCount() {
  local jobs=$1
  [ "$jobs" -lt 2 ] && jobs=2
  [ "$jobs" -gt 8 ] && jobs=8
  echo "$jobs"
}

# DescribeMachine: the lines of a benchmark report's machine table that every benchmark shares,
# as key=value.
DescribeMachine() {
  echo "cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -1)"
  echo "cores=$(nproc)"
  echo "memory=$(awk '/^MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
  echo "kernel=$(uname -sr)"
}
