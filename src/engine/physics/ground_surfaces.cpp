#include "engine/physics/ground_surfaces.h"

#include <algorithm>
#include <cmath>

#include "platform/renderer.h"
#include "platform/road.h"
#include "platform/scene.h"
#include "platform/static_geometry.h"
#include "platform/waypoint_path.h"

namespace terminus {

namespace {

constexpr float kCell = 24;        // m, side of a grid cell
constexpr float kReach = 0.5f;     // m a contact may lie below (or over a height field, above) a strip
constexpr float kCovered = 0.08f;  // m a contact on a flat box may lie above a strip still drawn over it
constexpr int kMaxCells = 1 << 20;  // cells at most: a wider road network gets coarser ones

const Surface& hardRoad() {
  static const Surface road;
  return road;
}

}  // namespace

GroundSurfaces::GroundSurfaces(const Scene& scene) {
  for (SceneObject* o : scene.objectsInOrder())
    for (auto& p : o->parts()) {
      auto* road = dynamic_cast<const Road*>(p.get());
      if (!road || !road->material || road->material->surface.name.empty() || !(road->width > 0) ||
          !std::isfinite(road->width))
        continue;
      std::vector<Vec3> line;
      if (road->path) {
        for (int i = 0; i < road->path->count(); ++i) line.push_back(road->path->waypoint(i));
      } else {
        Vec3 at;
        Quat turn;
        o->worldPose(at, turn);
        for (Vec3 q : road->points.items()) line.push_back(at + turn * q);
      }
      if (road->closed && line.size() > 2) line.push_back(line.front());
      for (size_t i = 1; i < line.size(); ++i)
        if (isFinite(line[i - 1]) && isFinite(line[i])) strips_.push_back({road, line[i - 1], line[i], road->width / 2});
    }
  if (strips_.empty()) return;
  float maxX = -1e30f, maxZ = -1e30f;
  minX_ = minZ_ = 1e30f;
  for (const Strip& s : strips_) {
    minX_ = std::min({minX_, s.a.x - s.half, s.b.x - s.half});
    minZ_ = std::min({minZ_, s.a.z - s.half, s.b.z - s.half});
    maxX = std::max({maxX, s.a.x + s.half, s.b.x + s.half});
    maxZ = std::max({maxZ, s.a.z + s.half, s.b.z + s.half});
  }
  float cell = kCell;
  while ((double((maxX - minX_) / cell) + 1) * (double((maxZ - minZ_) / cell) + 1) > kMaxCells) cell *= 2;
  columns_ = int((maxX - minX_) / cell) + 1;
  rows_ = int((maxZ - minZ_) / cell) + 1;
  cellSize_ = cell;
  cells_.resize(size_t(columns_) * size_t(rows_));
  for (size_t k = 0; k < strips_.size(); ++k) {
    const Strip& s = strips_[k];
    int c0 = int((std::min(s.a.x, s.b.x) - s.half - minX_) / cell), c1 = int((std::max(s.a.x, s.b.x) + s.half - minX_) / cell);
    int r0 = int((std::min(s.a.z, s.b.z) - s.half - minZ_) / cell), r1 = int((std::max(s.a.z, s.b.z) + s.half - minZ_) / cell);
    for (int r = std::max(r0, 0); r <= std::min(r1, rows_ - 1); ++r)
      for (int c = std::max(c0, 0); c <= std::min(c1, columns_ - 1); ++c)
        cells_[size_t(r) * size_t(columns_) + size_t(c)].push_back(int(k));
  }
}

int GroundSurfaces::cellOf(float x, float z) const {
  if (cells_.empty() || !std::isfinite(x) || !std::isfinite(z)) return -1;
  float fc = (x - minX_) / cellSize_, fr = (z - minZ_) / cellSize_;
  if (fc < 0 || fr < 0 || fc >= float(columns_) || fr >= float(rows_)) return -1;
  return int(fr) * columns_ + int(fc);
}

const Surface* GroundSurfaces::roadUnder(Vec3 point, bool overField) const {
  int cell = cellOf(point.x, point.z);
  if (cell < 0) return nullptr;
  const Surface* best = nullptr;
  float bestY = -1e30f;
  for (int k : cells_[size_t(cell)]) {
    const Strip& s = strips_[size_t(k)];
    float dx = s.b.x - s.a.x, dz = s.b.z - s.a.z;
    float len2 = dx * dx + dz * dz;
    float t = len2 > 1e-8f ? std::clamp(((point.x - s.a.x) * dx + (point.z - s.a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
    float ex = point.x - (s.a.x + t * dx), ez = point.z - (s.a.z + t * dz);
    if (ex * ex + ez * ez > s.half * s.half) continue;
    float y = s.a.y + t * (s.b.y - s.a.y);
    // A flat ground box is exact: a strip more than a little below its top is under it
    // (the street under a raised pavement). A height field's triangles may stand a few
    // centimetres off the line its strips were laid along.
    float below = overField ? kReach : kCovered;
    if (y < point.y - below || y > point.y + kReach || y <= bestY || !s.road->activeAndEnabled()) continue;
    bestY = y;
    best = &s.road->material->surface;
  }
  return best;
}

const Surface& GroundSurfaces::ofCollider(const Collider* hit) {
  if (!hit) return hardRoad();
  if (auto* field = dynamic_cast<const HeightField*>(hit)) return field->material ? field->material->surface : hardRoad();
  const Renderer* look = hit->object().tryPart<Renderer>();
  return look && look->material ? look->material->surface : hardRoad();
}

const Surface& GroundSurfaces::under(const Collider* hit, Vec3 point) const {
  if (const Surface* road = roadUnder(point, dynamic_cast<const HeightField*>(hit) != nullptr)) return *road;
  return ofCollider(hit);
}

}  // namespace terminus
