#pragma once
// USABLE_LIGHT: a light switched by use.

#include "client/components/ComponentUsableClient.h"

#include <cstdint>

class CComponentUsableLightClient : public CComponentUsableClient {
public:
    CComponentUsableLightClient(CClientEntity* owner, const IComponentDef* def) : CComponentUsableClient(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_LIGHT; }
    EComponentType GetBaseType() const override { return COMPONENT_USABLE; }

    void Update(float dt) override { CComponentUsableClient::Update(dt); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        CComponentUsableClient::ApplySnapshot(state, previous, teleported);
    }
};
