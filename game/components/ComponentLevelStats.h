#pragma once
// LEVEL_STATS: what a player does during a level (shots, hits, kills, gold,
// items, damage taken, distance) and a score, read at the level's end.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/rules/RulesWorldLinks.h"
#include "game/world/WorldEvent.h"

#include <cstdint>

class CWorld;

class CComponentLevelStatsDef : public IComponentDef {
public:
    explicit CComponentLevelStatsDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_LEVEL_STATS; }
};

class CComponentLevelStats : public IComponent, public IWorldEventListener {
public:
    static constexpr float kMaxDistance = 1000.0f; // thousands of units
    static constexpr float kMaxScoreMultiplier = 2.0f;
    static constexpr std::uint32_t kChestScore = 20;
    static constexpr std::uint32_t kSecretScore = 50;
    static constexpr std::uint32_t kKillScore = 5;

    CComponentLevelStats(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentLevelStats() override { CComponentLevelStats::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_LEVEL_STATS; }

    // Listens to the world's events until Deinit.
    bool Init() override;
    void Deinit() override;
    // The distance walked since the last step.
    void Update(float dt) override;
    // A teleport is not walked.
    void OnTeleported(const CVector3& position) override;
    void HandleEntityEvent(const SEntityEvent& event) override;
    void OnWorldEvent(const SWorldEvent& event) override;
    void DebugDraw(IDbgDraw& drawer) override;

    // The record with its score scaled by the entity's XP_MODIFIER percentage.
    SScoreCounters GetLevelStats() const;
    // The record as counted.
    const SScoreCounters& GetCounters() const { return counters; }
    std::uint16_t GetHits() const { return hits; }
    // 1 + a quarter per level the owning player's record lags the current
    // level, at most 2.
    float GetScoreMultiplier() const;

private:
    CWorld* World() const;
    void UpdateAccuracy();
    void AddScore(float points);

    SScoreCounters counters;
    std::uint16_t hits = 0;
    CVector3 lastPosition;
    CWorld* listeningTo = nullptr;
};
