#include "game/components/combat/ComponentBrainLaserTower.h"

#include "core/math/Random.h"
#include "game/components/ComponentBody.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainLaserTowerDef>> CComponentBrainLaserTowerDef::Keys()
{
    using T = CComponentBrainLaserTowerDef;
    static const SKey<T> keys[] = {
        Angle("MIN_ROTATION_SPEED", &T::minRotationSpeed, 45.0f),
        Angle("MAX_ROTATION_SPEED", &T::maxRotationSpeed, 45.0f),
        Angle("FOV", &T::fov, 90.0f),
        Float("CHASE_SPEED", &T::chaseSpeed, 2.5f),
        Bool("ALLWAYS_AWAKE", &T::alwaysAwake, true),
        Bool("ALLOW_INVERT_SPEED", &T::allowInvertSpeed, true),
        String("LASER_ARQ", &T::laserArchetype, "PROJ_LASER"),
        Float("ATTACK_RADIUS", &T::attackRadius, 10.0f),
        Axis("OFFSET_X", &T::offset, 0, 0.0f),
        Axis("OFFSET_Y", &T::offset, 1, 0.0f),
        Axis("OFFSET_Z", &T::offset, 2, 0.0f),
        Name("WORLD_EVENT", &T::worldEvent, "NONE", &WorldEventIndex),
        Float("AWAKE_RADIUS", &T::awakeRadius, 20.0f),
    };
    return keys;
}

bool CComponentBrainLaserTowerDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // The maximum never stays below the minimum.
    maxRotationSpeed = std::max(maxRotationSpeed, minRotationSpeed);
    CPhysicWorld* physics = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
    if (physics) {
        attackSphere = physics->CreateSphereShape(attackRadius);
        awakeSphere = physics->CreateSphereShape(awakeRadius);
    }
    ok = ok && attackSphere && awakeSphere;
    SetLoaded(ok);
    return ok;
}

void CComponentBrainLaserTowerDef::Clear()
{
    if (awakeSphere)
        awakeSphere->Release();
    if (attackSphere)
        attackSphere->Release();
    awakeSphere = nullptr;
    attackSphere = nullptr;
    CComponentBrainDef::Clear();
}

bool CComponentBrainLaserTowerDef::AcquireResources()
{
    const bool base = CComponentBrainDef::AcquireResources();
    const bool own = AcquireArchetypes({laserArchetype.c_str(), "WATCHER_TARGET"});
    return base && own;
}

void CComponentBrainLaserTowerDef::ReleaseResources()
{
    ReleaseArchetypes({laserArchetype.c_str(), "WATCHER_TARGET"});
    CComponentBrainDef::ReleaseResources();
}

bool CComponentBrainLaserTower::Init()
{
    const bool ok = CComponentBrain::Init();
    if (const auto* def = dynamic_cast<const CComponentBrainLaserTowerDef*>(GetDef())) {
        CRandom& random = ComponentRandom(GetEntity());
        rotationSpeed = RandomBetween(random, def->GetMinRotationSpeed(), def->GetMaxRotationSpeed());
        if (def->GetAllowInvertSpeed() && random.NextBool())
            rotationSpeed = -rotationSpeed;
    }
    SetInitialised(ok);
    return ok;
}

void CComponentBrainLaserTower::Deinit()
{
    DestroyOwnedBody(awakeSphere);
    DestroyOwnedBody(attackSphere);
    touching.clear();
    DestroyOwnedEntity(GetEntity(), watcherTarget);
    DestroyOwnedEntity(GetEntity(), laser);
    CComponentBrain::Deinit();
}
