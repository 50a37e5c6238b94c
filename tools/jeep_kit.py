"""Building blocks for tools/make-jeep-scenes: UI widgets on the 1280 x 720 canvas, the
track's centre line, and the terrain a level's height field is sampled from. Python's
standard library only; every number comes from the level descriptions, so a run gives the
same bytes every time."""

import json
import math

from prefab_kit import clean, obj, part

# ---------------------------------------------------------------------------------------
# UI on the reference canvas (docs/scene-format.md, "UI placement")
# ---------------------------------------------------------------------------------------

CANVAS_W, CANVAS_H = 1280, 720
BUTTON_W, BUTTON_H = 240, 64  # a UiButton's own size, before its scale
PLAIN = 100  # a sprite without an image is 100 x 100

# DejaVu Sans advance widths, in ems, for the characters from ' ' to '~'; a label's
# fontSize is the font's full height (ascent to descent, 2384 of its 2048 units to the em).
_ADVANCE = [0.318, 0.401, 0.46, 0.838, 0.636, 0.95, 0.78, 0.275, 0.39, 0.39, 0.5, 0.838, 0.318, 0.361, 0.318,
            0.337, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.337, 0.337, 0.838,
            0.838, 0.838, 0.531, 1.0, 0.684, 0.686, 0.698, 0.77, 0.632, 0.575, 0.775, 0.752, 0.295, 0.295, 0.656,
            0.557, 0.863, 0.748, 0.787, 0.603, 0.787, 0.695, 0.635, 0.611, 0.732, 0.684, 0.989, 0.685, 0.611,
            0.685, 0.39, 0.337, 0.39, 0.838, 0.5, 0.5, 0.613, 0.635, 0.55, 0.635, 0.615, 0.352, 0.635, 0.634,
            0.278, 0.278, 0.579, 0.278, 0.974, 0.634, 0.612, 0.635, 0.635, 0.411, 0.521, 0.392, 0.634, 0.592,
            0.818, 0.592, 0.592, 0.525, 0.636, 0.337, 0.636, 0.838]
_EM_PER_SIZE = 2048 / 2384

WHITE = [1, 1, 1]
GOLD = [1.0, 0.84, 0.25]
GREEN = [0.24, 0.7, 0.32]
BLUE = [0.2, 0.52, 0.92]
ORANGE = [0.98, 0.58, 0.14]
RED = [0.86, 0.24, 0.2]
GREY = [0.55, 0.58, 0.62]
CARD = [0.1, 0.14, 0.2]


def text_width(text, size):
    """Pixels the text takes at fontSize `size` (the widest line)."""
    widest = 0.0
    for line in text.split("\n"):
        w = sum(_ADVANCE[ord(c) - 32] if 32 <= ord(c) < 127 else 0.6 for c in line)
        widest = max(widest, w)
    return widest * size * _EM_PER_SIZE


def label(name, text, x, y, size=28, color=None, centre=False, alpha=None, parts=None):
    """A text label with its top-left at (x, y), or its middle on x when `centre`."""
    if centre:
        x = x - text_width(text, size) / 2
    return obj(name, pos=[round(x), round(y), 0], parts=[part("TextLabel", text=text, fontSize=size,
                                                                color=None if color is None else clean(color),
                                                                alpha=alpha)] + (parts or []))


def sprite(name, x, y, w, h, color=None, alpha=None, image=None, image_size=None, active=None):
    """A picture (or a plain quad) covering w x h pixels from (x, y)."""
    iw, ih = image_size if image_size else (PLAIN, PLAIN)
    return obj(name, pos=[round(x), round(y), 0], scale=[w / iw, h / ih, 1], active=active,
               parts=[part("Sprite", image=image, color=None if color is None else clean(color), alpha=alpha)])


def dim(name="Dim", alpha=0.55, blocks_clicks=True):
    """A dark veil over the whole canvas, behind a panel. Unless blocks_clicks is false,
    only the panel's own buttons (drawn after it) take clicks."""
    veil = sprite(name, 0, 0, CANVAS_W, CANVAS_H, color=[0.02, 0.03, 0.05], alpha=alpha)
    if blocks_clicks:
        veil["parts"][0]["blocksClicks"] = True
    return veil


def card(name, x, y, w, h, color=CARD, alpha=0.92):
    """A panel's rounded card."""
    return sprite(name, x, y, w, h, color=color, alpha=alpha, image="images/ui_panel.png", image_size=(400, 250))


def button(name, caption, x, y, w, h, target, handler, color=BLUE, size=28, arg_int=None, arg_text=None,
           interactable=None, active=None, children=None, image="images/ui_button.png", image_size=(240, 64)):
    """A button at (x, y), w x h pixels, its caption centred on a tinted face."""
    parts = [part("UiButton", target=target, handler=handler, argInt=arg_int, argText=arg_text,
                  interactable=interactable)]
    if caption:
        parts.append(part("TextLabel", text=caption, fontSize=size))
    parts.append(part("Sprite", image=image, color=clean(color)))
    return obj(name, pos=[round(x), round(y), 0], scale=[w / BUTTON_W, h / BUTTON_H, 1], active=active, parts=parts,
               children=children)


def title(name, text, y, size=54, color=WHITE, x=CANVAS_W / 2):
    return label(name, text, x, y, size=size, color=color, centre=True)


# ---------------------------------------------------------------------------------------
# The track: a centre line with heights, from a turtle description
# ---------------------------------------------------------------------------------------


def turtle(steps, start=(0.0, 0.0, 0.0), heading=0.0):
    """Control points from (metres, turn in degrees, rise in metres) steps: each turns the
    heading (positive to the driver's right), then goes on that far, rising. Headings are
    degrees about the vertical as scene rotations write them: 0 along +z, 90 along +x,
    which is the driver's right (SceneObject::right() of an object facing +z)."""
    x, z, h = start
    a = math.radians(heading)
    pts = [(x, z, h)]
    for length, turn, rise in steps:
        a += math.radians(turn)
        x += length * math.sin(a)
        z += length * math.cos(a)
        h += rise
        pts.append((x, z, h))
    return pts


def chaikin(pts, rounds=4):
    """Corner cutting: a smooth line near the control points, through both ends."""
    for _ in range(rounds):
        out = [pts[0]]
        for a, b in zip(pts, pts[1:]):
            out.append(tuple(0.75 * p + 0.25 * q for p, q in zip(a, b)))
            out.append(tuple(0.25 * p + 0.75 * q for p, q in zip(a, b)))
        out.append(pts[-1])
        pts = out
    return pts


class Track:
    """The centre line sampled every `step` metres: positions (x, z), heights, headings."""

    def __init__(self, control, step=2.0):
        smooth = chaikin(control)
        dist = [0.0]
        for a, b in zip(smooth, smooth[1:]):
            dist.append(dist[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
        self.length = dist[-1]
        n = int(self.length // step)
        self.s = [i * step for i in range(n + 1)]
        self.x, self.z, self.h = [], [], []
        j = 0
        for s in self.s:
            while j + 1 < len(dist) - 1 and dist[j + 1] < s:
                j += 1
            t = (s - dist[j]) / max(1e-9, dist[j + 1] - dist[j])
            t = min(1.0, max(0.0, t))
            a, b = smooth[j], smooth[j + 1]
            self.x.append(a[0] + (b[0] - a[0]) * t)
            self.z.append(a[1] + (b[1] - a[1]) * t)
            self.h.append(a[2] + (b[2] - a[2]) * t)
        self.step = step
        self.length = self.s[-1]
        # Coarse points every 10 m for the nearest-point search.
        self.coarse = list(range(0, len(self.s), 5))

    def index(self, s):
        return max(0, min(len(self.s) - 1, int(round(s / self.step))))

    def at(self, s):
        """(x, z, height) on the line s metres from its start, between samples."""
        f = max(0.0, min(len(self.s) - 1.0, s / self.step))
        i = min(int(f), len(self.s) - 2)
        u = f - i
        return tuple(v[i] + (v[i + 1] - v[i]) * u for v in (self.x, self.z, self.h))

    def heading(self, s, span=4.0):
        """Degrees about the vertical, 0 along +z, 90 along +x."""
        a, b = self.index(s - span), self.index(s + span)
        return math.degrees(math.atan2(self.x[b] - self.x[a], self.z[b] - self.z[a]))

    def grade(self, s, span=4.0):
        a, b = self.index(s - span), self.index(s + span)
        run = math.hypot(self.x[b] - self.x[a], self.z[b] - self.z[a])
        return (self.h[b] - self.h[a]) / max(run, 1e-6)

    def turn(self, s, span=10.0):
        """Degrees the line turns over `span` metres either side of s."""
        d = self.heading(s + span / 2, span / 2) - self.heading(s - span / 2, span / 2)
        return (d + 180) % 360 - 180

    def side_point(self, s, lateral, up=0.0):
        """The point `lateral` metres to the driver's right of the line at s (negative:
        left). Facing along (sin a, cos a), the right hand points along (cos a, -sin a)."""
        x, z, h = self.at(s)
        a = math.radians(self.heading(s))
        return x + lateral * math.cos(a), z - lateral * math.sin(a), h + up

    def nearest(self, px, pz):
        """(distance, s, side, height) of the nearest centre-line point; side is +1 on the
        driver's right."""
        best, bi = 1e18, 0
        for i in self.coarse:
            d = (self.x[i] - px) ** 2 + (self.z[i] - pz) ** 2
            if d < best:
                best, bi = d, i
        lo, hi = max(0, bi - 6), min(len(self.s) - 1, bi + 6)
        for i in range(lo, hi + 1):
            d = (self.x[i] - px) ** 2 + (self.z[i] - pz) ** 2
            if d < best:
                best, bi = d, i
        # On the nearer of the two segments at that point, so heights along the line have no
        # steps between its samples.
        dist, s_at, h_at = math.sqrt(best), self.s[bi], self.h[bi]
        for i in (bi - 1, bi):
            if i < 0 or i + 1 >= len(self.s):
                continue
            dx, dz = self.x[i + 1] - self.x[i], self.z[i + 1] - self.z[i]
            u = max(0.0, min(1.0, ((px - self.x[i]) * dx + (pz - self.z[i]) * dz) / max(1e-9, dx * dx + dz * dz)))
            d = math.hypot(px - self.x[i] - u * dx, pz - self.z[i] - u * dz)
            if d < dist:
                dist, s_at, h_at = d, self.s[i] + u * self.step, self.h[i] + u * (self.h[i + 1] - self.h[i])
        a = math.radians(self.heading(s_at))
        side = 1 if (px - self.x[bi]) * math.cos(a) - (pz - self.z[bi]) * math.sin(a) >= 0 else -1
        return dist, s_at, side, h_at


# ---------------------------------------------------------------------------------------
# Terrain
# ---------------------------------------------------------------------------------------


def smoothstep(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3 - 2 * t)


def lerp(a, b, t):
    return a + (b - a) * t


FLAT = 7.5  # m either side of the centre line kept at the track's height
BLEND = 7.0  # m over which the country rises from the track


class Terrain:
    """Heights of one level: the track's line kept flat across, hills rising away from it,
    lakes beside it, cliffs falling away from it, and a ring of high ground at the edge."""

    def __init__(self, track, hills, seed, lakes=(), cliffs=(), margin=64.0, cell=6.0):
        self.track = track
        self.hills = hills
        self.lakes = lakes  # (x, z, radius, water level)
        self.cliffs = cliffs  # (s0, s1, side, depth)
        self.cell = cell
        xs, zs = track.x, track.z
        x0, x1 = min(xs) - margin, max(xs) + margin
        z0, z1 = min(zs) - margin, max(zs) + margin
        self.columns = int(math.ceil((x1 - x0) / cell)) + 1
        self.rows = int(math.ceil((z1 - z0) / cell)) + 1
        self.cx = (x0 + x1) / 2
        self.cz = (z0 + z1) / 2
        self.half_x = (self.columns - 1) * cell / 2
        self.half_z = (self.rows - 1) * cell / 2
        k = seed * 0.7331
        self.waves = [(0.021 + 0.004 * math.sin(k), 0.017, 1.0 + k), (0.047, 0.039 + 0.003 * math.cos(k), 2.0 + 2 * k),
                      (0.009, 0.012, 0.5 + 3 * k)]
        # Centimetres along the track, where the road strip lies a few centimetres over the
        # ground; decimetres elsewhere, which keeps the file small.
        self.samples = []
        for r in range(self.rows):
            for c in range(self.columns):
                x = self.cx + (c - (self.columns - 1) / 2) * cell
                z = self.cz + (r - (self.rows - 1) / 2) * cell
                near = self.track.nearest(x, z)[0] < FLAT + BLEND
                self.samples.append(round(self.height(x, z), 2 if near else 1))

    def undulation(self, x, z):
        return sum(math.sin(x * a + p) * math.cos(z * b - p * 0.5) for a, b, p in self.waves) / 3

    def height(self, x, z):
        d, s, side, t = self.track.nearest(x, z)
        far = max(0.0, d - FLAT)
        rise = self.hills * (14.0 * smoothstep(far / 55.0) + 3.0 * self.undulation(x, z) * smoothstep(far / 25.0))
        h = t + rise
        for s0, s1, cside, depth in self.cliffs:
            if side != cside:
                continue
            w = smoothstep((s - s0 + 12) / 12) * smoothstep((s1 + 12 - s) / 12)
            if w > 0:
                drop = t - depth * smoothstep((d - 9.5) / 4.5) + 1.5 * self.undulation(x, z) * smoothstep((d - 20) / 20)
                h = lerp(h, drop, w)
        for lx, lz, r, water in self.lakes:
            rho = math.hypot(x - lx, z - lz)
            if rho < r + 12:
                bowl = water - 0.5 - 2.5 * max(0.0, 1 - (rho / r) ** 2) if rho < r else water - 0.5 + 0.3 * (rho - r)
                h = lerp(h, min(h, bowl), smoothstep((r + 12 - rho) / 12))
        # The ring at the edge of the field: high ground, so the world has no visible end.
        edge = min(self.half_x - abs(x - self.cx), self.half_z - abs(z - self.cz))
        h += 22.0 * smoothstep((28.0 - edge) / 28.0)
        # The track itself: flat across, at its own height.
        return lerp(t, h, smoothstep((d - FLAT) / BLEND))

    def sample_at(self, x, z):
        """The height the field gives at (x, z), as the physics interpolates it."""
        fx = (x - self.cx) / self.cell + (self.columns - 1) / 2
        fz = (z - self.cz) / self.cell + (self.rows - 1) / 2
        c = max(0, min(self.columns - 2, int(math.floor(fx))))
        r = max(0, min(self.rows - 2, int(math.floor(fz))))
        u, v = fx - c, fz - r
        g = lambda cc, rr: self.samples[rr * self.columns + cc]
        # Two triangles per cell, split as the physics splits them: along the diagonal from
        # (c+1, r) to (c, r+1).
        if u + v <= 1:
            return g(c, r) + (g(c + 1, r) - g(c, r)) * u + (g(c, r + 1) - g(c, r)) * v
        return g(c + 1, r + 1) + (g(c, r + 1) - g(c + 1, r + 1)) * (1 - u) + (g(c + 1, r) - g(c + 1, r + 1)) * (1 - v)

    def part(self):
        return part("HeightField", columns=self.columns, rows=self.rows, cellSize=self.cell,
                    heights=self.samples, material="Grass")


WIDTH = 180  # characters a line of the scene files may take before it is broken


def dumps(value, indent=0, width=WIDTH):
    """JSON as prefab_kit writes it, but wider (a scenery object, a coin, a gate takes one
    line each) and with long lists of numbers (a height field's samples) packed several to
    a line instead of one: the scenes stay readable and diffable, and the jeep level's file
    half the size, which is a good part of its load time."""
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        if all(isinstance(v, (int, float)) for v in value):
            lines, line = [], ""
            for v in value:
                item = json.dumps(v)
                if line and len(pad) + len(line) + len(item) + 2 > width:
                    lines.append(pad + line.rstrip())
                    line = ""
                line += item + ", "
            lines.append(pad + line.rstrip(", "))
            return "[\n" + ",\n".join(l.rstrip(",") for l in lines) + "\n" + " " * indent + "]"
        items = [pad + dumps(v, indent + 2, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dumps(v, indent + 2, width) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write(path, value):
    with open(path, "w") as f:
        f.write(dumps(value) + "\n")
