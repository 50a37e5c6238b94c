// The jeep flow's progress: what Cenable writes when a level starts, and which level locks
// the level selection hides for a saved "unlockstatus".
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "menus/lockmanager.h"
#include "menus/lockmanager1.h"
#include "play/cenable.h"
#include "state/level_selection_state.h"
#include "state/saved_keys.h"
#include "test_jeep_support.h"

using namespace terminus;
using namespace terminus::test;

namespace {

// Runs the jeep progress scripts over tables of saved values and compares the stored keys and
// shown objects after the scene starts. Saved values and the static level number must be set after
// JeepScene is built, because its constructor resets the shared state, and before start, when the
// scripts read them. An absent key is returned as nullopt, which keeps "never written" apart from
// a stored 0.
std::optional<int32_t> stored(PrefsStore& prefs, std::string_view key) {
  if (!prefs.has(key)) return std::nullopt;
  return prefs.get(key);
}

}  // namespace

TEST(JeepProgress, CenableWritesTheUnlockKeysOfTheLevelThatStarts) {
  constexpr std::nullopt_t kUnset = std::nullopt;
  // No row uses level 7, since a write of that number could not be told from no write.
  constexpr int32_t kBefore = 7;  // "unlockstatus" before the level starts
  struct Row {
    int32_t level;
    std::optional<int32_t> l2, l3;
    int32_t unlockstatus;
    int32_t levelAfter;
    bool img;
  };
  // Level 1 writes L2 and moves the level number to 2; level 2 writes L3 and moves it to 3. The
  // rows from 3 to 11 store their own number, even when it is lower: level 3 turns 7 into 3.
  // Levels 0 and 12 write nothing.
  const Row rows[] = {
      {1, 1, kUnset, kBefore, 2, false}, {2, kUnset, 1, kBefore, 3, true},
      {3, kUnset, kUnset, 3, 3, true},   {4, kUnset, kUnset, 4, 4, false},
      {6, kUnset, kUnset, 6, 6, true},   {9, kUnset, kUnset, 9, 9, true},
      {10, kUnset, kUnset, 10, 10, false}, {11, kUnset, kUnset, 11, 11, true},
      {12, kUnset, kUnset, kBefore, 12, false}, {0, kUnset, kUnset, kBefore, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("level " + std::to_string(r.level));
    JeepScene s;
    s.prefs().set(keys::kUnlockStatus, kBefore);
    LevelSelectionState::levelnumber = r.level;
    Cenable& c = s.add<Cenable>(s.object("Unlock"));
    // It starts hidden, so a visible image must have been shown by the script.
    SceneObject& img = s.object("Img", nullptr, false);
    c.img = img;
    s.start();
    EXPECT_EQ(stored(s.prefs(), keys::kL2), r.l2);
    EXPECT_EQ(stored(s.prefs(), keys::kL3), r.l3);
    EXPECT_EQ(s.prefs().get(keys::kUnlockStatus), r.unlockstatus);
    EXPECT_EQ(LevelSelectionState::levelnumber, r.levelAfter);
    EXPECT_EQ(img.activeSelf(), r.img);
  }
}

TEST(JeepProgress, TheLocksOfLevelsOneToUnlockstatusPlusOneAreHidden) {
  constexpr int kLocks = 12;
  constexpr std::nullopt_t kAbsent = std::nullopt;
  struct Row {
    std::optional<int32_t> unlockstatus;
    int hidden;  // locks 0 to hidden - 1 hidden, the others as the scene gave them
  };
  // The count is unlockstatus + 1 held between 0 and 12, with an absent key taken as 0. INT_MAX
  // must give 12 although adding 1 to it would overflow.
  const Row rows[] = {
      {kAbsent, 1}, {0, 1}, {3, 4}, {10, 11}, {11, 12}, {12, 12}, {1000, 12}, {INT_MAX, 12}, {-1, 0}, {INT_MIN, 0},
  };
  for (const Row& r : rows) {
    for (bool second : {false, true}) {
      SCOPED_TRACE(std::string(second ? "lockmanager1" : "lockmanager") + ", unlockstatus " +
                   (r.unlockstatus ? std::to_string(*r.unlockstatus) : "absent"));
      JeepScene s;
      if (r.unlockstatus) s.prefs().set(keys::kUnlockStatus, *r.unlockstatus);
      SceneObject& manager = s.object("Locks");
      // Both arms bind to a lockmanager reference because lockmanager1 derives from it, so one
      // table covers both.
      lockmanager& locks = second ? s.add<lockmanager1>(manager) : s.add<lockmanager>(manager);
      std::vector<SceneObject*> lock;
      for (int k = 0; k < kLocks; ++k) {
        lock.push_back(&s.object("Lock" + std::to_string(k + 1)));
        locks.locks.push_back(*lock.back());
      }
      s.start();
      // For a status of 3, hidden is 4: Lock1 to Lock4 are off and Lock5 onwards stay on.
      for (int k = 0; k < kLocks; ++k) EXPECT_EQ(lock[size_t(k)]->activeSelf(), k >= r.hidden) << "lock " << k;
      EXPECT_EQ(s.faults(), 0u);
    }
  }
}
