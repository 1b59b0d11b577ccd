#pragma once
// The base of every brain definition (family BRAIN): the offset of the
// entities a brain creates, its team and charge flags, and what its
// resources collect from the animation events of its own archetype. Every
// brain class files under BRAIN and acquires the archetypes its keys name
// after the base's.

#include "anim/AnimEvent.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "game/components/BrainCondition.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"
#include "game/world/WorldEvent.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class CEntity;
class CSpecialBrainState;
class CWorld;

class CComponentBrainDef : public IComponentDef {
public:
    explicit CComponentBrainDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentBrainDef() override { CComponentBrainDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_BRAIN; }
    EComponentType GetBaseType() const override { return COMPONENT_BRAIN; }
    // The archetypes named by the animation events of the archetype's own
    // ANIMATION definition, and the three event flags.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const CVector3& GetCreateEntityOffset() const { return createEntityOffset; }
    bool IsMainTeamWise() const { return mainTeamWise; }
    bool IgnoresFear() const { return ignoreFear; }
    bool StopsChargeOnCollision() const { return stopChargeOnCollision; }
    const std::vector<std::string>& GetAnimationArchetypes() const { return animationArchetypes; }
    // Whether the animation graph has events of each of three kinds.
    const std::array<bool, 3>& GetAnimationEventFlags() const { return animationEventFlags; }

protected:
    // Acquires each named archetype through the manager; every name is tried
    // (so that the matching ReleaseArchetypes is balanced), an empty one is
    // skipped. False when one fails or there is no manager to ask.
    bool AcquireArchetypes(std::initializer_list<const char*> names) const;
    // Releases the names in the reverse order.
    void ReleaseArchetypes(std::initializer_list<const char*> names) const;

private:
    CVector3 createEntityOffset;
    bool mainTeamWise = true;
    bool ignoreFear = false;
    bool stopChargeOnCollision = false;
    // Filled by AcquireResources.
    std::vector<std::string> animationArchetypes;
    // How many of them the last acquire took, in order.
    std::size_t acquiredArchetypes = 0;
    std::array<bool, 3> animationEventFlags{};

    static std::span<const ComponentKeys::SKey<CComponentBrainDef>> Keys();
};

// The base of every AI and motion brain, itself the class of BRAIN: it owns
// the special state, the target, the foe (a taunter, who wins over the
// target while alive) and the usable in range; it reacts to its animation's
// events and the world's, uses the usables a player's avatar touches, and
// answers conditions and target keywords by name.
class CComponentBrain : public IComponent, public Anim::IAnimEventListener, public IWorldEventListener {
public:
    // What a foe or friend search takes: CHARACTERS and SNAKE.
    static constexpr std::uint16_t kCharacterGroupMask = 4097;
    // STATIC_WALL and STATIC: holes do not block sight.
    static constexpr std::uint16_t kSightRayMask = 20;
    // STATIC_WALL, STATIC_HOLE and STATIC.
    static constexpr std::uint16_t kStaticRayMask = 28;
    // The farthest a usable stays in range.
    static constexpr float kUsableRange = 2.0f;

    CComponentBrain(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentBrain() override { CComponentBrain::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_BRAIN; }
    EComponentType GetBaseType() const override { return COMPONENT_BRAIN; }
    void Update(float dt) override;
    // A marker where a wall cuts the line to the target.
    void DebugDraw(IDbgDraw& drawer) override;
    // Target and foe belong to the old side.
    void OnTeamChanged(std::uint8_t oldTeam, std::uint8_t newTeam) override;
    void OnCollision(const SPhysicContactEx& contact) override;
    // The special state's bits into the second flag word.
    void WriteSnapshot(SNetEntityState& state) override;
    // Makes and starts the special brain state; false when it cannot be made.
    bool Init() override;
    // The world's listener always; the animation's (logic channel) when the
    // base succeeded and the entity has one.
    bool PostInit() override;
    // Undoes PostInit and Init; safe to repeat.
    void Deinit() override;
    void HandleEntityEvent(const SEntityEvent& event) override;
    // Use (8) and release use (9), from the owning player only.
    void HandleMessage(std::int32_t kind, std::uint8_t playerIndex, CBitReader& reader) override;

    void OnAnimEvent(const Anim::SAnimEvent& event) override;
    void OnWorldEvent(const SWorldEvent& event) override;

    // The foe while it is alive, else the target (alive or not).
    const CHandle<CEntity>& GetTarget() const;
    // The same; with acquire and no target, the nearest foe is looked for
    // first.
    void GetTarget(CHandle<CEntity>& out, bool acquire);
    void SetTarget(const CHandle<CEntity>& handle) { target = handle; }
    // A second taunter does not replace a live first one; clearing always works.
    void SetFoe(const CHandle<CEntity>& handle);
    const CHandle<CEntity>& GetFoe() const { return foe; }
    // The nearest live foe at any distance becomes the target; true when
    // there is one.
    bool FindNearestFoe();
    const CHandle<CEntity>& GetUsableInRange() const { return usableInRange; }
    void ReleaseUsableInRange();
    void StopUsing();
    // Null outside Init..Deinit.
    CSpecialBrainState* GetSpecialState() const { return specialState; }
    bool IsInSpecialState() const;
    bool IsAnimationListener() const { return animationListener; }
    void SetTwoSidedShooting(bool on) { twoSidedShooting = on; }
    bool IsTwoSidedShooting() const { return twoSidedShooting; }
    // Shots fanned out beside each shot of ShootAt (buffs add and take back).
    void AddExtraProjectiles(std::int32_t count) { extraProjectiles = std::max(0, extraProjectiles + count); }
    std::int32_t GetExtraProjectiles() const { return extraProjectiles; }

    // A condition's name resolved once, when the definition that names it
    // loads: what EvaluateCondition asks, without reading the name again.
    using SCondition = SBrainCondition;
    static SCondition ResolveCondition(const std::string& name);
    // The named value; known is false (and the value 0) for a name that is
    // neither a condition, a stat the entity holds nor a persistent event.
    float EvaluateCondition(const std::string& name, bool& known);
    float EvaluateCondition(const SCondition& condition, bool& known);
    // SELF, FOE, FRIEND, HITTER, OWNER; empty for NULL and anything else.
    // The ceiling is a health percentage.
    void FindTargetByName(CHandle<CEntity>& out, const std::string& keyword, float healthCeiling);
    // Within SIGHT_RADIUS, inside the SIGHT_FOV cone (all around at 0), and
    // no wall between.
    bool IsAtSight(const CHandle<CEntity>& other);

    // Movement: through the NAVIGATION component; false without one.
    bool MoveTo(const CVector3& goal, bool turn, float arrivalDistance, bool playerDriven);
    void StopMoving();
    // A cell of the path finder's rings around the entity within half the
    // sense diameter of where it was created.
    bool FindRandomNearbyPosition(CVector3& out);
    bool GoToRandomPosition(bool turn);
    // A jump whose apex is at JUMP_HEIGHT; a point at or above that height,
    // or no gravity, refuses it. The flight time goes out (0 when refused).
    void JumpTo(const CVector3& position, bool turn, bool doubleReach, float* flightTime = nullptr);
    bool JumpToRandomPosition(bool turn, bool doubleReach, float* flightTime = nullptr);
    // Sideways away from the first player aiming at the entity.
    void Evade();
    // To a retreat point beyond the allies when asked and found, else the
    // first free of seven short rays away from the target.
    bool Flee(const CHandle<CEntity>& from, bool turn, CVector3& position, bool& movingToRetreatPoint,
              bool askForRetreatPoint);
    void Dodge(float duration, float speed);
    void Charge(float duration, float speed);
    void StartCasting();
    void StopCasting();

    // Combat: through the SHOOT and ATTACK components; false without them.
    bool ShootAt(const CVector3& direction, bool force, bool useMuzzleOffset);
    bool StartAttack(bool force);
    // The animation events' reactions.
    void ShootStraight();
    void ShootPredicted();
    void ShootForward();
    void ShootParabolic(bool forwardCannon);
    void PushTarget();
    void BuffTarget(const char* buff);
    void RainProjectileOnTarget();
    void Kamikaze();
    void CreateEntityFromEvent(const std::string& name, bool fromArchetypeSet);

    // The push speed of PUSH and the launch angle of the parabolic shots.
    static constexpr float kPushSpeed = 25.0f;
    static constexpr float kParabolicAngleDegrees = 60.0f;
    static constexpr float kFleeRayLength = 2.0f;
    static constexpr float kExtraShotSpread = 15.0f;
    static constexpr float kRetreatRadius = 30.0f;
    static constexpr float kRetreatDistance = 8.0f;
    static constexpr float kEvadeAimDistance = 1.5f;

protected:
    const CComponentBrainDef* BrainDef() const;

private:
    // (0, 0, 1) turned by the shown yaw.
    CVector3 Forward() const;
    // The target when it is alive, else empty.
    CEntity* LiveTarget() const;
    // The first candidate within half the sense diameter of the initial position.
    const CVector2* FirstNearHome() const;
    // The nearest live entity of the masks from the entity's position; the
    // distance is the largest float when none.
    CHandle<CEntity> FindNearest(bool foes, const CHandle<CEntity>& excluded, float healthCeiling,
                                 float* distance) const;
    CWorld* World() const;

    CSpecialBrainState* specialState = nullptr; // owned
    bool animationListener = false;
    bool worldListener = false;
    bool twoSidedShooting = false;
    std::int32_t extraProjectiles = 0;
    // Scratch list of the path finder's queries.
    std::vector<CVector2> candidates;
    CHandle<CEntity> usableInRange;
    CHandle<CEntity> foe;
    CHandle<CEntity> target;
};
