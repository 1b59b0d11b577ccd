#pragma once
// VISUALIZATION: the entity's models, placed every frame at its smoothed
// position, turned by the definition's rotation mode, and submitted as its
// state asks: the break model of a broken entity, the frenzy model in frenzy,
// the rogue-like model in a rogue-like level, the main model otherwise. Other
// components reach the models through it.

#include "anim/AnimEvent.h"
#include "client/components/ComponentAnimationClient.h"
#include "client/components/CustomizationTarget.h"
#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentDefs.h"

#include <array>
#include <cstdint>
#include <map>

namespace Engine {
class CEngineModelWrapper;
class CEngineRayWrapper;
} // namespace Engine

// A model another component hangs on a bone of the current model.
struct SModelAttachment {
    std::int32_t slot = 0;
    const char* bone = nullptr;
    std::int32_t modelId = -1;
    bool playerColoured = false;
    bool localPlayerLight = false;
};

class CComponentVisualization : public IClientComponent,
                                public Anim::IAnimEventListener,
                                public IAnimatedModelSource,
                                public ICustomizationTarget {
public:
    using ESilhouetteType = CComponentVisualizationDef::ESilhouetteType;
    static constexpr std::size_t kModelCount = CComponentVisualizationDef::kModelCount;
    // Instance tags of the engine's static and dynamic instances.
    static constexpr std::uint32_t kStaticInstanceTag = 32;
    static constexpr std::uint32_t kDynamicInstanceTag = 64;
    // The local player's own lights.
    static constexpr std::uint32_t kLocalPlayerLightMask = 4;
    static constexpr float kFrenzyInitScale = 3.0f;
    static constexpr float kFrenzyScale = 1.5f;
    // State bits of the snapshot's first and second flag words.
    static constexpr std::uint32_t kFlagBlinking = 0x10;
    static constexpr std::uint32_t kFlagHurt = 0x20;
    static constexpr std::uint32_t kFlagBroken = 0x40;
    static constexpr std::uint32_t kFlagUsableSilhouette = 0x80;
    static constexpr std::uint32_t kFlagEffectsOff = 0x20000;
    static constexpr std::uint32_t kFlagShrink = 0x400000;
    static constexpr std::uint32_t kFlagAppear = 0x2000000;
    static constexpr std::uint32_t kFlag2Frenzy = 0x10;
    static constexpr std::uint32_t kFlag2Hide = 0x400;
    static constexpr float kShrinkFloor = 0.05f;
    static constexpr float kShrinkEnd = -1.0f;
    // The engine's silhouette pass: the depth test that shows it behind
    // walls, and the stencil masks of the normal and see-through kinds.
    static constexpr std::int32_t kSilhouetteDepthCompare = 7;
    static constexpr std::uint8_t kSilhouetteMaskNormal = 124;
    static constexpr std::uint8_t kSilhouetteMaskSeeThrough = 56;

    CComponentVisualization(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentVisualization() override { CComponentVisualization::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_VISUALIZATION; }

    bool Init(std::uint32_t initValue) override;
    bool PostInit(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    bool OnHovered() override;

    void OnAnimEvent(const Anim::SAnimEvent& event) override;

    // The break model while broken, else the main model; either may be null.
    Engine::CEngineModelWrapper* GetCurrentModel() const;
    Engine::CEngineModelWrapper* GetBreakModel() const { return models[CComponentVisualizationDef::MODEL_BREAK]; }
    Engine::CEngineModelWrapper* GetTavorakModel() const { return models[CComponentVisualizationDef::MODEL_FRENZY]; }
    Engine::CEngineModelWrapper* GetModel(std::size_t slot) const { return slot < kModelCount ? models[slot] : nullptr; }
    // The model of an attachment slot, null when the slot is empty.
    Engine::CEngineModelWrapper* GetAttachedModel(std::int32_t slot) const;

    void AttachModel(const SModelAttachment& attachment);
    void DetachModel(std::int32_t slot);

    // What the animation client binds its graph to.
    Anim::IAnimableModelWrapper* GetAnimatedModel(EAnimatedModel which) override;

    // What the customization client hangs on the entity and repaints.
    bool AttachModel(std::uint32_t slot, std::int32_t modelId, const std::string& bone, const CColor* tint,
                     bool localPlayer) override;
    void DetachModel(std::uint32_t slot) override { DetachModel(static_cast<std::int32_t>(slot)); }
    void SetMaterialTexture(const std::string& material, std::int32_t textureId) override
    {
        SetMaterialTexture(material.c_str(), textureId);
    }
    void SetMaterialEmissive(const std::string& material, std::int32_t textureId) override
    {
        SetMaterialEmissive(material.c_str(), textureId);
    }
    void ResetMaterialTexture(const std::string& material) override { ResetMaterialTexture(material.c_str()); }
    void ResetMaterialEmissive(const std::string& material) override { ResetMaterialEmissive(material.c_str()); }
    // The new main model keeps no attachment of the old one.
    void ReplaceMainModel(std::int32_t modelId);
    // The main, break and additional models only.
    void SetMaterialTexture(const char* material, std::int32_t textureId);
    void ResetMaterialTexture(const char* material);
    void SetMaterialEmissive(const char* material, std::int32_t textureId);
    void ResetMaterialEmissive(const char* material);
    // The ray's end at the main model's ray bone, or the given bone; the
    // model's origin when it has no such bone.
    void AttachRayToBone(Engine::CEngineRayWrapper* ray);
    void AttachRayToNamedBone(Engine::CEngineRayWrapper* ray, const char* bone);
    // The main models' colour and the factor on the definition's scale
    // (applied at the next Update), for components that set the entity's look:
    // a coin's tier, a special enemy's kind, the shockwave's growth.
    const CColor& GetColor() const { return colour; }
    void SetColor(const CColor& value) { colour = value; }
    void SetScaleMultiplier(const CVector3& value) { scaleMultiplier = value; }
    const CVector3& GetScaleMultiplier() const { return scaleMultiplier; }
    // While set nothing is submitted.
    void SetHidden(bool value) { hidden = value; }
    bool IsHidden() const { return hidden; }

    void SetSilhouette(ESilhouetteType mode, const CColor& colour, float scale);
    void StartDissolve();
    bool UsesUnderCursorSilhouette() const;

    bool IsVisibleThisFrame() const { return visibleThisFrame; }
    bool IsShrinking() const { return shrinking; }
    float GetHideFade() const { return hideFade; }
    const CColor& GetSilhouetteColour() const { return silhouetteColour; }
    float GetMainDissolve() const { return dissolveMainCurrent; }
    float GetAdditionalDissolve() const { return dissolveAdditionalCurrent; }
    float GetDissolveSpeed() const { return dissolveSpeed; }
    bool IsListening() const { return listening; }
    bool IsBroken() const { return broken; }
    bool IsFrenzy() const { return frenzy; }
    bool ShowsAdditional() const { return showAdditional; }
    float GetOscillationPhase() const { return oscillationPhase; }
    const CQuaternion& GetOrientation() const { return orientation; }
    ESilhouetteType GetSilhouetteMode() const { return silhouetteMode; }

private:
    struct SAttachedModel {
        Engine::CEngineModelWrapper* model = nullptr; // owned
        CColor colour{1.0f, 1.0f, 1.0f, 1.0f};
    };
    // What Update computes for this frame's pushes.
    struct SFramePose {
        CQuaternion rotation;
        CQuaternion freeRotation;
        CVector3 scale;
        CVector3 rogueLikeScale;
        CVector3 position;
        CColor mainColour;
        CColor rogueLikeColour;
        CColor addColour;
    };

    const CComponentVisualizationDef* Def() const;
    bool IsStatic() const;
    bool IsLocalPlayer() const;
    CColor PlayerColour() const;
    CColor RogueLikeColourNow() const;
    CQuaternion DirectionRotation() const;
    static Engine::CEngineModelWrapper* CreateModel(std::int32_t modelId);
    std::int32_t PickSecretModel() const;
    void SetUpModel(std::size_t slot, const CQuaternion& rotation);

    // The steps of Update, in order.
    CQuaternion ComputeOrientation(float dt, CQuaternion& freeRotation);
    void StepHideFade(float dt);
    void StepAppear();
    void StepBlink();
    void StepHurtTint(SFramePose& pose);
    void StepUsableSilhouette();
    CVector3 ComputeScale(float dt);
    void StepAttachmentColours(const SFramePose& pose);
    void StepSilhouettes();
    void StepDissolve(float dt);
    void SwapFrenzyAttachment(bool toFrenzy);
    // The six models silhouettes and dissolves reach (not the rogue-like one).
    template <typename F> void ForSilhouetteModels(F&& apply);
    // The main, break, frenzy, free-rotation and static models at once.
    void SetMainDissolveImmediate(float amount);
    CVector3 ComputePosition(float dt);
    void PushModel(std::size_t slot, const SFramePose& pose);

    bool listening = false;
    std::int32_t frameCounter = 0;
    bool blinking = false;
    bool hurt = false;
    bool red = false;      // this frame's hurt tint, own or the parent's
    bool blinkAdd = false; // this frame's lifetime blink
    bool broken = false;
    bool visibleThisFrame = true;
    bool showAdditional = false;
    bool usableSilhouette = false;
    std::array<Engine::CEngineModelWrapper*, kModelCount> models{}; // owned
    std::map<std::int32_t, SAttachedModel> attachments;
    bool effectsOn = true;
    CColor colour{1.0f, 1.0f, 1.0f, 1.0f};
    CColor rogueLikeColour{1.0f, 1.0f, 1.0f, 1.0f};
    float rotationOffset = 0.0f;
    float spinY = 0.0f;
    float spinX = 0.0f;
    bool shrinking = false;
    bool shrinkBitSeen = false; // latched on the bit's rising edge
    float shrinkTimer = 1.0f;
    ESilhouetteType silhouetteMode = CComponentVisualizationDef::DISABLE;
    CColor silhouetteColour{0.0f, 1.0f, 0.0f, 1.0f};
    float oscillationPhase = 0.0f;
    float dissolveMainTarget = 0.0f;
    float dissolveMainCurrent = 0.0f;
    float dissolveAdditionalTarget = 0.0f;
    float dissolveAdditionalCurrent = 0.0f;
    float dissolveSpeed = 1.0f;
    bool frenzy = false;
    std::int32_t hideFadeDirection = 0;
    float hideFade = 0.0f;
    CQuaternion orientation = CQuaternion::IDENTITY;
    bool appearPending = false;
    bool hidden = false;
    CVector3 scaleMultiplier{1.0f, 1.0f, 1.0f};
    bool highlight = false;
    CColor highlightColour{1.0f, 0.0f, 1.0f, 1.0f};
};
