// A model instance bound to its model: its pose and mesh records, its node
// operations, clip planes and diagnostics. Its drawing is in
// ModelInstanceRender.cpp, its layers in ModelInstanceLayers.cpp, its
// attached effects in ModelAttachments.cpp.

#include "engine/scene/models/ModelInstance.h"

#include "core/math/Plane.h"
#include "core/math/Triangle.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/VertexFormat.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Model.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/scene/models/SkinningJob.h"
#include "engine/scene/models/SkinningKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace Engine {

namespace {

// The skinning kernels read the skinned layout and index the skinning
// matrices by the four bone indices of every vertex they skin.
const char* CheckSkinnedVertices(const CVertexBuffer& vertices, const SMeshSkinRange* ranges, std::uint32_t bones)
{
    // A mask, not an exact value: all six bits must be set, and a format may carry more.
    constexpr std::uint32_t kSkinnedLayout = 0x7E; // position, weights, indices, normal, tangent, binormal
    const std::uint32_t stride = GetVertexSize(vertices.GetFormat());
    if ((vertices.GetFormat() & kSkinnedLayout) != kSkinnedLayout || stride < kSkinSourceMinStride)
        return "a skinned mesh's vertices lack the skinned layout";
    const std::uint8_t* data = vertices.GetCopy();
    // The product is taken in 64 bits so a large vertex count cannot wrap and slip past the size
    // test.
    if (!data || std::uint64_t(vertices.GetVertexCount()) * stride > vertices.GetSize())
        return "a skinned mesh keeps no copy of its vertices";
    // Only vertices inside the ranges are checked, since those are the ones skinned. CheckModel
    // has already held the ranges to the vertex count, and without that this loop could read past
    // the copy.
    for (std::uint32_t r = 0; r < kMeshSkinRangeCount; ++r)
        for (std::uint64_t v = ranges[r].firstVertex; v < std::uint64_t(ranges[r].firstVertex) + ranges[r].vertexCount;
             ++v)
            for (std::uint32_t k = 0; k < 4; ++k)
                if (data[v * stride + kSkinSourceIndices + k] >= bones)
                    return "a vertex names a bone the model does not have";
    return nullptr;
}

// Gives the first fault as text, or null when there is none. Later code leans on these tests and
// does not repeat them: the pose loop indexes parents, and the mesh loops use buffers and bone
// indices as they are.
const char* CheckModel(const CModel& model)
{
    const std::uint32_t bones = model.GetNodeCount();
    for (std::uint32_t b = 0; b < bones; ++b) {
        const std::int32_t parent = model.GetNode(b)->parent;
        // Bone 2 may name -1 (no parent), 0 or 1, but not itself or a later bone; bone 0 therefore
        // must be a root. UpdateDependentState relies on it to compute the whole pose in one
        // forward pass.
        if (parent < -1 || parent >= static_cast<std::int32_t>(b))
            return "a bone's parent does not come before it";
    }
    for (std::uint32_t i = 0; i < model.GetMeshCount(); ++i) {
        const CMesh* mesh = model.GetMesh(i);
        if (!mesh || !mesh->GetVertexBuffer() || !mesh->GetIndexBuffer())
            return "a mesh has no buffers";
        const std::int32_t bone = mesh->GetNodeIndex();
        if (bone < -1 || bone >= static_cast<std::int32_t>(bones))
            return "a mesh hangs on a bone the model does not have";
        const std::uint32_t vertices = mesh->GetVertexBuffer()->GetVertexCount();
        const CIndexBuffer& indices = *mesh->GetIndexBuffer();
        for (std::uint32_t p = 0; p < mesh->GetSubMeshCount(); ++p) {
            const SSubMesh* part = mesh->GetSubMesh(p);
            if (std::uint64_t(part->firstIndex) + part->indexCount > indices.GetIndexCount())
                return "a part's index range passes the end of its index buffer";
        }
        if (!indices.IndicesFit(vertices))
            return "an index names a vertex the mesh does not have";
        if (const SMeshSkinRange* ranges = mesh->GetSkinRanges()) {
            for (std::uint32_t r = 0; r < kMeshSkinRangeCount; ++r)
                if (std::uint64_t(ranges[r].firstVertex) + ranges[r].vertexCount > vertices)
                    return "an influence range passes the end of the vertex buffer";
            if (const char* fault = CheckSkinnedVertices(*mesh->GetVertexBuffer(), ranges, bones))
                return fault;
        }
    }
    return nullptr;
}

// The model's data checked once per load; a refusal says so once.
bool IsModelSound(CModel& model)
{
    // The verdict is kept on the model: 0 is not yet checked, 1 sound, -1 refused. Later instances
    // of the same model read it and skip the walk over the meshes and skinned vertices.
    if (model.GetInstanceCheck() == 0) {
        const char* fault = CheckModel(model);
        model.SetInstanceCheck(fault ? -1 : 1);
        if (fault)
            std::fprintf(stderr, "Model %s refused: %s\n", model.GetName().c_str(), fault);
    }
    return model.GetInstanceCheck() > 0;
}

void DrawAxes(IDbgDraw& draw, const CVector3& at, const CQuaternion& rotation, float length)
{
    draw.DrawLine(at, at + rotation.Rotate(CVector3(length, 0, 0)), CColor(1, 0, 0, 1));
    draw.DrawLine(at, at + rotation.Rotate(CVector3(0, length, 0)), CColor(0, 1, 0, 1));
    draw.DrawLine(at, at + rotation.Rotate(CVector3(0, 0, length)), CColor(0, 0, 1, 1));
}

// Puts the bytes together low byte first, so neither alignment nor the machine's byte order
// matters: 0x34, 0x12 gives 0x1234. Any width other than 4 is read as two bytes.
std::uint32_t ReadIndex(const std::uint8_t* data, std::uint32_t indexBytes, std::uint64_t i)
{
    const std::uint8_t* p = data + i * indexBytes;
    std::uint32_t value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
    if (indexBytes == 4)
        value |= (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return value;
}

} // namespace

// A null renderable, or one that is not a model instance's own, fails the dynamic_cast and gives
// null.
CModelInstance* GetModelInstance(IRenderable* renderable)
{
    auto* own = dynamic_cast<CModelInstance::CRenderable*>(renderable);
    return own ? &own->owner : nullptr;
}

// lightMask starts as one bit picked by the static flag, 1 for static and 2 for other instances;
// AcceptsLightMask compares a caller's mask with it.
CModelInstance::CModelInstance(CRasterizer* rasterizer, CModelManager* manager, std::uint32_t nodeFlags)
    : CDrawableEngineNode(rasterizer, nodeFlags), manager(manager), lightMask((nodeFlags & kStatic) ? 1u : 2u)
{
}

CModelInstance::~CModelInstance()
{
    if (manager)
        manager->RemoveInstance(this);
    ReleaseModel();
}

// Binding ---------------------------------------------------------------------------------

bool CModelInstance::SetModel(std::int32_t handle)
{
    // Lets go of the old model before anything else, so a failed bind leaves the instance empty,
    // not on its former model. Each step below runs only while valid holds, and any failure ends
    // in ReleaseModel, which undoes whatever part was done.
    ReleaseModel();
    modelHandle = handle;
    valid = handle != -1 && manager;
    if (valid) {
        // Records whether a reference was taken, because ReleaseModel must give back exactly that
        // one, also when a later step fails.
        holdsHandle = manager->AddRef(handle) > 0;
        model = manager->GetModel(handle);
        valid = model && model->IsLoaded();
    }
    if (valid)
        valid = model->GetRasterizer() == rasterizer;
    if (valid)
        valid = IsModelSound(*model);
    if (valid) {
        boneCount = model->GetNodeCount();
        bonePoses = new (std::nothrow) SBonePose[boneCount];
        skinMatrices = new (std::nothrow) CMatrix44[boneCount];
        valid = bonePoses && skinMatrices;
    }
    if (valid) {
        valid = CreateMeshInstances();
        if (valid) {
            CreateParticleAttachments();
            CreateLightAttachments();
        }
    }
    if (!valid)
        ReleaseModel();
    Invalidate();
    return valid;
}

void CModelInstance::ReleaseModel()
{
    // A pending job reads the records, matrices and buffers freed below.
    WaitForSkinning();
    ReleaseLightAttachments();
    ReleaseParticleAttachments();
    if (materialInstance)
        materialInstance->Release();
    materialInstance = nullptr;
    FreeMeshInstances();
    ClearAnimLayers();
    delete[] skinMatrices;
    skinMatrices = nullptr;
    delete[] bonePoses;
    bonePoses = nullptr;
    boneCount = 0;
    // Released only after the mesh records, which point at the model's meshes, are gone.
    if (holdsHandle)
        manager->Release(modelHandle);
    holdsHandle = false;
    modelHandle = -1;
    model = nullptr;
    valid = false;
    // Named with its class because CModelInstance::DetachAll calls ReleaseModel; a plain call
    // would recurse without end.
    CDrawableEngineNode::DetachAll();
}

void CModelInstance::DetachAll() { ReleaseModel(); }

bool CModelInstance::CreateMeshInstances()
{
    const std::uint32_t count = model->GetMeshCount();
    if (count == 0)
        return true;
    meshInstances = new (std::nothrow) SMeshInstanceData[count];
    if (!meshInstances)
        return false;
    // Set before the loop so that a failure part way leaves a count that matches the array, which
    // ReleaseModel then frees.
    meshCount = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        SMeshInstanceData& record = meshInstances[i];
        CMesh* mesh = model->GetMesh(i);
        record.Mesh = mesh;
        // Starting values in the mesh's own space; UpdateDependentState replaces all three bounds
        // with world-space ones.
        record.WorldBox = mesh->GetBoundingBox();
        record.WorldOrientedBox.FromBoundingBox(record.WorldBox);
        record.WorldSphere = record.WorldOrientedBox.GetBoundingSphere();
        SMeshDeclarations declarations;
        if (!GetMeshDeclarations(*rasterizer, mesh->GetVertexBuffer()->GetFormat(), mesh->IsSkinned(), declarations))
            return false;
        std::copy(std::begin(declarations.declarations), std::end(declarations.declarations), record.Declarations);
        if (mesh->IsSkinned()) {
            if (!record.Skin.MakeJob(rasterizer))
                return false;
        }
    }
    return true;
}

void CModelInstance::FreeMeshInstances()
{
    // Each record waits for its run before its job and buffers go.
    delete[] meshInstances;
    meshInstances = nullptr;
    meshCount = 0;
}

CBoundingBox CModelInstance::GetModelBoundingBox() const
{
    return model ? model->GetBoundingBox() : CBoundingBox(CVector3(0, 0, 0), CVector3(0, 0, 0));
}

// Node operations ------------------------------------------------------------------------

bool CModelInstance::IsBusy() const
{
    // Holding an attachment array is enough, whether or not its effects are switched on, so such
    // an instance stays busy until its model is released.
    if (lightAttachments || particleAttachments)
        return true;
    for (const CEngineNode* child : children)
        if (child->IsBusy())
            return true;
    return false;
}

std::int32_t CModelInstance::FindBone(const char* name) const { return model ? model->FindNodeIndex(name) : -1; }

CTransform CModelInstance::GetAttachTransform(std::int32_t bone)
{
    // An index that names no bone, -1 included, means the instance itself, which needs only the
    // world transform and not the pose.
    if (bone < 0 || static_cast<std::uint32_t>(bone) >= boneCount) {
        EnsureWorldTransform();
        return worldTransform;
    }
    EnsureDependentState();
    return bonePoses[bone].World;
}

void CModelInstance::Update(float timeStep) { UpdateWithMotion(timeStep, nullptr); }

void CModelInstance::UpdateWithMotion(float timeStep, const CTransform* motion)
{
    // Kept until UpdateDependentState next builds the pose, which may be after several updates, so
    // the reset is not lost in between.
    if (GetResetPrevious())
        resetMotion = true;
    UpdateBlend(timeStep);
    // Without a motion from the caller the layers get motionTransform, the instance's own movement
    // as UpdateWorldTransform last worked it out.
    UpdateAnimLayers(timeStep, motion ? *motion : motionTransform);
    UpdatePreviousTransform(timeStep);
}

void CModelInstance::UpdateWorldTransform()
{
    CDrawableEngineNode::UpdateWorldTransform();
    // Carries the model's fixed box into the world, so these bounds follow the instance but not
    // its pose; boundingBox, built with the pose, does.
    COrientedBox box;
    box.FromBoundingBox(GetModelBoundingBox());
    box.Transform(worldTransform);
    visibilityBox = box.GetBoundingBox();
    boundingSphere = box.GetBoundingSphere();
    // The movement from the previous placement to this one, seen from the previous: without
    // rotation or scale, going from x = 2 to x = 5 gives x = 3.
    previousWorldTransform.GetInverse().Combine(motionTransform, worldTransform);
}

void CModelInstance::WaitForSkinning()
{
    for (std::uint32_t i = 0; i < meshCount; ++i)
        meshInstances[i].Skin.Settle();
}

void CModelInstance::SkinInline(std::uint32_t mesh)
{
    if (mesh >= meshCount || !meshInstances[mesh].Skin.GetJob() || !rasterizer)
        return;
    SMeshInstanceData& record = meshInstances[mesh];
    // A run still pending for this record is finished first, since the new request works on the
    // same skin data.
    record.Skin.Settle();
    SSkinRequest request;
    request.source = record.Mesh->GetVertexBuffer();
    request.ranges = record.Mesh->GetSkinRanges();
    request.skinMatrices = skinMatrices;
    request.skin = &record.Skin;
    request.slot = manager ? manager->GetCurrentSlot() : 1;
    request.previousSlot = manager ? manager->GetPreviousSlot() : 0;
    request.frame = static_cast<std::int32_t>(rasterizer->GetFrameIndex());
    SkinMeshRecord(rasterizer, request, false);
}

void CModelInstance::UpdateDependentState()
{
    // The pose rewrites the skinning matrices a pending job may be reading,
    // also for a mesh that was requested and then not drawn.
    WaitForSkinning();
    CDrawableEngineNode::UpdateDependentState();
    if (!valid)
        return;
    EvaluateAnimLayers();
    const CVector3 origin = worldTransform.position;
    // Starts as a point at the instance's origin and grows by each bone position and each mesh
    // box, so it contains the origin even when no mesh does.
    boundingBox = CBoundingBox(origin, origin);
    const CTransform inverseWorld = worldTransform.GetInverse();
    for (std::uint32_t b = 0; b < boneCount; ++b) {
        SBonePose& pose = bonePoses[b];
        const Anim::SModelNode& bone = *model->GetNode(b);
        // The last pose's matrix has to be saved before the new one overwrites it. After a reset
        // both end up equal, so the bone shows no movement for that pose.
        if (!resetMotion)
            pose.PrevWorldMatrix = pose.WorldMatrix;
        // AnimPose is applied on top of the bone's rest transform, so an identity AnimPose leaves
        // the rest pose.
        bone.local.Combine(pose.Local, pose.AnimPose);
        // Checked at binding: a parent comes before its children.
        const CTransform& parent = bone.parent < 0 ? worldTransform : bonePoses[bone.parent].World;
        parent.Combine(pose.World, pose.Local);
        pose.World.ToMatrix(pose.WorldMatrix);
        CTransform modelSpace;
        inverseWorld.Combine(modelSpace, pose.World);
        CTransform skin;
        // Takes a vertex from the bind pose to the current pose within model space. A bone bound
        // at x = 1 and now at x = 3, unrotated and unscaled, gives a shift of 2; one still in its
        // bind pose gives the identity.
        modelSpace.Combine(skin, bone.bind.GetInverse());
        skin.ToMatrix(skinMatrices[b]);
        boundingBox.AddPoint(pose.World.position);
        if (resetMotion)
            pose.PrevWorldMatrix = pose.WorldMatrix;
    }
    resetMotion = false;
    for (std::uint32_t i = 0; i < meshCount; ++i) {
        SMeshInstanceData& record = meshInstances[i];
        const std::int32_t bone = record.Mesh->GetNodeIndex();
        record.WorldOrientedBox.FromBoundingBox(record.Mesh->GetBoundingBox());
        // A mesh without a bone hangs on the instance itself; otherwise its box follows the bone
        // just posed, which is why this loop runs after the bone loop.
        record.WorldOrientedBox.Transform(bone < 0 ? worldTransform : bonePoses[bone].World);
        record.WorldBox = record.WorldOrientedBox.GetBoundingBox();
        record.WorldSphere = record.WorldOrientedBox.GetBoundingSphere();
        boundingBox.Merge(record.WorldBox);
    }
}

bool CModelInstance::AcceptsLightMask(std::uint32_t mask)
{
    // An instance that casts no shadows refuses every mask; otherwise one shared bit is enough:
    // with lightMask 2, masks 2 and 3 pass and 1 does not.
    if (flags & kNoShadows)
        return false;
    return (mask & lightMask) != 0;
}

// Flags -----------------------------------------------------------------------------------

void CModelInstance::SetCastShadows(bool on) { flags = on ? (flags & ~kNoShadows) : (flags | kNoShadows); }

void CModelInstance::SetInstancingAllowed(bool on)
{
    flags = on ? (flags | kInstancingAllowed) : (flags & ~kInstancingAllowed);
}

void CModelInstance::SetAggregatable(bool on) { flags = on ? (flags | kAggregatable) : (flags & ~kAggregatable); }

// Clip planes -----------------------------------------------------------------------------

void CModelInstance::AddClipPlane(const CVector4& plane)
{
    // Between PushClipPlanes and PopClipPlanes the list is frozen and changes are dropped. Pop
    // counts the list again, so a plane added in between would be popped without having been
    // pushed.
    if (clipPlanesApplied)
        return;
    clipPlanes.push_back(plane);
    hasClipPlanes = true;
}

void CModelInstance::ClearClipPlanes()
{
    if (clipPlanesApplied)
        return;
    clipPlanes.clear();
    hasClipPlanes = false;
}

void CModelInstance::PushClipPlanes()
{
    clipPlanesApplied = true;
    if (hasClipPlanes && rasterizer)
        for (const CVector4& plane : clipPlanes)
            rasterizer->PushClipPlane(CPlane(CVector3(plane.x, plane.y, plane.z), plane.w));
}

void CModelInstance::PopClipPlanes()
{
    if (hasClipPlanes && rasterizer)
        for (std::size_t i = 0; i < clipPlanes.size(); ++i)
            rasterizer->PopClipPlane();
    clipPlanesApplied = false;
}

// Diagnostics -----------------------------------------------------------------------------

void CModelInstance::DrawDebug()
{
    IDbgDraw* draw = rasterizer ? static_cast<IDbgDraw*>(rasterizer->GetDbgDraw()) : nullptr;
    if (!draw)
        return;
    EnsureDependentState();
    DrawAxes(*draw, worldTransform.position, worldTransform.rotation, kDebugAxisLength);
    for (std::uint32_t b = 0; b < boneCount; ++b) {
        const std::int32_t parent = model->GetNode(b)->parent;
        const CVector3 to = parent < 0 ? worldTransform.position : bonePoses[parent].World.position;
        draw->DrawLine(bonePoses[b].World.position, to, CColor(1, 1, 1, 1));
        DrawAxes(*draw, bonePoses[b].World.position, bonePoses[b].World.rotation, kDebugAxisLength);
    }
    for (std::uint32_t i = 0; i < meshCount; ++i)
        draw->DrawOrientedBox(meshInstances[i].WorldOrientedBox, CColor(0, 1, 0, 1));
    draw->DrawBox(boundingBox, CColor(1, 0, 0, 1));
}

void CModelInstance::DrawStatistics(const CVector2& position)
{
    IDbgDraw* draw = rasterizer ? static_cast<IDbgDraw*>(rasterizer->GetDbgDraw()) : nullptr;
    if (!draw || !model)
        return;
    const CColor red(1, 0, 0, 1);
    CVector2 at = position;
    auto line = [&](const char* format, std::int64_t value) {
        draw->DrawText(at, 1.0f, red, 0, format, static_cast<int>(value));
        at.y += 20.0f;
    };
    if (const CMultiMaterial* materials = model->GetMaterialSet())
        line("Materials: %d", materials->GetMaterialCount());
    std::int64_t parts = 0, vertices = 0, polys = 0;
    for (std::uint32_t i = 0; i < model->GetMeshCount(); ++i) {
        const CMesh* mesh = model->GetMesh(i);
        parts += mesh->GetSubMeshCount();
        vertices += mesh->GetVertexBuffer() ? mesh->GetVertexBuffer()->GetVertexCount() : 0;
        const std::uint32_t code = mesh->GetIndexBuffer() ? mesh->GetIndexBuffer()->GetPrimitiveType() : 0;
        const std::uint32_t perPrimitive = GetVerticesPerPrimitive(code);
        // Counts whole primitives per part: 36 indices at 3 per primitive add 12. A type that
        // reports 0 per primitive adds nothing, which also avoids dividing by zero.
        for (std::uint32_t p = 0; p < mesh->GetSubMeshCount(); ++p)
            polys += perPrimitive ? mesh->GetSubMesh(p)->indexCount / perPrimitive : 0;
    }
    line("Bones: %d", model->GetNodeCount());
    line("Meshes: %d", model->GetMeshCount());
    line("Sub Meshes: %d", parts);
    line("Vertices: %d", vertices);
    line("Polys: %d", polys);
}

// Tests the model's stored triangles in model space and keeps the hit nearest to start. Bones and
// skinning are not applied, so animation does not move what is hit. point and normal are written
// only when the result is true.
bool CModelInstance::IntersectSegment(const CVector3& start, const CVector3& end, CVector3& point, CVector3& normal)
{
    if (!valid)
        return false;
    EnsureWorldTransform();
    float entry = 0.0f, exit = 0.0f;
    if (!visibilityBox.IntersectSegment(start, end, &entry, &exit))
        return false;
    CMatrix44 inverse;
    // A world matrix that cannot be inverted, such as one with a zero scale, counts as no hit.
    if (!worldMatrix.Inverse(inverse))
        return false;
    const CVector3 localStart = inverse.TransformPoint(start);
    const CVector3 localEnd = inverse.TransformPoint(end);
    // Hits on the segment have t from 0 to 1, so 2 lies beyond any of them, and finding it
    // unchanged at the end means no hit.
    float best = 2.0f;
    CVector3 bestPoint, bestNormal;
    for (std::uint32_t i = 0; i < model->GetMeshCount(); ++i) {
        CMesh* mesh = model->GetMesh(i);
        float meshEntry = 0.0f, meshExit = 0.0f;
        if (!mesh->GetBoundingBox().IntersectSegment(localStart, localEnd, &meshEntry, &meshExit))
            continue;
        CVertexBuffer* vertices = mesh->GetVertexBuffer();
        const CIndexBuffer* indices = mesh->GetIndexBuffer();
        const std::uint8_t* positions = vertices->GetWritePointer(0, vertices->GetSize());
        vertices->ClearDirty();
        const std::uint8_t* indexData = indices->GetCopy();
        if (!positions || !indexData)
            continue;
        const std::uint32_t stride = GetVertexSize(vertices->GetFormat());
        const std::uint32_t indexBytes = indices->GetDeviceIndexSize();
        // Takes the smaller of the stated count and what the bytes hold: 100 bytes of 2-byte
        // indices allow at most 50, even if the count says more.
        const std::uint64_t indexLimit = std::min<std::uint64_t>(indices->GetIndexCount(), indices->GetSize() / indexBytes);
        const std::uint32_t vertexCount = vertices->GetVertexCount();
        auto position = [&](std::uint32_t index) {
            float xyz[3];
            std::memcpy(xyz, positions + std::uint64_t(index) * stride, sizeof xyz);
            return CVector3(xyz[0], xyz[1], xyz[2]);
        };
        for (std::uint32_t p = 0; p < mesh->GetSubMeshCount(); ++p) {
            const SSubMesh* part = mesh->GetSubMesh(p);
            const std::uint64_t last = std::min<std::uint64_t>(std::uint64_t(part->firstIndex) + part->indexCount, indexLimit);
            // Reads the part as a plain triangle list and ignores a rest of one or two indices:
            // first 6 and count 8 give last 14, so triangles start at 6 and 9 and the loop stops
            // at 12.
            for (std::uint64_t k = part->firstIndex; k + 3 <= last; k += 3) {
                const std::uint32_t a = ReadIndex(indexData, indexBytes, k);
                const std::uint32_t b = ReadIndex(indexData, indexBytes, k + 1);
                const std::uint32_t c = ReadIndex(indexData, indexBytes, k + 2);
                if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
                    continue;
                const CTriangle triangle(position(a), position(b), position(c));
                CVector3 hit;
                float t = 0.0f;
                if (triangle.IntersectSegment(localStart, localEnd, &hit, &t) && t < best) {
                    best = t;
                    bestPoint = localStart + (localEnd - localStart) * t;
                    bestNormal = triangle.GetNormal();
                }
            }
        }
    }
    if (best > 1.0f)
        return false;
    point = worldMatrix.TransformPoint(bestPoint);
    CMatrix44 inverseTranspose;
    inverse.Transpose(inverseTranspose);
    // Normals go through the inverse transpose, which keeps them perpendicular to the surface
    // under uneven scale; the plain world matrix would tilt them.
    inverseTranspose.TransformDirection(normal, bestNormal);
    return true;
}

} // namespace Engine
