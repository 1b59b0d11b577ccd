#pragma once
// The action kinds that make entities or move the performer: SPAWN, SHOOT,
// DECOY, TELEPORT and SEND_EVENT.

#include "core/math/Vector3.h"
#include "game/actions/ActionList.h"

#include <cstdint>
#include <string>

class CComponentParamsMap;

// A definition that names an archetype acquires it and releases it again.
class CActionDefArchetype : public IActionDef {
public:
    using IActionDef::IActionDef;
    void ReleaseResources() override;

protected:
    // Fails for a name the manager does not know, the empty name included.
    bool AcquireArchetype(const std::string& name);

private:
    std::string acquired;
};

// What SPAWN and SHOOT give their spawn of the performer's stats.
struct SInheritedStats {
    bool inheritDamage = false;
    bool inheritHp = false;
    float damageFactor = 1.0f;
    float hpFactor = 1.0f;
    bool useSkillFactor = false;

    void Load(const DefinitionBlock::CDefNodeRef& node);
    // STATS DAMAGE and HEALTH as asked, when the entity has stats.
    void Fill(CEntity* from, CComponentParamsMap& params) const;
};

class CActionDefSpawn : public CActionDefArchetype {
public:
    using CActionDefArchetype::CActionDefArchetype;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    EActionType GetType() const override { return ACTION_SPAWN; }
    bool AcquireResources() override { return AcquireArchetype(spawnArchetype); }

    std::string spawnArchetype;
    bool attach = false;
    SInheritedStats inherited;
};

class CActionSpawn : public IAction {
public:
    using IAction::IAction;
    EActionType GetType() const override { return ACTION_SPAWN; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;
};

class CActionDefShoot : public CActionDefArchetype {
public:
    using CActionDefArchetype::CActionDefArchetype;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    EActionType GetType() const override { return ACTION_SHOOT; }
    bool AcquireResources() override { return AcquireArchetype(projectileArchetype); }

    std::string projectileArchetype;
    float projectileSpeed = 10.0f;
    float shootAngle = 0.0f;
    float velocityY = 0.0f;
    float delay = 0.0f;
    std::uint32_t numShots = 0;
    float randomAngle = 0.0f;
    float randomVelocityY = 0.0f;
    float randomSpeed = 0.0f;
    std::uint32_t juvoRequired = 0;
    SInheritedStats inherited;
};

// The god value, cut to a whole number, reaches the requirement.
bool MeetsJuvoRequirement(float loaValue, std::uint32_t required);

class CActionShoot : public IAction {
public:
    using IAction::IAction;
    EActionType GetType() const override { return ACTION_SHOOT; }
    // A burst (NUM_SHOTS with a DELAY) starts, or restarts, and fires later;
    // otherwise one shot goes at once.
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;
    void Update(float dt) override;
    // One projectile, turned by the offset from the shooter's aim.
    void FireShots(const CHandle<CEntity>& shooter, float yawOffset, const float* angleOverride);

    bool IsBurstRunning() const { return running; }
    std::uint32_t GetShotsFired() const { return shotsFired; }

private:
    CHandle<CEntity> shooter;
    bool running = false;
    float timer = 0.0f;
    std::uint32_t shotsFired = 0;
    float angleOverride = 0.0f;
    bool hasOverride = false;
};

class CActionDefDecoy : public CActionDefArchetype {
public:
    using CActionDefArchetype::CActionDefArchetype;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    EActionType GetType() const override { return ACTION_DECOY; }
    bool AcquireResources() override { return decoy.empty() || AcquireArchetype(decoy); }

    float distance = 1.0f;
    float hpFactor = 1.0f;
    float damageFactor = 1.0f;
    std::string decoy;
};

class CActionDecoy : public IAction {
public:
    using IAction::IAction;
    EActionType GetType() const override { return ACTION_DECOY; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;
};

class CActionDefTeleport : public IActionDef {
public:
    using IActionDef::IActionDef;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    EActionType GetType() const override { return ACTION_TELEPORT; }

    std::string archetype;
};

class CActionTeleport : public IAction {
public:
    using IAction::IAction;
    EActionType GetType() const override { return ACTION_TELEPORT; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;
};

class CActionDefSendEvent : public IActionDef {
public:
    using IActionDef::IActionDef;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    EActionType GetType() const override { return ACTION_SEND_EVENT; }

    std::int32_t worldEvent = 1;   // NONE
    std::int32_t entityEvent = 44; // none
    bool sendOnce = false;
};

class CActionSendEvent : public IAction {
public:
    using IAction::IAction;
    EActionType GetType() const override { return ACTION_SEND_EVENT; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;

private:
    bool sent = false;
};

// The yaw a player's entity aims with (its input's facing angle) or moves
// with (its move stick); the entity's own yaw when no player of its slot is
// in the game.
float GetPlayerFacingYaw(const CEntity& entity, float fallback);
float GetPlayerMoveYaw(const CEntity& entity, float fallback);
