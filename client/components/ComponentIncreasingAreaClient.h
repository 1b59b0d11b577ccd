#pragma once
// INCREASING_AREA: a growing area on the ground, shown by a decal as wide as
// the server's radius that fades out over the last half second of its life.

#include "game/components/ClientComponent.h"

#include <cstdint>

namespace Engine {
class CEngineDecalWrapper;
}

class CComponentIncreasingAreaClient : public IClientComponent {
public:
    static constexpr float kFadeTime = 0.5f;
    static constexpr float kStartScale = 0.02f;
    static constexpr std::uint8_t kStencilMask = 60;

    CComponentIncreasingAreaClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentIncreasingAreaClient() override { CComponentIncreasingAreaClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_INCREASING_AREA; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    float GetRadius() const { return radius; }
    // Across: twice the radius.
    float GetDiameter() const { return 2.0f * radius; }
    float GetAlpha() const { return alpha; }
    Engine::CEngineDecalWrapper* GetDecal() const { return decal; }

private:
    Engine::CEngineDecalWrapper* decal = nullptr; // owned
    float radius = 0.0f;
    float alpha = 1.0f;
};
