// partAs<T>: the remembered cast answers exactly what dynamic_cast answers, for every
// pair of part kind and target, asked many times over and in any order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/part_cast.h"
#include "platform/renderer.h"
#include "platform/rigid_body.h"
#include "platform/scene_script.h"

using namespace terminus;

namespace {

// A part whose Part base does not start the object: the cast moves the pointer.
struct Listener {
  virtual ~Listener() = default;
  int heard = 0;
};
struct Shifted : Listener, Part {};
struct Plain : Part {};
struct Deeper : Plain {};

template <class T>
void expectSameAsRuntime(const std::vector<std::unique_ptr<Part>>& parts) {
  for (int round = 0; round < 3; ++round)  // the first asks the runtime, later ones the table
    for (auto& p : parts) {
      EXPECT_EQ(partAs<T>(p.get()), dynamic_cast<T*>(p.get())) << typeid(*p).name() << " as " << typeid(T).name();
      const Part* c = p.get();
      EXPECT_EQ(partAs<const T>(c), dynamic_cast<const T*>(c));
    }
}

}  // namespace

TEST(PartCast, AgreesWithDynamicCastForEveryKindAndTarget) {
  std::vector<std::unique_ptr<Part>> parts;
  parts.push_back(std::make_unique<Plain>());
  parts.push_back(std::make_unique<Deeper>());
  parts.push_back(std::make_unique<Shifted>());
  parts.push_back(std::make_unique<Renderer>());
  parts.push_back(std::make_unique<RigidBody>());
  parts.push_back(std::make_unique<SceneScript>());
  parts.push_back(std::make_unique<Deeper>());  // a second object of a kind already seen
  expectSameAsRuntime<Plain>(parts);
  expectSameAsRuntime<Deeper>(parts);
  expectSameAsRuntime<Shifted>(parts);
  expectSameAsRuntime<Listener>(parts);
  expectSameAsRuntime<Renderer>(parts);
  expectSameAsRuntime<RigidBody>(parts);
  expectSameAsRuntime<SceneScript>(parts);
  // The moved pointer reaches the real object.
  auto* s = partAs<Shifted>(parts[2].get());
  ASSERT_NE(s, nullptr);
  s->heard = 7;
  EXPECT_EQ(partAs<Listener>(parts[2].get())->heard, 7);
  EXPECT_EQ(partAs<Plain>(static_cast<Part*>(nullptr)), nullptr);
}
