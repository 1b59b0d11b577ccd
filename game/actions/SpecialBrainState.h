#pragma once
// The state that overrides a brain's own decisions: feared, charmed,
// stunned, charging (or dodging), casting, using, speaking. A state wins
// over the current one only by a higher priority unless forced, so every
// return to IDLE is forced. Clients see the state as snapshot bits.

#include "core/math/Vector3.h"

#include <cstdint>

class CComponentBrain;
class CEntity;

enum ESpecialBrainState : std::int32_t {
    SPECIAL_STATE_IDLE = 0,
    SPECIAL_STATE_FEARED = 1,
    SPECIAL_STATE_CHARMED = 2,
    SPECIAL_STATE_STUNNED = 3,
    SPECIAL_STATE_CHARGING = 4,
    SPECIAL_STATE_CASTING = 5,
    SPECIAL_STATE_USING = 6,
    SPECIAL_STATE_SPEAKING = 7,
    SPECIAL_STATE_COUNT = 8,
};

// Exact and case-sensitive; IDLE for a null or unknown name.
ESpecialBrainState SpecialBrainStateFromName(const char* name);
// "" outside the table.
const char* SpecialBrainStateName(std::int32_t state);
// 0 outside the table.
std::int32_t SpecialBrainStatePriority(std::int32_t state);
// The second flag word's bits of the state (0 for IDLE and outside the table).
std::uint32_t SpecialStateSyncFlags(std::int32_t state);

class CSpecialBrainState {
public:
    explicit CSpecialBrainState(CComponentBrain* brain) : brain(brain) {}
    CSpecialBrainState(const CSpecialBrainState&) = delete;
    CSpecialBrainState& operator=(const CSpecialBrainState&) = delete;
    virtual ~CSpecialBrainState() { CSpecialBrainState::OnDestroy(); }

    virtual bool Start() { return true; }
    virtual void OnDestroy() {}
    virtual bool IsIdle() const { return state == SPECIAL_STATE_IDLE; }
    virtual bool IsFeared() const { return state == SPECIAL_STATE_FEARED; }
    virtual bool IsStunned() const { return state == SPECIAL_STATE_STUNNED; }
    virtual bool IsCharmed() const { return state == SPECIAL_STATE_CHARMED; }
    virtual bool IsCharging() const { return state == SPECIAL_STATE_CHARGING; }
    virtual bool IsUsing() const { return state == SPECIAL_STATE_USING; }
    virtual bool IsCasting() const { return state == SPECIAL_STATE_CASTING; }
    virtual bool IsSpeaking() const { return state == SPECIAL_STATE_SPEAKING; }
    // Ignored unless the new state's priority is above the current one's or
    // forced; a state outside the table is ignored.
    virtual void SetState(ESpecialBrainState next, bool force);
    virtual bool IsBusy() const { return state == SPECIAL_STATE_CHARGING || state == SPECIAL_STATE_USING; }
    virtual void Update(float dt);
    virtual void UpdateFeared(float dt);
    virtual void UpdateStunned(float) {}
    virtual void UpdateCharmed(float) {}
    virtual void UpdateCharging(float dt);

    ESpecialBrainState GetState() const { return state; }
    // The values and the DODGE event even when the priority refuses the state.
    void StartCharging(float duration, float speed, bool damages, bool aims);
    void EnterCasting();
    void LeaveCasting();
    // Within 5 units on the ground of where the entity stands now.
    void PickFleeGoal();
    bool GetChargeDamages() const { return chargeDamages; }

    float GetTimer() const { return timer; }
    const CVector3& GetFleeGoal() const { return fleeGoal; }
    const CVector3& GetChargeDirection() const { return chargeDirection; }
    float GetChargeSpeed() const { return chargeSpeed; }
    float GetChargeDuration() const { return chargeDuration; }
    bool GetChargeAims() const { return chargeAims; }

private:
    CEntity* Entity() const;
    void ComputeChargeDirection();

    CComponentBrain* brain; // not owned
    ESpecialBrainState state = SPECIAL_STATE_IDLE;
    float timer = 0.0f;
    CVector3 fleeGoal;
    CVector3 chargeDirection;
    float chargeSpeed = 0.0f;
    float chargeDuration = 0.0f;
    bool chargeDamages = false;
    bool chargeAims = false;
};
