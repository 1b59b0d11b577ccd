/*
 * Splits a weapon's shooting data in two: settings loaded from the archetype, and the power that
 * belongs to one component. The definition is read-only after Load apart from its resource calls,
 * and the component reads it on each query, keeping no copies. Only the power changes through the
 * component's own interface.
 */
#pragma once
// SHOOTINFO: a weapon's shots and its remaining power.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <span>
#include <string>

class CComponentShootInfoDef : public IComponentDef {
public:
    explicit CComponentShootInfoDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_SHOOTINFO; }
    // The SHOOT_ARCHETYPE archetype when named.
    bool AcquireResources() override;
    void ReleaseResources() override;

    float GetShootRandomAmplitude() const { return shootRandomAmplitude; }
    const std::string& GetShootArchetype() const { return shootArchetype; }
    float GetShootSpread() const { return shootSpread; }
    // Unsigned here, but the component hands it out as a signed integer.
    std::uint32_t GetShootNumber() const { return shootNumber; }
    float GetShootSpeed() const { return shootSpeed; }
    // An EShootMode.
    std::int32_t GetShootMode() const { return shootMode; }
    float GetCost() const { return cost; }
    float GetRegen() const { return regen; }
    float GetLoadTime() const { return loadTime; }
    // Red, green and blue in x, y and z.
    const CVector3& GetWeaponPowerColor() const { return weaponPowerColor; }
    float GetForceAttackRate() const { return forceAttackRate; }
    bool ForcesSpread() const { return forceSpread; }
    float GetSpeedY() const { return speedY; }

private:
    float shootRandomAmplitude = 0.0f;
    std::string shootArchetype;
    float shootSpread = 0.0f;
    std::uint32_t shootNumber = 1;
    float shootSpeed = 0.0f;
    // Holds the number converted from the SHOOT_MODE name, not the name itself.
    std::int32_t shootMode = 0;
    float cost = 0.0f;
    float regen = 0.0f;
    float loadTime = 0.0f;
    // These initial values match the fallbacks in the key table, as do the other plain fields;
    // keep both in step when changing one.
    CVector3 weaponPowerColor{0.0f, 1.0f, 0.0f};
    float forceAttackRate = 0.0f;
    bool forceSpread = false;
    float speedY = 0.0f;

    static std::span<const ComponentKeys::SKey<CComponentShootInfoDef>> Keys();
};

class CComponentShootInfo : public IComponent {
public:
    CComponentShootInfo(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_SHOOTINFO; }
    // The definition's, 0 (or empty) without one; the power is the component's.
    virtual float GetShootRandomAmplitude() const;
    // The reference points into the definition, or to a shared empty string without one, so it
    // must not be kept longer than the definition.
    virtual const std::string& GetShootArchetype() const;
    virtual float GetShootSpread() const;
    virtual float GetShootSpeed() const;
    virtual float GetPower() const { return power; }
    virtual std::int32_t GetShootNumber() const;
    virtual std::int32_t GetShootMode() const;
    // Stores the value as given, with no clamping; limits are up to the caller.
    void SetPower(float value) { power = value; }
    // From here on the getters are not virtual: a derived component can replace the ones above but
    // not these.
    float GetForceAttackRate() const;
    bool GetForceSpread() const;
    float GetRegen() const;
    float GetCost() const;
    float GetLoadTime() const;
    float GetSpeedY() const;

private:
    const CComponentShootInfoDef* InfoDef() const;

    // Starts at 100 for each component, whatever the definition says.
    float power = 100.0f;
};
