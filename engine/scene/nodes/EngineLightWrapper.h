#pragma once
// The handles game code holds for lights. For now they are the framework's
// buffering with the bind to a light of their own type; the buffered light
// values (tints, intensity, range, fall-off, direction) come with the
// concrete wrappers.

#include "engine/pipeline/lights/Light.h"
#include "engine/scene/nodes/EngineNodeWrapper.h"

namespace Engine {

class CEngineLightWrapper : public CDrawableEngineNodeWrapper<CLight> {
public:
    explicit CEngineLightWrapper(CRasterizer* rasterizer) : CDrawableEngineNodeWrapper<CLight>(rasterizer) {}

    // The light wrappers bind through the node layer: the drawable layer's
    // colour and dissolve buffers take no part for lights.
    virtual bool AttachLight(CLight* light) { return CEngineNodeWrapper<CLight>::Attach(light); }
};

class CEnginePointLightWrapper : public CEngineLightWrapper {
public:
    explicit CEnginePointLightWrapper(CRasterizer* rasterizer) : CEngineLightWrapper(rasterizer) {}
    bool AttachLight(CLight* light) override
    {
        return light && light->GetType() == LIGHT_POINT && CEngineLightWrapper::AttachLight(light);
    }
};

class CEngineSpotLightWrapper : public CEngineLightWrapper {
public:
    explicit CEngineSpotLightWrapper(CRasterizer* rasterizer) : CEngineLightWrapper(rasterizer) {}
    bool AttachLight(CLight* light) override
    {
        return light && light->GetType() == LIGHT_SPOT && CEngineLightWrapper::AttachLight(light);
    }
};

class CEngineDirectionalLightWrapper : public CEngineLightWrapper {
public:
    explicit CEngineDirectionalLightWrapper(CRasterizer* rasterizer) : CEngineLightWrapper(rasterizer) {}
    bool AttachLight(CLight* light) override
    {
        return light && light->GetType() == LIGHT_DIRECTIONAL && CEngineLightWrapper::AttachLight(light);
    }
};

} // namespace Engine
