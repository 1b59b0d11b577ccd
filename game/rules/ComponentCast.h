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

    CComponentCast(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentCast() override { CComponentCast::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_CAST; }
    // Fills the slots from the definition's SKILLS names; a name without a
    // skill definition leaves its slot empty.
    bool Init() override;
    // Deletes both skills.
    void Deinit() override;
    void OnAnimEvent(const Anim::SAnimEvent&) override {}

    // Deletes the slot's old skill; takes the new one (may be null). Nothing
    // outside the slots.
    void SetSkill(std::size_t slot, CSkill* skill);
    const CSkill* GetSkill(std::size_t slot) const { return slot < kSkillSlots ? skills[slot] : nullptr; }
    // The skill at an index of a god's skill list into a slot; an index of
    // 255 changes nothing. Stand-in (ComponentStandins.cpp): recorded only.
    void SetSkillFromGod(std::uint8_t godId, std::size_t slot, std::uint8_t skillIndex);
    std::int32_t GetCastingSkill() const { return castingSkill; }
    float GetCastDelay() const { return castDelay; }
    float GetCastElapsed() const { return castElapsed; }
    bool IsAnimationListener() const { return animationListener; }

private:
    std::int32_t castingSkill = -1; // none
    float castDelay = 0.0f;
    float castElapsed = 0.0f;
    std::array<CSkill*, kSkillSlots> skills{}; // owned
    bool animationListener = false;
};
