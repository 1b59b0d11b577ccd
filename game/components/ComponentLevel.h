#pragma once
// LEVEL: the god a player character serves with the skills chosen for it, a
// character level, and the stat changes its definition lists.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/StatModifierRegister.h"

#include <cstdint>
#include <vector>

class CComponentLevelDef : public IComponentDef, public IStatModifierRegister {
public:
    explicit CComponentLevelDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentLevelDef() override { CComponentLevelDef::Clear(); }

    // An optional STATSMODIF block; when present, its reading is the result.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_LEVEL; }
};

class CComponentLevel : public IComponent, public IStatModifierRegister {
public:
    static constexpr std::int32_t kMaxAssignedSkills = 2;
    static constexpr std::uint32_t kMaxLevel = 10;
    static constexpr std::uint8_t kNoGod = 255;

    CComponentLevel(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_LEVEL; }
    // The level changes only through its own operations and reaches clients
    // only in the spawn record: these are the base's.
    void Update(float dt) override { IComponent::Update(dt); }
    void WriteSnapshot(SNetEntityState& state) override { IComponent::WriteSnapshot(state); }
    void WriteOwnerData(SNetOwnerEntry& record) override { IComponent::WriteOwnerData(record); }
    void ApplyParams(const CComponentParams& params) override { IComponent::ApplyParams(params); }
    void Deinit() override { IComponent::Deinit(); }
    // Level 1, and the definition's modifiers copied into this register (it
    // does not apply them itself).
    bool Init() override;
    // The count of skills handed to the cast component.
    void WriteSpawnData(SNetPlayerBlock& block) override;
    // No request changes the level.
    void HandleMessage(std::int32_t, std::uint8_t, CBitReader&) override {}

    // Keeps the god; with a CAST component, its slots 0 and 1 get the first
    // two skills of the list and the count becomes the list's size, at most 2.
    void AssignSkills(std::uint8_t godId, const std::vector<std::uint8_t>& skills);
    std::uint8_t GetGodId() const { return godId; }
    std::int32_t GetAssignedSkillCount() const { return assignedSkills; }

    std::uint32_t GetLevel() const { return level; }
    void ResetLevel() { level = 1; }
    // Nothing at kMaxLevel.
    void LevelUp();
    // Up to the level n, never past kMaxLevel.
    void RaiseLevelTo(std::uint32_t n);
    // Experience does not change the level component.
    void AddExperience(std::uint32_t) {}

private:
    std::uint8_t godId = kNoGod;
    std::uint32_t level = 0;
    std::int32_t assignedSkills = kMaxAssignedSkills;
};
