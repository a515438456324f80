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

# PickIdleCores COUNT [SECONDS]: the COUNT cores that were the most idle over SECONDS (default 2)
# of /proc/stat, any core, 0 included, skipping those that another benchmark run has claimed
# (ClaimCores). Prints "cores=<list> idle=<per cent each> busy=<cores' worth in use>", where busy
# is how many cores' worth of time the whole machine spent busy meanwhile.
PickIdleCores() {
  local count=$1 seconds=${2:-2} before after claimed shares
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep "$seconds"
  after=$(grep '^cpu[0-9]' /proc/stat)
  claimed=$(LiveClaims)
  # Fields 2-9 before, 13-20 after: user nice system idle iowait irq softirq steal.
  shares=$(paste -d' ' <(echo "$before") <(echo "$after") | awk '{
      total = 0
      for (i = 2; i <= 9; ++i) total += $(i + 11) - $i
      idle = ($16 - $5) + ($17 - $6)
      print substr($1, 4) + 0, (total > 0 ? idle / total : 0) }')
  awk -v count="$count" -v claimed=" $claimed" '
    { busy += 1 - $2; if (index(claimed, " " $1 " ") == 0) free[++n] = $1 " " $2 }
    END {
      # The most idle first, the lower number first among equals.
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) {
        split(free[i], a, " "); split(free[j], b, " ")
        if (b[2] > a[2] || (b[2] == a[2] && b[1] < a[1])) { t = free[i]; free[i] = free[j]; free[j] = t }
      }
      for (i = 1; i <= count && i <= n; ++i) {
        split(free[i], a, " ")
        cores = cores (i > 1 ? "," : "") a[1]; idle = idle (i > 1 ? "," : "") sprintf("%.0f", 100 * a[2])
      }
      printf "cores=%s idle=%s busy=%.1f\n", cores, idle, busy
    }' <<<"$shares"
}

# Where benchmark runs note the cores they hold, one empty file per core, so that two runs at
# once (the two editions' scripts) pick different ones.
TARVEL_CORE_CLAIMS=/tmp/tarvel-bench-cores

# ClaimCores LIST: notes the cores (comma-separated) as held by this shell until ReleaseCores.
# Each claim holds the shell's process id, so that the claim of a run that was killed is ignored.
ClaimCores() {
  mkdir -p "$TARVEL_CORE_CLAIMS" || return 1
  local core
  for core in ${1//,/ }; do echo "$$" >"$TARVEL_CORE_CLAIMS/$core"; done
}

# LiveClaims: the cores claimed by a process that is still running, separated by spaces.
LiveClaims() {
  local claim pid
  for claim in "$TARVEL_CORE_CLAIMS"/*; do
    [ -f "$claim" ] || continue
    pid=$(cat "$claim" 2>/dev/null)
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && printf '%s ' "${claim##*/}"
  done
}

# ReleaseCores LIST: gives the cores back.
ReleaseCores() {
  local core
  for core in ${1//,/ }; do rm -f "$TARVEL_CORE_CLAIMS/$core"; done
  # The folder goes with the last claim.
  rmdir "$TARVEL_CORE_CLAIMS" 2>/dev/null
  return 0
}

# OtherCores LIST: every core of the machine but those listed, as a taskset list.
OtherCores() {
  local core others=
  for ((core = 0; core < $(nproc); ++core)); do
    case ",$1," in *",$core,"*) ;; *) others=$others${others:+,}$core ;; esac
  done
  echo "$others"
}

# RepeatCount ARGS...: the N of "--repeat N", the only argument the benchmark scripts take (1
# without it); dies on any other argument.
RepeatCount() {
  local count=1
  while [ $# -gt 0 ]; do
    case $1 in
      --repeat) count=$2; shift 2 ;;
      *) Die "unknown argument $1 (see the head of this script)" ;;
    esac
  done
  [ "$count" -ge 1 ] 2>/dev/null || Die "--repeat wants a whole number of runs"
  echo "$count"
}

# PinIdleCore RUN-FOLDER: gives back the core held for the last run, picks and claims the most
# idle one for the next (in pin_core; none when pinning=0) and writes run.txt in the folder: the
# core, how idle it was, how busy the machine, the load average.
PinIdleCore() {
  local picked
  [ -n "${pin_core:-}" ] && ReleaseCores "$pin_core"
  pin_core=
  if [ "${pinning:-0}" = 1 ]; then
    picked=$(PickIdleCores 1)
    pin_core=$(sed 's/^cores=\([^ ]*\).*/\1/' <<<"$picked")
    ClaimCores "$pin_core"
    echo "pinned=core $pin_core (idle $(sed 's/.* idle=\([^ ]*\).*/\1/' <<<"$picked") % over the 2 s before; the machine busy with $(sed 's/.* busy=//' <<<"$picked") cores' worth)" >"$1/run.txt"
  else
    echo "pinned=no" >"$1/run.txt"
  fi
  echo "load_before=$(cut -d' ' -f1-3 /proc/loadavg)" >>"$1/run.txt"
}
