#!/bin/bash
# Puts the Linux edition's summary (docs/performance-linux.md, written by scripts/bench-linux.sh)
# into docs/performance.md between its two markers, so that the figures of both editions stand
# side by side; each of the two reports' writers calls this after writing its own. Usage:
#   embed-linux-summary.sh DOCS_FOLDER
set -u
docs=${1:?usage: embed-linux-summary.sh DOCS_FOLDER}
exec /usr/bin/python3 - "$docs/performance.md" "$docs/performance-linux.md" <<'PY'
import re, sys
windows_path, linux_path = sys.argv[1], sys.argv[2]
begin, end = "<!-- linux-edition-begin -->", "<!-- linux-edition-end -->"
windows = open(windows_path, encoding="utf-8").read()
if begin not in windows or end not in windows:
    sys.exit("embed-linux-summary: no markers in " + windows_path)
try:
    linux = open(linux_path, encoding="utf-8").read()
except OSError:
    linux = None

def section(text, title):
    match = re.search(r"^## " + re.escape(title) + r"\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    return match.group(1).strip() if match else ""

if linux is None:
    body = "No `performance-linux.md` (written by `bash scripts/bench-linux.sh`) stands beside this report."
else:
    machine = section(linux, "The machine")
    def row(name):
        match = re.search(r"^\| " + re.escape(name) + r" \| (.*?) \|$", machine, re.M)
        return match.group(1) if match else "?"
    body = "\n\n".join([
        "From the Linux edition's own report, [docs/performance-linux.md](performance-linux.md): "
        "its run of %s on the game's code at %s, natively on Xvfb. Its times do not compare with "
        "the ones above (another run, another platform); each ratio is to a floor of its own "
        "platform." % (row("date of the run"), row("the game's code")),
        section(linux, "Goals"),
        section(linux, "How small a change each run can see")])
new = "%s\n## The Linux edition\n\n%s\n\n%s" % (begin, body, end)
windows = windows[:windows.index(begin)] + new + windows[windows.index(end) + len(end):]
open(windows_path, "w", encoding="utf-8").write(windows)
PY
