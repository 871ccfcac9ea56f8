#!/usr/bin/env python3
"""Synthesizes the game's sounds into content/sounds/ as WAV files: doors, drawers, locks, planks,
the wire, the enemy, the traps, the scares, the dread music, the win and the fail.

Every sound is made here from oscillators and noise, so the game owns all of its audio. The build
runs this (the files are not kept in git); the lengths are those of the clip tables of the scenes.
Usage: make_sounds.py [OUT_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import house  # noqa: E402  (the clip tables)

RATE = 22050
TAU = 2 * math.pi


def n_of(seconds):
    return int(seconds * RATE)


class Sound:
    def __init__(self, seconds):
        self.s = [0.0] * n_of(seconds)

    def add(self, at, samples, gain=1.0):
        i0 = n_of(at)
        for i, v in enumerate(samples):
            j = i0 + i
            if j >= len(self.s):
                break
            self.s[j] += v * gain


def env(i, n, attack=0.005, release=0.3):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = math.exp(-t / release) if release > 0 else 1.0
    return a * r


def tone(freq, seconds, release=0.3, attack=0.005, wobble=0.0, shape="sine"):
    n = n_of(seconds)
    out, ph = [], 0.0
    for i in range(n):
        f = freq * (1 + wobble * math.sin(TAU * 5.5 * i / RATE))
        ph += f / RATE
        x = ph % 1.0
        v = math.sin(TAU * x) if shape == "sine" else 2 * x - 1
        out.append(v * env(i, n, attack, release))
    return out


def noise(seconds, release=0.1, cutoff=0.5, rng=None, attack=0.001):
    rng = rng or random.Random(1)
    n = n_of(seconds)
    out, lp = [], 0.0
    for i in range(n):
        lp += cutoff * (rng.uniform(-1, 1) - lp)
        out.append(lp * env(i, n, attack, release))
    return out


def thump(freq=60, seconds=0.5, release=0.12):
    n = n_of(seconds)
    out, ph = [], 0.0
    for i in range(n):
        f = freq * (1 + 1.5 * math.exp(-i / RATE / 0.02))
        ph += f / RATE
        out.append(math.sin(TAU * ph) * env(i, n, 0.001, release))
    return out


def clang(base, seconds, release=0.4):
    ratios = (1.0, 2.76, 5.4, 8.93)
    parts = [tone(base * r, seconds, release / (1 + k * 0.6)) for k, r in enumerate(ratios)]
    return [sum(p[i] for p in parts) / len(parts) for i in range(len(parts[0]))]


def creak(seconds, rng):
    # Stick-slip of a hinge: a buzzy tone whose pitch wanders, in grains.
    n = n_of(seconds)
    out, ph, f = [], 0.0, 220.0
    for i in range(n):
        t = i / RATE
        f += (rng.uniform(-1, 1) * 8 + (260 + 120 * math.sin(TAU * 0.7 * t) - f) * 0.002)
        ph += f / RATE
        grain = 0.5 + 0.5 * math.sin(TAU * 23 * t + 3 * math.sin(TAU * 3 * t))
        out.append((2 * (ph % 1.0) - 1) * grain * min(1, t / 0.05) * min(1, (seconds - t) / 0.2))
    return out


def make(name, seconds):
    rng = random.Random(sum(ord(c) * (k + 1) for k, c in enumerate(name)))
    s = Sound(seconds)
    if name == "doorOpen_Clip":
        s.add(0, creak(seconds, rng), 0.35)
        s.add(0, noise(0.06, 0.02, 0.6, rng), 0.4)
    elif name == "doorClose_Clip":
        s.add(0, creak(0.3, rng), 0.2)
        s.add(0.25, thump(55, 0.55, 0.15), 0.9)
        s.add(0.25, noise(0.4, 0.05, 0.5, rng), 0.6)
    elif name in ("doorLocked_Clip", "Locked"):
        for k in range(6):
            at = k * 0.09 + rng.uniform(0, 0.02)
            s.add(at, noise(0.05, 0.01, 0.9, rng), 0.5)
            s.add(at, clang(1400 + rng.uniform(-100, 100), 0.1, 0.04), 0.3)
    elif name == "locks_Open_Clip":
        s.add(0.05, noise(0.04, 0.008, 0.95, rng), 0.7)
        s.add(0.05, clang(2100, 0.3, 0.08), 0.35)
        s.add(0.3, noise(0.04, 0.008, 0.95, rng), 0.8)
        s.add(0.3, clang(1700, 0.5, 0.15), 0.4)
    elif name in ("drawerOpen_Clip", "drawerClose_Clip"):
        slide = seconds * 0.7
        n = noise(slide, 10, 0.08, rng)
        s.add(0, [v * (0.6 + 0.4 * math.sin(TAU * 31 * i / RATE)) * min(1, (slide - i / RATE) / 0.1)
                  for i, v in enumerate(n)], 1.6)
        if name == "drawerClose_Clip":
            s.add(slide, thump(90, 0.2, 0.05), 0.6)
    elif name == "planksDrop_Clip":
        at = 0.0
        for k in range(5):
            s.add(at, thump(rng.uniform(140, 260), 0.4, 0.06), 0.7)
            s.add(at, noise(0.2, 0.03, 0.4, rng), 0.5)
            at += rng.uniform(0.12, 0.35)
    elif name == "wireCut_Clip":
        for at in (0.05, 0.35):
            s.add(at, noise(0.05, 0.01, 0.98, rng), 0.8)
            s.add(at, tone(3100, 0.4, 0.08), 0.3)
            s.add(at, tone(2230, 0.5, 0.12), 0.2)
    elif name == "pickUp_Drop_Clip":
        s.add(0, noise(seconds, 0.05, 0.2, rng, attack=0.02), 0.8)
        s.add(0.02, thump(120, 0.2, 0.05), 0.4)
    elif name == "player_Detected_Clip":
        for f in (110, 116.5, 164.8, 233, 246.9):
            s.add(0, tone(f, seconds, 1.2, 0.01, 0.01, "saw"), 0.12)
        s.add(0, noise(seconds, 0.6, 0.7, rng), 0.25)
    elif name == "hit_Clip":
        s.add(0, thump(48, seconds, 0.2), 1.0)
        s.add(0, noise(0.3, 0.06, 0.35, rng), 0.8)
    elif name == "taunt_Clip":
        n = n_of(seconds)
        ph = 0.0
        out = []
        for i in range(n):
            t = i / RATE
            f = 75 + 12 * math.sin(TAU * 0.9 * t) + 6 * math.sin(TAU * 7 * t)
            ph += f / RATE
            gate = 0.5 + 0.5 * math.sin(TAU * 2.2 * t) ** 2
            out.append((2 * (ph % 1.0) - 1) * gate * min(1, t / 0.2) * min(1, (seconds - t) / 0.4))
        s.add(0, out, 0.45)
        s.add(0, noise(seconds, 10, 0.15, rng, attack=0.2), 0.4)
    elif name == "trap_Clip":
        s.add(0, clang(420, seconds, 0.6), 0.6)
        s.add(0, noise(0.08, 0.02, 0.9, rng), 0.7)
    elif name.startswith("Scare"):
        k = int(name[-1])
        n = n_of(seconds)
        out, ph = [], 0.0
        for i in range(n):
            t = i / RATE
            f = (600 + 300 * k) * (1 + 1.5 * t) + rng.uniform(-40, 40)
            ph += f / RATE
            out.append((2 * (ph % 1.0) - 1) * min(1, t / 0.01) * math.exp(-t / 0.7))
        s.add(0, out, 0.35)
        s.add(0, noise(seconds, 0.5, 0.95, rng), 0.4)
        s.add(0, thump(40, 0.6, 0.2), 0.8)
    elif name in ("EnemyWalk", "EnemyRun"):
        # Heavy bare feet on boards: a low thud, the board's give and a scuff, one per stride;
        # the clip is one stride pair, played again and again while it moves.
        strides = 2 if name == "EnemyWalk" else 3
        for k in range(strides):
            at = k * seconds / strides + rng.uniform(0, 0.02)
            hard = 1.0 if name == "EnemyRun" else 0.8
            s.add(at, thump(rng.uniform(48, 58), 0.45, 0.11), hard)
            s.add(at, noise(0.12, 0.04, 0.25, rng), 0.5 * hard)
            s.add(at + 0.05, creak(0.18, rng), 0.08)
            s.add(at + 0.1, noise(0.15, 0.05, 0.6, rng, attack=0.03), 0.15)
    elif name == "EnemyBreath":
        # A long wet breath in, a pause, and out: low noise under two swells.
        def swell(t):
            if t < seconds * 0.45:
                return math.sin(math.pi * t / (seconds * 0.45))
            return 0.8 * max(0.0, math.sin(math.pi * (t - seconds * 0.5) / (seconds * 0.5)))
        air = noise(seconds, 10, 0.15, rng)
        s.add(0, [2.5 * v * swell(i / RATE) for i, v in enumerate(air)], 0.9)
    elif name == "ChaseMusic":
        # The hunt: a driving low pulse at 150 a minute under a rising, grinding cluster; the loop
        # is seamless (whole bars, every partial whole in the loop).
        beat = 60 / 150
        at = 0.0
        while at < seconds - 0.01:
            s.add(at, thump(45, 0.35, 0.1), 0.9)
            s.add(at + beat / 2, thump(45, 0.2, 0.05), 0.4)
            at += beat
        n = n_of(seconds)
        for f in (110, 116.5, 155.6):
            s.add(0, [math.sin(TAU * f * i / RATE) * (0.5 + 0.5 * math.sin(TAU * i / n)) ** 2
                      for i in range(n)], 0.07)
    elif name == "gamePlay_Clip":
        # A seamless one-second drone: every partial fits the loop a whole number of times.
        for f, g in ((55, 0.3), (82, 0.15), (110, 0.08), (111, 0.08)):
            s.add(0, [math.sin(TAU * f * i / RATE) for i in range(n_of(seconds))], g)
    elif name.startswith("Music"):
        k = int(name[-1])
        roots = (55.0, 49.0, 58.27)[k]
        n = n_of(seconds)
        lp = 0.0
        drone = []
        for i in range(n):
            t = i / RATE
            lp += 0.02 * (rng.uniform(-1, 1) - lp)
            wind = lp * (0.5 + 0.5 * math.sin(TAU * 0.07 * t))
            v = (math.sin(TAU * roots * t) * 0.25 + math.sin(TAU * roots * 1.498 * t) * 0.1 +
                 math.sin(TAU * roots * 2.03 * t) * 0.06 * (0.5 + 0.5 * math.sin(TAU * 0.13 * t)))
            fade = min(1, t / 3) * min(1, (seconds - t) / 3)
            drone.append((v + wind * 2.5) * fade)
        s.add(0, drone, 0.6)
        scale = (0, 1, 3, 7, 8, 12)
        at = 2.0
        while at < seconds - 4:
            f = roots * 4 * 2 ** (rng.choice(scale) / 12)
            s.add(at, tone(f, 3.0, 1.2, 0.3), 0.12)
            at += rng.uniform(2.5, 6.0)
    elif name == "fail_Clip":
        for j, f in enumerate((196, 185, 174.6, 146.8)):
            s.add(j * 0.6, tone(f, 1.4, 0.6, 0.02, 0.004, "saw"), 0.18)
        s.add(2.4, thump(40, 0.6, 0.3), 0.5)
    elif name == "complete_Clip":
        for j, f in enumerate((261.6, 329.6, 392, 523.3, 659.3)):
            s.add(j * 0.25, tone(f, 2.2, 0.8, 0.01), 0.22)
    elif name == "Click":
        s.add(0, noise(0.03, 0.006, 0.9, rng), 0.6)
        s.add(0, tone(1800, 0.08, 0.015), 0.3)
    elif name == "Typing":
        at = 0.0
        while at < seconds - 0.05:
            s.add(at, noise(0.03, 0.005, 0.9, rng), rng.uniform(0.3, 0.6))
            at += rng.uniform(0.06, 0.14)
    else:
        # A clip the scenes name needs its sound here; a silent stand-in would hide the slip.
        raise SystemExit("make_sounds.py: no sound is made for the clip \"%s\"; add it to make()"
                         % name)
    return s.s


def write(path, samples):
    peak = max(1e-6, max(abs(v) for v in samples))
    gain = min(1.0, 0.9 / peak)
    data = b"".join(struct.pack("<h", int(max(-1, min(1, v * gain)) * 32767)) for v in samples)
    tmp = path + ".tmp%d" % os.getpid()
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)
    os.replace(tmp, path)


def table():
    import make_content  # noqa: E402
    clips = [(c["name"], c["length"]) for c in house.clips()]
    clips += [(c["name"], c["length"]) for c in make_content.MENU_CLIPS]
    return clips


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(house.__file__, "..", "..", "content",
                                                                 "sounds")
    out = os.path.normpath(out)
    os.makedirs(out, exist_ok=True)
    for name, seconds in table():
        write(os.path.join(out, name + ".wav"), make(name, seconds))
    print("wrote", len(table()), "sounds in", os.path.relpath(out))
