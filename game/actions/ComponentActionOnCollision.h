#pragma once
// ACTION_ON_COLLISION: what a collision does to the one hit, among it
// the buffs it grants, and what happens to the entity itself.

#include "game/actions/BuffList.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include "core/math/Vector3.h"

#include <cstdint>
#include <string>

struct SPhysicContactEx;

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

    // Entities that come close to the well's fixed archetypes.
    static constexpr const char* kGoldWell = "GOLD_WELL";
    static constexpr const char* kGoldDummy = "GOLD_DUMMY";
    static constexpr const char* kHealthPotion = "HEALTHPOTION";

    // WORLD_EVENT is read only for the world-event action, which cannot go
    // without it; a BUFF block's reading becomes the result.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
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
    // A well takes this many coins, then switches itself off.
    static constexpr std::uint32_t kWellCoins = 10;
    static constexpr float kCoinCooldown = 2.0f;

    CComponentActionOnCollision(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentActionOnCollision() override { CComponentActionOnCollision::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_ACTION_ON_COLLISION; }

    bool Init() override;
    void Deinit() override;
    void Update(float dt) override;
    void ClearFrameState() override;
    void OnCollision(const SPhysicContactEx& contact) override;

    // Dies at the impact point: true when it did.
    bool HandleCollision(const SPhysicContactEx& contact, const CVector3& impact);
    // A touched item turns into GOLD_WELL coins by its level price.
    void SellPickup(const SPhysicContactEx& contact, const CVector3& impact);
    // A player throws one of his coins towards the well.
    void TakeCoin(const CHandle<CEntity>& player, const CVector3& impact);
    // A thrown coin lands: a reward by the world's generator.
    void DropCoin(const CHandle<CEntity>& coin, const CVector3& impact);
    // The god named by ENABLE_GOD is unlocked for the local player: the
    // server hands the unlock to the thread that owns the profile.
    void EnableGod(const SPhysicContactEx& contact);

    bool IsDestroyed() const { return destroyed; }
    bool IsHandledThisStep() const { return handledThisStep; }
    float GetCooldown() const { return cooldown; }
    float GetAge() const { return age; }
    std::uint32_t GetCoinsReceived() const { return coinsReceived; }

private:
    const CComponentActionOnCollisionDef* Def() const;
    // Spawned by this entity's team without parent or zone, at the impact
    // point lifted by 1.5.
    void SpawnReward(const char* archetype, const CVector3& impact, const CVector3& velocity);
    // (-7..7, 12..14, -7..7) from the world's generator, drawn in that order.
    CVector3 DrawRewardVelocity();

    bool destroyed = false;
    bool handledThisStep = false;
    float cooldown = 0.0f;
    float age = 0.0f;
    std::uint32_t coinsReceived = 0;
    // The gods this component already handed over, one bit per god index.
    std::uint32_t godsPosted = 0;
};
