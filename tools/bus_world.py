"""The two worlds of the bus level for tools/make-bus-scenes: the city of levels 1 to 10
(streets, junctions, raised pavements, blocks of buildings, parks, the harbour) and the
country of levels 11 to 20 (hills, dirt tracks, woods, farms, a river with its bridges
and two lakes). Each is one object tree the level set-up switches on.

Scenery is scattered with fixed seeds, kept off the roads and away from the places the
levels use (`keep_clear`), so running the generator twice writes the same bytes."""

import random

from bus_geometry import add, dist, distance_to_polyline, heading, mul, right_of, sub, unit
from bus_roads import (BLOCK_EDGE, CITY_EAST, CITY_NORTH, CITY_SOUTH, CITY_WEST, COL_X, COLS, KERB, PAVEMENT, ROW_Z,
                       all_roads, is_city)
from prefab_kit import obj, part, renderer

SLAB = 0.12          # m, the pavements' height over the road
CORNER_RADIUS = 6    # m, the rounded corner of a block's pavement
BUILDING_LINE = 11.5  # m from a street's centre to the buildings' fronts


def P(prefab, name, pos, yaw=0.0, **kw):
    return obj(name, prefab=f"prefabs/{prefab}.json", pos=pos, rot=[0, yaw % 360, 0], **kw)


def flat(name, centre, size, material, y=0.0, color=None, shape="box", yaw=0.0, collider=False, layer=0):
    """A slab or plate; with `collider`, a box collider of the same size too."""
    parts = [renderer(shape, size, material, color)]
    if collider:
        parts.append(part("BoxCollider", size=size, layer=layer))
    return obj(name, pos=[centre[0], y, centre[1]], rot=[0, yaw, 0], parts=parts)


class Clearance:
    """Places scenery must keep away from: circles, and lines with a margin."""

    def __init__(self):
        self.circles = []
        self.lines = []

    def circle(self, p, r):
        self.circles.append((p, r))

    def line(self, points, margin, closed=False):
        self.lines.append((points, margin, closed))

    def free(self, p, r=0.0):
        for c, cr in self.circles:
            if dist(p, c) < cr + r:
                return False
        for pts, margin, closed in self.lines:
            if distance_to_polyline(p, pts, closed) < margin + r:
                return False
        return True


# -- the city -------------------------------------------------------------------------------

# What stands on each block, by the block's south-west junction.
DISTRICTS = {
    "A1": "harbour", "B1": "harbour", "C1": "market", "D1": "harbour", "E1": "harbour",
    "A2": "houses", "B2": "shops", "C2": "offices", "D2": "clocktower", "E2": "shops",
    "A3": "houses", "B3": "houses", "C3": "towers", "D3": "offices", "E3": "gardens",
    "A4": "park", "B4": "houses", "C4": "fountain", "D4": "shops", "E4": "houses",
}
FACADES = [[0.95, 0.82, 0.65], [0.86, 0.88, 0.92], [0.93, 0.9, 0.8], [0.8, 0.86, 0.8], [0.95, 0.78, 0.74],
           [0.78, 0.82, 0.9], [0.98, 0.94, 0.86]]
FOOTPRINT = {"building_shop": (10, 7), "building_office": (12, 10), "building_tower": (10, 10),
             "house_small": (6, 5), "house_large": (9, 7)}
DISTRICT_BUILDINGS = {
    "harbour": ["building_shop", "house_large", "building_shop", "house_small"],
    "shops": ["building_shop", "building_office", "building_shop", "house_large"],
    "offices": ["building_office", "building_shop", "building_office", "building_tower"],
    "towers": ["building_tower", "building_office", "building_tower", "building_shop"],
    "houses": ["house_small", "building_shop", "house_small", "house_small"],
}


def block_slab(name, cx, cz, w, d, inner="Grass", inner_color=None):
    """A raised pavement block w x d with rounded corners, its top SLAB over the road, and
    inside its band of pavement a lawn (or whatever `inner` names; None: pavement
    throughout)."""
    r = CORNER_RADIUS
    y = SLAB / 2
    parts = [renderer("box", [w, SLAB, d - 2 * r], "Pavement"), renderer("box", [w - 2 * r, SLAB, d], "Pavement"),
             part("BoxCollider", size=[w, SLAB, d - 2 * r], layer=0),
             part("BoxCollider", size=[w - 2 * r, SLAB, d], layer=0)]
    corners = []
    for k, (sx, sz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
        corners.append(obj(f"Corner{k}", pos=[sx * (w / 2 - r), 0, sz * (d / 2 - r)],
                           parts=[renderer("cylinder", [2 * r, SLAB, 2 * r], "Pavement")]))
    if inner:
        corners.append(obj("Inside", pos=[0, y + 0.006, 0], parts=[
            renderer("plane", [w - 2 * PAVEMENT, 1, d - 2 * PAVEMENT], inner, inner_color)]))
    return obj(name, pos=[cx, y, cz], parts=parts, children=corners)


def side_slots(length, margin, gap, widths):
    """Positions along a block side (from -length/2) for buildings of `widths` in turn."""
    out = []
    s = -length / 2 + margin
    k = 0
    while True:
        w = widths[k % len(widths)]
        if s + w > length / 2 - margin:
            break
        out.append((s + w / 2, k))
        s += w + gap
        k += 1
    return out


def block_buildings(key, cx, cz, keep, rng):
    """Buildings along the four sides of a block, fronts on the building line, doors to the
    street; each side stops short of the corners where the buses turn."""
    kinds = DISTRICT_BUILDINGS[DISTRICTS[key]]
    out = []
    inner = 60 - BUILDING_LINE  # from the block's middle to the building line
    sides = [  # (outward normal, along, yaw that turns a door (-z) to face the street)
        ((0, -1), (1, 0), 0), ((0, 1), (-1, 0), 180), ((-1, 0), (0, -1), 270), ((1, 0), (0, 1), 90)]
    for si, (normal, along, yaw) in enumerate(sides):
        order = kinds[si % len(kinds):] + kinds[:si % len(kinds)]
        widths = [FOOTPRINT[k][0] for k in order]
        for s, k in side_slots(120 - 2 * BUILDING_LINE, 16, rng.uniform(7, 11), widths):
            kind = order[k % len(order)]
            depth = FOOTPRINT[kind][1]
            p = add((cx, cz), add(mul(normal, inner - depth / 2), mul(along, s)))
            front = add((cx, cz), add(mul(normal, inner + 1.5), mul(along, s)))
            if not keep.free(front, 2.5):
                continue
            n = len(out)
            inst = P(kind, f"{kind.split('_')[1].capitalize()}{n}", [p[0], SLAB, p[1]], yaw)
            if kind.startswith("building"):
                inst["overrides"] = [{"path": "Block", "kind": "Renderer", "color": FACADES[rng.randrange(len(FACADES))]}]
            out.append(inst)
    return out


WALKERS_PER_BLOCK = 3
WALK_SPEED = 1.3  # m/s


def walkers(key, cx, cz, rng):
    """People walking round a block on its pavement, a stride from the building fronts: a
    loop path and movers that start by themselves. They carry no collider (the buses pass
    through nobody, and no trigger counts them)."""
    h = 60 - BUILDING_LINE + 1.3
    path = f"City/Blocks/Block{key}/Walkway"
    corners = [[cx - h, SLAB, cz - h], [cx + h, SLAB, cz - h], [cx + h, SLAB, cz + h], [cx - h, SLAB, cz + h]]
    out = [obj("Walkway", parts=[part("WaypointPath", points=corners)])]
    for k in range(WALKERS_PER_BLOCK):
        # Spread round the loop; each joins it where it stands, some the other way round.
        side = (k + rng.randrange(4)) % 4
        a, b = corners[side], corners[(side + 1) % 4]
        t = rng.uniform(0.2, 0.8)
        pos = [a[0] + (b[0] - a[0]) * t, SLAB, a[2] + (b[2] - a[2]) * t]
        out.append(P(f"passenger_{rng.randrange(4) + 1}", f"Walker{k}", pos, overrides=[
            {"kind": "BoxCollider", "enabled": False},
            {"kind": "PathMover", "fields": {"path": path, "speed": round(WALK_SPEED * rng.uniform(0.85, 1.15), 2),
                                              "atEnd": "loop", "reverse": k % 2 == 1, "autoStart": True}}]))
    return out


def street_furniture(cx, cz, keep, rng):
    """Along each side of a block of buildings: a bench facing the street and a bin on the
    pavement, and two trees near the kerb; each left out where a stop or a route needs
    the room."""
    out = []
    sides = (((0, -1), 0), ((0, 1), 180), ((-1, 0), 90), ((1, 0), 270))  # outward normal, yaw facing it
    for k, (normal, yaw) in enumerate(sides):
        along = right_of(normal)
        s = rng.choice((-32, -8, 8, 32))
        bench = add((cx, cz), add(mul(normal, 60 - KERB - 2.9), mul(along, s)))
        if keep.free(bench, 2):
            out.append(P("street_bench", f"Bench{k}", [bench[0], SLAB, bench[1]], yaw))
        bin_ = add(bench, mul(along, 1.8))
        if keep.free(bin_, 1.5):
            out.append(P("street_bin", f"Bin{k}", [bin_[0], SLAB, bin_[1]]))
        for j, t in enumerate((-42, 42)):
            p = add((cx, cz), add(mul(normal, 60 - KERB - 1.4), mul(along, t + rng.uniform(-3, 3))))
            if keep.free(p, 1.5):
                out.append(P("tree_round", f"StreetTree{k}{j}", [p[0], SLAB, p[1]], rng.uniform(0, 360),
                             scale=[sc := round(rng.uniform(0.6, 0.75), 2), sc, sc]))
    return out


PARKED_OFFSET = KERB - 1.0  # m from a street's centre to a parked car's middle: 10 cm off the kerb
PARKED_SPOTS = (-34, -26, -18, 18, 26, 34)  # m along a block side; clear of the junctions' turns


def parked_cars(key, cx, cz, parking, rng):
    """Cars parked along the kerbs of a block, nose the way the traffic on that side runs,
    wherever no bus route, traffic loop or stop passes on that side of the street
    (`parking`: the routes', loops' and stops' clearance)."""
    out = []
    for k, normal in enumerate(((0, -1), (0, 1), (-1, 0), (1, 0))):
        along = mul(right_of(normal), -1)  # the way the traffic on this kerb drives
        for s in PARKED_SPOTS:
            if rng.random() < 0.45:
                continue
            p = add((cx, cz), add(mul(normal, 60 - PARKED_OFFSET), mul(along, s + rng.uniform(-1.5, 1.5))))
            if not parking.free(p, 2.4):
                continue
            out.append(P(f"parked_car_{rng.randrange(4) + 1}", f"Parked{len(out)}", [p[0], 0, p[1]], heading(along)))
    return out


def church(cx, cz):
    """The church on the east side of Fountain Court, its tower and door to the street
    (x = cx + 60), its spire seen over the roofs from the streets round."""
    return [P("church", "Church", [cx + 32, SLAB, cz], 90)]


def street_lamps(cx, cz, keep, rng):
    """One lamp in the middle of each side of a block, on the pavement, its arm over the
    road."""
    out = []
    off = 60 - KERB - 1.2
    for k, (normal, yaw) in enumerate((((0, -1), 270), ((0, 1), 90), ((-1, 0), 0), ((1, 0), 180))):
        along = right_of(normal)
        p = add((cx, cz), add(mul(normal, off), mul(along, rng.choice((-20, 20)))))
        if keep.free(p, 2):
            out.append(P("street_lamp", f"Lamp{k}", [p[0], SLAB, p[1]], yaw))
    return out


def park(cx, cz, keep, rng, kind):
    out = [flat("Lawn", (cx, cz), [100, 0.02, 100], "Grass", y=SLAB + 0.01, shape="plane")]
    paths = [flat("PathNS", (cx, cz), [4, 0.02, 100], "Dirt", y=SLAB + 0.02, shape="plane"),
             flat("PathEW", (cx, cz), [100, 0.02, 4], "Dirt", y=SLAB + 0.02, shape="plane")]
    out += paths
    trees = 0
    for i in range(26 if kind == "park" else 18):
        p = (cx + rng.uniform(-44, 44), cz + rng.uniform(-44, 44))
        if abs(p[0] - cx) < 5 or abs(p[1] - cz) < 5 or not keep.free(p, 3):
            continue
        out.append(P("tree_round" if rng.random() < 0.7 else "tree_bush", f"Tree{trees}", [p[0], SLAB, p[1]],
                     rng.uniform(0, 360), scale=[s := rng.uniform(0.8, 1.25), s, s]))
        trees += 1
    if kind == "gardens":
        # Museum Gardens: the museum at the back of the lawn.
        out.append(P("building_office", "Museum", [cx + 24, SLAB, cz + 24], 180,
                     overrides=[{"path": "Block", "kind": "Renderer", "color": [0.96, 0.93, 0.84]}]))
    return out


def fountain_court(cx, cz):
    """Fountain Court: a paved square, a round basin with its jet."""
    return [flat("Square", (cx, cz), [96, 0.02, 96], "Concrete", y=SLAB + 0.01, shape="plane", color=[0.95, 0.92, 0.86]),
            obj("Fountain", pos=[cx, SLAB, cz], children=[
                obj("Basin", pos=[0, 0.35, 0], parts=[renderer("cylinder", [14, 0.7, 14], "Concrete"),
                                                       part("BoxCollider", size=[10, 0.7, 10], layer=4)]),
                obj("Water", pos=[0, 0.72, 0], parts=[renderer("cylinder", [12.6, 0.05, 12.6], "Water")]),
                obj("Column", pos=[0, 1.6, 0], parts=[renderer("cylinder", [1.2, 2.4, 1.2], "Concrete"),
                                                       part("BoxCollider", size=[1.2, 2.4, 1.2], layer=4)]),
                obj("Jet", pos=[0, 3.4, 0], parts=[renderer("cone", [2.2, 1.6, 2.2], "Water")]),
            ])]


def clock_tower(cx, cz):
    """Clock Tower Plaza: a square and a tall tower with clock faces and a turning vane."""
    faces = [obj(f"Face{k}", pos=[x, 17, z], rot=[90, yaw, 0], parts=[renderer("cylinder", [3.2, 0.1, 3.2], "SignWhite")])
             for k, (x, z, yaw) in enumerate(((0, -2.56, 0), (0, 2.56, 180), (-2.56, 0, 90), (2.56, 0, 270)))]
    return [flat("Plaza", (cx, cz), [96, 0.02, 96], "Concrete", y=SLAB + 0.01, shape="plane", color=[0.9, 0.86, 0.8]),
            obj("ClockTower", pos=[cx, SLAB, cz], parts=[part("BoxCollider", size=[5, 22, 5], centre=[0, 11, 0], layer=4)],
                children=[obj("Shaft", pos=[0, 9, 0], parts=[renderer("box", [5, 18, 5], "Brick")]),
                          obj("Belfry", pos=[0, 19.5, 0], parts=[renderer("box", [5.6, 3, 5.6], "Concrete")]),
                          obj("Spire", pos=[0, 23, 0], parts=[renderer("cone", [6, 4, 6], "Roof")]),
                          obj("Vane", pos=[0, 25.6, 0], parts=[renderer("box", [1.6, 0.1, 0.3], "MarkerBlack"),
                                                               part("Rotate2")])] + faces)]


def market(cx, cz, rng):
    """Market Square: three rows of stalls with striped awnings on a paved square, the
    station hall at its back."""
    out = [flat("Square", (cx, cz), [96, 0.02, 96], "Concrete", y=SLAB + 0.01, shape="plane", color=[0.93, 0.88, 0.78])]
    colours = [[0.9, 0.2, 0.2], [0.2, 0.5, 0.9], [0.95, 0.75, 0.2], [0.3, 0.7, 0.35]]
    k = 0
    for gx in (-24, -8, 8, 24):
        for gz in (-34, -16, 16):
            x, z = cx + gx + (4 if gz == -34 else 0), cz + gz
            out.append(obj(f"Stall{k}", pos=[x, SLAB, z], rot=[0, rng.choice((0, 180)), 0],
                           parts=[part("BoxCollider", size=[4, 2.4, 2.6], centre=[0, 1.2, 0], layer=4)], children=[
                obj("Table", pos=[0, 0.45, 0], parts=[renderer("box", [3.6, 0.9, 1.6], "Bench")]),
                obj("Awning", pos=[0, 2.4, 0.2], rot=[12, 0, 0],
                    parts=[renderer("box", [4.0, 0.1, 2.4], "Cloth", color=colours[k % 4])]),
                obj("PostL", pos=[-1.8, 1.2, -0.7], parts=[renderer("box", [0.1, 2.4, 0.1], "ShelterFrame")]),
                obj("PostR", pos=[1.8, 1.2, -0.7], parts=[renderer("box", [0.1, 2.4, 0.1], "ShelterFrame")]),
            ]))
            k += 1
    out += station_hall(cx, cz + 33)
    return out


def station_hall(x, z):
    """The station hall at the back of Market Square: a long brick hall under a round glass
    roof, a glazed front to the square (-z) with the clock over its doors; solid."""
    w, d, h = 36, 12, 7
    front = -d / 2
    children = [
        obj("Hall", pos=[0, h / 2, 0], parts=[renderer("box", [w, h, d], "Brick", [0.86, 0.62, 0.5])]),
        obj("Roof", pos=[0, h, 0], rot=[0, 0, 90], scale=[0.5, 1, 1],
            parts=[renderer("cylinder", [d, w, d], "WindowGlass", [0.8, 0.9, 0.95])]),
        obj("Glazing", pos=[0, 2.2, front - 0.03], parts=[renderer("box", [w - 6, 3.6, 0.06], "WindowGlass")]),
        obj("Doors", pos=[0, 1.4, front - 0.06], parts=[renderer("box", [6, 2.8, 0.06], "BusTrim")]),
        obj("Cornice", pos=[0, h - 0.2, front - 0.15], parts=[renderer("box", [w + 0.4, 0.4, 0.3], "Concrete")]),
        obj("Clock", pos=[0, 5.3, front - 0.12], rot=[90, 0, 0],
            parts=[renderer("cylinder", [2.2, 0.1, 2.2], "SignWhite")]),
        obj("Hands", pos=[0, 5.5, front - 0.18], parts=[renderer("box", [0.08, 0.8, 0.04], "MarkerBlack")]),
    ]
    return [obj("StationHall", pos=[x, SLAB, z], parts=[part("BoxCollider", size=[w, h, d], centre=[0, h / 2, 0],
                                                               layer=4)], children=children)]


def harbour():
    """The quay south of Harbour Street and the water beyond it, with a lighthouse on the
    mole and two moored boats."""
    water_z = CITY_SOUTH - 60
    out = [
        flat("Water", (0, water_z), [900, 0.05, 120], "Water", y=-1.5, shape="plane"),
        flat("Seabed", (0, water_z), [900, 1, 120], "Rock", y=-7),
        obj("QuayWall", pos=[0, -1.5, CITY_SOUTH - 0.5], parts=[renderer("box", [CITY_EAST - CITY_WEST, 3, 1], "Concrete")]),
        obj("Mole", pos=[150, -0.5, CITY_SOUTH - 40], parts=[renderer("box", [10, 1, 80], "Concrete"),
                                                           part("BoxCollider", size=[10, 1, 80], layer=4)]),
        obj("Lighthouse", pos=[150, 0, CITY_SOUTH - 76], children=[
            obj("Tower", pos=[0, 6, 0], parts=[renderer("cylinder", [3.2, 12, 3.2], "SignWhite")]),
            obj("Band", pos=[0, 8, 0], parts=[renderer("cylinder", [3.3, 2, 3.3], "GateRed")]),
            obj("Lamp", pos=[0, 12.8, 0], parts=[renderer("cylinder", [2.4, 1.6, 2.4], "HeadLight")]),
            obj("Cap", pos=[0, 14.2, 0], parts=[renderer("cone", [3, 1.4, 3], "GateRed")])]),
    ]
    for k, (x, colour) in enumerate(((-120, [0.9, 0.3, 0.2]), (40, [0.2, 0.45, 0.8]))):
        out.append(obj(f"Boat{k}", pos=[x, -1.4, CITY_SOUTH - 9], rot=[0, 90, 0], children=[
            obj("Hull", pos=[0, 0.5, 0], parts=[renderer("box", [3.4, 1.4, 11], "Cloth", color=colour)]),
            obj("Bow", pos=[0, 0.5, 6.5], rot=[0, 180, 0], parts=[renderer("wedge", [3.4, 1.4, 2], "Cloth", color=colour)]),
            obj("Cabin", pos=[0, 1.8, -1.5], parts=[renderer("box", [2.4, 1.4, 3.5], "SignWhite")]),
        ]))
    return out


def city_streets():
    """Dashed centre lines of every street between junctions, and the gates' roads."""
    out = []
    k = 0
    for a, b, line in all_roads():
        if not (is_city(a) and is_city(b)) and (a, b) not in (("D5", "MillGate"), ("A5", "WestGate")):
            continue
        pa, pb = line[0], line[-1]
        d = unit(sub(pb, pa))
        start = add(pa, mul(d, 14))
        end = add(pb, mul(d, -14 if is_city(b) else 0))
        out.append(obj(f"Street{k}", parts=[part("Road", points=[[start[0], 0.015, start[1]], [end[0], 0.015, end[1]]],
                                                 width=11.6, kerbWidth=0, material="Road")]))
        k += 1
    return out


def city_edges(keep, rng):
    """The strips round the grid: lawns with trees on the west, east and north, the quay
    promenade on the south, each a raised slab cut where a road leaves the city."""
    out = []
    west, east = COL_X["A"] - KERB, COL_X["F"] + KERB
    north, south = ROW_Z[5] + KERB, ROW_Z[1] - KERB
    # West and east: from the quay to the north edge.
    for name, x0, x1 in (("WestLawn", CITY_WEST, west), ("EastLawn", east, CITY_EAST)):
        out.append(block_slab(name, (x0 + x1) / 2, (CITY_SOUTH + 18 + CITY_NORTH) / 2, x1 - x0, CITY_NORTH - CITY_SOUTH - 18))
    # North: between the gates' roads.
    gates = sorted([COL_X["A"], COL_X["D"]])
    spans = [(west, gates[0] - KERB), (gates[0] + KERB, gates[1] - KERB), (gates[1] + KERB, east)]
    for i, (x0, x1) in enumerate(s for s in spans if s[1] - s[0] > 1):
        out.append(block_slab(f"NorthLawn{i}", (x0 + x1) / 2, (north + CITY_NORTH) / 2, x1 - x0, CITY_NORTH - north))
    out.append(block_slab("Promenade", 0, (CITY_SOUTH + south) / 2, east - west, south - CITY_SOUTH, inner=None))
    trees = []
    for i in range(60):
        side = rng.random()
        if side < 0.35:
            p = (rng.uniform(CITY_WEST + 6, west - 8), rng.uniform(CITY_SOUTH + 25, CITY_NORTH - 6))
        elif side < 0.7:
            p = (rng.uniform(east + 8, CITY_EAST - 6), rng.uniform(CITY_SOUTH + 25, CITY_NORTH - 6))
        else:
            p = (rng.uniform(west, east), rng.uniform(north + 8, CITY_NORTH - 6))
        if not keep.free(p, 3):
            continue
        kind = "tree_round" if rng.random() < 0.6 else "tree_conifer"
        trees.append(P(kind, f"Tree{len(trees)}", [p[0], SLAB, p[1]], rng.uniform(0, 360)))
    out.append(obj("EdgeTrees", children=trees))
    return out


def fallen_tree(name, p, yaw):
    """A fallen tree across a road out of the city, where the other world is not there."""
    return obj(name, pos=[p[0], 0, p[1]], rot=[0, yaw, 0], parts=[part("BoxCollider", size=[14, 1.2, 1.2], centre=[0, 0.6, 0], layer=4)],
               children=[obj("Trunk", pos=[0, 0.6, 0], rot=[0, 0, 90], parts=[renderer("cylinder", [1.0, 12, 1.0], "Trunk")]),
                         obj("Crown", pos=[7.5, 1.6, 0], parts=[renderer("sphere", [4.4], "Leaves")]),
                         obj("Stump", pos=[-6.6, 0.5, 0], parts=[renderer("cylinder", [1.1, 1.0, 1.1], "Trunk")])])


def city(keep, parking, seed=7):
    rng = random.Random(seed)
    ground = obj("Ground", pos=[(CITY_WEST + CITY_EAST) / 2, -1, (CITY_SOUTH + CITY_NORTH) / 2],
                 parts=[part("BoxCollider", size=[CITY_EAST - CITY_WEST, 2, CITY_NORTH - CITY_SOUTH], layer=0),
                        renderer("box", [CITY_EAST - CITY_WEST, 2, CITY_NORTH - CITY_SOUTH], "Road")])
    blocks = []
    for i in range(len(COLS) - 1):
        for j in range(1, 5):
            key = COLS[i] + str(j)
            cx = (COL_X[COLS[i]] + COL_X[COLS[i + 1]]) / 2
            cz = (ROW_Z[j] + ROW_Z[j + 1]) / 2
            district = DISTRICTS[key]
            squares = district in ("fountain", "clocktower", "market", "park", "gardens")
            children = [block_slab("Pavement", cx, cz, 120 - 2 * BLOCK_EDGE, 120 - 2 * BLOCK_EDGE,
                                   inner=None if squares else "Grass")]
            if district in ("park", "gardens"):
                children += park(cx, cz, keep, rng, district)
            elif district == "fountain":
                children += fountain_court(cx, cz) + church(cx, cz)
            elif district == "clocktower":
                children += clock_tower(cx, cz)
            elif district == "market":
                children += market(cx, cz, rng)
            else:
                children += block_buildings(key, cx, cz, keep, rng)
                children += walkers(key, cx, cz, random.Random(f"walkers {key}"))
                children += street_furniture(cx, cz, keep, random.Random(f"furniture {key}"))
            children += street_lamps(cx, cz, keep, rng)
            children += parked_cars(key, cx, cz, parking, random.Random(f"parked {key}"))
            blocks.append(obj(f"Block{key}", children=children))
    roadblocks = obj("Roadblocks", children=[fallen_tree("MillRoad", (COL_X["D"], CITY_NORTH - 12), 0),
                                             fallen_tree("WestLane", (COL_X["A"], CITY_NORTH - 12), 0)])
    # Rain falls on the moor, never while the city shows (levels 10 and 20 show both).
    dry = obj("KeepDry", parts=[part("rainfalse", RainOff="OffRoad/Weather/MoorRain")])
    return obj("City", active=False, children=[ground, dry, obj("Streets", children=city_streets()),
                                               obj("Blocks", children=blocks),
                                               obj("Edges", children=city_edges(keep, rng)),
                                               obj("Harbour", children=harbour()), roadblocks])
