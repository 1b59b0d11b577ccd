#pragma once
// LIGHT: one engine light that follows the entity: a point, spot or
// directional light in the definition's colour (or the player's, or the
// environment's custom light), turned to an alert colour while a watching
// brain has a target, fading out over a set time and switched off just
// before a predicted death. A spot light aims at the entity's target. The
// local player's light is drawn only on the local player's own entity and
// becomes the environment's custom light.

#include "core/math/Color.h"
#include "game/components/ClientComponent.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <memory>

namespace Engine {
class CEngineLightWrapper;
}

class CClientEntity;
class CComponentLightDef;

class CComponentLight : public IClientComponent {
public:
    // Below this many seconds of a predicted life the light is off.
    static constexpr float kDeathLeadTime = 0.1f;
    // Light-mask bits a light drops: dynamic and static casters, and the
    // one that keeps the local player's light off the other lights' casters.
    static constexpr std::uint32_t kMaskDynamicCasters = 2;
    static constexpr std::uint32_t kMaskStaticCasters = 1;
    static constexpr std::uint32_t kMaskLocalPlayerLight = 4;

    CComponentLight(CClientEntity* owner, const IComponentDef* def);
    ~CComponentLight() override;

    EComponentType GetType() const override { return COMPONENT_LIGHT; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    // Scales the light colour each frame.
    virtual float GetIntensityScale() { return 1.0f; }

    // The player colour with USE_TEAM_COLOR and a player index, else white.
    CColor GetTeamColor() const;
    // Range of a point or spot light; nothing for a directional one.
    void SetRange(float value);
    void SetRangeImmediate(float value);
    // Fall-off angle (radians) of a spot light only.
    void SetFallOff(float angle);
    void SetFallOffImmediate(float angle);

    Engine::CEngineLightWrapper* GetLight() const { return light.get(); }
    const CColor& GetColour() const { return colour; }
    float GetAge() const { return age; }
    bool IsAlerted() const { return alert; }
    CClientEntity* GetTarget() const { return target.Get(); }
    // Whether the next spot aim is placed at once.
    bool IsFirstAim() const { return firstAim; }

private:
    const CComponentLightDef* Def() const;
    bool IsLocalPlayerEntity() const;
    // The owner's lifetime predicts its end within the lead time.
    bool IsAboutToDie() const;

    CColor colour{1.0f, 1.0f, 1.0f, 1.0f};
    float age = 0.0f;
    std::unique_ptr<Engine::CEngineLightWrapper> light;
    CHandle<CClientEntity> target;
    bool firstAim = true;
    bool alert = false;
};
