#pragma once
// USABLE_DROP: a use that drops something: a number of drops of its drop
// group, thrown with an initial velocity, and an archetype.

#include "core/math/Vector3.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentUsable.h"

#include <cstdint>
#include <string>

class CComponentUsableDropDef : public CComponentUsableDef {
public:
    explicit CComponentUsableDropDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}
    ~CComponentUsableDropDef() override { CComponentUsableDropDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_USABLE_DROP; }
    // ARCHETYPE, then the drop types of the mask must be ready.
    bool AcquireResources() override;
    void ReleaseResources() override;

    std::uint32_t GetDropTypeMask() const { return dropTypeMask; }
    std::uint32_t GetMinDrops() const { return minDrops; }
    std::uint32_t GetMaxDrops() const { return maxDrops; }
    const CVector3& GetInitialVelocity() const { return initialVelocity; }
    bool GetUseOffset() const { return useOffset; }
    const DefBlocks::DropProbabilities& GetProbabilities() const { return probabilities; }
    const std::string& GetArchetype() const { return archetype; }

private:
    std::uint32_t dropTypeMask = 0;
    std::uint32_t minDrops = 1;
    std::uint32_t maxDrops = 1;
    CVector3 initialVelocity;
    bool useOffset = true;
    DefBlocks::DropProbabilities probabilities;
    std::string archetype;
};

class CComponentUsableDrop : public CComponentUsable {
public:
    CComponentUsableDrop(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_DROP; }
    // MIN_DROPS to MAX_DROPS drops thrown along the turned velocity, then the
    // ARCHETYPE one unit ahead.
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override;
};
