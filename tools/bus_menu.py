"""The bus menu scene for tools/make-bus-scenes: the showroom (the six buses turning on a
stand before one of three backdrops) and the panels: the main menu with the showroom's
buttons, the city and country level grids, the unlock notice and the loading screen."""

from bus_panels import BLUE, GOLD, GREEN, GREY, H, RED, W, button, label, panel, sprite
from prefab_kit import obj, part, renderer

BUSES = ["City bus", "Coach", "Midibus", "Double-decker", "Country bus", "Electric bus"]
BUS_FACTS = ["11 m, 9 seats by the window", "12.4 m, for the long roads", "9.4 m, nimble in town",
             "10.8 m, two decks", "10.2 m, built for dirt tracks", "12 m, quiet and clean"]
# ChangeColor 1 to 5, as the menu paints them (0-255).
PAINTS = [(246, 34, 34), (70, 189, 22), (0, 139, 255), (210, 187, 0), (102, 198, 206)]
STAND_TOP = 0.08  # the turntable is a plate on the floor, whose collider the wheels stand on


def showroom():
    """The stand that turns, the six buses on it (the first shown), the floor."""
    buses = []
    for i in range(6):
        model = obj("Model", prefab=f"prefabs/bus_{i + 1}.json", pos=[0, 1.67, 0], overrides=[
            {"kind": "PassengersController", "enabled": False}, {"kind": "RigidBody", "kinematic": True}])
        name = obj("Name", pos=[round(W / 2 - len(BUSES[i]) * 36 * 0.225), 150, 0], children=[], parts=[
            part("TextLabel", text=BUSES[i], fontSize=36, color=[1, 0.93, 0.6])])
        facts = obj("Facts", pos=[round(W / 2 - len(BUS_FACTS[i]) * 22 * 0.225), 196, 0],
                    parts=[part("TextLabel", text=BUS_FACTS[i], fontSize=22, color=[0.85, 0.88, 0.95])])
        buses.append(obj(f"Bus_{i}", active=i == 0, children=[model, name, facts]))
    stand = obj("Stand", parts=[part("Rotate", speed=18)], children=[
        obj("Disc", pos=[0, STAND_TOP / 2, 0], parts=[renderer("cylinder", [16, STAND_TOP, 16], "Concrete", [0.55, 0.57, 0.62])]),
        obj("Top", pos=[0, STAND_TOP + 0.005, 0], parts=[renderer("cylinder", [15.2, 0.01, 15.2], "Concrete", [0.42, 0.44, 0.5])]),
    ] + buses)
    floor = obj("Floor", pos=[0, -0.5, 0], parts=[renderer("box", [120, 1, 120], "Concrete", [0.5, 0.52, 0.56]),
                                                 part("BoxCollider", size=[120, 1, 120], layer=0)])
    return [floor, stand]


def backdrops():
    """The three backdrops the picker steps through: the depot, the harbour at dusk, the
    country."""
    # Upright planes: they cast no shadow over the stand.
    def wall(name, pos, w, h, material, color=None, yaw=0):
        return obj(name, pos=pos, rot=[-90, yaw, 0], parts=[renderer("plane", [w, 1, h], material, color)])
    windows = [wall(f"Window{k}", [-36 + 8 * k, 15, 29.3], 6, 5, "WindowGlass") for k in range(10)]
    # All three start hidden: the picker's script shows the one remembered for the run when
    # it begins and leaves the others as the scene gave them, so a shown depot would stand
    # behind the harbour or the country after a level.
    garage = obj("Depot", active=False, children=[
        wall("Wall", [0, 15, 29.5], 90, 30, "Concrete", [0.78, 0.8, 0.84]),
        wall("Stripe", [0, 3, 29.4], 90, 1.2, "MarkerYellow"),
        wall("DoorL", [-24, 5, 29.4], 14, 10, "BusTrim"),
        wall("DoorR", [24, 5, 29.4], 14, 10, "BusTrim"),
        wall("SideL", [-40, 15, 0], 60, 30, "Concrete", [0.7, 0.72, 0.76], yaw=90),
        wall("SideR", [40, 15, 0], 60, 30, "Concrete", [0.7, 0.72, 0.76], yaw=90),
    ] + windows)
    towers = [obj(f"Tower{k}", pos=[x, h / 2, 80 + (k % 3) * 12], parts=[renderer("box", [14, h, 14], "Concrete", c)])
              for k, (x, h, c) in enumerate(((-60, 40, [0.7, 0.75, 0.85]), (-35, 26, [0.9, 0.85, 0.75]), (-12, 52, [0.75, 0.8, 0.9]),
                                             (15, 34, [0.85, 0.82, 0.8]), (42, 46, [0.7, 0.78, 0.82]), (66, 28, [0.92, 0.88, 0.8])))]
    harbour = obj("Harbour", active=False, children=[
        obj("Sea", pos=[0, -0.4, 60], parts=[renderer("plane", [240, 1, 60], "Water")]),
        obj("Quay", pos=[0, -0.5, 22], parts=[renderer("box", [240, 1, 16], "Concrete")])] + towers)
    hills = [obj(f"Hill{k}", pos=[x, 0, 90], scale=[s, s * 0.45, s], parts=[renderer("sphere", [1], "Grass", c)])
             for k, (x, s, c) in enumerate(((-70, 70, [1, 1, 1]), (-10, 90, [0.88, 1, 0.86]), (60, 80, [1, 0.95, 0.85])))]
    trees = [obj(f"Tree{k}", prefab="prefabs/tree_conifer.json", pos=[x, 0, z]) for k, (x, z) in
             enumerate(((-30, 34), (-22, 40), (26, 36), (34, 44), (-44, 50), (48, 30)))]
    country = obj("Country", active=False, children=[
        obj("Meadow", pos=[0, -0.45, 50], parts=[renderer("box", [240, 1, 100], "Meadow")])] + hills + trees)
    return obj("Backdrops", children=[garage, harbour, country])


def switch(name, hide, show, then=None):
    parts = [part("PanelSwitch", hide=hide, show=show, then=f"Switches/{name}" if then else None)]
    if then:
        parts.append(part("UiButton", enabled=False, target="Menu", handler=then))
    return obj(name, parts=parts)


def level_grid(name, title, first, back):
    kids = []
    for k in range(10):
        n = first + k
        x = 170 + (k % 5) * 192
        y = 250 + (k // 5) * 130
        kids.append(button(f"Level_{n}", f"Level {n}", x, y, "Menu", "LevelSelction", w=172, h=104, face=BLUE,
                           size=30, arg_int=n, interactable=False))
    kids.append(button("Back", "Back", 540, 540, back, "Switch", w=200, h=64, face=RED))
    return panel(name, title, kids, card_size=(1040, 520), subtitle="Open levels are bright; finish one to open the next")


def main_menu():
    m = "Menu"
    kids = [
        label("Title", "TERMINUS", 40, 24, 64, color=[1, 0.85, 0.25]),
        label("Tagline", "Bus routes of the city and the country", 44, 100, 24, color=[0.9, 0.92, 0.96]),
        button("PrevCar", "<", 150, 300, m, "PrevCar", w=96, h=110, face=GREY, size=56),
        button("NextCar", ">", W - 246, 300, m, "NextCar", w=96, h=110, face=GREY, size=56),
        sprite("Lock", W / 2 - 64, 280, 128, 128, [1, 1, 1], 1.0, image="images/lock.png", active=False),
        button("Select", "Select this bus", W / 2 - 160, 560, m, "SelectVehicle", w=320, h=72, face=GREEN, size=30),
        # Shown by SelectedBusMark while the bus on show is the one the levels are driven with.
        obj("Selected", children=[
            sprite("Plate", W / 2 - 110, 500, 220, 44, [0.13, 0.45, 0.22], 0.9),
            label("Text", "Your bus", W / 2, 508, 26, centred=True)]),
        button("Unlock", "Unlock it free", W / 2 - 160, 560, m, "UnlockVehilceAds", w=320, h=72, face=GOLD, size=30,
               active=False),
        label("PaintTitle", "Paint", 44, 452, 24),
        button("City", "City routes", W - 300, 470, "Switches/ToCity", "Switch", w=260, h=72, face=GREEN, size=30),
        button("Country", "Country routes", W - 300, 560, "Switches/ToCountry", "Switch", w=260, h=72, face=GREEN, size=30),
        button("Rikshaw", "Tuk-Tuk Dash", 40, 650, m, "Rikshaw", w=190, h=50, face=GREY, size=22),
        button("Parking", "Park It!", 240, 650, m, "Parking", w=190, h=50, face=GREY, size=22),
        button("Footbal", "Goal Rush", 440, 650, m, "Footbal", w=190, h=50, face=GREY, size=22),
        label("MoreGames", "More of our games", 44, 620, 20, color=[0.8, 0.84, 0.9]),
        button("StylePrev", "<", W - 300, 24, "Style", "changecolor1", w=60, h=50, face=GREY, size=28),
        label("StyleTitle", "Backdrop", W - 228, 34, 24),
        button("StyleNext", ">", W - 100, 24, "Style", "changecolor", w=60, h=50, face=GREY, size=28),
        # The master volume (volumeoff on Volume).
        button("VolumeOff", "Sound off", W - 300, 84, "Volume", "volumeofF", w=125, h=44, face=GREY, size=20),
        button("VolumeOn", "Sound on", W - 165, 84, "Volume", "volumeon", w=125, h=44, face=GREY, size=20),
    ]
    for i, (r, g, b) in enumerate(PAINTS):
        kids.append(obj(f"Paint_{i + 1}", pos=[44 + 70 * i, 490, 0], scale=[60 / 240, 60 / 64, 1], parts=[
            part("UiButton", target=m, handler="ChangeColor", argInt=i + 1),
            part("Sprite", color=[round(r / 255, 4), round(g / 255, 4), round(b / 255, 4)])]))
    return obj("MainMenuPanel", children=kids)


def menu_scene():
    levels_buttons = [f"Canvas/CityPanel/Level_{n}" for n in range(1, 11)] + [
        f"Canvas/LevelsPanel/Level_{n}" for n in range(11, 21)]
    menu = obj("Menu", parts=[part(
        "MenuManager", body=[f"Bus{i}Body" for i in range(1, 7)], mainMenuPanel="Canvas/MainMenuPanel",
        levelsPanel="Canvas/LevelsPanel", cityPanel="Canvas/CityPanel", mainCamera="Main Camera",
        selectBtn="Canvas/MainMenuPanel/Select", buyBtn="Canvas/MainMenuPanel/Unlock", lockImage="Canvas/MainMenuPanel/Lock",
        notAvialablePanel="Canvas/UnlockedPanel", loadingPanel="Canvas/LoadingPanel",
        bus=[f"Showroom/Stand/Bus_{i}" for i in range(6)], levelsButtons=levels_buttons)])
    volume = obj("Volume", parts=[part("volumeoff", volumeOff="Canvas/MainMenuPanel/VolumeOff")])
    mark = obj("SelectedMark", parts=[part("SelectedBusMark", mark="Canvas/MainMenuPanel/Selected")])
    style = obj("Style", parts=[part("CarSelection", m="Concrete", t=["Backdrops/Depot", "Backdrops/Harbour",
                                                                      "Backdrops/Country"])])
    switches = obj("Switches", children=[
        switch("ToCity", ["Canvas/MainMenuPanel"], ["Canvas/CityPanel"]),
        switch("ToCountry", ["Canvas/MainMenuPanel"], ["Canvas/LevelsPanel"]),
        switch("BackFromCity", ["Canvas/CityPanel"], ["Canvas/MainMenuPanel", "Canvas/LoadingPanel"], then="BackButtonAds"),
        switch("BackFromCountry", ["Canvas/LevelsPanel"], ["Canvas/MainMenuPanel", "Canvas/LoadingPanel"], then="Mback"),
        switch("CloseUnlocked", ["Canvas/UnlockedPanel"], []),
    ])
    unlocked = panel("UnlockedPanel", "Bus unlocked!", [
        label("Note", "It is yours to drive: press Select this bus", W / 2, 340, 26, color=[0.85, 0.9, 0.85], centred=True),
        button("Close", "Great", W / 2 - 120, 430, "Switches/CloseUnlocked", "Switch", face=GREEN)])
    loading = obj("LoadingPanel", active=False, children=[
        sprite("Backdrop", 0, 0, W, H, [0.02, 0.03, 0.06], 0.85), label("Title", "Loading...", W / 2, H / 2 - 30, 52, centred=True)])
    canvas = obj("Canvas", children=[
        main_menu(),
        level_grid("CityPanel", "City routes", 1, "Switches/BackFromCity"),
        level_grid("LevelsPanel", "Country routes", 11, "Switches/BackFromCountry"),
        unlocked, loading])
    return {
        "// what": "The bus menu: the showroom of six buses turning on a stand before one of three backdrops, the "
                   "main menu with the showroom's buttons, the city and country level grids (every level button "
                   "locked in the scene), the unlock notice and the loading screen. Written by tools/make-bus-scenes.",
        "name": "BusMenu",
        "sky": "SkyCity",
        "objects": [
            obj("Main Camera", tag="MainCamera", pos=[0, 3.4, -15.5], rot=[6, 0, 0],
                parts=[part("Camera", fieldOfView=50, farClip=400)]),
            menu, mark, volume, style, switches,
            obj("Showroom", children=showroom()), backdrops(),
            obj("Music", parts=[part("SoundSource", clip="MusicMenu", loop=True, playOnWake=True, volume=0.8)]),
            canvas],
    }
