#!/usr/bin/env python3
"""Draws the strip-packing driver's density against its seconds, one line per instance and the
mean, as an SVG picture (no plotting package needed).

    nest_curve.py OUT.svg SECONDS=RESULTS.jsonl [SECONDS=RESULTS.jsonl ...]

Each RESULTS.jsonl holds the driver's lines of one budget (`make nest-curve` runs nest-bench
at each of NEST_CURVE_SECONDS into build/nest-bench/S/ and draws docs/nest-density-time.svg;
NEST_JOBS runs that many instances at a time). The table of the same figures, with the steps
of the mean, goes to standard output.
"""
import json
import math
import sys

COLOURS = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2",
           "#7f7f7f", "#bcbd22", "#17becf", "#393b79", "#637939", "#843c39", "#7b4173"]


def read_runs(args):
    runs = {}  # instance -> {seconds: density in percent}
    budgets = []
    for arg in args:
        seconds, _, path = arg.partition("=")
        s = float(seconds)
        budgets.append(s)
        with open(path) as f:
            for line in f:
                line = line.strip()
                if not line:
                    continue
                d = json.loads(line)
                if not d.get("legal"):
                    continue
                runs.setdefault(d["instance"], {})[s] = 100.0 * d["density"]
    return runs, sorted(set(budgets))


def table(runs, budgets):
    head = "| instance | " + " | ".join("%g s" % s for s in budgets) + " |"
    rows = [head, "|" + "---|" * (len(budgets) + 1)]
    for name in sorted(runs):
        rows.append("| %s | " % name + " | ".join(
            "%.2f%%" % runs[name][s] if s in runs[name] else "-" for s in budgets) + " |")
    means = mean_curve(runs, budgets)
    rows.append("| mean | " + " | ".join("%.2f%%" % m if m is not None else "-"
                                         for m in means) + " |")
    steps = [b - a for a, b in zip(means, means[1:]) if a is not None and b is not None]
    return "\n".join(rows), steps


def mean_curve(runs, budgets):
    means = []
    for s in budgets:
        values = [r[s] for r in runs.values() if s in r]
        means.append(sum(values) / len(values) if len(values) == len(runs) else None)
    return means


def svg(runs, budgets):
    W, H, left, right, top, bottom = 760, 480, 60, 150, 20, 50
    values = [v for r in runs.values() for v in r.values()]
    lo, hi = math.floor(min(values) / 5) * 5, math.ceil(max(values) / 5) * 5
    xs = [math.log(s) for s in budgets]
    x0, x1 = xs[0], xs[-1] if xs[-1] > xs[0] else xs[0] + 1

    def px(s):
        return left + (math.log(s) - x0) / (x1 - x0) * (W - left - right)

    def py(v):
        return top + (hi - v) / (hi - lo) * (H - top - bottom)

    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'font-family="sans-serif" font-size="11">' % (W, H),
           '<rect width="100%" height="100%" fill="white"/>']
    for v in range(int(lo), int(hi) + 1, 5):
        out.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#ddd"/>'
                   % (left, py(v), W - right, py(v)))
        out.append('<text x="%d" y="%.1f" text-anchor="end">%d %%</text>' % (left - 6, py(v) + 4, v))
    for s in budgets:
        out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#ddd"/>'
                   % (px(s), top, px(s), H - bottom))
        out.append('<text x="%.1f" y="%d" text-anchor="middle">%g s</text>'
                   % (px(s), H - bottom + 16, s))
    out.append('<text x="%d" y="%d" text-anchor="middle">processor seconds (log scale)</text>'
               % ((left + W - right) // 2, H - 12))
    for i, name in enumerate(sorted(runs)):
        colour = COLOURS[i % len(COLOURS)]
        points = [(px(s), py(runs[name][s])) for s in budgets if s in runs[name]]
        out.append('<polyline fill="none" stroke="%s" stroke-width="1.5" points="%s"/>'
                   % (colour, " ".join("%.1f,%.1f" % p for p in points)))
        for x, y in points:
            out.append('<circle cx="%.1f" cy="%.1f" r="2.5" fill="%s"/>' % (x, y, colour))
        ly = top + 14 * i + 8
        out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="2"/>'
                   % (W - right + 12, ly, W - right + 30, ly, colour))
        out.append('<text x="%d" y="%d">%s</text>' % (W - right + 34, ly + 4, name))
    means = mean_curve(runs, budgets)
    points = [(px(s), py(m)) for s, m in zip(budgets, means) if m is not None]
    if points:
        out.append('<polyline fill="none" stroke="black" stroke-width="3" stroke-dasharray="6 3" '
                   'points="%s"/>' % " ".join("%.1f,%.1f" % p for p in points))
        ly = top + 14 * len(runs) + 8
        out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="black" stroke-width="3" '
                   'stroke-dasharray="6 3"/>' % (W - right + 12, ly, W - right + 30, ly))
        out.append('<text x="%d" y="%d">mean</text>' % (W - right + 34, ly + 4))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    runs, budgets = read_runs(argv[2:])
    if not runs:
        sys.stderr.write("nest_curve.py: no legal runs read\n")
        return 1
    with open(argv[1], "w") as f:
        f.write(svg(runs, budgets))
    text, steps = table(runs, budgets)
    print(text)
    if steps:
        print("\nsteps of the mean: " + ", ".join("%+.2f" % d for d in steps) + " points")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
