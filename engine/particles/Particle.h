#pragma once
// The particle record. Particles are never constructed: a new one is a copy
// of the default particle, stamped with its pool's serial number, then filled
// in by its emitter and the emitter's initializers. Modifiers and renderers
// walk the records as one plain array, so the record holds no pointers.

#include "core/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Engine {

// Bits of SParticle::flags.
constexpr std::uint32_t kParticleFlipU = 0x01;          // mirror the cell horizontally
constexpr std::uint32_t kParticleFlipV = 0x02;          // mirror the cell vertically
constexpr std::uint32_t kParticleEmitterXWidth = 0x04;  // width along the emitter's X axis
constexpr std::uint32_t kParticleEmitterHeight = 0x08;  // height along an emitter axis (Z, or Y with 0x40)
constexpr std::uint32_t kParticleFirstEmitted = 0x10;   // first after a reset or activation: a trail ends here
constexpr std::uint32_t kParticleVelocityAligned = 0x20; // height along the direction of motion
constexpr std::uint32_t kParticleEmitterYHeight = 0x40; // with 0x08: the emitter's Y axis

struct SParticle {
    std::uint16_t id;             // serial number from the pool; wraps at 65536
    std::uint8_t subTexture;      // cell drawn now
    std::uint8_t baseSubTexture;  // cell chosen at birth
    std::uint32_t flags;
    CVector3 worldPosition;       // position + offset, recomputed every update
    CVector3 position;            // emitter-local for attached particles, else world
    CVector3 offset;              // drift added for drawing, rewritten every step
    CVector3 rotation;            // radians
    CVector3 size;
    CVector3 velocity;            // units per second
    CVector3 windVelocity;        // rewritten every step by the position integration
    float mass;
    float age;                    // seconds lived
    float life;                   // released at the first step that begins with age > life
    std::uint32_t color;          // A8R8G8B8
};

static_assert(sizeof(SParticle) == 108);
static_assert(std::is_trivially_copyable_v<SParticle> && std::is_standard_layout_v<SParticle>);
static_assert(offsetof(SParticle, subTexture) == 2 && offsetof(SParticle, baseSubTexture) == 3);
static_assert(offsetof(SParticle, flags) == 4 && offsetof(SParticle, worldPosition) == 8);
static_assert(offsetof(SParticle, position) == 20 && offsetof(SParticle, offset) == 32);
static_assert(offsetof(SParticle, rotation) == 44 && offsetof(SParticle, size) == 56);
static_assert(offsetof(SParticle, velocity) == 68 && offsetof(SParticle, windVelocity) == 80);
static_assert(offsetof(SParticle, mass) == 92 && offsetof(SParticle, age) == 96);
static_assert(offsetof(SParticle, life) == 100 && offsetof(SParticle, color) == 104);

// Zero cells, flags and vectors, except size (1, 1, 1); mass 1, age 0,
// life 1, opaque white.
inline constexpr SParticle kDefaultParticle{0,          0,          0,          0,          CVector3(), CVector3(),
                                            CVector3(), CVector3(), CVector3(1.0f, 1.0f, 1.0f), CVector3(),
                                            CVector3(), 1.0f,       0.0f,       1.0f,       0xFFFFFFFFu};

// The program-wide default particle.
const SParticle& GetDefaultParticle();

} // namespace Engine
