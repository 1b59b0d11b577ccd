#pragma once
// USABLE_SKILL: a use that teaches a skill.

#include "game/components/ComponentUsable.h"

class CComponentUsableSkillDef : public CComponentUsableDef {
public:
    explicit CComponentUsableSkillDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_SKILL; }
};

class CComponentUsableSkill : public CComponentUsable {
public:
    CComponentUsableSkill(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_SKILL; }
    // Picks a skill neither offered by another usable nor held by a player.
    bool Init() override;
    // The skill to the user's CAST component; nothing when none was left.
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override;
    static constexpr std::uint8_t kNoSkill = 0xFF;
    std::uint8_t GetOfferedSkill() const { return offeredSkill; }

private:
    std::uint8_t offeredSkill = kNoSkill;
};
