#pragma once
// SoundKit: runs the scene's sound sources. At step 8 of every frame it advances each
// playing source by the frame's unscaled time (held while the global audio pause is on),
// then mirrors what changed to the sound output, if there is one. Headless there is none:
// the sources' own records and timing are all there is. Sources are collected when the
// scene starts (scenes make no parts at run time).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/kit.h"
#include "platform/game_clock.h"
#include "platform/handle.h"

namespace terminus {

class SoundClip;
class SoundSource;

/// What the windowed backend implements to make sources heard. Calls come from the main
/// thread, in step 8 (and from SoundKit::sync() at step 10).
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  /// Play `clip` from its start for `source` (replacing what that source played), at
  /// `volume` (0 to 1, before the master volume).
  virtual void start(Handle source, const SoundClip& clip, bool loop, float volume) = 0;
  /// A playing source's volume changed (the player moved a volume setting).
  virtual void setVolume(Handle source, float volume) = 0;
  /// Silence `source`; also called for a source whose clip has already ended.
  virtual void stop(Handle source) = 0;
  /// The global audio pause: paused sounds keep their position.
  virtual void setPaused(bool paused) = 0;
  /// 0 to 1.
  virtual void setMasterVolume(float volume) = 0;
};

/// The player's own volumes (the settings screen), each 0 to 1: the master one times the
/// scripts' master volume, and music or effects times each source's volume, by its clip.
struct PlayerVolumes {
  float master = 1, music = 1, effects = 1;
  bool operator==(const PlayerVolumes&) const = default;
};

class SoundKit : public Kit {
 public:
  /// `output`: null headless; must outlive the kit or be replaced with setOutput(nullptr).
  explicit SoundKit(SoundOutput* output = nullptr) : output_(output) {}

  void sceneStarted(Scene& scene) override;
  void frameUpdate(Scene& scene, const GameClock& clock) override;
  void sceneEnding(Scene& scene) override;

  void setOutput(SoundOutput* output);
  /// The player's volumes; sounding sources take them at the next sync.
  void setPlayerVolumes(const PlayerVolumes& v) { player_ = v; }
  const PlayerVolumes& playerVolumes() const { return player_; }
  /// The backend's own hold (the window lost focus): the output pauses whatever the
  /// scripts' global pause says, and that pause is left as the scripts set it.
  void setHeld(bool held) { held_ = held; }
  /// What the output hears as `s`'s volume: its own times its clip's channel.
  float heardVolume(const SoundSource& s) const;
  /// Mirror plays and stops made since the last sync to the output (step 8 does this; the
  /// backend calls it again before mixing so that a scene loaded at step 9 is heard at once).
  void sync(Scene& scene);
  /// The running scene's sources, in scene order.
  const std::vector<SoundSource*>& sources() const { return sources_; }

  /// The caption of the captioned clip started last (the manifest's "caption", English),
  /// from the frame it starts for its length and at least kCaptionSeconds, unscaled and
  /// held by the audio pause; empty for none. Whether it is shown is the player's setting
  /// (engine/settings.h, captionsShown).
  const std::string& caption() const { return caption_; }
  static constexpr double kCaptionSeconds = 2.5;

 private:
  struct Mirror {
    uint64_t serial = 0;   // the source's play serial last sent to the output
    bool sounding = false; // the output was told to play it and not yet to stop
    float volume = 0;      // the volume last sent for it
  };

  SoundOutput* output_;
  std::vector<SoundSource*> sources_;
  std::vector<uint64_t> captioned_;   // per source: the play serial last looked at for a caption
  std::string caption_;
  Nanos captionLeft_ = 0;             // unscaled time the caption stays
  std::vector<Mirror> mirrors_;
  std::optional<bool> pausedSent_;    // empty: nothing sent to this output yet
  std::optional<float> volumeSent_;
  PlayerVolumes player_;
  bool held_ = false;
};

}  // namespace terminus
