/*
 * Keeps a run as timed poses and checkpoint times, gives the pose at a moment by interpolation,
 * words the gap to the best run, and stores a run as bytes with a checksum at the end.
 * keepIfBetter reads the kept file through loadGhost and decodeGhost, compares finish times, and
 * writes through encodeGhost. The byte layout carries no field names, so encodeGhost and
 * decodeGhost must agree on order and width. Samples must stay in time order, because the pose
 * lookup is a binary search.
 */
#include "engine/replay/ghost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/replay/replay_file.h"

namespace terminus::replay {

namespace {

constexpr char kGhostMagic[8] = {'T', 'R', 'M', 'G', 'H', 'S', 'T', '\x1a'};
// Written as two bytes; decodeGhost refuses any other number, so a changed layout needs a new one.
constexpr uint16_t kGhostVersion = 1;
constexpr size_t kMostSamples = size_t(10) * 60 * 60 * 24;  // a day at ten a second

// Shifts put the lowest byte first whatever the machine's own byte order, so 0x0102 starts with
// the bytes 02 01.
void put64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
}
void putFloat(std::string& out, float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(b >> (8 * i))));
}

// Reads little-endian values in sequence from a string it only refers to, which must outlive it. A
// read past the end clears `ok`, returns 0 and leaves `at` where it was, so callers can read
// several fields and test `ok` afterwards. `at` must not exceed the size, or the unsigned
// subtraction would wrap.
struct In {
  const std::string& s;
  size_t at = 0;
  bool ok = true;
  uint64_t u64() {
    if (s.size() - at < 8) return ok = false, 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(uint8_t(s[at + i])) << (8 * i);
    at += 8;
    return v;
  }
  float f32() {
    if (s.size() - at < 4) return ok = false, 0.0f;
    uint32_t b = 0;
    for (int i = 0; i < 4; ++i) b |= uint32_t(uint8_t(s[at + i])) << (8 * i);
    at += 4;
    float f;
    std::memcpy(&f, &b, 4);
    return f;
  }
};

}  // namespace

void GhostRecorder::frame(Nanos now, Vec3 position, Quat rotation) {
  // The gap is measured from the last sample kept, not from a fixed grid: with 16 ms frames from
  // 0, the next samples fall at 112 ms and 224 ms.
  if (!run_.samples.empty() && now - run_.samples.back().time < kGhostSampleNanos) return;
  run_.samples.push_back({now, position, rotation});
}

std::optional<GhostRun::Sample> ghostPoseAt(const GhostRun& run, Nanos t) {
  const auto& s = run.samples;
  if (s.empty()) return std::nullopt;
  if (t <= s.front().time) return s.front();
  if (t >= s.back().time) return s.back();
  // The two returns above leave t strictly between the first and last times, so the first sample
  // later than t exists and has one before it.
  auto after = std::upper_bound(s.begin(), s.end(), t, [](Nanos v, const GhostRun::Sample& x) { return v < x.time; });
  const GhostRun::Sample& b = *after;
  const GhostRun::Sample& a = *(after - 1);
  // Times are subtracted as integers first, which keeps precision late in a run. Samples at 100 ms
  // and 200 ms with t at 150 ms give k = 0.5.
  const float k = b.time > a.time ? float(double(t - a.time) / double(b.time - a.time)) : 0.0f;
  return GhostRun::Sample{t, lerp(a.position, b.position, k), slerp(a.rotation, b.rotation, k)};
}

std::string checkpointDifference(Nanos mine, Nanos best) {
  // Rounding comes before the zero test, so a gap of -0.04 s reads "0.0 s" without a sign.
  const long long tenths = std::llround(double(mine - best) / 1e8);
  char text[32];
  if (tenths == 0) return "0.0 s";
  // The sign is written apart from the digits: -4 tenths divided by 10 is 0, which would lose the
  // minus of "-0.4 s".
  std::snprintf(text, sizeof text, "%c%lld.%lld s", tenths < 0 ? '-' : '+', std::llabs(tenths) / 10, std::llabs(tenths) % 10);
  return text;
}

std::optional<std::string> differenceAt(const GhostRun& best, size_t index, Nanos mine) {
  if (index >= best.checkpoints.size()) return std::nullopt;
  return checkpointDifference(mine, best.checkpoints[index]);
}

void GhostCheckpointText::passed(Nanos now) {
  // Counted even when there is no best run, so the index stays that of the checkpoint in this run.
  const size_t index = passed_++;
  auto diff = best_ ? differenceAt(*best_, index, now) : std::nullopt;
  text_ = diff ? *diff : std::string();
  at_ = now;
}

std::optional<std::string> GhostCheckpointText::shown(Nanos now) const {
  // The end is exclusive: a checkpoint passed at 10 s shows until just before 13 s. A clock that
  // reads earlier than the checkpoint shows nothing.
  if (text_.empty() || now < at_ || now - at_ >= kShownNanos) return std::nullopt;
  return text_;
}

bool isBetter(const GhostRun& run, const GhostRun* best) {
  if (run.finish <= 0) return false;
  // A kept run with no finish time loses to any finished one; an equal time leaves the kept run in
  // place.
  return !best || best->finish <= 0 || run.finish < best->finish;
}

std::string encodeGhost(const GhostRun& run) {
  std::string out(kGhostMagic, sizeof kGhostMagic);
  out.push_back(char(kGhostVersion & 0xff));
  out.push_back(char(kGhostVersion >> 8));
  put64(out, uint64_t(run.finish));
  put64(out, run.checkpoints.size());
  for (Nanos c : run.checkpoints) put64(out, uint64_t(c));
  put64(out, run.samples.size());
  for (const auto& s : run.samples) {
    put64(out, uint64_t(s.time));
    // Seven floats of 4 bytes and the 8-byte time make 36 bytes a sample, the size decodeGhost
    // uses to bound the count.
    for (float f : {s.position.x, s.position.y, s.position.z, s.rotation.w, s.rotation.x, s.rotation.y, s.rotation.z})
      putFloat(out, f);
  }
  // Covers every byte before it, so it has to be the last field appended.
  Fnv64 sum;
  sum.bytes(out.data(), out.size());
  put64(out, sum.h);
  return out;
}

std::optional<GhostRun> decodeGhost(const std::string& bytes, std::string& error) {
  // Magic, version and checksum need 18 bytes; the reads at bytes 8 and 9 and the `size() - 8`
  // below rely on this.
  if (bytes.size() < sizeof kGhostMagic + 2 + 8 || std::memcmp(bytes.data(), kGhostMagic, sizeof kGhostMagic) != 0) {
    error = "not a ghost file";
    return std::nullopt;
  }
  const unsigned version = uint8_t(bytes[8]) | unsigned(uint8_t(bytes[9])) << 8;
  // Checked before the checksum, so a file of another version is reported as that and not as
  // damage.
  if (version != kGhostVersion) {
    error = "a ghost of format version " + std::to_string(version);
    return std::nullopt;
  }
  Fnv64 sum;
  sum.bytes(bytes.data(), bytes.size() - 8);
  In tail{bytes, bytes.size() - 8};
  if (tail.u64() != sum.h) {
    error = "damaged: its checksum does not match its bytes";
    return std::nullopt;
  }
  const std::string body = bytes.substr(0, bytes.size() - 8);
  In in{body, 10};
  GhostRun run;
  run.finish = Nanos(in.u64());
  uint64_t n = in.u64();
  // Each checkpoint takes 8 bytes, so a count larger than the body could hold is refused before
  // the loop grows the vector.
  if (n > body.size() / 8) n = 0, in.ok = false;
  for (uint64_t i = 0; i < n && in.ok; ++i) run.checkpoints.push_back(Nanos(in.u64()));
  n = in.u64();
  if (n > kMostSamples || n > body.size() / 36) n = 0, in.ok = false;
  for (uint64_t i = 0; i < n && in.ok; ++i) {
    GhostRun::Sample s;
    s.time = Nanos(in.u64());
    // A braced list is evaluated left to right, so x, y and z are read in file order. The rotation
    // is read into named values first because the order of function arguments is not fixed.
    s.position = {in.f32(), in.f32(), in.f32()};
    const float w = in.f32(), x = in.f32(), y = in.f32(), z = in.f32();
    s.rotation = Quat(w, x, y, z);
    // ghostPoseAt searches by time, so a sample earlier than the one before it rejects the run;
    // equal times are accepted.
    if (!run.samples.empty() && s.time < run.samples.back().time) in.ok = false;
    run.samples.push_back(s);
  }
  // Bytes left over after the last sample are refused just as a short file is.
  if (!in.ok || in.at != body.size()) {
    error = "damaged: its contents are not as written";
    return std::nullopt;
  }
  return run;
}

std::filesystem::path ghostFile(const std::filesystem::path& dataFolder, const std::string& flow, int level) {
  return dataFolder / "ghosts" / (flow + "_level" + std::to_string(level) + ".ghost");
}

std::optional<GhostRun> loadGhost(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  // No file yet is an ordinary case: `error` is left untouched, which lets the caller tell it from
  // a bad file.
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  auto bytes = readReplayFile(file, error);
  if (!bytes) return std::nullopt;
  auto run = decodeGhost(*bytes, error);
  if (!run) error = file.string() + ": " + error;
  return run;
}

bool keepIfBetter(const std::filesystem::path& file, const GhostRun& run, std::string& error) {
  std::string ignored;
  auto best = loadGhost(file, ignored);  // a damaged one is beaten by any finished run
  if (!isBetter(run, best ? &*best : nullptr)) return false;
  return writeReplayFile(file, encodeGhost(run), error);
}

}  // namespace terminus::replay
