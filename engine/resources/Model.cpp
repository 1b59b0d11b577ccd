/*
 * Loads models from their file and manages the instances made of them. CModel::Parse fills the
 * node, child, particle and light tables from memory; LoadFromFile then reads the material set,
 * acquires the outside resources and loads the meshes, and undoes everything through ReleaseData
 * if a required step fails. CModelManager creates the models, keeps an unordered list of instances
 * that each know their own index, and owns the skinning worker. Its Init has to succeed before
 * skinning jobs are accepted.
 */
#include "engine/resources/Model.h"

#include "core/math/OrientedBox.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/resources/RecordIo.h"
#include "core/Threads.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/models/ModelInstance.h"
#include "engine/scene/models/SkinningJob.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Engine {

namespace {

// Ten floats, 40 bytes: position, rotation with w last, scale. The record sizes count on this
// length.
CTransform ReadTransform(CRecordReader& reader)
{
    CTransform transform;
    transform.position.x = reader.F32();
    transform.position.y = reader.F32();
    transform.position.z = reader.F32();
    transform.rotation.x = reader.F32();
    transform.rotation.y = reader.F32();
    transform.rotation.z = reader.F32();
    transform.rotation.w = reader.F32();
    transform.scale.x = reader.F32();
    transform.scale.y = reader.F32();
    transform.scale.z = reader.F32();
    return transform;
}

// The last byte is overwritten, so a name of 64 characters is cut to 63. Node names do not come
// through here, because their array has a spare byte.
void ReadName(CRecordReader& reader, char* name, std::uint32_t bytes)
{
    reader.Bytes(name, bytes);
    name[bytes - 1] = '\0';
}

// Each table must fit in what is left of the data before anything is read.
bool Fits(const CRecordReader& reader, std::uint32_t count, std::uint32_t recordBytes)
{
    // The 64-bit product keeps a large count from wrapping: 0x1999999A nodes of 160 bytes would
    // come out as 64 in 32 bits and seem to fit.
    return reader.Ok() && std::uint64_t(count) * recordBytes <= reader.Remaining();
}

constexpr std::int32_t kLightTypeCount = 3; // point, spot, directional
// At least 256 KiB, as every thread of the program gets.
constexpr std::uint32_t kSkinningStackBytes = 0x40000;

bool IsNodeIndex(std::int32_t index, std::size_t nodeCount)
{
    return index >= 0 && static_cast<std::size_t>(index) < nodeCount;
}

} // namespace

// Runs at the end of Parse, so later code can index the tables with the file's numbers. It needs
// the tables already filled, since each index is compared with a final table size.
bool CModel::AreIndicesValid() const
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A negative parent marks a root. Node 3 may have parent 2, but 3 or 4 is refused, which
        // also rules out cycles along the parents.
        const Anim::SModelNode& node = nodes[i];
        // Parents come before their children, so a pose is one pass in node order.
        if (node.parent >= 0 && static_cast<std::size_t>(node.parent) >= i)
            return false;
        // A child range may end exactly at the end of the table, so an empty range with firstChild
        // equal to the table size passes.
        if (std::uint64_t(node.firstChild) + node.childCount > childIndices.size())
            return false;
    }
    for (std::uint32_t child : childIndices)
        if (child >= nodes.size())
            return false;
    for (const SModelParticleAttachment& particle : particles)
        if (!IsNodeIndex(particle.node, nodes.size()))
            return false;
    for (const SModelLight& light : lights)
        if (!IsNodeIndex(light.node, nodes.size()) || light.type < 0 || light.type >= kLightTypeCount)
            return false;
    return true;
}

CModel::CModel(CRasterizerStateCache* cache, IResourceManager* manager, IResourceManager* particleSystems,
               std::int32_t param)
    : IManagedEngineResource(cache ? cache->GetRasterizer() : nullptr, manager, param), cache(cache), particleSystems(particleSystems)
{
}

CModel::~CModel() { CModel::ReleaseData(); }

// Reads six header words, then the tables in file order. Each count is checked just before its
// table is sized, so a false count cannot cause an allocation larger than the data justifies.
bool CModel::Parse()
{
    CStreamInMem* stream = GetStream();
    if (!stream)
        return false;
    CRecordReader reader(stream->CurrentPointer(), stream->Size() - stream->Tell());
    reservedWord = reader.U32();
    const std::uint32_t nodeCount = reader.U32();
    const std::uint32_t childCount = reader.U32();
    const std::uint32_t meshCount = reader.U32();
    const std::uint32_t particleCount = reader.U32();
    const std::uint32_t lightCount = reader.U32();

    if (!Fits(reader, nodeCount, kModelNodeBytes))
        return false;
    nodes.resize(nodeCount);
    for (Anim::SModelNode& node : nodes) {
        // The array is 65 bytes long, so a full 64-character name is kept whole and the terminator
        // goes behind it.
        reader.Bytes(node.name, Anim::kModelNodeNameBytes);
        node.name[Anim::kModelNodeNameBytes] = '\0';
        node.reserved = reader.U32();
        node.local = ReadTransform(reader);
        node.bind = ReadTransform(reader);
        node.parent = reader.S32();
        node.firstChild = reader.U32();
        node.childCount = reader.U32();
    }
    if (!Fits(reader, childCount, 4))
        return false;
    childIndices.resize(childCount);
    for (std::uint32_t& index : childIndices)
        index = reader.U32();
    // The mesh slots are only room in the file: the meshes live in our own array.
    if (!Fits(reader, meshCount, 4))
        return false;
    // The slots are skipped, but their count has passed the size check, and this bounds the
    // reserve in LoadMeshes.
    reader.Skip(std::uint64_t(meshCount) * 4);
    meshSlotCount = meshCount;
    if (!Fits(reader, particleCount, kModelParticleBytes))
        return false;
    particles.resize(particleCount);
    for (SModelParticleAttachment& particle : particles) {
        particle.node = reader.S32();
        particle.local = ReadTransform(reader);
        ReadName(reader, particle.name, kModelNameBytes);
        reader.Skip(4); // handle field, -1 in the file
    }
    if (!Fits(reader, lightCount, kModelLightBytes))
        return false;
    lights.resize(lightCount);
    for (SModelLight& light : lights) {
        light.node = reader.S32();
        light.local = ReadTransform(reader);
        light.type = reader.S32();
        ReadName(reader, light.texture, kModelNameBytes);
        for (float& value : light.color)
            value = reader.F32();
        for (float& value : light.secondColor)
            value = reader.F32();
        light.range = reader.F32();
        light.falloffAngle = reader.F32();
        light.intensity = reader.F32();
        light.flags = reader.U32();
        reader.Skip(4); // handle field, -1 in the file
    }
    return reader.Ok() && AreIndicesValid();
}

// The order matters: the material set follows the model data in the file, and LoadMeshes checks
// material indices against it. A particle system or light texture that cannot be had does not fail
// the load; its handle just stays unusable.
bool CModel::LoadFromFile(IFile* file)
{
    bool ok = IResource::LoadFromFile(file);
    if (ok) {
        materialSet = new (std::nothrow) CMultiMaterial(cache);
        ok = materialSet && materialSet->LoadFromFile(file);
    }
    if (ok) {
        // Every entry starts at -1, so the handles stay parallel to the attachments and
        // ReleaseData can tell which ones were really acquired.
        particleHandles.assign(particles.size(), -1);
        for (std::size_t i = 0; i < particles.size(); ++i)
            if (particleSystems && particles[i].name[0])
                particleHandles[i] = particleSystems->Acquire(particles[i].name, 0);
        lightTextures.assign(lights.size(), -1);
        CTextureManager* textures = GetTextureManager();
        for (std::size_t i = 0; i < lights.size(); ++i)
            if ((lights[i].flags & kLightFlagProjectedTexture) && textures)
                lightTextures[i] = textures->Load(lights[i].texture, 2);
        ok = LoadMeshes(file);
    }
    if (!ok)
        ReleaseData();
    return ok;
}

// Loads the meshes one after another from the current file position and grows the model's box
// around them in bind pose. With no meshes the box stays a point at the origin.
bool CModel::LoadMeshes(IFile* file)
{
    boundingBox = CBoundingBox(CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 0.0f));
    meshes.reserve(meshSlotCount);
    for (std::uint32_t i = 0; i < meshSlotCount; ++i) {
        auto* mesh = new (std::nothrow) CMesh(cache);
        if (!mesh)
            return false;
        // The mesh is stored before it is loaded, so that ReleaseData also frees one whose load
        // fails.
        meshes.push_back(mesh);
        if (!mesh->LoadFromFile(file))
            return false;
        const std::int32_t node = mesh->GetNodeIndex();
        // -1 means the mesh has no node and its box is used as it is; other negative values are
        // refused.
        if (node != -1 && !IsNodeIndex(node, nodes.size()))
            return false; // a node the model does not have
        const std::uint32_t materialCount = materialSet ? materialSet->GetMaterialCount() : 0;
        for (std::uint32_t s = 0; s < mesh->GetSubMeshCount(); ++s)
            if (mesh->GetSubMesh(s)->materialIndex >= materialCount)
                return false;
        COrientedBox box;
        box.FromBoundingBox(mesh->GetBoundingBox());
        // Only the node's own bind transform is applied; the parents are not walked.
        if (node >= 0)
            box.Transform(nodes[static_cast<std::size_t>(node)].bind);
        const CBoundingBox placed = box.GetBoundingBox();
        // The first box replaces the initial one instead of merging with it, since merging would
        // pull in the origin: a single mesh from x = 5 to 6 would give 0 to 6.
        if (i == 0)
            boundingBox = placed;
        else
            boundingBox.Merge(placed);
    }
    return true;
}

// Works on a partly loaded model as well, because null pointers, empty arrays and -1 handles are
// skipped. Handles go back to the managers they came from, so those have to outlive the model's
// data.
void CModel::ReleaseData()
{
    // A verdict on the old data must not carry over to the next load.
    instanceCheck = 0;
    nodes.clear();
    childIndices.clear();
    if (materialSet)
        materialSet->Release();
    materialSet = nullptr;
    for (CMesh* mesh : meshes)
        if (mesh)
            mesh->Release();
    meshes.clear();
    meshSlotCount = 0;
    if (particleSystems)
        for (std::int32_t handle : particleHandles)
            if (handle != -1)
                particleSystems->Release(handle);
    particleHandles.clear();
    particles.clear();
    if (CTextureManager* textures = GetTextureManager())
        for (std::int32_t handle : lightTextures)
            if (handle != -1)
                textures->Release(handle);
    lightTextures.clear();
    lights.clear();
    IResource::ReleaseData();
}

// For a node with firstChild 5 and childCount 3, i = 1 reads childIndices[6], while i = 3 gives
// -1.
std::int32_t CModel::GetChild(std::uint32_t node, std::uint32_t i) const
{
    if (node >= nodes.size() || i >= nodes[node].childCount)
        return -1;
    const std::uint64_t at = std::uint64_t(nodes[node].firstChild) + i;
    return at < childIndices.size() ? static_cast<std::int32_t>(childIndices[at]) : -1;
}

std::int32_t CModel::FindNodeIndex(const char* name) const
{
    if (!name)
        return -1;
    // A linear search, so callers that need a node often do better to keep the index.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (std::strncmp(nodes[i].name, name, Anim::kModelNodeNameBytes) == 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

// The rasterizer itself serves as the state cache here. The other constructor leaves
// particlesFromRasterizer false, so the particle manager given there is used even when it is null.
CModelManager::CModelManager(CRasterizer* rasterizer)
    : CEngineResourceManager(rasterizer), cache(rasterizer), particleSystems(nullptr), particlesFromRasterizer(true)
{
}

CModel* CModelManager::CreateResource(int param)
{
    // The particle-system manager is made after this one: look it up when a model is.
    IResourceManager* particles = particleSystems;
    if (particlesFromRasterizer && rasterizer)
        particles = rasterizer->GetParticleSystemManager();
    return new (std::nothrow) CModel(cache, this, particles, param);
}

// Starting with Unload makes a repeated Init begin from nothing. After a failure the parts already
// made stay until the next Unload, which the destructor also runs.
bool CModelManager::Init()
{
    Unload();
    if (!CEngineResourceManager::Init())
        return false;
    managerLock = CCriticalSection::Create();
    if (!managerLock)
        return false;
    // The context comes first because the pool is built on it.
    workerContext = new (std::nothrow) CSkinningWorkerContext();
    if (!workerContext)
        return false;
    workerPool = new (std::nothrow) CWorkerPool(workerContext);
    return workerPool && workerPool->Start(kSkinningStackBytes, CThread::kPriorityNormal);
}

// Takes things down in reverse order of Init: the pool is stopped and deleted before its context,
// and the models go last. Null members are accepted, so it can run before Init or twice.
void CModelManager::Unload()
{
    // Instances still alive belong to their holders; they only leave the list.
    for (CModelInstance* instance : instances)
        instance->SetListIndex(-1);
    instances.clear();
    if (workerPool)
        workerPool->Stop();
    delete workerPool;
    workerPool = nullptr;
    delete workerContext;
    workerContext = nullptr;
    CCriticalSection::Destroy(managerLock);
    managerLock = nullptr;
    CEngineResourceManager::Shutdown();
}

// Without a working pool the job is dropped and the caller is not told; HasSkinningWorker gives
// the answer beforehand.
void CModelManager::SubmitSkinning(CWorkerThreadJob* job)
{
    if (HasSkinningWorker())
        workerPool->Submit(job);
}

CModelInstance* CModelManager::CreateInstance(std::int32_t handle, std::uint32_t nodeFlags)
{
    if (handle == -1)
        return nullptr;
    auto* instance = new (std::nothrow) CModelInstance(rasterizer, this, nodeFlags);
    if (!instance)
        return nullptr;
    // The size before the push is the index of the new entry: with three instances listed, the
    // fourth gets 3.
    instance->SetListIndex(static_cast<std::int32_t>(instances.size()));
    instances.push_back(instance);
    // The instance is already listed when the model is bound; on failure the creator's reference
    // is given up here, not by the caller.
    if (!instance->SetModel(handle)) {
        instance->Release();
        return nullptr;
    }
    return instance;
}

// The handle acquired here is held only for the duration of the call and released whether or not
// an instance was made, so the caller has no model handle to give back.
CModelInstance* CModelManager::CreateInstanceByName(const char* fileName, std::uint32_t nodeFlags)
{
    const std::int32_t handle = fileName ? Acquire(fileName) : -1;
    if (handle == -1)
        return nullptr;
    CModelInstance* instance = CreateInstance(handle, nodeFlags);
    Release(handle);
    return instance;
}

CEngineModelWrapper* CModelManager::CreateModelWrapper(std::int32_t handle, std::uint32_t nodeFlags)
{
    CModelInstance* instance = CreateInstance(handle, nodeFlags);
    if (!instance)
        return nullptr;
    auto* wrapper = new (std::nothrow) CEngineModelWrapper(rasterizer);
    if (wrapper && !wrapper->Attach(instance)) {
        delete wrapper;
        wrapper = nullptr;
    }
    // Drops the creator's reference on success and failure alike. It has to come after Attach, or
    // the instance could be gone before the wrapper takes hold of it.
    instance->Release();
    return wrapper;
}

CEngineModelWrapper* CModelManager::CreateModelWrapperByName(const char* fileName, std::uint32_t nodeFlags)
{
    const std::int32_t handle = fileName ? Acquire(fileName) : -1;
    if (handle == -1)
        return nullptr;
    CEngineModelWrapper* wrapper = CreateModelWrapper(handle, nodeFlags);
    Release(handle);
    return wrapper;
}

// Constant-time removal that does not keep the list order. With four instances, removing index 1
// moves the entry at 3 to 1 and tells it so.
void CModelManager::RemoveInstance(CModelInstance* instance)
{
    const std::int32_t index = instance ? instance->GetListIndex() : -1;
    // Comparing the entry itself catches an index that belongs to another manager's list; -1 makes
    // a second removal do nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= instances.size() || instances[index] != instance)
        return;
    instances[index] = instances.back();
    instances.pop_back();
    // When the removed entry was the last, index now equals the size and there is no moved entry
    // to renumber.
    if (static_cast<std::size_t>(index) < instances.size())
        instances[index]->SetListIndex(index);
    instance->SetListIndex(-1);
}

// A full fade takes one second of frame time. Negative times count as 0, and an overshoot such as
// 0.9 + 0.25 is held at 1.
void CModelManager::UpdateFade(float frameSeconds) { fade = std::min(1.0f, fade + std::max(0.0f, frameSeconds)); }

} // namespace Engine
