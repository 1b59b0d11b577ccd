// What clients send to the server world: a series of operations on a world
// with four players, each a tag byte and its fields. Tag 0 is a game message
// (kind, sender slot, payload length, payload) through BroadcastMessage with
// a bounded reader; tag 1 a level request by template name (level index,
// name length, name) through ChangeLevel; tag 2 a tick; anything else ends
// the input. A name longer than 63 characters or one of no template is
// refused, the world stays initialised, nothing crashes, overruns or leaks.
// The players' avatars carry a player brain, so the use and release requests
// reach its owner check and the emote requests (37) its byte check.
// Two vendors, one with the first player's window open, and an altar whose
// dialog talks to the first player hear the purchases (11, 12) and the
// answers (25 to 27): only the first player, whose window is open, ever
// buys, and no answer from another slot ends the talk.
// Tag 3 confirms a door prompt (request 22: door index, sender slot, payload
// length, payload after the door's id) on a level with a disabled and an open
// exit door: the disabled one opens only for a slot whose prompt is open.
// Players 0 and 1 carry full inventories (a weapon, five relics, six items: weapons and potions),
// so the inventory requests 0 to 5 move, use and drop real items: no item is
// ever held in two places and the gold stays in its range.

#include "core/BitStream.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentDialog.h"
#include "game/components/interaction/ComponentDoor.h"
#include "game/components/interaction/ComponentUsableDoor.h"
#include "game/components/interaction/ComponentUsableVendor.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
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
                             "{ *FILE \"Archetypes/Door.def\" }\n"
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
    // Vendors and the altar with what they hand out.
    {"Archetypes/Vendor.def", "*NAME \"VENDOR\" *ENTITY_PROFILE \"STATIC\" *COMPONENTS { { *COMPONENT \"USABLE_COMPOUND\"\n"
                              "*PARAMS { *CHARGES -1 *COOLDOWN 0 *SUB_COMPONENTS { { *COMPONENT \"USABLE_VENDOR\" } } } } }\n"},
    {"Archetypes/Altar.def",
     "*NAME \"GOD_ALTAR\" *ENTITY_PROFILE \"STATIC\" *COMPONENTS { { *COMPONENT \"DIALOG\" *PARAMS { *DIALOG {\n"
     "{ *TAG \"gift\" *STEP { { *ACTIONS { { *TYPE \"GOLD\" *NPARAM 5 } } } } }\n"
     "{ *TAG \"IDLE\" *STEP { { *START_CONVERSATION { { *TEXT \"IDLE\" } } } } } } } } }\n"},
    // Exit doors with their prompt.
    {"Archetypes/Door.def", "*NAME \"FUZZ_DOOR\" *ENTITY_PROFILE \"STATIC_WALL\" *ALLWAYS_UPDATE 1\n"
                            "*COMPONENTS { { *COMPONENT \"DOOR\" *PARAMS { *DOOR_TYPE \"NEW_STAGE\" } }\n"
                            "{ *COMPONENT \"USABLE_COMPOUND\" *PARAMS { *CHARGES -1 *COOLDOWN 0\n"
                            "*SUB_COMPONENTS { { *COMPONENT \"USABLE_DOOR\" } } } } }\n"},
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

constexpr const char* kStock[] = {"JUVO_ADD_PROJECTILE", "VARA_ARCANA", "AB_FIRETORNADO", "JUVO_STEADY_SHOT", "VARA_RAY",
                                  "AB_FRENZY", "HEALTHPOTION", "VARA_ELEMENTAL", "AB_ARIETE"};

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
    std::filesystem::create_directories(root + "DataCommon/GUI");
    for (const char* layout : {"Vendor", "AltarDialog", "Usable", "Using", "UsableLocked", "NoEnemyFree"})
        WriteWhole(root + "DataCommon/GUI/" + layout + ".gui", "*TYPE \"NULL\"\n");
    {
        std::ofstream index(root + "DataCommon/Archetypes/Index.def", std::ios::app);
        index << "{ *FILE \"Archetypes/Vendor.def\" }\n{ *FILE \"Archetypes/Altar.def\" }\n";
        for (const char* name : kStock) {
            const std::string file = std::string("Archetypes/Stock") + name + ".def";
            WriteWhole(root + "DataCommon/" + file,
                       ("*NAME \"" + std::string(name) + "\" *ENTITY_PROFILE \"TRIGGERS\" *COMPONENTS { }\n").c_str());
            index << "{ *FILE \"" << file << "\" }\n";
        }
    }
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
    CEntityManager& entities = *world.GetEntityManager();
    const CHandle<CEntity> first = world.GetPlayerManager()->GetPlayerInSlot(0)->GetEntityHandle();
    CHandle<CEntity> vendors[2];
    for (CHandle<CEntity>& vendor : vendors) {
        vendor = entities.SpawnEntityWithDefaultTeam("VENDOR", {}, {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
        Check(vendor.IsValid());
    }
    auto* compound = dynamic_cast<CComponentUsableCompound*>(
        vendors[0].Get()->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND));
    Check(compound && compound->Use(first));
    const CHandle<CEntity> altar =
        entities.SpawnEntityWithDefaultTeam("GOD_ALTAR", {}, {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
    auto* dialog = altar.Get() ? dynamic_cast<CComponentDialog*>(altar.Get()->GetComponent(COMPONENT_DIALOG)) : nullptr;
    Check(dialog != nullptr);

    // Two doors far from the avatars: the first kept shut as the dungeon does.
    CHandle<CEntity> doors[2];
    for (int i = 0; i < 2; ++i) {
        doors[i] = world.GetEntityManager()->SpawnEntityWithDefaultTeam(
            "FUZZ_DOOR", CVector3(40.0f + 10.0f * i, 0.0f, 40.0f), {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
        Check(doors[i].IsValid());
    }
    const auto door = [&](int i) { return static_cast<CComponentDoor*>(doors[i].Get()->GetComponent(COMPONENT_DOOR)); };
    const auto prompted = [&](int i) {
        const auto* prompt = static_cast<const CComponentUsableDoor*>(
            doors[i].Get()->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_DOOR));
        for (std::uint32_t slot = 0; prompt && slot < CComponentUsableDoor::kPlayerSlots; ++slot) {
            if (prompt->IsPromptOpen(slot))
                return true;
        }
        return false;
    };
    door(0)->Disable();

    FillInventories(world);

    std::size_t at = 0;
    const auto left = [&]() { return size - at; };
    while (left() >= 1) {
        const bool wasEnabled = doors[0].Get() && door(0)->IsDoorEnabled();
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
            if (!dialog->IsTalking())
                dialog->StartSpeaking(first, false);
            const bool talking = dialog->IsTalking();
            const std::size_t entityCount = entities.GetEntityCount();
            world.BroadcastMessage(kind, sender, reader);
            at += length;
            // Only the first player's window is open: nobody else buys.
            Check(entities.GetEntityCount() <= entityCount || (kind == 11 && sender == 0));
            Check(!talking || sender == 0 || dialog->IsTalking());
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
        } else if (tag == 3) {
            if (left() < 3)
                break;
            const int index = data[at] & 1;
            const std::uint8_t sender = data[at + 1];
            // The top bit cuts the id to its first byte.
            const bool cut = (data[at + 2] & 0x80) != 0;
            std::size_t length = data[at + 2] & 0x7F;
            at += 3;
            if (length > left())
                length = left();
            std::uint8_t bytes[2 + 0x7F];
            std::size_t size = 0;
            if (const CEntity* target = doors[index].Get()) {
                bytes[size++] = static_cast<std::uint8_t>(target->GetId() & 0xFF);
                if (!cut)
                    bytes[size++] = static_cast<std::uint8_t>(target->GetId() >> 8);
            }
            for (std::size_t i = 0; i < length; ++i)
                bytes[size++] = data[at + i];
            at += length;
            CBitReader reader(bytes, size);
            world.BroadcastMessage(CComponentDoor::kConfirmCommand, sender, reader);
        } else {
            break;
        }
        Check(world.IsInitialised());
        if (!wasEnabled && doors[0].Get() && door(0)->IsDoorEnabled())
            Check(prompted(0));
        CheckInventories(world);
    }
    return 0;
}
