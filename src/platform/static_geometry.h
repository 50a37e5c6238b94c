#pragma once
// Static geometry for roads and ground. Flat pieces (roads, kerbs, ground slabs) are
// BoxColliders with layer Ground on objects without a RigidBody; hills are a HeightField.
//
// HeightField: a grid of columns x rows height samples, cellSize apart, centred on its
// object in x and z, heights in metres above the object. Wheels, bodies and volumes meet
// it like any ground; a volume counts as inside when it reaches below the highest sample
// under it (and above the lowest).
#include "platform/assets.h"
#include "platform/collider.h"
#include "platform/math.h"
#include "platform/physics_link.h"
#include "platform/refs.h"

namespace terminus {

class HeightField : public Collider {
 public:
  HeightField() { layer = Layer::Ground; }

  int columns = 2;       ///< samples along the object's x axis, 2 or more
  int rows = 2;          ///< samples along the object's z axis, 2 or more
  float cellSize = 1;    ///< m between neighbouring samples, above 0
  Array<float> heights;  ///< rows x columns samples, row by row (row 0 at -z, column 0 at -x), m
  /// What the ground is for the wheels (its surface); null: a hard road. It is drawn
  /// grass where flat and earth where steep whatever this names.
  AssetRef<Material> material;

  /// Sample at (column, row); outside the grid, 0.
  float sample(int column, int row) const;
  /// Ground height in the object's frame under (x, z) of the object's frame, interpolated
  /// between samples; outside the grid, 0.
  float heightAt(float x, float z) const;
  /// What is wrong with the grid (naming the field), or empty.
  std::string problem() const;

  PhysicsBinding physics;  ///< engine only

 protected:
  void onEnabledChanged() override;
  void onActivityChanged() override;
  void onPoseWritten() override;
};

}  // namespace terminus
