/*
 * Light values are kept here in pairs, the one last given to the light and the one game code asked
 * for since. A buffered setter changes only the pending value and marks it dirty. Interpolate
 * sends the light a blend of the pair and leaves the mark, so it can run several times per logic
 * step; Flush sends the pending value and closes the step. The Immediate setters write the pair
 * and the light together. Each kind tests the light's type in AttachLight, loads its buffers from
 * the light, and in Flush, Interpolate and Detach handles its own values before calling
 * CEngineLightWrapper.
 */
#pragma once
// The handles game code holds for lights. Beside the transform they buffer
// the light record (both tints and the intensity) and what their kind adds:
// the range, the spot's fall-off, the directional light's rotation. The
// light wrappers go through the node layer only: the drawable layer's colour
// and dissolve buffers take no part for lights.
//
// While no light is bound every setter and forward does nothing.

#include "core/math/Matrix33.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/pipeline/lights/SpotLight.h"
#include "engine/scene/nodes/EngineNodeWrapper.h"

#include <cstdint>

namespace Engine {

// One flag, lightDirty, covers the two tints and the intensity, so a change to one of them sends
// all three. The dirty field inside the intensity buffer is not consulted here.
class CEngineLightWrapper : public CDrawableEngineNodeWrapper<CLight> {
public:
    explicit CEngineLightWrapper(CRasterizer* rasterizer) : CDrawableEngineNodeWrapper<CLight>(rasterizer) {}

    bool Attach(CLight* light) override
    {
        // The node layer has to accept the light before its values are read; on a refusal the
        // buffers stay as they were.
        if (!CEngineNodeWrapper<CLight>::Attach(light))
            return false;
        // Both halves of each pair start from the light's own values, so the first blend after a
        // setter begins at what the light shows and not at the defaults of 1.
        intensity.Reset(light->GetIntensity());
        previousDiffuse = pendingDiffuse = light->GetDiffuseTint();
        previousSpecular = pendingSpecular = light->GetSpecularTint();
        return true;
    }
    // The light manager's creators bind through this; each kind adds its own values.
    virtual bool AttachLight(CLight* light) { return Attach(light); }

    void Flush() override
    {
        // Previous catches up with pending before the flag is cleared, so the next change blends
        // from the value just sent.
        if (node && lightDirty) {
            node->SetIntensity(intensity.pending);
            node->SetDiffuseTint(pendingDiffuse);
            node->SetSpecularTint(pendingSpecular);
            intensity.previous = intensity.pending;
            previousDiffuse = pendingDiffuse;
            previousSpecular = pendingSpecular;
            lightDirty = false;
        }
        CEngineNodeWrapper<CLight>::Flush();
    }

    void Interpolate(float timeStep, float alpha) override
    {
        // Neither the flag nor the previous values change here. Each alpha is therefore measured
        // from the same start, and repeated calls within a step do not add up.
        if (node && lightDirty) {
            node->SetIntensity(intensity.Blend(alpha));
            node->SetDiffuseTint(BlendColors(previousDiffuse, pendingDiffuse, alpha));
            node->SetSpecularTint(BlendColors(previousSpecular, pendingSpecular, alpha));
        }
        CEngineNodeWrapper<CLight>::Interpolate(timeStep, alpha);
    }

    void Detach() override
    {
        // Changes that were still waiting are dropped, so they cannot reach a light bound later.
        lightDirty = false;
        CEngineNodeWrapper<CLight>::Detach();
    }

    void Submit()
    {
        if (node)
            node->Submit();
    }
    // Registers the light in the quad tree; as with other drawables, callers do this once.
    void RefreshNode()
    {
        if (node)
            node->AddToQuadTree();
    }

    // Both tints follow one colour.
    void SetColor(const CColor& color)
    {
        if (!node)
            return;
        // The test is against the pending tints, not the light's, so going back to the old colour
        // within one step also counts as a change. Both are written even when one differs, which
        // joins tints that were set apart by the single-tint setters.
        if (pendingDiffuse.Differs(color) || pendingSpecular.Differs(color)) {
            pendingDiffuse = color;
            pendingSpecular = color;
            lightDirty = true;
        }
    }
    void SetColorImmediate(const CColor& color)
    {
        if (!node)
            return;
        // lightDirty is left alone because an intensity change may still be waiting. When Flush
        // then sends all three values, it finds this colour in the pending tints and not an older
        // one.
        previousDiffuse = pendingDiffuse = color;
        previousSpecular = pendingSpecular = color;
        node->SetDiffuseTint(color);
        node->SetSpecularTint(color);
    }
    void SetDiffuseTintImmediate(const CColor& color)
    {
        if (!node)
            return;
        // Only the diffuse pair moves; the specular tint keeps its value until SetColor or its own
        // setter changes it.
        previousDiffuse = pendingDiffuse = color;
        node->SetDiffuseTint(color);
    }
    void SetSpecularTintImmediate(const CColor& color)
    {
        if (!node)
            return;
        previousSpecular = pendingSpecular = color;
        node->SetSpecularTint(color);
    }
    void SetMultiplier(float value)
    {
        if (!node)
            return;
        // A value that compares equal within the epsilon is dropped without moving pending. Small
        // steps are thus measured from the last accepted value, and a slow drift gets through once
        // it has grown past the epsilon.
        if (CompareFloats(intensity.pending, value, GetEpsilon()) != 0) {
            intensity.pending = value;
            lightDirty = true;
        }
    }
    // Held here rather than on the point light alone, so that any kind of
    // light takes it through its own class.
    void SetMultiplierImmediate(float value)
    {
        if (!node)
            return;
        // The pair is replaced along with the light, otherwise a later Flush for a changed tint
        // would bring the old intensity back.
        intensity.Reset(value);
        node->SetIntensity(value);
    }

    void SetEnabled(bool on)
    {
        if (node)
            node->SetOn(on);
    }
    // Every kind of light casts shadows through the base.
    void SetCastShadows(bool on)
    {
        if (node)
            node->SetCastShadows(on);
    }
    void SetFlicker(bool on)
    {
        if (node)
            node->SetFlicker(on);
    }
    void SetLightMask(std::uint32_t mask)
    {
        if (node)
            node->SetLightMask(mask);
    }
    bool SetProjectedTexture(std::int32_t texture) { return node && node->SetProjectedTexture(texture); }
    // False while unbound or for a null name, so the light is not asked in either case.
    bool LoadProjectedTexture(const char* name) { return node && name && node->LoadProjectedTexture(name); }
    // -1 while unbound.
    std::int32_t GetType() const { return node ? static_cast<std::int32_t>(node->GetType()) : -1; }

    const CColor& GetPendingDiffuseTint() const { return pendingDiffuse; }
    const CColor& GetPendingSpecularTint() const { return pendingSpecular; }
    float GetPendingMultiplier() const { return intensity.pending; }
    bool IsLightDirty() const { return lightDirty; }

protected:
    // The look-at rotation from a point towards another, up +Y.
    static CQuaternion LookRotation(const CVector3& from, const CVector3& to)
    {
        // The two points must lie apart, as equal points give no direction. The callers in the
        // derived wrappers turn such input away first.
        CQuaternion rotation;
        rotation.FromMatrix(CMatrix33::LookAt(from, to, CVector3(0.0f, 1.0f, 0.0f)));
        return rotation;
    }

    // The previous tints hold what the last Flush, Attach or Immediate setter left; the pending
    // ones hold the newest request.
    CColor previousDiffuse{1.0f, 1.0f, 1.0f, 1.0f};
    CColor pendingDiffuse{1.0f, 1.0f, 1.0f, 1.0f};
    CColor previousSpecular{1.0f, 1.0f, 1.0f, 1.0f};
    CColor pendingSpecular{1.0f, 1.0f, 1.0f, 1.0f};
    SBufferedFloat intensity{1.0f, 1.0f, false};
    bool lightDirty = false;
};

class CEnginePointLightWrapper : public CEngineLightWrapper {
public:
    explicit CEnginePointLightWrapper(CRasterizer* rasterizer) : CEngineLightWrapper(rasterizer) {}

    bool AttachLight(CLight* light) override
    {
        // The null test comes before the type is read, and the type test before the binding, so a
        // light of another kind is refused without being bound.
        if (!light || light->GetType() != LIGHT_POINT || !CEngineLightWrapper::AttachLight(light))
            return false;
        range.Reset(light->GetRadius());
        return true;
    }
    void Flush() override
    {
        // The range carries its own dirty mark, apart from lightDirty, so a new range does not
        // resend the tints and the intensity.
        float value = 0.0f;
        if (node && range.Take(value))
            node->SetRadius(value);
        CEngineLightWrapper::Flush();
    }
    void Interpolate(float timeStep, float alpha) override
    {
        if (node && range.dirty)
            node->SetRadius(range.Blend(alpha));
        CEngineLightWrapper::Interpolate(timeStep, alpha);
    }
    void Detach() override
    {
        // Cleared before the base lets go of the node, so a waiting range is not carried over to
        // the next light.
        range.dirty = false;
        CEngineLightWrapper::Detach();
    }

    void SetRange(float value)
    {
        if (node)
            range.Set(value);
    }
    void SetRangeAlt(float value) { SetRange(value); }
    void SetRangeImmediate(float value)
    {
        if (!node)
            return;
        range.Reset(value);
        node->SetRadius(value);
    }

    float GetPendingRange() const { return range.pending; }
    bool IsRangeDirty() const { return range.dirty; }

private:
    SBufferedFloat range{1.0f, 1.0f, false};
};

class CEngineSpotLightWrapper : public CEngineLightWrapper {
public:
    explicit CEngineSpotLightWrapper(CRasterizer* rasterizer) : CEngineLightWrapper(rasterizer) {}

    bool AttachLight(CLight* light) override
    {
        if (!light || light->GetType() != LIGHT_SPOT || !CEngineLightWrapper::AttachLight(light))
            return false;
        range.Reset(light->GetRadius());
        // Spot() reads the bound node, so this works only after the base AttachLight above has
        // succeeded.
        fallOff.Reset(Spot()->GetFallOff());
        return true;
    }
    void Flush() override
    {
        // One local serves both buffers in turn; it is used only after the Take that filled it
        // reported a change.
        float value = 0.0f;
        if (node && range.Take(value))
            node->SetRadius(value);
        if (node && fallOff.Take(value))
            ApplyFallOff(value);
        CEngineLightWrapper::Flush();
    }
    void Interpolate(float timeStep, float alpha) override
    {
        if (node && range.dirty)
            node->SetRadius(range.Blend(alpha));
        if (node && fallOff.dirty)
            ApplyFallOff(fallOff.Blend(alpha));
        CEngineLightWrapper::Interpolate(timeStep, alpha);
    }
    void Detach() override
    {
        range.dirty = false;
        fallOff.dirty = false;
        CEngineLightWrapper::Detach();
    }

    void SetRange(float value)
    {
        if (node)
            range.Set(value);
    }
    void SetRangeImmediate(float value)
    {
        if (!node)
            return;
        range.Reset(value);
        node->SetRadius(value);
    }
    void SetFallOff(float angle)
    {
        if (node)
            fallOff.Set(angle);
    }
    void SetFallOffImmediate(float angle)
    {
        if (!node)
            return;
        fallOff.Reset(angle);
        ApplyFallOff(angle);
    }

    // Range and rotation towards the point from the pending position. A
    // point on the light gives neither: both stay as they were.
    void SetTarget(const CVector3& point)
    {
        if (!node)
            return;
        // The pending position is used so that a move requested in the same step counts. The aim
        // is worked out once: a later move does not turn the light or change its range.
        const CVector3& from = pendingTransform.position;
        const float distance = (point - from).Length();
        // Written as a negated comparison so that a NaN distance is turned away too.
        if (!(distance > kTargetTolerance))
            return;
        // With the light at (0, 0, 0) and the point at (3, 0, 4) the range becomes 5. Range and
        // rotation are both buffered, so they blend over the same step.
        range.Set(distance);
        SetRotation(LookRotation(from, point));
    }
    void SetTargetImmediate(const CVector3& point)
    {
        if (!node)
            return;
        const CVector3 from = pendingTransform.position;
        const float distance = (point - from).Length();
        if (!(distance > kTargetTolerance))
            return;
        // Both go to the light at once, replacing a range that was still waiting.
        SetRangeImmediate(distance);
        SetRotationImmediate(LookRotation(from, point));
    }

    float GetPendingRange() const { return range.pending; }
    float GetPendingFallOff() const { return fallOff.pending; }
    bool IsRangeDirty() const { return range.dirty; }
    bool IsFallOffDirty() const { return fallOff.dirty; }

private:
    static constexpr float kTargetTolerance = 1e-5f;

    // The cast is unchecked and relies on AttachLight having accepted only a LIGHT_SPOT light.
    // Callers test node first.
    CSpotLight* Spot() const { return static_cast<CSpotLight*>(node); }
    // The spot light keeps the cone to a usable opening.
    void ApplyFallOff(float angle) { Spot()->SetFallOff(angle); }

    SBufferedFloat range{1.0f, 1.0f, false};
    SBufferedFloat fallOff{0.785398163f, 0.785398163f, false};
};

// The direction has a rotation pair of its own, separate from the buffered transform, and reaches
// the light through TurnTo.
class CEngineDirectionalLightWrapper : public CEngineLightWrapper {
public:
    explicit CEngineDirectionalLightWrapper(CRasterizer* rasterizer) : CEngineLightWrapper(rasterizer) {}

    bool AttachLight(CLight* light) override
    {
        if (!light || light->GetType() != LIGHT_DIRECTIONAL || !CEngineLightWrapper::AttachLight(light))
            return false;
        // The local rotation is the one to load, since TurnTo sets the local rotation as well.
        previousRotation = pendingRotation = light->GetLocalRotation();
        return true;
    }
    void Flush() override
    {
        if (node && rotationDirty) {
            // TurnTo leaves the node's previous placement alone, where SetRotation would reset it,
            // so the turn still counts as motion.
            node->TurnTo(pendingRotation);
            previousRotation = pendingRotation;
            rotationDirty = false;
        }
        CEngineLightWrapper::Flush();
    }
    void Interpolate(float timeStep, float alpha) override
    {
        if (node && rotationDirty) {
            CQuaternion blended;
            // The blend goes into a local, so previousRotation stays the fixed start for every
            // alpha of this step.
            previousRotation.Slerped(blended, pendingRotation, alpha);
            node->TurnTo(blended);
        }
        CEngineLightWrapper::Interpolate(timeStep, alpha);
    }
    void Detach() override
    {
        rotationDirty = false;
        CEngineLightWrapper::Detach();
    }

    // A zero direction has no rotation: nothing changes.
    void SetDirection(const CVector3& direction)
    {
        // Squared lengths are compared, which saves a square root: (0, 0.000001, 0) has the square
        // 1e-12, below the limit of 1e-10, and is ignored.
        if (!node || !(direction.LengthSquared() > kTolerance * kTolerance))
            return;
        // The direction is taken as a point seen from the origin, so the light's position plays no
        // part.
        const CQuaternion rotation = LookRotation(CVector3(0.0f, 0.0f, 0.0f), direction);
        if (pendingRotation.Differs(rotation)) {
            pendingRotation = rotation;
            rotationDirty = true;
        }
    }
    // Turns the light at once, still seen as motion by the node.
    void SetDirectionImmediate(const CVector3& direction)
    {
        if (!node || !(direction.LengthSquared() > kTolerance * kTolerance))
            return;
        // Both rotations are replaced, so if an earlier SetDirection is still waiting, its Flush
        // sends this rotation and not the older one.
        previousRotation = pendingRotation = LookRotation(CVector3(0.0f, 0.0f, 0.0f), direction);
        node->TurnTo(pendingRotation);
    }

    const CQuaternion& GetPendingDirectionRotation() const { return pendingRotation; }
    bool IsDirectionDirty() const { return rotationDirty; }

private:
    static constexpr float kTolerance = 1e-5f;

    CQuaternion previousRotation;
    CQuaternion pendingRotation;
    bool rotationDirty = false;
};

} // namespace Engine
