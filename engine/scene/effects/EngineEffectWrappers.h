#pragma once
// The handles game code holds for decals and beams. For now they are the
// framework's buffering with the bind to their own node type; the ray
// wrapper also keeps the end node's placement from the attach.

#include "core/math/Transform.h"
#include "engine/scene/effects/Decal.h"
#include "engine/scene/effects/RayInstance.h"
#include "engine/scene/nodes/EngineNodeWrapper.h"

namespace Engine {

class CEngineDecalWrapper : public CDrawableEngineNodeWrapper<CDecal> {
public:
    explicit CEngineDecalWrapper(CRasterizer* rasterizer) : CDrawableEngineNodeWrapper<CDecal>(rasterizer) {}
};

class CEngineRayWrapper : public CDrawableEngineNodeWrapper<CRayInstance> {
public:
    explicit CEngineRayWrapper(CRasterizer* rasterizer) : CDrawableEngineNodeWrapper<CRayInstance>(rasterizer) {}

    bool Attach(CRayInstance* ray) override
    {
        if (!CDrawableEngineNodeWrapper<CRayInstance>::Attach(ray))
            return false;
        if (CEngineNode* end = ray->GetEndNode())
            endTransform = end->GetLocalTransform();
        return true;
    }
    const CTransform& GetEndTransform() const { return endTransform; }

private:
    CTransform endTransform;
};

} // namespace Engine
