/*
 * Turns the state of the scene's sound sources into calls on an output, and keeps the caption
 * text. Each frame the sources advance first, then new plays are looked at for captions, and
 * sync() compares every source with its Mirror and sends only the differences. sources_, mirrors_
 * and captioned_ share one index, so they must keep the same length and order.
 */
#include "engine/sound_kit.h"

#include <algorithm>

#include "platform/scene.h"
#include "platform/sound_source.h"

namespace terminus {

void SoundKit::sceneStarted(Scene& scene) {
  sources_.clear();
  for (auto* o : scene.objectsInOrder())
    for (auto& p : o->parts())
      if (auto* s = dynamic_cast<SoundSource*>(p.get())) sources_.push_back(s);
  mirrors_.assign(sources_.size(), Mirror{});
  captioned_.assign(sources_.size(), 0);
  caption_.clear();
  captionLeft_ = 0;
}

void SoundKit::frameUpdate(Scene& scene, const GameClock& clock) {
  if (!scene.runtime().audio().paused()) {
    Nanos dt = toNanos(clock.unscaledDeltaTime());
    for (auto* s : sources_) s->advance(dt, clock.frame());
    // Counted down before new plays are looked at, so a caption that starts this frame keeps its
    // full time.
    captionLeft_ -= dt;
    if (captionLeft_ <= 0) caption_.clear();
  }
  // A play started this frame (scripts run before this step) is captioned from this frame.
  for (size_t i = 0; i < sources_.size(); ++i) {
    const SoundSource& s = *sources_[i];
    if (!s.isPlaying() || s.playSerial() == captioned_[i]) continue;
    // Marked even when the clip has no caption, so each play is looked at once. Of two captioned
    // plays starting in one frame, the later in scene order wins.
    captioned_[i] = s.playSerial();
    const SoundClip* clip = s.clip().get();
    if (!clip || clip->caption.empty()) continue;
    caption_ = clip->caption;
    // A 1 s clip keeps its caption for 2.5 s, a 4 s clip for 4 s.
    captionLeft_ = toNanos(std::max(clip->length, kCaptionSeconds));
  }
  sync(scene);
}

float SoundKit::heardVolume(const SoundSource& s) const {
  const SoundClip* clip = s.clip().get();
  return s.volume * (clip && clip->music ? player_.music : player_.effects);
}

void SoundKit::sync(Scene& scene) {
  if (!output_) return;
  const AudioMixer& mixer = scene.runtime().audio();
  // The scripts set 0 or 1; the player's own master scales what they allow.
  const float master = mixer.masterVolume() * player_.master;
  // An empty optional differs from any value, so a new output is sent the volume even when it is
  // 0.
  if (volumeSent_ != master) {
    volumeSent_ = master;
    output_->setMasterVolume(master);
  }
  const bool paused = mixer.paused() || held_;
  if (pausedSent_ != paused) {
    pausedSent_ = paused;
    output_->setPaused(paused);
  }
  for (size_t i = 0; i < sources_.size(); ++i) {
    SoundSource& s = *sources_[i];
    Mirror& m = mirrors_[i];
    // A replay changes the serial while the source still sounds: it goes out as a new start, with
    // no stop before it.
    if (s.isPlaying() && s.playSerial() != m.serial) {
      m = {s.playSerial(), true, heardVolume(s)};
      output_->start(s.handle(), *s.clip(), s.loop, m.volume);
    } else if (!s.isPlaying() && m.sounding) {
      output_->stop(s.handle());
      m.sounding = false;
    } else if (m.sounding && heardVolume(s) != m.volume) {
      m.volume = heardVolume(s);
      output_->setVolume(s.handle(), m.volume);
    }
  }
}

void SoundKit::sceneEnding(Scene& scene) {
  (void)scene;
  // Must come before the clearing below, which drops the handles and the record of what sounds.
  if (output_)
    for (size_t i = 0; i < sources_.size(); ++i)
      if (mirrors_[i].sounding) output_->stop(sources_[i]->handle());
  sources_.clear();
  mirrors_.clear();
  captioned_.clear();
  caption_.clear();
  captionLeft_ = 0;
}

void SoundKit::setOutput(SoundOutput* output) {
  if (output_ == output) return;
  if (output_)
    for (size_t i = 0; i < sources_.size(); ++i)
      if (mirrors_[i].sounding) output_->stop(sources_[i]->handle());
  output_ = output;
  // The new output hears what plays now from its start, and gets the mixer state afresh.
  mirrors_.assign(sources_.size(), Mirror{});
  volumeSent_.reset();
  pausedSent_.reset();
}

}  // namespace terminus
