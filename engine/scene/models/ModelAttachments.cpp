// A model instance's particle systems and lights, made from its model's
// records and attached to their bones, switched and tinted as one group;
// and the instance's material overrides.

#include "engine/device/Rasterizer.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/resources/EffectDefs.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/lights/SpotLight.h"
#include "engine/resources/Model.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/scene/models/ModelInstance.h"

#include <new>

namespace Engine {

namespace {

constexpr std::uint32_t kLightFlagOn = 0x1;
constexpr std::uint32_t kLightFlagShadows = 0x2;
// Inverted when used: a set bit turns flicker off, a clear bit turns it on.
constexpr std::uint32_t kLightFlagSteady = 0x4;
constexpr std::uint32_t kTextureKeyFirst = 1;
constexpr std::uint32_t kTextureKeySecond = 16;

// Multiplies channel by channel, alpha included, without clamping: a record red of 0.5 by a colour
// red of 0.5 gives 0.25.
CColor Scaled(const float (&record)[4], const CColor& by)
{
    return CColor(record[0] * by.r, record[1] * by.g, record[2] * by.b, record[3] * by.a);
}

// Attaching makes the child's local transform the identity, so the record's
// placement is written afterwards, and only when it differs from that.
void Place(CModelInstance& instance, CDrawableEngineNode& node, std::int32_t bone, const CTransform& local)
{
    instance.AttachChild(&node, 0.0f, bone);
    if (local.Differs(node.GetLocalTransform())) {
        node.SetTransform(local);
        node.Invalidate();
    }
    // Comes after the final placement, so the jump from the identity to the record's local does
    // not count as movement.
    node.ResetPreviousTransform();
    // When the model is not in the tree yet, CModelInstance::AddToQuadTree adds the child later.
    if (instance.IsInQuadTree())
        node.AddToQuadTree();
}

} // namespace

// Makes one slot per record, index for index. A record whose system is missing or cannot be
// created leaves a null slot and the rest go on; only a failed array allocation gives false.
// SetModel ignores the result, so a model without its effects is still bound.
bool CModelInstance::CreateParticleAttachments()
{
    const std::uint32_t count = model ? model->GetParticleAttachmentCount() : 0;
    if (count == 0)
        return true;
    // The trailing () zeroes the slots; the later loops take a null slot as absent.
    particleAttachments = new (std::nothrow) CParticleSysInst*[count]();
    if (!particleAttachments)
        return false;
    particleAttachmentCount = count;
    CParticleSystemManager* systems = rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
    for (std::uint32_t i = 0; i < count && systems; ++i) {
        const std::int32_t handle = model->GetParticleSystemHandle(i);
        if (handle == -1)
            continue;
        // The static flag is dropped: a particle system is not made static even when its model is.
        CParticleSysInst* system = systems->CreateInstance(handle, GetDrawableFlags() & ~kStatic);
        if (!system)
            continue;
        const SModelParticleAttachment& record = *model->GetParticleAttachment(i);
        Place(*this, *system, record.node, record.local);
        particleAttachments[i] = system;
    }
    return true;
}

// Unlike the particle pass, the first light that cannot be made ends the whole pass with false.
// SetModel does not act on that, and the lights made so far stay attached and are released with
// the model.
bool CModelInstance::CreateLightAttachments()
{
    const std::uint32_t count = model ? model->GetLightCount() : 0;
    if (count == 0)
        return true;
    lightAttachments = new (std::nothrow) CLight*[count]();
    if (!lightAttachments)
        return false;
    // Set before any light exists, so an early return still leaves an array that
    // ReleaseLightAttachments can walk; slots not reached are null.
    lightAttachmentCount = count;
    CLightManager* lights = rasterizer ? rasterizer->GetLightManager() : nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        const SModelLight& record = *model->GetLight(i);
        CLight* light = lights ? lights->CreateLightNode(record.type, 2, GetDrawableFlags()) : nullptr;
        if (!light)
            return false; // this and every later entry stay empty
        light->SetOn((record.flags & kLightFlagOn) != 0);
        light->SetCastShadows((record.flags & kLightFlagShadows) != 0);
        light->SetFlicker((record.flags & kLightFlagSteady) == 0);
        light->SetDiffuseTint(CColor(record.color[0], record.color[1], record.color[2], record.color[3]));
        light->SetSpecularTint(
            CColor(record.secondColor[0], record.secondColor[1], record.secondColor[2], record.secondColor[3]));
        light->SetIntensity(record.intensity);
        if (record.flags & kLightFlagProjectedTexture)
            light->LoadProjectedTexture(record.texture);
        // Only point and spot lights take a range here; for other types the record's range and
        // falloff are not read.
        if (record.type == LIGHT_POINT) {
            light->SetRadius(record.range);
        } else if (record.type == LIGHT_SPOT) {
            // Holds as long as CreateLightNode answers LIGHT_SPOT with a CSpotLight; the cast
            // itself checks nothing.
            auto* spot = static_cast<CSpotLight*>(light);
            spot->SetFallOff(record.falloffAngle);
            spot->SetRadius(record.range);
        }
        Place(*this, *light, record.node, record.local);
        lightAttachments[i] = light;
    }
    return true;
}

// Gives back one reference per filled slot, then drops the array and zeroes the count, so a second
// call does nothing. The array test in the loop condition covers a model that has no attachments.
void CModelInstance::ReleaseParticleAttachments()
{
    for (std::uint32_t i = 0; particleAttachments && i < particleAttachmentCount; ++i)
        if (particleAttachments[i])
            particleAttachments[i]->Release();
    delete[] particleAttachments;
    particleAttachments = nullptr;
    particleAttachmentCount = 0;
}

void CModelInstance::ReleaseLightAttachments()
{
    for (std::uint32_t i = 0; lightAttachments && i < lightAttachmentCount; ++i)
        if (lightAttachments[i])
            lightAttachments[i]->Release();
    delete[] lightAttachments;
    lightAttachments = nullptr;
    lightAttachmentCount = 0;
}

// Turning on restarts each system before making it active; turning off only stops emission. Lights
// follow the switch directly, so turning on also lights those whose record lacks the on flag.
void CModelInstance::SetEffectsActive(bool on)
{
    for (std::uint32_t i = 0; particleAttachments && i < particleAttachmentCount; ++i) {
        CParticleSysInst* system = particleAttachments[i];
        if (!system)
            continue;
        if (on) {
            system->Restart();
            system->SetState(EMITTER_STATE_ACTIVE);
        } else {
            system->StopEmitting();
        }
    }
    for (std::uint32_t i = 0; lightAttachments && i < lightAttachmentCount; ++i)
        if (lightAttachments[i])
            lightAttachments[i]->SetOn(on);
}

// Light tints are worked out from the model's records, not from the lights' present tint, so
// repeated calls replace each other instead of darkening further: 0.5 applied twice to a record
// value of 0.8 gives 0.4 both times.
void CModelInstance::SetEffectsColor(const CColor& color)
{
    for (std::uint32_t i = 0; particleAttachments && i < particleAttachmentCount; ++i)
        if (particleAttachments[i])
            particleAttachments[i]->SetInstanceColor(color, true);
    for (std::uint32_t i = 0; lightAttachments && i < lightAttachmentCount; ++i) {
        CLight* light = lightAttachments[i];
        const SModelLight* record = model ? model->GetLight(i) : nullptr;
        if (!light || !record)
            continue;
        light->SetDiffuseTint(Scaled(record->color, color));
        light->SetSpecularTint(Scaled(record->secondColor, color));
    }
}

CParticleSysInst* CModelInstance::GetParticleAttachment(std::uint32_t index) const
{
    return particleAttachments && index < particleAttachmentCount ? particleAttachments[index] : nullptr;
}

CLight* CModelInstance::GetLightAttachment(std::uint32_t index) const
{
    return lightAttachments && index < lightAttachmentCount ? lightAttachments[index] : nullptr;
}

// The instance goes in first and its effects after it; RemoveFromQuadTree takes them out before
// the instance. Effects already in the tree are skipped, so a repeated call does not add them
// twice.
void CModelInstance::AddToQuadTree()
{
    CDrawableEngineNode::AddToQuadTree();
    for (std::uint32_t i = 0; particleAttachments && i < particleAttachmentCount; ++i)
        if (particleAttachments[i] && !particleAttachments[i]->IsInQuadTree())
            particleAttachments[i]->AddToQuadTree();
    for (std::uint32_t i = 0; lightAttachments && i < lightAttachmentCount; ++i)
        if (lightAttachments[i] && !lightAttachments[i]->IsInQuadTree())
            lightAttachments[i]->AddToQuadTree();
}

void CModelInstance::RemoveFromQuadTree()
{
    for (std::uint32_t i = 0; particleAttachments && i < particleAttachmentCount; ++i)
        if (particleAttachments[i])
            particleAttachments[i]->RemoveFromQuadTree();
    for (std::uint32_t i = 0; lightAttachments && i < lightAttachmentCount; ++i)
        if (lightAttachments[i])
            lightAttachments[i]->RemoveFromQuadTree();
    CDrawableEngineNode::RemoveFromQuadTree();
}

// Material overrides ------------------------------------------------------------------------

std::int32_t CModelInstance::FindMaterialOverride(const char* name)
{
    CMultiMaterial* materials = model ? model->GetMaterialSet() : nullptr;
    if (!materials || !name)
        return -1;
    // Created on the first override, so an instance without overrides keeps none. It is made
    // before the name is looked up, so an unknown name still leaves a material instance behind.
    if (!materialInstance) {
        materialInstance = new (std::nothrow) CMultiMaterialInstance(rasterizer);
        if (!materialInstance)
            return -1;
    }
    const std::int32_t index = materials->FindMaterial(name);
    if (index < 0)
        return -1;
    // The returned index is the material's place in the model's set, and the override is addressed
    // by the same number.
    return materialInstance->AddMaterial(materials, static_cast<std::uint32_t>(index)) ? index : -1;
}

// Creates and adds nothing: without a material instance nothing has been overridden, and -1 makes
// the callers' resets give false.
std::int32_t CModelInstance::MaterialIndexForReset(const char* name) const
{
    CMultiMaterial* materials = model ? model->GetMaterialSet() : nullptr;
    if (!materialInstance || !materials || !name)
        return -1;
    return materials->FindMaterial(name);
}

bool CModelInstance::ResetMaterialTexture(const char* name)
{
    const std::int32_t index = MaterialIndexForReset(name);
    return index >= 0 && materialInstance->ResetTexture(model->GetMaterialSet(), static_cast<std::uint32_t>(index),
                                                        kTextureKeyFirst);
}

bool CModelInstance::ResetMaterialTexture2(const char* name)
{
    const std::int32_t index = MaterialIndexForReset(name);
    return index >= 0 && materialInstance->ResetTexture(model->GetMaterialSet(), static_cast<std::uint32_t>(index),
                                                        kTextureKeySecond);
}

bool CModelInstance::ResetMaterialColor(const char* name)
{
    const std::int32_t index = MaterialIndexForReset(name);
    return index >= 0 && materialInstance->ResetColor(model->GetMaterialSet(), static_cast<std::uint32_t>(index));
}

bool CModelInstance::ResetMaterialParamColor(const char* name)
{
    const std::int32_t index = MaterialIndexForReset(name);
    return index >= 0 &&
           materialInstance->ResetParamColor(model->GetMaterialSet(), static_cast<std::uint32_t>(index));
}

} // namespace Engine
