#pragma once
// A world for the brain targets: a data root in memory (or the temporary
// folder) holding an actor archetype whose brain reads its tree from a file
// the input writes, a foe of the players' team that the run moves round the
// actor, and the small archetypes the trees may spawn. Every run builds a
// fresh world, so the archetypes and the tree are read anew.

#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/ComponentParams.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "platform/MessageBox.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace FuzzBrain {

// Beyond this many entities a tree that spawns what spawns is cut short.
constexpr std::size_t kEntityLimit = 400;

inline std::string& Root()
{
    static std::string root;
    return root;
}

inline void WriteWhole(const std::string& path, const std::string& text)
{
    const std::filesystem::path file = Root() + "DataCommon/" + path;
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// The data root with the actor whose brain block is given, mounted once.
inline void Mount(const char* name, const std::string& brainBlock)
{
    DefinitionBlock::SetSyntaxFaultReports(false);
    Platform::SetMessageBoxHeadless(true);
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
    Root() = (parent / ("fjt-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(Root() + "DataCommon/DungeonTemplates");
    const std::string body = R"(    { *COMPONENT "PHYSIC" *PARAMS { *SHAPE "CAPSULE" *RADIUS 0.4 *HEIGHT 2 *LINEAR_DAMPING 0.1 } }
    { *COMPONENT "STATS" *PARAMS { *HEALTH 100 *MOVEMENT_SPEED 4 *DAMAGE 5 *JUMP_HEIGHT 2 *PROJECTILE_SPEED 8 } }
    { *COMPONENT "TAKE_DAMAGE" }
)";
    WriteWhole("Archetypes/Actor.def", "*NAME \"FUZZ_ACTOR\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"ENEMIES\"\n"
                                       "*ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n" +
                                           body +
                                           R"(    { *COMPONENT "NAVIGATION" }
    { *COMPONENT "SHOOT" *PARAMS { *SHOOT_ARCHETYPE "MARK" } }
    { *COMPONENT "ATTACK" *PARAMS { *ATTACK_ARCHETYPE "MARK" *OFFSET 1 } }
)" + brainBlock + "\n}\n");
    WriteWhole("Archetypes/Foe.def", "*NAME \"FUZZ_FOE\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"PLAYERS\"\n"
                                     "*ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n" +
                                         body + "}\n");
    // What the trees spawn and shoot: a short-lived weightless ball.
    WriteWhole("Archetypes/Mark.def", R"(*NAME "MARK" *ENTITY_PROFILE "PROJECTILES" *ALLWAYS_UPDATE 1
*COMPONENTS
{
    { *COMPONENT "PHYSIC" *PARAMS { *SHAPE "SPHERE" *RADIUS 0.1 *GRAVITY_MOD 0 *SENSOR 1 } }
    { *COMPONENT "STATS" *PARAMS { *DAMAGE 1 } }
    { *COMPONENT "LIFE_TIME" *PARAMS { *LIFE_TIME 0.5 } }
}
)");
    // The effects that every take-damage definition acquires.
    WriteWhole("Archetypes/Fx.def", "*NAME \"BERSERKER_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n");
    WriteWhole("Archetypes/Index.def", "{ *FILE \"Archetypes/Actor.def\" }\n{ *FILE \"Archetypes/Foe.def\" }\n"
                                       "{ *FILE \"Archetypes/Mark.def\" }\n{ *FILE \"Archetypes/Fx.def\" }\n"
                                       "{ *FILE \"Archetypes/DeadFx.def\" }\n");
    WriteWhole("Archetypes/DeadFx.def", "*NAME \"PLAYER_DEAD_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n");
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        std::abort();
    GetFileSystem()->SetDataRoot(Root());
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");
    std::atexit([] {
        DestroyFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(Root(), ignored);
    });
}

// Writes the tree, builds a world, and when the actor is made steps it the
// given number of times beside the foe, which walks a widening circle round
// it. Returns whether the actor was made.
inline bool Run(const std::string& treePath, const std::string& tree, int steps)
{
    WriteWhole(treePath, tree);
    CWorld world;
    // The world loads every archetype it lists: a tree that does not load
    // fails the actor's, and so the start.
    if (!world.Init(1, nullptr))
        return false;
    CEntityManager& entities = *world.GetEntityManager();
    const CHandle<CEntity> actor =
        entities.SpawnEntityWithDefaultTeam("FUZZ_ACTOR", CVector3(), {}, {}, -1, {}, 0, false, 0, 0);
    const bool made = actor.Get() != nullptr;
    if (made) {
        const CHandle<CEntity> foe =
            entities.SpawnEntityWithDefaultTeam("FUZZ_FOE", CVector3(4.0f, 0.0f, 0.0f), {}, {}, -1, {}, 0, false, 0, 0);
        for (int step = 0; step < steps && entities.GetEntityCount() < kEntityLimit; ++step) {
            if (CEntity* walker = foe.Get()) {
                const float angle = 0.1f * static_cast<float>(step);
                const float reach = 1.0f + 0.25f * static_cast<float>(step % 64);
                walker->Teleport(CVector3(std::cos(angle) * reach, 0.0f, std::sin(angle) * reach));
            }
            world.Update(1.0f / 30.0f);
        }
    }
    world.Clear();
    return made;
}

} // namespace FuzzBrain
