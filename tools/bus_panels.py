"""The bus scenes' panels for tools/make-bus-scenes, on the 1280 x 720 reference canvas:
a dimmed backdrop, a title and big captioned buttons on each panel a script shows."""

from prefab_kit import obj, part

W, H = 1280, 720
GREEN, BLUE, RED, GREY, GOLD = [0.22, 0.62, 0.3], [0.16, 0.42, 0.78], [0.78, 0.24, 0.2], [0.35, 0.38, 0.42], [0.9, 0.66, 0.12]


def text_width(text, size):
    return len(text) * size * 0.45


def label(name, text, x, y, size=28, color=None, centred=False, active=None):
    if centred:
        x = x - text_width(text, size) / 2
    fields = {"text": text, "fontSize": size}
    if color:
        fields["color"] = color
    return obj(name, pos=[round(x), round(y), 0], active=active, parts=[part("TextLabel", **fields)])


def sprite(name, x, y, w, h, color, alpha=1.0, image=None, active=None, blocks_clicks=False):
    """A plate w x h pixels at (x, y): a plain quad (100 x 100) scaled, or an image.
    blocks_clicks: clicks on it reach no button drawn under it."""
    fields = {"color": color, "alpha": alpha}
    if image:
        fields["image"] = image
    if blocks_clicks:
        fields["blocksClicks"] = True
    scale = [w / 100, h / 100, 1] if not image else None
    return obj(name, pos=[round(x), round(y), 0], scale=scale, active=active, parts=[part("Sprite", **fields)])


def button(name, caption, x, y, target, handler, w=240, h=64, face=BLUE, size=28, arg_int=None, arg_text=None,
           interactable=None, active=None, children=None):
    fields = {"target": target, "handler": handler}
    if arg_int is not None:
        fields["argInt"] = arg_int
    if arg_text is not None:
        fields["argText"] = arg_text
    if interactable is not None:
        fields["interactable"] = interactable
    return obj(name, pos=[round(x), round(y), 0], scale=[w / 240, h / 64, 1], active=active, parts=[
        part("UiButton", **fields), part("TextLabel", text=caption, fontSize=size), part("Sprite", color=face)],
        children=children)


def backdrop(alpha=0.62):
    """The dimmed screen behind a panel: only the panel's own buttons take clicks."""
    return sprite("Backdrop", 0, 0, W, H, [0.02, 0.03, 0.06], alpha, blocks_clicks=True)


def card(x, y, w, h):
    return sprite("Card", x, y, w, h, [0.1, 0.13, 0.2], 1.0)


def panel(name, title, children, active=False, card_size=(620, 360), title_size=46, subtitle=None):
    cw, ch = card_size
    cx, cy = (W - cw) / 2, (H - ch) / 2
    kids = [backdrop(), card(cx, cy, cw, ch), label("Title", title, W / 2, cy + 30, title_size, centred=True)]
    if subtitle:
        kids.append(label("Subtitle", subtitle, W / 2, cy + 30 + title_size + 14, 24, color=[0.8, 0.85, 0.92],
                          centred=True))
    return obj(name, active=active, children=kids + children)


def row(buttons, y, w=240, gap=30):
    """x of each of n buttons of width w centred on the canvas in a row."""
    total = len(buttons) * w + (len(buttons) - 1) * gap
    x0 = (W - total) / 2
    return [(x0 + i * (w + gap), y) for i in range(len(buttons))]


# -- the bus level --------------------------------------------------------------------------

def level_canvas():
    gp = "GamePlay"
    hud = obj("GameplayPanel", children=[
        sprite("ClockPlate", W / 2 - 90, 12, 180, 62, [0.05, 0.07, 0.12], 0.7),
        label("Time", "", W / 2 - 58, 20, 44, color=[1.0, 0.92, 0.55]),
        button("Pause", "Pause", 20, 14, gp, "Pause", w=150, h=56, face=GREY, size=26),
        button("Restart", "Restart", 180, 14, gp, "Restart", w=150, h=56, face=GREY, size=26),
        button("Sound", "Music", W - 170, 14, gp, "changeSound", w=150, h=56, face=GREY, size=26),
        # The camera's views (Camtwo on the main camera): View steps on, the small one back.
        button("View", "View", W - 330, 14, "ChaseRig/Eye", "Next", w=150, h=56, face=GREY, size=26),
        button("ViewBack", "<", W - 396, 14, "ChaseRig/Eye", "Previo", w=56, h=56, face=GREY, size=26,
               active=False),
        obj("Hint", children=[
            sprite("HintPlate", W / 2 - 390, H - 92, 780, 64, [0.05, 0.07, 0.12], 0.65),
            label("HintText", "Follow the arrow to the stop and drive into the yellow bay", W / 2, H - 76, 24,
                  centred=True),
        ]),
    ])

    def two(name, title, subtitle, left, right, active=False):
        (x0, y0), (x1, y1) = row([0, 1], 410)
        return panel(name, title, [
            button(left[0], left[1], x0, y0, gp, left[2], face=left[3]),
            button(right[0], right[1], x1, y1, gp, right[2], face=right[3])], active=active, subtitle=subtitle)

    pause = obj("PausePanel", active=False, children=[
        backdrop(), card((W - 620) / 2, 150, 620, 420), label("Title", "Paused", W / 2, 180, 52, centred=True),
        button("Resume", "Resume", (W - 300) / 2, 280, gp, "Resume", w=300, h=70, face=GREEN, size=32),
        button("Restart", "Restart", (W - 300) / 2, 370, gp, "Restart", w=300, h=70, size=32),
        button("Home", "Home", (W - 300) / 2, 460, gp, "Home", w=300, h=70, face=RED, size=32),
        # The game is silent while the pause panel is up.
        obj("Silence", parts=[part("SoundOff")])])
    loading_pause = obj("LoadingPause", active=False, children=[
        backdrop(0.45), label("Title", "Pausing...", W / 2, H / 2 - 30, 48, centred=True)])
    fail = two("FailPanel", "Level failed", "The bus left the road", ("Restart", "Try again", "Restart", GREEN),
               ("Home", "Home", "Home", RED))
    over = two("GameOverPanel", "Time is up", "The passengers missed their stop", ("Restart", "Try again", "Restart", GREEN),
               ("Home", "Home", "Home", RED))
    rate = panel("RatePanel", "Enjoying the ride?", [
        button("Rate", "Rate us", row([0, 1], 410)[0][0], 410, gp, "Rate", face=GOLD),
        button("Noo", "Not now", row([0, 1], 410)[1][0], 410, gp, "Noo", face=GREY)], subtitle="Tell us on the store page")
    loading = obj("LoadingPanel", active=False, children=[
        backdrop(0.85),
        label("Title", "Loading...", W / 2, H / 2 - 30, 52, centred=True)])
    xs = row([0, 1, 2], 420, w=220, gap=24)
    # The results are written by LevelResults (on Canvas/Results) the frame the panel shows.
    complete = panel("CompletePanel", "Level complete!", [
        label("TimeLeft", "Time left 00:00", W / 2, 262, 30, color=[1.0, 0.92, 0.55], centred=True),
        label("Carried", "Passengers carried 0", W / 2, 302, 30, centred=True),
        label("Note", "Every passenger made it on time", W / 2, 350, 24, color=[0.8, 0.9, 0.8], centred=True),
        button("Next", "Next", xs[0][0], 420, gp, "Next", w=220, h=70, face=GREEN, size=32),
        button("Restart", "Replay", xs[1][0], 420, gp, "Restart", w=220, h=70, size=32),
        button("Home", "Home", xs[2][0], 420, gp, "Home", w=220, h=70, face=RED, size=32)],
        card_size=(760, 380))
    # The game-over and complete panels show over the loading panel, which stays on under them.
    results = obj("Results", parts=[part("LevelResults", completePanel="Canvas/CompletePanel",
                                         clock="Canvas/GameplayPanel/Time", timeLeft="Canvas/CompletePanel/TimeLeft",
                                         carried="Canvas/CompletePanel/Carried")])
    return obj("Canvas", children=[hud, loading_pause, pause, rate, fail, loading, over, complete, results])
