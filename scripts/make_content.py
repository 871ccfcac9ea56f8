#!/usr/bin/env python3
"""Writes the game's scene files in content/: the splash, the menu and the house.

The scenes are plain data; this script is how they are laid out, so that the house's geometry
(rooms, doorways, where each item lies) is written once, in numbers that can be read. Run it after
changing the house and commit both. docs/house.md draws the plan.
"""
import json
import math
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# ---------------------------------------------------------------- helpers


def obj(name, components=None, children=None, position=None, rotation=None, tag=None, layer=None,
        active=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        o["rotation"] = rotation
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def key_bindings(keys):
    """The buttons each key presses ({"E": [button paths]}): the first a finger could press wins."""
    return [comp("KeyBinding", key=k, buttons=list(paths)) for k, paths in keys.items()]


def bind(target, handler, arg=None):
    b = {"target": target, "handler": handler}
    if arg is not None:
        b["arg"] = arg
    return b


def mesh(kind, size, color, texture=None, center=None, roughness=None, emissive=None, limb=None,
         rotation=None):
    """A MeshRenderer: a primitive of `size` (full extents) with a material, turned by `rotation`
    (degrees about x, y, z, or a quaternion x, y, z, w) about its centre."""
    c = comp("MeshRenderer", mesh=kind, size=[round(v, 3) for v in size],
             color={"r": color[0], "g": color[1], "b": color[2]})
    if texture:
        c["texture"] = texture
    if center is not None:
        c["center"] = [round(v, 3) for v in center]
    if rotation is not None:
        c["rotation"] = ([round(v, 4) for v in rotation] if len(rotation) == 3 else
                         {k: round(v, 5) for k, v in zip("xyzw", rotation)})
    if roughness is not None:
        c["roughness"] = roughness
    if emissive:
        c["emissive"] = True
    if limb:
        c["limb"] = limb
    return c


def figure(skin=(0.66, 0.62, 0.56), cloth=(0.1, 0.09, 0.09), height=3.5, eyes=(1.0, 0.1, 0.05)):
    """A standing figure of primitives, feet at the origin, facing +Z: a gaunt body in a ragged
    coat, a pale bald head with a jaw, hollow cheeks and glowing eyes, long arms with hands swung
    from the shoulders and legs with boots swung from the hips as it walks, runs and strikes."""
    k = height / 3.5
    hip, shoulder = 1.6 * k, 2.85 * k

    def m(kind, size, colour, centre, texture=None, **kw):
        return mesh(kind, tuple(v * k for v in size), colour, texture,
                    center=tuple(v * k for v in centre), **kw)

    dark = tuple(c * 0.5 for c in cloth)
    parts = [
        obj("Torso", [
            m("box", (0.95, 0.75, 0.45), cloth, (0, 0.3, 0), "fabric"),      # the chest
            m("box", (0.75, 0.6, 0.38), cloth, (0, -0.35, 0), "fabric"),     # the belly
            m("box", (0.8, 0.1, 0.42), dark, (0, -0.62, 0)),                 # a belt
            m("box", (0.85, 0.45, 0.44), dark, (0, -0.85, 0), "fabric"),     # the coat's skirt
            m("sphere", (0.32, 0.3, 0.32), cloth, (-0.5, 0.58, 0), "fabric"),
            m("sphere", (0.32, 0.3, 0.32), cloth, (0.5, 0.58, 0), "fabric"),
            m("cylinder", (0.2, 0.3, 0.2), skin, (0, 0.8, 0.02), "plaster"),  # the neck
        ], position=(0, 2.25 * k, 0)),
        obj("Head", [
            m("sphere", (0.55, 0.68, 0.6), skin, (0, 0, 0), "plaster"),
            m("box", (0.38, 0.18, 0.36), skin, (0, -0.27, 0.07), "plaster"),  # the jaw
            m("box", (0.3, 0.05, 0.04), (0.08, 0.02, 0.02), (0, -0.24, 0.26)),  # the mouth
            m("sphere", (0.14, 0.1, 0.06), (0.12, 0.08, 0.08), (-0.12, 0.06, 0.25)),
            m("sphere", (0.14, 0.1, 0.06), (0.12, 0.08, 0.08), (0.12, 0.06, 0.25)),
        ], position=(0, 3.3 * k, 0)),
        obj("EyeL", [mesh("sphere", (0.08 * k,) * 3, eyes, emissive=True)],
            position=(-0.12 * k, 3.36 * k, 0.28 * k)),
        obj("EyeR", [mesh("sphere", (0.08 * k,) * 3, eyes, emissive=True)],
            position=(0.12 * k, 3.36 * k, 0.28 * k)),
    ]
    for side, x in (("left", -1), ("right", 1)):
        parts.append(obj(side.capitalize() + "Arm", [
            m("capsule", (0.2, 0.85, 0.2), cloth, (0, -0.38, 0), "fabric", limb=side + "Arm"),
            m("capsule", (0.15, 0.85, 0.15), skin, (0, -1.08, 0.02), "plaster", limb=side + "Arm"),
            m("box", (0.14, 0.28, 0.2), skin, (0, -1.56, 0.04), "plaster", limb=side + "Arm"),
        ], position=(x * 0.6 * k, shoulder, 0)))
        parts.append(obj(side.capitalize() + "Leg", [
            m("capsule", (0.3, 1.0, 0.3), dark, (0, -0.45, 0), "fabric", limb=side + "Leg"),
            m("capsule", (0.24, 0.8, 0.24), dark, (0, -1.1, 0), "fabric", limb=side + "Leg"),
            m("box", (0.26, 0.16, 0.46), (0.06, 0.05, 0.04), (0, -1.52, 0.08), limb=side + "Leg"),
        ], position=(x * 0.24 * k, hip, 0)))
    return obj("Figure", children=parts)


def rect(anchor, offset, size):
    return comp("UiRect", anchor=anchor, offset=offset, size=size)


def button(name, handlers, anchor=(0.5, 0.5), offset=(0, 0), size=(360, 110), label=None,
           active=None, children=None, interactable=None):
    comps = [rect(list(anchor), list(offset), list(size)),
             comp("Image", sprite="button"),
             comp("Button", onClick=handlers)]
    if interactable is not None:
        comps[-1]["interactable"] = interactable
    kids = list(children or [])
    if label:
        kids.append(obj("Label", [rect([0.5, 0.5], [0, 0], list(size)),
                                  comp("TextLabel", text=label, fontSize=40)]))
    return obj(name, comps, kids, active=active)


def label(name, text, anchor=(0.5, 0.5), offset=(0, 0), size=(800, 80), font=40, active=None):
    return obj(name, [rect(list(anchor), list(offset), list(size)),
                      comp("TextLabel", text=text, fontSize=font)], active=active)


def panel(name, children, active=True, sprite="panel", size=(1920, 1080)):
    return obj(name, [rect([0.5, 0.5], [0, 0], list(size)), comp("Image", sprite=sprite)],
               children, active=active)


def settings_panel(settings, back, path, size=(1920, 1080), modal=False):
    """The settings panel at `path`: sliders for the look sensitivity and the two volumes, switches
    for inverted look and captions, sliders of three stops for 3D sound (off, on, headphones) and
    for how finely the house is drawn (fast, balanced, fine),
    each with its line of text to its left, and Back (which runs `back`). `settings` is the
    scene's GameSettings."""
    rows = []
    for y, name, handler in ((290, "LookSensitivitySlider", "LookSensitivityChanged"),
                             (190, "InvertLookToggle", "InvertLookChanged"),
                             (90, "MusicVolumeSlider", "MusicVolumeChanged"),
                             (-10, "EffectsVolumeSlider", "EffectsVolumeChanged"),
                             (-110, "CaptionsToggle", "CaptionsChanged"),
                             (-210, "SpatialSoundSlider", "SpatialSoundChanged"),
                             (-310, "QualitySlider", "QualityChanged")):
        slider = name.endswith("Slider")
        width = 560 if slider else 200
        text = obj(name.replace("Slider", "Text").replace("Toggle", "Text"), [rect([0, 0.5], [-300, 0], [560, 80]),
                            comp("TextLabel", text="", fontSize=40)])
        comps = [rect([0.5, 0.5], [50 + width / 2, y], [width, 60 if slider else 80]),
                 comp("Image", sprite="button")]
        if slider:
            comps.append(comp("Slider", onValueChanged=[bind(settings, handler)]))
        else:
            comps.append(comp("Toggle", onValueChanged=[bind(settings, handler)]))
            comps.append(comp("Button", onClick=[
                bind({"object": path + "/" + name, "component": "Toggle"}, "Flip")]))
        rows.append(obj(name, comps, [text]))
    p = panel("SettingsPanel", [label("Title", "Settings", offset=(0, 410), font=70)] + rows + [
        button("SettingsBackButton", back, offset=(0, -410), size=(300, 90), label="Back")],
        active=False, size=size)
    p["components"].append(comp("Activation"))
    if modal:
        p["components"].append(comp("Modal"))
    return p


def settings_fields(panel_path):
    """The GameSettings fields that point into the settings panel at `panel_path`."""
    f = {}
    for field, name in (("lookSensitivity", "LookSensitivitySlider"),
                        ("invertLook", "InvertLookToggle"), ("musicVolume", "MusicVolumeSlider"),
                        ("effectsVolume", "EffectsVolumeSlider"), ("captions", "CaptionsToggle"),
                        ("spatialSound", "SpatialSoundSlider"), ("quality", "QualitySlider")):
        kind = "Slider" if name.endswith("Slider") else "Toggle"
        f[field + kind] = panel_path + "/" + name
        f[field + "Text"] = "%s/%s/%sText" % (panel_path, name, field[0].upper() + field[1:])
    return f


def sound_file(clip):
    """Where a clip's sound is: scripts/make_sounds.py makes them at build time."""
    return "sounds/%s.wav" % clip


MENU_CLIPS = [{"name": "Click", "length": 0.15}, {"name": "Typing", "length": 0.6},
              {"name": "Locked", "length": 0.6}]


def write(name, scene):
    path = os.path.join(OUT, name)
    with open(path, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path))


# ---------------------------------------------------------------- splash


def splash():
    return {
        "scene": "Splash",
        "objects": [
            obj("Splash", [comp("SplashManager")]),
            obj("Canvas", [rect([0.5, 0.5], [0, 0], [1920, 1080])], [
                panel("Logo", [label("Title", "LOCKHOUSE", font=120)], sprite="splash"),
            ]),
        ],
    }


# ---------------------------------------------------------------- menu


def main_menu():
    menu = "Menu"
    shared = {"object": menu, "component": "SharedContentHandler"}
    mainmgr = {"object": menu, "component": "MainMenuManeger"}
    levels = {"object": menu, "component": "LevelSelection"}
    level_buttons = []
    for i in range(8):
        col, row = i % 4, i // 4
        level_buttons.append(button(
            "LevelButton%d" % i, [bind(levels, "Level_Selected", i)],
            offset=(-450 + col * 300, 120 - row * 260), size=(240, 220), label=str(i + 1),
            children=[obj("Lock", [rect([0.5, 0.5], [0, 0], [240, 220]),
                                   comp("Image", sprite="lock"),
                                   # a locked tile answers a press with a rattle and a line
                                   comp("Button", onClick=[bind(levels, "LockedLevel")])])]))
    canvas = obj("Canvas", [rect([0.5, 0.5], [0, 0], [1920, 1080]),
                            *key_bindings({"Escape": ["Canvas/SettingsPanel/SettingsBackButton"]})], [
        panel("mainMenu_Panel", [
            label("Title", "LOCKHOUSE", offset=(0, 380), font=110, size=(1400, 160)),
            button("PlayButton", [bind(shared, "OpenModeSelectionPanelFromMainMenu")],
                   offset=(0, 120), label="Play"),
            button("RateUsButton", [bind(mainmgr, "RateUs")], offset=(0, -20), label="Rate us"),
            button("MoreGamesButton", [bind(mainmgr, "MoreGamesLink")], offset=(0, -160),
                   label="More games"),
            button("ExitButton", [bind(mainmgr, "Exit")], offset=(0, -300), label="Exit"),
            button("CashButton", [bind(shared, "Rewarded_Video_Show")], anchor=(1, 1),
                   offset=(-330, -80), size=(200, 90), label="+ Cash"),
            label("playerCash", "0", anchor=(1, 1), offset=(-130, -80), size=(200, 90)),
            button("SettingsButton", [bind("Canvas/mainMenu_Panel", "Hide"),
                                      bind("Canvas/SettingsPanel", "Show")],
                   anchor=(0, 1), offset=(190, -80), size=(300, 90), label="Settings"),
        ]),
        settings_panel({"object": menu, "component": "GameSettings"},
                       [bind("Canvas/SettingsPanel", "Hide"), bind("Canvas/mainMenu_Panel", "Show")],
                       "Canvas/SettingsPanel"),
        panel("modeSelectionPanel", [
            label("Title", "Choose a mode", offset=(0, 300), font=80),
            button("EnemyModeButton", [bind(shared, "EnemyMode"),
                                       bind("Canvas/modeSelectionPanel", "Hide"),
                                       bind("Canvas/levelSelection_Panel", "Show")],
                   offset=(-250, 0), size=(420, 160), label="Enemy mode"),
            button("GhostModeButton", [bind(shared, "GhostMode"),
                                       bind("Canvas/modeSelectionPanel", "Hide"),
                                       bind("Canvas/levelSelection_Panel", "Show")],
                   offset=(250, 0), size=(420, 160), label="Ghost mode"),
            button("ModeBackButton", [bind(shared, "BackToMainMenuFromModeSelection")],
                   anchor=(0, 1), offset=(150, -80), size=(220, 90), label="Back"),
        ], active=False),
        panel("levelSelection_Panel", [
            label("Title", "Choose a level", offset=(0, 400), font=80),
            *level_buttons,
            label("LockedLine", "", offset=(0, -420), size=(1400, 80)),
            button("LevelBackButton", [bind(levels, "Back")], anchor=(0, 1), offset=(150, -80),
                   size=(220, 90), label="Back"),
        ], active=False),
        panel("loadingPanel", [label("Loading", "Loading...", font=70)], active=False),
    ])
    # Panels that buttons show and hide carry an Activation.
    for p in canvas["children"]:
        if p["name"] in ("modeSelectionPanel", "levelSelection_Panel", "mainMenu_Panel"):
            p["components"].append(comp("Activation"))
    return {
        "scene": "MainMenu",
        "clips": [dict(c, file=sound_file(c["name"])) for c in MENU_CLIPS],
        "objects": [
            obj("Ads", [comp("AdNetworkScript")]),
            obj(menu, [
                comp("SharedContentHandler",
                     mainMenu_Panel="Canvas/mainMenu_Panel",
                     levelSelection_Panel="Canvas/levelSelection_Panel",
                     loadingPanel="Canvas/loadingPanel",
                     modeSelectionPanel="Canvas/modeSelectionPanel",
                     rewarded_Video_Cash=100,
                     playerCash="Canvas/mainMenu_Panel/playerCash",
                     typerAudioSource={"object": "Sounds/Typer", "component": "AudioSource"},
                     buttonAudioSource={"object": "Sounds/Click", "component": "AudioSource"},
                     typingClip="Typing",
                     moreGamesLink="https://lockhouse.example/more-games",
                     deletePreferences=False),
                comp("MainMenuManeger"),
                comp("GameSettings", **settings_fields("Canvas/SettingsPanel")),
                comp("LevelSelection",
                     levels_BTN=["Canvas/levelSelection_Panel/LevelButton%d" % i for i in range(8)],
                     lockedLine="Canvas/levelSelection_Panel/LockedLine",
                     lockedText="Locked. Get out of the level before it first.",
                     lockedSound={"object": "Sounds/Locked", "component": "AudioSource"}),
            ]),
            obj("Sounds", children=[
                obj("Click", [comp("AudioSource", clip="Click", spatial=False)]),
                obj("Typer", [comp("AudioSource", clip="Typing", spatial=False)]),
                obj("Locked", [comp("AudioSource", clip="Locked", spatial=False)]),
            ]),
            canvas,
        ],
    }


# ---------------------------------------------------------------- ad settings


def ad_settings():
    # The game's identifiers at its three ad networks, and how the simulated networks behave by
    # default: every network fills, so a new player can revive. `run --ads FILE` overrides any
    # of it for one run.
    return {
        "identifiers": {
            "vantorPlacementID": "1739542",
            "appID": "ca-app-pub-6148027359184620~4920836157",
            "interstitialADMobID": "ca-app-pub-6148027359184620/7305918264",
            "rewardedVideoADMobID": "ca-app-pub-6148027359184620/2851740396",
            "interstitialFBID": "602381749156023_602384915720648",
            "rewardedVideoFBID": "602381749156023_602385177346290",
        },
        "admob": {"fill": True, "loadSeconds": 1, "showSeconds": 3},
        "audienceInterstitial": {"fill": True, "loadSeconds": 1, "showSeconds": 3,
                                 "impression": True, "click": False},
        "audienceRewardedVideo": {"fill": True, "loadSeconds": 1, "showSeconds": 5,
                                  "impression": True, "click": False},
        "vantor": {"interstitialReady": True, "rewardedReady": True, "readySeconds": 1,
                   "result": "finished", "showSeconds": 5},
    }


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    # Settings live below the scene folder: every .json directly in it is a scene file.
    os.makedirs(os.path.join(OUT, "settings"), exist_ok=True)
    write(os.path.join("settings", "ads.json"), ad_settings())
    write("splash.json", splash())
    write("main_menu.json", main_menu())
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import house  # noqa: E402  (the gameplay scene lives in its own file: it is large)
    write("gameplay.json", house.gameplay())
