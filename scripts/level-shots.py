#!/usr/bin/python3
"""Pictures of every level as a player meets it: at each change of lens (camera, fog, flash)
and at its hardest turns (the quickest run of turns, the head furthest from the centre, the
weakest contrast, as the sight check measures them), played headless in auto mode. One sheet
of small pictures per level goes to docs/levels/<Song>.png, with docs/levels.md listing them.

Usage (after a release build): /usr/bin/python3 scripts/level-shots.py [--build DIR] [--out DIR]
Needs Pillow (Debian python3-pil); the pictures are drawn by the game's own renderer.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

try:
    from PIL import Image, ImageDraw
except ImportError:
    sys.exit("level-shots: needs Pillow (apt-get install python3-pil; run with /usr/bin/python3)")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Level id, name, level script, song.
LEVELS = [(0, "Minuet", "Minuet", "Minuet"), (1, "Spring", "Spring", "Spring"),
          (2, "Love Story", "LoveStory", "LoveStory"), (3, "City", "City", "City"),
          (4, "Dragon Quest", "DragonQuest", "DragonQuest"),
          (5, "Sailor Adventures", "SailorAdventures", "SailorAdventures")]
THUMB = (180, 320)
MAX_LENS_SHOTS = 6


def run(build, level, package, script):
    with tempfile.TemporaryDirectory(prefix="level-shots-") as data:
        if package:
            os.makedirs(os.path.join(data, "SaveData"))
            shutil.copy(package, os.path.join(data, "SaveData"))
        out = subprocess.run([os.path.join(build, "apps/vireon/vireon"), "--headless",
                              "--data-dir", data, "--script", "-"],
                             input=f"net on\nlevel {level}\n" + script + "quit\n",
                             capture_output=True, text=True, check=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.startswith("{")]


def lens_moments(script, meta):
    """(time, caption) of each lens change, at the point where its change shows."""
    first, spb = meta["firstBeatSeconds"], meta["secondsPerBeat"]
    out = []
    for lens in script.get("lenses", []):
        t = lens["time"] if "time" in lens else first + lens["beat"] * spb
        kind = lens["type"]
        if kind == "BaseLens" and lens.get("IsSurround"):
            turn = (lens.get("SurroundAngle", 360) - 10) / lens.get("SurroundSpeed", 25)
            out.append((t + turn / 2, "orbit, halfway"))
        elif kind == "BaseLens":
            r = lens.get("Rotate", [0, 0, 0])
            out.append((t + min(lens.get("NeedTime", 2), 2.5),
                        f"camera {r[0]:g}/{r[1]:g}, {lens.get('NewDistance', 10):g}"))
        elif kind == "FogLens":
            out.append((t + min(lens.get("Duration", 1), 2), f"fog {lens.get('newColor', '')}"))
        elif kind == "ExposureLens":
            if lens.get("StartDuration", 1) > 0:
                out.append((t + lens["StartDuration"], "flash"))
            else:
                out.append((t + lens.get("EndDuration", 1), f"sky {lens.get('newColor', '')}"))
    return out


def hardest_turns(sight):
    turns = [m for m in sight["moments"] if m["kind"] == "turn"]
    if len(turns) < 2:
        return []
    out = []
    gaps = [(b["time"] - a["time"], b) for a, b in zip(turns, turns[1:])]
    gap, quick = min(gaps, key=lambda g: g[0])
    out.append((quick["time"], f"turns {gap:.2f} s apart"))
    wide = max(turns, key=lambda m: m["offset"])
    out.append((wide["time"], f"head {wide['offset']:.2f} off centre"))
    faint = min(turns, key=lambda m: m["contrast"])
    out.append((faint["time"], f"contrast {faint['contrast']:.0f}"))
    return out


def sheet(shots, path):
    w, h = THUMB
    caption = 34
    img = Image.new("RGB", (len(shots) * (w + 4) + 4, h + caption + 4), (32, 32, 36))
    draw = ImageDraw.Draw(img)
    for i, (t, what, file) in enumerate(shots):
        pic = Image.open(file).convert("RGB").resize(THUMB, Image.LANCZOS)
        x = 4 + i * (w + 4)
        img.paste(pic, (x, 4))
        draw.text((x + 2, h + 7), f"{t:.2f} s", fill=(235, 235, 235))
        draw.text((x + 2, h + 20), what[:30], fill=(190, 190, 190))
    # A palette of 128 colours keeps a sheet near 100 kB; the flat-shaded scenes lose nothing.
    img.quantize(colors=128, method=Image.Quantize.MEDIANCUT).save(path, optimize=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build/release"))
    ap.add_argument("--out", default=os.path.join(ROOT, "docs/levels"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    songgen = os.path.join(args.build, "tools/songgen/vireon-songgen")
    server = os.path.join(args.build, "server/Vireon2/1.0.3")
    page = ["# The levels as a player sees them", "",
            "Each level played headless in auto mode, pictured at each change of lens (camera, "
            "fog, flash) and at its hardest turns: the quickest run of turns, the turn with the "
            "head furthest from the centre of the frame (in units of half the frame, 1 is its "
            "edge) and the one with the weakest contrast (CIE76, as the sight check of "
            "docs/track.md measures it). Made by `/usr/bin/python3 scripts/level-shots.py` after "
            "a release build.", ""]
    with tempfile.TemporaryDirectory(prefix="level-shots-") as tmp:
        for lid, name, script_name, song in LEVELS:
            with open(os.path.join(ROOT, "tools/levelgen/levels", script_name + ".json")) as f:
                script = json.load(f)
            meta = json.loads(subprocess.run(
                [songgen, os.path.join(ROOT, "tools/songgen/songs", song + ".song"), "--check"],
                capture_output=True, text=True, check=True).stdout)
            package = os.path.join(server, name.lower()) if lid > 0 else None
            sight = run(args.build, name, package, "sight on\nauto on\nstart\nwait 150\ndump sight\n")[-1]
            moments = lens_moments(script, meta)[:MAX_LENS_SHOTS] + hardest_turns(sight)
            moments.sort()
            kept = []
            for t, what in moments:
                if kept and t - kept[-1][0] < 0.3:
                    kept[-1] = (kept[-1][0], kept[-1][1] + "; " + what)
                else:
                    kept.append((t, what))
            lines, clock, shots = ["auto on", "start"], 0.0, []
            for i, (t, what) in enumerate(kept):
                file = os.path.join(tmp, f"{song}-{i}.png")
                lines += [f"wait {max(0.0, t - clock):.4f}", f"screenshot {file}"]
                clock = max(clock, t)
                shots.append((t, what, file))
            run(args.build, name, package, "\n".join(lines) + "\n")
            out = os.path.join(args.out, song + ".png")
            sheet(shots, out)
            page += [f"## {name}", "", f"![{name}](levels/{song}.png)", "",
                     "| time | what |", "|---|---|"]
            page += [f"| {t:.2f} s | {what} |" for t, what, _ in shots] + [""]
            print(f"level-shots: {out} ({len(shots)} pictures)")
    with open(os.path.join(os.path.dirname(args.out), "levels.md"), "w") as f:
        f.write("\n".join(page))


if __name__ == "__main__":
    main()
