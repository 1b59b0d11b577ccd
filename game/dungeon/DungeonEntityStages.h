#pragma once

#include "game/world/EntityManager.h"

#include <cstddef>
#include <cstdint>

// The entity manager's zones and parked stages, as the dungeon drives them.
class IDungeonEntityStages {
public:
    virtual void SetZoneCount(std::int32_t count) = 0;
    // Parks every entity of the level under the stage.
    virtual void StoreLevelEntities(std::int32_t stage) = 0;
    // False when nothing is parked under the stage.
    virtual bool RestoreLevelEntities(std::int32_t stage) = 0;
    virtual void DiscardLevelEntities(std::int32_t stage) = 0;
    virtual void DestroyAllEntities() = 0;

protected:
    ~IDungeonEntityStages() = default;
};

// The entity manager itself behind that interface.
class CEntityManagerStages final : public IDungeonEntityStages {
public:
    explicit CEntityManagerStages(CEntityManager& entities) : entities(entities) {}

    void SetZoneCount(std::int32_t count) override
    {
        entities.SetZoneCount(count > 0 ? static_cast<std::size_t>(count) : 0);
    }
    void StoreLevelEntities(std::int32_t stage) override { entities.StoreLevelEntities(stage); }
    bool RestoreLevelEntities(std::int32_t stage) override { return entities.RestoreLevelEntities(stage); }
    void DiscardLevelEntities(std::int32_t stage) override { entities.DiscardLevelEntities(stage); }
    void DestroyAllEntities() override { entities.DestroyAllEntities(); }

private:
    CEntityManager& entities;
};
