"""The country of the bus levels 11 to 20, for tools/make-bus-scenes: a height field of
low hills kept flat along the dirt tracks, the river with its bridges, Kingfisher Lake
and Willow Pond, Bramble Wood, the orchard, farms, wind turbines on the ridge and the
weather over Heather Moor."""

import math
import random

from bus_geometry import add, dist, mul, point_along, polyline_length, right_of, segment_distance, sub
from bus_roads import (COUNTRY_EAST, COUNTRY_NORTH, COUNTRY_WEST, CITY_NORTH, LINKS, RIVER_WIDTH, RIVER_Z, TRACK_WIDTH,
                       TRACKS, crosses_river, place, track_points)
from bus_world import P, fallen_tree, flat
from prefab_kit import obj, part, renderer

CELL = 10
COLUMNS = int((COUNTRY_EAST - COUNTRY_WEST) / CELL) + 1
ROWS = int((COUNTRY_NORTH - CITY_NORTH) / CELL) + 1
FIELD_CENTRE = ((COUNTRY_WEST + COUNTRY_EAST) / 2, (CITY_NORTH + COUNTRY_NORTH) / 2)
FLAT = 14        # m each side of a track's centre kept level
RISE = 45        # m from a track's centre where the hills have their full height
LAKES = {"KingfisherLake": ((520, 1180), 100), "WillowPond": ((-175, 765), 32)}
WATER_LEVEL = -0.8
CITY_SPAN = 380  # |x| within which the country's south edge meets the city at road height


def country_tracks():
    """Every track's centre line, and the gates' roads from the city's edge."""
    out = [track_points(a, b) for a, b, _ in TRACKS]
    for a, b in LINKS:
        line = track_points(a, b)
        out.append([p for p in line if p[1] >= CITY_NORTH - 1] or line[-1:])
    return [line for line in out if len(line) >= 2]


class TrackIndex:
    """Distance to the nearest track, looked up in buckets of 50 m."""

    def __init__(self, lines):
        self.cells = {}
        for line in lines:
            for a, b in zip(line, line[1:]):
                for t in range(0, int(dist(a, b) // 20) + 2):
                    p = add(a, mul(sub(b, a), min(1, t * 20 / max(dist(a, b), 1e-6))))
                    self.cells.setdefault((int(p[0] // 50), int(p[1] // 50)), set()).add((a, b))

    def distance(self, p):
        cx, cz = int(p[0] // 50), int(p[1] // 50)
        best = math.inf
        for r in range(0, 4):
            for i in range(cx - r, cx + r + 1):
                for j in range(cz - r, cz + r + 1):
                    if max(abs(i - cx), abs(j - cz)) != r:
                        continue
                    for a, b in self.cells.get((i, j), ()):
                        best = min(best, segment_distance(p, a, b))
            if best < (r) * 50:
                return best
        return best


def smooth(a, b, x):
    t = max(0.0, min(1.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


def hills(x, z):
    """Rolling hills, 0 to about 14 m, the same every run."""
    h = (5.0 + 3.5 * math.sin(x / 83 + 1.3) * math.cos(z / 71 + 0.4) + 2.5 * math.sin((x + 2 * z) / 57 + 2.1)
         + 1.6 * math.cos((2 * x - z) / 39 + 0.7))
    # The ridge in the east and the moor in the north-west stand higher.
    h += 6 * math.exp(-((x - 500) ** 2 + (z - 820) ** 2) / 9000)
    h += 4 * math.exp(-((x + 420) ** 2 + (z - 1300) ** 2) / 30000)
    return max(0.3, h)


def height(x, z, tracks):
    d = tracks.distance((x, z))
    h = hills(x, z) * smooth(FLAT, RISE, d)
    # The borders rise, so the country ends in hills rather than a drop.
    edge = min(x - COUNTRY_WEST, COUNTRY_EAST - x, COUNTRY_NORTH - z)
    if z - CITY_NORTH < edge and abs(x) > CITY_SPAN:
        edge = z - CITY_NORTH
    if edge < 90:
        h = max(h, 18 * (1 - edge / 90) ** 2)
    if z - CITY_NORTH < 40 and abs(x) <= CITY_SPAN:
        h *= smooth(0, 40, z - CITY_NORTH)
    # The river's channel.
    dr = abs(z - RIVER_Z)
    if dr < RIVER_WIDTH / 2 + 8:
        h = -3 + (h + 3) * smooth(RIVER_WIDTH / 2 - 1, RIVER_WIDTH / 2 + 8, dr)
    for (c, r) in LAKES.values():
        dl = dist((x, z), c)
        if dl < r + 12:
            h = -4 + (h + 4) * smooth(r - 14, r + 12, dl)
    return round(h, 2)


def height_samples(tracks):
    return [height(COUNTRY_WEST + c * CELL, CITY_NORTH + r * CELL, tracks) for r in range(ROWS) for c in range(COLUMNS)]


def ground_at(samples, p):
    """The ground's height under p as the height field has it, between its samples."""
    fx = min(max((p[0] - COUNTRY_WEST) / CELL, 0), COLUMNS - 1.001)
    fz = min(max((p[1] - CITY_NORTH) / CELL, 0), ROWS - 1.001)
    c, r = int(fx), int(fz)
    tx, tz = fx - c, fz - r
    s = lambda i, j: samples[j * COLUMNS + i]
    return ((s(c, r) * (1 - tx) + s(c + 1, r) * tx) * (1 - tz) + (s(c, r + 1) * (1 - tx) + s(c + 1, r + 1) * tx) * tz)


def height_field(samples):
    return obj("Hills", pos=[FIELD_CENTRE[0], 0, FIELD_CENTRE[1]],
               parts=[part("HeightField", columns=COLUMNS, rows=ROWS, cellSize=CELL, heights=samples,
                                   material="Grass")])


def tracks_and_bridges():
    roads, bridges = [], []
    for k, (a, b, _) in enumerate(TRACKS):
        line = track_points(a, b)
        roads.append(obj(f"Track{k}", parts=[part("Road", points=[[p[0], 0.05, p[1]] for p in line], width=TRACK_WIDTH,
                                                  kerbWidth=0, centreLine=False, material="Dirt")]))
        if crosses_river(a, b):
            pa, pb = place(a), place(b)
            x = pa[0] + (pb[0] - pa[0]) * (RIVER_Z - pa[1]) / (pb[1] - pa[1])
            bridges.append(bridge(f"Bridge{len(bridges)}", (x, RIVER_Z)))
    for k, (a, b) in enumerate(sorted(LINKS)):
        line = [p for p in track_points(a, b)]
        roads.append(obj(f"GateRoad{k}", parts=[part("Road", points=[[line[0][0], 0.05, CITY_NORTH], [line[-1][0], 0.05, line[-1][1]]],
                                                     width=TRACK_WIDTH + 2, kerbWidth=0, centreLine=False, material="Dirt")]))
    return roads, bridges


def bridge(name, p):
    """A timber bridge over the river: its deck is ground the wheels stand on, its rails
    keep the bus out of the water."""
    length = RIVER_WIDTH + 16
    return obj(name, pos=[p[0], 0, p[1]], children=[
        obj("Deck", pos=[0, -0.25, 0], parts=[renderer("box", [TRACK_WIDTH + 2, 0.5, length], "Bench"),
                                               part("BoxCollider", size=[TRACK_WIDTH + 2, 0.5, length], layer=0)]),
        obj("RailL", pos=[-(TRACK_WIDTH / 2 + 1.1), 0.55, 0], parts=[renderer("box", [0.25, 1.1, length], "Trunk"),
                                                                     part("BoxCollider", size=[0.25, 1.1, length], layer=4)]),
        obj("RailR", pos=[TRACK_WIDTH / 2 + 1.1, 0.55, 0], parts=[renderer("box", [0.25, 1.1, length], "Trunk"),
                                                                  part("BoxCollider", size=[0.25, 1.1, length], layer=4)]),
        obj("PierL", pos=[0, -1.8, -RIVER_WIDTH / 4], parts=[renderer("box", [TRACK_WIDTH, 3, 1.2], "Rock")]),
        obj("PierR", pos=[0, -1.8, RIVER_WIDTH / 4], parts=[renderer("box", [TRACK_WIDTH, 3, 1.2], "Rock")]),
    ])


def water():
    out = [flat("River", (0, RIVER_Z), [COUNTRY_EAST - COUNTRY_WEST, 0.05, RIVER_WIDTH + 2], "Water", y=WATER_LEVEL,
                shape="plane")]
    for name, (c, r) in LAKES.items():
        out.append(obj(name, pos=[c[0], WATER_LEVEL, c[1]], parts=[renderer("cylinder", [2 * r + 8, 0.05, 2 * r + 8], "Water")]))
    return out


def water_volumes():
    """The fail volumes under the water: a bus that leaves the track into the river or a
    lake sinks into one."""
    vols = [part("TriggerVolume", size=[COUNTRY_EAST - COUNTRY_WEST, 1.6, RIVER_WIDTH - 4],
                 centre=[0, WATER_LEVEL - 1.3, RIVER_Z])]
    for c, r in LAKES.values():
        vols.append(part("TriggerVolume", size=[1.3 * r, 1.6, 1.3 * r], centre=[c[0], WATER_LEVEL - 1.3, c[1]]))
    return vols


def scatter(rng, n, area, keep, tracks, clear, kinds, name, scale=(0.85, 1.25), heights=None):
    """n props of `kinds` scattered over `area` (x0, x1, z0, z1), at least `clear` m from
    every track and off the places kept clear."""
    out = []
    tries = 0
    while len(out) < n and tries < n * 30:
        tries += 1
        p = (rng.uniform(area[0], area[1]), rng.uniform(area[2], area[3]))
        if tracks.distance(p) < clear or not keep.free(p, 3) or near_water(p, 10):
            continue
        y = heights(p) if heights else 0
        s = rng.uniform(*scale)
        out.append(P(rng.choice(kinds), f"{name}{len(out)}", [p[0], y, p[1]], rng.uniform(0, 360), scale=[s, s, s]))
    return out


def hedgerows(rng, keep, tracks, hgt):
    """Bushes along stretches of the tracks' verges, 11 m out, gaps between the stretches."""
    out = []
    for a, b, _ in TRACKS:
        line = track_points(a, b)
        total = polyline_length(line)
        for side in (-1, 1):
            s = rng.uniform(10, 40)
            while s < total - 20:
                stretch = rng.uniform(40, 90)
                end = min(total - 20, s + stretch)
                while s < end:
                    p, d = point_along(line, s)
                    q = add(p, mul(right_of(d), side * rng.uniform(10.5, 12)))
                    if tracks.distance(q) > 9.5 and not near_water(q, 6) and keep.free(q, 2):
                        out.append(P("tree_bush", f"Bush{len(out)}", [q[0], hgt(q), q[1]], rng.uniform(0, 360),
                                     scale=[rng.uniform(0.9, 1.3)] * 3))
                    s += rng.uniform(11, 16)
                s += rng.uniform(90, 200)
    return out


def crop_fields(rng, keep, tracks, samples):
    """Patches of crops on the flat ground beside the tracks: wheat, barley, fresh green."""
    colours = [[0.86, 0.76, 0.36], [0.5, 0.68, 0.3], [0.78, 0.6, 0.32], [0.62, 0.74, 0.34], [0.9, 0.82, 0.5]]
    out = []
    for attempt in range(400):
        if len(out) >= 26:
            break
        c = (rng.uniform(COUNTRY_WEST + 60, COUNTRY_EAST - 60), rng.uniform(CITY_NORTH + 60, COUNTRY_NORTH - 60))
        w, d = rng.uniform(30, 50), rng.uniform(20, 34)
        yaw = rng.uniform(0, 180)
        corners = [add(c, (math.cos(math.radians(a)) * w / 2 * sx, math.sin(math.radians(a)) * d / 2 * sz))
                   for a in (yaw,) for sx in (-1, 1) for sz in (-1, 1)]
        if tracks.distance(c) < 18 or any(tracks.distance(q) < 10 for q in corners) or near_water(c, 40):
            continue
        if not keep.free(c, max(w, d) / 2) or any(ground_at(samples, q) > 0.25 for q in corners + [c]):
            continue
        out.append(flat(f"Field{len(out)}", c, [w, 0.02, d], "Cloth", y=0.04, shape="plane", yaw=yaw,
                        color=rng.choice(colours)))
    return out


def near_water(p, margin):
    if abs(p[1] - RIVER_Z) < RIVER_WIDTH / 2 + margin:
        return True
    return any(dist(p, c) < r + margin for c, r in LAKES.values())


def windmill(name, p, yaw):
    sails = [obj(f"Sail{k}", rot=[0, 0, 90 * k], children=[
        obj("Arm", pos=[0, 3.2, 0], parts=[renderer("box", [0.25, 6.4, 0.12], "Bench")]),
        obj("Cloth", pos=[0.55, 3.8, 0], parts=[renderer("box", [1.0, 4.6, 0.05], "SignWhite")])]) for k in range(4)]
    return obj(name, pos=[p[0], 0, p[1]], rot=[0, yaw, 0], parts=[part("BoxCollider", size=[5, 10, 5], centre=[0, 5, 0], layer=4)],
               children=[obj("Tower", pos=[0, 4.5, 0], parts=[renderer("cone", [6, 11, 6], "Wall", [0.92, 0.9, 0.84])]),
                         obj("Cap", pos=[0, 9.6, 0], parts=[renderer("sphere", [2.6], "Roof")]),
                         obj("Sails", pos=[0, 9.2, -1.9], parts=[part("Rotater")], children=sails)])


def wind_turbine(name, p, h):
    blades = [obj(f"Blade{k}", rot=[0, 0, 120 * k], children=[
        obj("Blade", pos=[0, 6.5, 0], parts=[renderer("box", [0.7, 13, 0.2], "SignWhite")])]) for k in range(3)]
    return obj(name, pos=[p[0], h, p[1]], children=[
        obj("Mast", pos=[0, 14, 0], parts=[renderer("cylinder", [1.0, 28, 1.0], "SignWhite"),
                                           part("BoxCollider", size=[1.0, 28, 1.0], layer=4)]),
        obj("Nacelle", pos=[0, 28.4, 0.6], parts=[renderer("box", [1.4, 1.4, 3.4], "SignWhite")]),
        obj("Rotor", pos=[0, 28.4, -1.3], parts=[part("Rotater")], children=blades)])


def water_wheel(name, p):
    paddles = [obj(f"Paddle{k}", rot=[0, 0, 30 * k], children=[
        obj("Board", pos=[0, 2.2, 0], parts=[renderer("box", [0.2, 1.0, 1.4], "Bench")])]) for k in range(12)]
    # Solid as its drum, which does not turn with it (the wheel's rim and paddles do).
    return obj(name, pos=[p[0], 0.6, p[1]], rot=[0, 90, 0], children=[
        obj("Drum", parts=[part("BoxCollider", size=[5.4, 5.4, 1.4], layer=4)]),
        obj("Wheel", parts=[part("Rotater")], children=[
            obj("Rim", rot=[90, 0, 0], parts=[renderer("cylinder", [4.6, 1.2, 4.6], "Trunk")])] + paddles)])


def farm(name, p, yaw, rng):
    """A farmhouse, a barn, a fenced paddock and a field of crops."""
    fwd = (math.sin(math.radians(yaw)), math.cos(math.radians(yaw)))
    side = right_of(fwd)
    at = lambda a, b: add(p, add(mul(side, a), mul(fwd, b)))
    out = [P("house_large", "House", [*_xz(at(0, 0))], yaw),
           P("house_small", "Barn", [*_xz(at(16, -4))], yaw, scale=[1.5, 1.4, 1.6])]
    out[1]["overrides"] = [{"path": "Walls", "kind": "Renderer", "color": [0.72, 0.22, 0.18]}]
    fences = []
    for k in range(4):
        fences.append(P("fence", f"Fence{k}", [*_xz(at(-12 + 6 * k, 12))], yaw))
    field = at(-4, 32)
    crops = flat("Field", field, [36, 0.02, 22], "Cloth", y=0.03, shape="plane", yaw=yaw,
                 color=rng.choice([[0.86, 0.76, 0.36], [0.5, 0.68, 0.3], [0.78, 0.6, 0.32]]))
    return obj(name, children=out + fences + [crops])


def _xz(p):
    return (p[0], 0, p[1])


def weather(rng):
    """Storm clouds over Heather Moor and the rain that falls from them: the rain is
    switched by volumes on the moor's road, the clouds by the levels that have fair
    weather."""
    clouds = []
    for k in range(9):
        c = (-380 + rng.uniform(-140, 140), 1260 + rng.uniform(-120, 120))
        s = rng.uniform(26, 40)
        puffs = [obj(f"Puff{j}", pos=[rng.uniform(-0.5, 0.5) * s, rng.uniform(0, 0.25) * s, rng.uniform(-0.4, 0.4) * s],
                     scale=[s * rng.uniform(0.7, 1.0), s * rng.uniform(0.45, 0.6), s * rng.uniform(0.6, 0.9)],
                     parts=[renderer("sphere", [1], "StormCloud")]) for j in range(4)]
        clouds.append(obj(f"Cloud{k}", pos=[c[0], rng.uniform(42, 52), c[1]], children=puffs))
    shafts = []
    for k in range(14):
        c = (-380 + rng.uniform(-150, 150), 1260 + rng.uniform(-130, 130))
        shafts.append(obj(f"Shaft{k}", pos=[c[0], 28, c[1]],
                          parts=[part("Sprite", world=True, width=rng.uniform(26, 40), height=56, color=[0.55, 0.6, 0.68],
                                      alpha=0.28)]))
    # raintrue keeps the weather's reference to its rain; rainmanage marks the rain object.
    return obj("Weather", parts=[part("raintrue", barishhojaway="OffRoad/Weather/MoorRain")], children=[
        obj("Storm", children=clouds), obj("MoorRain", active=False, parts=[part("rainmanage")], children=shafts)])


def country(keep, seed=11):
    rng = random.Random(seed)
    lines = country_tracks()
    tracks = TrackIndex(lines)
    samples = height_samples(tracks)
    field = height_field(samples)
    roads, bridges = tracks_and_bridges()
    hgt = lambda p: max(0.0, ground_at(samples, p) - 0.15)
    woods = scatter(rng, 75, (-470, -190, 880, 1110), keep, tracks, 11, ["tree_conifer"], "Pine", heights=hgt)
    trees = scatter(rng, 80, (COUNTRY_WEST + 30, COUNTRY_EAST - 30, CITY_NORTH + 30, COUNTRY_NORTH - 30), keep, tracks, 12,
                    ["tree_round", "tree_conifer", "tree_bush"], "Tree", heights=hgt)
    orchard = []
    for i in range(6):
        for j in range(5):
            p = (262 + 11 * i, 846 + 10 * j)
            if tracks.distance(p) > 11 and keep.free(p, 3):
                orchard.append(P("tree_round", f"Apple{len(orchard)}", [p[0], hgt(p), p[1]], 37 * i + 11 * j,
                                 scale=[0.7, 0.6, 0.7]))
    copses = []
    for k in range(32):
        for attempt in range(20):
            c = (rng.uniform(COUNTRY_WEST + 60, COUNTRY_EAST - 60), rng.uniform(CITY_NORTH + 70, COUNTRY_NORTH - 60))
            if tracks.distance(c) > 30 and not near_water(c, 25) and keep.free(c, 12):
                break
        else:
            continue
        kinds = ["tree_round", "tree_round", "tree_conifer"] if c[0] > -200 else ["tree_conifer"]
        for j in range(rng.randint(4, 8)):
            p = (c[0] + rng.uniform(-14, 14), c[1] + rng.uniform(-14, 14))
            if tracks.distance(p) < 13 or near_water(p, 8):
                continue
            sc = rng.uniform(0.8, 1.3)
            copses.append(P(rng.choice(kinds), f"Copse{k}_{j}", [p[0], hgt(p), p[1]], rng.uniform(0, 360), scale=[sc, sc, sc]))
    hedges = hedgerows(rng, keep, tracks, hgt)
    fields = crop_fields(rng, keep, tracks, samples)
    rocks = scatter(rng, 36, (COUNTRY_WEST + 40, COUNTRY_EAST - 40, CITY_NORTH + 60, COUNTRY_NORTH - 40), keep, tracks, 14,
                    ["rock_1", "rock_2", "rock_flat"], "Rock", heights=hgt)
    mb = place("MeadowFarm")
    farms = [farm("MeadowFarm", (mb[0] + 40, mb[1] - 34), 270, rng),
             farm("HillFarm", (place("OrchardFoot")[0] + 30, place("OrchardFoot")[1] + 32), 90, rng),
             farm("MoorFarm", (place("HeatherMoor")[0] + 36, place("HeatherMoor")[1] - 30), 180, rng)]
    cottages = []
    for k, name in enumerate(["Crossways", "NorthWood", "Bluebell", "WestFarm", "EastSouth", "Kingfisher"]):
        c = place(name)
        for attempt in range(8):
            p = (c[0] + rng.uniform(-40, 40), c[1] + rng.uniform(-40, 40))
            if tracks.distance(p) > 13 and keep.free(p, 6) and not near_water(p, 12):
                cottages.append(P("house_small", f"Cottage{k}", [p[0], hgt(p), p[1]], rng.choice((0, 90, 180, 270))))
                break
    mill = obj("OldMill", children=[P("house_large", "MillHouse", [100, 0, RIVER_Z - 30], 180),
                                    water_wheel("WaterWheel", (96, RIVER_Z - RIVER_WIDTH / 2 + 1.5))])
    turbines = [wind_turbine(f"Turbine{k}", p, hgt(p)) for k, p in enumerate(((480, 760), (520, 830), (500, 900)))]
    roadblocks = obj("Roadblocks", children=[fallen_tree("MillRoad", (place("MillGate")[0], CITY_NORTH + 12), 0),
                                             fallen_tree("WestLane", (place("WestGate")[0], CITY_NORTH + 12), 0)])
    return obj("OffRoad", active=False, children=[
        field, obj("Tracks", children=roads), obj("Bridges", children=bridges), obj("Water", children=water()),
        obj("BrambleWood", children=woods), obj("Trees", children=trees), obj("Copses", children=copses),
        obj("Hedgerows", children=hedges), obj("Fields", children=fields), obj("Orchard", children=orchard),
        obj("Rocks", children=rocks), obj("Farms", children=farms + cottages), mill,
        windmill("Windmill", (mb[0] - 36, mb[1] - 40), 90), obj("Ridge", children=turbines), weather(rng), roadblocks])
