/*
 * Changes live particles step by step: motion, colour, size, rotation, texture cell and offset,
 * each in its own Apply over a contiguous run of particles. Modifiers are built by type number or
 * name at the end of the file, then filled from a definition block. They share no state with one
 * another except through the particle fields, so the order in which they run matters: forces
 * change only velocity, and CUpdatePosModifier is the one that adds velocity to position. Colour
 * and size over life both rest on CRamp, a sorted key list that is interpolated by age divided by
 * life.
 */
#include "engine/particles/ParticleModifiers.h"

#include "core/math/Matrix44.h"
#include "core/math/Random.h"
#include "core/math/Transform.h"
#include "core/math/ValueNoise.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/resources/EffectDefs.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Engine {

namespace {

// Edited positions are floats that may not match a stored key bit for bit, so Find accepts this
// much difference.
constexpr float kKeyTolerance = 0.00001f;

// These overloads give colours and vectors the same indexed access, which lets Mix serve both. For
// a colour, an index other than 0, 1 or 2 means alpha.
float& Component(CColor& color, int i) { return i == 0 ? color.r : i == 1 ? color.g : i == 2 ? color.b : color.a; }
float Component(const CColor& color, int i) { return i == 0 ? color.r : i == 1 ? color.g : i == 2 ? color.b : color.a; }
float& Component(CVector3& v, int i) { return v[i]; }
float Component(const CVector3& v, int i) { return v[i]; }

// Weights are 1 - h and h and are not clamped, so h outside [0, 1] extends the line through a and
// b. Mixing 2 and 6 with h = 0.25 gives 3.
template <typename Value> Value Mix(const Value& a, const Value& b, float h, int components)
{
    Value out = a;
    for (int c = 0; c < components; ++c)
        Component(out, c) = Component(a, c) * (1.0f - h) + Component(b, c) * h;
    return out;
}

// The result keeps a's position, not x. The callers in this file read only the colour or size from
// it.
SColorRampKey Blend(const SColorRampKey& a, const SColorRampKey& b, float h) { return {Mix(a.color, b.color, h, 4), a.position}; }
SSizeRampKey Blend(const SSizeRampKey& a, const SSizeRampKey& b, float h) { return {Mix(a.size, b.size, h, 3), a.position}; }

// The component's index in "RGBA" or "XYZ", or -1.
int ComponentIndex(const char* names, const char* component)
{
    // Only a one-character name can match, and case counts: "G" gives 1 in "RGBA", while "g",
    // "RG", an empty name and null give -1.
    if (!component || !component[0] || component[1])
        return -1;
    for (int i = 0; names[i]; ++i)
        if (names[i] == component[0])
            return i;
    return -1;
}

// The fractional part of a value that is not negative.
float Fraction(float x) { return x - std::floor(x); }

} // namespace

std::uint32_t UnsignedFromValue(float value)
{
    // The work is done in double because 4294967295 has no exact float, and the bound must be
    // exact before the cast.
    const double floored = std::floor(static_cast<double>(value));
    // Written as a negated test so that NaN, which fails every comparison, also lands here. 0.7
    // floors to 0 and 2.9 to 2.
    if (!(floored > 0.0))
        return 0;
    // Converting a value beyond the unsigned range is undefined in C++, so large values and
    // infinity must stop here.
    if (floored >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(floored);
}

// Not a test for nonzero: 0.5 and 2 both read as false, and so does NaN.
bool BoolFromValue(float value) { return std::fabs(value - 1.0f) <= 0.00001f; }

CPrimitives3D* IParticleModifier::GetDebugLines() const
{
    // Either link may be absent, so each DebugDraw tests the result before it draws.
    CRasterizer* rasterizer = manager ? manager->GetRasterizer() : nullptr;
    return rasterizer ? rasterizer->GetPrimitives3D() : nullptr;
}

void CUpdatePosModifier::Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt)
{
    // The environment's current wind; none without a device or environment.
    CRasterizer* rasterizer = manager ? manager->GetRasterizer() : nullptr;
    const CEnvironmentManager* environment = rasterizer ? rasterizer->GetEnvironmentManager() : nullptr;
    const CVector3 wind = environment
                              ? environment->GetWindDirection() * environment->GetWindIntensity() * windScale
                              : CVector3();
    // Acceleration is scaled by the emitter; wind is not. The step is the same for all particles,
    // so it is worked out once.
    const CVector3 step = (acceleration * dt) * transform.scale;
    for (SParticle* p = first; p != first + count; ++p) {
        p->velocity += step;
        // Friction takes a share of the velocity just accelerated: speed 10 with friction 0.5 and
        // dt 0.1 drops to 9.5.
        p->velocity -= p->velocity * friction * dt;
        // Wind stays in its own field, so it neither builds up from step to step nor is slowed by
        // friction.
        p->windVelocity = wind;
        p->position += (p->velocity + p->windVelocity) * dt;
    }
}

void CForceModifier::Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt)
{
    // Dividing by mass makes heavy particles respond less: a force of 6 on mass 2 adds 3 per unit
    // of time, before the emitter's scale. Position is left to CUpdatePosModifier.
    for (SParticle* p = first; p != first + count; ++p)
        p->velocity += (transform.scale * (force * (1.0f / p->mass))) * dt;
}

bool CFadeOffModifier::ReadParams(const DefinitionBlock::CDefNodeRef&)
{
    // There are no keys to read, but loaded must still be set for IsLoaded to report true.
    Clear();
    loaded = true;
    return true;
}

void CFadeOffModifier::Apply(const CTransform&, SParticle* first, std::uint32_t count, float)
{
    for (SParticle* p = first; p != first + count; ++p) {
        // Held to [0, 1], so a particle at age 0 is opaque and one whose life
        // ran out or never began is clear; 256 x 1 stays within the byte.
        const float f = p->life > 0.0f ? Clamp(1.0f - p->age / p->life, 0.0f, 1.0f) : 0.0f;
        const std::uint32_t alpha = MinUnsigned(255u, static_cast<std::uint32_t>(256.0f * f));
        // Only the top byte changes and the colour below it is kept. At age 0.5 of life 2, f is
        // 0.75 and alpha 192. A colour ramp run afterwards replaces this alpha, since it writes
        // the whole colour.
        p->color = (p->color & 0x00FFFFFFu) | (alpha << 24);
    }
}

void CBlackHoleModifier::DebugDraw(const CTransform& transform)
{
    // The radius of 1 is a fixed marker size and says nothing about the reach of the pull.
    if (CPrimitives3D* lines = GetDebugLines())
        lines->AddWireSphere(transform.TransformPoint(relativePosition), 1.0f, CColor(0.0f, 0.0f, 0.0f, 1.0f));
}

void CBlackHoleModifier::Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt)
{
    const CVector3 centre = transform.TransformPoint(relativePosition);
    for (SParticle* p = first; p != first + count; ++p) {
        const CVector3 d = centre - p->position;
        const float r2 = d.Dot(d);
        // r2 is a squared distance, so this covers particles within about 0.316 of the centre.
        // Stopping them there also keeps the divisions below away from zero.
        if (r2 < 0.1f) {
            p->velocity = CVector3();
        } else {
            const CVector3 n = d.Divide(SqrtFloat(r2));
            // The pull falls with the square of the distance: at distance 10, r2 is 100 and the
            // factor 266.8, before distanceScale and the emitter's scale.
            const CVector3 a = n * distanceScale * (26680.0f / r2);
            p->velocity += (transform.scale * a) * dt;
        }
        // Again a squared value: a particle faster than 10 is stopped outright, not slowed to 10.
        if (p->velocity.Dot(p->velocity) > 100.0f)
            p->velocity = CVector3();
    }
}

void CMagicBoxModifier::DebugDraw(const CTransform& transform)
{
    if (CPrimitives3D* lines = GetDebugLines())
        lines->AddOrientedBoxSize(transform.TransformPoint(relativePosition), transform.scale * size, transform.rotation,
                                  CColor(1.0f, 0.0f, 0.0f, 1.0f));
}

void CMagicBoxModifier::Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float)
{
    CMatrix44 matrix;
    CMatrix44 inverse;
    // A transform without an inverse (a scale of 0) has no box to wrap in.
    if (!transform.ToMatrix(matrix).Inverse(inverse))
        return;
    const CVector3 half = (transform.scale * size) * 0.5f;
    const CVector3 centre = transform.scale * relativePosition;
    const CVector3 high = centre + half;
    const CVector3 low = centre - half;
    for (SParticle* p = first; p != first + count; ++p) {
        // Wrapping is done per axis in the emitter's space, where the box lines up with the axes
        // even when the emitter is turned.
        CVector3 local = inverse.TransformPoint(p->position);
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis) {
            const float s = size[axis];
            // A box without extent on an axis cannot wrap on it.
            if (!(s > 0.0f))
                continue;
            if (local[axis] > high[axis]) {
                // The overshoot re-enters from the opposite side, and Fraction drops whole box
                // lengths, so even a long jump lands inside. With unit scale, size 10 and bounds
                // -5 and 5, a local 28 overshoots by 23 and becomes -5 + 3 = -2.
                local[axis] = low[axis] + Fraction((local[axis] - high[axis]) / s) * s;
                changed = true;
            } else if (local[axis] < low[axis]) {
                local[axis] = high[axis] - Fraction((low[axis] - local[axis]) / s) * s;
                changed = true;
            }
        }
        // Particles that did not wrap keep their exact position, with no rounding from a trip
        // through the matrices.
        if (changed)
            p->position = transform.position + transform.rotation.Rotate(transform.scale * local);
    }
}

void CTextureAnimModifier::Apply(const CTransform&, SParticle* first, std::uint32_t count, float)
{
    // A count of 0 is taken as 1, since the modulo below would divide by zero and frames - 1 would
    // wrap to a huge number.
    const std::uint32_t frames = frameCount ? frameCount : 1u;
    for (SParticle* p = first; p != first + count; ++p) {
        const std::uint32_t n = p->baseSubTexture + static_cast<std::uint32_t>(TruncateToInt(p->age * framesPerSecond));
        // Looping starts over, otherwise the last frame is held. With 4 frames at 10 per second
        // and base 0, age 0.65 gives n = 6: frame 2 when looping, 3 when not.
        const std::uint32_t k = loop ? n % frames : MinUnsigned(n, frames - 1u);
        p->subTexture = static_cast<std::uint8_t>(firstFrame + k);
    }
}

void CSnowModifier::Apply(const CTransform&, SParticle* first, std::uint32_t count, float)
{
    const CValueNoise& noise = GetGlobalValueNoise();
    const CVector3 range = maxVector - minVector;
    for (SParticle* p = first; p != first + count; ++p) {
        // The id shifts each particle along the noise, so neighbours drift differently without any
        // stored state. Id 3 at age 2 samples at 32 times the frequency.
        const float t = static_cast<float>(p->id) * 10.0f + p->age;
        // Samples are remapped so that -1 gives minVector and 1 gives maxVector. All axes read the
        // same noise, so equal frequencies move them in step.
        const CVector3 n(noise.Sample(noiseFrequency.x * t) * 0.5f + 0.5f, noise.Sample(noiseFrequency.y * t) * 0.5f + 0.5f,
                         noise.Sample(noiseFrequency.z * t) * 0.5f + 0.5f);
        // The offset is replaced on each step, not added to, and the position stays untouched.
        p->offset = minVector + range * n;
    }
}

void CLinearSizeIncModifier::Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt)
{
    // Growth is added to the size the particle already has, whereas CSizeModifier overwrites that
    // size, so their order matters.
    const CVector3 step = (transform.scale * sizeIncrease) * dt;
    for (SParticle* p = first; p != first + count; ++p)
        p->size += step;
}

CRandRotationModifier::CRandRotationModifier(CParticleSystemManager* manager) : TKeyedModifier(manager)
{
    // The value is dropped, but the draw advances the shared generator; without it, later users
    // would get different numbers.
    GetGlobalRandom().Next();
}

void CRandRotationModifier::Apply(const CTransform&, SParticle* first, std::uint32_t count, float dt)
{
    const CVector3& j = angularVelocityJitter;
    for (SParticle* p = first; p != first + count; ++p) {
        // Seeding from the id gives a particle the same jitter on every step, so its spin stays
        // steady without being stored. A generator shared between particles would make it shake.
        CRandom random(p->id + seedBase);
        CVector3 jitter;
        for (int axis = 0; axis < 3; ++axis)
            jitter[axis] = -j[axis] + static_cast<float>(random.Next()) * 2.0f * j[axis] / 32767.0f;
        p->rotation += (angularVelocity + jitter) * dt;
    }
}

template <typename Key> void CRamp<Key>::Insert(const Key& key)
{
    // The list is sorted already: a stable sort after appending puts the key
    // behind every key at or before its position.
    const auto at = std::upper_bound(keys.begin(), keys.end(), key.position,
                                     [](float position, const Key& k) { return position < k.position; });
    keys.insert(at, key);
}

// Finds the key i that starts the segment around x and blends it with its successor. Past the last
// key the last value holds; before the first, h is negative and the first segment is extended
// backwards. An empty ramp returns false and leaves out unchanged. It relies on keys being sorted
// by position.
template <typename Key> bool CRamp<Key>::Evaluate(float x, Key& out) const
{
    const std::size_t n = keys.size();
    if (n == 0)
        return false;
    std::size_t i = n - 1;
    if (!(x > keys[n - 1].position)) {
        std::size_t lo = 0;
        std::size_t hi = n - 1;
        // Narrows the range until lo and hi are neighbours or meet on an exact match. A single key
        // starts with both at 0 and skips the loop.
        while (hi != lo && hi - lo != 1) {
            const std::size_t mid = (hi + lo) / 2;
            if (keys[mid].position < x) {
                lo = mid;
            } else if (keys[mid].position > x) {
                hi = mid;
            } else {
                lo = mid;
                hi = mid;
            }
        }
        i = lo;
    }
    std::size_t j = std::min(i + 1, n - 1);
    // Keys sharing a position bound no segment: move on to the next one.
    while (i != j && !(keys[j].position - keys[i].position != 0.0f)) {
        i = j;
        j = std::min(i + 1, n - 1);
    }
    if (i == j) {
        out = keys[i];
        return true;
    }
    // With keys at 0.2 and 0.6, x = 0.3 gives h = 0.25.
    const float h = (x - keys[i].position) / (keys[j].position - keys[i].position);
    out = Blend(keys[i], keys[j], h);
    return true;
}

// Returns the first match in list order. The pointer goes into the vector, so it must not be kept
// across an Insert or Remove.
template <typename Key> Key* CRamp<Key>::Find(float position)
{
    for (Key& key : keys)
        if (std::fabs(key.position - position) <= kKeyTolerance)
            return &key;
    return nullptr;
}

template <typename Key> bool CRamp<Key>::Remove(float position)
{
    Key* key = Find(position);
    if (!key)
        return false;
    // At most one key goes per call, even if several share the position.
    keys.erase(keys.begin() + (key - keys.data()));
    return true;
}

// The member bodies live in this file, so a ramp over another key type needs its own line here,
// along with a Blend for that type.
template class CRamp<SColorRampKey>;
template class CRamp<SSizeRampKey>;

bool CColorRampModifier::ReadParams(const DefinitionBlock::CDefNodeRef& params)
{
    // Clearing first makes a second read replace the keys instead of adding to them.
    Clear();
    const DefinitionBlock::CDefNodeRef block = params.GetChild("COLOR_RAMP");
    const std::uint32_t count = block.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef key = block.GetChildAt(i);
        // Insert sorts, so the block may list its keys in any order; keys with equal positions
        // keep their listed order.
        ramp.Insert({CColor(key.GetFloat("R", 1.0f), key.GetFloat("G", 1.0f), key.GetFloat("B", 1.0f), key.GetFloat("A", 1.0f)),
                     key.GetFloat("POS", 0.0f)});
    }
    loaded = true;
    return true;
}

bool CColorRampModifier::Evaluate(float x, CColor& out) const
{
    SColorRampKey key{};
    if (!ramp.Evaluate(x, key))
        return false;
    out = key.color;
    return true;
}

void CColorRampModifier::Apply(const CTransform&, SParticle* first, std::uint32_t count, float)
{
    CColor color;
    // Ramp positions are fractions of life: age 1 of life 4 reads the ramp at 0.25. With no keys,
    // the particle keeps its colour.
    for (SParticle* p = first; p != first + count; ++p)
        if (Evaluate(p->age / p->life, color))
            p->color = color.ToARGB();
}

void CColorRampModifier::AddKey(float position) { ramp.Insert({CColor(1.0f, 1.0f, 1.0f, 1.0f), position}); }

void CColorRampModifier::RemoveKey(float position) { ramp.Remove(position); }

void CColorRampModifier::SetKeyValue(float position, const char* component, float value)
{
    SColorRampKey v{};
    // The whole colour at this position is read first, so that changing one component keeps the
    // other three. Nothing is stored unless a key lies within the tolerance.
    if (!ramp.Evaluate(position, v))
        return;
    const int index = ComponentIndex("RGBA", component);
    if (index >= 0)
        Component(v.color, index) = value;
    if (SColorRampKey* key = ramp.Find(position))
        key->color = v.color;
}

void CColorRampModifier::Clear()
{
    ramp.Clear();
    // The base call resets loaded, which ReadParams sets again once the keys are in.
    IParticleModifier::Clear();
}

CSizeModifier::CSizeModifier(CParticleSystemManager* manager) : IParticleModifier(manager)
{
    // Until keys are read, particles grow from nothing to full size over their life. These keys
    // bypass Insert, so they must be written in order.
    ramp.keys = {{CVector3(0.0f, 0.0f, 0.0f), 0.0f}, {CVector3(1.0f, 1.0f, 1.0f), 1.0f}};
}

bool CSizeModifier::ReadParams(const DefinitionBlock::CDefNodeRef& params)
{
    // This drops the constructor's two keys as well, so a block that lists none leaves the ramp
    // empty and Apply changes no size.
    Clear();
    const DefinitionBlock::CDefNodeRef block = params.GetChild("SIZE_RAMP");
    const std::uint32_t count = block.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef key = block.GetChildAt(i);
        ramp.Insert({CVector3(key.GetFloat("X", 1.0f), key.GetFloat("Y", 1.0f), key.GetFloat("Z", 1.0f)), key.GetFloat("POS", 0.0f)});
    }
    loaded = true;
    return true;
}

bool CSizeModifier::Evaluate(float x, CVector3& out) const
{
    SSizeRampKey key{};
    if (!ramp.Evaluate(x, key))
        return false;
    out = key.size;
    return true;
}

void CSizeModifier::Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float)
{
    CVector3 size;
    for (SParticle* p = first; p != first + count; ++p)
        if (Evaluate(p->age / p->life, size))
            p->size = transform.scale * size;
}

void CSizeModifier::AddKey(float position) { ramp.Insert({CVector3(1.0f, 1.0f, 1.0f), position}); }

void CSizeModifier::RemoveKey(float position) { ramp.Remove(position); }

void CSizeModifier::SetKeyValue(float position, const char* component, float value)
{
    SSizeRampKey v{};
    // Works as for the colour ramp: take the value at the position, change one axis, and store it
    // only if a key is there.
    if (!ramp.Evaluate(position, v))
        return;
    const int index = ComponentIndex("XYZ", component);
    if (index >= 0)
        v.size[index] = value;
    if (SSizeRampKey* key = ramp.Find(position))
        key->size = v.size;
}

void CSizeModifier::Clear()
{
    ramp.Clear();
    IParticleModifier::Clear();
}

// The caller owns the result. Null means an unknown type or, because of nothrow, a failed
// allocation. A new modifier type needs a case here to be created at all.
IParticleModifier* CParticleSystemManager::CreateParticleModifier(std::uint32_t type)
{
    switch (type) {
    case MODIFIER_UPDATE_POS: return new (std::nothrow) CUpdatePosModifier(this);
    case MODIFIER_FORCE: return new (std::nothrow) CForceModifier(this);
    case MODIFIER_FADE_OFF: return new (std::nothrow) CFadeOffModifier(this);
    case MODIFIER_COLOR_RAMP: return new (std::nothrow) CColorRampModifier(this);
    case MODIFIER_BLACK_HOLE: return new (std::nothrow) CBlackHoleModifier(this);
    case MODIFIER_MAGIC_BOX: return new (std::nothrow) CMagicBoxModifier(this);
    case MODIFIER_TEXTURE_ANIM: return new (std::nothrow) CTextureAnimModifier(this);
    case MODIFIER_SNOW: return new (std::nothrow) CSnowModifier(this);
    case MODIFIER_SIZE_INC: return new (std::nothrow) CLinearSizeIncModifier(this);
    case MODIFIER_ROTATION: return new (std::nothrow) CRandRotationModifier(this);
    case MODIFIER_SIZE: return new (std::nothrow) CSizeModifier(this);
    default: return nullptr;
    }
}

IParticleModifier* CParticleSystemManager::CreateParticleModifierByName(const char* name)
{
    return CreateParticleModifier(ModifierTypeFromName(name));
}

IParticleModifier* CParticleSystemManager::ReadParticleModifier(const DefinitionBlock::CDefNodeRef& block)
{
    IParticleModifier* modifier = CreateParticleModifierByName(block.GetString("NAME", ""));
    // A modifier whose parameters fail to read is deleted here, so the caller receives either one
    // that has read its parameters or null.
    if (modifier && !modifier->ReadParams(block.GetChild("PARAMS"))) {
        delete modifier;
        modifier = nullptr;
    }
    return modifier;
}

} // namespace Engine
