#!/usr/bin/python3
"""Writes the Linux edition's benchmark report (markdown) from the raw samples of one run of
scripts/bench-linux.sh: the repaint, start-up and click figures against their floors, the paired
ratios, and how small a change the run could see (identical code compared with itself).
    write-linux-report.py WORK_DIR REPORT.md
WORK_DIR holds repaint.txt, startup.txt, click.txt and machine.txt."""
import math
import os
import sys

RESOLUTION_CONFIDENCE = 0.95


def read_fields(line):
    fields = {}
    for word in line.split()[1:]:
        if "=" in word:
            key, value = word.split("=", 1)
            fields[key] = value
    return fields


def read_lines(path, kind):
    rows = []
    if not os.path.exists(path):
        return rows
    with open(path) as source:
        for line in source:
            if line.startswith(kind + " "):
                rows.append(read_fields(line))
    return rows


def quantile(values, q):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    position = (len(ordered) - 1) * q
    low = math.floor(position)
    high = math.ceil(position)
    return ordered[low] + (ordered[high] - ordered[low]) * (position - low)


def median(values):
    return quantile(values, 0.5)


def median_interval(values):
    """A distribution-free interval for the median: the order statistics r and n + 1 - r (counted
    from 1), with r the largest for which the chance that the median lies between them is at least
    the confidence: 1 - 2 P(Binomial(n, 1/2) <= r - 1)."""
    ordered = sorted(values)
    n = len(ordered)
    if n == 0:
        return float("nan"), float("nan")

    def coverage(r):
        return 1 - 2 * sum(math.comb(n, i) for i in range(r)) / 2 ** n

    r = 1
    while r + 1 <= (n + 1) // 2 and coverage(r + 1) >= RESOLUTION_CONFIDENCE:
        r += 1
    return ordered[r - 1], ordered[n - r]


def number(value):
    if value != value:
        return "–"
    magnitude = abs(value)
    if magnitude >= 100:
        return "%.0f" % value
    if magnitude >= 10:
        return "%.1f" % value
    if magnitude >= 1:
        return "%.2f" % value
    return "%.3f" % value


def spread(values):
    return "%s [%s–%s]" % (number(median(values)), number(quantile(values, 0.25)), number(quantile(values, 0.75)))


def interval_text(values):
    low, high = median_interval(values)
    return "%s (%s–%s)" % (number(median(values)), number(low), number(high))


def resolution_percent(ratios):
    """How far from 1 the identical-code ratio's interval reaches, in per cent, rounded up."""
    if not ratios:
        return float("nan")
    low, high = median_interval(ratios)
    return math.ceil(max(abs(1 - low), abs(high - 1)) * 100)


def paired(rows, numerator, denominator, key, value):
    """Ratios numerator / denominator of the rows that share the key (round and picture)."""
    by_key = {}
    for row in rows:
        by_key.setdefault(key(row), {})[row["subject"]] = float(row[value])
    ratios = []
    for subjects in by_key.values():
        if numerator in subjects and denominator in subjects and subjects[denominator] > 0:
            ratios.append(subjects[numerator] / subjects[denominator])
    return ratios


def values_of(rows, subject, value):
    return [float(row[value]) for row in rows if row["subject"] == subject]


def read_machine(path):
    machine = {}
    if os.path.exists(path):
        with open(path) as source:
            for line in source:
                if "=" in line:
                    key, value = line.rstrip("\n").split("=", 1)
                    machine[key] = value
    return machine


def picture_name(size):
    return size.replace("x", " × ")


def pictures_in(rows):
    sizes = {row["picture"] for row in rows}
    return sorted(sizes, key=lambda size: int(size.split("x")[0]) * int(size.split("x")[1]))


def ratio_verdict(ratios, resolution):
    """A sentence part that says where a ratio stands, within what the run can see."""
    low, high = median_interval(ratios)
    if low <= 1 <= high:
        return "no difference this run can see (%s)" % interval_text(ratios)
    if low > 1:
        return "%s times as long (%s)" % (number(median(ratios)), interval_text(ratios))
    return "%s times as long, less than the floor (%s)" % (number(median(ratios)), interval_text(ratios))


def repaint_section(out, rows, checks, windows):
    pictures = pictures_in(rows)
    out.append("## 1. Full repaint of the main window\n")
    out.append(
        "**What is timed** (`tarvel-repaint-bench`, in-process: the game's own code with a benchmark entry point "
        "in `gtk/bench/`, built only for the benchmark): the game's main window at its start size (%s, board "
        "area %s) with its real widgets, draw handlers and texture, its timers stopped at once so that the board "
        "stays as reset, every tile in its own slot. A picture of each size, generated in the form a capture or a "
        "decoded file takes (an opaque 32-bit cairo image), is made the current picture. One repaint is the whole "
        "top-level window invalidated, `gdk_window_process_updates` (GDK's paint: every widget's draw into its "
        "paint buffer and the copy to the window), then `gdk_display_sync`, a round trip after which the X server "
        "has done all of the drawing. Beside it, in the same process and the same rounds, two floor windows of the "
        "same size with the game's menu bar:\n"
        % (windows.get("game", "?"), windows.get("board", "?")))
    out.append(
        "- *one draw*: one drawing area that draws the same board in one draw handler: the texture as one repeated "
        "pattern, the 25 stretches, every frame and rounded outline in one stroke. Its board pixels, read back from "
        "the X server, are compared with the game's for every picture (below).\n"
        "- *window tree*: the 25 child widgets alone, laid out on the same slots, whose draws do nothing: what no "
        "program with this widget tree can beat.\n"
        "- *game again*: the game's window repainted a second time in every round, to compare identical code with "
        "itself.\n")
    out.append(
        "Each round takes the pictures in a new random order; after each change of picture every window is "
        "repainted once untimed (the game repaints a picture already in use; a picture's first draw is Open "
        "Image's or the capture's cost), then the four are timed in a new random order. Ratios are taken round by "
        "round (same round, same picture), then summarised.\n")
    out.append("| picture | game (ms) | one draw (ms) | window tree (ms) | game / one draw | game / window tree | game again / game |")
    out.append("|---|---|---|---|---|---|---|")
    summary = {}
    for picture in pictures:
        subset = [row for row in rows if row["picture"] == picture]
        key = lambda row: row["round"]
        game = values_of(subset, "game", "ms")
        one = values_of(subset, "one_draw", "ms")
        tree = values_of(subset, "tree", "ms")
        to_one = paired(subset, "game", "one_draw", key, "ms")
        to_tree = paired(subset, "game", "tree", key, "ms")
        again = paired(subset, "game_again", "game", key, "ms")
        summary[picture] = (game, one, tree, to_one, to_tree, again)
        out.append("| %s | %s | %s | %s | **%s** | **%s** | %s |" % (
            picture_name(picture), spread(game), spread(one), spread(tree), interval_text(to_one),
            interval_text(to_tree), interval_text(again)))
    out.append("")
    out.append(
        "Times: median [first quartile–third quartile] of %d rounds. Ratios: median of the paired ratios "
        "(95 %% interval of that median, from order statistics)." % len(summary[pictures[0]][0]))
    out.append("")
    lines = []
    if pictures:
        first = summary[pictures[0]]
        last = summary[pictures[-1]]
        lines.append(
            "- The game's repaint goes from %s ms with the %s picture to %s ms with the %s one; the one-draw floor "
            "from %s to %s ms; the window tree stays at %s to %s ms whatever the picture."
            % (number(median(first[0])), picture_name(pictures[0]), number(median(last[0])),
               picture_name(pictures[-1]), number(median(first[1])), number(median(last[1])),
               number(min(median(summary[p][2]) for p in pictures)),
               number(max(median(summary[p][2]) for p in pictures))))
        for picture in pictures:
            game, one, tree, to_one, to_tree, again = summary[picture]
            lines.append(
                "- %s: against the one-draw floor, %s; against the window tree, %s."
                % (picture_name(picture), ratio_verdict(to_one, 0), ratio_verdict(to_tree, 0)))
        tree_share = [median(summary[p][2]) / median(summary[p][0]) * 100 for p in pictures]
        one_share = [median(summary[p][1]) / median(summary[p][0]) * 100 for p in pictures]
        lines.append(
            "- The window tree alone takes %s to %s %% of the game's repaint (medians); the rest is what the "
            "draws add. The one-draw floor, the same pixels with no child widgets, takes %s to %s %% of it: the "
            "difference, %s to %s %% of the game's time, is what the game's separate widget draws cost beyond one "
            "draw of the same pixels; for a picture whose row above finds no difference this run can see, that "
            "share is within chance."
            % (number(min(tree_share)), number(max(tree_share)), number(min(one_share)), number(max(one_share)),
               number(100 - max(one_share)), number(100 - min(one_share))))
        lines.append(
            "- From the smallest picture to the largest, the game's median grows by %s ms and the one-draw "
            "floor's by %s ms, while the window tree's changes by %s ms: the growth is in drawing the pieces of a "
            "larger picture, which the one-draw floor does as well, not in the widgets."
            % (number(median(last[0]) - median(first[0])), number(median(last[1]) - median(first[1])),
               number(median(last[2]) - median(first[2]))))
    out.extend(lines)
    out.append("")
    out.append("**Checks.** Board pixels where the game and the one-draw floor differ, read back from the X server "
               "after a repaint of each:\n")
    out.append("| picture | differing pixels | of |")
    out.append("|---|---|---|")
    for check in checks:
        out.append("| %s | %s | %s |" % (picture_name(check["picture"]), check["differing_pixels"], check["board_pixels"]))
    out.append("")
    draws = {}
    for row in rows:
        draws.setdefault(row["subject"], set()).add(row["draws"])
    out.append(
        "Draw signals seen per timed repaint (an emission hook counts every draw of a drawing area or a layout; "
        "a layout without a draw handler of its own is drawn without the signal): %s. Every timed repaint drew."
        % "; ".join("%s %s" % (subject.replace("_", " "), "/".join(sorted(counts)))
                    for subject, counts in sorted(draws.items()))
        if all("0" not in counts for counts in draws.values()) else
        "Draw signals per timed repaint: %s. **Some timed repaints drew nothing.**"
        % "; ".join("%s %s" % (s, "/".join(sorted(c))) for s, c in sorted(draws.items())))
    out.append("")
    return summary


def ratio_lines(out, rows, value, what):
    """The game against its floor and against itself, paired by round; gives both sets of ratios."""
    key = lambda row: row["round"]
    to_floor = paired(rows, "game", "floor", key, value)
    again = paired(rows, "game_again", "game", key, value)
    out.append("")
    out.append("Ratio, game / floor, %spaired by round: **%s**; game again / game: %s (%d rounds)."
               % (what, interval_text(to_floor), interval_text(again), len(to_floor)))
    return to_floor, again


def how_found(rows, failures, seen, measured):
    found = [row["found_by"] for row in rows]
    return "- %d of %d %s were seen at a reported change, %d by the 50 ms look; %d %s did not finish." % (
        found.count("damage"), len(found), seen, found.count("poll"), failures, measured)


def startup_section(out, rows, failures):
    out.append("## 2. Start-up to the first complete paint\n")
    out.append(
        "**What is timed** (`x_observer startup`, an X client beside the programs, no change to the game): from "
        "`posix_spawn` of the program until the screen shows its first complete paint. The observer first shows "
        "the 25 piece colours on the root window, so the game's start-up capture holds them; the game's paint is "
        "complete when every slot's middle shows its own piece's colour and the tile's black frame is at its left "
        "edge (a draw before the tiles are laid out shows the texture there). The floor is `tarvel-bare-window`, a "
        "GTK window of the game's size with one drawing area that paints one colour, complete when its middle shows "
        "that colour. The observer looks at the pixels (`GetImage`) each time the DAMAGE extension reports a change "
        "to the program's window, and every 50 ms besides; the time is that of the report. *Window mapped* is the "
        "X server's MapNotify for the window. The programs start in turn, each round in a new random order, each "
        "ended (SIGTERM) once measured; the game is launched twice a round under two names to compare identical code "
        "with itself.\n")
    subjects = [("game", "the game"), ("game_again", "the game again (identical)"), ("floor", "floor: a bare GTK window")]
    out.append("| program | window mapped (ms) | complete paint (ms) | mapped to complete paint (ms) |")
    out.append("|---|---|---|---|")
    for subject, label in subjects:
        mapped = values_of(rows, subject, "mapped_ms")
        painted = values_of(rows, subject, "painted_ms")
        gap = [p - m for p, m in zip(painted, mapped)]
        out.append("| %s | %s | **%s** | %s |" % (label, spread(mapped), spread(painted), spread(gap)))
    to_floor, again = ratio_lines(out, rows, "painted_ms", "complete paint, ")
    game_gap = median([float(r["painted_ms"]) - float(r["mapped_ms"]) for r in rows if r["subject"] == "game"])
    floor_gap = median([float(r["painted_ms"]) - float(r["mapped_ms"]) for r in rows if r["subject"] == "floor"])
    out.append("")
    out.append(
        "- The game takes %s times the bare window's time to its first complete paint. Of the difference, %s ms "
        "(medians) come before its window is mapped (what the game does before it shows its window: its "
        "libraries, the screen capture, the texture, the widgets; not timed one by one here) and "
        "%s ms between the mapping and the complete paint, against %s ms for the bare window."
        % (number(median(to_floor)),
           number(median(values_of(rows, "game", "mapped_ms")) - median(values_of(rows, "floor", "mapped_ms"))),
           number(game_gap), number(floor_gap)))
    if all("changes" in row for row in rows):
        out.append(
            "- DAMAGE reported a change to the window %g times (median; changes that come while the observer "
            "looks count once) from the mapping to the complete paint for the game, %g times for the bare window."
            % (median(values_of(rows, "game", "changes")), median(values_of(rows, "floor", "changes"))))
    out.append(how_found(rows, failures, "paints", "launches"))
    out.append("")
    return to_floor, again


def click_section(out, rows, failures, screen):
    out.append("## 3. Click to repaint\n")
    out.append(
        "**What is timed** (`x_observer click`): the game started on a %s screen showing the 25 piece colours, so "
        "its picture is a capture of that size; once it is in play (the held-out piece gone, every other piece on "
        "the board once), a real press and release of the left button through XTest on a random piece (the pointer "
        "moved there 30 ms before), from the press until the screen shows that piece's colour at the middle of the "
        "gap's slot and no longer at the middle of its old slot. The floor: the same press on a bare GTK window beside "
        "the game, which swaps its colour on each press, until its middle shows the new colour. Each round clicks "
        "the game twice (under two names, to compare identical code with itself) and the floor once, in a new "
        "random order, 60 to 100 ms apart; pixels are looked at when DAMAGE reports a change, as above.\n"
        % picture_name(screen))
    out.append("| | median [IQR] (ms) | min – max (ms) |")
    out.append("|---|---|---|")
    for subject, label in [("game", "the game"), ("game_again", "the game again (identical)"),
                           ("floor", "floor: a bare window that repaints on a press")]:
        values = values_of(rows, subject, "ms")
        out.append("| %s | **%s** | %s – %s |" % (label, spread(values), number(min(values)), number(max(values))))
    to_floor, again = ratio_lines(out, rows, "ms", "")
    out.append("")
    out.append(how_found(rows, failures, "clicks", "clicks"))
    out.append("")
    return to_floor, again


def pinning_text(pinned):
    if pinned == "no":
        return "Nothing was pinned to a core."
    return ("Each run was pinned to %s (`taskset`), with its X server, its D-Bus session and the observer, so a "
            "figure is the work of all of them on that core; other programs could still run there." % pinned)


def main():
    work, report = sys.argv[1], sys.argv[2]
    machine = read_machine(os.path.join(work, "machine.txt"))
    repaint = read_lines(os.path.join(work, "repaint.txt"), "sample")
    checks = read_lines(os.path.join(work, "repaint.txt"), "check")
    windows = {}
    for row in read_lines(os.path.join(work, "repaint.txt"), "window"):
        windows.update(row)
    startup = read_lines(os.path.join(work, "startup.txt"), "sample")
    startup_failures = len(read_lines(os.path.join(work, "startup.txt"), "failed"))
    click = read_lines(os.path.join(work, "click.txt"), "sample")
    click_failures = len(read_lines(os.path.join(work, "click.txt"), "failed"))
    if not repaint or not startup or not click:
        print("write-linux-report: a benchmark gave no samples", file=sys.stderr)
        return 1

    body = []
    summary = repaint_section(body, repaint, checks, windows)
    startup_ratio, startup_again = startup_section(body, startup, startup_failures)
    click_ratio, click_again = click_section(body, click, click_failures, machine.get("click_screen", "?"))

    pictures = pictures_in(repaint)
    repaint_resolution = max(resolution_percent(summary[p][5]) for p in pictures)
    out = []
    out.append("# Performance of the Linux edition\n")
    out.append(
        "Written by `bash scripts/bench-linux.sh` from the samples of its last run (`bench/gtk/write-linux-report.py`); "
        "edit those, not this file. The benchmarks report figures; nothing passes or fails on time.\n")
    out.append(
        "The Linux edition (`gtk/`, GTK 3 on X11) runs natively, each benchmark on an Xvfb display of its own with a "
        "private D-Bus session and the accessibility bus, as the Linux black-box suite runs (`harness/linux-run.sh`). "
        "The run was on a shared machine: other programs ran at the same time (the load average below says how "
        "much). %s That is why every comparison is paired and interleaved: the game and its floor are measured in "
        "the same run, alternating in a random order round by round, and each ratio is taken round by round before "
        "it is summarised, so that a slow spell of the machine falls on both alike.\n"
        % pinning_text(machine.get("pinned", "no")))
    out.append("## The machine\n")
    out.append("| | |")
    out.append("|---|---|")
    for key, label in [("cpu", "CPU"), ("cores", "cores"), ("memory", "memory"), ("kernel", "system"),
                       ("gtk", "GTK"), ("xvfb", "X server"), ("date", "date of the run"),
                       ("load_before", "load average (1, 5, 15 min) before"), ("load_after", "load average after"),
                       ("commit", "the game's code"), ("pinned", "pinned to")]:
        out.append("| %s | %s |" % (label, machine.get(key, "?")))
    out.append("")
    out.append("## Summary: the figures against their floors\n")
    out.append("| benchmark | game | floor | ratio (95 % interval) | identical code / itself |")
    out.append("|---|---|---|---|---|")
    for picture in pictures:
        game, one, tree, to_one, to_tree, again = summary[picture]
        out.append("| full repaint, %s picture | %s ms | one draw %s ms | **%s** | %s |" % (
            picture_name(picture), spread(game), spread(one), interval_text(to_one), interval_text(again)))
        out.append("| | | window tree %s ms | **%s** | |" % (spread(tree), interval_text(to_tree)))
    out.append("| start-up to the first complete paint | %s ms | bare GTK window %s ms | **%s** | %s |" % (
        spread(values_of(startup, "game", "painted_ms")), spread(values_of(startup, "floor", "painted_ms")),
        interval_text(startup_ratio), interval_text(startup_again)))
    out.append("| click to repaint, %s picture | %s ms | bare window repainting on a press %s ms | **%s** | %s |" % (
        picture_name(machine.get("click_screen", "?")), spread(values_of(click, "game", "ms")),
        spread(values_of(click, "floor", "ms")), interval_text(click_ratio), interval_text(click_again)))
    out.append("")
    out.append("## How small a change this run can see\n")
    out.append(
        "Each benchmark also measured identical code against itself in the same rounds (the game twice). The "
        "ratio of the two should be 1; how far its 95 %% interval reaches from 1 is the smallest change the run "
        "could tell from chance: **repaint %s %%** (the widest of the pictures), **start-up %s %%**, **click %s %%**. "
        "A change to the game smaller than that would not show in a run like this one; to see a smaller one, run "
        "more rounds (`TARVEL_BENCH_ROUNDS`)."
        % (repaint_resolution, resolution_percent(startup_again), resolution_percent(click_again)))
    out.append("")
    out.extend(body)
    out.append("## Beside the Windows figures\n")
    out.append(
        "The Windows figures (`docs/performance.md`) come from another run, under Wine, on floors of that "
        "platform; times from the two runs do not compare directly, and each ratio is to a floor of its own "
        "platform.\n")
    out.append("## Reproducing\n")
    out.append(
        "`bash scripts/bench-linux.sh` (a few minutes; `TARVEL_BENCH_QUICK=1` for a rough run whose report goes to "
        "the build folder). The samples of a run stay in `build/linux-bench/bench-linux/`.")
    with open(report, "w") as target:
        target.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
