"""The road networks of the bus levels and the lines vehicles drive on them, for
tools/make-bus-scenes.

Two networks: the city's street grid (columns A to F west to east, rows 1 to 5 south to
north, so "C3" is a junction) and the country's tracks between named places. A route or
a traffic loop is a list of junctions; its lane line keeps to the right of the centre
line and rounds every turn with an arc the vehicle can follow."""

import math

from bus_geometry import add, dist, mul, resample, right_of, sub, turn_degrees, unit

# -- the city -------------------------------------------------------------------------------

COLS = "ABCDEF"
COL_X = {c: -300 + 120 * i for i, c in enumerate(COLS)}
ROW_Z = {r: -240 + 120 * (r - 1) for r in range(1, 6)}
STREET_WIDTH = 12      # m, kerb to kerb
CITY_LANE = 3          # m from the centre line to a lane's middle
KERB = STREET_WIDTH / 2
BLOCK_EDGE = KERB      # the raised pavement starts at the kerb
PAVEMENT = 4           # m of pavement before the building line
CITY_NORTH = 330       # the city's ground ends here; the country starts
CITY_SOUTH = -265      # the quay's edge; the harbour beyond
CITY_WEST, CITY_EAST = -360, 360


def city_node(name):
    return (COL_X[name[0]], ROW_Z[int(name[1:])])


def city_neighbours(name):
    c, r = COLS.index(name[0]), int(name[1:])
    out = []
    for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        if 0 <= c + dc < len(COLS) and 1 <= r + dr <= 5:
            out.append(COLS[c + dc] + str(r + dr))
    return out


# -- the country ----------------------------------------------------------------------------

RIVER_Z = 560          # the river runs west to east along here
RIVER_WIDTH = 18
COUNTRY_LANE = 2.2
TRACK_WIDTH = 8
COUNTRY_WEST, COUNTRY_EAST, COUNTRY_NORTH = -600, 600, 1530

# Junctions of the tracks. The gates meet the city's roads (Mill Road leaves the city at
# D5, the West Lane at A5).
PLACES = {
    "MillGate": (60, 330), "WestGate": (-300, 330),
    "MillSouth": (60, 470), "WestSouth": (-300, 470), "FarWest": (-480, 470), "EastSouth": (360, 470),
    "MeadowFarm": (60, 690), "WestFarm": (-300, 690), "FarWestFarm": (-480, 690), "OrchardFoot": (360, 690),
    "WillowPond": (-130, 830), "Crossways": (60, 930), "OrchardHill": (330, 930), "BrambleWood": (-330, 980),
    "NorthWood": (30, 1160), "Kingfisher": (370, 1140), "HeatherMoor": (-370, 1270), "Bluebell": (40, 1380),
    "NorthEast": (360, 1380),
}
# Tracks: the two places and how far the track wanders from the straight line between
# them (m). Tracks that cross the river keep straight over their bridge.
TRACKS = [
    ("MillGate", "MillSouth", 0), ("WestGate", "WestSouth", 0),
    ("MillSouth", "MeadowFarm", 0), ("WestSouth", "WestFarm", 0), ("FarWest", "FarWestFarm", 0),
    ("EastSouth", "OrchardFoot", 0),
    ("WestSouth", "FarWest", 6), ("FarWestFarm", "WestFarm", 6), ("MillSouth", "EastSouth", 10),
    ("MeadowFarm", "WestFarm", 12), ("MeadowFarm", "OrchardFoot", -12), ("MeadowFarm", "WillowPond", 14),
    ("MeadowFarm", "Crossways", 8), ("WillowPond", "Crossways", -12), ("WillowPond", "BrambleWood", 14),
    ("WestFarm", "BrambleWood", -10), ("Crossways", "OrchardHill", 10), ("OrchardFoot", "OrchardHill", -10),
    ("Crossways", "NorthWood", -10), ("OrchardHill", "Kingfisher", 12), ("BrambleWood", "HeatherMoor", 12),
    ("BrambleWood", "NorthWood", -14), ("NorthWood", "Kingfisher", 12), ("NorthWood", "Bluebell", 10),
    ("HeatherMoor", "Bluebell", -14), ("Kingfisher", "NorthEast", 10), ("Bluebell", "NorthEast", -10),
]
# The city's gates lead on into the country.
LINKS = (("D5", "MillGate"), ("A5", "WestGate"))


def place(name):
    if name in PLACES:
        return PLACES[name]
    return city_node(name)


def is_city(name):
    return name not in PLACES


def track_points(a, b):
    """The centre line of the road from junction a to junction b (either way round)."""
    for x, y, bend in TRACKS:
        if (x, y) == (a, b):
            return _track(x, y, bend)
        if (x, y) == (b, a):
            return list(reversed(_track(x, y, bend)))
    if (a, b) in LINKS or (b, a) in LINKS:
        return [place(a), place(b)]
    if is_city(a) and is_city(b) and b in city_neighbours(a):
        return [place(a), place(b)]
    raise ValueError(f"no road from {a} to {b}")


def _track(a, b, bend):
    pa, pb = place(a), place(b)
    d = dist(pa, pb)
    if bend == 0:
        return [pa, pb]
    n = max(3, int(d // 45))
    side = right_of(unit(sub(pb, pa)))
    pts = []
    for i in range(n + 1):
        t = i / n
        # One gentle S along the track, nothing at its ends.
        w = bend * math.sin(math.pi * t) * math.sin(2 * math.pi * t + 0.6)
        pts.append(add(add(pa, mul(sub(pb, pa), t)), mul(side, w)))
    return pts


def crosses_river(a, b):
    pa, pb = place(a), place(b)
    return (pa[1] - RIVER_Z) * (pb[1] - RIVER_Z) < 0


def all_roads():
    """Every road once: (a, b, centre line)."""
    out = []
    for c in COLS:
        for r in range(1, 6):
            n = c + str(r)
            for m in city_neighbours(n):
                if n < m:
                    out.append((n, m, track_points(n, m)))
    for a, b in LINKS:
        out.append((a, b, track_points(a, b)))
    for a, b, _ in TRACKS:
        out.append((a, b, track_points(a, b)))
    return out


# -- lane lines -----------------------------------------------------------------------------


def centre_line(nodes, closed=False):
    """The centre line along the junctions, and for each of its legs the lane offset: the
    city's streets keep their lanes 3 m out, the country's tracks 2.2 m."""
    pts = [place(nodes[0])]
    lanes = []
    pairs = list(zip(nodes, nodes[1:])) + ([(nodes[-1], nodes[0])] if closed else [])
    for a, b in pairs:
        seg = track_points(a, b)
        lane = CITY_LANE if is_city(a) or is_city(b) else COUNTRY_LANE
        pts += seg[1:]
        lanes += [lane] * (len(seg) - 1)
    if closed:
        pts = pts[:-1]
    return pts, lanes


def lane_line(points, lanes, closed=False):
    """The line each leg's lane offset to the right of `points`; where the offset changes
    on a straight run the line eases across over the next leg."""
    n = len(points)
    legs = n if closed else n - 1
    dirs = [unit(sub(points[(i + 1) % n], points[i])) for i in range(legs)]
    out = []
    for i in range(n):
        before = i - 1 if (i > 0 or closed) else None
        after = i if (i < n - 1 or closed) else None
        if before is None:
            out.append(add(points[i], mul(right_of(dirs[after]), lanes[after])))
            continue
        if after is None:
            out.append(add(points[i], mul(right_of(dirs[before]), lanes[before])))
            continue
        da, db = dirs[before % legs], dirs[after % legs]
        la, lb = lanes[before % legs], lanes[after % legs]
        if abs(turn_degrees(da, db)) < 1:
            out.append(add(points[i], mul(right_of(da), la)))
            continue
        m = unit(add(right_of(da), right_of(db)))
        cos_half = max(0.2, right_of(da)[0] * m[0] + right_of(da)[1] * m[1])
        out.append(add(points[i], mul(m, 0.5 * (la + lb) / cos_half)))
    return out


def round_corners(points, radius_right, radius_left, closed=False, min_turn=20, step_degrees=30):
    """Each turn sharper than min_turn replaced by an arc: radius_right for turns to the
    right, radius_left to the left (a left turn crosses the other lane, so it can be
    wider). Returns the new line."""
    n = len(points)
    out = []
    idx = range(n) if closed else range(n)
    for i in idx:
        if not closed and (i == 0 or i == n - 1):
            out.append(points[i])
            continue
        a, b, c = points[i - 1], points[i], points[(i + 1) % n]
        din, dout = unit(sub(b, a)), unit(sub(c, b))
        t = turn_degrees(din, dout)
        if abs(t) < min_turn:
            out.append(b)
            continue
        r = radius_right if t > 0 else radius_left
        cut = r * math.tan(math.radians(abs(t)) / 2)
        cut = min(cut, 0.45 * dist(a, b), 0.45 * dist(b, c))
        r = cut / math.tan(math.radians(abs(t)) / 2)
        p0 = add(b, mul(din, -cut))
        toward = right_of(din) if t > 0 else mul(right_of(din), -1)
        centre = add(p0, mul(toward, r))
        a0 = math.atan2(p0[1] - centre[1], p0[0] - centre[0])
        p1 = add(b, mul(dout, cut))
        a1 = math.atan2(p1[1] - centre[1], p1[0] - centre[0])
        da = (a1 - a0 + math.pi) % (2 * math.pi) - math.pi
        k = max(2, int(math.ceil(abs(t) / step_degrees)))
        for j in range(k + 1):
            ang = a0 + da * j / k
            out.append((centre[0] + r * math.cos(ang), centre[1] + r * math.sin(ang)))
    return out


def drive_line(nodes, closed=False, traffic=False):
    """The lane line along the junctions, turns rounded: the bus's or a traffic car's."""
    centre, lanes = centre_line(nodes, closed)
    line = lane_line(centre, lanes, closed)
    if traffic:
        return round_corners(line, 8, 12, closed)
    return round_corners(line, 10, 15, closed)


def densify(points, step=15):
    """Straight stretches cut into legs of about `step` m, so the autopilot finds its way
    back to the line after each turn."""
    out = [points[0]]
    for a, b in zip(points, points[1:]):
        out += resample([a, b], step)[1:] if dist(a, b) > step * 1.5 else [b]
    return out


def position_on(points, s):
    """Point, direction and the index of the leg s metres along a line."""
    for i, (a, b) in enumerate(zip(points, points[1:])):
        d = dist(a, b)
        if s <= d or i == len(points) - 2:
            t = min(max(s / d if d else 0, 0), 1)
            return add(a, mul(sub(b, a), t)), unit(sub(b, a)), i
        s -= d
    raise ValueError("past the end")


def project(points, p):
    """Distance along a line of the point on it nearest p."""
    best, best_s, s = math.inf, 0.0, 0.0
    for a, b in zip(points, points[1:]):
        ab = sub(b, a)
        ll = ab[0] ** 2 + ab[1] ** 2
        t = 0 if ll == 0 else max(0, min(1, ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1]) / ll))
        q = add(a, mul(ab, t))
        d = dist(p, q)
        if d < best:
            best, best_s = d, s + t * math.sqrt(ll)
        s += math.sqrt(ll)
    return best_s


def straight_before(points, s, tolerance=10):
    """How far back from s metres along the line it keeps within `tolerance` degrees of
    its heading at s."""
    _, d0, i = position_on(points, s)
    back = s - sum(dist(a, b) for a, b in zip(points[:i + 1], points[1:i + 1]))
    j = i
    while j > 0:
        dj = unit(sub(points[j], points[j - 1]))
        if abs(turn_degrees(dj, d0)) > tolerance:
            break
        back += dist(points[j - 1], points[j])
        j -= 1
    return back
