#pragma once
// What the server's dungeon calls outside itself, each behind a small
// interface: the world's operations, the usables' locks and the level-info
// table's template pick. CDungeonStandins answers all of them where no world
// is (benchmarks, the dungeon's own tests) and records the stage calls for
// tests that follow the order of a transition.

#include "core/math/Random.h"
#include "core/math/Vector3.h"
#include "game/dungeon/DungeonEntityStages.h"

#include <cstdint>
#include <string>
#include <vector>

class CEntity;
struct SLevelRecord;
struct SRunMapNode;

// The server world's operations the dungeon needs; the server world
// implements them, CDungeonStandins stands in where no world is (benchmarks,
// the dungeon's own tests).
class IDungeonWorld {
public:
    // The world's generator: entity placement need not match the clients'.
    virtual CRandom& GetRandom() = 0;
    // The run map's played node, whose door counts and flags add exits to
    // the level; null without a run map or a played node.
    virtual const SRunMapNode* GetPlayedNodeInfo() = 0;
    virtual void BeginLevelLoad(const SLevelRecord& record) = 0;
    virtual void RaiseIdEvent(std::uint32_t id) = 0;
    virtual void PlacePlayersAtStageEntry(const CVector3& position) = 0;

protected:
    ~IDungeonWorld() = default;
};

// The usables' locks: the server world's level holder answers them through
// each usable's compound (CUsableCompoundLocks).
class IDungeonComponents {
public:
    virtual bool IsLockable(const CEntity& usable) const = 0;
    virtual void LockUsable(CEntity& usable) = 0;

protected:
    ~IDungeonComponents() = default;
};

// CLevelInfoManager::PickTemplate (act, level, type, theme, group); empty for
// none. The game answers it with the level-info table
// (CLevelInfoTemplatePicker); the stand-ins below with nothing, for the
// dungeon's own tests and benchmarks.
class ILevelTemplatePicker {
public:
    static constexpr std::int32_t kThemeAny = 13;
    virtual std::string PickTemplate(const std::string& act, std::int32_t level, std::int32_t type,
                                     std::int32_t theme, std::uint32_t group) = 0;

protected:
    ~ILevelTemplatePicker() = default;
};

// Without a world: zones and stages are only remembered, nothing is lockable,
// no run map and no template to pick (until the level-info table lands); the
// level record and raised ids are kept for whoever looks.
class CDungeonStandins final : public IDungeonWorld,
                               public IDungeonEntityStages,
                               public IDungeonComponents,
                               public ILevelTemplatePicker {
public:
    explicit CDungeonStandins(std::uint32_t seed = 1) : random(seed) {}

    CRandom& GetRandom() override { return random; }
    const SRunMapNode* GetPlayedNodeInfo() override { return nullptr; }
    void BeginLevelLoad(const SLevelRecord& record) override;
    void RaiseIdEvent(std::uint32_t id) override { raisedIds.push_back(id); }
    void PlacePlayersAtStageEntry(const CVector3& position) override { stageEntry = position; }

    void SetZoneCount(std::int32_t count) override { zoneCount = count; }
    void StoreLevelEntities(std::int32_t stage) override;
    bool RestoreLevelEntities(std::int32_t stage) override;
    void DiscardLevelEntities(std::int32_t stage) override;
    void DestroyAllEntities() override { parked.clear(); }

    bool IsLockable(const CEntity&) const override { return false; }
    void LockUsable(CEntity&) override {}

    std::string PickTemplate(const std::string&, std::int32_t, std::int32_t, std::int32_t, std::uint32_t) override
    {
        return {};
    }

    CRandom random;
    std::vector<std::uint32_t> raisedIds;
    std::vector<std::int32_t> parked;
    CVector3 stageEntry;
    std::int32_t zoneCount = 0;
    std::uint32_t levelLoads = 0;
};
