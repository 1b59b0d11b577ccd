#pragma once
// BRAIN_IDLE: an entity that idles (IDLE_TYPE: NONE 0, CIRCLE 1; another
// name is NONE).

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>

class CComponentIdleDef : public CComponentBrainDef {
public:
    explicit CComponentIdleDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_IDLE; }

    std::int32_t GetIdleType() const { return idleType; }

private:
    std::int32_t idleType = 0;

    static std::span<const ComponentKeys::SKey<CComponentIdleDef>> Keys();
};
