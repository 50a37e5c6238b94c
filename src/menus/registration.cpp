// Registration of the menu scripts, with what each needs of its scene. One line per field
// and handler.
#include "menus/registration.h"

#include "menus/car_selection.h"
#include "menus/menu_manager.h"
#include "platform/registry.h"
#include "platform/ui_button.h"
#include "state/saved_keys.h"

namespace terminus {

void menus::registerAll(Registry& r) {
  using rules::atLeast;
  using rules::required;

  // -- the bus menu, its level grid and showroom; the colour picker ---------------------------
  using MM = MenuManager;
  r.add<MM>("MenuManager")
      .field("body", &MM::body, atLeast(keys::kBusCount))
      .field("mainMenuPanel", &MM::mainMenuPanel, required)
      .field("levelsPanel", &MM::levelsPanel, required)
      .field("cityPanel", &MM::cityPanel, required)
      .field("mainCamera", &MM::mainCamera)
      .field("selectBtn", &MM::selectBtn, required)
      .field("buyBtn", &MM::buyBtn, required)
      .field("lockImage", &MM::lockImage, required)
      .field("notAvialablePanel", &MM::notAvialablePanel, required)
      .field("loadingPanel", &MM::loadingPanel, required)
      .field("bus", &MM::bus, atLeast(keys::kBusCount))
      .field("levelsButtons", &MM::levelsButtons, atLeast(keys::kBusLevelCount))
      .handler("LevelSelction", &MM::LevelSelction)
      .handler("BackButtonAds", &MM::BackButtonAds)
      .handler("Mback", &MM::Mback)
      .handler("Rikshaw", &MM::Rikshaw)
      .handler("Parking", &MM::Parking)
      .handler("Footbal", &MM::Footbal)
      .handler("OpenURL", &MM::OpenURL)
      .handler("NextCar", &MM::NextCar)
      .handler("PrevCar", &MM::PrevCar)
      .handler("ChangeColor", &MM::ChangeColor)
      .handler("SelectVehicle", &MM::SelectVehicle)
      .handler("UnlockVehilceAds", &MM::UnlockVehilceAds)
      .rule([](const MM& m, RuleReport& out) {
        // The colour buttons paint body[temp]: one material per showroom bus, in bus order.
        if (m.body.size() != m.bus.size())
          out.fail("body: needs one material per bus of 'bus' (" + std::to_string(m.bus.size()) + "), has " +
                   std::to_string(m.body.size()));
      })
      .rule([](const MM& m, RuleReport& out) {
        // The grid opens only what the progress allows, so each button starts locked and
        // starts its own level.
        for (int i = 0; i < m.levelsButtons.size(); ++i) {
          const UiButton* b = m.levelsButtons[i].get();
          if (!b) continue;
          const std::string entry = "levelsButtons: entry " + std::to_string(i) + " '" + b->object().path() + "'";
          if (b->target.get() != &m.object() || b->handler != "LevelSelction" || b->argInt != i + 1)
            out.fail(entry + " must call LevelSelction " + std::to_string(i + 1) + " on this menu");
          if (b->interactable) out.fail(entry + " must not be interactable in the scene");
        }
      });
  constexpr int kColourVariants = 3;  // the picker's backward step wraps to entry 2
  r.add<CarSelection>("CarSelection")
      .field("m", &CarSelection::m)
      .field("t", &CarSelection::t, atLeast(kColourVariants))
      .handler("changecolor", &CarSelection::changecolor)
      .handler("changecolor1", &CarSelection::changecolor1);
}

}  // namespace terminus
