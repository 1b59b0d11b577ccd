#pragma once
// AMBUSH: an enemy group that springs out when players come near.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

class CComponentAmbushDef : public IComponentDef {
public:
    explicit CComponentAmbushDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_AMBUSH; }
};

class CComponentAmbush : public IComponent {
public:
    CComponentAmbush(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_AMBUSH; }

private:
    // Empty until something enters the volume; then the ambush's own entity.
    CHandle<CEntity> trigger;
    std::vector<CHandle<CEntity>> waveMembers;
};
