#pragma once
// BRAIN_ACTION_TREE: a brain run by an action tree read from the file that
// ACTION_TREE names (the key is required), with an optional alternative tree
// (ALT_ACTION_TREE) that a world event, a radius or the listed archetypes
// switch to. The files' times are kept for the hot reload.

#include "core/math/Random.h"
#include "game/actions/ActionPerformer.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CActionTreeNodeDef;

class CComponentActionTreeDef : public CComponentBrainDef {
public:
    explicit CComponentActionTreeDef(CArchetypeManager* manager);
    ~CComponentActionTreeDef() override;

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_ACTION_TREE; }
    // Either tree file's time on disk differs from the one read at load.
    bool HasChangedOnDisk() const override;
    // The brain base's, then both trees' resources.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const CActionTreeNodeDef* GetRoot() const { return root.get(); }
    const CActionTreeNodeDef* GetAltRoot() const { return altRoot.get(); }
    const std::string& GetPath() const { return path; }
    const std::string& GetAltPath() const { return altPath; }
    std::int32_t GetChangeEvent() const { return changeEvent; }
    const std::vector<std::string>& GetChangeArchetypes() const { return changeArchetypes; }
    float GetChangeRadius() const { return changeRadius; }

private:
    // The tree of the file, built into the slot; false when either fails.
    bool LoadTree(const std::string& file, std::unique_ptr<CActionTreeNodeDef>& slot);

    std::unique_ptr<CActionTreeNodeDef> root;
    std::unique_ptr<CActionTreeNodeDef> altRoot;
    std::string path;
    std::string altPath;
    std::uint64_t fileTime = 0;
    std::uint64_t altFileTime = 0;
    std::int32_t changeEvent = 1; // NONE
    std::vector<std::string> changeArchetypes;
    float changeRadius = -1.0f;

    static std::span<const ComponentKeys::SKey<CComponentActionTreeDef>> Keys();
};

// A brain whose behaviour is an action tree. The tree's nodes act through
// the performer operations; the target and the entity are answered here,
// the others keep stand-in answers until the brains' behaviour lands.
class CComponentActionTree : public CComponentBrain, public IActionPerformer {
public:
    CComponentActionTree(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_ACTION_TREE; }

    CRandom& GetRandom() override;
    float GetOperandValue(const std::string& operand, bool& found) override;
    void GetEntityVariable(CHandle<CEntity>& out, const std::string& name, bool& found) override;
    void GetVelocity(CVector3& out) override;
    CVector3 GetPosition() override;
    CVector3 GetInitialPosition() override;
    using CComponentBrain::GetTarget;
    // The brain's target, a dead one kept.
    void GetTarget(CHandle<CEntity>& out) override { out = CComponentBrain::GetTarget(); }
    const CEntity* GetEntity() const override { return IComponent::GetEntity(); }
    CEntity* GetEntity() override { return IComponent::GetEntity(); }
    float GetYaw() override { return 0.0f; }
    void SetVariable(const std::string&, float) override {}
    void SetEntityVariable(const std::string&, const CHandle<CEntity>&) override {}
    void SetPhysicParam(std::int32_t, float) override {}
    bool JumpToRandomPosition(bool, bool) override { return false; }
    void JumpTo(const CVector3&, bool, bool) override {}
    bool FindRandomNearbyPosition(CVector3&) override { return false; }
    bool MoveTo(const CVector3&, bool) override { return false; }
    void StopMoving() override {}
    void Evade() override {}
    void SetYaw(float) override {}
    bool PlayAnimation(const std::string&, float&) override { return false; }
    bool Flee(bool, CVector3&, bool&, bool) override { return false; }
    bool SetTargetByName(const std::string&, float) override { return false; }
    bool Spawn(const std::string&, const CVector3&, const CVector3&, bool, float, bool) override { return false; }
    void SetGravity(float) override {}
    void RestoreGravity() override {}
    void SetVelocity(const CVector3&) override {}
    void ShootAtTarget() override {}
    void ShootFromAbove(const CVector3&) override {}
    void SendSelfEvent(const std::string&, float) override {}
    void SendChildEvent(const std::string&, float) override {}
    void SendWorldEvent(const std::string&, float) override {}
    void EnableComponent(EComponentType, bool) override {}
    void SoftEnable(bool) override {}

private:
    CRandom random;
};
