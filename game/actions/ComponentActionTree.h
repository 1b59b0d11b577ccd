#pragma once
// BRAIN_ACTION_TREE: a brain run by an action tree read from the file that
// ACTION_TREE names (the key is required), with an optional alternative tree
// (ALT_ACTION_TREE) that a world event, a radius or the listed archetypes
// switch to. The files' times are kept for the hot reload.

#include "core/math/Random.h"
#include "game/actions/ActionPerformer.h"
#include "game/actions/ActionTreeNode.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CComponentPhysic;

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
    // Any name with an empty list.
    bool IsChangeArchetype(const std::string& name) const;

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

// The tree's variables: floats and entities by name. They live as long as
// the component, across a switch of trees.
class CActionTreeContext {
public:
    void SetVariable(const std::string& name, float value) { floats[name] = value; }
    void SetEntityVariable(const std::string& name, const CHandle<CEntity>& handle) { entities[name] = handle; }
    // The operand text parsed; its modifiers applied to the value found.
    float GetVariable(const std::string& operand, bool& found) const;
    // The exact name; an empty handle when absent.
    void GetEntityVariable(CHandle<CEntity>& out, const std::string& name, bool& found) const;
    void Clear();

private:
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, CHandle<CEntity>> entities;
};

// A brain whose behaviour is an action tree, run every step in the active
// zone and held while a special state other than charging or casting lasts.
// The tree's nodes act on the entity through the performer operations.
class CComponentActionTree : public CComponentBrain, public IActionPerformer {
public:
    CComponentActionTree(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentActionTree() override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_ACTION_TREE; }

    void Update(float dt) override;
    // The actions of the tree stop with the entity.
    void OnDestroyed(bool flag) override;
    bool Init() override;
    void Deinit() override;
    // Evading stops the tree; it starts again from its root.
    void OnEvadeChanged(bool evading) override;
    // Switches once to the alternative tree on its event.
    void OnWorldEvent(const SWorldEvent& event) override;

    CRandom& GetRandom() override;
    float GetOperandValue(const std::string& operand, bool& found) override;
    float GetResolvedOperandValue(const SResolvedOperand& operand, bool& found) override;
    void GetEntityVariable(CHandle<CEntity>& out, const std::string& name, bool& found) override;
    void GetVelocity(CVector3& out) override;
    CVector3 GetPosition() override;
    CVector3 GetInitialPosition() override;
    using CComponentBrain::GetTarget;
    // The brain's target, a dead one kept.
    void GetTarget(CHandle<CEntity>& out) override { out = CComponentBrain::GetTarget(); }
    const CEntity* GetEntity() const override { return IComponent::GetEntity(); }
    CEntity* GetEntity() override { return IComponent::GetEntity(); }
    float GetYaw() override;
    void SetVariable(const std::string& name, float value) override;
    void SetEntityVariable(const std::string& name, const CHandle<CEntity>& handle) override;
    void SetPhysicParam(std::int32_t kind, float value) override;
    bool JumpToRandomPosition(bool turn, bool doubleReach) override;
    void JumpTo(const CVector3& position, bool turn, bool doubleReach) override;
    bool FindRandomNearbyPosition(CVector3& out) override;
    bool MoveTo(const CVector3& position, bool turn) override;
    void StopMoving() override;
    void Evade() override;
    void SetYaw(float yaw) override;
    bool PlayAnimation(const std::string& name, float& length) override;
    bool Flee(bool turn, CVector3& position, bool& movingToRetreatPoint, bool askForRetreatPoint) override;
    bool SetTargetByName(const std::string& keyword, float healthCeiling) override;
    bool Spawn(const std::string& archetype, const CVector3& offset, const CVector3& direction, bool addDamage,
               float damageFactor, bool onlyInsideLevel) override;
    void SetGravity(float factor) override;
    void RestoreGravity() override;
    void SetVelocity(const CVector3& velocity) override;
    void ShootAtTarget() override;
    void ShootFromAbove(const CVector3& offset) override;
    void SendSelfEvent(const std::string& name, float value) override;
    void SendChildEvent(const std::string& name, float value) override;
    void SendWorldEvent(const std::string& name, float value) override;
    void EnableComponent(EComponentType type, bool enable) override;
    void SoftEnable(bool enable) override;

    const CActionTreeNode* GetRoot() const { return root.get(); }
    const CActionTreeContext* GetContext() const { return context.get(); }
    bool HasSwitched() const { return switched; }

private:
    const CComponentActionTreeDef* TreeDef() const;
    CComponentPhysic* Physic() const;
    void StopRoot();

    std::unique_ptr<CActionTreeNode> root;
    std::unique_ptr<CActionTreeContext> context;
    bool switched = false;
    CRandom random;
};
