#pragma once
// The shipped content on a generated 64 x 64 dungeon, with god-mode
// players that move to new free places every three seconds, and enemies of
// one shipped archetype spread over the free half-cells. The players' script
// and the physics step run around the timed entity update.
#include "bench/support/ShippedDungeon.h"
#include "bench/support/Timing.h"
#include "game/components/ComponentParams.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/PlayerList.h"
#include "game/world/physics/PhysicWorld.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Bench {

class CShippedEnemyWorld {
public:
    static constexpr float kTick = 1.0f / 30.0f;
    static constexpr int kPlayers = 4;
    static constexpr int kStepsPerMove = 90;

    explicit CShippedEnemyWorld(const std::string& name) : dungeon(name), world(dungeon.world) {}

    // Mounts the data, builds the dungeon and brings the players in.
    bool Start() { return dungeon.Start(kPlayers); }

    // Spawns the enemies at random free places; false when one is not made.
    bool SpawnEnemies(const char* archetype, int count)
    {
        CEntityManager& entities = *world.GetEntityManager();
        for (int i = 0; i < count; ++i) {
            const CHandle<CEntity> made = entities.SpawnEntityWithDefaultTeam(archetype, dungeon.RandomFree(), {}, {}, -1,
                                                                              CComponentParamsMap(), 0, false, 0, 0);
            if (made.Get() == nullptr) {
                std::fprintf(stderr, "%s %d was not made\n", archetype, i);
                return false;
            }
            enemies.push_back(made);
        }
        return true;
    }

    // A whole untimed step, for warming up.
    void Step()
    {
        StepAroundUpdate();
        world.GetEntityManager()->Update(kTick);
        FinishStep();
    }

    // What the world's step does before the entity update: the players'
    // script and the physics step, whose seconds are returned.
    double StepAroundUpdate()
    {
        if (steps++ % kStepsPerMove == 0)
            dungeon.MovePlayers();
        world.GetPlayerManager()->Update(kTick);
        return Seconds([&] { world.GetPhysicWorld()->Step(kTick, false, true, CPhysicWorld::kEveryEntity); });
    }

    void FinishStep()
    {
        CEntityManager& entities = *world.GetEntityManager();
        entities.PostUpdate();
        entities.RecordTick();
        entities.FlushPendingDestructions();
        world.dungeon->Update();
    }

    int CountAlive() const
    {
        int alive = 0;
        for (const CHandle<CEntity>& enemy : enemies)
            alive += enemy.Get() != nullptr ? 1 : 0;
        return alive;
    }

    void Stop()
    {
        enemies.clear();
        dungeon.Stop();
    }

    CShippedDungeon dungeon;
    CGeneratedDungeonWorld& world;
    std::vector<CHandle<CEntity>> enemies;

private:
    int steps = 0;
};

} // namespace Bench
