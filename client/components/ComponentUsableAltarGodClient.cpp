/*
 * Bursts the altar's particle systems the first time a snapshot carries the used bit.
 * ApplySnapshot walks the definition's entries, has each bone resolved to a position through the
 * entity's visualization component, and spawns one system per bone found. A flag in the component
 * stops later snapshots that still carry the bit from repeating the burst.
 */
#include "client/components/ComponentUsableAltarGodClient.h"

#include "client/components/ComponentVisualization.h"
#include "core/math/Quaternion.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/interaction/ComponentUsableAltarGod.h"
#include "game/world/ClientEntity.h"
#include "game/world/SnapshotRecords.h"

void CComponentUsableAltarGodClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                                   bool teleported)
{
    CComponentUsableClient::ApplySnapshot(state, previous, teleported);
    if (((state.*SnapshotLayout::kFlags) & kUsedBit) == 0 || effectsPlayed)
        return;
    // Once per altar, whether or not a bone was found.
    effectsPlayed = true;
    const auto* def = dynamic_cast<const CComponentUsableAltarGodDef*>(GetDef());
    if (!def)
        return;
    // An entry with no bone name, a handle of -1 or a bone the model lacks is skipped on its own;
    // the remaining entries still play.
    for (const SAltarParticle& entry : def->GetParticles()) {
        CVector3 at;
        if (!entry.bone.empty() && entry.handle != -1 && FindBone(entry.bone, at))
            SpawnParticles(entry.handle, at);
    }
}

bool CComponentUsableAltarGodClient::FindBone(const std::string& bone, CVector3& position) const
{
    const auto* visual = dynamic_cast<const CComponentVisualization*>(
        GetOwner() ? GetOwner()->GetComponent(COMPONENT_VISUALIZATION) : nullptr);
    Engine::CEngineModelWrapper* model = visual ? visual->GetCurrentModel() : nullptr;
    // A missing model is folded into index -1, so the single test below covers both cases and the
    // model is non-null after it. The output position is written only on success.
    const std::int32_t index = model ? model->FindBone(bone.c_str()) : -1;
    if (index < 0)
        return false;
    position = model->GetBoneTransform(index).position;
    return true;
}

void CComponentUsableAltarGodClient::SpawnParticles(std::int32_t handle, const CVector3& position)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CParticleSystemManager* manager = rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
    if (manager)
        manager->SpawnParticleSystem(handle, 0, position, CVector3(1.0f, 1.0f, 1.0f), CQuaternion::IDENTITY,
                                     CColor(1.0f, 1.0f, 1.0f, 1.0f), -1.0f);
}
