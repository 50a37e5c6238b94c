// The windowed backend's UI and input, without a window: where UI parts land on the
// canvas, which clicks press which buttons (and when the handler runs), and how keys and
// a gamepad reach the player's vehicle input. Events are fed to the InputBridge as SDL
// would deliver them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "backends/sdl/input_bridge.h"
#include "backends/sdl/scene_draw_list.h"
#include "backends/sdl/touch_controls.h"
#include "backends/sdl/window_loop.h"
#include "engine/settings.h"
#include "engine/sound_kit.h"
#include "engine/ui_layout.h"
#include "engine_test_support.h"
#include "platform/sprite.h"
#include "platform/text_label.h"
#include "platform/ui_button.h"
#include "platform/vehicle_input.h"

namespace terminus::test {
namespace {

using terminus::UiCanvas;
using terminus::UiItem;

// The scale is the smaller of width/1280 and height/720, and the space left over is split in two.
// For 1920x720 that is min(1.5, 1) = 1 with 640 pixels over, so left is 320; for 1280x1024 it is 1
// with 304 over, so top is 152.
TEST(SdlUiCanvas, TheReferenceCanvasFitsEvenlyAndCentred) {
  struct Case {
    int width, height;
    float scale, left, top;
  };
  const Case cases[] = {
      {1280, 720, 1, 0, 0},    {640, 360, 0.5f, 0, 0}, {2560, 1440, 2, 0, 0},
      {1920, 720, 1, 320, 0},  // wider: bars left and right
      {1280, 1024, 1, 0, 152},  // taller: bars above and below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    UiCanvas canvas = UiCanvas::fit(c.width, c.height);
    EXPECT_FLOAT_EQ(canvas.scale, c.scale);
    EXPECT_FLOAT_EQ(canvas.left, c.left);
    EXPECT_FLOAT_EQ(canvas.top, c.top);
    // place() scales first and then adds the bars: at 640x360 the x of 100 lands on 50, at
    // 1920x720 on 420.
    UiRect r = canvas.place({100, 50, 240, 64});
    EXPECT_FLOAT_EQ(r.x, c.left + 100 * c.scale);
    EXPECT_FLOAT_EQ(r.y, c.top + 50 * c.scale);
    EXPECT_FLOAT_EQ(r.w, 240 * c.scale);
  }
}

// Receives the button presses. Each button passes its own number, so the list tells which buttons
// fired, how often and in what order.
struct Clicker : SceneScript {
  std::vector<int> presses;
  void Press(int n) { presses.push_back(n); }
};

// Members are initialised in declaration order, and the tests rely on it: the base brings up the
// engine, `registered` makes the script type and its "Press" handler known, and then the objects,
// the draw list and the bridge are built on top. Moving `registered` below `clicker` would add the
// script before its type is registered.
struct SdlUi : ::testing::Test, EngineFixture {
  bool registered = [this] {
    host.registry().add<Clicker>("SdlUiClicker").handler("Press", &Clicker::Press);
    return true;
  }();
  SceneObject& target = object("Target");
  Clicker& clicker = add<Clicker>(target);
  SceneObject& canvas = object("Canvas");
  sdl::SceneDrawList list;
  sdl::InputBridge input{engine()};
  std::vector<UiItem> items;

  SdlUi() { engine().addKit(list); }
  // `list` is a member and dies before the base's engine does, so the engine has to forget it
  // here.
  ~SdlUi() override { engine().removeKit(list); }

  // Makes a button that calls Press(arg) on the shared Clicker. At scale 1 it measures 240 x 64
  // from `place`. Creation order matters among overlapping buttons, because the later one lies on
  // top; without a parent it goes straight on the canvas.
  UiButton& button(const char* name, Vec3 place, int arg, SceneObject* parent = nullptr) {
    SceneObject& o = object(name, parent ? parent : &canvas);
    o.setLocalPosition(place);
    UiButton& b = add<UiButton>(o);
    b.target = &target;
    b.handler = "Press";
    b.argInt = arg;
    return b;
  }
  /// Lays the UI out as the overlay would for a framebuffer this size.
  void layout(int width = 1280, int height = 720, float pixelsPerUnit = 1) {
    // The bridge is given the address of `items`, a member, so the list is still there when clicks
    // arrive after this call. The scene serial goes along so that a press can be tied to the scene
    // it began on.
    items = layoutUi(list.uiParts(), UiCanvas::fit(width, height), {});
    input.setUi(&items, pixelsPerUnit, pixelsPerUnit, list.sceneSerial());
  }
  // Hands the event straight to the bridge instead of SDL's queue, so it is handled before this
  // returns. x and y are window units, which differ from framebuffer pixels on a high-DPI screen.
  void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    input.handle(e);
  }
  void click(int x, int y) {
    mouse(SDL_MOUSEBUTTONDOWN, x, y);
    mouse(SDL_MOUSEBUTTONUP, x, y);
  }
};

TEST_F(SdlUi, AClickPressesTheButtonUnderThePointerInStepTwoOfTheNextFrame) {
  button("Go", {100, 100, 0}, 1);
  start();
  layout();
  // (150, 120) lies inside the button's 100..340 x 100..164. Down and up both come before a frame
  // runs, so the bridge must keep the finished click until then.
  click(150, 120);
  EXPECT_TRUE(clicker.presses.empty()) << "the press waits for the frame";
  frames(1);
  EXPECT_EQ(clicker.presses, std::vector<int>{1});
  frames(1);
  EXPECT_EQ(clicker.presses, std::vector<int>{1}) << "one click, one press";
}

// A click needs the topmost thing that takes clicks to be the same live button at the press and at
// the release. Each row puts one pair of points against one way of failing that, or of just
// meeting it.
TEST_F(SdlUi, OnlyADownAndUpOnTheSameLiveButtonPressesIt) {
  // Go covers 100..340 x 100..164; Top (300..540 x 140..204) overlaps its corner and comes
  // later, so it is on top.
  button("Go", {100, 100, 0}, 1);
  button("Top", {300, 140, 0}, 2);
  // Still laid out and visible, but not interactable; its click must end here and not reach any
  // handler.
  UiButton& locked = button("Locked", {100, 300, 0}, 3);
  locked.interactable = false;
  SceneObject& hiddenPanel = object("Hidden", &canvas);
  button("Behind", {100, 500, 0}, 4, &hiddenPanel);
  hiddenPanel.setActive(false);
  // Under a see-through picture, a button still takes clicks; under a veil that blocks
  // clicks it does not, while a button drawn after the veil does.
  button("UnderPicture", {600, 100, 0}, 5);
  SceneObject& picture = object("Picture", &canvas);
  picture.setLocalPosition({600, 100, 0});
  // A plain sprite is 100 x 100, so this one spans 600..700 x 100..200 and covers the point (610,
  // 110) that the row "under a picture" clicks.
  add<Sprite>(picture).alpha = 0.5f;
  button("UnderVeil", {600, 300, 0}, 6);
  SceneObject& veil = object("Veil", &canvas);
  veil.setLocalPosition({500, 250, 0});
  // Scale 4 x 3 makes the veil 400 x 300, from (500, 250) to (900, 550). It covers both UnderVeil
  // and OnVeil, so nothing but the drawing order tells the two apart.
  veil.setLocalScale({4, 3, 1});
  Sprite& veilSprite = add<Sprite>(veil);
  veilSprite.alpha = 0.5f;
  veilSprite.blocksClicks = true;
  button("OnVeil", {600, 420, 0}, 7);
  start();
  layout();

  struct Case {
    const char* what;
    int downX, downY, upX, upY;
    std::vector<int> presses;
  };
  // Go ends before x = 340, so 339 is its last column; y = 139 is the last row above Top, which
  // starts at 140. The overlap point (320, 150) lies in both. The release at (290, 139) shows that
  // the pointer may move within the button.
  const Case cases[] = {
      {"inside", 110, 110, 110, 110, {1}},
      {"the edge's last pixel", 339, 139, 290, 139, {1}},
      {"just outside", 90, 110, 90, 110, {}},
      {"overlap: the later button is on top", 320, 150, 320, 150, {2}},
      {"down on one, up on another", 110, 110, 320, 150, {}},
      {"down outside, up inside", 90, 110, 110, 110, {}},
      {"not interactable", 110, 310, 110, 310, {}},
      {"on a hidden panel", 110, 510, 110, 510, {}},
      {"under a picture", 610, 110, 610, 110, {5}},
      {"under a veil that blocks clicks", 610, 310, 610, 310, {}},
      {"on the veil, drawn after it", 610, 430, 610, 430, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list would otherwise still hold the presses of earlier rows.
    clicker.presses.clear();
    mouse(SDL_MOUSEBUTTONDOWN, c.downX, c.downY);
    mouse(SDL_MOUSEBUTTONUP, c.upX, c.upY);
    frames(1);
    EXPECT_EQ(clicker.presses, c.presses);
  }
}

// A click goes from window units to framebuffer pixels and from there to the scaled canvas. At
// 1920x1080 the button covers 1500..1860 x 900..996, so (1520, 920) hits and (1010, 610) misses.
// With two pixels per unit, (1010, 610) becomes (2020, 1220), inside 2000..2480 x 1200..1328.
TEST_F(SdlUi, ClicksFollowTheCanvasScaleAndHighDpiPixels) {
  button("Go", {1000, 600, 0}, 7);  // reference 1000..1240 x 600..664
  start();
  struct Case {
    const char* what;
    int width, height;
    float pixelsPerUnit;
    int x, y;  // window units
    bool pressed;
  };
  const Case cases[] = {
      {"1920x1080: scale 1.5", 1920, 1080, 1, 1520, 920, true},
      {"1920x1080: where the button would be unscaled", 1920, 1080, 1, 1010, 610, false},
      {"wide window: the canvas is centred", 1920, 720, 1, 320 + 1010, 610, true},
      {"high DPI: 2 pixels per window unit", 2560, 1440, 2, 1010, 610, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clicker.presses.clear();
    // The layout is made again for each size before the click, since hits are tested against the
    // rectangles last handed to the bridge.
    layout(c.width, c.height, c.pixelsPerUnit);
    click(c.x, c.y);
    frames(1);
    EXPECT_EQ(clicker.presses.size(), c.pressed ? 1u : 0u);
  }
}

TEST_F(SdlUi, APressBegunOnAnotherScenesUiIsDropped) {
  button("Go", {100, 100, 0}, 1);
  start();
  layout();
  mouse(SDL_MOUSEBUTTONDOWN, 110, 110);
  // A scene load between the press and the release: the same place may hold another
  // button now, but this one was never released on it.
  input.setUi(&items, 1, 1, list.sceneSerial() + 1);
  // The list and the position are unchanged, so the new scene serial alone has to make the bridge
  // drop this press.
  mouse(SDL_MOUSEBUTTONUP, 110, 110);
  frames(1);
  EXPECT_TRUE(clicker.presses.empty());
}

// Of all the parts built here three items remain: the button, Title and Picture. The caption and
// the face sit on the button's own object, so they are folded into its item instead of being
// listed as a label and a sprite.
TEST_F(SdlUi, LayoutKeepsCaptionsAndFacesOnTheirButtonsAndLeavesOutWhatIsNotShown) {
  UiButton& go = button("Go", {10, 20, 0}, 1);
  go.object().setLocalScale({2, 0.5f, 1});
  TextLabel& caption = add<TextLabel>(go.object());
  caption.text = "Go";
  Sprite& face = add<Sprite>(go.object());

  // Returns the label itself, so a caller can go on to spoil one property, such as its alpha or
  // its enabled flag.
  auto label = [&](const char* name, Vec3 place, const char* text) -> TextLabel& {
    SceneObject& o = object(name, &canvas);
    o.setLocalPosition(place);
    TextLabel& t = add<TextLabel>(o);
    t.text = text;
    return t;
  };
  label("Title", {40, 30, 0}, "Title");
  label("Empty", {40, 60, 0}, "");
  label("Faded", {40, 90, 0}, "x").alpha = 0;
  label("Off", {40, 120, 0}, "x").setEnabled(false);
  // A position that is not a number has no place on the canvas, and every comparison with it is
  // false, so it has to be left out before any hit test or drawing meets it.
  label("Lost", {std::numeric_limits<float>::quiet_NaN(), 0, 0}, "x");
  SceneObject& picture = object("Picture", &canvas);
  picture.setLocalPosition({500, 400, 0});
  picture.setLocalScale({1.5f, 1, 1});
  add<Sprite>(picture);
  SceneObject& hiddenPicture = object("HiddenPicture", &canvas);
  add<Sprite>(hiddenPicture).visible = false;
  start();
  layout();

  // ASSERT and not EXPECT: the lines below index the list and would read past its end if it were
  // shorter.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, UiItem::Kind::Button);
  EXPECT_EQ(items[0].caption, &caption);
  EXPECT_EQ(items[0].face, &face);
  EXPECT_FLOAT_EQ(items[0].rect.w, 480);  // 240 x scale 2
  EXPECT_FLOAT_EQ(items[0].rect.h, 32);   // 64 x scale 0.5
  EXPECT_EQ(items[1].kind, UiItem::Kind::Label);
  EXPECT_FLOAT_EQ(items[1].rect.x, 40);
  EXPECT_FLOAT_EQ(items[1].rect.y, 30);
  EXPECT_EQ(items[2].kind, UiItem::Kind::Sprite);
  EXPECT_FLOAT_EQ(items[2].rect.w, 150);  // a plain quad: 100 x scale 1.5
  EXPECT_FLOAT_EQ(items[2].rect.h, 100);
}

// -- keys and gamepad -----------------------------------------------------------------------

struct SdlKeys : SdlUi {
  // The same Input that the bridge writes to and scripts read, so a check here sees what the game
  // would see.
  Input& keys = engine().input();
  void key(Uint32 type, SDL_Keycode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    e.key.repeat = repeat ? 1 : 0;
    input.handle(e);
  }
  // SDL gives axes as signed 16-bit numbers: a stick runs from -32768 to 32767 with 0 at rest, a
  // trigger from 0 to 32767.
  void axis(SDL_GameControllerAxis which, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = Uint8(which);
    e.caxis.value = Sint16(value);
    input.handle(e);
  }
  void pad(Uint32 type, SDL_GameControllerButton which) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = Uint8(which);
    input.handle(e);
  }
  // Works out the driving from the held keys alone. A pad therefore shows up here just when the
  // bridge has turned it into keys.
  VehicleInput driving() const { return keyboardVehicleInput(keys); }
};

TEST_F(SdlKeys, KeysGoDownOncePerPressAndStayHeldUntilReleased) {
  keys.beginFrame();
  key(SDL_KEYDOWN, SDLK_w);
  EXPECT_TRUE(keys.keyDown(Key::W));
  EXPECT_TRUE(keys.keyHeld(Key::W));
  // A new frame forgets which keys went down in the last one but keeps those that are held, so a
  // keyDown seen after this can come only from the repeat.
  keys.beginFrame();
  key(SDL_KEYDOWN, SDLK_w, true);  // auto-repeat
  EXPECT_FALSE(keys.keyDown(Key::W)) << "a repeat is not a new press";
  EXPECT_TRUE(keys.keyHeld(Key::W));
  key(SDL_KEYUP, SDLK_w);
  EXPECT_FALSE(keys.keyHeld(Key::W));

  struct Case {
    SDL_Keycode code;
    std::optional<Key> key;
  };
  // The keypad's 5 is a different key code from the 5 in the number row and has no key of its own
  // in the game, like F1. Such codes give nullopt, which the bridge must be able to tell from a
  // real key.
  const Case cases[] = {{SDLK_5, Key::Num5}, {SDLK_KP_5, std::nullopt}, {SDLK_a, Key::A}, {SDLK_z, Key::Z},
                        {SDLK_SPACE, Key::Space}, {SDLK_LEFT, Key::Left}, {SDLK_RCTRL, Key::RightControl},
                        {SDLK_F1, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE("key code " + std::to_string(c.code));
    EXPECT_EQ(sdl::keyFromSdl(c.code), c.key);
  }
}

TEST_F(SdlKeys, EscapeIsAskedForOnceClosingTheWindowQuitsAndLosingFocusLetsGo) {
  keys.beginFrame();
  key(SDL_KEYDOWN, SDLK_UP);
  EXPECT_FALSE(input.quitRequested());
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input.handle(focus);
  EXPECT_FALSE(keys.keyHeld(Key::Up)) << "a key let go while another window had focus would stay held";
  EXPECT_FALSE(input.focused());
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  input.handle(focus);
  EXPECT_TRUE(input.focused());

  key(SDL_KEYDOWN, SDLK_ESCAPE);
  EXPECT_TRUE(keys.keyDown(Key::Escape)) << "scripts still see Escape in its frame";
  EXPECT_FALSE(input.quitRequested()) << "Escape goes back to the title; the window decides";
  // Taking the request also clears it, so a caller that asks once per frame acts once per press.
  EXPECT_TRUE(input.takeEscape());
  EXPECT_FALSE(input.takeEscape()) << "one press, one request";

  // A fresh bridge, so the quit seen here can come from nothing but the close event.
  sdl::InputBridge other{engine()};
  SDL_Event close{};
  close.type = SDL_QUIT;
  other.handle(close);
  EXPECT_TRUE(other.quitRequested());
}

TEST_F(SdlKeys, F12AsksForOneScreenshotPerPress) {
  EXPECT_FALSE(input.takeScreenshotRequest());
  // The request outlives the key's release and waits until it is taken; a press that begins and
  // ends between two looks is not lost.
  key(SDL_KEYDOWN, SDLK_F12);
  key(SDL_KEYDOWN, SDLK_F12, true);  // held: auto-repeat
  key(SDL_KEYUP, SDLK_F12);
  EXPECT_TRUE(input.takeScreenshotRequest());
  EXPECT_FALSE(input.takeScreenshotRequest()) << "one press, one picture";
  key(SDL_KEYDOWN, SDLK_F11);
  EXPECT_FALSE(input.takeScreenshotRequest());
}

// The steps share one pad, so each expectation includes what earlier steps left held: the stick
// stays right from the fifth step on, which is why steer is 1 to the end. Values are compared
// exactly because held keys give just -1, 0 or 1.
TEST_F(SdlKeys, TheGamepadDrivesThroughTheSameHeldKeys) {
  keys.beginFrame();
  struct Step {
    const char* what;
    std::function<void()> act;
    float steer, throttle;
    bool handbrake;
  };
  // The stick goes left at -20000, is still left at -12000 and lets go at -5000, so small tremors
  // around one threshold cannot make the key flicker. Both triggers together hold throttle and
  // brake, which cancel to 0.
  const Step steps[] = {
      {"a resting stick", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, 4000); }, 0, 0, false},
      {"stick left", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, -20000); }, -1, 0, false},
      {"easing off stays left (hysteresis)", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, -12000); }, -1, 0, false},
      {"back near the middle", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, -5000); }, 0, 0, false},
      {"stick right", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, 30000); }, 1, 0, false},
      {"right trigger: throttle", [&] { axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000); }, 1, 1, false},
      {"left trigger too: both", [&] { axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000); }, 1, 0, false},
      {"triggers off", [&] { axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0); axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0); }, 1, 0,
       false},
      {"A: handbrake", [&] { pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A); }, 1, 0, true},
      {"A up", [&] { pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A); }, 1, 0, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    VehicleInput in = driving();
    EXPECT_EQ(in.steer, s.steer);
    EXPECT_EQ(in.throttle, s.throttle);
    EXPECT_EQ(in.handbrake, s.handbrake);
  }
}

// The bridge has to know which device holds a key. If a release from the pad simply lifted the
// key, the car would stop steering while the player's finger was still on Left.
TEST_F(SdlKeys, KeyboardAndPadHoldingOneKeyLetGoOnlyWhenBothDo) {
  keys.beginFrame();
  key(SDL_KEYDOWN, SDLK_LEFT);
  pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_TRUE(keys.keyHeld(Key::Left)) << "the keyboard still holds it";
  // The trigger holds Up, a key the keyboard never touched here, so the unplugging below has
  // something of the pad's own to let go.
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = 42;
  input.handle(removed);
  EXPECT_FALSE(keys.keyHeld(Key::Up)) << "an unplugged pad lets go of what it held";
  EXPECT_TRUE(keys.keyHeld(Key::Left));
  key(SDL_KEYUP, SDLK_LEFT);
  EXPECT_FALSE(keys.keyHeld(Key::Left));
}

TEST_F(SdlKeys, ThePlayersBindingsDecideWhichKeyTheGameSees) {
  KeyMap map;
  // The game goes on asking for its default keys. A binding changes which physical key stands for
  // one of them: with the camera view on C, pressing C arrives as Num5, and the physical 5 no
  // longer arrives at all.
  map.bind(Action::CameraView, Key::C);
  map.bind(Action::Throttle, Key::I);
  input.setKeyMap(map);
  struct Case {
    SDL_Keycode pressed;
    std::optional<Key> seen;
  };
  const Case cases[] = {
      {SDLK_c, Key::Num5},       // the camera view's new key reaches Camtwo's "5"
      {SDLK_5, std::nullopt},    // and the 5 itself no longer does
      {SDLK_i, Key::Up},         {SDLK_UP, std::nullopt}, {SDLK_w, Key::W}, {SDLK_LEFT, Key::Left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key code " + std::to_string(c.pressed));
    keys.beginFrame();
    key(SDL_KEYDOWN, c.pressed);
    // Looks at each key involved, so a press that reached both its new and its old meaning would
    // fail. An empty `seen` equals no key, so all six must then be up.
    for (Key k : {Key::Num5, Key::C, Key::Up, Key::I, Key::W, Key::Left})
      EXPECT_EQ(keys.keyDown(k), c.seen == k) << keyName(k);
    map.bind(Action::Throttle, Key::Down);  // rebinding while held: the key still lets go of what it held
    input.setKeyMap(map);
    key(SDL_KEYUP, c.pressed);
    if (c.seen) {
      EXPECT_FALSE(keys.keyHeld(*c.seen));
    }
    map.bind(Action::Throttle, Key::I);
    input.setKeyMap(map);
  }
}

TEST_F(SdlKeys, TheSettingsScreenTakesTheNextKeyForTheActionItWaitsFor) {
  Settings settings;
  input.setSettings(&settings);
  // From here one key press belongs to the settings. Taking it ends the wait, so later keys reach
  // the game again.
  settings.awaitKey(Action::Handbrake);
  keys.beginFrame();
  key(SDL_KEYDOWN, SDLK_b);
  EXPECT_FALSE(keys.keyDown(Key::B)) << "the key went to the settings, not the game";
  EXPECT_EQ(settings.current().keys.of(Action::Handbrake), Key::B);
  EXPECT_FALSE(settings.awaitingKey());
  settings.awaitKey(Action::Brake);
  key(SDL_KEYDOWN, SDLK_ESCAPE);
  EXPECT_FALSE(input.takeEscape()) << "Escape while waiting keeps the old key and goes no further";
  // Down is the brake's default key, still in place because Escape ended the wait without binding
  // anything.
  EXPECT_EQ(settings.current().keys.of(Action::Brake), Key::Down);
}

// Each finger holds at most the zone it is on, and sliding moves the hold along with it. The rows
// follow two fingers, so letting go with one must leave the other's key alone.
TEST_F(SdlUi, FingersOnTheOnScreenPedalsAndSteeringHoldTheirKeys) {
  start();
  Input& keys = engine().input();
  auto touch = [&](Uint32 type, int64_t id, float x, float y) {  // reference pixels on a 1280 x 720 screen
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // SDL reports fingers as fractions of the window from 0 to 1, so x = 1150 becomes about 0.898.
    e.tfinger.x = x / 1280;
    e.tfinger.y = y / 720;
    input.handle(e);
  };
  // The text follows the order of the zone table and not the order of touching: steering left
  // after the throttle gives "< GAS ". Each name is followed by a space, which the expected
  // strings keep.
  auto held = [&] {
    std::string out;
    for (const auto& zone : sdl::kTouchZones) out += keys.keyHeld(zone.key) ? zone.text + std::string(" ") : "";
    return out;
  };
  input.setTouch(false, true, 1280, 720);
  EXPECT_FALSE(input.touchShown()) << "no finger seen yet";
  touch(SDL_FINGERDOWN, 1, 1150, 560);
  EXPECT_EQ(held(), "") << "the first touch shows the controls and drives nothing";
  input.setTouch(false, true, 1280, 720);
  ASSERT_TRUE(input.touchShown());

  struct Step {
    const char* what;
    Uint32 type;
    int64_t finger;
    float x, y;
    const char* held;
  };
  // The first row puts finger 1 down again where it already was; now that the controls are shown,
  // the same touch counts. Sliding to (700, 300) lets go of the brake with the finger still down,
  // and the right arrow stays held by finger 2.
  const Step steps[] = {
      {"on the throttle", SDL_FINGERDOWN, 1, 1150, 560, "GAS "},
      {"a second finger steers left", SDL_FINGERDOWN, 2, 100, 600, "< GAS "},
      {"sliding to the right arrow", SDL_FINGERMOTION, 2, 300, 600, "> GAS "},
      {"off the throttle onto the brake", SDL_FINGERMOTION, 1, 960, 600, "> BRAKE "},
      {"between the zones", SDL_FINGERMOTION, 1, 700, 300, "> "},
      {"lifted", SDL_FINGERUP, 2, 300, 600, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    touch(s.type, s.finger, s.x, s.y);
    EXPECT_EQ(held(), s.held);
  }
  touch(SDL_FINGERDOWN, 3, 1150, 560);
  input.setTouch(false, false, 1280, 720);  // the menu: no vehicle to drive
  EXPECT_FALSE(input.touchShown());
  EXPECT_EQ(held(), "") << "what fingers held is let go when the controls go";
}

struct Ticker : SceneScript {
  int frames = 0;
  void onFrame() override { ++frames; }
};

TEST(SdlWindowLoop, NoGameTimePassesWhileTheWindowIsAwayAndTheTimeAwayNeverReachesTheGame) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  Host host;
  host.log().setQuiet(true);
  host.registry().add<Ticker>("WindowLoopTicker");
  Engine& engine = host.engine();
  auto scene = engine.newScene("loop");
  Ticker& ticker = scene->add<Ticker>(scene->create("Ticker"));
  engine.startScene(std::move(scene));
  // Notes pauses and resumes in order and ignores everything else, so the test can check how often
  // the loop told the sound about a change.
  struct Output : SoundOutput {
    std::vector<std::string> calls;
    void start(Handle, const SoundClip&, bool, float) override {}
    void stop(Handle) override {}
    void setVolume(Handle, float) override {}
    void setPaused(bool p) override { calls.push_back(p ? "pause" : "resume"); }
    void setMasterVolume(float) override {}
  } out;
  host.kit<SoundKit>()->setOutput(&out);
  sdl::InputBridge input{engine};
  engine.setInputPoll([&input](Engine&) { input.poll(); });

  double now = 100;  // the loop's clock, moved by the test alone
  int pausedShown = 0;
  sdl::WindowLoop loop(engine, input, host.kit<SoundKit>(),
                       {.now = [&] { return now; }, .sleep = {}, .present = {}, .paused = [&] { ++pausedShown; }},
                       {.unfocusedWaitMs = 0});
  // Queued with SDL, not handed to the bridge: the change is found when the bridge polls, as with
  // a real window.
  auto focus = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  };
  auto passes = [&](int n, double each) {
    for (int i = 0; i < n; ++i) {
      now += each;
      loop.pass();
    }
  };

  // Real frame times reach the engine in whole ticks, what is cut off carried to the next
  // frame: within half a tick of the real time.
  const double tick = 0.5 / kFrameTicksPerSecond + 1e-9;
  passes(3, 1.0 / 60);
  EXPECT_NEAR(engine.clock().time(), 3.0 / 60, tick);
  focus(SDL_WINDOWEVENT_FOCUS_LOST);
  passes(1, 1.0 / 60);  // the frame that reads the event runs to its end
  // Taken after the frame that read the loss has finished, so any difference after this comes from
  // the time away.
  const double at = engine.clock().time();
  const uint64_t frame = engine.clock().frame(), steps = engine.physicsSteps();
  const int hooks = ticker.frames;

  // Fifty passes find the window away, yet the checks below expect one pause and one call to the
  // paused hook: both belong to the change, not to each pass.
  passes(50, 2.0);  // away for 100 s
  EXPECT_TRUE(loop.paused());
  EXPECT_EQ(engine.clock().time(), at) << "no game time passes";
  EXPECT_EQ(engine.clock().frame(), frame) << "no frame runs";
  EXPECT_EQ(engine.physicsSteps(), steps);
  EXPECT_EQ(ticker.frames, hooks) << "no script runs";
  EXPECT_EQ(engine.clock().timeScale(), 1) << "the pause is the loop's, not the game's";
  EXPECT_FALSE(engine.audio().paused()) << "the scripts' own audio pause is left alone";
  EXPECT_EQ(out.calls, (std::vector<std::string>{"resume", "pause"}));
  EXPECT_EQ(pausedShown, 1);

  focus(SDL_WINDOWEVENT_FOCUS_GAINED);
  // The clock jumps another 30 s while the game moves on by 1/60 s. Passing on the real gap would
  // throw physics and scripts far ahead in a single step.
  passes(1, 30.0);
  EXPECT_FALSE(loop.paused());
  EXPECT_NEAR(engine.clock().time(), at + 1.0 / 60, 1e-9) << "the first frame back is one frame long";
  EXPECT_EQ(out.calls.back(), "resume");
  passes(1, 1.0 / 30);
  EXPECT_NEAR(engine.clock().time(), at + 1.0 / 60 + 1.0 / 30, tick) << "then real time again";
  EXPECT_EQ(ticker.frames, hooks + 2);

  // `out` and `input` were declared after the host and are destroyed before it, so the kit and the
  // engine must let go of both first.
  host.kit<SoundKit>()->setOutput(nullptr);
  engine.setInputPoll({});
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A quit request ends the loop whether or not the window has the focus: while away no frame
// runs, so the request must be seen between waits (a window away once never quit at all).
// A run with a frame count never holds, so it always reaches its count.
TEST(SdlWindowLoop, AQuitRequestEndsTheLoopWhileTheWindowIsAwayAndACountedRunNeverHolds) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  auto push = [](Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    SDL_PushEvent(&e);
  };
  struct Case {
    const char* what;
    std::function<void(Engine&)> ask;  // the quit request, made while away
  };
  const Case cases[] = {
      {"the window closed (or SIGTERM, SIGINT: SDL makes them a quit event)", [&](Engine&) { push(SDL_QUIT); }},
      {"a script asked to quit", [](Engine& engine) { engine.requestQuit(); }},
  };
  // Each way of asking gets its own Host, since a quit request left in one engine would end the
  // next case too early.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Host host;
    host.log().setQuiet(true);
    Engine& engine = host.engine();
    engine.startScene(engine.newScene("loop"));
    sdl::InputBridge input{engine};
    engine.setInputPoll([&input](Engine&) { input.poll(); });
    double now = 0;
    // Every reading of the clock moves it on by 1/60 s, so the passes need no help from the test
    // to see time go by.
    sdl::WindowLoop loop(engine, input, nullptr, {.now = [&] { return now += 1.0 / 60; }}, {.unfocusedWaitMs = 0});
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    // The loss is read inside a running frame, so this pass still counts one; the three after it
    // are the ones that hold.
    ASSERT_TRUE(loop.pass());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(loop.pass()) << "away, nothing asked";
    ASSERT_TRUE(loop.paused());
    // Taken while away and before the request, so one frame run just to notice the quit would be
    // caught.
    const uint64_t frames = loop.frames();
    c.ask(engine);
    EXPECT_FALSE(loop.pass()) << "the quit is seen while away";
    EXPECT_EQ(loop.frames(), frames) << "and no frame ran for it";
    engine.setInputPoll({});
  }

  Host host;
  host.log().setQuiet(true);
  Engine& engine = host.engine();
  engine.startScene(engine.newScene("counted"));
  sdl::InputBridge input{engine};
  engine.setInputPoll([&input](Engine&) { input.poll(); });
  double now = 0;
  sdl::WindowLoop loop(engine, input, nullptr, {.now = [&] { return now += 1.0 / 60; }},
                       {.unfocusedWaitMs = 0, .holdWhileAway = false});
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  // With holdWhileAway off the five passes give five frames although the first has read the loss.
  // The focus check that follows shows that the bridge did see it and that the loop chose to go
  // on.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(loop.pass());
  EXPECT_FALSE(input.focused());
  EXPECT_EQ(loop.frames(), 5u) << "a counted run runs its frames while away";
  engine.setInputPoll({});
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace terminus::test
