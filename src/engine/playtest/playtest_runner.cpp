#include "engine/playtest/playtest_runner.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "engine/build_table.h"
#include "engine/data_dir.h"
#include "engine/fault_log.h"
#include "engine/flow_scenes.h"
#include "engine/frame_loop.h"
#include "engine/link_config.h"
#include "engine/hook_call.h"
#include "engine/host.h"
#include "engine/playtest/play_script.h"
#include "engine/playtest/playtest_probe.h"
#include "engine/playtest/property_access.h"
#include "engine/playtest/state_dump.h"
#include "engine/regular_file.h"
#include "engine/scene_loader.h"
#include "engine/sqlite_prefs_store.h"
#include "platform/ui_button.h"

namespace terminus::playtest {

namespace fs = std::filesystem;

namespace {

/// Largest play-test script read (bytes): thousands of times the longest one written.
constexpr std::size_t kMaxPlayFileBytes = 4u << 20;

// A `run N game-s` whose game time stands still for kStallFrames frames in a row is stopped
// (every run is bounded by kMaxRunFrames too).
constexpr int kStallFrames = 3600;

// Long lists (a whole debug log) print their size and last entries only.
std::string display(const Value& v) {
  // A list of 12 entries prints its last 5, followed by "(12 entries, the last 5 shown)"; a list
  // of 5 or fewer, or a value that is no list, prints whole.
  constexpr size_t kShown = 5;
  auto* list = std::get_if<Value::List>(&v.data);
  if (!list || list->size() <= kShown) return formatValue(v);
  Value::List tail(list->end() - long(kShown), list->end());
  return formatValue(Value(tail)) + " (" + std::to_string(list->size()) + " entries, the last " +
         std::to_string(kShown) + " shown)";
}

// Ownership goes to the caller while `out` keeps a plain pointer to the same store, because the
// steps need calls on the concrete type after the Host has taken it. That pointer is good only as
// long as the owner lives.
std::unique_ptr<PrefsStore> openStore(const fs::path& profile, Logger& log, SqlitePrefsStore*& out) {
  auto store = SqlitePrefsStore::open(dataDir(profile) / kStoreFileName, log);
  out = store.get();
  return store;
}

/// The content folder of a scene or build file outside the game's content: the nearest folder
/// at or above the file's own that holds an asset manifest, else the file's own folder. So a
/// fixture laid out like the game's content (assets.json, builds/, scenes/, prefabs/) works
/// from any of its files.
fs::path contentFolderOf(const fs::path& file) {
  std::error_code ec;
  for (fs::path dir = file.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::exists(dir / "assets.json", ec)) return dir;
    // The parent of a root folder is that root again, so without this test an absolute path with
    // no manifest above it would loop for ever. A relative path ends at the empty path instead.
    if (dir == dir.root_path()) break;
  }
  return file.parent_path();
}

HostOptions hostOptions(std::unique_ptr<PrefsStore> store, const RunnerConfig& config) {
  return HostOptions{.prefs = std::move(store), .registerGame = config.registerGame, .sceneCache = config.sceneCache};
}

/// One script file's run: its own Host, store, loaders and clock settings.
class FileRun {
 public:
  FileRun(const fs::path& file, std::string displayName, const RunnerConfig& config)
      : config_(config),
        name_(std::move(displayName)),
        folder_(file.parent_path()),
        host_(hostOptions(openStore(config.profile, storeLog_, store_), config)),
        flow_(config.flow) {
    storeLog_.openFile(dataDir(config.profile) / kLogFileName);
    host_.log().openFile(dataDir(config.profile) / kLogFileName);
    registerPlaytestProbe(host_.registry());
    host_.registry().resetShared();
    store_->clear();
    engine().setSceneSource(
        [this](Engine& e, const LoadRequest& r, const Scene* current, std::string& error) {
          return buildScene(e, r, current, error);
        });
    if (config.attach) config.attach(host_);
  }

  FileOutcome run(std::istream& in) {
    PlayScript script = parsePlayScript(in, host_.registry());
    for (auto& e : script.errors) fail(e.line, e.what);
    if (!script.errors.empty()) return outcome_;
    for (auto& step : script.steps) {
      line_ = step.line;
      std::visit([&](const auto& a) { exec(step.line, a); }, step.action);
      logSeen_ = host_.log().written();  // a failed `load` command says so itself
      if (stopped_) {
        *config_.out << name_ << ":" << step.line << ": the rest of the script is skipped\n";
        break;
      }
    }
    for (auto& p : pending_)
      fail(p.line, p.what + " never happened: no frame ran after it (add run 1 frame)");
    return outcome_;
  }

 private:
  struct Pending {
    uint64_t id;
    int line;
    std::string what;
  };

  Engine& engine() { return host_.engine(); }
  ReadContext context() { return ReadContext{engine(), host_.prefs(), host_.log(), frameTime_}; }

  void fail(int line, const std::string& what) {
    ++outcome_.failed;
    *config_.out << name_ << ":" << line << ": " << what << "\n";
  }

  // Relative paths in a script are taken from the script's own folder, not from the working
  // directory.
  fs::path local(const fs::path& p) const { return p.is_absolute() ? p : folder_ / p; }

  // -- scenes ----------------------------------------------------------------------------

  /// A content folder's asset manifest (assets.json at its root, if there is one), read
  /// once before the first scene from that folder.
  bool loadAssets(const fs::path& root, std::string& error) {
    if (!assetRoots_.insert(root).second) return true;
    configureLinks(engine().links(), root, host_.log());
    if (auto e = engine().assets().loadContentManifest(root, /*optional=*/true)) {
      error = *e;
      assetRoots_.erase(root);
      return false;
    }
    return true;
  }

  // Reads the current build on first use and keeps it until a build step or a flow switch drops
  // it. With no build file set, flow "bus" means builds/bus.json in the configured content folder.
  // After a failure build_ stays empty, so the next call tries again.
  bool ensureBuild(std::string& error) {
    if (build_) return true;
    fs::path root = buildFile_.empty() ? config_.content : contentFolderOf(buildFile_);
    fs::path file = buildFile_.empty() ? config_.content / "builds" / (flow_ + ".json") : buildFile_;
    if (!loadAssets(root, error)) return false;
    build_ = BuildTable::load(file, error);
    if (!build_) return false;
    buildLoader_ = std::make_unique<SceneLoader>(engine(), root);
    // The source is made from the loader and table held in the members beside it, so the three are
    // dropped and rebuilt together.
    buildSource_ = makeSceneSource(*buildLoader_, *build_);
    return true;
  }

  std::unique_ptr<Scene> loadFixture(const fs::path& file, std::string& error) {
    const fs::path root = contentFolderOf(file);
    if (!loadAssets(root, error)) return nullptr;
    fixtureLoader_ = std::make_unique<SceneLoader>(engine(), root);
    // The build index -1 marks the scene as lying outside the build; buildScene tests for it when
    // the scene asks to be reloaded.
    return fixtureLoader_->load(file, -1, error);
  }

  /// A flow request (the title's buttons, the demo): that flow's build, in the content
  /// folder of the running build, becomes the running one when its scene loads.
  std::unique_ptr<Scene> switchFlow(Engine& e, const LoadRequest& r, std::string& error) {
    // The name becomes part of a file name under builds/, so it is checked before a path is made
    // from it.
    if (!FlowScenes::validFlowName(r.name)) {
      error = "'" + r.name + "' is not a flow's name (lower-case letters, digits and _)";
      return nullptr;
    }
    // Copies, because useBuild overwrites both members and a failed switch has to put them back.
    const std::string oldFlow = flow_;
    const fs::path oldFile = buildFile_;
    auto useBuild = [this](std::string flow, fs::path file) {
      build_.reset();
      buildSource_ = nullptr;
      buildLoader_.reset();
      flow_ = std::move(flow);
      buildFile_ = std::move(file);
    };
    // An empty path makes ensureBuild use the configured content folder. If the running build came
    // from a file, the new one is sought in the same content folder: with fix/assets.json present,
    // fix/builds/a.json and flow "jeep" give fix/builds/jeep.json.
    useBuild(r.name, oldFile.empty() ? fs::path() : contentFolderOf(oldFile) / "builds" / (r.name + ".json"));
    std::unique_ptr<Scene> scene;
    // The scene is taken by its index in the new build. No current scene is passed, as the running
    // one belongs to the old build.
    if (ensureBuild(error)) scene = buildSource_(e, LoadRequest{.kind = LoadRequest::Kind::Index, .index = r.index}, nullptr, error);
    // Without a scene the old build comes back, so later loads still find the scenes they did
    // before. A second error while restoring goes to `ignored`, to keep the message that explains
    // why the switch failed.
    if (!scene) {
      useBuild(oldFlow, oldFile);
      std::string ignored;
      ensureBuild(ignored);
    }
    return scene;
  }

  // Answers the engine's load requests: a flow request changes the build, a reload of a fixture
  // reads its file again, and anything else is looked up in the current build. A null result
  // leaves the reason in `error`.
  std::unique_ptr<Scene> buildScene(Engine& e, const LoadRequest& r, const Scene* current, std::string& error) {
    if (r.kind == LoadRequest::Kind::Flow) return switchFlow(e, r, error);
    // A fixture outside the build reloads from its own file.
    if (r.kind == LoadRequest::Kind::Reload && current && current->buildIndex() < 0 && !fixtureFile_.empty())
      return loadFixture(fixtureFile_, error);
    if (!ensureBuild(error)) return nullptr;
    return buildSource_(e, r, current, error);
  }

  void exec(int line, const LoadStep& s) {
    std::optional<std::string> error;
    std::string what;
    if (s.by == LoadStep::By::File) {
      what = s.file.string();
      std::string e;
      fs::path file = fs::absolute(local(s.file)).lexically_normal();
      auto scene = loadFixture(file, e);
      if (scene) {
        // Remembered only once the scene has loaded, so after a failed load a reload still goes to
        // the previous fixture.
        fixtureFile_ = file;
        engine().startScene(std::move(scene));
      } else {
        error = e;
      }
    } else {
      LoadRequest r;
      if (s.by == LoadStep::By::Index) {
        r.kind = LoadRequest::Kind::Index;
        r.index = s.index;
        what = std::to_string(s.index);
      } else {
        r.kind = LoadRequest::Kind::Name;
        r.name = s.name;
        what = s.name;
      }
      // loadNow reaches buildScene through the scene source set in the constructor, so a step
      // takes the same path as a load made by the game.
      error = engine().loadNow(r);
    }
    if (error) {
      fail(line, "load " + what + " failed: " + *error);
      // The steps after a load count on its scene, so run() skips them once this is set.
      stopped_ = true;
    }
  }

  // Changes the build for later loads; the running scene is left alone. A build file is read at
  // once, so a mistake in it is reported on this line, while a flow name waits for the next load
  // that needs the build.
  void exec(int line, const BuildStep& s) {
    build_.reset();
    buildSource_ = nullptr;
    buildLoader_.reset();
    flow_ = s.flow;
    buildFile_ = s.file.empty() ? fs::path() : fs::absolute(local(s.file)).lexically_normal();
    if (!buildFile_.empty()) {
      std::string error;
      if (!ensureBuild(error)) {
        fail(line, "build " + s.file.string() + ": " + error);
        stopped_ = true;
      }
    }
  }

  // -- the store, shared values, engine settings ------------------------------------------

  void exec(int, const ClearSavedStep&) { store_->clear(); }
  void exec(int, const SetSavedStep& s) { store_->set(s.key, s.value); }
  // The parser has checked the name against this registry, so the lookup finds an entry.
  void exec(int, const SetSharedStep& s) { host_.registry().sharedValue(s.name)->set(s.value); }
  void exec(int, const SetEngineStep& s) {
    switch (s.which) {
      case EngineValue::TimeScale: engine().clock().setTimeScale(s.number); break;
      // Takes effect with the next frame, because loop_ asks for frameTime_ through its callback.
      case EngineValue::FrameTime: frameTime_ = s.number; break;
      case EngineValue::MasterVolume: engine().audio().setMasterVolume(float(s.number)); break;
      case EngineValue::AudioPaused: engine().audio().setPaused(s.flag); break;
      default: break;
    }
  }

  // -- time ------------------------------------------------------------------------------

  void frame() {
    // The order matters: queued presses go down inside step(), so releasing after it keeps a key
    // down for that frame and no longer. Failed loads are looked for last, when the frame has
    // written its log lines.
    loop_.step();
    // A pressed key goes up again after the frame it went down in.
    for (Key k : pressed_) engine().input().release(k);
    pressed_.clear();
    reportFailedLoads();
  }

  // A load that a script asked for and that failed keeps the old scene running; the game
  // only logs it, but a play-test must not pass over it.
  void reportFailedLoads() {
    constexpr std::string_view kPrefix = "ERROR SCENE: ";
    // By line number from the start of the run: the log keeps only its last lines.
    const Logger& log = host_.log();
    for (; logSeen_ < log.written(); ++logSeen_)
      if (const std::string* l = log.at(logSeen_); l && l->compare(0, kPrefix.size(), kPrefix) == 0)
        fail(line_, "a scene load that the game asked for failed: " + l->substr(kPrefix.size()));
  }

  void exec(int line, const RunStep& s) {
    switch (s.unit) {
      case RunStep::Unit::Frames:
        for (int64_t i = 0; i < int64_t(s.amount); ++i) frame();
        return;
      case RunStep::Unit::Seconds: {
        // Rounds to the nearest frame count: 1 s at a frame time of 0.02 s is 50 frames, and at
        // 0.03 s it is 33. Truncating could lose a frame when the division lands just below a
        // whole number.
        double frames = std::round(s.amount / frameTime_);
        // Checked here because the count depends on the frame time, which a script can change. The
        // test is made on the double, before the cast, since a huge value would not fit an
        // int64_t.
        if (frames > double(kMaxRunFrames))
          return fail(line, "run " + formatNumber(s.amount) + "s would take more than " +
                                formatNumber(double(kMaxRunFrames)) + " frames at a frame time of " +
                                formatNumber(frameTime_) + " s");
        for (int64_t i = 0; i < int64_t(frames); ++i) frame();
        return;
      }
      case RunStep::Unit::GameSeconds: runGameSeconds(line, s.amount); return;
    }
  }

  // Runs frames until the clock's own steps add up to the target, so a time scale changed on the
  // way is counted as it really was. At frame time 0.02 s and scale 0.5 a frame adds 0.01, and 1
  // game second takes about 100 frames. The last frame may overshoot the target; a target of 0
  // runs none.
  void runGameSeconds(int line, double seconds) {
    const Nanos target = toNanos(seconds);
    const std::string what = "run " + formatNumber(seconds) + " game-s";
    double scale = engine().clock().timeScale();
    if (target > 0 && scale == 0) {
      fail(line, what + " cannot end: the time scale is 0, so game time does not advance");
      return;
    }
    // The estimate credits a frame with at most a third of a second before scaling: a frame time
    // of 1 s at scale 2 counts as about 0.67 game seconds. It serves to refuse a hopeless run
    // before its first frame.
    double perFrame = std::min(frameTime_, 1.0 / 3.0) * scale;
    if (target > 0 && seconds / perFrame > double(kMaxRunFrames)) {
      fail(line, what + " would take more than " + formatNumber(double(kMaxRunFrames)) + " frames at time scale " +
                     formatNumber(scale));
      return;
    }
    Nanos done = 0;
    int still = 0;
    for (int64_t frames = 0; done < target; ++frames) {
      // A script may slow the game down on the way: the cap holds for the frames run too.
      if (frames >= kMaxRunFrames) {
        fail(line, what + " stopped after " + formatNumber(double(kMaxRunFrames)) + " frames at " +
                       formatNumber(toSeconds(done)) + " game-s");
        return;
      }
      frame();
      Nanos step = engine().clock().deltaNanos();
      done += step;
      // Any progress sets the count back to 0, so a pause shorter than kStallFrames is waited out;
      // at 0.02 s a frame the limit is 72 s of frame time.
      still = step > 0 ? 0 : still + 1;
      if (still >= kStallFrames) {
        fail(line, what + " stopped after " + formatNumber(toSeconds(done)) + " game-s: the time scale stayed 0 for " +
                       std::to_string(kStallFrames) + " frames");
        return;
      }
    }
  }

  // -- actions in step 2 of the next frame ------------------------------------------------

  /// Runs `action` in step 2 of the next frame; until then it is pending.
  template <class F>
  void queue(int line, std::string what, F action) {
    // The id ties the queued action to its entry in pending_. A position would not do, because
    // erasing other entries shifts it.
    uint64_t id = ++nextAction_;
    pending_.push_back({id, line, std::move(what)});
    engine().queueUiAction([this, id, action = std::move(action)] {
      // The entry goes before the action runs, so an action that fails reports its own error and
      // is not listed again as never having happened.
      std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
      action();
    });
  }

  // Reports a missing object itself, so callers just return on null. With no scene loaded the
  // message leaves out the scene's name.
  SceneObject* findObject(int line, const std::string& path, const char* command) {
    Scene* sc = engine().scene();
    SceneObject* o = sc ? sc->find(path) : nullptr;
    if (!o) fail(line, std::string(command) + ": no object '" + path + "'" + (sc ? " in scene '" + sc->name() + "'" : ""));
    return o;
  }

  void exec(int line, const ClickStep& s) {
    // The object is looked up when the action runs, not when the step is read, so the click meets
    // the scene as it stands in that frame.
    queue(line, "click " + s.path, [this, line, path = s.path] {
      SceneObject* o = findObject(line, path, "click");
      if (!o) return;
      auto* button = o->tryPart<UiButton>();
      if (!button) return fail(line, "click: '" + path + "' has no UiButton");
      // press() gives back a reason when the button refuses; a refused click counts as a failure.
      if (auto why = button->press()) fail(line, "click " + path + " was refused: " + *why);
    });
  }

  void exec(int line, const CallStep& s) {
    queue(line, "call " + s.path + " " + s.handler, [this, line, s] {
      SceneObject* o = findObject(line, s.path, "call");
      if (!o) return;
      // The first part on the object with that handler (as a button binding finds it), or
      // the part the script named.
      Part* part = nullptr;
      const HandlerInfo* handler = nullptr;
      const Registry& registry = engine().registry();
      // With a kind named, the index chooses among the parts that match it, and only that part is
      // searched for the handler. Both pointers are kept apart so that the messages below can tell
      // a missing part from a missing handler.
      if (!s.kind.empty()) {
        part = findPart(*o, s.kind, s.partIndex);
        if (part && part->kind()) handler = findHandler(*part->kind(), s.handler, registry);
      } else {
        for (auto& p : o->parts())
          if (p->kind() && (handler = findHandler(*p->kind(), s.handler, registry))) {
            part = p.get();
            break;
          }
      }
      if (!part && !s.kind.empty()) return fail(line, "call: no " + s.kind + " on '" + s.path + "'");
      if (!handler) return fail(line, "call: no script on '" + s.path + "' has a handler '" + s.handler + "'");
      HandlerArg arg;
      if (handler->arg == ArgKind::None && s.arg) return fail(line, "call: " + s.handler + " takes no argument");
      // A whole number is required and must fit 32 bits: 2147483647 is accepted, while 2147483648,
      // "1.5" or no argument at all is refused before the narrowing cast. A text handler called
      // without an argument gets empty text.
      if (handler->arg == ArgKind::Int) {
        auto n = s.arg ? parseInteger(*s.arg) : std::nullopt;
        if (!n || *n < INT32_MIN || *n > INT32_MAX)
          return fail(line, "call: " + s.handler + " takes a whole number, not '" + s.arg.value_or("") + "'");
        arg.number = int(*n);
      }
      if (handler->arg == ArgKind::Text) arg.text = s.arg.value_or("");
      // The cast gives null for a part that is not a SceneScript; the handler is called on the
      // part itself either way.
      callHook(dynamic_cast<SceneScript*>(part), handler->name.c_str(), [&] { handler->call(*part, arg); });
    });
  }

  void exec(int line, const PressStep& s) {
    // The key goes down inside the frame and is noted in pressed_, from which frame() releases it
    // once the step is over.
    queue(line, std::string("press ") + keyName(s.key), [this, k = s.key] {
      engine().input().press(k);
      pressed_.push_back(k);
    });
  }

  void exec(int line, const MoveStep& s) {
    queue(line, "move " + s.path, [this, line, s] {
      SceneObject* o = findObject(line, s.path, "move");
      if (!o) return;
      Vec3 to;
      if (s.to) {
        to = *s.to;
      } else {
        // The position of `onto` is read when the move takes place, so movement since the step was
        // read is included.
        SceneObject* onto = findObject(line, s.onto, "move");
        if (!onto) return;
        to = onto->position();
      }
      o->setPosition(to);
    });
  }

  // -- at once ---------------------------------------------------------------------------

  void exec(int line, const ShowStep& s) {
    SceneObject* o = findObject(line, s.path, s.show ? "show" : "hide");
    if (!o) return;
    // Outside a frame: mark the hooks this runs so their content faults are logged.
    FaultScope scope(&engine().faults(), nullptr, s.show ? "playtest show" : "playtest hide");
    o->setActive(s.show);
  }

  void exec(int line, const EnableStep& s) {
    const char* command = s.enable ? "enable" : "disable";
    SceneObject* o = findObject(line, s.part.objectPath, command);
    if (!o) return;
    Part* p = findPart(*o, s.part.partKind, s.part.partIndex);
    if (!p) return fail(line, std::string(command) + ": no " + s.part.partKind + " on '" + s.part.objectPath + "'");
    // This runs between frames, so the scope is what ties faults raised by the part's enable or
    // disable hooks to this command.
    FaultScope scope(&engine().faults(), nullptr, command);
    p->setEnabled(s.enable);
  }

  // -- reading ---------------------------------------------------------------------------

  bool holds(const ExpectStep& s, std::string& got) {
    std::string error;
    auto v = readSubject(s.subject, context(), error);
    if (!v) {
      // A subject that cannot be read fails the expectation with its error as the value got. An
      // `expect ... within` can therefore wait for an object that does not exist yet.
      got = error;
      return false;
    }
    Verdict verdict = compareValue(*v, s.op, s.expected, s.tolerance);
    got = display(*v);
    if (!verdict.problem.empty()) got += " (" + verdict.problem + ")";
    return verdict.holds;
  }

  void exec(int line, const ExpectStep& s) {
    std::string got;
    // Without `within` the value is judged as it stands and no frame runs, so an action queued
    // just before has not happened yet.
    if (s.withinFrames == 0) {
      if (holds(s, got)) ++outcome_.passed;
      else fail(line, "expected " + s.text + ", got " + got);
      return;
    }
    // A frame runs before each check, so the state at the start does not count and `within 1`
    // looks once, after one frame. The first frame that holds ends the wait, and the next step
    // continues from there.
    for (int i = 0; i < s.withinFrames; ++i) {
      frame();
      if (holds(s, got)) {
        ++outcome_.passed;
        return;
      }
    }
    // `got` holds what was read after the last frame.
    fail(line, "expected " + s.text + " within " + std::to_string(s.withinFrames) + " frames, got " + got);
  }

  void exec(int line, const DumpStep& s) {
    std::string json = dumpState(context(), store_->all());
    if (s.file.empty()) {
      *config_.out << json << "\n";
      return;
    }
    fs::path file = dataDir(config_.profile) / s.file;
    std::error_code ec;
    // An error here is not reported on its own: if the folder is missing, the file cannot be
    // opened and the check after writing fails.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream f(file, std::ios::trunc);
    f << json << "\n";
    // Closing flushes the buffer, so a write that fails only then still shows in the test that
    // follows.
    f.close();
    if (!f) fail(line, "dump: cannot write " + file.string());
  }

  const RunnerConfig& config_;
  std::string name_;
  fs::path folder_;
  Logger storeLog_;  // outlives the store inside host_
  SqlitePrefsStore* store_ = nullptr;
  Host host_;
  std::string flow_;
  fs::path buildFile_;
  std::optional<BuildTable> build_;
  std::unique_ptr<SceneLoader> buildLoader_;
  std::unique_ptr<SceneLoader> fixtureLoader_;
  Engine::SceneSource buildSource_;
  fs::path fixtureFile_;
  std::set<fs::path> assetRoots_;
  double frameTime_ = kFixedFrameSeconds;
  FrameLoop loop_{host_.engine(), {.frameSeconds = [this] { return frameTime_; }}};
  std::vector<Key> pressed_;
  std::vector<Pending> pending_;
  uint64_t nextAction_ = 0;
  FileOutcome outcome_;
  int line_ = 0;         // the step running now
  size_t logSeen_ = 0;   // engine log lines already looked at, counted from the start
  bool stopped_ = false;
};

}  // namespace

FileOutcome runPlayFile(const fs::path& file, const std::string& displayName, const RunnerConfig& config) {
  // Only a regular file: a FIFO or a device would keep the runner waiting for ever.
  FileRead read = readRegularFile(file, kMaxPlayFileBytes);
  if (!read.text) {
    *config.out << displayName << ":0: " << read.error << "\n";
    return {0, 1};
  }
  std::istringstream in(*read.text);
  FileRun run(file, displayName, config);
  return run.run(in);
}

}  // namespace terminus::playtest
