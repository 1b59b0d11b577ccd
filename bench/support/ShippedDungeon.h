/*
 * Links the built packs into a scratch data root, mounts it, and builds a dungeon layout from
 * fixed parameters in a world on top. The free places found by the dungeon's path finder become
 * one list, from which players and other callers draw positions through a shared random generator.
 * Start must succeed before places are drawn. Stop takes the world down in an order that respects
 * what depends on what, and the destructor runs it too.
 */
#pragma once
// The shipped content in a generated dungeon, with players who cannot die:
// the world the server-step benchmarks share.
#include "bench/support/BenchFileSystem.h"
#include "bench/support/GeneratedDungeonWorld.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/files/FileSystem.h"
#include "core/math/Random.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/dungeon/DungeonLayout.h"
#include "game/dungeon/DungeonPathFinding.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/rules/DropManagerDef.h"
#include "game/rules/DropType.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace Bench {

// The build tree's packs (the content the game ships, as the game mounts it)
// beside a scratch file or two of the benchmark's own.
struct SShippedDataRoot : CScratchDataRoot {
    explicit SShippedDataRoot(const std::string& name) : CScratchDataRoot(name)
    {
        // The build tree is two levels above the executable: for build/bench/x the packs are
        // sought in build/DataCommon.
        std::error_code error;
        const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
        const std::filesystem::path shipped = binary.parent_path().parent_path() / "DataCommon";
        for (const auto& entry : std::filesystem::directory_iterator(shipped, error))
            if (entry.path().extension() == ".pak") {
                // Links avoid copying the packs, and removing the scratch root later deletes the
                // links, not the files they point to.
                std::filesystem::create_symlink(entry.path(), root + "DataCommon/" + entry.path().filename().string(),
                                                error);
                // Only links that were made count. A missing folder gives an empty iteration, so
                // packs stays 0 and Start refuses to run.
                packs += !error;
            }
        Write("DungeonTemplates/Bench.def", "*KIND \"DUNGEON\"\n");
    }

    int packs = 0;
};

class CShippedDungeon {
public:
    // One bit per drop type. Start acquires and Stop releases this same mask, so the two stay
    // balanced.
    static constexpr std::uint32_t kDrops = (1u << DROP_TYPE_GOLD) | (1u << DROP_TYPE_TRASH) |
                                            (1u << DROP_TYPE_WEAPON) | (1u << DROP_TYPE_JUVO);

    explicit CShippedDungeon(const std::string& name) : data(name) {}
    ~CShippedDungeon() { Stop(); }
    CShippedDungeon(const CShippedDungeon&) = delete;
    CShippedDungeon& operator=(const CShippedDungeon&) = delete;

    // A 64 by 64 dungeon of 16 rooms and the players in it, immortal.
    bool Start(int playerCount)
    {
        if (data.packs == 0) {
            std::fprintf(stderr, "no pack in the build tree's DataCommon (build the content target)\n");
            return false;
        }
        if (!MountFileSystem(data.root) || !world.Init(1, &CreateClientComponentDef))
            return false;
        // From here on a failed Start leaves its partial work for Stop to undo.
        mounted = true;
        // What a level that places enemies holds for their drops.
        if (!world.GetDropDefs()->AcquireDropTypes(kDrops))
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
        // Free cell (3, 7) becomes the point (3.5, 0, 7.5).
        for (std::int32_t y = 0; y < finder.GetHeight(); ++y)
            for (std::int32_t x = 0; x < finder.GetWidth(); ++x)
                if (!finder.IsBlocked(x, y))
                    free.push_back(CVector3(static_cast<float>(x) + 0.5f, 0.0f, static_cast<float>(y) + 0.5f));
        if (free.empty())
            return false;

        CPlayerList* players = world.GetPlayerManager();
        for (int slot = 0; slot < playerCount; ++slot) {
            players->SetPlayerState(static_cast<std::uint32_t>(slot), PLAYER_STATE_ACTIVE);
            const CPlayer* player = players->GetPlayerInSlot(static_cast<std::uint32_t>(slot));
            CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
            auto* wounds = avatar ? dynamic_cast<CComponentTakeDamage*>(avatar->GetComponent(COMPONENT_TAKE_DAMAGE))
                                  : nullptr;
            // A missing player, avatar or take-damage component all end here as null.
            if (wounds == nullptr) {
                std::fprintf(stderr, "player %d has no avatar\n", slot);
                return false;
            }
            wounds->SetGodMode(true);
        }
        // Set before MovePlayers, which loops over the member and would move nobody while it is 0.
        this->playerCount = playerCount;
        MovePlayers();
        return true;
    }

    void Stop()
    {
        // Makes a second call harmless, such as the destructor's after an explicit Stop.
        if (!mounted)
            return;
        // Entities go first, while the drop definitions, dungeon and files are still there. The
        // dungeon was built on the world's physics and managers, so it is cleared before the
        // world, and the file system goes last.
        world.GetEntityManager()->DestroyEverything();
        if (dropsHeld)
            world.GetDropDefs()->ReleaseDropTypes(kDrops);
        dropsHeld = false;
        if (world.dungeon)
            world.dungeon->Clear();
        world.Clear();
        world.dungeon.reset();
        DestroyFileSystem();
        mounted = false;
    }

    // Needs a non-empty list, which Start checks. Draws of 1 and 5 give 32773, which in a list of
    // 1000 picks index 773.
    CVector3 RandomFree() { return free[(random.Next() * 32768u + random.Next()) % free.size()]; }

    void MovePlayers()
    {
        CPlayerList* players = world.GetPlayerManager();
        for (int slot = 0; slot < playerCount; ++slot)
            players->PlacePlayer(static_cast<std::uint32_t>(slot), RandomFree(), false);
    }

    // Declared before world, so it is destroyed after it and the scratch files outlast the world.
    SShippedDataRoot data;
    CGeneratedDungeonWorld world;
    std::vector<CVector3> free; // centres of free half-cells
    // The fixed seed repeats the sequence from run to run, but all callers share it, so an extra
    // draw shifts every later place.
    CRandom random{11};

private:
    int playerCount = 0;
    bool mounted = false;
    bool dropsHeld = false;
};

} // namespace Bench
