#pragma once
// The nine particle initializers. Apply sets up one new particle, which holds
// the default particle's fields but for its spawn position, inherited
// velocity and age. Random values come from the program-wide generator in
// the order each type gives, u(a, b) = a + Next() (b - a) / 32767.

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "engine/particles/ParticleModifier.h"
#include "engine/particles/ParticleNames.h"

namespace Engine {

// Velocity (added to the inherited one), rotation, size, mass and life.
class CRandomInitializer : public TKeyedModifier<CRandomInitializer> {
public:
    using TKeyedModifier::TKeyedModifier;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("START_VELOCITY_X", startVelocity.x, 0.0f);
        visit("START_VELOCITY_Y", startVelocity.y, 0.0f);
        visit("START_VELOCITY_Z", startVelocity.z, 0.0f);
        visit("VELOCITY_JITTER_X", velocityJitter.x, 0.0f);
        visit("VELOCITY_JITTER_Y", velocityJitter.y, 0.0f);
        visit("VELOCITY_JITTER_Z", velocityJitter.z, 0.0f);
        visit("VELOCITY_IN_LOCAL_SPACE", velocityInLocalSpace, true);
        visit("START_ROTATION_X", startRotation.x, 0.0f);
        visit("START_ROTATION_Y", startRotation.y, 0.0f);
        visit("START_ROTATION_Z", startRotation.z, 0.0f);
        visit("ROTATION_JITTER_X", rotationJitter.x, 0.0f);
        visit("ROTATION_JITTER_Y", rotationJitter.y, 0.0f);
        visit("ROTATION_JITTER_Z", rotationJitter.z, 0.0f);
        visit("START_SIZE_X", startSize.x, 1.0f);
        visit("START_SIZE_Y", startSize.y, startSize.x);
        visit("START_SIZE_Z", startSize.z, startSize.x);
        visit("SIZE_JITTER_X", sizeJitter.x, 0.0f);
        visit("SIZE_JITTER_Y", sizeJitter.y, sizeJitter.x);
        visit("SIZE_JITTER_Z", sizeJitter.z, sizeJitter.x);
        visit("LOCK_ASPECT", lockAspect, false);
        visit("MASS", mass, 1.0f);
        visit("MASS_JITTER", massJitter, 0.0f);
        visit("LIFE", life, 1.0f);
        visit("LIFE_JITTER", lifeJitter, 0.0f);
    }

    CVector3 startVelocity;
    CVector3 velocityJitter;
    bool velocityInLocalSpace = true;
    CVector3 startRotation;
    CVector3 rotationJitter;
    CVector3 startSize{1.0f, 1.0f, 1.0f};
    CVector3 sizeJitter;
    bool lockAspect = false;
    float mass = 1.0f;
    float massJitter = 0.0f;
    float life = 1.0f;
    float lifeJitter = 0.0f;
};

// Colour around a start colour, drawn R, G, B, A.
class CRandomColorInitializer : public TKeyedModifier<CRandomColorInitializer> {
public:
    using TKeyedModifier::TKeyedModifier;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("START_COLOR_R", startColor[0], 1.0f);
        visit("START_COLOR_G", startColor[1], 1.0f);
        visit("START_COLOR_B", startColor[2], 1.0f);
        visit("START_COLOR_A", startColor[3], 1.0f);
        visit("COLOR_JITTER_R", colorJitter[0], 1.0f);
        visit("COLOR_JITTER_G", colorJitter[1], 1.0f);
        visit("COLOR_JITTER_B", colorJitter[2], 1.0f);
        visit("COLOR_JITTER_A", colorJitter[3], 1.0f);
    }

    float startColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float colorJitter[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A position in a box centred on the emitter, drawn z, y, x.
class CCubeInitializer : public IParticleModifier {
public:
    using IParticleModifier::IParticleModifier;
    bool ReadParams(const DefinitionBlock::CDefNodeRef& params) override;
    void DebugDraw(const CTransform& transform) override;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    void SetValue(const char* key, float value) override;

    CVector3 halfSize;
};

// A position in a spherical shell: two angles, then the radius.
class CSphereInitializer : public TKeyedModifier<CSphereInitializer> {
public:
    using TKeyedModifier::TKeyedModifier;
    void DebugDraw(const CTransform& transform) override;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("SMALL_RADIUS", smallRadius, 10.0f);
        visit("BIG_RADIUS", bigRadius, 10.0f);
        visit("MIN_ANG1", minAngle1, -PI);
        visit("MAX_ANG1", maxAngle1, PI);
        visit("MIN_ANG2", minAngle2, -PI);
        visit("MAX_ANG2", maxAngle2, PI);
    }

    float smallRadius = 10.0f;
    float bigRadius = 10.0f;
    float minAngle1 = -PI;
    float maxAngle1 = PI;
    float minAngle2 = -PI;
    float maxAngle2 = PI;
};

// Velocity away from a centre, replacing the inherited one. No draws.
class CExplosionInitializer : public TKeyedModifier<CExplosionInitializer> {
public:
    using TKeyedModifier::TKeyedModifier;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("RELATIVE_POS_X", relativePosition.x, 0.0f);
        visit("RELATIVE_POS_Y", relativePosition.y, 0.0f);
        visit("RELATIVE_POS_Z", relativePosition.z, 0.0f);
        visit("SCALE", scale, 100.0f);
    }

    CVector3 relativePosition;
    float scale = 100.0f;
};

// A texture cell in [first, last] and the mirroring bits.
class CRandomSubTextureInitializer : public IParticleModifier {
public:
    using IParticleModifier::IParticleModifier;
    bool ReadParams(const DefinitionBlock::CDefNodeRef& params) override;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    void SetText(const char* key, const char* text) override;
    // Values rounded to the nearest integer, negatives to 0.
    void SetValue(const char* key, float value) override;

    std::uint8_t firstCell = 0;
    std::uint8_t lastCell = 0;
    EFlipMode flipModeX = FLIP_MODE_NONE;
    EFlipMode flipModeY = FLIP_MODE_NONE;

private:
    void SetCellCount(std::uint32_t count);
};

// A position on a ring in the local XZ plane, turned by a relative rotation.
class CCircleInitializer : public IParticleModifier {
public:
    using IParticleModifier::IParticleModifier;
    bool ReadParams(const DefinitionBlock::CDefNodeRef& params) override;
    void DebugDraw(const CTransform& transform) override;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    // RELATIVE_ROT_X, _Y or _Z become a turn of the value, in radians, about that axis.
    void SetValue(const char* key, float value) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("SMALL_RADIUS", smallRadius, 10.0f);
        visit("BIG_RADIUS", bigRadius, 10.0f);
        visit("MIN_ANG", minAngle, -PI);
        visit("MAX_ANG", maxAngle, PI);
    }

    float smallRadius = 10.0f;
    float bigRadius = 10.0f;
    float minAngle = -PI;
    float maxAngle = PI;
    CQuaternion relativeRotation;
};

// Billboard facing bits, only ever added. No draws.
class CFacingInitializer : public TKeyedModifier<CFacingInitializer> {
public:
    using TKeyedModifier::TKeyedModifier;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("FACING_X", facingX, true);
        visit("FACING_Y", facingY, true);
        visit("FACING_VELOCITY", facingVelocity, false);
        visit("FACING_VERTICAL", facingVertical, false);
    }

    bool facingX = true;
    bool facingY = true;
    bool facingVelocity = false;
    bool facingVertical = false;
};

// A position in a cone on the local Y axis, crowding towards its base: angle,
// radius, then height.
class CConeInitializer : public TKeyedModifier<CConeInitializer> {
public:
    using TKeyedModifier::TKeyedModifier;
    void DebugDraw(const CTransform& transform) override;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("SMALL_RADIUS", smallRadius, 10.0f);
        visit("BIG_RADIUS", bigRadius, 10.0f);
        visit("HEIGHT", height, 10.0f);
        visit("MIN_ANG", minAngle, -PI);
        visit("MAX_ANG", maxAngle, PI);
    }

    float smallRadius = 10.0f;
    float bigRadius = 10.0f;
    float height = 10.0f;
    float minAngle = -PI;
    float maxAngle = PI;
};

} // namespace Engine
