#!/usr/bin/env python3
"""Writes the line's skin models (prefab/skin_<Name>.json) and the four tail textures
(texture/tail_<Name>.png). Every model is built from the primitive meshes (Cube, Sphere,
Cylinder of height 2, Cone of height 1) around the head's 1x1x1 box, facing +Z.
Run: python3 make_skins.py --out content/Skin  (writes prefab/ and texture/ there, nowhere else)
"""
import argparse
import json
import math
import os
import struct
import zlib

WHITE = [0.96, 0.96, 0.96, 1]
BLACK = [0.08, 0.08, 0.1, 1]
PINK = [1.0, 0.62, 0.7, 1]


def part(name, mesh, pos, scale, color, rot=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshRenderer", "mesh": mesh, "color": color}]}
    if rot:
        o["rotation"] = rot
    return o


def group(name, children, pos=None, rot=None):
    o = {"name": name, "position": pos or [0, 0, 0], "children": children}
    if rot:
        o["rotation"] = rot
    return o


def eyes(y, z, spread=0.2, size=0.12, color=BLACK):
    return [part("EyeL", "Sphere", [-spread, y, z], [size] * 3, color),
            part("EyeR", "Sphere", [spread, y, z], [size] * 3, color)]


def basketball():
    orange = [0.93, 0.45, 0.12, 1]
    seam = [0.15, 0.08, 0.05, 1]
    return [part("Ball", "Sphere", [0, 0, 0], [1, 1, 1], orange),
            part("SeamEquator", "Cylinder", [0, 0, 0], [1.02, 0.012, 1.02], seam),
            part("SeamSide", "Cylinder", [0, 0, 0], [1.02, 0.012, 1.02], seam, [0, 0, 90]),
            part("SeamFront", "Cylinder", [0, 0, 0], [1.02, 0.012, 1.02], seam, [90, 0, 0])]


def brush():
    wood = [0.62, 0.38, 0.18, 1]
    return [part("Handle", "Cylinder", [0, 0.2, 0], [0.22, 0.3, 0.22], wood),
            part("Ferrule", "Cylinder", [0, -0.14, 0], [0.3, 0.06, 0.3], [0.75, 0.76, 0.8, 1]),
            part("Bristles", "Cube", [0, -0.33, 0], [0.34, 0.28, 0.3], [0.95, 0.85, 0.6, 1]),
            part("Paint", "Cone", [0, -0.5, 0], [0.34, 0.14, 0.3], [0.2, 0.45, 0.95, 1], [180, 0, 0])]


def cat():
    fur = [0.98, 0.6, 0.2, 1]
    return [part("Body", "Cube", [0, -0.05, 0], [0.9, 0.7, 0.9], fur),
            part("EarL", "Cone", [-0.27, 0.3, 0.15], [0.26, 0.32, 0.2], fur),
            part("EarR", "Cone", [0.27, 0.3, 0.15], [0.26, 0.32, 0.2], fur),
            part("EarInL", "Cone", [-0.27, 0.31, 0.19], [0.14, 0.2, 0.1], PINK),
            part("EarInR", "Cone", [0.27, 0.31, 0.19], [0.14, 0.2, 0.1], PINK),
            *eyes(0.08, 0.45),
            part("Nose", "Sphere", [0, -0.04, 0.46], [0.08, 0.06, 0.06], PINK),
            part("WhiskerL", "Cube", [-0.3, -0.06, 0.46], [0.25, 0.015, 0.015], BLACK, [0, 0, 8]),
            part("WhiskerR", "Cube", [0.3, -0.06, 0.46], [0.25, 0.015, 0.015], BLACK, [0, 0, -8]),
            part("Tail", "Cylinder", [0, 0.1, -0.55], [0.1, 0.28, 0.1], fur, [-35, 0, 0])]


def cloud():
    return [part("Puff0", "Sphere", [0, 0, 0], [0.72, 0.62, 0.72], WHITE),
            part("Puff1", "Sphere", [-0.32, -0.08, 0.05], [0.52, 0.46, 0.52], WHITE),
            part("Puff2", "Sphere", [0.32, -0.08, -0.05], [0.55, 0.48, 0.55], WHITE),
            part("Puff3", "Sphere", [0.1, 0.22, 0.12], [0.48, 0.44, 0.48], WHITE),
            part("Puff4", "Sphere", [-0.14, 0.18, -0.18], [0.44, 0.4, 0.44], WHITE),
            part("Base", "Cube", [0, -0.25, 0], [0.9, 0.1, 0.6], [0.88, 0.9, 0.95, 1])]


def fish():
    blue = [0.25, 0.55, 0.95, 1]
    fin = [0.98, 0.55, 0.2, 1]
    return [part("Body", "Sphere", [0, 0, 0.05], [0.55, 0.7, 0.95], blue),
            part("Tail", "Cone", [0, 0, -0.5], [0.06, 0.35, 0.5], fin, [90, 0, 0]),
            part("Dorsal", "Cone", [0, 0.35, 0], [0.05, 0.22, 0.35], fin),
            *eyes(0.1, 0.35, spread=0.22, size=0.1),
            part("Mouth", "Sphere", [0, -0.08, 0.5], [0.12, 0.06, 0.06], [0.9, 0.3, 0.35, 1])]


def hat():
    return [part("Head", "Cube", [0, -0.2, 0], [0.85, 0.6, 0.85], [0.98, 0.86, 0.72, 1]),
            *eyes(-0.15, 0.43),
            part("Brim", "Cylinder", [0, 0.12, 0], [1.05, 0.025, 1.05], BLACK),
            part("Crown", "Cylinder", [0, 0.32, 0], [0.6, 0.18, 0.6], BLACK),
            part("Band", "Cylinder", [0, 0.19, 0], [0.62, 0.04, 0.62], [0.8, 0.12, 0.15, 1])]


def rubik():
    colors = {"x+": [0.85, 0.1, 0.1, 1], "x-": [1.0, 0.55, 0.05, 1], "y+": WHITE,
              "y-": [1.0, 0.9, 0.1, 1], "z+": [0.1, 0.6, 0.2, 1], "z-": [0.1, 0.3, 0.85, 1]}
    parts = [part("Core", "Cube", [0, 0, 0], [0.96, 0.96, 0.96], BLACK)]
    cell, face = 0.3, 0.49
    for axis, sign in (("x", 1), ("x", -1), ("y", 1), ("y", -1), ("z", 1), ("z", -1)):
        key = axis + ("+" if sign > 0 else "-")
        for i in (-1, 0, 1):
            for j in (-1, 0, 1):
                if axis == "x":
                    pos, scale = [sign * face, i * cell, j * cell], [0.02, 0.26, 0.26]
                elif axis == "y":
                    pos, scale = [i * cell, sign * face, j * cell], [0.26, 0.02, 0.26]
                else:
                    pos, scale = [i * cell, j * cell, sign * face], [0.26, 0.26, 0.02]
                parts.append(part(f"Sticker_{key}_{i + 1}{j + 1}", "Cube", pos, scale, colors[key]))
    return parts


def panda():
    return [part("Body", "Sphere", [0, -0.05, 0], [0.95, 0.85, 0.9], WHITE),
            part("EarL", "Sphere", [-0.33, 0.38, 0.05], [0.26, 0.26, 0.14], BLACK),
            part("EarR", "Sphere", [0.33, 0.38, 0.05], [0.26, 0.26, 0.14], BLACK),
            part("PatchL", "Sphere", [-0.18, 0.05, 0.4], [0.2, 0.26, 0.08], BLACK, [0, 0, -20]),
            part("PatchR", "Sphere", [0.18, 0.05, 0.4], [0.2, 0.26, 0.08], BLACK, [0, 0, 20]),
            *eyes(0.07, 0.44, spread=0.17, size=0.06, color=WHITE),
            part("Nose", "Sphere", [0, -0.12, 0.45], [0.12, 0.08, 0.06], BLACK),
            part("ArmL", "Sphere", [-0.42, -0.25, 0.1], [0.22, 0.3, 0.22], BLACK),
            part("ArmR", "Sphere", [0.42, -0.25, 0.1], [0.22, 0.3, 0.22], BLACK)]


def pika():
    # The small round mountain hare: rounded ears, no visible tail.
    fur = [0.62, 0.52, 0.42, 1]
    return [part("Body", "Sphere", [0, -0.08, 0], [0.9, 0.78, 1.0], fur),
            part("EarL", "Sphere", [-0.25, 0.33, 0.05], [0.24, 0.24, 0.1], fur),
            part("EarR", "Sphere", [0.25, 0.33, 0.05], [0.24, 0.24, 0.1], fur),
            part("EarRimL", "Sphere", [-0.25, 0.33, 0.08], [0.16, 0.16, 0.06], [0.95, 0.9, 0.85, 1]),
            part("EarRimR", "Sphere", [0.25, 0.33, 0.08], [0.16, 0.16, 0.06], [0.95, 0.9, 0.85, 1]),
            *eyes(0.05, 0.45, spread=0.16, size=0.09),
            part("Nose", "Sphere", [0, -0.06, 0.5], [0.08, 0.06, 0.05], [0.3, 0.2, 0.2, 1]),
            part("Belly", "Sphere", [0, -0.25, 0.25], [0.5, 0.35, 0.4], [0.85, 0.78, 0.7, 1])]


def plane():
    body = [0.9, 0.92, 0.95, 1]
    red = [0.85, 0.15, 0.15, 1]
    return [part("Fuselage", "Cylinder", [0, 0, 0], [0.3, 0.45, 0.3], body, [90, 0, 0]),
            part("Nose", "Cone", [0, 0, 0.52], [0.3, 0.15, 0.3], red, [90, 0, 0]),
            part("Wings", "Cube", [0, 0, 0.05], [1.05, 0.04, 0.26], red),
            part("Stabiliser", "Cube", [0, 0.02, -0.4], [0.42, 0.03, 0.12], red),
            part("Fin", "Cube", [0, 0.16, -0.4], [0.03, 0.26, 0.14], red),
            part("Cockpit", "Sphere", [0, 0.12, 0.18], [0.18, 0.12, 0.24], [0.3, 0.6, 0.9, 1]),
            part("Propeller", "Cube", [0, 0, 0.62], [0.5, 0.05, 0.02], BLACK)]


def summer():
    straw = [0.93, 0.8, 0.45, 1]
    return [part("Body", "Cube", [0, -0.1, 0], [0.85, 0.7, 0.85], [1.0, 0.72, 0.2, 1]),
            part("LensL", "Cube", [-0.17, 0.02, 0.44], [0.26, 0.14, 0.03], BLACK),
            part("LensR", "Cube", [0.17, 0.02, 0.44], [0.26, 0.14, 0.03], BLACK),
            part("Bridge", "Cube", [0, 0.05, 0.44], [0.1, 0.03, 0.03], BLACK),
            part("Smile", "Cube", [0, -0.22, 0.44], [0.3, 0.04, 0.03], [0.75, 0.2, 0.2, 1]),
            part("Brim", "Cylinder", [0, 0.27, 0], [1.1, 0.02, 1.1], straw),
            part("HatTop", "Cylinder", [0, 0.36, 0], [0.55, 0.08, 0.55], straw),
            part("Ribbon", "Cylinder", [0, 0.3, 0], [0.57, 0.025, 0.57], [0.2, 0.6, 0.95, 1])]


def football():
    # White ball with a black patch at each of the twelve vertices of an icosahedron.
    t = (1 + math.sqrt(5)) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t),
             (0, -1, -t), (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    parts = [part("Ball", "Sphere", [0, 0, 0], [1, 1, 1], WHITE)]
    for i, (x, y, z) in enumerate(verts):
        n = math.sqrt(x * x + y * y + z * z)
        pos = [round(0.4 * x / n, 4), round(0.4 * y / n, 4), round(0.4 * z / n, 4)]
        parts.append(part(f"Patch{i}", "Sphere", pos, [0.3, 0.3, 0.3], BLACK))
    return parts


def rabbit():
    return [part("Body", "Sphere", [0, -0.12, 0], [0.85, 0.72, 0.9], WHITE),
            part("EarL", "Sphere", [-0.15, 0.42, -0.02], [0.16, 0.55, 0.1], WHITE, [0, 0, 8]),
            part("EarR", "Sphere", [0.15, 0.42, -0.02], [0.16, 0.55, 0.1], WHITE, [0, 0, -8]),
            part("EarInL", "Sphere", [-0.15, 0.42, 0.02], [0.08, 0.4, 0.04], PINK, [0, 0, 8]),
            part("EarInR", "Sphere", [0.15, 0.42, 0.02], [0.08, 0.4, 0.04], PINK, [0, 0, -8]),
            *eyes(0, 0.4, spread=0.16, size=0.09, color=[0.8, 0.1, 0.2, 1]),
            part("Nose", "Sphere", [0, -0.1, 0.45], [0.08, 0.06, 0.05], PINK),
            part("Tail", "Sphere", [0, -0.15, -0.48], [0.25, 0.25, 0.25], WHITE)]


def rocket():
    # Built standing up, then laid along +Z.
    body = [0.92, 0.92, 0.95, 1]
    red = [0.88, 0.15, 0.15, 1]
    upright = [
        part("Body", "Cylinder", [0, 0, 0], [0.42, 0.3, 0.42], body),
        part("Nose", "Cone", [0, 0.3, 0], [0.42, 0.3, 0.42], red),
        part("Window", "Sphere", [0, 0.08, 0.2], [0.16, 0.16, 0.06], [0.3, 0.65, 0.95, 1]),
        part("FinL", "Cube", [-0.27, -0.25, 0], [0.14, 0.2, 0.03], red, [0, 0, 20]),
        part("FinR", "Cube", [0.27, -0.25, 0], [0.14, 0.2, 0.03], red, [0, 0, -20]),
        part("FinB", "Cube", [0, -0.25, -0.27], [0.03, 0.2, 0.14], red, [-20, 0, 0]),
        part("FinF", "Cube", [0, -0.25, 0.27], [0.03, 0.2, 0.14], red, [20, 0, 0]),
        part("Flame", "Cone", [0, -0.42, 0], [0.26, 0.2, 0.26], [1.0, 0.6, 0.1, 1], [180, 0, 0]),
    ]
    return [group("Rocket", upright, rot=[90, 0, 0])]


def skateboard():
    deck = [0.55, 0.32, 0.2, 1]
    wheel = [0.95, 0.9, 0.3, 1]
    parts = [part("Deck", "Cube", [0, -0.38, 0], [0.5, 0.05, 0.9], deck),
             part("NoseEnd", "Cylinder", [0, -0.38, 0.45], [0.5, 0.025, 0.3], deck),
             part("TailEnd", "Cylinder", [0, -0.38, -0.45], [0.5, 0.025, 0.3], deck),
             part("Rider", "Cube", [0, 0.05, 0], [0.6, 0.6, 0.6], [0.3, 0.75, 0.6, 1]),
             part("TruckF", "Cube", [0, -0.44, 0.3], [0.4, 0.04, 0.06], [0.7, 0.7, 0.72, 1]),
             part("TruckB", "Cube", [0, -0.44, -0.3], [0.4, 0.04, 0.06], [0.7, 0.7, 0.72, 1])]
    for n, (x, z) in enumerate(((-0.22, 0.3), (0.22, 0.3), (-0.22, -0.3), (0.22, -0.3))):
        parts.append(part(f"Wheel{n}", "Cylinder", [x, -0.46, z], [0.12, 0.04, 0.12], wheel, [0, 0, 90]))
    return parts


SKINS = {"Basketball": basketball, "Brush": brush, "Cat": cat, "Cloud": cloud, "Fish": fish,
         "Hat": hat, "Rubik": rubik, "Panda": panda, "Pika": pika, "Plane": plane,
         "Summer": summer, "Football": football, "Rabbit": rabbit, "Rocket": rocket,
         "Skateboard": skateboard}


def write_png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def tail_cat(x, y):  # orange with darker tabby stripes across the tail
    return (170, 85, 25, 255) if (y // 6) % 3 == 0 else (250, 155, 55, 255)


def tail_panda(x, y):  # black and white blocks
    return (20, 20, 24, 255) if ((x // 16) + (y // 16)) % 2 else (245, 245, 245, 255)


def tail_pika(x, y):  # warm grey-brown with light speckles
    speck = (x * 7 + y * 13) % 23 == 0 or (x * 11 + y * 5) % 29 == 0
    return (225, 215, 200, 255) if speck else (160, 135, 110, 255)


def tail_summer(x, y):  # sand below, sea waves above
    wave = 32 + 6 * math.sin(x / 64 * 2 * math.pi * 2)
    if y < wave - 10:
        return (60, 150, 230, 255)
    if y < wave:
        return (250, 250, 255, 255)
    return (245, 215, 140, 255)


def main():
    parser = argparse.ArgumentParser(description="Writes the line's skin models and tail textures.")
    parser.add_argument("--out", required=True,
                        help="folder that receives prefab/skin_<Name>.json and texture/tail_<Name>.png")
    out = parser.parse_args().out
    os.makedirs(os.path.join(out, "prefab"), exist_ok=True)
    os.makedirs(os.path.join(out, "texture"), exist_ok=True)
    for name, build in SKINS.items():
        prefab = {"objects": [{"name": "skin_" + name, "position": [0, 0, 0], "children": build()}]}
        with open(os.path.join(out, "prefab", f"skin_{name}.json"), "w") as f:
            json.dump(prefab, f, indent=1)
            f.write("\n")
    for name, fn in (("Cat", tail_cat), ("Panda", tail_panda), ("Pika", tail_pika),
                     ("Summer", tail_summer)):
        write_png(os.path.join(out, "texture", f"tail_{name}.png"), 64, 64, fn)


if __name__ == "__main__":
    main()
