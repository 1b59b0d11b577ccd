/*
 * Draws beams as ribbons of quads between this node and an end node it creates for itself.
 * BindDefinition takes a reference on a definition and makes the end node; until it succeeds there
 * is nothing to draw. UpdateWorldTransform derives the bounds from both points, MarkVisible queues
 * one render element per usable single ray with the ray's index as mesh index, and BuildGeometry
 * expands the ray of a given index into world-space triangles in the manager's shared buffer.
 * Update advances the clock that moves the noise and the texture along the beam.
 */
#include "engine/scene/effects/RayInstance.h"

#include "core/math/MathUtils.h"
#include "core/math/OrientedBox.h"
#include "core/math/ValueNoise.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/scene/effects/RayManager.h"
#include "engine/scene/nodes/Camera.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Engine {

namespace {

constexpr std::uint32_t kInstanceColorRegister = 21;
constexpr float kSideTolerance = 1e-5f;
const CVector3 kUp(0.0f, 1.0f, 0.0f);

bool Coincide(const CVector3& a, const CVector3& b)
{
    return std::fabs(a.x - b.x) <= CRayInstance::kCoincidence && std::fabs(a.y - b.y) <= CRayInstance::kCoincidence &&
           std::fabs(a.z - b.z) <= CRayInstance::kCoincidence;
}

CColor Scaled(const CColor& c, float k) { return CColor(c.r * k, c.g * k, c.b * k, c.a * k); }

void Put(SBeamVertex& out, const CVector3& p, std::uint32_t color, float u, float v)
{
    out = SBeamVertex{p.x, p.y, p.z, color, u, v};
}

} // namespace

CRayInstance::CRayInstance(CRasterizer* rasterizer, std::uint32_t nodeFlags, CRayManager* manager)
    : CDrawableEngineNode(rasterizer, nodeFlags), manager(manager)
{
}

CRayInstance::~CRayInstance()
{
    // The manager is used twice here, to forget the ray and to give back the definition, so it
    // must still exist when a ray that points to it dies.
    if (manager)
        manager->RemoveRay(this);
    ReleaseDefinition();
}

// Two points in the same place have no direction: the look-at frame and the division by the length
// in BuildGeometry would break down. The nudge on all three axes gives the beam a small length
// instead.
CVector3 CRayInstance::NudgedEnd(const CVector3& start, const CVector3& end)
{
    return Coincide(start, end) ? end + CVector3(kNudge, kNudge, kNudge) : end;
}

// Each field is reset after its release, so a second call releases nothing twice.
void CRayInstance::ReleaseDefinition()
{
    if (endNode)
        endNode->Release();
    endNode = nullptr;
    if (definitionHandle != -1 && manager)
        manager->Release(definitionHandle);
    definitionHandle = -1;
    definition = nullptr;
    bound = false;
}

bool CRayInstance::BindDefinition(std::int32_t handle)
{
    DetachAll();
    // The handle is stored before the checks so that any failure after AddRef can return the
    // reference through DetachAll.
    definitionHandle = handle;
    bound = handle != -1 && manager;
    if (bound) {
        manager->AddRef(handle);
        definition = manager->GetRay(handle);
        bound = definition != nullptr;
    }
    if (bound)
        bound = definition->GetRasterizer() == rasterizer;
    if (bound) {
        endNode = new (std::nothrow) CEngineNode(rasterizer);
        bound = endNode != nullptr;
    }
    if (!bound) {
        DetachAll();
        return false;
    }
    return true;
}

void CRayInstance::DetachAll()
{
    ReleaseDefinition();
    CEngineNode::DetachAll();
}

void CRayInstance::Update(float timeStep)
{
    CEngineNode::Update(timeStep);
    if (endNode)
        endNode->Update(timeStep);
    time += timeStep;
}

void CRayInstance::UpdateWorldTransform()
{
    // Must run first: the start point is read from the world transform it updates.
    CEngineNode::UpdateWorldTransform();
    const CVector3 start = worldTransform.position;
    const CVector3 end = NudgedEnd(start, endNode ? endNode->GetWorldPosition() : start);
    const CVector3 d = end - start;
    const float length = d.Length();
    const CVector3 centre = start + d * 0.5f;
    CMatrix44 frame;
    frame.SetLookAt(centre, end, kUp);
    float mx = 0.0f, my = 0.0f, mw = 0.0f;
    const std::uint32_t beams = definition ? definition->GetSingleRayCount() : 0;
    for (std::uint32_t i = 0; i < beams; ++i) {
        const CSingleRay* beam = definition->GetSingleRay(i);
        mx = std::max(mx, beam->noiseScaleX);
        my = std::max(my, beam->noiseScaleY);
        mw = std::max(mw, beam->width);
    }
    COrientedBox box;
    // The half extents are the largest noise scale plus half the largest width across the beam,
    // and half the length along it: noise 0.5 and 0.2, width 0.1 and a length of 10 give 0.55,
    // 0.25 and 5. Each maximum is taken over all rays, so one box serves the whole definition.
    box.Set(centre, frame.GetColumn3(0), frame.GetColumn3(1), frame.GetColumn3(2),
            CVector3(mx + mw * 0.5f, my + mw * 0.5f, length * 0.5f));
    boundingBox = box.GetBoundingBox();
    visibilityBox = boundingBox;
    boundingSphere = box.GetBoundingSphere();
}

void CRayInstance::MarkVisible()
{
    CDrawableEngineNode::MarkVisible();
    CCamera* camera = GetActiveCamera();
    CRenderer* renderer = rasterizer ? rasterizer->GetRenderer() : nullptr;
    if (!camera || !renderer || !definition || definition->GetSingleRayCount() == 0)
        return;
    const bool forward = renderer->IsDeferredDisabled();
    // One depth, measured at the start point, is shared by all rays, so a long beam is placed by
    // its origin and not by its nearest part.
    const float depth = GetViewDepth(*camera, GetWorldPosition());
    for (std::uint32_t i = 0; i < definition->GetSingleRayCount(); ++i) {
        CMultiMaterial* materials = definition->GetSingleRay(i)->renderParams.materialSet;
        const SMaterialRecord* m =
            materials ? materials->GetMaterial(static_cast<const CMultiMaterialInstance*>(nullptr), 0) : nullptr;
        if (!m)
            continue;
        SRenderElem elem;
        elem.SetRenderable(&renderable);
        elem.Material = materials;
        elem.SubMaterial = 0;
        elem.InstanceKey = -1;
        elem.MeshIndex = i;
        elem.PartIndex = 0;
        elem.Priority = m->values[1];
        elem.ViewDepth = depth;
        elem.Properties = SRenderElemProperties(static_cast<std::int32_t>(m->materialType), m->flags, m->textureMask,
                                                static_cast<std::int32_t>(m->sourceBlend),
                                                static_cast<std::int32_t>(m->destBlend), 3);
        renderer->AddRenderElem(SelectRenderList(forward, *m), elem);
    }
}

void CRayInstance::BuildGeometry(std::uint32_t index)
{
    CCamera* camera = GetActiveCamera();
    const CSingleRay* beam = definition ? definition->GetSingleRay(index) : nullptr;
    CPrimitiveBuffer* buffer = manager ? manager->GetBeamBuffer() : nullptr;
    if (!camera || !beam || !buffer)
        return;
    EnsureWorldTransform();
    const CVector3 start = worldTransform.position;
    const CVector3 end = NudgedEnd(start, endNode ? endNode->GetWorldPosition() : start);

    const float k = 1.0f - dissolveAmount;
    const CColor cs = Scaled(beam->startColor, k);
    const CColor ce = Scaled(beam->endColor, k);

    CValueNoise nx, ny;
    nx.SetAmplitudeFrequency(beam->noiseScaleX, kNoiseFrequency);
    ny.SetAmplitudeFrequency(beam->noiseScaleY, kNoiseFrequency);

    const CVector3 d = end - start;
    const float length = d.Length();
    // A beam with no subdivisions draws nothing: nothing may divide by n.
    const std::uint32_t n = RoundToUnsigned(std::ceil(length * beam->subdivisionsPerMetre));
    // Because of the ceiling, a length of 2.6 at 4 subdivisions per metre gives 10.4 and so 11
    // segments.
    if (n == 0)
        return;
    const CVector3 direction = d * (1.0f / length);
    CMatrix44 frame;
    frame.SetLookAt(start + d * 0.5f, end, kUp);
    const CVector3 ax = frame.GetColumn3(0);
    const CVector3 ay = frame.GetColumn3(1);

    const float count = static_cast<float>(n);
    const CVector3 step = d * (1.0f / count);
    const float stepLength = step.Length();
    // The start position shifts the phase, so beams in different places need not wave in step: a
    // start of (3, 4, 0) at time 0.5 gives 25 + 50 = 75.
    const float t0 = start.LengthSquared() + 100.0f * time;
    const float u0 = t0 * beam->textureAnimScale;
    // Follows the length of a step, so the texture keeps its density however many segments there
    // are.
    const float du = stepLength * beam->textureScale;
    const CColor dc((ce.r - cs.r) / count, (ce.g - cs.g) / count, (ce.b - cs.b) / count, (ce.a - cs.a) / count);

    camera->EnsureWorldTransform();
    const CMatrix44& cameraWorld = camera->GetWorldMatrix();
    // The ribbon's width runs at right angles to the beam and to this camera axis. Column 2 is the
    // look axis, which turns the flat side to the viewer.
    const CVector3 reference = beam->cameraAligned ? cameraWorld.GetColumn3(1) : cameraWorld.GetColumn3(2);
    CVector3 side = CVector3::Cross(direction, reference);
    // A beam parallel to that axis gives a cross product near zero, which has no usable direction,
    // so a fixed side is used.
    if (side.LengthSquared() <= kSideTolerance)
        side = CVector3(1.0f, 0.0f, 0.0f);
    else
        side.Normalize();
    const CVector3 offset = side * (beam->width * 0.5f);

    // Point j of the beam: its position, packed colour and u.
    auto point = [&](std::uint32_t j, CVector3& q, std::uint32_t& color, float& u) {
        const float fj = static_cast<float>(j);
        u = u0 + fj * du;
        // Both ends skip the noise and get alpha 0, so the beam starts and stops exactly at its
        // two points and its alpha ramps over the first and last segment.
        if (j == 0) {
            q = start;
            color = CColor(cs.r, cs.g, cs.b, 0.0f).ToARGB();
        } else if (j == n) {
            q = end;
            color = CColor(ce.r, ce.g, ce.b, 0.0f).ToARGB();
        } else {
            const float r = fj * stepLength;
            q = start + step * fj + ax * nx.Sample(r + t0) + ay * ny.Sample(r + t0 + 1.0f);
            color = CColor(cs.r + dc.r * fj, cs.g + dc.g * fj, cs.b + dc.b * fj, cs.a + dc.a * fj).ToARGB();
        }
    };

    // Each point is worked out once and carried to the next segment, which
    // shares it: the noise is most of the cost of a beam.
    CVector3 qa;
    std::uint32_t ca = 0;
    float ua = 0.0f;
    point(0, qa, ca, ua);
    std::uint32_t drawn = 0;
    // The buffer may grant fewer triangles than asked, so the beam is drawn in batches. For 100
    // segments 200 are wanted; a grant of 61 gives 30 segments, the odd triangle is dropped, and
    // the next round asks for the other 70.
    while (drawn < n) {
        const std::uint64_t wanted = 2ull * (n - drawn);
        const std::uint32_t granted =
            buffer->Begin(static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, 0xFFFFFFFFu)), 2);
        // A refused lock ends the beam: asking again would loop for ever.
        if (granted < 2 || !buffer->GetLockedPointer())
            break;
        const std::uint32_t segments = granted / 2;
        auto* out = reinterpret_cast<SBeamVertex*>(buffer->GetLockedPointer() +
                                                   (buffer->GetWriteOffset() - buffer->GetBatchStart()));
        for (std::uint32_t s = 0; s < segments; ++s) {
            CVector3 qb;
            std::uint32_t cb = 0;
            float ub = 0.0f;
            point(drawn + s + 1, qb, cb, ub);
            // The two triangles of a segment share the diagonal from qa - offset to qb + offset; v
            // is 0 along one edge of the ribbon and 1 along the other.
            Put(out[0], qa - offset, ca, ua, 0.0f);
            Put(out[1], qb - offset, cb, ub, 0.0f);
            Put(out[2], qb + offset, cb, ub, 1.0f);
            Put(out[3], qa - offset, ca, ua, 0.0f);
            Put(out[4], qb + offset, cb, ub, 1.0f);
            Put(out[5], qa + offset, ca, ua, 1.0f);
            out += 6;
            qa = qb;
            ca = cb;
            ua = ub;
        }
        buffer->AdvanceWriteOffset(segments * 6u * static_cast<std::uint32_t>(sizeof(SBeamVertex)));
        buffer->End();
        buffer->Draw();
        drawn += segments;
    }
}

void CRayInstance::CRenderable::BeginRender(std::uint32_t mesh, const CMatrix44& cameraWorld, bool velocityOutput,
                                            bool silhouette, std::int32_t firstFreePixelConstant)
{
    PrepareMesh(mesh, cameraWorld, velocityOutput, silhouette);
    if (CRasterizer* rasterizer = owner.GetRasterizer())
        for (std::int32_t i = 0; i < 3; ++i)
            rasterizer->SetPSConstant(static_cast<std::uint32_t>(firstFreePixelConstant + i), 0.0f, 0.0f, 0.0f, 0.0f);
}

void CRayInstance::CRenderable::PrepareMesh(std::uint32_t, const CMatrix44&, bool, bool silhouette)
{
    CRasterizer* rasterizer = owner.GetRasterizer();
    if (!rasterizer)
        return;
    // The vertices are already in world space, so the node's own transform must not be applied
    // again.
    rasterizer->SetWorldMatrix(CMatrix44::IDENTITY);
    const CColor color = GetInstanceColor(silhouette);
    rasterizer->SetVSConstant(kInstanceColorRegister, color.r, color.g, color.b, color.a);
}

} // namespace Engine
