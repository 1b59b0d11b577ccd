#include "game/components/combat/ComponentShootInfo.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/components/ShootMode.h"

using namespace ComponentKeys;

namespace {

std::int32_t ShootModeKey(const char* name)
{
    return static_cast<std::int32_t>(ShootModeFromName(name));
}

} // namespace

std::span<const SKey<CComponentShootInfoDef>> CComponentShootInfoDef::Keys()
{
    using T = CComponentShootInfoDef;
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
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {shootArchetype.c_str()});
}

const CComponentShootInfoDef* CComponentShootInfo::InfoDef() const
{
    return dynamic_cast<const CComponentShootInfoDef*>(GetDef());
}

float CComponentShootInfo::GetShootRandomAmplitude() const
{
    const CComponentShootInfoDef* def = InfoDef();
    return def ? def->GetShootRandomAmplitude() : 0.0f;
}

const std::string& CComponentShootInfo::GetShootArchetype() const
{
    static const std::string none;
    const CComponentShootInfoDef* def = InfoDef();
    return def ? def->GetShootArchetype() : none;
}

float CComponentShootInfo::GetShootSpread() const
{
    const CComponentShootInfoDef* def = InfoDef();
    return def ? def->GetShootSpread() : 0.0f;
}

float CComponentShootInfo::GetShootSpeed() const
{
    const CComponentShootInfoDef* def = InfoDef();
    return def ? def->GetShootSpeed() : 0.0f;
}

std::int32_t CComponentShootInfo::GetShootNumber() const
{
    const CComponentShootInfoDef* def = InfoDef();
    return def ? static_cast<std::int32_t>(def->GetShootNumber()) : 0;
}

std::int32_t CComponentShootInfo::GetShootMode() const
{
    const CComponentShootInfoDef* def = InfoDef();
    return def ? def->GetShootMode() : 0;
}
