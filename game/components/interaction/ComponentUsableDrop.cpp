/*
 * Turns a use into spawned drops and, optionally, one spawned archetype. The definition reads the
 * count range, velocity, drop group and archetype name, and holds the archetype between acquire
 * and release. The component reads those values on each use, draws a count, and hands the work to
 * the world's drop manager and the entity manager; it keeps no state of its own.
 */
#include "game/components/interaction/ComponentUsableDrop.h"

#include "core/math/Random.h"
#include "game/components/ComponentParams.h"
#include "game/rules/DropManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/World.h"

#include <algorithm>
#include <climits>
#include <vector>

bool CComponentUsableDropDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = CComponentUsableDef::Load(params, archetypeName);
    if (ok) {
        // A missing MAX_DROPS falls back to the minimum. MIN_DROPS 3 with MAX_DROPS 1 yields the
        // range 3 to 3.
        minDrops = params.GetUInt("MIN_DROPS", 1);
        // An inverted span would make the random count run wild.
        maxDrops = std::max(params.GetUInt("MAX_DROPS", minDrops), minDrops);
        initialVelocity = CVector3(params.GetFloat("INITIAL_VEL_X", 0.0f), params.GetFloat("INITIAL_VEL_Y", 0.0f),
                                   params.GetFloat("INITIAL_VEL_Z", 0.0f));
        useOffset = params.GetBool("USE_OFFSET", true);
        DefBlocks::ReadDropGroup(params.GetChild("DROP_GROUP"), dropTypeMask, &probabilities);
        const char* name = params.GetString("ARCHETYPE", "");
        // Building a std::string from a null pointer is undefined, hence the fallback to empty.
        archetype = name ? name : "";
    }
    SetLoaded(ok);
    return ok;
}

void CComponentUsableDropDef::Clear()
{
    dropTypeMask = 0;
    probabilities.clear();
    CComponentUsableDef::Clear();
}

bool CComponentUsableDropDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    // The drop types are checked only when the archetype was acquired, because the return
    // short-circuits.
    const bool ok = DefBlocks::AcquireArchetypes(manager, {archetype.c_str()});
    return ok && DefBlocks::AreDropTypesReady(manager, dropTypeMask);
}

void CComponentUsableDropDef::ReleaseResources()
{
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {archetype.c_str()});
}

void CComponentUsableDrop::SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers)
{
    CComponentUsable::SetUser(user, forAllPlayers);
    const auto* def = static_cast<const CComponentUsableDropDef*>(GetDef());
    CEntity* self = GetEntity();
    CEntityManager* entities = self->GetEntityManager();
    CWorld* world = entities ? entities->GetWorld() : nullptr;
    // Caps at INT_MAX before the signed cast; 3000000000 becomes 2147483647 instead of a negative
    // bound.
    const auto bounded = [](std::uint32_t value) { return static_cast<std::int32_t>(std::min<std::uint32_t>(value, INT_MAX)); };
    // Drawn before the drop manager is looked up, so a use advances the global generator even in a
    // world without one.
    const std::int32_t count = GetGlobalRandom().RangeInt(bounded(def->GetMinDrops()), bounded(def->GetMaxDrops()));
    if (CDropManager* drops = world ? world->GetDropManager() : nullptr) {
        // Built once, since every spawn call of this use shares the same weights.
        std::vector<SProbDropType> weights;
        for (const auto& [type, probability] : def->GetProbabilities())
            weights.push_back(SProbDropType(type.type, probability));
        const CVector3 offset = def->GetUseOffset() ? CVector3(0.0f, 0.5f, 0.0f) : CVector3();
        // The configured velocity is relative to the entity's facing, so it is turned by the yaw
        // to get a world direction.
        const CVector3 velocity = RotatedAroundY(def->GetInitialVelocity(), self->GetYaw());
        // The count is the number of SpawnDrops calls, each with the same mask, position and
        // velocity; a count of 0 spawns nothing.
        for (std::int32_t i = 0; i < count; ++i)
            drops->SpawnDrops(def->GetDropTypeMask(), self->GetPosition() + offset, velocity, CHandle<CEntity>(),
                              nullptr, weights);
    }
    // Independent of the drop manager: the archetype still appears when there is none. An empty
    // name means no archetype is wanted.
    if (!def->GetArchetype().empty() && entities)
        entities->SpawnEntity(0, def->GetArchetype(),
                              self->GetPosition() + GetDirectionVector(self->GetDirectionIndex()), {},
                              self->GetHandle(), self->GetZoneId(), CComponentParamsMap(), self->GetDirectionIndex(),
                              false, 0, 0);
}
