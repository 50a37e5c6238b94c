// Registration of the menu scripts, with what each needs of its scene. One line per field,
// handler and rule.
#include "menus/registration.h"

#include <string>

#include "menus/backtocarselction.h"
#include "menus/backtomainmenue.h"
#include "menus/car_selection.h"
#include "menus/control_change.h"
#include "menus/load.h"
#include "menus/load2.h"
#include "menus/selected_bus_mark.h"
#include "menus/sound_off.h"
#include "menus/volumeoff.h"
#include "menus/gotocarslection.h"
#include "menus/gotomodeselection.h"
#include "menus/level_main.h"
#include "menus/level_selection.h"
#include "menus/lockmanager.h"
#include "menus/lockmanager1.h"
#include "menus/mainmenuemanagar1.h"
#include "menus/mainmenumanager.h"
#include "menus/menu_manager.h"
#include "menus/nexttolevelselection.h"
#include "menus/panel_switch.h"
#include "menus/rotate_bus.h"
#include "platform/registry.h"
#include "platform/ui_button.h"
#include "state/saved_keys.h"
#include "state/scene_list.h"

namespace terminus {

namespace {

// -- jeep flow rules --------------------------------------------------------------------

/// A lock keeps its level closed by taking the presses meant for the level button beneath
/// it (buttons show through labels and sprites, not through other buttons).
void locksTakePresses(const Array<ObjectRef>& locks, RuleReport& out) {
  // Entries that are not set are skipped, because the message needs an object to name and
  // `tryPart` an object to ask. The loop does not stop at the first failure, so one run reports
  // every lock that lacks a button. Both lock managers share this check, which is why it takes the
  // bare list and not a script.
  for (int k = 0; k < locks.size(); ++k)
    if (locks[k] && !locks[k]->tryPart<UiButton>())
      out.fail("locks: entry " + std::to_string(k) + " '" + locks[k]->path() +
               "' must carry a UiButton over its level button, or the locked level still takes presses");
}

/// The shop opens on vehicle 0 and shows one vehicle at a time.
void shopOpensOnTheFirstVehicle(const RotateBus& shop, RuleReport& out) {
  // The shop's `temp` starts at 0, so the scene has to open with the same vehicle on show, or the
  // player would see one vehicle while the buttons act on another. With three vehicles starting
  // shown, hidden, shown, entries 0 and 1 pass and entry 2 is reported as one that must start
  // hidden.
  for (int i = 0; i < shop.vehicles.size(); ++i) {
    const ObjectRef& v = shop.vehicles[i];
    // Both sides are booleans, so this catches the two mistakes at once: vehicle 0 hidden, or a
    // later one shown. An entry that is not set is passed over.
    if (v && v->activeSelf() != (i == 0))
      out.fail("vehicles: entry " + std::to_string(i) + " '" + v->path() + "' must start " +
               (i == 0 ? "shown" : "hidden") + ": the shop opens on vehicle 0");
  }
  // A picture is found by its vehicle's index, so a shorter list would leave the last vehicles
  // without a price. The needed count depends on another field, which is why it is a rule here and
  // not an `atLeast` on the field. Five vehicles with four pictures fail; spare pictures are
  // allowed.
  if (shop.coinsImages.size() < shop.vehicles.size())
    out.fail("coinsImages: needs a price picture for each of the " + std::to_string(shop.vehicles.size()) +
             " vehicles, has " + std::to_string(shop.coinsImages.size()));
}

}  // namespace

// Ties each script type, field and handler to the text name that content uses for it. The names
// keep the members' odd spellings: change one only together with the content that uses it, and
// with checks that compare it as text, such as the level button rule below. Rules receive the
// script as const and only report, so they cannot repair a scene.
void menus::registerAll(Registry& r) {
  using rules::atLeast;
  using rules::required;

  // -- the bus menu, its level grid and showroom; the colour picker ---------------------------
  using MM = MenuManager;
  // The fields marked required are ones the menu calls through without a null check, some of them
  // in every frame; `mainCamera` is left optional because the menu's code does not touch it. The
  // minimum sizes come from the saved-key constants, so raising a bus or level count there also
  // raises what the scene must supply.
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
          // An entry that is not set has neither a path to report nor a binding to compare.
          if (!b) continue;
          const std::string entry = "levelsButtons: entry " + std::to_string(i) + " '" + b->object().path() + "'";
          // Target, handler text and argument must all match, since `LevelSelction` stores its
          // argument as the level number without checking it. The list counts from 0 and levels
          // from 1: entry 0 must pass 1, and entry 10, the first off-road button, must pass 11.
          if (b->target.get() != &m.object() || b->handler != "LevelSelction" || b->argInt != i + 1)
            out.fail(entry + " must call LevelSelction " + std::to_string(i + 1) + " on this menu");
          // `openLevelButtons` only ever turns buttons on. With a saved city count of 3 it opens
          // entries 0 to 2; if entry 5 were already on in the scene, nothing there would turn it
          // off and level 6 could be started early.
          if (b->interactable) out.fail(entry + " must not be interactable in the scene");
        }
      });
  constexpr int kColourVariants = 3;  // the picker's backward step wraps to entry 2
  r.add<CarSelection>("CarSelection")
      .field("m", &CarSelection::m)
      .field("t", &CarSelection::t, atLeast(kColourVariants))
      .handler("changecolor", &CarSelection::changecolor)
      .handler("changecolor1", &CarSelection::changecolor1);
  // Neither list has a minimum size and `then` may stay unset: `Switch` simply loops over nothing,
  // or returns before the binding.
  r.add<PanelSwitch>("PanelSwitch")
      .field("hide", &PanelSwitch::hide)
      .field("show", &PanelSwitch::show)
      .field("then", &PanelSwitch::then)
      .handler("Switch", &PanelSwitch::Switch)
      .rule([](const PanelSwitch& s, RuleReport& out) {
        // `Switch` calls through every entry unchecked, so a gap in either list must be caught
        // here. Walking pointers to the two lists lets one loop serve both, and comparing the
        // pointer with `&s.hide` tells the message which list it is in.
        for (const auto* list : {&s.hide, &s.show})
          for (int k = 0; k < list->size(); ++k)
            if (!(*list)[k]) out.fail(std::string(list == &s.hide ? "hide" : "show") + ": entry " + std::to_string(k) + " is not set");
        // Only the enabled state is judged here. Whether the binding leads to a handler is found
        // out when `Switch` resolves it, and a failure is reported then.
        if (s.then && s.then->enabled())
          out.fail("then: '" + s.then->object().path() +
                   "' must be a disabled UiButton: it is there for its binding, and an enabled one is drawn and pressed");
      });
  // -- the jeep flow: vehicle shop, main menu, level selection and their links -----------
  r.add<RotateBus>("RotateBus")
      .field("vehicles", &RotateBus::vehicles, atLeast(keys::kShopCarCount))
      .field("coinsImages", &RotateBus::coinsImages, required)
      .field("buyBtn", &RotateBus::buyBtn, required)
      .field("selectBtn", &RotateBus::selectBtn, required)
      .field("notEnoughPanel", &RotateBus::notEnoughPanel, required)
      .field("scoreText", &RotateBus::scoreText, required)
      .field("scores", &RotateBus::scores)
      .field("temp", &RotateBus::temp)
      .handler("NextVehicle", &RotateBus::NextVehicle)
      .handler("PrevVehicle", &RotateBus::PrevVehicle)
      .handler("SelectVehicle", &RotateBus::SelectVehicle)
      .handler("BuyVehicles", &RotateBus::BuyVehicles)
      .rule(shopOpensOnTheFirstVehicle);
  r.add<gotocarslection>("gotocarslection")
      .handler("play", &gotocarslection::play)
      .handler("rateus", &gotocarslection::rateus)
      .handler("More", &gotocarslection::More)
      .handler("racinggame", &gotocarslection::racinggame)
      .handler("careparking", &gotocarslection::careparking);
  r.add<gotomodeselection>("gotomodeselection")
      .field("carselectionoff", &gotomodeselection::carselectionoff, required)
      .handler("play", &gotomodeselection::play);
  r.add<backtocarselction>("backtocarselction")
      .field("modepaneloff", &backtocarselction::modepaneloff, required)
      .handler("play", &backtocarselction::play);
  r.add<backtomainmenue>("backtomainmenue")
      .field("carselection", &backtomainmenue::carselection, required)
      .handler("play", &backtomainmenue::play)
      .handler("carparking", &backtomainmenue::carparking)
      .handler("carracing", &backtomainmenue::carracing);
  // `L2` to `L12` are separate optional fields and not a list, so leaving one unset is not
  // reported here; only `panal` must be set.
  r.add<LevelSelection>("LevelSelection")
      .field("panal", &LevelSelection::panal, required)
      .field("L2", &LevelSelection::L2)
      .field("L3", &LevelSelection::L3)
      .field("L4", &LevelSelection::L4)
      .field("L5", &LevelSelection::L5)
      .field("L6", &LevelSelection::L6)
      .field("L7", &LevelSelection::L7)
      .field("L8", &LevelSelection::L8)
      .field("L9", &LevelSelection::L9)
      .field("L10", &LevelSelection::L10)
      .field("L11", &LevelSelection::L11)
      .field("L12", &LevelSelection::L12)
      .handler("Setlevelnumber", &LevelSelection::Setlevelnumber);
  r.add<LevelMain>("LevelMain")
      .handler("Setlevelnumber", &LevelMain::Setlevelnumber);
  // The minimum follows the jeep level count in the scene list, so adding a level there makes both
  // lock managers ask for one more lock.
  r.add<lockmanager>("lockmanager")
      .field("locks", &lockmanager::locks, atLeast(scenes::jeep::kLevelCount))
      .handler("carracing", &lockmanager::carracing)
      .handler("carparking", &lockmanager::carparking)
      .rule([](const lockmanager& m, RuleReport& out) { locksTakePresses(m.locks, out); });
  // The template argument fixes the field's type and does not leave it to deduction, so it has to
  // change along with the type of `locks`.
  r.add<lockmanager1>("lockmanager1")
      .field<Array<ObjectRef>>("locks", &lockmanager1::locks, atLeast(scenes::jeep::kLevelCount))
      .rule([](const lockmanager1& m, RuleReport& out) { locksTakePresses(m.locks, out); });
  r.add<mainmenumanager>("mainmenumanager")
      .field("MainMenu", &mainmenumanager::MainMenu, required)
      .field("Mode", &mainmenumanager::Mode, required)
      .field("LevelSelectionPanal", &mainmenumanager::LevelSelectionPanal, required)
      .handler("Play", &mainmenumanager::Play)
      .handler("ModeActive", &mainmenumanager::ModeActive)
      .handler("LevelSelection", &mainmenumanager::LevelSelection)
      .handler("SoundOff", &mainmenumanager::SoundOff)
      .handler("SoundOn", &mainmenumanager::SoundOn)
      .handler("carracing", &mainmenumanager::carracing)
      .handler("carparking", &mainmenumanager::carparking);
  r.add<mainmenuemanagar1>("mainmenuemanagar1")
      .field("mainmenue1", &mainmenuemanagar1::mainmenue1, required)
      .field("levelselectionpanel", &mainmenuemanagar1::levelselectionpanel, required)
      .handler("play", &mainmenuemanagar1::play)
      .handler("levelselection", &mainmenuemanagar1::levelselection);
  // The field `levelselection` and the handler `LevelSelection` differ only in capitals: the first
  // is the panel, the second the button press that opens the vehicle shop.
  r.add<nexttolevelselection>("nexttolevelselection")
      .field("mainmeue", &nexttolevelselection::mainmeue, required)
      .field("levelselection", &nexttolevelselection::levelselection, required)
      .field("loadingPanel", &nexttolevelselection::loadingPanel, required)
      .field("img", &nexttolevelselection::img, required)
      .handler("play", &nexttolevelselection::play)
      .handler("LevelSelection", &nexttolevelselection::LevelSelection)
      .handler("rateus", &nexttolevelselection::rateus)
      .handler("Not", &nexttolevelselection::Not)
      .handler("carparking", &nexttolevelselection::carparking)
      .handler("carracing", &nexttolevelselection::carracing)
      .rule([](const nexttolevelselection& n, RuleReport& out) {
        // `play` hides `mainmeue` and then waits out the loading overlay in a timed sequence of
        // this script. Hidden along with the panel, the script would lose that sequence and the
        // level selection would not open. The null test comes first because `isWithin` needs an
        // object; a missing panel is the business of `required`.
        if (n.mainmeue && n.object().isWithin(*n.mainmeue))
          out.fail("mainmeue: the script sits inside the panel that play hides, which would end its way on");
      });
  // -- loading screens and the sound and control toggles --------------------------------
  r.add<Load>("Load")
      .field("loading", &Load::loading, required)
      .field("main", &Load::main, required);
  r.add<load2>("load2")
      .field("loading", &load2::loading, required)
      .field("volumeofff", &load2::volumeofff, required)
      .handler("wait", &load2::wait);
  // Type, field and handler differ only in capitals here, so content must copy `volumeOff` and
  // `volumeofF` letter by letter.
  r.add<volumeoff>("volumeoff")
      .field("volumeOff", &volumeoff::volumeOff)
      .handler("volumeofF", &volumeoff::volumeofF)
      .handler("volumeon", &volumeoff::volumeon);
  // It has no field or handler because it works through being shown and hidden: a scene mutes or
  // resumes sound by switching its object.
  r.add<SoundOff>("SoundOff");
  // The script itself tolerates a missing mark, but would then do nothing at all, so the scene
  // must set one.
  r.add<SelectedBusMark>("SelectedBusMark").field("mark", &SelectedBusMark::mark, rules::required);
  // `controlnum` is computed by a getter on each read, unlike a field, which the scene fills.
  r.add<Control_change>("Control_change")
      .handler("changeControl", &Control_change::changeControl)
      .property("controlnum", [](const Control_change& c) { return c.controlSetting(); });
}

}  // namespace terminus
