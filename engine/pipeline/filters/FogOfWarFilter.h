#pragma once
// The fog of war: the environment's visibility texture projected from above
// onto the scene's down-sampled depth and blended over the image where the
// scene marked the stencil buffer. It draws into the image it reads.

#include "core/math/Matrix44.h"
#include "core/math/Vector2.h"
#include "engine/pipeline/filters/Filter.h"

namespace Engine {

// The projection's rectangle r0 to r3 and cell sizes s0, s1 from the grid's
// world minimum and maximum corners (x and z) and the fraction of the
// texture it covers. The view from above maps world (x, z) to (-x, -z), and
// the whole texture spans e = (max - min) / fraction in the world; with
// cells of one world unit (s = (1, 1)) the rectangle is that span seen from
// above, r = (-min.x - e.x, -min.z - e.z, -min.x, -min.z), which puts the
// minimum corner on texture coordinate 0 and the maximum corner on the
// fraction (u along world x, v along world z). False, with nothing written,
// for an empty grid or fraction.
bool ComputeFogOfWarRect(const CVector2& minimum, const CVector2& maximum, const CVector2& fraction, float r[4],
                         float s[2]);
// From view space (through the camera's world matrix) to fog-of-war texture
// coordinates: T * P * V * cameraWorld.
CMatrix44 ComputeFogOfWarProjection(const float r[4], const float s[2], const CMatrix44& cameraWorld);

// gbuffer and camera needed, and the environment's texture.
class CFogOfWarFilter : public CFilter {
public:
    using CFilter::CFilter;
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool CanRunInPlace() const override { return true; }
    bool IsReady() const { return ready; }

private:
    bool ready = false;
};

} // namespace Engine
