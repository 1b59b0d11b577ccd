#include "game/components/combat/ComponentMagnet.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicWorld.h"

using namespace ComponentKeys;
using DefBlocks::EResource;

std::span<const SKey<CComponentMagnetDef>> CComponentMagnetDef::Keys()
{
    using T = CComponentMagnetDef;
    static const SKey<T> keys[] = {
        Float("ATTRACTION", &T::attraction, 5.0f),
        Float("RADIUS", &T::radius, 5.0f),
        Float("FOV", &T::fov, -1.0f),
        Float("ACTIVATION_DELAY", &T::activationDelay, 0.2f),
        String("PARTICLE_SYSTEM", &T::particleSystem, ""),
        Bool("IGNORE_SYNC", &T::ignoreSync, false),
        Bool("DYNAMIC_BODY", &T::dynamicBody, false),
        Bool("CHECK_ROOM", &T::checkRoom, false),
        Axis("PARTICLES_OFFSET_X", &T::particlesOffset, 0, 0.0f),
        Axis("PARTICLES_OFFSET_Y", &T::particlesOffset, 1, 1.0f),
        Axis("PARTICLES_OFFSET_Z", &T::particlesOffset, 2, 0.0f),
        Name("TEAM_TEST", &T::teamTest, "ALL", &DefBlocks::TeamRelationKey),
    };
    return keys;
}

bool CComponentMagnetDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok) {
        ReadKeys(*this, params, Keys());
        CPhysicWorld* world = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
        sphere = world ? world->CreateSphereShape(radius) : nullptr;
        ok = sphere != nullptr;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentMagnetDef::Clear()
{
    DefBlocks::ReleaseShape(sphere);
    IComponentDef::Clear();
}

bool CComponentMagnetDef::AcquireResources()
{
    return DefBlocks::AcquireDefResource(GetArchetypeManager(), EResource::PARTICLE_SYSTEM, particleSystem,
                                         particleSystemHandle);
}

void CComponentMagnetDef::ReleaseResources()
{
    DefBlocks::ReleaseDefResource(GetArchetypeManager(), EResource::PARTICLE_SYSTEM, particleSystemHandle);
}

void CComponentMagnet::Deinit()
{
    DestroyOwnedBody(sphere);
    attracted.clear();
    IComponent::Deinit();
}
