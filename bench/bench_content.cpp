// Content files at the size limit, through the real scene loader: how long a load takes to
// refuse (or build) a hostile or merely huge file. Each case writes its file once into a
// content folder of its own; the time is SceneLoader::load's, reading the file included.
// Figures are in docs/performance.md ("Content loading").
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/host.h"
#include "engine/scene_loader.h"
#include "engine/scene_paths.h"

namespace {

namespace fs = std::filesystem;
using terminus::kMaxContentFileBytes;

// The text of a scene file: `head`, then `item(i)` joined by commas while the file stays
// under `bytes`, then `tail`.
std::string fill(const std::string& head, const std::function<std::string(std::size_t)>& item, const std::string& tail,
                 std::size_t bytes) {
  std::string text = head;
  for (std::size_t i = 0;; ++i) {
    std::string next = (i ? "," : "") + item(i);
    if (text.size() + next.size() + tail.size() > bytes) break;
    text += next;
  }
  return text + tail;
}

struct Case {
  const char* name;
  std::function<std::string()> text;
};

const Case kCases[] = {
    // The file the old loader took 28 s to refuse: 300,000 empty objects, under 1 MB.
    {"300k_empty_objects", [] { return fill(R"({"objects": [)", [](std::size_t) { return "{}"; }, "]}", 900'000); }},
    {"32MiB_empty_objects",
     [] { return fill(R"({"objects": [)", [](std::size_t) { return "{}"; }, "]}", kMaxContentFileBytes); }},
    {"32MiB_numbers",
     [] {
       return fill(R"({"objects": [{"name": "A", "transform": {"position": [)", [](std::size_t) { return "0"; },
                   "]}}]}", kMaxContentFileBytes);
     }},
    {"32MiB_objects_with_parts",
     [] {
       return fill(R"({"name": "Big", "objects": [)",
                   [](std::size_t i) {
                     return R"({"name": "Sign )" + std::to_string(i) +
                            R"(", "transform": {"position": [1, 2, 3]}, )"
                            R"("parts": [{"kind": "TextLabel", "text": "Harbour Street", "fontSize": 24}]})";
                   },
                   "]}", kMaxContentFileBytes);
     }},
    // 150,000 objects, each with a part: 900,000 values, near the most a file may hold,
    // built rather than refused.
    {"150k_objects_loaded",
     [] {
       std::string text = R"({"name": "Big", "objects": [)";
       for (int i = 0; i < 150'000; ++i)
         text += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) +
                 R"(", "parts": [{"kind": "TextLabel", "text": "x"}]})";
       return text + "]}";
     }},
    {"32MiB_one_text",
     [] { return R"({"objects": [{"name": ")" + std::string(kMaxContentFileBytes - 40, 'x') + R"("}]})"; }},
    {"32MiB_unknown_keys",
     [] {
       return fill(R"({"objects": [{"name": "A", )",
                   [](std::size_t i) { return "\"" + std::string(40, 'k') + std::to_string(i) + "\": 0"; },
                   "}]}", kMaxContentFileBytes);
     }},
};

void BM_LoadContentFile(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  state.SetLabel(c.name);
  std::string pattern = (fs::temp_directory_path() / "terminus-bench-content-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  fs::path root = pattern;
  fs::create_directories(root / "scenes");
  std::string text = c.text();
  std::ofstream(root / "scenes" / "big.json", std::ios::binary) << text;
  terminus::Host host{terminus::HostOptions{.withKits = false}};
  host.log().setQuiet(true);
  terminus::SceneLoader loader(host.engine(), root);
  bool loaded = false;
  for (auto _ : state) {
    std::string error;
    loaded = loader.load("scenes/big.json", -1, error) != nullptr;
    benchmark::DoNotOptimize(error);
  }
  state.counters["MiB"] = double(text.size()) / (1 << 20);
  state.counters["loaded"] = loaded;
  fs::remove_all(root);
}

BENCHMARK(BM_LoadContentFile)->DenseRange(0, int(std::size(kCases)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
