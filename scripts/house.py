"""The gameplay scene: the house, the player, the enemy, the in-game UI and the sounds.

Plan and item chain: docs/house.md. Units: the player stands 3.5 tall; a storey is 6 high.
"""
import math
from collections import namedtuple

from make_content import (bind, button, comp, key_bindings, label, mesh, obj, panel, rect,
                          settings_fields, settings_panel, sound_file)
import models
import room_sound

WALL = 0.4       # wall thickness
STOREY = 6.0     # floor to floor
DOOR_W = 2.4     # a door leaf's width
DOOR_H = 4.6     # a doorway's height

PROBE_MASK = [0, 9, 12, 14, 15]      # what the player's view probe can hit
SIGHT_MASK = [0, 9, 10, 14]          # what the enemy's sight can hit (10: the player)

# ---------------------------------------------------------------- geometry


def box(name, centre, size, layer=None, tag=None, extra=None, nav=True, rotation=None,
        walkable=True):
    c = comp("BoxCollider", size=[round(v, 3) for v in size])
    if not nav:
        c["navigationStatic"] = False
    if not walkable:  # an obstacle whose top nobody walks on (furniture)
        c["navigationWalkable"] = False
    comps = [c] + (extra or [])
    return obj(name, comps, position=centre, layer=layer, tag=tag, rotation=rotation)


class Walls:
    """Collects wall boxes; openings leave doorways with a lintel above."""

    def __init__(self):
        self.items = []
        self.n = 0

    def _name(self):
        self.n += 1
        return "Wall%d" % self.n

    def along_x(self, z, x0, x1, y0, openings=()):
        self._run("x", z, x0, x1, y0, openings)

    def along_z(self, x, z0, z1, y0, openings=()):
        self._run("z", x, z0, z1, y0, openings)

    def _run(self, axis, fixed, a0, a1, y0, openings):
        cuts = sorted((c - w / 2, c + w / 2) for c, w in openings)
        pos = a0
        pieces = []
        for lo, hi in cuts:
            if lo > pos:
                pieces.append((pos, lo, y0, STOREY))
            pieces.append((lo, hi, y0 + DOOR_H, STOREY - DOOR_H))  # lintel
            pos = hi
        if a1 > pos:
            pieces.append((pos, a1, y0, STOREY))
        for lo, hi, base, height in pieces:
            mid, length = (lo + hi) / 2, hi - lo
            if axis == "x":
                centre, size = (mid, base + height / 2, fixed), (length, height, WALL)
            else:
                centre, size = (fixed, base + height / 2, mid), (WALL, height, length)
            self.items.append(box(self._name(), centre, size))


def slab(name, x0, x1, z0, z1, top):
    return box(name, ((x0 + x1) / 2, top - 0.2, (z0 + z1) / 2), (x1 - x0, 0.4, z1 - z0))


def shell():
    walls = Walls()
    g, u = 0.0, STOREY
    # Ground floor: outer walls (the main entrance doors in the south wall).
    walls.along_x(0, 0, 40, g, [(5.8, 4.8)])
    walls.along_x(30, 0, 40, g)
    walls.along_z(0, 0, 30, g)
    walls.along_z(40, 0, 30, g)
    walls.along_z(14, 0, 12, g, [(6, DOOR_W)])          # hall | living room
    walls.along_x(12, 0, 14, g, [(7, DOOR_W)])          # hall | laundry
    walls.along_x(12, 14, 24, g, [(19, DOOR_W)])        # living room | kitchen: a lower door
    walls.along_x(12, 24, 40, g, [(38, DOOR_W)])        # living room | stair hall: a lower door
    walls.along_z(14, 12, 30, g)                        # laundry | kitchen
    walls.along_z(24, 12, 30, g, [(24, DOOR_W), STAIR_FOOT_WAY])  # kitchen | stair hall
    # Upper floor.
    walls.along_x(12, 0, 24, u)
    walls.along_x(12, 36, 40, u)
    walls.along_x(30, 0, 40, u)
    walls.along_z(0, 12, 30, u)
    walls.along_z(40, 12, 30, u)
    walls.along_z(14, 12, 30, u, [(21, DOOR_W)])        # bedroom | office, corridor, library
    walls.along_x(18, 14, 40, u, [(19, DOOR_W), (38, DOOR_W)])  # red-lock and upper big door
    walls.along_x(24, 14, 40, u, [(19, DOOR_W), (35, DOOR_W)])  # library, keypad door
    walls.along_z(24, 12, 18, u)                        # office | stair well
    walls.along_z(24, 24, 30, u, [(27, DOOR_W)])        # library | secret room: the shelf door
    walls.along_z(30, 24, 30, u)                        # secret room | storage
    # The railing around the stair well on the upper floor leaves the landing open to the ramp.
    items = [
        slab("Ground", -2, 42, -8, 32, 0),
        slab("UpperWest", 0, 24, 12, 30, u),
        slab("UpperEast", 24, 40, 18, 30, u),
        slab("Landing", 36, 40, 12, 18, u),
        slab("Roof", 0, 40, 0, 30, 2 * STOREY + 0.4),
    ]
    items[-1]["components"][0]["navigationWalkable"] = False  # nobody walks on the roof
    # The stairs: a ramp from the stair hall up to the landing.
    rise, run = STOREY, 10.0
    length = math.hypot(rise, run)
    angle = math.degrees(math.atan2(rise, run))
    items.append(box("Stairs", (31, rise / 2 - 0.15, 15), (length + 0.6, 0.3, 4.2),
                     rotation=[0, 0, round(angle, 3)]))
    # Fill under the ramp so that nothing walks or hides beneath it.
    items.append(box("UnderStairs", (33, 1.2, 15), (6, 2.4, 4.2), walkable=False))
    return obj("House", children=[obj("Structure", children=items),
                                  obj("Walls", children=skin_walls(walls.items))])


# ---------------------------------------------------------------- doors

SWING = [0, 0, 0]


def door_animation(open_key):
    closed = {"name": "Closed", "length": 1, "loop": True, "keys": [{"time": 0}]}
    opened = {"name": "Opened", "length": 1, "loop": True, "keys": [dict({"time": 0}, **open_key)]}
    return comp("AnimationController",
                parameters=[{"name": "Open", "kind": "Bool"}],
                defaultState="Closed",
                states=[closed, opened],
                transitions=[
                    {"from": "Closed", "to": "Opened", "conditions": [{"parameter": "Open"}],
                     "duration": 0.8},
                    {"from": "Opened", "to": "Closed",
                     "conditions": [{"parameter": "Open", "value": False}], "duration": 0.8}])


def leaf(name, tag, locked, hint, open_key, size=(DOOR_W, DOOR_H, 0.2), centre=None,
         children=None, look=None):
    centre = centre or [size[0] / 2, size[1] / 2, 0]
    look = look if look is not None else models.door_leaf(*size)
    comps = [
        comp("BoxCollider", size=list(size), center=list(centre)),
        comp("Rigidbody", isKinematic=True, useGravity=False, mass=40),
        door_animation(open_key),
        comp("DoorController", isLocked=locked),
        comp("InteractableObjects", objectType="Door", hint=hint),
    ] + look
    return obj(name, comps, children, tag=tag, layer=9)


def door(name, hinge, yaw, locked=False, hint="It is locked.", swing=90, tag="Door",
         casing=(True, True), look=None):
    """A door whose hinge stands at `hinge`; with yaw 0 the leaf runs along +x from it. The
    doorway's frame is drawn round it, on the sides `casing` says (hinge side, free side)."""
    frame_comps = [comp("NavGate", center=[DOOR_W / 2, DOOR_H / 2, 0], size=[DOOR_W, DOOR_H, 1.2],
                        closedAtStart=locked)]
    frame_comps += models.door_casing(DOOR_W, DOOR_H, WALL, *casing) if casing else []
    return obj(name, frame_comps, [
        leaf("Leaf", tag, locked, hint if locked else "", {"localRotation": [0, swing, 0]},
             look=look)],
        position=hinge, rotation=[0, yaw, 0])


def double_door(name, left_hinge, yaw, locked, hint):
    """Two leaves meeting in the middle of a 4.8 wide doorway."""
    right = [left_hinge[0] + 2 * DOOR_W * math.cos(math.radians(yaw)), left_hinge[1],
             left_hinge[2] - 2 * DOOR_W * math.sin(math.radians(yaw))]
    return obj(name, children=[
        door("Left", left_hinge, yaw, locked, hint, swing=-90, casing=(True, False)),
        door("Right", right, yaw + 180, locked, hint, swing=90, casing=(True, False)),
    ])


# What the task-complete panel says when a task opens a locked door.
OPENED_LINES = {
    "ShelfDoor": "The bookshelf in the library swung open.",
    "KeypadDoor": "The door with the keypad is open.",
    "RedLockDoor": "The door with the red padlock is open.",
    "UpperBigDoor": "The big door at the end of the upstairs corridor is open.",
    "LowerDoors": "Both doors of the downstairs hall are open.",
    "MainEntrance": "The front door is open. Get out!",
}


def name_opened_doors(doors):
    def visit(o, line):
        line = OPENED_LINES.get(o["name"], line)
        for c in o.get("components", []):
            if c["type"] == "DoorController" and line:
                c["openedLine"] = line
        for child in o.get("children", []):
            visit(child, line)
    for d in doors:
        visit(d, None)


def hiding_place(name, path, front_centre, facing_yaw, block=3.2):
    """A niche behind a door that opens into it: the door swings in along the niche's left side,
    where one inside sees it and can shut it again, and sweeps nobody outside. A fixed panel fills
    the rest of the front. The hiding volume fills the niche and names that door (`path` is where
    the hiding place lies)."""
    niche_w, depth = 2.8, 2.8  # `block`: solid cabinet on either side of the niche
    leaf_w = 1.8
    panel_w = niche_w - leaf_w
    door = obj("Hinge", children=[
        leaf(name + "Door", "Door", False, "", {"localRotation": [0, 90, 0]},
             size=(leaf_w, DOOR_H, 0.2))],
        position=[-niche_w / 2, 0, 0.1])
    volume = obj("HidingVolume",
                 [comp("BoxCollider", isTrigger=True, size=[niche_w - 0.2, 3.2, depth - 0.2]),
                  comp("HiddenTrigger", doorController="%s/%s/Hinge/%sDoor" % (path, name, name))],
                 position=[0, 1.8, -depth / 2 - 0.1], tag="HiddenTrigger")
    # A mark at the back of the niche, facing out: "in front of" it is where one stands to hide.
    inside = obj(name + "Spot", [], position=[0, 1.8, -depth + 0.2])
    parts = [
        box("Back", (0, 2.5, -depth - 0.2), (niche_w + 2 * block, 5, 0.4)),
        box("LeftBlock", (-(niche_w / 2 + block / 2), 2.5, -depth / 2 + 0.05), (block, 5, depth + 0.3)),
        box("RightBlock", ((niche_w / 2 + block / 2), 2.5, -depth / 2 + 0.05), (block, 5, depth + 0.3)),
        box("Top", (0, 5.0, -depth / 2), (niche_w, 0.4, depth)),
        box("FrontPanel", (niche_w / 2 - panel_w / 2, 2.5, 0.1), (panel_w, 5, 0.2),
            extra=models.cabinet_front(panel_w, 5, 0.2)),
    ]
    # The head over the door, up to the cabinet's top: the front reads as one piece of furniture
    # with a door in it.
    parts.append(obj("DoorHead", models.cabinet_front(leaf_w, 5 - DOOR_H, 0.2),
                     position=(-niche_w / 2 + leaf_w / 2, DOOR_H + (5 - DOOR_H) / 2, 0.1)))
    return obj(name, children=parts + [door, volume, inside], position=front_centre,
               rotation=[0, facing_yaw, 0])


# ---------------------------------------------------------------- a way round, and a refuge

# A second doorway between the kitchen and the stair hall, at the stairs' foot (its middle along
# their wall, its width): one chased through either can run round through the other, round the
# hall's bench and the kitchen's table, instead of up the stairs into a dead end. An open doorway
# with its frame and no door.
STAIR_FOOT_WAY = (14.6, DOOR_W)


def stair_foot_doorway():
    z, width = STAIR_FOOT_WAY
    return obj("StairFootDoorway", models.door_casing(width, DOOR_H, WALL, True, True),
               position=(24, 0, z + width / 2), rotation=[0, 90, 0])


def way_round_hiding():
    """A coat cupboard in the stair hall beside the kitchen door, its door facing the hall: near
    the bench with the axe and the kitchen door, where one who hears steps coming has nowhere
    else near to go."""
    return [hiding_place("CoatCupboard", "Hiding", (27.4, 0, 27.6), 90, block=0.6)]


# ---------------------------------------------------------------- things in the house


def item(name, kind, at, hint):
    return obj(name, [
        comp("BoxCollider", size=[0.7, 0.35, 0.7]),
        comp("Rigidbody", isKinematic=True, mass=1),
        comp("InteractableObjects", objectType=kind, hint=hint),
    ] + models.item_model(name), position=at, layer=12)


def table(name, at, size=(3, 1.4, 2), look=None):
    return box(name, (at[0], at[1] + size[1] / 2, at[2]), size, walkable=False, extra=look)


def padlock(name, kind, at, hint):
    return obj(name, [
        comp("BoxCollider", size=[0.5, 0.7, 0.3]),
        comp("Rigidbody", isKinematic=True, mass=2),
        comp("InteractableObjects", objectType=kind, hint=hint),
    ] + models.padlock(models.COLOURS[name[:-4]]), position=at, layer=14)


NIGHTSTAND = (12.9, STOREY, 28.9)  # where it stands on the floor


def furniture():
    u = STOREY
    things = [
        # Bedroom: a high old bed one can crawl under, and the nightstand. The crouch marker is
        # the rug beneath and before the bed, flush with the floor: a look down at it crouches
        # the player. Under the bed is no way for the enemy.
        box("Bed", (8, u + 2.4, 27.5), (5, 0.4, 4), walkable=False, extra=models.bed(5, 0.4, 4)),
        box("BedLegs", (8, u + 1.5, 29.3), (5, 3.0, 0.4), walkable=False,
            extra=models.headboard(5, 3.0, 0.4, 1.2)),
        box("BedPostLeft", (5.65, u + 1.1, 25.65), (0.3, 2.2, 0.3)),
        box("BedPostRight", (10.35, u + 1.1, 25.65), (0.3, 2.2, 0.3)),
        obj("UnderBed", [comp("BoxCollider", size=[4.6, 0.04, 4.8], navigationStatic=False)],
            position=(8, u - 0.015, 26.7), layer=15),
        obj("UnderBedGate", [comp("NavGate", size=[5, 2.2, 4], closedAtStart=True)],
            position=(8, u + 1.1, 27.5)),
        # The nightstand stands by the bed on the door's side, in the corner, where the book on
        # it shows from the door past the bed's foot.
        table("Nightstand", NIGHTSTAND, (1.6, 1.4, 1.6)),
        item("SecretBook", "Book", (NIGHTSTAND[0], u + 1.6, NIGHTSTAND[2] - 0.2),
             "An old book. Its spine is blank."),
        # Library: the big bookcase, and the small shelf with its gap for the book.
        box("Shelf", (17, u + 2.5, 29.4), (5, 5, 0.8), extra=models.bookcase(5, 5, 0.8)),
        obj("BookPlace", [comp("BoxCollider", size=[1.2, 1.0, 0.5]),
                          comp("InteractableObjects", objectType="BookPlace",
                               hint="A book is missing here.")] + models.book_place(),
            [obj("Gap", models.gap_mark()),
             obj("Book", models.book(), active=False, position=models.GAP_BOOK,
                 rotation=models.quat(models.STANDING))],
            # On the east wall beside the bookcase that is the secret door, its back to the wall:
            # the gap in a bookshelf, where the door's hint sends one.
            position=(23.55, u + 2.2, 24.95), rotation=[0, 90, 0], layer=14),
        # Secret room: the note with the keypad code.
        table("SecretDesk", (27.5, u, 28.8), (2, 1.4, 1.4)),
        item("KeyCode", "KeyCode", (27.5, u + 1.6, 28.8), "A note: 4 7 1 9."),
        # Storage, behind the keypad door.
        obj("KeyPadPanel", [comp("BoxCollider", size=[0.8, 1.0, 0.3]),
                            comp("InteractableObjects", objectType="KeyPadPanel",
                                 hint="A keypad. Four digits.")] + models.keypad(),
            position=(37.6, u + 2.4, 23.6), layer=14),
        table("StorageShelf", (36, u, 28.5)),
        item("RedKey", "RedKey", (35.2, u + 1.6, 28.5), "A red key."),
        item("Hammer", "Hammer", (37.0, u + 1.6, 28.5), "A claw hammer."),
        # Office, behind the red-lock door.
        table("OfficeDesk", (19, u, 13.8), look=models.desk((3, 1.4, 2))),
        item("GoldenKey", "GoldenKey", (18.2, u + 1.6, 13.8), "A golden key."),
        item("SilverKey", "SilverKey", (19.8, u + 1.6, 13.8), "A silver key."),
        # Stair hall and kitchen (ground floor).
        table("HallBench", (27, 0, 20)),
        item("Ax", "Ax", (27, 1.6, 20), "An axe."),
        table("KitchenTable", (19, 0, 20)),
        item("GreenKey", "GreenKey", (19, 1.6, 20), "A green key."),
        # Living room: the last two things.
        table("SideTable", (20, 0, 3), look=models.sofa((3, 1.4, 2))),
        item("OldKey", "OldKey", (19.2, 1.6, 3), "An old iron key."),
        item("BoltCutter", "BoltCutter", (20.8, 1.6, 3), "A bolt cutter."),
    ]
    # The kitchen cupboard with a drawer; the blue key lies in the drawer.
    # The drawer slides out toward the room (-z) from inside the cupboard, with the key on it.
    drawer = obj("KitchenDrawer", [
        comp("BoxCollider", size=[1.6, 0.85, 0.1], center=[0, 0, -0.65]),  # the front
        comp("BoxCollider", size=[1.6, 0.1, 1.4], center=[0, -0.35, 0]),   # the bottom
        comp("Rigidbody", isKinematic=True, useGravity=False, mass=5),
        door_animation({"localPosition": [0, 0, -1.3]}),
        comp("DoorController"),
        comp("InteractableObjects", objectType="Door"),
    ], [item("BlueKey", "BlueKey", (0, -0.12, 0), "A blue key.")], tag="Drawer", layer=9)
    things += [
        box("Cupboard", (19, 0.35, 29.1), (2.4, 0.7, 1.4), walkable=False),
        box("CounterTop", (19, 1.7, 29.1), (2.4, 0.3, 1.6), walkable=False),
        obj("KitchenDrawerFrame", [], [drawer], position=(19, 1.1, 29.1)),
    ]
    return obj("Furniture", children=things + placed_items()[0])


def locks_and_doors():
    u = STOREY
    planks = obj("WoodenPlanks", [
        comp("BoxCollider", size=[2.6, 3.0, 0.4]),
        comp("InteractableObjects", objectType="WoodenPlankLock", hint="Planks, nailed fast."),
    ] + models.nail_holes(2.8, 4), [obj("Plank%d" % i, [comp("BoxCollider", size=[2.8, 0.3, 0.15]),
                                                        comp("Rigidbody", isKinematic=True, mass=3)]
                                        + models.plank(2.8, (-3, 4, -2, 3)[i]),
                                        position=(0, -1.2 + i * 0.8, 0)) for i in range(4)],
        position=(38, u + 3.7, 18.5), layer=14)
    electric = obj("ElectricBox", [
        comp("BoxCollider", size=[0.4, 1.4, 1.0]),
        comp("InteractableObjects", objectType="ElectricBox",
             hint="The lock is wired to the mains."),
    ] + models.electric_box(), [obj("Sparks", models.sparks()),
                                obj("Wire", [comp("BoxCollider", size=[0.1, 1.6, 0.1]),
                                             comp("Rigidbody", isKinematic=True, mass=0.5)]
                                    + models.wire(1.6), position=(0.2, -1.2, 0))],
        position=(0.45, 2.6, 3), layer=14)
    doors = [
        # Doors open away from the side one comes from on the way through the house.
        # Upper floor.
        door("BedroomDoor", (14, u, 19.8), -90, swing=90),
        door("LibraryDoor", (17.8, u, 24), 0, swing=-90),
        door("ShelfDoor", (24, u, 25.8), -90, locked=True, hint="A bookshelf. Something is missing.",
             casing=None, look=models.shelf_door(DOOR_W, DOOR_H)),
        door("KeypadDoor", (33.8, u, 24), 0, locked=True, hint="The door has a keypad.", swing=-90),
        door("RedLockDoor", (17.8, u, 18), 0, locked=True, hint="A red padlock holds it."),
        # Hinged on its east side: open, it stands against the corridor's end wall, out of the way
        # both of the ramp and of the corridor.
        door("UpperBigDoor", (39.2, u, 18), 180, locked=True,
             hint="Three locks: golden, silver, and planks.", swing=90),
        # Ground floor.
        door("LivingDoor", (14, 0, 7.2), 90, swing=90),
        door("LaundryDoor", (5.8, 0, 12), 0),
        door("KitchenDoor", (24, 0, 25.2), 90, swing=-90),
        obj("LowerDoors", children=[
            door("West", (17.8, 0, 12), 0, True, "Locked from the other side."),
            door("East", (39.2, 0, 12), 180, True, "Green and blue padlocks, and a chain.", swing=-90),
        ]),
        double_door("MainEntrance", (3.4, 0, 0), 0, True, "The way out. An old lock, and wires."),
    ]
    locks = [
        padlock("RedLock", "RedLock", (19.8, u + 2.3, 18.45), "A red padlock."),
        padlock("GoldenLock", "GoldenLock", (37.2, u + 1.6, 18.45), "A golden padlock."),
        padlock("SilverLock", "SilverLock", (38.8, u + 1.6, 18.45), "A silver padlock."),
        planks,
        padlock("GreenLock", "GreenLock", (37.2, 2.0, 12.45), "A green padlock."),
        padlock("BlueLock", "BlueLock", (38.8, 2.0, 12.45), "A blue padlock."),
        obj("ChainLock", [
            comp("BoxCollider", size=[1.6, 0.4, 0.3]),
            comp("Rigidbody", isKinematic=True, mass=4),
            comp("InteractableObjects", objectType="Chain", hint="A heavy chain."),
        ] + models.chain(1.5), position=(38, 3.2, 12.45), layer=14),
        padlock("OldLock", "OldLock", (5.8, 2.3, 0.45), "An old lock."),
        electric,
    ]
    hiding = [
        hiding_place("Wardrobe", "Hiding", (6.2, u, 15.2), 0),
        hiding_place("Closet", "Hiding", (34, 0, 27.0), 180),
    ] + way_round_hiding()
    name_opened_doors(doors)
    return (obj("Doors", children=doors), obj("Locks", children=locks + placed_items()[1]),
            obj("Hiding", children=hiding))


def puzzle_manager():
    fields = {i.field: i.target for i in ITEMS}
    return obj("Puzzle", [comp(
        "PerfomTasks",
        doorGroups=[{"name": name, "doors": doors,
                     "locks": sum(1 for i in ITEMS if i.group == name)}
                    for name, doors in DOOR_GROUPS.items()],
        electricWire="Locks/ElectricBox/Wire", **fields)])


# ---------------------------------------------------------------- the player

class Item(namedtuple("Item", "name target field group place", defaults=(None,))):
    """One carried item: its scene name, the scene path of what it is used on, the PerfomTasks
    field that names that target, and the door group its task counts toward. `place` lays out a
    key and its padlock where the house has no room of its own for them: (where the key lies, its
    hint, where the padlock hangs, its hint)."""


# The scene's side of the item record (level/carried_items.h), in its order. Each item's own
# object and its target are laid out with the rooms above.
ITEMS = [
    Item("SecretBook", "Furniture/BookPlace", "shelfRealBook", "ShelfDoor"),
    Item("KeyCode", "Furniture/KeyPadPanel", "keyPadGameObject", "KeypadDoor"),
    Item("RedKey", "Locks/RedLock", "redLock", "RedLockDoor"),
    Item("GoldenKey", "Locks/GoldenLock", "goldenLock", "UpperBigDoor"),
    Item("SilverKey", "Locks/SilverLock", "silverLock", "UpperBigDoor"),
    Item("Hammer", "Locks/WoodenPlanks", "woodenPlankLockParent", "UpperBigDoor"),
    Item("GreenKey", "Locks/GreenLock", "greenLock", "LowerDoors"),
    Item("BlueKey", "Locks/BlueLock", "blueLock", "LowerDoors"),
    Item("Ax", "Locks/ChainLock", "chainLock", "LowerDoors"),
    Item("BoltCutter", "Locks/ElectricBox/Sparks", "electricParticleSystem", "MainEntrance"),
    Item("OldKey", "Locks/OldLock", "oldLock", "MainEntrance"),
]

# The doors of each door group, which open together when the last of the group's locks (its
# items' tasks) is opened.
DOOR_GROUPS = {
    "ShelfDoor": ["Doors/ShelfDoor/Leaf"],
    "KeypadDoor": ["Doors/KeypadDoor/Leaf"],
    "RedLockDoor": ["Doors/RedLockDoor/Leaf"],
    "UpperBigDoor": ["Doors/UpperBigDoor/Leaf"],
    "LowerDoors": ["Doors/LowerDoors/West/Leaf", "Doors/LowerDoors/East/Leaf"],
    "MainEntrance": ["Doors/MainEntrance/Left/Leaf", "Doors/MainEntrance/Right/Leaf"],
}


def placed_items():
    """The keys and padlocks that ITEMS lays out itself."""
    keys, padlocks = [], []
    for i in ITEMS:
        if i.place:
            key_at, key_hint, lock_at, lock_hint = i.place
            keys.append(item(i.name, i.name, key_at, key_hint))
            lock = i.target.split("/")[-1]
            padlocks.append(padlock(lock, lock, lock_at, lock_hint))
    return keys, padlocks


def hand_model(name):
    """What the player holds: the model of the thing itself."""
    return models.item_model(name)


# The player's speeds in units a second (the player stands 3.5 tall, so a unit is about half a
# metre): a brisk walk ahead, slower backwards and sideways, half speed crouching. No jump: the
# house has nothing to jump onto or over. docs/controls.md says why these.
WALK = {"forward": 6, "backward": 4, "strafe": 4.5, "crouch": 3}


def player():
    # Low and to the right of the view, turned up to show its face.
    hand_models = [obj("gb_" + i.name, hand_model(i.name), active=False,
                       position=(0.55, -0.6, 1.5), rotation=[-40, -20, 0]) for i in ITEMS]
    camera = obj("PlayerCamera", [comp("Camera", fieldOfView=60)], [
        obj("PeekCamera", [], position=(0, 0, 0)),
        obj("Hand", [], hand_models),
    ], position=(0, 1.3, 0))
    handler = comp("PlayerHandler",
                   playerCamera="Player/PlayerCamera",
                   dropPosition="Player/DropPosition",
                   rigidbodyFirstPersonController="Player",
                   playerCapsuleCollider="Player",
                   playerHand="Player/PlayerCamera/Hand",
                   position_1=[0, 0, 0.2], position_2=[0, 0, 0.4], position_3=[0, 0, 0.6],
                   rayCastDistance=5.5, detectionLayerMask=PROBE_MASK,
                   crouchSpeed=WALK["crouch"], standSpeed=WALK["forward"], standJumpForce=0,
                   crosshair="Canvas/playerControls/Crosshair", crosshairDim=0.35,
                   crosshairBright=1.0, hiddenSign="Canvas/hiddenSign")
    for i in ITEMS:
        handler["gb_" + i.name] = "Player/PlayerCamera/Hand/gb_" + i.name
    return obj("Player", [
        comp("CapsuleCollider", height=3.5, radius=0.4),  # the width the house's paths allow
        comp("Rigidbody", mass=70, freezeRotation=True),
        comp("RigidbodyFirstPersonController", forwardSpeed=WALK["forward"],
             backwardSpeed=WALK["backward"], strafeSpeed=WALK["strafe"], jumpForce=0,
             camera="Player/PlayerCamera", lookSensitivity=2),
        handler,
    ], [camera, obj("DropPosition", [], position=(0, -0.6, 1.6))],
        position=(2, STOREY + 1.8, 22), tag="Player", layer=10)


def spawn_points():
    u = STOREY
    return obj("PlayerSpawnPoint", children=[
        # Where the player wakes and comes back: each out of the way of every patrol, so that the
        # enemy does not walk into a revived player.
        obj("Bedroom", [], position=(2, u + 1.8, 22), rotation=[0, 90, 0]),
        obj("SecretRoom", [], position=(27, u + 1.8, 26.8), rotation=[0, -90, 0]),
        # The kitchen's north-west corner by the counter, looking into the room: the enemy's ways
        # through the kitchen keep to its south side and its doors.
        obj("Kitchen", [], position=(15.2, 1.8, 28.8), rotation=[0, 135, 0]),
    ])


# ---------------------------------------------------------------- sounds

SOURCES = ["gamePlay", "doorOpen", "doorClose", "doorLocked", "trap", "planksDrop", "pickUp_Drop",
           "hit", "player_Detected", "taunt", "drawerOpen", "drawerClose", "wireCut", "locks_Open",
           "fail", "complete"]
CLIP_LENGTHS = {"gamePlay": 1, "doorOpen": 1.1, "doorClose": 0.8, "doorLocked": 0.6, "trap": 1.5,
                "planksDrop": 1.8, "pickUp_Drop": 0.3, "hit": 0.7, "player_Detected": 2.0,
                "taunt": 2.5, "drawerOpen": 0.7, "drawerClose": 0.6, "wireCut": 1.0,
                "locks_Open": 0.9, "fail": 3.0, "complete": 3.5}


# What the captions say of each sound (with the captions setting on), for a player who cannot
# hear it; the game adds where it came from. The music and the end jingles have none.
CAPTIONS = {"doorOpen": "A door creaks open", "doorClose": "A door shuts",
            "doorLocked": "A locked door rattles", "trap": "A trap snaps shut",
            "planksDrop": "Planks clatter to the floor", "pickUp_Drop": "Something is moved",
            "hit": "It strikes", "player_Detected": "It has seen you", "taunt": "It laughs",
            "drawerOpen": "A drawer slides open", "drawerClose": "A drawer slides shut",
            "wireCut": "The wires spark and go dead", "locks_Open": "A lock clicks open",
            "Scare0": "A scream", "Scare1": "Something falls", "Scare2": "Footsteps run past"}


# The enemy's own sounds, by which a player tells where it is and whether it hunts: (clip, seconds,
# caption). A stride pair of walking (3.5 a second, a stride every 0.8 s), three strides running,
# the breath as it comes into a room, and the chase's music.
ENEMY_CLIPS = [("EnemyWalk", 1.6, "Heavy footsteps"), ("EnemyRun", 1.2, "Heavy footsteps, running"),
               ("EnemyBreath", 1.4, "A rattling breath"), ("ChaseMusic", 9.6, "It is hunting you")]


def clips():
    table_ = [{"name": s + "_Clip", "length": CLIP_LENGTHS[s]} for s in SOURCES]
    table_ += [{"name": n, "length": l, "caption": c} for n, l, c in ENEMY_CLIPS]
    table_ += [{"name": "Music%d" % i, "length": l} for i, l in enumerate((42.0, 37.5, 51.0))]
    table_ += [{"name": "Scare%d" % i, "length": 1.2} for i in range(3)]
    for c in table_:
        caption = CAPTIONS.get(c["name"].replace("_Clip", ""))
        if caption:
            c["caption"] = caption
    return table_


# Sources that sound from someone rather than from a place the game moves them to: the enemy's
# voice and blows, and the player's hands.
SOURCE_HOME = {"hit": "Enemy", "player_Detected": "Enemy", "taunt": "Enemy",
               "pickUp_Drop": "Player"}


def source_path(s):
    return "%s/%s_AudioSource" % (SOURCE_HOME.get(s, "Sounds"), s)


# How far some sounds carry beyond the usual fall with distance: the enemy's cry when it spots the
# player is heard through the house.
CARRY = {"player_Detected": {"referenceDistance": 6, "rolloff": 0.5}}


def source(s, position=None):
    return obj(s + "_AudioSource", [
        comp("AudioSource", clip=s + "_Clip", spatial=s not in ("gamePlay", "fail", "complete"),
             music=s == "gamePlay", **CARRY.get(s, {}))], position=position)


def sounds():
    return obj("Sounds", children=[source(s) for s in SOURCES if s not in SOURCE_HOME])


def carry_sources(objects):
    """Puts the sources of SOURCE_HOME on their owners: the enemy's cry, blow and laugh where its
    steps and breath sound from, so that a player hears one enemy in one place (from its feet, a
    cry face to face would be heard from below)."""
    import enemy  # noqa: E402
    places = {"Enemy": enemy.VOICE}
    for o in objects:
        for s, home in SOURCE_HOME.items():
            if o["name"] == home:
                o.setdefault("children", []).append(source(s, places.get(home)))
    return objects


# ---------------------------------------------------------------- in-game UI


# The buttons the keys press, the first one a finger could press winning.
KEYS = {
    "Escape": ["Canvas/SettingsPanel/SettingsBackButton", "Canvas/pauseDialogue/ResumeButton",
               "Canvas/playerControls/PauseButton"],
    "E": ["Canvas/playerControls/" + b for b in ("performTask_BTN", "pickUpHand_BTN",
                                                 "doorOpenClose_BTN")],
    "Q": ["Canvas/playerControls/dropHand_BTN"],
    "Enter": ["Canvas/objectiveDialogue/ObjectiveOKButton",
              "Canvas/taskCompleteAdAlertPanel/TaskCompleteContinueButton",
              "Canvas/noAdsAvailablePanel/NoAdsCloseButton", "Canvas/wonDialogue/NextButton"],
}


def caption_label():
    """The captions, one a line, each with a dial beside it pointing where its sound came from: in
    a band under the top of the screen, above the notices and clear of the middle and the floor
    where things are looked for; a notice, so that they wait unseen under a dialogue."""
    captions = label("captions", "", anchor=(0.5, 1), offset=(0, -270), size=(1000, 180), font=34)
    captions["components"] += [comp("CaptionDials"), comp("Notice")]
    return captions


# Behind each line of text over the house: a dark band that lets it read over a lit wall.
TEXT_BACKING = {"r": 0.02, "g": 0.02, "b": 0.03, "a": 0.62}


def over_view(text_label):
    """A label drawn over the view, given its band."""
    for c in text_label["components"]:
        if c["type"] == "TextLabel":
            c["backing"] = TEXT_BACKING
    return text_label


# A dialogue's row of three buttons: a finger's width between them and from the dialogue's edges.
ROW3, ROW3_SIZE = 340, (290, 110)


def gameplay_ui():
    gm = "GameManager"
    ui = {"object": "Canvas", "component": "UIManager"}
    controls = obj("playerControls", [rect([0.5, 0.5], [0, 0], [1920, 1080])], [
        # Where the joystick is: a small faint mark in the corner at rest, clear of where locks and
        # items show low in the view; the thumb's own ring shows while it walks.
        obj("MoveControl", [rect([0, 0], [130, 130], [160, 160]),
                            comp("Image", sprite="joystick",
                                 color={"r": 1, "g": 1, "b": 1, "a": 0.07})]),
        obj("LookArea", [rect([1, 0.5], [-480, 0], [960, 1080])]),
        button("PauseButton", [bind(ui, "Pause")], anchor=(1, 1), offset=(-90, -80), size=(120, 120),
               label="II"),
        button("pickUpHand_BTN", [bind(gm, "PickUp_InteractableObjects")], anchor=(1, 0),
               offset=(-200, 360), size=(180, 180), label="Take", active=False),
        button("dropHand_BTN", [bind(gm, "Drop_InteractableObjects")], anchor=(1, 0),
               offset=(-420, 200), size=(160, 160), label="Drop", active=False),
        button("performTask_BTN", [bind(gm, "PerformTask")], anchor=(1, 0), offset=(-200, 580),
               size=(180, 180), label="Use", active=False),
        button("doorOpenClose_BTN", [bind(gm, "Open_Close_Door")], anchor=(1, 0),
               offset=(-420, 420), size=(180, 180), label="Door", active=False),
        obj("Crosshair", [rect([0.5, 0.5], [0, 0], [12, 12]),
                          comp("Image", sprite="crosshair",
                               color={"r": 1, "g": 1, "b": 1, "a": 0.35})]),
    ])
    fader = obj("fader", [
        rect([0.5, 0.5], [0, 0], [1920, 1080]), comp("Image", sprite="black"),
        comp("AnimationController", parameters=[{"name": "Out", "kind": "Bool"}],
             defaultState="Clear",
             states=[{"name": "Clear", "loop": True}, {"name": "Dark", "loop": True}],
             transitions=[{"from": "Clear", "to": "Dark", "conditions": [{"parameter": "Out"}],
                           "duration": 0.5},
                          {"from": "Dark", "to": "Clear",
                           "conditions": [{"parameter": "Out", "value": False}], "duration": 0.5}]),
    ], active=False)

    def dialog(name, title, buttons, active=False, extra=None, keep_live=(), below=0):
        # A panel that takes a press is a dialogue: it holds the view and the presses while it is
        # on top; a notice without buttons does not, and waits unseen while a dialogue is up. A
        # notice is short, under the captions' band, and covers less of the view; one of a title
        # alone is a strip, `below` the middle by that much (clear of a notice in the middle).
        takes = any(c["type"] == "Button" for b in buttons for c in b.get("components", []))
        size, top = (((1100, 700), 250) if takes else
                     ((1100, 340), 80) if buttons else ((1100, 150), 0))
        p = panel(name, [label("Title", title, offset=(0, top), font=70, size=(1040, 120))] + buttons,
                  active=active, size=size)
        p["components"][0]["offset"] = [0, -below]
        if takes:
            p["components"].append(comp("Modal", keepLive=["Canvas/" + k for k in keep_live]))
        else:
            p["components"].append(comp("Notice"))
        if extra:
            p["components"].append(extra)
        return p

    home = lambda x, size=(360, 110): button("HomeButton", [bind(ui, "Home")], offset=(x, -200),
                                             size=size, label="Home")
    restart = lambda x, size=(360, 110): button("RestartButton", [bind(ui, "Restart")],
                                                offset=(x, -200), size=size, label="Restart")
    children = [
        # The notices, under the controls and every dialogue: they take no press and cover none.
        dialog("tipsPanel", "Tip", [label("tipText", "Hide in a wardrobe and close its door.",
                                          offset=(0, -60), size=(1000, 80))]),
        dialog("timeOverPanel", "Time is over", []),
        # The ghost mode's note shows with the tip after the objective's OK: below it.
        dialog("adAlertPanelDescription", "Ghost mode: an ad now and then keeps the house empty", [],
               below=265),
        controls,
        over_view(label("hintText", "", anchor=(0.5, 0), offset=(0, 160), size=(1400, 70),
                        font=36)),
        over_view(caption_label()),
        over_view(label("progressText", "Progress : 0%", anchor=(0, 1), offset=(260, -60),
                        size=(480, 70))),
        over_view(label("timeText", "", anchor=(0.5, 1), offset=(0, -60), size=(300, 70))),
        over_view(label("hiddenSign", "Hidden", anchor=(0, 1), offset=(260, -140), size=(300, 60),
                        font=34, active=False)),
        obj("bloodImage", [rect([0.5, 0.5], [0, 0], [1920, 1080]),
                           dict(comp("Image", sprite="blood"), enabled=False)]),
        dialog("objectiveDialogue", "Get out of the house", [
            label("objectiveText", "Find a way out. It must not see you.", offset=(0, 60)),
            button("ObjectiveOKButton", [bind(gm, "ObjectiveOKButton")], offset=(0, -200),
                   label="OK")], active=True),
        dialog("watchVideoPanel", "Caught!", [
            label("ReviveText", "A video brings you back where your progress left off.",
                  offset=(0, 60), size=(1000, 80)),
            button("WatchVideoButton", [bind(gm, "WatchVideo")], offset=(-220, -200),
                   label="Watch a video"),
            button("WatchVideoCancelButton", [bind(ui, "WatchVideoCancelButton")],
                   offset=(220, -200), label="No, thanks")]),
        dialog("noAdsAvailablePanel", "No video right now", [
            button("NoAdsCloseButton", [bind("Canvas/noAdsAvailablePanel", "Hide"),
                                        bind(ui, "WatchVideoCancelButton")],
                   offset=(0, -200), label="OK")], extra=comp("Activation")),
        dialog("wonDialogue", "You got out!", [
            button("NextButton", [bind(ui, "Next")], offset=(-ROW3, -200), size=ROW3_SIZE,
                   label="Next"),
            home(0, ROW3_SIZE), restart(ROW3, ROW3_SIZE)]),
        dialog("failDialogue", "It got you", [home(-220), restart(220)]),
        dialog("pauseDialogue", "Paused", [
            button("ResumeButton", [bind(ui, "Resume")], offset=(-ROW3, -200), size=ROW3_SIZE,
                   label="Resume"),
            home(0, ROW3_SIZE), restart(ROW3, ROW3_SIZE),
            button("SettingsButton", [bind("Canvas/pauseDialogue", "Hide"),
                                      bind("Canvas/SettingsPanel", "Show")], offset=(0, -40),
                   label="Settings")], extra=comp("Activation")),
        settings_panel({"object": "Canvas", "component": "GameSettings"},
                       [bind("Canvas/SettingsPanel", "Hide"), bind("Canvas/pauseDialogue", "Show")],
                       "Canvas/SettingsPanel", size=(1500, 960), modal=True),
        dialog("adPanel", "Support the game", [
            button("GhostModeAdButton", [bind(gm, "ShowGhostModeAd")], offset=(0, -200),
                   label="Watch an ad")]),
        dialog("taskCompleteAdAlertPanel", "A door opened", [
            label("DoorText", "", offset=(0, 60), size=(1000, 80)),
            button("TaskCompleteContinueButton",
                   [bind("Canvas/taskCompleteAdAlertPanel", "Hide"),
                    bind(gm, "EnableEnemyAfterSomeTask")], offset=(0, -200), label="Continue")],
               # play goes on under it, the enemy held: the pause stays at hand
               extra=comp("Activation"), keep_live=["playerControls/PauseButton"]),
        panel("loading", [label("Loading", "Loading...", font=70)], active=False),
        fader,
        obj("BlackSheet", [rect([0.5, 0.5], [0, 0], [1920, 1080]), comp("Image", sprite="black")],
            active=False),
    ]
    fields = {n: "Canvas/" + n for n in (
        "fader", "objectiveDialogue", "timeOverPanel", "watchVideoPanel",
        "noAdsAvailablePanel", "wonDialogue", "failDialogue", "pauseDialogue", "adPanel", "loading",
        "adAlertPanelDescription", "taskCompleteAdAlertPanel", "tipsPanel")}
    fields["playerControls"] = "Canvas/playerControls"
    for b in ("pickUpHand_BTN", "dropHand_BTN", "performTask_BTN", "doorOpenClose_BTN"):
        fields[b] = "Canvas/playerControls/" + b
    fields["nextButton"] = "Canvas/wonDialogue/NextButton"
    fields["tipText"] = "Canvas/tipsPanel/tipText"
    fields["objectiveText"] = "Canvas/objectiveDialogue/objectiveText"
    fields["timeText"] = "Canvas/timeText"
    fields["hintText"] = "Canvas/hintText"
    fields["taskCompleteDoorText"] = "Canvas/taskCompleteAdAlertPanel/DoorText"
    fields["progressText"] = "Canvas/progressText"
    fields["bloodImage"] = "Canvas/bloodImage"
    fields["captions"] = "Canvas/captions"
    return obj("Canvas", [rect([0.5, 0.5], [0, 0], [1920, 1080]), comp("UIManager", **fields),
                          comp("GameSettings", player="Player",
                               **settings_fields("Canvas/SettingsPanel")),
                          *key_bindings(KEYS)],
               children)


# ---------------------------------------------------------------- the level controller


def game_manager():
    fields = {s + "_AudioSource": source_path(s) for s in SOURCES}
    return obj("GameManager", [
        comp("GameManager",
             playerHandler="Player",
             playerSpawnPoint="PlayerSpawnPoint",
             enemy="Enemy",
             enemySpawnPoints="EnemySpawnPoints",
             EndingCutScene="EndingCutScene",
             traps="traps",
             gamePlay_Clip=["Music0", "Music1", "Music2"],
             totalTask=len(ITEMS),  # the last task wins
             adTime_GhostMode=60,
             ghostObjectiveText="Ghost mode: nothing hunts you. Find a way out.",
             ghostTipText="Ghost mode: the house is yours to search.",
             isTemp=False,
             **fields),
        comp("LevelHandler", objectiveText="Find a way out.", hint="Look for what is missing.",
             time=0, taskType="OpenMainDoorOfHouse", waitAtStartCutScene=False, cutSceneTime=0),
    ])


# ---------------------------------------------------------------- how it looks

WOOD_FLOOR = ((0.42, 0.28, 0.17), "wood")
WOOD = ((0.36, 0.2, 0.1), "wood")
PLASTER = ((0.55, 0.5, 0.42), "plaster")
CEILING = ((0.3, 0.28, 0.26), "plaster")
BRASS = ((0.7, 0.62, 0.35), "metal")
TILES = ((0.7, 0.7, 0.66), "tiles")
FURNITURE = ("Bed", "Shelf", "Table", "Cupboard", "Desk", "Book", "Drawer", "Plank", "Door",
             "door", "Wardrobe", "Closet", "Back", "Block", "Top", "Wood")


def material(o, parent):
    name = o["name"]
    types = [c["type"] for c in o.get("components", [])]
    if parent == "Walls":
        return PLASTER, 0.9
    if name in ("UpperWest", "UpperEast", "Landing"):  # seen from below; rooms lay their floors
        return CEILING, 0.9
    if name in ("Ground", "Stairs", "UnderStairs"):
        return WOOD_FLOOR, 0.7
    if name == "Roof":
        return CEILING, 0.9
    if name == "CounterTop":
        return TILES, 0.4
    if o.get("layer") == 14 or "Lock" in name or "KeyPad" in name or "Wire" in name:
        return BRASS, 0.3
    if o.get("layer") == 12:  # things to pick up: a colour of their own each
        kind = next((str(c.get("objectType")) for c in o["components"]
                     if c["type"] == "InteractableObjects"), name)
        h = sum(ord(ch) * (i + 3) for i, ch in enumerate(kind))
        return ((0.35 + (h % 5) * 0.12, 0.3 + (h // 5 % 4) * 0.1, 0.2 + (h // 20 % 3) * 0.1),
                "metal"), 0.35
    if "DoorController" in types or any(w in name for w in FURNITURE):
        return WOOD, 0.7
    return ((0.4, 0.3, 0.22), "wood"), 0.8


def dress(objects, parent=""):
    """Gives every solid box a mesh of its own size with a material fitting what it is."""
    for o in objects:
        comps = o.get("components", [])
        if not any(c["type"] == "MeshRenderer" for c in comps):
            for c in [c for c in comps if c["type"] == "BoxCollider" and not c.get("isTrigger")]:
                (color, texture), rough = material(o, parent)
                comps.append(mesh("box", c["size"], color, texture, center=c.get("center"),
                                  roughness=rough))
        dress(o.get("children", []), o["name"])
    return objects


# Bulbs: one a room, a few of them failing. (x, y, z, flickers)
BULBS = [(7, 5.4, 6, False), (27, 5.4, 6, True), (7, 5.4, 21, True), (19, 5.4, 21, False),
         (32, 5.4, 24, True), (7, STOREY + 5.4, 21, False), (19, STOREY + 5.4, 15, True),
         (27, STOREY + 5.4, 21, False), (21, STOREY + 5.4, 27, True), (35, STOREY + 5.4, 27, False)]


def bulbs():
    def lamp(x, y, z):
        r, g, b = ROOM_LOOKS[room_at(x, y, z)].lamp
        return {"r": r, "g": g, "b": b}
    return obj("Bulbs", children=[
        obj("Bulb%d" % (i + 1), [
            comp("Light", color=lamp(x, y, z), intensity=0.9, range=9, flicker=flicker),
            *models.lamp(tuple(lamp(x, y, z).values()))],
            position=(x, y, z)) for i, (x, y, z, flicker) in enumerate(BULBS)])


# ---------------------------------------------------------------- rooms, for drawing and hearing

# The rooms as the renderer sees them: (name, x0, x1, z0, z1, floor), each from below its floor
# slab to above its ceiling, walls included. The hall and the living room are open up to the roof.
ROOMS = [
    ("Hall", 0, 14, 0, 12, "tall"), ("Living", 14, 40, 0, 12, "tall"),
    ("Laundry", 0, 14, 12, 30, "ground"), ("Kitchen", 14, 24, 12, 30, "ground"),
    ("StairHall", 24, 40, 12, 30, "ground"),
    ("Bedroom", 0, 14, 12, 30, "upper"), ("Office", 14, 24, 12, 18, "upper"),
    ("Corridor", 14, 40, 18, 24, "upper"), ("Library", 14, 24, 24, 30, "upper"),
    ("Secret", 24, 30, 24, 30, "upper"), ("Storage", 30, 40, 24, 30, "upper"),
    ("StairWell", 24, 36, 12, 18, "upper"), ("Landing", 36, 40, 12, 18, "upper"),
    ("Outside", -2, 42, -14, 0, "tall"),  # in front of the house, where the closing scene plays
]
HEIGHTS = {"ground": (-0.4, STOREY), "upper": (STOREY - 0.4, 2 * STOREY + 0.4),
           "tall": (-0.4, 2 * STOREY + 0.4)}
# The openings that join them: the doorways (through the wall, 0.3 into each room, shut while
# their doors are) and the open sides of the stair well. (centre, size, the doors' leaves)
DOORWAYS = [
    ((5.8, DOOR_H / 2, 0), (2 * DOOR_W, DOOR_H, 1), ["MainEntrance/Left", "MainEntrance/Right"]),
    ((14, DOOR_H / 2, 6), (1, DOOR_H, DOOR_W), ["LivingDoor"]),
    ((7, DOOR_H / 2, 12), (DOOR_W, DOOR_H, 1), ["LaundryDoor"]),
    ((19, DOOR_H / 2, 12), (DOOR_W, DOOR_H, 1), ["LowerDoors/West"]),
    ((38, DOOR_H / 2, 12), (DOOR_W, DOOR_H, 1), ["LowerDoors/East"]),
    ((24, DOOR_H / 2, 24), (1, DOOR_H, DOOR_W), ["KitchenDoor"]),
    ((24, DOOR_H / 2, STAIR_FOOT_WAY[0]), (1, DOOR_H, STAIR_FOOT_WAY[1]), []),  # at the stairs' foot
    ((14, STOREY + DOOR_H / 2, 21), (1, DOOR_H, DOOR_W), ["BedroomDoor"]),
    ((19, STOREY + DOOR_H / 2, 18), (DOOR_W, DOOR_H, 1), ["RedLockDoor"]),
    ((38, STOREY + DOOR_H / 2, 18), (DOOR_W, DOOR_H, 1), ["UpperBigDoor"]),
    ((19, STOREY + DOOR_H / 2, 24), (DOOR_W, DOOR_H, 1), ["LibraryDoor"]),
    ((35, STOREY + DOOR_H / 2, 24), (DOOR_W, DOOR_H, 1), ["KeypadDoor"]),
    ((24, STOREY + DOOR_H / 2, 27), (1, DOOR_H, DOOR_W), ["ShelfDoor"]),
    ((30, STOREY, 15), (12, 1.2, 6), []),               # the stair well over the stair hall
    ((30, STOREY + 3, 12), (12, STOREY, 1), []),        # its open side over the living room
    ((36, STOREY + 3, 15), (1, STOREY, 6), []),         # and the landing beside it
]


def render_rooms():
    """The rooms as the renderer sees them, each with how it rings (room_sound.py)."""
    room_sound.check([r[0] for r in ROOMS])
    rooms = []
    for name, x0, x1, z0, z1, level in ROOMS:
        y0, y1 = HEIGHTS[level]
        size = [x1 - x0, round(y1 - y0, 3), z1 - z0]
        rooms.append(obj("Room" + name, [comp("RenderRoom", size=size)] + room_sound.audio_room(name, size),
                         position=((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)))
    doorways = [obj("Doorway%d" % (i + 1), [comp("RenderDoorway", size=list(size),
                                                 doors=["Doors/%s/Leaf" % d for d in doors])],
                    position=centre) for i, (centre, size, doors) in enumerate(DOORWAYS)]
    return obj("Rooms", children=rooms + doorways)


# ---------------------------------------------------------------- each room's own look

# What names a room at a glance from its door: its walls (a colour and a pattern), its floor, the
# tint of its lamp, where its door is and which way is in (the doorway's middle on the floor and
# the yaw that faces into the room), and the thing in it a player looks for. A room without a door
# of its own (the stair well, the landing) takes its neighbour's look.
RoomLook = namedtuple("RoomLook", "wall floor lamp door inward item")
ROOM_LOOKS = {
    "Bedroom": RoomLook(((0.52, 0.4, 0.42), "fabric"), ((0.3, 0.12, 0.14), "fabric"),
                        (1.0, 0.72, 0.62), (14, STOREY, 21), -90, "SecretBook"),
    "Library": RoomLook(((0.2, 0.36, 0.24), "plaster"), ((0.32, 0.19, 0.1), "wood"),
                        (1.0, 0.8, 0.45), (19, STOREY, 24), 0, "BookPlace"),
    "Secret": RoomLook(((0.42, 0.14, 0.1), "plaster"), ((0.25, 0.22, 0.2), "plaster"),
                       (1.0, 0.45, 0.3), (24, STOREY, 27), 90, "KeyCode"),
    "Storage": RoomLook(((0.46, 0.46, 0.45), "plaster"), ((0.36, 0.35, 0.33), "plaster"),
                        (0.85, 0.9, 1.0), (35, STOREY, 24), 0, "RedKey"),
    "Office": RoomLook(((0.34, 0.38, 0.46), "fabric"), ((0.4, 0.26, 0.15), "wood"),
                       (0.9, 0.9, 1.0), (19, STOREY, 18), 180, "GoldenKey"),
    "Corridor": RoomLook(((0.55, 0.47, 0.32), "plaster"), ((0.42, 0.28, 0.17), "wood"),
                         (1.0, 0.78, 0.5), (14, STOREY, 21), 90, "RedLock"),
    "StairWell": None, "Landing": None,
    "Kitchen": RoomLook(((0.74, 0.74, 0.68), "tiles"), ((0.5, 0.48, 0.44), "tiles"),
                        (1.0, 0.95, 0.85), (24, 0, 24), -90, "GreenKey"),
    "StairHall": RoomLook(((0.42, 0.26, 0.14), "wood"), ((0.3, 0.18, 0.1), "wood"),
                          (1.0, 0.75, 0.45), (24, 0, 24), 90, "Ax"),
    "Living": RoomLook(((0.55, 0.48, 0.22), "fabric"), ((0.42, 0.28, 0.17), "wood"),
                       (1.0, 0.8, 0.55), (19, 0, 12), 180, "OldKey"),
    "Hall": RoomLook(((0.58, 0.52, 0.42), "plaster"), ((0.42, 0.16, 0.12), "tiles"),
                     (1.0, 0.82, 0.6), (14, 0, 6), -90, "ElectricBox"),
    "Laundry": RoomLook(((0.5, 0.62, 0.66), "tiles"), ((0.38, 0.4, 0.42), "tiles"),
                        (0.85, 0.95, 1.0), (7, 0, 12), 0, "Washer"),
}
ROOM_LOOKS["StairWell"] = ROOM_LOOKS["Landing"] = ROOM_LOOKS["Corridor"]
OUTSIDE_WALL = ((0.3, 0.29, 0.27), "plaster")
SILL = ((0.55, 0.4, 0.26), "wood")


def room_at(x, y, z):
    """The name of the room a point lies in, or None."""
    for name, x0, x1, z0, z1, level in ROOMS:
        y0, y1 = HEIGHTS[level]
        if x0 <= x <= x1 and z0 <= z <= z1 and y0 <= y <= y1 and (
                name in ROOM_LOOKS or name == "Outside"):
            return name
    return None


def room_edges(axis):
    return sorted({v for r in ROOMS for v in ((r[1], r[2]) if axis == "x" else (r[3], r[4]))})


def skin_walls(walls):
    """Each wall drawn as two halves, each in the look of the room on its side, and cut where the
    rooms along it change."""
    for w in walls:
        (cx, cy, cz), (sx, sy, sz) = w["position"], w["components"][0]["size"]
        along = "x" if sx > sz else "z"
        lo, hi = (cx - sx / 2, cx + sx / 2) if along == "x" else (cz - sz / 2, cz + sz / 2)
        cuts = [lo] + [e for e in room_edges(along) if lo < e < hi] + [hi]
        # The runs of the wall with the same room on each side.
        runs = []
        for a, b in zip(cuts, cuts[1:]):
            m = (a + b) / 2
            probe = [(m, cy, cz + side * 0.5) if along == "x" else (cx + side * 0.5, cy, m)
                     for side in (-1, 1)]
            rooms = [room_at(*p) for p in probe]
            if runs and runs[-1][2] == rooms:
                runs[-1][1] = b
            else:
                runs.append([a, b, rooms])
        # The halves are laid so that the middle of each lies in the same room, on one side of
        # the wall all along it: the first in the list of rooms of the two at the wall's middle
        # (as the whole wall's middle did, on their boundary). The other side's half reaches a
        # little through, under the first side's half, which stands a little proud of the wall.
        # The house is drawn in batches by rooms, and a wall's two faces stay in one.
        order = [[r[0] for r in ROOMS].index(r) if r else 99
                 for r in max(runs, key=lambda r: r[1] - r[0])[2]]
        first = 0 if order[0] <= order[1] else 1
        for a, b, rooms in runs:
            for k, room in enumerate(rooms):
                if room is None:
                    continue
                look = OUTSIDE_WALL if room == "Outside" else ROOM_LOOKS[room].wall
                sign = -1 if k == 0 else 1       # the side of the wall this half faces
                if rooms[1 - k] is None:          # an outer wall: one piece
                    t0, t1, trim = -WALL / 2, WALL / 2, 0.0
                elif k == first:
                    t0, t1, trim = 0.005, WALL / 2 + 0.02, 0.0
                else:
                    t0, t1, trim = -WALL / 2 - 0.01, WALL / 2, 0.01
                # The half reaching under the other is cut back a little at the wall's ends, so
                # that the other's end shows there alone (a doorway's side, a corner).
                a1, b1 = a + (trim if a == lo else 0), b - (trim if b == hi else 0)
                thick, off, m = t1 - t0, sign * (t0 + t1) / 2, (a1 + b1) / 2
                if along == "x":
                    size, centre = (b1 - a1, sy, thick), (m - cx, 0, off)
                else:
                    size, centre = (thick, sy, b1 - a1), (off, 0, m - cz)
                w["components"].append(mesh("box", size, look[0], look[1], center=centre,
                                            roughness=0.9))
    return walls


def floors():
    """Each room's floor, a skin laid a little over the slabs, and a wooden sill in each doorway
    over the line where two rooms' floors meet."""
    skins = []
    for name, x0, x1, z0, z1, level in ROOMS:
        look = ROOM_LOOKS.get(name)
        if not look or name == "StairWell":  # the stair well is open to the hall below
            continue
        top = STOREY if level == "upper" else 0.0
        (colour, texture) = look.floor
        skins.append(mesh("box", (x1 - x0, 0.06, z1 - z0), colour, texture,
                          center=((x0 + x1) / 2, top - 0.01, (z0 + z1) / 2), roughness=0.75))
    for (x, y, z), (sx, _, sz), _ in DOORWAYS:
        if sx < 5 and sz < 5 and (sx < 1.5 or sz < 1.5):  # a door's way, not the open stair well
            top = y - DOOR_H / 2
            size = (WALL + 0.3, 0.06, sz) if sx < sz else (sx, 0.06, WALL + 0.3)
            colour, texture = SILL
            skins.append(mesh("box", size, colour, texture, center=(x, top + 0.01, z),
                              roughness=0.6))
    return obj("Floors", skins)


def room_things():
    """What names some rooms at a glance beyond their walls: a lamp on the bedroom's nightstand
    and on the living room's side table, each lighting what lies beside it, and the laundry's
    washing machine against its west wall. The machine is solid but kept out of the navigation
    mesh's baking: it stands where the enemy's paths never go, beside the wall."""
    def table_lamp(name, at, room):
        r, g, b = ROOM_LOOKS[room].lamp
        return obj(name, models.table_lamp((r, g, b)), [
            obj("Bulb", [comp("Light", color={"r": r, "g": g, "b": b}, intensity=0.8, range=4)],
                position=(0, 0.78, 0))], position=at)
    def lamp_light(room, at, intensity=0.8, reach=4.0):
        r, g, b = ROOM_LOOKS[room].lamp
        return obj("Bulb", [comp("Light", color={"r": r, "g": g, "b": b}, intensity=intensity,
                                 range=reach)], position=at)

    def thing(name, parts, at, yaw=0, children=None):
        return obj(name, parts, children, position=at, rotation=[0, yaw, 0] if yaw else None)
    u = STOREY
    living = ROOM_LOOKS["Living"].lamp
    return obj("RoomThings", children=[
        table_lamp("BedsideLamp", (NIGHTSTAND[0] - 0.3, u + 1.4, NIGHTSTAND[2] + 0.45), "Bedroom"),
        thing("FloorLamp", models.floor_lamp(living), (18.0, 0, 0.6),
              children=[lamp_light("Living", (0, 2.8, 0), 0.9, 4.5)]),
        box("Washer", (0.95, 0.85, 16), (1.4, 1.7, 1.4), nav=False, walkable=False,
            extra=[dict(m, center=[m.get("center", [0, 0, 0])[0], m.get("center", [0, 0, 0])[1] - 0.85,
                                   m.get("center", [0, 0, 0])[2]]) for m in models.washing_machine()]),
        # The kitchen's stove on its counter, and cabinets on the wall either side, over the head.
        thing("Stove", models.hob_and_hood(2.4, 1.85, 3.8), (19, 0, 29.1)),
        thing("WallCabinetsWest", models.wall_cabinets(2.6, 1.6), (15.5, 3.6, 29.45)),
        thing("WallCabinetsEast", models.wall_cabinets(2.6, 1.6), (22.5, 3.6, 29.45)),
        thing("DeskLamp", models.desk_lamp(), (20.2, u + 1.4, 13.1)),
        thing("OfficePicture", models.picture(2.2, 1.5, (0.25, 0.3, 0.22)), (19, u + 3.4, 12.25),
              180),
        thing("StorageCrates", models.crates([(-1.1, 0, 0, 0.7), (0.6, 0, 0, 0.6),
                                              (0.6, 0.6, 0, 0.5)]), (36, u + 1.4, 29.1)),
        thing("Candle", models.candle(), (28.1, u + 1.4, 29.2),
              children=[lamp_light("Secret", (0, 0.6, 0), 0.7, 3.0)]),
        thing("HallRug", models.rug(6, 4, (0.14, 0.16, 0.3), (0.4, 0.1, 0.08)), (7, 0, 6)),
        thing("HallPicture", models.picture(1.8, 2.2, (0.3, 0.22, 0.18)), (13.77, 3.2, 9.5), 90),
        thing("CorridorRunner", models.rug(20, 2.2, (0.3, 0.08, 0.08), (0.45, 0.35, 0.15)),
              (27, u, 21)),
        thing("CorridorPicture1", models.picture(1.6, 1.2, (0.2, 0.24, 0.3)), (25.5, u + 3.2, 23.77)),
        thing("CorridorPicture2", models.picture(1.6, 1.2, (0.32, 0.26, 0.16)), (29.5, u + 3.2, 23.77)),
    ])


def door_views():
    """A mark in each room's doorway facing into it: where a player first sees the room."""
    return obj("DoorViews", children=[
        obj(name + "DoorView", [], position=(look.door[0], look.door[1] + 1.8, look.door[2]),
            rotation=[0, look.inward, 0])
        for name, look in ROOM_LOOKS.items() if name not in ("StairWell", "Landing")])


# ---------------------------------------------------------------- the scene


def gameplay():
    doors, locks, hiding = locks_and_doors()
    import enemy  # noqa: E402  the enemy, its patrols and the scares
    return {
        "scene": "GamePlay",
        "clips": [dict(c, file=sound_file(c["name"])) for c in clips()],
        "objects": carry_sources(dress([
            obj("Ads", [comp("AdNetworkScript")]),
            # Managers that the level controller uses from its own start-up come first.
            gameplay_ui(),
            enemy.enemy(),
            puzzle_manager(),
            shell(),
            stair_foot_doorway(),
            furniture(),
            doors,
            locks,
            hiding,
            player(),
            spawn_points(),
            obj("EnemySpawnPoints", children=[
                obj("Start", [], position=(30, 0, 22), rotation=[0, 180, 0])]),
            *enemy.world(),
            sounds(),
            bulbs(),
            render_rooms(),
            floors(),
            room_things(),
            door_views(),
            game_manager(),
        ])),
    }
