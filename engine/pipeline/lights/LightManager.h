#pragma once
// The owner of every light: creates the light nodes and the wrappers game
// code holds, keeps the lists of all, shadow-casting and visible lights,
// links drawable nodes to the shadow-casting lights they overlap, keeps the
// light and shadow quality levels, and holds what all lights share (volume
// meshes, attenuation texture, shadow map, caster queue, instancing buffers).
// The all-lights and shadow-light lists are locked; the visible list and the
// caster queue belong to the main thread's frame.

#include "core/memory/MemoryManager.h"
#include "engine/device/EngineManaged.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/pipeline/lights/LightRenderElem.h"
#include "engine/pipeline/lights/ShadowMask.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCriticalSection;

namespace Engine {

class CEnginePointLightWrapper;
class CGBuffer;
class CEngineSpotLightWrapper;
class CEngineDirectionalLightWrapper;
class CFrameBuffer;
class CIndexBuffer;
class CInstancingBuffer;
class CVertexBuffer;
class CVertexDeclaration;

class CLightManager : public IEngineManaged {
public:
    static constexpr const char* kAttenuationTexture = "Textures/Engine/AttenFunc.tex";
    static constexpr std::uint32_t kVolumeVertexMask = 770;
    static constexpr std::uint32_t kVolumeVertexBytes = 28;
    static constexpr std::uint32_t kSphereVertexCount = 554;
    static constexpr std::uint32_t kSphereIndexCount = 3312;
    static constexpr std::uint32_t kConeVertexCount = 25;
    static constexpr std::uint32_t kConeIndexCount = 138;
    static constexpr std::uint32_t kInstancingBufferCount = 3;
    static constexpr std::uint32_t kInstancesPerBuffer = 16384;
    static constexpr const char* kShadowMapName = "FULL_SHADOW_MAP";
    static constexpr const char* kLightVertexShader = "Shaders/DeferredCompose.vs";
    static constexpr const char* kLightPixelShader = "Shaders/DeferredComposeLight.ps";
    static constexpr const char* kVolumePixelShader = "Shaders/LightVolumeStencil.ps";
    static constexpr const char* kShadowMapVertexShader = "Shaders/ShadowMap.vs";
    static constexpr const char* kShadowMapPixelShader = "Shaders/ShadowMap.ps";
    // Runs of at least this many equal instanceable casters are instanced.
    static constexpr std::int32_t kMinInstancedCasters = 16;
    // The light-pass variant bits.
    static constexpr std::uint32_t kVariantProjection = 1;
    static constexpr std::uint32_t kVariantShadow = 2;

    explicit CLightManager(CRasterizer* rasterizer);
    ~CLightManager() override;
    CLightManager(const CLightManager&) = delete;
    CLightManager& operator=(const CLightManager&) = delete;

    void OnDeviceLost() override {}
    void OnDeviceReset() override {}

    bool Init(std::uint32_t lightQuality, std::uint32_t shadowQuality);
    void Release();
    bool IsInitialised() const { return initialised; }

    // A light of type 0-2 holding its creation reference; null for another type.
    CLight* CreateLightNode(std::int32_t type, std::int32_t lowestLightQuality, std::uint32_t nodeFlags);
    // The wrapper holds the light; the caller owns the wrapper.
    CEnginePointLightWrapper* CreatePointLight(std::int32_t lowestLightQuality, std::uint32_t nodeFlags);
    CEngineSpotLightWrapper* CreateSpotLight(std::int32_t lowestLightQuality, std::uint32_t nodeFlags);
    CEngineDirectionalLightWrapper* CreateDirectionalLight(std::int32_t lowestLightQuality, std::uint32_t nodeFlags);
    CLight* CreateDirectionalLightNode(std::int32_t lowestLightQuality, std::uint32_t nodeFlags);

    void AddVisibleLight(CLight* light);
    void RemoveLight(CLight* light);
    void UpdateShadowLight(CLight* light);
    void LinkNodeToLights(CDrawableEngineNode* node);
    void ResetFrame();

    // A level is kept only once its rebuild has succeeded; after a failure the
    // same level is tried again.
    bool SetLightQuality(std::uint32_t level);
    std::uint32_t GetLightQuality() const { return lightQuality; }
    bool SetShadowQuality(std::uint32_t level);
    std::uint32_t GetShadowQuality() const { return shadowQuality; }
    // The caster mask of the shadow quality: 0, 6, all bits, all bits.
    std::uint32_t GetCasterMask() const;

    bool GetDirectionalShadowMode() const { return optimizedShadowCulling; }
    void SetDirectionalShadowMode(bool optimized) { optimizedShadowCulling = optimized; }
    bool GetDebugDraw() const { return debugDraw; }
    void SetDebugDraw(bool on) { debugDraw = on; }
    float GetLightScale() const { return lightScale; }
    void SetLightScale(float value) { lightScale = value; }

    // The shadow map of the quality: divisor and sizes, then its target.
    bool CreateShadowMap(std::uint32_t quality);
    void ReleaseShadowMap();
    void ClearCasterLists();
    // Draws the queued casters into the bound shadow target with the view and
    // projection already set; only the camera matrix and texel size are used.
    void RenderShadowCasters(const CMatrix44& viewProjection, const CMatrix44& cameraMatrix, const CVector3& upAxis,
                             float texelSize);
    void DrawCastersInstanced(CInstancingBuffer* buffer, std::int32_t first, std::int32_t count,
                              const CMatrix44& cameraMatrix);
    void AddShadowCasterElem(const SLightRenderElem& element) { casterElements.push_back(element); }

    // The light-pass shaders: the vertex shader and 4 x 3 x 4 pixel variants.
    bool LoadLightShaders();
    void ReleaseLightShaders();
    bool LoadShadowMapShaders();
    void ReleaseShadowMapShaders();
    // The deferred light pass over the visible lights, into the bound light
    // targets, with the G-buffer's depth-stencil bound.
    void RenderLights(CGBuffer* gbuffer, std::int32_t occlusion, const CBoundingBox& casterBounds,
                      bool shadowsEnabled, CFrameBuffer* scratch1, CFrameBuffer* scratch2, CFrameBuffer* scratch3);
    // Draws the type's volume mesh (stencil only by the caller's states); nothing without one.
    void DrawLightVolume(std::uint32_t type, const CMatrix44& world);

    std::int32_t GetLightVertexShader() const { return lightVertexShader; }
    std::int32_t GetLightPixelShader(std::uint32_t quality, std::uint32_t type, std::uint32_t variant) const
    {
        return quality < 4 && type < 3 && variant < 4 ? lightPixelShaders[quality][type][variant] : -1;
    }
    std::int32_t GetShadowMapVertexShader(std::uint32_t variant) const
    {
        return variant < 8 ? shadowMapVertexShaders[variant] : -1;
    }
    std::int32_t GetShadowMapPixelShader(std::uint32_t variant) const
    {
        return variant < 2 ? shadowMapPixelShaders[variant] : -1;
    }
    CShadowMask* GetShadowMask() const { return shadowMask; }

    std::int32_t GetAttenuationTexture() const { return attenuationTexture; }
    // Null without a shadow map.
    CFrameBuffer* GetShadowFrameBuffer() const { return shadowFrameBuffer; }
    bool HasShadowMap() const { return shadowFrameBuffer != nullptr; }
    std::int32_t GetShadowMapTexture() const { return shadowFrameBuffer ? shadowMap : -1; }
    std::uint32_t GetShadowDivisor() const { return shadowDivisor; }
    std::uint32_t GetDirectionalShadowSize() const { return directionalShadowSize; }
    std::uint32_t GetSpotSizeLimit() const { return spotSizeLimit; }
    std::uint32_t GetPointFaceLimit() const { return pointFaceLimit; }
    CVertexDeclaration* GetVolumeDeclaration() const { return volumeDeclaration; }
    CVertexBuffer* GetVolumeVertexBuffer(std::uint32_t type) const { return type < 3 ? volumeVertices[type] : nullptr; }
    CIndexBuffer* GetVolumeIndexBuffer(std::uint32_t type) const { return type < 3 ? volumeIndices[type] : nullptr; }
    CInstancingBuffer* GetInstancingBuffer() const { return instancingBuffers[currentInstancingBuffer]; }
    std::uint32_t GetCurrentInstancingBufferIndex() const { return currentInstancingBuffer; }

    std::vector<SLightRenderElem, CContainerAllocator<SLightRenderElem>>& GetCasterElements() { return casterElements; }
    std::vector<SLightRenderElemGroup, CContainerAllocator<SLightRenderElemGroup>>& GetCasterGroups()
    {
        return casterGroups;
    }

    // Not locked: for the frame's own thread.
    const std::vector<CLight*>& GetAllLights() const { return allLights; }
    const std::vector<CLight*>& GetShadowLights() const { return shadowLights; }
    const std::vector<CLight*>& GetVisibleLights() const { return visibleLights; }

    // The volume meshes into caller-made arrays of 28-byte vertices and 16-bit
    // indices of the sizes above.
    static void BuildSphereMesh(float* vertices, std::uint16_t* indices);
    static void BuildConeMesh(float* vertices, std::uint16_t* indices);

private:
    class CLockGuard;
    template <class TWrapper> TWrapper* CreateWrapped(std::int32_t type, std::int32_t quality, std::uint32_t flags);
    bool CreateVolume(std::uint32_t type, std::uint32_t vertexCount, std::uint32_t indexCount,
                      void (*build)(float*, std::uint16_t*));

    bool initialised = false;
    std::vector<CLight*> allLights;
    std::vector<CLight*> shadowLights;
    std::vector<CLight*> visibleLights;
    bool debugDraw = false;
    CVertexDeclaration* volumeDeclaration = nullptr;
    CVertexBuffer* volumeVertices[3] = {};
    CIndexBuffer* volumeIndices[3] = {};
    std::int32_t attenuationTexture = -1;
    std::int32_t shadowMapVertexShaders[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t shadowMapPixelShaders[2] = {-1, -1};
    std::int32_t shadowMap = -1;
    CFrameBuffer* shadowFrameBuffer = nullptr;
    std::int32_t lightVertexShader = -1;
    std::int32_t lightPixelShaders[4][3][4];
    std::int32_t volumePixelShader = -1;
    CShadowMask* shadowMask = nullptr;
    std::vector<SLightRenderElem, CContainerAllocator<SLightRenderElem>> casterElements;
    std::vector<SLightRenderElemGroup, CContainerAllocator<SLightRenderElemGroup>> casterGroups;
    std::uint32_t shadowQuality = 3;
    std::uint32_t lightQuality = 3;
    // False after a failed rebuild: the stored level is then not in effect.
    bool shadowQualityBuilt = true;
    bool lightQualityBuilt = true;
    std::uint32_t directionalShadowSize = 1;
    std::uint32_t spotSizeLimit = 1;
    std::uint32_t pointFaceLimit = 1;
    std::uint32_t shadowDivisor = 1;
    CInstancingBuffer* instancingBuffers[kInstancingBufferCount] = {};
    std::uint32_t currentInstancingBuffer = 0;
    CCriticalSection* lock = nullptr;
    bool optimizedShadowCulling = true;
    float lightScale = 1.0f;
};

} // namespace Engine
