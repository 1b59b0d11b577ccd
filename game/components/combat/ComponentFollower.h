#pragma once
// BRAIN_FOLLOWER: an entity that follows its owner; no keys beyond the
// brain base.

#include "game/components/ComponentBrain.h"
#include "game/world/Handle.h"

class CComponentFollowerDef : public CComponentBrainDef {
public:
    explicit CComponentFollowerDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_BRAIN_FOLLOWER; }
};

class CComponentFollower : public CComponentBrain {
public:
    // Foes nearer than this are shot; the leader must be this near for a chase.
    static constexpr float kEngageDistance = 6.0f;
    static constexpr float kFoeArrival = 4.0f;
    static constexpr float kLeaderArrival = 2.0f;

    CComponentFollower(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentFollower() override { CComponentFollower::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_FOLLOWER; }
    void Update(float dt) override;
    bool Init() override { return CComponentBrain::Init(); }
    void Deinit() override { CComponentBrain::Deinit(); }

    const CHandle<CEntity>& GetLeader() const { return leader; }

private:
    CHandle<CEntity> leader;
};
