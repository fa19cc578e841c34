#!/usr/bin/env python3
"""Prints the editor's figures beside their plain-Qt comparisons, as ratios, from the JSON
files Google Benchmark wrote (one per benchmark program, given on the command line)."""
import json
import math
import re
import sys

# (what is measured, the editor's run, the comparison's run, goal as a ratio or None)
PAIRS = [
    ("start-up to first paint, no project", "BM_EditorFirstPaint", "BM_PlainMainWindowFirstPaint", 1.5),
    ("start-up to first paint, bare window", "BM_EditorFirstPaint", "BM_PlainBareWindowFirstPaint", None),
    ("meter tick, 256 meters (128 strips), each following its own level", "BM_MeterTickConsole/128",
     "BM_MeterTickPlain/128", 1.0),
    ("console build + paint, 300 strips", "BM_ConsoleBuildAndPaint/300", "BM_PlainStripsBuildAndPaint/300", 1.5),
    ("console build + paint, 300 strips, beside 5-widget rows", "BM_ConsoleBuildAndPaint/300",
     "BM_PlainRowsBuildAndPaint/300", None),
    ("element tree reset, 5,000 elements", "ElementTree/5000", "StandardTree/5000", 1.5),
    ("element tree reset, 1,000 elements", "ElementTree/1000", "StandardTree/1000", 1.5),
]

# (what is measured, the run, the run it is compared with (growth) or None, goal in the run's unit)
LIMITS = [
    ("add a track to a group, 5,000 tracks (beside 500)", "AddToGroup/5000", "AddToGroup/500", 100.0),
]


# (what is measured, [(size, run)], goal): the runs of one benchmark at growing sizes.
def sizes(run, values, suffix=""):
    return [(value, f"{run}/{value}{suffix}") for value in values]


EXPONENTS = [
    ("a checked rule creation with the element models, N tracks, 200 rules",
     sizes("RuleWithModels", [1000, 2000, 5000]), "goal: follows the edit, under 50 ms at 5,000"),
    ("a checked move of a track into another group with the element models, N tracks, 200 rules",
     sizes("EditWithModels/1", [1000, 2000, 5000]), "goal: follows the edit, under 50 ms at 5,000"),
    ("a rule removed as the editor deletes it, with the element models, N tracks, 200 rules",
     sizes("EditWithModels/2", [1000, 2000, 5000]), "goal: follows the edit, under 50 ms at 5,000"),
    ("the current mix stored, with the element models, N tracks, 200 rules",
     sizes("EditWithModels/3", [1000, 2000, 5000]), "goal: follows the edit, under 50 ms at 5,000"),
    ("save N tracks, 200 rules, one mix", sizes("ProjectSave", [1000, 2000, 5000]),
     "goal linear, 5,000 under 50 ms"),
    ("reopen N tracks, 200 rules, one mix", sizes("ProjectReopen", [1000, 2000, 5000]),
     "goal linear, 5,000 under 500 ms"),
    ("open N sibling groups in the main window",
     sizes("EditorOpensSiblingGroups", [10000, 30000, 100000]), "goal linear, 100,000 under 1 s"),
    ("import N short files through the main window's import command, GUI thread CPU",
     sizes("EditorImport", [1000, 2500, 5000, 10000, 20000]), "goal linear, 1,000 under 200 ms"),
    ("open a project of N tracks, 400 rules, in the main window",
     sizes("EditorOpensProject", [2500, 5000, 10000, 20000]), "goal linear, 10,000 under 500 ms"),
    ("load the same project in the document alone",
     sizes("DocumentLoadsProject", [2500, 5000, 10000, 20000]), "the comparison of the row above"),
    ("open a rule of K members in the rule editor, 5,000 tracks",
     sizes("BM_OpenRule", [500, 1500, 5000]), "goal linear, 5,000 members under 200 ms"),
    ("load + tree answers, groups in a chain listed outermost first",
     sizes("BM_LoadChainOutermostFirst", [10000, 30000, 100000]), "goal exponent 1"),
    ("load + tree answers, groups in a chain listed innermost first",
     sizes("BM_LoadChainInnermostFirst", [10000, 30000, 100000]), "goal exponent 1"),
    ("load + tree answers, groups side by side",
     sizes("BM_LoadSideBySide", [10000, 30000, 100000]), "goal exponent 1"),
    ("a live console's meter tick from the player's level signal, N tracks playing",
     sizes("BM_LiveConsoleTick", [2500, 5000, 10000, 20000]), "goal: the strips in view, under 5 ms at 20,000"),
    ("a scroll step of a live console, N tracks playing",
     sizes("BM_LiveConsoleScrollStep", [2500, 5000, 10000, 20000]), "goal: the strips in view, under 5 ms at 20,000"),
    ("leave a rule of N members for another by a double click in the rule list",
     sizes("BM_LeaveRule", [2500, 5000, 10000, 20000]), "goal linear, 20,000 under 200 ms"),
    ("load, implications each waiting for the next",
     sizes("BM_LoadImplicationChain", [2000, 6000, 20000]), "goal exponent 1"),
]

# (what is measured, [(size, run)], the counter, goal): a counter of one benchmark at growing sizes.
COUNTER_EXPONENTS = [
    ("project lock's longest hold per start of N Vorbis tracks, median",
     sizes("BM_LongestLockHoldAtVorbisStart", [16, 32, 64]), "median_hold_ms", "goal under 1 ms at 64"),
    ("project lock's longest hold per start of N Vorbis tracks, max",
     sizes("BM_LongestLockHoldAtVorbisStart", [16, 32, 64]), "max_hold_ms", "goal under 1 ms at 64"),
]


def main(paths):
    times = {}
    counters = {}
    for path in paths:
        try:
            with open(path) as f:
                report = json.load(f)
        except (OSError, ValueError):
            continue
        for run in report.get("benchmarks", []):
            if run.get("run_type", "iteration") == "iteration" and "real_time" in run:
                # Names without their run options: "/iterations:250", "/real_time", "/manual_time".
                name = re.sub(r"/(iterations:\d+|real_time|manual_time)", "", run["name"])
                times[name] = (run["real_time"], run.get("time_unit", "ns"))
                counters[name] = run
    print("\nEditor beside plain Qt (real time):")
    for title, editor, plain, goal in PAIRS:
        if editor not in times or plain not in times:
            continue
        (e, unit), (p, _) = times[editor], times[plain]
        line = f"  {title}: {e:.3f} {unit} vs {p:.3f} {unit} = {e / p:.2f}x"
        if goal:
            line += f" (goal {goal}x)"
        print(line)
    # Figures with no comparison: how they grow with the work's size.
    GROWTH = [
        ("drop K strips onto a row of 1,000", ["BM_DropOntoRow/100/1000", "BM_DropOntoRow/1000/1000"],
         "goal linear, 1,000 onto 1,000 under 200 ms"),
        ("zoom into a group of 100 / 300 / 1,000 tracks",
         ["BM_ZoomIntoGroup/100", "BM_ZoomIntoGroup/300", "BM_ZoomIntoGroup/1000"], "goal linear"),
    ]
    for title, runs, goal in GROWTH:
        if all(run in times for run in runs):
            figures = " / ".join(f"{times[run][0]:.1f}" for run in runs)
            print(f"  {title}: {figures} {times[runs[0]][1]} ({goal})")
    # Growth exponents between sizes: 1 is linear, 2 quadratic.
    print("\nGrowth with size (time per run; exponent between each pair of sizes):")
    for title, runs, goal in EXPONENTS:
        present = [(size, times[run]) for size, run in runs if run in times]
        if len(present) < 2:
            continue
        figures = " / ".join(f"{size:,}: {value:.2f} {unit}" for size, (value, unit) in present)
        exponents = ", ".join(
            f"{math.log(b[1][0] / a[1][0]) / math.log(b[0] / a[0]):.2f}"
            for a, b in zip(present, present[1:]) if a[1][0] > 0 and b[1][0] > 0)
        print(f"  {title}: {figures}; exponent {exponents} ({goal})")
    for title, runs, counter, goal in COUNTER_EXPONENTS:
        present = [(size, counters[run][counter]) for size, run in runs
                   if counter in counters.get(run, {})]
        if len(present) < 2:
            continue
        figures = " / ".join(f"{size:,}: {value:.4f}" for size, value in present)
        exponents = ", ".join(
            f"{math.log(b[1] / a[1]) / math.log(b[0] / a[0]):.2f}"
            for a, b in zip(present, present[1:]) if a[1] > 0 and b[1] > 0)
        print(f"  {title}: {figures} ({counter}); exponent {exponents} ({goal})")
    for title, run, smaller, goal in LIMITS:
        if run not in times:
            continue
        value, unit = times[run]
        line = f"  {title}: {value:.3f} {unit}"
        if smaller in times:
            line += f" vs {times[smaller][0]:.3f} {unit} = {value / times[smaller][0]:.2f}x"
        print(line + f" (goal under {goal:g} {unit})")
    large_games(counters)
    # Peak resident memory of the started programs, from the start-up runs.
    editor = counters.get("BM_EditorFirstPaint", {}).get("max_rss_mb")
    plain = counters.get("BM_PlainMainWindowFirstPaint", {}).get("max_rss_mb")
    if editor is not None and plain is not None:
        print(f"  peak memory, no project: {editor:.1f} MB vs {plain:.1f} MB = {editor / plain:.2f}x"
              " (goal 45 MB or less)")


def growth(points):
    """The exponent b of time ~ size^b between the smallest and the largest size."""
    points = [(n, t) for n, t in points if t > 0]
    if len(points) < 3:
        return None
    (n0, t0), (n1, t1) = points[0], points[-1]
    return math.log(t1 / t0) / math.log(n1 / n0)


def large_games(counters):
    """The status solver on large games' projects: CPU time of the first request and of the rule
    check beside their smaller sizes and beside the previous solver, with growth exponents, and
    the changes above the fewest known."""
    sizes = [500, 1000, 2000, 5000]
    for rules in (100, 200):
        runs = [(n, counters.get(f"BM_LargeGame/{n}/{rules}")) for n in sizes]
        runs = [(n, r) for n, r in runs if r]
        if not runs:
            continue
        print(f"\nStatus solver, large games, {rules} rules (elements {' / '.join(str(n) for n, _ in runs)}):")
        for title, key, goal in (("first request, CPU p50", "first_cpu_p50_ms", "goal at most 40 ms at 5,000"),
                                 ("first request, CPU max", "first_cpu_max_ms", None),
                                 ("later request, CPU max", "later_cpu_max_ms", None)):
            for who, prefix in (("ours", ""), ("2319ec0", "prev_")):
                k = key.replace("first_", "first_" + prefix).replace("later_", "later_" + prefix)
                points = [(n, r.get(k, 0)) for n, r in runs]
                b = growth(points)
                line = f"  {title} ({who}): " + " / ".join(f"{t:.1f}" for _, t in points) + " ms"
                if b is not None:
                    line += f", growth n^{b:.2f}"
                if goal and who == "ours":
                    line += f" ({goal})"
                print(line)
        for kind in ("first", "later"):
            ours = [int(r.get(f"{kind}_above_best", 0)) for _, r in runs]
            prev = [int(r.get(f"{kind}_prev_above_best", 0)) for _, r in runs]
            worst = [int(r.get(f"{kind}_worst", 0)) for _, r in runs]
            refused = sum(int(r.get(f"{kind}_refused", 0)) for _, r in runs)
            print(f"  {kind} requests, changes above the fewest known: ours {' / '.join(map(str, ours))}"
                  f" (worst single {max(worst)}, refused {refused}) vs 2319ec0 {' / '.join(map(str, prev))}")
        checks = [(n, counters.get(f"BM_LargeGameRuleCheck/{n}/{rules}")) for n in [400] + sizes]
        checks = [(n, r) for n, r in checks if r]
        if checks:
            for who, key in (("ours", "check_cpu_max_ms"), ("2319ec0", "check_prev_cpu_max_ms")):
                points = [(n, r.get(key, 0)) for n, r in checks]
                b = growth(points)
                line = (f"  rule check, CPU max ({who}, elements {' / '.join(str(n) for n, _ in checks)}): "
                        + " / ".join(f"{t:.1f}" for _, t in points) + " ms")
                if b is not None:
                    line += f", growth n^{b:.2f}"
                if who == "ours":
                    line += " (goal under 50 ms)"
                print(line)
            differ = sum(int(r.get("check_answers_differ", 0)) for _, r in checks)
            print(f"  rule check answers that differ from 2319ec0's: {differ}")


if __name__ == "__main__":
    main(sys.argv[1:])
