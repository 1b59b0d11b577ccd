// One world-event script file of any shape, on a data root in memory (tmpfs
// where the machine has one), loaded into a server world with a blank random
// dungeon, started from a live source and run for forty steps; every tenth
// step the spawned entities lose their health. A load either registers the
// script under the next id or keeps nothing; a spawn step spawns at most once
// per step and at most NUM, and a finished one holds nothing. Nothing
// crashes, overruns or leaks.

#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/ProcessList.h"
#include "game/world/SpawnAction.h"
#include "game/world/World.h"
#include "game/world/WorldEventScript.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"
#include "platform/MessageBox.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

class CDungeonWorld : public CWorld {
public:
    CRandomDungeon* GetRandomDungeon() const override { return &dungeon; }

private:
    mutable CRandomDungeon dungeon;
};

constexpr const char* kFiles[][2] = {
    {"Archetypes/Index.def", "{ *FILE \"Archetypes/Player.def\" }\n{ *FILE \"Archetypes/Source.def\" }\n"
                             "{ *FILE \"Archetypes/Enemy.def\" }\n{ *FILE \"Archetypes/BerserkerFx.def\" }\n"
                             "{ *FILE \"Archetypes/PlayerDeadFx.def\" }\n"},
    // The world makes the players' avatars at Init.
    {"Archetypes/Player.def", "*NAME \"PLAYER\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"PLAYERS\"\n"
                              "*IS_PLAYER 1 *ALWAYS_PERSIST 1 *COMPONENTS { }\n"},
    {"Archetypes/Preload.def", "// nothing stays acquired\n"},
    {"Archetypes/Source.def", "*NAME \"FUZZ_SOURCE\" *ENTITY_PROFILE \"STATIC_WALL\" *COMPONENTS { }\n"},
    // The name the tests' scripts spawn.
    {"Archetypes/Enemy.def", "*NAME \"WORLD_ENEMY\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"ENEMIES\"\n"
                             "*COMPONENTS { { *COMPONENT \"TAKE_DAMAGE\" } }\n"},
    // The effects that every take-damage definition acquires.
    {"Archetypes/BerserkerFx.def", "*NAME \"BERSERKER_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n"},
    {"Archetypes/PlayerDeadFx.def", "*NAME \"PLAYER_DEAD_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n"},
};

std::string root;

void WriteWhole(const std::string& path, const char* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

IComponent* MakeTakeDamage(CEntity* entity, const IComponentDef* def) { return new CComponentTakeDamage(entity, def); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DefinitionBlock::SetSyntaxFaultReports(false);
    Platform::SetMessageBoxHeadless(true);
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
    root = (parent / ("fjt-fuzz-events-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(root + "DataCommon/Archetypes");
    std::filesystem::create_directories(root + "DataCommon/Events");
    for (const auto& [path, text] : kFiles)
        WriteWhole(root + "DataCommon/" + path, text, std::char_traits<char>::length(text));
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        std::abort();
    GetFileSystem()->SetDataRoot(root);
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");
    SetComponentConstructor(COMPONENT_TAKE_DAMAGE, &MakeTakeDamage);
    std::atexit([] {
        DestroyFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    WriteWhole(root + "DataCommon/Events/Fuzz.ev", reinterpret_cast<const char*>(data), size);

    CDungeonWorld world;
    if (!world.Init(1, nullptr))
        std::abort();
    CEntityManager& entities = *world.GetEntityManager();
    CWorldEventScript& scripts = *world.GetEventScript();
    const CHandle<CEntity> source = entities.SpawnEntityWithDefaultTeam(
        "FUZZ_SOURCE", {3.0f, 0.0f, -2.0f}, {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
    Check(source.IsValid());

    // Loaded twice: two copies under two ids, or nothing at all.
    std::uint32_t ids[2] = {99, 99};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const bool loaded = scripts.Load("Fuzz", ids[i]);
        Check(loaded ? ids[i] == scripts.GetNextScriptId() - 1 : ids[i] == 99);
        Check(scripts.GetScriptCount() == (loaded ? i + 1 : 0) && scripts.GetNextScriptId() == scripts.GetScriptCount());
    }
    const CWorldEventScript::ProcessList* steps = scripts.FindScript(ids[0]);
    Check(scripts.StartEvent(source.Get()->GetId(), ids[0]));
    Check(scripts.StartEvent(source.Get()->GetId(), 1234));

    for (std::uint32_t step = 1; step <= 40; ++step) {
        world.Update(1.0f / 30.0f);
        if (steps == nullptr)
            continue;
        for (const auto& process : *steps) {
            auto* spawn = dynamic_cast<CSpawnAction*>(process.get());
            if (spawn == nullptr)
                continue;
            Check(spawn->GetSpawnedCount() <= spawn->GetNum() && spawn->GetSpawnedCount() <= step);
            Check(!spawn->IsFinished() || spawn->GetSpawned().empty());
            if (step % 10 != 0)
                continue;
            for (const CHandle<CEntity>& spawned : spawn->GetSpawned()) {
                CEntity* entity = spawned.Get();
                IComponent* health = entity ? entity->GetComponent(COMPONENT_TAKE_DAMAGE) : nullptr;
                if (health != nullptr)
                    static_cast<CComponentTakeDamage*>(health)->SetHealth(0.0f);
            }
        }
    }
    scripts.ClearScripts();
    Check(scripts.GetRunningList()->IsEmpty() && scripts.GetScriptCount() == 0);
    world.Clear();
    return 0;
}
