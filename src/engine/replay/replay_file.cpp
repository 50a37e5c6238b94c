/*
 * Turns a replay into bytes and back, and moves those bytes to and from disk. encode appends every
 * field through a Writer, and decode reads them back in the same order through a bounds-checked
 * Reader, so a change to one side needs the same change in the other and a new kFormatVersion.
 * Both sides carry the time and ticks of the last frame from token to token and must start and
 * update them alike. A checksum over everything before it closes the file, and decode compares it
 * before it parses any field. The two file functions know nothing of the format.
 */
#include "engine/replay/replay_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/frame_loop.h"
#include "platform/runtime.h"

namespace terminus::replay {

namespace {

// The first bytes of a file; decode refuses input that does not begin with them.
constexpr char kMagic[8] = {'T', 'R', 'M', 'R', 'P', 'L', 'Y', '\x1a'};
// A frame's time in whole ticks of 100 microseconds where it is one (the window's clock
// hands the engine whole ticks), so a frame usually costs one byte.
constexpr double kTicksPerSecond = 1e4;

// Token kinds: the low three bits of a frame's first byte.
enum Token : uint8_t {
  kSameTime = 0,   // the frame time of the frame before
  kFixedTime = 1,  // kFixedFrameSeconds
  kTickStep = 2,   // the ticks of the frame before plus the signed high nibble
  kTicks = 3,      // varint ticks follow
  kRawTime = 4,    // eight bytes of an IEEE double follow
  kIdleRun = 5,    // varint n: n frames of the same time and no events
  kEnd = 7,
};
constexpr uint8_t kHasEvents = 8;  // bit 3: a varint count of events follows the time

// Gives ticks only when dividing them again yields the very same double, because decode rebuilds
// the time by that division. 0.0167 s gives 167 ticks; a time between two ticks gives nothing and
// is stored raw. The negated range test also turns away NaN, and the upper limit keeps llround in
// range.
std::optional<int64_t> wholeTicks(double seconds) {
  if (!(seconds >= 0 && seconds < 1e6)) return std::nullopt;
  int64_t t = std::llround(seconds * kTicksPerSecond);
  if (double(t) / kTicksPerSecond != seconds) return std::nullopt;
  return t;
}

class Writer {
 public:
  std::string out;
  void byte(uint8_t b) { out.push_back(char(b)); }
  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
  void varint(uint64_t v) {
    while (v >= 0x80) {
      byte(uint8_t(v) | 0x80);
      v >>= 7;
    }
    byte(uint8_t(v));
  }
  // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3.
  void signedVarint(int64_t v) { varint((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
  void fixed64(uint64_t v) {
    // Shifts put the lowest byte first, whatever the byte order of the machine.
    for (int i = 0; i < 8; ++i) byte(uint8_t(v >> (8 * i)));
  }
  void real(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    fixed64(bits);
  }
  void text(const std::string& s) {
    varint(s.size());
    out += s;
  }
};

class Reader {
 public:
  Reader(const std::string& in, size_t end) : in_(in), end_(end) {}
  // Once a read fails this stays false, and reads past the end give zero. Callers can therefore
  // read several fields and test it once afterwards.
  bool ok = true;
  size_t at = 0;
  bool more() const { return ok && at < end_; }
  uint8_t byte() {
    if (at >= end_) {
      ok = false;
      return 0;
    }
    return uint8_t(in_[at++]);
  }
  uint64_t varint() {
    uint64_t v = 0;
    // Ten bytes at most, enough for 64 bits; a tenth byte that still asks for more is a failure.
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = byte();
      v |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return 0;
  }
  int64_t signedVarint() {
    uint64_t z = varint();
    // Undoes the sign folding: 3 gives 1 ^ -1, which is -2.
    return int64_t(z >> 1) ^ -int64_t(z & 1);
  }
  uint64_t fixed64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(byte()) << (8 * i);
    return v;
  }
  double real() {
    uint64_t bits = fixed64();
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  std::string text() {
    uint64_t n = varint();
    // Compares with the bytes left instead of adding n to the position, since a huge n could wrap
    // the sum around.
    if (!ok || n > end_ - at) {
      ok = false;
      return {};
    }
    std::string s = in_.substr(at, n);
    at += n;
    return s;
  }

 private:
  const std::string& in_;
  size_t end_;
};

void writeShared(Writer& w, const SharedValue& v) {
  // The variant's index is the type byte, so the order of SharedValue's alternatives is part of
  // the format: readShared expects int32_t, bool, double, string as 0 to 3.
  w.byte(uint8_t(v.index()));
  if (auto* i = std::get_if<int32_t>(&v)) w.signedVarint(*i);
  else if (auto* b = std::get_if<bool>(&v)) w.byte(*b ? 1 : 0);
  else if (auto* d = std::get_if<double>(&v)) w.real(*d);
  else w.text(std::get<std::string>(v));
}

// Nothing means an unknown type byte. Input that runs out shows only in r.ok, which the caller has
// to test as well.
std::optional<SharedValue> readShared(Reader& r) {
  switch (r.byte()) {
    case 0: return SharedValue(int32_t(r.signedVarint()));
    case 1: return SharedValue(r.byte() != 0);
    case 2: return SharedValue(r.real());
    case 3: return SharedValue(r.text());
    default: return std::nullopt;
  }
}

void writeEvent(Writer& w, const InputEvent& e) {
  w.byte(uint8_t(e.kind));
  switch (e.kind) {
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp:
    case InputEvent::Kind::KeyHeld: w.signedVarint(e.key); break;
    // The handle travels as one number; readEvent takes the index from its low 32 bits and the
    // generation from its high 32 bits.
    case InputEvent::Kind::Button: w.varint(e.button.key()); break;
    case InputEvent::Kind::Load:
      w.byte(e.loadKind);
      w.signedVarint(e.key);
      w.text(e.loadName);
      break;
    case InputEvent::Kind::FocusLost:
    case InputEvent::Kind::FocusGained: break;
  }
}

bool readEvent(Reader& r, InputEvent& e) {
  uint8_t kind = r.byte();
  // The range of InputEvent::Kind; a new kind needs this limit raised and its fields added to both
  // functions.
  if (kind < 1 || kind > 7) return false;
  e.kind = InputEvent::Kind(kind);
  if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyUp || e.kind == InputEvent::Kind::KeyHeld)
    e.key = int32_t(r.signedVarint());
  if (e.kind == InputEvent::Kind::Button) {
    uint64_t k = r.varint();
    e.button = Handle{uint32_t(k), uint32_t(k >> 32)};
  }
  if (e.kind == InputEvent::Kind::Load) {
    e.loadKind = r.byte();
    // Checked before the value is used as a LoadRequest::Kind; a kind numbered above Flow would
    // need a new limit.
    if (e.loadKind > uint8_t(LoadRequest::Kind::Flow)) return false;
    e.key = int32_t(r.signedVarint());
    e.loadName = r.text();
  }
  return r.ok;
}

}  // namespace

std::string hex(uint64_t value) {
  // Sixteen digits and the closing zero.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string encode(const Replay& replay) {
  Writer w;
  w.out.append(kMagic, sizeof kMagic);
  // The version stands right behind the magic, low byte first, where decode can read it before it
  // relies on anything else in the layout.
  w.byte(uint8_t(kFormatVersion & 0xff));
  w.byte(uint8_t(kFormatVersion >> 8));
  const ReplayStart& s = replay.start;
  w.fixed64(s.contentHash);
  w.text(s.program);
  w.text(s.flow);
  w.signedVarint(s.sceneIndex);
  w.text(s.sceneFile);
  w.real(s.timeScale);
  w.real(s.masterVolume);
  w.byte(s.audioPaused ? 1 : 0);
  w.varint(s.store.size());
  for (const auto& [key, value] : s.store) {
    w.text(key);
    w.signedVarint(value);
  }
  w.varint(s.shared.size());
  for (const auto& [name, value] : s.shared) {
    w.text(name);
    writeShared(w, value);
  }

  // decode starts from the same two values. A run whose first frames have the fixed time can thus
  // open with an idle run, while a tick step needs an earlier frame with whole ticks.
  double lastSeconds = kFixedFrameSeconds;
  std::optional<int64_t> lastTicks;
  uint64_t idle = 0;
  // Writes the idle frames counted so far. A single one fits in the one-byte kSameTime; more
  // become a run, so 300 idle frames take three bytes: 05 AC 02.
  auto flushIdle = [&] {
    if (idle == 1) w.byte(kSameTime);
    else if (idle > 1) {
      w.byte(kIdleRun);
      w.varint(idle);
    }
    idle = 0;
  };
  for (const FrameRecord& f : replay.frames) {
    // Compares the bits and not the values, so a NaN time also equals itself.
    const bool same = std::memcmp(&f.seconds, &lastSeconds, sizeof(double)) == 0;
    if (same && f.events.empty()) {
      ++idle;
      continue;
    }
    // The waiting idle frames came before this one and must be written before its token.
    flushIdle();
    const uint8_t events = f.events.empty() ? 0 : kHasEvents;
    auto ticks = wholeTicks(f.seconds);
    if (same) w.byte(kSameTime | events);
    else if (f.seconds == kFixedFrameSeconds) w.byte(kFixedTime | events);
    else if (ticks && lastTicks && *ticks - *lastTicks >= -8 && *ticks - *lastTicks <= 7)
      w.byte(uint8_t(kTickStep | events | uint8_t((*ticks - *lastTicks) << 4)));
    else if (ticks) {
      w.byte(kTicks | events);
      w.varint(uint64_t(*ticks));
    } else {
      w.byte(kRawTime | events);
      w.real(f.seconds);
    }
    if (events) {
      w.varint(f.events.size());
      for (const InputEvent& e : f.events) writeEvent(w, e);
    }
    lastSeconds = f.seconds;
    // Empty after a time that is not whole ticks, so the next frame cannot be written as a step
    // from it.
    lastTicks = ticks;
  }
  // A replay may end in idle frames, which no later frame would flush.
  flushIdle();
  w.byte(kEnd);
  w.varint(replay.checksums.size());
  for (uint64_t c : replay.checksums) w.fixed64(c);
  w.fixed64(replay.finalChecksum);
  w.varint(replay.faultFrame);
  // Covers all bytes so far, magic and version included.
  Fnv64 sum;
  sum.bytes(w.out.data(), w.out.size());
  w.fixed64(sum.h);
  // A member is not moved implicitly on return; without the move the whole buffer would be copied.
  return std::move(w.out);
}

std::optional<Replay> decode(const std::string& bytes, Refusal& refusal, std::string& error) {
  refusal = Refusal::None;
  auto refuse = [&](Refusal why, std::string what) {
    refusal = why;
    error = std::move(what);
    return std::nullopt;
  };
  // The checks go from the outside in: magic, version, length, checksum. A file of another version
  // is thus reported as such and not as damaged.
  if (bytes.size() < sizeof kMagic + 2 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return refuse(Refusal::NotAReplay, "not a replay file (it does not begin as one)");
  const unsigned version = uint8_t(bytes[8]) | unsigned(uint8_t(bytes[9])) << 8;
  if (version != kFormatVersion)
    return refuse(Refusal::OtherVersion, "a replay of format version " + std::to_string(version) +
                                             "; this program plays version " + std::to_string(kFormatVersion) + " only");
  // From here on there are at least 18 bytes, so the subtraction below cannot wrap.
  if (bytes.size() < sizeof kMagic + 2 + 8) return refuse(Refusal::Damaged, "damaged: the file is cut short");
  const size_t body = bytes.size() - 8;
  Fnv64 sum;
  sum.bytes(bytes.data(), body);
  Reader tail(bytes, bytes.size());
  tail.at = body;
  if (tail.fixed64() != sum.h)
    return refuse(Refusal::Damaged, "damaged: its checksum does not match its bytes (cut short or altered)");

  // This reader ends where the checksum begins, so a field that runs too long fails instead of
  // taking checksum bytes as its own.
  Reader r(bytes, body);
  r.at = sizeof kMagic + 2;
  Replay out;
  ReplayStart& s = out.start;
  s.contentHash = r.fixed64();
  s.program = r.text();
  s.flow = r.text();
  s.sceneIndex = int32_t(r.signedVarint());
  s.sceneFile = r.text();
  s.timeScale = r.real();
  s.masterVolume = r.real();
  s.audioPaused = r.byte() != 0;
  // Counts are bounded by the bytes left: a wrong count cannot ask for gigabytes.
  uint64_t n = r.varint();
  if (n > body) return refuse(Refusal::Damaged, "damaged: a saved-key count larger than the file");
  for (uint64_t i = 0; i < n && r.ok; ++i) {
    std::string key = r.text();
    s.store.emplace_back(std::move(key), int32_t(r.signedVarint()));
  }
  n = r.varint();
  if (n > body) return refuse(Refusal::Damaged, "damaged: a shared-value count larger than the file");
  for (uint64_t i = 0; i < n && r.ok; ++i) {
    std::string name = r.text();
    auto v = readShared(r);
    if (!v) return refuse(Refusal::Damaged, "damaged: a shared value of no known type");
    s.shared.emplace_back(std::move(name), std::move(*v));
  }
  if (!r.ok) return refuse(Refusal::Damaged, "damaged: the start of the run is cut short");

  double lastSeconds = kFixedFrameSeconds;
  std::optional<int64_t> lastTicks;
  // An idle run of a few bytes can claim billions of frames, so the file's size is no bound here;
  // 5,184,000 frames is.
  constexpr uint64_t kMostFrames = uint64_t(60) * 60 * 60 * 24;  // a day at 60 frames a second
  for (;;) {
    if (!r.more()) return refuse(Refusal::Damaged, "damaged: the frames end without their end mark");
    const uint8_t t = r.byte();
    const uint8_t kind = t & 7;
    if (kind == kEnd) break;
    if (kind == kIdleRun) {
      uint64_t run = r.varint();
      // Testing run alone first keeps the sum after it from wrapping around.
      if (run > kMostFrames || out.frames.size() + run > kMostFrames)
        return refuse(Refusal::Damaged, "damaged: more frames than a day of play");
      // The time does not change in a run, so lastSeconds and lastTicks stay as they are, just as
      // in encode.
      out.frames.insert(out.frames.end(), run, FrameRecord{.seconds = lastSeconds, .events = {}});
      continue;
    }
    FrameRecord f;
    switch (kind) {
      case kSameTime: f.seconds = lastSeconds; break;
      case kFixedTime: f.seconds = kFixedFrameSeconds; break;
      case kTickStep: {
        if (!lastTicks) return refuse(Refusal::Damaged, "damaged: a frame time step with no frame time before it");
        // The cast to a signed byte comes before the shift so that the sign is kept: E2 gives E0,
        // which is -32, and then -2.
        int64_t step = int8_t(t & 0xf0) >> 4;
        f.seconds = double(*lastTicks + step) / kTicksPerSecond;
        break;
      }
      case kTicks: f.seconds = double(r.varint()) / kTicksPerSecond; break;
      case kRawTime: f.seconds = r.real(); break;
      default: return refuse(Refusal::Damaged, "damaged: an unknown frame token");
    }
    if (t & kHasEvents) {
      uint64_t count = r.varint();
      // encode sets the event bit only when there are events, so a count of zero is refused too.
      if (count == 0 || count > body) return refuse(Refusal::Damaged, "damaged: a frame's event count is wrong");
      for (uint64_t i = 0; i < count; ++i) {
        InputEvent e;
        if (!readEvent(r, e)) return refuse(Refusal::Damaged, "damaged: an event of no known kind");
        f.events.push_back(e);
      }
    } else if (t & 0xf0 && kind != kTickStep) {
      // Without events, high bits are accepted only in a tick step, where they hold the step.
      return refuse(Refusal::Damaged, "damaged: an unknown frame token");
    }
    if (!r.ok) return refuse(Refusal::Damaged, "damaged: a frame is cut short");
    if (out.frames.size() >= kMostFrames) return refuse(Refusal::Damaged, "damaged: more frames than a day of play");
    lastSeconds = f.seconds;
    // Worked out from the time and not from the token, as in encode, so both sides agree on what
    // the next step counts from.
    lastTicks = wholeTicks(f.seconds);
    out.frames.push_back(std::move(f));
  }
  n = r.varint();
  // Each checksum takes eight bytes, which gives a tighter bound than the file's size.
  if (n > body / 8) return refuse(Refusal::Damaged, "damaged: a checksum count larger than the file");
  for (uint64_t i = 0; i < n; ++i) out.checksums.push_back(r.fixed64());
  out.finalChecksum = r.fixed64();
  out.faultFrame = r.varint();
  // Reading must stop exactly at the checksum; left-over bytes are refused as well as missing
  // ones.
  if (!r.ok || r.at != body) return refuse(Refusal::Damaged, "damaged: the end of the file is not as written");
  return out;
}

bool writeReplayFile(const std::filesystem::path& file, const std::string& bytes, std::string& error) {
  std::error_code ec;
  // A failure here is not tested, as opening the file below then fails and reports it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path temp = file.string() + ".part";
  {
    // The inner block closes the stream before the rename, which some platforms refuse for an open
    // file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot write " + temp.string();
      return false;
    }
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Buffered bytes may fail only when they reach the disk, so they are pushed out before the
    // stream is tested.
    out.flush();
    if (!out) {
      error = "cannot write " + temp.string() + " (disk full?)";
      out.close();
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    // The message is built first because the removal below overwrites ec.
    error = "cannot rename " + temp.string() + " to " + file.string() + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

std::optional<std::string> readReplayFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  // Also false for a folder, a missing file or a failed query, so all of these end here.
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "'" + file.string() + "' is not a file to read";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read '" + file.string() + "'";
    return std::nullopt;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read '" + file.string() + "'";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace terminus::replay
