#pragma once
// The eleven particle modifiers. Each Apply walks the contiguous particle
// array once; what does not depend on the particle is worked out once per
// call. Vector products are per component; sT is the emitter's scale.

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "engine/particles/ParticleModifier.h"

#include <vector>

namespace Engine {

// Motion: acceleration (scaled by sT), friction, wind, then position.
class CUpdatePosModifier : public TKeyedModifier<CUpdatePosModifier> {
public:
    using TKeyedModifier::TKeyedModifier;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("GLOBAL_ACCELERATION_X", acceleration.x, 0.0f);
        visit("GLOBAL_ACCELERATION_Y", acceleration.y, 0.0f);
        visit("GLOBAL_ACCELERATION_Z", acceleration.z, 0.0f);
        visit("FRICTION", friction, 0.0f);
        visit("WIND_SCALE", windScale, 0.0f);
    }

    CVector3 acceleration;
    float friction = 0.0f;
    float windScale = 0.0f;
};

// velocity += dt sT (FORCE / mass).
class CForceModifier : public TKeyedModifier<CForceModifier> {
public:
    using TKeyedModifier::TKeyedModifier;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("FORCE_X", force.x, 0.0f);
        visit("FORCE_Y", force.y, 0.0f);
        visit("FORCE_Z", force.z, 0.0f);
    }

    CVector3 force;
};

// Alpha falls from 255 at birth to 0 at the end of life.
class CFadeOffModifier : public IParticleModifier {
public:
    using IParticleModifier::IParticleModifier;
    bool ReadParams(const DefinitionBlock::CDefNodeRef&) override;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
};

// Pulls particles towards a point; too close or too fast stops them.
class CBlackHoleModifier : public TKeyedModifier<CBlackHoleModifier> {
public:
    using TKeyedModifier::TKeyedModifier;
    void DebugDraw(const CTransform& transform) override;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("RELATIVE_POS_X", relativePosition.x, 0.0f);
        visit("RELATIVE_POS_Y", relativePosition.y, 0.0f);
        visit("RELATIVE_POS_Z", relativePosition.z, 0.0f);
        visit("DISTANCE_SCALE", distanceScale, 1.0f);
    }

    CVector3 relativePosition;
    float distanceScale = 1.0f;
};

// Wraps particles around a box in the emitter's frame: leaving by one face
// re-enters by the opposite one. Axes without a positive size do not wrap.
class CMagicBoxModifier : public TKeyedModifier<CMagicBoxModifier> {
public:
    using TKeyedModifier::TKeyedModifier;
    void DebugDraw(const CTransform& transform) override;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("SIZE_X", size.x, 0.0f);
        visit("SIZE_Y", size.y, 0.0f);
        visit("SIZE_Z", size.z, 0.0f);
        visit("RELATIVE_POS_X", relativePosition.x, 0.0f);
        visit("RELATIVE_POS_Y", relativePosition.y, 0.0f);
        visit("RELATIVE_POS_Z", relativePosition.z, 0.0f);
    }

    CVector3 size;
    CVector3 relativePosition;
};

// Texture cells over age, counted from the particle's base cell. NUM_FRAMES 0
// counts as 1.
class CTextureAnimModifier : public TKeyedModifier<CTextureAnimModifier> {
public:
    using TKeyedModifier::TKeyedModifier;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("FIRST_FRAME", firstFrame, 0u);
        visit("NUM_FRAMES", frameCount, 1u);
        visit("FPS", framesPerSecond, 8.0f);
        visit("LOOP", loop, true);
    }

    std::uint32_t firstFrame = 0;
    std::uint32_t frameCount = 1;
    float framesPerSecond = 8.0f;
    bool loop = true;
};

// A drawing offset between two vectors, driven by smooth noise of the id and age.
class CSnowModifier : public TKeyedModifier<CSnowModifier> {
public:
    using TKeyedModifier::TKeyedModifier;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("MIN_VECTOR_X", minVector.x, -1.0f);
        visit("MIN_VECTOR_Y", minVector.y, 0.0f);
        visit("MIN_VECTOR_Z", minVector.z, -1.0f);
        visit("MAX_VECTOR_X", maxVector.x, 1.0f);
        visit("MAX_VECTOR_Y", maxVector.y, 0.0f);
        visit("MAX_VECTOR_Z", maxVector.z, 1.0f);
        visit("NOISE_FREQ_X", noiseFrequency.x, 0.1f);
        visit("NOISE_FREQ_Y", noiseFrequency.y, 0.1f);
        visit("NOISE_FREQ_Z", noiseFrequency.z, 0.1f);
    }

    CVector3 minVector{-1.0f, 0.0f, -1.0f};
    CVector3 maxVector{1.0f, 0.0f, 1.0f};
    CVector3 noiseFrequency{0.1f, 0.1f, 0.1f};
};

// size += sT SIZE_INC dt.
class CLinearSizeIncModifier : public TKeyedModifier<CLinearSizeIncModifier> {
public:
    using TKeyedModifier::TKeyedModifier;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("SIZE_INC_X", sizeIncrease.x, 0.0f);
        visit("SIZE_INC_Y", sizeIncrease.y, 0.0f);
        visit("SIZE_INC_Z", sizeIncrease.z, 0.0f);
    }

    CVector3 sizeIncrease;
};

// Spin with a jitter fixed per particle: a private generator seeded by the id.
class CRandRotationModifier : public TKeyedModifier<CRandRotationModifier> {
public:
    // Draws one value from the program-wide generator and discards it.
    explicit CRandRotationModifier(CParticleSystemManager* manager);
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    template <typename V> void VisitKeys(V&& visit)
    {
        visit("ANGULAR_VEL_X", angularVelocity.x, 0.0f);
        visit("ANGULAR_VEL_Y", angularVelocity.y, 0.0f);
        visit("ANGULAR_VEL_Z", angularVelocity.z, 0.0f);
        visit("ANGULAR_VEL_JITTER_X", angularVelocityJitter.x, 0.0f);
        visit("ANGULAR_VEL_JITTER_Y", angularVelocityJitter.y, 0.0f);
        visit("ANGULAR_VEL_JITTER_Z", angularVelocityJitter.z, 0.0f);
    }

    CVector3 angularVelocity;
    CVector3 angularVelocityJitter;
    std::uint32_t seedBase = 0;
};

struct SColorRampKey {
    CColor color;
    float position;
};

struct SSizeRampKey {
    CVector3 size;
    float position;
};

// Keys kept sorted by position, equal positions in the order they came.
// Evaluate interpolates the segment around x, extends the first segment
// below the first key, holds the last key beyond the last one, and passes
// over segments of zero length; false for a ramp without keys.
template <typename Key> class CRamp {
public:
    void Insert(const Key& key);
    void Clear() { keys.clear(); }
    bool Evaluate(float x, Key& out) const;
    // The first key within 0.00001 of the position, or null.
    Key* Find(float position);
    bool Remove(float position);

    std::vector<Key> keys;
};

// colour = the ramp at age / life, packed.
class CColorRampModifier : public IParticleModifier {
public:
    using IParticleModifier::IParticleModifier;
    bool ReadParams(const DefinitionBlock::CDefNodeRef& params) override;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    void AddKey(float position) override;
    void RemoveKey(float position) override;
    // Component "R", "G", "B" or "A".
    void SetKeyValue(float position, const char* component, float value) override;
    void Clear() override;
    // The ramp's colour at x; false for a ramp without keys.
    bool Evaluate(float x, CColor& out) const;

    CRamp<SColorRampKey> ramp;
};

// size = sT times the ramp at age / life.
class CSizeModifier : public IParticleModifier {
public:
    // Two keys: (0, 0, 0) at 0 and (1, 1, 1) at 1.
    explicit CSizeModifier(CParticleSystemManager* manager);
    bool ReadParams(const DefinitionBlock::CDefNodeRef& params) override;
    void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) override;
    void AddKey(float position) override;
    void RemoveKey(float position) override;
    // Component "X", "Y" or "Z".
    void SetKeyValue(float position, const char* component, float value) override;
    void Clear() override;
    bool Evaluate(float x, CVector3& out) const;

    CRamp<SSizeRampKey> ramp;
};

} // namespace Engine
