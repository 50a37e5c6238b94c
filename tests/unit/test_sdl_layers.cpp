// The order a window frame is drawn in, on the shipped scenes: for each kind of panel, what
// the window draws above it; and the window's own text and panels placed where they cover
// no button of any shipped scene, at the window sizes players use.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/font.h"
#include "backends/sdl/frame_layers.h"
#include "backends/sdl/scene_draw_list.h"
#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "engine/ui_layout.h"
#include "game/level_entry.h"
#include "game/register_game.h"
#include "platform/guide_marker.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/sprite.h"
#include "platform/text_label.h"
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
              .replay = true, .focusPaused = focusPaused}))
      if (l.ui < 0) out.emplace_back(l.what);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(drawn(false), (V{"world", "beacon", "arrow panel", "ghost line", "banner", "hint", "replay line"}));
  scene->find("Canvas/CompletePanel")->setActive(true);
  // A replay's line is the window's: it stays over the panel, under the pause while away.
  EXPECT_EQ(drawn(false), (V{"world", "beacon", "hint", "replay line"}));
  EXPECT_EQ(drawn(true), (V{"world", "beacon", "hint", "replay line", "focus pause"}));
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

/// What a player sees of a scene's UI at an interface size: the overlay's layout of the
/// scene (images at their own sizes, text as the UI font measures it), scaled with the
/// window's own panels as the window scales them.
struct ScaledFrame {
  std::vector<UiItem> ui;
  sdl::HudPlaces places;
  std::vector<UiRect> own;  // the arrow panel, the ghost's line, the banner, the touch zones
};

TEST(SdlLayers, AtEveryInterfaceSizeEveryPanelStaysOnScreenWithItsTextInsideAndNothingRunsIntoAnother) {
  std::string why;
  auto font = sdl::Font::findDefault(kContent, why);
  ASSERT_TRUE(font) << why;
  const TextSize textSize = [&](const TextLabel& label, float pixels) {
    float w = 0, h = 0;
    font->measure(font->atlasFor(pixels), label.text, pixels, w, h);
    return std::pair{w, h};
  };
  const ImageSize imageSize = [](const Sprite& s) -> std::optional<std::pair<int, int>> {
    int w = 0, h = 0, channels = 0;
    if (s.image.empty() || !stbi_info((kContent / s.image).string().c_str(), &w, &h, &channels)) return std::nullopt;
    return std::pair{w, h};
  };
  auto frameAt = [&](const sdl::SceneDrawList& list, int w, int h, int percent, bool guided) {
    ScaledFrame f;
    const UiCanvas canvas = UiCanvas::fit(w, h);
    f.ui = layoutUi(list.uiParts(), canvas, imageSize);
    f.places = sdl::scaleFrame(f.ui, canvas, percent, guided, guided, textSize);
    if (guided) f.own = {f.places.arrow.rect, f.places.ghost.rect, f.places.banner.rect};
    for (size_t i = 0; guided && i < f.places.touch.size(); ++i) f.own.push_back(f.places.touch[i].rect);
    return f;
  };
  auto box = [&](const UiItem& i, int w, int h) { return itemBox(i, UiCanvas::fit(w, h).scale, textSize); };
  auto within = [](const UiRect& in, const UiRect& out) {
    constexpr float slack = 1;  // a pixel of rounding
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
           in.y + in.h <= out.y + out.h + slack;
  };
  auto coversAll = [](const UiItem& i, int w, int h) {
    const UiCanvas c = UiCanvas::fit(w, h);
    return i.kind == UiItem::Kind::Sprite && i.rect.w >= UiCanvas::kWidth * c.scale - 1 &&
           i.rect.h >= UiCanvas::kHeight * c.scale - 1;
  };

  Shipped shipped;
  int states = 0;
  for (const auto& entry : fs::directory_iterator(kContent / "scenes")) {
    if (entry.path().extension() != ".json") continue;
    const std::string file = entry.path().filename().string();
    // A level scene with a few of its levels (each shows its own title and counters): the
    // first, the first in the country or against the clock, the last.
    const LevelEntry* level = file == "bus_level.json" ? levelEntry("bus") : file == "jeep_level.json" ? levelEntry("jeep") : nullptr;
    std::vector<int> numbers{0};
    if (level) numbers = level->flow == "bus" ? std::vector{1, 11, 20} : std::vector{1, 4, 12};
    for (int number : numbers) {
      if (level) shipped.host.engine().registry().sharedValue(level->levelValue)->set(int32_t(number));
      Scene* scene = shipped.start(file);
      ASSERT_TRUE(scene);
      const bool guided = scene->findWithTag("Player") && hasMarker(scene->roots());
      // The scene as it starts, then each of its panels shown over it in turn.
      std::vector<SceneObject*> panels{nullptr};
      for (SceneObject* root : scene->roots())
        if (root->name() == "Canvas")
          for (SceneObject* child : root->children())
            if (!child->activeSelf()) panels.push_back(child);
      for (SceneObject* panel : panels) {
        // A panel without a veil takes the place of the menu it opens from (the title's
        // settings): the menus beside it go, as the scene's script has them.
        std::vector<SceneObject*> hidden;
        if (panel) {
          bool veiled = false;
          for (const SceneObject* child : panel->children())
            if (const Sprite* s = child->tryPart<Sprite>(); s && s->blocksClicks) veiled = true;
          for (SceneObject* other : panel->parent()->children())
            if (!veiled && other != panel && other->activeSelf() && !other->children().empty()) hidden.push_back(other);
          for (SceneObject* other : hidden) other->setActive(false);
          panel->setActive(true);
        }
        shipped.host.engine().frame(kFixedFrameSeconds);  // the scripts fill in their read-outs
        const sdl::SceneDrawList& list = shipped.list;
        for (auto [w, h] : {std::pair{960, 540}, {640, 360}}) {
          const ScaledFrame plain = frameAt(list, w, h, 100, guided);
          if (plain.ui.empty()) continue;
          ++states;
          for (int percent : {75, 200}) {
            SCOPED_TRACE(file + (number ? " level " + std::to_string(number) : std::string()) + (panel ? " with " + panel->path() : std::string()) + " at " + std::to_string(w) + "x" +
                         std::to_string(h) + ", " + std::to_string(percent) + "%");
            const ScaledFrame big = frameAt(list, w, h, percent, guided);
            ASSERT_EQ(big.ui.size(), plain.ui.size());
            const UiRect screen{0, 0, float(w), float(h)};
            float largest = 0;
            std::vector<int> group;  // how many veils each item is drawn over
            for (size_t i = 0, n = 0; i < big.ui.size(); ++i) group.push_back(int(n += coversAll(big.ui[i], w, h)));
            for (size_t i = 0; i < big.ui.size(); ++i) {
              const UiItem& item = big.ui[i];
              const UiRect b = box(item, w, h), before = box(plain.ui[i], w, h);
              const std::string what = item.part->object().path();
              if (!coversAll(item, w, h)) largest = std::max(largest, item.scale);
              if (within(before, screen)) {
                EXPECT_TRUE(within(b, screen)) << what << " runs off the screen";
              }
              if (item.kind == UiItem::Kind::Button && item.caption) {
                const float px = item.caption->fontSize * UiCanvas::fit(w, h).scale * item.scale;
                auto [tw, th] = textSize(*item.caption, px);
                EXPECT_LE(tw, b.w + 1) << what << "'s caption is wider than its button";
                EXPECT_LE(th, b.h + 1) << what << "'s caption is taller than its button";
              }
              // Text on a plate, a card or a button stays on it.
              for (size_t j = 0; j < big.ui.size() && item.kind == UiItem::Kind::Label; ++j) {
                if (j != i && group[j] == group[i] && big.ui[j].kind != UiItem::Kind::Label && !coversAll(big.ui[j], w, h) &&
                    within(before, plain.ui[j].rect)) {
                  EXPECT_TRUE(within(b, big.ui[j].rect)) << what << " runs out of " << big.ui[j].part->object().path();
                }
              }
            }
            // Nothing runs into what it was clear of: buttons, plates, text and the window's
            // own panels, among what is drawn under the same veil.
            std::vector<std::pair<UiRect, UiRect>> boxes;  // (before, after)
            std::vector<std::string> names;
            std::vector<int> veil;
            int under = 0;
            for (size_t i = 0; i < big.ui.size(); ++i) {
              if (coversAll(big.ui[i], w, h)) {
                ++under;
                continue;
              }
              boxes.push_back({box(plain.ui[i], w, h), box(big.ui[i], w, h)});
              names.push_back(big.ui[i].part->object().path());
              veil.push_back(under);
            }
            for (size_t k = 0; k < big.own.size(); ++k) {
              boxes.push_back({plain.own[k], big.own[k]});
              names.push_back(k < 3 ? "the guidance panel " + std::to_string(k) : "touch zone " + std::to_string(k - 3));
              veil.push_back(0);
            }
            for (size_t a = 0; a < boxes.size(); ++a)
              for (size_t b = a + 1; b < boxes.size(); ++b)
                if (veil[a] == veil[b] && !sdl::overlaps(boxes[a].first, boxes[b].first)) {
                  EXPECT_FALSE(sdl::overlaps(boxes[a].second, boxes[b].second)) << names[a] << " runs into " << names[b];
                }
            // Smaller always fits; larger grows wherever there is any room (a menu that fills
            // the canvas only a little, a HUD or a panel's card much more).
            if (percent == 75) EXPECT_NEAR(largest, 0.75f, 1e-4f) << "a smaller interface always fits";
            else EXPECT_GT(largest, 1.01f) << "the interface grows";
          }
        }
        if (panel) panel->setActive(false);
        for (SceneObject* other : hidden) other->setActive(true);
      }
    }
    if (level) shipped.host.engine().registry().sharedValue(level->levelValue)->set(int32_t(0));
  }
  EXPECT_GE(states, 30) << "the scenes and panels looked at";
}

}  // namespace
}  // namespace terminus::test
