/*
 * Turns button presses into edits of the player's settings and refreshes the read-outs from the
 * live values every frame. The handlers never touch a label: they hand a lambda to
 * Settings::change, and the next onFrame shows the outcome. Each one reaches the settings through
 * settings() and does nothing when that gives null. Rebinding spans several calls: Rebind starts
 * the wait, onFrame shows the prompt while it lasts, and onHidden cancels it.
 */
#include "engine/title/settings_menu.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/settings.h"
#include "platform/content_fault.h"
#include "platform/ui_text.h"

namespace terminus {

namespace {

constexpr float kVolumeStep = 0.1f;

// The pointer leads into s, so it is used only inside the change callback that supplies s. An
// unknown name gives null, and step then leaves the volumes as they are.
float* volumeOf(PlayerSettings& s, const std::string& which) {
  if (which == "master") return &s.masterVolume;
  if (which == "music") return &s.musicVolume;
  if (which == "effects") return &s.effectsVolume;
  return nullptr;
}

// Rounds instead of truncating, so a value just under a whole percent, such as 0.6999, reads 70%
// and not 69%.
std::string percent(float v) { return std::to_string(int(std::lround(v * 100))) + "%"; }

// A label that is not set is skipped, so a screen may leave out read-outs.
void show(const PartRef<TextLabel>& label, std::string text) {
  if (TextLabel* t = label.get()) t->text = std::move(text);
}

}  // namespace

// Null when the scene runs under a runtime other than Engine, so callers test the result before
// using it.
Settings* SettingsMenu::settings() const {
  auto* engine = dynamic_cast<Engine*>(&scene().runtime());
  return engine ? &engine->settings() : nullptr;
}

void SettingsMenu::onFrame() {
  Settings* live = settings();
  if (!live) return;
  const PlayerSettings& s = live->current();
  show(masterText, fillIn(N_("Master volume %s"), {percent(s.masterVolume)}));
  show(musicText, fillIn(N_("Music %s"), {percent(s.musicVolume)}));
  show(effectsText, fillIn(N_("Effects %s"), {percent(s.effectsVolume)}));
  show(fullscreenText, s.fullscreen ? N_("Fullscreen: on") : N_("Fullscreen: off"));
  show(windowText, fillIn(N_("Window %s x %s"), {std::to_string(s.width), std::to_string(s.height)}));
  show(ghostText, s.ghost ? N_("Jeep ghost: on") : N_("Jeep ghost: off"));
  show(uiScaleText, fillIn(N_("Interface %s"), {std::to_string(s.uiScale) + "%"}));
  show(contrastText, s.highContrast ? N_("High contrast: on") : N_("High contrast: off"));
  show(particlesText, s.particles == ParticleLevel::Full      ? N_("Particles: full")
                      : s.particles == ParticleLevel::Reduced ? N_("Particles: reduced")
                                                              : N_("Particles: off"));
  // A language in its own words; the system's choice says what it chose.
  const LanguageInfo* chosen = shippedLanguage(s.language);
  if (chosen) show(languageText, fillIn(N_("Language: %s"), {chosen->name}));
  else show(languageText, fillIn(N_("Language: %s"), {N_("as the system")}));
  show(captionsText, s.captions == Captions::On    ? N_("Captions: on")
                     : s.captions == Captions::Off ? N_("Captions: off")
                                                   : N_("Captions: when effects are silent"));
  // An empty path means there is no file behind the values, and the label says so instead of
  // showing a blank.
  const std::string file = live->file().empty() ? N_("kept for this run only") : live->file().string();
  const std::string saves = live->saveFolder().empty() ? N_("kept for this run only") : live->saveFolder().string();
  show(pathsText, fillIn(N_("Settings file: %s"), {file}) + "\n" + fillIn(N_("Saved progress: %s"), {saves}));
  // Stops at the shorter of the two lists: surplus labels keep their text, and surplus actions go
  // unshown.
  for (int i = 0; i < keyTexts.size() && i < int(kActionCount); ++i) {
    const ActionInfo& a = kActions[size_t(i)];
    const bool waiting = live->awaitingKey() == a.action;
    show(keyTexts[i], std::string(a.title) + ": " + (waiting ? N_("press a key (Escape: keep)") : keyName(s.keys.of(a.action))));
  }
}

void SettingsMenu::onHidden() {
  // Without this, a key pressed after leaving the screen could still be taken as the new binding.
  if (Settings* live = settings()) live->cancelAwait();
}

void SettingsMenu::step(const std::string& which, float by) {
  Settings* live = settings();
  if (!live) return;
  live->change([&](PlayerSettings& s) {
    // Snaps to whole tenths so that repeated presses do not pile up float error: 0.72 and a step
    // of 0.1 make 0.82, which becomes 0.8.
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
    // Starts at the far end and narrows to the closest step beyond the current size. With steps
    // 100, 125 and 150, Larger from 110 starts at 150 and settles on 125; from 150 nothing lies
    // beyond, so it stays. This needs the first step to be the smallest and the last the largest.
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

void SettingsMenu::NextCaptions() {
  if (Settings* live = settings())
    live->change([](PlayerSettings& s) {
      // Auto goes to On, On to Off, and whatever is left to Auto.
      s.captions = s.captions == Captions::Auto ? Captions::On : s.captions == Captions::On ? Captions::Off : Captions::Auto;
    });
}

void SettingsMenu::NextLanguage() {
  Settings* live = settings();
  if (!live) return;
  // "" (the system's), then the shipped languages in their order, then "" again.
  live->change([](PlayerSettings& s) {
    const auto languages = shippedLanguages();
    // Stays 0 when no code matches, which is how "" leads to the first language. With three
    // languages, the last one gives 3, which is past the end and so becomes "".
    size_t next = 0;
    for (size_t i = 0; i < languages.size(); ++i)
      if (s.language == languages[i].code) next = i + 1;
    s.language = next < languages.size() ? languages[next].code : "";
  });
}

void SettingsMenu::NextSize() {
  Settings* live = settings();
  if (!live) return;
  // Only sizes the desktop has room for; from a size not among them, the first.
  const auto sizes = windowSizesFitting(live->desktopArea());
  live->change([&](PlayerSettings& s) {
    // Wraps straight to the first size, with no extra stop as in NextLanguage: of three sizes, the
    // last gives 3 % 3 = 0. Relies on the list holding at least one size.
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
  // Compares with the action's name, not the title shown on screen. A match only starts the wait
  // and returns at once; the key comes later.
  for (const ActionInfo& a : kActions)
    if (action == a.name) return live->awaitKey(a.action);
  reportContentFault("Rebind: no action '" + action + "'");
}

void SettingsMenu::ResetKeys() {
  // A default-made KeyMap replaces the whole map, so no earlier rebinding survives.
  if (Settings* live = settings()) live->change([](PlayerSettings& s) { s.keys = KeyMap{}; });
}

}  // namespace terminus
