/*
 * Turns changes in the snapshot's buff word into particles and models that follow the entity.
 * ApplySnapshot compares the word with the previous one, creates effects for bits that have just
 * risen and releases the slots whose bits are clear. Update then moves, spins and fades what
 * exists, UpdateVisuals interpolates it and Render submits it. Start effects live in a list of
 * their own and end when their particles die, not when the buff does. All wrappers are owned here
 * through raw pointers, so each removal must also free or hand over the object.
 */
#include "client/components/ComponentBuffsClient.h"

#include "core/math/Quaternion.h"
#include "engine/device/Rasterizer.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/Model.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/GameInfo.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/world/SnapshotRecords.h"

#include <algorithm>
#include <cmath>

namespace {

const CVector3 kUp(0.0f, 1.0f, 0.0f);

} // namespace

// Null when the owner has no world; ApplySnapshot then starts no effects but still releases ended
// ones.
const CGameInfo* CComponentBuffsClient::GameInfo() const
{
    CClientWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    return world ? world->GetArchetypeManager().GetGameInfo() : nullptr;
}

Engine::CEngineParticleWrapper* CComponentBuffsClient::CreateParticle(std::int32_t handle, const std::string& name)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CParticleSystemManager* manager = rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
    if (!manager)
        return nullptr;
    // A handle of -1 means there is none, and the effect is looked up by name instead.
    if (handle != -1)
        return manager->CreateParticleWrapper(handle, 0);
    return manager->CreateParticleWrapperByName(name.c_str(), 0);
}

// Follows the same handle-or-name rule as CreateParticle. The result may be null, so callers check
// it before use.
Engine::CEngineModelWrapper* CComponentBuffsClient::CreateModel(std::int32_t handle, const std::string& name)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CModelManager* manager = rasterizer ? rasterizer->GetModelManager() : nullptr;
    if (!manager)
        return nullptr;
    if (handle != -1)
        return manager->CreateModelWrapper(handle, 0);
    return manager->CreateModelWrapperByName(name.c_str(), 0);
}

// Takes over the pointer: whichever branch runs, the caller must not use the particle again.
void CComponentBuffsClient::FinishParticle(Engine::CEngineParticleWrapper* particle)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CParticleSystemManager* manager = rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
    // Without a manager there is nobody to hand the particle to, so it is deleted here as in a
    // rogue-like world.
    if (manager && !IsRogueLikeWorld())
        manager->ReleaseParticleWrapper(particle, CVector3());
    else
        delete particle;
}

bool CComponentBuffsClient::IsRogueLikeWorld() const
{
    CClientWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    return world && world->IsRogueLike();
}

// Reads the physics component through its access interface; an entity without one counts as
// standing still, which makes a speed-driven particle fully transparent.
CVector3 CComponentBuffsClient::Velocity() const
{
    const IClientComponent* physic = GetOwner() ? GetOwner()->GetComponent(COMPONENT_PHYSIC) : nullptr;
    if (const auto* access = dynamic_cast<const IPhysicClientAccess*>(physic))
        return access->GetVelocity();
    return CVector3();
}

// The smoothed position, so that the effects move with the drawn entity. Without an owner it is
// the default vector.
CVector3 CComponentBuffsClient::Position() const
{
    return GetOwner() ? GetOwner()->GetSmoothedPosition() : CVector3();
}

// Empties one slot and can be repeated, since both pointers are nulled. The model is deleted at
// once, while the particle may be left to play out. Spin and alpha settings stay until the next
// buff start overwrites them.
void CComponentBuffsClient::Release(std::size_t index)
{
    SBuffRecord& record = records[index];
    delete record.model;
    record.model = nullptr;
    if (record.particle)
        FinishParticle(record.particle);
    record.particle = nullptr;
}

// Leaves startEffects alone; only Deinit clears those early.
void CComponentBuffsClient::ReleaseAll()
{
    for (std::size_t i = 0; i < kBuffSlots; ++i)
        Release(i);
}

// Start effects are deleted outright rather than finished. The list and the slots end up empty, so
// the destructor's second call finds nothing to free.
void CComponentBuffsClient::Deinit()
{
    IClientComponent::Deinit();
    for (Engine::CEngineParticleWrapper* effect : startEffects)
        delete effect;
    startEffects.clear();
    ReleaseAll();
}

void CComponentBuffsClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                          bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    const std::uint32_t word = state.*SnapshotLayout::kBuff;
    const std::uint32_t before = previous.*SnapshotLayout::kBuff;
    const CGameInfo* info = GameInfo();
    const CVector3 at = Position();
    // Slot i belongs to bit i. With a previous word of 0b0011 and a new one of 0b0110, slot 0 is
    // released, slot 1 is kept and slot 2 starts.
    for (std::size_t i = 0; i < kBuffSlots; ++i) {
        const std::uint32_t bit = 1u << i;
        // Releases on every snapshot with a clear bit, not just on the falling edge, so a missed
        // change cannot leave an effect behind.
        if ((word & bit) == 0) {
            Release(i);
            continue;
        }
        SBuffRecord& record = records[i];
        const SBuffInfo* buff = info ? info->GetBuffDef(static_cast<std::uint16_t>(i)) : nullptr;
        // Effects start on the rising edge only. After ReleaseAll, a bit that stays set does not
        // bring them back; it has to clear and rise again.
        if ((before & bit) == 0 && buff) {
            // Frees whatever the slot still holds before the pointers below are overwritten, which
            // would otherwise leak it.
            Release(i);
            record.spinSpeed = buff->rotSpeed;
            record.spinAngle = 0.0f;
            record.alphaFollowsSpeed = buff->speedAlphaMod;
            if (!buff->fxInit.empty()) {
                // Creation can fail, and only real wrappers may enter the list because later loops
                // use its entries unchecked.
                if (Engine::CEngineParticleWrapper* effect = CreateParticle(buff->fxInitHandle, buff->fxInit)) {
                    effect->RefreshNode();
                    effect->SetPositionImmediate(at);
                    startEffects.push_back(effect);
                }
            }
            if (!buff->fxIdle.empty()) {
                // The type decides which pointer is filled, so a slot started here holds a
                // particle or a model, not both.
                if (buff->fxType == BUFF_FX_PARTICLES) {
                    record.particle = CreateParticle(buff->fxIdleHandle, buff->fxIdle);
                    if (record.particle) {
                        record.particle->RefreshNode();
                        record.particle->SetPositionImmediate(at);
                    }
                } else if (buff->fxType == BUFF_FX_MODEL) {
                    record.model = CreateModel(buff->fxIdleHandle, buff->fxIdle);
                    if (record.model) {
                        record.model->RefreshNode();
                        record.model->SetPositionImmediate(at);
                    }
                }
            }
        }
        // Runs for slots already active as well as new ones. The jump must be immediate, or the
        // effect would be interpolated across the gap; a particle is also restarted.
        if (teleported) {
            if (record.model)
                record.model->SetPositionImmediate(at);
            if (record.particle) {
                record.particle->Restart();
                record.particle->SetPositionImmediate(at);
            }
        }
    }
    // Done on every snapshot, teleported or not, unlike the lasting effects above.
    for (Engine::CEngineParticleWrapper* effect : startEffects)
        effect->SetPositionImmediate(at);
}

void CComponentBuffsClient::Update(float dt)
{
    IClientComponent::Update(dt);
    const CVector3 at = Position();
    // The iterator advances only when nothing is removed, because erase already returns the next
    // element.
    for (auto it = startEffects.begin(); it != startEffects.end();) {
        Engine::CEngineParticleWrapper* effect = *it;
        if (!effect->IsAlive()) {
            delete effect;
            it = startEffects.erase(it);
            continue;
        }
        effect->Flush();
        effect->SetState(Engine::EMITTER_STATE_ACTIVE);
        effect->SetPosition(at);
        ++it;
    }
    for (SBuffRecord& record : records) {
        if (record.particle) {
            record.particle->Flush();
            record.particle->SetState(Engine::EMITTER_STATE_ACTIVE);
            record.particle->SetPosition(at);
            if (record.alphaFollowsSpeed) {
                const CVector3 velocity = Velocity();
                const float speed =
                    std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
                // The speed is used directly as opacity and capped at 1: a speed of 0.4 gives
                // alpha 0.4, and a speed of 3 gives 1.
                record.particle->SetInstanceColor(CColor(1.0f, 1.0f, 1.0f, std::clamp(speed, 0.0f, 1.0f)));
            }
        }
        if (record.model) {
            // The angle builds up from zero at the buff's start: a rotSpeed of 2 with a dt of 0.5
            // adds 1 per update, about the vertical axis.
            record.spinAngle += record.spinSpeed * dt;
            CQuaternion rotation;
            rotation.FromAxisAngle(kUp, record.spinAngle);
            record.model->Flush();
            record.model->RefreshNode();
            record.model->SetRotation(rotation);
            record.model->SetPosition(at);
        }
    }
}

// Needs no liveness check: a start effect that has died stays valid until the next Update deletes
// it.
void CComponentBuffsClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    for (Engine::CEngineParticleWrapper* effect : startEffects)
        effect->Interpolate(dt, alpha);
    for (SBuffRecord& record : records) {
        if (record.particle)
            record.particle->Interpolate(dt, alpha);
        if (record.model)
            record.model->Interpolate(dt, alpha);
    }
}

void CComponentBuffsClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    // Nothing is submitted in rogue-like mode, though Update keeps running on the effects.
    if (rogueLike)
        return;
    for (Engine::CEngineParticleWrapper* effect : startEffects)
        effect->Submit();
    for (SBuffRecord& record : records) {
        if (record.particle)
            record.particle->Submit();
        if (record.model)
            record.model->Submit();
    }
}

void CComponentBuffsClient::ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state)
{
    IClientComponent::ApplyServerState(player, state);
    // At zero health the lasting effects go at once, without waiting for the buff bits to clear.
    if (state.*SnapshotLayout::kHealth == 0)
        ReleaseAll();
}

void CComponentBuffsClient::OnLevelLoaded()
{
    IClientComponent::OnLevelLoaded();
    // Lasting effects do not carry over into a newly loaded level.
    ReleaseAll();
}
