#pragma once
// TAVORAK: the frenzy mode and the stat changes it brings.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/StatModifierRegister.h"

class CComponentTavorakDef : public IComponentDef, public IStatModifierRegister {
public:
    explicit CComponentTavorakDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentTavorakDef() override { CComponentTavorakDef::Clear(); }

    // An optional STATSMODIF block, whose reading gives the result.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_TAVORAK; }
    // The explosion archetype EXPLOSION_TAVORAK.
    bool AcquireResources() override;
    void ReleaseResources() override;
};

class CComponentTavorak : public IComponent, public IStatModifierRegister {
public:
    CComponentTavorak(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_TAVORAK; }
    // Stand-ins (ComponentStandins.cpp) until the frenzy lands: never
    // active, switching it on is only told to the watcher, and ending it
    // changes nothing.
    bool IsActive() const;
    void Activate();
    void Deactivate();
};
