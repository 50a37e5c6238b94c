#pragma once
// ParticleEmitter: a place that gives off small particles while its object is active and it
// is enabled (confetti over a finish, smoke from a chimney). The particle kit emits them;
// wheels and exhausts need no emitter, the kit reads the vehicles themselves.
#include "platform/part.h"

namespace terminus {

/// The looks the particle kit draws, one instanced draw each.
enum class ParticleKind { Dust, Mud, Splash, Smoke, Confetti };
inline constexpr int kParticleKinds = 5;

class ParticleEmitter : public Part {
 public:
  ParticleKind look = ParticleKind::Confetti;  ///< "dust", "mud", "splash", "smoke" or "confetti"
  float rate = 40;                             ///< particles per second at full density
  float spread = 3;                            ///< m/s of random speed in every direction
  float lift = 4;                              ///< m/s upward at birth
};

}  // namespace terminus
