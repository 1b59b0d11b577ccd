/*
 * Creates the lights and the device resources they are drawn with, and tracks which lights exist,
 * cast shadows and are visible. Init builds the resources in order and Release undoes it, so Init
 * can run again. Each light created here reports visibility, shadow changes and its own
 * destruction back to the manager. In a frame, ResetFrame empties the visible list and the caster
 * lists, then LinkNodeToLights hands nodes to the shadow lights they overlap. The lock covers
 * allLights and shadowLights, but not visibleLights.
 */
#include "engine/pipeline/lights/LightManager.h"

#include "core/Threads.h"
#include "core/files/FileSystem.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/lights/DirectionalLight.h"
#include "engine/pipeline/lights/PointLight.h"
#include "engine/pipeline/lights/SpotLight.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/EngineLightWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace Engine {

namespace {

// Indexed by shadow quality and combined with a light's mask: level 0 leaves no bits, level 1
// leaves bits 1 and 2, higher levels leave the mask whole. A light mask of 5 at level 1 becomes 5
// & 6 = 4.
constexpr std::uint32_t kCasterMasks[4] = {0u, 6u, 0xFFFFFFFFu, 0xFFFFFFFFu};
constexpr std::uint32_t kSegments = 24;

std::uint32_t LevelIndex(std::uint32_t level)
{
    return std::min(level, 3u);
}

// A vertex is seven floats, so vertex 2 starts at float 14. This stride must agree with
// kVolumeVertexBytes, which sizes the array.
void PutVertex(float* vertices, std::uint32_t index, float x, float y, float z)
{
    float* v = vertices + std::size_t(index) * 7;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = v[4] = v[5] = v[6] = 0.0f;
}

// The last entry takes the gap, so the list's order isn't kept. Only the first match goes, and a
// light that isn't listed changes nothing.
void RemoveMovingLast(std::vector<CLight*>& list, CLight* light)
{
    const auto found = std::find(list.begin(), list.end(), light);
    if (found == list.end())
        return;
    *found = list.back();
    list.pop_back();
}

template <class T> void ReleaseObject(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

// Takes the manager's lock when there is one: a manager that was never
// initialised has none, and then only one thread uses it.
class CLightManager::CLockGuard {
public:
    explicit CLockGuard(CCriticalSection* section) : section(section)
    {
        if (section)
            section->Enter();
    }
    ~CLockGuard()
    {
        if (section)
            section->Leave();
    }
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

private:
    CCriticalSection* section;
};

CLightManager::CLightManager(CRasterizer* rasterizer) : IEngineManaged(rasterizer)
{
    std::fill(&lightPixelShaders[0][0][0], &lightPixelShaders[0][0][0] + 48, -1);
}

CLightManager::~CLightManager()
{
    // Lights held elsewhere outlive the manager: they must not call back.
    {
        CLockGuard guard(lock);
        for (CLight* light : allLights)
            light->lightManager = nullptr;
    }
    // Called after the guard's block has closed, because Release destroys the lock that the guard
    // still has to leave.
    Release();
}

// Runs at the start of Init and in the destructor, so it has to cope with a partly built manager:
// pointers are nulled and handles set to -1 once released. The lists only drop their pointers; the
// lights live on with their owners.
void CLightManager::Release()
{
    for (CInstancingBuffer*& buffer : instancingBuffers)
        ReleaseObject(buffer);
    ReleaseShadowMapShaders();
    ReleaseLightShaders();
    delete shadowMask;
    shadowMask = nullptr;
    ReleaseShadowMap();
    if (attenuationTexture != -1) {
        if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
            textures->Release(attenuationTexture);
        attenuationTexture = -1;
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        ReleaseObject(volumeVertices[i]);
        ReleaseObject(volumeIndices[i]);
    }
    volumeDeclaration = nullptr;
    {
        CLockGuard guard(lock);
        allLights.clear();
        shadowLights.clear();
    }
    visibleLights.clear();
    CCriticalSection::Destroy(lock);
    lock = nullptr;
    initialised = false;
}

bool CLightManager::Init(std::uint32_t lightLevel, std::uint32_t shadowLevel)
{
    Release();
    lightQuality = lightLevel;
    shadowQuality = shadowLevel;
    lightQualityBuilt = shadowQualityBuilt = true;
    // Records each result in initialised, so an early return leaves it false. What was built
    // before the failure stays until the next Release, from another Init or the destructor.
    auto step = [this](bool ok) { return initialised = ok; };
    if (!step((lock = CCriticalSection::Create()) != nullptr))
        return false;
    if (!step(rasterizer && (volumeDeclaration = rasterizer->GetVertexDeclaration(kVolumeVertexMask, 0, false))))
        return false;
    if (!step(CreateVolume(LIGHT_POINT, kSphereVertexCount, kSphereIndexCount, &BuildSphereMesh) &&
              CreateVolume(LIGHT_SPOT, kConeVertexCount, kConeIndexCount, &BuildConeMesh)))
        return false;
    if (CTextureManager* textures = rasterizer->GetTextureManager())
        attenuationTexture = textures->Load(kAttenuationTexture, 2);
    if (!step(attenuationTexture != -1))
        return false;
    if (!step(CreateShadowMap(shadowLevel)))
        return false;
    shadowMask = new (std::nothrow) CShadowMask(rasterizer);
    if (!step(shadowMask && shadowMask->Init(shadowLevel, rasterizer->GetBackBufferWidth(),
                                             rasterizer->GetBackBufferHeight())))
        return false;
    if (!step(LoadShadowMapShaders()))
        return false;
    if (!step(LoadLightShaders()))
        return false;
    for (CInstancingBuffer*& buffer : instancingBuffers)
        if (!step((buffer = rasterizer->CreateInstancingBuffer(kInstancesPerBuffer)) != nullptr))
            return false;
    currentInstancingBuffer = 0;
    return step(true);
}

// The build function gets no counts, so those passed here must match what it writes, or it runs
// past the arrays.
bool CLightManager::CreateVolume(std::uint32_t type, std::uint32_t vertexCount, std::uint32_t indexCount,
                                 void (*build)(float*, std::uint16_t*))
{
    auto* vertices = static_cast<float*>(FileAlloc(std::uint64_t(vertexCount) * kVolumeVertexBytes, 20));
    auto* indices = static_cast<std::uint16_t*>(FileAlloc(std::uint64_t(indexCount) * 2, 21));
    if (!vertices || !indices) {
        FileFree(vertices);
        FileFree(indices);
        return false;
    }
    build(vertices, indices);
    // The buffers own the arrays from here, also when they fail.
    volumeVertices[type] = rasterizer->CreateVertexBuffer(kVolumeVertexMask, vertices, vertexCount);
    volumeIndices[type] = rasterizer->CreateIndexBuffer(INDEX_TYPE_16, PRIM_TRIANGLE_LIST, indices, indexCount);
    // If just one buffer was created the result is false, and that buffer stays in its slot until
    // Release.
    return volumeVertices[type] && volumeIndices[type];
}

// Vertex 0 is the pole at +Z, then come 23 rings of 24 vertices, 7.5 degrees apart, and the pole
// at -Z. That makes 554 vertices and 1104 triangles, or 3312 indices, which the two sphere
// constants must equal. The triangles share one winding as seen from outside.
void CLightManager::BuildSphereMesh(float* vertices, std::uint16_t* indices)
{
    const double pi = std::numbers::pi;
    // About 1.0086. An edge on the equator spans 15 degrees, so its midpoint lies at 1.0086 *
    // cos(7.5 degrees) = 1 from the centre; with radius 1 it would cut inside the unit sphere.
    const float r = static_cast<float>(1.0 / std::cos(pi / 24.0));
    PutVertex(vertices, 0, 0.0f, 0.0f, r);
    for (std::uint32_t i = 1; i <= 23; ++i) {
        const double theta = i * pi / 24.0;
        for (std::uint32_t j = 0; j < kSegments; ++j) {
            const double phi = j * 2.0 * pi / 24.0;
            PutVertex(vertices, 1 + (i - 1) * kSegments + j, static_cast<float>(r * std::sin(phi) * std::sin(theta)),
                      static_cast<float>(r * std::cos(phi) * std::sin(theta)), static_cast<float>(r * std::cos(theta)));
        }
    }
    const std::uint32_t lastPole = kSphereVertexCount - 1;
    PutVertex(vertices, lastPole, 0.0f, 0.0f, -r);

    std::uint32_t n = 0;
    auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        indices[n++] = static_cast<std::uint16_t>(a);
        indices[n++] = static_cast<std::uint16_t>(b);
        indices[n++] = static_cast<std::uint16_t>(c);
    };
    for (std::uint32_t j = 0; j < 23; ++j)
        triangle(0, j + 2, j + 1);
    triangle(0, 1, 24);
    // The modulo joins the end of a ring to its start: ringVertex(1, 24) is 1, not 25, which
    // already belongs to ring 2.
    auto ringVertex = [](std::uint32_t ring, std::uint32_t j) { return 1 + (ring - 1) * kSegments + j % kSegments; };
    for (std::uint32_t m = 1; m < 23; ++m) {
        for (std::uint32_t j = 0; j < kSegments; ++j) {
            const std::uint32_t a = ringVertex(m, j);
            const std::uint32_t b = ringVertex(m, j + 1);
            const std::uint32_t c = ringVertex(m + 1, j);
            const std::uint32_t d = ringVertex(m + 1, j + 1);
            triangle(a, b, c);
            triangle(b, d, c);
        }
    }
    for (std::uint32_t j = 0; j < kSegments; ++j)
        triangle(lastPole, ringVertex(23, j), ringVertex(23, j + 1));
}

// The tip is vertex 0 at the origin and the rim, vertices 1 to 24, lies at z = 1. With 24 side and
// 22 base triangles that makes 25 vertices and 138 indices.
void CLightManager::BuildConeMesh(float* vertices, std::uint16_t* indices)
{
    const double pi = std::numbers::pi;
    // About 0.418. The rim is a 24-sided polygon whose edge midpoints lie at tan(22.5 degrees) =
    // 0.414, so a round cone with a half angle of 22.5 degrees fits inside.
    const double radius = std::tan(pi / 8.0) / std::cos(pi / 24.0);
    PutVertex(vertices, 0, 0.0f, 0.0f, 0.0f);
    for (std::uint32_t j = 0; j < kSegments; ++j) {
        const double phi = j * 2.0 * pi / 24.0;
        PutVertex(vertices, j + 1, static_cast<float>(radius * std::sin(phi)),
                  static_cast<float>(radius * std::cos(phi)), 1.0f);
    }
    std::uint32_t n = 0;
    auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        indices[n++] = static_cast<std::uint16_t>(a);
        indices[n++] = static_cast<std::uint16_t>(b);
        indices[n++] = static_cast<std::uint16_t>(c);
    };
    for (std::uint32_t j = 1; j <= kSegments; ++j)
        triangle(0, j, j % kSegments + 1);
    // The base is a fan around vertex 1, from (1, 3, 2) to (1, 24, 23); the falling order makes it
    // face outwards like the sides.
    for (std::uint32_t k = 0; k < 22; ++k)
        triangle(1, k + 3, k + 2);
}

// The caller receives the creator's reference and has to release it; the lists hold plain
// pointers. An unknown type gives null.
CLight* CLightManager::CreateLightNode(std::int32_t type, std::int32_t lowestLightQuality, std::uint32_t nodeFlags)
{
    CLight* light = nullptr;
    switch (type) {
    case LIGHT_POINT:
        light = new (std::nothrow) CPointLight(rasterizer, nodeFlags, this, lowestLightQuality);
        break;
    case LIGHT_SPOT:
        light = new (std::nothrow) CSpotLight(rasterizer, nodeFlags, this, lowestLightQuality);
        break;
    case LIGHT_DIRECTIONAL:
        light = new (std::nothrow) CDirectionalLight(rasterizer, nodeFlags, this, lowestLightQuality);
        break;
    default:
        return nullptr;
    }
    if (!light)
        return nullptr;
    CLockGuard guard(lock);
    light->SetManagerSlot(static_cast<std::int32_t>(allLights.size()));
    allLights.push_back(light);
    if (light->GetCastShadows())
        shadowLights.push_back(light);
    return light;
}

// If the wrapper can't be made or refuses the light, the Release below also unlists it, since the
// light's destructor calls RemoveLight.
template <class TWrapper>
TWrapper* CLightManager::CreateWrapped(std::int32_t type, std::int32_t quality, std::uint32_t flags)
{
    CLight* light = CreateLightNode(type, quality, flags);
    if (!light)
        return nullptr;
    TWrapper* wrapper = new (std::nothrow) TWrapper(rasterizer);
    if (wrapper && !wrapper->AttachLight(light)) {
        delete wrapper;
        wrapper = nullptr;
    }
    // The wrapper holds its own reference; without one the light goes here.
    light->Release();
    return wrapper;
}

CEnginePointLightWrapper* CLightManager::CreatePointLight(std::int32_t lowestLightQuality, std::uint32_t nodeFlags)
{
    return CreateWrapped<CEnginePointLightWrapper>(LIGHT_POINT, lowestLightQuality, nodeFlags);
}

CEngineSpotLightWrapper* CLightManager::CreateSpotLight(std::int32_t lowestLightQuality, std::uint32_t nodeFlags)
{
    return CreateWrapped<CEngineSpotLightWrapper>(LIGHT_SPOT, lowestLightQuality, nodeFlags);
}

CEngineDirectionalLightWrapper* CLightManager::CreateDirectionalLight(std::int32_t lowestLightQuality,
                                                                      std::uint32_t nodeFlags)
{
    return CreateWrapped<CEngineDirectionalLightWrapper>(LIGHT_DIRECTIONAL, lowestLightQuality, nodeFlags);
}

CLight* CLightManager::CreateDirectionalLightNode(std::int32_t lowestLightQuality, std::uint32_t nodeFlags)
{
    return CreateLightNode(LIGHT_DIRECTIONAL, lowestLightQuality, nodeFlags);
}

void CLightManager::AddVisibleLight(CLight* light)
{
    visibleLights.push_back(light);
}

void CLightManager::RemoveLight(CLight* light)
{
    {
        CLockGuard guard(lock);
        const std::int32_t slot = light->GetManagerSlot();
        std::size_t index = allLights.size();
        // The slot counts only if the light really stands there; otherwise a search decides. A
        // light that isn't listed, as after Release, leaves index at the list's size and skips the
        // removal.
        if (slot >= 0 && static_cast<std::size_t>(slot) < allLights.size() && allLights[slot] == light)
            index = static_cast<std::size_t>(slot);
        else
            index = static_cast<std::size_t>(std::find(allLights.begin(), allLights.end(), light) - allLights.begin());
        if (index < allLights.size()) {
            // The last light fills the gap and takes over the slot: with five lights, removing
            // slot 1 moves the light from 4 to 1. If the removed light was itself last, no slot is
            // rewritten.
            allLights[index] = allLights.back();
            allLights.pop_back();
            if (index < allLights.size())
                allLights[index]->SetManagerSlot(static_cast<std::int32_t>(index));
        }
        RemoveMovingLast(shadowLights, light);
    }
    RemoveMovingLast(visibleLights, light);
}

// The membership test keeps a light from being listed twice, which would link every caster to it
// twice.
void CLightManager::UpdateShadowLight(CLight* light)
{
    CLockGuard guard(lock);
    const bool listed = std::find(shadowLights.begin(), shadowLights.end(), light) != shadowLights.end();
    if (light->GetCastShadows() && !listed)
        shadowLights.push_back(light);
    else if (!light->GetCastShadows() && listed)
        RemoveMovingLast(shadowLights, light);
}

std::uint32_t CLightManager::GetCasterMask() const
{
    return kCasterMasks[LevelIndex(shadowQuality)];
}

// Has to follow ResetFrame within a frame, since casters linked before it are cleared.
void CLightManager::LinkNodeToLights(CDrawableEngineNode* node)
{
    if (!node)
        return;
    const std::uint32_t casterMask = GetCasterMask();
    CLockGuard guard(lock);
    for (CLight* light : shadowLights)
        if (light->IsOn() && node->AcceptsLightMask(light->GetLightMask() & casterMask) && light->Overlaps(*node))
            light->AddShadowCaster(node);
}

void CLightManager::ResetFrame()
{
    {
        CLockGuard guard(lock);
        for (CLight* light : allLights)
            light->ClearShadowCasters();
    }
    ClearCasterLists();
    visibleLights.clear();
    ClearCasterLists();
    // Rotates through the buffers, so the one reset here is the one used longest ago.
    currentInstancingBuffer = (currentInstancingBuffer + 1) % kInstancingBufferCount;
    if (CInstancingBuffer* buffer = instancingBuffers[currentInstancingBuffer])
        buffer->Reset();
}

// The renderer carries out the change. On failure the old level stays stored but lightQualityBuilt
// is false, so asking for that level again doesn't return early.
bool CLightManager::SetLightQuality(std::uint32_t level)
{
    if (level == lightQuality && lightQualityBuilt)
        return true;
    CRenderer* renderer = rasterizer ? rasterizer->GetRenderer() : nullptr;
    lightQualityBuilt = renderer && renderer->SetLightQuality(level);
    if (lightQualityBuilt)
        lightQuality = level;
    return lightQualityBuilt;
}

// The old map goes before the new one is made. If a change from 2 to 3 fails, shadowQuality stays
// 2 and shadowQualityBuilt is false, so a call with 2 builds the map again instead of returning
// early.
bool CLightManager::SetShadowQuality(std::uint32_t level)
{
    if (level == shadowQuality && shadowQualityBuilt)
        return true;
    ReleaseShadowMap();
    shadowQualityBuilt = CreateShadowMap(level);
    if (shadowQualityBuilt) {
        shadowQuality = level;
        if (shadowMask)
            shadowMask->SetQuality(level);
    }
    return shadowQualityBuilt;
}

} // namespace Engine
