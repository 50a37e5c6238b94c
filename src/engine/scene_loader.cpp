#include "engine/scene_loader.h"

#include "engine/scene_budget.h"
#include "engine/scene_model.h"
#include "engine/scene_paths.h"

namespace terminus {

SceneLoader::SceneLoader(Engine& engine, std::filesystem::path contentRoot)
    : engine_(engine), root_(std::move(contentRoot)) {}

std::unique_ptr<Scene> SceneLoader::load(const std::filesystem::path& file, int buildIndex, std::string& error) const {
  std::string why;
  auto resolved = resolveContentPath(root_, file.string(), why);
  if (!resolved) {
    error = file.string() + ": \"\": " + why;
    return nullptr;
  }
  scene::SceneModel model;
  scene::Errors errors;
  // What a loading bar shows: the files as they are read (the share creeps towards the
  // building stage, as the number of prefabs is not known beforehand), then the building.
  int documents = 0;
  engine_.reportLoadProgress("Reading the scene", 0.02);
  scene::readScene(engine_.registry(), root_, *resolved, model, errors, [&](const std::string&) {
    if (++documents > 1) engine_.reportLoadProgress("Reading prefabs", 0.05 + 0.3 * (1 - 1 / (1 + documents / 8.0)));
  });
  std::string rel = contentRelative(root_, *resolved);
  // Nothing to build when the file itself could not be read, it grew past a limit, or its
  // errors fill the list already.
  if (model.tooLarge || errors.full() || !model.documents.count(rel) || !model.documents[rel]) {
    error = errors.message(rel);
    return nullptr;
  }
  // What it would cost the physics, before any of it is built: past a limit, building it
  // is the cost the limit is there to spare.
  const std::size_t before = errors.size();
  scene::checkWorkBudget(model, errors);
  if (errors.size() > before) {
    error = errors.message(rel);
    return nullptr;
  }
  engine_.reportLoadProgress("Building objects", 0.4);
  auto built = scene::buildScene(engine_, root_, model, buildIndex, errors);
  if (!errors.empty()) {
    error = errors.message(rel);
    return nullptr;
  }
  built->setSourcePath(rel);
  return built;
}

bool SceneLoader::validate(const std::filesystem::path& file, std::string& error) const {
  return load(file, -1, error) != nullptr;
}

}  // namespace terminus
