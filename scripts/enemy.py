"""The enemy, its patrol sets and the zones that switch them, the waypoints, the traps, the jump
scares and the two cut scenes."""

from make_content import comp, figure, obj

U = 6.0  # the upper floor
SIGHT_MASK = [0, 9, 10, 14]

# Eight patrol sets of four points, one per part of the house; zone "N" selects set N.
PATROLS = [
    [(4, U, 16), (10, U, 24), (16, U, 21), (26, U, 21)],            # 1 bedroom, corridor
    [(16, U, 21), (19, U, 27), (22, U, 27), (30, U, 21)],           # 2 library
    [(33, U, 21), (38, U, 21), (35, U, 27), (28, U, 21)],           # 3 east corridor, storage
    [(19, U, 15), (22, U, 14), (16, U, 21), (19, U, 21)],           # 4 office
    [(38, U, 15), (38, U, 21), (28, 0, 15), (34, 0, 21)],           # 5 landing and stairs
    [(28, 0, 22), (36, 0, 27), (19, 0, 24), (30, 0, 16)],           # 6 stair hall, kitchen
    [(20, 0, 6), (34, 0, 6), (26, 0, 9), (16, 0, 3)],               # 7 living room
    [(7, 0, 6), (7, 0, 20), (3, 0, 5), (10, 0, 25)],                # 8 hall, laundry
]

# Zone volumes (centre, size) where the player walks.
ZONES = [
    ((7, U + 2, 21), (13.4, 4, 17.4)),
    ((19, U + 2, 27), (9.4, 4, 5.4)),
    ((27, U + 2, 22.5), (25, 4, 8.4)),
    ((19, U + 2, 15), (9.4, 4, 5.4)),
    ((38, U + 2, 15), (3.4, 4, 5.4)),
    ((27, 2, 21), (25.4, 4, 17.4)),
    ((27, 2, 6), (25.4, 4, 11.4)),
    ((7, 2, 15), (13.4, 4, 29.4)),
]


def trigger(name, centre, size, tag, extra=()):
    return obj(name, [comp("BoxCollider", isTrigger=True, size=list(size))] + list(extra),
               position=centre, tag=tag)


def enemy():
    probes = [("rayCastPosition_Middle", 0), ("rayCastPosition_Right", 25),
              ("rayCastPosition_Left", -25), ("rayCastPosition_Back_Middle", 180),
              ("rayCastPosition_Back_Right", 155), ("rayCastPosition_Back_Left", 205)]
    fields = {name: "Enemy/" + name for name, _ in probes}
    animator = comp(
        "AnimationController",
        parameters=[{"name": "Walk", "kind": "Bool"}, {"name": "Idle", "kind": "Bool"},
                    {"name": "Run", "kind": "Trigger"}, {"name": "Attack", "kind": "Trigger"}],
        defaultState="Idle",
        states=[{"name": "Idle", "loop": True}, {"name": "Walk", "loop": True},
                {"name": "Run", "loop": True},
                {"name": "Attack", "length": 1.2,
                 "events": [{"time": 0.45, "handler": "PlayHitSound"}]}],
        transitions=[
            {"from": "*", "to": "Attack", "conditions": [{"parameter": "Attack"}], "duration": 0.1},
            {"from": "Walk", "to": "Run", "conditions": [{"parameter": "Run"}], "duration": 0.2},
            {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Walk"}], "duration": 0.2},
            {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Idle"}], "duration": 0.2},
            {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Idle"}], "duration": 0.2},
        ])
    return obj("Enemy", [
        comp("CapsuleCollider", height=3.5, radius=0.6, center=[0, 1.75, 0]),
        comp("Rigidbody", isKinematic=True, useGravity=False, mass=90),
        comp("NavAgent", speed=3.5, acceleration=12, angularSpeed=360, autoBraking=False),
        animator,
        comp("EnemyController",
             agent="Enemy", animator="Enemy", lookAtTransform="Enemy/Face",
             agentSpeed=3.5, agentRunningSpeed=6.5, idleTime=4, rayCastDistance=18,
             attackDistance=2.2, distanceBTWPlayerandEnemy_X_Axis=15,
             strikeRumble=0.9, strikeRumbleSeconds=0.6,
             patrolPoints=[{"patrolPoints": ["PatrolPoints/Set%d/P%d" % (s + 1, p)
                                             for p in range(len(points))]}
                           for s, points in enumerate(PATROLS)],
             isBackRayCast=True, detectionLayer=SIGHT_MASK, runWhileFollow=True, **fields),
    ], [figure(), obj("Face", [], position=(0, 3.0, 0.5))] +
       [obj(name, [], position=(0, 3.0, 0.1), rotation=[0, yaw, 0]) for name, yaw in probes],
       position=(30, 0, 22), layer=11)


def patrol_points():
    return obj("PatrolPoints", children=[
        obj("Set%d" % (s + 1), children=[obj("P%d" % p, [], position=point)
                                         for p, point in enumerate(points)])
        for s, points in enumerate(PATROLS)])


def zones():
    return obj("Zones", children=[trigger("Zone%d" % (i + 1), c, s, str(i + 1))
                                  for i, (c, s) in enumerate(ZONES)])


def waypoints():
    return obj("WayPoints", children=[
        trigger("BedroomIdle", (10, U + 1.5, 24), (2, 3, 2), "IdleWayPoint"),
        trigger("KitchenIdle", (19, 1.5, 24), (2, 3, 2), "IdleWayPoint"),
        trigger("LivingWalk", (34, 1.5, 6), (2, 3, 2), "WalkWayPoint"),
    ])


def traps():
    # Traps in this group are for the level designer's other layouts: the level switches the
    # group off at start. The live trap lies in the laundry, off the way through the house.
    return [
        obj("traps", children=[
            trigger("TrapCorridor", (26, U + 0.3, 21), (1.6, 0.6, 1.6), "Untagged", [comp("Trap")]),
            trigger("TrapKitchen", (19, 0.3, 16), (1.6, 0.6, 1.6), "Untagged", [comp("Trap")]),
        ]),
        trigger("LaundryTrap", (7, 0.3, 22), (1.6, 0.6, 1.6), "Untagged", [comp("Trap")]),
    ]


def scares():
    def scare(name, at, figure, clips):
        return trigger(name, at, (3, 3, 3), "Untagged", [
            comp("AudioSource", clip=clips[0]),
            comp("ScarePlayerTrigger", enemyScary="Scares/" + figure, audioClips=clips)])
    return obj("Scares", children=[
        obj("zombie2", [], [figure(skin=(0.5, 0.52, 0.45), cloth=(0.2, 0.18, 0.16), height=3.3)],
            position=(16, U, 26), active=False),
        obj("zombie1", [], [figure(skin=(0.45, 0.5, 0.42), cloth=(0.15, 0.12, 0.1), height=3.4)],
            position=(22, 0, 26), active=False),
        scare("LibraryScare", (19, U + 1.5, 22), "zombie2", ["Scare0", "Scare1", "Scare2"]),
        scare("KitchenScare", (19, 1.5, 26), "zombie1", ["Scare0"]),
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
                                      blackSheet="Canvas/BlackSheet")],
            [obj("CutSceneCamera", [comp("Camera")], position=(20, U + 3, 5),
                 rotation=[10, 0, 0])]),
        obj("EndingCutScene", [], [
            obj("EndingCamera", [comp("Camera")], position=(6, 3, -10)),
            ending_enemy,
        ], active=False),
    ]


def world():
    return [patrol_points(), zones(), waypoints(), *traps(), scares(), *cut_scenes()]
