#pragma once
// BRAIN_CANNON: a cannon that reloads, aims and fires alone or in step with
// others (TYPE: ALIGNED 0, SYNC 1, SYNC_AIM 2, SYNC_BOMB 3; another name is
// ALIGNED).

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <string>

class CComponentBrainCannonDef : public CComponentBrainDef {
public:
    explicit CComponentBrainCannonDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_CANNON; }

    float GetReloadTime() const { return reloadTime; }
    float GetAimAngularSpeed() const { return aimAngularSpeed; }
    float GetAimDistance() const { return aimDistance; }
    const std::string& GetAnim() const { return anim; }
    std::int32_t GetCannonType() const { return cannonType; }
    bool GetCheckRoom() const { return checkRoom; }

private:
    float reloadTime = 2.0f;
    float aimAngularSpeed = 1.0f;
    float aimDistance = -1.0f;
    std::string anim;
    std::int32_t cannonType = 0;
    bool checkRoom = false;

    static std::span<const ComponentKeys::SKey<CComponentBrainCannonDef>> Keys();
};

class CComponentBrainCannon : public CComponentBrain {
public:
    CComponentBrainCannon(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_CANNON; }
    // The next Update turns the cannon to a random yaw.
    bool WantsRandomFacing() const { return randomFacing; }

private:
    bool randomFacing = true;
};
