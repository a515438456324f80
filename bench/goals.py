"""The goals table that both editions' reports share: each goal ratio of every run, with its 95 %
interval, the spread of the ratio between the runs, and the verdict, which is called met or
missed only when every run says so.

A run says *met* when the whole 95 % interval of its ratio lies within the bound, *missed* when it
lies wholly beyond, and *undecided* when the interval reaches across the bound (or the run had too
few samples for an interval). A bound is either an upper one (ratio <= bound) or, for identical
code against itself, a band around 1 (|ratio - 1| <= bound)."""

UPPER = "upper"
NEAR_ONE = "near one"

RULE_TEXT = (
    "A run says *met* when the whole 95 % interval of its ratio lies within the bound, *missed* when it lies "
    "wholly beyond it, *undecided* when the interval reaches across the bound or the run had too few samples for "
    "one; a goal is called **met** or **missed** only when every run says so, and **undecided** otherwise. "
    "*Between runs* is the spread of the runs' medians, (largest - smallest) / smallest.")


class Estimate:
    """A paired ratio of one run: its median and the 95 % interval of that median (None when the
    run had too few samples for one)."""

    def __init__(self, median, low=None, high=None):
        self.median = median
        self.low = low
        self.high = high


def run_says(estimate, bound, kind):
    if estimate is None or estimate.median is None:
        return "not measured"
    if estimate.low is None or estimate.high is None:
        return "undecided"
    if kind == UPPER:
        if estimate.high <= bound:
            return "met"
        if estimate.low > bound:
            return "missed"
        return "undecided"
    if estimate.low >= 1 - bound and estimate.high <= 1 + bound:
        return "met"
    if estimate.high < 1 - bound or estimate.low > 1 + bound:
        return "missed"
    return "undecided"


def verdict(estimates, bound, kind):
    said = [run_says(e, bound, kind) for e in estimates]
    measured = [s for s in said if s != "not measured"]
    if not measured:
        return "not measured"
    if all(s == "met" for s in measured):
        return "met"
    if all(s == "missed" for s in measured):
        return "missed"
    return "undecided"


def spread_between(estimates):
    """(largest - smallest) / smallest of the runs' medians, in per cent; None with fewer than two."""
    medians = [e.median for e in estimates if e is not None and e.median is not None and e.median > 0]
    if len(medians) < 2:
        return None
    return 100.0 * (max(medians) - min(medians)) / min(medians)


def resolution(estimate):
    """How far from 1 an identical-code ratio's interval reaches, in per cent: the smallest change
    the run could tell from chance."""
    if estimate is None or estimate.low is None or estimate.high is None:
        return None
    return 100.0 * max(abs(1 - estimate.low), abs(estimate.high - 1))


def ratio_text(estimate):
    if estimate is None or estimate.median is None:
        return "–"
    if estimate.low is None or estimate.high is None:
        return "%.3f [too few for an interval]" % estimate.median
    return "%.3f [%.3f–%.3f]" % (estimate.median, estimate.low, estimate.high)


def bound_text(bound, kind):
    return "≤ %g" % bound if kind == UPPER else "1 ± %g" % bound


def percent_text(value):
    return "–" if value is None else "%.1f %%" % value


def goals_table(goals, run_count):
    """Markdown lines: one row per goal, given as (name, bound, kind, estimates of each run)."""
    head = "| goal | bound |" + "".join(" run %d |" % (i + 1) for i in range(run_count)) + " between runs | verdict |"
    lines = [head, "|---|---|" + "---|" * run_count + "---|---|"]
    for name, bound, kind, estimates in goals:
        cells = [ratio_text(estimates[i] if i < len(estimates) else None) for i in range(run_count)]
        lines.append("| %s | %s | %s | %s | **%s** |" % (
            name, bound_text(bound, kind), " | ".join(cells), percent_text(spread_between(estimates)),
            verdict(estimates, bound, kind)))
    return lines


def verdict_counts_line(goals):
    """ "In all: 2 met, 1 missed." over the goals of a table."""
    counts = {}
    for _, bound, kind, estimates in goals:
        said = verdict(estimates, bound, kind)
        counts[said] = counts.get(said, 0) + 1
    order = ("met", "missed", "undecided", "not measured")
    return "In all: %s." % ", ".join("%d %s" % (counts[k], k) for k in order if k in counts)


def goals_section(table, run_count, scope):
    """The paragraph that says what was run and how verdicts are called, the goals table and the
    count of verdicts."""
    lines = ["%d run%s%s; the tables of the sections below are those of run 1. %s"
             % (run_count, "" if run_count == 1 else "s", scope, RULE_TEXT), ""]
    lines.extend(goals_table(table, run_count))
    lines.extend(["", verdict_counts_line(table), ""])
    return lines


def resolution_table(rows, run_count):
    """Per identical-code figure, given as (name, estimates of each run), what each run resolves."""
    lines = ["| figure |" + "".join(" run %d |" % (i + 1) for i in range(run_count)), "|---|" + "---|" * run_count]
    for name, estimates in rows:
        lines.append("| %s | %s |" % (name, " | ".join(percent_text(resolution(e)) for e in estimates)))
    return lines
