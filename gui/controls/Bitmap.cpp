/*
 * Draws a texture or a plain rectangle and animates it from the values of its definition.
 * Definition and control each hold their own reference to a texture handle, where -1 means none,
 * and each releases it separately. Setting a texture also runs AutoSize, so that the flagged axes
 * follow the new picture. Update moves alpha, texture angle, pulse and wobble forward each frame,
 * and does so only when the control has a CBitmapDef.
 */
#include "gui/controls/Bitmap.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/TextureManager.h"
#include "gui/GUIManager.h"

#include <cmath>

namespace GUI {

namespace {

constexpr std::uint32_t kDefTextureFlags = 4;
constexpr std::uint32_t kSetTextureFlags = 2;

Engine::CTextureManager* Textures()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetTextureManager() : nullptr;
}

// Forgets the handle even when there is no texture manager to give it back to, so a second call
// does nothing.
void ReleaseHandle(std::int32_t& handle)
{
    if (handle != -1) {
        if (Engine::CTextureManager* textures = Textures())
            textures->Release(handle);
        handle = -1;
    }
}

} // namespace

CBitmapDef::~CBitmapDef() { ReleaseTexture(); }

void CBitmapDef::ReleaseTexture() { ReleaseHandle(texture); }

void CBitmapDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    // Reading again would otherwise overwrite the handle and lose its reference. With no name or
    // no texture manager, the handle stays at -1.
    ReleaseTexture();
    const std::string bitmap = block.GetString("BITMAP", "");
    if (!bitmap.empty())
        if (Engine::CTextureManager* textures = Textures())
            texture = textures->Load(bitmap.c_str(), kDefTextureFlags);
    oscillateAlpha = block.GetBool("ANIM_OSCILLATE_ALPHA", false);
    oscillateSpeed = block.GetFloat("ANIM_OSCILLATE_SPEED", 1.0f);
    wobbleFrequency = CVector2(block.GetFloat("OSCILLATE_X_FREQ", 0.0f), block.GetFloat("OSCILLATE_Y_FREQ", 0.0f));
    wobbleMagnitude = CVector2(block.GetFloat("OSCILLATE_X_MAG", 0.0f), block.GetFloat("OSCILLATE_Y_MAG", 0.0f));
    textureRotationSpeed = block.GetFloat("TEXTURE_ROTATION_SPEED", 0.0f);
    blink = block.GetBool("BLINK", false);
    blinkScaleMultiplier = block.GetFloat("BLINK_SCALE_MULT", 0.5f);
}

CBitmap::~CBitmap() { ReleaseHandle(texture); }

void CBitmap::ReleaseTexture()
{
    ReleaseHandle(texture);
    textureName.clear();
}

// Drops the old texture before loading, so a load that yields -1 leaves a plain rectangle rather
// than the former picture.
bool CBitmap::SetTexture(const std::string& name)
{
    if (name == textureName)
        return true;
    ReleaseHandle(texture);
    if (Engine::CTextureManager* textures = Textures())
        texture = textures->Load(name.c_str(), kSetTextureFlags);
    AutoSize();
    // The name is kept only on success; after a failure the same name is loaded again instead of
    // being taken as already set.
    textureName = texture != -1 ? name : std::string();
    return texture != -1;
}

// Takes a reference of its own beside the caller's, so the definition can release its handle
// without affecting this one. If AddRef does not return a positive count, the bitmap stays without
// a texture.
void CBitmap::SetTextureId(std::int32_t handle)
{
    ReleaseHandle(texture);
    if (handle != -1)
        if (Engine::CTextureManager* textures = Textures(); textures && textures->AddRef(handle) > 0)
            texture = handle;
    AutoSize();
    // The handle comes without a name, and a stale one would make SetTexture skip a load that is
    // needed.
    textureName.clear();
}

// Only sets the pulse up: transparent, visible and fading in. Update then grows the bitmap, fades
// it out and hides it.
void CBitmap::StartPulse()
{
    pulsing = true;
    pulseTimer = 0.0f;
    SetFaderImmediate(0.0f);
    SetVisible(true);
    FadeIn(kPulseHalf);
}

// Takes the full size from the texture, or from the screen when there is none, and applies it only
// on the flagged axes. A 256 by 64 texture on a control with a target size of 100 by 40 and only
// the X flag gives 256 by 40.
void CBitmap::AutoSize()
{
    CVector2 result = GetTargetState().size;
    CVector2 full;
    const Engine::CTextureManager* textures = Textures();
    if (const Engine::CTexture* picture =
            texture != -1 && textures ? const_cast<Engine::CTextureManager*>(textures)->GetResource(texture)
                                      : nullptr)
        full = CVector2(static_cast<float>(picture->GetWidth()), static_cast<float>(picture->GetHeight()));
    else if (GetManager())
        full = CVector2(static_cast<float>(GetManager()->GetScreenWidth()),
                        static_cast<float>(GetManager()->GetScreenHeight()));
    if (GetFlags() & CONTROL_AUTO_SIZE_X)
        result.x = full.x;
    if (GetFlags() & CONTROL_AUTO_SIZE_Y)
        result.y = full.y;
    SetContentSize(result);
}

void CBitmap::InitFromDef(CControlDef* definition)
{
    CControl::InitFromDef(definition);
    auto* bitmapDef = dynamic_cast<CBitmapDef*>(definition);
    if (!bitmapDef)
        return;
    SetTextureId(bitmapDef->GetTexture());
    oscillateAlpha = bitmapDef->OscillatesAlpha();
    // A random starting phase keeps bitmaps made from one definition from oscillating in step.
    if (oscillateAlpha)
        alphaPhase = RandomRange(GetGlobalRandom(), 0.0f, 100.0f);
    // A blinking bitmap starts hidden; StartPulse makes it visible.
    if (bitmapDef->Blinks())
        SetVisible(false);
    textureRotationSpeed = bitmapDef->GetTextureRotationSpeed();
    // The wobble swings around this point, so it is taken once the base class has set the
    // position.
    basePosition = GetPosition();
}

void CBitmap::Update(float dt)
{
    CControl::Update(dt);
    const auto* bitmapDef = dynamic_cast<const CBitmapDef*>(GetDef());
    if (!bitmapDef)
        return;
    if (oscillateAlpha) {
        alphaPhase += dt;
        CColor colour = GetColor();
        // A negative sine leaves the bitmap fully transparent.
        colour.a = std::sin(alphaPhase * bitmapDef->GetOscillateSpeed());
        SetColorAndRefresh(colour);
        // Starting again from 0 makes the sine jump, but keeps the phase small enough for a float
        // to still take in a short frame time.
        if (alphaPhase > kPhaseWrap)
            alphaPhase = 0.0f;
    }
    if (std::fabs(textureRotationSpeed) > EPSILON) {
        // fmod keeps the sign, so an angle of 10 with a speed of -90 over 0.5 seconds gives -35,
        // which becomes 325.
        textureAngle = std::fmod(textureAngle + dt * textureRotationSpeed, 360.0f);
        if (textureAngle < 0.0f)
            textureAngle += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360, so the range below 360 needs
        // this second test.
        if (textureAngle >= 360.0f)
            textureAngle = 0.0f;
    }
    if (pulsing) {
        pulseTimer += dt;
        // With a multiplier of 0.5 the scale is 1.175 at the halfway time of 0.35 and about 1.35
        // at the end, 0.7.
        const float grown = bitmapDef->GetBlinkScaleMultiplier() * pulseTimer + 1.0f;
        SetScale(CVector2(grown, grown));
        // The spin step above has already run in this frame, so the texture stops turning from the
        // next one; InitFromDef sets the speed again.
        textureRotationSpeed = 0.0f;
        if (pulseTimer >= 2.0f * kPulseHalf) {
            pulsing = false;
            SetVisible(false);
        } else if (pulseTimer >= kPulseHalf) {
            FadeOut(kPulseHalf);
        }
    }
    const CVector2& frequency = bitmapDef->GetWobbleFrequency();
    // One axis with a frequency other than 0 is enough to start the wobble.
    if (frequency.x * frequency.x + frequency.y * frequency.y > 0.0f) {
        wobblePhase += dt;
        // The frame time is part of the sine's argument, as the layouts were tuned with it.
        const CVector2& magnitude = bitmapDef->GetWobbleMagnitude();
        const CVector2 offset(magnitude.x * std::sin(wobblePhase * frequency.x * dt),
                              magnitude.y * std::sin(wobblePhase * frequency.y * dt));
        // Built from the stored place and not from the current position, so the offsets don't add
        // up over the frames. While wobbling, a position set elsewhere is overwritten here.
        SetPosition(basePosition + offset);
        if (wobblePhase > kPhaseWrap)
            wobblePhase = 0.0f;
    }
}

void CBitmap::OnResolutionChanged()
{
    // A bitmap without a texture takes its size from the screen, so it is measured anew before the
    // base class reacts to the change.
    AutoSize();
    CControl::OnResolutionChanged();
}

void CBitmap::Render()
{
    if (!IsDrawn())
        return;
    if (Engine::CRasterizer* rasterizer = Engine::GetRasterizer())
        if (Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D()) {
            const CVector2& extent = GetAbsoluteSize();
            // The primitives are placed by their centre, while the control's position refers to
            // its own anchor.
            const CVector2 centre = ComputeAnchoredPosition(CENTER, GetAbsolutePosition(), GetAbsoluteRotation(),
                                                            extent, CVector2(1.0f, 1.0f));
            if (texture == -1)
                primitives->AddRect(centre, extent, GetAbsoluteRotation(), GetAbsoluteColor(), 4, 5);
            else
                primitives->AddSprite(centre, extent, GetAbsoluteRotation(), texture, CVector2(0.0f, 0.0f),
                                      CVector2(1.0f, 1.0f), textureAngle, GetAbsoluteColor(), 0, 4, 5);
        }
    CControl::Render();
}

void CBitmap::ReadProperties(const DefinitionBlock::CDefNodeRef& block)
{
    // The base class goes first, so that AutoSize works with the properties just read.
    CControl::ReadProperties(block);
    AutoSize();
}

} // namespace GUI
