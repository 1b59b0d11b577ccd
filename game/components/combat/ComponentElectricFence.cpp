#include "game/components/combat/ComponentElectricFence.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicWorld.h"

bool CComponentElectricFenceDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok) {
        size = params.GetFloat("SIZE", 3.0f);
        // Without its effect the fence is bad data.
        ok = params.IsStringParam("RAY_EFFECT");
        const char* text = params.GetString("RAY_EFFECT", "");
        rayEffect = text ? text : "";
        offEvent = DefBlocks::WorldEventKey(params.GetString("OFF_EVENT", "SWITCH_OFF"));
    }
    if (ok) {
        CPhysicWorld* world = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
        box = world ? world->CreateBoxShape(CVector3(2.0f * size, 1.0f, 2.0f * size)) : nullptr;
        ok = box != nullptr;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentElectricFenceDef::Clear()
{
    DefBlocks::ReleaseShape(box);
    IComponentDef::Clear();
}

bool CComponentElectricFenceDef::AcquireResources()
{
    return DefBlocks::AcquireDefResource(GetArchetypeManager(), DefBlocks::EResource::RAY, rayEffect, rayEffectHandle);
}

void CComponentElectricFenceDef::ReleaseResources()
{
    DefBlocks::ReleaseDefResource(GetArchetypeManager(), DefBlocks::EResource::RAY, rayEffectHandle);
}

void CComponentElectricFence::Deinit()
{
    DestroyOwnedBody(body);
    IComponent::Deinit();
}
