"""What the bus level switches on and off beyond the route, for tools/make-bus-scenes: the
scenery switches inside each level's tree, the three extra groups the set-up shows by
level number, `gameObj` (shown in every level) and `secobj` (in the country levels)."""

import random

from bus_geometry import dist, heading
from bus_roads import COL_X, ROW_Z, position_on
from prefab_kit import obj, part, renderer

MOOR = (-370, 1270)
MOOR_RADIUS = 200
STORMY = (18, 19)  # the levels that keep the clouds over Heather Moor


def level_switches(n, built):
    """The switches of level n's tree; each acts when the set-up first shows the tree."""
    out = []
    if n not in (1, 11):
        # The first level of each world explains the stop; the others drop the hint.
        out.append(obj("NoHint", parts=[part("textfalse", TextFalse="Canvas/GameplayPanel/Hint")]))
    if n in (10, 20):
        # The route runs between the worlds: the fallen trees that close the roads out of
        # each world are cleared.
        out.append(obj("ClearCityRoads", parts=[part("treefoff", offtrees="City/Roadblocks")]))
        out.append(obj("ClearCountryRoads", parts=[part("treefoff", offtrees="OffRoad/Roadblocks")]))
    if n >= 11 and n not in STORMY:
        out.append(obj("FairWeather", parts=[part("rainstopbylevels", RainStopLevels="OffRoad/Weather/Storm")]))
    if n in STORMY:
        out += rain_gates(built)
    return out


def rain_gates(built):
    """Volumes across the road where the route enters Heather Moor and where it leaves: the
    rain starts as the bus drives onto the moor and stops as it leaves."""
    line = built.line
    inside = []
    s = 0.0
    total = sum(dist(a, b) for a, b in zip(line, line[1:]))
    while s < total:
        p, _, _ = position_on(line, s)
        inside.append((s, dist(p, MOOR) < MOOR_RADIUS))
        s += 5
    gates = []
    for (s0, a), (s1, b) in zip(inside, inside[1:]):
        if a != b and built.s_spawn + 20 < s1 < built.s_end:
            gates.append(s1)
    out = []
    for k, s in enumerate(gates):
        p, d, _ = position_on(line, s)
        out.append(obj(f"RainGate{k}", pos=[p[0], 2, p[1]], rot=[0, heading(d), 0],
                       parts=[part("TriggerVolume", size=[12, 5, 3]), part("rainstop", rainstopp="OffRoad/Weather/MoorRain")]))
    return out


def extras(built):
    """Extra1 (levels 1, 2, 7, 8, 13, 14): roadworks cones in the city, hay bales in the
    country. Extra2 (3, 4, 9, 10, 15, 16): bunting over the downtown streets and
    scarecrows. Extra3 (5, 6, 11, 12, 17 to 20): flocks of birds over the parks and fields.
    Only the scarecrows and bales, out in the fields, are solid; the cones are knocked
    aside (their material is passable) and the rest is overhead, so none stands in a
    route's way."""
    rng = random.Random(5)
    cones = []
    for k, (x, z) in enumerate(((COL_X["B"] + 9, ROW_Z[2] + 30), (COL_X["E"] - 9, ROW_Z[3] - 40),
                                (COL_X["C"] + 40, ROW_Z[5] + 9), (COL_X["F"] - 9, ROW_Z[1] + 50))):
        for j in range(5):
            cones.append(obj(f"Cone{k}_{j}", pos=[x, 0.12, z + 2.2 * j], parts=[renderer("cone", [0.5, 0.8, 0.5], "TrafficCone")]))
    bales = [obj(f"Bale{k}", pos=[x, 0.7, z], rot=[0, 0, 90], parts=[renderer("cylinder", [1.4, 1.6, 1.4], "Cloth", [0.86, 0.74, 0.38]),
                                                                     part("BoxCollider", size=[1.4, 1.6, 1.4], layer=4)])
             for k, (x, z) in enumerate(((110, 640), (118, 646), (126, 640), (300, 760), (-300, 1210), (-292, 1216)))]
    bunting = []
    flags = [[0.9, 0.2, 0.2], [0.2, 0.5, 0.9], [0.95, 0.8, 0.2], [0.3, 0.75, 0.35]]
    for k, z in enumerate((ROW_Z[2] + 40, ROW_Z[3] + 40, ROW_Z[4] - 40)):
        x = COL_X["D"]
        bunting.append(obj(f"Line{k}", pos=[x, 6.5, z], children=[
            obj("Cord", parts=[renderer("box", [16, 0.04, 0.04], "MarkerBlack")])] + [
            obj(f"Flag{j}", pos=[-7 + 1.4 * j, -0.35, 0], rot=[0, 0, 180],
                parts=[renderer("wedge", [0.8, 0.6, 0.05], "Cloth", flags[j % 4])]) for j in range(11)]))
    scarecrows = [obj(f"Scarecrow{k}", pos=[x, 0, z], parts=[part("BoxCollider", size=[1.6, 2.55, 0.3], centre=[0, 1.27, 0], layer=4)],
                      children=[
        obj("Pole", pos=[0, 1.1, 0], parts=[renderer("box", [0.12, 2.2, 0.12], "Trunk")]),
        obj("Arms", pos=[0, 1.6, 0], parts=[renderer("box", [1.6, 0.12, 0.12], "Trunk")]),
        obj("Coat", pos=[0, 1.4, 0], parts=[renderer("box", [0.6, 0.7, 0.3], "Cloth", [0.5, 0.3, 0.2])]),
        obj("Hat", pos=[0, 2.35, 0], parts=[renderer("cone", [0.6, 0.4, 0.6], "Canvas")])])
        for k, (x, z) in enumerate(((96, 716), (330, 780), (-340, 1236)))]
    birds = []
    for k in range(24):
        c = rng.choice([(COL_X["A"] + 60, ROW_Z[4] + 60), (COL_X["E"] + 60, ROW_Z[3] + 60), (80, 700), (300, 900), (0, 1300)])
        birds.append(obj(f"Bird{k}", pos=[c[0] + rng.uniform(-40, 40), rng.uniform(18, 30), c[1] + rng.uniform(-40, 40)],
                         rot=[0, rng.uniform(0, 360), 0], parts=[renderer("wedge", [0.9, 0.12, 0.5], "MarkerBlack")]))
    return obj("Extras", children=[
        obj("Extra1", active=False, children=[obj("Roadworks", children=cones), obj("HayBales", children=bales)]),
        obj("Extra2", active=False, children=[obj("Bunting", children=bunting), obj("Scarecrows", children=scarecrows)]),
        obj("Extra3", active=False, children=[obj("Birds", children=birds)])])


def game_obj():
    """Shown at every level's start: hot-air balloons drifting high over both worlds."""
    rng = random.Random(3)
    colours = [[0.9, 0.25, 0.2], [0.95, 0.75, 0.15], [0.2, 0.5, 0.85], [0.3, 0.7, 0.35], [0.85, 0.4, 0.7]]
    balloons = []
    for k in range(12):
        x, z = rng.uniform(-500, 500), rng.uniform(-200, 1450)
        y = rng.uniform(45, 80)
        c = colours[k % len(colours)]
        balloons.append(obj(f"Balloon{k}", pos=[x, y, z], children=[
            obj("Envelope", pos=[0, 6, 0], scale=[1, 1.15, 1], parts=[renderer("sphere", [9], "Cloth", c)]),
            obj("Stripe", pos=[0, 6, 0], scale=[1.02, 0.25, 1.02], parts=[renderer("sphere", [9], "Cloth", [0.97, 0.97, 0.95])]),
            obj("Basket", pos=[0, 0, 0], parts=[renderer("box", [1.4, 1.1, 1.4], "Bench")]),
        ]))
    return obj("GameObj", active=False, children=balloons)


def sec_obj():
    """Shown in the country levels (11 and above): cows and sheep in the fields."""
    rng = random.Random(4)
    animals = []
    # Each herd grazes 40 m or more from the nearest track.
    herds = [((150, 745), "cow"), ((-400, 780), "sheep"), ((260, 1030), "sheep"), ((-110, 1260), "cow"),
             ((430, 620), "sheep")]
    for hk, (c, kind) in enumerate(herds):
        for j in range(5):
            p = (c[0] + rng.uniform(-18, 18), c[1] + rng.uniform(-18, 18))
            animals.append(animal(f"{kind.capitalize()}{hk}_{j}", kind, p, rng.uniform(0, 360)))
    return obj("SecObj", active=False, children=animals)


def animal(name, kind, p, yaw):
    if kind == "cow":
        coat, size = [0.95, 0.95, 0.92], (0.9, 1.0, 2.0)
    else:
        coat, size = [0.93, 0.9, 0.82], (0.7, 0.6, 1.1)
    w, h, l = size
    return obj(name, pos=[p[0], 0, p[1]], rot=[0, yaw, 0], children=[
        obj("Body", pos=[0, 0.5 + h / 2, 0], parts=[renderer("box", [w, h, l], "Cloth", coat)]),
        obj("Head", pos=[0, 0.6 + h, l / 2 + 0.2], parts=[renderer("box", [w * 0.55, h * 0.55, 0.5], "Cloth",
                                                                   [0.3, 0.25, 0.22] if kind == "sheep" else coat)]),
        obj("Legs", pos=[0, 0.25, 0], parts=[renderer("box", [w * 0.8, 0.5, l * 0.8], "Cloth", [0.3, 0.25, 0.22])])])
