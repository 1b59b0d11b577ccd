#pragma once
// AUDIO: the sounds an entity plays; a client-side definition that the
// server's archetypes carry too.

#include "game/components/ComponentDef.h"

class CComponentAudioDef : public IComponentDef {
public:
    explicit CComponentAudioDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_AUDIO; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return false; }
};
