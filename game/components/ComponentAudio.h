#pragma once
// AUDIO: the sounds an entity plays; a client-side definition that the
// server's archetypes carry too (both definition factories make it). Its
// sound bank is acquired through the archetype manager's meta manager
// (ClientComponentDefs.cpp).

#include "game/components/ClientComponentResources.h"
#include "game/components/ComponentDef.h"

#include <array>
#include <cstdint>
#include <string>

class CComponentAudioDef : public IComponentDef {
public:
    explicit CComponentAudioDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    // SOUND_BANK, EMITTER_SOUND, ON_CREATION_SOUND, ON_DEAD_SOUND and
    // EMITTER_LOOP; an empty sound key silences that sound.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_AUDIO; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return false; }
    bool AcquireResources() override;
    void ReleaseResources() override;

    std::int32_t soundBank = -1;
    std::string emitterSound;
    std::string creationSound = "ON_CREATION";
    std::string deathSound = "ON_DEAD";
    std::string soundBankName;
    bool emitterLoop = false;

private:
    std::array<SClientResource, 1> Resources();
};
