#!/usr/bin/env python3
"""Plays the house with the autoplayer over many seeds in both styles and reports how it went.

    scripts/balance.py [--lockhouse PATH] [--seeds N] [--jobs N] [--out FILE] [--picture FILE]
                       [--content DIR] [--no-video ADS_FILE]

Runs `lockhouse run --headless --autoplay --seed S --style careful|careless` for seeds 1..N
(100 by default), at most --jobs at once (4 by default), and once more the careful style with
revives refused (`--ads` with a file whose rewarded videos all fail: a catch loses the level),
and both styles once more standing still for 30 s after each revive (`--still-after-revive 30`),
to tell whether the enemy finds a player who stays where the revive put them.
It writes a report (docs/balance.md by default) with wins, catches, revives, detections and times,
the time from the sting to the strike, where and how far off the enemy first saw the player, the
escapes and the warning its steps gave, checks them against the targets, and draws a heat map of
where the catches happened over the two floors (docs/images/catches.png). The figures are the
runs' own lines: the summary, and the autoplayer's notes of each sighting, strike and escape.
"""

import argparse
import os
import re
import statistics
import struct
import subprocess
import sys
import zlib
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "scripts"))

SUMMARY = re.compile(
    r"Autoplay: mode (\w+), seed (\d+), (won|not won), game time ([\d.]+) s, catches (\d+), "
    r"revives (\d+), enemy awake ([\d.]+) s, seen (\d+), continue (\d+)")
CAUGHT = re.compile(r"Autoplay: caught at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\)")
SEEN = re.compile(r"Autoplay: seen at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\) from ([\d.]+) units, "
                  r"(?:steps heard ([\d.]+) s before|no steps heard before)")
STRUCK = re.compile(r"Autoplay: struck ([\d.]+) s after the sting")
ESCAPED = re.compile(r"Autoplay: escaped a chase")
STILL_NOTE = re.compile(r"Autoplay: (not found|found) standing still")
STYLES = ("careful", "careless")
REFUSED = "careful, revives refused"
STILL = ("careful, still after revives", "careless, still after revives")
STILL_SECONDS = 30


def play(lockhouse, style, seed, content=None, ads=None):
    command = [lockhouse, "run", "--headless", "--autoplay", "--seed", str(seed), "--style",
               style.split(",")[0]]
    if content:
        command += ["--content", content]
    if ads:
        command += ["--ads", ads]
    if style in STILL:
        command += ["--still-after-revive", str(STILL_SECONDS)]
    run = subprocess.run(command, capture_output=True, text=True, check=False)
    summary = SUMMARY.search(run.stdout)
    if not summary:
        sys.exit(f"{style} seed {seed}: no summary line (exit {run.returncode}):\n"
                 f"{run.stdout[-2000:]}{run.stderr[-2000:]}")
    won, time, catches, revives, awake, seen, cont = summary.group(3, 4, 5, 6, 7, 8, 9)
    return {
        "style": style, "seed": seed, "won": won == "won", "time": float(time),
        "catches": int(catches), "revives": int(revives), "awake": float(awake),
        "detections": int(seen), "continue": int(cont),
        "where": [tuple(float(v) for v in m.groups()) for m in CAUGHT.finditer(run.stdout)],
        "seen": [{"at": tuple(float(v) for v in m.group(1, 2, 3)), "from": float(m.group(4)),
                  "warning": float(m.group(5)) if m.group(5) else None}
                 for m in SEEN.finditer(run.stdout)],
        "struck": [float(m.group(1)) for m in STRUCK.finditer(run.stdout)],
        "escapes": len(ESCAPED.findall(run.stdout)),
        "still": [m.group(1) == "not found" for m in STILL_NOTE.finditer(run.stdout)],
    }


# ---------------------------------------------------------------- the picture

SCALE = 12  # pixels per unit
W, D = 40, 30  # the house's extent in x and z
PAD = 16


def png(path, width, height, pixels):
    """Writes RGB rows (a list of bytearrays) as a PNG."""
    raw = b"".join(b"\0" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    out += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(out)


def walls():
    """The house's walls as (floor, x0, z0, x1, z1) from the script that builds the scene."""
    import house  # noqa: E402 (scripts/house.py)
    found = []
    def objects(o):
        yield o
        for c in o.get("children", []):
            yield from objects(c)

    for o in objects(house.shell()):
        name = o.get("name", "")
        if not name.startswith("Wall"):
            continue
        box = next((c for c in o.get("components", []) if c.get("type") == "BoxCollider"), None)
        if not box:
            continue
        (x, y, z), (sx, sy, sz) = o["position"], box["size"]
        floor = 0 if y < house.STOREY else 1
        if y - sy / 2 > floor * house.STOREY + 1.0:
            continue  # a lintel, above the eye: the doorway stays open in the picture
        found.append((floor, x - sx / 2, z - sz / 2, x + sx / 2, z + sz / 2))
    return found


def heat_map(path, points):
    panel_w, panel_h = W * SCALE, D * SCALE
    width, height = 2 * panel_w + 3 * PAD, panel_h + 2 * PAD
    img = [bytearray(b"\xff" * (3 * width)) for _ in range(height)]

    def put(px, py, rgb, alpha=1.0):
        if 0 <= px < width and 0 <= py < height:
            row, i = img[py], 3 * px
            for k in range(3):
                row[i + k] = int(row[i + k] * (1 - alpha) + rgb[k] * alpha)

    def origin(floor):
        return PAD + floor * (panel_w + PAD), PAD

    def to_px(floor, x, z):
        ox, oy = origin(floor)
        return ox + int(x * SCALE), oy + int((D - z) * SCALE)  # north up

    for floor in (0, 1):
        ox, oy = origin(floor)
        for py in range(oy, oy + panel_h):
            for px in range(ox, ox + panel_w):
                put(px, py, (238, 236, 230))
    for floor, x0, z0, x1, z1 in walls():
        ax, ay = to_px(floor, x0, z1)
        bx, by = to_px(floor, x1, z0)
        for py in range(ay, max(by, ay + 2)):
            for px in range(ax, max(bx, ax + 2)):
                put(px, py, (60, 60, 70))
    # Each catch a soft red disc; where they pile up the red deepens.
    radius = int(1.2 * SCALE)
    for x, y, z in points:
        floor = 0 if y < 3 else 1
        cx, cy = to_px(floor, x, z)
        for dy in range(-radius, radius + 1):
            for dx in range(-radius, radius + 1):
                d2 = (dx * dx + dy * dy) / (radius * radius)
                if d2 <= 1:
                    put(cx + dx, cy + dy, (200, 20, 20), 0.35 * (1 - d2))
    png(path, width, height, img)


# ---------------------------------------------------------------- the report

def row(name, runs):
    n = len(runs)
    wins = [r for r in runs if r["won"]]
    caught = sum(1 for r in runs if r["catches"] > 0)
    times = [r["time"] for r in wins]
    awake = [r["awake"] / r["time"] for r in runs if r["time"] > 0]
    cells = [
        name, f"{len(wins)} of {n}", f"{caught} of {n}",
        str(sum(r["catches"] for r in runs)), str(sum(r["revives"] for r in runs)),
        str(sum(r["detections"] for r in runs)),
        f"{statistics.median(times):.0f} s ({min(times):.0f}–{max(times):.0f})" if times else "—",
        f"{100 * statistics.median(awake):.0f} %" if awake else "—",
    ]
    return "| " + " | ".join(cells) + " |"


def share(part, whole):
    return f"{part} of {whole}" if whole else "none"


def quartiles(values):
    if not values:
        return "—"
    v = sorted(values)
    q = statistics.quantiles(v, n=4) if len(v) > 1 else [v[0]] * 3
    return f"{q[0]:.1f} / {q[1]:.1f} / {q[2]:.1f} s (min {v[0]:.2f}, max {v[-1]:.1f})"


def histogram(values, edges):
    cells = []
    for lo, hi in zip(edges, edges[1:] + [None]):
        n = sum(1 for x in values if x >= lo and (hi is None or x < hi))
        cells.append((f"{lo}–{hi}" if hi is not None else f"{lo}+", n))
    return cells


def figures(by_style, refused, still):
    """The second table: how each chase began and ended, and the targets."""
    lines = []
    careful, careless = by_style["careful"], by_style["careless"]
    for name in STYLES:
        runs = by_style[name]
        struck = [t for r in runs for t in r["struck"]]
        seen = [s for r in runs for s in r["seen"]]
        warned = [s["warning"] for s in seen if s["warning"] is not None]
        clean = sum(1 for r in runs if r["catches"] == 0)
        lines.append(f"- **{name}**: {share(clean, len(runs))} runs without a catch; catches a run, "
                     f"median {statistics.median([r['catches'] for r in runs]):g} "
                     f"(max {max(r['catches'] for r in runs)}); sting to strike (quartiles) "
                     f"{quartiles(struck)}, at least 1.5 s in "
                     f"{share(sum(1 for t in struck if t >= 1.5), len(struck))}; "
                     f"{sum(r['escapes'] for r in runs)} of {len(seen)} chases ended in an "
                     f"escape; the enemy first "
                     f"saw the player from (units) "
                     + ", ".join(f"{k}: {n}" for k, n in histogram([s['from'] for s in seen],
                                                                   [0, 4, 8, 12, 16])) +
                     f"; its steps or breath heard before the sighting in "
                     f"{share(len(warned), len(seen))}, for (quartiles) {quartiles(warned)}.")
    stood = [ok for r in still for ok in r["still"]]
    unfound = sum(stood)
    lines.append(f"- **standing still after a revive** (both styles again with "
                 f"`--still-after-revive {STILL_SECONDS}`: after each revive the player stays where it "
                 f"came back for {STILL_SECONDS} s): not found in {share(unfound, len(stood))} revives.")
    won_refused = sum(1 for r in refused if r["won"])
    c_clean = sum(1 for r in careful if r["catches"] == 0)
    c_median = statistics.median([r["catches"] for r in careful])
    l_caught = sum(1 for r in careless if r["catches"] > 0)
    c_total, l_total = sum(r["catches"] for r in careful), sum(r["catches"] for r in careless)
    struck = [t for r in careful for t in r["struck"]]
    slow = sum(1 for t in struck if t >= 1.5)
    awake = {s: statistics.median([r["awake"] / r["time"] for r in by_style[s] if r["time"] > 0])
             for s in STYLES}
    n = len(careful)

    def verdict(ok):
        return "holds" if ok else "**misses**"

    targets = [
        ("careful: at least 60 in 100 runs without a catch", f"{c_clean} of {n}", c_clean >= 0.6 * n),
        ("careful: a median of 0 catches", f"{c_median:g}", c_median == 0),
        ("careful: at least 60 in 100 won with revives refused", f"{won_refused} of {len(refused)}",
         won_refused >= 0.6 * len(refused)),
        ("careless: caught at least once in at least 60 in 100", f"{l_caught} of {len(careless)}",
         l_caught >= 0.6 * len(careless)),
        ("careful catches at most a quarter of careless", f"{c_total} against {l_total}",
         4 * c_total <= l_total),
        ("the enemy awake at least half the game, both", ", ".join(f"{100 * awake[s]:.0f} %"
                                                                   for s in STYLES),
         min(awake.values()) >= 0.5),
        ("careful: struck at least 1.5 s after the sting in 90 % of catches",
         f"{share(slow, len(struck))}", not struck or slow >= 0.9 * len(struck)),
        (f"a still player at a revive point not found within {STILL_SECONDS} s in 90 % of revives",
         f"{share(unfound, len(stood))}", bool(stood) and unfound >= 0.9 * len(stood)),
    ]
    lines += ["", "| target | result | |", "|---|---|---|"]
    lines += [f"| {t} | {r} | {verdict(ok)} |" for t, r, ok in targets]
    return "\n".join(lines)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--lockhouse", default=str(ROOT / "build" / "release" / "app" / "lockhouse"))
    ap.add_argument("--seeds", type=int, default=100)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--content", default=None, help="another folder of scene files")
    ap.add_argument("--no-video", default=str(ROOT / "tests" / "scripts" / "no_video_anywhere.ads.json"),
                    help="an --ads file whose rewarded videos all fail, for the refused runs")
    ap.add_argument("--out", default=str(ROOT / "docs" / "balance.md"))
    ap.add_argument("--picture", default=str(ROOT / "docs" / "images" / "catches.png"))
    a = ap.parse_args(argv)
    jobs = [(style, seed) for style in STYLES + (REFUSED,) + STILL
            for seed in range(1, a.seeds + 1)]
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        runs = list(pool.map(lambda j: play(a.lockhouse, *j, a.content,
                                            a.no_video if j[0] == REFUSED else None), jobs))
    by_style = {s: [r for r in runs if r["style"] == s] for s in STYLES}
    refused = [r for r in runs if r["style"] == REFUSED]
    still = [r for r in runs if r["style"] in STILL]
    # The catch map is of the games as played; the still runs stop to be found, not to play.
    heat_map(a.picture, [p for r in runs if r["style"] not in STILL for p in r["where"]])
    lines = [
        "| style | wins | runs with a catch | catches | revives | detections | time to win, median (range) | enemy awake, median share of the game |",
        "|---|---|---|---|---|---|---|---|",
    ] + [row(s, by_style[s]) for s in STYLES] + [row(REFUSED, refused)]
    table = "\n".join(lines) + "\n\n" + figures(by_style, refused, still)
    out = Path(a.out)
    text = out.read_text() if out.exists() else ""
    begin, end = "<!-- balance:begin -->", "<!-- balance:end -->"
    block = (f"{begin}\n{table}\n\n![Where the catches happened, both styles: ground floor left, "
             f"upper floor right, north up](images/{Path(a.picture).name})\n{end}")
    if begin in text and end in text:
        text = text[:text.index(begin)] + block + text[text.index(end) + len(end):]
    else:
        text = text + "\n" + block + "\n"
    out.write_text(text)
    print(table)
    for s, rs in list(by_style.items()) + [(REFUSED, refused)]:
        lost = [r["seed"] for r in rs if not r["won"]]
        if lost:
            print(f"{s}: not won with seeds {lost}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
