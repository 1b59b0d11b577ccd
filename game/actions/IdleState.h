#pragma once
// What a behaviour-tree enemy does while it has nothing to fight: made by
// the brain action IDLE (or the brain's DEFAULT_IDLE), updated every frame
// by the brain and deleted by any other brain action.

#include "core/defs/DefNode.h"
#include "core/math/Vector3.h"
#include "game/components/StatModifierRegister.h"
#include "game/world/Handle.h"

class CEntity;

enum EIdleStateType {
    IDLE_STATE_EXAMPLE = 0,
    IDLE_STATE_PATROL = 1,
    IDLE_STATE_NONE = 3,
};

// NONE for a name outside the table.
EIdleStateType IdleStateTypeFromName(const char* name);

class IIdleState {
public:
    explicit IIdleState(const CHandle<CEntity>& owner) : owner(owner) {}
    IIdleState(const IIdleState&) = delete;
    IIdleState& operator=(const IIdleState&) = delete;
    virtual ~IIdleState();

    // The base clears and reports success.
    virtual bool Load(const DefinitionBlock::CDefNodeRef& params);
    virtual void Clear() { loaded = false; }
    virtual EIdleStateType GetType() const = 0;
    virtual void Update(float) {}

    bool IsLoaded() const { return loaded; }
    const CHandle<CEntity>& GetOwner() const { return owner; }

private:
    CHandle<CEntity> owner;
    bool loaded = false;
};

// A named placeholder without behaviour.
class CIdleStateExample final : public IIdleState {
public:
    using IIdleState::IIdleState;
    EIdleStateType GetType() const override { return IDLE_STATE_EXAMPLE; }
};

// Slows the owner to half speed while it lives and walks it between random
// nearby points: waits WAIT_TIME, chooses a point, walks there (at most
// 10 s), waits again. The register base owns only the speed modifier.
class CIdleStatePatrol final : public IIdleState, public IStatModifierRegister {
public:
    enum EPhase { kWaiting = 0, kChoosing = 1, kWalking = 2 };
    static constexpr float kWalkTimeLimit = 10.0f;
    static constexpr float kSpeedFactor = -0.5f;

    using IIdleState::IIdleState;
    ~CIdleStatePatrol() override { CIdleStatePatrol::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params) override;
    // Takes the speed modifier back.
    void Clear() override;
    EIdleStateType GetType() const override { return IDLE_STATE_PATROL; }
    void Update(float dt) override;

    int GetPhase() const { return phase; }
    float GetPhaseTime() const { return phaseTime; }
    const CVector3& GetPatrolPoint() const { return patrolPoint; }
    float GetWaitTime() const { return waitTime; }
    bool IsModifierRegistered() const { return modifierRegistered; }

private:
    void SetPhase(int next);

    bool modifierRegistered = false;
    int phase = kWaiting;
    float phaseTime = 0.0f;
    CVector3 patrolPoint;
    float waitTime = 0.0f;
};

// The loaded state of the kind, or null for NONE or a failed load.
IIdleState* CreateIdleState(EIdleStateType type, const CHandle<CEntity>& owner,
                            const DefinitionBlock::CDefNodeRef& params);
