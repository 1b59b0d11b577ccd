#pragma once
// PLAYERSPAWN: a place where players start.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <cstdint>

class CComponentPlayerSpawnDef : public IComponentDef {
public:
    explicit CComponentPlayerSpawnDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_PLAYERSPAWN; }

    // -1: any team.
    std::int32_t GetTeam() const { return team; }

private:
    std::int32_t team = -1;
};

class CComponentPlayerSpawn : public IComponent {
public:
    CComponentPlayerSpawn(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentPlayerSpawn() override { CComponentPlayerSpawn::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_PLAYERSPAWN; }
    // The entity's place joins the world's spawn points, and leaves them again.
    bool Init() override;
    void Deinit() override;

private:
    bool registered = false;
};
