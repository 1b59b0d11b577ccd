#pragma once
// INVULNERABLE_AURA: an aura that makes those near the entity invulnerable.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

class CComponentInvulnerableAuraDef : public IComponentDef {
public:
    explicit CComponentInvulnerableAuraDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override
    {
        const bool ok = IComponentDef::Load(params, archetypeName);
        inverse = params.GetBool("INVERSE", false);
        SetLoaded(ok);
        return ok;
    }
    EComponentType GetType() const override { return COMPONENT_INVULNERABLE_AURA; }

    bool IsInverse() const { return inverse; }

private:
    bool inverse = false;
};

// God mode for what enters the entity's area, taken back when it leaves;
// INVERSE turns both round.
class CComponentInvulnerableAura : public IComponent {
public:
    CComponentInvulnerableAura(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_INVULNERABLE_AURA; }
    void OnEntityEntered(const CHandle<CEntity>& other) override;
    void OnEntityLeft(const CHandle<CEntity>& other) override;

private:
    void SetGodModeOf(const CHandle<CEntity>& other, bool entering) const;
};
