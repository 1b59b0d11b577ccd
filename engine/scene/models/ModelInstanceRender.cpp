// How a model instance reaches the screen: its render elements and shadow
// casters, and the callbacks through which the renderer and the shadow
// passes have it bind and draw its meshes.

#include "engine/device/Rasterizer.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/lights/LightRenderElem.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/MaterialRecord.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Model.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/scene/models/ModelInstance.h"
#include "engine/scene/models/SkinBuffer.h"
#include "engine/scene/models/SkinningJob.h"
#include "engine/scene/nodes/Camera.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr std::uint32_t kVertexAnimFlags = kMeshFlagVertexAnimSize | kMeshFlagVertexAnim1 | kMeshFlagVertexAnim2;

// The bits that depend on the mesh alone; callers add those for dissolving, instancing and the
// silhouette.
std::uint32_t BaseFlags(const CMesh& mesh)
{
    std::uint32_t base = (mesh.GetFlags() & kVertexAnimFlags) ? kElemVertexAnim : 0;
    if (mesh.IsSkinned())
        base |= kElemSkinned;
    return base;
}

// The default is black with alpha 1, so (0, 0, 0, 1) passes while (0, 0, 0, 0.5) does not.
bool IsDefaultObjectColor(const CColor& color)
{
    constexpr float e = 0.00001f;
    return std::fabs(color.r) <= e && std::fabs(color.g) <= e && std::fabs(color.b) <= e &&
           std::fabs(color.a - 1.0f) <= e;
}

// The squared projected size of the sphere along the camera's up axis.
float ScreenMeasure(CCamera& camera, const CSphere& sphere)
{
    const CMatrix44& viewProjection = camera.GetViewProjectionMatrix();
    const CVector3 up = camera.GetWorldMatrix().GetColumn3(1);
    // The two ends of the sphere's diameter along the camera's up axis, so the result does not
    // depend on how the camera is rolled.
    CVector4 ends[2] = {CVector4(sphere.centre - up * sphere.radius, 1.0f),
                        CVector4(sphere.centre + up * sphere.radius, 1.0f)};
    for (CVector4& end : ends) {
        end = viewProjection.TransformVector4(end);
        // Half of the perspective divide makes the full viewport height, -1 to 1, measure 1. A
        // sphere covering 0.4 of the height gives about 0.4 * 0.4 = 0.16, which is
        // kFullSkinningMeasure. A w near zero collapses the point to the origin instead of
        // dividing by it.
        const float scale = std::fabs(end.w) > 1e-12f ? 0.5f / end.w : 0.0f;
        end = CVector4(end.x * scale, end.y * scale, end.z * scale, end.w * scale);
    }
    const float dx = ends[1].x - ends[0].x, dy = ends[1].y - ends[0].y;
    const float dz = ends[1].z - ends[0].z, dw = ends[1].w - ends[0].w;
    return dx * dx + dy * dy + dz * dz + dw * dw;
}

// Turns the matrix about its own position to follow the eye, keeping position and scale. Both are
// read first because SetLookAt overwrites the matrix.
void RebuildBillboard(CMatrix44& matrix, const CVector3& eye, const CVector3& up)
{
    CVector3 scale;
    matrix.GetAxisLengths(scale);
    const CVector3 position = matrix.GetTranslation();
    // The target is the eye mirrored through the position: with the position at (0, 0, 5) and the
    // eye at the origin it is (0, 0, 10), so the matrix looks away from the eye.
    matrix.SetLookAt(position, position - (eye - position), up);
    matrix.ScaleAxes(scale);
}

} // namespace

// The job is given skinMatrices, so the dependent state must be up to date before this call; both
// callers in this file ensure it first.
void CModelInstance::RequestSkinning(SMeshInstanceData& record, std::int32_t quality, std::uint32_t frame)
{
    const std::int32_t f = static_cast<std::int32_t>(frame);
    // A null job means there is nothing to set up or submit for this request.
    if (CSkinningJob* job = record.Skin.Request(quality, f)) {
        job->Setup(record.Mesh->GetVertexBuffer(), record.Mesh->GetSkinRanges(), skinMatrices, &record.Skin,
                   manager ? manager->GetCurrentSlot() : 1, manager ? manager->GetPreviousSlot() : 0, f);
        if (manager)
            manager->SubmitSkinning(job);
    }
}

// Tells whether the mesh may share a draw with other instances. Whatever RenderInstanced does not
// set for one instance rules it out: a material override, dissolving, clip planes or skinned
// vertices.
bool CModelInstance::CanInstanceFor(std::uint32_t mesh, bool forShadows)
{
    CRenderer* renderer = rasterizer ? rasterizer->GetRenderer() : nullptr;
    if (!renderer || !renderer->IsInstancingEnabled() || !(flags & kInstancingAllowed) || materialInstance)
        return false;
    if (dissolving || fullyDissolved || hasClipPlanes)
        return false;
    // The range test comes first because the record is read right after it. Skinned vertices live
    // in a buffer belonging to this instance, which a shared vertex stream cannot supply.
    if (mesh >= meshCount || meshInstances[mesh].Mesh->IsSkinned())
        return false;
    if (forShadows)
        return true;
    // The highlight and object colours reach the shader as pixel constants in BeginRender, and
    // RenderInstanced sets neither. The shadow callbacks do not use them, so a highlighted
    // instance can still have its shadow instanced.
    return !highlightOn && IsDefaultObjectColor(objectColor);
}

bool CModelInstance::CanInstance(std::uint32_t mesh, std::uint32_t) { return CanInstanceFor(mesh, false); }

// Queues the render elements for this frame and asks for the skinning they need. Drawing comes
// later through the callbacks, which pick up the skinned vertices in PrepareMesh.
void CModelInstance::MarkVisible()
{
    CDrawableEngineNode::MarkVisible();
    CCamera* camera = GetActiveCamera();
    CRenderer* renderer = rasterizer ? rasterizer->GetRenderer() : nullptr;
    if (!camera || !renderer || !valid)
        return;
    // The loop reads world boxes and spheres and hands out skinning matrices, all of which would
    // be stale without this.
    EnsureDependentState();
    const bool forward = renderer->IsDeferredDisabled();
    const bool zFill = forward && renderer->IsForwardZFillEnabled();
    const std::uint32_t frame = rasterizer->GetFrameIndex();
    CMultiMaterial* materials = model->GetMaterialSet();
    const bool forced = dissolving || highlightOn;
    const std::uint32_t dissolveBit = dissolving ? kElemDissolving : 0;
    const std::int32_t secondType = GetTranslucentMaterialType(forward);

    for (std::uint32_t i = 0; i < meshCount; ++i) {
        SMeshInstanceData& record = meshInstances[i];
        const CMesh& mesh = *record.Mesh;
        const float depth = GetViewDepth(*camera, record.WorldOrientedBox.centre);
        if (mesh.IsSkinned()) {
            // Quality 1 takes every influence. A mesh flagged for full skinning gets it at any
            // size; others need a measure of at least 0.16, so 0.2 gives 1 and 0.1 gives 0.
            std::int32_t quality = 1;
            if (!(mesh.GetFlags() & kMeshFlagFullSkinning))
                quality = ScreenMeasure(*camera, record.WorldSphere) >= kFullSkinningMeasure ? 1 : 0;
            RequestSkinning(record, quality, frame);
        }
        const std::uint32_t base = BaseFlags(mesh);
        const std::uint32_t instanceBit = CanInstance(i, 0) ? kElemInstanced : 0;
        for (std::uint32_t j = 0; j < mesh.GetSubMeshCount(); ++j) {
            const std::uint32_t s = mesh.GetSubMesh(j)->materialIndex;
            const SMaterialRecord* m = materials ? materials->GetMaterial(materialInstance, s) : nullptr;
            // A part whose material cannot be found is not drawn, while the other parts of the
            // mesh still are.
            if (!m)
                continue;
            const std::uint32_t list = SelectRenderList(forward, *m);
            const std::uint32_t second = GetTranslucentRenderList(forward, *m, forced, objectColor);
            const bool opaque = list == RENDER_LIST_DEFERRED || list == RENDER_LIST_FORWARD;

            SRenderElem elem;
            elem.SetRenderable(&renderable);
            elem.Material = materials;
            elem.SetMaterialInstance(materialInstance);
            elem.SubMaterial = static_cast<std::int32_t>(s);
            elem.InstanceKey = modelHandle;
            elem.MeshIndex = i;
            elem.PartIndex = j;
            elem.Priority = m->values[1];
            elem.ViewDepth = depth;
            // Bit 0x10 of the texture mask is held back here and left to the second element below.
            // In the deferred list a mask of 0x17 splits into 0x07 here and 0x10 there; in the
            // forward list the second element takes 0x16.
            elem.Properties = SRenderElemProperties(
                RemapForwardMaterialType(forward, static_cast<std::int32_t>(m->materialType)),
                m->flags | base | (HasSilhouette() ? kElemSilhouette : 0) | instanceBit | dissolveBit,
                m->textureMask & ~0x10u, static_cast<std::int32_t>(m->sourceBlend),
                static_cast<std::int32_t>(m->destBlend), 3);
            renderer->AddRenderElem(list, elem);

            if (opaque && zFill) {
                // From here on elem is reused: mesh, part, depth and key stay, while Priority and
                // Properties are replaced. The depth fill drops the material's own flags and
                // textures but keeps the bits for skinning, vertex animation, instancing and
                // dissolving.
                elem.Priority = 0;
                elem.Properties = SRenderElemProperties(8, base | instanceBit | dissolveBit, 0, 1, 0, 3);
                renderer->AddRenderElem(RENDER_LIST_ZFILL, elem);
            }
            if (HasSilhouette()) {
                elem.Priority = 0;
                // There is no instancing bit, so the silhouette is queued as a single draw even
                // when the main element can be instanced.
                elem.Properties = SRenderElemProperties(9, m->flags | base | dissolveBit | kElemCopy, 0, 4, 5,
                                                        silhouetteDepthCompare);
                renderer->AddRenderElem(RENDER_LIST_SILHOUETTE, elem);
            }
            if (second != kNoRenderList && opaque) {
                // Has to be set again, since the depth fill or silhouette block may have left it
                // at 0.
                elem.Priority = m->values[1];
                const std::uint32_t textures = m->textureMask & (list == RENDER_LIST_DEFERRED ? 0x10u : 0x16u);
                // The highlight and instancing bits cannot meet here, because CanInstance refuses
                // a highlighted instance.
                elem.Properties = SRenderElemProperties(
                    secondType,
                    m->flags | base | instanceBit | dissolveBit | (highlightOn ? kElemHighlighted : 0) | kElemCopy,
                    textures, 1, 1, 2);
                renderer->AddRenderElem(second, elem);
            }
        }
    }
    if (rasterizer->IsEngineDebug())
        DrawDebug();
}

// The shadow counterpart of MarkVisible. It needs no active camera, so an instance can cast a
// shadow without having been marked visible.
void CModelInstance::SubmitShadowCaster()
{
    CLightManager* lights = rasterizer ? rasterizer->GetLightManager() : nullptr;
    if (!lights || !valid)
        return;
    EnsureDependentState();
    const std::uint32_t frame = rasterizer->GetFrameIndex();
    CMultiMaterial* materials = model->GetMaterialSet();
    for (std::uint32_t i = 0; i < meshCount; ++i) {
        SMeshInstanceData& record = meshInstances[i];
        const CMesh& mesh = *record.Mesh;
        if (mesh.GetFlags() & kMeshFlagNoShadow)
            continue;
        // Shadows ask for the lower quality whatever the mesh's flags or size on screen.
        if (mesh.IsSkinned())
            RequestSkinning(record, 0, frame);
        const std::uint32_t base = BaseFlags(mesh) | (dissolving ? kElemDissolving : 0);
        const std::uint32_t instanceBit = CanInstanceFor(i, true) ? kElemInstanced : 0;
        for (std::uint32_t j = 0; j < mesh.GetSubMeshCount(); ++j) {
            const std::uint32_t s = mesh.GetSubMesh(j)->materialIndex;
            const SMaterialRecord* m = materials ? materials->GetMaterial(materialInstance, s) : nullptr;
            if (!m)
                continue;
            // The dissolve amount travels with the element, because BeginShadowRender sets no
            // dissolve constants.
            lights->AddShadowCasterElem(SLightRenderElem(&renderable, static_cast<std::uint32_t>(modelHandle), i, j,
                                                         m->flags | base | instanceBit, dissolveAmount));
        }
    }
}

// Callbacks -------------------------------------------------------------------------------

void CModelInstance::SetMeshShaderConstants(std::uint32_t mesh)
{
    if (mesh >= meshCount || !rasterizer)
        return;
    const CMesh& data = *meshInstances[mesh].Mesh;
    const std::uint32_t meshFlags = data.GetFlags();
    // The size flag wins over the other two when several are set. A mesh with none of them leaves
    // both registers as they were.
    if (meshFlags & kMeshFlagVertexAnimSize) {
        const CBoundingBox& box = data.GetBoundingBox();
        // The minimum of 3 also keeps 1 / h finite. A box with max.y of 2 and sides of 6 and 8
        // gives h = 3 and r = 0.5 * 10 = 5, sent as 3, 5, 0.333 and 0.2.
        const float h = std::max(box.max.y, kVertexAnimMinHeight);
        const float dx = box.max.x - box.min.x, dz = box.max.z - box.min.z;
        const float r = 0.5f * std::sqrt(dx * dx + dz * dz);
        // A box with no horizontal extent has r = 0 and sends 0 as its inverse instead of dividing
        // by zero.
        rasterizer->SetVSConstant(kVertexAnimSizeRegister, h, r, 1.0f / h, r > 0.0f ? 1.0f / r : 0.0f);
        rasterizer->SetVSConstant(kVertexAnimModeRegister, 0, 0, 0, 0);
    } else if (meshFlags & kMeshFlagVertexAnim1) {
        rasterizer->SetVSConstant(kVertexAnimModeRegister, 0, 0, 0, 1);
    } else if (meshFlags & kMeshFlagVertexAnim2) {
        rasterizer->SetVSConstant(kVertexAnimModeRegister, 0, 0, 0, 2);
    }
}

// Gives this frame's and last frame's world matrix of the mesh, for single draws through
// SetWorldMatrices and for the renderer through the renderable.
void CModelInstance::GetInstanceTransform(std::uint32_t mesh, const CMatrix44& camera, CMatrix44& world,
                                          CMatrix44& previous, bool silhouette)
{
    EnsureDependentState();
    const std::int32_t bone = mesh < meshCount ? meshInstances[mesh].Mesh->GetNodeIndex() : -1;
    // A mesh tied to no bone, or to one out of range, follows the instance as a whole. The sign is
    // tested before the cast, which would turn -1 into a huge index.
    if (bone < 0 || static_cast<std::uint32_t>(bone) >= boneCount) {
        world = worldMatrix;
        previous = previousWorldMatrix;
    } else {
        world = bonePoses[bone].WorldMatrix;
        previous = bonePoses[bone].PrevWorldMatrix;
    }
    // Both matrices are rebuilt with the current camera, so its turning between frames does not
    // appear as motion of the billboard in the velocity output.
    if (mesh < meshCount && (meshInstances[mesh].Mesh->GetFlags() & kMeshFlagBillboard)) {
        const CVector3 eye(camera(0, 3), camera(1, 3), camera(2, 3));
        const CVector3 up = camera.GetColumn3(1);
        RebuildBillboard(world, eye, up);
        RebuildBillboard(previous, eye, up);
    }
    if (silhouette) {
        // The previous matrix is scaled as well, or the enlarged outline would show a false
        // velocity.
        const CVector3 scale(silhouetteScale, silhouetteScale, silhouetteScale);
        world.ScaleAxes(scale);
        previous.ScaleAxes(scale);
    }
}

void CModelInstance::SetWorldMatrices(std::uint32_t mesh, const CMatrix44& camera, bool velocityOutput,
                                      bool silhouette)
{
    CMatrix44 world, previous;
    GetInstanceTransform(mesh, camera, world, previous, silhouette);
    rasterizer->SetWorldMatrix(world);
    if (velocityOutput)
        rasterizer->SetSecondWorldMatrix(previous);
}

// Taking a CSettled makes the caller settle the hand-off before any buffer is touched. Null sends
// the caller to the mesh's own vertices.
CSkinBuffer* CModelInstance::CurrentSkinBuffer(const CSkinHandoff::CSettled& skin)
{
    // Vertices skinned for another frame are not used, since the pose may have changed since then.
    if (!rasterizer || skin.GetSkinnedFrame() != static_cast<std::int32_t>(rasterizer->GetFrameIndex()))
        return nullptr;
    CSkinBuffer* buffer = skin.GetCurrentBuffer();
    // Upload comes last, so it is not tried on a buffer that has no vertex buffer, and its failure
    // also yields null.
    return buffer && buffer->GetVertexBuffer(0) && buffer->Upload() ? buffer : nullptr;
}

// Binds everything one mesh needs except its textures and the pixel constants, which BeginRender
// adds. FinishMesh must follow, to take the clip planes off again.
void CModelInstance::PrepareMesh(std::uint32_t mesh, const CMatrix44& camera, bool velocityOutput, bool silhouette)
{
    if (mesh >= meshCount || !rasterizer)
        return;
    SMeshInstanceData& record = meshInstances[mesh];
    SetWorldMatrices(mesh, camera, velocityOutput, silhouette);
    SetMeshShaderConstants(mesh);
    PushClipPlanes();
    const CSkinHandoff::CSettled skin = record.Skin.Settle();
    // Also the fallback for a skinned mesh without a buffer for this frame: it is drawn from its
    // unskinned vertices.
    CVertexDeclaration* declaration = record.Declarations[MESH_DECL_UNSKINNED];
    CVertexBuffer* stream1 = nullptr;
    CVertexBuffer* stream2 = nullptr;
    if (CSkinBuffer* current = CurrentSkinBuffer(skin)) {
        stream1 = current->GetVertexBuffer(0);
        if (velocityOutput) {
            declaration = record.Declarations[MESH_DECL_SKINNED_VELOCITY];
            CSkinBuffer* before = skin.GetPreviousBuffer();
            // The older buffer counts only if it was skinned exactly one frame ago: in frame 100
            // its frame must be 99. After a gap, say 97, the current buffer is bound twice, so the
            // deformation yields no velocity instead of a jump over several frames.
            const bool lastFrame = skin.GetSkinnedFrames() > 1 &&
                                   skin.GetPreviousSkinnedFrame() + 1 ==
                                       static_cast<std::int32_t>(rasterizer->GetFrameIndex());
            // Last frame's buffer may have been skinned and never drawn.
            stream2 = lastFrame && before && before->GetVertexBuffer(0) && before->Upload() ? before->GetVertexBuffer(0)
                                                                                           : stream1;
        } else {
            declaration = record.Declarations[MESH_DECL_SKINNED];
        }
    }
    const CColor color = GetInstanceColor(silhouette);
    rasterizer->SetVSConstant(kInstanceColorRegister, color.r, color.g, color.b, color.a);
    // The silhouette's own stencil bits are masked out: a silhouetteStencil of 0x40 gives a mask
    // of 0xBF. Other draws write the instance's reference value.
    if (silhouette)
        rasterizer->SetStencilMask(static_cast<std::uint8_t>(~silhouetteStencil));
    else
        rasterizer->SetStencilRef(stencilRef);
    rasterizer->SetVertexDeclaration(declaration);
    rasterizer->SetStreamSources(record.Mesh->GetVertexBuffer(), stream1, stream2);
    rasterizer->SetIndexBuffer(record.Mesh->GetIndexBuffer());
}

void CModelInstance::BeginRender(std::uint32_t mesh, const CMatrix44& camera, bool velocityOutput, bool silhouette,
                                 std::int32_t firstFreePixelConstant)
{
    PrepareMesh(mesh, camera, velocityOutput, silhouette);
    // A negative register means the shader takes no such constants; the mesh is prepared all the
    // same.
    if (!rasterizer || firstFreePixelConstant < 0)
        return;
    // Three registers in a row are used: a first free register of 5 fills 5, 6 and 7. The dissolve
    // amount travels in the fourth component of the first, so the alpha of dissolveColor is not
    // sent.
    const std::uint32_t r = static_cast<std::uint32_t>(firstFreePixelConstant);
    rasterizer->SetPSConstant(r, dissolveColor.r, dissolveColor.g, dissolveColor.b, dissolveAmount);
    rasterizer->SetPSConstant(r + 1, highlightColor.r, highlightColor.g, highlightColor.b, highlightColor.a);
    rasterizer->SetPSConstant(r + 2, objectColor.r, objectColor.g, objectColor.b, objectColor.a);
}

// PrepareMesh cut down for shadows: no velocity, silhouette or instance colour. The clip planes
// pushed here also wait for FinishMesh.
void CModelInstance::BeginShadowRender(std::uint32_t mesh, const CMatrix44& camera, bool fullVertices)
{
    if (mesh >= meshCount || !rasterizer)
        return;
    SMeshInstanceData& record = meshInstances[mesh];
    CMatrix44 world, previous;
    GetInstanceTransform(mesh, camera, world, previous, false);
    rasterizer->SetWorldMatrix(world);
    SetMeshShaderConstants(mesh);
    PushClipPlanes();
    const CSkinHandoff::CSettled skin = record.Skin.Settle();
    rasterizer->SetStencilRef(stencilRef);
    CSkinBuffer* current = CurrentSkinBuffer(skin);
    // Full vertices keep the mesh's own buffer in the first stream and add the skinned one beside
    // it. For positions alone, the skinned buffer takes the place of the mesh's position buffer.
    if (fullVertices) {
        CVertexBuffer* skinned = current ? current->GetVertexBuffer(0) : nullptr;
        rasterizer->SetVertexDeclaration(record.Declarations[skinned ? MESH_DECL_SKINNED : MESH_DECL_UNSKINNED]);
        rasterizer->SetStreamSources(record.Mesh->GetVertexBuffer(), skinned, nullptr);
    } else {
        rasterizer->SetVertexDeclaration(record.Declarations[MESH_DECL_POSITION]);
        rasterizer->SetStreamSources(current ? current->GetVertexBuffer(0) : record.Mesh->GetPositionBuffer(), nullptr,
                                     nullptr);
    }
    rasterizer->SetIndexBuffer(record.Mesh->GetIndexBuffer());
}

// Relies on the buffers and constants bound by the begin or prepare call for the same mesh. A part
// the mesh lacks draws nothing.
void CModelInstance::RenderPart(std::uint32_t mesh, std::uint32_t part)
{
    if (mesh >= meshCount || !rasterizer)
        return;
    // Ranges were checked against the index buffer when the model was bound.
    if (const SSubMesh* range = meshInstances[mesh].Mesh->GetSubMesh(part))
        rasterizer->DrawIndexed(range->firstIndex, range->indexCount);
}

// Binds its own state instead of going through PrepareMesh. No clip planes are pushed, because
// CanInstanceFor turns away instances that have them, so there is nothing to pop afterwards.
void CModelInstance::RenderInstanced(std::uint32_t mesh, std::uint32_t part, bool, bool silhouette,
                                     CInstancingBuffer* buffer)
{
    if (mesh >= meshCount || !rasterizer)
        return;
    SMeshInstanceData& record = meshInstances[mesh];
    SetMeshShaderConstants(mesh);
    if (silhouette)
        rasterizer->SetStencilMask(static_cast<std::uint8_t>(~silhouetteStencil));
    else
        rasterizer->SetStencilRef(stencilRef);
    // The transforms come from the instancing buffer; identity keeps a matrix left by an earlier
    // draw from being applied as well.
    const CMatrix44 identity;
    rasterizer->SetWorldMatrix(identity);
    rasterizer->SetSecondWorldMatrix(identity);
    rasterizer->SetVertexDeclaration(record.Declarations[MESH_DECL_INSTANCED]);
    rasterizer->SetInstancedStreams(record.Mesh->GetVertexBuffer(), buffer);
    rasterizer->SetIndexBuffer(record.Mesh->GetIndexBuffer());
    RenderPart(mesh, part);
}

// Needs positions alone and no velocity, hence the position buffer and a single world matrix.
void CModelInstance::RenderInstancedShadow(std::uint32_t mesh, std::uint32_t part, CInstancingBuffer* buffer)
{
    if (mesh >= meshCount || !rasterizer)
        return;
    SMeshInstanceData& record = meshInstances[mesh];
    SetMeshShaderConstants(mesh);
    rasterizer->SetStencilRef(stencilRef);
    rasterizer->SetVertexDeclaration(record.Declarations[MESH_DECL_INSTANCED_POSITION]);
    rasterizer->SetInstancedStreams(record.Mesh->GetPositionBuffer(), buffer);
    rasterizer->SetIndexBuffer(record.Mesh->GetIndexBuffer());
    rasterizer->SetWorldMatrix(CMatrix44());
    RenderPart(mesh, part);
}

CBoundingBox CModelInstance::GetRenderBoundingBox()
{
    // The box follows the pose and transform, so it is brought up to date before it is returned.
    EnsureDependentState();
    return visibilityBox;
}

CBoundingBox CModelInstance::GetMeshBoundingBox(std::uint32_t mesh)
{
    EnsureDependentState();
    // An index out of range gets the box of the whole instance.
    return mesh < meshCount ? meshInstances[mesh].WorldBox : visibilityBox;
}

} // namespace Engine
