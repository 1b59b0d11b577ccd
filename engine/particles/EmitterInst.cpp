/*
 * Steps emitter instances through a frame and hands their particles to the renderer.
 * CBaseEmitterInst::Update places the instance under its parent, cuts the frame into sub-steps
 * and, in each one, calls the virtual Emit, UpdateParticles and PostStep. The pool is the state
 * these share: emission and ageing fill and empty it, the modifiers move its records, and sorting,
 * drawing and debug output read it back. A single emitter also owns a child instance that begins
 * to run when emission ends and is stepped, submitted and released through its parent. Init has to
 * succeed before the first Update, because the step methods use the definition and the pool
 * without checking them. The functions at the end create instances by type.
 */
#include "engine/particles/EmitterInst.h"

#include "core/math/BoundingBox.h"
#include "core/math/Matrix44.h"
#include "core/math/Random.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/Rasterizer.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/ParticleInstanceFactory.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/particles/EmittersEmitterInst.h"
#include "engine/particles/ParticleModifier.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/MaterialRecord.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/scene/nodes/Camera.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Engine {

namespace {

const CColor kGreen{0.0f, 1.0f, 0.0f, 1.0f};

CVector3 Min(const CVector3& a, const CVector3& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

CVector3 Max(const CVector3& a, const CVector3& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// The rasterizer of the definition's manager comes first and the global one is the fallback. The
// result can still be null, so the callers test it.
CRasterizer* GetEngineContext(const CBaseEmitter* definition)
{
    CParticleSystemManager* manager = definition ? definition->GetManager() : nullptr;
    if (manager && manager->GetRasterizer())
        return manager->GetRasterizer();
    return GetRasterizer();
}

} // namespace

// CBaseEmitterInst --------------------------------------------------------------------

bool CBaseEmitterInst::Init(const CBaseEmitter* newDefinition)
{
    // The definition is stored before the type check, so a rejected one stays set here.
    // CSingleEmitterInst::Init clears it again through Uninit.
    definition = newDefinition;
    if (!definition || definition->GetType() != GetType())
        return false;
    offset.position = definition->relativePosition;
    stateChanged = true;
    initialised = true;
    return true;
}

// Leaves state, tint and the child tree alone. A stopped instance therefore stays stopped until
// SetState makes it active.
void CBaseEmitterInst::Reset()
{
    elapsed = 0.0f;
    if (definition)
        offset.position = definition->relativePosition;
    submittedCount = 0;
    stopRequested = false;
    stateChanged = true;
    ResetMotion();
}

void CBaseEmitterInst::SetState(EEmitterState newState)
{
    if (newState == state)
        return;
    // Arms the mark that FillParticle puts on the next particle it fills. Pausing or stopping does
    // not arm it.
    if (newState == EMITTER_STATE_ACTIVE)
        stateChanged = true;
    state = newState;
}

void CBaseEmitterInst::Uninit()
{
    definition = nullptr;
    initialised = false;
}

// One frame. With the time clock, a dt of 0.25 runs steps of 0.1, 0.1 and 0.05; a dt of 3 runs ten
// steps of 0.1 and drops the other 2. A dt of 0 still runs one step of 0, since the exit test
// comes after the work.
void CBaseEmitterInst::Update(float dt, const CTransform& parent)
{
    // Works on a copy: the camera shift is added anew each frame and must not pile up in offset.
    CTransform local = offset;
    if (CCamera* camera = GetActiveCamera(); camera && definition) {
        const CMatrix44& world = camera->GetWorldMatrix();
        const CVector3& c = definition->cameraRelativePosition;
        // The definition's vector is given along the camera's axes, so each component scales one
        // column of the camera's world matrix.
        local.position += world.GetColumn3(0) * c.x + world.GetColumn3(1) * c.y + world.GetColumn3(2) * c.z;
    }
    parent.Combine(current, local);
    // Without an earlier placement the movement has to be zero; otherwise the first frame after a
    // reset or a jump would count the way from a stale position as a path to emit along.
    if (firstUpdate) {
        previous = current;
        firstUpdate = false;
    }
    float x = dt;
    // In SPACE mode the distance moved replaces the time, so elapsed, life and particle ages all
    // count units of distance. An emitter that stands still gets steps of 0 and its particles do
    // not age.
    if (definition && definition->timeMode == TIME_MODE_SPACE)
        x = (current.position - previous.position).Length();
    // A NaN or infinite clock would never finish the loop below.
    if (!std::isfinite(x))
        x = 0.0f;
    if (state != EMITTER_STATE_PAUSED) {
        for (std::uint32_t steps = 1;; ++steps) {
            const float step = x <= kSubStep ? x : kSubStep;
            // Emit sees elapsed as it was before the step, which is what the delay test uses,
            // while PostStep sees it with the step added, so life is checked against the end of
            // the step.
            Emit(step, parent);
            elapsed += step;
            UpdateParticles(step);
            PostStep(step, parent);
            x -= kSubStep;
            if (x <= 0.0f || steps >= kMaxSubSteps)
                break;
        }
    }
    // Runs for a paused instance too, so movement made during the pause is not emitted along once
    // it resumes.
    previous = current;
}

CParticleSystemManager* CBaseEmitterInst::GetManager() const
{
    return definition ? definition->GetManager() : nullptr;
}

CPrimitives3D* CBaseEmitterInst::GetDebugPrimitives() const
{
    CRasterizer* rasterizer = GetEngineContext(definition);
    return rasterizer ? rasterizer->GetPrimitives3D() : nullptr;
}

void CBaseEmitterInst::MergeBounds(const CBaseEmitterInst& other)
{
    // A box that has not been computed yet would pull the bounds towards meaningless corners.
    if (!other.boundsValid)
        return;
    boundsMin = Min(boundsMin, other.boundsMin);
    boundsMax = Max(boundsMax, other.boundsMax);
}

void CBaseEmitterInst::SetBoundsToPoint(const CVector3& point)
{
    boundsMin = point;
    boundsMax = point;
}

void CBaseEmitterInst::DrawOwnDebug(std::uint32_t flags, float radius, const CColor& color)
{
    CPrimitives3D* primitives = GetDebugPrimitives();
    if (!primitives)
        return;
    if (flags & kEmitterDebugSphere)
        primitives->AddWireSphere(current.position, radius, color);
    if (flags & kEmitterDebugBounds)
        primitives->AddBox(CBoundingBox(boundsMin, boundsMax), color);
}

// CSingleEmitterInst ------------------------------------------------------------------

const CSingleEmitter& CSingleEmitterInst::GetSingleDefinition() const
{
    // The cast relies on Init having accepted the definition's type. It must not be called after
    // Uninit, when the pointer is null.
    return *static_cast<const CSingleEmitter*>(definition);
}

bool CSingleEmitterInst::Init(const CBaseEmitter* newDefinition)
{
    // The qualified calls stay at this class's level instead of reaching a derived Uninit.
    // Starting with one lets Init be called again without leaking the old pool or child.
    CSingleEmitterInst::Uninit();
    if (!CBaseEmitterInst::Init(newDefinition)) {
        CSingleEmitterInst::Uninit();
        return false;
    }
    const CSingleEmitter& single = GetSingleDefinition();
    // The instance keeps its own copy, so SetLife changes this instance and not the shared
    // definition.
    life = single.life;
    pool.reset(new (std::nothrow) CParticlePool);
    if (!pool || !pool->Reserve(single.maxParticles)) {
        CSingleEmitterInst::Uninit();
        return false;
    }
    // The child is built up front but stays idle until EndEmission. The instance holds a reference
    // to it, which Uninit gives back.
    if (single.onDeathEmitter) {
        onDeath = MakeChildInstance(GetManager(), system, single.onDeathEmitter);
        if (!onDeath) {
            CSingleEmitterInst::Uninit();
            return false;
        }
    }
    return true;
}

void CSingleEmitterInst::Reset()
{
    CBaseEmitterInst::Reset();
    if (pool)
        pool->Init();
    if (onDeath)
        onDeath->Reset();
    onDeathRunning = false;
    accumulator = 0.0f;
}

bool CSingleEmitterInst::IsEmitting()
{
    if (stopRequested)
        return false;
    // A negative life never ends. With a life of 2, an elapsed of 1.9 still emits and 2.0 does
    // not.
    return life < 0.0f || elapsed < life;
}

// PostStep calls this in each step after the life has run out, so the early return is what keeps
// the child from being restarted every time.
void CSingleEmitterInst::EndEmission()
{
    if (state == EMITTER_STATE_STOPPED)
        return;
    CBaseEmitterInst::SetState(EMITTER_STATE_STOPPED);
    if (onDeath) {
        // Reset clears the child's clocks and motion but keeps its state, so a child that stopped
        // in an earlier run needs SetState as well.
        onDeath->Reset();
        onDeath->SetState(EMITTER_STATE_ACTIVE);
        onDeathRunning = true;
    }
    // The state is already STOPPED, so the base version returns at once; the virtual call matters
    // only to an override.
    SetState(EMITTER_STATE_STOPPED);
}

// Starts the count again with the child's particles. A derived Submit calls this first and then
// adds its own.
void CSingleEmitterInst::Submit()
{
    submittedCount = 0;
    if (onDeathRunning && onDeath) {
        onDeath->Submit();
        submittedCount += onDeath->GetParticleCount();
    }
}

void CSingleEmitterInst::DebugDraw(std::uint32_t flags)
{
    if (onDeathRunning && onDeath)
        onDeath->DebugDraw(flags);
}

void CSingleEmitterInst::Notify(std::int32_t value)
{
    if (onDeath)
        onDeath->Notify(value);
}

std::uint32_t CSingleEmitterInst::GetParticleCount()
{
    // Counts the child's particles as well, which keeps IsAlive true until those are gone too.
    return (pool ? pool->GetCount() : 0) + (onDeath ? onDeath->GetParticleCount() : 0);
}

// May run several times, since each destructor level and each failed Init calls it. Clearing the
// pointers makes a repeat do nothing.
void CSingleEmitterInst::Uninit()
{
    if (onDeath)
        onDeath->Release();
    onDeath = nullptr;
    onDeathRunning = false;
    pool.reset();
    CBaseEmitterInst::Uninit();
}

// Emission may end here and the child then gets its first update in the same step. It receives the
// sub-step rather than the frame time, with this instance's placement as its parent.
void CSingleEmitterInst::PostStep(float step, const CTransform&)
{
    if (!IsEmitting())
        EndEmission();
    if (onDeath && onDeathRunning)
        onDeath->Update(step, current);
}

// Advances the accumulator or draws a random number, so call it once per step and not as a plain
// query.
std::uint32_t CSingleEmitterInst::GetEmissionCount(float x)
{
    const CSingleEmitter& single = GetSingleDefinition();
    if (single.delay > elapsed)
        return 0;
    if (single.emitMode == TIME_MODE_SPACE)
        x = (current.position - previous.position).Length();
    const float rate = single.emitRate;
    std::uint32_t n = 0;
    if (rate < 0.0f) {
        // Chance mode: one particle with a probability of threshold / 100.
        const float threshold = -rate * x * emissionScale * 10.0f;
        const float r = static_cast<float>(GetGlobalRandom().Next());
        // A rate of -5 with x of 0.1 and a scale of 1 gives a threshold of 5, so a particle is
        // emitted when r is below about 1638.
        n = threshold > r * 100.0f / 32767.0f ? 1 : 0;
    } else {
        // The fraction carries over between steps: a rate of 25 with x of 0.1 adds 2.5, which
        // emits 2 and keeps 0.5, and the next step reaches 3 and emits 3.
        accumulator += rate * emissionScale * x;
        // A NaN or infinity would stay in the sum for good and spoil every later step.
        if (!std::isfinite(accumulator))
            accumulator = 0.0f;
        const float whole = std::trunc(accumulator);
        if (whole > 0.0f) {
            // The whole part is taken off even if the pool has no room for it, so a full pool
            // builds up no backlog that would burst out later.
            accumulator -= whole;
            // Converting a float beyond the range of the integer type is undefined, so large
            // values are capped first.
            n = whole >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(whole);
        }
    }
    const std::uint32_t count = pool ? pool->GetCount() : 0;
    // Compared before subtracting because the values are unsigned. With a maximum of 100 and 98 in
    // use, a request for 5 yields 2.
    const std::uint32_t room = single.maxParticles > count ? single.maxParticles - count : 0;
    return std::min(n, room);
}

// Life is tested against the age from before this step, so a particle whose age equals its life
// lasts one more step. The loop keeps using first and count after FreeIndex, which requires that
// freeing does not move the other records.
void CSingleEmitterInst::AgeParticles(float step)
{
    SParticle* first = pool->CollectAndGetFirst();
    const std::uint32_t count = pool->GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        SParticle& particle = first[i];
        // A freed record is not touched again: the pool may poison it.
        if (particle.life < particle.age)
            pool->FreeIndex(i);
        else
            particle.age += step;
    }
}

void CSingleEmitterInst::FillParticle(SParticle& particle, const CVector3& p, const CVector3& velocity, float age,
                                      const CTransform& spawn)
{
    particle.position = p;
    particle.offset = CVector3();
    particle.velocity = velocity;
    particle.windVelocity = CVector3();
    particle.age = age;
    // Only the first particle after a reset or an activation gets the flag.
    if (stateChanged) {
        particle.flags |= kParticleFirstEmitted;
        stateChanged = false;
    }
    // The initializers run last, on fields that are already set, so they can build on the
    // position, velocity and age or replace them.
    for (IParticleModifier* initializer : GetSingleDefinition().initializers)
        if (initializer)
            initializer->Apply(spawn, &particle, 1, 0.0f);
}

// Spreads n particles evenly from the previous to the current placement, the oldest at the start.
// A path from x 0 to 8 with n of 4 and a step of 0.1 gives positions 0, 2, 4 and 6 with ages 0.1,
// 0.075, 0.05 and 0.025.
void CSingleEmitterInst::EmitAlongPath(float step, bool carriers)
{
    const CSingleEmitter& single = GetSingleDefinition();
    const std::uint32_t n = GetEmissionCount(step);
    CTransform end = current;
    CTransform start = previous;
    // Attached particles live in the emitter's own space, so the path shrinks to the origin and
    // the stride and velocity become zero. MoveParticles brings them into the world.
    if (single.attachedParticles) {
        end.position = CVector3();
        start.position = CVector3();
    }
    // Must come before the divisions by count below.
    if (n == 0)
        return;
    // Only the position of this transform follows the path; the rest stays that of the start.
    CTransform spawn = start;
    const float count = static_cast<float>(n);
    const CVector3 stride = (end.position - start.position) / count;
    const float ageStep = step / count;
    // A step of 0 can still emit (SPACE emission counts the frame's
    // movement); dividing by it would make every velocity NaN.
    const CVector3 velocity = step > 0.0f ? stride * single.parentVelocityScale / step : CVector3();
    CVector3 p = start.position;
    float t = step;
    for (std::uint32_t i = 0; i < n; ++i) {
        SParticle* particle = NewParticleFor();
        // When no particle is available, a plain emitter does not advance, while a carrier emitter
        // moves on along the path and leaves a gap. Carriers also hand the initializers the end
        // placement instead of the point on the path.
        if (particle)
            FillParticle(*particle, p, velocity, t, carriers ? end : spawn);
        else if (!carriers)
            continue;
        p += stride;
        t -= ageStep;
        spawn.position = p;
    }
}

// World positions are computed after all modifiers have run, so bounds, sorting and drawing see
// this step's changes. Offset is added to position without being merged into it.
void CSingleEmitterInst::MoveParticles(float step)
{
    const CSingleEmitter& single = GetSingleDefinition();
    SParticle* first = pool->CollectAndGetFirst();
    const std::uint32_t count = pool->GetCount();
    for (IParticleModifier* modifier : single.modifiers)
        if (modifier)
            modifier->Apply(current, first, count, step);
    for (std::uint32_t i = 0; i < count; ++i) {
        SParticle& particle = first[i];
        const CVector3 w = particle.position + particle.offset;
        particle.worldPosition = single.attachedParticles ? current.TransformPoint(w) : w;
    }
}

// CParticleEmitterInst ----------------------------------------------------------------

const CParticleEmitter& CParticleEmitterInst::GetParticleDefinition() const
{
    return *static_cast<const CParticleEmitter*>(definition);
}

bool CParticleEmitterInst::Init(const CBaseEmitter* newDefinition)
{
    CParticleEmitterInst::Uninit();
    // A failed base Init has already cleaned up after itself, and the sort array was dropped
    // above.
    if (!CSingleEmitterInst::Init(newDefinition))
        return false;
    const CParticleEmitter& particles = GetParticleDefinition();
    if (particles.sort != PARTICLE_SORT_NONE) {
        sortArray.reset(new (std::nothrow) SParticleSortEntry[particles.maxParticles]);
        if (!sortArray) {
            CParticleEmitterInst::Uninit();
            return false;
        }
        // Starts in pool order, so the entries hold usable indices before the first sort.
        for (std::uint32_t i = 0; i < particles.maxParticles; ++i)
            sortArray[i] = SParticleSortEntry{0.0f, i};
    }
    return true;
}

void CParticleEmitterInst::Uninit()
{
    sortArray.reset();
    CSingleEmitterInst::Uninit();
}

void CParticleEmitterInst::Emit(float step, const CTransform&)
{
    // Ageing comes first: it makes room in the pool, and new particles, which get their age from
    // their place on the path, are not aged twice. A stopped emitter still ages the particles it
    // has left.
    AgeParticles(step);
    if (state != EMITTER_STATE_STOPPED)
        EmitAlongPath(step, false);
}

void CParticleEmitterInst::UpdateParticles(float step)
{
    MoveParticles(step);
    const SParticle* first = pool->CollectAndGetFirst();
    const std::uint32_t count = pool->GetCount();
    // The box starts at the emitter's position, so an empty pool gives a box around that point.
    CVector3 low = current.position;
    CVector3 high = current.position;
    CVector3 size;
    for (std::uint32_t i = 0; i < count; ++i) {
        low = Min(low, first[i].worldPosition);
        high = Max(high, first[i].worldPosition);
        size = Max(size, first[i].size);
    }
    // Half the diagonal of the largest size found on each axis, used as a margin on all sides. A
    // largest size of (3, 4, 0) gives 2.5.
    const float r = size.Length() * 0.5f;
    boundsMin = low - CVector3(r, r, r);
    boundsMax = high + CVector3(r, r, r);
    // The child is updated later, in PostStep, so the box merged here is the one from its previous
    // update.
    if (onDeath && onDeathRunning)
        MergeBounds(*onDeath);
    boundsValid = true;
}

void CParticleEmitterInst::Submit()
{
    CSingleEmitterInst::Submit();
    if (!definition)
        return;
    if (GetParticleDefinition().sort != PARTICLE_SORT_NONE) {
        CRasterizer* rasterizer = GetEngineContext(definition);
        const std::uint32_t frame = rasterizer ? rasterizer->GetFrameIndex() : 0;
        // Several submits within one frame share a single sort.
        if (frame != lastSortFrame) {
            SortParticles();
            lastSortFrame = frame;
        }
    }
    SubmitRenderElem();
    submittedCount += pool ? pool->GetCount() : 0;
}

void CParticleEmitterInst::SortParticles()
{
    CCamera* camera = GetActiveCamera();
    if (!camera || !sortArray || !pool)
        return;
    const SParticle* first = pool->CollectAndGetFirst();
    const std::uint32_t count = pool->GetCount();
    const bool byDepth = GetParticleDefinition().sort == PARTICLE_SORT_DEPTH;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Ages are negated because the order is descending: ages 1, 3 and 2 become -1, -3 and -2,
        // which draws the youngest first. With depth keys, the largest view depth comes first.
        const float key = byDepth ? GetViewDepth(*camera, first[i].worldPosition) : -first[i].age;
        sortArray[i] = SParticleSortEntry{key, i};
    }
    std::sort(sortArray.get(), sortArray.get() + count,
              [](const SParticleSortEntry& a, const SParticleSortEntry& b) { return a.key > b.key; });
}

void CParticleEmitterInst::SubmitRenderElem()
{
    CCamera* camera = GetActiveCamera();
    CRasterizer* rasterizer = GetEngineContext(definition);
    CRenderer* renderer = rasterizer ? rasterizer->GetRenderer() : nullptr;
    if (!camera || !renderer || !definition)
        return;
    CMultiMaterial* material = GetParticleDefinition().GetMaterial();
    const SMaterialRecord* entry = material ? material->GetMaterial(0) : nullptr;
    if (!entry)
        return;
    SRenderElem elem;
    elem.SetRenderable(&renderable);
    elem.Material = material;
    elem.Properties = SRenderElemProperties(static_cast<std::int32_t>(entry->materialType), entry->flags,
                                            entry->textureMask, static_cast<std::int32_t>(entry->sourceBlend),
                                            static_cast<std::int32_t>(entry->destBlend), 3);
    // The depth is that of the emitter's position, so the renderer places all of its particles as
    // one element.
    elem.ViewDepth = GetViewDepth(*camera, current.position);
    elem.Priority = entry->values[1];
    renderer->AddRenderElem(SelectRenderList(renderer->IsDeferredDisabled(), *entry), elem);
}

void CParticleEmitterInst::SetWorldConstants(CRasterizerStateCache* cache)
{
    if (!cache)
        return;
    cache->SetWorldMatrix(CMatrix44());
    cache->SetVSConstant(21, tint.r, tint.g, tint.b, tint.a);
}

void CParticleEmitterInst::Render()
{
    if (!definition || !pool)
        return;
    const CParticleEmitter& particles = GetParticleDefinition();
    if (!particles.renderer)
        return;
    const SParticle* first = pool->CollectAndGetFirst();
    // The indices in the sort array were made at Submit, so they fit only if the pool has not been
    // stepped since then.
    particles.renderer->FillVertices(first, pool->GetCount(), GetRenderParams(particles), current, tint,
                                     particles.sort != PARTICLE_SORT_NONE ? sortArray.get() : nullptr);
}

void CParticleEmitterInst::CRenderable::BeginRender(std::uint32_t mesh, const CMatrix44& cameraWorld,
                                                    bool velocityOutput, bool silhouette,
                                                    std::int32_t firstFreePixelConstant)
{
    PrepareMesh(mesh, cameraWorld, velocityOutput, silhouette);
    CRasterizer* rasterizer = GetEngineContext(owner.definition);
    if (!rasterizer)
        return;
    // Clears three constants in a row: a first free index of 5 clears 5, 6 and 7. A negative index
    // counts as 0.
    const auto base = static_cast<std::uint32_t>(std::max(firstFreePixelConstant, 0));
    for (std::uint32_t i = 0; i < 3; ++i)
        rasterizer->SetPSConstant(base + i, 0.0f, 0.0f, 0.0f, 0.0f);
}

void CParticleEmitterInst::CRenderable::PrepareMesh(std::uint32_t, const CMatrix44&, bool, bool)
{
    owner.SetWorldConstants(GetEngineContext(owner.definition));
}

// A queued element has to keep both the instance and the system it points to alive until it has
// been drawn.
void CParticleEmitterInst::CRenderable::AddRef()
{
    if (owner.system)
        owner.system->AddRef();
    owner.AddRef();
}

void CParticleEmitterInst::CRenderable::Release()
{
    // Read before owner.Release, which may destroy the owner together with this member object.
    // Nothing of either may be touched after that call.
    CParticleSysInst* system = owner.system;
    owner.Release();
    if (system)
        system->Release();
}

void CParticleEmitterInst::DebugDraw(std::uint32_t flags)
{
    CSingleEmitterInst::DebugDraw(flags);
    if (!definition)
        return;
    // The bounds box is drawn even when the pool is empty; the particle spheres below need a pool.
    DrawOwnDebug(flags, 0.15f, kGreen);
    CPrimitives3D* primitives = GetDebugPrimitives();
    if (primitives && (flags & kEmitterDebugParticles) && pool) {
        const SParticle* first = pool->CollectAndGetFirst();
        for (std::uint32_t i = 0; i < pool->GetCount(); ++i) {
            CColor color;
            color.FromARGB(first[i].color);
            primitives->AddWireSphere(first[i].worldPosition, first[i].size.x * 0.5f, color);
        }
    }
    if (flags & kEmitterDebugShapes) {
        const CSingleEmitter& single = GetSingleDefinition();
        for (IParticleModifier* modifier : single.modifiers)
            if (modifier)
                modifier->DebugDraw(current);
        for (IParticleModifier* initializer : single.initializers)
            if (initializer)
                initializer->DebugDraw(current);
    }
}

// Factories ---------------------------------------------------------------------------

CBaseEmitterInst* NewEmitterInstance(CParticleSysInst* system, std::uint32_t type)
{
    switch (type) {
    case EMITTER_TYPE_PARTICLES:
        return new (std::nothrow) CParticleEmitterInst(system);
    case EMITTER_TYPE_EMITTERS:
        return new (std::nothrow) CEmittersEmitterInst(system);
    case EMITTER_TYPE_GROUP:
        return new (std::nothrow) CEmittersGroupInst(system);
    default:
        return nullptr;
    }
}

CBaseEmitterInst* CreateEmitterInstance(CParticleSysInst* system, const CBaseEmitter* definition)
{
    if (!definition)
        return nullptr;
    // Either step may fail. A null from the allocation or an unknown type is passed on, and an
    // instance whose Init fails gives up its only reference, which frees it along with anything it
    // had built.
    CBaseEmitterInst* instance = NewEmitterInstance(system, definition->GetType());
    if (instance && !instance->Init(definition)) {
        instance->Release();
        instance = nullptr;
    }
    return instance;
}

CBaseEmitterInst* MakeChildInstance(CParticleSystemManager* manager, CParticleSysInst* system,
                                    const CBaseEmitter* definition)
{
    // Children go through the factory in use rather than straight to the functions above, so a
    // different factory also decides how nested emitters are made.
    return GetParticleInstanceFactory().CreateEmitterInstance(manager, system, definition);
}

CBaseEmitterInst* CParticleSystemManager::NewEmitterInstance(CParticleSysInst* system, std::uint32_t type)
{
    // The Engine:: prefix picks the free function. Without it the name would find this method,
    // which would call itself without end.
    return Engine::NewEmitterInstance(system, type);
}

CBaseEmitterInst* CParticleSystemManager::CreateEmitterInstance(CParticleSysInst* system,
                                                                const CBaseEmitter* definition)
{
    // Qualified for the same reason as in NewEmitterInstance above.
    return Engine::CreateEmitterInstance(system, definition);
}

} // namespace Engine
