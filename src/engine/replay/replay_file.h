#pragma once
// A recorded run: what the run started from (the content's identity, the program, the
// flow, the first scene, the saved keys and shared values) and, frame by frame, only what
// came from outside the engine (the frame time, keys going down and up, buttons pressed,
// the window's focus). The byte format is in docs/replay-format.md; encode and decode are
// its one implementation.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/handle.h"
#include "platform/registry.h"

namespace terminus::replay {

/// The format version this program writes and reads; any other is refused.
inline constexpr uint16_t kFormatVersion = 2;
/// State checksums are kept every this many frames (one second at the fixed clock).
inline constexpr uint32_t kChecksumFrames = 60;

struct InputEvent {
  /// KeyHeld: held from this frame on without going down in it (pressed between frames).
  /// Load: a scene load asked for from outside a frame (the window's way back to the title).
  enum class Kind : uint8_t { KeyDown = 1, KeyUp = 2, Button = 3, FocusLost = 4, FocusGained = 5, KeyHeld = 6, Load = 7 };
  Kind kind{};
  int32_t key = 0;     ///< KeyDown, KeyUp, KeyHeld: the engine's key code (platform/input.h); Load: the index
  Handle button{};     ///< Button: the pressed button's part
  uint8_t loadKind = 0;   ///< Load: LoadRequest::Kind
  std::string loadName{};  ///< Load: the scene or flow name
  bool operator==(const InputEvent&) const = default;
};

struct FrameRecord {
  double seconds = 0;  ///< the unscaled frame time handed to the engine
  std::vector<InputEvent> events{};
  bool operator==(const FrameRecord&) const = default;
};

/// What the run started from.
struct ReplayStart {
  uint64_t contentHash = 0;       ///< content_hash.h
  std::string program;            ///< the program's version
  std::string flow;               ///< the build ("bus", "jeep", "title")
  int32_t sceneIndex = 0;         ///< the flow's scene the run started in
  std::string sceneFile;          ///< or this scene file (relative to the content), when set
  std::vector<std::pair<std::string, int32_t>> store;  ///< saved keys, sorted by key
  std::vector<std::pair<std::string, SharedValue>> shared;  ///< shared values by name
  double timeScale = 1;
  double masterVolume = 1;        ///< the scripts' master volume (engine-wide, kept over loads)
  bool audioPaused = false;       ///< the scripts' audio pause (engine-wide, kept over loads)
  bool operator==(const ReplayStart&) const = default;
};

struct Replay {
  ReplayStart start;
  std::vector<FrameRecord> frames;
  /// Checksum of the state at the input step of frame kChecksumFrames * (i + 1) + 1, that
  /// is after that many frames ran.
  std::vector<uint64_t> checksums;
  /// Checksum of the whole state dump after the last frame.
  uint64_t finalChecksum = 0;
  /// The first frame (1-based) in which a content or script fault was logged; 0: none.
  uint64_t faultFrame = 0;
  bool operator==(const Replay&) const = default;
};

/// Why a file is not played.
enum class Refusal { None, NotAReplay, OtherVersion, Damaged };

std::string encode(const Replay& replay);
/// The replay in `bytes`, or nothing with `refusal` and `error` saying what is wrong.
std::optional<Replay> decode(const std::string& bytes, Refusal& refusal, std::string& error);

/// Writes to a temporary file beside `file`, then renames it over: a crash leaves the
/// last complete replay. False and `error` on failure.
bool writeReplayFile(const std::filesystem::path& file, const std::string& bytes, std::string& error);
/// The file's bytes, or nothing and `error`.
std::optional<std::string> readReplayFile(const std::filesystem::path& file, std::string& error);

/// FNV-1a, 64 bits: the checksums and the content hash.
struct Fnv64 {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  template <class T>
  void value(const T& v) { bytes(&v, sizeof v); }
  void text(std::string_view s) {
    value(uint64_t(s.size()));
    bytes(s.data(), s.size());
  }
};

/// "0123456789abcdef": a checksum as the commands print it.
std::string hex(uint64_t value);

}  // namespace terminus::replay
