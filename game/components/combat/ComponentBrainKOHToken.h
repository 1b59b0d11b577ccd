/*
 * Declares the token's definition, which adds only its type to the brain base, and the component
 * that keeps the token's state, home and carrier.
 */
#pragma once
// BRAIN_KOHTOKEN: the token of a hill game; no keys beyond the brain base.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"

#include <cstdint>
#include "game/world/Handle.h"

class CComponentBrainKOHTokenDef : public CComponentBrainDef {
public:
    explicit CComponentBrainKOHTokenDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_BRAIN_KOHTOKEN; }
};

class CComponentBrainKOHToken : public CComponentBrain {
public:
    // A pick-up leads from free or dropped to carried, the carrier's death to dropped, and
    // kReturnTime back to free.
    enum EState : std::int32_t { STATE_FREE = 0, STATE_CARRIED = 1, STATE_DROPPED = 2 };
    static constexpr float kReturnTime = 10.0f;
    // The event parameter when there is no carrier.
    static constexpr std::int32_t kNoCarrier = 0xFFFF;

    CComponentBrainKOHToken(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    // Virtual calls in a destructor do not reach derived classes; the qualified name spells out
    // which Deinit runs.
    ~CComponentBrainKOHToken() override { CComponentBrainKOHToken::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_KOHTOKEN; }
    void Update(float dt) override;
    void OnCollision(const SPhysicContactEx& contact) override;
    bool Init() override;
    void Deinit() override { CComponentBrain::Deinit(); }
    void OnWorldEvent(const SWorldEvent& event) override;

    std::int32_t GetState() const { return state; }
    float GetStateTime() const { return stateTime; }
    const CHandle<CEntity>& GetCarrier() const { return holder; }
    const CVector3& GetHome() const { return homePosition; }

private:
    std::int32_t state = STATE_FREE;
    CVector3 homePosition;
    // Seconds since the last drop, advanced only while dropped and reset by each drop and each
    // return.
    float stateTime = 0.0f;
    // Filled on pick-up and emptied on the drop.
    CHandle<CEntity> holder;
};
