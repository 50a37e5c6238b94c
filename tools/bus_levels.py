"""The twenty bus levels for tools/make-bus-scenes: what each one is (its route through the
junctions, where its stops stand), checked against the passenger plan and the clock, and
built into the level's object tree.

A stop is written (tag, leg, metres): on the leg'th road of the route (0 for the road
from the first junction to the second), that many metres from the leg's first junction.
"""

import math

from bus_geometry import (add, dist, heading, mul, point_along, polyline_gap, polyline_length, right_of, sub,
                          turn_degrees, unit)
from bus_roads import (CITY_LANE, COLS, COUNTRY_LANE, TRACKS, densify, drive_line, is_city, position_on, project,
                       straight_before, track_points)
from bus_world import P, SLAB
from prefab_kit import obj, part

# -- the passenger plan (src/route/passenger_plan.h) ------------------------------------------

COUNT = {1: 2, 11: 2, 2: 3, 3: 3, 12: 3, 13: 3, 4: 4, 5: 4, 14: 4, 15: 4, 16: 4, 6: 5, 8: 5, 7: 6, 9: 6, 17: 6,
         10: 8, 18: 8, 19: 9, 20: 9}
THREE_FIRST = {2, 3, 6, 10, 12, 13, 17, 18, 19, 20}
SECOND = {**{l: 2 for l in (4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 18)}, **{l: 3 for l in (17, 19, 20)}}
THIRD = {7: 2, 9: 2, 8: 1, 10: 3, 18: 3, 19: 3, 20: 3}
NAMES = ["Model_M_Salesman_01", "Security_officer_Male01", "Civilian_Female02", "Female_Parabole_A", "Civilian_Male04",
         "Girl_Parabole_A", "Civilian_Male03", "NewsReader", "Boy_Parabole_A"]
STATIONS = ["Harbour Street", "Market Square", "Library Lane", "Clock Tower Plaza", "Riverside Avenue",
            "Museum Gardens", "Lantern Row", "Fountain Court", "Park Terrace", "Central Arcade",
            "Old Mill Bridge", "Meadow Farm", "Willow Pond", "Foxglove Lane", "Orchard Hill",
            "Stonebrook Crossing", "Bramble Wood", "Kingfisher Lake", "Heather Moor", "Bluebell Common"]
TIME_LIMIT = {1: 90, 2: 100, 3: 150, 4: 150, 5: 150, 6: 150, 7: 210, 8: 240, 9: 240, 10: 270,
              11: 100, 12: 120, 13: 150, 14: 180, 15: 210, 16: 210, 17: 240, 18: 270, 19: 330, 20: 330}
BOARDING = ("Pickup", "Pick_2", "Pick_3")
ANNOUNCED = ("Pickup", "Pick_2", "Pick_3", "Drop", "Drop_2", "Drop_3")
# Seconds a stop holds the bus after its trigger, and how long its sequence runs on; the
# next stop must not start before the last one ends (their writes would cross).
HOLD = {"Pickup": 17.0, "Pick_2": 15.7, "Pick_3": 22.0, "Drop": 10.0, "Drop_2": 10.0, "Drop_3": 10.0,
        "FinalDrop": 5.1, "Final": 0.0}
# How the buses' autopilots drive (the level's route gives the cruising speed): firm
# brakes, slow through the turns, a short look ahead so they keep their lane.
AUTOPILOT = {"cornerSpeed": 0, "lookahead": 4, "deceleration": 2.5}
RUNS = {"Pickup": 24.0, "Pick_2": 22.7, "Pick_3": 29.0, "Drop": 15.0, "Drop_2": 15.0, "Drop_3": 15.0}


def groups(level):
    """Passenger indices of the first, second and third group."""
    n = COUNT[level]
    g1 = 3 if level in THREE_FIRST else 2
    g2 = SECOND.get(level, 0)
    g3 = THIRD.get(level, 0)
    first = list(range(g1))
    second = list(range(g1, g1 + g2))
    third = list(range(n - g3, n)) if g3 else []
    return first, second, third


def leaving(level, tag):
    """Passengers a drop-off stop brings out."""
    n = COUNT[level]
    return {"Drop": [0, 1], "Drop_2": [2, 3], "Drop_3": [n - 2, n - 1], "FinalDrop": [0, 1]}.get(tag, [])


def announcement(level, tag):
    step = ANNOUNCED.index(tag)
    return level - 1 + step if level <= 14 else level - 1 - step


# -- the levels -----------------------------------------------------------------------------


CITY_CARS = 4


class Level:
    def __init__(self, n, title, nodes, start, stops, cruise=45, cars=None, end=45, loop=None):
        self.n, self.title, self.nodes, self.start, self.stops = n, title, nodes, start, stops
        # The city's own loops (one or two blocks round) take four cars, 100 m and more
        # apart; the country's tracks two.
        cars = cars if cars is not None else (CITY_CARS if n <= 10 else 2)
        self.cruise, self.cars, self.end, self.loop = cruise, cars, end, loop

    @property
    def city(self):
        return self.n <= 10


LEVELS = [
    # The city: levels 1 to 10.
    Level(1, "First day on the job", ["C1", "C2", "D2"], 15, [("Pickup", 0, 65), ("FinalDrop", 1, 75)]),
    Level(2, "Along the harbour", ["D1", "C1", "B1", "B2"], 20,
          [("Pickup", 0, 70), ("Drop", 1, 75), ("Final", 2, 70)]),
    Level(3, "The library loop", ["E1", "E2", "D2", "D3", "C3", "C2"], 20,
          [("Pickup", 0, 60), ("Drop_3", 2, 70), ("Final", 4, 70)]),
    Level(4, "Clock tower", ["C2", "D2", "D3", "E3", "E4"], 20,
          [("Pickup", 0, 60), ("Pick_2", 1, 75), ("Drop_2", 2, 75), ("FinalDrop", 3, 70)]),
    Level(5, "Riverside", ["F1", "F2", "F3", "E3", "E2"], 20,
          [("Pickup", 0, 60), ("Pick_2", 1, 75), ("Drop_2", 2, 75), ("FinalDrop", 3, 70)]),
    Level(6, "Museum gardens", ["C3", "D3", "D4", "E4", "E5"], 20,
          [("Pickup", 0, 60), ("Pick_2", 1, 75), ("Drop_3", 2, 75), ("FinalDrop", 3, 70)]),
    Level(7, "Lantern row", ["F1", "E1", "E2", "D2", "D3", "D4"], 20,
          [("Pickup", 0, 65), ("Pick_2", 1, 75), ("Pick_3", 2, 75), ("Drop_3", 3, 75), ("FinalDrop", 4, 75)]),
    Level(8, "Fountain court", ["B1", "B2", "C2", "C3", "D3", "D4", "D5"], 20,
          [("Pickup", 0, 65), ("Pick_2", 1, 70), ("Pick_3", 2, 70), ("Drop_2", 3, 75), ("FinalDrop", 5, 70)]),
    Level(9, "Park terrace", ["A1", "B1", "C1", "C2", "D2", "E2", "E3"], 20,
          [("Pickup", 0, 60), ("Pick_2", 1, 75), ("Pick_3", 2, 75), ("Drop_3", 4, 75), ("FinalDrop", 5, 75)]),
    Level(10, "Out to the country", ["C4", "D4", "D5", "MillGate", "MillSouth", "MeadowFarm", "OrchardFoot"], 20,
          [("Pickup", 0, 60), ("Pick_2", 1, 75), ("Pick_3", 2, 70), ("Drop_2", 3, 110), ("Drop_3", 4, 180),
           ("FinalDrop", 5, 110)]),
    # The country: levels 11 to 20.
    Level(11, "Over the old mill bridge", ["MillSouth", "MeadowFarm", "Crossways"], 20,
          [("Pickup", 0, 150), ("FinalDrop", 1, 150)], cruise=45),
    Level(12, "Willow pond", ["MeadowFarm", "WillowPond", "Crossways"], 20,
          [("Pickup", 0, 90), ("Drop", 0, 205), ("Final", 1, 110)], cruise=45),
    Level(13, "Orchard hill", ["OrchardFoot", "OrchardHill", "Crossways"], 20,
          [("Pickup", 0, 90), ("Drop_3", 0, 215), ("Final", 1, 150)], cruise=45),
    Level(14, "Foxglove lane", ["MeadowFarm", "OrchardFoot", "OrchardHill"], 20,
          [("Pickup", 0, 80), ("Pick_2", 0, 200), ("Drop_2", 1, 60), ("FinalDrop", 1, 180)], cruise=45),
    Level(15, "Kingfisher lake", ["Crossways", "NorthWood", "Kingfisher"], 20,
          [("Pickup", 0, 80), ("Pick_2", 0, 200), ("Drop", 1, 90), ("Drop_2", 1, 190), ("Final", 1, 300)], cruise=45),
    Level(16, "Through Bramble Wood", ["BrambleWood", "HeatherMoor", "Bluebell"], 20,
          [("Pickup", 0, 90), ("Pick_2", 0, 210), ("Drop_2", 1, 90), ("FinalDrop", 1, 220)], cruise=45),
    Level(17, "Stonebrook", ["MillSouth", "MeadowFarm", "OrchardFoot", "OrchardHill"], 20,
          [("Pickup", 0, 140), ("Pick_2", 1, 80), ("Drop_2", 1, 200), ("Drop_3", 2, 60), ("FinalDrop", 2, 180)],
          cruise=45),
    Level(18, "Heather moor", ["WillowPond", "BrambleWood", "HeatherMoor", "Bluebell"], 20,
          [("Pickup", 0, 80), ("Pick_2", 0, 200), ("Pick_3", 1, 100), ("Drop_2", 1, 220), ("Drop_3", 2, 120),
           ("FinalDrop", 2, 240)], cruise=45),
    Level(19, "The long way round", ["BrambleWood", "HeatherMoor", "Bluebell", "NorthWood", "Kingfisher"], 20,
          [("Pickup", 0, 90), ("Pick_2", 0, 220), ("Pick_3", 1, 150), ("Drop_2", 1, 300), ("Drop_3", 2, 120),
           ("FinalDrop", 3, 150)], cruise=45),
    Level(20, "Back to town", ["Crossways", "MeadowFarm", "MillSouth", "MillGate", "D5", "D4", "C4"], 20,
          [("Pickup", 0, 80), ("Pick_2", 0, 200), ("Pick_3", 1, 75), ("Drop_2", 2, 80), ("Drop_3", 4, 75),
           ("FinalDrop", 5, 75)], cruise=45),
]


# -- building a level -----------------------------------------------------------------------

def edge_point(level, leg, metres):
    """The lane point `metres` along the route's leg'th road and the way it runs there."""
    a, b = level.nodes[leg], level.nodes[leg + 1]
    line = track_points(a, b)
    p, d = point_along(line, metres)
    lane = CITY_LANE if is_city(a) or is_city(b) else COUNTRY_LANE
    return add(p, mul(right_of(d), lane)), d


class Built:
    """A level laid out: its drive line, spawn, stops and waypoints."""

    def __init__(self, level):
        self.level = level
        self.line = drive_line(level.nodes)
        spawn, sdir = edge_point(level, 0, level.start)
        self.spawn, self.spawn_dir = spawn, sdir
        self.s_spawn = project(self.line, spawn)
        self.stops = []
        for tag, leg, metres in level.stops:
            if not 0 <= leg < len(level.nodes) - 1:
                raise SystemExit(f"level {level.n}: {tag} is on leg {leg}; the route has legs 0 to {len(level.nodes) - 2}")
            p, d = edge_point(level, leg, metres)
            s = project(self.line, p)
            self.stops.append(dict(tag=tag, point=p, dir=d, s=s))
        last = self.stops[-1]["s"]
        total = sum(dist(a, b) for a, b in zip(self.line, self.line[1:]))
        self.s_end = min(last + level.end, total)
        self.waypoints, self.stop_indices = self._waypoints()

    def _waypoints(self):
        """The autopilot's line: from just ahead of the spawn point to past the last stop,
        with a waypoint 5 m before each stop (the bus slows below 5 km/h for it, so every
        bus, long or short, enters the stop's volume at a crawl)."""
        dense = densify(self.line)
        begin, end = self.s_spawn + 8, self.s_end
        marks = [(st["s"] - 5, True) for st in self.stops]
        items = [(begin, False), (end, False)] + marks
        s = 0.0
        for i, p in enumerate(dense):
            if i:
                s += dist(dense[i - 1], p)
            if begin < s < end and all(abs(s - m) > 3 for m, _ in marks):
                items.append((s, False))
        items.sort()
        points, stops = [], []
        for s, stop in items:
            if stop:
                stops.append(len(points))
            points.append(position_on(self.line, s)[0])
        return points, stops

    # -- checks --------------------------------------------------------------------------

    def drive_seconds(self, cruise_kmh=None, accel=1.45, decel=None, corner_kmh=None, stop_kmh=5.0):
        """Seconds the autopilot takes from the spawn point to its last stop's trigger,
        held times included: a simple model of its speed plan (full throttle up to the
        limit, braking in time for every corner and stop)."""
        cruise = (cruise_kmh or self.level.cruise) / 3.6
        decel = decel or AUTOPILOT["deceleration"]
        corner_kmh = AUTOPILOT["cornerSpeed"] if corner_kmh is None else corner_kmh
        pts = [self.spawn] + self.waypoints
        limits = []
        for i, p in enumerate(pts):
            lim = cruise
            if 0 < i < len(pts) - 1:
                t = abs(turn_degrees(unit(sub(p, pts[i - 1])), unit(sub(pts[i + 1], p))))
                lim = cruise + (corner_kmh / 3.6 - cruise) * min(t / 90, 1)
            if i - 1 in self.stop_indices:
                lim = min(lim, stop_kmh / 3.6)
            limits.append(lim)
        limits[-1] = 0
        t, v = 0.0, 0.0
        stop_at = {i + 1: st["tag"] for i, st in zip(self.stop_indices, self.stops)}
        for i in range(1, len(pts)):
            seg = dist(pts[i - 1], pts[i])
            steps = max(1, int(seg / 0.5))
            for k in range(steps):
                rest = seg * (1 - (k + 1) / steps)
                allowed = min(math.sqrt(limits[j] ** 2 + 2 * decel * max(0, rest + sum(
                    dist(pts[m - 1], pts[m]) for m in range(i + 1, j + 1)))) for j in range(i, min(len(pts), i + 8)))
                v_next = min(allowed, cruise, math.sqrt(v * v + 2 * accel * seg / steps))
                t += (seg / steps) / max((v + v_next) / 2, 0.3)
                v = v_next
            if i in stop_at:
                tag = stop_at[i]
                if tag in ("Final", "FinalDrop"):
                    return t + HOLD[tag]
                t += HOLD[tag]
                v = 0.0
        return t

    def problems(self):
        """What keeps this level from playing as designed, each a line."""
        lv = self.level
        out = []
        tags = [st["tag"] for st in self.stops]
        first, second, third = groups(lv.n)
        need = ["Pickup"] + (["Pick_2"] if second else []) + (["Pick_3"] if third else [])
        for t in need:
            if t not in tags:
                out.append(f"the plan needs a {t} stop")
        if not any(t in ("Final", "FinalDrop") for t in tags):
            out.append("no Final or FinalDrop stop ends it")
        if tags[-1] not in ("Final", "FinalDrop"):
            out.append("the last stop must end the level")
        order = ["Pickup", "Pick_2", "Pick_3", "Drop", "Drop_2", "Drop_3", "FinalDrop", "Final"]
        if [order.index(t) for t in tags] != sorted(order.index(t) for t in tags):
            out.append(f"stops out of order: {tags}")
        aboard = set()
        for t in tags:
            aboard |= set({"Pickup": first, "Pick_2": second, "Pick_3": third}.get(t, []))
            for i in leaving(lv.n, t):
                if i >= COUNT[lv.n]:
                    out.append(f"{t} would bring out passenger {i}, the level has {COUNT[lv.n]}")
                elif i not in aboard:
                    out.append(f"{t} would bring out passenger {i}, who is not aboard")
                aboard.discard(i)
        prev_s, prev_tag = self.s_spawn, None
        for st in self.stops:
            gap = st["s"] - prev_s
            # The bus must not reach a stop before the last one's sequence has ended: 7 s
            # after a boarding stop releases it, 5 s after a drop-off (see RUNS).
            least = 35 if prev_tag is None else (100 if prev_tag in BOARDING else 80)
            if gap < least:
                out.append(f"{st['tag']} is {gap:.0f} m after {prev_tag or 'the spawn point'}; it needs {least}")
            # The bus comes in straight, so it stands along the kerb where its passengers wait.
            straight = straight_before(self.line, st["s"], tolerance=15)
            if straight < 25:
                out.append(f"{st['tag']} comes {straight:.0f} m after a turn; it needs 25 m of straight road")
            prev_s, prev_tag = st["s"], st["tag"]
        return out


# -- traffic --------------------------------------------------------------------------------

# The first five traffic vehicles (three in the city, two in the country) drive the first
# path of every level; the levels' own cars the second. The city's three go round the
# north-west blocks, the country's two round the farms west of the West Lane, and in
# levels 10 and 20, where both worlds show, one loop joins the two by the West Lane.
CITY_LOOP = ["A3", "A4", "A5", "B5", "B4", "B3"]
COUNTRY_LOOP = ["WestSouth", "FarWest", "FarWestFarm", "WestFarm"]
GRAND_LOOP = ["A3", "A4", "A5", "WestGate", "WestSouth", "FarWest", "FarWestFarm", "WestFarm", "WestSouth",
              "WestGate", "A5", "B5", "B4", "B3"]
# (loop, road, fraction along it) of each of the five.
FIXED_CARS = [("A3", "A4", 0.5), ("B5", "B4", 0.5), ("B3", "A3", 0.45), ("FarWest", "FarWestFarm", 0.22),
              ("WestFarm", "WestSouth", 0.75)]
TRAFFIC_GAP = 4.5  # m: no traffic lane comes closer to a bus route than this


def loop_line(nodes):
    return drive_line(nodes, closed=True, traffic=True)


def fixed_loop(level):
    if level.n in (10, 20):
        return GRAND_LOOP
    return CITY_LOOP if level.city else COUNTRY_LOOP


def fixed_car_pose(k):
    a, b, f = FIXED_CARS[k]
    line = track_points(a, b)
    p, d = point_along(line, f * polyline_length(line))
    lane = CITY_LANE if is_city(a) or is_city(b) else COUNTRY_LANE
    return add(p, mul(right_of(d), lane)), d


def candidate_loops(city):
    """Loops the levels' own traffic may drive: round one or two city blocks, or round a
    ring of country tracks; each either way round."""
    out = []
    if city:
        for c0 in range(len(COLS) - 1):
            for r0 in range(1, 5):
                for w in (1, 2):
                    for h in (1, 2):
                        c1, r1 = c0 + w, r0 + h
                        if c1 >= len(COLS) or r1 > 5:
                            continue
                        ring = [COLS[c0] + str(r) for r in range(r0, r1)] + [COLS[c] + str(r1) for c in range(c0, c1)]
                        ring += [COLS[c1] + str(r) for r in range(r1, r0, -1)] + [COLS[c] + str(r0) for c in range(c1, c0, -1)]
                        out += [ring, list(reversed(ring))]
        return out
    graph = {}
    for a, b, _ in TRACKS:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set()).add(a)
    seen = set()

    def walk(path):
        if len(path) > 5:
            return
        for nxt in sorted(graph[path[-1]]):
            if nxt == path[0] and len(path) >= 3:
                key = frozenset(path)
                if (key, len(path)) not in seen:
                    seen.add((key, len(path)))
                    out.append(list(path))
                    out.append([path[0]] + list(reversed(path[1:])))
            elif nxt not in path and nxt > path[0]:
                walk(path + [nxt])

    for start in sorted(graph):
        walk([start])
    return out


def choose_loop(built, city):
    """The levels' own loop: the one that comes nearest the route (the traffic the player
    meets) while keeping TRAFFIC_GAP from it and from the first path."""
    route = built.line
    fixed = loop_line(fixed_loop(built.level))
    best, best_key = None, None
    for ring in candidate_loops(city):
        line = loop_line(ring)
        gap = polyline_gap(route, line, closed_q=True)
        if gap < TRAFFIC_GAP:
            continue
        apart = polyline_gap(fixed, line, closed_q=True) if fixed else 99
        key = (apart < 2, gap, len(ring))
        if best_key is None or key < best_key:
            best, best_key = ring, key
    return best


# -- the level's tree -----------------------------------------------------------------------

SPAWN_HEIGHT = 1.67  # the bus's origin over the road


def inverse_pose(p, yaw, y):
    """Local position and rotation of a child that undoes its parent's pose, so its own
    children are placed in world coordinates."""
    t = math.radians(yaw)
    x = p[0] * math.cos(t) - p[1] * math.sin(t)
    z = p[0] * math.sin(t) + p[1] * math.cos(t)
    return [-x, -y, -z], [0, -yaw, 0]


def stop_labels(level, tags):
    """What the guidance names each stop: the station the stop before it announced; the
    first stop is the one before the route's first announcement, or the depot."""
    first = announcement(level, "Pickup") + (-1 if level <= 14 else 1)
    depot = "City Depot" if level <= 10 else "Country Depot"
    labels = [STATIONS[first] if 0 <= first < 20 else depot]
    last = None
    for t in tags[:-1]:
        if t in ANNOUNCED:
            last = STATIONS[announcement(level, t)]
        labels.append(last or labels[-1])
    return labels


def marker_texts(tag, next_label):
    if tag in BOARDING:
        return "Passengers are boarding", f"Next stop: {next_label}"
    if tag == "FinalDrop":
        return "Last stop: everybody off", "Thank you for travelling with us"
    if tag == "Final":
        return "End of the line", "Thank you for travelling with us"
    return "Passengers are getting off", f"Next stop: {next_label}"


def ground_y(level):
    return SLAB if level.city else 0.0


def level_tree(built, switches):
    lv = built.level
    yaw = heading(built.spawn_dir)
    spawn = [built.spawn[0], SPAWN_HEIGHT, built.spawn[1]]
    inv_pos, inv_rot = inverse_pose(built.spawn, yaw, SPAWN_HEIGHT)
    tags = [st["tag"] for st in built.stops]
    labels = stop_labels(lv.n, tags)
    first, second, third = groups(lv.n)
    group_of = {"Pickup": first, "Pick_2": second, "Pick_3": third}
    stops, passengers = [], []
    drop15, final15 = [], []
    for k, st in enumerate(built.stops):
        p, d = st["point"], st["dir"]
        yaw_s = heading(d)
        nxt = labels[k + 1] if k + 1 < len(labels) else ""
        arrival, departure = marker_texts(st["tag"], nxt)
        # Shelters where passengers wait in town; a pole and a bench elsewhere.
        prefab = "bus_stop" if lv.city and st["tag"] in BOARDING else "bus_halt"
        stop = P(prefab, st["tag"], [p[0], 0.0 if lv.city else 0.02, p[1]], yaw_s, tag=st["tag"], overrides=[
            {"kind": "GuideMarker", "order": k + 1, "label": labels[k], "arrival": arrival, "departure": departure}])
        if lv.n == 15 and st["tag"] in ("Drop", "Drop_2", "Drop_3"):
            drop15.append(stop)
        elif lv.n == 15 and st["tag"] in ("Final", "FinalDrop"):
            final15.append(stop)
        else:
            stops.append(stop)
        side = right_of(d)
        for j, i in enumerate(group_of.get(st["tag"], [])):
            w = add(p, add(mul(side, 4.5 + 0.4 * (j % 2)), mul(d, -2.2 - 1.5 * j)))
            passengers.append(P(f"passenger_{i % 4 + 1}", NAMES[i], [w[0], ground_y(lv), w[1]], yaw_s + 270,
                                tag=f"Passenger_{i + 1}"))
    route = obj("Route", parts=[
        part("WaypointPath", points=[[round(x, 2), 0, round(z, 2)] for x, z in built.waypoints]),
        part("AutopilotRoute", stops=built.stop_indices, cruiseSpeed=lv.cruise)])
    fixed = loop_line(fixed_loop(lv))
    own_ring = lv.loop or choose_loop(built, lv.city)
    own = loop_line(own_ring)
    paths = obj("PathManager", tag="PathManager", children=[
        obj("Loop_1", parts=[part("WaypointPath", points=[[round(x, 2), 0, round(z, 2)] for x, z in fixed])]),
        obj("Loop_2", parts=[part("WaypointPath", points=[[round(x, 2), 0, round(z, 2)] for x, z in own])])])
    cars = []
    total = sum(dist(a, b) for a, b in zip(own + own[:1], own[1:] + own[:1]))
    for k in range(lv.cars):
        s = total * (k + 0.3) / lv.cars
        p, d = _along_closed(own, s)
        cars.append(P(f"traffic_car_{(lv.n + k) % 4 + 1}", f"Car_{k + 1}", [p[0], 0, p[1]], heading(d)))
    children = [route, obj("Stops", children=stops), obj("Passengers", children=passengers), paths,
                obj("Traffic", children=cars), obj("Switches", children=switches)]
    if lv.n == 15:
        children += [obj("Drop15", active=False, children=drop15), obj("Final15", active=False, children=final15)]
    world = obj("World", pos=inv_pos, rot=inv_rot, children=children)
    title = obj("Title", pos=[24, 96, 0], parts=[part("TextLabel", text=f"Level {lv.n}: {lv.title}", fontSize=26)])
    tree = obj(f"Level_{lv.n}", active=False, pos=spawn, rot=[0, yaw, 0], children=[world, title])
    return tree, [f"Levels/Level_{lv.n}/World/Traffic/Car_{k + 1}" for k in range(lv.cars)], own_ring


def _along_closed(points, s):
    ring = points + points[:1]
    for a, b in zip(ring, ring[1:]):
        d = dist(a, b)
        if s <= d:
            return add(a, mul(sub(b, a), s / d)), unit(sub(b, a))
        s -= d
    return ring[-1], unit(sub(ring[-1], ring[-2]))
