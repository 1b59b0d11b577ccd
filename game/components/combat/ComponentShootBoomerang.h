#pragma once
// BRAIN_SHOOTBOOMERANG: a projectile that flies out and comes back.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>

class CComponentShootBoomerangDef : public CComponentBrainDef {
public:
    explicit CComponentShootBoomerangDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_SHOOTBOOMERANG; }

    float GetFlyTime() const { return flyTime; }
    float GetReturnSpeed() const { return returnSpeed; }
    bool GetReturnOnCollision() const { return returnOnCollision; }

private:
    float flyTime = 1.0f;
    float returnSpeed = 1.0f;
    bool returnOnCollision = false;

    static std::span<const ComponentKeys::SKey<CComponentShootBoomerangDef>> Keys();
};

class CComponentShootBoomerang : public CComponentBrain {
public:
    enum EState : std::int32_t { STATE_OUTWARD = 0, STATE_RETURNING = 1 };
    // Closer than this to its owner on the way back, it is caught.
    static constexpr float kCatchDistance = 1.0f;

    CComponentShootBoomerang(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentShootBoomerang() override { CComponentShootBoomerang::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_SHOOTBOOMERANG; }
    void Update(float dt) override;
    // With RETURN_ON_COLLISION, level geometry sends it back.
    void OnCollision(const SPhysicContactEx& contact) override;
    bool Init() override;
    void Deinit() override { CComponentBrain::Deinit(); }

    // Only from outward: its damage may hit the same victims again.
    void StartReturn();
    std::int32_t GetState() const { return state; }
    float GetFlightTime() const { return flightTime; }

private:
    const CComponentShootBoomerangDef* Def() const
    {
        return static_cast<const CComponentShootBoomerangDef*>(GetDef());
    }

    float flightTime = 0.0f;
    std::int32_t state = STATE_OUTWARD;
};
