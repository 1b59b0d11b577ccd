// The directional light's three shadow cascades in the 2 x 2 atlas of the
// shared shadow target: the view frustum cut into slices, each fitted with a
// squared, texel-snapped orthographic box along the light, and the casters
// found through the quad tree with the plain or the convex caster volume.

#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/pipeline/lights/ConvexPolyhedron.h"
#include "engine/pipeline/lights/DirectionalLight.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/lights/PassStates.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/scene/nodes/QuadTree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace Engine {

namespace {

constexpr std::uint32_t kCascades = 3;
constexpr std::uint32_t kCullCounterClockwise = 2;
constexpr std::uint32_t kCompareLessEqual = 3;
const CVector3 kUp(0.0f, 1.0f, 0.0f);

// The four view-space corner directions at unit depth.
void CornerDirections(float t, float aspect, CVector3 out[4])
{
    // Depth 1 lets a caller scale a direction by a distance to get the corner at that view depth:
    // with t = 0.5, aspect 2 and distance 10, entry 2 becomes (10, 5, 10). Entries 0 and 2 are
    // opposite corners, which the slice radius in RenderCascades relies on.
    out[0] = CVector3(-t * aspect, -t, 1.0f);
    out[1] = CVector3(t * aspect, -t, 1.0f);
    out[2] = CVector3(t * aspect, t, 1.0f);
    out[3] = CVector3(-t * aspect, t, 1.0f);
}

void BoxCorners(const CBoundingBox& box, CVector3 out[8])
{
    // Bits 0, 1 and 2 of k pick max over min for x, y and z, so corner 5 is (max.x, min.y, max.z).
    for (int k = 0; k < 8; ++k)
        out[k] = CVector3((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                          (k & 4) ? box.max.z : box.min.z);
}

// The outward planes of a box's faces, -Y, +Y, -X, +X, -Z, +Z, each through
// the centre of its face.
void AppendBoxPlanes(const CBoundingBox& box, std::vector<CPlane>& planes)
{
    const CVector3 c = box.GetCenter();
    const CVector3 normals[6] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    const CVector3 points[6] = {{c.x, box.min.y, c.z}, {c.x, box.max.y, c.z}, {box.min.x, c.y, c.z},
                                {box.max.x, c.y, c.z}, {c.x, c.y, box.min.z}, {c.x, c.y, box.max.z}};
    for (int k = 0; k < 6; ++k)
        planes.push_back(CPlane().FromNormalAndPoint(normals[k], points[k]));
}

} // namespace

// Interpolates in powers of farValue / nearValue, so nearValue must be above zero. The exponent p
// below 1 pushes the splits outwards, more so when low. With near 1, far 100 and three cascades
// they fall at about 14.3, 43 and 100, or 19.4, 50.2 and 100 when low. An n of 0 gives farValue.
float CascadeSplitDistance(std::uint32_t i, std::uint32_t n, float nearValue, float farValue, bool low)
{
    const float p = low ? 0.4f : 0.5f;
    const float fraction = n ? static_cast<float>(i) / static_cast<float>(n) : 1.0f;
    return nearValue * std::pow(farValue / nearValue, std::pow(fraction, p));
}

SCascadeBox FitCascadeBox(const CVector3 sliceCorners[8], float farCornersMaxZ, float zmin, bool low,
                          float sliceRadius, std::uint32_t cellSize)
{
    SCascadeBox out;
    CBoundingBox& L = out.box;
    for (int k = 0; k < 8; ++k)
        L.AddPoint(sliceCorners[k]);
    // Light depth grows along the light's travel, so lowering min.z to zmin takes in casters
    // standing between the light and the slice.
    L.min.z = std::min(L.min.z, zmin);
    if (!low)
        L.max.z = std::max(L.max.z, farCornersMaxZ);
    // Padding brings width and height up to at least 2 * sliceRadius, so the box keeps its size as
    // the camera turns while the slice fits within that. A slice from x = -3 to 5 with radius 6
    // has half width 4, gets padX = 2 and becomes -5 to 7.
    out.padX = std::max(0.0f, sliceRadius - (L.max.x - L.min.x) * 0.5f);
    out.padY = std::max(0.0f, sliceRadius - (L.max.y - L.min.y) * 0.5f);
    L.min.x -= out.padX;
    L.max.x += out.padX;
    L.min.y -= out.padY;
    L.max.y += out.padY;
    // Both edges go down to a multiple of one texel, so a box of constant size moves in whole
    // texels and shadow edges do not shimmer. The box is cellSize texels wide, so both edges shift
    // alike: 3.7 to 23.7 over 10 cells has ux = 2 and becomes 2 to 22. The tests below avoid
    // dividing by zero for a flat box.
    const float c = static_cast<float>(std::max(cellSize, 1u));
    const float ux = (L.max.x - L.min.x) / c;
    const float uy = (L.max.y - L.min.y) / c;
    if (ux > 0.0f) {
        L.min.x = std::floor(L.min.x / ux) * ux;
        L.max.x = std::floor(L.max.x / ux) * ux;
    }
    if (uy > 0.0f) {
        L.min.y = std::floor(L.min.y / uy) * uy;
        L.max.y = std::floor(L.max.y / uy) * uy;
    }
    // Taken after the snap, so inner keeps the centre of the box; RenderCascades builds both
    // frusta from one matrix because of that.
    out.inner = CBoundingBox(CVector3(L.min.x + out.padX, L.min.y + out.padY, L.min.z),
                             CVector3(L.max.x - out.padX, L.max.y - out.padY, L.max.z));
    return out;
}

void CascadeRows(const CBoundingBox& L, float su, float sv, std::uint32_t cascade, float scale[4], float offset[4],
                 float atlas[4])
{
    CMatrix44 ortho;
    ortho.SetOrthoOffCenter(L.min.x, L.max.x, L.min.y, L.max.y, L.min.z, L.max.z);
    // Maps x and y from -1..1 to 0..1 and flips y, as texture rows run downwards; depth is left
    // alone.
    const CMatrix44 bias(0.5f, 0.0f, 0.0f, 0.5f, 0.0f, -0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         1.0f);
    const CMatrix44 T = bias * ortho;
    // Neither matrix rotates, so the diagonal and the last column hold the whole mapping from
    // light space to a cell.
    scale[0] = T(0, 0);
    scale[1] = T(1, 1);
    scale[2] = T(2, 2);
    scale[3] = 1.0f;
    offset[0] = T(0, 3);
    offset[1] = T(1, 3);
    offset[2] = T(2, 3);
    offset[3] = 0.0f;
    // Cascades 0, 1 and 2 take cells (0, 0), (1, 0) and (0, 1). With su = sv = 0.5, cascade 2 gets
    // size (0.5, 0.5) and corner (0, 0.5). The viewports in RenderCascades must use the same
    // column and row.
    const float column = static_cast<float>(cascade % 2);
    const float row = static_cast<float>(cascade / 2);
    atlas[0] = su;
    atlas[1] = sv;
    atlas[2] = su * column;
    atlas[3] = sv * row;
}

std::int32_t CDirectionalLight::RenderShadowCascadesConvex(CQuadTree* quadTree, CCamera& camera,
                                                           const CBoundingBox& casterBounds, std::uint32_t casterMask)
{
    return RenderCascades(quadTree, camera, casterBounds, casterMask, true);
}

std::int32_t CDirectionalLight::RenderShadowCascades(CQuadTree* quadTree, CCamera& camera,
                                                     const CBoundingBox& casterBounds, std::uint32_t casterMask)
{
    return RenderCascades(quadTree, camera, casterBounds, casterMask, false);
}

// Shared body of both entry points. It leaves the light's rotation, the splits and the cascade
// rows in members for SetShadowConstants and SetShadowMatrices to send later. Returns the shadow
// texture's handle, or -1 when the light casts no shadow or has no target to draw into.
std::int32_t CDirectionalLight::RenderCascades(CQuadTree* quadTree, CCamera& camera, const CBoundingBox& V,
                                               std::uint32_t casterMask, bool convex)
{
    if (!castsShadows || !lightManager || !rasterizer)
        return -1;
    CFrameBuffer* target = lightManager->GetShadowFrameBuffer();
    const std::int32_t handle = lightManager->GetShadowMapTexture();
    if (!target || handle == -1)
        return -1;
    const bool low = lightManager->GetShadowQuality() <= 1;
    const std::uint32_t C = std::max(lightManager->GetDirectionalShadowSize(), 1u);
    const float su = static_cast<float>(C) / static_cast<float>(std::max(target->GetWidth(), 1u));
    const float sv = static_cast<float>(C) / static_cast<float>(std::max(target->GetHeight(), 1u));

    const CVector3 dir = GetLightDirection();
    const float dirLength = dir.Length();
    const CVector3 dirN = dirLength > 0.0f ? dir * (1.0f / dirLength) : CVector3(0.0f, 0.0f, 1.0f);
    // The look-at sits at the world origin, so light space turns with the light but does not
    // follow the camera; the texel snap needs that fixed grid. lightLook goes from light to world,
    // its inverse R from world to light.
    CMatrix44 lightLook;
    lightLook.SetLookAt(CVector3(0.0f, 0.0f, 0.0f), dir, kUp);
    lightLook.InverseAffine(lightViewRotation);
    const CMatrix44& R = lightViewRotation;

    camera.EnsureWorldTransform();
    const CMatrix44& cameraWorld = camera.GetWorldMatrix();
    const float n = camera.GetNearPlane();
    const float f = camera.GetFarPlane();
    const float phi = camera.GetFieldOfView();
    const float aspect = camera.ComputeAspectRatio();
    CVector3 cornerDirs[4];
    CornerDirections(std::tan(phi * 0.5f), aspect, cornerDirs);
    auto worldCorner = [&](int k, float distance) { return cameraWorld.TransformPoint(cornerDirs[k] * distance); };
    // Entry i is where cascade i ends; cascade 0 starts at the near plane and each later one where
    // the previous ends.
    for (std::uint32_t i = 0; i < kCascades; ++i)
        splitDistances[i] = CascadeSplitDistance(i + 1, kCascades, n, f, low);

    // Scene bounds and the depth range along the light.
    CBoundingBox S;
    bool sceneKnown = false;
    if (quadTree && quadTree->HasCasters()) {
        S.Merge(quadTree->GetCasterBox());
        sceneKnown = true;
    }
    if (!casterBoxEmpty) {
        S.Merge(casterBox);
        sceneKnown = true;
    }
    // V goes in grown by half a unit, so it lies strictly inside S even when no caster is known.
    const CVector3 half(0.5f, 0.5f, 0.5f);
    S.AddPoint(V.min - half);
    S.AddPoint(V.max + half);
    CVector3 corners[8];
    BoxCorners(S, corners);
    float zmin = FLT_MAX;
    float zmax = -FLT_MAX;
    for (const CVector3& c : corners) {
        const float z = R.TransformPoint(c).z;
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
    }

    // E is V stretched towards the light: each corner is taken back along the light to where its
    // line enters S. The line's ends lie one unit outside the depth range of S. The smallest entry
    // depth then raises zmin: if S starts at -100 and the entries run from -40 to -10, the cascade
    // boxes need only reach back to -40.
    CBoundingBox E = V;
    if (sceneKnown) {
        CVector3 visible[8];
        BoxCorners(V, visible);
        float reach = FLT_MAX;
        for (const CVector3& c : visible) {
            const float z = R.TransformPoint(c).z;
            const CVector3 p0 = c + dirN * (zmin - 1.0f - z);
            const CVector3 p1 = c + dirN * (zmax + 1.0f - z);
            float entry = 0.0f;
            float exit = 1.0f;
            const CVector3 q = S.IntersectSegment(p0, p1, &entry, &exit) ? p0 + (p1 - p0) * std::clamp(entry, 0.0f, 1.0f)
                                                                         : c;
            E.AddPoint(q);
            reach = std::min(reach, R.TransformPoint(q).z);
        }
        zmin = std::max(zmin, reach);
    }

    CBoundTargetScope bound(rasterizer, target);
    // Covers all four cells, so a single clear also resets those of cascades the loop skips.
    rasterizer->PushViewport(SViewport{0, 0, 2 * C, 2 * C, 0.0f, 1.0f, 0});
    if (convex && !sceneKnown) {
        // Nothing is known to cast: no shadow rather than the last light's.
        rasterizer->Clear(CColor(0, 0, 0, 0), false, true, false);
        rasterizer->PopViewport();
        return handle;
    }
    CColorWriteState colorWrite(rasterizer, 0u);
    CStoreMatricesState matrices(rasterizer);
    CBlendState blend(rasterizer);
    blend.source = 1;
    blend.dest = 0;
    CCullState cull(rasterizer, kCullCounterClockwise);
    CZState depth(rasterizer, true, true, kCompareLessEqual);
    colorWrite.Apply();
    matrices.Apply();
    blend.Apply();
    cull.Apply();
    depth.Apply();
    rasterizer->Clear(CColor(0, 0, 0, 0), false, true, false);

    CConvexPolyhedron A;
    CConvexPolyhedron B;
    if (convex) {
        A.SetFromBox(V);
        B.SetFromBox(S);
    }
    std::vector<CPlane> exclusion;
    bool haveExclusion = false;
    std::vector<CPlane> planes;
    const std::uint32_t mask = casterMask & lightMask;
    const float sweep = (S.max - S.min).Length();
    for (std::uint32_t i = 0; i < kCascades; ++i) {
        const std::uint32_t column = i % 2;
        const std::uint32_t row = i / 2;
        const float nearI = i == 0 ? n : splitDistances[i - 1];
        const float farI = splitDistances[i];
        // Above low quality the culling slice runs on to the camera's far plane, though the box is
        // fitted to nearI..farI.
        const float testFar = low ? farI : f;
        CFrustum slice;
        slice.SetPerspective(cameraWorld, phi, aspect, nearI, testFar);
        if (slice.ClassifyBox(V) == CFrustum::OUTSIDE)
            continue;
        CConvexPolyhedron P;
        // The order matters. Cutting by V first keeps the slice inside S; the sweep then adds the
        // space towards the light. Its length is the diagonal of S, enough to carry the moved
        // faces out of S, so the last cut removes them with their outdated planes.
        if (convex) {
            P.Init(slice);
            P.ClipBy(A);
            P.Extrude(-dirN, sweep);
            P.ClipBy(B);
        }

        CVector3 sliceCorners[8];
        float farZ = -FLT_MAX;
        for (int k = 0; k < 4; ++k) {
            sliceCorners[k] = R.TransformPoint(worldCorner(k, nearI));
            sliceCorners[4 + k] = R.TransformPoint(worldCorner(k, farI));
            farZ = std::max(farZ, R.TransformPoint(worldCorner(k, f)).z);
        }
        // Half the distance between opposite corners of the slice: it depends on the lens and the
        // splits, not on where the camera stands or looks.
        const float radius = (worldCorner(2, farI) - worldCorner(0, nearI)).Length() * 0.5f;
        const SCascadeBox fit = FitCascadeBox(sliceCorners, farZ, zmin, low, radius, C);
        const CBoundingBox& L = fit.box;
        // These rows and the projection below must come from the same box, or lookups would miss
        // the depths drawn.
        CascadeRows(L, su, sv, i, cascadeScales[i], cascadeOffsets[i], cascadeAtlas[i]);

        const CVector3 centreW = lightLook.TransformPoint(L.GetCenter());
        const float d = L.max.z - L.min.z;
        const float h = L.max.y - L.min.y;
        const float boxAspect = h > 0.0f ? (L.max.x - L.min.x) / h : 1.0f;
        CMatrix44 G;
        // The eye backs off half the depth from the centre, so 0 to d spans the box: depths -40 to
        // 60 give centre 10, d = 100 and an eye at -40.
        G.SetLookAt(centreW - dirN * (d * 0.5f), centreW, kUp);
        CMatrix44 view;
        G.InverseAffine(view);
        CMatrix44 projection;
        projection.SetOrthographic(h, boxAspect, 0.0f, d);
        const CMatrix44 viewProjection = projection * view;

        CFrustum full;
        full.SetOrthographic(G, h, boxAspect, 0.0f, d);
        const float innerH = fit.inner.max.y - fit.inner.min.y;
        const float innerAspect = innerH > 0.0f ? (fit.inner.max.x - fit.inner.min.x) / innerH : 1.0f;
        CFrustum inner;
        inner.SetOrthographic(G, innerH, innerAspect, 0.0f, d);

        planes.clear();
        if (convex) {
            CConvexPolyhedron Q;
            Q.Init(full);
            P.ClipBy(Q);
            for (const SConvexFace& face : P.GetFaces())
                if (!face.edges.empty())
                    planes.push_back(face.plane);
            // An empty caster volume draws nothing and hands no inner box on.
            if (planes.empty())
                continue;
        } else {
            planes.assign(std::begin(full.planes), std::end(full.planes));
            AppendBoxPlanes(E, planes);
        }

        rasterizer->SetViewMatrix(view);
        rasterizer->SetProjection(projection, 1, 0.0f, d);
        rasterizer->PushViewport(SViewport{C * column, C * row, C, C, 0.0f, 1.0f, 0});
        // Emptied before this cascade's casters are gathered, or the previous cascade's would be
        // drawn again.
        lightManager->ClearCasterLists();
        if (quadTree)
            quadTree->QueryPlanes(planes, exclusion, i > 0 && !low && haveExclusion, false, true, mask);
        SubmitShadowCasters();
        lightManager->RenderShadowCasters(viewProjection, G, G.GetColumn3(1), 1.0f / static_cast<float>(C));
        rasterizer->PopViewport();
        // Replaced only after the query, which therefore sees the inner box of the last cascade
        // drawn.
        exclusion.assign(std::begin(inner.planes), std::end(inner.planes));
        haveExclusion = true;
    }

    // The loop is left early only by continue, before a cell's viewport is pushed, so every path
    // past the Apply calls gets here with the atlas viewport on top.
    depth.Restore();
    cull.Restore();
    blend.Restore();
    matrices.Restore();
    colorWrite.Restore();
    rasterizer->PopViewport();
    return handle;
}

} // namespace Engine
