/*
 * Play and Quit pass requests to the runtime, while the two settings handlers swap the panels,
 * switching one off before the other on.
 */
#include "engine/title/title_menu.h"

#include "engine/engine.h"

namespace terminus {

void TitleMenu::Play(std::string flow) {
  scene().runtime().requestLoad(LoadRequest{.kind = LoadRequest::Kind::Flow, .index = 0, .name = std::move(flow)});
}

void TitleMenu::OpenSettings() {
  mainPanel->setActive(false);
  settingsPanel->setActive(true);
}

void TitleMenu::CloseSettings() {
  settingsPanel->setActive(false);
  mainPanel->setActive(true);
}

void TitleMenu::Quit() {
  // Does nothing when the runtime is not an Engine.
  if (auto* engine = dynamic_cast<Engine*>(&scene().runtime())) engine->requestQuit();
}

}  // namespace terminus
