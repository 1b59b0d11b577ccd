#pragma once
// What game code holds instead of an engine node. Changes made at the logic
// rate wait as pending values behind dirty flags: Flush, at the start of each
// logic step, writes the last step's values into the node; Interpolate, each
// rendered frame, blends previous towards pending by the frame's alpha. The
// immediate setters place the node at once, with no blend and no motion.
//
// An unbound wrapper still buffers what it is given, but neither flushes,
// interpolates nor forwards anything.

#include "core/math/Color.h"
#include "core/math/MathUtils.h"
#include "core/math/Transform.h"
#include "engine/device/EngineManaged.h"

namespace Engine {

// One buffered float of a concrete wrapper: the value of the last flush, the
// value of this logic step, and whether they differ.
struct SBufferedFloat {
    float previous = 0.0f;
    float pending = 0.0f;
    bool dirty = false;

    void Reset(float value)
    {
        previous = value;
        pending = value;
    }
    void Set(float value)
    {
        if (CompareFloats(pending, value, GetEpsilon()) != 0) {
            pending = value;
            dirty = true;
        }
    }
    float Blend(float alpha) const { return previous + (pending - previous) * alpha; }
    // The pending value when dirty, now the previous one too; false when clean.
    bool Take(float& value)
    {
        if (!dirty)
            return false;
        previous = pending;
        dirty = false;
        value = pending;
        return true;
    }
};

inline CColor BlendColors(const CColor& from, const CColor& to, float alpha)
{
    return {from.r + (to.r - from.r) * alpha, from.g + (to.g - from.g) * alpha, from.b + (to.b - from.b) * alpha,
            from.a + (to.a - from.a) * alpha};
}

class IEngineNodeWrapper : public IEngineManaged {
public:
    explicit IEngineNodeWrapper(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}

    virtual void Flush() = 0;
    // Marks the transform dirty.
    virtual void SetDirty() = 0;

    bool IsAttached() const { return attached; }

protected:
    bool attached = false;
};

template <typename T>
class CEngineNodeWrapper : public IEngineNodeWrapper {
public:
    explicit CEngineNodeWrapper(CRasterizer* rasterizer) : IEngineNodeWrapper(rasterizer) {}
    ~CEngineNodeWrapper() override { ReleaseNode(); }
    CEngineNodeWrapper(const CEngineNodeWrapper&) = delete;
    CEngineNodeWrapper& operator=(const CEngineNodeWrapper&) = delete;

    void Flush() override
    {
        if (!node || !transformDirty)
            return;
        // Moved, not placed: the step shows as motion.
        node->MoveToTransform(pendingTransform);
        previousTransform = pendingTransform;
        transformDirty = false;
    }

    // Binds to a node of this wrapper's engine, releasing the one held before.
    virtual bool Attach(T* newNode)
    {
        // Held first: the new node may be the old one, with only our reference.
        if (newNode)
            newNode->AddRef();
        Detach();
        attached = newNode && newNode->GetRasterizer() == rasterizer;
        if (!attached) {
            if (newNode)
                newNode->Release();
            return false;
        }
        node = newNode;
        pendingTransform = node->GetLocalTransform();
        previousTransform = pendingTransform;
        return true;
    }

    virtual void Interpolate(float timeStep, float alpha)
    {
        if (!node)
            return;
        if (transformDirty) {
            CTransform blended;
            previousTransform.Interpolate(blended, pendingTransform, alpha);
            node->MoveToTransform(blended);
        }
        node->Update(timeStep);
    }

    virtual void Detach()
    {
        ReleaseNode();
        attached = false;
        transformDirty = false;
    }

    void SetDirty() override { transformDirty = true; }

    void SetPosition(const CVector3& position)
    {
        if (pendingTransform.position.Differs(position)) {
            pendingTransform.position = position;
            transformDirty = true;
        }
    }
    void SetRotation(const CQuaternion& rotation)
    {
        if (pendingTransform.rotation.Differs(rotation)) {
            pendingTransform.rotation = rotation;
            transformDirty = true;
        }
    }
    void SetScale(const CVector3& scale)
    {
        if (pendingTransform.scale.Differs(scale)) {
            pendingTransform.scale = scale;
            transformDirty = true;
        }
    }
    // The look-at rotation towards direction (up +Y), then a turn about world Y.
    void SetLookDirection(const CVector3& direction, float angle)
    {
        CQuaternion rotation;
        CQuaternion::FromDirectionAndTurn(rotation, direction, angle);
        SetRotation(rotation);
    }

    // Placements: previous, pending and the node at once; the dirty flag
    // stays as it was.
    void SetPositionImmediate(const CVector3& position)
    {
        pendingTransform.position = position;
        previousTransform.position = position;
        if (node)
            node->SetPosition(position);
    }
    void SetRotationImmediate(const CQuaternion& rotation)
    {
        pendingTransform.rotation = rotation;
        previousTransform.rotation = rotation;
        if (node)
            node->SetRotation(rotation);
    }
    void SetScaleImmediate(const CVector3& scale)
    {
        pendingTransform.scale = scale;
        previousTransform.scale = scale;
        if (node)
            node->SetScale(scale);
    }
    void SetTransformImmediate(const CTransform& transform)
    {
        pendingTransform = transform;
        previousTransform = transform;
        if (node)
            node->SetTransform(transform);
    }
    void SetLookDirectionImmediate(const CVector3& direction, float angle)
    {
        CQuaternion rotation;
        CQuaternion::FromDirectionAndTurn(rotation, direction, angle);
        SetRotationImmediate(rotation);
    }

    T* GetNode() const { return node; }
    const CTransform& GetPendingTransform() const { return pendingTransform; }
    const CTransform& GetPreviousTransform() const { return previousTransform; }
    bool IsTransformDirty() const { return transformDirty; }

protected:
    CTransform previousTransform;
    CTransform pendingTransform;
    bool transformDirty = false;
    T* node = nullptr;

private:
    void ReleaseNode()
    {
        if (node) {
            T* held = node;
            node = nullptr;
            held->Release();
        }
    }
};

// T offers GetInstanceColor, GetObjectColor and GetDissolveAmount beside the
// node's setters.
template <typename T>
class CDrawableEngineNodeWrapper : public CEngineNodeWrapper<T> {
public:
    explicit CDrawableEngineNodeWrapper(CRasterizer* rasterizer) : CEngineNodeWrapper<T>(rasterizer) {}

    void Flush() override
    {
        T* target = this->node;
        if (target) {
            if (instanceColorDirty) {
                target->SetInstanceColor(pendingInstanceColor, recursive);
                previousInstanceColor = pendingInstanceColor;
                instanceColorDirty = false;
            }
            if (objectColorDirty) {
                target->SetObjectColor(pendingObjectColor, recursive);
                previousObjectColor = pendingObjectColor;
                objectColorDirty = false;
            }
            if (dissolveDirty) {
                // The exact value reaches the whole subtree whatever the flag.
                target->SetDissolve(pendingDissolve, true);
                previousDissolve = pendingDissolve;
                dissolveDirty = false;
            }
        }
        CEngineNodeWrapper<T>::Flush();
    }

    bool Attach(T* newNode) override
    {
        if (!CEngineNodeWrapper<T>::Attach(newNode))
            return false;
        pendingInstanceColor = previousInstanceColor = newNode->GetInstanceColor();
        pendingObjectColor = previousObjectColor = newNode->GetObjectColor();
        pendingDissolve = previousDissolve = newNode->GetDissolveAmount();
        return true;
    }

    void Interpolate(float timeStep, float alpha) override
    {
        T* target = this->node;
        if (!target)
            return;
        if (instanceColorDirty)
            target->SetInstanceColor(Blend(previousInstanceColor, pendingInstanceColor, alpha), recursive);
        if (objectColorDirty)
            target->SetObjectColor(Blend(previousObjectColor, pendingObjectColor, alpha), recursive);
        if (dissolveDirty)
            target->SetDissolve(previousDissolve + (pendingDissolve - previousDissolve) * alpha, recursive);
        CEngineNodeWrapper<T>::Interpolate(timeStep, alpha);
    }

    void Detach() override
    {
        CEngineNodeWrapper<T>::Detach();
        instanceColorDirty = false;
        objectColorDirty = false;
        dissolveDirty = false;
    }

    void SetInstanceColor(const CColor& color)
    {
        if (pendingInstanceColor.Differs(color)) {
            pendingInstanceColor = color;
            instanceColorDirty = true;
        }
    }
    void SetObjectColor(const CColor& color)
    {
        if (pendingObjectColor.Differs(color)) {
            pendingObjectColor = color;
            objectColorDirty = true;
        }
    }
    void SetDissolve(float amount)
    {
        if (CompareFloats(pendingDissolve, amount, GetEpsilon()) != 0) {
            pendingDissolve = amount;
            dissolveDirty = true;
        }
    }
    void SetColorImmediate(const CColor& color)
    {
        pendingInstanceColor = color;
        previousInstanceColor = color;
        if (this->node)
            this->node->SetInstanceColor(color, recursive);
    }
    void SetRecursive(bool value) { recursive = value; }

    const CColor& GetPendingInstanceColor() const { return pendingInstanceColor; }
    const CColor& GetPendingObjectColor() const { return pendingObjectColor; }
    float GetPendingDissolve() const { return pendingDissolve; }
    bool IsInstanceColorDirty() const { return instanceColorDirty; }
    bool IsObjectColorDirty() const { return objectColorDirty; }
    bool IsDissolveDirty() const { return dissolveDirty; }

protected:
    static CColor Blend(const CColor& from, const CColor& to, float alpha) { return BlendColors(from, to, alpha); }

    CColor previousInstanceColor{1.0f, 1.0f, 1.0f, 1.0f};
    CColor pendingInstanceColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool instanceColorDirty = false;
    CColor previousObjectColor{0.0f, 0.0f, 0.0f, 1.0f};
    CColor pendingObjectColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool objectColorDirty = false;
    float previousDissolve = 0.0f;
    float pendingDissolve = 0.0f;
    bool dissolveDirty = false;
    bool recursive = true;
};

} // namespace Engine
