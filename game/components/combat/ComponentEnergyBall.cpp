#include "game/components/combat/ComponentEnergyBall.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicWorld.h"

bool CComponentEnergyBallDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok) {
        radius = params.GetFloat("RADIUS", 2.0f);
        const char* text = params.GetString("PARTICLE_SYSTEM", "");
        particleSystem = text ? text : "";
        CPhysicWorld* world = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
        sphere = world ? world->CreateSphereShape(radius) : nullptr;
        ok = sphere != nullptr;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentEnergyBallDef::Clear()
{
    DefBlocks::ReleaseShape(sphere);
    IComponentDef::Clear();
}

bool CComponentEnergyBallDef::AcquireResources()
{
    return DefBlocks::AcquireDefResource(GetArchetypeManager(), DefBlocks::EResource::PARTICLE_SYSTEM, particleSystem,
                                         particleSystemHandle);
}

void CComponentEnergyBallDef::ReleaseResources()
{
    DefBlocks::ReleaseDefResource(GetArchetypeManager(), DefBlocks::EResource::PARTICLE_SYSTEM, particleSystemHandle);
}

void CComponentEnergyBall::Deinit()
{
    DestroyOwnedBody(sphere);
    IComponent::Deinit();
}
