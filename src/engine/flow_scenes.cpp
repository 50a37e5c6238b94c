/*
 * Turns a load request into a built scene. source() gives the engine a closure over resolve(),
 * which picks either the scene's own file or a flow's build table and leaves the building to the
 * scene loader. Tables come through build(), which caches them by flow name. loadFlow() moves the
 * running flow only once its scene exists, so after a failed switch later requests still resolve
 * in the old one.
 */
#include "engine/flow_scenes.h"

#include "engine/scene_loader.h"

namespace terminus {

namespace fs = std::filesystem;

FlowScenes::FlowScenes(const SceneLoader& loader, std::string flow) : loader_(loader), flow_(std::move(flow)) {}

bool FlowScenes::validFlowName(const std::string& flow) {
  if (flow.empty() || flow.size() > 32) return false;
  for (char c : flow)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

bool FlowScenes::hasFlow(const std::string& flow) const {
  std::error_code ec;
  // The name is checked first, so an invalid one never touches the disk. With `ec` a filesystem
  // error reads as false instead of throwing.
  return validFlowName(flow) && fs::is_regular_file(loader_.contentRoot() / "builds" / (flow + ".json"), ec);
}

const BuildTable* FlowScenes::build(const std::string& flow, std::string& error) {
  if (auto it = builds_.find(flow); it != builds_.end()) return &it->second;
  // The name becomes part of a path: nothing but a plain name may reach it.
  if (!validFlowName(flow)) {
    error = "'" + flow + "' is not a flow's name (lower-case letters, digits and _)";
    return nullptr;
  }
  auto table = BuildTable::loadFlow(loader_.contentRoot(), flow, error);
  if (!table) return nullptr;
  // Map nodes stay put, so pointers handed out earlier remain valid as flows are added. A failed
  // read is not kept, so the next request tries the file again.
  return &builds_.emplace(flow, std::move(*table)).first->second;
}

std::unique_ptr<Scene> FlowScenes::loadFlow(const std::string& flow, int index, std::string& error) {
  const BuildTable* table = build(flow, error);
  if (!table) return nullptr;
  auto scene = makeSceneSource(loader_, *table)(loader_.engine(), LoadRequest{.kind = LoadRequest::Kind::Index, .index = index},
                                                 nullptr, error);
  if (scene) flow_ = flow;
  return scene;
}

std::unique_ptr<Scene> FlowScenes::resolve(Engine&, const LoadRequest& request, const Scene* current,
                                           std::string& error) {
  if (request.kind == LoadRequest::Kind::Flow) return loadFlow(request.name, request.index, error);
  // A scene played from its own file (--scene) reloads from it, with or without a build.
  if (request.kind == LoadRequest::Kind::Reload && current && current->buildIndex() < 0 && !current->sourcePath().empty())
    return loader_.load(current->sourcePath(), -1, error);
  const BuildTable* table = build(flow_, error);
  if (!table) return nullptr;
  return makeSceneSource(loader_, *table)(loader_.engine(), request, current, error);
}

Engine::SceneSource FlowScenes::source() {
  return [this](Engine& engine, const LoadRequest& request, const Scene* current, std::string& error) {
    return resolve(engine, request, current, error);
  };
}

}  // namespace terminus
