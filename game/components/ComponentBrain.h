#pragma once
// The base of every brain definition (family BRAIN): the offset of the
// entities a brain creates, its team and charge flags, and what its
// resources collect from the animation events of its own archetype. Every
// brain class files under BRAIN and acquires the archetypes its keys name
// after the base's.

#include "anim/AnimEvent.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"
#include "game/world/WorldEvent.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

class CEntity;
class CSpecialBrainState;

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
    std::array<bool, 3> animationEventFlags{};

    static std::span<const ComponentKeys::SKey<CComponentBrainDef>> Keys();
};

// The base of every AI and motion brain, itself the class of BRAIN. Every
// brain hears its animation's events and the world's events; what a brain
// does with them belongs to its own class.
class CComponentBrain : public IComponent, public Anim::IAnimEventListener, public IWorldEventListener {
public:
    CComponentBrain(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentBrain() override { CComponentBrain::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_BRAIN; }
    EComponentType GetBaseType() const override { return COMPONENT_BRAIN; }
    // Makes the special brain state; false when it cannot be made.
    bool Init() override;
    // Deletes the special brain state; safe to repeat.
    void Deinit() override;

    void OnAnimEvent(const Anim::SAnimEvent& event) override;
    void OnWorldEvent(const SWorldEvent& event) override;

    // The forced target while it is alive, else the target (alive or not).
    const CHandle<CEntity>& GetTarget() const;
    void SetTarget(const CHandle<CEntity>& handle) { target = handle; }
    void SetForcedTarget(const CHandle<CEntity>& handle) { forcedTarget = handle; }
    const CHandle<CEntity>& GetUsedUsable() const { return usedUsable; }
    void SetUsedUsable(const CHandle<CEntity>& handle) { usedUsable = handle; }
    // Null outside Init..Deinit.
    CSpecialBrainState* GetSpecialState() const { return specialState; }
    bool IsAnimationListener() const { return animationListener; }

private:
    CSpecialBrainState* specialState = nullptr; // owned
    bool animationListener = false;
    // Scratch list of the random-position searches.
    std::vector<CVector3> candidates;
    CHandle<CEntity> usedUsable;
    CHandle<CEntity> forcedTarget;
    CHandle<CEntity> target;
};
