#include "engine/title/settings_menu.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/settings.h"
#include "platform/content_fault.h"

namespace terminus {

namespace {

constexpr float kVolumeStep = 0.1f;

float* volumeOf(PlayerSettings& s, const std::string& which) {
  if (which == "master") return &s.masterVolume;
  if (which == "music") return &s.musicVolume;
  if (which == "effects") return &s.effectsVolume;
  return nullptr;
}

const char* particlesName(ParticleLevel p) {
  switch (p) {
    case ParticleLevel::Full: return "full";
    case ParticleLevel::Reduced: return "reduced";
    case ParticleLevel::Off: return "off";
  }
  return "full";
}

std::string percent(float v) { return std::to_string(int(std::lround(v * 100))) + "%"; }

void show(const PartRef<TextLabel>& label, std::string text) {
  if (TextLabel* t = label.get()) t->text = std::move(text);
}

}  // namespace

Settings* SettingsMenu::settings() const {
  auto* engine = dynamic_cast<Engine*>(&scene().runtime());
  return engine ? &engine->settings() : nullptr;
}

void SettingsMenu::onFrame() {
  Settings* live = settings();
  if (!live) return;
  const PlayerSettings& s = live->current();
  show(masterText, "Master volume " + percent(s.masterVolume));
  show(musicText, "Music " + percent(s.musicVolume));
  show(effectsText, "Effects " + percent(s.effectsVolume));
  show(fullscreenText, s.fullscreen ? "Fullscreen: on" : "Fullscreen: off");
  show(windowText, "Window " + std::to_string(s.width) + " x " + std::to_string(s.height));
  show(ghostText, s.ghost ? "Jeep ghost: on" : "Jeep ghost: off");
  show(uiScaleText, "Interface " + std::to_string(s.uiScale) + "%");
  show(contrastText, s.highContrast ? "High contrast: on" : "High contrast: off");
  show(particlesText, std::string("Particles: ") + particlesName(s.particles));
  const std::string file = live->file().empty() ? "kept for this run only" : live->file().string();
  const std::string saves = live->saveFolder().empty() ? "kept for this run only" : live->saveFolder().string();
  show(pathsText, "Settings file: " + file + "\nSaved progress: " + saves);
  for (int i = 0; i < keyTexts.size() && i < int(kActionCount); ++i) {
    const ActionInfo& a = kActions[size_t(i)];
    const bool waiting = live->awaitingKey() == a.action;
    show(keyTexts[i], std::string(a.title) + ": " + (waiting ? "press a key (Escape: keep)" : keyName(s.keys.of(a.action))));
  }
}

void SettingsMenu::onHidden() {
  if (Settings* live = settings()) live->cancelAwait();
}

void SettingsMenu::step(const std::string& which, float by) {
  Settings* live = settings();
  if (!live) return;
  live->change([&](PlayerSettings& s) {
    if (float* v = volumeOf(s, which)) *v = std::round((*v + by) * 10) / 10;
  });
}

void SettingsMenu::Louder(std::string which) { step(which, kVolumeStep); }
void SettingsMenu::Quieter(std::string which) { step(which, -kVolumeStep); }

void SettingsMenu::ToggleFullscreen() {
  if (Settings* live = settings()) live->change([](PlayerSettings& s) { s.fullscreen = !s.fullscreen; });
}

void SettingsMenu::ToggleGhost() {
  if (Settings* live = settings()) live->change([](PlayerSettings& s) { s.ghost = !s.ghost; });
}

void SettingsMenu::ToggleContrast() {
  if (Settings* live = settings()) live->change([](PlayerSettings& s) { s.highContrast = !s.highContrast; });
}

void SettingsMenu::stepUiScale(int by) {
  Settings* live = settings();
  if (!live) return;
  // From a size between the steps (none is read from a file), the nearest step that way.
  live->change([&](PlayerSettings& s) {
    int at = by > 0 ? kUiScaleSteps.back() : kUiScaleSteps.front();
    for (int step : kUiScaleSteps)
      if (by > 0 ? step > s.uiScale && step < at : step < s.uiScale && step > at) at = step;
    s.uiScale = at;
  });
}

void SettingsMenu::Larger() { stepUiScale(+1); }
void SettingsMenu::Smaller() { stepUiScale(-1); }

void SettingsMenu::NextParticles() {
  if (Settings* live = settings())
    live->change([](PlayerSettings& s) {
      s.particles = s.particles == ParticleLevel::Full      ? ParticleLevel::Reduced
                    : s.particles == ParticleLevel::Reduced ? ParticleLevel::Off
                                                            : ParticleLevel::Full;
    });
}

void SettingsMenu::NextSize() {
  Settings* live = settings();
  if (!live) return;
  // Only sizes the desktop has room for; from a size not among them, the first.
  const auto sizes = windowSizesFitting(live->desktopArea());
  live->change([&](PlayerSettings& s) {
    size_t next = 0;
    for (size_t i = 0; i < sizes.size(); ++i)
      if (sizes[i] == std::pair{s.width, s.height}) next = (i + 1) % sizes.size();
    s.width = sizes[next].first;
    s.height = sizes[next].second;
  });
}

void SettingsMenu::Rebind(std::string action) {
  Settings* live = settings();
  if (!live) return;
  for (const ActionInfo& a : kActions)
    if (action == a.name) return live->awaitKey(a.action);
  reportContentFault("Rebind: no action '" + action + "'");
}

void SettingsMenu::ResetKeys() {
  if (Settings* live = settings()) live->change([](PlayerSettings& s) { s.keys = KeyMap{}; });
}

}  // namespace terminus
