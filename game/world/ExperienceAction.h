#pragma once
// EXPERIENCE step: reads its amount and finishes on its first update.

#include "game/world/Process.h"

#include <cstdint>

class CWorldEventScript;

class CExperienceAction : public CProcess {
public:
    explicit CExperienceAction(CWorldEventScript* manager) : manager(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    void Update(float dt) override;

    std::uint32_t GetExperience() const { return experience; }
    CWorldEventScript* GetManager() const { return manager; }

private:
    CWorldEventScript* manager;
    std::uint32_t experience = 0;
};
