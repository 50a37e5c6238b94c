#include "engine/scene_loader.h"

#include <optional>

#include "engine/scene_budget.h"
#include "engine/scene_cache.h"
#include "engine/scene_image.h"
#include "engine/scene_model.h"
#include "engine/scene_paths.h"
#include "platform/ui_text.h"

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
  std::string rel = contentRelative(root_, *resolved);
  engine_.reportLoadProgress(N_("Reading the scene"), 0.02);
  // A scene built before from the same files is built again from its image; anything
  // the image cannot vouch for sends the load on to the files, as if there were no cache.
  // A check of the built scene goes into the builder's kinds' checks (partProblem), which
  // both ways run, not after buildScene below, which a scene from its image never reaches.
  SceneCache* cache = engine_.sceneCache();
  if (cache) {
    if (auto built = cache->load(engine_, root_, rel, buildIndex)) {
      built->setSourcePath(rel);
      return built;
    }
  }
  scene::SceneModel model;
  scene::Errors errors;
  // What a loading bar shows: the files as they are read (the share creeps towards the
  // building stage, as the number of prefabs is not known beforehand), then the building.
  int documents = 0;
  scene::readScene(engine_.registry(), root_, *resolved, model, errors, [&](const std::string&) {
    if (++documents > 1) engine_.reportLoadProgress(N_("Reading prefabs"), 0.05 + 0.3 * (1 - 1 / (1 + documents / 8.0)));
  });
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
  engine_.reportLoadProgress(N_("Building objects"), 0.4);
  std::optional<scene::ImageRecord> image;
  if (cache) image.emplace();
  auto built = scene::buildScene(engine_, root_, model, buildIndex, errors, image ? &*image : nullptr);
  if (!errors.empty()) {
    error = errors.message(rel);
    return nullptr;
  }
  // The image of a scene that loaded, made of exactly the bytes it was read from.
  if (cache) cache->store(engine_.registry(), root_, rel, model.sources, image->finish(model.name, model.sky));
  built->setSourcePath(rel);
  return built;
}

bool SceneLoader::validate(const std::filesystem::path& file, std::string& error) const {
  return load(file, -1, error) != nullptr;
}

}  // namespace terminus
