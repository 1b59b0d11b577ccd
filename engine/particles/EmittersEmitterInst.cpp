/*
 * Runs emitters that are built out of other emitters and passes calls down to their children. In
 * the carrier instance, Emit ages and frees carriers before making new ones, UpdateParticles moves
 * them and hands their placement to the children, and PostStep updates those children and gathers
 * their bounds. Its particle pool and child pool are paired by index, so a slot taken or freed in
 * one must be taken or freed in the other. The group instance has no particles of its own and
 * answers questions about emission, life and counts by asking its children.
 */
#include "engine/particles/EmittersEmitterInst.h"

#include "core/math/Quaternion.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/ParticleModifier.h"

#include <new>

namespace Engine {

namespace {

const CColor kYellow{1.0f, 1.0f, 0.0f, 1.0f};
const CColor kMagenta{1.0f, 0.0f, 1.0f, 1.0f};
constexpr float kDebugRadius = 0.3f;

} // namespace

// CEmittersEmitterInst ----------------------------------------------------------------

const CEmittersEmitter& CEmittersEmitterInst::GetCarrierDefinition() const
{
    return *static_cast<const CEmittersEmitter*>(definition);
}

bool CEmittersEmitterInst::Init(const CBaseEmitter* newDefinition)
{
    // Drops whatever an earlier Init left, so an instance can be initialised again without keeping
    // its old children.
    CEmittersEmitterInst::Uninit();
    if (!CSingleEmitterInst::Init(newDefinition))
        return false;
    const CEmittersEmitter& carriers = GetCarrierDefinition();
    emitters.reset(new (std::nothrow) CEmitterPool);
    // A missing archetype, a failed allocation and a failed Create end alike: Uninit drops the
    // child pool, runs the base Uninit, and the caller gets false.
    if (!emitters || !carriers.archetype ||
        !emitters->Create(GetManager(), system, carriers.archetype, carriers.maxParticles)) {
        CEmittersEmitterInst::Uninit();
        return false;
    }
    return true;
}

void CEmittersEmitterInst::Reset()
{
    CSingleEmitterInst::Reset();
    // The child pool is null until Init has made it and again after Uninit.
    if (emitters)
        emitters->Clear();
}

void CEmittersEmitterInst::Submit()
{
    CSingleEmitterInst::Submit();
    for (std::uint32_t i = 0; i < GetCarrierCount(); ++i)
        if (CBaseEmitterInst* child = GetChild(i)) {
            child->Submit();
            // Adds to the count the base Submit left, so the total takes in the children.
            submittedCount += child->GetSubmittedCount();
        }
}

void CEmittersEmitterInst::DebugDraw(std::uint32_t flags)
{
    CSingleEmitterInst::DebugDraw(flags);
    // GetCarrierDefinition dereferences this pointer unchecked, so the modifier loops below depend
    // on the test.
    if (!definition)
        return;
    for (std::uint32_t i = 0; i < GetCarrierCount(); ++i)
        if (CBaseEmitterInst* child = GetChild(i))
            child->DebugDraw(flags);
    DrawOwnDebug(flags, kDebugRadius, kYellow);
    if (flags & kEmitterDebugShapes) {
        for (IParticleModifier* modifier : GetCarrierDefinition().modifiers)
            if (modifier)
                modifier->DebugDraw(current);
        for (IParticleModifier* initializer : GetCarrierDefinition().initializers)
            if (initializer)
                initializer->DebugDraw(current);
    }
}

void CEmittersEmitterInst::Notify(std::int32_t value)
{
    // Goes over the whole capacity instead of the live count the other loops use. Zero is not
    // passed to the children, though the base call below still receives it.
    if (value != 0 && emitters)
        for (std::uint32_t i = 0; i < emitters->GetCapacity(); ++i)
            if (CBaseEmitterInst* child = emitters->PeekAt(i))
                child->Notify(value);
    CSingleEmitterInst::Notify(value);
}

void CEmittersEmitterInst::SetState(EEmitterState newState)
{
    CBaseEmitterInst::SetState(newState);
    for (std::uint32_t i = 0; i < GetCarrierCount(); ++i)
        if (CBaseEmitterInst* child = GetChild(i))
            child->SetState(newState);
}

void CEmittersEmitterInst::SetColor(const CColor& color)
{
    CBaseEmitterInst::SetColor(color);
    for (std::uint32_t i = 0; i < GetCarrierCount(); ++i)
        if (CBaseEmitterInst* child = GetChild(i))
            child->SetColor(color);
}

std::uint32_t CEmittersEmitterInst::GetParticleCount()
{
    // Three carriers whose children hold 5, 0 and 7 particles give 12, not 15.
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < GetCarrierCount(); ++i)
        if (CBaseEmitterInst* child = GetChild(i))
            count += child->GetParticleCount();
    return count;
}

void CEmittersEmitterInst::ResetMotion()
{
    CBaseEmitterInst::ResetMotion();
    for (std::uint32_t i = 0; i < GetCarrierCount(); ++i)
        if (CBaseEmitterInst* child = GetChild(i))
            child->ResetMotion();
}

void CEmittersEmitterInst::Uninit()
{
    // With the pool pointer null, GetCarrierCount gives 0 and GetChild gives null, so the
    // forwarding loops do nothing until the next Init.
    emitters.reset();
    CSingleEmitterInst::Uninit();
}

void CEmittersEmitterInst::AgeCarriers(float step)
{
    // Both pools collected, so item i is the child of particle i.
    SParticle* first = pool->CollectAndGetFirst();
    emitters->Compact();
    // The count is read once, before anything is freed. Freed slots must keep their place until
    // the next collect, or i would stop naming the same pair.
    const std::uint32_t count = emitters->GetCount();
    const bool wait = GetCarrierDefinition().waitParticles;
    for (std::uint32_t i = 0; i < count && i < pool->GetCapacity(); ++i) {
        SParticle& particle = first[i];
        CBaseEmitterInst* child = emitters->PeekAt(i);
        // The age is tested before it grows. With life 1 and step 0.4 a carrier begins its steps
        // at 0, 0.4, 0.8 and 1.2, so it expires at the fourth; an age equal to life still passes.
        if (particle.life < particle.age) {
            // With waitParticles set, an expired carrier is kept until its child is empty. The
            // child is told to stop emitting, as fresh particles would prolong the wait.
            if (wait && child && child->GetParticleCount() != 0) {
                child->StopEmitting();
            } else {
                // Both pools give up the same index, or later children would be paired with the
                // wrong particles.
                pool->FreeIndex(i);
                emitters->FreeIndex(i);
                continue;
            }
        }
        particle.age += step;
    }
}

SParticle* CEmittersEmitterInst::NewParticleFor()
{
    SParticle* particle = pool->NewParticle();
    std::uint32_t index = 0;
    void* item = emitters->Alloc(&index);
    CBaseEmitterInst* child = item ? emitters->PeekAt(index) : nullptr;
    if (particle && child) {
        // A pooled child may be left over from an earlier carrier, so it is reset first and then
        // given the state this emitter has now.
        child->Reset();
        child->SetState(state);
        return particle;
    }
    // Keep the pools paired: a half-made carrier gives back what it took.
    if (particle)
        pool->Free(particle);
    if (item)
        emitters->FreeIndex(index);
    return nullptr;
}

void CEmittersEmitterInst::Emit(float step, const CTransform&)
{
    // Ageing runs even when the emitter is stopped, so existing carriers still expire. It comes
    // before emission, so carriers made in this step are not aged by it.
    AgeCarriers(step);
    if (state != EMITTER_STATE_STOPPED)
        EmitAlongPath(step, true);
}

void CEmittersEmitterInst::UpdateParticles(float step)
{
    MoveParticles(step);
    const SParticle* first = pool->CollectAndGetFirst();
    const CTransform inverse = current.GetInverse();
    const std::uint32_t count = GetCarrierCount();
    for (std::uint32_t i = 0; i < count && i < pool->GetCount(); ++i) {
        CBaseEmitterInst* child = GetChild(i);
        if (!child)
            continue;
        CTransform carrier;
        // worldPosition already includes the drift kept in offset.
        carrier.position = first[i].worldPosition;
        carrier.rotation.SetEuler(first[i].rotation.y, first[i].rotation.x, first[i].rotation.z);
        CTransform placed;
        // Expresses the carrier relative to current, because PostStep updates the child with the
        // parent's transform, not the carrier's. With current at (10, 0, 0), unrotated and
        // unscaled, a carrier at (12, 0, 0) gives the offset (2, 0, 0).
        inverse.Combine(placed, carrier);
        child->SetOffsetTransform(placed);
    }
}

void CEmittersEmitterInst::PostStep(float step, const CTransform& parent)
{
    CSingleEmitterInst::PostStep(step, parent);
    // The bounds restart as a point and grow by merging, so without children they begin at the
    // parent's position. A child is updated before its bounds are merged, or the result would lag
    // a step behind.
    SetBoundsToPoint(parent.position);
    for (std::uint32_t i = 0; i < GetCarrierCount(); ++i)
        if (CBaseEmitterInst* child = GetChild(i)) {
            child->Update(step, parent);
            MergeBounds(*child);
        }
    if (onDeath && onDeathRunning)
        MergeBounds(*onDeath);
    boundsValid = true;
}

// CEmittersGroupInst ------------------------------------------------------------------

bool CEmittersGroupInst::Init(const CBaseEmitter* newDefinition)
{
    CEmittersGroupInst::Uninit();
    if (!CBaseEmitterInst::Init(newDefinition))
        return false;
    const auto* group = static_cast<const CEmittersGroup*>(definition);
    // Init succeeds even if no child could be made; such a group then reports itself as neither
    // emitting nor alive.
    for (const CBaseEmitter* member : group->members)
        if (CBaseEmitterInst* child = MakeChildInstance(GetManager(), system, member))
            children.push_back(child);
    return true;
}

void CEmittersGroupInst::Reset()
{
    CBaseEmitterInst::Reset();
    for (CBaseEmitterInst* child : children)
        child->Reset();
}

void CEmittersGroupInst::StopEmitting()
{
    for (CBaseEmitterInst* child : children)
        child->StopEmitting();
}

bool CEmittersGroupInst::IsEmitting()
{
    for (CBaseEmitterInst* child : children)
        if (child->IsEmitting())
            return true;
    return false;
}

bool CEmittersGroupInst::IsAlive()
{
    for (CBaseEmitterInst* child : children)
        if (child->IsAlive())
            return true;
    return false;
}

void CEmittersGroupInst::EndEmission()
{
    for (CBaseEmitterInst* child : children)
        child->EndEmission();
    CBaseEmitterInst::SetState(EMITTER_STATE_STOPPED);
    SetState(EMITTER_STATE_STOPPED);
}

void CEmittersGroupInst::Submit()
{
    // No base Submit runs here, so the count is cleared before the children are summed.
    submittedCount = 0;
    for (CBaseEmitterInst* child : children) {
        child->Submit();
        submittedCount += child->GetSubmittedCount();
    }
}

void CEmittersGroupInst::DebugDraw(std::uint32_t flags)
{
    for (CBaseEmitterInst* child : children)
        child->DebugDraw(flags);
    if (definition)
        DrawOwnDebug(flags, kDebugRadius, kMagenta);
}

void CEmittersGroupInst::Notify(std::int32_t value)
{
    if (value != 0)
        for (CBaseEmitterInst* child : children)
            child->Notify(value);
}

void CEmittersGroupInst::SetState(EEmitterState newState)
{
    CBaseEmitterInst::SetState(newState);
    for (CBaseEmitterInst* child : children)
        child->SetState(newState);
}

void CEmittersGroupInst::SetColor(const CColor& color)
{
    CBaseEmitterInst::SetColor(color);
    for (CBaseEmitterInst* child : children)
        child->SetColor(color);
}

void CEmittersGroupInst::SetEmissionScale(float scale)
{
    for (CBaseEmitterInst* child : children)
        child->SetEmissionScale(scale);
}

void CEmittersGroupInst::SetLife(float value)
{
    for (CBaseEmitterInst* child : children)
        child->SetLife(value);
}

std::uint32_t CEmittersGroupInst::GetParticleCount()
{
    std::uint32_t count = 0;
    for (CBaseEmitterInst* child : children)
        count += child->GetParticleCount();
    return count;
}

bool CEmittersGroupInst::HasFiniteLife() const
{
    // One child without a finite life decides the answer for the group; an empty group counts as
    // finite.
    for (const CBaseEmitterInst* child : children)
        if (!child->HasFiniteLife())
            return false;
    return true;
}

void CEmittersGroupInst::ResetMotion()
{
    CBaseEmitterInst::ResetMotion();
    for (CBaseEmitterInst* child : children)
        child->ResetMotion();
}

void CEmittersGroupInst::Uninit()
{
    // The group holds its children by plain pointer, so they must be released before the list that
    // names them is cleared.
    for (CBaseEmitterInst* child : children)
        child->Release();
    children.clear();
    CBaseEmitterInst::Uninit();
}

void CEmittersGroupInst::PostStep(float step, const CTransform& parent)
{
    // Once no child emits, or there are no children, emission is ended for the whole group. The
    // test precedes the updates, so a child that stops during this step is noticed at the next
    // one.
    if (!IsEmitting())
        EndEmission();
    SetBoundsToPoint(parent.position);
    for (CBaseEmitterInst* child : children) {
        child->Update(step, parent);
        MergeBounds(*child);
    }
    boundsValid = true;
}

} // namespace Engine
