// Sound sources, buttons, the other UI and rendering parts, and outbound links, headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/frame_loop.h"
#include "engine/desktop_opener.h"
#include "engine/link_config.h"
#include "engine/host.h"
#include "engine/sound_kit.h"
#include "platform/renderer.h"
#include "platform/road.h"
#include "platform/scene_script.h"
#include "platform/sound_source.h"
#include "platform/sprite.h"
#include "platform/text_label.h"
#include "platform/ui_button.h"

using namespace terminus;

namespace {

// At this frame length sixty frames make one second, so the counts below follow from clip lengths:
// 60 for a 1 s clip, 30 for 0.5 s.
constexpr double kFrame = kFixedFrameSeconds;

/// A Host with every kit (the sound kit advances sources) and a scene built in code.
struct PartsFixture : ::testing::Test {
  // Declared before `building`, whose initialiser already needs the engine; members are built in
  // this order and destroyed in reverse, so a scene that was not started goes before its host.
  Host host;
  std::unique_ptr<Scene> building = host.engine().newScene("parts", 0);

  PartsFixture() { host.log().setQuiet(true); }
  Engine& engine() { return host.engine(); }
  SceneObject& object(const std::string& name, SceneObject* parent = nullptr) { return building->create(name, parent); }
  template <class T>
  T& add(SceneObject& o) {
    return building->add<T>(o);
  }
  // Gives the scene to the engine and leaves `building` empty. object() and add() go through
  // `building`, so they have to be called before this; references obtained earlier go on naming
  // parts of the running scene.
  void start() { engine().startScene(std::move(building)); }
  // Runs n frames at once, without waiting for real time. What a test does between two calls
  // happens between frames, while the clock still shows the last frame run.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(kFrame);
  }
  // Searches the log from its beginning, so a line written at any earlier point of the test counts
  // as well.
  bool logged(std::string_view part) {
    for (auto& l : host.log().lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

// -- SoundSource --------------------------------------------------------------------------

struct SoundTest : PartsFixture {
  // These initialisers run in the order written, after the base fixture is built: the clips need
  // the engine, and the source needs `bus`. The clips belong to the engine's assets; the pointers
  // here only refer to them.
  SoundClip* horn = &engine().assets().addClip("Horn", 1.0);
  SoundClip* bell = &engine().assets().addClip("Bell", 0.5);
  SceneObject& bus = object("Bus");
  SoundSource& source = add<SoundSource>(bus);

  // Gives every sound test a one-second clip before the scene starts. A test that needs another
  // clip, or none, replaces it with setClip().
  SoundTest() { source.setClip(horn); }
  /// Frames until the source falls silent (at most `limit`).
  int framesUntilSilent(int limit = 1000) {
    // The source is looked at after each frame, so the result is the number of the first frame
    // that ends in silence. A source that was silent beforehand therefore gives 1, not 0, and one
    // that outlasts the limit gives -1.
    for (int n = 1; n <= limit; ++n) {
      frames(1);
      if (!source.isPlaying()) return n;
    }
    return -1;
  }
};

TEST_F(SoundTest, PlaysForTheClipLengthInUnscaledTimeWhateverTheTimeScale) {
  // At scale 0 game time stands still and at 3 it runs three times as fast, yet the count stays
  // 60, because the playing time follows unscaled time.
  for (double scale : {1.0, 0.0, 0.25, 3.0}) {
    SCOPED_TRACE(scale);
    engine().clock().setTimeScale(scale);
    // The first pass hands the scene over and empties `building`; the later passes go on in the
    // same running scene with a new time scale.
    if (building) start();
    frames(1);
    source.play();
    // A one-second clip is heard through the 60 frames after the one it started in.
    EXPECT_EQ(framesUntilSilent(), 60);
    // The queued action runs inside the next frame. That frame starts the clip without using up
    // any of it, so 60 more frames follow, just as after a play() between frames.
    engine().queueUiAction([&] { source.play(); });  // started inside a frame (step 2)
    frames(1);
    EXPECT_EQ(framesUntilSilent(), 60);
  }
}

TEST_F(SoundTest, RecordsEachPlayAndStopWithFrameAndGameTime) {
  start();
  frames(30);
  // Read before play(), because a record takes the frame and game time of the moment of the call.
  // No frame runs between these lines, so the values must match exactly.
  uint64_t frameAtPlay = engine().clock().frame();
  Nanos timeAtPlay = engine().clock().now();
  source.play();
  frames(10);
  // Leaves a Stop record under the old clip's name, ten frames after the play. The bell does not
  // start by itself; it needs the play() below.
  source.setClip(bell);  // a different clip cannot go on: the horn stops
  EXPECT_FALSE(source.isPlaying());
  source.play();
  // Five frames are about 0.08 s of the half-second bell, so it is still sounding and the first
  // stop() below really ends it.
  frames(5);
  Nanos timeAtStop = engine().clock().now();
  source.stop();
  source.stop();  // asked twice: both are recorded

  const auto& r = source.records();
  // Two plays and three stops: horn play, horn stop through setClip(), bell play, then two stops.
  // The last was asked of a silent source and is recorded all the same.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].kind, SoundRecord::Kind::Play);
  EXPECT_EQ(r[0].clip, "Horn");
  EXPECT_EQ(r[0].frame, frameAtPlay);
  EXPECT_EQ(r[0].gameTime, timeAtPlay);
  EXPECT_EQ(r[1].kind, SoundRecord::Kind::Stop);
  EXPECT_EQ(r[1].clip, "Horn");
  EXPECT_EQ(r[1].frame, frameAtPlay + 10);
  EXPECT_EQ(r[2].kind, SoundRecord::Kind::Play);
  EXPECT_EQ(r[2].clip, "Bell");
  EXPECT_EQ(r[3].kind, SoundRecord::Kind::Stop);
  EXPECT_EQ(r[3].frame, r[2].frame + 5);
  EXPECT_EQ(r[3].gameTime, timeAtStop);
  EXPECT_EQ(source.playCount(), 2u);
  EXPECT_EQ(source.stopCount(), 3u);
}

TEST_F(SoundTest, AudioPauseHoldsThePlayingTimeAndReplayRestarts) {
  start();
  source.play();
  frames(30);
  engine().audio().setPaused(true);
  // Far more than the 30 frames the horn has left. If the pause did not hold the playing time, the
  // clip would have ended in here.
  frames(500);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.playedSeconds(), 0.5, 1e-6);
  engine().audio().setPaused(false);
  // Half of the 60 frames were heard before the pause, so 30 remain.
  EXPECT_EQ(framesUntilSilent(), 30);

  source.play();
  frames(45);
  // After 45 frames only 15 are left. A play() that merely went on would fall silent after 15; the
  // 60 below shows that the time starts again from zero.
  source.play();  // from the start again: a full second more
  EXPECT_EQ(framesUntilSilent(), 60);
}

TEST_F(SoundTest, LoopedClipPlaysUntilStopped) {
  source.loop = true;
  start();
  source.play();
  // Ten seconds, ten times the length of the horn, so a clip that did not loop would long be
  // silent.
  frames(600);
  EXPECT_TRUE(source.isPlaying());
  source.stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.records().back().kind, SoundRecord::Kind::Stop);
}

TEST_F(SoundTest, PlayWithNoClipIsAContentFaultAndPlaysNothing) {
  // Takes away the clip the fixture set. The play is then queued so that it runs inside a frame;
  // it costs one fault, named with the object, and leaves no record.
  source.setClip(nullptr);
  start();
  uint64_t faults = engine().faults().count();
  engine().queueUiAction([&] { source.play(); });
  frames(1);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(source.records().empty());
  EXPECT_EQ(engine().faults().count(), faults + 1);
  EXPECT_TRUE(logged("play with no clip on 'Bus'"));
}

TEST_F(SoundTest, PlayOnWakeStartsWhenTheObjectIsFirstActiveAndOnlyThen) {
  SceneObject& door = object("Door");
  // Hidden before its source is added and still hidden at start(), so the chime has not woken when
  // the scene begins, while the bus's source has.
  door.setActive(false);
  auto& chime = add<SoundSource>(door);
  chime.setClip(bell);
  chime.playOnWake = true;
  source.playOnWake = true;
  bus.setActive(false);  // toggled while the scene is built (a prefab override): not a wake
  bus.setActive(true);
  EXPECT_TRUE(source.records().empty());
  start();
  EXPECT_TRUE(source.isPlaying());  // active at load: plays at game time 0
  ASSERT_EQ(source.records().size(), 1u);
  EXPECT_EQ(source.records().at(0).gameTime, 0);
  EXPECT_FALSE(chime.isPlaying());
  EXPECT_TRUE(chime.records().empty());

  frames(3);
  // Waking acts at once: the chime is playing before another frame runs, and its record carries
  // the frame the clock already shows.
  door.setActive(true);
  EXPECT_TRUE(chime.isPlaying());
  EXPECT_EQ(chime.records().at(0).frame, engine().clock().frame());
  door.setActive(false);
  door.setActive(true);  // shown again: woken already, stays silent
  EXPECT_FALSE(chime.isPlaying());
  EXPECT_EQ(chime.playCount(), 1u);
}

TEST_F(SoundTest, HiddenOrDisabledSourceStopsAndWillNotPlay) {
  // The source sits on a child, so hiding the parent shows that it is the state of the whole chain
  // above the source that counts, not just its own object's flag.
  SceneObject& parent = object("Depot");
  SceneObject& child = object("Shed", &parent);
  auto& inner = add<SoundSource>(child);
  inner.setClip(horn);
  start();
  struct Case {
    const char* name;
    std::function<void()> silence, restore;
  };
  Case cases[] = {
      {"object hidden", [&] { child.setActive(false); }, [&] { child.setActive(true); }},
      {"parent hidden", [&] { parent.setActive(false); }, [&] { parent.setActive(true); }},
      {"source disabled", [&] { inner.setEnabled(false); }, [&] { inner.setEnabled(true); }},
  };
  // Each case restores what it changed, since the next one needs a source that can play again.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    inner.play();
    frames(2);
    // Two frames into a one-second clip the sound is still going, so the single extra stop counted
    // below comes from the silencing and not from the clip's end.
    uint64_t stops = inner.stopCount();
    c.silence();
    EXPECT_FALSE(inner.isPlaying());
    EXPECT_EQ(inner.stopCount(), stops + 1);
    // A play on a hidden or disabled source is ignored, not kept for later: after restore() the
    // source is still silent.
    inner.play();
    EXPECT_FALSE(inner.isPlaying());
    c.restore();
    EXPECT_FALSE(inner.isPlaying());  // showing again does not resume
  }
}

// Writes each call as one line of text, so a test can compare the whole sequence at once. The
// handle is dropped, so the lines do not tell two sources apart, and start() leaves out its
// volume. Volumes are cut to whole percent: 0.5 becomes 50.
struct FakeOutput : SoundOutput {
  std::vector<std::string> calls;
  void start(Handle, const SoundClip& clip, bool loop, float) override {
    calls.push_back("start " + clip.name + (loop ? " loop" : ""));
  }
  void stop(Handle) override { calls.push_back("stop"); }
  void setVolume(Handle, float v) override { calls.push_back("level " + std::to_string(int(v * 100))); }
  void setPaused(bool p) override { calls.push_back(p ? "pause" : "resume"); }
  void setMasterVolume(float v) override { calls.push_back("volume " + std::to_string(int(v * 100))); }
};

TEST_F(SoundTest, KitMirrorsPlaysStopsAndPauseToTheOutput) {
  FakeOutput out;
  // The output hears nothing until frames run. On the first one it is told the master volume and
  // the pause state, then the play, which is why "volume 100" and "resume" lead the expected list.
  host.kit<SoundKit>()->setOutput(&out);
  start();
  source.play();
  frames(1);
  source.play();  // a restart is a new start
  frames(1);
  engine().audio().setPaused(true);
  frames(1);
  engine().audio().setPaused(false);
  // The restarted horn has at most 60 frames to go, so 70 let it run out. The kit passes this end
  // on as "stop", the same call as for a source that is silenced.
  frames(70);  // the clip runs out
  source.loop = true;
  source.play();
  frames(1);
  // A looped clip has no end of its own, so the last "stop" can only come from the shutdown.
  engine().shutdown();  // the scene ends: what sounds is silenced
  // The output is a local of this test, while the host belongs to the fixture and outlives it.
  // Without this line the kit would keep a pointer to a destroyed object.
  host.kit<SoundKit>()->setOutput(nullptr);
  EXPECT_EQ(out.calls, (std::vector<std::string>{"volume 100", "resume", "start Horn", "start Horn", "pause",
                                                 "resume", "stop", "start Horn loop", "stop"}));
}

TEST_F(SoundTest, ThePlayersVolumesScaleTheScriptsMasterAndEachClipByItsChannel) {
  // Music is the manifest's mark on a clip; everything else plays at the effects volume.
  SoundClip& song = engine().assets().addClip("Song", 30.0);
  // The mark on the clip chooses the channel, not the source that plays it: the song follows the
  // music volume, the unmarked horn the effects volume.
  song.music = true;
  SceneObject& radio = object("Radio");
  SoundSource& music = add<SoundSource>(radio);
  music.setClip(&song);
  music.volume = 0.5f;
  // Keeps the exact start volume, which the base class does not write down, and still calls the
  // base so that `calls` stays complete.
  struct Heard : FakeOutput {
    std::vector<float> levels;
    void start(Handle h, const SoundClip& clip, bool loop, float v) override {
      FakeOutput::start(h, clip, loop, v);
      levels.push_back(v);
    }
  } out;
  SoundKit& kit = *host.kit<SoundKit>();
  kit.setOutput(&out);
  kit.setPlayerVolumes({.master = 0.5f, .music = 0.4f, .effects = 0.8f});
  start();
  source.play();
  music.play();
  frames(1);
  // A start level is the source's own volume times its channel: 1 x 0.8 for the horn and 0.5 x 0.4
  // for the song. The master is not part of it; it reaches the output separately, as the next
  // check shows.
  EXPECT_EQ(out.levels, (std::vector<float>{0.8f, 0.5f * 0.4f})) << "horn: effects; song: its own half of music";
  EXPECT_EQ(out.calls.front(), "volume 50") << "the scripts' 1 times the player's 0.5";
  // The script's master multiplies the player's, so 0 x 0.5 mutes the game without touching the
  // player's setting.
  engine().audio().setMasterVolume(0);  // a script mutes the game
  frames(1);
  EXPECT_EQ(out.calls.back(), "volume 0");

  out.calls.clear();
  // Only the music volume differs from before. The song goes to 0.5 x 1.0, hence "level 50"; the
  // horn is still sounding, but its level has not changed, and neither has the master, so no other
  // call is made.
  kit.setPlayerVolumes({.master = 0.5f, .music = 1.0f, .effects = 0.8f});
  frames(1);
  EXPECT_EQ(out.calls, std::vector<std::string>{"level 50"}) << "only the playing song changes, at once";

  // The window's hold pauses the output and leaves the scripts' own pause alone.
  out.calls.clear();
  // The output is paused by the hold or by the scripts' pause. Here the scripts have not paused,
  // so letting go of the hold is enough for "resume".
  kit.setHeld(true);
  frames(1);
  EXPECT_EQ(out.calls, std::vector<std::string>{"pause"});
  EXPECT_FALSE(engine().audio().paused());
  kit.setHeld(false);
  frames(1);
  EXPECT_EQ(out.calls.back(), "resume");
  engine().shutdown();
  kit.setOutput(nullptr);
}

TEST_F(SoundTest, ACaptionedClipIsCaptionedWhileItPlaysAndAtLeastTwoAndAHalfSeconds) {
  // The horn (1 s) is shown 2.5 s, the long call its own 4 s; a newer captioned play takes
  // over; an uncaptioned one leaves the caption be; the audio pause holds it.
  horn->caption = "Hurry: 10 seconds left";
  SoundClip& call = engine().assets().addClip("Call", 4.0);
  call.caption = "Next stop: Harbour Street";
  SceneObject& speaker = object("Speaker");
  SoundSource& announcer = add<SoundSource>(speaker);
  announcer.setClip(&call);
  const SoundKit& kit = *host.kit<SoundKit>();
  start();
  EXPECT_EQ(kit.caption(), "");
  source.play();
  frames(1);
  EXPECT_EQ(kit.caption(), "Hurry: 10 seconds left");
  // With the frame above this makes 149 of the 150 frames in 2.5 s; the two after it make 151. The
  // checks thus stand on either side of the limit and not on it. The horn itself fell silent after
  // one second.
  frames(148);  // 2.48 s after the frame it started in
  EXPECT_EQ(kit.caption(), "Hurry: 10 seconds left");
  frames(2);
  EXPECT_EQ(kit.caption(), "");

  announcer.play();
  frames(1);
  EXPECT_EQ(kit.caption(), "Next stop: Harbour Street");
  // The horn ended long ago, so changing the clip interrupts nothing. The bell then plays to its
  // end within the 60 frames, and neither its start nor its end clears the announcement.
  source.setClip(bell);  // no caption: the announcement's stays
  source.play();
  frames(60);
  EXPECT_EQ(kit.caption(), "Next stop: Harbour Street");
  engine().audio().setPaused(true);
  frames(600);
  EXPECT_EQ(kit.caption(), "Next stop: Harbour Street") << "held by the pause";
  engine().audio().setPaused(false);
  // Frames heard so far are 1 + 60 + 178 = 239 of the call's 240; the 600 paused ones do not
  // count. Three more pass the end and the caption goes.
  frames(178);  // 3.98 s of the call heard
  EXPECT_EQ(kit.caption(), "Next stop: Harbour Street");
  frames(3);
  EXPECT_EQ(kit.caption(), "");
  engine().shutdown();
}

// -- UiButton -----------------------------------------------------------------------------

struct Menu : SceneScript {
  // Each handler adds its name and argument here, so one comparison shows which handler ran, how
  // often and with what value.
  std::vector<std::string> calls;
  void Go() { calls.push_back("Go"); }
  // Bindings find a handler by the string given at registration, so "LevelSelction" has to be
  // spelled the same there, in the cases and in the expected errors.
  void LevelSelction(int n) { calls.push_back("LevelSelction(" + std::to_string(n) + ")"); }
  void OpenURL(std::string url) { calls.push_back("OpenURL(" + url + ")"); }
};
// Has no handlers. It stands before the Menu on the panel, so a lookup has to pass over it, and
// the message for an unknown handler lists it too.
struct Decoy : SceneScript {};

struct ButtonTest : PartsFixture {
  // Kinds are looked up when a part is added, so they are registered before the parts below.
  bool registered = [this] {
    // Done in a member initialiser because those run in declaration order. The body of a
    // constructor would come too late, after the parts below had been added. The flag itself
    // carries no information.
    host.registry()
        .add<Menu>("Menu")
        .handler("Go", &Menu::Go)
        .handler("LevelSelction", &Menu::LevelSelction)
        .handler("OpenURL", &Menu::OpenURL);
    host.registry().add<Decoy>("Decoy");
    return true;
  }();
  // Canvas, Panel and Play form the path 'Canvas/Panel/Play' that the messages quote; renaming one
  // of them changes the expected texts.
  SceneObject& canvas = object("Canvas");
  SceneObject& panel = object("Panel", &canvas);
  Decoy& decoy = add<Decoy>(panel);
  Menu& menu = add<Menu>(panel);
  SceneObject& buttonObject = object("Play", &panel);
  UiButton& button = add<UiButton>(buttonObject);

  // Sets all four binding fields on each call, so no argument is left over from an earlier case.
  // The target is the panel every time; a test that wants none clears it afterwards.
  void bind(std::string handler, int argInt = 0, std::string argText = {}) {
    button.target = &panel;
    button.handler = std::move(handler);
    button.argInt = argInt;
    button.argText = std::move(argText);
  }
  // Runs the check registered for the kind on the button as it stands now; an empty result means
  // the binding is in order. It needs no started scene.
  std::optional<std::string> checked() { return host.registry().find("UiButton")->validate(button); }
};

TEST_F(ButtonTest, PressCallsTheBoundHandlerWithItsArgument) {
  start();
  struct Case {
    const char* handler;
    int argInt;
    const char* argText;
    const char* call;
  };
  Case cases[] = {
      {"Go", 0, "", "Go"},
      {"LevelSelction", 7, "", "LevelSelction(7)"},
      {"OpenURL", 0, "https://example.com/x?y=1", "OpenURL(https://example.com/x?y=1)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.handler);
    // The scene is already running here: press() goes by the fields as they are at that moment, so
    // a binding can be changed between presses.
    bind(c.handler, c.argInt, c.argText);
    EXPECT_EQ(checked(), std::nullopt);
    menu.calls.clear();
    EXPECT_EQ(button.press(), std::nullopt);
    EXPECT_EQ(menu.calls, std::vector<std::string>{c.call});
  }
}

TEST_F(ButtonTest, TheFirstScriptWithTheHandlerIsCalled) {
  // Added after the fixture's Menu on the same object. The search follows the order in which the
  // scripts were added and stops at the first match, so this one hears nothing.
  Menu& second = add<Menu>(panel);
  bind("Go");
  start();
  EXPECT_EQ(button.press(), std::nullopt);
  EXPECT_EQ(menu.calls.size(), 1u);
  EXPECT_TRUE(second.calls.empty());
}

TEST_F(ButtonTest, PressIsRefusedWithTheReasonAndCallsNothing) {
  bind("Go");
  start();
  struct Case {
    std::function<void()> spoil, restore;
    const char* reason;
  };
  // Each case spoils exactly one condition and undoes it, so the reason given belongs to that
  // condition alone. A hidden ancestor reads the same as a hidden button.
  Case cases[] = {
      {[&] { button.interactable = false; }, [&] { button.interactable = true; }, "button 'Canvas/Panel/Play' is not interactable"},
      {[&] { buttonObject.setActive(false); }, [&] { buttonObject.setActive(true); }, "button 'Canvas/Panel/Play' is hidden"},
      {[&] { canvas.setActive(false); }, [&] { canvas.setActive(true); }, "button 'Canvas/Panel/Play' is hidden"},
      {[&] { button.setEnabled(false); }, [&] { button.setEnabled(true); }, "button 'Canvas/Panel/Play' is disabled"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.reason);
    c.spoil();
    EXPECT_EQ(button.press(), std::optional<std::string>(c.reason));
    c.restore();
  }
  EXPECT_TRUE(menu.calls.empty());
  EXPECT_EQ(button.press(), std::nullopt);  // restored, it works
}

TEST_F(ButtonTest, BindingErrorsSayWhatIsWrong) {
  struct Case {
    bool target;
    const char* handler;
    int argInt;
    const char* argText;
    const char* error;  // null: the binding is fine
  };
  // An argInt of 0 and an empty argText count as passing nothing: 'Go' with 0 is fine, 'Go' with 3
  // is not. It follows that a binding cannot be told apart from one that passes a 0 on purpose.
  Case cases[] = {
      {false, "", 0, "", nullptr},  // a button bound to nothing does nothing
      {true, "Go", 0, "", nullptr},
      {true, "Nope", 0, "", "no script on 'Canvas/Panel' has a handler 'Nope' (scripts there: Decoy, Menu)"},
      {false, "Go", 0, "", "handler 'Go' has no target object"},
      {true, "", 0, "", "the target 'Canvas/Panel' is bound with no handler name"},
      {true, "Go", 3, "", "handler 'Go' takes no argument, but the binding passes an integer"},
      {true, "LevelSelction", 0, "two", "handler 'LevelSelction' takes an integer, but the binding passes text"},
      {true, "OpenURL", 4, "", "handler 'OpenURL' takes text, but the binding passes an integer"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.handler);
    bind(c.handler, c.argInt, c.argText);
    // bind() has just set the target, so a case without one has to take it away again before the
    // check.
    if (!c.target) button.target = nullptr;
    auto error = checked();
    if (c.error) EXPECT_EQ(error, std::optional<std::string>(c.error));
    else EXPECT_EQ(error, std::nullopt);
  }
}

TEST_F(ButtonTest, PressOnAnUnknownHandlerIsRefusedAndReportedOnce) {
  bind("Nope");
  start();
  uint64_t faults = engine().faults().count();
  // Both presses run in the same frame and both are refused, but the fault count rises by one: the
  // same broken binding is not reported a second time.
  for (int i = 0; i < 2; ++i) engine().queueUiAction([&] { EXPECT_NE(button.press(), std::nullopt); });
  frames(1);
  EXPECT_EQ(engine().faults().count(), faults + 1);
  EXPECT_TRUE(logged("button 'Canvas/Panel/Play': no script on 'Canvas/Panel' has a handler 'Nope'"));
}

// -- registration -------------------------------------------------------------------------

using PlatformPartsTest = PartsFixture;

TEST_F(PlatformPartsTest, EveryPlatformPartIsRegisteredWithItsFields) {
  struct Case {
    const char* kind;
    std::vector<std::pair<const char*, FieldKind>> fields;
  };
  // The table has to hold the complete field list of each kind, because the sizes are compared
  // too. A field added to a part makes this test fail until it is listed here.
  Case cases[] = {
      {"SoundSource", {{"clip", FieldKind::Asset}, {"loop", FieldKind::Bool}, {"volume", FieldKind::Float},
                       {"playOnWake", FieldKind::Bool}}},
      {"TextLabel", {{"text", FieldKind::Text}, {"fontSize", FieldKind::Float}, {"color", FieldKind::Vec3},
                     {"alpha", FieldKind::Float}}},
      {"UiButton", {{"interactable", FieldKind::Bool}, {"target", FieldKind::Object}, {"handler", FieldKind::Text},
                    {"argInt", FieldKind::Int}, {"argText", FieldKind::Text}}},
      {"Sprite", {{"visible", FieldKind::Bool}, {"image", FieldKind::Text}, {"color", FieldKind::Vec3},
                  {"alpha", FieldKind::Float}, {"blocksClicks", FieldKind::Bool}, {"world", FieldKind::Bool},
                  {"width", FieldKind::Float},
                  {"height", FieldKind::Float}, {"billboard", FieldKind::Bool}}},
      {"Renderer", {{"shape", FieldKind::Choice}, {"size", FieldKind::Vec3}, {"material", FieldKind::Asset},
                    {"color", FieldKind::Vec3}, {"glow", FieldKind::Bool}}},
      {"Road", {{"path", FieldKind::PartRef}, {"points", FieldKind::Array}, {"closed", FieldKind::Bool},
                {"width", FieldKind::Float}, {"material", FieldKind::Asset}, {"color", FieldKind::Vec3},
                {"kerbWidth", FieldKind::Float}, {"kerbColor", FieldKind::Vec3}, {"centreLine", FieldKind::Bool},
                {"lineColor", FieldKind::Vec3}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const KindInfo* k = host.registry().find(c.kind);
    // Fatal, unlike the checks around it, because the following lines use the pointer.
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->fields.size(), c.fields.size());
    for (auto& [name, kind] : c.fields) {
      const FieldInfo* f = k->field(name);
      ASSERT_NE(f, nullptr) << name;
      EXPECT_EQ(f->type.kind, kind) << name;
    }
  }
  // A clip written through the field is the clip play() uses.
  auto& o = object("Radio");
  auto& s = add<SoundSource>(o);
  // address() yields an untyped pointer into the part itself. The cast has to name the field's
  // exact type; the compiler cannot check it.
  auto* clipField = host.registry().find("SoundSource")->field("clip");
  *static_cast<AssetRef<SoundClip>*>(clipField->address(s)) = &engine().assets().addClip("News", 2.0);
  start();
  s.play();
  EXPECT_EQ(s.records().at(0).clip, "News");
}

TEST_F(PlatformPartsTest, ValidationRejectsValuesThePartsCannotUse) {
  auto& o = object("Thing");
  auto& r = add<Renderer>(o);
  auto& label = add<TextLabel>(o);
  auto& sprite = add<Sprite>(o);
  auto& sound = add<SoundSource>(o);
  auto& road = add<Road>(o);
  // A road needs a path or at least two points, so it gets two here to be valid until its own
  // cases spoil it.
  road.points = {{0, 0, 0}, {0, 0, 10}};
  auto check = [&](const char* kind, const Part& p) { return host.registry().find(kind)->validate(p); };
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* kind;
    const Part* part;
    const char* error;  // null: fine
  };
  // The cases share these parts and run in order, and nothing is reset between them. What one
  // spoils stays so until a later case sets it right, so moving or removing a case can change what
  // another one finds.
  Case cases[] = {
      {"defaults", [] {}, "Renderer", &r, nullptr},
      {"plane ignores y", [&] {
         r.shape = Shape::Plane;
         r.size = {4, 0, 4};
       }, "Renderer", &r, nullptr},
      {"a sphere reads only its diameter", [&] {
         r.shape = Shape::Sphere;
         r.size = {2, 0, 0};
       }, "Renderer", &r, nullptr},
      {"a capsule needs a height", [&] {
         r.shape = Shape::Capsule;
         r.size = {1, 0, 1};
       }, "Renderer", &r, "size: expected above 0 every size that a capsule uses"},
      {"a flat wedge", [&] {
         r.shape = Shape::Wedge;
         r.size = {1, 1, 0};
       }, "Renderer", &r, "size: expected above 0 every size that a wedge uses"},
      {"tint", [&] {
         // Gives the shape and size good values again after the wedge, so that the colour is the
         // one thing wrong.
         r.shape = Shape::Box;
         r.size = {1, 1, 1};
         r.color = {0.5f, -0.1f, 1};
       }, "Renderer", &r, "color: expected red, green and blue from 0 to 1"},
      {"flat box", [&] {
         // The bad colour of the case before is still set, and yet the size is named: of two
         // faults, the size is reported first.
         r.shape = Shape::Box;
         r.size = {1, 0, 1};
       }, "Renderer", &r,
       "size: expected above 0 every size that a box uses"},
      {"label size", [&] { label.fontSize = 0; }, "TextLabel", &label, "fontSize: expected a size above 0"},
      {"sprite colour", [&] { sprite.color = {1.5f, 0, 0}; }, "Sprite", &sprite,
       "color: expected red, green and blue from 0 to 1"},
      {"world sprite size", [&] {
         // Puts the colour right again, so that the height is the value reported.
         sprite.color = {1, 1, 1};
         sprite.height = 0;
       }, "Sprite", &sprite, "height: expected metres above 0"},
      {"volume", [&] { sound.volume = 2; }, "SoundSource", &sound, "volume: expected a number from 0 to 1, got 2"},
      {"a road of two points", [] {}, "Road", &road, nullptr},
      {"a road of one point and no path", [&] { road.points = {{0, 0, 0}}; }, "Road", &road,
       "points: expected a path or at least two points"},
      {"a road without width", [&] {
         // Brings back the second point that the case before took away; otherwise the missing
         // points would also be wrong here.
         road.points = {{0, 0, 0}, {0, 0, 10}};
         road.width = 0;
       }, "Road", &road, "width: expected metres above 0"},
      {"a road's kerb colour", [&] {
         road.width = 7;
         road.kerbColor = {2, 0, 0};
       }, "Road", &road, "kerbColor: expected red, green and blue from 0 to 1"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    auto error = check(c.kind, *c.part);
    if (c.error) EXPECT_EQ(error, std::optional<std::string>(c.error));
    else EXPECT_EQ(error, std::nullopt);
  }
}

// -- links ----------------------------------------------------------------------------------

TEST_F(PlatformPartsTest, LinksOpenOnlyWebAndMarketLinks) {
  struct Case {
    const char* url;
    bool opens;
  };
  Case cases[] = {
      {"http://example.com", true},
      {"https://example.com/page?id=1&x=;$(y)", true},
      {"market://details?id=com.example.bus", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"http://x\n", false},
      {"https://x\rhttp://y", false},
      {"https://", false},
      {"", false},
      {"intent://x", false},
  };
  Links& links = engine().links();
  for (auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Counted for each case because the list grows over the whole test: an accepted link adds one
    // entry, a refused one leaves the list as it was.
    size_t before = links.opened().size();
    EXPECT_EQ(links.open(c.url), c.opens);
    EXPECT_EQ(links.opened().size(), before + (c.opens ? 1 : 0));
  }
  EXPECT_TRUE(logged("refused to open 'javascript:alert(1)'"));
}

/// A folder of its own for opener programs and what they write; removed afterwards.
struct OpenerTest : ::testing::Test {
  // The process id and the test name keep runs that happen at the same time out of each other's
  // folders. The name can be read here because the fixture is built while its test is running.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("terminus-opener-" + std::to_string(getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Logger log;

  OpenerTest() {
    std::filesystem::create_directories(dir);
    log.setQuiet(true);
  }
  ~OpenerTest() override { std::filesystem::remove_all(dir); }

  /// An opener program that writes its argument count and arguments, one a line, to
  /// `<program>.args`, then exits with `status`.
  std::string program(const std::string& name, int status = 0) {
    auto path = dir / name;
    // Quoting "$@" keeps every argument whole, and printf '%s' prints it without interpreting it.
    // The result is written under a temporary name and then renamed, so `.args` appears only when
    // it is complete.
    std::ofstream(path) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.args.tmp\"\n"
                           "mv \"$0.args.tmp\" \"$0.args\"\nexit "
                        << status << "\n";
    // Without the execute permission the program could not be started.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
  }
  std::vector<std::string> argsOf(const std::string& prog) {
    // The first line read is the argument count, the rest are the arguments. If the program has
    // not written its file, the result is empty and the comparison fails.
    std::ifstream in(prog + ".args");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  /// Collect every opener, as the windowed loop does once a frame, however long they take;
  /// the limit only ends a test whose opener hung.
  void reapAll(DesktopOpener& o) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (o.running() > 0 && std::chrono::steady_clock::now() < deadline) {
      o.reap();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // gtest allows ASSERT_ only in functions that return void, so this helper returns nothing.
    ASSERT_EQ(o.running(), 0u);
  }
  bool logged(std::string_view part) const {
    for (auto& l : log.lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(OpenerTest, TheLinkArrivesVerbatimAsOneArgumentAndNoShellRunsIt) {
  std::string prog = program("opener");
  std::string marker = (dir / "pwned").string();
  // Full of what a shell would act on: a space, a semicolon, $( ), backticks, quotes, a pipe and a
  // redirection. Were a shell to read the link, one of them could create the marker file, so the
  // file's absence is checked as well as the text that arrived.
  std::string url = "https://example.com/a b;touch " + marker + "&x=$(touch " + marker + ")`touch " + marker +
                    "`'\"|>" + marker;
  DesktopOpener opener(log, {prog, {}});
  Links links;
  // From here on an accepted links.open() also hands the link to the opener, so this test covers
  // the way through both.
  opener.attach(links);
  EXPECT_TRUE(links.open(url));
  reapAll(opener);
  EXPECT_EQ(argsOf(prog), (std::vector<std::string>{"1", url}));
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(logged("WARNING"));
}

TEST_F(OpenerTest, MarketLinksOpenAsTheirConfiguredPage) {
  std::string prog = program("opener");
  // The second option maps a market link to the web page opened in its place. The program is given
  // the page and does not see the market link.
  DesktopOpener opener(log, {prog, {{"market://details?id=com.example.bus", "https://example.com/bus"}}});
  EXPECT_TRUE(opener.open("market://details?id=com.example.bus"));
  reapAll(opener);
  EXPECT_EQ(argsOf(prog), (std::vector<std::string>{"1", "https://example.com/bus"}));
}

TEST_F(OpenerTest, DesktopFormRefusesWhatMustNotReachTheProgram) {
  // No program named "opener" is meant to run: desktopForm() only works out the text, and open()
  // is called just for the refused cases. The second page is a file: link, to show that the
  // configured page is checked like the link itself.
  DesktopOpener opener(log, {"opener", {{"market://details?id=a", "https://example.com/a"},
                                        {"market://details?id=bad", "file:///etc/passwd"}}});
  struct Case {
    const char* url;
    const char* form;  // null: refused
  };
  Case cases[] = {
      {"https://example.com/x", "https://example.com/x"},
      {"http://example.com", "http://example.com"},
      {"market://details?id=a", "https://example.com/a"},
      {"market://details?id=unknown", nullptr},
      {"market://details?id=bad", nullptr},
      {"javascript:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"http://x\n", nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.url);
    std::string why;
    auto form = opener.desktopForm(c.url, why);
    if (c.form) EXPECT_EQ(form, std::optional<std::string>(c.form));
    else EXPECT_FALSE(form) << *form;
    if (!c.form) {
      EXPECT_FALSE(why.empty());
      EXPECT_FALSE(opener.open(c.url));  // refused before any program starts
    }
  }
  EXPECT_EQ(opener.running(), 0u);
  EXPECT_TRUE(logged("refused to open 'market://details?id=unknown': no desktop page is configured"));
}

TEST_F(OpenerTest, ALinkThatDoesNotOpenIsLoggedOnceAndReportedOnceForTheNotice) {
  // `failed` is the window's notice ("Could not open the link"): once per link that did not
  // open, however it failed, and never for one that did.
  std::vector<std::string> failed;
  // Each opener reports into the same `failed` list, which is captured by reference and declared
  // before them so that it outlives them.
  auto options = [&](std::string program, MarketPages pages = {}) {
    DesktopOpener::Options o{std::move(program), std::move(pages)};
    o.failed = [&](const std::string& url) { failed.push_back(url); };
    return o;
  };
  auto count = [&](std::string_view part) {
    return std::count_if(log.lines().begin(), log.lines().end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  DesktopOpener missing(log, options((dir / "no-such-opener").string()));
  Links links;
  // Sends the refusals of Links to the same log as the opener's own lines. If both wrote about the
  // same link, the counts of 1 below would become 2.
  links.setRefusalLog([&](std::string_view line) { log.warning("LINKS", std::string(line)); });
  missing.attach(links);
  // True although the program does not exist: the answer says that the link was accepted. The
  // failed start shows in the log and in `failed`.
  EXPECT_TRUE(links.open("https://example.com"));
  EXPECT_EQ(count("https://example.com'"), 1);
  EXPECT_EQ(count("could not start"), 1);
  EXPECT_EQ(missing.running(), 0u);

  DesktopOpener failing(log, options(program("failing", 3)));
  EXPECT_TRUE(failing.open("https://example.com/f"));
  // The exit status is known only once the opener has been collected, so the log line can be
  // checked only after this.
  reapAll(failing);
  EXPECT_EQ(count("the opener exited with status 3 for 'https://example.com/f'"), 1);

  DesktopOpener refusing(log, options(program("opener")));
  // Refused before a program starts, and still reported to `failed`, because nothing opened for
  // the user. The link after it opens and must not appear there.
  EXPECT_FALSE(refusing.open("market://details?id=unknown"));
  EXPECT_TRUE(refusing.open("https://example.com/fine"));
  reapAll(refusing);
  EXPECT_EQ(failed, (std::vector<std::string>{"https://example.com", "https://example.com/f",
                                              "market://details?id=unknown"}));
}

TEST_F(OpenerTest, TheLinksFileIsCheckedEntryByEntry) {
  auto write = [&](const std::string& text) {
    auto path = dir / "links.json";
    // The same file is overwritten each time, and closed at the end of this statement, so the
    // loader reads the complete text.
    std::ofstream(path) << text;
    return path;
  };
  std::string error;
  auto good = loadLinkConfig(write(R"({"links": {"thisGame": "market://details?id=a", "developer": "https://example.com/d"},
                                       "marketPages": {"market://details?id=a": "https://example.com/a"}})"),
                             error);
  ASSERT_TRUE(good) << error;
  EXPECT_EQ(good->roles.at("thisGame"), "market://details?id=a");
  EXPECT_EQ(good->roles.size(), 2u);
  EXPECT_EQ(good->marketPages.at("market://details?id=a"), "https://example.com/a");

  struct Case {
    const char* text;
    const char* error;  // after the file name
  };
  Case cases[] = {
      {"{", ": \"\": not valid JSON: line 1, column 2"},
      {"[]", ": \"\": expected an object with \"links\" and \"marketPages\""},
      {R"({"links": {}, "pages": {}})", ": /pages: expected \"links\" or \"marketPages\""},
      {R"({"links": {"a": "https://x", "a": "https://y"}})", ": /links: the key \"a\" appears twice"},
      {R"({"links": {"thisGame": "file:///etc/passwd"}})", ": /links/thisGame: expected an http://, https:// or market:// link"},
      {R"({"marketPages": {"https://x/y": "https://example.com"}})",
       ": /marketPages/https:~1~1x~1y: expected a market:// link as the key"},
      {R"({"marketPages": {"market://a": "javascript:1"}})",
       ": /marketPages/market:~1~1a: expected an http:// or https:// page as the value"},
      {R"({"marketPages": {"market://a": 5}})", ": /marketPages/market:~1~1a: expected a link, got 5"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto path = write(c.text);
    EXPECT_FALSE(loadLinkConfig(path, error));
    // Compares only as much of the error as the case gives, so more text may follow, for example
    // details from the parser.
    EXPECT_EQ(error.substr(0, path.string().size() + std::string(c.error).size()), path.string() + c.error);
  }
  EXPECT_FALSE(DesktopOpener::loadMarketPages(dir / "absent.json", error));
  EXPECT_EQ(error, (dir / "absent.json").string() + ": \"\": does not exist");
}

TEST_F(OpenerTest, ARoleOpensItsConfiguredLinkAndAnUnknownOneIsAContentFaultThatOpensNothing) {
  // configureLinks() takes the content folder and looks for config/links.json inside it, so the
  // test builds that layout.
  std::filesystem::create_directories(dir / "config");
  std::ofstream(dir / "config" / "links.json") << R"({"links": {"thisGame": "https://example.com/game"}})";
  Links links;
  configureLinks(links, dir, log);
  EXPECT_TRUE(links.openRole("thisGame"));
  EXPECT_FALSE(links.openRole("jeepRate"));
  // One entry for two calls: the unknown role returned false and left no trace in the list.
  EXPECT_EQ(links.opened(), std::vector<std::string>{"https://example.com/game"});

  // Without a file nothing opens, and the reason is logged once.
  Links none;
  configureLinks(none, dir / "elsewhere", log);
  EXPECT_FALSE(none.openRole("thisGame"));
  EXPECT_TRUE(logged("config/links.json does not exist in the content folder"));
}

}  // namespace
