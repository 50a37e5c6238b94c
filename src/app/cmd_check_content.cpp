// terminus check-content: loads the asset manifest, both builds (and the title screen's, when
// there is one) and every scene in them
// (and any other scene file in content/scenes), reports every error, then runs over each
// scene that loaded the content rules its parts declared at registration and the builds'
// own rules. Exit 0 when all is well, 3 when something does not load, 1 when everything
// loads but a rule fails.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "app/commands.h"
#include "engine/build_table.h"
#include "engine/content_check.h"
#include "engine/host.h"
#include "engine/link_config.h"
#include "engine/scene_loader.h"
#include "engine/scene_paths.h"
#include "game/bus_build_rules.h"
#include "game/register_game.h"

namespace terminus::app {

namespace fs = std::filesystem;

namespace {

/// One check of what a build expects of a scene in it; it adds a line to `problems` per
/// thing that is wrong. What scripts need of their scenes is declared with the scripts.
struct BuildRule {
  const char* name;
  std::function<void(const std::string& flow, const BuildTable::Entry& entry, const Scene& scene,
                     std::vector<std::string>& problems)>
      check;
};

const std::vector<BuildRule>& buildRules() {
  static const std::vector<BuildRule> rules = {
      {"the scene's own name is its name in the build",
       [](const std::string&, const BuildTable::Entry& entry, const Scene& scene, std::vector<std::string>& problems) {
         if (scene.name() != entry.name)
           problems.push_back("the scene calls itself '" + scene.name() + "' but the build calls it '" + entry.name +
                              "'");
       }},
      {"every level the bus level has built plays as its passenger plan has it",
       [](const std::string& flow, const BuildTable::Entry&, const Scene& scene, std::vector<std::string>& problems) {
         if (flow != "bus") return;
         for (auto& p : busLevelProblems(scene)) problems.push_back(std::move(p));
       }},
  };
  return rules;
}

/// Most scene files of scenes/ the check loads: the shipped content has 9.
constexpr std::size_t kMaxCheckedSceneFiles = 200;

struct Tally {
  int scenes = 0;
  int badContent = 0;
  int ruleFailures = 0;
};

void badContent(Tally& t, const std::string& what) {
  ++t.badContent;
  std::fflush(stdout);  // keep the report in order when both go to one place
  std::fprintf(stderr, "%s\n", what.c_str());
}

// The scene's declared content rules join `problems`; each is printed as
// "<label> (<file>): <object path>: <Kind>.<field>: <what is wrong>".
void reportRules(const std::string& label, const Scene& scene, const Registry& registry,
                 std::vector<std::string>& problems, Tally& t) {
  for (const auto& f : checkContentRules(scene, registry))
    problems.push_back(f.objectPath + ": " + f.kind + (f.field.empty() ? "" : "." + f.field) + ": " + f.message);
  std::fflush(stdout);
  for (const auto& p : problems) std::fprintf(stderr, "%s (%s): %s\n", label.c_str(), scene.sourcePath().c_str(), p.c_str());
  t.ruleFailures += int(problems.size());
  std::printf("ok   %-22s %s, %zu objects%s\n", label.c_str(), scene.sourcePath().c_str(), scene.objectsInOrder().size(),
              problems.empty() ? "" : " (rules failed)");
}

// Every clip and material file the manifest names must be inside the content folder and
// exist (headless runs never open them, so nothing else would notice).
void checkAssetFiles(Engine& engine, const fs::path& content, Tally& t) {
  auto check = [&](const std::string& kind, const std::string& name, const std::string& file) {
    if (file.empty()) return;
    std::string why;
    auto resolved = resolveContentPath(content, file, why);
    if (resolved && !fs::is_regular_file(*resolved)) why = "'" + file + "' does not exist";
    if (!resolved || !why.empty()) badContent(t, "assets.json: " + kind + " '" + name + "': " + why);
  };
  const AssetLibrary& assets = engine.assets();
  for (const auto& [name, clip] : assets.clips()) check("sound clip", name, clip->file);
  for (const auto& [name, material] : assets.materials()) check("material", name, material->texture);
}

}  // namespace

int runCheckContent(const Options& o) {
  Host host(HostOptions{.withKits = false, .registerGame = registerGame});
  host.log().setQuiet(true);  // this command reports on its own
  Engine& engine = host.engine();
  Tally t;
  std::printf("check-content: content folder %s (%s)\n", o.content.c_str(), o.contentFrom.c_str());

  std::error_code ec;
  if (auto error = engine.assets().loadContentManifest(o.content)) badContent(t, *error);
  checkAssetFiles(engine, o.content, t);
  // The links file is optional, and held to the content folder like every fixed name.
  if (std::string error; !fixedContentFile(o.content, kLinksFile, error)) {
    badContent(t, error);
  } else if (fs::exists(o.content / kLinksFile, ec) && !loadLinkConfig(o.content / kLinksFile, error)) {
    badContent(t, error);
  }
  SceneLoader loader(engine, o.content);
  std::set<std::string> checked;  // scene files, relative to the content folder

  for (const char* flow : {"bus", "jeep", "title"}) {
    fs::path buildFile = o.content / "builds" / (std::string(flow) + ".json");
    std::string error;
    // The title screen is ours and optional: a content folder without one starts its flow.
    if (std::string_view(flow) == "title" && !fs::exists(buildFile, ec)) continue;
    auto build = BuildTable::loadFlow(o.content, flow, error);
    if (!build) {
      badContent(t, error);
      continue;
    }
    if (build->flow() != flow)
      badContent(t, buildFile.string() + ": /flow: expected \"" + flow + "\", got \"" + build->flow() + "\"");
    for (const auto& entry : build->entries()) {
      ++t.scenes;
      std::string why;
      if (auto file = resolveContentPath(o.content, entry.file.string(), why))
        checked.insert(contentRelative(o.content, *file));
      auto scene = loadBuildScene(loader, entry, error);
      std::string label = std::string(flow) + " " + std::to_string(entry.index) + " '" + entry.name + "'";
      if (!scene) {
        badContent(t, label + ": " + error);
        continue;
      }
      std::vector<std::string> problems;
      for (const auto& rule : buildRules()) rule.check(flow, entry, *scene, problems);
      reportRules(label, *scene, host.registry(), problems, t);
    }
  }

  // Scenes outside the builds (the demo) must load too. Their names are the loader's:
  // relative to the content folder, whatever form the folder was given in.
  std::vector<fs::path> others;
  for (const auto& e : fs::directory_iterator(o.content / "scenes", ec))
    if (e.path().extension() == ".json") others.push_back(fs::path("scenes") / e.path().filename());
  std::sort(others.begin(), others.end());
  // Every scene file is a load: a folder of thousands would keep the check busy for minutes.
  if (others.size() > kMaxCheckedSceneFiles) {
    badContent(t, (o.content / "scenes").string() + ": holds " + std::to_string(others.size()) +
                      " scene files; the check loads at most " + std::to_string(kMaxCheckedSceneFiles) +
                      " (the rest are not checked)");
    others.resize(kMaxCheckedSceneFiles);
  }
  for (const auto& file : others) {
    std::string why;
    auto resolved = resolveContentPath(o.content, file.string(), why);
    std::string rel = resolved ? contentRelative(o.content, *resolved) : file.generic_string();
    if (checked.count(rel)) continue;
    ++t.scenes;
    std::string error;
    // By its path in the content folder: the folder itself may be given relative to here.
    if (auto scene = loader.load(rel, -1, error)) {
      std::vector<std::string> problems;
      reportRules("(no build)", *scene, host.registry(), problems, t);
    } else
      badContent(t, "(no build): " + error);
  }

  if (t.badContent > 0) {
    std::fprintf(stderr, "check-content: %d problem%s with content that does not load (%d scenes)\n", t.badContent,
                 t.badContent == 1 ? "" : "s", t.scenes);
    return kBadContent;
  }
  if (t.ruleFailures > 0) {
    std::fprintf(stderr, "check-content: %d scenes load; %d content rule%s failed\n", t.scenes, t.ruleFailures,
                 t.ruleFailures == 1 ? "" : "s");
    return kCheckFailed;
  }
  std::printf("check-content: %d scenes load, every content rule holds\n", t.scenes);
  return kOk;
}

}  // namespace terminus::app
