#pragma once
// The handle game code holds for a model instance. For now it is the
// framework's buffering with the bind to an instance, and the graphs reach
// the instance through it; the model's own buffered values and operations
// come with the concrete wrappers.

#include "engine/scene/models/ModelInstance.h"
#include "engine/scene/nodes/EngineNodeWrapper.h"

namespace Engine {

class CEngineModelWrapper : public CDrawableEngineNodeWrapper<CModelInstance>, public Anim::IAnimableModelWrapper {
public:
    explicit CEngineModelWrapper(CRasterizer* rasterizer) : CDrawableEngineNodeWrapper<CModelInstance>(rasterizer) {}

    Anim::IAnimableModelInstance* GetAnimableModelInstance() override { return GetNode(); }
};

} // namespace Engine
