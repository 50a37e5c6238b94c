// Replays and the window, without a window: a replay played by the window's loop under
// the player's pause, step and speed keys (fed as SDL events) still plays every recorded
// frame and ends in the recorded state; and a run recorded through the window's own loop
// keeps the focus going and coming back, and replays to the same state.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/input_bridge.h"
#include "backends/sdl/replay_loop.h"
#include "backends/sdl/window_loop.h"
#include "engine/host.h"
#include "engine/replay/recorder.h"
#include "platform/scene_script.h"

namespace terminus::test {
namespace {

using namespace terminus::replay;

/// Drives on the keys: the state a replay must reach moves with every key and frame.
struct KeyDriven : SceneScript {
  // Optional log, not owned: while it is null the script only moves its object. Game points it at
  // its own vector, so two runs can be compared frame by frame and not just by their end state.
  std::vector<std::string>* seen = nullptr;
  void onFrame() override {
    // The move is scaled by the frame's own length, so a replay that got one frame's seconds wrong
    // would end at another z. The Left step below is a whole unit per press, so a lost or doubled
    // press shows in x.
    if (input().keyHeld(Key::Up)) object().setPosition(object().localPosition() + Vec3{0, 0, float(time().deltaTime())});
    if (input().keyDown(Key::Left)) object().setPosition(object().localPosition() + Vec3{1, 0, 0});
    if (seen)
      seen->push_back(std::to_string(time().frame()) + (input().keyHeld(Key::Up) ? " up" : "") +
                      (input().keyDown(Key::Left) ? " left" : ""));
  }
};

// One complete game with the driven car. The script keeps the address of `seen`, so a Game must
// stay where it was built. Recording and replay each build their own, which gives both the same
// starting scene.
struct Game {
  std::unique_ptr<Host> host = std::make_unique<Host>();
  std::vector<std::string> seen;
  Game() {
    host->log().setQuiet(true);
    host->registry().add<KeyDriven>("ReplayKeyDriven");
    auto scene = engine().newScene("drive", 0);
    scene->add<KeyDriven>(scene->create("Car")).seen = &seen;
    engine().startScene(std::move(scene));
  }
  Engine& engine() { return host->engine(); }
  uint64_t checksum() { return dumpChecksum(engine(), host->prefs(), {}); }
};

// SDL_Event is a union, so just the field that belongs to `type` is written; filling another would
// overwrite bytes of the first. `detail` is the window event or the pad button, depending on the
// type.
void push(Uint32 type, SDL_Keycode key = 0, Uint8 detail = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_KEYDOWN || type == SDL_KEYUP) e.key.keysym.sym = key;
  if (type == SDL_WINDOWEVENT) e.window.event = detail;
  if (type == SDL_CONTROLLERBUTTONDOWN) e.cbutton.button = detail;
  SDL_PushEvent(&e);
}

// Keeps SDL's event queue up for one test. Declared first in the test, it is destroyed last, after
// the loops and bridges that read the queue. EXPECT is used because gtest's ASSERT cannot return
// from a constructor.
struct SdlEvents {
  SdlEvents() { EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  ~SdlEvents() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
};

/// 300 frames of 1/60 s with Up held for a while and Left pressed now and then.
Replay recordedRun(uint64_t& checksum) {
  Game g;
  Engine& e = g.engine();
  int frame = 0;
  // The poll runs inside e.frame() and sees the loop's counter by reference. Up is held from frame
  // 5 to 200; Left goes down at 3, 40, 77 and so on up to 299, and since its release would fall on
  // frame 300, the run ends with Left still held.
  e.setInputPoll([&](Engine&) {
    if (frame == 5) e.input().press(Key::Up);
    if (frame == 200) e.input().release(Key::Up);
    if (frame % 37 == 3) e.input().press(Key::Left);
    if (frame % 37 == 4) e.input().release(Key::Left);
  });
  // Made before the first frame, so the start it is given is the state that all 300 frames build
  // on.
  Recorder recorder(e, startOf(e, {}), [] { return StoreEntries{}; });
  for (; frame < 300; ++frame) e.frame(kFixedFrameSeconds);
  // The poll refers to locals of this function, so it is taken off the engine before they go.
  e.setInputPoll({});
  checksum = g.checksum();
  return recorder.finish(g.host->prefs());
}

TEST(SdlReplayWindow, PauseStepAndSpeedChangeOnlyWhenFramesAreShownNeverWhatTheyPlay) {
  SdlEvents events;
  uint64_t recordedChecksum = 0;
  const Replay run = recordedRun(recordedChecksum);
  ASSERT_EQ(run.finalChecksum, recordedChecksum);

  Game g;
  Player player(g.engine(), run, [] { return StoreEntries{}; });
  sdl::ReplayControls controls;
  // `now` stays at 0 throughout, so a pass seems to take no time and the loop has to sleep the
  // whole 1/60 s.
  double now = 0, slept = 0;  // the loop's clock and waits, the test's alone
  std::string shown;
  int ended = 0;
  sdl::ReplayLoop loop(g.engine(), player, run.frames.size(), controls, nullptr,
                  {.now = [&] { return now; },
                   .sleep = [&](double s) { slept += s; },
                   .present = [&](const std::string& line) { shown = line; },
                   .ended = [&] { ++ended; }},
                  {});
  struct Pass {
    std::function<void()> press;  // what the player does before the shown frame
    uint64_t frames;              // recorded frames it plays
    const char* line;             // how the line starts
    double lasts;                 // seconds the shown frame is held
  };
  // These return closures, so an event is queued when its row runs. Pushing while the table is
  // built would hand all the keys to the first pass.
  const auto key = [](SDL_Keycode k) { return [k] { push(SDL_KEYDOWN, k); }; };
  const auto pad = [](Uint8 b) { return [b] { push(SDL_CONTROLLERBUTTONDOWN, 0, b); }; };
  // The rows build on each other: pause, speed and position carry over. The frames played add up
  // to 1, 1, 1, 2, 3, 3, 7, 11, 13, 17, 19, 20, 20, 21, 21, 22, which is where the frame numbers
  // in the lines come from.
  const Pass passes[] = {
      {{}, 1, "Replay: 1x   frame 1 of 300", 1.0 / 60},
      {key(SDLK_SPACE), 0, "Replay: paused   frame 1 of 300", 1.0 / 60},
      {{}, 0, "Replay: paused", 1.0 / 60},
      {key(SDLK_RIGHT), 1, "Replay: paused   frame 2 of 300", 1.0 / 60},
      {key(SDLK_PERIOD), 1, "Replay: paused   frame 3 of 300", 1.0 / 60},
      {key(SDLK_4), 0, "Replay: paused", 1.0 / 60},  // the speed is set, still paused
      {key(SDLK_SPACE), 4, "Replay: 4x   frame 7 of 300", 1.0 / 60},
      {{}, 4, "Replay: 4x   frame 11 of 300", 1.0 / 60},
      {key(SDLK_DOWN), 2, "Replay: 2x   frame 13 of 300", 1.0 / 60},
      {key(SDLK_UP), 4, "Replay: 4x   frame 17 of 300", 1.0 / 60},
      {pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN), 2, "Replay: 2x", 1.0 / 60},
      {key(SDLK_1), 1, "Replay: 1x", 1.0 / 60},
      {pad(SDL_CONTROLLER_BUTTON_A), 0, "Replay: paused", 1.0 / 60},
      {pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 1, "Replay: paused   frame 21 of 300", 1.0 / 60},
      {[] { push(SDL_WINDOWEVENT, 0, SDL_WINDOWEVENT_FOCUS_LOST), push(SDL_KEYDOWN, SDLK_SPACE); }, 0,
       "(away: nothing is shown)", 0},  // nothing plays, the keys still steer
      {[] { push(SDL_WINDOWEVENT, 0, SDL_WINDOWEVENT_FOCUS_GAINED); }, 1, "Replay: 1x   frame 22 of 300", 1.0 / 60},
  };
  for (const Pass& p : passes) {
    SCOPED_TRACE(p.line);
    if (p.press) p.press();
    const uint64_t before = player.played();
    slept = 0;
    ASSERT_TRUE(loop.pass());
    EXPECT_EQ(player.played() - before, p.frames);
    // The row played while away has 0 here: `shown` still holds the line of an earlier pass, so
    // neither it nor the wait is compared.
    if (p.lasts > 0) {
      EXPECT_EQ(shown.rfind(p.line, 0), 0u) << shown;
      EXPECT_NEAR(slept, p.lasts, 1e-9);
    }
  }
  // At 4x the 278 frames left do not divide evenly: 69 passes reach frame 298, and the last one
  // has just two frames to play.
  push(SDL_KEYDOWN, SDLK_4);
  while (!player.done()) ASSERT_TRUE(loop.pass());
  EXPECT_EQ(ended, 1);
  ASSERT_TRUE(loop.pass()) << "the last frame stays up";
  EXPECT_EQ(shown.rfind("Replay: the end   frame 300 of 300", 0), 0u) << shown;
  EXPECT_EQ(player.played(), 300u);
  EXPECT_EQ(player.firstDifferent(), 0u) << "every per-second checksum matched";
  EXPECT_EQ(g.checksum(), run.finalChecksum) << "the recorded state, whatever the player did";
  push(SDL_KEYDOWN, SDLK_ESCAPE);
  EXPECT_FALSE(loop.pass()) << "Escape closes the replay";
}

TEST(SdlReplayWindow, ARunThatLostTheFocusKeepsItAndReplaysToTheSameState) {
  SdlEvents events;
  Game g;
  Engine& e = g.engine();
  sdl::InputBridge input{e};
  e.setInputPoll([&input](Engine&) { input.poll(); });
  Recorder recorder(e, startOf(e, {}), [] { return StoreEntries{}; });
  input.setFocusListener([&recorder](bool focused) { recorder.focusChanged(focused); });
  double now = 0;
  sdl::WindowLoop loop(e, input, nullptr, {.now = [&] { return now; }}, {.unfocusedWaitMs = 0});
  auto passes = [&](int n, double each) {
    for (int i = 0; i < n; ++i) {
      // The clock moves before the pass, so `each` is the time the loop finds gone since its last
      // look.
      now += each;
      loop.pass();
    }
  };
  push(SDL_KEYDOWN, SDLK_UP);  // held when the focus goes: let go then
  passes(70, 1.0 / 60);
  push(SDL_WINDOWEVENT, 0, SDL_WINDOWEVENT_FOCUS_LOST);
  passes(1, 1.0 / 60);
  const uint64_t lostIn = recorder.frames();
  passes(40, 0.5);  // away
  push(SDL_WINDOWEVENT, 0, SDL_WINDOWEVENT_FOCUS_GAINED);
  push(SDL_KEYDOWN, SDLK_UP);
  passes(80, 1.0 / 61);
  e.setInputPoll({});
  const std::vector<std::string> seen = g.seen;
  const Replay run = recorder.finish(g.host->prefs());
  ASSERT_EQ(run.frames.size(), 151u) << "no frame ran while away";

  using K = InputEvent::Kind;
  // `frame` counts from 1 as the recorder does, while the vector counts from 0. That is why
  // run.frames[lostIn] further down is the frame after the loss, the first one back.
  auto has = [&](uint64_t frame, K kind) {
    for (const InputEvent& ev : run.frames[frame - 1].events)
      if (ev.kind == kind) return true;
    return false;
  };
  EXPECT_TRUE(has(lostIn, K::FocusLost)) << "kept in the frame that read it";
  EXPECT_TRUE(has(lostIn, K::KeyUp)) << "with the key it let go";
  EXPECT_TRUE(has(lostIn + 1, K::FocusGained)) << "and its return in the first frame back";
  EXPECT_EQ(run.frames[lostIn].seconds, kFixedFrameSeconds) << "which is one frame long";

  // The replay is fed from the encoded and decoded run, so anything the format dropped or rounded
  // would show up in the comparisons below.
  Refusal why;
  std::string error;
  auto decoded = decode(encode(run), why, error);
  ASSERT_TRUE(decoded) << error;
  Game played;
  Player player(played.engine(), *decoded, [] { return StoreEntries{}; });
  // No bridge and no SDL events here: keys and focus changes can come just from the recording, and
  // each step asks the player for the frame's length.
  FrameLoop frames(played.engine(), {.frameSeconds = [&] { return player.nextSeconds(); }});
  while (!player.done()) frames.step();
  EXPECT_EQ(played.seen, seen);
  EXPECT_EQ(player.firstDifferent(), 0u);
  EXPECT_EQ(played.checksum(), run.finalChecksum);
}

}  // namespace
}  // namespace terminus::test
