"""The models of the things in the house, made of the renderer's primitives: keys, padlocks, the
chain, the planks, the keypad, the electric box, the book, the tools and the note.

Each function returns the MeshRenderers of one model in its object's frame. The same parts make
the thing lying in the house and the thing in the player's hand, so that they look alike. Things
to pick up rest on the bottom of their 0.35 high collider (y = -0.175) and lie along z.
"""
import math

from make_content import mesh

# The named colours of the keys and padlocks: the game says "a red key", so it is red.
COLOURS = {
    "Red": (0.78, 0.08, 0.06),
    "Green": (0.1, 0.62, 0.16),
    "Blue": (0.12, 0.25, 0.85),
    "Golden": (0.95, 0.72, 0.12),
    "Silver": (0.78, 0.8, 0.84),
    "Old": (0.36, 0.3, 0.24),
}
IRON = (0.32, 0.32, 0.35)
STEEL = (0.62, 0.63, 0.66)
HANDLE_WOOD = (0.45, 0.28, 0.13)
DARK = (0.04, 0.04, 0.05)
REST = -0.175  # the bottom of an item's collider


def turn(x_to, y_to, z_to):
    """The rotation (a quaternion x, y, z, w) that takes the local axes to the given directions,
    each one of the six axis directions."""
    m = [[x_to[r], y_to[r], z_to[r]] for r in range(3)]
    det = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
           - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
           + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
    assert det > 0, "a turn must not mirror"
    w = math.sqrt(max(0.0, 1 + m[0][0] + m[1][1] + m[2][2])) / 2
    if w > 1e-6:
        return ((m[2][1] - m[1][2]) / (4 * w), (m[0][2] - m[2][0]) / (4 * w),
                (m[1][0] - m[0][1]) / (4 * w), w)
    # A half turn: about the axis that stays put.
    axis = [math.sqrt(max(0.0, (m[i][i] + 1) / 2)) for i in range(3)]
    i = max(range(3), key=lambda k: axis[k])
    for j in range(3):
        if j != i and m[i][j] < 0:
            axis[j] = -axis[j]
    return (axis[0], axis[1], axis[2], 0.0)


def quat(q):
    """A rotation as the scene files write a quaternion."""
    return {k: round(v, 5) for k, v in zip("xyzw", q)}


def metal(kind, size, colour, center, rotation=None, rough=0.3):
    return mesh(kind, size, colour, "metal", center=center, roughness=rough, rotation=rotation)


def key(colour, old=False):
    """A key lying flat: a ring for a bow, a shank along z and a bit with two teeth."""
    y = REST + 0.03
    bow = 0.26 if old else 0.22
    parts = [
        metal("torus", (bow, 0.05, bow), colour, (0, y, -0.2)),
        metal("box", (0.06, 0.05, 0.36), colour, (0, y, 0.06)),
        metal("box", (0.12, 0.05, 0.05), colour, (0, y, -0.08)),  # the collar
        metal("box", (0.12, 0.05, 0.07), colour, (0.08, y, 0.2)),  # the bit
        metal("box", (0.06, 0.05, 0.04), colour, (0.16, y, 0.155)),
    ]
    if old:  # a longer, plainer tooth
        parts.append(metal("box", (0.06, 0.05, 0.04), colour, (0.16, y, 0.225)))
    return parts


def padlock(colour):
    """A padlock facing +z: a body in its colour with a dark keyhole, and a shackle of the same
    colour, a little brighter, in an arch over it."""
    shackle = tuple(min(1.0, c * 1.2 + 0.05) for c in colour)
    return [
        metal("box", (0.42, 0.34, 0.18), colour, (0, -0.13, 0), rough=0.35),
        metal("box", (0.44, 0.04, 0.2), shackle, (0, 0.035, 0)),  # the rim
        mesh("cylinder", (0.07, 0.02, 0.07), DARK, center=(0, -0.1, 0.095),
             rotation=(90, 0, 0)),
        mesh("box", (0.03, 0.08, 0.02), DARK, center=(0, -0.16, 0.095)),
        metal("cylinder", (0.06, 0.1, 0.06), shackle, (-0.12, 0.1, 0)),
        metal("cylinder", (0.06, 0.1, 0.06), shackle, (0.12, 0.1, 0)),
        metal("arch", (0.3, 0.16, 0.06), shackle, (0, 0.23, 0)),
    ]


def chain(length=1.5, link=0.24):
    """A chain across the doors along x: links turned flat and upright in turn."""
    parts = []
    n = int(length / (link * 0.78))
    for i in range(n):
        x = -length / 2 + link / 2 + i * link * 0.78
        turn = (0, 0, 0) if i % 2 == 0 else (90, 0, 0)
        parts.append(metal("torus", (link, 0.05, link * 0.62), STEEL, (x, 0, 0), turn, rough=0.45))
    parts.append(metal("box", (0.18, 0.2, 0.1), IRON, (0.05, -0.12, 0.05), rough=0.5))  # a lock
    parts.append(metal("arch", (0.12, 0.1, 0.03), STEEL, (0.05, 0.0, 0.05)))
    return parts


def plank(length=2.8, tilt=0.0):
    """A rough board along x, nailed at both ends."""
    wood = (0.5, 0.34, 0.18)
    parts = [mesh("box", (length, 0.3, 0.12), wood, "wood", roughness=0.85,
                  rotation=(0, 0, tilt))]
    for x in (-length / 2 + 0.18, length / 2 - 0.18):
        parts.append(metal("cylinder", (0.07, 0.02, 0.07), IRON, (x, 0, 0.07), (90, 0, 0)))
    return parts


def nail_holes(length, rows, step=0.8):
    """The nails left in the door frame at the ends of each plank."""
    return [metal("cylinder", (0.05, 0.02, 0.05), IRON, (x, -1.2 + i * step, 0.02), (90, 0, 0))
            for i in range(rows) for x in (-length / 2 + 0.06, length / 2 - 0.06)]


def keypad():
    """A keypad on a wall, facing -z: a dark case, a small green screen and twelve keys."""
    parts = [
        metal("box", (0.7, 0.92, 0.12), (0.16, 0.16, 0.18), (0, 0, 0), rough=0.5),
        mesh("box", (0.5, 0.16, 0.02), (0.2, 0.9, 0.35), center=(0, 0.3, -0.065), emissive=True),
    ]
    for row in range(4):
        for col in range(3):
            parts.append(metal("box", (0.13, 0.11, 0.04), (0.72, 0.72, 0.7),
                               (-0.17 + col * 0.17, 0.12 - row * 0.15, -0.07), rough=0.6))
    return parts


def electric_box():
    """A grey box on a wall, facing +x, with a yellow warning plate and a lever."""
    return [
        metal("box", (0.3, 1.3, 0.9), (0.42, 0.44, 0.42), (0, 0, 0), rough=0.55),
        metal("box", (0.05, 1.2, 0.8), (0.5, 0.52, 0.5), (0.17, 0, 0), rough=0.5),
        mesh("box", (0.02, 0.3, 0.34), (0.95, 0.78, 0.1), center=(0.2, 0.3, 0)),
        mesh("box", (0.02, 0.1, 0.03), DARK, center=(0.215, 0.36, 0.01), rotation=(30, 0, 0)),
        mesh("box", (0.02, 0.1, 0.03), DARK, center=(0.215, 0.27, -0.01), rotation=(30, 0, 0)),
        metal("box", (0.12, 0.3, 0.06), (0.1, 0.1, 0.1), (0.25, -0.25, 0.25)),
        mesh("box", (0.06, 0.08, 0.1), (0.8, 0.1, 0.06), center=(0.33, -0.12, 0.25)),
    ]


def wire(length=1.6):
    """A thick cable hanging down, red over black."""
    return [
        mesh("cylinder", (0.09, length, 0.09), (0.7, 0.08, 0.05), roughness=0.6),
        mesh("cylinder", (0.12, 0.12, 0.12), DARK, center=(0, length / 2 - 0.06, 0)),
    ]


def sparks():
    """Sparks where the wire meets the box: a few glowing points."""
    return [mesh("sphere", (s, s, s), (0.75, 0.85, 1.0), center=c, emissive=True)
            for s, c in ((0.06, (0.25, -0.62, 0.05)), (0.04, (0.3, -0.55, -0.08)),
                         (0.035, (0.22, -0.7, 0.12)))]


BOOK_COVER = (0.12, 0.2, 0.55)  # a deep blue, that shows against the bedroom's reds


def book(y=REST + 0.06):
    """A closed book lying flat: a blue cover, cream pages showing on three sides, a darker
    spine on its left (-x) and a gold band across it."""
    return [
        mesh("box", (0.44, 0.12, 0.58), BOOK_COVER, "fabric", center=(0, y, 0), roughness=0.7),
        mesh("box", (0.42, 0.09, 0.55), (0.9, 0.86, 0.72), "plaster", center=(0.015, y, 0),
             roughness=0.9),
        mesh("cylinder", (0.06, 0.58, 0.12), (0.32, 0.04, 0.03), "fabric",
             center=(-0.21, y, 0), rotation=(90, 0, 0)),
        mesh("box", (0.45, 0.125, 0.04), (0.85, 0.65, 0.2), "metal", center=(0, y, 0.18),
             roughness=0.3),
    ]


# A book standing in a shelf, its spine out (-z), as it stands in the book place's gap.
STANDING = turn((0, 0, 1), (1, 0, 0), (0, 1, 0))
GAP_BOOK = (0.12 - REST - 0.06, -0.42 + 0.29, 0)


def shelf_books(width, height, gap_at, gap, base=-0.42, seed=0):
    """A row of books standing on a shelf board (its top at `base`) from -width/2 to width/2,
    leaving `gap` free at `gap_at` for the missing one."""
    colours = [(0.2, 0.25, 0.4), (0.35, 0.2, 0.12), (0.15, 0.3, 0.2), (0.45, 0.4, 0.3),
               (0.3, 0.12, 0.15), (0.25, 0.22, 0.2)]
    parts, x, i = [], -width / 2, seed
    while x < width / 2 - 0.06:
        w = 0.08 + (i * 37 % 5) * 0.012
        if gap_at - gap / 2 - 0.01 < x + w and x < gap_at + gap / 2 + 0.01:
            x = gap_at + gap / 2 + 0.01
            continue
        if x + w > width / 2:
            break
        h = height * (0.78 + (i * 53 % 7) * 0.03)
        parts.append(mesh("box", (w, h, 0.38), colours[i % len(colours)], "fabric",
                          center=(x + w / 2, base + h / 2, 0.0), roughness=0.8))
        x += w + 0.005
        i += 1
    return parts


def book_place():
    """A small wooden shelf on the library's wall with a row of books and a gap in it."""
    wood = (0.38, 0.22, 0.11)
    parts = [
        mesh("box", (1.2, 0.08, 0.5), wood, "wood", center=(0, -0.46, 0)),
        mesh("box", (1.2, 0.08, 0.5), wood, "wood", center=(0, 0.46, 0)),
        mesh("box", (0.08, 1.0, 0.5), wood, "wood", center=(-0.56, 0, 0)),
        mesh("box", (0.08, 1.0, 0.5), wood, "wood", center=(0.56, 0, 0)),
        mesh("box", (1.2, 1.0, 0.04), (0.2, 0.12, 0.06), "wood", center=(0, 0, 0.23)),
    ]
    return parts + shelf_books(1.04, 0.8, 0.12, 0.2)


def bookcase(width, height, depth, shelves=5):
    """A tall bookcase against a wall, open toward -z, full of books."""
    wood = (0.3, 0.17, 0.08)
    t = 0.1
    parts = [
        mesh("box", (t, height, depth), wood, "wood", center=(-width / 2 + t / 2, 0, 0)),
        mesh("box", (t, height, depth), wood, "wood", center=(width / 2 - t / 2, 0, 0)),
        mesh("box", (width, height, 0.06), (0.18, 0.1, 0.05), "wood",
             center=(0, 0, depth / 2 - 0.03)),
    ]
    step = height / shelves
    for k in range(shelves + 1):
        y = -height / 2 + k * step
        parts.append(mesh("box", (width, t, depth), wood, "wood", center=(0, y, 0)))
        if k < shelves:
            parts += shelf_books(width - 2 * t - 0.1, step * 0.8, 99, 0, base=y + t / 2, seed=k * 3)
    return parts


def gap_mark():
    """The gap where the book belongs: the shelf's back shows brass there, a bright slot in the
    row of books under the flashlight."""
    return [metal("box", (0.18, 0.7, 0.02), (0.85, 0.66, 0.22), (0.12, -0.07, 0.2), rough=0.3)]


def hammer():
    """A claw hammer lying flat: a wooden handle along z, an iron head across its end with a
    face on one side and a split claw on the other."""
    y = REST + 0.05
    return [
        mesh("box", (0.07, 0.07, 0.56), HANDLE_WOOD, "wood", center=(0, y, -0.04)),
        mesh("box", (0.08, 0.08, 0.16), (0.1, 0.1, 0.1), center=(0, y, -0.26)),  # the grip
        metal("box", (0.14, 0.1, 0.1), IRON, (0.02, y, 0.27)),
        metal("cylinder", (0.1, 0.1, 0.1), IRON, (0.12, y, 0.27), (0, 0, 90)),  # the face
        # The claw: thick at the head, tapering away from it, seen from above as a wedge.
        metal("wedge", (0.08, 0.1, 0.16), IRON, (-0.13, y, 0.27), turn((0, 1, 0), (0, 0, -1),
                                                                       (-1, 0, 0))),
    ]


FIRE_RED = (0.8, 0.07, 0.04)


def axe():
    """A fire axe lying flat: a long wooden handle and a head painted red, with a bright edge."""
    y = REST + 0.04
    return [
        mesh("box", (0.07, 0.06, 0.72), HANDLE_WOOD, "wood", center=(0, y, -0.02)),
        metal("box", (0.14, 0.08, 0.14), FIRE_RED, (0.0, y, 0.3), rough=0.45),
        metal("box", (0.06, 0.06, 0.1), FIRE_RED, (-0.09, y, 0.3), rough=0.45),  # the poll
        metal("box", (0.22, 0.04, 0.18), FIRE_RED, (0.17, y, 0.3), rough=0.45),
        metal("box", (0.05, 0.045, 0.32), (0.88, 0.89, 0.92), (0.3, y, 0.3), rough=0.15),
    ]


def bolt_cutter():
    """Bolt cutters lying flat: two long red-gripped arms spread in a V from a pivot, and short
    steel jaws at the front."""
    y = REST + 0.04
    grip = (0.72, 0.08, 0.05)
    parts = []
    for side in (-1, 1):
        parts += [
            metal("box", (0.045, 0.045, 0.42), STEEL, (side * 0.05, y, -0.02), (0, side * 6, 0)),
            mesh("box", (0.065, 0.065, 0.22), grip, center=(side * 0.09, y, -0.32),
                 rotation=(0, side * 6, 0), roughness=0.7),
            # A jaw: flat on the inside where the two meet, tapering to the front.
            metal("wedge", (0.05, 0.05, 0.14), IRON, (side * 0.026, y, 0.29),
                  turn((0, -side, 0), (side, 0, 0), (0, 0, 1))),
        ]
    parts.append(metal("cylinder", (0.08, 0.06, 0.08), IRON, (0, y, 0.2)))
    return parts


def note():
    """A sheet of paper with four lines of writing."""
    y = REST + 0.01
    parts = [mesh("box", (0.3, 0.01, 0.38), (0.88, 0.85, 0.74), "plaster", center=(0, y, 0))]
    for i in range(4):
        parts.append(mesh("box", (0.2, 0.012, 0.02), (0.1, 0.1, 0.15),
                          center=(0, y + 0.002, 0.1 - i * 0.07)))
    return parts


def scaled(parts, k):
    """A model made `k` times larger, still resting on the bottom of its collider."""
    for p in parts:
        p["size"] = [round(v * k, 3) for v in p["size"]]
        x, y, z = p.get("center", (0, 0, 0))
        p["center"] = [round(x * k, 3), round(REST + (y - REST) * k, 3), round(z * k, 3)]
    return parts


# The tools are the size they are for the hands that swing them: a little longer than a key's
# place on the table.
ITEM_MODELS = {
    "SecretBook": book,
    "KeyCode": note,
    "Hammer": lambda: scaled(hammer(), 1.35),
    "Ax": lambda: scaled(axe(), 1.5),
    "BoltCutter": lambda: scaled(bolt_cutter(), 1.6),
}


def item_model(name):
    """The model of an item by its name: the keys by their colour, the rest by what they are."""
    if name.endswith("Key"):
        colour = name[:-3]
        return key(COLOURS[colour], old=colour == "Old")
    return ITEM_MODELS[name]()


# ---------------------------------------------------------------- doors

DOOR_WOOD = (0.3, 0.17, 0.08)
DOOR_EDGE = (0.7, 0.52, 0.32)  # the light frame round a leaf's face, which reads in the dark
CASING = (0.66, 0.58, 0.46)    # the painted frame round a doorway
BRASS = (0.85, 0.68, 0.3)


def door_leaf(width, height, thick=0.2, body=DOOR_WOOD):
    """A door leaf from its hinge along +x, standing on y = 0: a dark wooden body, a light frame
    on both faces and along its free edge, and a brass handle with its rose on both faces near
    the free edge."""
    t = thick / 2
    band = 0.16
    parts = [mesh("box", (width, height, thick), body, "wood", center=(width / 2, height / 2, 0),
                  roughness=0.7)]
    for side in (-1, 1):
        z = side * (t + 0.012)
        for x in (band / 2, width - band / 2):  # the stiles
            parts.append(mesh("box", (band, height, 0.024), DOOR_EDGE, "wood", center=(x, height / 2, z),
                              roughness=0.6))
        for y in (band / 2, height * 0.45, height - band / 2):  # the rails
            parts.append(mesh("box", (width - 2 * band, band, 0.024), DOOR_EDGE, "wood",
                              center=(width / 2, y, z), roughness=0.6))
        hx, hy = width - 0.3, height * 0.42
        parts += [
            metal("cylinder", (0.16, 0.04, 0.16), BRASS, (hx, hy, side * (t + 0.03)), (90, 0, 0),
                  rough=0.25),
            metal("box", (0.36, 0.07, 0.07), BRASS, (hx - 0.12, hy, side * (t + 0.09)), rough=0.2),
            mesh("box", (0.05, 0.1, 0.01), DARK, center=(hx, hy - 0.2, side * (t + 0.006))),
        ]
    parts.append(mesh("box", (0.03, height, thick + 0.02), DOOR_EDGE, "wood",
                      center=(width - 0.01, height / 2, 0), roughness=0.6))
    return parts


def door_casing(width, height, wall, left=True, right=True, trim=0.26, proud=0.05):
    """The painted frame round a doorway from x = 0 to `width`, on both faces of a wall `wall`
    thick: the jambs up its sides (the one beside a second leaf left out) and the head over it."""
    parts = []
    for side in (-1, 1):
        z = side * (wall / 2 + proud / 2)
        if left:
            parts.append(mesh("box", (trim, height + trim, proud), CASING, "wood",
                              center=(-trim / 2, (height + trim) / 2, z), roughness=0.5))
        if right:
            parts.append(mesh("box", (trim, height + trim, proud), CASING, "wood",
                              center=(width + trim / 2, (height + trim) / 2, z), roughness=0.5))
        x0 = -trim if left else 0
        x1 = width + trim if right else width
        parts.append(mesh("box", (x1 - x0, trim, proud), CASING, "wood",
                          center=((x0 + x1) / 2, height + trim / 2, z), roughness=0.5))
    return parts


def shelf_door(width, height, thick=0.2, shelves=5):
    """The secret door: a leaf from its hinge along +x that shows a bookcase on its +z face, its
    boards and books standing out of the wall like the library's other shelves."""
    wood = (0.3, 0.17, 0.08)
    depth, t = 0.34, 0.08
    z = thick / 2 + depth / 2
    parts = [mesh("box", (width, height, thick), (0.18, 0.1, 0.05), "wood",
                  center=(width / 2, height / 2, 0))]
    for x in (t / 2, width - t / 2):
        parts.append(mesh("box", (t, height, depth), wood, "wood", center=(x, height / 2, z)))
    step = (height - t) / shelves
    for k in range(shelves + 1):
        y = t / 2 + k * step
        parts.append(mesh("box", (width, t, depth), wood, "wood", center=(width / 2, y, z)))
        if k < shelves:
            for b in shelf_books(width - 2 * t - 0.1, step * 0.8, 99, 0, base=y + t / 2,
                                 seed=k * 5 + 1):
                cx, cy, _ = b["center"]
                b["center"] = [round(cx + width / 2, 3), cy, round(z, 3)]
                b["size"][2] = round(depth - 0.06, 3)
                parts.append(b)
    return parts


def lamp(tint):
    """A bulb under a shade hanging from the ceiling on its cord, the bulb glowing in its room's
    tint and the shade's rim lit from below."""
    glow = tuple(min(1.0, 0.35 + 0.65 * c) for c in tint)
    shade = tuple(0.25 + 0.35 * c for c in tint)
    return [
        mesh("sphere", (0.35, 0.35, 0.35), glow, emissive=True),
        mesh("cylinder", (0.04, 0.6, 0.04), DARK, center=(0, 0.5, 0)),
        mesh("cylinder", (0.9, 0.35, 0.9), shade, "fabric", center=(0, 0.25, 0), roughness=0.9),
        mesh("torus", (0.92, 0.05, 0.92), glow, center=(0, 0.08, 0), emissive=True),
    ]


def standing_lamp(tint, metal_colour, foot, bulb_y, shade):
    """A lamp standing on its round foot (`foot` across), a thin stand up to its bulb at `bulb_y`
    and a shade `shade` across over it, glowing in the tint of its room at its rim."""
    glow = tuple(min(1.0, 0.35 + 0.65 * c) for c in tint)
    return [
        metal("cylinder", (foot, 0.06, foot), metal_colour, (0, 0.03, 0)),
        metal("cylinder", (0.06, bulb_y, 0.06), metal_colour, (0, bulb_y / 2, 0)),
        mesh("sphere", (0.2, 0.2, 0.2), glow, center=(0, bulb_y, 0), emissive=True),
        mesh("cylinder", (shade, shade * 0.6, shade), tuple(0.3 + 0.4 * c for c in tint),
             "fabric", center=(0, bulb_y + shade * 0.2, 0), roughness=0.9),
        mesh("torus", (shade + 0.02, 0.04, shade + 0.02), glow, center=(0, bulb_y - 0.05, 0),
             emissive=True),
    ]


def table_lamp(tint):
    """A small lamp on a table, its origin the table top under it; the bulb at y = 0.78."""
    return standing_lamp(tint, BRASS, 0.36, 0.78, 0.6)


def washing_machine():
    """A white washing machine facing +x, centred on its footprint with its base at y = 0: a
    round door of blue glass in a steel ring, and a row of knobs over it."""
    white = (0.82, 0.83, 0.8)
    return [
        mesh("box", (1.4, 1.7, 1.4), white, "metal", center=(0, 0.85, 0), roughness=0.4),
        metal("cylinder", (0.95, 0.06, 0.95), STEEL, (0.71, 0.8, 0), (0, 0, 90)),
        mesh("cylinder", (0.72, 0.05, 0.72), (0.15, 0.3, 0.85), "metal", center=(0.74, 0.8, 0),
             rotation=(0, 0, 90), roughness=0.1),
        mesh("box", (0.02, 0.16, 1.2), (0.3, 0.3, 0.32), center=(0.71, 1.5, 0)),
    ] + [metal("cylinder", (0.1, 0.04, 0.1), DARK, (0.73, 1.5, z), (0, 0, 90))
         for z in (-0.4, -0.2, 0.3)]


def bed(width, height, depth):
    """A high bed's top, its head to +z: the wooden frame, a wine-red blanket over most of it,
    hanging down its sides and foot, and a pale pillow at the head."""
    return [
        mesh("box", (width, height, depth), (0.36, 0.2, 0.1), "wood", roughness=0.7),
        mesh("box", (width + 0.1, 0.6, depth * 0.72 + 0.05), (0.55, 0.06, 0.08), "fabric",
             center=(0, height / 2 - 0.22, -depth * 0.14 - 0.025), roughness=0.9),
        mesh("box", (width * 0.7, 0.2, depth * 0.2), (0.85, 0.82, 0.76), "fabric",
             center=(0, height / 2 + 0.1, depth * 0.36), roughness=0.9),
    ]


def cabinet_front(width, height, thick):
    """A fixed panel of a cabinet's front, centred: the dark wood of the doors, with the same
    light frame round its face, so that the door beside it shows as a door by its handle."""
    band = 0.12
    parts = [mesh("box", (width, height, thick), DOOR_WOOD, "wood", roughness=0.7)]
    z = thick / 2 + 0.012
    for x in (-width / 2 + band / 2, width / 2 - band / 2):
        parts.append(mesh("box", (band, height, 0.024), DOOR_EDGE, "wood", center=(x, 0, z),
                          roughness=0.6))
    for y in (-height / 2 + band / 2, height / 2 - band / 2):
        parts.append(mesh("box", (width - 2 * band, band, 0.024), DOOR_EDGE, "wood",
                          center=(0, y, z), roughness=0.6))
    return parts


# ---------------------------------------------------------------- furniture that names a room
# Each function gives the meshes of one piece in its object's frame. Those dressing a solid box
# (a table, a desk, a bench) are centred on the box, `size` its extents, with the top at
# y = size[1] / 2; the rest stand on y = 0 at their origin.

TABLE_WOOD = (0.4, 0.24, 0.12)


def desk(size, top=TABLE_WOOD):
    """A writing desk over the box: a thick top, a pedestal of three drawers at each end with
    brass pulls, and a dark gap under the middle."""
    w, h, d = size
    parts = [mesh("box", (w, 0.14, d), top, "wood", center=(0, h / 2 - 0.07, 0), roughness=0.6),
             mesh("box", (w - 1.6, h - 0.14, d - 0.1), (0.06, 0.04, 0.03),
                  center=(0, -0.07, 0))]
    for side in (-1, 1):
        x = side * (w / 2 - 0.4)
        parts.append(mesh("box", (0.8, h - 0.14, d), DOOR_WOOD, "wood", center=(x, -0.07, 0)))
        for k in range(3):
            y = -h / 2 + 0.2 + k * (h - 0.2) / 3
            for z in (-d / 2 - 0.02, d / 2 + 0.02):
                parts.append(metal("box", (0.2, 0.05, 0.04), BRASS, (x, y, z), rough=0.25))
    return parts


def desk_lamp():
    """A banker's lamp: a brass stand and a green glass shade glowing along its lower rim."""
    return [
        metal("box", (0.3, 0.05, 0.2), BRASS, (0, 0.025, 0)),
        metal("cylinder", (0.05, 0.5, 0.05), BRASS, (0, 0.3, 0)),
        mesh("cylinder", (0.24, 0.5, 0.24), (0.08, 0.42, 0.18), "metal", center=(0, 0.58, 0),
             rotation=(0, 0, 90), roughness=0.2),
        mesh("box", (0.4, 0.02, 0.1), (1.0, 0.9, 0.6), center=(0, 0.455, 0), emissive=True),
    ]


def sofa(size, cloth=(0.32, 0.15, 0.3)):
    """A sofa over the box, its back along -z and its arms at the ends: the box is its seat (what
    lies on the seat lies on the box), the back and arms rise above it."""
    w, h, d = size
    back = 1.3
    return [
        mesh("box", (w, h, d), (0.2, 0.1, 0.06), "wood", roughness=0.8),
        mesh("box", (w - 0.5, 0.1, d - 0.4), cloth, "fabric", center=(0, h / 2 + 0.0, 0.15),
             roughness=0.9),
        mesh("box", (w, back, 0.4), cloth, "fabric", center=(0, h / 2 + back / 2, -d / 2 + 0.2),
             roughness=0.9),
        mesh("box", (0.25, 0.55, d), cloth, "fabric", center=(-w / 2 + 0.125, h / 2 + 0.27, 0),
             roughness=0.9),
        mesh("box", (0.25, 0.55, d), cloth, "fabric", center=(w / 2 - 0.125, h / 2 + 0.27, 0),
             roughness=0.9),
    ]


def floor_lamp(tint):
    """A tall lamp standing on the floor; the bulb at y = 2.8."""
    return standing_lamp(tint, IRON, 0.5, 2.8, 0.7)


def hob_and_hood(width, top, hood_y):
    """A stove's hob on a counter top (four black rings, the knobs along its front, -z) and a
    steel hood on the wall over it; `top` is the counter's top, `hood_y` the hood's bottom."""
    parts = [metal("box", (width * 0.8, 0.03, 1.0), (0.08, 0.08, 0.09), (0, top + 0.015, 0.1),
                   rough=0.2)]
    for x in (-width * 0.2, width * 0.2):
        for z in (-0.15, 0.35):
            parts.append(metal("torus", (0.4, 0.04, 0.4), (0.3, 0.3, 0.32), (x, top + 0.04, z)))
    parts += [metal("cylinder", (0.1, 0.06, 0.1), STEEL, (x, top - 0.12, -0.83), (90, 0, 0))
              for x in (-0.6, -0.2, 0.2, 0.6)]
    parts += [
        metal("box", (width * 0.9, 0.5, 1.0), STEEL, (0, hood_y + 0.25, 0.2), rough=0.3),
        metal("box", (0.6, 1.0, 0.5), STEEL, (0, hood_y + 1.0, 0.45), rough=0.3),
    ]
    return parts


def wall_cabinets(width, height, depth=0.7):
    """A row of cabinets hung on a wall (their back along +z), doors with light frames and brass
    knobs; their bottom at y = 0."""
    n = max(1, int(width / 1.2 + 0.5))
    dw = width / n
    parts = [mesh("box", (width, height, depth), (0.62, 0.6, 0.52), "wood", center=(0, height / 2, 0),
                  roughness=0.6)]
    for i in range(n):
        x = -width / 2 + dw * (i + 0.5)
        parts.append(mesh("box", (dw - 0.1, height - 0.1, 0.03), (0.78, 0.76, 0.68), "wood",
                          center=(x, height / 2, -depth / 2 - 0.015), roughness=0.5))
        parts.append(metal("sphere", (0.08, 0.08, 0.08), BRASS,
                           (x + (dw / 2 - 0.15) * (1 if i % 2 else -1), 0.2, -depth / 2 - 0.05)))
    return parts


def crates(spots):
    """Wooden crates, each (x, z, size) standing on y = 0 or on the one before it when `stack`:
    given as (x, y, z, size)."""
    parts = []
    for x, y, z, s in spots:
        parts.append(mesh("box", (s, s, s), (0.55, 0.42, 0.25), "wood", center=(x, y + s / 2, z),
                          roughness=0.9))
        for dy in (0.12, s - 0.12):  # the slats round it
            parts.append(mesh("box", (s + 0.02, 0.1, s + 0.02), (0.4, 0.28, 0.15), "wood",
                              center=(x, y + dy, z), roughness=0.9))
    return parts


def candle():
    """A candle on a saucer, its flame glowing; the flame stands at y = 0.55."""
    return [
        metal("cylinder", (0.3, 0.03, 0.3), BRASS, (0, 0.015, 0)),
        mesh("cylinder", (0.1, 0.45, 0.1), (0.9, 0.87, 0.78), center=(0, 0.25, 0), roughness=0.8),
        mesh("sphere", (0.06, 0.12, 0.06), (1.0, 0.8, 0.4), center=(0, 0.55, 0), emissive=True),
    ]


def rug(width, depth, colour, border):
    """A rug flat on the floor, with a border of another colour."""
    return [
        mesh("box", (width, 0.02, depth), border, "fabric", center=(0, 0.035, 0), roughness=1.0),
        mesh("box", (width - 0.5, 0.02, depth - 0.5), colour, "fabric", center=(0, 0.04, 0),
             roughness=1.0),
    ]


def picture(width, height, canvas):
    """A framed picture flat on a wall, facing -z, its middle at the origin."""
    return [
        mesh("box", (width, height, 0.06), (0.35, 0.25, 0.1), "wood"),
        mesh("box", (width - 0.2, height - 0.2, 0.02), canvas, "fabric", center=(0, 0, -0.035),
             roughness=0.9),
    ]


def headboard(width, height, thick, rise):
    """The head of a bed over its box (`rise` above the box's top): a dark panel with a light
    rail along its top and two posts."""
    return [
        mesh("box", (width, height + rise, thick), (0.3, 0.16, 0.08), "wood",
             center=(0, rise / 2, 0), roughness=0.7),
        mesh("box", (width + 0.2, 0.2, thick + 0.1), DOOR_EDGE, "wood",
             center=(0, height / 2 + rise, 0), roughness=0.6),
    ] + [mesh("box", (0.3, height + rise + 0.3, thick + 0.1), (0.3, 0.16, 0.08), "wood",
              center=(x, (rise + 0.3) / 2, 0), roughness=0.7) for x in (-width / 2, width / 2)]
