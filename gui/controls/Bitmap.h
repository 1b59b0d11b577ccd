#pragma once
// The picture control: one texture stretched over the rectangle, or a filled
// rectangle in the control's colour without one. It can size itself to its
// texture, spin the texture, let its alpha oscillate, wobble about its place
// and play a pulse (grow and fade) on request.

#include "core/math/Vector2.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>
#include <string>

namespace GUI {

class CBitmapDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CBitmapDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_BITMAP; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;

    std::int32_t GetTexture() const { return texture; }
    bool OscillatesAlpha() const { return oscillateAlpha; }
    float GetOscillateSpeed() const { return oscillateSpeed; }
    const CVector2& GetWobbleFrequency() const { return wobbleFrequency; }
    const CVector2& GetWobbleMagnitude() const { return wobbleMagnitude; }
    float GetTextureRotationSpeed() const { return textureRotationSpeed; }
    bool Blinks() const { return blink; }
    float GetBlinkScaleMultiplier() const { return blinkScaleMultiplier; }

private:
    void ReleaseTexture();

    std::int32_t texture = -1;
    bool oscillateAlpha = false;
    float oscillateSpeed = 1.0f;
    CVector2 wobbleFrequency;
    CVector2 wobbleMagnitude;
    float textureRotationSpeed = 0.0f;
    bool blink = false;
    float blinkScaleMultiplier = 0.5f;
};

class CBitmap : public CControl {
public:
    static constexpr float kPulseHalf = 0.35f;
    static constexpr float kPhaseWrap = 20000.0f;

    using CControl::CControl;
    ~CBitmap() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_BITMAP; }
    void InitFromDef(CControlDef* definition) override;
    void Update(float dt) override;
    void OnResolutionChanged() override;
    void Render() override;
    void ReadProperties(const DefinitionBlock::CDefNodeRef& block) override;

    // True without reloading when the name is the one set already.
    bool SetTexture(const std::string& name);
    void SetTextureId(std::int32_t handle);
    void ReleaseTexture();
    void StartPulse();
    void AutoSize();
    virtual const std::string& GetTextureName() const { return textureName; }

    std::int32_t GetTexture() const { return texture; }
    float GetTextureAngle() const { return textureAngle; }
    bool IsPulsing() const { return pulsing; }

private:
    std::int32_t texture = -1;
    std::string textureName;
    bool oscillateAlpha = false;
    float alphaPhase = 0.0f;
    float textureAngle = 0.0f;
    float textureRotationSpeed = 0.0f;
    bool pulsing = false;
    float pulseTimer = 0.0f;
    float wobblePhase = 0.0f;
    CVector2 basePosition;
};

} // namespace GUI
