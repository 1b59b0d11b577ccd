/*
 * Reads the settings of six action kinds from definition blocks and carries them out on live
 * entities. The definition's Load fills the settings, and the action's Perform uses them on
 * components looked up on the entity. What must later be continued or taken back stays in the
 * action, with entities held as handles and resolved again at each use. BUFF, STAT and
 * DRAIN_HEALTH have a Stop that removes the buff, the modifiers or the beam, and DRAIN_HEALTH also
 * works in Update; the other three finish inside Perform.
 */
#include "game/actions/ActionsEntity.h"

#include "core/math/MathUtils.h"
#include "game/actions/ActionKindUtil.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/World.h"

#include <cfloat>
#include <cmath>
#include <limits>

using ActionKinds::WorldOf;
using ActionKinds::DefOf;

namespace {

// CHARACTERS and SNAKE.
constexpr std::uint16_t kCharacterGroups = 0x1001;

CComponentTakeDamage* HealthOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
}

CComponentBuffs* BuffsOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentBuffs*>(entity->GetComponent(COMPONENT_BUFFS)) : nullptr;
}

const CGameInfo* GameInfoOf(const IActionDef* def)
{
    const CArchetypeManager* manager = def ? def->GetArchetypeManager() : nullptr;
    return manager ? manager->GetGameInfo() : nullptr;
}

} // namespace

// BUFF

bool CActionDefBuff::Load(const DefinitionBlock::CDefNodeRef& node)
{
    // A failed base load does not stop the reading: the fields below are filled either way and the
    // failure is returned.
    const bool ok = IActionDef::Load(node);
    const char* name = node.GetString("BUFFNAME", "");
    buffName = name ? name : "";
    time = node.GetFloat("TIME", 1.0f);
    damageTime = node.GetFloat("DAMAGE_TIME", 1.0f);
    value = node.GetFloat("VALUE", 0.0f);
    enemiesPerPoint = node.GetFloat("ENEMIES_PER_POINT", 0.0f);
    checkRadius = node.GetFloat("CHECK_RADIUS", 30.0f);
    otherEntity = node.GetBool("OTHER_ENTITY", false);
    mult = node.GetBool("MULT", true);
    inheritDamage = node.GetBool("INHERIT_DAMAGE", false);
    damageFactor = node.GetFloat("DAMAGE_FACTOR", 1.0f);
    poison = node.GetBool("POISON", false);
    fire = node.GetBool("FIRE", false);
    return ok;
}

void CActionBuff::Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float*, const std::uint32_t*)
{
    const auto& def = DefOf<CActionDefBuff>(*this);
    target = def.otherEntity ? other : performer;
    CEntity* receiver = target.Get();
    CComponentBuffs* buffs = BuffsOf(receiver);
    const CGameInfo* info = GameInfoOf(&def);
    const SBuffInfo* buffInfo = info ? info->FindBuffDef(def.buffName) : nullptr;
    if (!buffs || !buffInfo)
        return;

    float modifier = def.value;
    bool apply = true;
    CEntity* self = performer.Get();
    // With ENEMIES_PER_POINT the strength comes from the crowd around the performer, even if the
    // buff goes to the other entity, and replaces VALUE. Seven found at 3 per point give ceil(7 /
    // 3) = 3, or 0.03 with MULT. With nobody found VALUE stays.
    if (self && CompareFloats(def.enemiesPerPoint, 0.0f, GetEpsilon()) > 0) {
        std::vector<CHandle<CEntity>> found;
        self->GetEntityManager()->FindEntitiesInRadius(self->GetPosition(), kCharacterGroups, ~self->GetTeamMask(),
                                                       def.checkRadius, found, {}, 0.0f, 100.0f);
        if (!found.empty()) {
            modifier = std::ceil(static_cast<float>(found.size()) / def.enemiesPerPoint);
            if (def.mult)
                modifier *= 0.01f;
            apply = CompareFloats(modifier, 0.0f, GetEpsilon()) != 0;
        }
    }
    if (!apply)
        return;

    params = CParamMap();
    params.SetFloat("MODIFIER", modifier);
    params.SetBool("MULT", def.mult);
    params.SetFloat("DAMAGE_TIME", def.damageTime);
    params.SetBool("INHERIT_DAMAGE", def.inheritDamage);
    params.SetFloat("DAMAGE_FACTOR", def.damageFactor);
    params.SetBool("POISON", def.poison);
    params.SetBool("FIRE", def.fire);
    buff = buffs->AddBuff(buffInfo, def.time, self ? self->GetId() : std::uint16_t{0}, params);
}

// Goes by the stored target and not by the arguments, as Perform has already chosen between
// performer and other. The target is cleared at the end even if the buff component is gone, so
// that a second call finds nothing to do.
void CActionBuff::Stop(CHandle<CEntity>, CHandle<CEntity>)
{
    if (!buff.IsValid() || !target.IsValid())
        return;
    if (CComponentBuffs* buffs = BuffsOf(target.Get())) {
        buffs->RemoveBuff(buff);
        buff = CHandle<CBuff>();
    }
    target = CHandle<CEntity>();
}

// STAT

bool CActionDefStat::Load(const DefinitionBlock::CDefNodeRef& node)
{
    IActionDef::Load(node);
    return LoadStatModifiers(node);
}

void CActionDefStat::Clear()
{
    ReleaseStatModifiers();
    IActionDef::Clear();
}

void CActionDefStat::CollectStatModifiers(std::map<EStatType, float>& out, std::int32_t level) const
{
    // A negative level cast to unsigned would become huge (-1 turns into 4294967295), so anything
    // below 1 counts as level 1.
    const std::uint32_t scaledLevel = level > 0 ? static_cast<std::uint32_t>(level) : 1u;
    // Adds to what the map already holds; it is not cleared first.
    for (const SStatModifier& entry : GetStatModifiers())
        out[entry.stat] += ScaleStatByLevel(entry.stat, entry.value, entry.scaleFactor, scaledLevel);
}

// Perform and Stop work through the action's own register, so the definition's modifiers have to
// be handed over here before the first Perform.
bool CActionStat::Init()
{
    static_cast<const CActionDefStat*>(GetDef())->CopyStatModifiersTo(*this);
    return true;
}

void CActionStat::Clear()
{
    ReleaseStatModifiers();
}

void CActionStat::Perform(CHandle<CEntity> performer, CHandle<CEntity>, const float*, const std::uint32_t* level)
{
    // A null level pointer becomes an empty optional, which keeps "no level given" apart from
    // level 0.
    ApplyStatModifiers(performer, level ? std::optional<std::uint32_t>(*level) : std::nullopt);
}

void CActionStat::Stop(CHandle<CEntity> performer, CHandle<CEntity>)
{
    RemoveStatModifiers(performer);
}

// HURTSELF

bool CActionDefHurtSelf::Load(const DefinitionBlock::CDefNodeRef& node)
{
    const bool ok = IActionDef::Load(node);
    value = node.GetFloat("VALUE", 1.0f);
    percent = node.GetBool("PERCENT", false);
    current = node.GetBool("CURRENT", false);
    otherEntity = node.GetBool("OTHER_ENTITY", false);
    canCrit = node.GetBool("CAN_CRIT", false);
    useDamageStat = node.GetBool("USE_DAMAGE_STAT", false);
    ignoreInvul = node.GetBool("IGNORE_INVUL", false);
    damageFactor = node.GetFloat("DAMAGE_FACTOR", 1.0f);
    return ok;
}

// Rounds up, so 2.1 gives 3 and -2.5 gives -2. The bounds are tested before the cast because
// converting a floating value outside the integer range is undefined.
std::int32_t CeilToSaturatedInt(float amount)
{
    if (std::isnan(amount))
        return 0;
    const double up = std::ceil(static_cast<double>(amount));
    if (up >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (up <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(up);
}

void CActionHurtSelf::Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float*, const std::uint32_t*)
{
    const auto& def = DefOf<CActionDefHurtSelf>(*this);
    float amount = def.value;
    const CHandle<CEntity> victim = def.otherEntity ? other : performer;
    CEntity* self = performer.Get();
    CComponentTakeDamage* health = HealthOf(victim.Get());
    // The performer must be live even when the other entity is the victim, since the stats below
    // are read from it.
    if (!self || !health)
        return;
    CComponentStats* stats = CComponentStats::Of(self);
    if (def.useDamageStat && stats)
        amount = def.damageFactor * stats->GetStat(STAT_DAMAGE);
    // The two bases take different units. With CURRENT the amount is a plain factor, so 200 health
    // at 0.25 gives 50; the health stat takes a percentage, so 200 at 25 gives 50. That stat is
    // the performer's, even when the victim is the other entity. Without stats the amount stays an
    // absolute number.
    if (def.percent) {
        if (def.current)
            amount = static_cast<float>(health->GetHealth()) * amount;
        else if (stats)
            amount = stats->GetStat(STAT_HEALTH) * 0.01f * amount;
    }
    // Data can ask for any amount: held to the integer range before converting.
    const std::int32_t n = CeilToSaturatedInt(amount);
    // A zero or negative amount heals by its size. Widening to 64 bits first matters for the
    // lowest integer, whose negation does not fit in 32.
    if (n <= 0) {
        health->Heal(static_cast<std::uint32_t>(-static_cast<std::int64_t>(n)));
        return;
    }
    SDamageOptions options;
    options.noThorns = true;
    options.noBlock = true;
    options.noCritical = def.canCrit;
    health->ApplyDamage(performer, victim.Get()->GetPosition(), static_cast<std::uint32_t>(n), 0.0f, options,
                        def.ignoreInvul ? 0x20u : 0u);
}

// DAMAGE_HEAL_ENTITIES

bool CActionDefDamageHealEntities::Load(const DefinitionBlock::CDefNodeRef& node)
{
    const bool ok = IActionDef::Load(node);
    radius = node.GetFloat("RADIUS", 10.0f);
    minPercentHealth = node.GetFloat("MIN_PERCENT_HEALTH", 0.0f);
    maxPercentHealth = node.GetFloat("MAX_PERCENT_HEALTH", 100.0f);
    value = node.GetFloat("VALUE", 0.0f);
    percentValue = node.GetBool("PERCENT_VALUE", false);
    sameTeam = node.GetBool("SAME_TEAM", false);
    ignoreBoss = node.GetBool("IGNORE_BOSS", true);
    return ok;
}

void CActionDamageHealEntities::Perform(CHandle<CEntity> performer, CHandle<CEntity>, const float*,
                                        const std::uint32_t*)
{
    const auto& def = DefOf<CActionDefDamageHealEntities>(*this);
    CEntity* self = performer.Get();
    if (!self)
        return;
    const std::uint32_t teamMask =
        def.sameTeam ? self->GetTeamMask() : GetOpposingTeamMask(self->GetTeam(), false);
    std::vector<CHandle<CEntity>> targets;
    if (!self->GetEntityManager()->FindEntitiesInRadius(self->GetPosition(), kCharacterGroups, teamMask, def.radius,
                                                        targets, performer, def.minPercentHealth,
                                                        def.maxPercentHealth))
        return;
    for (const CHandle<CEntity>& handle : targets) {
        // Resolved only now, because a hit on an earlier target may have taken this one away.
        CEntity* target = handle.Get();
        if (!target || (def.ignoreBoss && target->IsBoss()))
            continue;
        float value = def.value;
        // The percentage is of the target's own health stat: at 400, a VALUE of -5 gives 400 *
        // 0.01 * -5 = -20, dealt below as 20 damage. A target without stats gets VALUE as an
        // absolute amount.
        if (def.percentValue) {
            if (CComponentStats* stats = CComponentStats::Of(target))
                value = stats->GetStat(STAT_HEALTH) * 0.01f * def.value;
        }
        CComponentTakeDamage* health = HealthOf(target);
        if (!health)
            continue;
        // The sign alone picks healing or damage, whichever team was searched. Zero takes the
        // damage path with an amount of 0.
        if (value > 0.0f) {
            health->Heal(RoundToUnsigned(value));
            continue;
        }
        SDamageOptions options;
        options.ignoreShield = true;
        options.noCritical = true;
        options.noBlock = true;
        health->ApplyDamage(performer, target->GetPosition(), RoundToUnsigned(-value), 0.0f, options, 0);
    }
}

// DRAIN_HEALTH

bool CActionDefDrainHealth::Load(const DefinitionBlock::CDefNodeRef& node)
{
    const bool ok = IActionDef::Load(node);
    reverse = node.GetBool("REVERSE", false);
    tickTime = node.GetFloat("TICK_TIME", 2.0f);
    difficultyFactor = node.GetFloat("DIFFICULTY_FACTOR", 2.0f);
    damage = node.GetUInt("DAMAGE", 1);
    heal = node.GetUInt("HEAL", 1);
    return ok;
}

bool CActionDefDrainHealth::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    if (!manager)
        return false;
    // The manager counts a failed attempt too, so the release gives it back.
    acquired = true;
    return manager->AcquireArchetypeByName(kBeam);
}

void CActionDefDrainHealth::ReleaseResources()
{
    if (acquired)
        GetArchetypeManager()->ReleaseArchetypeByName(kBeam);
    acquired = false;
}

void CActionDrainHealth::Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float*,
                                 const std::uint32_t*)
{
    if (!performer.IsValid() || !other.IsValid())
        return;
    const auto& def = DefOf<CActionDefDrainHealth>(*this);
    // The roles are settled once here; Update is given no handles and relies on them.
    drainer = def.reverse ? other : performer;
    victim = def.reverse ? performer : other;
    CEntity* from = drainer.Get();
    beam = from->GetEntityManager()->SpawnEntity(from->GetTeam(), CActionDefDrainHealth::kBeam,
                                                 victim.Get()->GetPosition(), CVector3(), drainer, from->GetZoneId(),
                                                 CComponentParamsMap(), 0, false, 0, 0);
}

void CActionDrainHealth::Update(float dt)
{
    CEntity* from = drainer.Get();
    CEntity* to = victim.Get();
    // After Stop, or once either entity is gone, nothing runs and the timer stands still too.
    if (!from || !to)
        return;
    const auto& def = DefOf<CActionDefDrainHealth>(*this);
    CComponentTakeDamage* fromHealth = HealthOf(from);
    CComponentTakeDamage* toHealth = HealthOf(to);
    // A dead side only switches the beam off; the beam entity itself is left for Stop to destroy.
    if (!fromHealth || !toHealth || fromHealth->IsDead() || toHealth->IsDead()) {
        if (CEntity* ray = beam.Get())
            ray->SetActive(false, 0.0f);
    } else {
        // The timer is tested before dt is added: with a tick time of 2 and steps of 0.5 it
        // reaches 2 in the fourth update, and the fifth one drains. One update drains at most
        // once.
        if (CompareFloats(timer, def.tickTime, GetEpsilon()) >= 0) {
            const CWorld* world = WorldOf(from);
            // Level 1 gives the plain amounts, and no world counts as level 1. At level 3 with
            // factor 2, f is 2 * (3 - 1) = 4, so a damage of 1 becomes 1 + 1 * 4 = 5.
            const float level = static_cast<float>(world ? world->GetLevelNumber() : 1);
            const float f = def.difficultyFactor * (level - 1.0f);
            const float damage = std::min(static_cast<float>(def.damage) + static_cast<float>(def.damage) * f, FLT_MAX);
            const float heal = std::min(static_cast<float>(def.heal) + static_cast<float>(def.heal) * f, FLT_MAX);
            SDamageOptions options;
            options.noThorns = true;
            toHealth->ApplyDamage(drainer, from->GetPosition(), RoundToUnsigned(damage), 0.0f, options, 0);
            // The hit may have taken either side away.
            if (CComponentTakeDamage* back = HealthOf(drainer.Get()))
                back->Heal(RoundToUnsigned(heal));
            // Subtracting instead of zeroing carries the surplus time into the next tick.
            timer -= def.tickTime;
        }
        if (CEntity* ray = beam.Get()) {
            // The victim is looked up again, since the pointer from the start may be stale after
            // the damage.
            if (const CEntity* still = victim.Get())
                ray->MoveTo(still->GetPosition());
        }
    }
    timer += dt;
}

// Clearing both roles makes a later Update return at its first test.
void CActionDrainHealth::Stop(CHandle<CEntity>, CHandle<CEntity>)
{
    if (CEntity* ray = beam.Get()) {
        ray->GetEntityManager()->DestroyEntityByHandle(beam, true, false);
        beam = CHandle<CEntity>();
    }
    drainer = CHandle<CEntity>();
    victim = CHandle<CEntity>();
}

// IMPULSE_FORCE

bool CActionDefImpulseForce::Load(const DefinitionBlock::CDefNodeRef& node)
{
    const bool ok = IActionDef::Load(node);
    value = node.GetFloat("VALUE", 1.0f);
    otherEntity = node.GetBool("OTHER_ENTITY", false);
    return ok;
}

void CActionImpulseForce::Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float*,
                                  const std::uint32_t*)
{
    const auto& def = DefOf<CActionDefImpulseForce>(*this);
    CEntity* pushed = (def.otherEntity ? other : performer).Get();
    const CEntity* from = (def.otherEntity ? performer : other).Get();
    if (!pushed || !from)
        return;
    auto* physic = dynamic_cast<CComponentPhysic*>(pushed->GetComponent(COMPONENT_PHYSIC));
    if (!physic)
        return;
    const CVector3 d = pushed->GetPosition() - from->GetPosition();
    const float lengthSquared = d.LengthSquared();
    // Two entities at the same spot give no direction, and the division below would be by zero.
    if (CompareFloats(lengthSquared, 0.0f, GetEpsilon()) == 0)
        return;
    // One factor both normalises and scales: d = (3, 0, 4) has length 5, so VALUE 10 gives 10 / 5
    // = 2 and an impulse of (6, 0, 8), away from the other entity.
    physic->ApplyImpulse(d * (def.value / std::sqrt(lengthSquared)));
}
