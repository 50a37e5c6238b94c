"""The campaign's play-tests, one file per level, for tools/make-bus-scenes: each starts in
the menu on a first run with the level opened in the saved progress, takes bus
(level - 1) mod 6 from the showroom (unlocking it), presses the level's button and lets
the bus's autopilot drive the route, checking each stop as the passenger plan has it, the
unlock keys, the clock stopped with time left and a log without content faults."""

from bus_levels import BOARDING, COUNT, NAMES, Built, groups, leaving
from bus_roads import project
from bus_switches import rain_gates

HEADER = """# Level {n}, "{title}": {count} passengers; stops {stops}.
# Played from the menu's level button by the autopilot of bus {bus}, headless, to the complete
# panel. Written by tools/make-bus-scenes from the level's description in tools/bus_levels.py.
"""


def stop_path(level, tag):
    if level.n == 15 and tag in ("Drop", "Drop_2", "Drop_3"):
        return f"Levels/Level_15/World/Drop15/{tag}"
    if level.n == 15 and tag in ("Final", "FinalDrop"):
        return f"Levels/Level_15/World/Final15/{tag}"
    return f"Levels/Level_{level.n}/World/Stops/{tag}"


def playtest(level):
    n, b = level.n, (level.n - 1) % 6
    city = level.city
    tags = [t for t, _, _ in level.stops]
    out = [HEADER.format(n=n, title=level.title, count=COUNT[n], stops=", ".join(tags), bus=b + 1)]
    out.append("set frameTime 1/30")
    out.append(f"set saved {'UnLockedLevelsCity' if city else 'UnLockedLevelsOffroad'} {n}")
    out.append("load 0")
    out.append("")
    out.append(f"# -- the showroom: bus {b + 1}, unlocked and chosen --------------------------------------------")
    if b:
        out += ["click Canvas/MainMenuPanel/NextCar"] * b + ["run 1 frame", f"expect shared MenuManager.temp == {b}",
                                                              "click Canvas/MainMenuPanel/Unlock", "run 1 frame",
                                                              f"expect saved UnlockedVehicle_{b + 1} == 2",
                                                              "click Canvas/UnlockedPanel/Close", "run 1 frame"]
    out += ["click Canvas/MainMenuPanel/Select", "run 1 frame", f"expect shared MenuManager.carSelected == {b}", ""]
    grid = "CityPanel" if city else "LevelsPanel"
    out.append("# -- the level's button opens the level ---------------------------------------------------------")
    out += [f"click Canvas/MainMenuPanel/{'City' if city else 'Country'}", "run 1 frame", f"expect Canvas/{grid}.active",
            f"click Canvas/{grid}/Level_{n}", "run 1 frame", f"expect shared MenuManager.levelNumber == {n}",
            "expect sceneName == BusLevel within 10 frames", f"expect Levels/Level_{n}.active",
            f"expect Buses/Bus{b}.active", f"enable Buses/Bus{b}:Autopilot", ""]
    # The route controller starts the traffic 1 s in: the first path's cars of the world
    # shown and the level's own.
    first_car = "City/Traffic/Car_1" if city else "OffRoad/Traffic/Car_4"
    out += ["# -- the traffic drives from 1 s -------------------------------------------------------------",
            f"expect {first_car}:PathMover.running within 45 frames",
            f"expect Levels/Level_{n}/World/Traffic/Car_1:PathMover.running", ""]
    built = Built(level)
    gates = [project(built.line, (g["transform"]["position"][0], g["transform"]["position"][2]))
             for g in rain_gates(built)] if n in (18, 19) else []
    first, second, third = groups(n)
    group = {"Pickup": first, "Pick_2": second, "Pick_3": third}
    fig = lambda i: f"Buses/Bus{b}/Figures/Figure_{i:02d}"
    walker = lambda i: f"Levels/Level_{n}/World/Passengers/{NAMES[i]}"
    aboard = set()
    for tag in tags:
        out.append(f"# -- {tag} " + "-" * (92 - len(tag)))
        out.append(f"expect {stop_path(level, tag)}.active == false within 3000 frames")
        if tag == "Pickup" and n == 15:
            out += ["expect Levels/Level_15/World/Drop15.active", "expect Levels/Level_15/World/Final15.active"]
        if tag in BOARDING:
            for i in group[tag]:
                out.append(f"expect {fig(i)}.active within 600 frames")
                out.append(f"expect {walker(i)}.active == false")
                aboard.add(i)
        # Those getting off come out of their seats and walk out of the door; at a drop-off
        # they are switched off once outside, at the last stop they stay where they stand.
        for i in leaving(n, tag):
            out.append(f"expect {walker(i)}.active within 300 frames")
            out.append(f"expect {fig(i)}.active == false within 30 frames")
            aboard.discard(i)
        if tag in ("Drop", "Drop_2", "Drop_3"):
            for i in leaving(n, tag):
                out.append(f"expect {walker(i)}.active == false within 600 frames")
        here = next(st["s"] for st in built.stops if st["tag"] == tag)
        after = [st["s"] for st in built.stops if st["s"] > here]
        for k, g in enumerate(gates):
            if here < g < (after[0] if after else 1e9):
                state = "" if k % 2 == 0 else " == false"
                out.append(f"# The road {'onto' if k % 2 == 0 else 'off'} Heather Moor: the rain {'starts' if k % 2 == 0 else 'stops'}.")
                out.append(f"expect OffRoad/Weather/MoorRain.active{state} within 3000 frames")
                if k == 0:
                    out += ["expect OffRoad/Weather:raintrue.barishhojaway == OffRoad/Weather/MoorRain",
                            "expect OffRoad/Weather/MoorRain:rainmanage.enabled"]
        out.append("")
    out.append("# -- complete: the next level open, the clock stopped with time left ------------------------------")
    out.append("expect Canvas/CompletePanel.active within 600 frames")
    for i in leaving(n, "FinalDrop") if tags[-1] == "FinalDrop" else []:
        out.append(f"expect {walker(i)}.active")
    for i in sorted(aboard):
        out.append(f"expect {fig(i)}.active")
    key, other = ("UnLockedLevelsCity", "UnLockedLevelsOffroad") if city else ("UnLockedLevelsOffroad", "UnLockedLevelsCity")
    out += [f"expect saved {key} == {n + 1}", f"expect saved {other} == {11 if city else 1}",
            "expect shared Timer.GameOverChecker == 2", "expect Clock:Timer.TimeCounter < 0",
            '# At least 10 s were left on the clock.', 'expect Canvas/GameplayPanel/Time:TextLabel.text !contains "00:0"',
            "# The panel says how it went: the clock's time left and every passenger carried.",
            'expect Canvas/CompletePanel/TimeLeft:TextLabel.text contains "Time left 0"',
            'expect Canvas/CompletePanel/TimeLeft:TextLabel.text !contains "00:0"',
            f'expect Canvas/CompletePanel/Carried:TextLabel.text == "Passengers carried {COUNT[n]}"',
            "expect Canvas/GameOverPanel.active == false", "expect Canvas/FailPanel.active == false",
            "expect faultCount == 0"]
    return "\n".join(out) + "\n"
