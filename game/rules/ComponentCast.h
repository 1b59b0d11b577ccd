#pragma once
// CAST: the casting of a player's skills.

#include "anim/AnimEvent.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CSkill;

class CComponentCastDef : public IComponentDef {
public:
    explicit CComponentCastDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentCastDef() override { CComponentCastDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_CAST; }

    // The non-empty NAMEs of the SKILLS children, in file order.
    const std::vector<std::string>& GetSkills() const { return skills; }

private:
    std::vector<std::string> skills;
};

class CComponentCast : public IComponent, public Anim::IAnimEventListener {
public:
    static constexpr std::size_t kSkillSlots = 2;
    static constexpr std::int32_t kCastCommand = 13;
    static constexpr std::uint16_t kSkillAddedCommand = 17;
    static constexpr std::uint8_t kNoSkill = 255;
    // A cast whose animation never sends its event gives up after this.
    static constexpr float kAnimationWaitLimit = 5.0f;

    CComponentCast(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentCast() override { CComponentCast::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_CAST; }
    // Fills the slots from the definition's SKILLS names; a name without a
    // skill definition leaves its slot empty.
    bool Init() override;
    // Listens to the entity's animation.
    bool PostInit() override;
    // Deletes both skills.
    void Deinit() override;
    void Update(float dt) override;
    // Bytes 96 and 97: the slots' skill ids, 255 for an empty slot.
    void WriteSpawnData(SNetPlayerBlock& block) override;
    // The slots reach their player in the spawn record only.
    void WriteSnapshot(SNetEntityState& state) override { IComponent::WriteSnapshot(state); }
    void WriteOwnerData(SNetOwnerEntry& record) override { IComponent::WriteOwnerData(record); }
    // The cast command (a slot byte) from the owner's player.
    void HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader) override;
    void OnAnimEvent(const Anim::SAnimEvent& event) override;

    // Deletes the slot's old skill; takes the new one (may be null). Nothing
    // outside the slots.
    void SetSkill(std::size_t slot, CSkill* skill);
    const CSkill* GetSkill(std::size_t slot) const { return slot < kSkillSlots ? skills[slot] : nullptr; }
    bool HasSkill(std::int32_t skillId) const;
    // Into the first empty slot when absent, and the owner is told; nothing
    // when both slots are taken.
    void AddSkill(std::int32_t skillId);
    // The skill at an index of a god's skill list into a slot; an index of
    // 255, a god or slot out of range or an unknown name change nothing.
    void SetSkillFromGod(std::uint8_t godId, std::size_t slot, std::uint8_t skillIndex);
    // False when refused (cooling down, another cast running, too little
    // Juvo, no skill in the slot).
    bool StartCast(std::size_t slot);
    std::int32_t GetCastingSkill() const { return castingSkill; }
    float GetCastDelay() const { return castDelay; }
    float GetCastElapsed() const { return castElapsed; }
    bool IsAnimationListener() const { return animationListener; }

private:
    // The cast's actions, then the brain leaves its casting state.
    void FinishCast(bool perform);

    std::int32_t castingSkill = -1; // none
    float castDelay = 0.0f;         // > 0: performed when elapsed reaches it
    float castElapsed = 0.0f;
    bool waitingForEvent = false;
    std::array<CSkill*, kSkillSlots> skills{}; // owned
    bool animationListener = false;
};
