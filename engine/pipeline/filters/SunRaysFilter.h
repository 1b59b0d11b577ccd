#pragma once
// Light shafts from the sun while it is in front of the camera: the sun is
// drawn into a half-size target with the scene darkened over it, smeared
// radially from its screen position, and added to the image (in place) or
// composed with the source.

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "engine/pipeline/filters/Filter.h"

#include <memory>

namespace Engine {

class CDownSampleFilter;

// Where the sun is drawn: the sun is a directional light that is only
// turned, so its billboard sits at the camera position minus the light's
// world z axis times half the far distance.
CVector3 ComputeSunPosition(const CVector3& cameraPosition, const CVector3& sunAxis, float farDistance);
// Whether rays are drawn for the sun colour, the strength and the sun
// position in clip space (w above 0: in front of the camera).
bool SunRaysVisible(const CColor& sunColor, float strength, const CVector4& clipPosition);
// The sun's screen position (x', y', z / w, 1), v = 0 at the top.
CVector4 ComputeSunScreenPosition(const CVector4& clipPosition);

// spare1, spare2: the two half-size frame buffers; nothing is drawn without
// them or the camera.
class CSunRaysFilter : public CFilter {
public:
    explicit CSunRaysFilter(CRasterizer* rasterizer);
    ~CSunRaysFilter() override;
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool CanRunInPlace() const override { return true; }
    bool IsReady() const { return ready; }

protected:
    // The sun into the bound half-size target: the environment's halo.
    virtual void RenderSun();

private:
    void ReleasePairs();

    bool ready = false;
    std::unique_ptr<CDownSampleFilter> downSample;
    SShaderPair copy;
    SShaderPair compose;
};

} // namespace Engine
