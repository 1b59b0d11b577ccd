// The rasterizer's transforms, the constant registers they fill, the
// texture-coordinate animations, user clip planes and the screen-space quads.

#include "engine/device/RasterizerStateCache.h"
#include "engine/device/RenderState.h"
#include "engine/device/VertexFormat.h"

#include <cmath>

namespace Engine {

namespace Gfx = Platform::Gfx;

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
// The device layer puts pixel and texel centres at .5, so the screen-space
// matrices carry no half-pixel offset; 1 would put back the old device's.
constexpr float kHalfPixelOffset = 0.0f;

// Maps 0 to 0 instead of infinity, which matters for a near plane of 0, as DrawQuadFromMemory
// passes, and for a target of zero width or height.
float SafeReciprocal(float value)
{
    return value != 0.0f ? 1.0f / value : 0.0f;
}

// Rows 0 and 1 given; rows 2 and 3 are (0, 0, 1, 0) and (0, 0, 0, 1).
CMatrix44 MakeTexMatrix(float a, float b, float c, float d, float e, float f, float g, float h)
{
    return {a, b, c, d, e, f, g, h, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

} // namespace

// Each row fills one four-float register, so passing 3 leaves the fourth register as it was.
void CRasterizerStateCache::UploadMatrix(std::uint32_t reg, const CMatrix44& matrix, std::uint32_t rows)
{
    SetVSConstants(reg, matrix.m, rows);
}

// Planes transform by the inverse transpose of the matrix that transforms points, so this is what
// PushClipPlane needs to take a world-space plane to clip space. It depends on view and projection
// only and must be refreshed when either changes.
void CRasterizerStateCache::UpdateClipMatrix()
{
    const CMatrix44 viewProjection = projection * view;
    CMatrix44 inverse;
    // A singular product keeps the previous clip matrix.
    if (viewProjection.Inverse(inverse))
        inverse.Transpose(clip);
}

// Both products read viewWorld, so callers must recompute it first. The order projection * view *
// world applies the world matrix first.
void CRasterizerStateCache::UploadWorldView()
{
    UploadMatrix(kRegWorldViewProjection, projection * viewWorld);
    UploadMatrix(kRegWorldView, viewWorld);
}

// Expects secondViewWorld to be up to date. The view-world product goes up as three rows, the
// reprojection product as a full matrix.
void CRasterizerStateCache::UploadSecondWorldView()
{
    UploadMatrix(kRegReprojection, reprojection * secondViewWorld);
    UploadMatrix(kRegSecondWorldView, secondViewWorld, 3);
}

void CRasterizerStateCache::SetProjection(const CMatrix44& matrix, std::uint32_t kind, float nearPlane, float farPlane)
{
    // The caller may pass the member itself to refresh the registers, in which case the copy is
    // skipped.
    if (&matrix != &projection)
        projection = matrix;
    projectionKind = kind;
    nearValue = nearPlane;
    farValue = farPlane;
    UpdateClipMatrix();
    UploadMatrix(kRegWorldViewProjection, projection * viewWorld);
    // The reciprocals travel along with the planes: near 0.1 and far 1000 upload (0.1, 1000, 10,
    // 0.001).
    SetVSConstant(kRegDepthRange, nearPlane, farPlane, SafeReciprocal(nearPlane), SafeReciprocal(farPlane));
    UploadMatrix(kRegProjection, projection);
}

void CRasterizerStateCache::SetViewMatrix(const CMatrix44& matrix)
{
    if (&matrix != &view)
        view = matrix;
    // Must come before UploadWorldView, which reads the product. The world register needs no
    // upload here because world has not changed.
    viewWorld = view * world;
    UpdateClipMatrix();
    UploadWorldView();
}

void CRasterizerStateCache::SetWorldMatrix(const CMatrix44& matrix)
{
    if (&matrix != &world)
        world = matrix;
    // The clip matrix is left alone, since user clip planes do not depend on the world matrix.
    viewWorld = view * world;
    UploadMatrix(kRegWorld, world);
    UploadWorldView();
}

void CRasterizerStateCache::SetReprojectionMatrix(const CMatrix44& matrix)
{
    if (&matrix != &reprojection)
        reprojection = matrix;
    // Only the combined matrix depends on the reprojection, so the second world-view registers
    // stay valid.
    UploadMatrix(kRegReprojection, reprojection * secondViewWorld);
}

void CRasterizerStateCache::SetSecondViewMatrix(const CMatrix44& matrix)
{
    if (&matrix != &secondView)
        secondView = matrix;
    secondViewWorld = secondView * secondWorld;
    UploadSecondWorldView();
}

void CRasterizerStateCache::SetSecondWorldMatrix(const CMatrix44& matrix)
{
    if (&matrix != &secondWorld)
        secondWorld = matrix;
    // The product is refreshed before UploadSecondWorldView sends it out in both of its forms.
    secondViewWorld = secondView * secondWorld;
    UploadMatrix(kRegSecondWorld, secondWorld);
    UploadSecondWorldView();
}

// Constant uploads --------------------------------------------------------------------

void CRasterizerStateCache::SetVSConstant(std::uint32_t reg, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    SetVSConstants(reg, values, 1);
}

void CRasterizerStateCache::SetPSConstant(std::uint32_t reg, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    SetPSConstants(reg, values, 1);
}

void CRasterizerStateCache::SetVSConstantMatrix(std::uint32_t reg, const CMatrix44& matrix)
{
    SetVSConstants(reg, matrix.m, 4);
}

void CRasterizerStateCache::SetPSConstantMatrix(std::uint32_t reg, const CMatrix44& matrix)
{
    SetPSConstants(reg, matrix.m, 4);
}

void CRasterizerStateCache::SetVSConstants(std::uint32_t reg, const float* data, std::uint32_t count)
{
    // The vertex constant setters and matrix uploads above all end here. Without a device the call
    // does nothing, but the matrices kept by the setters are still updated. The count is in
    // registers of four floats.
    if (device && data)
        device->SetShaderConstantF(Gfx::EShaderStage::Vertex, reg, data, count);
}

void CRasterizerStateCache::SetPSConstants(std::uint32_t reg, const float* data, std::uint32_t count)
{
    if (device && data)
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, reg, data, count);
}

// Texture-coordinate animations -------------------------------------------------------

CMatrix44 CRasterizerStateCache::EvalAnimatedParam(const STexCoordAnim& anim) const
{
    // In the matrices below the fourth column is the translation. Kinds 1 to 4 follow the running
    // time; kinds 5 to 7 depend on their parameters alone.
    const float t = frameStats.GetRunningTime();
    const float* p = anim.p;
    switch (anim.kind) {
    // Scrolls at p[0] and p[1] per time unit: p[0] = 0.25 at t = 2 shifts u by 0.5.
    case 1: return MakeTexMatrix(1.0f, 0.0f, 0.0f, p[0] * t, 0.0f, 1.0f, 0.0f, p[1] * t);
    // Rotates by p[0] * t radians. The translation keeps (0.5, 0.5) fixed: at a quarter turn c = 0
    // and s = 1, so u becomes 1 - v and v becomes u.
    case 2: {
        const float c = std::cos(p[0] * t);
        const float s = std::sin(p[0] * t);
        return MakeTexMatrix(c, -s, 0.0f, 0.5f - (c - s) / 2.0f, s, c, 0.0f, 0.5f - (s + c) / 2.0f);
    }
    // Pulses the scale around the centre with amplitude p[0] and frequency p[1]; p[2] shifts the
    // phase of v only. With p[0] = 0.5, p[1] = 1 and t = 0.25, sx is 1.5 and the translation
    // -0.25, so u = 0.5 stays at 0.5.
    case 3: {
        const float sx = 1.0f + p[0] * std::sin(kTwoPi * p[1] * t);
        const float sy = 1.0f + p[0] * std::sin(kTwoPi * p[1] * t + p[2]);
        return MakeTexMatrix(sx, 0.0f, 0.0f, 0.5f - sx / 2.0f, 0.0f, sy, 0.0f, 0.5f - sy / 2.0f);
    }
    // Combines kinds 2 and 3: the pulsing scale is applied first, then the rotation, again with
    // the centre held in place.
    case 4: {
        const float c = std::cos(p[0] * t);
        const float s = std::sin(p[0] * t);
        const float sx = 1.0f + p[1] * std::sin(kTwoPi * p[2] * t);
        const float sy = 1.0f + p[1] * std::sin(kTwoPi * p[2] * t + p[3]);
        return MakeTexMatrix(sx * c, -sy * s, 0.0f, 0.5f - (sx * c - sy * s) / 2.0f, sx * s, sy * c, 0.0f,
                             0.5f - (sx * s + sy * c) / 2.0f);
    }
    // Fixed offset in p[0], p[1] and fixed scale in p[2], p[3], without centring.
    case 5: return MakeTexMatrix(p[2], 0.0f, 0.0f, p[0], 0.0f, p[3], 0.0f, p[1]);
    case 6: return MakeTexMatrix(p[0], 0.0f, 0.0f, 0.0f, 0.0f, p[1], 0.0f, 0.0f);
    // Reads the first and third input coordinates; the zero second column ignores the second one.
    // Scales by p[0] and p[1], then rotates by the fixed angle p[2].
    case 7: {
        const float c = std::cos(p[2]);
        const float s = std::sin(p[2]);
        return MakeTexMatrix(p[0] * c, 0.0f, -p[1] * s, 0.5f - (p[0] * c - p[1] * s) / 2.0f, p[0] * s, 0.0f, p[1] * c,
                             0.5f - (p[0] * s + p[1] * c) / 2.0f);
    }
    default: return CMatrix44();
    }
}

void CRasterizerStateCache::UploadTexCoordAnimation(std::uint32_t stage, const STexCoordAnim& anim)
{
    // Returning early for kTexCoordAnimNone leaves the stage's registers with their previous
    // contents.
    if (anim.kind == kTexCoordAnimNone || stage > 7)
        return;
    const CMatrix44 matrix = EvalAnimatedParam(anim);
    // The flag tells kind 7 apart, the one kind whose matrix takes its second input from the third
    // coordinate.
    SetVSConstant(kRegTexAnimFlags + stage, anim.kind == 7 ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f);
    // Each stage owns three registers, so stage 2 starts 6 past the base. The constant fourth row
    // is not sent.
    UploadMatrix(kRegTexAnimMatrices + 3 * stage, matrix, 3);
}

void CRasterizerStateCache::SetTexCoordAnimation(std::uint32_t stage, const STexCoordAnim& anim)
{
    if (stage > 7)
        return;
    STexCoordAnim& cached = texAnims[stage];
    // Compares with the last accepted animation, so small steps add up until they pass the
    // tolerance. Setting an equal animation again does not re-evaluate its matrix for the current
    // time; UploadTexCoordAnimation does.
    bool same = anim.kind == cached.kind;
    for (int i = 0; same && i < 4; ++i)
        same = std::fabs(anim.p[i] - cached.p[i]) <= 1e-5f;
    if (same)
        return;
    UploadTexCoordAnimation(stage, anim);
    // Stored even for kTexCoordAnimNone, so going back to the earlier animation counts as a change
    // and uploads again.
    cached = anim;
}

// Clip planes -------------------------------------------------------------------------

void CRasterizerStateCache::PushClipPlane(const CPlane& plane)
{
    // At the limit the plane is dropped and the count stays as it is.
    if (clipPlaneCount >= kMaxActiveClipPlanes)
        return;
    // The plane is the set of points with dot(normal, x) = d, hence -d as the fourth component.
    // The view and projection current at this moment are used; changing them later does not
    // transform the plane again.
    const CVector4 clipSpace = clip.TransformVector4({plane.normal.x, plane.normal.y, plane.normal.z, -plane.d});
    const float values[4] = {clipSpace.x, clipSpace.y, clipSpace.z, clipSpace.w};
    if (device)
        device->SetClipPlane(clipPlaneCount, values);
    ++clipPlaneCount;
    // Enables the lowest clipPlaneCount planes: a count of 3 gives the mask 7.
    SetRenderStateValue(Gfx::ERenderState::ClipPlaneEnable, (1u << clipPlaneCount) - 1);
}

void CRasterizerStateCache::PopClipPlane()
{
    if (clipPlaneCount == 0)
        return;
    // Planes leave in reverse order of pushing. Only the enable mask shrinks, from 7 to 3 when the
    // third is popped; the plane values stay set on the device.
    --clipPlaneCount;
    SetRenderStateValue(Gfx::ERenderState::ClipPlaneEnable, (1u << clipPlaneCount) - 1);
}

// Screen space ------------------------------------------------------------------------

const CMatrix44& CRasterizerStateCache::GetScreenProjection()
{
    // Rebuilt only while the flag is false, so the flag must be cleared for a new target size to
    // take effect.
    if (!screenProjectionValid) {
        const float w = static_cast<float>(GetTargetWidth());
        const float h = static_cast<float>(GetTargetHeight());
        const float iw = SafeReciprocal(w);
        const float ih = SafeReciprocal(h);
        // Maps pixels to clip space with y pointing down: (0, 0) goes to (-1, 1) and (w, h) to (1,
        // -1).
        screenProjection = {2.0f * iw, 0.0f, 0.0f, -1.0f - kHalfPixelOffset * iw,
                            0.0f, -2.0f * ih, 0.0f, 1.0f + kHalfPixelOffset * ih,
                            0.0f, 0.0f, -1.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, 1.0f};
        quadProjection = screenProjection;
        screenProjectionValid = true;
    }
    return screenProjection;
}

CMatrix44 CRasterizerStateCache::MakeScreenToTextureMatrix(float width, float height)
{
    return MakeViewportToTextureMatrix(0.0f, 0.0f, 1.0f, 1.0f, width, height);
}

CMatrix44 CRasterizerStateCache::MakeViewportToTextureMatrix(float offsetX, float offsetY, float scaleX, float scaleY,
                                                             float width, float height)
{
    // Takes clip space to texture space and flips y. The offset moves the centre away from 0.5:
    // scale 0.5 with offset 0 maps x from -1..1 to 0.25..0.75. With kHalfPixelOffset at 0, width
    // and height have no effect.
    return {0.5f * scaleX, 0.0f, 0.0f, offsetX + 0.5f + 0.5f * kHalfPixelOffset * SafeReciprocal(width),
            0.0f, -0.5f * scaleY, 0.0f, offsetY + 0.5f + 0.5f * kHalfPixelOffset * SafeReciprocal(height),
            0.0f, 0.0f, 1.0f, 0.0f,
            0.0f, 0.0f, 0.0f, 1.0f};
}

void CRasterizerStateCache::DrawQuadFromMemory(CVertexDeclaration* quadDeclaration, const void* vertices)
{
    // These objects bracket the draw: all are applied before the state and matrices are
    // overwritten, and restored in reverse order after it.
    CZState depth(this, false, false, 7);
    CWireFrameState fill(this, false);
    CStoreMatricesState matrices(this);
    CCullState cull(this, 0);
    depth.Apply();
    fill.Apply();
    matrices.Apply();
    cull.Apply();

    const CMatrix44 identity;
    SetWorldMatrix(identity);
    SetViewMatrix(identity);
    // Called for its side effect: it fills quadProjection, which the next line reads.
    GetScreenProjection();
    SetProjection(quadProjection, 1, 0.0f, 10.0f);
    SetVertexDeclaration(quadDeclaration);
    SetStreamSources(nullptr, nullptr, nullptr);
    // Six vertices make two triangles. Their memory layout must match quadDeclaration.
    DrawUP(PRIM_TRIANGLE_LIST, vertices, 6);

    cull.Restore();
    matrices.Restore();
    fill.Restore();
    depth.Restore();
}

void CRasterizerStateCache::DrawFullScreenQuad(float fieldOfView, float aspect, float distance)
{
    struct SVertex {
        float x, y, z, u0, v0, u1, v1;
    };
    static_assert(sizeof(SVertex) == 28);
    const float w = static_cast<float>(GetTargetWidth());
    const float h = static_cast<float>(GetTargetHeight());
    // Half the height of the view plane at the given distance, with the field of view vertical and
    // in radians; f is half its width. At 90 degrees, distance 1 and aspect 1.5, e is 1 and f is
    // 1.5.
    const float e = distance * std::tan(fieldOfView / 2.0f);
    const float f = e * aspect;
    // Each corner carries its pixel position, its texture coordinate and its point on the view
    // plane, so interpolation gives every pixel its own view-ray x and y.
    const SVertex vertices[6] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -f, e}, {w, 0.0f, 0.0f, 1.0f, 0.0f, f, e}, {w, h, 0.0f, 1.0f, 1.0f, f, -e},
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -f, e}, {w, h, 0.0f, 1.0f, 1.0f, f, -e}, {0.0f, h, 0.0f, 0.0f, 1.0f, -f, -e},
    };
    DrawQuadFromMemory(GetVertexDeclaration(kFormatViewRayQuad, 0, false), vertices);
}

void CRasterizerStateCache::DrawScreenQuad(const CColor& color)
{
    struct SVertex {
        float x, y, z;
        std::uint32_t color;
        float u, v;
    };
    // Three floats, one packed colour and two floats, with no padding, since the vertices are
    // handed over as raw memory.
    static_assert(sizeof(SVertex) == 24);
    const float w = static_cast<float>(GetTargetWidth());
    const float h = static_cast<float>(GetTargetHeight());
    const std::uint32_t c = color.ToARGB();
    const SVertex vertices[6] = {
        {0.0f, 0.0f, 0.0f, c, 0.0f, 0.0f}, {w, 0.0f, 0.0f, c, 1.0f, 0.0f}, {w, h, 0.0f, c, 1.0f, 1.0f},
        {0.0f, 0.0f, 0.0f, c, 0.0f, 0.0f}, {w, h, 0.0f, c, 1.0f, 1.0f},    {0.0f, h, 0.0f, c, 0.0f, 1.0f},
    };
    DrawQuadFromMemory(GetVertexDeclaration(kFormatScreenQuad, 0, false), vertices);
}

} // namespace Engine
