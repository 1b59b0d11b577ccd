#pragma once
// PLAYER_CIRCLE: a decal under a character in its player's colour and, for
// the local player, an aim mark that points from the character to the
// cursor on the ground. A hostile player who hides has its circle fade out.

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"

#include <cstdint>
#include <memory>

namespace Engine {
class CEngineDecalWrapper;
}

class CComponentPlayerCircleDef;

class CComponentPlayerCircle : public IClientComponent {
public:
    static constexpr std::uint8_t kCircleDecalByte = 44;
    static constexpr std::uint8_t kAimDecalByte = 60;
    // Per second.
    static constexpr float kMouseAimFadeRate = 4.0f;

    CComponentPlayerCircle(CClientEntity* owner, const IComponentDef* def);
    ~CComponentPlayerCircle() override;

    EComponentType GetType() const override { return COMPONENT_PLAYER_CIRCLE; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    // Nothing in rogue-like rendering.
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    Engine::CEngineDecalWrapper* GetCircle() const { return circle.get(); }
    Engine::CEngineDecalWrapper* GetAimMark() const { return aimMark.get(); }
    bool IsAimPlaced() const { return aimPlaced; }
    std::int32_t GetFadeDirection() const { return fadeDirection; }
    float GetFade() const { return fade; }
    float GetMouseAimFade() const { return mouseAimFade; }
    // The aim value of the last colour update (before the mouse-aim fade).
    float GetAimAlpha() const { return aimAlpha; }

protected:
    float scaleFactor = 1.0f;

private:
    const CComponentPlayerCircleDef* Def() const;
    bool IsLocalPlayer() const;
    // The aim mark's placement from the cursor; false when it is not placed.
    bool PlaceAimMark();
    void SetColours(float aimValue, bool immediate);

    std::unique_ptr<Engine::CEngineDecalWrapper> circle;
    std::unique_ptr<Engine::CEngineDecalWrapper> aimMark;
    bool aimPlaced = false;
    std::int32_t fadeDirection = 0;
    float fade = 1.0f;
    float mouseAimFade = 0.0f;
    float aimAlpha = 0.0f;
};
