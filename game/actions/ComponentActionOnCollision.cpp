#include "game/actions/ComponentActionOnCollision.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentKeys.h"
#include "game/world/ArchetypeManager.h"

namespace {

std::string Text(const char* text)
{
    return text ? text : "";
}

std::int32_t ActionFromName(const char* name)
{
    static const char* const names[] = {"", "BUFF", "WORLD_EVENT", "SELL_PICKUP", "DROP_COIN"};
    return ComponentKeys::IndexOfName(name, names, 0);
}

} // namespace

bool CComponentActionOnCollisionDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    entitiesOnly = params.GetBool("ENTITIES_ONLY", false);
    destroy = params.GetBool("DESTROY", false);
    destroyOnLanding = params.GetBool("DESTROY_ON_LANDING", false);
    destroyOnOwner = params.GetBool("DESTROY_ON_OWNER", false);
    spawnOnlyIfEntity = params.GetBool("SPAWN_ONLY_IF_ENTITY", false);
    useOwnerAsSource = params.GetBool("USE_OWNER_AS_SOURCE", false);
    destroyOnLandingDelay = params.GetFloat("DESTROY_ON_LANDING_DELAY", 0.0f);
    action = ActionFromName(params.GetString("ACTION", ""));
    DefBlocks::ReadBuffBlock(params, *this, GetArchetypeManager(), ok, archetypeName);
    worldEvent = 0;
    if (action == ACTION_WORLD_EVENT) {
        // The event has no default: without it the action means nothing.
        if (params.HasParam("WORLD_EVENT"))
            worldEvent = DefBlocks::WorldEventKey(params.GetString("WORLD_EVENT", ""));
        else
            ok = false;
    }
    spawnArchetype = Text(params.GetString("SPAWN_ARCH", ""));
    spawnOnDestroySpecificArchetype = Text(params.GetString("SPAWN_ONDESTROY_SPECIFIC_ARCH", ""));
    enableGod = Text(params.GetString("ENABLE_GOD", ""));
    inheritDamage = params.GetBool("INHERIT_DAMAGE", false);
    damageFactor = params.GetFloat("DAMAGE_FACTOR", 1.0f);
    SetLoaded(ok);
    return ok;
}

bool CComponentActionOnCollisionDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    const bool ok =
        DefBlocks::AcquireArchetypes(manager, {spawnArchetype.c_str(), spawnOnDestroySpecificArchetype.c_str()});
    // Wanted when present; the collision works without them.
    if (action == ACTION_DROP_COIN)
        DefBlocks::AcquireArchetypes(manager, {"GOLD_DUMMY"});
    DefBlocks::AcquireArchetypes(manager, {"GOLD_WELL"});
    return ok;
}

void CComponentActionOnCollisionDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    DefBlocks::ReleaseArchetypes(manager, {"GOLD_WELL"});
    if (action == ACTION_DROP_COIN)
        DefBlocks::ReleaseArchetypes(manager, {"GOLD_DUMMY"});
    DefBlocks::ReleaseArchetypes(manager, {spawnArchetype.c_str(), spawnOnDestroySpecificArchetype.c_str()});
}
