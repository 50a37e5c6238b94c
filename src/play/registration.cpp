// Registration of the level-play scripts, with what each needs of its scene. One line per
// field and handler.
#include "play/registration.h"

#include "platform/box_collider.h"
#include "platform/registry.h"
#include "platform/rigid_body.h"
#include "platform/trigger_volume.h"
#include "play/game_play_manager.h"
#include "play/timer.h"
#include "state/saved_keys.h"

namespace terminus {

void play::registerAll(Registry& r) {
  using rules::atLeast;
  using rules::required;

  // -- the bus level: set-up, in-level controls and the clock -------------------------------
  using GPM = GamePlayManager;
  r.add<GPM>("GamePlayManager")
      .field("gameObj", &GPM::gameObj, required)
      .field("player", &GPM::player)
      .field("gameplayPanel", &GPM::gameplayPanel, required)
      .field("failPanel", &GPM::failPanel, required)
      .field("city", &GPM::city, required)
      .field("offRoad", &GPM::offRoad, required)
      .field("mainCamera", &GPM::mainCamera, required)
      .field("extra1", &GPM::extra1, required)
      .field("extra2", &GPM::extra2, required)
      .field("extra3", &GPM::extra3, required)
      .field("levels", &GPM::levels, atLeast(keys::kBusLevelCount))
      .field("buses", &GPM::buses, atLeast(keys::kBusCount), rules::tagged("Player"), rules::carries<RigidBody>(),
             rules::carries<BoxCollider>())
      .field("skyboxOffroad", &GPM::skyboxOffroad, required)
      .field("skyboxCity", &GPM::skyboxCity, required)
      .field("gamePlayMusic", &GPM::gamePlayMusic, required)
      .field("Loadingpause", &GPM::Loadingpause, required)
      .field("pausepenal", &GPM::pausepenal, required)
      .field("ratepenal", &GPM::ratepenal, required)
      .field("secobj", &GPM::secobj, required)
      .property("temp", [](const GPM& g) { return g.temp; })
      .handler("Pause", &GPM::Pause)
      .handler("Resume", &GPM::Resume)
      .handler("Restart", &GPM::Restart)
      .handler("Next", &GPM::Next)
      .handler("Home", &GPM::Home)
      .handler("changeSound", &GPM::changeSound)
      .handler("Rate", &GPM::Rate)
      .handler("Noo", &GPM::Noo)
      .handler("OpenURL", &GPM::OpenURL)
      .method("PauseAds", &GPM::PauseAds)
      .rule([](const GPM& g, RuleReport& out) {
        if (!g.object().tryPart<TriggerVolume>())
          out.fail("its object must carry a TriggerVolume: the fail volume the player's bus must not enter");
      })
      .rule([](const GPM& g, RuleReport& out) {
        // The set-up switches the chosen bus on and then finds it by its tag.
        for (int i = 0; i < g.buses.size(); ++i)
          if (g.buses[i] && g.buses[i]->activeSelf())
            out.fail("buses: entry " + std::to_string(i) + " '" + g.buses[i]->path() +
                     "' must be switched off in the scene; the set-up switches on the chosen bus");
      });
  r.add<Timer>("Timer")
      .field("gameOverPanel", &Timer::gameOverPanel, required)
      .field("gamePlayPanel", &Timer::gamePlayPanel, required)
      .field("loadpenal", &Timer::loadpenal, required)
      .field("timeEndAudio", &Timer::timeEndAudio, required)
      .field("Timetxt", &Timer::Timetxt, required)
      .property("TimeCounter", [](const Timer& t) { return t.TimeCounter; });
}

}  // namespace terminus
