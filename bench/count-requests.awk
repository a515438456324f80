# Counts wineserver requests between marks, from the trace of a wineserver started with -d1
# (every request and reply, one a line: "0024: name( fields )" and "0024: name() = 0 { ... }").
# A benchmark marks with MarkRequests (bench_stats.h): an open of the event
# "tarvel-mark:<edge>:<label>:<process id>:<reps>". Between the "begin" and the "end" of a label
# every request is counted for the process that made it; at the end mark, what the process named
# there made is added to the label's totals (a label may be marked many times), and when the trace
# ends each label is printed as a figure line, per rep:
#   figure requests label=<label> reps=<n> per_rep=<x> top=<name>:<per rep>,... (the five most made)
# Threads are told apart by the id before the colon and mapped to their process by the reply to
# init_first_thread (pid and tid) or, for threads a process made in itself, by new_thread.
#   wineserver -f -d1 2>&1 >/dev/null | awk -f count-requests.awk
function field(text, key,    at) {
  at = index(text, key "=")
  if (at == 0) return ""
  text = substr(text, at + length(key) + 1)
  sub(/[^0-9a-f].*$/, "", text)
  return text
}
# Adds what the process of the end mark made since the begin mark to the label's totals.
function take(label, pid, reps,    key, parts) {
  total[label] += count[label SUBSEP pid]
  repsOf[label] += reps
  for (key in byName) {
    split(key, parts, SUBSEP)
    if (parts[1] == label && parts[2] == pid) totalByName[label SUBSEP parts[3]] += byName[key]
  }
  for (key in count) { split(key, parts, SUBSEP); if (parts[1] == label) delete count[key] }
  for (key in byName) { split(key, parts, SUBSEP); if (parts[1] == label) delete byName[key] }
}
function report(label,    i, key, parts, best, bestName, bestKey, top, used) {
  top = ""
  for (i = 0; i < 5; ++i) {
    best = 0
    bestName = ""
    for (key in totalByName) {
      split(key, parts, SUBSEP)
      if (parts[1] != label || (key in used)) continue
      if (totalByName[key] > best) { best = totalByName[key]; bestName = parts[2]; bestKey = key }
    }
    if (bestName == "") break
    used[bestKey] = 1
    top = top (top == "" ? "" : ",") bestName ":" sprintf("%.4g", best / repsOf[label])
  }
  printf "figure requests label=%s reps=%d per_rep=%.4g top=%s\n", label, repsOf[label], total[label] / repsOf[label], top
}
{
  if (match($0, /^[0-9a-f]+: /) == 0) next
  tid = substr($0, 1, RLENGTH - 2)
  rest = substr($0, RLENGTH + 1)
  if (rest ~ /^[a-z_]+\(\) = /) {
    if (rest ~ /^init_first_thread\(\)/) threadPid[tid] = field(rest, "pid")
    if (rest ~ /^new_thread\(\)/ && (tid in madeInSelf)) {
      threadPid[field(rest, "tid")] = threadPid[tid]
      delete madeInSelf[tid]
    }
    next
  }
  if (rest !~ /^[a-z_]+\(/) next
  name = rest
  sub(/\(.*$/, "", name)
  if (name == "new_thread" && rest ~ /process=ffffffff/) madeInSelf[tid] = 1
  if (name == "open_event" && match(rest, /tarvel-mark:[^"]*/)) {
    split(substr(rest, RSTART, RLENGTH), mark, ":")
    if (mark[2] == "begin") {
      open[mark[3]] = 1
    } else if (mark[2] == "end" && (mark[3] in open)) {
      take(mark[3], mark[4], mark[5] + 0 > 0 ? mark[5] + 0 : 1)
      delete open[mark[3]]
    }
    next
  }
  pid = (tid in threadPid) ? threadPid[tid] : "?"
  for (label in open) {
    count[label SUBSEP pid]++
    byName[label SUBSEP pid SUBSEP name]++
  }
}
END {
  for (label in repsOf) report(label)
}
