#pragma once
// FlowScenes: the game's scenes across its flows. Each flow has a build in the content
// folder, builds/<flow>.json (bus, jeep, and our title screen's title), read the first
// time the flow is asked for and kept. Loads by index, by name and reloads resolve in the
// running flow's build; a flow request (LoadRequest::Kind::Flow) loads a scene of another
// flow's build, which then becomes the running one. A request that fails changes nothing.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/build_table.h"
#include "engine/engine.h"

namespace terminus {

class SceneLoader;

class FlowScenes {
 public:
  /// `loader` must outlive this; `flow` is the running flow until a flow request succeeds.
  FlowScenes(const SceneLoader& loader, std::string flow);

  /// The engine's scene source; this object must outlive the engine's use of it.
  Engine::SceneSource source();
  /// The running flow.
  const std::string& flow() const { return flow_; }
  /// Whether the content has a build for `flow`.
  bool hasFlow(const std::string& flow) const;
  /// The build of `flow`, read now if it was not yet; null and `error` when it cannot be.
  const BuildTable* build(const std::string& flow, std::string& error);
  /// Build index `index` of `flow`, built (not started), and the flow made the running one.
  std::unique_ptr<Scene> loadFlow(const std::string& flow, int index, std::string& error);

  /// A flow's name as it may appear in a request: lower-case letters, digits and '_'.
  static bool validFlowName(const std::string& flow);

 private:
  std::unique_ptr<Scene> resolve(Engine& engine, const LoadRequest& request, const Scene* current, std::string& error);

  const SceneLoader& loader_;
  std::string flow_;
  std::map<std::string, BuildTable> builds_;
};

}  // namespace terminus
