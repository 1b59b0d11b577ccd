#include "game/components/combat/ComponentSpecialEnemy.h"

#include "game/world/ArchetypeManager.h"

namespace {

constexpr const char* kFixedArchetypes[] = {"POISONFIELD", "PROJ_ORBIT_ENEMY_FIRE"};

} // namespace

bool CComponentSpecialEnemyDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    probability = params.GetFloat("PROBABILITY", 5.0f);
    const char* particles = params.GetString("POISON_PARTICLES", "ParticleSystems/DebuffVenom.ps");
    poisonParticles = particles ? particles : "";
    const DefinitionBlock::CDefNodeRef types = params.GetChild("ALLOWED_TYPES");
    const std::uint32_t count = types.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef entry = types.GetChildAt(i);
        // A kind without its name is bad data.
        if (!entry.HasParam("TYPE")) {
            ok = false;
            break;
        }
        allowedTypes.push_back(SpecialEnemyTypeFromName(entry.GetString("TYPE", "")));
    }
    if (ok)
        DefBlocks::ReadDropGroup(params.GetChild("DROP_GROUP"), dropTypeMask, &dropProbabilities);
    SetLoaded(ok);
    return ok;
}

void CComponentSpecialEnemyDef::Clear()
{
    allowedTypes.clear();
    dropTypeMask = 0;
    dropProbabilities.clear();
    IComponentDef::Clear();
}

bool CComponentSpecialEnemyDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    archetypesHeld = 0;
    if (!DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, poisonParticles,
                                       poisonParticlesHandle))
        return false;
    for (const char* name : kFixedArchetypes) {
        if (!manager || !manager->AcquireArchetypeByName(name))
            return false;
        ++archetypesHeld;
    }
    return DefBlocks::AreDropTypesReady(manager, dropTypeMask);
}

void CComponentSpecialEnemyDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    // Only what the acquisition took, the last first.
    for (int i = archetypesHeld - 1; i >= 0 && manager; --i)
        manager->ReleaseArchetypeByName(kFixedArchetypes[i]);
    archetypesHeld = 0;
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, poisonParticlesHandle);
}
