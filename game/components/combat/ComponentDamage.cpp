/*
 * Keeps the working state of a component that deals damage: settings copied from its definition, a
 * delay for each victim hit, and the names of archetypes to spawn on a kill. The names come in
 * through ApplyParams, and OnVictimKilled passes them on to what it spawns, so that those can
 * spawn again on their own kills. RegisterHit does not consult the delays, so whoever deals the
 * damage has to ask IsInCooldownFor first.
 */
#include "game/components/combat/ComponentDamage.h"

#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentDamageDef>> CComponentDamageDef::Keys()
{
    using T = CComponentDamageDef;
    static const SKey<T> keys[] = {
        Float("IMPULSE_FORCE", &T::impulseForce, 0.0f),
        Float("TIME_BETWEEN_DAMAGES", &T::timeBetweenDamages, 1.0f),
        Float("HEAL_FACTOR_ON_DAMAGE", &T::healFactorOnDamage, 0.0f),
        Bool("APPLY_IMPULSE_FROM_PARENT", &T::applyImpulseFromParent, false),
        Bool("DAMAGE_ALL", &T::damageAll, false),
        Bool("APPLY_IMPULSE_ALWAYS", &T::applyImpulseAlways, false),
        Bool("PERCENT_DAMAGE", &T::percentDamage, false),
    };
    return keys;
}

bool CComponentDamageDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

void CComponentDamage::Deinit()
{
    rehitDelays.clear();
    spawnOnKill.clear();
    IComponent::Deinit();
}

const CComponentDamageDef* CComponentDamage::Def() const { return dynamic_cast<const CComponentDamageDef*>(GetDef()); }

bool CComponentDamage::Init()
{
    if (!IComponent::Init())
        return false;
    // These copies belong to the instance, while percent damage, heal factor and parent impulse
    // are read from the definition at each call. Without a definition the members keep the values
    // they had.
    if (const CComponentDamageDef* def = Def()) {
        impulseForce = def->GetImpulseForce();
        damageAll = def->DamagesAll();
        applyImpulseAlways = def->AppliesImpulseAlways();
    }
    SetInitialised(true);
    return true;
}

void CComponentDamage::ApplyParams(const CComponentParams& params)
{
    IComponent::ApplyParams(params);
    if (const char* names = params.GetStringOr(kSpawnOnKillParam, nullptr))
        AddSpawnOnKill(names);
}

void CComponentDamage::AddSpawnOnKill(const std::string& names)
{
    // Empty pieces are skipped and repeated names merge in the set. For "A", separator, "B" the
    // size is 3: A is cut from 0 to 1, B from 2 to 3, then start becomes 4 and the loop ends.
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(kSpawnOnKillSeparator, start);
        if (end == std::string::npos)
            end = names.size();
        if (end > start)
            spawnOnKill.insert(names.substr(start, end - start));
        start = end + 1;
    }
}

// The reverse of AddSpawnOnKill: names come out in the set's sorted order, and an empty set gives
// an empty string.
std::string CComponentDamage::JoinNames(const std::set<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty())
            joined += kSpawnOnKillSeparator;
        joined += name;
    }
    return joined;
}

void CComponentDamage::Update(float dt)
{
    for (auto it = rehitDelays.begin(); it != rehitDelays.end();) {
        // A delay of 1.0 with steps of 0.4 goes to 0.6, 0.2 and -0.2, so the victim is free again
        // on the third update.
        it->second -= dt;
        if (it->second <= 0.0f)
            it = rehitDelays.erase(it);
        else
            ++it;
    }
}

bool CComponentDamage::IsInCooldownFor(const CHandle<CEntity>& victim) const
{
    const CEntity* entity = victim.Get();
    // A victim that no longer exists counts as not in cooldown.
    return entity != nullptr && rehitDelays.contains(entity->GetId());
}

void CComponentDamage::RegisterHit(const CHandle<CEntity>& victim)
{
    const CEntity* entity = victim.Get();
    if (entity == nullptr)
        return;
    const CComponentDamageDef* def = Def();
    // Overwrites a delay still running, so a new hit starts it afresh. Even a delay of 0 holds
    // until the next Update removes it.
    rehitDelays[entity->GetId()] = def ? def->GetTimeBetweenDamages() : 1.0f;
}

void CComponentDamage::OnVictimKilled(const CVector3& position)
{
    CEntity* self = GetEntity();
    CEntityManager* manager = self ? self->GetEntityManager() : nullptr;
    if (manager == nullptr || spawnOnKill.empty())
        return;
    CComponentParamsMap params;
    params.AddParams(COMPONENT_DAMAGE).SetCString(kSpawnOnKillParam, JoinNames(spawnOnKill).c_str());
    // Hands on this entity's current damage stat; without a stats component the parameter is left
    // out.
    if (CComponentStats* stats = CComponentStats::Of(self))
        params.AddParams(COMPONENT_STATS).SetFloat(StatTypeName(STAT_DAMAGE), stats->GetStat(STAT_DAMAGE));
    const CHandle<CEntity>& parent = self->GetParentHandle();
    // A live parent becomes the owner of what is spawned; without one, this entity does.
    const CHandle<CEntity> owner = parent.Get() != nullptr ? parent : self->GetHandle();
    // Copied: a spawn may add to the set of this very entity.
    const std::set<std::string> names = spawnOnKill;
    const std::uint8_t team = self->GetTeam();
    for (const std::string& name : names)
        manager->SpawnEntity(team, name, position, CVector3(), owner, -1, params, 0, false, 0, 0);
}

// Without a definition, this and the two queries after it answer false, 0 and false.
bool CComponentDamage::IsPercentDamage() const
{
    const CComponentDamageDef* def = Def();
    return def != nullptr && def->IsPercentDamage();
}

float CComponentDamage::GetHealFactorOnDamage() const
{
    const CComponentDamageDef* def = Def();
    return def ? def->GetHealFactorOnDamage() : 0.0f;
}

bool CComponentDamage::AppliesImpulseFromParent() const
{
    const CComponentDamageDef* def = Def();
    return def != nullptr && def->AppliesImpulseFromParent();
}
