// The SDL2_mixer sound output on SDL's "disk" audio driver, which writes what the mixer
// plays to a file in real time: what a source starts is heard, the global pause silences
// it where it stands, sources keep their own channels, and clips that cannot be read are
// reported once and play silent.
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "backends/sdl/sdl_sound_output.h"
#include "engine/log.h"
#include "platform/assets.h"

#include "temp_folder.h"
#include "tone_wav.h"

namespace fs = std::filesystem;

namespace terminus::test {
namespace {


std::vector<int16_t> readPcm(const fs::path& file, size_t fromByte) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(std::streamoff(fromByte));
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> pcm(bytes.size() / 2);
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
  return pcm;
}

size_t fileSize(const fs::path& f) {
  std::error_code ec;
  auto n = fs::file_size(f, ec);
  return ec ? 0 : size_t(n);
}

/// Waits (up to a generous limit, for loaded machines) until the mixer has written `bytes`
/// more than `from`; returns the size then.
size_t waitForOutput(const fs::path& f, size_t from, size_t bytes) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fileSize(f) < from + bytes && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fileSize(f);
}

int loudest(const std::vector<int16_t>& pcm) {
  int m = 0;
  for (int16_t s : pcm) m = std::max(m, std::abs(int(s)));
  return m;
}

constexpr size_t kBufferBytes = 1024 * 4;  // one mixer buffer: 1024 stereo 16-bit frames

struct SdlSound : ::testing::Test {
  TempFolder dir;
  fs::path content = dir.path / "content";
  fs::path output = dir.path / "mixed.raw";
  Logger log;
  SoundClip tone{"Tone", 2.0, "audio/tone.wav"};
  std::unique_ptr<sdl::SdlSoundOutput> sound;

  SdlSound() {
    log.setQuiet(true);
    fs::create_directories(content / "audio");
    writeTone(content / "audio" / "tone.wav", 2.0);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  }
  ~SdlSound() override {
    sound.reset();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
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

TEST_F(SdlSound, AStartedClipIsHeardAndThePauseSilencesItUntilResumed) {
  open();
  sound->start(Handle{1, 1}, tone, true, 1.0f);
  size_t at = waitForOutput(output, 0, 8 * kBufferBytes);
  EXPECT_GT(loudest(readPcm(output, 0)), 3000) << "the tone reaches the device";

  sound->setPaused(true);
  // What was mixed before the pause may still be in flight: skip two buffers.
  size_t paused = waitForOutput(output, at, 2 * kBufferBytes);
  size_t later = waitForOutput(output, paused, 6 * kBufferBytes);
  std::vector<int16_t> during = readPcm(output, paused);
  during.resize((later - paused) / 2);
  EXPECT_EQ(loudest(during), 0) << "paused, the device gets silence";

  sound->setPaused(false);
  size_t resumed = waitForOutput(output, later, 2 * kBufferBytes);
  waitForOutput(output, resumed, 6 * kBufferBytes);
  EXPECT_GT(loudest(readPcm(output, resumed)), 3000) << "the tone goes on after the pause";
}

TEST_F(SdlSound, SourcesKeepTheirOwnChannels) {
  open();
  Handle a{1, 1}, b{2, 1};
  sound->start(a, tone, false, 1.0f);
  int first = sound->channelOf(a);
  ASSERT_GE(first, 0);
  sound->stop(a);
  EXPECT_FALSE(Mix_Playing(first));
  EXPECT_EQ(sound->channelOf(a), -1);

  sound->start(b, tone, false, 1.0f);
  EXPECT_EQ(sound->channelOf(b), first) << "the freed channel is taken again";
  sound->stop(a);
  EXPECT_TRUE(Mix_Playing(first)) << "stopping a source that has stopped leaves the channel's new sound alone";

  sound->start(a, tone, false, 1.0f);
  EXPECT_NE(sound->channelOf(a), sound->channelOf(b));
  sound->start(a, tone, false, 1.0f);  // a restart replaces its own sound, not b's
  EXPECT_TRUE(Mix_Playing(sound->channelOf(b)));
  int channels = 0;
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) channels += Mix_Playing(ch) ? 1 : 0;
  EXPECT_EQ(channels, 2);
}

TEST_F(SdlSound, ASoundStartedWhilePausedWaitsAtItsStart) {
  open();
  sound->setPaused(true);
  sound->start(Handle{1, 1}, tone, false, 0.5f);
  int ch = sound->channelOf(Handle{1, 1});
  ASSERT_GE(ch, 0);
  EXPECT_TRUE(Mix_Paused(ch));
  EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 2) << "its own volume, once the pause ends";
  sound->setPaused(false);
  EXPECT_FALSE(Mix_Paused(ch));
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
      {{"Missing", 1, "audio/missing.wav"}, "cannot read 'audio/missing.wav'"},
      {{"Broken", 1, "audio/broken.wav"}, "cannot read 'audio/broken.wav'"},
      {{"Escaping", 1, "../outside.wav"}, "outside the content folder"},
      {{"Absolute", 1, (dir.path / "outside.wav").string()}, "not relative to the content folder"},
      {{"Fileless", 1, ""}, "clip 'Fileless': no file is named"},
  };
  uint32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip.name);
    Handle h{id++, 1};
    sound->start(h, c.clip, false, 1.0f);
    sound->start(h, c.clip, false, 1.0f);
    EXPECT_EQ(warnings(c.warning), 1u);
    EXPECT_EQ(sound->channelOf(h), -1);
  }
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
