// The sun billboard with its halo, and the lightning cycle.

#include "engine/pipeline/environment/EnvironmentManager.h"

#include "core/files/FileSystem.h"
#include "core/math/Random.h"
#include "core/math/ValueNoise.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/environment/SkyBox.h"
#include "engine/pipeline/lights/DirectionalLight.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/scene/nodes/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Engine {

namespace {

// Stride of one sun vertex: 12 bytes of position, 4 of colour and 8 of texture coordinates. It has
// to match the offsets PutSunVertex writes and the vertex format the buffer is created with.
constexpr std::uint32_t kSunVertexBytes = 24;

CColor Times(const CColor& a, const CColor& b)
{
    return CColor(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

CColor Scaled(const CColor& c, float s)
{
    return CColor(c.r * s, c.g * s, c.b * s, c.a * s);
}

// Packs one vertex at byte offsets 0, 12 and 16, with z fixed at 0. Copying bytes means out needs
// no particular alignment, and since every colour byte is 0xFF the channel order does not matter.
void PutSunVertex(std::uint8_t* out, float x, float y, float u, float v)
{
    const float position[3] = {x, y, 0.0f};
    const std::uint32_t white = 0xFFFFFFFFu;
    const float uv[2] = {u, v};
    std::memcpy(out, position, 12);
    std::memcpy(out + 12, &white, 4);
    std::memcpy(out + 16, uv, 8);
}

} // namespace

// Drops any earlier quad first, so it can be called again. True needs both buffers; if just one
// was made, it stays in its member until ReleaseSunQuad, and the draw methods skip a half-built
// quad.
bool CEnvironmentManager::CreateSunQuad()
{
    ReleaseSunQuad();
    auto* vertexData = static_cast<std::uint8_t*>(FileAlloc(4 * kSunVertexBytes, 20));
    auto* indexData = static_cast<std::uint16_t*>(FileAlloc(6 * sizeof(std::uint16_t), 21));
    // One allocation can succeed without the other. No buffer owns the arrays yet, so both have to
    // be handed back here.
    if (!vertexData || !indexData) {
        FileFree(vertexData);
        FileFree(indexData);
        return false;
    }
    // The corners span one unit around the origin, so the scale Render puts into the billboard
    // matrix is the full width of the sun, not its half width.
    PutSunVertex(vertexData + 0 * kSunVertexBytes, -0.5f, -0.5f, 0.0f, 0.0f);
    PutSunVertex(vertexData + 1 * kSunVertexBytes, 0.5f, -0.5f, 1.0f, 0.0f);
    PutSunVertex(vertexData + 2 * kSunVertexBytes, 0.5f, 0.5f, 1.0f, 1.0f);
    PutSunVertex(vertexData + 3 * kSunVertexBytes, -0.5f, 0.5f, 0.0f, 1.0f);
    // Both triangles share the diagonal from corner 0 to corner 2 and wind the same way, so face
    // culling treats them alike.
    const std::uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indexData, order, sizeof(order));
    // The buffers own the arrays from here, also when they fail.
    sunVertices = rasterizer->CreateVertexBuffer(0x182, vertexData, 4);
    sunIndices = rasterizer->CreateIndexBuffer(INDEX_TYPE_16, PRIM_TRIANGLE_LIST, indexData, 6);
    return sunVertices && sunIndices;
}

// Clearing the pointers makes a second call do nothing and makes the buffer checks in RenderSun
// and RenderSunHalo fail until a new quad exists.
void CEnvironmentManager::ReleaseSunQuad()
{
    if (sunVertices)
        sunVertices->Release();
    if (sunIndices)
        sunIndices->Release();
    sunVertices = nullptr;
    sunIndices = nullptr;
}

// Sets geometry only. The caller must already have checked the buffers and set the shaders,
// texture, constants and world matrix.
void CEnvironmentManager::DrawSunQuad()
{
    rasterizer->SetVertexDeclaration(sunDeclaration);
    rasterizer->SetStreamSources(sunVertices, nullptr, nullptr);
    rasterizer->SetIndexBuffer(sunIndices);
    rasterizer->DrawIndexed(0, 6);
}

// Draws the sky, then rebuilds sunBillboard for this camera. RenderSun and RenderSunHalo draw with
// the matrix left here, so call this first in each frame and for each camera, or the sun appears
// at its former place.
void CEnvironmentManager::Render(CCamera* camera)
{
    if (skyBoxOn && skyBox)
        skyBox->Render();
    if (!camera || !sun)
        return;
    // Half the far plane keeps the quad inside the view depth. The size grows with the distance,
    // so the sun looks equally large for any far plane: at 1000, d is 500 and the width about 162,
    // which spans roughly 18 degrees.
    const float d = 0.5f * camera->GetFarPlane();
    const float size = std::tan(static_cast<float>(std::numbers::pi) / 10.0f) * d;
    const CVector3 axis = sun->GetWorldMatrix().GetColumn3(2);
    const CVector3 eye = camera->GetWorldPosition();
    // The light shines along its z axis, so the sun sits the opposite way from the eye. Placing it
    // relative to the eye keeps it from shifting as the camera moves.
    const CVector3 position(eye.x - axis.x * d, eye.y - axis.y * d, eye.z - axis.z * d);
    sunBillboard.SetLookAt(position, eye, CVector3(0.0f, 1.0f, 0.0f));
    sunBillboard.ScaleAxes(CVector3(size, size, size));
}

void CEnvironmentManager::RenderSun(bool drawHalo)
{
    if (!sunOn || !sun || !rasterizer || !sunVertices || !sunIndices)
        return;
    const bool savedTest = rasterizer->GetDepthTest();
    const bool savedWrite = rasterizer->GetDepthWrite();
    const std::uint32_t savedFunction = rasterizer->GetDepthFunction();
    const std::uint32_t savedSource = rasterizer->GetBlendSource();
    const std::uint32_t savedDest = rasterizer->GetBlendDest();
    // With depth testing and writing off, the quad covers what is already in the target and leaves
    // no depth behind, so the pass order decides what hides the sun.
    rasterizer->SetDepthState(false, false, 7);
    rasterizer->SetBlendFunc(4, 1);
    rasterizer->SetWorldMatrix(sunBillboard);
    rasterizer->SetVertexShader(sunVertexShader);
    rasterizer->SetPixelShader(sunPixelShader);
    const CColor& tint = sun->GetDiffuseTint();
    // The plain tint is sent, without the intensity that GetSunColor multiplies in.
    rasterizer->SetPSConstant(0, tint.r, tint.g, tint.b, tint.a);
    const CColor fog = GetBackgroundFogColor(GetActiveCamera());
    rasterizer->SetPSConstant(1, fog.r, fog.g, fog.b, fog.a);
    rasterizer->SetTexture(0, sunTexture);
    DrawSunQuad();
    // The halo reuses the quad, matrix, shaders and constants of the disc; just the texture
    // differs.
    if (drawHalo) {
        rasterizer->SetTexture(0, sunHaloTexture);
        DrawSunQuad();
    }
    // Blend and depth state go back to the caller's values. Shaders, texture, constants and world
    // matrix stay as set here.
    rasterizer->SetBlendFunc(savedSource, savedDest);
    rasterizer->SetDepthState(savedTest, savedWrite, savedFunction);
}

void CEnvironmentManager::RenderSunHalo()
{
    if (!sunOn || !sun || !rasterizer || !sunVertices || !sunIndices)
        return;
    // One animation is evaluated twice with rates of opposite sign, giving two different matrices.
    // Their slots, 70 and 74, lie four registers apart, the room one 4x4 matrix takes.
    STexCoordAnim turn;
    turn.kind = 2;
    turn.p[0] = 0.1f;
    rasterizer->SetVSConstantMatrix(70, rasterizer->EvalAnimatedParam(turn));
    turn.p[0] = -0.15f;
    rasterizer->SetVSConstantMatrix(74, rasterizer->EvalAnimatedParam(turn));
    const bool savedTest = rasterizer->GetDepthTest();
    const bool savedWrite = rasterizer->GetDepthWrite();
    const std::uint32_t savedFunction = rasterizer->GetDepthFunction();
    rasterizer->SetDepthState(false, false, 7);
    rasterizer->SetTexture(0, sunHaloTexture);
    rasterizer->SetWorldMatrix(sunBillboard);
    rasterizer->SetVertexShader(sunHaloVertexShader);
    rasterizer->SetPixelShader(sunHaloPixelShader);
    const CColor fog = GetBackgroundFogColor(GetActiveCamera());
    // The fog colour is constant 0 for this shader but constant 1 in RenderSun, where the tint
    // comes first.
    rasterizer->SetPSConstant(0, fog.r, fog.g, fog.b, fog.a);
    DrawSunQuad();
    rasterizer->SetDepthState(savedTest, savedWrite, savedFunction);
}

CColor CEnvironmentManager::GetSunColor() const
{
    return sun ? Scaled(sun->GetDiffuseTint(), sun->GetIntensity()) : CColor(0, 0, 0, 0);
}

CColor CEnvironmentManager::GetSunDiffuse() const
{
    if (!sun)
        return CColor(0, 0, 0, 0);
    // Flicker and dissolve both dim the light, and a dissolve of 1 gives black. Intensity 2,
    // flicker 0.5 and dissolve 0.25 give 2 * 0.5 * 0.75 = 0.75, applied to alpha as well.
    const float s = sun->GetIntensity() * sun->GetFlickerFactor() * (1.0f - sun->GetDissolveAmount());
    return Scaled(Times(sun->GetDiffuseTint(), sun->GetColor()), s);
}

CColor CEnvironmentManager::GetSunSpecular() const
{
    if (!sun)
        return CColor(0, 0, 0, 0);
    // The same factor as in GetSunDiffuse; change both together, or highlights and diffuse light
    // fade differently.
    const float s = sun->GetIntensity() * sun->GetFlickerFactor() * (1.0f - sun->GetDissolveAmount());
    return Scaled(Times(sun->GetSpecularTint(), sun->GetColor()), s);
}

CVector3 CEnvironmentManager::GetSunDirection() const
{
    return sun ? sun->GetWorldMatrix().GetColumn3(2) : CVector3(0.0f, 0.0f, 1.0f);
}

// Lightning: 0 off, 1 arming, 2 waiting, 3 flash.

void CEnvironmentManager::SetLightningIntensity(float intensity)
{
    // Skips arming and waits with whatever time the timer still holds, so a timer at or below zero
    // flashes on the next UpdateLightning. A flash in progress is cut short.
    lightningIntensity = intensity;
    lightningState = intensity > kTolerance ? 2 : 0;
}

// Forces a flash whatever the intensity is. When it ends, UpdateLightning returns to off if the
// intensity is within the tolerance, and otherwise arms the next one.
void CEnvironmentManager::TriggerLightning()
{
    CRandom& random = GetGlobalRandom();
    const float x = 2.0f * static_cast<float>(random.Next()) / 32767.0f - 1.0f;
    // For random values from 0 to 32767, y runs from -1 to -0.75 while x and z run from -1 to 1,
    // so the light always points downwards. UpdateLightning uses the same ranges.
    const float y = 0.25f * static_cast<float>(random.Next()) / 32767.0f - 1.0f;
    const float z = 2.0f * static_cast<float>(random.Next()) / 32767.0f - 1.0f;
    if (lightningLight)
        lightningLight->SetDirection(CVector3(x, y, z));
    lightningState = 3;
    lightningTimer = 0.5f * static_cast<float>(random.Next()) / 32767.0f + 0.5f;
}

// Handles one state per call; a state entered here takes effect on the next call. With enough
// intensity the cycle runs arming, waiting, flash and back to arming.
void CEnvironmentManager::UpdateLightning(float dt)
{
    CRandom& random = GetGlobalRandom();
    switch (lightningState) {
    case 0:
        if (sun)
            sun->SetCastShadows(sunShadows);
        if (lightningLight)
            lightningLight->SetOn(false);
        lightningFlash = 0.0f;
        break;
    // Intensity shortens the wait: 0.5 gives 10 to 20, and 2 gives 2.5 to 5.
    case 1:
        // The state only arms with an intensity above the tolerance.
        lightningTimer = RandomRange(random, 5.0f, 10.0f) / lightningIntensity;
        lightningState = 2;
        lightningFlash = 0.0f;
        break;
    case 2:
        lightningTimer -= dt;
        if (lightningTimer <= 0.0f) {
            // The direction is drawn once per flash, so the light holds still while its brightness
            // flickers.
            const float x = RandomRange(random, -1.0f, 1.0f);
            const float y = RandomRange(random, -1.0f, -0.75f);
            const float z = RandomRange(random, -1.0f, 1.0f);
            if (lightningLight)
                lightningLight->SetDirection(CVector3(x, y, z));
            lightningTimer = RandomRange(random, 0.5f, 1.0f);
            lightningState = 3;
        }
        lightningFlash = 0.0f;
        break;
    case 3: {
        // The falling timer walks through the noise, which makes the flicker. A sample of 0 gives
        // 1, 0.05 gives 1.5, and samples beyond 0.1 either way hit the limits 0 and 2.
        const float f = std::clamp(GetGlobalValueNoise().Sample(lightningTimer * 10.0f) * 10.0f + 1.0f, 0.0f, 2.0f);
        if (lightningLight) {
            lightningLight->SetIntensity(f);
            lightningLight->SetOn(true);
        }
        const CLightManager* lights = rasterizer ? rasterizer->GetLightManager() : nullptr;
        // During a flash the sun keeps its shadows only at shadow quality 2 or higher; having no
        // light manager counts as lower.
        if (sun)
            sun->SetCastShadows(sunShadows && lights && lights->GetShadowQuality() >= 2);
        lightningTimer -= dt;
        if (lightningTimer <= 0.0f) {
            if (sun)
                sun->SetCastShadows(sunShadows);
            if (lightningLight)
                lightningLight->SetOn(false);
            lightningState = lightningIntensity > kTolerance ? 1 : 0;
        }
        // The last update of a flash still reports its brightness although the light is already
        // off; the next update sets it to 0.
        lightningFlash = f;
        break;
    }
    default:
        break;
    }
}

} // namespace Engine
