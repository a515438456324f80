#!/usr/bin/python3
"""Writes the Linux edition's benchmark report (markdown) from the raw samples of the runs of
scripts/bench-linux.sh: the repaint, start-up and click figures against their floors, the paired
ratios, how small a change each run could see (identical code compared with itself), and the goals
with the spread of each goal ratio between the runs.
    write-linux-report.py WORK_DIR REPORT.md
WORK_DIR holds machine.txt and one folder per run, run-1, run-2, ..., each with repaint.txt,
startup.txt, click.txt and run.txt; the tables are those of run 1."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import goals  # noqa: E402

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


def repaint_summary(rows):
    """Per picture: the game's, the floors' and the game again's times, and the paired ratios."""
    summary = {}
    for picture in pictures_in(rows):
        subset = [row for row in rows if row["picture"] == picture]
        key = lambda row: row["round"]
        summary[picture] = {
            "game": values_of(subset, "game", "ms"),
            "floor": values_of(subset, "floor", "ms"),
            "one": values_of(subset, "one_draw", "ms"),
            "tree": values_of(subset, "tree", "ms"),
            "to_floor": paired(subset, "game", "floor", key, "ms"),
            "to_one": paired(subset, "game", "one_draw", key, "ms"),
            "to_tree": paired(subset, "game", "tree", key, "ms"),
            "again": paired(subset, "game_again", "game", key, "ms"),
        }
    return summary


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
        "has done all of the drawing. Beside it, in the same process and the same rounds, three floor windows of "
        "the same size with the game's menu bar:\n"
        % (windows.get("game", "?"), windows.get("board", "?")))
    out.append(
        "- *floor*: the same window tree (a layout and 25 child drawing areas on the same slots) drawing the same "
        "pixels with the pictures already on the X server: the game's board, read back after the game's first "
        "repaint with the picture, is held in a surface of the X server, and the layout and each child copy their "
        "part of it. It does what any program with this window must do to show these pixels: the widget tree's "
        "draws, GDK's paint buffers and the copies on the server. It does not scale pieces, draw the texture, "
        "frames or outlines, or send any pixels to the server while it repaints. Its board pixels are compared "
        "with the game's (below).\n"
        "- *one draw*: one drawing area that draws the same board in one draw handler from the picture in the "
        "program's memory: the texture as one repeated pattern, the 25 stretches, every frame and rounded outline "
        "in one stroke.\n"
        "- *window tree*: the 25 child widgets alone, laid out on the same slots, whose draws do nothing.\n"
        "- *game again*: the game's window repainted a second time in every round, to compare identical code with "
        "itself.\n")
    out.append(
        "Each round takes the pictures in a new random order; after each change of picture every window is "
        "repainted once untimed (the game repaints a picture already in use; a picture's first draw is Open "
        "Image's or the capture's cost), then the five are timed in a new random order. Ratios are taken round by "
        "round (same round, same picture), then summarised.\n")
    out.append("| picture | game (ms) | floor (ms) | one draw (ms) | window tree (ms) | game / floor | game / one draw "
               "| game / window tree | game again / game |")
    out.append("|---|---|---|---|---|---|---|---|---|")
    summary = repaint_summary(rows)
    for picture in pictures:
        f = summary[picture]
        out.append("| %s | %s | %s | %s | %s | **%s** | %s | %s | %s |" % (
            picture_name(picture), spread(f["game"]), spread(f["floor"]), spread(f["one"]), spread(f["tree"]),
            interval_text(f["to_floor"]), interval_text(f["to_one"]), interval_text(f["to_tree"]),
            interval_text(f["again"])))
    out.append("")
    out.append(
        "Times: median [first quartile–third quartile] of %d rounds. Ratios: median of the paired ratios "
        "(95 %% interval of that median, from order statistics)." % len(summary[pictures[0]]["game"]))
    out.append("")
    if pictures:
        first = summary[pictures[0]]
        last = summary[pictures[-1]]
        out.append(
            "- The game's repaint goes from %s ms with the %s picture to %s ms with the %s one; the floor from %s "
            "to %s ms; the one-draw floor from %s to %s ms; the window tree takes %s to %s ms."
            % (number(median(first["game"])), picture_name(pictures[0]), number(median(last["game"])),
               picture_name(pictures[-1]), number(median(first["floor"])), number(median(last["floor"])),
               number(median(first["one"])), number(median(last["one"])),
               number(min(median(summary[p]["tree"]) for p in pictures)),
               number(max(median(summary[p]["tree"]) for p in pictures))))
        for picture in pictures:
            f = summary[picture]
            out.append(
                "- %s: against the floor, %s; against the one-draw floor, %s."
                % (picture_name(picture), ratio_verdict(f["to_floor"], 0), ratio_verdict(f["to_one"], 0)))
        growth = median(last["game"]) - median(first["game"])
        floor_growth = median(last["floor"]) - median(first["floor"])
        tree_growth = median(last["tree"]) - median(first["tree"])
        out.append(
            "- From the smallest picture to the largest, the game's median changes by %s ms, the floor's by %s ms "
            "and the window tree's by %s ms%s."
            % (number(growth), number(floor_growth), number(tree_growth),
               "" if growth <= 0 else ": the floor's change is %s %% of the game's" % number(100 * floor_growth / growth)))
    out.append("")
    out.append("**Checks.** Board pixels where the game and a floor differ, read back from the X server after a "
               "repaint of each:\n")
    out.append("| picture | floor | differing pixels | of |")
    out.append("|---|---|---|---|")
    for check in checks:
        out.append("| %s | %s | %s | %s |" % (picture_name(check["picture"]), check.get("floor", "?").replace("_", " "),
                                              check["differing_pixels"], check["board_pixels"]))
    out.append("")
    differing = {}
    for check in checks:
        differing.setdefault(check.get("floor", "?"), []).append(int(check["differing_pixels"]))
    for floor, counts in sorted(differing.items()):
        label = floor.replace("_", "-") if floor != "floor" else "the floor"
        if all(count == 0 for count in counts):
            out.append("- %s shows the game's board pixel for pixel with every picture." % label.capitalize())
        elif floor == "one_draw":
            out.append(
                "- The one-draw floor differs in up to %d pixels: it stretches each piece with cairo's scaling, "
                "whose rounding is not the game's rule (`gtk/tile_pixels.h`: the piece's pixel under the tile "
                "pixel's centre); the test `gtk.tile-pixels` checks the game's board against that rule." % max(counts))
        else:
            out.append("- %s differs from the game's board in up to %d pixels." % (label.capitalize(), max(counts)))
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
        "edge (a draw before the tiles are laid out shows the texture there). The floor is `tarvel-startup-floor`, "
        "a window with the game's menu bar (the game's own code) and one picture: the game's capture of the "
        "screen, taken at start-up as the game takes it, stretched over a drawing area of the board area's size; "
        "complete when a tenth, a half and nine tenths of the way across and down the area show the piece colour "
        "of the screen at the same place. It does not load the texture, make the 25 tile widgets, reset the board, "
        "start the timers or prepare the open-file dialog. The observer looks at the pixels (`GetImage`) each time the DAMAGE extension reports a change "
        "to the program's window, and every 50 ms besides; the time is that of the report. *Window mapped* is the "
        "X server's MapNotify for the window. The programs start in turn, each round in a new random order, each "
        "ended (SIGTERM) once measured; the game is launched twice a round under two names to compare identical code "
        "with itself.\n")
    subjects = [("game", "the game"), ("game_again", "the game again (identical)"),
                ("floor", "floor: the menu bar and one picture")]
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
        "- The game takes %s times the floor's time to its first complete paint. Of the difference, %s ms "
        "(medians) come before its window is mapped (what the game does before it shows its window beyond the "
        "floor: the texture, the widgets, the reset; not timed one by one here) and "
        "%s ms between the mapping and the complete paint, against %s ms for the floor."
        % (number(median(to_floor)),
           number(median(values_of(rows, "game", "mapped_ms")) - median(values_of(rows, "floor", "mapped_ms"))),
           number(game_gap), number(floor_gap)))
    if all("changes" in row for row in rows):
        out.append(
            "- DAMAGE reported a change to the window %g times (median; changes that come while the observer "
            "looks count once) from the mapping to the complete paint for the game, %g times for the floor."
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
        "gap's slot and no longer at the middle of its old slot. The floor (`tarvel-bare-window`): a window of the "
        "game's size beside it whose layout holds one child of a tile's size on the slot of tile 24, the slot of "
        "tile 25 empty; a press on the child moves it to the empty slot (`gtk_layout_move`) and GTK repaints both "
        "places, until the empty slot's middle shows the child's colour and its old slot's the ground's. It does "
        "what a click on the game must at least do: take the press, move one child widget and repaint the two "
        "areas. It draws no picture, texture, frame or outline and runs no game logic. Each round clicks "
        "the game twice (under two names, to compare identical code with itself) and the floor once, in a new "
        "random order, 60 to 100 ms apart; pixels are looked at when DAMAGE reports a change, as above.\n"
        % picture_name(screen))
    out.append("| | median [IQR] (ms) | min – max (ms) |")
    out.append("|---|---|---|")
    for subject, label in [("game", "the game"), ("game_again", "the game again (identical)"),
                           ("floor", "floor: a window that moves one child on a press")]:
        values = values_of(rows, subject, "ms")
        out.append("| %s | **%s** | %s – %s |" % (label, spread(values), number(min(values)), number(max(values))))
    to_floor, again = ratio_lines(out, rows, "ms", "")
    out.append("")
    out.append(how_found(rows, failures, "clicks", "clicks"))
    out.append("")
    return to_floor, again


def pinning_text(runs):
    pinned = [run["machine"].get("pinned", "no") for run in runs]
    if all(p == "no" for p in pinned):
        return "Nothing was pinned to a core."
    return ("Before each run the script measured every core's idle time for 2 s and pinned the run to the most "
            "idle core (`taskset`), with its X server, its D-Bus session and the observer, so a figure is the work "
            "of all of them on that core; other programs could still run there. The cores: %s."
            % "; ".join("run %d %s" % (i + 1, p) for i, p in enumerate(pinned)))


def read_run(folder):
    run = {"machine": read_machine(os.path.join(folder, "run.txt"))}
    repaint_path = os.path.join(folder, "repaint.txt")
    run["repaint"] = read_lines(repaint_path, "sample")
    run["checks"] = read_lines(repaint_path, "check")
    run["windows"] = {}
    for row in read_lines(repaint_path, "window"):
        run["windows"].update(row)
    for kind in ("startup", "click"):
        path = os.path.join(folder, kind + ".txt")
        run[kind] = read_lines(path, "sample")
        run[kind + "_failures"] = len(read_lines(path, "failed"))
    return run


def estimate(ratios):
    if not ratios:
        return None
    if len(ratios) < 6:
        return goals.Estimate(median(ratios))
    low, high = median_interval(ratios)
    return goals.Estimate(median(ratios), low, high)


def run_ratios(run):
    """The goal ratios of one run: {name: ratios}."""
    key = lambda row: row["round"]
    ratios = {}
    for picture, f in repaint_summary(run["repaint"]).items():
        ratios[("repaint", picture)] = f["to_floor"]
        ratios[("repaint_same", picture)] = f["again"]
    for kind, value in (("startup", "painted_ms"), ("click", "ms")):
        ratios[(kind, "")] = paired(run[kind], "game", "floor", key, value)
        ratios[(kind + "_same", "")] = paired(run[kind], "game_again", "game", key, value)
    return ratios


def goals_section(runs, click_screen):
    per_run = [run_ratios(run) for run in runs]
    pictures = pictures_in(runs[0]["repaint"])

    def each(name):
        return [estimate(r.get(name, [])) for r in per_run]

    table = []
    table.append(("click to repaint / a window that moves one child, %s picture" % picture_name(click_screen), 1.5,
                  goals.UPPER, each(("click", ""))))
    table.append(("start-up to the first complete paint / the menu bar and one picture", 1.3, goals.UPPER,
                  each(("startup", ""))))
    for picture in pictures:
        table.append(("full repaint / the same window tree drawing from the server, %s picture" % picture_name(picture),
                      1.5, goals.UPPER, each(("repaint", picture))))
    same = [("repaint again / repaint, %s picture" % picture_name(p), ("repaint_same", p)) for p in pictures]
    same += [("start-up again / start-up", ("startup_same", "")), ("click again / click", ("click_same", ""))]
    for name, key in same:
        table.append(("A/A: " + name, 0.05, goals.NEAR_ONE, each(key)))
    out = ["## Goals\n"]
    out.extend(goals.goals_section(table, len(runs), ""))
    out.append("## How small a change each run can see\n")
    out.append(
        "Each benchmark also measured identical code against itself in the same rounds (the game twice). The "
        "ratio of the two should be 1; how far its 95 % interval reaches from 1 is the smallest change the run "
        "could tell from chance, figure by figure. A change to the game smaller than that would not show in a run "
        "like that one; to see a smaller one, run more rounds (`TARVEL_BENCH_ROUNDS`).\n")
    out.extend(goals.resolution_table([(name, each(key)) for name, key in same], len(runs)))
    out.append("")
    return out


def main():
    work, report = sys.argv[1], sys.argv[2]
    machine = read_machine(os.path.join(work, "machine.txt"))
    folders = sorted((name for name in os.listdir(work) if name.startswith("run-") and name[4:].isdigit()),
                     key=lambda name: int(name[4:]))
    runs = [read_run(os.path.join(work, name)) for name in folders]
    if not runs or not all(run["repaint"] and run["startup"] and run["click"] for run in runs):
        print("write-linux-report: a run gave no samples", file=sys.stderr)
        return 1
    first = runs[0]
    click_screen = machine.get("click_screen", "?")

    body = []
    summary = repaint_section(body, first["repaint"], first["checks"], first["windows"])
    startup_ratio, startup_again = startup_section(body, first["startup"], first["startup_failures"])
    click_ratio, click_again = click_section(body, first["click"], first["click_failures"], click_screen)

    pictures = pictures_in(first["repaint"])
    out = []
    out.append("# Performance of the Linux edition\n")
    out.append(
        "Written by `bash scripts/bench-linux.sh` from the samples of its last run (`bench/gtk/write-linux-report.py`); "
        "edit those, not this file. The benchmarks report figures; nothing passes or fails on time.\n")
    out.append(
        "The Linux edition (`gtk/`, GTK 3 on X11) runs natively, each benchmark on an Xvfb display of its own with a "
        "private D-Bus session and the accessibility bus, as the Linux black-box suite runs (`harness/linux-run.sh`). "
        "The run was on a shared machine: other programs ran at the same time (the load averages below say how "
        "much). %s That is why every comparison is paired and interleaved: the game and its floor are measured in "
        "the same run, alternating in a random order round by round, and each ratio is taken round by round before "
        "it is summarised, so that a slow spell of the machine falls on both alike.\n"
        % pinning_text(runs))
    out.append("## The machine\n")
    out.append("| | |")
    out.append("|---|---|")
    for key, label in [("cpu", "CPU"), ("cores", "cores"), ("memory", "memory"), ("kernel", "system"),
                       ("gtk", "GTK"), ("xvfb", "X server"), ("date", "date of the run"),
                       ("load_before", "load average (1, 5, 15 min) before"), ("load_after", "load average after"),
                       ("commit", "the game's code")]:
        out.append("| %s | %s |" % (label, machine.get(key, "?")))
    for i, run in enumerate(runs):
        out.append("| run %d pinned to | %s; load average before %s, after %s |" % (
            i + 1, run["machine"].get("pinned", "?"), run["machine"].get("load_before", "?"),
            run["machine"].get("load_after", "?")))
    out.append("")
    out.extend(goals_section(runs, click_screen))
    out.append("## Summary of run 1: the figures against their floors\n")
    out.append("| benchmark | game | floor | ratio (95 % interval) | identical code / itself |")
    out.append("|---|---|---|---|---|")
    for picture in pictures:
        f = summary[picture]
        out.append("| full repaint, %s picture | %s ms | same window tree drawing from the server %s ms | **%s** | %s |"
                   % (picture_name(picture), spread(f["game"]), spread(f["floor"]), interval_text(f["to_floor"]),
                      interval_text(f["again"])))
    out.append("| start-up to the first complete paint | %s ms | the menu bar and one picture %s ms | **%s** | %s |" % (
        spread(values_of(first["startup"], "game", "painted_ms")),
        spread(values_of(first["startup"], "floor", "painted_ms")), interval_text(startup_ratio),
        interval_text(startup_again)))
    out.append("| click to repaint, %s picture | %s ms | a window that moves one child %s ms | **%s** | %s |" % (
        picture_name(click_screen), spread(values_of(first["click"], "game", "ms")),
        spread(values_of(first["click"], "floor", "ms")), interval_text(click_ratio), interval_text(click_again)))
    out.append("")
    out.extend(body)
    out.append("## Beside the Windows figures\n")
    out.append(
        "The Windows figures (`docs/performance.md`) come from another run, under Wine, on floors of that "
        "platform; times from the two runs do not compare directly, and each ratio is to a floor of its own "
        "platform.\n")
    out.append("## Reproducing\n")
    out.append(
        "`bash scripts/bench-linux.sh --repeat 3` (three runs; without `--repeat`, one; `TARVEL_BENCH_QUICK=1` for a "
        "rough run whose report goes to the build folder, `TARVEL_BENCH_ROUNDS` for the rounds of a run). The "
        "samples of a run stay in `build/linux-bench/bench-linux/run-N/`.")
    with open(report, "w") as target:
        target.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
