/*
 * Gives newly emitted particles their starting values and creates the initializers that do so.
 * ReadParams loads an initializer's settings from a definition block, SetValue and SetText change
 * single settings by key, and Apply walks count records from first and writes its own share of the
 * fields. The order in which initializers are applied matters: the explosion reads the position
 * and mass that others write and replaces the velocity, whereas the random initializer adds to it.
 * The manager's functions at the end turn a type, a name or a definition block into an
 * initializer, or null.
 */
#include "engine/particles/ParticleInitializers.h"

#include "core/math/Color.h"
#include "core/math/Random.h"
#include "core/math/Transform.h"
#include "engine/device/Primitives3D.h"
#include "engine/resources/EffectDefs.h"

#include <cstring>
#include <new>

namespace Engine {

namespace {

const CColor kShapeColor(1.0f, 1.0f, 1.0f, 1.0f);

// Draws come from the shared global generator, so adding, dropping or reordering a draw shifts the
// values that later draws receive.
float Draw(float a, float b) { return RandomRange(GetGlobalRandom(), a, b); }
// Symmetric around zero: a half width of 0.5 spans -0.5 to 0.5, and 0 leaves the base value as it
// is.
float Jitter(float halfWidth) { return Draw(-halfWidth, halfWidth); }

// The emitter-local point l placed by the transform.
CVector3 Place(const CTransform& transform, const CVector3& local)
{
    // Scale comes first, then rotation, then the move. With scale 2, no rotation and position (10,
    // 0, 0), the local point (1, 0, 0) lands at (12, 0, 0).
    return transform.position + transform.rotation.Rotate(transform.scale * local);
}

// A null key matches nothing; the comparison is exact, including case.
bool Matches(const char* key, const char* name) { return key && std::strcmp(key, name) == 0; }

bool FlipOf(EFlipMode mode, std::uint16_t id)
{
    switch (mode) {
    case FLIP_MODE_FLIP: return true;
    case FLIP_MODE_RANDOM: return GetGlobalRandom().NextBool();
    // Even serial numbers are flipped. The wrap at 65536 keeps the alternation going: 65535 is not
    // flipped and the following 0 is.
    case FLIP_MODE_ALTERNATE: return id % 2 == 0;
    default: return false;
    }
}

} // namespace

void CRandomInitializer::Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float)
{
    for (SParticle* p = first; p != first + count; ++p) {
        CVector3 v = startVelocity;
        v.x += Jitter(velocityJitter.x);
        v.y += Jitter(velocityJitter.y);
        v.z += Jitter(velocityJitter.z);
        // Added to the velocity the particle already has, unlike the fields below, which are
        // overwritten. The transform's scale applies in both cases, its rotation only for a
        // local-space velocity.
        p->velocity += velocityInLocalSpace ? transform.rotation.Rotate(transform.scale * v) : transform.scale * v;
        // Drawn in separate statements because C++ leaves the evaluation order of function
        // arguments open; this fixes the sequence as x, y, z.
        const float rx = Jitter(rotationJitter.x);
        const float ry = Jitter(rotationJitter.y);
        const float rz = Jitter(rotationJitter.z);
        p->rotation = startRotation + CVector3(rx, ry, rz);
        CVector3 size;
        size.x = startSize.x + Jitter(sizeJitter.x);
        // With the aspect locked, y and z copy the jittered x and take no draws of their own. An
        // uneven transform scale can still stretch the result: 2.25 under scale (1, 2, 1) becomes
        // (2.25, 4.5, 2.25).
        if (lockAspect) {
            size.y = size.x;
            size.z = size.x;
        } else {
            size.y = startSize.y + Jitter(sizeJitter.y);
            size.z = startSize.z + Jitter(sizeJitter.z);
        }
        p->size = transform.scale * size;
        p->mass = mass + Jitter(massJitter);
        // A life of 2 with a jitter of 0.5 gives particles between 1.5 and 2.5 seconds.
        p->life = life + Jitter(lifeJitter);
    }
}

void CRandomColorInitializer::Apply(const CTransform&, SParticle* first, std::uint32_t count, float)
{
    for (SParticle* p = first; p != first + count; ++p) {
        // The four channels are jittered independently, so the hue can shift as well as the
        // brightness. The packed result replaces the particle's earlier colour.
        CColor c;
        c.r = startColor[0] + Jitter(colorJitter[0]);
        c.g = startColor[1] + Jitter(colorJitter[1]);
        c.b = startColor[2] + Jitter(colorJitter[2]);
        c.a = startColor[3] + Jitter(colorJitter[3]);
        p->color = c.ToARGB();
    }
}

bool CCubeInitializer::ReadParams(const DefinitionBlock::CDefNodeRef& params)
{
    Clear();
    // Definitions give full edge lengths, while halves are stored so that Apply can jitter around
    // the centre: CUBE_SIZE_X of 4 becomes 2 and places x from -2 to 2. A missing key gives 0,
    // which flattens the box along that axis.
    halfSize = CVector3(params.GetFloat("CUBE_SIZE_X", 0.0f), params.GetFloat("CUBE_SIZE_Y", 0.0f),
                        params.GetFloat("CUBE_SIZE_Z", 0.0f)) * 0.5f;
    loaded = true;
    return true;
}

// Takes full edge lengths as ReadParams does and halves them; other keys are ignored.
void CCubeInitializer::SetValue(const char* key, float value)
{
    if (Matches(key, "CUBE_SIZE_X"))
        halfSize.x = value * 0.5f;
    else if (Matches(key, "CUBE_SIZE_Y"))
        halfSize.y = value * 0.5f;
    else if (Matches(key, "CUBE_SIZE_Z"))
        halfSize.z = value * 0.5f;
}

void CCubeInitializer::DebugDraw(const CTransform& transform)
{
    // The stored halves are doubled back, since the box call takes full sizes.
    if (CPrimitives3D* lines = GetDebugLines())
        lines->AddOrientedBoxSize(transform.position, (halfSize * 2.0f) * transform.scale, transform.rotation, kShapeColor);
}

void CCubeInitializer::Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float)
{
    for (SParticle* p = first; p != first + count; ++p) {
        // Points are picked inside the box before scaling and rotation, so the volume turns and
        // stretches with the transform. The earlier position is replaced.
        CVector3 local;
        local.z = Jitter(halfSize.z);
        local.y = Jitter(halfSize.y);
        local.x = Jitter(halfSize.x);
        p->position = Place(transform, local);
    }
}

void CSphereInitializer::DebugDraw(const CTransform& transform)
{
    if (CPrimitives3D* lines = GetDebugLines()) {
        // Shows the inner and outer radius as complete shells; the angle limits are not drawn.
        lines->AddWireEllipsoid(transform.position, transform.scale * smallRadius, kShapeColor);
        lines->AddWireEllipsoid(transform.position, transform.scale * bigRadius, kShapeColor);
    }
}

void CSphereInitializer::Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float)
{
    for (SParticle* p = first; p != first + count; ++p) {
        const float a1 = Draw(minAngle1, maxAngle1);
        const float a2 = Draw(minAngle2, maxAngle2);
        const float r = Draw(smallRadius, bigRadius);
        // a2 is measured from the local Z axis and a1 turns around it. With r = 2, a2 = 0 gives
        // (0, 0, 2), while a1 = 0 and a2 of a quarter turn give (2, 0, 0).
        const CVector3 local(r * (CosFloat(a1) * SinFloat(a2)), r * (SinFloat(a1) * SinFloat(a2)), r * CosFloat(a2));
        p->position = Place(transform, local);
    }
}

void CExplosionInitializer::Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float)
{
    // The centre is put through the full transform, so it can be compared with positions that have
    // already been placed by the same transform.
    const CVector3 centre = transform.TransformPoint(relativePosition);
    for (SParticle* p = first; p != first + count; ++p) {
        const CVector3 d = p->position - centre;
        // The small addend avoids a division by zero for a particle exactly on the centre, which
        // then gets no velocity. Elsewhere n is slightly shorter than a unit vector: d = (3, 0, 0)
        // gives about 0.9997.
        const CVector3 n = d.Divide(d.Length() + 0.001f);
        // Replaces the velocity, with heavier particles thrown more slowly. With scale 10, mass 2
        // and that same n, the speed is about 5 before the transform's scale.
        p->velocity = transform.scale * (n * scale).Divide(p->mass);
    }
}

bool CRandomSubTextureInitializer::ReadParams(const DefinitionBlock::CDefNodeRef& params)
{
    Clear();
    // Must be set before SetCellCount, which works out the last cell from it.
    firstCell = static_cast<std::uint8_t>(params.GetUInt("FIRST_SUB_TEXTURE", 0));
    SetCellCount(params.GetUInt("NUM_SUB_TEXTURES", 1));
    flipModeX = FlipModeFromName(params.GetString("FLIP_MODE_X", "NONE"));
    flipModeY = FlipModeFromName(params.GetString("FLIP_MODE_Y", "NONE"));
    loaded = true;
    return true;
}

void CRandomSubTextureInitializer::SetCellCount(std::uint32_t count)
{
    const auto cells = static_cast<std::uint8_t>(count);
    // The range is inclusive: first cell 4 with a count of 3 ends at 6. A count of 0 is treated as
    // one cell, and so is 256, which narrows to 0 in eight bits.
    lastCell = cells ? static_cast<std::uint8_t>(firstCell + cells - 1u) : firstCell;
}

void CRandomSubTextureInitializer::SetText(const char* key, const char* text)
{
    if (Matches(key, "FLIP_MODE_X"))
        flipModeX = FlipModeFromName(text);
    else if (Matches(key, "FLIP_MODE_Y"))
        flipModeY = FlipModeFromName(text);
}

void CRandomSubTextureInitializer::SetValue(const char* key, float value)
{
    if (Matches(key, "FIRST_SUB_TEXTURE"))
        firstCell = static_cast<std::uint8_t>(RoundToUnsigned(value));
    else if (Matches(key, "NUM_SUB_TEXTURES"))
        SetCellCount(RoundToUnsigned(value));
}

void CRandomSubTextureInitializer::Apply(const CTransform&, SParticle* first, std::uint32_t count, float)
{
    // First cell 4 and last cell 6 give a span of 3, so the remainder 0 to 2 picks cell 4, 5 or 6.
    std::uint32_t span = static_cast<std::uint32_t>(lastCell) - firstCell + 1u;
    // A last cell just below the first, such as 4 and 5, gives 0 here, and the modulo below would
    // divide by zero.
    if (span == 0)
        span = 1;
    for (SParticle* p = first; p != first + count; ++p) {
        const auto cell = static_cast<std::uint8_t>(firstCell + GetGlobalRandom().Next() % span);
        p->baseSubTexture = cell;
        p->subTexture = cell;
        // Flip bits are only added, so a flip set by an earlier initializer stays.
        if (FlipOf(flipModeX, p->id))
            p->flags |= kParticleFlipU;
        if (FlipOf(flipModeY, p->id))
            p->flags |= kParticleFlipV;
    }
}

bool CCircleInitializer::ReadParams(const DefinitionBlock::CDefNodeRef& params)
{
    Clear();
    VisitKeys(SKeyReader{params});
    // The rotation is handled apart from the keys VisitKeys reads, because three angles in degrees
    // are combined into one quaternion. SetEuler is given Y first, then X, then Z.
    relativeRotation.SetEuler(DegToRad(params.GetFloat("RELATIVE_ROT_Y", 0.0f)), DegToRad(params.GetFloat("RELATIVE_ROT_X", 0.0f)),
                              DegToRad(params.GetFloat("RELATIVE_ROT_Z", 0.0f)));
    loaded = true;
    return true;
}

void CCircleInitializer::SetValue(const char* key, float value)
{
    if (Matches(key, "RELATIVE_ROT_X"))
        relativeRotation.FromAxisAngle(CVector3::UNIT_X, value);
    else if (Matches(key, "RELATIVE_ROT_Y"))
        relativeRotation.FromAxisAngle(CVector3::UNIT_Y, value);
    else if (Matches(key, "RELATIVE_ROT_Z"))
        relativeRotation.FromAxisAngle(CVector3::UNIT_Z, value);
    else
        VisitKeys(SKeySetter{key, value});
}

void CCircleInitializer::DebugDraw(const CTransform& transform)
{
    CTransform circle;
    transform.Combine(circle, CTransform(CVector3(), relativeRotation, CVector3(1.0f, 1.0f, 1.0f)));
    if (CPrimitives3D* lines = GetDebugLines()) {
        // The two radii are drawn as ellipsoids around the centre, without the angle limits.
        lines->AddWireEllipsoid(circle.position, circle.scale * smallRadius, kShapeColor);
        lines->AddWireEllipsoid(circle.position, circle.scale * bigRadius, kShapeColor);
    }
}

void CCircleInitializer::Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float)
{
    CTransform circle;
    // The circle's own tilt is combined with the transform once, before the loop, so it acts on
    // the local points ahead of the emitter's rotation.
    transform.Combine(circle, CTransform(CVector3(), relativeRotation, CVector3(1.0f, 1.0f, 1.0f)));
    for (SParticle* p = first; p != first + count; ++p) {
        const float a = Draw(minAngle, maxAngle);
        const float r = Draw(smallRadius, bigRadius);
        // The untilted circle lies in the local XZ plane. With r = 2, angle 0 gives (2, 0, 0) and
        // a quarter turn gives (0, 0, 2).
        p->position = Place(circle, CVector3(CosFloat(a) * r, 0.0f, SinFloat(a) * r));
    }
}

void CFacingInitializer::Apply(const CTransform&, SParticle* first, std::uint32_t count, float)
{
    // The mask is the same for the whole batch, so it is built once. facingX on, facingY off and
    // facingVertical on give 0x08 | 0x40 = 0x48: height along the emitter's Y axis.
    std::uint32_t bits = 0;
    if (!facingX)
        bits |= kParticleEmitterXWidth;
    if (!facingY)
        bits |= kParticleEmitterHeight;
    if (facingVertical)
        bits |= kParticleEmitterYHeight;
    if (facingVelocity)
        bits |= kParticleVelocityAligned;
    for (SParticle* p = first; p != first + count; ++p)
        p->flags |= bits;
}

void CConeInitializer::DebugDraw(const CTransform& transform)
{
    CPrimitives3D* lines = GetDebugLines();
    if (!lines)
        return;
    lines->AddWireEllipsoid(transform.position, transform.scale * smallRadius, kShapeColor);
    lines->AddWireEllipsoid(transform.position, transform.scale * bigRadius, kShapeColor);
    // The apex lies on the local Y axis; four lines join it to points at bigRadius on the X and Z
    // axes.
    const CVector3 apex = transform.TransformPoint(CVector3(0.0f, height, 0.0f));
    for (const CVector3& rim : {CVector3(bigRadius, 0.0f, 0.0f), CVector3(-bigRadius, 0.0f, 0.0f), CVector3(0.0f, 0.0f, bigRadius),
                                CVector3(0.0f, 0.0f, -bigRadius)})
        lines->AddLine(apex, transform.TransformPoint(rim), kShapeColor);
}

void CConeInitializer::Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float)
{
    constexpr float kInverseMax = 1.0f / 32767.0f;
    for (SParticle* p = first; p != first + count; ++p) {
        const float a = Draw(minAngle, maxAngle);
        const float r = Draw(smallRadius, bigRadius);
        const float w = static_cast<float>(GetGlobalRandom().Next()) * kInverseMax;
        // Squaring w gathers particles near the base: w = 0.5 reaches a quarter of the height, not
        // half.
        const float y = height * (w * w);
        // What is left of the height scales the radius, which narrows to nothing at the apex. With
        // height 1 and w = 0.5, y is 0.25 and the radius is 0.75 r.
        const float g = height - y;
        p->position = Place(transform, CVector3(CosFloat(a) * r * g, y, SinFloat(a) * r * g));
    }
}

IParticleModifier* CParticleSystemManager::CreateParticleInitializer(std::uint32_t type)
{
    // Null means either an unknown type or a failed allocation, so callers must test the result.
    switch (type) {
    case INITIALIZER_RANDOM: return new (std::nothrow) CRandomInitializer(this);
    case INITIALIZER_RANDOM_COLOR: return new (std::nothrow) CRandomColorInitializer(this);
    case INITIALIZER_CUBE: return new (std::nothrow) CCubeInitializer(this);
    case INITIALIZER_SPHERE: return new (std::nothrow) CSphereInitializer(this);
    case INITIALIZER_EXPLOSION: return new (std::nothrow) CExplosionInitializer(this);
    case INITIALIZER_RANDOM_SUBTEXTURE: return new (std::nothrow) CRandomSubTextureInitializer(this);
    case INITIALIZER_CIRCLE: return new (std::nothrow) CCircleInitializer(this);
    case INITIALIZER_FACING: return new (std::nothrow) CFacingInitializer(this);
    case INITIALIZER_CONE: return new (std::nothrow) CConeInitializer(this);
    default: return nullptr;
    }
}

IParticleModifier* CParticleSystemManager::CreateParticleInitializerByName(const char* name)
{
    return CreateParticleInitializer(InitializerTypeFromName(name));
}

IParticleModifier* CParticleSystemManager::ReadParticleInitializer(const DefinitionBlock::CDefNodeRef& block)
{
    IParticleModifier* initializer = CreateParticleInitializerByName(block.GetString("NAME", ""));
    // Parameters are read only if an initializer was made. One that rejects them is deleted here,
    // so the caller receives either a loaded initializer or null.
    if (initializer && !initializer->ReadParams(block.GetChild("PARAMS"))) {
        delete initializer;
        initializer = nullptr;
    }
    return initializer;
}

} // namespace Engine
