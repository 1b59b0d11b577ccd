/*
 * Runs the definition's two creation effects from PostInit: a local entity and a particle system.
 * Each has its own conditions, so either can happen without the other, and a failed lookup skips
 * that effect quietly. SpawnPoint picks the place for the entity alone; the particles use the
 * owner's smoothed position.
 */
#include "client/components/ComponentSpawnOnCreateClient.h"

#include "client/components/ComponentVisualization.h"
#include "core/math/Transform.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/interaction/ComponentSpawnOnCreate.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"

namespace {

// The parent model's attachment of that name, else the fallback.
CVector3 SpawnPoint(const CClientEntity& entity, const std::string& bone)
{
    const CVector3 fallback = entity.GetSmoothedPosition();
    // A bone belongs to the parent, so without a name, a parent or a manager to find it through
    // there is nothing to search.
    if (bone.empty() || entity.GetParentId() == CClientEntity::kNoEntity || !entity.GetManager())
        return fallback;
    const CClientEntity* parent = entity.GetManager()->GetEntityById(entity.GetParentId()).Get();
    const auto* visualization =
        parent ? dynamic_cast<const CComponentVisualization*>(parent->GetComponent(COMPONENT_VISUALIZATION)) : nullptr;
    Engine::CEngineModelWrapper* model = visualization ? visualization->GetCurrentModel() : nullptr;
    Engine::CModelInstance* node = model ? model->GetNode() : nullptr;
    CTransform attachment;
    // The attachment's position is taken as the spawn position as it stands; its other transform
    // data is dropped. A parent without a current model or without that attachment ends at the
    // fallback.
    if (node && node->FindAttachment(bone.c_str(), &attachment))
        return attachment.position;
    return fallback;
}

} // namespace

bool CComponentSpawnOnCreateClient::PostInit(std::uint32_t initValue)
{
    // The base result is kept and returned at the end; it neither stops the spawns nor is changed
    // by them.
    const bool ok = IClientComponent::PostInit(initValue);
    const auto* def = dynamic_cast<const CComponentSpawnOnCreateDef*>(GetDef());
    CClientEntity* entity = GetOwner();
    CClientWorld* world = entity ? entity->GetWorld() : nullptr;
    if (!def || !world)
        return ok;
    if (!def->GetArchetype().empty()) {
        CArchetype* archetype = world->GetArchetypeManager().FindArchetype(def->GetArchetype());
        // An archetype that is not client-only is left alone here. The spawned entity gets the
        // owner's player index.
        if (archetype && archetype->IsClientOnly() && entity->GetManager())
            entity->GetManager()->SpawnLocalEntity(archetype, SpawnPoint(*entity, def->GetSpawnOnBone()),
                                                   entity->GetOwnerPlayerIndex());
    }
    // A handle of -1 means no particle system. The rogue-like test covers the particles only; the
    // archetype above is spawned in such worlds too.
    if (def->GetParticleSystemHandle() != -1 && !world->IsRogueLike()) {
        Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        if (Engine::CParticleSystemManager* particles = rasterizer ? rasterizer->GetParticleSystemManager() : nullptr)
            particles->SpawnParticleSystem(def->GetParticleSystemHandle(), 0, entity->GetSmoothedPosition(),
                                           {1.0f, 1.0f, 1.0f}, CQuaternion::IDENTITY, {1.0f, 1.0f, 1.0f, 1.0f}, -1.0f);
    }
    return ok;
}
