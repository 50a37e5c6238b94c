// Seat triggers and drop-off volumes with real trigger events: walkers, by their object
// names, are seated in the figure the seat table gives, and hide seated figures on the way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "route/drop_passengers.h"
#include "route/passenger_sitting.h"
#include "test_physics_support.h"

using namespace terminus;
using namespace terminus::test;

namespace {

// Two seat triggers and the seventeen seated figures (hidden, each with its drop-off volume)
// of one bus, and walkers waiting outside.
struct Seats : PhysicsScene {
  std::vector<SceneObject*> seats;
  std::vector<SceneObject*> figures;

  Seats() {
    for (int k = 0; k < 17; ++k) {
      SceneObject& f = object("Figure_" + std::to_string(k), {-3.0f * k, 0, 20});
      volume(f, {1, 2, 1});
      building->add<DropPassengers>(f);
      f.setActive(false);
      figures.push_back(&f);
    }
    for (int i = 0; i < 2; ++i) {
      SceneObject& seat = object("Seat_" + std::to_string(i), {4.0f * i, 0, 0});
      volume(seat, {1, 2, 1});
      auto& sitting = building->add<PassengerSitting>(seat);
      for (SceneObject* f : figures) sitting.passengers.push_back(*f);
      seats.push_back(&seat);
    }
  }
  SceneObject& walker(const std::string& name, float x = 0) {
    SceneObject& w = object(name, {x, 0, -10});
    box(w, {0.5f, 1.8f, 0.5f}, Layer::Passenger);
    return w;
  }
  /// Seated figures showing, as "7" or "0,16".
  std::string shownFigures() const {
    std::string out;
    for (size_t k = 0; k < figures.size(); ++k)
      if (figures[k]->activeSelf()) out += (out.empty() ? "" : ",") + std::to_string(k);
    return out;
  }
};

}  // namespace

TEST(SeatTriggers, AWalkerIsSeatedByItsExactNameOnly) {
  struct Row {
    const char* name;
    const char* figure;  // the seated figure shown; "" when the walker is not seated
  };
  const Row rows[] = {
      {"NewsReader", "7"},      {"Model_M_Salesman_01", "0"}, {"Civilian_Male01", "16"}, {"Model_Boy", "15"},
      {"newsreader", ""},       {"NEWSREADER", ""},           {"NewsReader (1)", ""},    {"NewsReader ", ""},
      {" NewsReader", ""},      {"Civilian_Male0", ""},       {"Bus", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Seats s;
    SceneObject& w = s.walker(r.name);
    s.start();
    s.steps(2);
    w.setPosition({0, 0, 0});
    s.steps(1);
    const bool seated = *r.figure != '\0';
    EXPECT_EQ(s.shownFigures(), r.figure);
    EXPECT_EQ(w.activeSelf(), !seated);
    EXPECT_EQ(s.seats[0]->activeSelf(), !seated);
    // Seated figures stay; a trigger that has seated someone is off for anyone after.
    s.steps(5);
    EXPECT_EQ(s.shownFigures(), r.figure);
  }
}

TEST(SeatTriggers, TwoWalkersInOneStepAreBothSeatedAndAnOffTriggerSeatsNobody) {
  Seats s;
  SceneObject& first = s.walker("Civilian_Mother");
  SceneObject& second = s.walker("Girl_Parabole_A", 4);
  SceneObject& late = s.walker("Civilian_Janitor", 8);
  s.start();
  s.steps(1);
  first.setPosition({0, 0, 0});
  second.setPosition({4, 0, 0});
  s.steps(1);
  EXPECT_EQ(s.shownFigures(), "5,9");
  EXPECT_FALSE(first.activeSelf());
  EXPECT_FALSE(second.activeSelf());

  // Both triggers switched themselves off: a walker reaching one now is not seated and
  // stays visible.
  late.setPosition({0, 0, 0});
  s.steps(2);
  EXPECT_TRUE(late.activeSelf());
  EXPECT_EQ(s.shownFigures(), "5,9");
}

TEST(DropOffVolumes, AWalkerComingOutHidesItsFigureUnlessItIsCivilianMale01) {
  struct Row {
    const char* name;
    bool hides;
  };
  const Row rows[] = {
      {"Model_M_Salesman_01", true}, {"Boy_Parabole_A", true},  {"Model_Boy", true},
      {"Civilian_Male01", false},    {"civilian_male01", false}, {"Boy_Parabole_A_1", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Seats s;
    SceneObject& w = s.walker(r.name);
    s.start();
    s.figures[3]->setActive(true);
    s.steps(1);
    w.setPosition(s.figures[3]->position());
    s.steps(1);
    EXPECT_EQ(s.figures[3]->activeSelf(), !r.hides);
    EXPECT_TRUE(w.activeSelf());
  }
}
