/*
 * Reads a weapon's shot settings from its definition block and hands them out through the
 * component. The definition fills its fields from the key table in Load and holds the shot
 * archetype between AcquireResources and ReleaseResources. The component's getters here store
 * nothing: each looks up the definition through InfoDef and falls back to a neutral value when
 * there is none.
 */
#include "game/components/combat/ComponentShootInfo.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/components/ShootMode.h"

using namespace ComponentKeys;

namespace {

// Adapts ShootModeFromName to the key table, which stores the mode as a plain integer.
std::int32_t ShootModeKey(const char* name)
{
    return static_cast<std::int32_t>(ShootModeFromName(name));
}

} // namespace

std::span<const SKey<CComponentShootInfoDef>> CComponentShootInfoDef::Keys()
{
    using T = CComponentShootInfoDef;
    // The three Axis entries fill x, y and z of one vector; with none of them given the colour is
    // (0, 1, 0).
    static const SKey<T> keys[] = {
        Float("SHOOT_RANDOM_AMPLITUDE", &T::shootRandomAmplitude, 0.0f),
        String("SHOOT_ARCHETYPE", &T::shootArchetype, ""),
        Float("SHOOT_SPREAD", &T::shootSpread, 0.0f),
        Unsigned("SHOOT_NUMBER", &T::shootNumber, 1),
        Float("SHOOT_SPEED", &T::shootSpeed, 0.0f),
        Name("SHOOT_MODE", &T::shootMode, "NORMAL", &ShootModeKey),
        Float("COST", &T::cost, 0.0f),
        Float("REGEN", &T::regen, 0.0f),
        Float("LOADTIME", &T::loadTime, 0.0f),
        Axis("COLOR_WEAPONPOWER_R", &T::weaponPowerColor, 0, 0.0f),
        Axis("COLOR_WEAPONPOWER_G", &T::weaponPowerColor, 1, 1.0f),
        Axis("COLOR_WEAPONPOWER_B", &T::weaponPowerColor, 2, 0.0f),
        Float("FORCE_ATTACK_RATE", &T::forceAttackRate, 0.0f),
        Bool("FORCE_SPREAD", &T::forceSpread, false),
        Float("SPEED_Y", &T::speedY, 0.0f),
    };
    return keys;
}

bool CComponentShootInfoDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    // Runs even when the base load failed, so the fields are filled either way; the result reports
    // the base load alone.
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentShootInfoDef::AcquireResources()
{
    return DefBlocks::AcquireArchetypes(GetArchetypeManager(), {shootArchetype.c_str()});
}

void CComponentShootInfoDef::ReleaseResources()
{
    // Must name the same archetype as AcquireResources, so that the two calls balance.
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {shootArchetype.c_str()});
}

const CComponentShootInfoDef* CComponentShootInfo::InfoDef() const
{
    // Null for a missing definition and also for one of another type; the getters treat both
    // alike.
    return dynamic_cast<const CComponentShootInfoDef*>(GetDef());
}

namespace {

// The definition's value, or the fallback for a component without one.
template <typename T, typename Getter> T FromDef(const CComponentShootInfoDef* def, Getter get, T fallback)
{
    // T comes from the fallback, so its type decides the conversion: std::int32_t(0) makes the
    // unsigned shot count come back signed.
    return def ? static_cast<T>((def->*get)()) : fallback;
}

} // namespace

float CComponentShootInfo::GetShootRandomAmplitude() const
{
    return FromDef(InfoDef(), &CComponentShootInfoDef::GetShootRandomAmplitude, 0.0f);
}

const std::string& CComponentShootInfo::GetShootArchetype() const
{
    // Static because the getter returns a reference, which must outlive the call; FromDef returns
    // by value and cannot serve here.
    static const std::string none;
    const CComponentShootInfoDef* def = InfoDef();
    return def ? def->GetShootArchetype() : none;
}

float CComponentShootInfo::GetShootSpread() const
{
    return FromDef(InfoDef(), &CComponentShootInfoDef::GetShootSpread, 0.0f);
}

float CComponentShootInfo::GetShootSpeed() const
{
    return FromDef(InfoDef(), &CComponentShootInfoDef::GetShootSpeed, 0.0f);
}

std::int32_t CComponentShootInfo::GetShootNumber() const
{
    // Without a definition this is 0 shots, whereas a definition that lacks SHOOT_NUMBER gives 1.
    return FromDef(InfoDef(), &CComponentShootInfoDef::GetShootNumber, std::int32_t(0));
}

std::int32_t CComponentShootInfo::GetShootMode() const
{
    return FromDef(InfoDef(), &CComponentShootInfoDef::GetShootMode, std::int32_t(0));
}

float CComponentShootInfo::GetForceAttackRate() const
{
    // Callers cannot tell a missing definition from an absent key: both give 0.
    return FromDef(InfoDef(), &CComponentShootInfoDef::GetForceAttackRate, 0.0f);
}

bool CComponentShootInfo::GetForceSpread() const
{
    return FromDef(InfoDef(), &CComponentShootInfoDef::ForcesSpread, false);
}

float CComponentShootInfo::GetRegen() const { return FromDef(InfoDef(), &CComponentShootInfoDef::GetRegen, 0.0f); }
float CComponentShootInfo::GetCost() const { return FromDef(InfoDef(), &CComponentShootInfoDef::GetCost, 0.0f); }

float CComponentShootInfo::GetLoadTime() const
{
    return FromDef(InfoDef(), &CComponentShootInfoDef::GetLoadTime, 0.0f);
}

float CComponentShootInfo::GetSpeedY() const { return FromDef(InfoDef(), &CComponentShootInfoDef::GetSpeedY, 0.0f); }
