"""The enemy, its patrol sets and the zones that switch them, the waypoints, the traps, the jump
scares and the two cut scenes."""

import math

from make_content import comp, figure, label, obj, rect

U = 6.0  # the upper floor
SIGHT_MASK = [0, 9, 10, 14]
RADIUS = 0.4  # the enemy's body, as wide as the agent the navigation mesh is baked for

# Patrol sets of four points; zone "N" selects set N. Where the player has work to do the zone
# sends the enemy to the rooms beside theirs, not into them, so that a player who listens hears it
# pass near and can time a move. Once the upper big door is open: with the player at the east end
# of the upper corridor, on the landing or coming down the stairs it paces the kitchen's south
# side, by the table and the doorway at the stairs' foot, where one who runs straight down to the
# table meets it; with the player in the stair hall by the bench or in the kitchen it goes up,
# out of the kitchen by the doorway at the stairs' foot (its points lie nearer that doorway than
# the kitchen door), not past the bench, and walks the upper floor over their heads. With the
# player in the living room it keeps upstairs (from the kitchen and the stair hall it looked through
# the open lower doors onto the sofa); with the player in the hall it comes down to the stair hall
# and the kitchen door, out of sight of the living room. The last three are no zone's: the revives'
# and the fallbacks'.
KITCHEN_SOUTH = [(20.5, 0, 14.5), (21.5, 0, 18.5), (16, 0, 17), (17.5, 0, 14)]
PATROLS = [
    [(4, U, 16), (10, U, 24), (16, U, 21), (26, U, 21)],            # 1 bedroom, corridor
    [(16, U, 21), (19, U, 27), (22, U, 27), (30, U, 21)],           # 2 library
    KITCHEN_SOUTH,                                                  # 3 kitchen, south side
    [(19, U, 15), (22, U, 14), (16, U, 21), (19, U, 21)],           # 4 office
    KITCHEN_SOUTH[1:] + KITCHEN_SOUTH[:1],                          # 5 kitchen, south side
    [(38, U, 21), (35, U, 27), (28, U, 21), (16, U, 21)],           # 6 upper floor
    [(28, U, 21), (16, U, 21), (38, U, 21), (35, U, 27)],           # 7 upper floor
    [(30, 0, 26), (20.5, 0, 25), (36, 0, 27), (22, 0, 22)],         # 8 stair hall, kitchen door
    [(20, 0, 6), (34, 0, 6), (26, 0, 9), (16, 0, 3)],               # 9 living room
    [(19, 0, 26), (22, 0, 16), (16, 0, 22), (22, 0, 27)],           # 10 kitchen
    [(28, 0, 22), (36, 0, 27), (19, 0, 24), (30, 0, 16)],           # 11 stair hall and kitchen
]

# How its steps and breath carry: loud, and far (they are what a player listens for). Full
# loudness within 4 units, then falling slowly: a third at 20, a fifth at 35; a wall or a shut
# door between takes them to a third of that, still above what a player hears over the house at
# 35 with the effects at their usual 0.8.
STEPS = {"volume": 1.0, "referenceDistance": 4, "rolloff": 0.45, "maxDistance": 60}
BREATH = {"volume": 0.9, "referenceDistance": 4, "rolloff": 0.8, "maxDistance": 40}
VOICE = (0, 2.8, 0.2)  # where on the figure its sounds come from

# Where the enemy starts again when the player is revived at each revive point (a child of the
# player spawn parent): the patrol set that keeps it farthest from that point by path.
REVIVE_PATROLS = [("Bedroom", 11), ("SecretRoom", 9), ("Kitchen", 1)]

# The patrols it walks while the one its zone chose lies all behind locked doors (the upper floor,
# before the upper big door opens), the first it can reach: the living room, or the kitchen,
# rather than waiting on the landing behind that door for the player to open it.
FALLBACK_PATROLS = [9, 10]

# How it sees and chases: the aim of its three front probes either side of its way and of the
# three behind, how far they reach, and how it runs after one it has seen: slower than a player
# (6), so that one who turns and runs at once can get away, and one who walks into its reach is
# struck at once.
FRONT_FAN = 40
BACK_FAN = 40
SIGHT = {"rayCastDistance": 18, "isBackRayCast": True}
CHASE = {"agentSpeed": 3.5, "agentRunningSpeed": 4.0, "runWhileFollow": True, "attackDistance": 2.2}

# Zone volumes (centre, size, tag) where the player walks; a zone's tag names the set it sends the
# enemy to.
ZONES = [
    ((7, U + 2, 21), (13.4, 4, 17.4), "1"),
    ((19, U + 2, 27), (9.4, 4, 5.4), "2"),
    ((27, U + 2, 22.5), (25, 4, 8.4), "3"),
    ((19, U + 2, 15), (9.4, 4, 5.4), "4"),
    ((38, U + 2, 15), (3.4, 4, 5.4), "5"),
    # The kitchen, the stair hall by the bench and the corner under the landing (the lower door)
    # send it up; the stairs and their foot, which the player comes down by, keep it where it is.
    ((19, 2, 21), (9.4, 4, 17.4), "6"),
    ((32, 2, 23.85), (15.4, 4, 11.7), "6"),
    ((38, 2, 15.15), (3.4, 4, 5.7), "6"),
    ((30.3, 3.5, 15.15), (12, 7, 5.7), "5"),
    ((27, 2, 6), (25.4, 4, 11.4), "7"),
    ((7, 2, 15), (13.4, 4, 29.4), "8"),
]


def trigger(name, centre, size, tag, extra=()):
    return obj(name, [comp("BoxCollider", isTrigger=True, size=list(size))] + list(extra),
               position=centre, tag=tag)


def enemy():
    # The six probes' aim: a wide front fan that spots a player in the open well off its way, far
    # enough off to run, and three behind.
    probes = [("rayCastPosition_Middle", 0), ("rayCastPosition_Right", FRONT_FAN),
              ("rayCastPosition_Left", -FRONT_FAN), ("rayCastPosition_Back_Middle", 180),
              ("rayCastPosition_Back_Right", 180 - BACK_FAN),
              ("rayCastPosition_Back_Left", 180 + BACK_FAN)]
    fields = {name: "Enemy/" + name for name, _ in probes}
    animator = comp(
        "AnimationController",
        parameters=[{"name": "Walk", "kind": "Bool"}, {"name": "Idle", "kind": "Bool"},
                    {"name": "Run", "kind": "Trigger"}, {"name": "Attack", "kind": "Trigger"}],
        defaultState="Idle",
        # The limbs: a sway standing, a stride walking, a longer and quicker one running, and
        # the arms raised to strike.
        states=[{"name": "Idle", "loop": True, "limbStride": 3, "limbPace": 1.5},
                {"name": "Walk", "loop": True, "limbStride": 28, "limbPace": 6},
                {"name": "Run", "loop": True, "limbStride": 50, "limbPace": 11},
                {"name": "Attack", "length": 1.2, "limbStrike": 150,
                 "events": [{"time": 0.45, "handler": "PlayHitSound"}]}],
        transitions=[
            {"from": "*", "to": "Attack", "conditions": [{"parameter": "Attack"}], "duration": 0.1},
            {"from": "Walk", "to": "Run", "conditions": [{"parameter": "Run"}], "duration": 0.2},
            {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Walk"}], "duration": 0.2},
            {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Idle"}], "duration": 0.2},
            {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Idle"}], "duration": 0.2},
        ])
    return obj("Enemy", [
        # Its body and its agent are of one width: the paths it is given fit its body.
        comp("CapsuleCollider", height=3.5, radius=RADIUS, center=[0, 1.75, 0]),
        comp("Rigidbody", isKinematic=True, useGravity=False, mass=90),
        comp("NavAgent", speed=CHASE["agentSpeed"], acceleration=12, angularSpeed=360, autoBraking=False,
             radius=RADIUS),
        animator,
        comp("EnemyController",
             agent="Enemy", animator="Enemy", lookAtTransform="Enemy/Face",
             idleTime=4, distanceBTWPlayerandEnemy_X_Axis=15, graceAfterRevive=5,
             strikeRumble=0.9, strikeRumbleSeconds=0.6,
             patrolPoints=[{"patrolPoints": ["PatrolPoints/Set%d/P%d" % (s + 1, p)
                                             for p in range(len(points))]}
                           for s, points in enumerate(PATROLS)],
             doorGroups=["Doors", "Hiding"], doorClearAngle=75, doorPatience=4,
             stepsAudioSource="Enemy/Steps", breathAudioSource="Enemy/Breath",
             chaseMusic="Enemy/ChaseMusic", walkSteps="EnemyWalk", runSteps="EnemyRun",
             idleBreathSeconds=3,
             revivePatrols=[{"point": "PlayerSpawnPoint/" + point, "patrol": patrol - 1}
                            for point, patrol in REVIVE_PATROLS],
             revivePatrolSeconds=30, fallbackPatrols=[p - 1 for p in FALLBACK_PATROLS],
             detectionLayer=SIGHT_MASK, **SIGHT, **CHASE, **fields),
    ], [figure(), obj("Face", [], position=(0, 3.0, 0.5)),
        # Its steps and its breath sound from one place, its body at about a player's ear height,
        # so a player hears one enemy in one place: level with them on their floor, and a storey
        # above or below them on another.
        obj("Steps", [comp("AudioSource", clip="EnemyWalk", **STEPS)], position=VOICE),
        obj("Breath", [comp("AudioSource", clip="EnemyBreath", **BREATH)], position=VOICE),
        obj("ChaseMusic", [comp("AudioSource", clip="ChaseMusic", loop=True, spatial=False,
                                music=True)])] +
       [obj(name, [], position=(0, 3.0, 0.1), rotation=[0, yaw, 0]) for name, yaw in probes],
       position=(30, 0, 22), layer=11)


def patrol_points():
    return obj("PatrolPoints", children=[
        obj("Set%d" % (s + 1), children=[obj("P%d" % p, [], position=point)
                                         for p, point in enumerate(points)])
        for s, points in enumerate(PATROLS)])


def zones():
    return obj("Zones", children=[trigger("Zone%d" % (i + 1), c, s, tag)
                                  for i, (c, s, tag) in enumerate(ZONES)])


# Where it stops a while when it walks through (an idle point), or goes straight on to its next
# point (a walk point).
WAYPOINTS = [
    ("BedroomIdle", (10, U + 1.5, 24), "IdleWayPoint"),
    ("KitchenIdle", (19, 1.5, 24), "IdleWayPoint"),
    ("LivingWalk", (34, 1.5, 6), "WalkWayPoint"),
]


def waypoints():
    return obj("WayPoints", children=[trigger(name, at, (2, 3, 2), tag)
                                      for name, at, tag in WAYPOINTS])


def trap():
    # A trap holds the player's feet (the movement control) for a while, then lets go.
    return comp("Trap", holdTime=8)


def traps():
    # Traps in this group are for the level designer's other layouts: the level switches the
    # group off at start. The live trap lies in the laundry, off the way through the house.
    return [
        obj("traps", children=[
            trigger("TrapCorridor", (26, U + 0.3, 21), (1.6, 0.6, 1.6), "Untagged", [trap()]),
            trigger("TrapKitchen", (19, 0.3, 16), (1.6, 0.6, 1.6), "Untagged", [trap()]),
        ]),
        trigger("LaundryTrap", (7, 0.3, 22), (1.6, 0.6, 1.6), "Untagged", [trap()]),
    ]


def scares():
    def scare(name, figure_at, box_centre, box_size, figure, clips):
        # The scream comes from the figure: the volume's object stands where it does (at its
        # chest), and its box reaches out to where one walks in.
        at = (figure_at[0], figure_at[1] + 1.8, figure_at[2])
        return obj(name, [
            comp("BoxCollider", isTrigger=True, size=list(box_size),
                 center=[round(c - a, 3) for c, a in zip(box_centre, at)]),
            comp("AudioSource", clip=clips[0]),
            comp("ScarePlayerTrigger", enemyScary="Scares/" + figure, audioClips=clips)],
            position=at)
    def glare():
        # A cold light on the figure's face from below, so that it shows wherever the beam is.
        return obj("Glare", [comp("Light", color={"r": 0.75, "g": 0.85, "b": 1.0}, intensity=1.6,
                                  range=4.5)], position=(0, 2.6, 1.2))
    # Each figure stands a few metres ahead of one who walks into its scare, facing them, in the
    # room they come into: the library's before the big bookcase, seen as one steps in from
    # the corridor; the kitchen's past the table, seen as one comes in from the stair hall,
    # straight on or toward the table.
    library, kitchen = (19.8, U, 28.0), (16.5, 0, 22.0)
    return obj("Scares", children=[
        obj("zombie2", [], [figure(skin=(0.5, 0.52, 0.45), cloth=(0.2, 0.18, 0.16), height=3.3),
                            glare()],
            position=library, rotation=[0, 180, 0], active=False),
        obj("zombie1", [], [figure(skin=(0.45, 0.5, 0.42), cloth=(0.15, 0.12, 0.1), height=3.4),
                            glare()],
            position=kitchen, rotation=[0, 90, 0], active=False),
        # Just inside the library door, and just inside the kitchen's door from the stair hall.
        scare("LibraryScare", library, (19, U + 1.75, 25.3), (2.4, 3.5, 1.8), "zombie2",
              ["Scare0", "Scare1", "Scare2"]),
        scare("KitchenScare", kitchen, (21.2, 1.75, 23.4), (1.6, 3.5, 3.8), "zombie1", ["Scare0"]),
    ])


# The opening: the camera drifts through the dark bedroom, past the bed and the book on the
# nightstand, turns to find a figure watching from the far corner, and comes to rest facing the
# door, the way out. (seconds, where the camera is, what it looks at)
OPENING_LENGTH = 12.0
OPENING_PATH = [
    (0.0, (2.2, U + 3.6, 13.6), (8.0, U + 1.4, 27.5)),
    (3.0, (3.4, U + 3.4, 17.5), (12.9, U + 1.5, 28.7)),
    (5.5, (6.5, U + 3.3, 21.5), (10.0, U + 1.8, 27.5)),
    (7.5, (9.0, U + 3.2, 22.5), (12.5, U + 2.6, 17.0)),
    (9.5, (9.8, U + 3.2, 21.8), (12.6, U + 2.9, 13.8)),
    (12.0, (11.0, U + 3.1, 21.0), (14.0, U + 2.4, 21.0)),
]
OPENING_WATCHER = (12.6, U, 13.4)  # in the corner by the wardrobe wall, facing into the room
# What the opening hides while its camera shows: the controls but the pause, and the lines of play.
OPENING_HIDES = ["playerControls/" + n for n in ("MoveControl", "pickUpHand_BTN", "dropHand_BTN",
                                                  "performTask_BTN", "doorOpenClose_BTN",
                                                  "Crosshair")] + ["progressText", "hintText",
                                                                   "timeText"]


def _spline(points, t):
    """Catmull-Rom through the (time, value) points at time t, holding the ends."""
    times = [p[0] for p in points]
    i = max(0, min(len(points) - 2, next((k for k in range(len(times) - 1) if t < times[k + 1]),
                                         len(times) - 2)))
    p0 = points[max(0, i - 1)][1]
    p1, p2 = points[i][1], points[i + 1][1]
    p3 = points[min(len(points) - 1, i + 2)][1]
    u = min(1.0, max(0.0, (t - times[i]) / (times[i + 1] - times[i])))
    u = u * u * (3 - 2 * u) if i in (0, len(points) - 2) else u  # ease in at the start, out at the end
    return tuple(0.5 * ((2 * b) + (-a + c) * u + (2 * a - 5 * b + 4 * c - d) * u * u
                        + (-a + 3 * b - 3 * c + d) * u ** 3) for a, b, c, d in zip(p0, p1, p2, p3))


def _look(frm, to):
    """Euler degrees [x, y, 0] of a camera at `frm` looking at `to`."""
    dx, dy, dz = (b - a for a, b in zip(frm, to))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return [round(pitch, 2), round(yaw, 2), 0]


def opening_move():
    """The camera's slow move as keyframes every quarter second (the controller blends between
    them in straight steps, so many keys make a smooth curve)."""
    keys = []
    steps = int(OPENING_LENGTH * 4)
    for i in range(steps + 1):
        t = OPENING_LENGTH * i / steps
        at = _spline([(p[0], p[1]) for p in OPENING_PATH], t)
        target = _spline([(p[0], p[2]) for p in OPENING_PATH], t)
        keys.append({"time": round(t, 3), "localPosition": [round(v, 3) for v in at],
                     "localRotation": _look(at, target)})
    return comp("AnimationController", defaultState="Move",
                states=[{"name": "Move", "length": OPENING_LENGTH, "keys": keys}])


def opening_title():
    """The title over the opening, low on the screen as films put it, below where the level's
    dialogues stand; a dialogue over the opening (the pause) hides it."""
    return obj("Title", [rect([0.5, 0.5], [0, 0], [1920, 1080]), comp("Notice")], [
        label("Name", "LOCKHOUSE", anchor=(0.5, 0), offset=(0, 125), size=(1400, 110), font=90),
        label("Line", "It knows this house better than you do.", anchor=(0.5, 0),
              offset=(0, 45), size=(1400, 50), font=34),
    ])


def cut_scenes():
    ending_enemy = obj("CutSceneEnemy", [
        comp("AnimationController",
             parameters=[{"name": n, "kind": "Bool"} for n in ("Sit", "Cry", "Yelling")],
             states=[{"name": "Play", "length": 12,
                      "events": [{"time": 1.0, "handler": "MakeEnemySit"},
                                 {"time": 3.0, "handler": "PlaySitCryingSound"},
                                 {"time": 4.0, "handler": "EnemyCrying"},
                                 {"time": 8.0, "handler": "EnemyYelling"}]}]),
        comp("CutSceneTask"),
    ], [figure()], position=(6, 0, -4))
    return [
        obj("StartingCutScene", [comp("StartingCutScene", camera="StartingCutScene/CutSceneCamera",
                                      blackSheet="Canvas/BlackSheet",
                                      hideWhilePlaying=["Canvas/" + n for n in OPENING_HIDES])],
            [obj("CutSceneCamera", [comp("Camera", fieldOfView=55), opening_move()],
                 [opening_title()], position=OPENING_PATH[0][1], rotation=[10, 0, 0]),
             obj("Watcher", [], [figure()], position=OPENING_WATCHER, rotation=[0, -35, 0])]),
        obj("EndingCutScene", [], [
            obj("EndingCamera", [comp("Camera")], position=(6, 3, -10)),
            ending_enemy,
        ], active=False),
    ]


def world():
    return [patrol_points(), zones(), waypoints(), *traps(), scares(), *cut_scenes()]
