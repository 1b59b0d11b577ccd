#pragma once
// AUDIO: the sounds an entity plays; a client-side definition that the
// server's archetypes carry too (both definition factories make it). Its
// keys are read by the presentation; its sound bank is acquired through the
// archetype manager's meta manager (ClientComponentDefs.cpp).

#include "game/components/ClientComponentResources.h"
#include "game/components/ComponentDef.h"

#include <array>
#include <cstdint>
#include <string>

class CComponentAudioDef : public IComponentDef {
public:
    explicit CComponentAudioDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_AUDIO; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return false; }
    bool AcquireResources() override;
    void ReleaseResources() override;

    std::int32_t soundBank = -1;
    std::string emitterSound;
    std::string creationSound;
    std::string deathSound;
    std::string soundBankName;
    bool emitterLoop = false; // the load sets it

private:
    std::array<SClientResource, 1> Resources();
};
