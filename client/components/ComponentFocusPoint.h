#pragma once
// FOCUS_POINT: makes the entity a point of interest that the game camera
// leans towards while the followed player is within its radius.

#include "game/components/ClientComponent.h"
#include "game/presentation/GameCamera.h"

#include <cstdint>

class CComponentFocusPoint : public IClientComponent, public IFocusPoint {
public:
    CComponentFocusPoint(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentFocusPoint() override { CComponentFocusPoint::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_FOCUS_POINT; }

    // Registers with the world's game camera.
    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    // Active only while the entity is both active and visible.
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    CVector3 GetFocusPosition() const override;
    // RADIUS; 0 without a definition.
    float GetFocusRadius() const override;
    bool IsFocusActive() const override { return active; }

    bool IsRegistered() const { return registered; }

protected:
    bool registered = false;
    bool active = true;

private:
    CGameCamera* Camera() const;
};
