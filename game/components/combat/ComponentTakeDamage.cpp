#include "game/components/combat/ComponentTakeDamage.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentStats.h"
#include "game/world/Entity.h"

using namespace ComponentKeys;

namespace {

std::int32_t DeadBehaviourKey(const char* name)
{
    static const char* const names[] = {"DESTROY", "LEAVE_CORPSE", "EXPLOSION"};
    return IndexOfName(name, names, 0);
}

} // namespace

std::span<const SKey<CComponentTakeDamageDef>> CComponentTakeDamageDef::Keys()
{
    using T = CComponentTakeDamageDef;
    static const SKey<T> keys[] = {
        Float("INVULNERABLE_TIME", &T::invulnerableTime, 0.0f),
        Float("RED_TIME", &T::redTime, 0.2f),
        Name("DEAD_EVENT", &T::deadEvent, "NONE", &DefBlocks::WorldEventKey),
        Name("PERSISTENT_EVENT", &T::persistentEvent, "NONE", &DefBlocks::PersistentEventKey),
        Name("DEAD_BEHAVIOUR", &T::deadBehaviour, "DESTROY", &DeadBehaviourKey),
        Float("CORPSE_TIME", &T::corpseTime, 3.0f),
        Float("GUIHEALTHOFFSET", &T::guiHealthOffset, 0.0f),
        Float("GUIHEALTHSCALE", &T::guiHealthScale, 1.0f),
        Bool("DRAWGUIHEALTH", &T::drawGuiHealth, false),
        Bool("GOD_MODE", &T::godMode, false),
        Bool("LIGHT_SENSITIVE", &T::lightSensitive, false),
        Bool("IGNORE_IMPULSE", &T::ignoreImpulse, false),
        Bool("IGNORE_DAMAGE", &T::ignoreDamage, false),
        Unsigned("DAMAGE_ON_CHILD_DEAD", &T::damageOnChildDead, 0),
        Float("SHIELD_FOV", &T::shieldFov, -1.0f),
        Bool("DAMAGE_TO_PARENT", &T::damageToParent, false),
        Bool("IGNORE_SELF_DAMAGE", &T::ignoreSelfDamage, false),
        Bool("BOSS_GUI", &T::bossGui, false),
        Bool("HEAL_ON_KILL", &T::healOnKill, true),
        String("NAME", &T::name, ""),
        Bool("SPAWN_ON_DAMAGE", &T::spawnOnDamage, false),
        String("SPAWN_ON_DAMAGE_ARCH", &T::spawnOnDamageArchetype, ""),
    };
    return keys;
}

bool CComponentTakeDamageDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    acceptedDamage = 0xFFFFFFFFu;
    const struct {
        const char* key;
        std::uint32_t bit;
    } ignored[] = {
        {"IGNORE_CONTACT_DAMAGE", kContactDamage},
        {"IGNORE_PROJECTILE_DAMAGE", kProjectileDamage},
        {"IGNORE_ATTACK_DAMAGE", kAttackDamage},
        {"IGNORE_EXPLOSION_DAMAGE", kExplosionDamage},
    };
    for (const auto& entry : ignored) {
        if (params.GetBool(entry.key, false))
            acceptedDamage &= ~entry.bit;
    }
    deadParticles.clear();
    if (deadBehaviour == DEAD_BEHAVIOUR_EXPLOSION) {
        const char* text = params.GetString("DEAD_PARTICLES", "");
        deadParticles = text ? text : "";
    }
    SetLoaded(ok);
    return ok;
}

bool CComponentTakeDamage::Init()
{
    if (!IComponent::Init())
        return false;
    if (const auto* def = dynamic_cast<const CComponentTakeDamageDef*>(GetDef())) {
        shieldFov = def->GetShieldFov();
        ignoresDamage = def->IgnoresDamage();
    }
    SetInitialised(true);
    return true;
}

bool CComponentTakeDamage::PostInit()
{
    if (!IComponent::PostInit())
        return false;
    if (CComponentStats* stats = CComponentStats::Of(GetEntity()))
        health = previousHealth = stats->GetStat(STAT_HEALTH);
    return true;
}

void CComponentTakeDamage::Deinit()
{
    if (berserker) {
        if (CEntity* entity = GetEntity())
            RemoveFromEntity(entity->GetHandle());
        berserker = false;
    }
    DestroyOwnedEntity(GetEntity(), berserkerEffect);
    IComponent::Deinit();
}
