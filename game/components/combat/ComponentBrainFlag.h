#pragma once
// BRAIN_FLAG: a team's flag, with its base.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <cstdint>

class CComponentBrainFlagDef : public CComponentBrainDef {
public:
    explicit CComponentBrainFlagDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_FLAG; }
    // The brain base's, then the flag's base archetype FLAGBASE.
    bool AcquireResources() override;
    void ReleaseResources() override;

    std::uint8_t GetTeam() const { return team; }

private:
    std::uint8_t team = 0;

    static std::span<const ComponentKeys::SKey<CComponentBrainFlagDef>> Keys();
};

// What the flag and the hill token share: who may touch them and the drag
// events that make a player carry one.
namespace MatchToken {
// A live player (its health is not 0).
bool IsQualifyingPlayer(const CEntity* entity);
// DRAGGING_OBJECT to the player, BEING_DRAGGED to the object.
void SendPickUp(CEntity& object, CEntity& player);
// STOP_BEING_DRAGGED to the object, STOP_DRAGGING_OBJECT to a live carrier;
// the carrier is cleared.
void SendRelease(CEntity& object, CHandle<CEntity>& carrier);
void Broadcast(const CEntity& from, std::int32_t type, std::int32_t param);
// World events count only while the brain is on and its entity active.
bool IsListening(const IComponent& component);
} // namespace MatchToken

class CComponentBrainFlag : public CComponentBrain {
public:
    enum EState : std::int32_t { STATE_AT_BASE = 0, STATE_CARRIED = 1, STATE_DROPPED = 2, STATE_SCORED = 3 };
    static constexpr float kReturnTime = 20.0f;
    static constexpr float kScoredTime = 5.0f;

    CComponentBrainFlag(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentBrainFlag() override { CComponentBrainFlag::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_FLAG; }
    void Update(float dt) override;
    void OnCollision(const SPhysicContactEx& contact) override;
    // Home where it stands, facing pi, with its base spawned there; fails
    // without the base.
    bool Init() override;
    // Destroys the flag's base.
    void Deinit() override;
    // The carrier's death drops it.
    void OnWorldEvent(const SWorldEvent& event) override;

    std::int32_t GetState() const { return state; }
    float GetStateTime() const { return stateTime; }
    const CHandle<CEntity>& GetCarrier() const { return carrier; }
    const CHandle<CEntity>& GetBaseMarker() const { return base; }
    const CVector3& GetHome() const { return homePosition; }

private:
    const CComponentBrainFlagDef* Def() const { return static_cast<const CComponentBrainFlagDef*>(GetDef()); }
    void GoHome();
    void Release();
    void Score();

    std::int32_t state = STATE_AT_BASE;
    CVector3 homePosition;
    float stateTime = 0.0f;
    CHandle<CEntity> carrier;
    CHandle<CEntity> base; // spawned at the home position
};
