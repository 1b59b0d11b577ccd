#pragma once
// BRAIN_SHOOTSEEK: a projectile that seeks its target, bounces and may
// oscillate on its way.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <cstdint>

class CComponentShootSeekDef : public CComponentBrainDef {
public:
    explicit CComponentShootSeekDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_SHOOTSEEK; }

    std::uint32_t GetBounces() const { return bounces; }
    float GetSpeed() const { return speed; }
    bool GetStraightVelocity() const { return straightVelocity; }
    bool GetForceYZero() const { return forceYZero; }
    bool GetRandomStart() const { return randomStart; }
    float GetSeekScale() const { return seekScale; }
    float GetSeekDist() const { return seekDist; }
    bool GetOscMov() const { return oscMov; }
    float GetOscFreq() const { return oscFreq; }
    float GetOscAmp() const { return oscAmp; }
    float GetSeekTimer() const { return seekTimer; }

private:
    std::uint32_t bounces = 0u;
    float speed = 1.0f;
    bool straightVelocity = false;
    bool forceYZero = true;
    bool randomStart = false;
    float seekScale = 1.0f;
    float seekDist = 5.0f;
    bool oscMov = false;
    float oscFreq = 1.0f;
    float oscAmp = 1.0f;
    float seekTimer = 0.15f;

    static std::span<const ComponentKeys::SKey<CComponentShootSeekDef>> Keys();
};

class CComponentShootSeek : public CComponentBrain {
public:
    // Bounces go to another foe within this distance.
    static constexpr float kBounceRadius = 6.0f;
    // The direction's squared length at which the target counts as reached.
    static constexpr float kArrivalSquared = 0.1f;

    CComponentShootSeek(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentShootSeek() override { CComponentShootSeek::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_SHOOTSEEK; }
    void Update(float dt) override;
    bool Init() override;
    // The base direction from the launch velocity, then the brain's.
    bool PostInit() override;
    void Deinit() override { CComponentBrain::Deinit(); }

    // A random qualifying foe within kBounceRadius other than the target;
    // empty when there is none.
    CHandle<CEntity> PickBounceTarget() const;

    float GetSeekScale() const { return seekScale; }
    const CHandle<CEntity>& GetSeekTarget() const { return seekTarget; }
    std::uint32_t GetBouncesDone() const { return bouncesDone; }
    const CVector3& GetBaseDirection() const { return baseDirection; }

private:
    const CComponentShootSeekDef* Def() const { return static_cast<const CComponentShootSeekDef*>(GetDef()); }

    CHandle<CEntity> seekTarget;
    std::uint32_t bouncesAllowed = 0;
    std::uint32_t bouncesDone = 0;
    float seekTimer = 0.0f;
    bool straightVelocity = false;
    float speed = 1.0f;
    float seekScale = 1.0f;
    float wobbleTime = 0.0f;
    float wobbleAngle = 0.0f;
    CVector3 baseDirection{0.0f, 0.0f, 1.0f};
};
