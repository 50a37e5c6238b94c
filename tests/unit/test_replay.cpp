// Recorded replays: the file format (what it keeps, what it refuses), the frame loop's
// whole-tick frame times, and record-then-replay of real levels driven by keys through the
// terminus executable, which must end in the state the recording ended in.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>

#include "engine/frame_loop.h"
#include "engine/replay/recorder.h"
#include "engine/replay/replay_file.h"
#include "engine/replay/run_keeper.h"
#include "engine/memory_prefs_store.h"
#include "engine_test_support.h"
#include "platform/scene_script.h"
#include "run_terminus.h"
#include "temp_folder.h"

using namespace terminus;
using namespace terminus::replay;
using namespace terminus::test;

namespace {

// Builds the one replay the format tests share, with a value in every part the format has to
// carry: text that is not plain ASCII, a negative saved number, shared values of four types, and
// several kinds of event. It holds 300 fixed frames plus 6 window frames, 306 in all.
Replay sample() {
  Replay r;
  r.start = {.contentHash = 0x1234abcd5678ef00ull,
             .program = "0.1.0",
             .flow = "jeep",
             .sceneIndex = 3,
             .sceneFile = "",
             .store = {{"Level_2", 1}, {"coins", -40}},
             .shared = {{"LevelSelection.levelnumber", int32_t(2)}, {"Timer.stop", false}, {"x", 0.25}, {"s", std::string("é")}},
             .timeScale = 1};
  using K = InputEvent::Kind;
  // The idle frames come first so that the events below can be placed by index. Events stand in
  // frames 10, 11, 250 and 251, which leaves long idle stretches between them and after them for
  // the encoder to shorten.
  for (int i = 0; i < 300; ++i) r.frames.push_back({.seconds = kFixedFrameSeconds, .events = {}});
  r.frames[10].events = {{.kind = K::KeyDown, .key = int(Key::Up)}, {.kind = K::KeyHeld, .key = int(Key::Left)}};
  r.frames[11].events = {{.kind = K::Button, .button = Handle{7, 3}}, {.kind = K::FocusLost}};
  r.frames[250].events = {{.kind = K::KeyUp, .key = int(Key::Up)}, {.kind = K::FocusGained}};
  r.frames[251].events = {{.kind = K::Load, .key = 0, .loadKind = uint8_t(LoadRequest::Kind::Flow), .loadName = "title"}};
  // Window frames: whole ticks that step a little, a jump, and one that is no tick at all.
  for (double s : {0.0167, 0.0166, 0.0168, 0.0168, 0.05, 0.0123456789}) r.frames.push_back({.seconds = s, .events = {}});
  // Five checksums suit 306 frames at one per 60 frames: they would fall after frames 60, 120,
  // 180, 240 and 300.
  r.checksums = {1, 2, 3, 4, 5};
  r.finalChecksum = 0xfeedfacecafebeefull;
  r.faultFrame = 42;
  return r;
}

// Encodes afresh at each call. The tests below compare the result of one call with bytes written
// from another, so encoding equal replays has to give equal bytes.
std::string encodedSample() { return encode(sample()); }

}  // namespace

TEST(ReplayFormat, KeepsEverythingItWasGivenAndStaysSmall) {
  const std::string bytes = encodedSample();
  Refusal why;
  std::string error;
  auto back = decode(bytes, why, error);
  ASSERT_TRUE(back) << error;
  // Compares whole replays, frame times included, so even 0.0123456789, which is no whole tick,
  // must come back as the same double and not as a rounded one.
  EXPECT_EQ(*back, sample());
  // An idle fixed-clock frame costs nothing of its own: 300 frames with three of events
  // and six window frames fit in a couple of hundred bytes.
  EXPECT_LT(bytes.size(), 260u);
}

// Each case damages the same good bytes in one way and names the refusal it must get. The kind
// matters as well as the failure, because a file of another version and a damaged file are
// reported differently.
TEST(ReplayFormat, RefusesWhatIsNotAWholeReplayOfThisVersion) {
  const std::string good = encodedSample();
  struct Case {
    const char* what;
    std::string bytes;
    Refusal refusal;
  };
  std::string flipped = good;
  // Changes one bit in the middle and keeps the length, so a check of sizes alone would let this
  // one through.
  flipped[good.size() / 2] ^= 0x10;
  std::string otherVersion = good;
  // Byte 8 is where the format version starts. The rest of the file is left as it was and no
  // longer agrees with this byte, yet the case expects OtherVersion: the version has to be judged
  // before the check for damage.
  otherVersion[8] = char(kFormatVersion + 1);
  const Case cases[] = {
      {"empty", "", Refusal::NotAReplay},
      {"a scene file", "{\"objects\": []}", Refusal::NotAReplay},
      {"another version", otherVersion, Refusal::OtherVersion},
      {"cut after the header", good.substr(0, 40), Refusal::Damaged},
      {"cut by one byte", good.substr(0, good.size() - 1), Refusal::Damaged},
      {"a byte altered", flipped, Refusal::Damaged},
      {"a byte added", good + "x", Refusal::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts as None, which no case expects, so a decode that fails without giving its reason is
    // caught as well.
    Refusal why = Refusal::None;
    std::string error;
    EXPECT_FALSE(decode(c.bytes, why, error));
    EXPECT_EQ(why, c.refusal);
    EXPECT_FALSE(error.empty());
  }
}

TEST(ReplayFormat, WritingReplacesTheFileWholeAndLeavesNoTemporary) {
  TempFolder dir;
  const auto file = dir.path / "sub" / "run.rpl";
  std::string error;
  // The folder "sub" does not exist yet, so this first write also shows that the writer makes the
  // folders it needs. It takes any bytes, replay or not, which the command tests below use to put
  // broken files on disk.
  ASSERT_TRUE(writeReplayFile(file, "first", error)) << error;
  ASSERT_TRUE(writeReplayFile(file, encodedSample(), error)) << error;
  auto read = readReplayFile(file, error);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, encodedSample());
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
  // A folder in the way of the temporary file: the write fails, the old replay stays.
  std::filesystem::create_directories(file.string() + ".part/x");
  // The folder named like the temporary file has another folder inside it, so it can neither be
  // opened as a file nor be removed as an empty folder. The failure comes before the old replay is
  // touched, and the read below still finds the sample.
  EXPECT_FALSE(writeReplayFile(file, "second", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(*readReplayFile(file, error), encodedSample());
}

TEST(ReplayFormat, ContentHashFollowsTheSceneFilesOnly) {
  TempFolder dir;
  std::filesystem::create_directories(dir.path / "scenes");
  std::filesystem::create_directories(dir.path / "audio");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before contentHash reads the folder.
  auto write = [&](const char* rel, const char* text) { std::ofstream(dir.path / rel) << text; };
  write("scenes/a.json", "{}");
  write("assets.json", "{}");
  const uint64_t first = contentHash(dir.path);
  write("audio/notes.txt", "not read by a scene");
  EXPECT_EQ(contentHash(dir.path), first);
  // Each file is changed by a single space and then put back. The hash must return to its first
  // value, so it may depend on what the files hold but not on when they were written.
  for (const char* rel : {"scenes/a.json", "assets.json"}) {
    SCOPED_TRACE(rel);
    write(rel, "{ }");
    EXPECT_NE(contentHash(dir.path), first);
    write(rel, "{}");
    EXPECT_EQ(contentHash(dir.path), first);
  }
}

TEST(ReplayFrameLoop, RealClockFramesComeInWholeTicksAndLoseNoTime) {
  EngineFixture f;
  f.start();
  // The times cover the fixed frame, ordinary window frames that are no whole ticks, a long stall
  // of 0.3 s and a frame of almost nothing. If the stall were capped, the running sums below would
  // drift apart.
  std::vector<double> given = {kFixedFrameSeconds, 0.016666, 0.0171234, 0.0162, 0.3, 0.000049};
  size_t at = 0;
  // The callback moves on through the list at each call, so the loop must ask for a time exactly
  // once per step or the times would no longer match the index i.
  FrameLoop loop(f.engine(), {.frameSeconds = [&] { return given[at++]; }});
  double handed = 0, asked = 0;
  for (size_t i = 0; i < given.size(); ++i) {
    asked += given[i];
    loop.step();
    const double s = f.engine().clock().unscaledDeltaTime();
    handed += s;
    SCOPED_TRACE(testing::Message() << "frame of " << given[i] << " s");
    if (i == 0) EXPECT_EQ(s, kFixedFrameSeconds);  // the fixed frame as it is
    else EXPECT_EQ(double(std::llround(s * kFrameTicksPerSecond)) / kFrameTicksPerSecond, s);
    // Compares the sums and not the single frames. What rounding takes from one frame must be
    // carried to the next, so after any number of frames the total is off by at most half a tick.
    // The tiny extra allows for floating-point addition.
    EXPECT_NEAR(handed, asked, 0.5 / kFrameTicksPerSecond + 1e-12);
  }
}

namespace {

/// What a script saw of the keys, frame by frame.
struct KeyWatcher : SceneScript {
  // Borrowed from the WatchedRun that owns the list. It has to be set before the first frame,
  // since onFrame uses it without a check.
  std::vector<std::string>* seen = nullptr;
  // Adds one line per frame with all three keys in a fixed order, so two runs can be compared as
  // plain lists. A key that went down in this frame and is still held adds its name followed by "
  // down held"; an idle key adds its name alone.
  void onFrame() override {
    std::string line;
    for (Key k : {Key::Up, Key::Left, Key::Space})
      line += std::string(keyName(k)) + (input().keyDown(k) ? " down" : "") + (input().keyHeld(k) ? " held" : "") + "; ";
    seen->push_back(line);
  }
};

// An engine with one watcher in it, made the same way for the recorded run and for the played one,
// so that the two start in the same state. The watcher keeps the address of seen, so a WatchedRun
// must stay where it was made.
struct WatchedRun {
  EngineFixture f;
  std::vector<std::string> seen;
  WatchedRun() {
    f.add<KeyWatcher>(f.object("watcher")).seen = &seen;
    f.start();
  }
};

}  // namespace

TEST(ReplayRecorder, APlayedBackRunSeesTheKeysTheRecordedOneSaw) {
  // Presses in step 2, between frames (their down is cleared before the frame sees it), a
  // key down and up within one frame, and let-gos between frames.
  WatchedRun recorded;
  Engine& e = recorded.f.engine();
  Input& in = e.input();
  using Poke = std::function<void()>;
  // Pokes keyed by frame number and made by the input poll, inside the frame. In frame 9 Up is let
  // go and pressed again at once, so a recording that kept only the state of each key at the end
  // of the frame would lose the second press.
  std::map<int, Poke> inFrame = {{2, [&] { in.press(Key::Up); }},
                                 {5, [&] { in.press(Key::Space), in.release(Key::Space); }},
                                 {9, [&] { in.release(Key::Up), in.press(Key::Up); }}};
  std::map<int, Poke> between = {{3, [&] { in.press(Key::Left); }}, {7, [&] { in.release(Key::Left); }},
                                 {12, [&] { in.release(Key::Up); }}};
  int frame = 0;
  // Captures frame by reference, which is why the counter is declared outside the loop: the poll
  // must see the number of the frame now running.
  e.setInputPoll([&](Engine&) {
    if (inFrame.count(frame)) inFrame[frame]();
  });
  // Made after the engine has started and before frame 0, so the recording covers every frame the
  // loop below runs. The store callback gives an empty list, and the player and the last checksum
  // use an empty list too, since all of them must describe the same store.
  Recorder recorder(e, startOf(e, {}), [] { return StoreEntries{}; });
  for (frame = 0; frame < 150; ++frame) {
    if (between.count(frame)) between[frame]();
    recorded.f.frames(1);
  }
  // The poll refers to locals of this test that are destroyed before the engine is, so it is taken
  // away once the keys are done.
  e.setInputPoll({});
  Replay kept = recorder.finish(recorded.f.host.prefs());
  ASSERT_EQ(kept.frames.size(), 150u);
  ASSERT_EQ(kept.checksums.size(), 2u);  // after frames 60 and 120

  Refusal why;
  std::string error;
  // Plays what comes out of the file format and not the replay in memory, so an event lost in
  // encoding would show up here as a key not seen.
  auto decoded = decode(encode(kept), why, error);
  ASSERT_TRUE(decoded) << error;
  WatchedRun played;
  // No key is poked into this second engine. Whatever its watcher sees comes from the player,
  // which also gives the loop the recorded frame times.
  Player player(played.f.engine(), *decoded, [] { return StoreEntries{}; });
  FrameLoop loop(played.f.engine(), {.frameSeconds = [&] { return player.nextSeconds(); }});
  while (!player.done()) loop.step();
  EXPECT_EQ(played.seen, recorded.seen);
  // Zero means that no checksum differed. The state is compared once more below, since the last 30
  // of the 150 frames lie after the last checksum at frame 120.
  EXPECT_EQ(player.firstDifferent(), 0u);
  EXPECT_EQ(dumpChecksum(played.f.engine(), played.f.host.prefs(), {}), kept.finalChecksum);
}

// The object is moved once 70 frames have been played. The checksum after frame 60 has matched by
// then and the one after frame 120 is the first to see the change, so the player can narrow the
// difference down to a second but not to frame 70. The later checksum at 180 must not overwrite
// the answer.
TEST(ReplayRecorder, APlayerNamesTheSecondWhereTheStateFirstDiffers) {
  WatchedRun recorded;
  Recorder recorder(recorded.f.engine(), startOf(recorded.f.engine(), {}), [] { return StoreEntries{}; });
  recorded.f.frames(200);
  Replay kept = recorder.finish(recorded.f.host.prefs());
  WatchedRun played;
  SceneObject* moved = played.f.engine().scene()->objectsInOrder().front();
  Player player(played.f.engine(), kept, [] { return StoreEntries{}; });
  FrameLoop loop(played.f.engine(), {.frameSeconds = [&] { return player.nextSeconds(); }});
  while (!player.done()) {
    if (player.played() == 70) moved->setPosition({0, 1, 0});  // not what the recording saw
    loop.step();
  }
  EXPECT_EQ(player.lastMatching(), 60u);
  EXPECT_EQ(player.firstDifferent(), 120u);
}

namespace {

// Starts with a space so that it can be appended to a command line as it is.
std::string contentArg() { return " --content " + quoted(TERMINUS_SOURCE_CONTENT); }

/// Levels `from` to `to` of the flow driven ten seconds by keys, recorded and replayed.
void driveAndReplayLevels(const std::string& build, int from, int to) {
  for (int level = from; level <= to; ++level) {
    {
      SCOPED_TRACE(testing::Message() << build << " level " << level);
      // Each level gets its own folder and profile, so progress saved by one level cannot change
      // how the next one starts.
      TempFolder dir;
      const std::string file = quoted((dir.path / "run.rpl").string());
      RunResult drive = runTerminus("drive --build " + build + " --level " + std::to_string(level) +
                                        " --frames 600 --record " + file + " --profile " +
                                        quoted((dir.path / "profile").string()) + contentArg(),
                                    dir.path);
      // A failed assertion returns from this helper, so the levels after the failing one are not
      // run.
      ASSERT_EQ(drive.exitCode, 0) << drive.out << drive.err;
      RunResult replay = runTerminus("replay --headless " + file + contentArg(), dir.path);
      EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
      // The exit code alone would not show how far the replay went; this line proves that all 600
      // frames were played.
      EXPECT_NE(replay.out.find("600 frames recorded, 600 played"), std::string::npos) << replay.out;
    }
  }
}

}  // namespace

// Every shipped level, in three tests so that ctest runs them side by side.
TEST(ReplayCommand, EveryCityBusLevelDrivenByKeysReplaysToTheSameState) { driveAndReplayLevels("bus", 1, 10); }
TEST(ReplayCommand, EveryCountryBusLevelDrivenByKeysReplaysToTheSameState) { driveAndReplayLevels("bus", 11, 20); }
TEST(ReplayCommand, EveryJeepLevelDrivenByKeysReplaysToTheSameState) { driveAndReplayLevels("jeep", 1, 12); }

// A recorded game starts where its first scene does: a level opened by --level is
// replayed as that level (its number set before its scene woke), not as its flow's menu.
TEST(ReplayCommand, ARecordedGameReplaysFromTheSceneItStartedIn) {
  // The last start names no level, so it records from the flow's own first scene and covers the
  // ordinary start beside the two that jump to a level.
  const char* starts[] = {"--build jeep --level 3", "--build bus --level 2", "--build bus"};
  for (const char* start : starts) {
    SCOPED_TRACE(start);
    TempFolder dir;
    const std::string file = quoted((dir.path / "run.rpl").string());
    RunResult run = runTerminus(std::string("--headless ") + start + " --frames 150 --record " + file + " --profile " +
                                    quoted((dir.path / "profile").string()) + contentArg(),
                                dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    RunResult replay = runTerminus("replay --headless " + file + contentArg(), dir.path);
    EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
  }
}

TEST(ReplayCommand, RefusesOtherContentOtherVersionsAndDamagedFilesWithExit3) {
  TempFolder dir;
  const auto good = dir.path / "good.rpl";
  RunResult drive = runTerminus("drive --build jeep --level 1 --frames 120 --record " + quoted(good.string()) +
                                    " --profile " + quoted((dir.path / "profile").string()) + contentArg(),
                                dir.path);
  ASSERT_EQ(drive.exitCode, 0) << drive.err;
  std::string error;
  const std::string bytes = *readReplayFile(good, error);
  Refusal why;
  Replay other = *decode(bytes, why, error);
  // Changes the hash in the decoded replay and encodes it again below, so the file is whole in
  // itself and is refused for its content alone. The version cases patch the bytes directly
  // instead.
  other.start.contentHash ^= 1;
  std::string version = bytes, older = bytes;
  version[8] = char(kFormatVersion + 1);
  older[8] = char(kFormatVersion - 1);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  // The texts expect versions 3 and 1 for one above and one below the current number, so they hold
  // while kFormatVersion is 2 and must be changed along with it.
  const Case cases[] = {
      {"other content", encode(other), "recorded against other content"},
      {"a newer version", version, "format version 3"},
      {"an older version", older, "format version 1"},
      {"damaged", bytes.substr(0, bytes.size() - 3), "damaged"},
      {"not a replay", "{}", "not a replay file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir.path / (std::string(c.name) + ".rpl");
    ASSERT_TRUE(writeReplayFile(file, c.bytes, error));
    RunResult r = runTerminus("replay --headless " + quoted(file.string()) + contentArg(), dir.path);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // A refusal has to come before playing starts. Any mention of a checksum in the output would
    // mean that frames had been run.
    EXPECT_EQ(r.out.find("checksum"), std::string::npos) << "nothing is played: " << r.out;
  }
  RunResult missing = runTerminus("replay --headless " + quoted((dir.path / "none.rpl").string()) + contentArg(), dir.path);
  EXPECT_EQ(missing.exitCode, 3);
}

TEST(ReplayCommand, AFaultKeepsTheRunSoFarBesideTheLogAndUntilFaultStopsOnIt) {
  TempFolder dir;
  const std::string fixture = quoted(TERMINUS_TEST_FIXTURES "/replay");
  const auto profile = dir.path / "profile";
  const auto whole = dir.path / "whole.rpl";
  // Records the whole run of 120 frames at the user's request, while the fault makes the program
  // keep a second replay in the profile folder by itself. The run goes on after the fault and
  // still exits with 0.
  RunResult run = runTerminus("--headless --content " + fixture + " --scene scenes/fault_room.json --frames 120 --profile " +
                                  quoted(profile.string()) + " --record " + quoted(whole.string()),
                              dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto kept = profile / "terminus-fault.rpl";
  ASSERT_TRUE(std::filesystem::exists(kept));
  std::string log, error;
  {
    std::ifstream in(profile / "terminus.log");
    log.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_NE(log.find("fault was logged in frame 2: the run up to it is kept in " + kept.string()), std::string::npos) << log;

  Refusal why;
  auto soFar = decode(*readReplayFile(kept, error), why, error);
  ASSERT_TRUE(soFar) << error;
  // Frames are counted from 1 here: the fault is in frame 2, and the two frames kept are frames 1
  // and 2. The faulty frame has to be among them, or playing the file back could not reach the
  // fault.
  EXPECT_EQ(soFar->frames.size(), 2u);
  EXPECT_EQ(soFar->faultFrame, 2u);
  for (const auto& file : {kept, whole}) {
    SCOPED_TRACE(file.filename().string());
    // The fault happens again during this replay, yet the exit code is 0: a fault that the
    // recording had too is not a difference.
    RunResult same = runTerminus("replay --headless " + quoted(file.string()) + " --content " + fixture, dir.path);
    EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
    RunResult until = runTerminus("replay --headless " + quoted(file.string()) + " --until-fault --content " + fixture, dir.path);
    EXPECT_EQ(until.exitCode, 0) << until.err;
    EXPECT_NE(until.out.find("first fault in frame 2: "), std::string::npos) << until.out;
    EXPECT_NE(until.out.find("has no path to drive"), std::string::npos) << until.out;
  }
  // A run without a fault: --until-fault says so and fails.
  RunResult clean = runTerminus("replay --headless " + quoted(TERMINUS_SOURCE_DIR "/tests/replays/jeep_level1_complete.rpl") +
                                    " --until-fault" + contentArg(),
                                dir.path);
  EXPECT_EQ(clean.exitCode, 1);
  EXPECT_NE(clean.out.find("no fault in"), std::string::npos) << clean.out;
}

namespace {

/// A little game in code for a windowed session: scene 0 a menu, scene 1 a level whose
/// number is a shared value. Its script keeps what a run carries over a load: it moves
/// while Up is held, Space toggles the engine-wide audio pause, it writes saved keys and
/// debug lines, and in the menu a number key picks a level and loads it.
struct SessionCar : SceneScript {
  // Both pointers are borrowed and are set by the scene source while it builds the scene. The
  // number that level points to lives in GameSession, so it outlasts the scenes that come and go.
  Engine* engine = nullptr;
  int32_t* level = nullptr;
  void onBegin() override {
    debugLog().write("begin " + scene().name() + " " + std::to_string(*level));
    // Counts every scene begun, so the saved keys differ from run to run. A replay that began with
    // an empty store would end with another count and another checksum.
    prefs().set("visits", prefs().get("visits") + 1);
  }
  void onFrame() override {
    if (input().keyHeld(Key::Up)) object().setPosition(object().localPosition() + Vec3{0, 0, 0.25f});
    if (input().keyDown(Key::Space)) audio().setPaused(!audio().paused());
    // Written in every frame of a level from the engine's clock, which ties the final store to the
    // clock's value and not just to the number of frames played.
    if (scene().buildIndex() == 1) prefs().set("level" + std::to_string(*level), int32_t(time().now() / 1000000));
    // Relies on the number keys following each other in Key: Num2 is Num0 + 2, so it picks level
    // 2. The number is stored before the load is asked for, because the new scene's onBegin reads
    // it.
    for (int n : {1, 2, 3})
      if (scene().buildIndex() == 0 && input().keyDown(Key(int(Key::Num0) + n))) {
        *level = n;
        engine->requestLoad({.kind = LoadRequest::Kind::Flow, .index = 1, .name = "test"});
      }
  }
};

// One whole game with a store in memory. It is used both for the session that is recorded and,
// with the saved keys of a run, for each playback. The host, the scene source and the cars keep
// addresses inside it, so it must not be moved.
struct GameSession {
  MemoryPrefsStore* store = nullptr;
  std::unique_ptr<Host> host;
  int32_t level = 0;
  explicit GameSession(const StoreEntries& saved = {}) {
    auto owned = std::make_unique<MemoryPrefsStore>();
    // The plain pointer is taken before ownership passes to the host. It is valid for as long as
    // the host lives and lets entries() read the values back.
    store = owned.get();
    for (const auto& [k, v] : saved) store->set(k, v);
    host = std::make_unique<Host>(HostOptions{.prefs = std::move(owned)});
    host->log().setQuiet(true);
    host->registry().shared("Test.level", &level);
    host->registry().add<SessionCar>("SessionCar");
    engine().setSceneSource([this](Engine& e, const LoadRequest& r, const Scene*, std::string&) {
      auto scene = e.newScene(r.index == 1 ? "Level" : "Menu", r.index);
      auto& car = scene->add<SessionCar>(scene->create("Car"));
      car.engine = &e;
      car.level = &level;
      return scene;
    });
  }
  Engine& engine() { return host->engine(); }
  StoreEntries entries() const { return {store->values().begin(), store->values().end()}; }
};

/// A kept run played back as `terminus replay` plays it: a new engine from the run's start.
struct PlayedBack {
  uint64_t checksum = 0, firstDifferent = 0, played = 0;
};
// The order matters: saved keys go in as the session is made, the rest of the start is applied
// next, and only then is the scene loaded, since its onBegin already reads the level number and
// the saved keys. The player is attached last, just before the first frame.
PlayedBack playBack(const Replay& run) {
  GameSession s(run.start.store);
  applyStart(s.engine(), run.start);
  // loadNow gives back something that tests as false when the load went well, hence EXPECT_FALSE.
  EXPECT_FALSE(s.engine().loadNow({.kind = LoadRequest::Kind::Flow, .index = run.start.sceneIndex, .name = run.start.flow}));
  Player player(s.engine(), run, [&s] { return s.entries(); });
  FrameLoop loop(s.engine(), {.frameSeconds = [&] { return player.nextSeconds(); }});
  while (!player.done()) loop.step();
  return {dumpChecksum(s.engine(), s.host->prefs(), s.entries()), player.firstDifferent(), player.played()};
}

}  // namespace

// The window keeps a run per level: each starts where the engine stood as its scene woke
// (keys held over the load, the audio pause, saved keys, the engine's frame and step
// counts), so a replay that starts from nothing ends in the run's state.
TEST(ReplayRunKeeper, EachLevelsRunReplaysOnItsOwnAndALevelPlayedAgainReplacesItsRun) {
  GameSession s;
  Engine& e = s.engine();
  std::map<std::string, Replay> kept;
  std::vector<std::string> ended;
  RunKeeper keeper(e, s.host->prefs(),
                   {.store = [&s] { return s.entries(); },
                    .startIn = [](Scene& scene) {
                      // Gives just the flow and the scene. The remaining parts of the start, such
                      // as the audio pause checked at the end, are filled in by the keeper from
                      // the engine.
                      ReplayStart start;
                      start.flow = "test";
                      start.sceneIndex = scene.buildIndex();
                      return start;
                    },
                    .nameOf = [&s](Scene& scene) {
                      // An empty name marks a run that is not worth keeping; the menu's runs still
                      // reach ended but are not stored in kept.
                      return scene.buildIndex() == 1 ? "level-" + std::to_string(s.level) : std::string();
                    },
                    .ended = [&](const Replay& run, const std::string& name) {
                      ended.push_back(name.empty() ? "(menu)" : name);
                      if (!name.empty()) kept[name] = run;
                    }});
  // Added before the first load so that the opening menu counts as a run too, the first entry in
  // ended.
  e.addKit(keeper);
  ASSERT_FALSE(e.loadNow({.kind = LoadRequest::Kind::Flow, .index = 0, .name = "test"}));
  Input& in = e.input();
  // Keys come in step 2, as the window's do; loads back to the menu come from outside a
  // frame, as the window's Escape does.
  std::function<void()> poke;
  e.setInputPoll([&](Engine&) {
    // The poke is emptied before it is called, so each one acts in a single frame.
    if (poke) std::exchange(poke, nullptr)();
  });
  // Frame numbers in the map count from the start of each call, not from the start of the session:
  // 3 in the second call means its fourth frame.
  auto run = [&](int n, std::map<int, std::function<void()>> at = {}) {
    for (int i = 0; i < n; ++i) {
      if (at.count(i)) poke = at[i];
      e.frame(kFixedFrameSeconds);
    }
  };
  auto toMenu = [&] { e.requestLoad({.kind = LoadRequest::Kind::Flow, .index = 0, .name = "test"}); };
  run(20, {{5, [&] { in.press(Key::Up); }}, {12, [&] { in.press(Key::Num1); }}});  // Up held into level 1
  run(130, {{3, [&] { in.press(Key::Space); }}, {70, [&] { in.release(Key::Up); }}, {90, [&] { in.press(Key::Up); }}});
  toMenu();
  run(10, {{4, [&] { in.press(Key::Num2); }}});                                 // audio paused into level 2
  run(75, {{30, [&] { in.release(Key::Up); }}, {40, [&] { in.press(Key::Space); }}});
  toMenu();
  run(10, {{3, [&] { in.press(Key::Num1); }}});
  run(140, {{20, [&] { in.press(Key::Up); }}});                                 // level 1 again
  // No further load comes to end the last run, so the keeper is told to end it. This gives the
  // sixth entry in ended, and it has to happen while the keeper is still attached to the engine.
  keeper.finish();
  e.removeKit(keeper);
  e.setInputPoll({});

  EXPECT_EQ(ended, (std::vector<std::string>{"(menu)", "level-1", "(menu)", "level-2", "(menu)", "level-1"}));
  // Three runs of levels were played, but level 1 twice, so two names remain and the later run
  // stands under level-1.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_GT(kept["level-1"].frames.size(), 135u) << "the second run of level 1 replaced the first";
  for (auto& [name, replay] : kept) {
    SCOPED_TRACE(name);
    EXPECT_EQ(replay.start.sceneIndex, 1);
    // A run needs at least 60 frames to have one. The shorter level run here, level 2, gets 75
    // frames from its own call, enough for the checksum after frame 60.
    ASSERT_FALSE(replay.checksums.empty()) << "the per-second checksums are compared too";
    Refusal why;
    std::string error;
    auto decoded = decode(encode(replay), why, error);
    ASSERT_TRUE(decoded) << error;
    const PlayedBack back = playBack(*decoded);
    EXPECT_EQ(back.played, replay.frames.size());
    EXPECT_EQ(back.firstDifferent, 0u);
    EXPECT_EQ(back.checksum, replay.finalChecksum);
  }
  // Space in level 1 sets the pause and nothing in the menu changes it, so level 2 starts paused.
  // The second Space, 40 frames into that call, lifts the pause, but the start must keep the value
  // from before.
  EXPECT_TRUE(kept["level-2"].start.audioPaused) << "the pause toggled in level 1 carries into level 2";
}

TEST(ReplayRunKeeper, KeepsTheLastRunOfEachLevelAndRemovesTheOldestBeyondTheLimit) {
  TempFolder dir;
  const auto folder = dir.path / "replays";
  struct Played {
    const char* level;
    std::vector<std::string> kept;  // oldest first
  };
  // Three kept at most here (the window keeps 20).
  const Played plays[] = {
      {"bus-level-01", {"bus-level-01"}},
      {"bus-level-02", {"bus-level-01", "bus-level-02"}},
      {"bus-level-01", {"bus-level-02", "bus-level-01"}},
      {"jeep-level-03", {"bus-level-02", "bus-level-01", "jeep-level-03"}},
      {"jeep-level-04", {"bus-level-01", "jeep-level-03", "jeep-level-04"}},
      {"bus-level-02", {"jeep-level-03", "jeep-level-04", "bus-level-02"}},
      {"jeep-level-04", {"jeep-level-03", "bus-level-02", "jeep-level-04"}},
  };
  int n = 0;
  for (const Played& p : plays) {
    SCOPED_TRACE(testing::Message() << "play " << ++n << ": " << p.level);
    std::string error;
    // With a limit of 3, play 5 adds a fourth level and bus-level-02 goes, because play 3 had made
    // bus-level-01 newer than it. Play 6 brings bus-level-02 back and bus-level-01 goes. Play 7
    // repeats a level already there, so nothing is removed and only the order changes.
    ASSERT_TRUE(keepRunFile(folder, p.level, "run " + std::to_string(n), 3, error)) << error;
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> files;
    for (const auto& f : std::filesystem::directory_iterator(folder))
      files.emplace_back(std::filesystem::last_write_time(f.path()), f.path().stem().string());
    // Sorts by write time, and by name where times are equal, so the check needs each kept file to
    // carry a later time than those before it. Were the two files of play 3 stamped alike,
    // bus-level-01 would sort first and the test would fail.
    std::sort(files.begin(), files.end());
    std::vector<std::string> names;
    for (auto& [stamp, name] : files) names.push_back(name);
    // Compares the complete folder, so a temporary file left behind would show up as an extra
    // name.
    EXPECT_EQ(names, p.kept);
    EXPECT_EQ(*readReplayFile(folder / (std::string(p.level) + ".rpl"), error), "run " + std::to_string(n))
        << "a level played again replaces its own run";
  }
}
