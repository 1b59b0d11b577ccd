#pragma once
// One placed, animated copy of a model: a drawable node bound to a model
// resource, with one pose record per bone (animation layers over the bind
// pose, world transforms, skinning matrices, last frame's matrices for the
// velocity output) and one record per mesh (world bounds, the seven vertex
// declarations it is drawn with, its skinning state). Made by the model
// manager only; game code holds it through a model wrapper.
//
// The renderer's callbacks are answered by a member (GetRenderable) that
// forwards here: the render-element interface counts references without a
// result, the node's count returns one.

#include "core/math/OrientedBox.h"
#include "core/math/Vector4.h"
#include "engine/pipeline/ShaderSlots.h"
#include "engine/pipeline/renderer/RenderElem.h"
#include "engine/scene/models/AnimLayerHook.h"
#include "engine/scene/models/SkinHandoff.h"
#include "engine/scene/nodes/DrawableEngineNode.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CInstancingBuffer;
class CLight;
class CMesh;
class CModel;
class CModelManager;
class CMultiMaterialInstance;
class CParticleSysInst;
class CSkinBuffer;
class CSkinningJob;
class CVertexDeclaration;

struct SBonePose {
    CTransform Local;   // bind-local combined with the animation pose
    CTransform World;
    CTransform AnimPose; // written by the layers, identity when none moves the bone
    CMatrix44 WorldMatrix;
    CMatrix44 PrevWorldMatrix;
};

// Indices into SMeshInstanceData::Declarations.
enum EMeshDeclaration : std::uint32_t {
    MESH_DECL_SKINNED_VELOCITY = 0,
    MESH_DECL_UNSKINNED = 1,
    MESH_DECL_POSITION = 2,
    MESH_DECL_SKINNED = 3,
    MESH_DECL_SKINNED_POSITION = 4,
    MESH_DECL_INSTANCED = 5,
    MESH_DECL_INSTANCED_POSITION = 6,
    MESH_DECL_COUNT = 7,
};

struct SMeshInstanceData {
    CMesh* Mesh = nullptr;
    CBoundingBox WorldBox;
    COrientedBox WorldOrientedBox;
    CSphere WorldSphere;
    CVertexDeclaration* Declarations[MESH_DECL_COUNT] = {};
    // The skinned mesh's runs on the skinning worker and what they leave.
    CSkinHandoff Skin;
};

// Mesh flags the instance reads.
constexpr std::uint32_t kMeshFlagFullSkinning = 0x2;
constexpr std::uint32_t kMeshFlagNoShadow = 0x4;
constexpr std::uint32_t kMeshFlagVertexAnimSize = 0x8;
constexpr std::uint32_t kMeshFlagBillboard = 0x10;
constexpr std::uint32_t kMeshFlagVertexAnim1 = 0x20;
constexpr std::uint32_t kMeshFlagVertexAnim2 = 0x40;

// Render-element flags the instance adds.
constexpr std::uint32_t kElemDissolving = 0x100;
constexpr std::uint32_t kElemSkinned = 0x200;
constexpr std::uint32_t kElemVertexAnim = 0x800;
constexpr std::uint32_t kElemHighlighted = 0x1000;
constexpr std::uint32_t kElemInstanced = 0x2000;
constexpr std::uint32_t kElemSilhouette = 0x4000;
constexpr std::uint32_t kElemCopy = 0x20;

class CModelInstance : public CDrawableEngineNode, public Anim::IAnimableModelInstance {
public:
    // Instance flags.
    static constexpr std::uint32_t kNoShadows = 0x1;
    static constexpr std::uint32_t kInstancingAllowed = 0x2;
    static constexpr std::uint32_t kAggregatable = 0x4;

    static constexpr std::uint8_t kDefaultStencilRef = kStencilModelRef;
    // Squared projected size at and above which skinning takes every influence.
    static constexpr float kFullSkinningMeasure = 0.16f;
    static constexpr float kDebugAxisLength = 0.05f;
    static constexpr float kVertexAnimMinHeight = 3.0f;
    // Vertex registers: instance colour, vertex-animation mode and size.
    static constexpr std::uint32_t kInstanceColorRegister = 21;
    static constexpr std::uint32_t kVertexAnimModeRegister = 29;
    static constexpr std::uint32_t kVertexAnimSizeRegister = 58;

    CModelInstance(CRasterizer* rasterizer, CModelManager* manager, std::uint32_t nodeFlags);
    ~CModelInstance() override;

    // Binding.
    bool SetModel(std::int32_t handle);
    void ReleaseModel();
    bool IsValid() const { return valid; }
    std::int32_t GetModelHandle() const { return modelHandle; }
    CModel* GetModel() const { return model; }
    CModelManager* GetManager() const { return manager; }
    // Model space, from the resource; empty at the origin without a model.
    CBoundingBox GetModelBoundingBox() const;

    // Node operations.
    std::int32_t AddRef() override { return CDrawableEngineNode::AddRef(); }
    std::int32_t Release() override { return CDrawableEngineNode::Release(); }
    bool IsBusy() const override;
    void Update(float timeStep) override;
    // As Update, with the given movement for the layers (null: this frame's).
    void UpdateWithMotion(float timeStep, const CTransform* motion);
    std::int32_t FindBone(const char* name) const override;
    CTransform GetAttachTransform(std::int32_t bone) override;
    void UpdateWorldTransform() override;
    void UpdateDependentState() override;
    void DetachAll() override;
    void MarkVisible() override;
    bool CastsShadows() override { return true; }
    bool AcceptsLightMask(std::uint32_t mask) override;
    void SubmitShadowCaster() override;

    // Flags and state.
    void SetCastShadows(bool on);
    void SetInstancingAllowed(bool on);
    void SetAggregatable(bool on);
    bool IsAggregatable() const { return (flags & kAggregatable) != 0; }
    std::uint32_t GetFlags() const { return flags; }
    void SetLightMask(std::uint32_t mask) { lightMask = mask; }
    std::uint32_t GetLightMask() const { return lightMask; }
    void SetStencilRef(std::uint8_t value) { stencilRef = value; }
    std::uint8_t GetStencilRef() const { return stencilRef; }

    // Clip planes, world-space plane equations; unchanged while applied.
    void AddClipPlane(const CVector4& plane);
    void ClearClipPlanes();
    const std::vector<CVector4>& GetClipPlanes() const { return clipPlanes; }
    bool HasClipPlanes() const { return hasClipPlanes; }
    bool AreClipPlanesApplied() const { return clipPlanesApplied; }
    void PushClipPlanes();
    void PopClipPlanes();

    // Animation layers.
    void ClearAnimLayers();
    std::int32_t AddAnimLayer(const char* boneName, float weight);
    std::int32_t AddAnimLayerAtBone(std::int32_t bone, float weight);
    void RemoveAnimLayer(std::int32_t layer);
    Anim::CAnimNode* GetAnimLayerNode(std::int32_t layer);
    bool SetAnimLayerNode(std::int32_t layer, Anim::CAnimNode* node);
    bool FadeAnimLayerToNode(std::int32_t layer, Anim::CAnimNode* node, float time);
    void UpdateAnimLayers(float timeStep, const CTransform& motion);
    std::size_t GetAnimLayerCount() const { return animLayers.size(); }

    void ClearLayers() override { ClearAnimLayers(); }
    std::int32_t AddLayer(const char* firstBone, float weight) override { return AddAnimLayer(firstBone, weight); }
    Anim::CAnimNode* GetLayerNode(std::int32_t layer) override { return GetAnimLayerNode(layer); }
    bool SetLayerNode(std::int32_t layer, Anim::CAnimNode* node) override { return SetAnimLayerNode(layer, node); }
    bool FadeLayerToNode(std::int32_t layer, Anim::CAnimNode* node, float time) override
    {
        return FadeAnimLayerToNode(layer, node, time);
    }

    // Pose and mesh records (read after the dependent state is ensured).
    std::uint32_t GetBoneCount() const { return boneCount; }
    const SBonePose* GetBonePoses() const { return bonePoses; }
    const CMatrix44* GetSkinMatrices() const { return skinMatrices; }
    std::uint32_t GetMeshCount() const { return meshCount; }
    SMeshInstanceData* GetMeshInstance(std::uint32_t mesh) { return mesh < meshCount ? &meshInstances[mesh] : nullptr; }
    bool GetResetMotion() const { return resetMotion; }
    const CTransform& GetMotionTransform() const { return motionTransform; }
    CMultiMaterialInstance* GetMaterialInstance() const { return materialInstance; }

    // The node enters and leaves the quad tree with its attached systems and lights.
    void AddToQuadTree();
    void RemoveFromQuadTree();

    // The model's particle systems and lights on its bones, as one group.
    void SetEffectsActive(bool on);
    void SetEffectsColor(const CColor& color);
    std::uint32_t GetParticleAttachmentCount() const { return particleAttachmentCount; }
    std::uint32_t GetLightAttachmentCount() const { return lightAttachmentCount; }
    // Null for an entry that was not made.
    CParticleSysInst* GetParticleAttachment(std::uint32_t index) const;
    CLight* GetLightAttachment(std::uint32_t index) const;

    // The override of the named material, made on first use: its index, or -1.
    std::int32_t FindMaterialOverride(const char* name);
    // Back to the model's value; false without overrides or for a name the model lacks.
    bool ResetMaterialTexture(const char* name);
    bool ResetMaterialTexture2(const char* name);
    bool ResetMaterialColor(const char* name);
    bool ResetMaterialParamColor(const char* name);

    // Skins the mesh at once on this thread into an existing slot buffer;
    // the game skins through the jobs only.
    void SkinInline(std::uint32_t mesh);
    // Returns once no skinning job of the instance is pending.
    void WaitForSkinning();

    // Rendering.
    IRenderable* GetRenderable() { return &renderable; }
    bool CanInstance(std::uint32_t mesh, std::uint32_t part);
    void SetMeshShaderConstants(std::uint32_t mesh);
    void SetWorldMatrices(std::uint32_t mesh, const CMatrix44& camera, bool velocityOutput, bool silhouette);
    void PrepareMesh(std::uint32_t mesh, const CMatrix44& camera, bool velocityOutput, bool silhouette);
    void BeginRender(std::uint32_t mesh, const CMatrix44& camera, bool velocityOutput, bool silhouette,
                     std::int32_t firstFreePixelConstant);
    void BeginShadowRender(std::uint32_t mesh, const CMatrix44& camera, bool fullVertices);
    void RenderPart(std::uint32_t mesh, std::uint32_t part);
    void FinishMesh(std::uint32_t) { PopClipPlanes(); }
    void GetInstanceTransform(std::uint32_t mesh, const CMatrix44& camera, CMatrix44& world, CMatrix44& previous,
                              bool silhouette);
    using CDrawableEngineNode::GetInstanceColor;
    CColor GetInstanceColor(bool silhouette) const { return silhouette ? silhouetteColor : instanceColor; }
    void RenderInstanced(std::uint32_t mesh, std::uint32_t part, bool velocityOutput, bool silhouette,
                         CInstancingBuffer* buffer);
    void RenderInstancedShadow(std::uint32_t mesh, std::uint32_t part, CInstancingBuffer* buffer);
    CBoundingBox GetRenderBoundingBox();
    CBoundingBox GetMeshBoundingBox(std::uint32_t mesh);

    // Diagnostics.
    void DrawDebug();
    void DrawStatistics(const CVector2& position);
    // World-space hit point and unnormalised normal of the nearest triangle.
    bool IntersectSegment(const CVector3& start, const CVector3& end, CVector3& point, CVector3& normal);

    // The manager's list slot.
    std::int32_t GetListIndex() const { return listIndex; }
    void SetListIndex(std::int32_t index) { listIndex = index; }

private:
    friend CModelInstance* GetModelInstance(IRenderable* renderable);

    class CRenderable final : public IRenderable {
    public:
        explicit CRenderable(CModelInstance& owner) : owner(owner) {}
        void BeginRender(std::uint32_t mesh, const CMatrix44& camera, bool velocity, bool silhouette,
                         std::int32_t freeRegister) override
        {
            owner.BeginRender(mesh, camera, velocity, silhouette, freeRegister);
        }
        void Render(std::uint32_t mesh, std::uint32_t part) override { owner.RenderPart(mesh, part); }
        void EndRender(std::uint32_t mesh) override { owner.FinishMesh(mesh); }
        void BeginShadowRender(std::uint32_t mesh, const CMatrix44& camera, bool fullVertices) override
        {
            owner.BeginShadowRender(mesh, camera, fullVertices);
        }
        void RenderShadowPart(std::uint32_t mesh, std::uint32_t part) override { owner.RenderPart(mesh, part); }
        void EndShadowRender(std::uint32_t mesh) override { owner.FinishMesh(mesh); }
        void PrepareMesh(std::uint32_t mesh, const CMatrix44& camera, bool velocity, bool silhouette) override
        {
            owner.PrepareMesh(mesh, camera, velocity, silhouette);
        }
        bool CastsShadows() override { return true; }
        void RenderPart(std::uint32_t mesh, std::uint32_t part) override { owner.RenderPart(mesh, part); }
        void FinishMesh(std::uint32_t mesh) override { owner.FinishMesh(mesh); }
        void AddRef() override { owner.AddRef(); }
        void Release() override { owner.Release(); }
        CBoundingBox GetBoundingBox() override { return owner.GetRenderBoundingBox(); }
        CBoundingBox GetMeshBoundingBox(std::uint32_t mesh) override { return owner.GetMeshBoundingBox(mesh); }
        bool IsActive() override { return true; }
        void GetInstanceTransform(std::uint32_t mesh, const CMatrix44& camera, CMatrix44& world, CMatrix44& second,
                                  bool silhouette) override
        {
            owner.GetInstanceTransform(mesh, camera, world, second, silhouette);
        }
        CColor GetInstanceColor(bool silhouette) override { return owner.GetInstanceColor(silhouette); }
        void RenderInstanced(std::uint32_t mesh, std::uint32_t part, bool velocity, bool silhouette,
                             CInstancingBuffer* buffer) override
        {
            owner.RenderInstanced(mesh, part, velocity, silhouette, buffer);
        }
        void RenderInstancedShadow(std::uint32_t mesh, std::uint32_t part, CInstancingBuffer* buffer) override
        {
            owner.RenderInstancedShadow(mesh, part, buffer);
        }
        CModelInstance& owner;
    };

    bool CreateMeshInstances();
    void FreeMeshInstances();
    bool CreateParticleAttachments();
    bool CreateLightAttachments();
    void ReleaseParticleAttachments();
    void ReleaseLightAttachments();
    void EvaluateAnimLayers();
    // The skinning request of one mesh for the frame, at quality 0 or 1.
    void RequestSkinning(SMeshInstanceData& record, std::int32_t quality, std::uint32_t frame);
    // CanInstance; shadows ignore the highlight and the object colour.
    bool CanInstanceFor(std::uint32_t mesh, bool forShadows);
    // The mesh's skin buffer of this frame, uploaded for binding; null when there is none.
    CSkinBuffer* CurrentSkinBuffer(const CSkinHandoff::CSettled& skin);
    // The material index a reset works on, or -1 without overrides or material.
    std::int32_t MaterialIndexForReset(const char* name) const;
    bool IsLayerIndex(std::int32_t layer) const
    {
        return layer >= 0 && static_cast<std::size_t>(layer) < animLayers.size();
    }
    bool GiveLayerNode(std::int32_t layer, Anim::CAnimNode* node, bool fade, float time);

    bool valid = false;
    CModelManager* manager;
    std::int32_t modelHandle = -1;
    bool holdsHandle = false; // the reference SetModel took on the handle
    CModel* model = nullptr;
    std::uint32_t flags = 0;
    SBonePose* bonePoses = nullptr;
    CMatrix44* skinMatrices = nullptr;
    std::uint32_t boneCount = 0;
    bool resetMotion = true;
    CTransform motionTransform;
    CLight** lightAttachments = nullptr;
    CParticleSysInst** particleAttachments = nullptr;
    std::uint32_t lightAttachmentCount = 0;
    std::uint32_t particleAttachmentCount = 0;
    SMeshInstanceData* meshInstances = nullptr;
    std::uint32_t meshCount = 0;
    CMultiMaterialInstance* materialInstance = nullptr;
    std::vector<Anim::CAnimLayerInstance*> animLayers;
    std::vector<CTransform> layerPose; // the layers' blend target
    std::vector<CVector4> clipPlanes;
    bool clipPlanesApplied = false;
    bool hasClipPlanes = false;
    std::uint8_t stencilRef = kDefaultStencilRef;
    std::uint32_t lightMask;
    std::int32_t listIndex = -1;
    CRenderable renderable{*this};
};

// The instance behind a render element's renderable, or null for another kind.
CModelInstance* GetModelInstance(IRenderable* renderable);

} // namespace Engine
