#!/usr/bin/env python3
"""The tuner's history.csv (epoch, training, held_out) as an SVG chart.

    python3 tools/texel/plot_history.py STATE_FOLDER/history.csv out.svg
"""
import csv
import sys

W, H, LEFT, RIGHT, TOP, BOTTOM = 720, 420, 80, 20, 30, 50


def read(path):
    rows = []
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            rows.append((float(row["epoch"]), float(row["training"]), float(row["held_out"])))
    return rows


def svg(rows, title):
    xs = [r[0] for r in rows]
    ys = [v for r in rows for v in r[1:]]
    x0, x1 = min(xs), max(xs) if max(xs) > min(xs) else min(xs) + 1
    pad = (max(ys) - min(ys)) * 0.05 or 1e-4
    y0, y1 = min(ys) - pad, max(ys) + pad

    def px(x):
        return LEFT + (x - x0) / (x1 - x0) * (W - LEFT - RIGHT)

    def py(y):
        return TOP + (y1 - y) / (y1 - y0) * (H - TOP - BOTTOM)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" font-family="sans-serif" font-size="12">',
           f'<rect width="{W}" height="{H}" fill="white"/>',
           f'<text x="{W / 2}" y="18" text-anchor="middle" font-size="14">{title}</text>',
           f'<line x1="{LEFT}" y1="{H - BOTTOM}" x2="{W - RIGHT}" y2="{H - BOTTOM}" stroke="black"/>',
           f'<line x1="{LEFT}" y1="{TOP}" x2="{LEFT}" y2="{H - BOTTOM}" stroke="black"/>']
    for k in range(6):
        y = y0 + (y1 - y0) * k / 5
        out.append(f'<line x1="{LEFT - 4}" y1="{py(y):.1f}" x2="{W - RIGHT}" y2="{py(y):.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{LEFT - 6}" y="{py(y) + 4:.1f}" text-anchor="end">{y:.5f}</text>')
        x = x0 + (x1 - x0) * k / 5
        out.append(f'<text x="{px(x):.1f}" y="{H - BOTTOM + 16}" text-anchor="middle">{x:.0f}</text>')
    out.append(f'<text x="{W / 2}" y="{H - 12}" text-anchor="middle">epoch</text>')
    out.append(f'<text x="16" y="{H / 2}" text-anchor="middle" transform="rotate(-90 16 {H / 2})">mean squared error</text>')
    for col, colour, label in ((1, "#1f5fbf", "training"), (2, "#c0392b", "held out")):
        points = " ".join(f"{px(r[0]):.1f},{py(r[col]):.1f}" for r in rows)
        out.append(f'<polyline fill="none" stroke="{colour}" stroke-width="2" points="{points}"/>')
        ly = TOP + 10 + 16 * (col - 1)
        out.append(f'<line x1="{W - 150}" y1="{ly}" x2="{W - 125}" y2="{ly}" stroke="{colour}" stroke-width="2"/>')
        out.append(f'<text x="{W - 120}" y="{ly + 4}">{label}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rows = read(sys.argv[1])
    if not rows:
        sys.exit(f"{sys.argv[1]}: no rows")
    with open(sys.argv[2], "w") as f:
        f.write(svg(rows, "Evaluation fit: training and held-out error"))


if __name__ == "__main__":
    main()
