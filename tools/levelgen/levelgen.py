#!/usr/bin/env python3
"""Level generator: a level script and its song's beat metadata in, a scene file out.

The line runs Speed x 5 units a second from (0, 0.5, 0) heading +Z and turns between +Z and
+X. Turns are given as beats; the path is laid out from their exact song times (positions are
kept in frames of the headless step, 1/60 s, fractions allowed), and every piece of the track
(floor, checkpoints, pickups, lenses, triggers) is placed where the line is at its song time.
A tap exactly on a turn's time therefore turns on its corner at any frame rate.

An auto-turn marker ("taper") lies ahead of each corner and carries the distance from its centre
to the corner (`turnAt`): the line, told of it a frame after it reaches the marker, turns once it
has run the rest of the way, wherever the frame boundaries fall. See docs/content.md for the
script format.

Usage: levelgen.py SCRIPT.json SONG OUT_SCENE.json [--songgen EXE] [--report]
  SONG is the song's beat metadata (.json), or its note file (.song) read through
  `EXE SONG --check` so that levels build without rendering audio.
"""
import argparse
import json
import math
import os
import struct
import zlib
import random
import subprocess
import sys

import sight

DT = 1.0 / 60.0
# Seconds before a corner the head's front reaches its auto-turn marker: the marker is reported
# a frame later, so it must come more than a frame ahead at the slowest frame rate played (20).
TAPER_LEAD = 0.15
HEAD_HALF = 0.5  # the head is a unit box
KILL_Y = -8.0
# The one timing window of every level: a tap this early or late at a corner keeps the line on
# the track. The floor is sized for it at the level's speed (half its width, and the run-off past
# each corner, are the window times the speed).
TURN_WINDOW_S = 0.100

HEADINGS = [(0.0, 1.0), (1.0, 0.0)]  # (dx, dz): 0 is (0, 0, 0) along +Z, 1 is (0, 90, 0) along +X
YAW = [0.0, 90.0]


CLEARANCE = 0.5  # world units kept free on each side of the floor for moving props
MIN_COLOUR_DIFFERENCE = 20  # CIE76 between the line, the walls and the turn plates


class ScriptError(Exception):
    pass


def write_png(path, size, pixel):
    """An RGBA PNG of size x size from pixel(x, y) -> (r, g, b, a)."""
    rows = b"".join(b"\x00" + bytes(c for x in range(size) for c in pixel(x, y))
                    for y in range(size))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".part", "wb") as f:
        f.write(png)
    os.replace(path + ".part", path)


def tile_pixel(x, y, size=64):
    """A bevelled tile: bright top face, a soft darker rim; multiplied by the tile colour."""
    d = min(x, y, size - 1 - x, size - 1 - y)
    v = 255 if d > 5 else 200 + d * 9
    grain = ((x * 7 + y * 13) % 11) - 5  # a faint stone grain
    v = max(0, min(255, v + grain))
    return (v, v, v, 255)


def hex_color(s, alpha=1.0):
    s = s.lstrip("#")
    return [round(int(s[i:i + 2], 16) / 255.0, 4) for i in (0, 2, 4)] + [alpha]


def color(c):
    if isinstance(c, str):
        return hex_color(c)
    if len(c) == 3:
        return list(c) + [1.0]
    return list(c)


def lab(hex_text):
    """CIE L*a*b* (D65) of an sRGB colour written "#RRGGBB"."""
    h = hex_text.lstrip("#")
    rgb = [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)]
    r, g, b = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in rgb]
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116
    return 116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))


def delta_e(a, b):
    """The CIE76 difference of two colours: about 2 is just noticeable, 20 plainly different."""
    return math.dist(lab(a), lab(b))


def shade(c, f):
    return [min(1.0, max(0.0, c[0] * f)), min(1.0, max(0.0, c[1] * f)),
            min(1.0, max(0.0, c[2] * f)), c[3]]


class Path:
    """The line's path, frame by frame: corners at the turn frames."""

    def __init__(self, speed, turn_frames):
        self.v = speed * 5.0
        self.step = self.v * DT
        self.corners = [(0, 0.0, 0.0, 0)]  # (frame, x, z, heading after this corner)
        heading = 0
        for f in turn_frames:
            pf, px, pz, ph = self.corners[-1]
            if f <= pf:
                raise ScriptError(f"turn at frame {f} is not after the previous one ({pf})")
            dx, dz = HEADINGS[ph]
            x, z = px + dx * self.step * (f - pf), pz + dz * self.step * (f - pf)
            heading = 1 - heading
            self.corners.append((f, x, z, heading))

    def at(self, frame):
        """Head centre (x, z) and heading after `frame` frames of running (fractions allowed)."""
        c = self.corners[0]
        for k in self.corners[1:]:
            if k[0] > frame:
                break
            c = k
        f0, x0, z0, h = c
        dx, dz = HEADINGS[h]
        return x0 + dx * self.step * (frame - f0), z0 + dz * self.step * (frame - f0), h

    def at_time(self, t):
        return self.at(t / DT)

    def nearest_corner_seconds(self, t):
        return min(abs(c[0] * DT - t) for c in self.corners[1:]) if len(self.corners) > 1 else 1e9


class Scene:
    def __init__(self):
        self.objects = []
        self.next_id = 1

    def new_id(self):
        i = self.next_id
        self.next_id += 1
        return i

    def obj(self, name, pos=None, scale=None, rotation=None, components=None, children=None,
            tag=None, active=True, static=False, parent=None):
        o = {"id": self.new_id(), "name": name}
        if pos is not None:
            o["position"] = [round(p, 5) for p in pos]
        if rotation is not None:
            o["rotation"] = rotation
        if scale is not None:
            o["scale"] = scale
        if tag:
            o["tag"] = tag
        if not active:
            o["active"] = False
        if static:
            o["static"] = True
        o["components"] = components or []
        if children:
            o["children"] = children
        if parent is not None:
            parent.setdefault("children", []).append(o)
        return o

    def root(self, o):
        self.objects.append(o)
        return o


def mesh(name, material=None, c=None):
    m = {"type": "MeshRenderer", "mesh": name}
    if material:
        m["material"] = material
    if c is not None:
        m["color"] = c
    return m


def box(size=None, trigger=False, center=None):
    b = {"type": "BoxCollider"}
    if size is not None:
        b["size"] = size
    if center is not None:
        b["center"] = center
    if trigger:
        b["isTrigger"] = True
    return b


class Level:
    def __init__(self, script, meta):
        self.s = script
        self.meta = meta
        self.name = script["name"]
        self.level_id = script["levelId"]
        self.speed = script.get("speed", 2)
        self.offset = script.get("offset", 0.0)
        self.spb = meta["secondsPerBeat"]
        self.first_beat = meta["firstBeatSeconds"]
        self.theme = script.get("theme", {})
        self.rng = random.Random(script.get("seed", self.level_id + 1))
        self.turn_beats = self.expand_turns(script["turns"])
        # Exact song times, in (fractional) frames.
        self.turn_frames = [self.beat_time(b) / DT for b in self.turn_beats]
        self.path = Path(self.speed, self.turn_frames)
        self.half_width = TURN_WINDOW_S * self.path.v  # of the floor
        self.run_off = self.half_width  # floor past a corner: a missed turn leaves it and falls
        self.scene = Scene()
        # The level's own picture, shipped in its package next to the scene.
        self.texture_path = "Textures/" + script["song"] + "/tile"
        self.report = {"name": self.name, "turns": [], "checkpoints": [], "warnings": []}
        self.gaps = []  # (start frame, end frame) where the floor is left out (jumps)

    def expand_turns(self, plan):
        """Numbers are beats; {"from", "to", "every"} is a run of them (to excluded). Beats of
        a run that fall within "clearBeats" of a checkpoint, in a jump or closer than
        "minTurnBeats" to the previous turn are left out; a beat written out is kept as it
        is, and the checks below refuse it if it cannot be played."""
        explicit = {b for b in plan if not isinstance(b, dict)}
        runs = set()
        for item in plan:
            if isinstance(item, dict):
                b = item["from"]
                while b < item["to"] - 1e-9:
                    runs.add(round(b, 4))
                    b += item["every"]
        clear = self.s.get("clearBeats", 1.0)
        keep = []
        for b in sorted(explicit | runs):
            if b not in explicit:
                t = self.beat_time(b)
                if any(abs(t - ms / 1000.0) < clear * self.spb for ms in self.s["checkpoints"]):
                    continue
                if any(self.when(j) - 0.5 < t < self.when(j) + 2 * j["power"] / 9.81 + 0.6
                       for j in self.s.get("jumps", [])):
                    continue
                if keep and b - keep[-1] < self.s.get("minTurnBeats", 1.0) - 1e-9:
                    continue
                if any(0 < e - b < self.s.get("minTurnBeats", 1.0) - 1e-9 for e in explicit):
                    continue
            keep.append(b)
        return keep

    # --- time and place -----------------------------------------------------------------
    def beat_time(self, beat):
        return self.first_beat + beat * self.spb + self.offset

    def when(self, item):
        """Song time of a script item: "beat" or "time" (seconds)."""
        if "time" in item:
            return float(item["time"])
        return self.beat_time(item["beat"])

    def place(self, t, lateral=0.0, along=0.0, y=0.5):
        """World position at song time t, moved `lateral` to the right of the heading and
        `along` forward. Returns (x, y, z, heading)."""
        x, z, h = self.path.at_time(t)
        dx, dz = HEADINGS[h]
        # Right of +Z is +X; right of +X is -Z.
        rx, rz = dz, -dx
        return (x + dx * along + rx * lateral, y, z + dz * along + rz * lateral, h)

    def color(self, key, default):
        return color(self.theme.get(key, default))

    # --- build ----------------------------------------------------------------------------
    def build(self):
        self.check_script()
        self.build_floor()
        self.build_kill_volume()
        self.build_turn_markers()
        self.build_chart()
        self.build_checkpoints()
        self.build_pickups()
        self.build_end()
        self.build_line()
        self.build_camera()
        self.build_atmosphere()
        for item in self.s.get("lenses", []):
            self.build_lens(item)
        for item in self.s.get("triggers", []):
            self.build_trigger(item)
        for jump in self.s.get("jumps", []):
            # The pad where the jump begins; the floor gap after it is left out by build_floor.
            pad = {"kind": "JumpTrigger", "power": jump["power"], "time": self.when(jump)}
            if "color" in jump:
                pad["color"] = jump["color"]
            self.build_prop(pad)
        for item in self.s.get("props", []):
            self.build_prop(item)
        self.build_scenery()
        if self.level_id == 0:
            self.build_guide()
        if "train" in self.s:
            self.build_train(self.s["train"])
        self.check_clearance()
        # What the player sees: the track against every sky, jump pads and line colours that
        # stand out, orbits that end.
        sight.check_contrast(self.s, delta_e)
        sight.check_pads(self.s, delta_e)
        sight.check_line_colours(self.s, delta_e)
        contrast = sight.check_line_against_skies(self.s, delta_e)
        self.report["lineAgainstSkies"] = min(c["difference"] for c in contrast)
        sight.check_orbits(self.s.get("lenses", []), self.when)
        self.check_look_ahead()
        return {"objects": self.scene.objects}

    def check_look_ahead(self):
        """Before every turn the player sees the track coming: at least MIN_LOOK_AHEAD seconds
        of it on screen and nearer than halfway into the fog, from every view the camera can
        be in then (the running level's TurnSight judges the same from its real camera)."""
        cam = self.s.get("camera", {})
        lenses = self.s.get("lenses", [])
        seat = sight.Seat(cam, lenses, self.when)
        follow = cam.get("followSpeed", 2.5)
        fov = cam.get("fov", 50)
        # The rig trails the head as the running level steps it.
        rig = []
        rx, rz = 0.0, 0.0
        end = self.turn_frames[-1] * DT if self.turn_frames else 0.0
        frame = 0
        while frame * DT <= end:
            x, z, _ = self.path.at(frame)
            k = min(1.0, follow * DT)
            rx, rz = rx + (x - rx) * k, rz + (z - rz) * k
            rig.append((rx, rz))
            frame += 1
        shortest = []
        for i, f in enumerate(self.turn_frames):
            t = f * DT - sight.LOOK_AHEAD_BEFORE
            if t <= 0:
                continue
            rx, rz = rig[min(len(rig) - 1, int(round(t / DT)))]
            half = sight.fog_half_at(self.s, lenses, self.when, t)
            worst = min(sight.look_ahead(self.path.at_time, (rx - fw[0] * d, 0.5 - fw[1] * d,
                                                              rz - fw[2] * d), fw, half, fov, t)
                        for fw, d in seat.at(t, sweep_only=True))
            self.report["turns"][i]["lookAhead"] = round(worst, 2)
            shortest.append((worst, f * DT))
            if worst < sight.MIN_LOOK_AHEAD:
                raise ScriptError(f"the turn at {f * DT:.2f} s shows {worst:.2f} s of the track "
                                  f"coming; at least {sight.MIN_LOOK_AHEAD} s needed (a nearer "
                                  "fog, a far or low camera, or an orbit looking across the track)")
        if shortest:
            ahead = sorted(a for a, _ in shortest)
            self.report["lookAhead"] = {"shortest": round(ahead[0], 2),
                                        "median": round(ahead[len(ahead) // 2], 2)}

    # Clearance -----------------------------------------------------------------------------

    def path_segments(self, end_t):
        """The floor the line runs on, as (x0, z0, x1, z1) centre lines up to `end_t`."""
        segs = []
        corners = self.path.corners
        for i, (f0, x0, z0, h) in enumerate(corners):
            f1 = corners[i + 1][0] if i + 1 < len(corners) else end_t / DT
            f1 = min(f1, end_t / DT)
            if f1 <= f0:
                break
            x1, z1, _ = self.path.at(f1 - 1e-6)
            segs.append((x0, z0, x1, z1))
        return segs

    @staticmethod
    def box_hits_segment(cx, cz, hx, hz, seg, half_width):
        """An axis-aligned footprint (centre, half sizes) against a straight strip of floor."""
        x0, z0, x1, z1 = seg
        ax0, ax1 = min(x0, x1) - half_width, max(x0, x1) + half_width
        az0, az1 = min(z0, z1) - half_width, max(z0, z1) + half_width
        return cx + hx > ax0 and cx - hx < ax1 and cz + hz > az0 and cz - hz < az1

    def ground_props(self):
        """Props at the line's height: (name, sampler(t) -> [(cx, cz, hx, hz)], times)."""
        out = []
        for o in self.scene.objects:
            if o["name"] != "train1":
                continue
            ctrl = json.loads(next(c for c in o["components"] if c["type"] == "Animator")["controller"])
            keys = ctrl["clips"][0]["curves"][0]["keys"]
            cars = [(c["position"], c["scale"]) for c in o.get("children", [])]
            yaw = math.radians((o.get("rotation") or [0, 0, 0])[1])

            def at(t, keys=keys, cars=cars, yaw=yaw):
                k0 = keys[0]
                for k1 in keys[1:]:
                    if k1[0] >= t:
                        break
                    k0 = k1
                else:
                    k1 = k0
                f = 0 if k1[0] <= k0[0] else min(1, max(0, (t - k0[0]) / (k1[0] - k0[0])))
                rx, rz = k0[1] + (k1[1] - k0[1]) * f, k0[3] + (k1[3] - k0[3]) * f
                boxes = []
                for pos, sc in cars:
                    lx, lz = pos[0], pos[2]
                    wx = rx + lx * math.cos(yaw) + lz * math.sin(yaw)
                    wz = rz - lx * math.sin(yaw) + lz * math.cos(yaw)
                    # The footprint of a turned car: its bounding square.
                    r = math.hypot(sc[0], sc[2]) / 2 if yaw else None
                    boxes.append((wx, wz, r or sc[0] / 2, r or sc[2] / 2))
                return boxes
            out.append(("train1", at, [k[0] for k in keys]))
        return out

    def check_clearance(self):
        """Moving props never cross the floor the line runs on or stand in the goal."""
        end_t = self.beat_time(self.s["goalBeat"]) + 1.0
        segs = self.path_segments(end_t)
        goal = next(o for o in self.scene.objects if o["name"] == "End")
        xg, zg = next(c["position"][0] for c in goal["children"] if c["name"] == "Destination"), \
            next(c["position"][2] for c in goal["children"] if c["name"] == "Destination")
        for name, at, times in self.ground_props():
            t, last = 0.0, max(times)
            while t <= last + 1e-9:
                for cx, cz, hx, hz in at(t):
                    for seg in segs:
                        if self.box_hits_segment(cx, cz, hx, hz, seg, self.half_width + CLEARANCE):
                            raise ScriptError(f"{name} runs over the line's path at {t:.2f} s "
                                              f"({cx:.1f}, {cz:.1f})")
                    if abs(cx - xg) < hx + 3 and abs(cz - zg) < hz + 3:
                        raise ScriptError(f"{name} stands in the goal arch at {t:.2f} s "
                                          f"({cx:.1f}, {cz:.1f})")
                t += 0.05

    def check_plate_off_corners(self, t, length):
        """A colour plate lies on one straight, clear of its corner plates: over a corner it
        hangs past the floor's end (the track seems to go on) or makes the corner look longer."""
        t_end = t + length / self.path.v
        margin = self.half_width / self.path.v  # a corner plate's half length, in seconds
        for f, *_ in self.path.corners[1:]:
            tc = f * DT
            if t - margin < tc < t_end + margin:
                raise ScriptError(f"the colour plate at {t:.2f} s ({length:g} units) meets the corner "
                                  f"at {tc:.2f} s: it must lie on one straight, clear of the "
                                  "corner plates")

    def check_palette(self):
        """The line, the walls and the turn plates in colours a player tells apart."""
        parts = {"line": self.s.get("lineColor", "#FFB031"), "wall": self.theme.get("wall", "#C0504D"),
                 "corner": self.theme.get("corner", "#4DB6AC")}
        names = list(parts)
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                d = delta_e(parts[a], parts[b])
                if d < MIN_COLOUR_DIFFERENCE:
                    raise ScriptError(f"the {a} colour {parts[a]} and the {b} colour {parts[b]} "
                                      f"are too alike (difference {d:.0f}, at least "
                                      f"{MIN_COLOUR_DIFFERENCE} needed)")

    def turn_window(self):
        """Seconds a tap may come early or late at a corner with the line still on the track: an
        early turn runs beside the new straight, a late one past the corner over the run-off,
        both by the error times the speed; the head's centre must stay over the floor."""
        return min(self.half_width, self.run_off) / self.path.v

    def check_window(self):
        ms = self.turn_window() * 1000
        self.report["windowMs"] = round(ms, 1)
        if abs(ms - TURN_WINDOW_S * 1000) > 0.5:
            raise ScriptError(f"speed {self.speed} gives a timing window of +-{ms:.0f} ms at the "
                              f"corners; every level has +-{TURN_WINDOW_S * 1000:.0f} ms")

    def check_script(self):
        self.check_palette()
        self.check_window()
        end_t = self.beat_time(self.s["endBeat"])
        if self.turn_frames and self.turn_frames[-1] * DT >= end_t - 0.5:
            raise ScriptError("the last turn must come at least 0.5 s before the end trigger")
        for b, f in zip(self.turn_beats, self.turn_frames):
            self.report["turns"].append({"beat": b, "seconds": round(self.beat_time(b), 4),
                                         "frame": round(f, 3)})
        for jump in self.s.get("jumps", []):
            t0 = self.when(jump)
            flight = 2 * jump["power"] / 9.81
            for f in self.turn_frames:
                if t0 - 0.3 < f * DT < t0 + flight + 0.5:
                    raise ScriptError(f"a turn at {f * DT:.2f} s falls in the jump at {t0:.2f} s: "
                                      "the line would be in the air")

    def segment_of_frame(self, frame):
        idx = 0
        for i, c in enumerate(self.path.corners):
            if c[0] <= frame:
                idx = i
        return idx

    def build_floor(self):
        """One long solid box per straight (and per piece between jump gaps); coloured tiles,
        one per beat, on top for the eye."""
        th = self.theme
        tile_a = self.color("tileA", "#E9E4D8")
        tile_b = self.color("tileB", "#D8D0BE")
        corner_c = self.color("corner", "#FFB031")
        edge_c = self.color("edge", "#8A8374")
        end_frame = round((self.beat_time(self.s["goalBeat"]) + 1.0) / DT)
        frames = [c[0] for c in self.path.corners] + [end_frame]
        gaps = []
        for jump in self.s.get("jumps", []):
            t0 = self.when(jump)
            g0 = t0 + jump.get("gapStart", 0.25)
            g1 = t0 + jump.get("gapEnd", 2 * jump["power"] / 9.81 - 0.25)
            gaps.append((g0 / DT, g1 / DT))
            self.gaps.append((g0, g1))
        floor = self.scene.root(self.scene.obj("Floor", [0, 0, 0], static=True))
        tiles = self.scene.obj("Tiles", [0, 0, 0], static=True, parent=floor)
        beat_frames = self.spb / DT
        seg_index = 0
        for i in range(len(frames) - 1):
            f0, f1 = frames[i], frames[i + 1]
            h = self.path.corners[i][3]
            pieces = [(f0, f1)]
            for g0, g1 in gaps:
                nxt = []
                for a, b in pieces:
                    if g1 <= a or g0 >= b:
                        nxt.append((a, b))
                    else:
                        if g0 > a:
                            nxt.append((a, g0))
                        if g1 < b:
                            nxt.append((g1, b))
                pieces = nxt
            for a, b in pieces:
                xa, za, _ = self.path.at(a)
                xb, zb, _ = self.path.at(b)
                start_ext = self.run_off if a == f0 else 0.0
                end_ext = self.run_off if b == f1 else 0.0
                self.floor_box(floor, f"Segment{seg_index}", xa, za, xb, zb, h, start_ext, end_ext)
                seg_index += 1
            # Tiles: one per beat, two tones, so the beat shows on the ground.
            beat0 = (f0 * DT - self.first_beat - self.offset) / self.spb
            k = math.floor(beat0)
            while True:
                ta = max(f0, (self.first_beat + self.offset + k * self.spb) / DT)
                tb = min(f1, (self.first_beat + self.offset + (k + 1) * self.spb) / DT)
                if ta >= f1:
                    break
                if tb - ta > 0.5 and not any(g0 < (ta + tb) / 2 < g1 for g0, g1 in gaps):
                    xa, za, _ = self.path.at(ta)
                    xb, zb, _ = self.path.at(tb)
                    # Shared materials take the colour of their first user: one per tone.
                    c, mat = (tile_a, "TileA") if k % 2 == 0 else (tile_b, "TileB")
                    self.tile(tiles, xa, za, xb, zb, h, c, mat)
                k += 1
                if k > 100000:
                    break
        # Corner plates, in the accent colour: the beat to turn on. They show the timing window:
        # a turn anywhere on the plate keeps the line on the track.
        plate = round(2 * self.turn_window() * self.path.v, 4)
        for f, x, z, h in self.path.corners[1:]:
            self.scene.obj("Corner", [x, -0.43, z], scale=[plate, 0.9, plate], static=True,
                           components=[mesh("Cube", "Corner", corner_c)], parent=tiles)
        # Low kerbs along both sides, no colliders: they frame the path ahead.
        self.report["floorPieces"] = seg_index

    def floor_box(self, parent, name, xa, za, xb, zb, h, ext_a, ext_b):
        dx, dz = HEADINGS[h]
        xa -= dx * ext_a
        za -= dz * ext_a
        xb += dx * ext_b
        zb += dz * ext_b
        cx, cz = (xa + xb) / 2, (za + zb) / 2
        length = abs(xb - xa) + abs(zb - za)
        w = 2 * self.half_width
        size = [w, 1.0, length] if h == 0 else [length, 1.0, w]
        self.scene.obj(name, [cx, -0.5, cz], static=True, components=[box(size)], parent=parent)

    def tile(self, parent, xa, za, xb, zb, h, c, mat):
        cx, cz = (xa + xb) / 2, (za + zb) / 2
        length = abs(xb - xa) + abs(zb - za) - 0.06
        w = round(2 * self.half_width - 0.1, 4)
        scale = [w, 0.9, length] if h == 0 else [length, 0.9, w]
        m = mesh("Cube", mat, c)
        m["texture"] = self.texture_path
        self.scene.obj("Tile", [cx, -0.45, cz], scale=scale, static=True, components=[m],
                       parent=parent)

    def bounds(self):
        xs = [c[1] for c in self.path.corners]
        zs = [c[2] for c in self.path.corners]
        x, z, _ = self.path.at_time(self.beat_time(self.s["goalBeat"]) + 1.0)
        xs.append(x)
        zs.append(z)
        return min(xs), max(xs), min(zs), max(zs)

    def build_kill_volume(self):
        x0, x1, z0, z1 = self.bounds()
        pad = 30
        self.scene.root(self.scene.obj(
            "KillVolume", [(x0 + x1) / 2, KILL_Y, (z0 + z1) / 2], tag="Wall", static=True,
            components=[box([x1 - x0 + 2 * pad, 2, z1 - z0 + 2 * pad])]))
        # Walls past each corner: a missed turn strikes one as it falls.
        walls = self.scene.root(self.scene.obj("Walls", [0, 0, 0], static=True))
        wall_c = self.color("wall", "#C0504D")
        for f, x, z, h in self.path.corners[1:]:
            old = 1 - h
            dx, dz = HEADINGS[old]
            wx, wz = x + dx * 3.0, z + dz * 3.0
            size = [2.4, 3, 0.6] if old == 0 else [0.6, 3, 2.4]
            self.scene.obj("Wall", [wx, -0.5, wz], tag="Wall", static=True,
                           components=[box(size), mesh("Cube", "Wall", wall_c)],
                           scale=None, parent=walls)

    def build_turn_markers(self):
        markers = self.scene.root(self.scene.obj("Tapers", [0, 0, 0]))
        for f in self.turn_frames:
            # The near face where the head's front is TAPER_LEAD before the corner.
            x, z, h = self.path.at(f - TAPER_LEAD / DT)
            dx, dz = HEADINGS[h]
            ahead = HEAD_HALF + 0.2  # the marker's centre beyond the head's centre
            cx, cz = x + dx * ahead, z + dz * ahead
            size = [3, 4, 0.4] if h == 0 else [0.4, 4, 3]
            turn_at = round(TAPER_LEAD * self.path.v - ahead, 5)
            # Never moved: static, so the physics reads it once (most of a level's triggers).
            self.scene.obj("taper", [cx, 1.5, cz], static=True, components=[
                box(size, trigger=True), {"type": "TriggerScript", "turnAt": turn_at}],
                parent=markers)
        auto = self.s.get("autoMarkers")
        if auto:
            # taper_Auto1 then taper_Auto2 after the last turn: a run that arrives in
            # auto-play leaves it switched off only once nothing is left to turn.
            for name, key in (("taper_Auto1", "on"), ("taper_Auto2", "off")):
                t = self.beat_time(auto[key])
                x, y, z, h = self.place(t)
                size = [3, 2, 0.4] if h == 0 else [0.4, 2, 3]
                self.scene.obj(name, [x, 0.5, z], static=True, components=[
                    box(size, trigger=True), {"type": "TriggerScript"}], parent=markers)

    def build_chart(self):
        """The turns as written, for the player bots: each turn's song time (the beat a player
        hears) and the path's point there (the corner a player sees)."""
        corners = [[round(x, 5), 0.5, round(z, 5)] for _, x, z, _ in self.path.corners[1:]]
        times = [round(self.beat_time(b), 5) for b in self.turn_beats]
        self.scene.root(self.scene.obj("TurnChart", [0, 0, 0], static=True, components=[
            {"type": "TurnChart", "times": times, "corners": corners,
             "windowMs": round(self.turn_window() * 1000, 1)}]))

    def checkpoint_box(self, t, name, parent):
        # The head's front reaches the face half a frame before the frame whose physics step
        # sees it at time t.
        x, z, h = self.path.at(t / DT - 0.5)
        dx, dz = HEADINGS[h]
        cx, cz = x + dx * (HEAD_HALF + 0.1), z + dz * (HEAD_HALF + 0.1)
        size = [3, 2, 0.2] if h == 0 else [0.2, 2, 3]
        return self.scene.obj(name, [cx, 0.5, cz], static=True,
                              components=[box(size, trigger=True)], parent=parent)

    def build_checkpoints(self):
        cps = self.scene.root(self.scene.obj("Checkpoints", [0, 0, 0]))
        flag_c = self.color("flag", "#4FC3F7")
        for n, ms in enumerate(self.s["checkpoints"]):
            t = ms / 1000.0
            gap = self.path.nearest_corner_seconds(t)
            if gap < 0.25:
                raise ScriptError(f"checkpoint {n} at {t} s is {gap:.3f} s from a turn")
            for g0, g1 in self.gaps:
                if g0 - 0.3 < t < g1 + 0.3:
                    raise ScriptError(f"checkpoint {n} at {t} s is over a jump")
            _, _, h = self.path.at_time(t)
            name = "Respawn1" if h == 1 else "Respawn0"
            cp = self.checkpoint_box(t, name, cps)
            # Two posts either side: the gate the line runs through.
            x, y, z, _ = self.place(t)
            dx, dz = HEADINGS[h]
            for side in (-1.6, 1.6):
                px, pz = x + dz * side, z - dx * side
                # Knee-high: a post beside the head never stands in front of it.
                self.scene.obj("CheckpointPost", [px, 0.7, pz], scale=[0.25, 0.7, 0.25],
                               static=True, components=[mesh("Cylinder", None, flag_c)],
                               parent=cps)
            self.report["checkpoints"].append({"index": n, "seconds": t, "name": name,
                                               "position": cp["position"],
                                               "turnGap": round(gap, 3)})

    def gem_model(self, c):
        """A cut gem that reads at a glance: a pointed pavilion under a flat top and table,
        standing on its point above the track."""
        S = self.scene
        light = [min(1.0, v + 0.35) for v in c[:3]] + [1]
        deep = [v * 0.7 for v in c[:3]] + [1]
        return S.obj("Model", [0, 0.5, 0], scale=[1.5, 1.5, 1.5], children=[
                         S.obj("Pavilion", [0, -0.05, 0], rotation=[180, 0, 0], scale=[0.8, 0.55, 0.8],
                               components=[mesh("Cone", None, c)]),
                         S.obj("Girdle", [0, 0.25, 0], scale=[0.82, 0.06, 0.82],
                               components=[mesh("Cylinder", None, deep)]),
                         S.obj("Top", [0, 0.38, 0], scale=[0.6, 0.12, 0.6],
                               components=[mesh("Cylinder", None, light)]),
                         S.obj("Table", [0, 0.45, 0], scale=[0.34, 0.03, 0.34],
                               components=[mesh("Cylinder", None, [1, 1, 1, 1])])])

    def crown_model(self, c):
        """A king's crown: a band, five points each with a pearl, and a red jewel in front."""
        S = self.scene
        deep = [v * 0.78 for v in c[:3]] + [1]
        parts = [S.obj("Band", [0, 0, 0], scale=[0.9, 0.2, 0.9], components=[mesh("Cylinder", None, deep)]),
                 S.obj("Rim", [0, -0.2, 0], scale=[1.0, 0.05, 1.0], components=[mesh("Cylinder", None, c)])]
        for i in range(5):
            a = math.radians(i * 72)
            px, pz = 0.4 * math.sin(a), -0.4 * math.cos(a)
            parts.append(S.obj(f"Point{i + 1}", [px, 0.42, pz], scale=[0.26, 0.45, 0.26],
                               components=[mesh("Cone", None, c)]))
            parts.append(S.obj(f"Pearl{i + 1}", [px, 0.68, pz], scale=[0.13, 0.13, 0.13],
                               components=[mesh("Sphere", None, [1, 0.97, 0.9, 1])]))
        parts.append(S.obj("Jewel", [0, 0, -0.46], scale=[0.2, 0.2, 0.1],
                           components=[mesh("Sphere", None, [0.9, 0.12, 0.2, 1])]))
        return S.obj("Model", [0, 0.6, 0], scale=[1.4, 1.4, 1.4], children=parts)

    def pickup(self, name, t, model_mesh, c, parent, holder=False):
        x, y, z, h = self.place(t)
        body = self.crown_model(c) if model_mesh == "Crown" else self.gem_model(c)
        model = [body,
                 self.scene.obj("Effect", [0, 0.5, 0], active=False,
                                components=[{"type": "BurstEffect", "count": 48, "speed": 6,
                                             "upward": 0.35, "lifetime": 0.8, "size": 0.42,
                                             "color": c}])]
        p = self.scene.obj(name, [x, 0.5, z], static=True,
                           components=[box([1, 1, 1], trigger=True)], children=model)
        if holder:
            parent = self.scene.obj(name + "Holder", [0, 0, 0], parent=parent)
        parent.setdefault("children", []).append(p)
        return p

    def build_pickups(self):
        pk = self.scene.root(self.scene.obj("Pickups", [0, 0, 0]))
        dia_c = self.color("diamond", "#4DD0E1")
        crown_c = self.color("crown", "#FFD54F")
        for i, b in enumerate(self.s["diamonds"]):
            t = self.beat_time(b)
            self.check_on_ground(t, "diamond")
            self.pickup(f"Diamond{i + 1}", t, "Gem", dia_c, pk)
        for i, b in enumerate(self.s["crowns"]):
            t = self.beat_time(b)
            self.check_on_ground(t, "crown")
            self.pickup(f"Crown{i + 1}", t, "Crown", crown_c, pk, holder=True)

    def check_on_ground(self, t, what):
        for g0, g1 in self.gaps:
            if g0 - 0.6 < t < g1 + 0.6:
                raise ScriptError(f"{what} at {t:.2f} s lies in a jump: it must be picked on the ground")
        if self.path.nearest_corner_seconds(t) < 0.12:
            self.report["warnings"].append(f"{what} at {t:.2f} s sits on a turn")

    def build_end(self):
        t_end = self.beat_time(self.s["endBeat"])
        t_goal = self.beat_time(self.s["goalBeat"])
        end = self.scene.root(self.scene.obj("End", [0, 0, 0]))
        x, y, z, h = self.place(t_end)
        size = [3, 3, 0.5] if h == 0 else [0.5, 3, 3]
        self.scene.obj("Endding", [x, 0.5, z], components=[box(size, trigger=True)], parent=end)
        # The end marker a little later: straightens the line into its last heading.
        x2, _, z2, _ = self.place(t_end + 0.3)
        self.scene.obj("EndMarker", [x2, 0.5, z2], components=[
            box(size, trigger=True),
            {"type": "Endding", "endAngle": YAW[h], "stopMusic": False}], parent=end)
        xg, _, zg, hg = self.place(t_goal, along=HEAD_HALF + 0.5)
        gsize = [3, 2, 1] if hg == 0 else [1, 2, 3]
        goal_c = self.color("goal", "#66BB6A")
        self.scene.obj("Destination", [xg, 1.0, zg], tag="Destination", static=True,
                       components=[box(gsize), mesh("Cube", None, goal_c)],
                       scale=None, parent=end)
        # An arch over the goal.
        dx, dz = HEADINGS[hg]
        for side in (-2.2, 2.2):
            self.scene.obj("GoalPillar", [xg + dz * side, 2.5, zg - dx * side],
                           scale=[0.6, 5, 0.6], static=True,
                           components=[mesh("Cube", None, shade(goal_c, 0.8))], parent=end)
        self.scene.obj("GoalBeam", [xg, 5.2, zg], scale=[5.2 if hg == 0 else 0.6, 0.6,
                                                          0.6 if hg == 0 else 5.2],
                       static=True, components=[mesh("Cube", None, goal_c)], parent=end)
        if t_goal - t_end < 0.8:
            raise ScriptError("the goal must be at least 0.8 s after the end trigger")
        for f in self.turn_frames:
            if f * DT > t_end - 0.3:
                raise ScriptError("no turn may follow the end trigger")

    def build_line(self):
        line_c = color(self.s.get("lineColor", "#FFB031"))
        templates = self.scene.root(self.scene.obj("Templates", [0, 0, 0]))
        tail = self.scene.obj("Tail", [0, 0, 0], scale=[0.9, 0.9, 0], active=False,
                              components=[mesh("Cube", "LineTail")], parent=templates)
        tail2 = self.scene.obj("Tail2", [0, 0, 0], scale=[0.9, 0.9, 0], active=False,
                               components=[mesh("Cube", "LineTail2")], parent=templates)
        land = self.scene.obj("LandEffect", [0, 0, 0], rotation=[-90, 0, 0], active=False,
                              children=[self.scene.obj("Puff", [0, 0, 0], components=[
                                  {"type": "BurstEffect", "count": 12, "upward": 1, "speed": 2,
                                   "lifetime": 0.4}])], parent=templates)
        self.tail_id = tail["id"]
        self.scene.root(self.scene.obj("rootTail", [0, 0, 0]))
        line = self.scene.obj("Line", [0, 0.5, 0], tag="Player", components=[
            box([1, 1, 1]),
            {"type": "Rigidbody", "isKinematic": True, "useGravity": True},
            mesh("Cube", "LineHead", line_c),
            {"type": "LineController",
             "mainObjects.Tail": tail["id"], "mainObjects.Tail2": tail2["id"],
             "mainObjects.LandEffect": land["id"],
             "mainObjects.TailTexture": ["Skin/texture/tail_Cat", "Skin/texture/tail_Panda",
                                         "Skin/texture/tail_Pika", "Skin/texture/tail_Summer"],
             "mainObjects.Speed": self.speed,
             "mainObjects.audioClip": "Audios/Music/" + self.s["song"]}])
        self.scene.root(line)
        self.line_id = line["id"]

    def build_camera(self):
        cam = self.s.get("camera", {})
        sky = self.color("sky", "#9FD3E6")
        camera = self.scene.obj("MainCamera", [0, 0, -cam.get("distance", 22)], tag="MainCamera",
                                components=[{"type": "Camera", "fieldOfView": cam.get("fov", 50),
                                             "farClipPlane": 400, "backgroundColor": sky},
                                            {"type": "FogConfig"}, {"type": "FixMobileDepth"}])
        around = self.scene.obj("Around", [0, 0, 0])
        rig = self.scene.obj("CameraRig", [0, 0, 0], rotation=cam.get("rotate", [45, 45, 0]),
                             children=[camera, around], components=[{
                                 "type": "CameraController",
                                 "Around": around["id"], "MainCamera": camera["id"],
                                 "AddPosition": cam.get("add", [0, 0, 0]),
                                 "Rotate": cam.get("rotate", [45, 45, 0]),
                                 "FollowSpeed": cam.get("followSpeed", 2.5),
                                 "DisSpeed": 1.2,
                                 "DistanceFromObject": cam.get("distance", 22)}])
        self.scene.root(rig)
        self.camera_id = camera["id"]

    def build_atmosphere(self):
        fog = self.s.get("fog", {})
        sky = self.color("sky", "#9FD3E6")
        self.scene.root(self.scene.obj("Atmosphere", [0, 0, 0], components=[{
            "type": "SceneRenderSettings", "fog": True,
            "fogStartDistance": fog.get("start", 35), "fogEndDistance": fog.get("end", 110),
            "fogColor": color(fog.get("color", sky)),
            "ambientColor": self.color("ambient", [0.58, 0.58, 0.62, 1]),
            "lightColor": self.color("light", [0.5, 0.5, 0.48, 1])}]))

    # --- lenses ---------------------------------------------------------------------------
    def lens_box(self, t, h, height=1.5):
        # Low and thin: only the line (not the demonstration line above it) passes through.
        return box([3, height, 0.4] if h == 0 else [0.4, height, 3], trigger=True)

    def build_lens(self, item):
        if not hasattr(self, "lens_root"):
            self.lens_root = self.scene.root(self.scene.obj("Lenses", [0, 0, 0]))
        t = self.when(item)
        x, y, z, h = self.place(t)
        kind = item["type"]
        fields = {k: (color(v) if k in ("newColor",) else v)
                  for k, v in item.items() if k not in ("type", "beat", "time")}
        comp = {"type": kind}
        if kind == "BaseLens":
            # A lens's own default follow speed (1.2) leaves the rig far behind a fast line:
            # keep the level's unless the script says otherwise.
            comp["FollowSpeed"] = self.s.get("camera", {}).get("followSpeed", 2.5)
        comp.update(fields)
        self.scene.obj(kind, [x, 0.5, z], static=True, components=[self.lens_box(t, h), comp],
                       parent=self.lens_root)

    # --- trigger animations ---------------------------------------------------------------
    def build_trigger(self, item):
        if not hasattr(self, "trig_root"):
            self.trig_root = self.scene.root(self.scene.obj("TrackAnimations", [0, 0, 0]))
        t = self.when(item)
        kind = item["kind"]
        side = item.get("side", 1)  # +1 right of the path, -1 left
        dist = item.get("distance", 4.5)
        x, y, z, h = self.place(t)
        dx, dz = HEADINGS[h]
        rx, rz = dz * side, -dx * side
        c = color(item.get("color", self.theme.get("accent", "#7E57C2")))
        trig_size = [3, 1.2, 0.6] if h == 0 else [0.6, 1.2, 3]
        # The trigger volume sits on the path; the pieces it moves stand beside it. A trigger
        # object that moves itself keeps its volume on the path through the collider centre.
        # Pieces lie ahead of the volume, so the line sees them move as it comes.
        ahead = item.get("ahead", 6.0)
        px, pz = x + dx * ahead + rx * dist, z + dz * ahead + rz * dist
        n = item.get("count", 6)
        comp = {"type": "TriggerScript"}
        for k in ("Duration", "Dis", "isColliderDestroy"):
            if k in item:
                comp[k] = item[k]
        S = self.scene
        name = item.get("name", kind)
        if kind in ("pillarTrigger", "DropTrigger", "hillside", "whau"):
            # The object itself moves: its own collider is offset back onto the path.
            start_y = {"pillarTrigger": -4.0, "DropTrigger": 3.0, "hillside": -2.0, "whau": -2.0}[kind]
            height = {"pillarTrigger": 4.0, "DropTrigger": 1.0, "hillside": 2.0, "whau": 2.0}[kind]
            off = [x - px, 0.5 - start_y, z - pz]
            S.obj(name, [px, start_y, pz], static=False, components=[
                {"type": "BoxCollider", "isTrigger": True, "center": off,
                 "size": trig_size},
                comp], children=[S.obj("Piece", [0, height / 2 - 0.5, 0], scale=[1.4, height, 1.4],
                                       components=[mesh("Cube", None, c)])],
                  parent=self.trig_root)
            return
        # The volume stays where it is; only its pieces (children) move.
        trig = S.obj(name, [x, 0.5, z], static=True,
                     components=[box(trig_size, trigger=True), comp], parent=self.trig_root)
        kids = []
        along_step = item.get("spacing", 1.6)
        for i in range(n):
            cx = px - x + dx * i * along_step
            cz = pz - z + dz * i * along_step
            kids.append((i, cx, cz))
        if kind == "cubeGroup":
            for i, cx, cz in kids:
                S.obj(f"cube{i}", [cx, -2.5, cz], components=[mesh("Cube", None, c)], parent=trig)
        elif kind == "cubeGroup2":
            for i, cx, cz in kids:
                # Odd children slide +8 in local Z, even -8: start them 8 the other way.
                off = -8 if i % 2 else 8
                S.obj(f"cube{i}", [cx, -0.2, cz + off], components=[mesh("Cube", None, c)], parent=trig)
        elif kind in ("scaleGroup",):
            for i, cx, cz in kids:
                S.obj(f"grow{i}", [cx, 1.0, cz], scale=[1, 2.5, 1],
                      components=[mesh("Cylinder", None, c)], parent=trig)
        elif kind == "DropGroup":
            # Children rise to local Y 1 (and on reset to their own scale Y).
            for i, cx, cz in kids:
                S.obj(f"drop{i}", [cx, -3.0, cz], scale=[1, 1, 1], components=[mesh("Cube", None, c)],
                      parent=trig)
        elif kind == "bridge":
            # A row of slabs beside the path lowered into place.
            for i, cx, cz in kids:
                S.obj(f"slab{i}", [cx, 0, cz], components=[], children=[
                    S.obj("Slab", [0, -0.45, 0], scale=[1.5, 0.9, 1.5], components=[mesh("Cube", None, c)])],
                    parent=trig)
                trig["children"][-1]["position"][1] = 4.0 + i * 0.5
        elif "_zero" in kind:
            for i, cx, cz in kids:
                r = self.rng
                S.obj(f"piece{i}", [r.uniform(-3, 3), r.uniform(2, 6), r.uniform(-3, 3)],
                      rotation=[r.uniform(-90, 90), r.uniform(-90, 90), 0],
                      children=[S.obj("Block", [cx, -0.45, cz], scale=[1.5, 0.9, 1.5],
                                      components=[mesh("Cube", None, c)])], parent=trig)
        elif kind == "decline":
            # "decline" moves its parent: a slope of blocks beside the path sinks away.
            parent = S.obj("Slope", [px, 0, pz], parent=self.trig_root)
            for i in range(n):
                S.obj("Block", [dx * i * along_step, -0.45 + 0.3 * i, dz * i * along_step],
                      scale=[1.5, 0.9, 1.5], components=[mesh("Cube", None, c)], parent=parent)
            self.trig_root["children"].remove(trig)
            trig["position"] = [x - px, 0.5, z - pz]
            parent["children"].append(trig)
        elif kind == "scaleNode":
            S.obj("Node", [px - x, 1.5, pz - z], scale=[2, 3, 2], components=[mesh("Sphere", None, c)],
                  parent=trig)
        elif kind == "FloorRotate":
            S.obj("Flap", [px - x, -0.5, pz - z], rotation=[-90, 0, 0], children=[
                S.obj("Plate", [0, 0, 1.0], scale=[2, 0.2, 2], components=[mesh("Cube", None, c)])],
                parent=trig)
        elif kind == "part":
            S.obj("Shown", [px - x, 1.5, pz - z], active=item.get("startActive", False), scale=[1.2, 3, 1.2],
                  components=[mesh("Cylinder", None, c)], parent=trig)
        elif kind == "flowerGroup":
            for i, cx, cz in kids:
                state = f"flower{i}"
                ctrl = {"clips": [{"name": "open", "length": 0.6, "curves": [
                    {"path": "", "property": "localScale", "keys": [[0, 0.2, 0.2, 0.2], [0.6, 1, 1, 1]]}]},
                    {"name": "closed", "length": 0.1, "curves": [
                        {"path": "", "property": "localScale", "keys": [[0, 0.2, 0.2, 0.2]]}]}],
                    "states": [{"name": "Idle", "clip": "closed"}, {"name": state, "clip": "open"}]}
                S.obj(state, [cx, 0.6, cz], scale=[0.2, 0.2, 0.2], components=[
                    mesh("Sphere", None, c),
                    {"type": "Animator", "controller": json.dumps(ctrl, separators=(",", ":"))}],
                    parent=trig)
        else:
            # Any other name: the trigger's own animation controller plays the state named
            # like the object; here a ring beside the path that swings up.
            ctrl = {"clips": [{"name": name, "length": 1.0, "curves": [
                {"path": "Ring", "property": "localEulerAngles", "keys": [[0, 90, 0, 0], [1, 0, 0, 0]]}]},
                {"name": "rest", "length": 0.1, "curves": [
                    {"path": "Ring", "property": "localEulerAngles", "keys": [[0, 90, 0, 0]]}]}],
                "states": [{"name": "Idle", "clip": "rest"}, {"name": name, "clip": name}]}
            trig["components"].append({"type": "Animator",
                                       "controller": json.dumps(ctrl, separators=(",", ":"))})
            S.obj("Ring", [px - x, 0, pz - z], rotation=[90, 0, 0], children=[
                S.obj("Hoop", [0, 2.5, 0], scale=[0.5, 5, 0.5], components=[mesh("Cube", None, c)])],
                parent=trig)

    # --- props ----------------------------------------------------------------------------
    def build_prop(self, item):
        if not hasattr(self, "prop_root"):
            self.prop_root = self.scene.root(self.scene.obj("Props", [0, 0, 0]))
        S = self.scene
        kind = item["kind"]
        t = self.when(item)
        x, y, z, h = self.place(t)
        dx, dz = HEADINGS[h]
        side = item.get("side", 1)
        dist = item.get("distance", 12 if kind == "TileCube" else 6)
        rx, rz = dz * side, -dx * side
        px, pz = x + rx * dist, z + rz * dist
        c = color(item.get("color", self.theme.get("accent", "#7E57C2")))
        vol = [3, 1.2, 0.4] if h == 0 else [0.4, 1.2, 3]
        if kind == "JumpTrigger":
            self.scene.obj("JumpPad", [x, 0.5, z], components=[
                box(vol, trigger=True),
                {"type": "JumpTrigger", "JumpPower": item["power"], "JumpRotate": YAW[h]}],
                children=[S.obj("Pad", [0, -0.45, 0], scale=[1.8, 0.12, 1.8],
                                components=[mesh("Cube", None, c)])], parent=self.prop_root)
        elif kind == "ChangColor":
            # A plate lying on the track that takes a new colour as the line runs onto it;
            # the volume is the plate's own collider, in the plate's scaled local space.
            length = item.get("length", 4.0)
            self.check_plate_off_corners(t, length)
            cx, cz = x + dx * length / 2, z + dz * length / 2
            w = round(2 * self.half_width - 0.1, 4)
            sx, sz = (w, length) if h == 0 else (length, w)
            S.obj("ColorPlate", [cx, 0.01, cz], scale=[sx, 0.04, sz], components=[
                {"type": "BoxCollider", "isTrigger": True,
                 "center": [-dx * (length / 2 - 0.2) / sx, 0.5 / 0.04, -dz * (length / 2 - 0.2) / sz],
                 "size": [3 / sx, 1.2 / 0.04, 0.4 / sz] if h == 0 else [0.4 / sx, 1.2 / 0.04, 3 / sz]},
                mesh("Cube", None, c),
                {"type": "ChangColor", "newColor": color(item["newColor"]),
                 "Duration": item.get("Duration", 1.0), "Delay": item.get("Delay", 0)}],
                parent=self.prop_root)
        elif kind == "TailColor":
            S.obj("TailColor", [x, 0.5, z], static=True, components=[box(vol, trigger=True),
                                                       {"type": "TailColor", "color": color(item["color"])}],
                  parent=self.prop_root)
        elif kind == "FlightProps":
            if item.get("loop", True):
                # Looping flyers cross the sky beside the track; their own volume is never met.
                S.obj("Flyer", [px, item.get("height", 9), pz], scale=[1, 1, 2.5], components=[
                    box([1, 1, 1], trigger=True), mesh("Cone", None, c),
                    {"type": "FlightProps", "AddPosition": item.get("add", [0, 0, 40]),
                     "IsLoop": True, "duration": item.get("duration", 8)}], parent=self.prop_root)
            else:
                # A rocket beside the path whose volume reaches onto it: it launches straight
                # up as the line passes, taking the volume with it.
                hgt = 1.0
                S.obj("Rocket", [px, hgt, pz], scale=[1, 2, 1], components=[
                    {"type": "BoxCollider", "isTrigger": True,
                     "center": [x - px, (0.5 - hgt) / 2, z - pz], "size": [vol[0], vol[1] / 2, vol[2]]},
                    mesh("Cone", None, c),
                    {"type": "FlightProps", "AddPosition": [0, 30, 0], "IsLoop": False,
                     "duration": item.get("duration", 3)}], parent=self.prop_root)
        elif kind == "CloudProps":
            for i in range(item.get("count", 4)):
                a = self.place(t + i * 1.5, lateral=side * (dist + self.rng.uniform(0, 8)))
                S.obj("Cloud", [a[0], item.get("height", 8) + self.rng.uniform(0, 3), a[2]],
                      scale=[4, 1.5, 3], components=[mesh("Sphere", None, [1, 1, 1, 0.9]),
                                                     {"type": "CloudProps", "Range": item.get("Range", 1.5)}],
                      parent=self.prop_root)
        elif kind == "Bounce":
            kids = [S.obj(f"hop{i}", [dx * i * 1.8, 0.5, dz * i * 1.8], scale=[0.9, 0.9, 0.9],
                          components=[mesh("Cube", None, shade(c, 0.8 + 0.05 * i))])
                    for i in range(item.get("count", 8))]
            S.obj("Hoppers", [px, 0, pz], components=[{"type": "Bounce", "jumpPower": item.get("jumpPower", 1.2)}],
                  children=kids, parent=self.prop_root)
        elif kind == "TileCube":
            # Builds its own floor of cubes at world y 0: set well away from the path.
            S.obj("TilePlatform", [px, 0, pz], scale=[item.get("size", 8), 1, 1],
                  components=[{"type": "TileCube"}], parent=self.prop_root)
        elif kind == "LineAnimation":
            self.build_demo_line(item)
        else:
            raise ScriptError(f"unknown prop kind '{kind}'")

    def build_demo_line(self, item):
        """The demonstration line runs 'lead' seconds ahead of the player, 2.5 units above the
        track so only its own stop marker catches it, turning at the same markers."""
        S = self.scene
        t0 = self.when(item)
        lead = item.get("lead", 1.2)
        t1 = self.beat_time(item["untilBeat"])
        hover = 2.5
        sx, sy, sz, sh = self.place(t0 + lead, y=0.5 + hover)
        tails = S.root(S.obj("Line2Tails", [0, 0, 0]))
        tmpl = S.obj("Line2Tail", [0, 0, 0], scale=[0.6, 0.6, 0], active=False,
                     components=[mesh("Cube", None, [1, 1, 1, 0.55])], parent=tails)
        revive = S.root(S.obj("Line2Revive", [sx, 0.5 + hover, sz]))
        demo = S.root(S.obj("Line2", [sx, 0.5 + hover, sz], rotation=[0, YAW[sh], 0], components=[
            box([0.6, 0.6, 0.6]), {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            mesh("Cube", None, [1, 1, 1, 0.7]),
            {"type": "LineAnimation", "Tail": tmpl["id"], "LineTails": tails["id"],
             "LineSpeed": 5, "LineReviePoint": revive["id"], "Forward": [0, YAW[sh], 0]}]))
        x, y, z, h = self.place(t0)
        vol = [3, 1.2, 0.4] if h == 0 else [0.4, 1.2, 3]
        S.obj("LineAnimationTrigger", [x, 0.5, z], components=[
            box(vol, trigger=True),
            {"type": "LineAnimationTrigger", "LineAnimation": demo["id"],
             "LineDir": [0, 0, 0] if sh == 0 else [0, 90, 0], "HideLine": False}],
            parent=self.prop_root)
        ex, _, ez, eh = self.place(t1)
        evol = [3, 0.8, 0.4] if eh == 0 else [0.4, 0.8, 3]
        S.obj("LineAnimationStop", [ex, 0.5 + hover, ez], components=[
            box(evol, trigger=True),
            {"type": "LineAnimationTrigger", "LineAnimation": demo["id"], "HideLine": True}],
            parent=self.prop_root)
        for f in self.turn_frames:
            if t0 < f * DT < t1 and abs(f * DT - t0 - lead) < 0.2:
                raise ScriptError("the demonstration line must not start on a turn")

    # --- scenery --------------------------------------------------------------------------
    def build_scenery(self):
        sc = self.s.get("scenery", {})
        S = self.scene
        root = S.root(S.obj("Scenery", [0, 0, 0], static=True))
        pillar_c = self.color("pillar", "#B0A48A")
        every = sc.get("pillarEvery", 2.0)  # seconds of run between pillars on each side
        end_t = self.beat_time(self.s["goalBeat"])
        t = 1.0
        i = 0
        while t < end_t:
            for side in (-1, 1):
                a = self.place(t, lateral=0)
                # The camera looks from behind the path's left of +Z and right of +X: pillars
                # stand on the far side only, where they never hide the line.
                if side != (1 if a[3] == 0 else -1):
                    continue
                dist = 6.0 + self.rng.uniform(0, 8)
                a = self.place(t + self.rng.uniform(-0.3, 0.3), lateral=side * dist)
                if not self.near_path(a[0], a[2], 3.5):
                    hgt = self.rng.uniform(2, 9) * sc.get("pillarScale", 1.0)
                    # Far from one straight can still be in front of another, or of the head
                    # in a jump: leave out a pillar that would cut the camera's view of it.
                    if self.sight_lines().cut_by((a[0] - 0.6, -4, a[2] - 0.6), (a[0] + 0.6, hgt, a[2] + 0.6)):
                        self.report.setdefault("pillarsLeftOut", 0)
                        self.report["pillarsLeftOut"] += 1
                        continue
                    S.obj("Pillar", [a[0], hgt / 2 - 2, a[2]], scale=[1.2, hgt + 4, 1.2], static=True,
                          components=[mesh(sc.get("pillarMesh", "Cube"), None,
                                           shade(pillar_c, self.rng.uniform(0.8, 1.1)))], parent=root)
            t += every / 2
            i += 1
        # Floating blocks far below: depth under the track.
        for k in range(sc.get("deepBlocks", 24)):
            a = self.place(self.rng.uniform(0, end_t), lateral=self.rng.uniform(-25, 25))
            s = self.rng.uniform(2, 6)
            S.obj("DeepBlock", [a[0], self.rng.uniform(-40, -18), a[2]], scale=[s, s, s], static=True,
                  components=[mesh("Cube", None, shade(pillar_c, self.rng.uniform(0.5, 0.8)))],
                  parent=root)

    def build_train(self, plan):
        """Level 1's "train1": a few cars on a straight rail beside the whole track, keeping
        level with the line (played by its Animator state "train1"; the line freezes it on a
        revive). The rail runs along the track's overall direction, on its left, far enough
        out that no zig of the track reaches it."""
        S = self.scene
        end_t = self.beat_time(self.s["goalBeat"]) + 1.0
        times = [f * DT for f, _, _, _ in self.path.corners if f * DT < end_t] + [end_t]
        points = [self.path.at_time(t)[:2] for t in times]
        ex, ez = points[-1]
        length = math.hypot(ex, ez) or 1.0
        dx, dz = ex / length, ez / length
        nx, nz = -dz, dx  # the left of the track's direction
        reach = max(x * nx + z * nz for x, z in points)
        cars_n = plan.get("cars", 4)
        car_half = math.hypot(1.6, 2.3) / 2
        rail = reach + self.half_width + CLEARANCE + car_half + plan.get("gap", 3.0)
        keys = []
        for t, (x, z) in zip(times, points):
            off = rail - (x * nx + z * nz)
            keys.append([round(t, 4), round(x + nx * off, 4), 0.0, round(z + nz * off, 4)])
        ctrl = {"clips": [{"name": "train1", "length": round(end_t, 4), "curves": [
            {"path": "", "property": "localPosition", "keys": keys}]}],
            "states": [{"name": "Idle"}, {"name": "train1", "clip": "train1"}]}
        c = color(plan.get("color", "#C62828"))
        cars = [S.obj(f"car{i}", [0, 0.9, -2.6 * i], scale=[1.6, 1.6, 2.3],
                      components=[mesh("Cube", None, shade(c, 1.0 - 0.08 * i))])
                for i in range(cars_n)]
        yaw = round(math.degrees(math.atan2(dx, dz)), 3)
        S.root(S.obj("train1", [keys[0][1], 0, keys[0][3]], rotation=[0, yaw, 0], children=cars,
                     components=[{"type": "Animator",
                                  "controller": json.dumps(ctrl, separators=(",", ":")),
                                  "defaultState": "train1", "speed": 1}]))

    def head_height(self, t):
        """The head's centre height at song time t: 0.5 on the ground, the jump's arc above it."""
        for jump in self.s.get("jumps", []):
            t0 = self.when(jump)
            tau = t - t0
            if 0 < tau < 2 * jump["power"] / 9.81:
                return 0.5 + jump["power"] * tau - 4.905 * tau * tau
        return 0.5

    def sight_lines(self):
        if not hasattr(self, "_sight_lines"):
            cam = self.s.get("camera", {})
            seat = sight.Seat(cam, self.s.get("lenses", []), self.when)
            self._sight_lines = sight.SightLines(
                self.path.at_time, self.head_height, self.beat_time(self.s["goalBeat"]) + 1.0,
                seat, cam.get("followSpeed", 2.5))
        return self._sight_lines

    def near_path(self, x, z, r):
        for i in range(len(self.path.corners)):
            f0, x0, z0, h = self.path.corners[i]
            f1 = self.path.corners[i + 1][0] if i + 1 < len(self.path.corners) else f0 + 100000
            x1, z1, _ = self.path.at(min(f1, f0 + 100000))
            if min(x0, x1) - r < x < max(x0, x1) + r and min(z0, z1) - r < z < max(z0, z1) + r:
                return True
        return False

    def build_guide(self):
        """Level 0: arrows at the first turns (tagged "Guide") and the tip cubes under the
        first turn with their "scene_tips" group."""
        S = self.scene
        guides = S.root(S.obj("Guides", [0, 0, 0]))
        for n, (f, x, z, h) in enumerate(self.path.corners[1:self.s.get("guideTurns", 4) + 1]):
            S.obj(f"GuideTurn{n + 1}", [x, 0.06, z], tag="Guide", scale=[0.8, 0.8, 0.8],
                  rotation=[90, YAW[h], 0], components=[mesh("Quad", None, [1, 1, 1, 0.7])],
                  parent=guides)
        f, x, z, h = self.path.corners[self.s.get("tipTurn", 1)]
        old = 1 - h
        dx, dz = HEADINGS[old]
        tips = S.root(S.obj("TipCubes", [0, 0, 0], static=True))
        step = self.path.step
        # A turn a few frames early lands on "fast", on the beat "perfect", late "slow". They
        # are the floor under the corner, so they carry the corner's solid box.
        for name, off in (("Cube_fast", -2.5 * step - 0.75), ("Cube_perfect", 0.0), ("Cube_slow", 2.5 * step + 0.75)):
            cx, cz = x + dx * off, z + dz * off
            size = [2, 0.2, 1.5] if old == 0 else [1.5, 0.2, 2]
            S.obj(name, [cx, -0.1, cz], static=True, components=[box(size)], parent=tips)
        tip = S.obj("scene_tips", [x, 2.0, z], active=False, parent=tips)
        # The word itself, a sign standing over the corner and turned to the camera's heading
        # (the line pops the group to (1.93, 19.3, 1.93): the sign's scale undoes that, and
        # a turn about the vertical keeps it unsheared).
        yaw = self.s.get("tipYaw", 45)
        for name in ("perfect", "fast", "slow"):
            S.obj(name, [0, 0, 0], active=False, rotation=[0, yaw, 0],
                  scale=[round(4.5 / 1.9305, 4), round(1.5 / 19.305, 5), round(1 / 1.9305, 4)],
                  components=[{"type": "MeshRenderer", "mesh": "Quad", "color": [1, 1, 1, 1],
                               "texture": "UI/word_" + name, "transparent": True}], parent=tip)


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="levelgen.py", description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("script", help="the level script (.json)")
    parser.add_argument("song", help="the song's beat metadata (.json) or its note file (.song)")
    parser.add_argument("out", help="the scene file to write; its picture goes to "
                        "<content>/Textures/<song>/tile.png beside the scene's folder")
    parser.add_argument("--songgen", default="vireon-songgen",
                        help="songgen program that reads a .song (default: %(default)s)")
    parser.add_argument("--report", action="store_true", help="print the layout report")
    return parser.parse_args(argv[1:])


def main(argv):
    args = parse_args(argv)  # a bad command line: usage and exit 2
    argv = [argv[0], args.script, args.song, args.out] + (["--report"] if args.report else [])
    try:
        with open(argv[1]) as f:
            script = json.load(f)
    except (OSError, ValueError) as e:
        print(f"levelgen: {argv[1]}: cannot read the level script: {e}", file=sys.stderr)
        return 1
    if argv[2].endswith(".song"):
        meta = json.loads(subprocess.run([args.songgen, argv[2], "--check"], check=True,
                                         capture_output=True, text=True).stdout)
    else:
        with open(argv[2]) as f:
            meta = json.load(f)
    try:
        level = Level(script, meta)
        scene = level.build()
    except (ScriptError, sight.SightError) as e:
        print(f"levelgen: {argv[1]}: {e}", file=sys.stderr)
        return 1
    except KeyError as e:
        print(f"levelgen: {argv[1]}: missing key {e}", file=sys.stderr)
        return 1
    # The picture goes beside the scene's folder: <content>/Textures/<Song>/tile.png.
    content_dir = os.path.dirname(os.path.dirname(os.path.abspath(argv[3])))
    write_png(os.path.join(content_dir, level.texture_path + ".png"), 64, tile_pixel)
    with open(argv[3] + ".part", "w") as f:
        json.dump(scene, f, separators=(",", ":"))
        f.write("\n")
    os.replace(argv[3] + ".part", argv[3])
    if "--report" in argv:
        print(json.dumps(level.report, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
