#pragma once
// A model: the shared, read-only description of a piece of 3D art. Its file
// holds the model data (nodes, child indices, mesh slots, particle and light
// attachments), then its material set, then every mesh with its vertex and
// index buffers. The meshes, particle-system handles and light textures the
// load makes are kept in arrays of the model, never in the file's bytes, so
// a release after a failed load touches only what the load made.

#include "core/math/BoundingBox.h"
#include "core/math/Transform.h"
#include "engine/device/ManagedEngineResource.h"
#include "core/WorkerPool.h"
#include "engine/resources/EngineResourceManager.h"

#include <cstdint>
#include <vector>

class IDbgDraw;

namespace Engine {
class CRasterizerStateCache;
}

namespace Anim {

struct SModelNode;

// The model as the animation code sees it.
class IAnimableModel {
public:
    virtual std::uint32_t GetNodeCount() const = 0;
    virtual const SModelNode* GetNode(std::uint32_t index) const = 0;
    // The node index at child indices [first child of the node + i]; -1 outside them.
    virtual std::int32_t GetChild(std::uint32_t node, std::uint32_t i) const = 0;

protected:
    ~IAnimableModel() = default;
};

constexpr std::uint32_t kModelNodeNameBytes = 64;

struct SModelNode {
    char name[kModelNodeNameBytes + 1] = {}; // one more for the terminator of a 64-character name
    std::uint32_t reserved = 0;
    CTransform local;
    CTransform bind;
    std::int32_t parent = -1;
    std::uint32_t firstChild = 0;
    std::uint32_t childCount = 0;
};

} // namespace Anim

namespace Engine {

class CEngineModelWrapper;
class CMesh;
class CModelInstance;
class CMultiMaterial;

constexpr std::uint32_t kModelHeaderBytes = 24;
constexpr std::uint32_t kModelNodeBytes = 160;
constexpr std::uint32_t kModelParticleBytes = 112;
constexpr std::uint32_t kModelLightBytes = 164;
constexpr std::uint32_t kModelNameBytes = 64;
constexpr std::uint32_t kLightFlagProjectedTexture = 0x8;

struct SModelParticleAttachment {
    std::int32_t node = -1;
    CTransform local;
    char name[kModelNameBytes] = {};
};

struct SModelLight {
    std::int32_t node = -1;
    CTransform local;
    std::int32_t type = 0; // 0 point, 1 spot, 2 directional
    char texture[kModelNameBytes] = {};
    float color[4] = {};
    float secondColor[4] = {};
    float range = 0.0f;
    float falloffAngle = 0.0f;
    float intensity = 0.0f;
    std::uint32_t flags = 0; // 1 on, 2 shadows, 4 steady, 8 projected texture
};

class CModel : public IManagedEngineResource, public Anim::IAnimableModel {
public:
    // particleSystems: the manager the attachments are acquired from (may be null).
    CModel(CRasterizerStateCache* cache, IResourceManager* manager, IResourceManager* particleSystems,
           std::int32_t param);
    ~CModel() override;

    bool LoadFromFile(IFile* file) override;
    std::int32_t GetKind() const override { return kResourceModel; }
    void ReleaseData() override;
    bool Parse() override;

    std::uint32_t GetNodeCount() const override { return static_cast<std::uint32_t>(nodes.size()); }
    const Anim::SModelNode* GetNode(std::uint32_t index) const override
    {
        return index < nodes.size() ? &nodes[index] : nullptr;
    }
    std::int32_t GetChild(std::uint32_t node, std::uint32_t i) const override;
    // The first node of that name on up to 64 characters, or -1.
    std::int32_t FindNodeIndex(const char* name) const;

    std::uint32_t GetMeshCount() const { return static_cast<std::uint32_t>(meshes.size()); }
    CMesh* GetMesh(std::uint32_t index) const { return index < meshes.size() ? meshes[index] : nullptr; }
    CMultiMaterial* GetMaterialSet() const { return materialSet; }

    std::uint32_t GetParticleAttachmentCount() const { return static_cast<std::uint32_t>(particles.size()); }
    const SModelParticleAttachment* GetParticleAttachment(std::uint32_t index) const
    {
        return index < particles.size() ? &particles[index] : nullptr;
    }
    // -1 when the particle system did not load.
    std::int32_t GetParticleSystemHandle(std::uint32_t index) const
    {
        return index < particleHandles.size() ? particleHandles[index] : -1;
    }
    std::uint32_t GetLightCount() const { return static_cast<std::uint32_t>(lights.size()); }
    const SModelLight* GetLight(std::uint32_t index) const { return index < lights.size() ? &lights[index] : nullptr; }
    std::int32_t GetLightTextureHandle(std::uint32_t index) const
    {
        return index < lightTextures.size() ? lightTextures[index] : -1;
    }

    const CBoundingBox& GetBoundingBox() const { return boundingBox; }
    std::uint32_t GetReservedWord() const { return reservedWord; }

    // Whether the data holds what model instances rely on (parents before
    // children, parts and indices inside their buffers, mesh bones and skin
    // ranges inside their tables), checked once per load: 0 not yet, 1 sound,
    // -1 refused.
    std::int32_t GetInstanceCheck() const { return instanceCheck; }
    void SetInstanceCheck(std::int32_t result) { instanceCheck = result; }

private:
    // Every node, child, attachment and light index inside its table, and a known light type.
    bool AreIndicesValid() const;
    bool LoadMeshes(IFile* file);

    CRasterizerStateCache* cache;
    IResourceManager* particleSystems;
    std::uint32_t reservedWord = 0;
    std::vector<Anim::SModelNode> nodes;
    std::vector<std::uint32_t> childIndices;
    std::uint32_t meshSlotCount = 0;
    CMultiMaterial* materialSet = nullptr;
    std::vector<CMesh*> meshes;
    std::vector<SModelParticleAttachment> particles;
    std::vector<std::int32_t> particleHandles;
    std::vector<SModelLight> lights;
    std::vector<std::int32_t> lightTextures;
    CBoundingBox boundingBox{CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 0.0f)};
    std::int32_t instanceCheck = 0;
};

// The manager of models. A model's meshes are made through the rasterizer's
// state cache and its particle attachments come from the rasterizer's
// particle-system manager, unless the manager is given others.
class CModelManager : public CEngineResourceManager<CModel, kResourceModel> {
public:
    explicit CModelManager(CRasterizer* rasterizer);
    CModelManager(CRasterizer* rasterizer, CRasterizerStateCache* cache, IResourceManager* particleSystems)
        : CEngineResourceManager(rasterizer), cache(cache), particleSystems(particleSystems)
    {
    }
    ~CModelManager() override { CModelManager::Unload(); }

    CModel* CreateResource(int param) override;
    // Unload, then the manager's lock and the skinning worker with its
    // context; false when any of them cannot be made.
    bool Init() override;
    // Empties the instance list, stops the skinning worker, then forgets the resources.
    void Unload();
    void Shutdown() override { Unload(); }
    // Queues a skinning job unless it is pending or there is no worker.
    void SubmitSkinning(CWorkerThreadJob* job);
    bool HasSkinningWorker() const { return workerPool != nullptr && workerPool->IsOk(); }
    CModel* GetModel(std::int32_t handle) { return GetResource(handle); }

    // A new instance bound to the model, with the creator's reference; null
    // for -1, a model that cannot be bound or a failed allocation.
    CModelInstance* CreateInstance(std::int32_t handle, std::uint32_t nodeFlags);
    CModelInstance* CreateInstanceByName(const char* fileName, std::uint32_t nodeFlags);
    // A new wrapper holding the only reference to a new instance.
    CEngineModelWrapper* CreateModelWrapper(std::int32_t handle, std::uint32_t nodeFlags);
    CEngineModelWrapper* CreateModelWrapperByName(const char* fileName, std::uint32_t nodeFlags);
    // Swaps the last entry into the instance's place.
    void RemoveInstance(CModelInstance* instance);
    const std::vector<CModelInstance*>& GetInstances() const { return instances; }

    // Moves the fade timer from 0 towards 1 and holds it there.
    void UpdateFade(float frameSeconds);
    float GetFade() const { return fade; }
    // The skinning frame slots step on: 1, 2, 3, 0, 1, ...
    void EndFrame()
    {
        previousSlot = currentSlot;
        currentSlot = (currentSlot + 1) & 3;
    }
    std::int32_t GetCurrentSlot() const { return currentSlot; }
    std::int32_t GetPreviousSlot() const { return previousSlot; }
    // The statistics overlay's entry: models have nothing to show.
    void DrawStatistics(IDbgDraw*) {}

private:
    CRasterizerStateCache* cache;
    IResourceManager* particleSystems;
    bool particlesFromRasterizer = false;
    float fade = 0.0f;
    // Every live instance; each knows its index.
    std::vector<CModelInstance*> instances;
    std::int32_t currentSlot = 1;
    std::int32_t previousSlot = 0;
    CWorkerPool* workerPool = nullptr;
    IRasterizerContext* workerContext = nullptr;
    CCriticalSection* managerLock = nullptr;
};

} // namespace Engine
