#include "game/components/interaction/ComponentDoor.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/StageEvent.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

using namespace ComponentKeys;

namespace {

std::int32_t StageEventIndex(const char* name) { return StageEventFromName(name); }

CColor ReadColor(const DefinitionBlock::CDefNodeRef& params, const std::string& prefix, const CColor& fallback)
{
    return CColor(params.GetFloat(prefix + "_R", fallback.r), params.GetFloat(prefix + "_G", fallback.g),
                  params.GetFloat(prefix + "_B", fallback.b), params.GetFloat(prefix + "_A", fallback.a));
}

} // namespace

std::span<const SKey<CComponentDoorDef>> CComponentDoorDef::Keys()
{
    using T = CComponentDoorDef;
    static const SKey<T> keys[] = {
        Name("DOOR_TYPE", &T::doorType, "NEW_DUNGEON", &StageEventIndex),
        String("DUNGEON_TEMPLATE", &T::dungeonTemplate, ""),
        String("GUI_MESSAGE", &T::guiMessage, ""),
        String("OPEN_PARTICLES", &T::openParticles, "ParticleSystems/Door.ps"),
        String("CLOSED_PARTICLES", &T::closedParticles, "ParticleSystems/DoorClosed.ps"),
        String("RADIUS_PARTICLES", &T::radiusParticles, "ParticleSystems/DoorRadius.ps"),
        String("ROGUE_LIKE_OPEN_PARTICLES", &T::rogueLikeOpenParticles, "ParticleSystems/RogueLike/Door.ps"),
        String("ROGUE_LIKE_CLOSED_PARTICLES", &T::rogueLikeClosedParticles, "ParticleSystems/RogueLike/DoorClosed.ps"),
        String("ROGUE_LIKE_RADIUS_PARTICLES", &T::rogueLikeRadiusParticles, "ParticleSystems/RogueLike/DoorRadius.ps"),
        Bool("AUTO_EXIT_DOOR", &T::autoExitDoor, false),
        Float("ENEMY_FREE_RADIUS", &T::enemyFreeRadius, 15.0f),
        Float("PLAYER_RADIUS", &T::playerRadius, 5.0f),
        Bool("CLOSED_BY_QUEST", &T::closedByQuest, false),
        Bool("SHOW_LEVEL_STATS", &T::showLevelStats, false),
        Name("WORLD_EVENT", &T::worldEvent, "NONE", &DefBlocks::WorldEventKey),
    };
    return keys;
}

bool CComponentDoorDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    openParticlesColor = ReadColor(params, "OPEN_PARTICLES_COLOR", CColor(0.0f, 1.0f, 0.0f, 1.0f));
    closedParticlesColor = ReadColor(params, "CLOSED_PARTICLES_COLOR", CColor(1.0f, 0.0f, 0.0f, 1.0f));
    CPhysicWorld* physics = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
    box = physics ? physics->CreateBoxShape(CVector3(2.0f, 1.0f, 2.0f)) : nullptr;
    ok = ok && box;
    if (ok) {
        enemyFreeSphere = physics->CreateSphereShape(enemyFreeRadius);
        ok = enemyFreeSphere != nullptr;
    }
    if (ok) {
        playerSphere = physics->CreateSphereShape(playerRadius);
        ok = playerSphere != nullptr;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentDoorDef::Clear()
{
    DefBlocks::ReleaseShape(box);
    DefBlocks::ReleaseShape(enemyFreeSphere);
    DefBlocks::ReleaseShape(playerSphere);
    IComponentDef::Clear();
}

namespace {

constexpr DefBlocks::EResource kHandleKinds[CComponentDoorDef::HANDLE_COUNT] = {
    DefBlocks::EResource::MODEL,           DefBlocks::EResource::PARTICLE_SYSTEM, DefBlocks::EResource::PARTICLE_SYSTEM,
    DefBlocks::EResource::PARTICLE_SYSTEM, DefBlocks::EResource::PARTICLE_SYSTEM, DefBlocks::EResource::PARTICLE_SYSTEM,
    DefBlocks::EResource::PARTICLE_SYSTEM, DefBlocks::EResource::GUI,
};

} // namespace

bool CComponentDoorDef::AcquireResources()
{
    const std::string names[HANDLE_COUNT] = {kModel,
                                             openParticles,
                                             closedParticles,
                                             radiusParticles,
                                             rogueLikeOpenParticles,
                                             rogueLikeClosedParticles,
                                             rogueLikeRadiusParticles,
                                             kNoEnemyFreeLayout};
    for (std::uint32_t i = 0; i < HANDLE_COUNT; ++i) {
        if (!DefBlocks::AcquireDefResource(GetArchetypeManager(), kHandleKinds[i], names[i], handles[i]))
            return false;
    }
    return true;
}

void CComponentDoorDef::ReleaseResources()
{
    for (std::uint32_t i = HANDLE_COUNT; i > 0; --i)
        DefBlocks::ReleaseDefResource(GetArchetypeManager(), kHandleKinds[i - 1], handles[i - 1]);
}

void CComponentDoor::ApplyParams(const CComponentParams& params)
{
    IComponent::ApplyParams(params);
    params.TryGetInt("LEVEL_TYPE", destination.levelType);
    params.TryGetInt("STAGE_DEST_ID", destination.stageDestId);
    if (const char* name = params.GetStringOr("DUNGEON_TEMPLATE", nullptr))
        destination.dungeonTemplate = name;
}

void CComponentDoor::Deinit()
{
    for (CPhysicBody*& body : bodies)
        DestroyOwnedBody(body);
    IComponent::Deinit();
}
