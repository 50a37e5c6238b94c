// The order a window frame is drawn in, on the shipped scenes: for each kind of panel, what
// the window draws above it; and the window's own text and panels placed where they cover
// no button of any shipped scene, at the window sizes players use.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/font.h"
#include "backends/sdl/frame_layers.h"
#include "backends/sdl/scene_draw_list.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "engine/ui_layout.h"
#include "game/register_game.h"
#include "platform/guide_marker.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/sprite.h"
#include "platform/ui_button.h"

namespace terminus::test {
namespace {

namespace fs = std::filesystem;
using sdl::FrameContent;
using sdl::LayerItem;

const fs::path kContent = TERMINUS_SOURCE_CONTENT;

struct Shipped {
  Host host{HostOptions{.registerGame = registerGame}};
  SceneLoader loader{host.engine(), kContent};
  bool ready = [this] {
    host.log().setQuiet(true);
    EXPECT_FALSE(host.engine().assets().loadManifest(kContent / "assets.json"));
    return true;
  }();
  sdl::SceneDrawList list;
  Shipped() { host.engine().addKit(list); }
  ~Shipped() { host.engine().removeKit(list); }
  /// The scene started (its objects active as they stand after its scripts' start), or null.
  Scene* start(const std::string& file) {
    std::string error;
    auto scene = loader.load("scenes/" + file, 0, error);
    EXPECT_TRUE(scene) << file << ": " << error;
    if (!scene) return nullptr;
    host.engine().startScene(std::move(scene));
    return host.engine().scene();
  }
};

bool within(const SceneObject* o, const SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

/// The `what` of the items drawn after the last item of `below` (or after the window's own
/// item named `below`), runs of one name said once: "scene UI, notice, hint".
std::string above(const std::vector<LayerItem>& layers, const std::vector<UiItem>& ui, const SceneObject* panel,
                  std::string_view own) {
  int last = -1;
  for (int i = 0; i < int(layers.size()); ++i) {
    const LayerItem& l = layers[size_t(i)];
    if (panel ? l.ui >= 0 && within(&ui[size_t(l.ui)].part->object(), panel) : l.what == own) last = i;
  }
  if (last < 0) return "(not drawn)";
  std::string out;
  std::string_view previous;
  for (size_t i = size_t(last) + 1; i < layers.size(); ++i) {
    if (layers[i].what == previous) continue;
    previous = layers[i].what;
    out += (out.empty() ? "" : ", ") + std::string(previous);
  }
  return out.empty() ? "(nothing)" : out;
}

TEST(SdlLayers, WhatTheWindowDrawsAboveEachKindOfPanel) {
  // Everything the window may add is asked for: a guided level with its beacon in view and
  // a stop's banner up, a notice, the touch controls and the hint. `show` is the panel a
  // script would show; `of` the panel (or the window's own item) the row looks above.
  struct Case {
    const char* scene;
    const char* show;  // null: nothing shown beyond the scene's start
    const char* of;    // an object path, or the name of the window's own item
    const char* drawnAbove;
  };
  const Case cases[] = {
      {"bus_level.json", nullptr, "beacon", "arrow panel, ghost line, banner, scene UI, notice, touch controls, hint"},
      {"bus_level.json", nullptr, "arrow panel", "ghost line, banner, scene UI, notice, touch controls, hint"},
      {"jeep_level.json", nullptr, "ghost line", "banner, scene UI, notice, touch controls, hint"},
      {"bus_level.json", nullptr, "banner", "scene UI, notice, touch controls, hint"},
      {"bus_level.json", nullptr, "Canvas/GameplayPanel/ClockPlate", "scene UI, notice, touch controls, hint"},
      {"bus_level.json", "Canvas/PausePanel", "Canvas/PausePanel", "notice, touch controls, hint"},
      {"bus_level.json", "Canvas/CompletePanel", "Canvas/CompletePanel", "notice, touch controls, hint"},
      {"bus_level.json", "Canvas/FailPanel", "Canvas/FailPanel", "notice, touch controls, hint"},
      {"bus_level.json", "Canvas/GameOverPanel", "Canvas/GameOverPanel", "notice, touch controls, hint"},
      {"bus_level.json", "Canvas/LoadingPanel", "Canvas/LoadingPanel", "notice, touch controls, hint"},
      {"bus_level.json", "Canvas/LoadingPanel", "notice", "touch controls, hint"},
      {"jeep_level.json", "Canvas/PausePanel", "Canvas/PausePanel", "notice, touch controls, hint"},
      {"jeep_level.json", "Canvas/CompletePanel", "Canvas/CompletePanel", "notice, touch controls, hint"},
      {"jeep_level.json", "Canvas/FailPanel", "Canvas/FailPanel", "notice, touch controls, hint"},
      {"jeep_level.json", "Canvas/TimeOver", "Canvas/TimeOver", "notice, touch controls, hint"},
      {"jeep_level.json", "Canvas/Loading", "Canvas/Loading", "notice, touch controls, hint"},
      {"jeep_level.json", nullptr, "Canvas/Hud/CoinPlate", "scene UI, notice, touch controls, hint"},
  };
  Shipped shipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " with " + (c.show ? c.show : "nothing") + " shown, above " + c.of);
    Scene* scene = shipped.start(c.scene);
    ASSERT_TRUE(scene);
    const sdl::SceneDrawList& list = shipped.list;
    if (c.show) {
      SceneObject* panel = scene->find(c.show);
      ASSERT_TRUE(panel);
      panel->setActive(true);
    }
    const std::vector<UiItem> ui = layoutUi(list.uiParts(), UiCanvas::fit(1280, 720), {});
    const std::vector<LayerItem> layers = sdl::frameLayers({.ui = &ui,
                                                            .beacon = true,
                                                            .arrow = true,
                                                            .ghostLine = true,
                                                            .banner = true,
                                                            .notice = true,
                                                            .touch = true,
                                                            .hint = true});
    const SceneObject* of = scene->find(c.of);
    EXPECT_EQ(above(layers, ui, of, c.of), c.drawnAbove);
    // Bottom to top, never a lower layer after a higher one.
    EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end(),
                               [](const LayerItem& a, const LayerItem& b) { return a.layer < b.layer; }));
  }
}

TEST(SdlLayers, AModalPanelHidesTheArrowTheGhostLineAndTheBannerAndTheFocusPauseCoversAll) {
  Shipped shipped;
  Scene* scene = shipped.start("bus_level.json");
  ASSERT_TRUE(scene);
  const sdl::SceneDrawList& list = shipped.list;
  auto drawn = [&](bool focusPaused) {
    const std::vector<UiItem> ui = layoutUi(list.uiParts(), UiCanvas::fit(1280, 720), {});
    std::vector<std::string> out;
    for (const LayerItem& l : sdl::frameLayers(
             {.ui = &ui, .beacon = true, .arrow = true, .ghostLine = true, .banner = true, .hint = true,
              .focusPaused = focusPaused}))
      if (l.ui < 0) out.emplace_back(l.what);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(drawn(false), (V{"world", "beacon", "arrow panel", "ghost line", "banner", "hint"}));
  scene->find("Canvas/CompletePanel")->setActive(true);
  EXPECT_EQ(drawn(false), (V{"world", "beacon", "hint"}));
  EXPECT_EQ(drawn(true), (V{"world", "beacon", "hint", "focus pause"}));
}

/// Whether a button sits under a veil of its own panel (a sibling of it or of an ancestor
/// is a sprite that blocks clicks): it shows only with a modal panel, which the arrow and the
/// banner never share the screen with.
bool underVeil(const SceneObject& button) {
  for (const SceneObject* o = button.parent(); o; o = o->parent())
    for (const SceneObject* child : o->children())
      if (const Sprite* s = child->tryPart<Sprite>(); s && s->blocksClicks) return true;
  return false;
}

bool hasMarker(const std::vector<SceneObject*>& objects) {
  for (const SceneObject* o : objects)
    if (o->tryPart<GuideMarker>() || hasMarker(o->children())) return true;
  return false;
}

TEST(SdlLayers, TheHintAndTheHudPanelsCoverNoButtonOfAnyShippedScene) {
  std::string why;
  auto font = sdl::Font::findDefault(kContent, why);
  ASSERT_TRUE(font) << why;
  Shipped shipped;
  int scenes = 0;
  for (const auto& entry : fs::directory_iterator(kContent / "scenes")) {
    if (entry.path().extension() != ".json") continue;
    const std::string file = entry.path().filename().string();
    Scene* scene = shipped.start(file);
    ASSERT_TRUE(scene);
    ++scenes;
    const sdl::SceneDrawList& list = shipped.list;
    const std::vector<UiRect> buttons = sdl::buttonPlaces(list.uiParts());
    for (auto [width, height] : {std::pair{1280, 720}, {1920, 1080}, {960, 540}}) {
      SCOPED_TRACE(file + " at " + std::to_string(width) + "x" + std::to_string(height));
      const float scale = UiCanvas::fit(width, height).scale;
      for (auto [text, pixels] : {std::pair{"Esc: back to the title", 18.0f}, {"DEMO  -  press any key to play", 26.0f}}) {
        float w = 0, h = 0;
        font->measure(font->atlasFor(pixels * scale), text, pixels * scale, w, h);
        auto place = sdl::hintPlace(w / scale, h / scale, buttons);
        ASSERT_TRUE(place) << text << " finds no place clear of the buttons";
        for (const UiRect& b : buttons)
          EXPECT_FALSE(sdl::overlaps(*place, b)) << text << " over the button at " << b.x << ", " << b.y;
      }
    }
    // The arrow and the banner show where guidance has a player and a marker: the levels.
    if (!scene->findWithTag("Player") || !hasMarker(scene->roots())) continue;
    for (const Part* part : list.uiParts()) {
      const auto* button = dynamic_cast<const UiButton*>(part);
      if (!button || !button->enabled() || underVeil(button->object())) continue;
      const UiRect b = sdl::buttonPlaces({const_cast<Part*>(part)}).at(0);
      EXPECT_FALSE(sdl::overlaps(sdl::kArrowPanel, b)) << file << ": the arrow panel over " << button->object().path();
      EXPECT_FALSE(sdl::overlaps(sdl::kBannerBand, b)) << file << ": the banner over " << button->object().path();
      EXPECT_FALSE(sdl::overlaps(sdl::kGhostLine, b)) << file << ": the ghost's line over " << button->object().path();
      EXPECT_FALSE(sdl::overlaps(sdl::kCaptionBand, b)) << file << ": the caption over " << button->object().path();
    }
  }
  EXPECT_GE(scenes, 9);
}

}  // namespace
}  // namespace terminus::test
