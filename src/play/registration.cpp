// Registration of the level-play scripts, with what each needs of its scene. One line per
// field, handler and rule.
#include "play/registration.h"

#include <string>
#include <typeinfo>

#include "platform/box_collider.h"
#include "platform/chase_camera.h"
#include "platform/registry.h"
#include "platform/rigid_body.h"
#include "platform/sprite.h"
#include "platform/text_label.h"
#include "platform/trigger_volume.h"
#include "play/cenable.h"
#include "play/checkpoint.h"
#include "play/coin.h"
#include "play/coundowntimer.h"
#include "play/drop.h"
#include "play/faila.h"
#include "play/faila2.h"
#include "play/finish.h"
#include "play/finish5.h"
#include "play/game_play_manager.h"
#include "play/jeep_level_rules.h"
#include "play/levelfail.h"
#include "play/levelmanagar1.h"
#include "play/run_results.h"
#include "play/score_text_script.h"
#include "play/timer.h"
#include "play/updatecheckpoints.h"
#include "state/saved_keys.h"
#include "state/scene_list.h"

namespace terminus {

namespace {

// -- jeep level rules -------------------------------------------------------------------

/// The script's own object carries a part of kind P (the volume that reports the player).
template <class P>
auto ownObjectCarries() {
  // The returned check takes the base Part, so one template serves scripts of different types.
  // tryPart gives null when the kind is absent, and the message then takes the kind's name from
  // the registry.
  return [](const Part& script, RuleReport& out) {
    if (!script.object().tryPart<P>())
      out.fail("its object must carry a " + registeredKindName(out.registry(), typeid(P)));
  };
}

/// A sound that plays as its script's object hides itself must sit elsewhere: hiding a
/// source stops it.
template <class S>
auto soundOutside(PartRef<SoundSource> S::*sound, const char* field) {
  // The member pointer lets the same check serve checkpoint::Song and coin::song. `field` is
  // captured as a bare pointer, so pass a string literal or other text that outlives the rule.
  return [sound, field](const S& script, RuleReport& out) {
    const PartRef<SoundSource>& source = script.*sound;
    if (source && source->object().isWithin(script.object()))
      out.fail(std::string(field) + ": '" + source->object().path() +
               "' is inside the object that hides itself when passed, which would cut its sound");
  };
}

/// Objects that the scene holds hidden until a script shows one of them.
void mustStartHidden(const Array<ObjectRef>& objects, const char* field, RuleReport& out) {
  // Empty entries are skipped, and each entry that is on gets its own finding. The number reported
  // is the zero-based index, so entry 2 of `levels` is level 3.
  for (int k = 0; k < objects.size(); ++k)
    if (objects[k] && objects[k]->activeSelf())
      out.fail(std::string(field) + ": entry " + std::to_string(k) + " '" + objects[k]->path() +
               "' must start hidden; the level shows the one it plays");
}

/// finish and finish5 share fields, behaviour and rules.
template <class F>
void addFinishLine(Registry& r, const char* name) {
  using rules::required;
  // F is a template parameter, so each chained member template needs the `template` keyword to
  // parse. The field types are spelled out because the members are inherited: for finish5, &F::num
  // has the type of a pointer to a member of finish. `car` is not required since the line sets it
  // itself when crossed.
  r.add<F>(name)
      .template field<ObjectRef>("levelcomplete", &F::levelcomplete, required)
      .template field<ObjectRef>("celebration", &F::celebration, required)
      .template field<PartRef<TextLabel>>("num", &F::num, required)
      .template field<int32_t>("value", &F::value)
      .template field<ObjectRef>("car", &F::car)
      .template field<PartRef<SoundSource>>("Celebsong", &F::Celebsong, required)
      .template field<PartRef<SoundSource>>("gamePlaySound", &F::gamePlaySound, required)
      .template field<ObjectRef>("timer", &F::timer, required)
      .template field<ObjectRef>("loading", &F::loading, required)
      .property("crossed", [](const F& f) { return f.crossed; })
      .rule(ownObjectCarries<TriggerVolume>())
      .rule(ownObjectCarries<Sprite>())
      .rule([](const F& f, RuleReport& out) {
        // Hiding an object stops its scripts' sequences. The clock is hidden at 3 s, so a line
        // inside it would stop there and never reach the complete panel at 5 s. An unset timer is
        // left to `required`.
        if (f.timer && f.object().isWithin(*f.timer))
          out.fail("timer: the line sits inside the clock it hides, which would end its celebration");
      });
}

}  // namespace

// Each add names a script kind as scenes know it, then chains its fields, handlers and rules. The
// strings are the names used by content, so keep them when a C++ member is renamed.
void play::registerAll(Registry& r) {
  using rules::atLeast;
  using rules::required;

  // -- the bus level: set-up, in-level controls and the clock -------------------------------
  using GPM = GamePlayManager;
  // The requirements mirror what the script does without checking. `buses` needs kBusCount entries
  // because onBegin indexes up to that bound, the "Player" tag because onBegin finds the bus by
  // it, and a RigidBody and BoxCollider because LevelFail uses both. `player` is not required, as
  // onBegin replaces it, and `skies` may stay empty. PauseAds is entered as a method rather than a
  // button handler because Pause reaches it by name through invoke; that string and this one must
  // match.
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
      .field("skies", &GPM::skies)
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
        // The same test as ownObjectCarries<TriggerVolume>, with a message that says what the
        // volume is for.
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
  // -- jeep levels: checkpoints, coins, finish lines, fail volumes, countdown, manager ----
  r.add<checkpoint>("checkpoint")
      .field("NextcheckPoint", &checkpoint::NextcheckPoint, required)
      .field("num", &checkpoint::num, required)
      .field("value", &checkpoint::value)
      .field("Song", &checkpoint::Song, required)
      .rule(ownObjectCarries<TriggerVolume>())
      .rule(soundOutside(&checkpoint::Song, "Song"))
      .rule([](const checkpoint& c, RuleReport& out) {
        // Each gate checks only its successor. In a chain A, B, C, gate A checks B and B checks C,
        // while nothing here checks A, which may therefore start shown. The test for a checkpoint
        // part leaves out a last gate's successor that is a finish line.
        if (c.NextcheckPoint && c.NextcheckPoint->tryPart<checkpoint>() && c.NextcheckPoint->activeSelf())
          out.fail("NextcheckPoint: '" + c.NextcheckPoint->path() +
                   "' must start hidden: only the first checkpoint of a chain is live");
      });
  // Nextcoin may stay empty because the pickup does not use it, whereas `song` is played on every
  // pickup.
  r.add<coin>("coin")
      .field("Nextcoin", &coin::Nextcoin)
      .field("song", &coin::song, required)
      .rule(ownObjectCarries<TriggerVolume>())
      .rule(soundOutside(&coin::song, "song"));
  r.add<drop>("drop")
      .field("rocktro", &drop::rocktro, required, rules::carries<RigidBody>())
      .rule(ownObjectCarries<TriggerVolume>())
      .rule([](const drop& d, RuleReport& out) {
        // A missing rocktro or RigidBody leaves `body` null and this rule silent, since `required`
        // and `carries` above already cover those cases. A body that is not kinematic would fall
        // as soon as the level runs, before any vehicle reaches the trigger.
        const RigidBody* body = d.rocktro ? d.rocktro->tryPart<RigidBody>() : nullptr;
        if (body && !body->kinematic) out.fail("rocktro: its RigidBody must start kinematic, held until the drop");
      });
  // finish5 adds no members of its own, but as a separate type it can have its own name. Both
  // calls give the same fields and rules, so a change in addFinishLine reaches both kinds.
  addFinishLine<finish>(r, "finish");
  addFinishLine<finish5>(r, "finish5");
  r.add<updatecheckpoints>("updatecheckpoints")
      .field("i", &updatecheckpoints::i)
      .field("checkpoints", &updatecheckpoints::checkpoints, required);
  // `clocks` has no least length, so an empty list passes, but what it holds must carry a
  // Coundowntimer.
  r.add<RunResults>("RunResults")
      .field("completePanel", &RunResults::completePanel, required)
      .field("loading", &RunResults::loading)
      .field("clocks", &RunResults::clocks, rules::carries<Coundowntimer>())
      .field("runTime", &RunResults::runTime, required)
      .field("coins", &RunResults::coins, required)
      .field("total", &RunResults::total, required);
  r.add<ScoreTextScript>("ScoreTextScript")
      .field("text", &ScoreTextScript::text)
      .rule(ownObjectCarries<TextLabel>());
  // `img` is required whatever the level, because the same script may show it at several level
  // numbers. That Cenable stays out of levels 1 and 2 is checked by checkLevelCourses, not here.
  r.add<Cenable>("Cenable")
      .field("img", &Cenable::img, required);
  // Both panels are required because every fail run shows them; musicstop is not, as the script
  // leaves it alone.
  r.add<levelfail>("levelfail")
      .field("levelFail", &levelfail::levelFail, required)
      .field("loading", &levelfail::loading, required)
      .field("musicstop", &levelfail::musicstop)
      .rule(ownObjectCarries<TriggerVolume>());
  // These two kinds are registered by name alone, so that scenes can attach them.
  r.add<faila>("faila");
  r.add<faila2>("faila2");
  // The countdown ends only when totaltime is exactly -1. A start of -2 would go on to -3 and
  // never meet that test, so -1 is the lowest value allowed; it ends the level at once, while 0
  // ends it one second later.
  r.add<Coundowntimer>("Coundowntimer")
      .field("totaltime", &Coundowntimer::totaltime, rules::notBelow(-1))
      .field("over", &Coundowntimer::over, required)
      .field("minustes", &Coundowntimer::minustes, required)
      .field("seconds", &Coundowntimer::seconds, required);
  // `levels` and `levelspos1` share one index, so both need an entry for each level, and `Jeeps`
  // needs one for each vehicle the shop can choose. The "Player" tag matters because gates, coins,
  // finish lines and fail volumes answer to it. `car1` is set at begin and so is not required.
  // Both lists must start hidden because onBegin switches one entry of each on and switches none
  // off, so a second one left on would stay in play. checkLevelCourses gets the whole manager,
  // since it compares each level's tree with its spawn point.
  r.add<levelmanagar1>("levelmanagar1")
      .field("levels", &levelmanagar1::levels, atLeast(scenes::jeep::kLevelCount))
      .field("levelspos1", &levelmanagar1::levelspos1, atLeast(scenes::jeep::kLevelCount))
      .field("pausepannal", &levelmanagar1::pausepannal, required)
      .field("car1", &levelmanagar1::car1)
      .field("chaserig", &levelmanagar1::chaserig, required, rules::carries<ChaseCamera>())
      .field("Jeeps", &levelmanagar1::Jeeps, atLeast(keys::kShopCarCount), rules::tagged("Player"),
             rules::carries<RigidBody>())
      .field("skies", &levelmanagar1::skies)
      .handler("Next", &levelmanagar1::Next)
      .handler("MainMenu", &levelmanagar1::MainMenu)
      .handler("Restart", &levelmanagar1::Restart)
      .handler("Pause", &levelmanagar1::Pause)
      .handler("Resume", &levelmanagar1::Resume)
      .handler("SoundOff", &levelmanagar1::SoundOff)
      .handler("SoundOn", &levelmanagar1::SoundOn)
      .rule([](const levelmanagar1& m, RuleReport& out) { mustStartHidden(m.levels, "levels", out); })
      .rule([](const levelmanagar1& m, RuleReport& out) { mustStartHidden(m.Jeeps, "Jeeps", out); })
      .rule(checkLevelCourses);
}

}  // namespace terminus
