/*
 * Sorts a frame's instances into lists per mesh, then lays them end to end in one array that the
 * draw ranges index. begin() resets the lists, add() culls and files each thing, and finish()
 * builds the results, which are stale until then. The key is twice the mesh id plus a mirrored
 * bit.
 */
#include "backends/sdl/draw_batches.h"

#include <algorithm>

namespace terminus::sdl {

namespace {

bool isMirrored(const Instance& in) {
  // The sign of the 3 x 3 part's determinant: negative when an odd number of axes flip.
  const float* r = in.rows;
  // A scale of (-1, 1, 1) gives -1, while (-1, -1, 1) gives +1 and counts as unmirrored.
  float det = r[0] * (r[5] * r[10] - r[6] * r[9]) - r[1] * (r[4] * r[10] - r[6] * r[8]) + r[2] * (r[4] * r[9] - r[5] * r[8]);
  return det < 0;
}

}  // namespace

Instance makeInstance(const Pose& pose, Vec3 scale, Color color) {
  // Each turned and scaled axis is a column of the matrix, so the rows below take one component
  // from each.
  Vec3 x = pose.rotation * Vec3{scale.x, 0, 0};
  Vec3 y = pose.rotation * Vec3{0, scale.y, 0};
  Vec3 z = pose.rotation * Vec3{0, 0, scale.z};
  const Vec3& t = pose.position;
  return {{x.x, y.x, z.x, t.x, x.y, y.y, z.y, t.y, x.z, y.z, z.z, t.z}, {color.r, color.g, color.b, color.a}};
}

void FrameBatches::begin(const Frustum& view, const Frustum* light, Vec3 eye) {
  view_ = view;
  hasLight_ = light != nullptr;
  if (light) light_ = *light;
  eye_ = eye;
  // Only the inner lists are emptied, so their memory is reused next frame.
  for (auto& v : opaqueByKey_) v.clear();
  for (auto& v : shadowByKey_) v.clear();
  far_.clear();
  added_ = seen_ = 0;
}

void FrameBatches::add(MeshId mesh, const Instance& instance, Vec3 centre, float radius, bool castsShadow) {
  ++added_;
  const float alpha = instance.color[3];
  // Written this way round, the test also drops a NaN alpha.
  if (!(alpha > 0)) return;
  const uint32_t k = key(mesh, isMirrored(instance));
  if (k >= opaqueByKey_.size()) {
    opaqueByKey_.resize(k + 1);
    shadowByKey_.resize(k + 1);
  }
  // Tested before the camera's cull, because something out of view can still throw a shadow into
  // it.
  if (castsShadow && hasLight_ && alpha >= 1 && light_.seesSphere(centre, radius)) shadowByKey_[k].push_back(instance);
  if (!view_.seesSphere(centre, radius)) return;
  ++seen_;
  if (alpha >= 1) {
    opaqueByKey_[k].push_back(instance);
  } else {
    Vec3 d = centre - eye_;
    far_.push_back({dot(d, d), k, instance});
  }
}

void FrameBatches::emit(std::vector<std::vector<Instance>>& byKey, std::vector<DrawRange>& out) {
  for (uint32_t k = 0; k < byKey.size(); ++k) {
    const auto& list = byKey[k];
    if (list.empty()) continue;
    // Key 7 becomes mesh 3, mirrored.
    out.push_back({k / 2, uint32_t(instances_.size()), uint32_t(list.size()), (k & 1) != 0});
    instances_.insert(instances_.end(), list.begin(), list.end());
  }
}

void FrameBatches::finish() {
  instances_.clear();
  opaque_.clear();
  shadow_.clear();
  blended_.clear();
  emit(opaqueByKey_, opaque_);
  emit(shadowByKey_, shadow_);
  // Farthest first, so nearer glass blends over farther; ties keep the order added.
  std::stable_sort(far_.begin(), far_.end(), [](const Far& a, const Far& b) { return a.distance2 > b.distance2; });
  for (const Far& f : far_) {
    // Only neighbours in the sorted order may share a draw; joining others would break the
    // blending order.
    if (!blended_.empty() && blended_.back().mesh * 2 + (blended_.back().mirrored ? 1 : 0) == f.key)
      ++blended_.back().count;
    else
      blended_.push_back({f.key / 2, uint32_t(instances_.size()), 1, (f.key & 1) != 0});
    instances_.push_back(f.instance);
  }
}

}  // namespace terminus::sdl
