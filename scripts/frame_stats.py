#!/usr/bin/env python3
"""Sums up what `lockhouse run --frame-stats` wrote (one line a frame drawn, on stderr) for the
frames of the level in play: the median and the 95th percentile of the milliseconds, the share
within 16.7 ms, the frames over 33 ms after the first second of a scene, the draw calls, and the
triangles the shadow and house passes drew.

Usage: frame_stats.py STATS_FILE [SCENE]   (SCENE: GamePlay by default)
"""
import re
import sys


def main(path, scene="GamePlay"):
    rows, prev, since = [], None, 0
    line_re = re.compile(r"frame (\S+) ([\d.]+) ms (\d+) draw calls"
                         r"(?:.* (\d+) shadow triangles (\d+) house triangles)?")
    with open(path) as f:
        for line in f:
            m = line_re.match(line)
            if not m:
                continue
            name, ms, calls = m.group(1), float(m.group(2)), int(m.group(3))
            since = since + 1 if name == prev else 0  # frames since this scene started
            prev = name
            if name == scene:
                rows.append((ms, calls, since, int(m.group(4) or 0), int(m.group(5) or 0)))
    if not rows:
        sys.exit("%s: no frames of %s" % (path, scene))
    times = sorted(r[0] for r in rows)
    calls = sorted(r[1] for r in rows)
    n = len(rows)
    late = sum(1 for ms, _, since, _, _ in rows if since >= 60 and ms > 33)
    print("%d frames: median %.1f ms, 95th percentile %.1f ms, %.1f %% within 16.7 ms, "
          "%d over 33 ms after the first second, draw calls median %d, most %d"
          % (n, times[n // 2], times[int(n * 0.95)], 100.0 * sum(t <= 16.7 for t in times) / n,
             late, calls[n // 2], calls[-1]))
    if any(r[3] or r[4] for r in rows):
        for label, k in (("shadow", 3), ("house", 4)):
            tris = sorted(r[k] for r in rows)
            print("%s pass: triangles median %d, 95th percentile %d, most %d"
                  % (label, tris[n // 2], tris[int(n * 0.95)], tris[-1]))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(*sys.argv[1:3])
