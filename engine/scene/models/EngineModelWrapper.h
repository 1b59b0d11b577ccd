/*
 * Turns calls made on a wrapper into calls on the CModelInstance held in node, testing node before
 * using it. Attach and detach calls funnel into three templates that first unwrap the other
 * wrapper's node, so models, decals and particles share one path. Material changes by name go
 * through OverrideIndex, which makes sure an override entry exists and gives its index; the
 * setters then write to the instance's materials by that index. Resets skip that step and ask the
 * instance directly, so they add no entry.
 */
#pragma once
// The handle game code holds for a model instance: the drawable layer's
// buffering, and direct forwards for what is not interpolated (bones,
// attachments, materials, switches). Graphs reach the instance through it.
//
// While no instance is bound every forward does nothing and the queries give
// their neutral answer (-1, false, an identity transform).

#include "engine/resources/MultiMaterial.h"
#include "engine/scene/models/ModelInstance.h"
#include "engine/scene/nodes/EngineNodeWrapper.h"

#include <cstdint>

namespace Engine {

class CEngineParticleWrapper;

class CEngineModelWrapper : public CDrawableEngineNodeWrapper<CModelInstance>, public Anim::IAnimableModelWrapper {
public:
    // Texture keys of the two texture slots the overrides change.
    static constexpr std::uint32_t kFirstTextureKey = 1;
    // Both keys have to equal kTextureKeyFirst and kTextureKeySecond in ModelAttachments.cpp: a
    // texture is set here under one pair and reset there under the other.
    static constexpr std::uint32_t kSecondTextureKey = 16;

    explicit CEngineModelWrapper(CRasterizer* rasterizer) : CDrawableEngineNodeWrapper<CModelInstance>(rasterizer) {}

    Anim::IAnimableModelInstance* GetAnimableModelInstance() override { return GetNode(); }

    void Submit()
    {
        if (node)
            node->Submit();
    }
    void RefreshNode()
    {
        // The instance's AddToQuadTree also adds its particle systems and lights that are not in
        // the tree yet.
        if (node)
            node->AddToQuadTree();
    }

    // Children by bone name or index; any wrapper with a node will do.
    template <class TWrapper> void AttachWrapperToBone(const char* bone, TWrapper* other)
    {
        // TWrapper's GetNode has to give something convertible to CEngineNode; a null wrapper and
        // one without a node both end as a null child and attach nothing.
        CEngineNode* child = other ? other->GetNode() : nullptr;
        if (node && child && bone)
            node->AttachChildToBone(child, 0.0f, bone);
    }
    void AttachToBone(const char* bone, CEngineModelWrapper* other) { AttachWrapperToBone(bone, other); }
    // CEngineParticleWrapper is only declared in this header. As a template the body is compiled
    // where it is called, and there the particle wrapper must be a complete type.
    template <class TParticle = CEngineParticleWrapper> void AttachParticleToBone(const char* bone, TParticle* other)
    {
        AttachWrapperToBone(bone, other);
    }
    template <class TWrapper> void AttachDecalAtBone(std::int32_t bone, TWrapper* other)
    {
        CEngineNode* child = other ? other->GetNode() : nullptr;
        // A negative index is refused here, so the -1 of a failed FindBone attaches nothing.
        if (node && child && bone >= 0)
            node->AttachChild(child, 0.0f, bone);
    }
    void AttachChildAtBone(std::int32_t bone, CEngineModelWrapper* other) { AttachDecalAtBone(bone, other); }
    template <class TParticle = CEngineParticleWrapper> void AttachParticleAtBone(std::int32_t bone, TParticle* other)
    {
        AttachDecalAtBone(bone, other);
    }
    // The child keeps its world placement; false when it was not a child.
    template <class TWrapper> bool DetachWrapper(TWrapper* other)
    {
        CEngineNode* child = other ? other->GetNode() : nullptr;
        return node && child && node->RemoveChild(child, false);
    }
    bool DetachChild(CEngineModelWrapper* other) { return DetachWrapper(other); }
    template <class TParticle = CEngineParticleWrapper> bool DetachParticle(TParticle* other)
    {
        return DetachWrapper(other);
    }

    void SetSilhouetteRecursive(bool on)
    {
        if (node)
            node->SetSilhouette(on, true);
    }
    void SetSilhouetteColorRecursive(const CColor& color)
    {
        if (node)
            node->SetSilhouetteColor(color, true);
    }
    // This and SetSilhouetteStencil pass the same true as the Recursive setters, so they too reach
    // beyond this one instance.
    void SetSilhouetteDepthCompare(std::int32_t compare)
    {
        if (node)
            node->SetSilhouetteDepthCompare(compare, true);
    }
    void SetSilhouetteStencil(std::uint8_t stencil)
    {
        if (node)
            node->SetSilhouetteStencil(stencil, true);
    }
    void SetSilhouetteScaleRecursive(float scale)
    {
        if (node)
            node->SetSilhouetteScale(scale, true);
    }
    void SetDissolveColorRecursive(const CColor& color)
    {
        if (node)
            node->SetDissolveColor(color, true);
    }

    void SetCastShadows(bool on)
    {
        if (node)
            node->SetCastShadows(on);
    }
    void SetInstancingAllowed(bool on)
    {
        if (node)
            node->SetInstancingAllowed(on);
    }
    void SetAggregatable(bool on)
    {
        if (node)
            node->SetAggregatable(on);
    }
    void SetLightMask(std::uint32_t mask)
    {
        if (node)
            node->SetLightMask(mask);
    }
    void SetStencilRef(std::uint8_t value)
    {
        if (node)
            node->SetStencilRef(value);
    }
    std::int32_t GetModelHandle() const { return node ? node->GetModelHandle() : -1; }

    bool SetMaterialTexture(const char* material, std::int32_t texture)
    {
        return SetOverrideTexture(material, kFirstTextureKey, texture);
    }
    bool SetMaterialTexture2(const char* material, std::int32_t texture)
    {
        return SetOverrideTexture(material, kSecondTextureKey, texture);
    }
    bool SetMaterialColorByName(const char* material, const CColor& color)
    {
        const std::int32_t index = OverrideIndex(material);
        // An index of 0 or more from OverrideIndex also proves that node and its material instance
        // exist, so both are used here without another test.
        return index >= 0 && node->GetMaterialInstance()->SetColor(static_cast<std::uint32_t>(index), color);
    }
    bool SetMaterialParamByName(const char* material, const CColor& color)
    {
        const std::int32_t index = OverrideIndex(material);
        return index >= 0 && node->GetMaterialInstance()->SetParamColor(static_cast<std::uint32_t>(index), color);
    }
    // Goes to the instance and not through OverrideIndex: that lookup would create an override
    // entry just to reset it.
    bool ResetMaterialTexture(const char* material) { return node && material && node->ResetMaterialTexture(material); }
    bool ResetMaterialTexture2(const char* material)
    {
        return node && material && node->ResetMaterialTexture2(material);
    }
    bool ResetMaterialColor(const char* material) { return node && material && node->ResetMaterialColor(material); }
    bool ResetMaterialParamColor(const char* material)
    {
        return node && material && node->ResetMaterialParamColor(material);
    }

    void SetEffectsActive(bool on)
    {
        if (node)
            node->SetEffectsActive(on);
    }
    void SetEffectsColor(const CColor& color)
    {
        if (node)
            node->SetEffectsColor(color);
    }
    void AddClipPlane(const CVector4& plane)
    {
        if (node)
            node->AddClipPlane(plane);
    }

    std::int32_t FindBone(const char* name) const { return node && name ? node->FindBone(name) : -1; }
    // Not const, because GetAttachTransform may first have to bring the pose up to date.
    CTransform GetBoneTransform(std::int32_t bone) { return node ? node->GetAttachTransform(bone) : CTransform(); }
    bool IsBusy() const { return node && node->IsBusy(); }

private:
    // More than a lookup: FindMaterialOverride creates the material instance on first use and adds
    // the named material to it. Gives -1 without a node, a name, a matching material or a material
    // instance, so callers test only the sign.
    std::int32_t OverrideIndex(const char* material)
    {
        if (!node || !material)
            return -1;
        const std::int32_t index = node->FindMaterialOverride(material);
        return index >= 0 && node->GetMaterialInstance() ? index : -1;
    }
    bool SetOverrideTexture(const char* material, std::uint32_t key, std::int32_t texture)
    {
        const std::int32_t index = OverrideIndex(material);
        return index >= 0 && node->GetMaterialInstance()->SetTexture(static_cast<std::uint32_t>(index), key, texture);
    }
};

} // namespace Engine
