#include "backends/sdl/sdl_sound_output.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "backends/sdl/content_file.h"
#include "engine/log.h"
#include "platform/assets.h"

namespace terminus::sdl {

namespace {

constexpr int kFrequency = 44100;
constexpr int kBufferFrames = 1024;  // about 23 ms: short enough for a horn, long enough for llvmpipe frames
constexpr int kFirstChannels = 32;
constexpr int kMostChannels = 256;

// ALSA's library prints its own complaints to stderr (a dozen lines on a machine without a
// sound card) while SDL probes for a device, before the game's one warning says the same.
// SDL loads the library by this name, which gives it the same instance, so its error
// handler is replaced with one that says nothing. The handle stays open for the run.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
  static const bool done = [] {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return true;
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"))) set(&silentAlsaError);
    return true;
  }();
  (void)done;
}

int mixVolume(float v) {
  if (!std::isfinite(v)) return 0;
  return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<SdlSoundOutput> SdlSoundOutput::open(Logger& log, std::filesystem::path contentRoot) {
  quietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log.warning("SOUND", std::string("no sound device (") + SDL_GetError() + "); the game plays silent");
    return nullptr;
  }
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
    log.warning("SOUND", std::string("no sound device (") + Mix_GetError() + "); the game plays silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MP3);  // WAV needs none; what is missing stays unread
  // The mixer marks a paused channel with SDL's millisecond count, and a mark of 0 means
  // "not paused": until SDL's clock has passed its first millisecond a pause would not hold.
  while (SDL_GetTicks64() == 0) SDL_Delay(1);
  std::unique_ptr<SdlSoundOutput> out(new SdlSoundOutput(log, std::move(contentRoot)));
  out->owners_.assign(size_t(Mix_AllocateChannels(kFirstChannels)), Handle{});
  const char* driver = SDL_GetCurrentAudioDriver();
  log.info("SOUND", std::string("mixer open on the '") + (driver ? driver : "?") + "' audio driver");
  return out;
}

SdlSoundOutput::~SdlSoundOutput() {
  Mix_HaltChannel(-1);
  for (auto& [file, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlSoundOutput::chunk(const SoundClip& clip) {
  // Clips that share a file share its samples; a clip without a file is its own entry, so
  // each is reported.
  std::string key = clip.file.empty() ? "\x01" + clip.name : clip.file;
  auto it = chunks_.find(key);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk*& c = chunks_[key];
  std::string why;
  auto bytes = readContentMedia(root_, clip.file, why);
  if (!bytes) {
    log_.warning("SOUND", "clip '" + clip.name + "': " + why + "; it plays silent");
    return c;
  }
  c = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), int(bytes->size())), 1);
  if (!c) log_.warning("SOUND", "clip '" + clip.name + "': cannot read '" + clip.file + "' (" + Mix_GetError() + "); it plays silent");
  return c;
}

int SdlSoundOutput::freeChannel() {
  // A paused channel still counts as playing: it holds its sound for the resume.
  for (int ch = 0; ch < int(owners_.size()); ++ch)
    if (!Mix_Playing(ch)) return ch;
  if (int(owners_.size()) >= kMostChannels) return -1;
  int before = int(owners_.size());
  int now = Mix_AllocateChannels(std::min(kMostChannels, before * 2));
  owners_.resize(size_t(now), Handle{});
  return now > before ? before : -1;
}

void SdlSoundOutput::start(Handle source, const SoundClip& clip, bool loop, float volume) {
  stop(source);
  Mix_Chunk* c = chunk(clip);
  if (!c) return;
  int ch = freeChannel();
  if (ch < 0) {
    if (!fullWarned_) log_.warning("SOUND", "every mixer channel is busy; new sounds are dropped until one frees");
    fullWarned_ = true;
    return;
  }
  // The channel's last owner finished; it no longer plays there.
  if (auto old = channels_.find(owners_[size_t(ch)]); old != channels_.end() && old->second == ch) channels_.erase(old);
  // While the game is paused a new sound waits at its start: begin it silent, pause it,
  // then give it its volume, so the mixer cannot sound it in between.
  Mix_Volume(ch, paused_ ? 0 : mixVolume(volume));
  if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0) {
    log_.warning("SOUND", "clip '" + clip.name + "' did not start (" + std::string(Mix_GetError()) + ")");
    return;
  }
  if (paused_) {
    Mix_Pause(ch);
    // Mix_Pause takes no lock, so a mix already under way may not see it; Mix_ExpireChannel
    // does (and keeps "no time limit"), so once it returns that mix is over and every later
    // one sees the pause. Only then may the volume be given.
    Mix_ExpireChannel(ch, 0);
    Mix_Volume(ch, mixVolume(volume));
  }
  owners_[size_t(ch)] = source;
  channels_[source] = ch;
}

void SdlSoundOutput::stop(Handle source) {
  auto it = channels_.find(source);
  if (it == channels_.end()) return;
  int ch = it->second;
  channels_.erase(it);
  if (owners_[size_t(ch)] == source) {
    Mix_HaltChannel(ch);
    owners_[size_t(ch)] = Handle{};
  }
}

void SdlSoundOutput::setVolume(Handle source, float volume) {
  auto it = channels_.find(source);
  if (it != channels_.end() && owners_[size_t(it->second)] == source) Mix_Volume(it->second, mixVolume(volume));
}

void SdlSoundOutput::setPaused(bool paused) {
  paused_ = paused;
  if (paused) Mix_Pause(-1);
  else Mix_Resume(-1);
}

void SdlSoundOutput::setMasterVolume(float volume) { Mix_MasterVolume(mixVolume(volume)); }

int SdlSoundOutput::channelOf(Handle source) const {
  auto it = channels_.find(source);
  return it == channels_.end() ? -1 : it->second;
}

}  // namespace terminus::sdl
