/*
 * Creates decals from shared definitions, ages the temporary ones and holds the shaders, box mesh
 * and rain textures for drawing. SpawnDecal puts a decal in the live list, which owns a reference;
 * Update fades and finally releases it, and SubmitAll submits those still living. The lists of all
 * and of visible decals hold plain pointers, so a dying decal calls RemoveDecal to leave both.
 * Init starts with Unload, which copes with a partly finished load.
 */
#include "engine/scene/effects/DecalManager.h"

#include "core/math/Transform.h"
#include "core/files/FileSystem.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Shader.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/effects/Decal.h"
#include "engine/scene/effects/EngineEffectWrappers.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Engine {

namespace {

constexpr const char* kDeferredVertexShader = "Shaders/DeferredDecal.vs";
constexpr const char* kDeferredPixelShader = "Shaders/DeferredDecal.ps";
constexpr const char* kWaterPixelShader = "Shaders/DeferredWaterDecal.ps";
constexpr const char* kForwardVertexShader = "Shaders/ForwardDecal.vs";
constexpr const char* kForwardPixelShader = "Shaders/ForwardDecal.ps";
constexpr const char* kRainSplashTexture = "Textures/RainSplashes_NORM.tex";
constexpr const char* kRainTexture = "Textures/Test_rain_NORM.tex";

// Permutation bits of the decal shaders.
constexpr std::uint32_t kSpecularMapFlag = 0x100;
constexpr std::uint32_t kNormalMapFlag = 0x80;
constexpr std::uint32_t kDiffuseMapFlag = 0x20;
// Entry 0 sets no bit, so the first forward variant has no fog flag.
constexpr std::uint32_t kFogFlags[5] = {0, 0x8000, 0x10000, 0x20000, 0x40000};
constexpr std::uint32_t kAdditiveFogFlag = 0x8000000;

// Three floats of position followed by four that BuildVolumeMesh sets to zero.
constexpr std::uint32_t kVolumeVertexFloats = 7;
// Twelve triangles, two for each face of the box, over the corner numbering made in
// BuildVolumeMesh; changing one means changing the other.
constexpr std::uint16_t kVolumeIndices[CDecalManager::kVolumeIndexCount] = {
    0, 3, 1, 0, 2, 3, 1, 7, 5, 1, 3, 7, 5, 6, 4, 5, 7, 6, 4, 2, 0, 4, 6, 2, 2, 7, 3, 2, 6, 7, 4, 1, 5, 4, 0, 1};

// Fades this short are skipped, which also keeps Update from dividing by zero.
constexpr float kFadeTolerance = 1e-5f;

// Clearing the pointer lets Unload run again without releasing the object twice.
template <typename T> void ReleaseObject(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

CDecalManager::CDecalManager(CRasterizer* rasterizer) : CEngineResourceManager(rasterizer)
{
    // A handle of -1 means nothing is held. Init runs ReleaseShaders before the first load, so
    // these slots must not hold stray values.
    for (auto& byMaps : deferredPixelShaders)
        std::fill(std::begin(byMaps), std::end(byMaps), -1);
    std::fill(std::begin(forwardPixelShaders), std::end(forwardPixelShaders), -1);
}

CDecalManager::~CDecalManager() { Unload(); }

CDecalDef* CDecalManager::CreateResource(int param) { return new (std::nothrow) CDecalDef(rasterizer, this, param); }

void CDecalManager::BuildVolumeMesh(float* vertices, std::uint16_t* indices)
{
    // Bits 0, 1 and 2 of the index choose the positive side on x, y and z: corner 5 is (0.5, -0.5,
    // 0.5).
    for (std::uint32_t i = 0; i < kVolumeVertexCount; ++i) {
        float* v = vertices + i * kVolumeVertexFloats;
        v[0] = (i & 1) ? 0.5f : -0.5f;
        v[1] = (i & 2) ? 0.5f : -0.5f;
        v[2] = (i & 4) ? 0.5f : -0.5f;
        for (std::uint32_t k = 3; k < kVolumeVertexFloats; ++k)
            v[k] = 0.0f;
    }
    std::copy(std::begin(kVolumeIndices), std::end(kVolumeIndices), indices);
}

bool CDecalManager::CreateVolume()
{
    auto* vertices =
        static_cast<float*>(FileAlloc(std::uint64_t(kVolumeVertexCount) * kVolumeVertexFloats * sizeof(float), 20));
    auto* indices = static_cast<std::uint16_t*>(FileAlloc(std::uint64_t(kVolumeIndexCount) * 2, 21));
    if (!vertices || !indices) {
        // One of the two allocations may have succeeded, so both pointers are handed back.
        FileFree(vertices);
        FileFree(indices);
        return false;
    }
    BuildVolumeMesh(vertices, indices);
    // The buffers own the arrays from here, also when they fail.
    volumeVertices = rasterizer->CreateVertexBuffer(kVolumeVertexMask, vertices, kVolumeVertexCount);
    volumeIndices = rasterizer->CreateIndexBuffer(INDEX_TYPE_16, PRIM_TRIANGLE_LIST, indices, kVolumeIndexCount);
    // If just one buffer was made, it stays in its member until Unload releases it.
    return volumeVertices && volumeIndices;
}

// Stops at the first shader that can't be acquired and returns false. Handles gained so far stay
// in their slots for ReleaseShaders to give back.
bool CDecalManager::LoadShaders()
{
    CVertexShaderManager* vertexShaders = rasterizer->GetVertexShaderManager();
    CPixelShaderManager* pixelShaders = rasterizer->GetPixelShaderManager();
    if (!vertexShaders || !pixelShaders)
        return false;
    if ((deferredVertexShader = vertexShaders->Acquire(kDeferredVertexShader, 0)) == -1)
        return false;
    for (std::uint32_t level = 0; level < kLevels; ++level) {
        const std::uint32_t levelFlag = QualityToShaderFlag(level);
        for (std::uint32_t maps = 0; maps < kMapCombinations; ++maps) {
            // The bits of the map index select specular, normal and diffuse maps in that order.
            // Index 5 has bits 0 and 2 set, so it adds 0x100 and 0x20 to the level flag.
            const std::uint32_t flags = levelFlag | ((maps & 1) ? kSpecularMapFlag : 0u) |
                                        ((maps & 2) ? kNormalMapFlag : 0u) | ((maps & 4) ? kDiffuseMapFlag : 0u);
            deferredPixelShaders[level][maps] =
                pixelShaders->Acquire(kDeferredPixelShader, static_cast<std::int32_t>(flags));
            if (deferredPixelShaders[level][maps] == -1)
                return false;
        }
        waterPixelShaders[level] = pixelShaders->Acquire(kWaterPixelShader, static_cast<std::int32_t>(levelFlag));
        if (waterPixelShaders[level] == -1)
            return false;
    }
    if ((forwardVertexShader = vertexShaders->Acquire(kForwardVertexShader, 0)) == -1)
        return false;
    for (std::uint32_t i = 0; i < kForwardShaders; ++i) {
        // The first five variants step through the fog flags, and later ones repeat them with the
        // additive flag. For i = 7 the result is kFogFlags[2] with kAdditiveFogFlag.
        const std::uint32_t flags = kFogFlags[i % 5] | (i >= 5 ? kAdditiveFogFlag : 0u);
        forwardPixelShaders[i] = pixelShaders->Acquire(kForwardPixelShader, static_cast<std::int32_t>(flags));
        if (forwardPixelShaders[i] == -1)
            return false;
    }
    return true;
}

void CDecalManager::ReleaseShaders()
{
    CVertexShaderManager* vertexShaders = rasterizer ? rasterizer->GetVertexShaderManager() : nullptr;
    CPixelShaderManager* pixelShaders = rasterizer ? rasterizer->GetPixelShaderManager() : nullptr;
    // Skipping -1 and then storing it makes this work on a partial load and on repeated calls.
    auto releasePixel = [&](std::int32_t& handle) {
        if (handle != -1 && pixelShaders)
            pixelShaders->Release(handle);
        handle = -1;
    };
    auto releaseVertex = [&](std::int32_t& handle) {
        if (handle != -1 && vertexShaders)
            vertexShaders->Release(handle);
        handle = -1;
    };
    for (std::int32_t& handle : forwardPixelShaders)
        releasePixel(handle);
    releaseVertex(forwardVertexShader);
    for (std::uint32_t level = 0; level < kLevels; ++level) {
        releasePixel(waterPixelShaders[level]);
        for (std::int32_t& handle : deferredPixelShaders[level])
            releasePixel(handle);
    }
    releaseVertex(deferredVertexShader);
}

bool CDecalManager::Init(std::uint32_t level)
{
    // Gives back everything from an earlier Init first; otherwise the handles would be overwritten
    // and their references lost.
    Unload();
    if (!CEngineResourceManager::Init()) {
        Unload();
        return false;
    }
    decalLevel = level;
    // Each step runs only if the ones before it succeeded. On failure the resources already gained
    // stay held until Unload, which the next Init or the destructor calls.
    bool ok = rasterizer && (volumeDeclaration = rasterizer->GetVertexDeclaration(kVolumeVertexMask, 0, false));
    ok = ok && CreateVolume();
    ok = ok && LoadShaders();
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    ok = ok && textures && (rainSplashTexture = textures->Load(kRainSplashTexture, 2)) != -1;
    ok = ok && (rainTexture = textures->Load(kRainTexture, 2)) != -1;
    return ok;
}

void CDecalManager::Unload()
{
    ReleaseShaders();
    if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr) {
        if (rainSplashTexture != -1)
            textures->Release(rainSplashTexture);
        if (rainTexture != -1)
            textures->Release(rainTexture);
    }
    rainSplashTexture = rainTexture = -1;
    ReleaseObject(volumeVertices);
    ReleaseObject(volumeIndices);
    // The declaration was looked up from the rasterizer and is only forgotten here, not released.
    volumeDeclaration = nullptr;
    // Drops the references of spawned decals first. Those that die here take themselves out of
    // allDecals through RemoveDecal, so the loop below sees only decals held by others.
    ClearAll();
    // Decals still held elsewhere outlive the table and may outlive this
    // manager: they let go of their definitions and forget both.
    for (CDecal* decal : allDecals) {
        // Must come before the manager pointer is cleared, because ReleaseDefinition needs it to
        // return the handle. With the pointer null, the decal's destructor later skips
        // RemoveDecal.
        decal->DetachAll();
        decal->manager = nullptr;
    }
    allDecals.clear();
    visibleDecals.clear();
    rainFrame = rainPhase = 0.0f;
    // Comes last, as the decals above return their definition handles to this resource table.
    CEngineResourceManager::Shutdown();
}

// Only the number changes: LoadShaders acquires the variants of every level, so a switch needs no
// reload.
bool CDecalManager::SetOption(std::uint32_t level)
{
    decalLevel = level;
    return true;
}

// The caller receives the creation reference and must release it.
CDecal* CDecalManager::CreateDecal(std::int32_t handle, std::uint32_t nodeFlags, std::uint8_t stencilMask)
{
    if (handle == -1)
        return nullptr;
    auto* decal = new (std::nothrow) CDecal(rasterizer, nodeFlags, this, stencilMask);
    if (!decal)
        return nullptr;
    // The slot is the decal's index in allDecals, which lets RemoveDecal find it without a search.
    // Registering before the bind means a failed bind can simply release the decal and let its
    // destructor unregister it.
    decal->SetManagerSlot(static_cast<std::int32_t>(allDecals.size()));
    allDecals.push_back(decal);
    if (!decal->BindDefinition(handle)) {
        decal->Release();
        return nullptr;
    }
    return decal;
}

CEngineDecalWrapper* CDecalManager::CreateDecalWrapper(std::int32_t handle, std::uint32_t nodeFlags,
                                                       std::uint8_t stencilMask)
{
    CDecal* decal = CreateDecal(handle, nodeFlags, stencilMask);
    if (!decal)
        return nullptr;
    auto* wrapper = new (std::nothrow) CEngineDecalWrapper(rasterizer);
    if (wrapper && !wrapper->Attach(decal)) {
        delete wrapper;
        wrapper = nullptr;
    }
    // Runs whether or not a wrapper was made: the wrapper keeps the decal through Attach, and
    // without one the creation reference must not linger.
    decal->Release();
    return wrapper;
}

bool CDecalManager::SpawnDecal(std::int32_t handle, std::uint32_t nodeFlags, std::uint8_t stencilMask,
                               const CColor& color, const CVector3& position, const CVector3& direction, float roll,
                               const CVector3& scale, float lifetime, float fade)
{
    if (handle == -1)
        return false;
    CDecal* decal = CreateDecal(handle, nodeFlags, stencilMask);
    if (!decal)
        return false;
    decal->SetInstanceColor(color, true);
    CTransform transform;
    CTransform::InitAxisAngle(transform, position, direction, roll, scale);
    if (transform.Differs(decal->GetLocalTransform())) {
        decal->SetTransform(transform);
        decal->Invalidate();
    }
    decal->ResetPreviousTransform();
    decal->AddToQuadTree();
    // The live list takes over the creation reference. The fade is capped at the lifetime, so
    // lifetime 2 with fade 5 fades over 2 and starts near full alpha instead of at 0.4.
    liveDecals.push_back(SLiveDecal{decal, lifetime, std::min(lifetime, fade)});
    return true;
}

void CDecalManager::Update(float dt)
{
    for (std::size_t i = 0; i < liveDecals.size();) {
        SLiveDecal& live = liveDecals[i];
        live.remaining -= dt;
        if (live.remaining <= 0.0f) {
            // Copied out because the erase invalidates the reference to the list entry. The index
            // stays put, since the next entry has moved into this place.
            CDecal* decal = live.decal;
            liveDecals.erase(liveDecals.begin() + static_cast<std::ptrdiff_t>(i));
            decal->Release();
            continue;
        }
        // Alpha falls linearly over the last stretch of life: with fade 2 and 0.5 remaining it is
        // 0.25. Before that stretch it is 1.
        if (live.fade >= live.remaining && live.fade > kFadeTolerance)
            live.decal->SetFadeAlpha(live.remaining / live.fade);
        else
            live.decal->SetFadeAlpha(1.0f);
        live.decal->Update(dt);
        ++i;
    }
    const float frame = rainFrame + 64.0f * dt;
    // Wraps into 0 to 16 even after a long step: from 0 with dt 0.3 the frame is 19.2, which
    // becomes 3.2. The phase below wraps at 1 in the same way.
    rainFrame = frame - std::floor(frame / 16.0f) * 16.0f;
    const float phase = rainPhase + 0.5f * dt;
    rainPhase = phase - std::floor(phase);
}

// Covers only decals from SpawnDecal; those from CreateDecal or CreateDecalWrapper are left to
// their holders.
void CDecalManager::SubmitAll()
{
    for (const SLiveDecal& live : liveDecals)
        live.decal->Submit();
}

void CDecalManager::ClearAll()
{
    // Emptied first: a release may reach back into this list.
    std::vector<SLiveDecal> released;
    released.swap(liveDecals);
    for (SLiveDecal& live : released)
        live.decal->Release();
}

// Takes no reference, so the entry has to be removed before the decal is destroyed.
void CDecalManager::AddVisible(CDecal* decal)
{
    if (decal)
        visibleDecals.push_back(decal);
}

void CDecalManager::RemoveDecal(CDecal* decal)
{
    if (!decal)
        return;
    const std::int32_t slot = decal->GetManagerSlot();
    // The slot is checked against the list before use, so a decal that isn't registered there
    // changes nothing in it.
    if (slot >= 0 && static_cast<std::size_t>(slot) < allDecals.size() && allDecals[slot] == decal) {
        // The last entry fills the gap and gets the new slot: removing A from A, B, C leaves C, B
        // with C at slot 0. If the decal is itself last, it is copied onto itself and then popped.
        allDecals[slot] = allDecals.back();
        allDecals[slot]->SetManagerSlot(slot);
        allDecals.pop_back();
    }
    // Visible entries have no stored slot, hence the search. Filling the gap from the end changes
    // the order of the list.
    auto visible = std::find(visibleDecals.begin(), visibleDecals.end(), decal);
    if (visible != visibleDecals.end()) {
        *visible = visibleDecals.back();
        visibleDecals.pop_back();
    }
}

} // namespace Engine
