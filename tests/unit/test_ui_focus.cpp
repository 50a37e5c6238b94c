// The menus by keyboard and gamepad (engine/ui_focus.h), through the SDL input bridge as a
// player's keys and pad reach it: which buttons take the focus and in what order, what
// Return, Escape and the pad's buttons press, a level being driven keeping its arrows, and
// the window's question taking every key until it is answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/sdl/input_bridge.h"
#include "engine/settings.h"
#include "engine/ui_focus.h"
#include "engine/ui_layout.h"
#include "engine_test_support.h"
#include "platform/sprite.h"
#include "platform/text_label.h"
#include "platform/ui_button.h"

namespace terminus::test {
namespace {

struct Pressed : SceneScript {
  std::vector<std::string> presses;
  void Press(std::string name) { presses.push_back(std::move(name)); }
  void Pause() { presses.push_back("pause"); }
};

struct Focus : ::testing::Test, EngineFixture {
  bool registered = [this] {
    host.registry().add<Pressed>("FocusPressed").handler("Press", &Pressed::Press).handler("Pause", &Pressed::Pause);
    return true;
  }();
  SceneObject& target = object("Target");
  Pressed& pressed = add<Pressed>(target);
  SceneObject& canvas = object("Canvas");
  sdl::InputBridge input{engine()};
  std::vector<SDL_Event> queued;

  Focus() {
    engine().setInputPoll([this](Engine&) {
      for (const SDL_Event& e : queued) input.handle(e);
      queued.clear();
    });
  }
  ~Focus() override { engine().setInputPoll({}); }

  SceneObject& button(const std::string& name, Vec3 place, SceneObject* parent = nullptr, Vec3 scale = {1, 1, 1}) {
    SceneObject& o = object(name, parent ? parent : &canvas);
    o.setLocalPosition(place);
    o.setLocalScale(scale);
    UiButton& b = add<UiButton>(o);
    b.target = &target;
    b.handler = "Press";
    b.argText = name;
    return o;
  }
  /// A full-screen veil that takes the clicks meant for what is under it.
  void veil(SceneObject& panel) {
    SceneObject& o = object("Veil", &panel);
    o.setLocalScale({12.8f, 7.2f, 1});
    add<Sprite>(o).blocksClicks = true;
  }
  /// A key pressed and let go, read in the next frame's step 2.
  void key(SDL_Keycode code) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.sym = code;
      queued.push_back(e);
    }
  }
  void pad(SDL_GameControllerButton which) {
    for (Uint32 type : {Uint32(SDL_CONTROLLERBUTTONDOWN), Uint32(SDL_CONTROLLERBUTTONUP)}) {
      SDL_Event e{};
      e.type = type;
      e.cbutton.button = Uint8(which);
      queued.push_back(e);
    }
  }
  /// Keys, one a frame; the name of what has the focus after them.
  std::string after(std::initializer_list<SDL_Keycode> keys) {
    for (SDL_Keycode k : keys) {
      key(k);
      frames(1);
    }
    Part* p = engine().uiFocus().focused().valid() ? engine().scene()->part(engine().uiFocus().focused()) : nullptr;
    return p ? p->object().name() : "none";
  }
};

TEST_F(Focus, ButtonsTakeTheFocusInReadingOrderAndOnlyWhereAClickWouldReachThem) {
  // A row of a short and a tall button (one row: their centres are close), a button below,
  // one that refuses presses, one under a later button, one in a hidden panel.
  button("TopLeft", {100, 100, 0});
  button("TopRightTall", {500, 80, 0}, nullptr, {1, 1.6f, 1});
  button("Below", {100, 300, 0});
  button("Locked", {500, 300, 0}).tryPart<UiButton>()->interactable = false;
  button("Covered", {900, 300, 0});
  button("Cover", {900, 300, 0});
  SceneObject& hidden = object("Hidden", &canvas);
  button("InHidden", {100, 500, 0}, &hidden);
  hidden.setActive(false);
  start();

  EXPECT_EQ(after({SDLK_TAB}), "TopLeft") << "the first key focuses the first button";
  EXPECT_EQ(after({SDLK_TAB}), "TopRightTall");
  EXPECT_EQ(after({SDLK_TAB}), "Below");
  EXPECT_EQ(after({SDLK_TAB}), "Cover");
  EXPECT_EQ(after({SDLK_TAB}), "TopLeft") << "Tab wraps round";
  EXPECT_TRUE(pressed.presses.empty()) << "moving presses nothing";
  EXPECT_EQ(after({SDLK_DOWN}), "Below");
  EXPECT_EQ(after({SDLK_RIGHT}), "Cover") << "past the locked one";
  EXPECT_EQ(after({SDLK_RIGHT}), "Cover") << "nothing further that way";
  after({SDLK_RETURN});
  after({SDLK_UP, SDLK_SPACE});
  EXPECT_EQ(pressed.presses, (std::vector<std::string>{"Cover", "TopRightTall"}));
}

TEST_F(Focus, TheArrowsPreferTheButtonInLineOverANearerOneAside) {
  // The garage's bottom row: BACK, RACING, PARKING and TRAILS, with the big BUY button just
  // above the middle of the row; right along the row goes along the row.
  button("Buy", {490, 560, 0}, nullptr, {1.25f, 1.312f, 1});
  for (auto [name, x] : {std::pair{"Back", 40.0f}, {"Racing", 260.0f}, {"Parking", 850.0f}, {"Trails", 1040.0f}})
    button(name, {x, 640, 0}, nullptr, {0.8f, 0.94f, 1});
  start();
  EXPECT_EQ(after({SDLK_TAB, SDLK_TAB}), "Back");
  EXPECT_EQ(after({SDLK_RIGHT}), "Racing");
  EXPECT_EQ(after({SDLK_RIGHT}), "Parking");
  EXPECT_EQ(after({SDLK_RIGHT}), "Trails");
  EXPECT_EQ(after({SDLK_LEFT, SDLK_LEFT, SDLK_UP}), "Buy");
}

TEST_F(Focus, EscapePressesAVeiledPanelsBackButtonAndWithoutOneIsTheWindows) {
  button("UnderTheVeil", {100, 100, 0});
  SceneObject& panel = object("Panel", &canvas);
  veil(panel);
  button("Choice", {500, 300, 0}, &panel);
  SceneObject& back = button("Close", {500, 400, 0}, &panel);
  start();
  EXPECT_EQ(after({SDLK_TAB}), "Choice") << "the button under the veil takes no focus";
  EXPECT_EQ(after({SDLK_TAB}), "Close");
  EXPECT_EQ(after({SDLK_TAB}), "Choice");
  after({SDLK_ESCAPE});
  EXPECT_EQ(pressed.presses, std::vector<std::string>{"Close"}) << "a button named Close is the way back";
  EXPECT_FALSE(engine().uiFocus().escapeUnanswered());

  back.setActive(false);
  pad(SDL_CONTROLLER_BUTTON_B);
  frames(1);
  EXPECT_TRUE(engine().uiFocus().escapeUnanswered()) << "no back button: the window decides";
  EXPECT_EQ(pressed.presses.size(), 1u);
  frames(1);
  EXPECT_FALSE(engine().uiFocus().escapeUnanswered()) << "one press, one frame";
}

TEST_F(Focus, WhileALevelIsDrivenTheArrowsAreTheVehiclesAndEscapeOrStartPressItsPause) {
  SceneObject& pause = button("PauseButton", {20, 14, 0});
  pause.tryPart<UiButton>()->handler = "Pause";
  pause.tryPart<UiButton>()->argText.clear();
  button("Restart", {180, 14, 0});
  SceneObject& panel = object("PausePanel", &canvas);
  veil(panel);
  SceneObject& resume = button("Resume", {500, 300, 0}, &panel);
  panel.setActive(false);
  start();

  EXPECT_EQ(after({SDLK_DOWN, SDLK_RIGHT, SDLK_SPACE}), "none");
  EXPECT_TRUE(pressed.presses.empty()) << "the arrows and Space drive";
  EXPECT_TRUE(engine().uiFocus().driving());
  after({SDLK_ESCAPE});
  pad(SDL_CONTROLLER_BUTTON_START);
  frames(1);
  EXPECT_EQ(pressed.presses, (std::vector<std::string>{"pause", "pause"}));
  // Tab still reaches the level's own buttons, and Return presses them; Space does not.
  EXPECT_EQ(after({SDLK_TAB, SDLK_TAB}), "Restart");
  EXPECT_EQ(after({SDLK_LEFT, SDLK_SPACE}), "Restart");
  after({SDLK_RETURN});
  EXPECT_EQ(pressed.presses, (std::vector<std::string>{"pause", "pause", "Restart"}));
  pressed.presses.clear();

  // The pause panel's veil hides the pause button: the menu keys work again, and Escape
  // presses Resume.
  panel.setActive(true);
  pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  frames(1);
  EXPECT_FALSE(engine().uiFocus().driving());
  EXPECT_EQ(engine().scene()->part(engine().uiFocus().focused()), resume.tryPart<UiButton>());
  pad(SDL_CONTROLLER_BUTTON_A);
  frames(1);
  after({SDLK_ESCAPE});
  EXPECT_EQ(pressed.presses, (std::vector<std::string>{"Resume", "Resume"}));
}

TEST_F(Focus, TheArrowsMoveTheFocusWhateverTheyAreBoundTo) {
  button("One", {100, 100, 0});
  button("Two", {100, 300, 0});
  start();
  KeyMap keys;
  ASSERT_TRUE(keys.bind(Action::Throttle, Key::W));
  ASSERT_TRUE(keys.bind(Action::Brake, Key::S));
  input.setKeyMap(keys);
  EXPECT_EQ(after({SDLK_DOWN, SDLK_DOWN}), "Two");
  EXPECT_EQ(after({SDLK_UP}), "One");
}

TEST_F(Focus, TheWindowsQuestionTakesEveryKeyUntilItIsAnswered) {
  button("One", {100, 100, 0});
  start();
  EXPECT_EQ(after({SDLK_TAB}), "One");
  input.setAsking(true);
  after({SDLK_DOWN, SDLK_RETURN});
  EXPECT_TRUE(pressed.presses.empty()) << "Return answered the question and pressed nothing";
  EXPECT_EQ(input.takeAnswer(), std::optional<bool>(true));
  EXPECT_EQ(input.takeAnswer(), std::nullopt);
  pad(SDL_CONTROLLER_BUTTON_B);
  frames(1);
  EXPECT_EQ(input.takeAnswer(), std::optional<bool>(false));
  EXPECT_FALSE(engine().uiFocus().escapeUnanswered()) << "the no is not another Escape";
  input.setAsking(false);
  after({SDLK_RETURN});
  EXPECT_EQ(pressed.presses, std::vector<std::string>{"One"});
}

}  // namespace
}  // namespace terminus::test
