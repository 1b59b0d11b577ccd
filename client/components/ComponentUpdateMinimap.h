#pragma once
// UPDATEMINIMAP: the entity's marker on the minimap, queued every frame.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentUpdateMinimapDef;
class IMatchMinimap;
class CMinimapManager;

class CComponentUpdateMinimap : public IClientComponent {
public:
    CComponentUpdateMinimap(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_UPDATEMINIMAP; }

    // On the local player's own entity it gives the minimap its first centre.
    bool Init(std::uint32_t initValue) override;
    void Update(float dt) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    // Every command is ignored.
    void ProcessOnlineCommand(std::int32_t, CBitReader&) override {}

    // Until the next snapshot, which sets it from its state.
    void SetHidden(bool value) { hidden = value; }
    bool IsHidden() const { return hidden; }

protected:
    // The client world's minimap; null without one.
    virtual IMatchMinimap* Minimap() const;
    virtual CMinimapManager* MinimapManager() const;
    virtual bool IsLocalPlayer() const;

private:
    bool hidden = false;
};
