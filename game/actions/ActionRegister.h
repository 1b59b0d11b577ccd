#pragma once
// REGISTER: a lasting ability of the performer switched on at perform and
// off at stop.

#include "game/actions/ActionsWorld.h"

#include <cstdint>
#include <string>

enum ERegisterType : std::int32_t {
    REGISTER_NONE = 0,
    REGISTER_RESURRECT = 1,
    REGISTER_BERSERKER = 2,
    REGISTER_SPAWN_ON_KILL = 3,
    REGISTER_STEADY_SHOT = 4,
    REGISTER_TAVORAK = 5,
    REGISTER_THORNS = 6,
    REGISTER_EXTRA_LIFE = 7,
    REGISTER_REVEAL_MINIMAP = 8,
};

// Exact name; REGISTER_NONE for any other.
ERegisterType RegisterTypeFromName(const char* name);

class CActionDefRegister : public CActionDefArchetype {
public:
    static constexpr std::uint16_t kCommandRevealMinimap = 36;

    using CActionDefArchetype::CActionDefArchetype;
    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    EActionType GetType() const override { return ACTION_REGISTER; }
    // Only SPAWN_ON_KILL with a PARAM holds an archetype.
    bool AcquireResources() override;

    ERegisterType registerType = REGISTER_NONE;
    std::string param;
};

class CActionRegister : public IAction {
public:
    using IAction::IAction;
    EActionType GetType() const override { return ACTION_REGISTER; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float* angleOverride,
                 const std::uint32_t* level) override;
    void Stop(CHandle<CEntity> performer, CHandle<CEntity> other) override;

private:
    void Switch(const CHandle<CEntity>& performer, const CHandle<CEntity>& other, bool on) const;
};
