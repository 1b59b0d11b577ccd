#pragma once
// USABLE_LIGHT: a light switched by use. The server's lit bit drives the
// level of the entity's LIGHT component: up to full in 1 s, dark in 4 s.

#include "client/components/ComponentUsableClient.h"

#include <cstdint>

class CComponentUsableLightClient : public CComponentUsableClient {
public:
    static constexpr std::uint32_t kLitBit = 0x100;
    static constexpr float kFadeOutRate = 0.25f;

    CComponentUsableLightClient(CClientEntity* owner, const IComponentDef* def) : CComponentUsableClient(owner, def) {}
    ~CComponentUsableLightClient() override { CComponentUsableLightClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_USABLE_LIGHT; }
    EComponentType GetBaseType() const override { return COMPONENT_USABLE; }

    bool Init(std::uint32_t initValue) override;
    void Update(float dt) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    float GetIntensity() const { return intensity; }
    float GetLevel() const { return level; }
    bool IsLit() const { return lit; }

protected:
    // The LIGHT definition's multiplier; false when the archetype has none.
    virtual bool LightMultiplier(float& multiplier) const;
    // Sets the LIGHT component's point light at once; false without one.
    virtual bool SetLightMultiplier(float multiplier);

private:
    float intensity = 0.0f;
    float level = 0.0f;
    bool lit = false;
};
