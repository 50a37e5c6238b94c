// Every shipped scene in every language, as the window lays it out at 960x540 at the
// interface's own size and at its largest: each text drawn (translated, and shrunk where a
// caption would not fit) stays inside its button, its panel and the window; and the UI font
// draws every character the catalogues use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "backends/sdl/font.h"
#include "backends/sdl/frame_layers.h"
#include "backends/sdl/scene_draw_list.h"
#include "backends/sdl/text_fit.h"
#include "engine/engine.h"
#include "engine/host.h"
#include "engine/messages.h"
#include "engine/scene_loader.h"
#include "engine/ui_layout.h"
#include "game/register_game.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/sprite.h"
#include "platform/text_label.h"

namespace terminus::test {
namespace {

namespace fs = std::filesystem;
const fs::path kContent = TERMINUS_SOURCE_CONTENT;

bool inside(const UiRect& in, const UiRect& out) {
  constexpr float slack = 1;  // whole-pixel rounding of a centred caption
  return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
         in.y + in.h <= out.y + out.h + slack;
}

std::string describe(const UiRect& r) {
  std::ostringstream s;
  s << r.x << ", " << r.y << ", " << r.w << " x " << r.h;
  return s.str();
}

/// A sprite's image size from its PNG header, as the window's image cache reads it.
std::optional<std::pair<int, int>> pngSize(const Sprite& s) {
  if (s.image.empty()) return std::nullopt;
  std::ifstream in(kContent / s.image, std::ios::binary);
  unsigned char head[24] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  auto be = [&](int at) { return int(head[at]) << 24 | int(head[at + 1]) << 16 | int(head[at + 2]) << 8 | int(head[at + 3]); };
  return std::make_pair(be(16), be(20));
}

void showAll(SceneObject& o) {
  o.setActive(true);
  for (SceneObject* child : o.children()) showAll(*child);
}

/// The panel a label is drawn on: the last sprite drawn before it that holds the label's
/// corner and belongs to the label's own panel (a sibling of the label or of one of its
/// ancestors). Null for a label over the world.
const UiItem* panelOf(const std::vector<UiItem>& ui, size_t index) {
  const UiItem& label = ui[index];
  const UiItem* panel = nullptr;
  for (size_t i = 0; i < index; ++i) {
    if (ui[i].kind != UiItem::Kind::Sprite || !ui[i].rect.contains(label.rect.x, label.rect.y)) continue;
    const SceneObject* parent = ui[i].part->object().parent();
    for (const SceneObject* o = &label.part->object(); o; o = o->parent())
      if (o->parent() == parent) panel = &ui[i];
  }
  return panel;
}

TEST(SdlLanguages, EveryShippedSceneFitsItsButtonsAndPanelsInEveryLanguageAtEveryInterfaceSize) {
  std::string why;
  auto font = sdl::Font::findDefault(kContent, why);
  ASSERT_TRUE(font) << why;
  constexpr int kWidth = 960, kHeight = 540;
  const UiCanvas canvas = UiCanvas::fit(kWidth, kHeight);
  const UiRect window{0, 0, float(kWidth), float(kHeight)};
  int checked = 0, grown = 0;  // texts checked; of them, drawn larger than the layout's size
  for (const int percent : {100, 200})
  for (const LanguageInfo& lang : shippedLanguages()) {
    Messages messages;
    ASSERT_TRUE(messages.use(TERMINUS_LOCALE, lang.code, why)) << why;
    // Clusters are found from the text as drawn, translated (as the window measures it).
    const TextSize textSize = [&](const TextLabel& label, float pixels) {
      float w = 0, h = 0;
      font->measure(font->atlasFor(pixels), translate(messages.catalogue(), label.text), pixels, w, h);
      return std::pair{w, h};
    };
    for (const auto& entry : fs::directory_iterator(kContent / "scenes")) {
      if (entry.path().extension() != ".json") continue;
      const std::string file = entry.path().filename().string();
      SCOPED_TRACE(file + " in " + lang.code + " at " + std::to_string(percent) + "%");
      Host host{HostOptions{.registerGame = registerGame}};
      host.log().setQuiet(true);
      ASSERT_FALSE(host.engine().assets().loadManifest(kContent / "assets.json"));
      sdl::SceneDrawList list;
      host.engine().addKit(list);
      SceneLoader loader{host.engine(), kContent};
      auto scene = loader.load("scenes/" + file, 0, why);
      ASSERT_TRUE(scene) << why;
      host.engine().startScene(std::move(scene));
      // Every panel up at once, and a frame so their scripts fill in their read-outs.
      for (SceneObject* root : host.engine().scene()->roots()) showAll(*root);
      host.engine().frame(1.0 / 60);
      std::vector<UiItem> ui = layoutUi(list.uiParts(), canvas, pngSize);
      sdl::scaleFrame(ui, canvas, percent, false, false, textSize);
      for (size_t i = 0; i < ui.size(); ++i) {
        sdl::PlacedText text;
        if (!sdl::placeText(*font, messages.catalogue(), ui[i], canvas.scale * ui[i].scale, text)) continue;
        ++checked;
        if (ui[i].scale > 1.01f) ++grown;
        const std::string what = ui[i].part->object().path() + " \"" + text.text + "\" at " + describe(text.rect);
        EXPECT_TRUE(inside(text.rect, window)) << what << " runs out of the window";
        if (ui[i].kind == UiItem::Kind::Button) {
          EXPECT_TRUE(inside(text.rect, ui[i].rect)) << what << " runs out of its button " << describe(ui[i].rect);
        } else if (const UiItem* panel = panelOf(ui, i)) {
          EXPECT_TRUE(inside(text.rect, panel->rect))
              << what << " runs out of its panel " << panel->part->object().path() << " " << describe(panel->rect);
        }
      }
      host.engine().removeKit(list);
    }
  }
  EXPECT_GT(checked, 0);
  EXPECT_GT(grown, 0) << "the largest interface size grew nothing, so it checked nothing new";
}

TEST(SdlLanguages, TheUiFontDrawsEveryCharacterOfTheCatalogues) {
  std::string why;
  auto font = sdl::Font::findDefault(kContent, why);
  ASSERT_TRUE(font) << why;
  for (const LanguageInfo& lang : shippedLanguages()) {
    Messages messages;
    ASSERT_TRUE(messages.use(TERMINUS_LOCALE, lang.code, why)) << why;
    if (!messages.catalogue()) continue;
    std::set<uint32_t> missing;
    for (const std::string& id : messages.catalogue()->ids()) {
      const std::string& text = *messages.catalogue()->find(id);
      for (size_t i = 0; i < text.size();) {
        const uint32_t cp = sdl::nextCodepoint(text, i);
        if (cp != '\n' && !font->covers(cp)) missing.insert(cp);
      }
    }
    std::string said;
    for (uint32_t cp : missing) said += " U+" + std::to_string(cp);
    EXPECT_TRUE(missing.empty()) << lang.code << " uses characters the font does not draw:" << said;
  }
}

}  // namespace
}  // namespace terminus::test
