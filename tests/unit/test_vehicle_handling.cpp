// Handling of the bus and jeep presets, measured headless through the engine's fixed step
// on flat ground and a 20 degree slope. Each row is one measurement with its accepted band.
#include <gtest/gtest.h>

#include <limits>

#include "test_vehicle_support.h"

namespace terminus::test {
namespace {

enum class Measure { ZeroTo50Seconds, TopSpeedKmh, StopFrom50Metres, TiltAtFullLockDeg, ClimbOn20DegMetres };

// One measurement and its accepted band. Both ends are inclusive, and the unit is the one named in
// the Measure value.
struct HandlingCase {
  const char* name;
  VehiclePreset preset;
  Measure measure;
  double low, high;
};

// Serves both as an open upper limit and as the result of a run that never reached its test speed.
// Infinity fails a finite high limit but would pass an open one, so a row that uses accelerateTo
// needs a finite limit.
constexpr double kAny = std::numeric_limits<double>::infinity();

// As a sense of scale, 50 km/h is 13.9 m/s, so stopping within 30 m takes an average deceleration
// of at least 3.2 m/s².
const HandlingCase kHandling[] = {
    {"Bus0To50", VehiclePreset::Bus, Measure::ZeroTo50Seconds, 8, 15},
    {"BusTopSpeed", VehiclePreset::Bus, Measure::TopSpeedKmh, 65, 75},
    {"BusStopFrom50", VehiclePreset::Bus, Measure::StopFrom50Metres, 0, 30},
    {"BusFullLockAt40", VehiclePreset::Bus, Measure::TiltAtFullLockDeg, 0, 10},
    {"JeepTopSpeed", VehiclePreset::Jeep, Measure::TopSpeedKmh, 90, 110},
    {"JeepStopFrom50", VehiclePreset::Jeep, Measure::StopFrom50Metres, 0, 30},
    {"JeepFullLockAt40", VehiclePreset::Jeep, Measure::TiltAtFullLockDeg, 0, 10},
    // From a standstill on the slope, 6 s of full throttle: metres of height gained.
    {"JeepClimbs20Deg", VehiclePreset::Jeep, Measure::ClimbOn20DegMetres, 5, kAny},
};

// Sets the throttle, and returns false once `limit` seconds pass without reaching `kmh`.
bool accelerateTo(VehicleScene& s, VehicleController& c, float kmh, double limit = 40) {
  // Clears brake and steering left from an earlier phase. The throttle stays pressed on return, so
  // the caller has to release it.
  c.input = {};
  c.input.throttle = 1;
  s.runUntil([&] { return c.speedKmh() >= kmh; }, limit);
  return c.speedKmh() >= kmh;
}

// Builds a new scene for each case, so no speed or spring state carries over between rows.
double measure(const HandlingCase& h) {
  VehicleScene s;
  bool slope = h.measure == Measure::ClimbOn20DegMetres;
  float deg = slope ? 20.0f : 0.0f;
  // The negative turn about the right axis lifts the nose, so on the slope the vehicle faces
  // uphill. The start position is turned by the same rotation, which keeps it on the tilted
  // surface.
  Quat tilt = Quat::axisAngle(Vec3::right(), -deg);
  s.ground({}, {80, 2, 8000}, deg);
  // The flat start at -3500 leaves room for the longest run: 95 s at 110 km/h is about 2900 m.
  VehicleController& c = s.vehicle(h.preset, tilt * Vec3{0, 0, slope ? -60.0f : -3500.0f}, tilt);
  SceneObject& car = c.object();
  s.start();
  s.seconds(0.5);  // settle on the springs
  EXPECT_EQ(c.wheelsOnGround(), c.wheelPositions.size());

  switch (h.measure) {
    case Measure::ZeroTo50Seconds:
      c.input.throttle = 1;
      // If 50 km/h is not reached, the 60 s limit comes back as the time and falls outside the
      // band.
      return s.runUntil([&] { return c.speedKmh() >= 50; }, 60);
    case Measure::TopSpeedKmh: {
      c.input.throttle = 1;
      // The long run lets the speed level off, so the peak is taken from steady driving.
      s.seconds(90);
      float top = 0;
      // The comma expression updates the peak and then yields false, so the run lasts the full 5
      // s.
      s.runUntil([&] { return (top = std::max(top, c.speedKmh())), false; }, 5);
      return top;
    }
    case Measure::StopFrom50Metres: {
      if (!accelerateTo(s, c, 50)) return kAny;
      c.input = {};
      c.input.brake = 1;
      Vec3 from = car.position();
      // Ends just above zero, because waiting for exactly 0 could use up the time limit on a tiny
      // remaining speed.
      s.runUntil([&] { return c.speedKmh() < 0.5f; }, 30);
      return distance(from, car.position());
    }
    case Measure::TiltAtFullLockDeg: {
      if (!accelerateTo(s, c, 40)) return kAny;
      c.input.steer = 1;
      float worst = 0;
      s.runUntil([&] {
        c.input.throttle = c.speedKmh() < 40 ? 1.0f : 0.0f;  // hold 40 km/h through the turn
        worst = std::max(worst, tiltDegrees(car));
        // Returning false keeps the turn going for all 8 s, so the worst tilt covers the whole
        // manoeuvre.
        return false;
      }, 8);
      EXPECT_EQ(c.wheelsOnGround(), c.wheelPositions.size()) << "a wheel left the ground";
      return worst;
    }
    case Measure::ClimbOn20DegMetres: {
      float y0 = car.position().y;
      c.input.throttle = 1;
      s.seconds(6);
      EXPECT_GT(c.speedKmh(), 10) << "still climbing at the end";
      // Height, not distance driven: the required 5 m on a 20 degree slope mean about 14.6 m along
      // the surface.
      return car.position().y - y0;
    }
  }
  return kAny;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HandlingCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const HandlingCase& h, std::ostream* os) { *os << h.name; }

class VehicleHandling : public testing::TestWithParam<HandlingCase> {};

TEST_P(VehicleHandling, MeasuresWithinBand) {
  const HandlingCase& h = GetParam();
  double value = measure(h);
  EXPECT_GE(value, h.low) << h.name;
  EXPECT_LE(value, h.high) << h.name;
  // The checks above are non-fatal, so the measured value is recorded for failing rows too.
  RecordProperty("measured", std::to_string(value));
}

// The row names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Presets, VehicleHandling, testing::ValuesIn(kHandling),
                         [](const testing::TestParamInfo<HandlingCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace terminus::test
