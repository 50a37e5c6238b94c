/*
 * Records what enters an engine frame by frame and feeds it back later, comparing state checksums
 * to find where a playback goes astray. Recorder hooks the input step and the frame end, turning
 * key sets into ordered events; Player replays those events from the input poll. Both take a
 * checksum before handling the input of every kChecksumFrames-th frame, so the two values describe
 * the state after the same number of frames. Counts that run for the whole program are taken
 * relative to a RunBase, so a run begun mid-session can match one played from a fresh engine.
 */
#include "engine/replay/recorder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/playtest/state_dump.h"
#include "platform/part.h"
#include "platform/scene_object.h"

namespace terminus::replay {

namespace {

// The per-second checksum walks every object: it mixes whole words, not bytes.
struct WordMix {
  uint64_t h = 1469598103934665603ull;
  void word(uint64_t w) {
    h = (h ^ w) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 29;
  }
  void floats(float a, float b) {
    uint32_t x, y;
    if (a == 0) a = 0;  // -0 and 0 are the same place
    if (b == 0) b = 0;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    word(uint64_t(x) << 32 | y);
  }
};

// Mixes in the variant's index first, so equal bytes held as different types do not count as the
// same value.
void hashShared(Fnv64& h, const SharedValue& v) {
  h.value(uint8_t(v.index()));
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>) h.text(x);
        else h.value(x);
      },
      v);
}

}  // namespace

uint64_t contentHash(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  // The error-code overloads are used so that an absent folder or a failed listing ends that part
  // of the walk without throwing.
  std::error_code ec;
  for (const char* sub : {"scenes", "prefabs", "builds"}) {
    const auto dir = folder / sub;
    if (!std::filesystem::is_directory(dir, ec)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  }
  if (std::filesystem::is_regular_file(folder / "assets.json", ec)) files.push_back(folder / "assets.json");
  // Paths are made relative before hashing, so the same content in another folder gives the same
  // hash.
  for (auto& f : files) f = f.lexically_relative(folder);
  // Directory iteration has no set order; without the sort, equal content could hash differently.
  std::sort(files.begin(), files.end());
  Fnv64 h;
  for (const auto& rel : files) {
    // The generic form uses forward slashes on each platform, which keeps the hash independent of
    // the native separator.
    h.text(rel.generic_string());
    std::ifstream in(folder / rel, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    h.text(bytes);
  }
  return h.h;
}

RunBase RunBase::of(Engine& engine) {
  return {.frame = engine.clock().frame(),
          .physicsSteps = engine.physicsSteps(),
          .faults = engine.faults().count(),
          .logLines = engine.debugLog().written(),
          .links = engine.links().opened().size()};
}

uint64_t stateChecksum(Engine& engine, const StoreEntries& store, const RunBase& base) {
  Fnv64 h;
  h.value(engine.clock().now());
  h.value(engine.clock().timeScale());
  // Counted from the run's start: with 500 steps before the run and 620 now, 120 is hashed, which
  // is what a fresh engine would have reached.
  h.value(engine.physicsSteps() - base.physicsSteps);
  h.value(engine.faults().count() - base.faults);
  if (Scene* sc = engine.scene()) {
    h.text(sc->name());
    WordMix m;
    for (SceneObject* o : sc->objectsInOrder()) {
      // The local transform: the world pose follows from the locals, and costs no walk up.
      const Vec3 p = o->localPosition(), s = o->localScale();
      const Quat q = o->localRotation();
      m.floats(p.x, p.y), m.floats(p.z, q.x), m.floats(q.y, q.z), m.floats(q.w, s.x), m.floats(s.y, s.z);
      uint64_t flags = o->activeSelf();
      // Bit 0 already holds the object's own active flag, so its parts begin at bit 1.
      int bit = 1;
      for (auto& part : o->parts()) {
        // After 63 parts the word is full; it is mixed in and the next part starts a new word at
        // bit 0. Shifting by 64 would be undefined.
        if (bit == 64) m.word(flags), flags = 0, bit = 0;
        flags |= uint64_t(part->enabled()) << bit++;
      }
      m.word(flags);
    }
    h.value(m.h);
  }
  for (auto& entry : engine.registry().sharedValues()) hashShared(h, entry.get());
  for (auto& [key, value] : store) {
    h.text(key);
    h.value(value);
  }
  return h.h;
}

uint64_t dumpChecksum(Engine& engine, PrefsStore& prefs, const StoreEntries& store, const RunBase& base) {
  using nlohmann::json;
  // Parsing without exceptions gives a discarded value for text that is not JSON, and the checksum
  // is then 0.
  json doc = json::parse(playtest::dumpState({.engine = engine, .prefs = prefs, .log = engine.log()}, store),
                         nullptr, false);
  if (doc.is_discarded()) return 0;
  // The run's own share of what the engine counts and keeps since the program started.
  json& clock = doc["clock"];
  clock["frame"] = clock["frame"].get<uint64_t>() - base.frame;
  clock["physicsSteps"] = clock["physicsSteps"].get<uint64_t>() - base.physicsSteps;
  auto keepLast = [](json& list, uint64_t n) {
    // Drops the oldest entries, those from before the run: a list of 12 with n = 3 loses its first
    // 9. A list no longer than n is left whole.
    if (list.is_array() && list.size() > n) list.erase(list.begin(), list.end() - std::ptrdiff_t(n));
  };
  keepLast(doc["log"], engine.debugLog().written() - base.logLines);
  keepLast(doc["links"], engine.links().opened().size() - base.links);
  keepLast(doc["faults"], engine.faults().count() - base.faults);
  Fnv64 h;
  // Compact output with sorted keys gives one text for one state. Invalid UTF-8 is replaced,
  // because dump would otherwise throw on it.
  h.text(doc.dump(-1, ' ', false, json::error_handler_t::replace));
  return h.h;
}

ReplayStart startOf(Engine& engine, const StoreEntries& store) {
  ReplayStart s;
  s.store = store;
  for (auto& entry : engine.registry().sharedValues()) s.shared.emplace_back(entry.name, entry.get());
  s.timeScale = engine.clock().timeScale();
  s.masterVolume = engine.audio().masterVolume();
  s.audioPaused = engine.audio().paused();
  return s;
}

void applyStart(Engine& engine, const ReplayStart& start) {
  for (const auto& [name, value] : start.shared)
    if (const auto* v = engine.registry().sharedValue(name)) v->set(value);
  engine.clock().setTimeScale(start.timeScale);
  engine.audio().setMasterVolume(float(start.masterVolume));
  engine.audio().setPaused(start.audioPaused);
}

// -- Recorder ------------------------------------------------------------------------------

Recorder::Recorder(Engine& engine, ReplayStart start, ReadStore store, std::optional<RunBase> base)
    : engine_(engine), store_(std::move(store)), base_(base.value_or(RunBase::of(engine))) {
  replay_.start = std::move(start);
  // Both taps capture `this`, so the engine must outlive the Recorder and the destructor has to
  // remove them.
  engine_.setInputTap([this](Engine& e) { capture(e); });
  engine_.setFrameEndTap([this](Engine& e) {
    // The frame's record was already added at its input step, so the size is its 1-based number
    // and 0 can mean no fault. Testing for 0 also makes the callback run once per run; restart()
    // resets it.
    if (replay_.faultFrame == 0 && e.faults().count() > base_.faults && !replay_.frames.empty()) {
      replay_.faultFrame = replay_.frames.size();
      if (onFault_) onFault_();
    }
    if (onFrameEnd_) onFrameEnd_();
  });
}

void Recorder::restart(ReplayStart start, RunBase base) {
  replay_ = Replay{};
  replay_.start = std::move(start);
  base_ = base;
  // The played-back engine starts with no key held: what is held now is held from its
  // first frame on.
  held_.clear();
}

Recorder::~Recorder() {
  engine_.setInputTap({});
  engine_.setFrameEndTap({});
}

void Recorder::focusChanged(bool focused) {
  pending_.push_back({.kind = focused ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost});
}

void Recorder::capture(Engine& engine) {
  const uint64_t n = replay_.frames.size();  // frames that ran before this one
  // Taken before this frame's record is added, so it describes the state the first n frames left.
  // The entry for n frames sits at n / kChecksumFrames - 1, where Player looks it up.
  if (n > 0 && n % kChecksumFrames == 0) replay_.checksums.push_back(stateChecksum(engine, store_(), base_));

  FrameRecord f;
  f.seconds = engine.clock().unscaledDeltaTime();
  f.events = std::move(pending_);
  // A moved-from vector has no guaranteed contents, so it is emptied explicitly before it collects
  // the next frame's events.
  pending_.clear();
  const Input& in = engine.input();
  // Downs went down in this frame; holds became held between frames, their down already
  // cleared; ups let go (a key down and up in one frame is in both).
  std::vector<int> downs(in.downKeys().begin(), in.downKeys().end()), holds, ups;
  for (int k : in.heldKeys())
    if (!held_.count(k) && !in.downKeys().count(k)) holds.push_back(k);
  for (int k : held_)
    if (!in.heldKeys().count(k)) ups.push_back(k);
  // Finds a key tapped within one frame: it is in downs but neither held now nor held before. A
  // key that was held before is left out here because the loop above has already listed it.
  for (int k : downs)
    if (!in.heldKeys().count(k) && !held_.count(k)) ups.push_back(k);
  // An unordered set gives its keys in no set order; sorting makes the same input give the same
  // list of events.
  std::sort(downs.begin(), downs.end());
  std::sort(holds.begin(), holds.end());
  std::sort(ups.begin(), ups.end());
  // Downs go before ups, so when Player applies them in sequence a key tapped in one frame ends
  // released.
  for (int k : downs) f.events.push_back({.kind = InputEvent::Kind::KeyDown, .key = k});
  for (int k : holds) f.events.push_back({.kind = InputEvent::Kind::KeyHeld, .key = k});
  for (int k : ups) f.events.push_back({.kind = InputEvent::Kind::KeyUp, .key = k});
  for (Handle b : engine.queuedButtonPresses()) f.events.push_back({.kind = InputEvent::Kind::Button, .button = b});
  for (const LoadRequest& l : engine.outsideLoads())
    f.events.push_back({.kind = InputEvent::Kind::Load, .key = l.index, .loadKind = uint8_t(l.kind), .loadName = l.name});
  // Updated only after the comparisons, since they need the keys held at the previous frame.
  held_ = in.heldKeys();
  replay_.frames.push_back(std::move(f));
}

Replay Recorder::finish(PrefsStore& prefs) {
  // A copy, so recording can go on and finish() can be called again later.
  Replay out = replay_;
  out.finalChecksum = dumpChecksum(engine_, prefs, store_(), base_);
  return out;
}

// -- Player --------------------------------------------------------------------------------

Player::Player(Engine& engine, const Replay& replay, ReadStore store)
    : engine_(engine), replay_(replay), store_(std::move(store)) {
  // The callback captures `this` and the replay is held by reference, so both the engine and the
  // replay must outlive the Player.
  engine_.setInputPoll([this](Engine& e) { poll(e); });
}

Player::~Player() { engine_.setInputPoll({}); }

// Past the last frame there is no recorded time, so the fixed frame time is given.
double Player::nextSeconds() const { return done() ? kFixedFrameSeconds : replay_.frames[next_].seconds; }

void Player::poll(Engine& engine) {
  if (done()) return;
  // `next_` frames have been fed so far, the same count capture() had when it took its checksum.
  const uint64_t n = next_;
  if (n > 0 && n % kChecksumFrames == 0) {
    const size_t i = n / kChecksumFrames - 1;
    // Comparison stops at the first mismatch, which leaves `firstDifferent_` and `lastMatching_`
    // bracketing the place where the runs parted. A checksum the replay does not have is passed
    // over.
    if (i < replay_.checksums.size() && firstDifferent_ == 0) {
      // No base is given, so the counts start from zero: the playing engine is expected to have
      // begun with this run.
      if (stateChecksum(engine, store_()) == replay_.checksums[i]) lastMatching_ = n;
      else firstDifferent_ = n;
    }
  }
  Input& in = engine.input();
  // Applied in the order recorded, which puts each key's down before its up.
  for (const InputEvent& e : replay_.frames[next_].events) {
    switch (e.kind) {
      case InputEvent::Kind::KeyDown: in.press(Key(e.key)); break;
      case InputEvent::Kind::KeyUp: in.release(Key(e.key)); break;
      case InputEvent::Kind::KeyHeld: in.hold(Key(e.key)); break;
      case InputEvent::Kind::Load:
        engine.requestLoad({.kind = LoadRequest::Kind(e.loadKind), .index = e.key, .name = e.loadName});
        break;
      case InputEvent::Kind::Button: engine.queueButtonPress(e.button); break;
      case InputEvent::Kind::FocusLost:
      case InputEvent::Kind::FocusGained: break;  // what it changed is in the keys let go
    }
  }
  // Advanced in the input step, so done() already holds while the last frame is still running.
  ++next_;
}

}  // namespace terminus::replay
