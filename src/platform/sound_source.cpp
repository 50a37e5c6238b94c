/*
 * Keeps the playing state of a source as plain bookkeeping: play() and stop() set it, count
 * themselves and append a record, while advance() adds real time until an unlooped clip runs out.
 */
#include "platform/sound_source.h"

#include "platform/content_fault.h"
#include "platform/scene.h"

namespace terminus {

void SoundSource::play() {
  Scene* sc = object().scene();
  if (!sc || !activeAndEnabled()) return;
  if (!clip_) {
    reportContentFault("play with no clip on '" + object().path() + "'");
    return;
  }
  playing_ = true;
  played_ = 0;
  startFrame_ = sc->runtime().clock().frame();
  ++serial_;
  ++plays_;
  record(SoundRecord::Kind::Play);
}

void SoundSource::stop() {
  if (!object().scene()) return;
  playing_ = false;
  played_ = 0;
  ++stops_;
  record(SoundRecord::Kind::Stop);
}

void SoundSource::halt() {
  if (playing_) stop();
}

void SoundSource::setClip(AssetRef<SoundClip> c) {
  if (c == clip_) return;
  // Halting comes before the new clip is stored, so the stop record carries the old clip's name.
  halt();
  clip_ = c;
}

void SoundSource::advance(Nanos unscaled, uint64_t frame) {
  if (!playing_ || frame == startFrame_) return;
  played_ += unscaled;
  if (!loop && played_ >= toNanos(clip_ ? clip_->length : 0)) {
    playing_ = false;  // the clip ran out: an end, not a stop
    played_ = 0;
  }
}

void SoundSource::refreshActivity() {
  // Activity toggled while a scene is being built is not yet heard; start() asks again.
  if (!object().scene() || !object().scene()->started()) return;
  if (!activeAndEnabled()) {
    halt();
    return;
  }
  if (woken_) return;
  // Set even when playOnWake is off, so only the first activation can play by itself.
  woken_ = true;
  if (playOnWake) play();
}

void SoundSource::record(SoundRecord::Kind kind) {
  const GameClock& clock = object().scene()->runtime().clock();
  // At 2048 records the oldest 1024 go at once, leaving 1025 after the append, so the costly shift
  // is rare.
  if (records_.size() >= 2 * kRecordWindow)
    records_.erase(records_.begin(), records_.begin() + std::ptrdiff_t(kRecordWindow));
  records_.push_back({kind, clip_ ? clip_->name : std::string(), clock.frame(), clock.now()});
}

}  // namespace terminus
