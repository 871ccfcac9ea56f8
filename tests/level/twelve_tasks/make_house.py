#!/usr/bin/env python3
"""The house with a twelfth task, added as any item is: its row of the item record (copper_key.h
beside this file, built into this test's game), its row of the house's ITEMS with where the key
and its padlock lie, the padlock's colour, and two steps of the autoplayer's road.

Writes gameplay.json and settings/autoplay.json into the content folder given (a copy of the
game's own)."""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import make_content  # noqa: E402
import models  # noqa: E402
import house  # noqa: E402

models.COLOURS["Copper"] = (0.72, 0.42, 0.2)
# The key lies on the living room's side table with the old key and the bolt cutter; its padlock
# hangs on the front door's right leaf.
house.ITEMS.append(house.Item("CopperKey", "Locks/CopperLock", "copperLock", "MainEntrance",
                              place=((20.0, 1.6, 2.4), "A copper key.",
                                     (7.0, 2.3, 0.45), "A copper padlock.")))

out = sys.argv[1]
make_content.OUT = out
make_content.write("gameplay.json", house.gameplay())
road_file = os.path.join(out, "settings", "autoplay.json")
with open(road_file) as f:
    road = json.load(f)
road["steps"][-1]["anyOrder"].append([{"take": "CopperKey"}, {"use": "CopperLock"}])
with open(road_file, "w") as f:
    json.dump(road, f, indent=1)
