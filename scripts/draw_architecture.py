#!/usr/bin/env python3
"""Draws the layers and the engine's services as an SVG picture, from the build itself.

    scripts/draw_architecture.py [--check] [OUT]

The engine's services and who uses whom come from each engine/<service>/CMakeLists.txt (its
target_link_libraries: the engine_* it links, and the libraries it uses), so the picture is the
link graph. OUT defaults to docs/images/architecture.svg; --check writes nothing and fails when
the file there is not what this would draw (the test suite runs it).
"""

import re
import sys
from html import escape
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
GAME = ["level", "puzzle", "characters", "ui", "ads", "input"]
# The libraries a service's CMakeLists.txt names, as a reader knows them.
LIBRARIES = {
    "SQLITE3": "SQLite",
    "BULLET": "Bullet",
    "RECAST_LIBRARY": "Recast",
    "DETOUR_LIBRARY": "Detour",
    "nlohmann_json": "nlohmann-json",
    "SDL2": "SDL2",
    "EPOXY": "OpenGL (epoxy)",
    "FREETYPE": "FreeType",
    "PNG": "libpng",
    "OPENAL": "OpenAL Soft",
}
# What each service is, in a few words (the first comment line of its CMakeLists.txt says more).
ROLE = {
    "core": "scene tree, runtime, frame, routines, registry",
    "scene_file": "scenes as JSON files",
    "store": "saved preferences",
    "physics": "colliders, bodies, rays, triggers",
    "navigation": "mesh, agents, door gates",
    "animation": "controllers, poses, events",
    "audio": "sources, voices, pause",
    "input": "touches, cursor, camera, walking",
    "ui": "buttons, labels, images",
    "ads": "three simulated ad networks",
    "desktop": "the window: renderer, touch controls, sound out",
}


def services():
    """{service: (engine deps, libraries)} read from engine/*/CMakeLists.txt."""
    found = {}
    for cmake in sorted((ROOT / "engine").glob("*/CMakeLists.txt")):
        name = cmake.parent.name
        text = cmake.read_text()
        links = " ".join(re.findall(r"target_link_libraries\(([^)]*)\)", text, re.S))
        deps = sorted(set(re.findall(r"\bengine_([a-z_]+)", links)) - {name})
        libs = [label for key, label in LIBRARIES.items() if re.search(r"\b%s\b" % key, links)]
        found[name] = (deps, libs)
    for name, (deps, _) in found.items():
        for d in deps:
            if d not in found:
                sys.exit(f"engine/{name}/CMakeLists.txt links engine_{d}, which is not a service")
    return found


def levels(graph):
    """A service's row: one above the highest service it uses (core, using none, is 0)."""
    memo = {}

    def level(name, path=()):
        if name in path:
            sys.exit("the engine's services use each other in a circle: " + " -> ".join(path))
        if name not in memo:
            deps = graph[name][0]
            memo[name] = 1 + max((level(d, path + (name,)) for d in deps), default=-1)
        return memo[name]

    for name in graph:
        level(name)
    return memo


BOX_W, BOX_H, GAP, ROW_GAP, MARGIN = 176, 58, 12, 34, 20


def wrap(text, width=30):
    """Lines of at most `width` characters, broken after a comma or a dot between names."""
    lines, line = [], ""
    for word in re.split(r"(?<=, )|(?<= · )", text):
        if line and len(line) + len(word) > width:
            lines.append(line.rstrip(" ·,"))
            line = ""
        line += word
    return lines + ([line] if line else [])


def box(x, y, w, h, title, lines, fill):
    out = [f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="6" fill="{fill}" stroke="#445"/>']
    out.append(f'<text x="{x + w / 2}" y="{y + 20}" class="t">{escape(title)}</text>')
    for i, line in enumerate(lines):
        out.append(f'<text x="{x + w / 2}" y="{y + 36 + 13 * i}" class="s">{escape(line)}</text>')
    return out


def draw():
    graph = services()
    level = levels(graph)
    rows = {}
    for name in graph:
        rows.setdefault(level[name], []).append(name)
    widest = max(len(r) for r in rows.values())
    width = 2 * MARGIN + widest * BOX_W + (widest - 1) * GAP
    parts = []
    y = MARGIN

    def band(title, lines, fill):
        nonlocal y
        parts.extend(box(MARGIN, y, width - 2 * MARGIN, BOX_H, title, lines, fill))
        y += BOX_H + ROW_GAP

    def arrow_down(label):
        parts.append(f'<line x1="{width / 2}" y1="{y - ROW_GAP}" x2="{width / 2}" y2="{y - 4}" '
                     'class="a" marker-end="url(#m)"/>')
        parts.append(f'<text x="{width / 2 + 8}" y="{y - ROW_GAP / 2 + 4}" class="l">'
                     f'{escape(label)}</text>')

    band("app/  ·  the lockhouse executable",
         ["runs the game headless or in a window: scripts, the autoplayer, the monkey"], "#e8e1f5")
    arrow_down("registers the game's scenes and types with")
    band("the game  ·  " + "/  ".join(GAME) + "/",
         ["scene components, one class per role"], "#dcefdc")
    arrow_down("includes only")
    band("platform/", ["the engine's services as the game sees them: one table, Component::Engine()"],
         "#fdf0d0")
    arrow_down("implemented by")
    band("engine/engine.cpp  ·  lockhouse_engine",
         ["installs every service into a runtime, in the frame's order"], "#dde8f5")
    arrow_down("installs the services below (all but engine/desktop/: the window app/ opens)")
    for lv in sorted(rows, reverse=True):
        names = sorted(rows[lv])
        row_w = len(names) * BOX_W + (len(names) - 1) * GAP
        x = (width - row_w) / 2
        texts = {}
        for name in names:
            deps, libs = graph[name]
            uses = [d for d in deps if d != "core"]
            texts[name] = (wrap(ROLE.get(name, "")) + (wrap("uses " + ", ".join(uses)) if uses else [])
                           + (wrap(" · ".join(libs)) if libs else []))
        h = 30 + 13 * max(len(t) for t in texts.values())
        for name in names:
            fill = "#f5e9e4" if name == "desktop" else "#eef3fb"
            parts.extend(box(x, y, BOX_W, h, f"engine/{name}/", texts[name], fill))
            x += BOX_W + GAP
        y += h + ROW_GAP
    height = y - ROW_GAP + MARGIN + 18
    note = (f'<text x="{MARGIN}" y="{height - 10}" class="n">A service uses only those in the '
            "rows below it; every one builds on engine/core/. Drawn by "
            "scripts/draw_architecture.py from engine/*/CMakeLists.txt.</text>")
    head = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width:.0f}" height="{height:.0f}" '
        f'viewBox="0 0 {width:.0f} {height:.0f}" font-family="DejaVu Sans, sans-serif">',
        "<style>.t{font-size:13px;font-weight:bold;text-anchor:middle;fill:#223}"
        ".s{font-size:10px;text-anchor:middle;fill:#334}.l{font-size:10px;fill:#556}"
        ".n{font-size:10px;fill:#556}.a{stroke:#556;stroke-width:1.5}</style>",
        '<defs><marker id="m" markerWidth="8" markerHeight="8" refX="7" refY="4" orient="auto">'
        '<path d="M0,0 L8,4 L0,8 z" fill="#556"/></marker></defs>',
        f'<rect width="{width:.0f}" height="{height:.0f}" fill="white"/>',
    ]
    return "\n".join(head + parts + [note, "</svg>"]) + "\n"


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    out = Path(args[0]) if args else ROOT / "docs" / "images" / "architecture.svg"
    svg = draw()
    if check:
        if not out.exists() or out.read_text() != svg:
            print(f"{out} is not the picture of today's engine: run scripts/draw_architecture.py")
            return 1
        print(f"{out} is up to date")
        return 0
    out.write_text(svg)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
