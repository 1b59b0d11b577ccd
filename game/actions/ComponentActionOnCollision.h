#pragma once
// ACTION_ON_COLLISION: what a collision does to the one hit, among it
// the buffs it grants, and what happens to the entity itself.

#include "game/actions/BuffList.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <cstdint>
#include <string>

class CComponentActionOnCollisionDef : public IComponentDef, public IBuffRegister {
public:
    enum EAction : std::int32_t {
        ACTION_NONE = 0,
        ACTION_BUFF = 1,
        ACTION_WORLD_EVENT = 2,
        ACTION_SELL_PICKUP = 3,
        ACTION_DROP_COIN = 4,
    };

    explicit CComponentActionOnCollisionDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    // WORLD_EVENT is read only for the world-event action, which cannot go
    // without it; a BUFF block's reading becomes the result.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_ACTION_ON_COLLISION; }
    // SPAWN_ARCH and SPAWN_ONDESTROY_SPECIFIC_ARCH when named; GOLD_DUMMY for
    // DROP_COIN and always GOLD_WELL, neither of which changes the answer.
    bool AcquireResources() override;
    void ReleaseResources() override;

    bool GetEntitiesOnly() const { return entitiesOnly; }
    bool GetSpawnOnlyIfEntity() const { return spawnOnlyIfEntity; }
    bool GetDestroy() const { return destroy; }
    bool GetDestroyOnLanding() const { return destroyOnLanding; }
    bool GetDestroyOnOwner() const { return destroyOnOwner; }
    bool GetUseOwnerAsSource() const { return useOwnerAsSource; }
    std::int32_t GetWorldEvent() const { return worldEvent; }
    const std::string& GetSpawnArchetype() const { return spawnArchetype; }
    const std::string& GetSpawnOnDestroySpecificArchetype() const { return spawnOnDestroySpecificArchetype; }
    const std::string& GetEnableGod() const { return enableGod; }
    float GetDestroyOnLandingDelay() const { return destroyOnLandingDelay; }
    bool GetInheritDamage() const { return inheritDamage; }
    float GetDamageFactor() const { return damageFactor; }
    std::int32_t GetAction() const { return action; }

private:
    bool entitiesOnly = false;
    bool spawnOnlyIfEntity = false;
    bool destroy = false;
    bool destroyOnLanding = false;
    bool destroyOnOwner = false;
    bool useOwnerAsSource = false;
    std::int32_t worldEvent = 0;
    std::string spawnArchetype;
    std::string spawnOnDestroySpecificArchetype;
    std::string enableGod;
    float destroyOnLandingDelay = 0.0f;
    bool inheritDamage = false;
    float damageFactor = 1.0f;
    std::int32_t action = ACTION_NONE;
};

class CComponentActionOnCollision : public IComponent, public IBuffRegister {
public:
    CComponentActionOnCollision(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_ACTION_ON_COLLISION; }
};
