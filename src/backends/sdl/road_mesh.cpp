#include "backends/sdl/road_mesh.h"

#include <algorithm>
#include <cmath>

namespace terminus::sdl {

namespace {

constexpr float kShortestMitre = 0.35f;  // a mitre's cosine is never taken below this (sharp bends)
constexpr float kKerbFoot = 0.10f;       // m the kerb's outer face reaches below the surface

Vec3 flat(Vec3 v) { return normalize(Vec3{v.x, 0, v.z}); }
/// To the right of travel along `d` (world up is +Y, forward +Z, right +X).
Vec3 rightOf(Vec3 d) { return {d.z, 0, -d.x}; }

}  // namespace

MeshData roadMesh(const std::vector<Vec3>& input, bool closed, const RoadLook& look) {
  std::vector<Vec3> p;
  for (Vec3 v : input)
    if (p.empty() || distance(p.back(), v) > 1e-3f) p.push_back(v);
  if (closed && p.size() > 2 && distance(p.front(), p.back()) <= 1e-3f) p.pop_back();
  MeshBuilder b;
  const size_t n = p.size();
  if (n < 2 || !(look.width > 0)) return b.mesh;
  const size_t segments = closed ? n : n - 1;
  auto next = [&](size_t i) { return (i + 1) % n; };

  // Across each point: the way to its right, stretched so both edges stay `width` apart
  // through a bend (a mitre).
  std::vector<Vec3> across(n);
  for (size_t i = 0; i < n; ++i) {
    bool first = i == 0 && !closed, last = i == n - 1 && !closed;
    Vec3 in = first ? flat(p[1] - p[0]) : flat(p[i] - p[(i + n - 1) % n]);
    Vec3 out = last ? flat(p[i] - p[i - 1]) : flat(p[next(i)] - p[i]);
    Vec3 along = normalize(in + out);
    if (dot(along, along) == 0) along = out;
    float mitre = std::max(kShortestMitre, dot(along, out));
    across[i] = rightOf(along) * (1.0f / mitre);
  }
  auto edge = [&](size_t i, float offset, float lift) { return p[i] + across[i] * offset + Vec3{0, lift, 0}; };
  const float half = 0.5f * look.width, outer = half + std::max(0.0f, look.kerbWidth);

  for (size_t s = 0; s < segments; ++s) {
    size_t i = s, j = next(s);
    b.colour = look.surface;
    b.quad(edge(i, -half, 0), edge(j, -half, 0), edge(j, half, 0), edge(i, half, 0));
    if (look.kerbWidth > 0) {
      b.colour = look.kerb;
      const float top = kKerbHeight, foot = -kKerbFoot;
      // Right kerb: top, the face toward the road, the face away from it.
      b.quad(edge(i, half, top), edge(j, half, top), edge(j, outer, top), edge(i, outer, top));
      b.quad(edge(i, half, 0), edge(j, half, 0), edge(j, half, top), edge(i, half, top));
      b.quad(edge(i, outer, foot), edge(i, outer, top), edge(j, outer, top), edge(j, outer, foot));
      // Left kerb, mirrored.
      b.quad(edge(i, -outer, top), edge(j, -outer, top), edge(j, -half, top), edge(i, -half, top));
      b.quad(edge(i, -half, 0), edge(i, -half, top), edge(j, -half, top), edge(j, -half, 0));
      b.quad(edge(i, -outer, foot), edge(j, -outer, foot), edge(j, -outer, top), edge(i, -outer, top));
    }
  }

  if (look.centreLine) {
    // Dashes run on along the whole line, so the pattern does not restart at each point.
    b.colour = look.line;
    const float period = kDashLength + kDashGap;
    float travelled = 0;
    for (size_t s = 0; s < segments; ++s) {
      Vec3 a = p[s], c = p[next(s)];
      float length = distance(a, c);
      Vec3 side = rightOf(flat(c - a)) * (0.5f * kLineWidth);
      Vec3 lift{0, kLineLift, 0};
      // Dashes that overlap this segment: [k period, k period + dash) for whole k.
      for (float start = std::floor(travelled / period) * period; start < travelled + length; start += period) {
        float from = std::max(start, travelled) - travelled, to = std::min(start + kDashLength, travelled + length) - travelled;
        if (to <= from) continue;
        Vec3 u = lerp(a, c, from / length) + lift, v = lerp(a, c, to / length) + lift;
        b.quad(u - side, v - side, v + side, u + side);
      }
      travelled += length;
    }
  }
  return b.mesh;
}

}  // namespace terminus::sdl
