// An enemy-group file of any shape: the first byte is the number of spawn
// positions (0 to 63), the rest the file's text. The table is loaded, its
// resources taken and given back, and a wave spawned over the positions
// against a level template of two sets, whose archetypes the manager lacks,
// so every member is looked up and skipped. Nothing crashes, overruns or
// leaks.

#include "core/defs/DefNode.h"
#include "core/math/Random.h"
#include "game/components/EnemyGroup.h"
#include "game/dungeon/DungeonTemplate.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/EntityManager.h"
#include "platform/MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DefinitionBlock::SetSyntaxFaultReports(false);
    Platform::SetMessageBoxHeadless(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t count = data[0] % 64;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    DefinitionBlock::CDefNodeRef root;
    if (!root.LoadDefFromMemory("groups.def", text.data(), text.size(), -1))
        return 0;

    CArchetypeManager manager(nullptr, nullptr, nullptr, nullptr);
    CEntityManager entities(nullptr, &manager);
    CDungeonTemplate dungeon(&manager);
    const std::string level = "*ENEMIES { *ARCHETYPES { { *NAME \"GRUNT\" } } } "
                              "*PROPS { *ARCHETYPES { { *PROBABILITY 2 { *NAME \"BARREL\" } { *NAME \"CRATE\" } } } }";
    dungeon.LoadFromMemory("level.def", level.data(), level.size());

    CEnemyGroupTable table;
    table.Load(root);
    table.AcquireResources();
    std::vector<CVector3> positions;
    for (std::size_t i = 0; i < count; ++i)
        positions.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
    CRandom random;
    random.SetSeed(static_cast<std::uint32_t>(size));
    std::vector<CHandle<CEntity>> spawned;
    SEnemyWave wave;
    wave.dungeon = &dungeon;
    wave.random = &random;
    wave.levelOffset = static_cast<std::int32_t>(data[0]) - 128;
    wave.spawned = &spawned;
    wave.forceSpecial = (data[0] & 0x40) != 0;
    table.SpawnGroups(&entities, positions, wave);

    CEnemyGroupSpawner spawner(&table, &entities);
    spawner.Init();
    for (const CVector3& position : positions)
        spawner.AddPosition(position);
    spawner.SpawnAndClear(wave);
    table.ReleaseResources();
    return 0;
}
