// What clients send to the server world: a series of operations on a world
// with four players, each a tag byte and its fields. Tag 0 is a game message
// (kind, sender slot, payload length, payload) through BroadcastMessage with
// a bounded reader; tag 1 a level request by template name (level index,
// name length, name) through ChangeLevel; tag 2 a tick; anything else ends
// the input. A name longer than 63 characters or one of no template is
// refused, the world stays initialised, nothing crashes, overruns or leaks.
// The players' avatars carry a player brain, so the use and release requests
// reach its owner check and the emote requests (37) its byte check.
// Players 0 and 1 carry full inventories (a weapon, five relics, six items: weapons and potions),
// so the inventory requests 0 to 5 move, use and drop real items: no item is
// ever held in two places and the gold stays in its range.

#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStandins.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "core/BitStream.h"
#include "platform/MessageBox.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr const char* kFiles[][2] = {
    {"Archetypes/Index.def", "{ *FILE \"Archetypes/Player.def\" }\n{ *FILE \"Archetypes/Enemy.def\" }\n"
                             "{ *FILE \"Archetypes/BerserkerFx.def\" }\n{ *FILE \"Archetypes/PlayerDeadFx.def\" }\n"
                             "{ *FILE \"Archetypes/Potion.def\" }\n"
                             "{ *FILE \"Archetypes/Relic.def\" }\n{ *FILE \"Archetypes/Weapon.def\" }\n"},
    {"Archetypes/Preload.def", "{ *NAME \"PLAYER\" }\n"},
    {"Archetypes/Player.def", "*NAME \"PLAYER\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"PLAYERS\"\n"
                              "*IS_PLAYER 1 *ALWAYS_PERSIST 1\n"
                              "*COMPONENTS { { *COMPONENT \"TAKE_DAMAGE\" } { *COMPONENT \"BRAIN_PLAYER\" }\n"
                              "{ *COMPONENT \"INVENTORY\" }\n"
                              "{ *COMPONENT \"STATS\" *PARAMS { *INVENTORY_SLOTS 6 *RELIC_SLOTS 5 } } }\n"},
    {"Archetypes/Enemy.def", "*NAME \"WORLD_ENEMY\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"ENEMIES\"\n"
                             "*COMPONENTS { { *COMPONENT \"TAKE_DAMAGE\" } }\n"},
    // The effects that every take-damage definition acquires.
    {"Archetypes/BerserkerFx.def", "*NAME \"BERSERKER_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n"},
    {"Archetypes/PlayerDeadFx.def", "*NAME \"PLAYER_DEAD_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n"},
    // What the inventories carry.
    {"Archetypes/Potion.def", "*NAME \"FUZZ_POTION\" *ENTITY_PROFILE \"DYNAMIC_SMALL\" *COMPONENTS { { *COMPONENT \"PICKUP\"\n"
                              "*PARAMS { *PICKUPTYPE \"HEALTHPOTION\" *EQUIPABLE 1 *USABLE 1 } } }\n"},
    {"Archetypes/Relic.def", "*NAME \"FUZZ_RELIC\" *ENTITY_PROFILE \"DYNAMIC_SMALL\" *COMPONENTS { { *COMPONENT \"PICKUP\"\n"
                             "*PARAMS { *PICKUPTYPE \"RELIC\" *EQUIPABLE 1\n"
                             "*ACTIONS { { *TYPE \"REGISTER\" *REGISTER_TYPE \"EXTRA_LIFE\" } } } } }\n"},
    {"Archetypes/Weapon.def", "*NAME \"FUZZ_WEAPON\" *ENTITY_PROFILE \"DYNAMIC_SMALL\" *COMPONENTS { { *COMPONENT \"PICKUP\"\n"
                              "*PARAMS { *PICKUPTYPE \"WEAPON\" *EQUIPABLE 1\n"
                              "*ACTIONS { { *TYPE \"REGISTER\" *REGISTER_TYPE \"THORNS\" } } } } }\n"},
};

constexpr std::uint32_t kCarryingPlayers = 2;
constexpr const char* kCarried[] = {"FUZZ_WEAPON", "FUZZ_RELIC",  "FUZZ_RELIC",  "FUZZ_RELIC",
                                    "FUZZ_RELIC",  "FUZZ_RELIC",  "FUZZ_WEAPON", "FUZZ_WEAPON",
                                    "FUZZ_POTION", "FUZZ_POTION", "FUZZ_POTION", "FUZZ_WEAPON"};

CComponentInventory* InventoryOf(CWorld& world, std::uint32_t slot)
{
    const CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(slot);
    CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
    return avatar ? dynamic_cast<CComponentInventory*>(avatar->GetComponent(COMPONENT_INVENTORY)) : nullptr;
}

void FillInventories(CWorld& world)
{
    for (std::uint32_t slot = 0; slot < kCarryingPlayers; ++slot) {
        CComponentInventory* inventory = InventoryOf(world, slot);
        Check(inventory != nullptr);
        inventory->GetEntity()->SetOwnerPlayerIndex(static_cast<std::uint8_t>(slot));
        inventory->Update(0.0f); // the slot counts from the stats
        inventory->AddGold(500);
        for (const char* name : kCarried) {
            const CHandle<CEntity> item = world.GetEntityManager()->SpawnEntity(
                0, name, inventory->GetEntity()->GetPosition(), {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
            Check(inventory->PickUpItem(item));
        }
    }
}

// Every carried item is carried once, by one inventory, and the gold is in range.
void CheckInventories(CWorld& world)
{
    std::set<const CEntity*> held;
    for (std::uint32_t slot = 0; slot < kCarryingPlayers; ++slot) {
        const CComponentInventory* inventory = InventoryOf(world, slot);
        if (!inventory)
            continue;
        Check(inventory->GetGold() <= CComponentInventory::kMaxGold);
        const auto keep = [&](const SInventorySlot& record) {
            if (const CEntity* item = record.item.Get())
                Check(held.insert(item).second);
        };
        keep(inventory->GetWeaponSlot());
        for (const SInventorySlot& record : inventory->GetSlots())
            keep(record);
    }
}

std::string root;

void WriteWhole(const std::string& path, const char* text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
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
    root = (parent / ("fjt-fuzz-requests-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(root + "DataCommon/Archetypes");
    std::filesystem::create_directories(root + "DataCommon/DungeonTemplates");
    for (const auto& [path, text] : kFiles)
        WriteWhole(root + "DataCommon/" + path, text);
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
    if (size > (1u << 14))
        return 0;
    CWorld world;
    if (!world.Init(1, nullptr))
        std::abort();
    for (std::uint32_t slot = 0; slot < 4; ++slot)
        world.GetPlayerManager()->SetPlayerState(slot, PLAYER_STATE_ACTIVE);
    FillInventories(world);

    std::size_t at = 0;
    const auto left = [&]() { return size - at; };
    while (left() >= 1) {
        const std::uint8_t tag = data[at++];
        if (tag == 0) {
            if (left() < 3)
                break;
            const auto kind = static_cast<std::int8_t>(data[at]);
            const std::uint8_t sender = data[at + 1];
            std::size_t length = data[at + 2];
            at += 3;
            if (length > left())
                length = left();
            CBitReader reader(data + at, length);
            world.BroadcastMessage(kind, sender, reader);
            at += length;
        } else if (tag == 1) {
            if (left() < 2)
                break;
            const std::uint8_t levelIndex = data[at];
            std::size_t length = data[at + 1];
            at += 2;
            if (length > left())
                length = left();
            const std::string name(reinterpret_cast<const char*>(data + at), length);
            at += length;
            const bool loaded = world.ChangeLevel(name, levelIndex);
            // No template exists on this data root.
            Check(!loaded);
        } else if (tag == 2) {
            world.Update(1.0f / 30.0f);
        } else {
            break;
        }
        Check(world.IsInitialised());
        CheckInventories(world);
    }
    return 0;
}
