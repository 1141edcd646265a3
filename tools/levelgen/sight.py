"""What the player sees of a level, as the generator can judge it before the level runs: the
track against every sky the level shows, orbits that end before the next lens, and scenery
that would stand between the camera and the line. The headless validation (`sight on`, see
docs/track.md) judges the running level; these rules keep the generator from building one
that fails it.
"""
import math

MIN_TRACK_CONTRAST = 20  # CIE76 between each tile tone and each sky the level shows
ORBIT_RETURN = 1.0  # seconds an orbit's camera takes to settle behind the rig again (0.5 measured)


class SightError(Exception):
    pass


def skies(script):
    """Every sky colour the level holds for longer than a flash: (colour, where)."""
    theme = script.get("theme", {})
    out = [(theme.get("sky", "#9FD3E6"), "the sky"),
           (script.get("fog", {}).get("color", theme.get("sky", "#9FD3E6")), "the fog")]
    for lens in script.get("lenses", []):
        kind = lens["type"]
        where = f"the {kind} at beat {lens.get('beat', lens.get('time'))}"
        if kind == "FogLens" and "newColor" in lens:
            out.append((lens["newColor"], where))
        # A flash that recovers is judged frame by frame in the running level; one that keeps
        # its colour (colour-only, or no recovery) is the new sky.
        if kind == "ExposureLens" and "newColor" in lens and (
                lens.get("StartDuration", 1) <= 0 or not lens.get("RecoverColot", False)):
            out.append((lens["newColor"], where))
    return out


def check_contrast(script, delta_e):
    theme = script.get("theme", {})
    for key, default in (("tileA", "#E9E4D8"), ("tileB", "#D8D0BE")):
        tile = theme.get(key, default)
        for sky, where in skies(script):
            d = delta_e(tile, sky)
            if d < MIN_TRACK_CONTRAST:
                raise SightError(f"the track colour {key} {tile} is too close to {where}, {sky} "
                                 f"(difference {d:.0f}, at least {MIN_TRACK_CONTRAST} needed)")


def line_colours(script):
    """Every colour the line takes: its own, then each colour changer's: (colour, where)."""
    out = [(script.get("lineColor", "#FFB031"), "the line")]
    for prop in script.get("props", []):
        if prop.get("kind") == "TailColor":
            out.append((prop["color"], f"the line from beat {prop.get('beat')}"))
    return out


def check_line_against_skies(script, delta_e):
    """The head reads against every sky, fog and exposure colour the level shows (a turn under a
    sky the line's own colour is a turn nobody sees)."""
    report = []
    for line, lwhere in line_colours(script):
        for sky, swhere in skies(script):
            d = delta_e(line, sky)
            report.append({"line": line, "sky": sky, "where": swhere, "difference": round(d, 1)})
            if d < MIN_TRACK_CONTRAST:
                raise SightError(f"{lwhere} ({line}) is too close to {swhere}, {sky} (difference "
                                 f"{d:.1f}, at least {MIN_TRACK_CONTRAST} needed)")
    return report


def check_pads(script, delta_e):
    """A jump pad on the track reads against the line that runs onto it and the track under it."""
    theme = script.get("theme", {})
    against = {"line": script.get("lineColor", "#FFB031"), "tileA": theme.get("tileA", "#E9E4D8"),
               "tileB": theme.get("tileB", "#D8D0BE")}
    for jump in script.get("jumps", []):
        pad = jump.get("color", theme.get("accent", "#7E57C2"))
        for what, c in against.items():
            d = delta_e(pad, c)
            if d < MIN_TRACK_CONTRAST:
                raise SightError(f"the jump pad at beat {jump.get('beat')} ({pad}) is too close to "
                                 f"the {what} colour {c} (difference {d:.0f}, at least "
                                 f"{MIN_TRACK_CONTRAST} needed)")


def check_line_colours(script, delta_e):
    """A colour changer turns the line: the new colour must still stand apart from the walls,
    the turn plates and the track."""
    theme = script.get("theme", {})
    against = {"wall": theme.get("wall", "#C0504D"), "corner": theme.get("corner", "#4DB6AC"),
               "tileA": theme.get("tileA", "#E9E4D8"), "tileB": theme.get("tileB", "#D8D0BE")}
    for prop in script.get("props", []):
        if prop.get("kind") != "TailColor":
            continue
        for what, c in against.items():
            d = delta_e(prop["color"], c)
            if d < MIN_TRACK_CONTRAST:
                raise SightError(f"the line colour {prop['color']} set at beat {prop.get('beat')} "
                                 f"is too close to the {what} colour {c} (difference {d:.0f}, at "
                                 f"least {MIN_TRACK_CONTRAST} needed)")


def check_orbits(lenses, when):
    """An orbit interrupted by another camera lens leaves the camera turned away from the line
    for the rest of the level: each must end, and settle, before the next camera lens."""
    cams = sorted((when(l), l) for l in lenses if l["type"] == "BaseLens")
    for i, (t, lens) in enumerate(cams):
        if not lens.get("IsSurround"):
            continue
        angle, speed = lens.get("SurroundAngle", 360), lens.get("SurroundSpeed", 25)
        done = t + max(0.0, angle - 10) / max(speed, 1e-6) + ORBIT_RETURN
        for t2, _ in cams[i + 1:]:
            if t2 < done:
                raise SightError(f"the orbit lens at {t:.2f} s runs until {done:.2f} s but the "
                                 f"next camera lens comes at {t2:.2f} s")


def forward(rotate):
    """The camera's view direction for rig angles [pitch, yaw, roll] in degrees."""
    p, y = math.radians(rotate[0]), math.radians(rotate[1])
    return (math.sin(y) * math.cos(p), -math.sin(p), math.cos(y) * math.cos(p))


class Seat:
    """Where the camera looks from along the path: the angles and distance of the camera lens
    in force at each time (both ends of a lens's glide)."""

    def __init__(self, camera, lenses, when):
        self.views = [(-1.0, 0.0, camera.get("rotate", [45, 45, 0]), camera.get("distance", 22))]
        self.orbits = []  # (start, end, pitch, distance): the camera circles the line
        for lens in sorted((l for l in lenses if l["type"] == "BaseLens"), key=when):
            if lens.get("IsSurround"):
                t = when(lens)
                turn = max(0.0, lens.get("SurroundAngle", 360) - 10) / lens.get("SurroundSpeed", 25)
                angle = max(0.0, lens.get("SurroundAngle", 360) - 10)
                sign = 1 if lens.get("SurroundSpeed", 25) >= 0 else -1
                rot = lens.get("Rotate", [45, 45, 0])
                yaws = [rot[1] + sign * a for a in range(0, int(angle) + 1, 10)]
                self.orbits.append((t, t + turn + ORBIT_RETURN, rot[0], lens.get("NewDistance", 10),
                                    yaws))
                continue
            self.views.append((when(lens), lens.get("NeedTime", 2), lens.get("Rotate", [0, 0, 0]),
                               lens.get("NewDistance", 10)))

    def at(self, t, sweep_only=False):
        """[(forward, distance)] of the views that can be in force at time t: a view holds from
        its lens to the end of the next lens's glide. An orbit counts every side (scenery must
        never stand in the way) unless `sweep_only`: then the angles it actually sweeps."""
        out = []
        for i, (t0, _, rot, dist) in enumerate(self.views):
            until = self.views[i + 1][0] + self.views[i + 1][1] if i + 1 < len(self.views) else 1e9
            if t0 <= t <= until:
                out.append((forward(rot), dist))
        for t0, t1, pitch, dist, yaws in self.orbits:
            if t0 <= t <= t1:
                # The orbit circles at the distance the camera had when it began.
                before = [d for f, d in out] or [dist]
                if sweep_only:
                    out += [(forward([pitch, yaw, 0]), d) for yaw in yaws for d in before]
                else:
                    out += [(forward([pitch, yaw, 0]), dist) for yaw in range(0, 360, 30)]
        return out or [(forward(self.views[0][2]), self.views[0][3])]


def segment_hits_box(a, b, lo, hi):
    """Does the segment a-b (3D) cross the axis-aligned box lo-hi?"""
    t0, t1 = 0.0, 1.0
    for k in range(3):
        d = b[k] - a[k]
        if abs(d) < 1e-9:
            if a[k] < lo[k] or a[k] > hi[k]:
                return False
            continue
        u, v = (lo[k] - a[k]) / d, (hi[k] - a[k]) / d
        if u > v:
            u, v = v, u
        t0, t1 = max(t0, u), min(t1, v)
        if t0 > t1:
            return False
    return True


class SightLines:
    """The lines of sight from the camera to the head along the whole run, for asking whether
    a standing object would cut one."""

    def __init__(self, path_at, height_at, end_t, seat, follow, dt=1 / 60, every=3):
        self.points = []  # (head, [camera positions])
        # The rig trails the head, blending toward it at `follow` a second, and the camera sits
        # behind the rig: step it as the running level does.
        rx, rz = path_at(0.0)[:2]
        frame = 0
        while frame * dt <= end_t:
            t = frame * dt
            x, z, _ = path_at(t)
            y = height_at(t)
            k = min(1.0, follow * dt)
            rx, rz = rx + (x - rx) * k, rz + (z - rz) * k
            if frame % every == 0:
                cams = [(rx - f[0] * d, 0.5 - f[1] * d, rz - f[2] * d) for f, d in seat.at(t)]
                self.points.append(((x, y, z), cams))
            frame += 1

    def cut_by(self, lo, hi, pad=0.6):
        """True when the box (grown by `pad`, the head's half size and a margin) stands between
        the camera and the head at some point of the run."""
        lo = (lo[0] - pad, lo[1] - pad, lo[2] - pad)
        hi = (hi[0] + pad, hi[1] + pad, hi[2] + pad)
        for head, cams in self.points:
            for cam in cams:
                # Quick reject: the sight line's footprint must reach the box.
                if (max(head[0], cam[0]) < lo[0] or min(head[0], cam[0]) > hi[0] or
                        max(head[2], cam[2]) < lo[2] or min(head[2], cam[2]) > hi[2]):
                    continue
                if segment_hits_box(head, cam, lo, hi):
                    return True
        return False


MIN_LOOK_AHEAD = 1.5  # seconds of track a player must see coming
LOOK_AHEAD_BEFORE = 0.3  # seconds before a turn its look-ahead is taken
ASPECT = 720 / 1280  # the portrait frame, width over height


def fog_half_at(script, lenses, when, t):
    """The nearest the halfway point into the fog can be at time t (a FogLens glides from the
    fog before it to its own over its Duration)."""
    fog = script.get("fog", {})
    half = fog.get("start", 35) + 0.5 * (fog.get("end", 110) - fog.get("start", 35))
    for lens in sorted((l for l in lenses if l["type"] == "FogLens"), key=when):
        t0 = when(lens)
        if t0 > t:
            break
        new = lens.get("StartDis", 0) + 0.5 * (lens.get("EndDis", 0) - lens.get("StartDis", 0))
        half = new if t >= t0 + lens.get("Duration", 1) else min(half, new)
    return half


def look_ahead(path_at, cam, f, half, fov, t, limit=4.0, step=1 / 60):
    """Seconds of the path after t that a camera at `cam` looking along `f` shows on screen and
    nearer than `half` (halfway into the fog)."""
    right = (f[2], 0.0, -f[0])
    n = math.hypot(right[0], right[2]) or 1.0
    right = (right[0] / n, 0.0, right[2] / n)
    up = (f[1] * right[2] - f[2] * right[1], f[2] * right[0] - f[0] * right[2],
          f[0] * right[1] - f[1] * right[0])
    ty = math.tan(math.radians(fov) / 2)
    tx = ty * ASPECT
    ahead = 0.0
    while ahead < limit:
        x, z, _ = path_at(t + ahead)
        v = (x - cam[0], 0.5 - cam[1], z - cam[2])
        depth = v[0] * f[0] + v[1] * f[1] + v[2] * f[2]
        if depth <= 0 or depth >= half:
            return ahead
        sx = abs(v[0] * right[0] + v[2] * right[2]) / depth
        sy = abs(v[0] * up[0] + v[1] * up[1] + v[2] * up[2]) / depth
        if sx > tx or sy > ty:
            return ahead
        ahead += step
    return limit
