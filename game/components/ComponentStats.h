#pragma once
// The STATS component: an entity's stats, one record per stat built from the
// definition at Init, with enemy HEALTH raised for every connected client
// beyond the first and every stat scaled by the world's level. Gameplay code
// reads stats here and changes them only through modifiers and base changes.

#include "game/components/Component.h"
#include "game/components/ComponentStatsDef.h"
#include "game/components/StatValue.h"

#include <array>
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
    bool HasStat(EStatType stat) const { return stat >= 0 && stat < STAT_COUNT && byType[stat] != nullptr; }
    // Each false, changing nothing, for a stat the entity does not hold.
    bool SetStatBase(EStatType stat, float value);
    // Refused (still true) when the owner already holds a modifier of the stat.
    bool AddModifier(EStatType stat, EStatModifierOp operation, float value, std::uint32_t owner,
                     EStatModifierPriority priority);
    bool AddTimedModifier(EStatType stat, EStatModifierOp operation, float value, float lifeTime,
                          EStatModifierPriority priority);
    bool AddToStatBase(EStatType stat, EStatModifierOp operation, float value);
    bool RemoveModifier(EStatType stat, std::uint32_t owner);

    // Null for a stat the entity does not hold. Modifiers go through the
    // methods above, which tell the tick's walk where they are.
    CStatValue* FindStat(EStatType stat);

private:
    const CComponentStatsDef* StatsDef() const;
    // The records by stat, for the look-ups of every tick.
    void IndexRecords();
    // The record joins the tick's walk when it first holds a modifier.
    void WatchModifiers(CStatValue* record);

    StatValueMap stats;
    std::array<CStatValue*, STAT_COUNT> byType{}; // not owned: the map's
    // The records that may hold modifiers: only they age or drop any, so
    // the tick walks these, not every stat of every entity.
    std::vector<CStatValue*> withModifiers;
};
