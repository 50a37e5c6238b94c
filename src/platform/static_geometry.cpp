/*
 * Reads ground height off a grid of samples and tells the physics side when the collider changes.
 * heightAt asks problem() whether the grid is usable, then blends the four samples around the
 * point. The three hooks do nothing while physics.link is unset.
 */
#include "platform/static_geometry.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace terminus {

float HeightField::sample(int column, int row) const {
  if (column < 0 || row < 0 || column >= columns || row >= rows) return 0;
  size_t i = size_t(row) * size_t(columns) + size_t(column);
  return i < heights.items().size() ? heights.items()[i] : 0;
}

float HeightField::heightAt(float x, float z) const {
  if (!problem().empty()) return 0;
  float u = x / cellSize + 0.5f * float(columns - 1);
  float v = z / cellSize + 0.5f * float(rows - 1);
  // Written as a negated test so that NaN coordinates also return 0.
  if (!(u >= 0 && v >= 0 && u <= float(columns - 1) && v <= float(rows - 1))) return 0;
  // On the far edge the last cell is reused: with 3 columns and cellSize 2, x = 2 gives u = 2, c =
  // 1 and fu = 1, which is exactly the last sample.
  int c = std::min(int(u), columns - 2);
  int r = std::min(int(v), rows - 2);
  float fu = u - float(c), fv = v - float(r);
  float near = sample(c, r) + (sample(c + 1, r) - sample(c, r)) * fu;
  float far = sample(c, r + 1) + (sample(c + 1, r + 1) - sample(c, r + 1)) * fu;
  return near + (far - near) * fv;
}

std::string HeightField::problem() const {
  if (columns < 2) return "columns: expected 2 or more, got " + std::to_string(columns);
  if (rows < 2) return "rows: expected 2 or more, got " + std::to_string(rows);
  if (!std::isfinite(cellSize) || !(cellSize > 0)) return "cellSize: expected a finite size above 0";
  // Both counts are at least 2 here, so no negative value can wrap in the conversion to size_t.
  size_t want = size_t(columns) * size_t(rows);
  if (heights.items().size() != want)
    return "heights: expected " + std::to_string(want) + " samples (columns x rows), got " +
           std::to_string(heights.items().size());
  for (size_t i = 0; i < want; ++i)
    if (!std::isfinite(heights.items()[i])) return "heights: sample " + std::to_string(i) + " is not a finite number";
  return {};
}

void HeightField::onEnabledChanged() {
  if (physics.link) physics.link->colliderPresenceChanged(physics.slot);
}

void HeightField::onActivityChanged() {
  if (physics.link) physics.link->colliderPresenceChanged(physics.slot);
}

void HeightField::onPoseWritten() {
  if (physics.link) physics.link->colliderPoseWritten(physics.slot);
}

}  // namespace terminus
