#pragma once
// Engine-wide sound settings: master volume and the global pause. Both survive scene loads.
namespace terminus {

class AudioMixer {
 public:
  /// 0 (mute) to 1.
  float masterVolume() const { return masterVolume_; }
  void setMasterVolume(float v) { masterVolume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
  /// Pauses every sound source; paused sounds keep their position.
  bool paused() const { return paused_; }
  void setPaused(bool p) { paused_ = p; }

 private:
  float masterVolume_ = 1.0f;
  bool paused_ = false;
};

}  // namespace terminus
