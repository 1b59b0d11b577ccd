#pragma once
// The engine's decal service, one per rasterizer: the table of decal
// definitions ("Decals/"), the factory of decal nodes and their wrappers,
// the owner of fire-and-forget decals, and the renderer of the decal pass
// and of the rain-wetness layer.
//
// A decal is drawn in two steps: its box is rasterised into stencil bits 0
// and 1 (two-sided z-fail, so a camera inside the box still works), then a
// screen quad clipped to the box's screen rectangle shades the marked
// pixels and clears their bits again.

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "engine/resources/EffectDefs.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CDecal;
class CEngineDecalWrapper;
class CGBuffer;
class CIndexBuffer;
class CVertexBuffer;
class CVertexDeclaration;

// A timed decal: the list's reference, the seconds left and the fade-out time.
struct SLiveDecal {
    CDecal* decal = nullptr;
    float remaining = 0.0f;
    float fade = 0.0f;
};

class CDecalManager : public CEngineResourceManager<CDecalDef, kResourceDecal> {
public:
    static constexpr std::uint32_t kLevels = 4;
    static constexpr std::uint32_t kMapCombinations = 8;
    static constexpr std::uint32_t kForwardShaders = 10;
    static constexpr std::uint32_t kVolumeVertexMask = 0x302;
    static constexpr std::uint32_t kVolumeVertexCount = 8;
    static constexpr std::uint32_t kVolumeIndexCount = 36;
    static constexpr std::uint32_t kSplashAtlasRows = 16;

    explicit CDecalManager(CRasterizer* rasterizer);
    ~CDecalManager() override;
    CDecalManager(const CDecalManager&) = delete;
    CDecalManager& operator=(const CDecalManager&) = delete;

    CDecalDef* CreateResource(int param) override;
    void Shutdown() override { Unload(); }

    using CEngineResourceManager::Init;
    // Unloads first; the lock, the volume cube, every shader permutation and
    // the two rain textures, stopping at the first that fails.
    bool Init(std::uint32_t level);
    // Everything Init made and every decal, then the definitions.
    void Unload();

    // Takes effect at the next frame: every permutation is loaded at Init.
    bool SetOption(std::uint32_t level);
    std::uint32_t GetQuality() const { return decalLevel; }
    void SetDebugDraw(bool on) { debugDraw = on; }
    bool IsDebugDraw() const { return debugDraw; }

    // A decal with one reference for the caller, or null.
    CDecal* CreateDecal(std::int32_t handle, std::uint32_t nodeFlags, std::uint8_t stencilMask);
    // A wrapper holding the only reference on a new decal, or null.
    CEngineDecalWrapper* CreateDecalWrapper(std::int32_t handle, std::uint32_t nodeFlags, std::uint8_t stencilMask);
    // A decal owned here until its lifetime ends; fading over the last
    // min(lifetime, fade) seconds.
    bool SpawnDecal(std::int32_t handle, std::uint32_t nodeFlags, std::uint8_t stencilMask, const CColor& color,
                    const CVector3& position, const CVector3& direction, float roll, const CVector3& scale,
                    float lifetime, float fade);

    // Ages and fades the timed decals; advances the rain animation.
    void Update(float dt);
    // The timed decals into the frame; wrapped ones are their owners'.
    void SubmitAll();
    // Lets go of every timed decal.
    void ClearAll();
    void AddVisible(CDecal* decal);
    // From the decal's destructor: the last decal takes its slot.
    void RemoveDecal(CDecal* decal);
    // The frame's visible list is let go; its length stays readable until
    // the next frame ends.
    void EndFrame()
    {
        lastFrameVisible = visibleDecals.size();
        visibleDecals.clear();
    }

    // Pass 0 into the G-buffer, 1 into the forward frame.
    void RenderDecals(std::uint32_t pass, CGBuffer* gbuffer);
    // The rain-wetness layer of the deferred path.
    void RenderWaterDecal(CGBuffer* gbuffer);

    CDecalDef* GetDecalDef(std::int32_t handle) { return GetResource(handle); }

    std::size_t GetDecalCount() const { return allDecals.size(); }
    CDecal* GetDecal(std::size_t index) const { return index < allDecals.size() ? allDecals[index] : nullptr; }
    const std::vector<CDecal*>& GetVisibleDecals() const { return visibleDecals; }
    std::size_t GetLastFrameVisibleCount() const { return lastFrameVisible; }
    const std::vector<SLiveDecal>& GetLiveDecals() const { return liveDecals; }
    float GetRainFrame() const { return rainFrame; }
    float GetRainPhase() const { return rainPhase; }
    std::int32_t GetDeferredVertexShader() const { return deferredVertexShader; }
    std::int32_t GetDeferredPixelShader(std::uint32_t level, std::uint32_t maps) const
    {
        return level < kLevels && maps < kMapCombinations ? deferredPixelShaders[level][maps] : -1;
    }
    std::int32_t GetWaterPixelShader(std::uint32_t level) const { return level < kLevels ? waterPixelShaders[level] : -1; }
    std::int32_t GetForwardVertexShader() const { return forwardVertexShader; }
    std::int32_t GetForwardPixelShader(std::uint32_t index) const
    {
        return index < kForwardShaders ? forwardPixelShaders[index] : -1;
    }
    CVertexDeclaration* GetVolumeDeclaration() const { return volumeDeclaration; }
    CVertexBuffer* GetVolumeVertexBuffer() const { return volumeVertices; }
    CIndexBuffer* GetVolumeIndexBuffer() const { return volumeIndices; }
    std::int32_t GetRainSplashTexture() const { return rainSplashTexture; }
    std::int32_t GetRainTexture() const { return rainTexture; }

    // The unit cube of the volume: 8 corners from the bits of their index
    // (28-byte vertices, texture coordinates 0) and 12 triangles.
    static void BuildVolumeMesh(float* vertices, std::uint16_t* indices);

private:
    bool CreateVolume();
    bool LoadShaders();
    void ReleaseShaders();
    void DrawVolume(const CMatrix44& world);

    std::vector<CDecal*> allDecals;
    std::vector<CDecal*> visibleDecals;
    std::size_t lastFrameVisible = 0;
    std::vector<SLiveDecal> liveDecals;
    bool debugDraw = false;
    CVertexDeclaration* volumeDeclaration = nullptr;
    CVertexBuffer* volumeVertices = nullptr;
    CIndexBuffer* volumeIndices = nullptr;
    std::int32_t deferredVertexShader = -1;
    std::int32_t deferredPixelShaders[kLevels][kMapCombinations];
    std::int32_t waterPixelShaders[kLevels] = {-1, -1, -1, -1};
    std::int32_t forwardVertexShader = -1;
    std::int32_t forwardPixelShaders[kForwardShaders];
    std::uint32_t decalLevel = 3;
    std::int32_t rainSplashTexture = -1;
    std::int32_t rainTexture = -1;
    float rainFrame = 0.0f;
    float rainPhase = 0.0f;
};

} // namespace Engine
