#pragma once
// USABLE_ALTAR_GOD: a god's altar.

#include "client/components/ComponentUsableClient.h"

#include <cstdint>

class CComponentUsableAltarGodClient : public CComponentUsableClient {
public:
    CComponentUsableAltarGodClient(CClientEntity* owner, const IComponentDef* def) : CComponentUsableClient(owner, def)
    {
    }

    EComponentType GetType() const override { return COMPONENT_USABLE_ALTAR_GOD; }
    EComponentType GetBaseType() const override { return COMPONENT_USABLE; }

    void Update(float dt) override { CComponentUsableClient::Update(dt); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        CComponentUsableClient::ApplySnapshot(state, previous, teleported);
    }

protected:
    std::uint32_t shownGod = 0;
};
