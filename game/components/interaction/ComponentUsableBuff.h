#pragma once
// USABLE_BUFF: a use that grants a buff, found by name in the game info.

#include "game/components/ComponentUsable.h"

#include <cstdint>

class CComponentUsableBuffDef : public CComponentUsableDef {
public:
    explicit CComponentUsableBuffDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_USABLE_BUFF; }

    // -1 when the game info has no buff of the name (or there is none).
    std::int32_t GetBuffId() const { return buffId; }
    float GetValue() const { return value; }
    float GetTime() const { return time; }

private:
    std::int32_t buffId = -1;
    float value = 0.0f;
    float time = 10.0f;
};

class CComponentUsableBuff : public CComponentUsable {
public:
    CComponentUsableBuff(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_BUFF; }
    // The buff to the user's BUFFS component, from this entity; nothing for
    // a name the game info does not know.
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override;
};
