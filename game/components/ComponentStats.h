#pragma once
// The STATS component: an entity's stats, one record per stat built from the
// definition at Init, with enemy HEALTH raised for every connected client
// beyond the first and every stat scaled by the world's level. Gameplay code
// reads stats here and changes them only through modifiers and base changes.

#include "game/components/Component.h"
#include "game/components/ComponentStatsDef.h"
#include "game/components/StatValue.h"

#include <cstdint>
#include <vector>


class CComponentStats : public IComponent {
public:
    CComponentStats(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentStats() override { CComponentStats::Deinit(); }

    // The entity's stats component; null without an entity or one.
    static CComponentStats* Of(CEntity* entity);

    void Update(float dt) override;
    // The stat names, for a player's avatar while a camera is active.
    void DebugDraw(IDbgDraw& drawer) override;
    // MOVEMENT_SPEED, ATTACK_RATE as a fraction of the definition's maximum,
    // HEALTH and DAMAGE, each limited to its field.
    void WriteSpawnData(SNetPlayerBlock& block) override;
    EComponentType GetType() const override { return COMPONENT_STATS; }
    // False when the definition is not a stats definition.
    bool Init() override;
    // A spawn value replaces the stat's record: no modifiers, minimum 0, no
    // maximum, no level factor.
    void ApplyParams(const CComponentParams& params) override;
    void Deinit() override;

    // The stat's value, or its default when the entity does not hold it.
    float GetStat(EStatType stat);
    bool HasStat(EStatType stat) const { return stats.contains(stat); }
    // Each false, changing nothing, for a stat the entity does not hold.
    bool SetStatBase(EStatType stat, float value);
    // Refused (still true) when the owner already holds a modifier of the stat.
    bool AddModifier(EStatType stat, EStatModifierOp operation, float value, std::uint32_t owner,
                     EStatModifierPriority priority);
    bool AddTimedModifier(EStatType stat, EStatModifierOp operation, float value, float lifeTime,
                          EStatModifierPriority priority);
    bool AddToStatBase(EStatType stat, EStatModifierOp operation, float value);
    bool RemoveModifier(EStatType stat, std::uint32_t owner);

    // Null for a stat the entity does not hold.
    CStatValue* FindStat(EStatType stat);

private:
    const CComponentStatsDef* StatsDef() const;
    // The records in the map's order, for the walk of every tick.
    void IndexRecords();

    StatValueMap stats;
    std::vector<CStatValue*> records; // not owned: the map's
};
