// The SDL2_mixer sound output on SDL's "dummy" audio driver: what a source starts is heard,
// the global pause silences it where it stands and the resume goes on from there, sources
// keep their own channels, and clips that cannot be read are reported once and play silent.
//
// What the mixer hands the device is caught by its post-mix hook and read by position: the
// test marks the output between its own calls and looks at the buffers mixed after each
// mark. The audio thread may run fast or slow; no check depends on how many buffers it
// mixes in a given time.
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "backends/sdl/sdl_sound_output.h"
#include "engine/log.h"
#include "platform/assets.h"

#include "temp_folder.h"
#include "tone_wav.h"

namespace fs = std::filesystem;

namespace terminus::test {
namespace {

using Buffer = std::vector<int16_t>;  // one mixed buffer: interleaved stereo 16-bit samples

/// Every buffer the mixer mixes while this lives, in order, caught on the audio thread.
/// The mixer must be open for the whole of its life.
class MixedOutput {
 public:
  MixedOutput() {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    EXPECT_EQ(format, AUDIO_S16SYS) << "the buffers are read as 16-bit samples";
    Mix_SetPostMix(&MixedOutput::record, this);
  }
  MixedOutput(const MixedOutput&) = delete;
  MixedOutput& operator=(const MixedOutput&) = delete;
  ~MixedOutput() { Mix_SetPostMix(nullptr, nullptr); }

  /// The number of buffers mixed so far. Every buffer counted was mixed before this call and
  /// every later one after it: setting the hook again takes the mixer's lock, which a mix
  /// holds from start to end, so the mix under way (one that may have begun before the
  /// caller's last Mix_* call) is over when it returns.
  size_t mark() {
    Mix_SetPostMix(&MixedOutput::record, this);
    std::lock_guard lock(mutex_);
    return buffers_.size();
  }

  /// Buffers [from, from + count), waiting for the audio thread to mix them however long
  /// it takes; the limit only ends a test whose mixer has hung.
  std::vector<Buffer> buffers(size_t from, size_t count) {
    std::unique_lock lock(mutex_);
    if (!mixed_.wait_for(lock, std::chrono::minutes(2), [&] { return buffers_.size() >= from + count; }))
      ADD_FAILURE() << "the mixer stopped mixing after " << buffers_.size() << " buffers";
    if (buffers_.size() < from) return {};
    auto first = buffers_.begin() + std::ptrdiff_t(from);
    return {first, first + std::ptrdiff_t(std::min(count, buffers_.size() - from))};
  }
  /// Every buffer from `from` up to now.
  std::vector<Buffer> since(size_t from) { return buffers(from, mark() - from); }

 private:
  static void SDLCALL record(void* self, Uint8* stream, int len) {
    auto* out = static_cast<MixedOutput*>(self);
    Buffer b(size_t(len) / sizeof(int16_t));
    std::memcpy(b.data(), stream, b.size() * sizeof(int16_t));
    {
      std::lock_guard lock(out->mutex_);
      out->buffers_.push_back(std::move(b));
    }
    out->mixed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable mixed_;
  std::vector<Buffer> buffers_;
};

int loudest(const Buffer& b) {
  int m = 0;
  for (int16_t s : b) m = std::max(m, std::abs(int(s)));
  return m;
}

/// The samples of the sound on mixer channel `ch`, as the mixer plays them.
Buffer samplesOn(int ch) {
  const Mix_Chunk* c = Mix_GetChunk(ch);
  if (!c) return {};
  Buffer s(c->alen / sizeof(int16_t));
  std::memcpy(s.data(), c->abuf, s.size() * sizeof(int16_t));
  return s;
}

/// The buffers that are not all silence, one after another.
Buffer heardParts(const std::vector<Buffer>& buffers) {
  Buffer out;
  for (const Buffer& b : buffers)
    if (loudest(b) > 0) out.insert(out.end(), b.begin(), b.end());
  return out;
}

/// Where `heard` first differs from `clip` played over and over from its start; -1: nowhere.
long firstDifference(const Buffer& heard, const Buffer& clip) {
  if (clip.empty()) return heard.empty() ? -1 : 0;
  for (size_t i = 0; i < heard.size(); ++i)
    if (heard[i] != clip[i % clip.size()]) return long(i);
  return -1;
}

constexpr int kHeard = 3000;  // the tone peaks near 12,000; silence is exactly 0

struct SdlSound : ::testing::Test {
  TempFolder dir;
  fs::path content = dir.path / "content";
  Logger log;
  SoundClip tone{"Tone", 2.0, "audio/tone.wav"};
  SoundClip blip{"Blip", 0.05, "audio/blip.wav"};
  std::unique_ptr<sdl::SdlSoundOutput> sound;

  SdlSound() {
    log.setQuiet(true);
    fs::create_directories(content / "audio");
    writeTone(content / "audio" / "tone.wav", 2.0);
    writeTone(content / "audio" / "blip.wav", 0.05);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  ~SdlSound() override {
    sound.reset();
    unsetenv("SDL_AUDIODRIVER");
  }
  void open() {
    sound = sdl::SdlSoundOutput::open(log, content);
    ASSERT_NE(sound, nullptr) << (log.lines().empty() ? "" : log.lines().back());
  }
  size_t warnings(const std::string& about) const {
    size_t n = 0;
    for (const auto& l : log.lines()) n += l.rfind("WARNING SOUND", 0) == 0 && l.find(about) != std::string::npos;
    return n;
  }
};

TEST_F(SdlSound, AStartedClipIsHeardAndThePauseHoldsItWhereItStands) {
  open();
  MixedOutput out;
  const size_t before = out.mark();
  sound->start(Handle{1, 1}, tone, true, 1.0f);
  const size_t started = out.mark();
  const Buffer clip = samplesOn(sound->channelOf(Handle{1, 1}));
  ASSERT_FALSE(clip.empty());
  const std::vector<Buffer> first = out.buffers(started, 8);
  ASSERT_FALSE(first.empty());
  for (const Buffer& b : first) EXPECT_GT(loudest(b), kHeard) << "the tone reaches the device";

  sound->setPaused(true);
  const size_t paused = out.mark();
  out.buffers(paused, 6);  // the mixer runs on, paused, for a while
  for (const Buffer& b : out.since(paused)) EXPECT_EQ(loudest(b), 0) << "paused, the device gets silence";

  sound->setPaused(false);
  const size_t resumed = out.mark();
  for (const Buffer& b : out.buffers(resumed, 8)) EXPECT_GT(loudest(b), kHeard) << "the tone goes on after the pause";

  // Without its silence, the output is the tone from its first sample on, unbroken: the
  // pause lost nothing and repeated nothing.
  Buffer heard = heardParts(out.since(before));
  EXPECT_GE(heard.size(), 16 * first.front().size());
  EXPECT_EQ(firstDifference(heard, clip), -1);
}

TEST_F(SdlSound, ASoundStartedWhilePausedWaitsUnheardUntilTheResume) {
  open();
  MixedOutput out;
  sound->setPaused(true);
  // A short clip, started at once: the mixer marks a paused channel with the tick count,
  // and SDL's clock reads 0 for a millisecond after the audio starts.
  sound->start(Handle{1, 1}, blip, true, 0.5f);
  const size_t started = out.mark();
  int ch = sound->channelOf(Handle{1, 1});
  ASSERT_GE(ch, 0);
  EXPECT_TRUE(Mix_Paused(ch));
  EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 2) << "its own volume, once the pause ends";
  for (const Buffer& b : out.buffers(started, 6)) EXPECT_EQ(loudest(b), 0) << "not heard while paused";

  sound->setPaused(false);
  EXPECT_FALSE(Mix_Paused(ch));
  const size_t resumed = out.mark();
  for (const Buffer& b : out.buffers(resumed, 4)) EXPECT_GT(loudest(b), kHeard / 2) << "heard after the resume";
}

TEST_F(SdlSound, SourcesKeepTheirOwnChannels) {
  // Looping sounds: nothing here may end on its own, however slowly the test runs.
  open();
  Handle a{1, 1}, b{2, 1};
  sound->start(a, tone, true, 1.0f);
  int first = sound->channelOf(a);
  ASSERT_GE(first, 0);
  sound->stop(a);
  EXPECT_FALSE(Mix_Playing(first));
  EXPECT_EQ(sound->channelOf(a), -1);

  sound->start(b, tone, true, 1.0f);
  EXPECT_EQ(sound->channelOf(b), first) << "the freed channel is taken again";
  sound->stop(a);
  EXPECT_TRUE(Mix_Playing(first)) << "stopping a source that has stopped leaves the channel's new sound alone";

  sound->start(a, tone, true, 1.0f);
  EXPECT_NE(sound->channelOf(a), sound->channelOf(b));
  sound->start(a, tone, true, 1.0f);  // a restart replaces its own sound, not b's
  EXPECT_TRUE(Mix_Playing(sound->channelOf(b)));
  int channels = 0;
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) channels += Mix_Playing(ch) ? 1 : 0;
  EXPECT_EQ(channels, 2);
}

TEST_F(SdlSound, ClipsThatCannotBeReadAreReportedOnceAndPlaySilent) {
  std::ofstream(content / "audio" / "broken.wav") << "not a wave file";
  writeTone(dir.path / "outside.wav", 0.5);
  open();
  struct Case {
    SoundClip clip;
    const char* warning;
  };
  const Case cases[] = {
      {{"Missing", 1, "audio/missing.wav"}, "'audio/missing.wav' does not exist"},
      {{"A folder", 1, "audio"}, "'audio' is not a regular file (a folder)"},
      {{"Broken", 1, "audio/broken.wav"}, "cannot read 'audio/broken.wav'"},
      {{"Escaping", 1, "../outside.wav"}, "outside the content folder"},
      {{"Absolute", 1, (dir.path / "outside.wav").string()}, "not relative to the content folder"},
      {{"Fileless", 1, ""}, "clip 'Fileless': no file is named"},
  };
  MixedOutput out;
  const size_t before = out.mark();
  uint32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip.name);
    Handle h{id++, 1};
    sound->start(h, c.clip, false, 1.0f);
    sound->start(h, c.clip, false, 1.0f);
    EXPECT_EQ(warnings(c.warning), 1u);
    EXPECT_EQ(sound->channelOf(h), -1);
  }
  const size_t tried = out.mark();
  for (const Buffer& b : out.buffers(before, tried - before + 2)) EXPECT_EQ(loudest(b), 0) << "nothing is heard";
  sound->start(Handle{99, 1}, tone, false, 1.0f);
  EXPECT_GE(sound->channelOf(Handle{99, 1}), 0) << "a good clip still plays";
}

TEST_F(SdlSound, NoDeviceMeansSilenceAndOneWarning) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  sound = sdl::SdlSoundOutput::open(log, content);
  EXPECT_EQ(sound, nullptr);
  EXPECT_EQ(warnings("the game plays silent"), 1u);
}

}  // namespace
}  // namespace terminus::test
