#pragma once
// SoundSource: an audio emitter with a current clip that it plays from the start or stops.
//
// A source counts as playing for its clip's length in unscaled (real) seconds; the global
// audio pause holds that count, the time scale does not touch it, and a looped clip plays
// until it is stopped. Hiding or disabling the source stops it. Every play and stop is
// recorded (clip, frame, game time) so playtests can read what was heard. The SoundKit
// advances the playing time at step 8 of each frame and mirrors plays to the windowed
// backend's sound output; headless nothing is heard.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/game_clock.h"
#include "platform/part.h"
#include "platform/refs.h"

namespace terminus {

class Registry;

/// One play or stop, as it happened.
struct SoundRecord {
  enum class Kind { Play, Stop };
  Kind kind = Kind::Play;
  std::string clip;     // the clip's name; empty for a stop of a source that had none
  uint64_t frame = 0;   // GameClock::frame() when it happened
  Nanos gameTime = 0;   // game time of that frame
};

class SoundSource : public Part {
 public:
  bool loop = false;        ///< play the clip over and over until stop()
  float volume = 1.0f;      ///< 0 to 1, before the master volume
  bool playOnWake = false;  ///< play once the object is first active (and the source enabled)

  /// Plays the current clip from its start (a playing source restarts). No clip is a content
  /// fault; a hidden or disabled source plays nothing.
  void play();
  /// Stops at once; recorded even when nothing was playing (the script asked for it).
  void stop();
  /// Changes the clip; a playing source stops first, as a different sound can't go on.
  void setClip(AssetRef<SoundClip> c);
  AssetRef<SoundClip> clip() const { return clip_; }
  bool isPlaying() const { return playing_; }

  /// Every play and stop of this source since the scene started, oldest first. Only the
  /// most recent kRecordWindow..2*kRecordWindow are kept; the counts below are exact.
  const std::vector<SoundRecord>& records() const { return records_; }
  uint64_t playCount() const { return plays_; }
  uint64_t stopCount() const { return stops_; }
  static constexpr size_t kRecordWindow = 1024;

  // Engine side -----------------------------------------------------------------------
  /// Unscaled seconds heard of the current play (0 when stopped).
  double playedSeconds() const { return toSeconds(played_); }
  /// Bumped by every play, so an output can tell a restart from the same play going on.
  uint64_t playSerial() const { return serial_; }
  /// Step 8: `unscaled` real time has passed in frame `frame` and the audio is not paused.
  /// A play started during that same frame is not advanced: its sound starts after it.
  void advance(Nanos unscaled, uint64_t frame);

 protected:
  void onEnabledChanged() override { refreshActivity(); }
  void onActivityChanged() override { refreshActivity(); }

 private:
  friend void registerPlatformParts(Registry& r);
  void refreshActivity();
  /// Stops without being asked to; recorded only when something was playing.
  void halt();
  void record(SoundRecord::Kind kind);

  AssetRef<SoundClip> clip_;
  std::vector<SoundRecord> records_;
  uint64_t plays_ = 0;
  uint64_t stops_ = 0;
  uint64_t serial_ = 0;
  uint64_t startFrame_ = 0;
  Nanos played_ = 0;
  bool playing_ = false;
  bool woken_ = false;
};

}  // namespace terminus
