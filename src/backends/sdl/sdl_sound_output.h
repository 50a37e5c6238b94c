#pragma once
// SdlSoundOutput: the SoundKit's output on SDL2_mixer. Each playing source gets a mixer
// channel of its own (more are made when all are busy); clips are read from their files,
// relative to the content folder, the first time they play and kept for the run.
//
//   - No sound device: open() gives null after one warning, and the game runs silent.
//   - A clip whose file is missing, unreadable or outside the content folder: one warning
//     per file; that clip plays silent.
//   - The global pause holds every channel where it is (Mix_Pause(-1)); a sound started
//     while paused waits, paused, from its start.
//
// Only the main thread calls in. Nothing is registered with the mixer's audio thread (no
// channel-finished callback): the SoundKit already knows, from the clips' lengths, when a
// sound has ended, and stop() of a channel that finished is harmless.
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sound_kit.h"

struct Mix_Chunk;

namespace terminus {
class Logger;
}

namespace terminus::sdl {

class SdlSoundOutput : public SoundOutput {
 public:
  /// Starts SDL's audio and opens the mixer; null (and one warning) when there is no device.
  static std::unique_ptr<SdlSoundOutput> open(Logger& log, std::filesystem::path contentRoot);
  SdlSoundOutput(const SdlSoundOutput&) = delete;
  SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;
  /// Silences every channel, frees the clips and closes the device.
  ~SdlSoundOutput() override;

  void start(Handle source, const SoundClip& clip, bool loop, float volume) override;
  void stop(Handle source) override;
  void setVolume(Handle source, float volume) override;
  void setPaused(bool paused) override;
  void setMasterVolume(float volume) override;

  /// The mixer channel playing for `source`, or -1.
  int channelOf(Handle source) const;

 private:
  SdlSoundOutput(Logger& log, std::filesystem::path root) : log_(log), root_(std::move(root)) {}
  /// The clip's samples, loaded on first use; null when it cannot be (warned once).
  Mix_Chunk* chunk(const SoundClip& clip);
  int freeChannel();

  Logger& log_;
  std::filesystem::path root_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // by file; null: failed, warned
  std::vector<Handle> owners_;                          // by channel: the source it last played
  std::unordered_map<Handle, int> channels_;            // source -> its channel
  bool paused_ = false;
  bool fullWarned_ = false;
};

}  // namespace terminus::sdl
