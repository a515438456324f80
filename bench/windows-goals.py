#!/usr/bin/python3
"""Writes the goals section of docs/performance.md (markdown, to stdout) from the figures of one or
more runs of scripts/bench.sh, one file of "figure <name> key=value ..." lines per run, in order:
every goal ratio of every run with its 95 % interval, the spread between the runs, the verdict,
and what each run could resolve (identical code against itself), figure by figure.
    windows-goals.py RUN1-FIGURES [RUN2-FIGURES ...]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import goals  # noqa: E402

NAMING_FIELDS = ("window", "picture", "source")


def read_figures(path):
    """{(figure name, window, picture, source): {field: value}}, the naming fields left empty
    where a figure has none."""
    figures = {}
    with open(path) as source:
        for line in source:
            words = line.split()
            if len(words) < 2 or words[0] != "figure":
                continue
            fields = dict(word.split("=", 1) for word in words[2:] if "=" in word)
            key = (words[1],) + tuple(fields.get(name, "") for name in NAMING_FIELDS)
            figures[key] = fields
    return figures


def estimate(figures, key, field):
    fields = figures.get(key)
    if fields is None or field not in fields:
        return None
    low = float(fields.get(field + "_ci_low", 0))
    high = float(fields.get(field + "_ci_high", 0))
    if low == 0 and high == 0:
        return goals.Estimate(float(fields[field]))
    return goals.Estimate(float(fields[field]), low, high)


def repaint_rows(runs):
    keys = []
    for window in ("517x388", "1600x1200"):
        for source in ("capture", "jpeg"):
            for picture in ("640x480", "1920x1080", "3840x2160", "7680x4320"):
                key = ("repaint", window, picture, source)
                if any(key in run for run in runs):
                    keys.append(key)
    return keys


def worst(run, keys, field):
    """The estimate of the row whose median is the largest in this run."""
    found = [estimate(run, key, field) for key in keys]
    found = [e for e in found if e is not None]
    return max(found, key=lambda e: e.median) if found else None


def row_name(key):
    return "%s picture, %s window, %s" % (key[2].replace("x", "×"), key[1].replace("x", "×"), key[3])


def main():
    runs = [read_figures(path) for path in sys.argv[1:]]
    if not runs:
        print("usage: windows-goals.py RUN1-FIGURES [RUN2-FIGURES ...]", file=sys.stderr)
        return 2
    rows = repaint_rows(runs)
    main_row = ("repaint", "517x388", "640x480", "capture")
    click = ("click", "", "", "")
    startup = ("startup", "", "", "")

    def each(key, field):
        return [estimate(run, key, field) for run in runs]

    table = []
    for key in rows:
        table.append(("repaint / the prescribed paint, " + row_name(key),
                      1.1, goals.UPPER, each(key, "ratio_prescribed")))
    table.append(("repaint / the window tree alone, " + row_name(main_row), 2, goals.UPPER,
                  each(main_row, "ratio_tree")))
    table.append(("repaint / before the skip, " + row_name(main_row), 0.9, goals.UPPER,
                  each(main_row, "ratio_before")))
    for field, bound, what in (("ratio_tree", 2, "the window tree alone"), ("ratio_before", 0.9, "before the skip")):
        table.append(("repaint / %s, the largest of the %d rows in each run" % (what, len(rows)),
                      bound, goals.UPPER, [worst(run, rows, field) for run in runs]))
    table.append(("click to repaint / its floor, 3840 × 2160 picture", 2.5, goals.UPPER, each(click, "ratio")))
    table.append(("start-up to the first complete paint / a bare window program", 1.4, goals.UPPER,
                  each(startup, "ratio")))
    same = [("A/A: repaint again / repaint, " + row_name(key), key) for key in rows]
    same += [("A/A: click again / click", click), ("A/A: start-up again / start-up", startup)]
    for name, key in same:
        table.append((name, 0.05, goals.NEAR_ONE, each(key, "ratio_same")))

    out = goals.goals_section(table, len(runs), " of the timed benchmarks (repaint, start-up, click)")
    out.append("**What each run resolves**, figure by figure: how far from 1 the 95 % interval of identical code "
               "against itself reaches (a smaller change does not show in that run):")
    out.append("")
    out.extend(goals.resolution_table([(name.replace("A/A: ", ""), each(key, "ratio_same")) for name, key in same],
                                      len(runs)))
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
