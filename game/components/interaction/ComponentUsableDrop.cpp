#include "game/components/interaction/ComponentUsableDrop.h"

bool CComponentUsableDropDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = CComponentUsableDef::Load(params, archetypeName);
    if (ok) {
        minDrops = params.GetUInt("MIN_DROPS", 1);
        maxDrops = params.GetUInt("MAX_DROPS", minDrops);
        initialVelocity = CVector3(params.GetFloat("INITIAL_VEL_X", 0.0f), params.GetFloat("INITIAL_VEL_Y", 0.0f),
                                   params.GetFloat("INITIAL_VEL_Z", 0.0f));
        useOffset = params.GetBool("USE_OFFSET", true);
        DefBlocks::ReadDropGroup(params.GetChild("DROP_GROUP"), dropTypeMask, &probabilities);
        const char* name = params.GetString("ARCHETYPE", "");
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
    const bool ok = DefBlocks::AcquireArchetypes(manager, {archetype.c_str()});
    return ok && DefBlocks::AreDropTypesReady(manager, dropTypeMask);
}

void CComponentUsableDropDef::ReleaseResources()
{
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {archetype.c_str()});
}
