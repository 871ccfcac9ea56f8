"""How each room of the house rings: the reverb a sound heard in it gets (an AudioRoom on the room).

A room's surfaces decide it: tiles and bare plaster give a long bright tail, rugs, a bed,
curtains and shelves of books soak it up and dull its highs. The figures are EFX reverb's
(docs/architecture.md, Sound): decayTime in seconds for the tail to fall 60 dB, decayHighRatio
of that for the highs, gains of the reverb, its first echoes and its tail, their delays in seconds.
"""
from make_content import comp

# The figures of each kind of room, in the order of FIELDS.
FIELDS = ("decayTime", "decayHighRatio", "density", "diffusion", "gain", "gainHigh",
          "reflectionsGain", "reflectionsDelay", "lateGain", "lateDelay")
SURFACES = {
    # Tiled floor and walls, hard cupboards: the kitchen and the laundry ring.
    "tiled": (1.9, 0.9, 1.0, 0.9, 0.45, 0.85, 0.7, 0.006, 1.8, 0.012),
    # Bare boards and plaster up to the roof: the hall, the stairs, the corridor.
    "bare": (1.4, 0.7, 1.0, 1.0, 0.32, 0.7, 0.4, 0.012, 1.2, 0.02),
    # Chairs, a sofa, a desk, boxes: some ring, soon gone.
    "furnished": (0.6, 0.5, 0.8, 1.0, 0.22, 0.5, 0.2, 0.005, 0.7, 0.01),
    # A bed, a rug and curtains, or walls of books: dry.
    "soft": (0.3, 0.4, 0.6, 1.0, 0.12, 0.35, 0.08, 0.004, 0.3, 0.006),
}

# Each room of the house by its name in house.ROOMS; a room not named here (the garden in front
# of the house) has no room sound: outdoors is dry.
ROOMS = {
    "Hall": "bare", "Living": "furnished", "Laundry": "tiled", "Kitchen": "tiled",
    "StairHall": "bare", "Bedroom": "soft", "Office": "furnished", "Corridor": "bare",
    "Library": "soft", "Secret": "bare", "Storage": "furnished", "StairWell": "bare",
    "Landing": "bare",
}


def audio_room(name, size):
    """The room's AudioRoom over its box of `size`, or nothing for a room without one."""
    surface = ROOMS.get(name)
    if surface is None:
        return []
    return [comp("AudioRoom", size=list(size), **dict(zip(FIELDS, SURFACES[surface])))]


def check(names):
    """Every room named here is one of the house's."""
    unknown = sorted(set(ROOMS) - set(names))
    assert not unknown, "room_sound.ROOMS names rooms the house lacks: %s" % ", ".join(unknown)
