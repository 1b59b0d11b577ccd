/*
 * Spawns a ring of arm entities around a tower and keeps them turning with it. Init picks a random
 * speed and starting angle and stores each arm with its fixed angle offset; Update advances the
 * one shared base angle and places each live arm from it, so the spacing cannot drift. Deinit
 * destroys the arms, which belong to the tower.
 */
#include "game/components/combat/ComponentBrainRotativeTower.h"
#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentParams.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

#include <algorithm>

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainRotativeTowerDef>> CComponentBrainRotativeTowerDef::Keys()
{
    using T = CComponentBrainRotativeTowerDef;
    static const SKey<T> keys[] = {
        Angle("MIN_ROTATION_SPEED", &T::minRotationSpeed, 45.0f),
        Angle("MAX_ROTATION_SPEED", &T::maxRotationSpeed, 45.0f),
        Bool("ALLOW_INVERT_SPEED", &T::allowInvertSpeed, true),
        Bool("DUAL_SIDE_ARMS", &T::dualSideArms, true),
        String("ARM_ARQ", &T::armArchetype, "ENEMY_ROTATIVE_TOWER_ARM"),
        Unsigned("NUM_ARMS", &T::numArms, 1u),
        Axis("OFFSET_X", &T::offset, 0, 0.0f),
        Axis("OFFSET_Y", &T::offset, 1, 0.5f),
        Axis("OFFSET_Z", &T::offset, 2, 0.0f),
    };
    return keys;
}

bool CComponentBrainRotativeTowerDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    // Only the base's result decides success. The correction below must follow ReadKeys: with a
    // minimum of 60 and a maximum of 45, both end up at 60 and the speed is fixed.
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // The maximum never stays below the minimum.
    maxRotationSpeed = std::max(maxRotationSpeed, minRotationSpeed);
    SetLoaded(ok);
    return ok;
}

bool CComponentBrainRotativeTowerDef::AcquireResources()
{
    // Both calls run before the results are combined, so a failed base does not skip the arm
    // archetype.
    const bool base = CComponentBrainDef::AcquireResources();
    const bool own = AcquireArchetypes({armArchetype.c_str()});
    return base && own;
}

void CComponentBrainRotativeTowerDef::ReleaseResources()
{
    ReleaseArchetypes({armArchetype.c_str()});
    CComponentBrainDef::ReleaseResources();
}

bool CComponentBrainRotativeTower::Init()
{
    const bool ok = CComponentBrain::Init();
    if (const auto* def = dynamic_cast<const CComponentBrainRotativeTowerDef*>(GetDef())) {
        CEntity* self = GetEntity();
        CRandom& random = ComponentRandom(self);
        rotationSpeed = RandomBetween(random, def->GetMinRotationSpeed(), def->GetMaxRotationSpeed());
        // The coin is tossed only when inversion is allowed; a negative speed turns the tower the
        // other way.
        if (def->GetAllowInvertSpeed() && random.NextBool())
            rotationSpeed = -rotationSpeed;
        constexpr float pi = std::numbers::pi_v<float>;
        baseAngle = RandomBetween(random, 0.0f, 2.0f * pi);
        CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
        const std::uint32_t count = def->GetNumArms();
        // Arms reaching out on both sides need only half a turn.
        const float span = def->GetDualSideArms() ? pi : 2.0f * pi;
        for (std::uint32_t i = 0; ok && entities && i < count; ++i) {
            // Three dual-sided arms stand at 0, 60 and 120 degrees, three single-sided ones at 0,
            // 120 and 240. With a count of 0 the loop body, and so this division, is not reached.
            const float offset = static_cast<float>(i) * span / static_cast<float>(count);
            const CHandle<CEntity> arm =
                entities->SpawnEntity(self->GetTeam(), def->GetArmArchetype(), self->GetPosition() + def->GetOffset(),
                                      CVector3::ZERO, self->GetHandle(), self->GetZoneId(), CComponentParamsMap(), 0,
                                      false, 0, 0);
            // An arm that failed to spawn is left out and its place stays empty; the others keep
            // their offsets.
            if (CEntity* spawned = arm.Get()) {
                spawned->SetYawImmediate(baseAngle + offset);
                parts.push_back({offset, arm});
            }
        }
    }
    SetInitialised(ok);
    return ok;
}

void CComponentBrainRotativeTower::Update(float dt)
{
    CComponentBrain::Update(dt);
    const auto* def = dynamic_cast<const CComponentBrainRotativeTowerDef*>(GetDef());
    const CEntity* self = GetEntity();
    if (def == nullptr || self == nullptr)
        return;
    // Wrapping keeps the angle bounded however long the tower runs.
    baseAngle = WrapAngle(dt * rotationSpeed + baseAngle);
    for (const SRotativeTowerPart& part : parts) {
        // A destroyed arm is skipped, and the rest turn on without closing the gap.
        if (CEntity* arm = part.entity.Get()) {
            arm->MoveTo(self->GetPosition() + def->GetOffset());
            arm->SetYaw(baseAngle + part.value, false);
        }
    }
}

void CComponentBrainRotativeTower::Deinit()
{
    for (SRotativeTowerPart& part : parts)
        DestroyOwnedEntity(GetEntity(), part.entity);
    // Emptied so that the destructor's own call to Deinit finds no arms left to destroy.
    parts.clear();
    CComponentBrain::Deinit();
}
