#include "engine/sound_kit.h"

#include "platform/scene.h"
#include "platform/sound_source.h"

namespace terminus {

void SoundKit::sceneStarted(Scene& scene) {
  sources_.clear();
  for (auto* o : scene.objectsInOrder())
    for (auto& p : o->parts())
      if (auto* s = dynamic_cast<SoundSource*>(p.get())) sources_.push_back(s);
  mirrors_.assign(sources_.size(), Mirror{});
}

void SoundKit::frameUpdate(Scene& scene, const GameClock& clock) {
  if (!scene.runtime().audio().paused()) {
    Nanos dt = toNanos(clock.unscaledDeltaTime());
    for (auto* s : sources_) s->advance(dt, clock.frame());
  }
  sync(scene);
}

void SoundKit::sync(Scene& scene) {
  if (!output_) return;
  const AudioMixer& mixer = scene.runtime().audio();
  if (volumeSent_ != mixer.masterVolume()) {
    volumeSent_ = mixer.masterVolume();
    output_->setMasterVolume(*volumeSent_);
  }
  if (pausedSent_ != mixer.paused()) {
    pausedSent_ = mixer.paused();
    output_->setPaused(*pausedSent_);
  }
  for (size_t i = 0; i < sources_.size(); ++i) {
    SoundSource& s = *sources_[i];
    Mirror& m = mirrors_[i];
    if (s.isPlaying() && s.playSerial() != m.serial) {
      output_->start(s.handle(), *s.clip(), s.loop, s.volume);
      m = {s.playSerial(), true};
    } else if (!s.isPlaying() && m.sounding) {
      output_->stop(s.handle());
      m.sounding = false;
    }
  }
}

void SoundKit::sceneEnding(Scene& scene) {
  (void)scene;
  if (output_)
    for (size_t i = 0; i < sources_.size(); ++i)
      if (mirrors_[i].sounding) output_->stop(sources_[i]->handle());
  sources_.clear();
  mirrors_.clear();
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
