#pragma once
// DOOR_STATE step: reads whether to enable, asks for the current level when
// it starts and finishes on its first update.

#include "game/world/Process.h"

class CWorldEventScript;

class CDoorStateAction : public CProcess {
public:
    explicit CDoorStateAction(CWorldEventScript* manager) : manager(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    bool Start() override;
    void Update(float dt) override;

    bool GetEnable() const { return enable; }
    CWorldEventScript* GetManager() const { return manager; }

private:
    CWorldEventScript* manager;
    bool enable = false;
};
