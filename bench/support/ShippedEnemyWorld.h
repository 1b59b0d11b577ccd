#pragma once
// The shipped archetypes, AI files and animation graphs (with clips made at
// the shipped clips' count) on a generated 64 x 64 dungeon, with god-mode
// players that move to new free places every three seconds, and enemies of
// one shipped archetype spread over the free half-cells. The players' script
// and the physics step run around the timed entity update.
#include "bench/support/BenchFileSystem.h"
#include "bench/support/BenchPack.h"
#include "bench/support/ClipFile.h"
#include "bench/support/GeneratedDungeonWorld.h"
#include "bench/support/ScratchDataRoot.h"
#include "bench/support/Timing.h"
#include "core/math/Random.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/dungeon/DungeonLayout.h"
#include "game/dungeon/DungeonPathFinding.h"
#include "game/rules/DropManagerDef.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/physics/PhysicWorld.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Bench {

struct SShippedEnemyData : CScratchDataRoot {
    explicit SShippedEnemyData(const std::string& name) : CScratchDataRoot(name)
    {
        const std::string source(FJT_SOURCE_DIR);
        std::error_code error;
        for (const char* folder : {"Archetypes", "AI"}) {
            std::filesystem::create_directories(root + "DataCommon/" + folder, error);
            for (const auto& entry : std::filesystem::directory_iterator(source + "/data/" + folder, error))
                std::filesystem::copy_file(entry.path(), root + "DataCommon/" + folder + "/" + entry.path().filename().string(),
                                           error);
        }
        Write("DungeonTemplates/Bench.def", "*KIND \"DUNGEON\"\n");
        std::filesystem::create_directories(root + "DataCommon/Pack/Anims/Actor", error);
        std::filesystem::copy(source + "/data/AnimGraphs", root + "DataCommon/Pack/AnimGraphs", error);
        std::uint32_t seed = 3;
        for (const auto& entry : std::filesystem::directory_iterator(source + "/data/Anims/Actor", error)) {
            const auto clip = MakeClipFile(4, 16, 2, seed++);
            Write("Pack/Anims/Actor/" + entry.path().stem().string() + ".anim", std::string(clip.begin(), clip.end()));
        }
    }
};

class CShippedEnemyWorld {
public:
    static constexpr float kTick = 1.0f / 30.0f;
    static constexpr int kPlayers = 4;
    static constexpr int kStepsPerMove = 90;

    // Mounts the data, builds the dungeon and brings the players in.
    bool Start(const SShippedEnemyData& data)
    {
        if (!BuildScratchPack(data, "bench")) {
            std::fprintf(stderr, "the pack was not built (pakbuild beside this program?)\n");
            return false;
        }
        if (!MountFileSystem(data.root) || !world.Init(1, nullptr))
            return false;
        // The drops the shipped enemies leave, as a level that places them holds them.
        if (!world.GetDropDefs()->AcquireDropTypes(kGold))
            return false;
        dropsHeld = true;

        SDungeonGenParams params;
        params.kind = DUNGEON_KIND_DUNGEON;
        params.width = params.height = 64;
        params.roomsMin = params.roomsMax = 16;
        params.roomSizeMin = 4;
        params.roomSizeMax = 10;
        params.corridorWidth = 2;
        params.extraLinks = 40;
        params.stageCount = 1;
        SDungeonLayout layout;
        if (!BuildDungeonLayout(nullptr, params, 1, 0, layout))
            return false;
        world.dungeon = std::make_unique<CGeneratedDungeon>(world.GetPhysicWorld(), world.GetEntityManager(),
                                                            world.GetArchetypeManager(), SDungeonServices());
        if (!world.dungeon->Build(layout) || world.dungeon->GetPathFinding() == nullptr)
            return false;
        const CDungeonPathFinding& finder = *world.dungeon->GetPathFinding();
        for (std::int32_t y = 0; y < finder.GetHeight(); ++y)
            for (std::int32_t x = 0; x < finder.GetWidth(); ++x)
                if (!finder.IsBlocked(x, y))
                    free.push_back(CVector3(static_cast<float>(x) + 0.5f, 0.0f, static_cast<float>(y) + 0.5f));
        if (free.empty())
            return false;

        CPlayerList* players = world.GetPlayerManager();
        for (int slot = 0; slot < kPlayers; ++slot) {
            players->SetPlayerState(static_cast<std::uint32_t>(slot), PLAYER_STATE_ACTIVE);
            const CPlayer* player = players->GetPlayerInSlot(static_cast<std::uint32_t>(slot));
            CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
            auto* wounds = avatar ? dynamic_cast<CComponentTakeDamage*>(avatar->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
            if (wounds == nullptr) {
                std::fprintf(stderr, "player %d has no avatar\n", slot);
                return false;
            }
            wounds->SetGodMode(true);
        }
        MovePlayers();
        return true;
    }

    // Spawns the enemies at random free places; false when one is not made.
    bool SpawnEnemies(const char* archetype, int count)
    {
        CEntityManager& entities = *world.GetEntityManager();
        for (int i = 0; i < count; ++i) {
            const CHandle<CEntity> made = entities.SpawnEntityWithDefaultTeam(archetype, RandomFree(), {}, {}, -1,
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
            MovePlayers();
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
        world.GetEntityManager()->DestroyEverything();
        if (dropsHeld)
            world.GetDropDefs()->ReleaseDropTypes(kGold);
        dropsHeld = false;
        if (world.dungeon)
            world.dungeon->Clear();
        world.Clear();
        world.dungeon.reset();
        DestroyFileSystem();
    }

    CGeneratedDungeonWorld world;
    std::vector<CHandle<CEntity>> enemies;

private:
    static constexpr std::uint32_t kGold = 1u << DROP_TYPE_GOLD;

    CVector3 RandomFree() { return free[(random.Next() * 32768u + random.Next()) % free.size()]; }
    void MovePlayers()
    {
        CPlayerList* players = world.GetPlayerManager();
        for (int slot = 0; slot < kPlayers; ++slot)
            players->PlacePlayer(static_cast<std::uint32_t>(slot), RandomFree(), false);
    }

    std::vector<CVector3> free; // centres of free half-cells
    CRandom random{11};
    int steps = 0;
    bool dropsHeld = false;
};

} // namespace Bench
