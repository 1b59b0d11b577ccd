// One component block of any shape: the first byte chooses one of the
// registered COMPONENT keys or one of the client-only keys that the
// archetype manager's fallback factory makes (both sides load those), the
// second how the archetype manager is made (with or without a physics world,
// with or without the server's meta manager, or none at all), and the rest is
// the text of its PARAMS block. The definition is made, its resources acquired
// and released through managers that hold nothing, and it is released. A
// pickup also answers its look-ups by key (no key, key 1 and the input's last
// two bytes) while its resources are held and after.
// Tree brains find two small tree files on a data root in memory (tmpfs
// where the machine has one). Nothing crashes, overruns or leaks.

#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ServerMetaManager.h"
#include "game/world/physics/PhysicWorld.h"
#include "platform/MessageBox.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Every key the definition factory has a class for.
constexpr const char* kKeys[] = {
    "LIFE_TIME", "BRAIN", "BRAIN_COMPOUND", "BRAIN_PLAYER", "BRAIN_CHASE_ENEMY", "BRAIN_SHOOT_ENEMY",
    "BRAIN_LASER_TOWER", "BRAIN_ROTATIVE_TOWER", "BRAIN_CANNON", "BRAIN_SPIKES_BLOCK", "BRAIN_SPIKES",
    "BRAIN_DAMAGERAY", "BRAIN_TOTEMSLOW", "PHYSIC", "RAY", "ACTION_ON_COLLISION", "ACTION_ON_EVENT",
    "SPAWN_ON_DEATH", "SPAWN_ON_DESTROY", "SPAWN_ON_CREATE", "DAMAGE", "TAKE_DAMAGE", "ANIMATION", "DOOR",
    "NAVIGATION", "SHOOT", "ATTACK", "INVENTORY", "PICKUP", "STATS", "SHOOTINFO", "BRAIN_SHOOTSEEK",
    "BRAIN_ORBIT", "BRAIN_SHOOTBOOMERANG", "BRAIN_CIRCLE", "BRAIN_FOLLOWER", "OFFSCREEN_ARROW", "CAST", "LEVEL",
    "BRAIN_GOTOENTITY", "BRAIN_WALL_BOUNCE", "EFFECTAREA", "AMBUSH", "USABLE", "USABLE_COMPOUND", "USABLE_DROP",
    "USABLE_ANIM", "USABLE_DRAG", "BRAIN_ATTACK_ENEMY", "BRAIN_COMPOUND_BASICENEMY", "BRAIN_BEHAVIOUR_TREE",
    "BRAIN_ACTION_TREE", "DIALOG", "BRAIN_IDLE", "TRIGGER", "SHOCKWAVE", "TRAIL", "INVULNERABLE_AURA",
    "VAMPIRISM", "USABLE_BUFF", "USABLE_SKILL", "USABLE_VENDOR", "CUSTOMIZATION", "PLAYERSPAWN", "SPAWNER",
    "BUFFS", "BRAIN_FLAG", "BRAIN_KOHTOKEN", "LAG_COMPESATION", "USABLE_PHYSIC_DISABLE", "AUDIO",
    "USABLE_EVENT", "ELECTRIC_FENCE", "USABLE_WORLD_EVENT", "USABLE_DOOR", "AUTOMATIC_DOOR", "USABLE_LIGHT",
    "USABLE_ALTAR_GOD", "USABLE_RESURRECT", "SHOP", "TAVORAK", "SNAKE", "BUMPER", "ACCELERATOR", "MAGNET",
    "SYNCHRONIZATION", "ENERGYBALL", "LEVEL_STATS", "LOA", "SPECIAL_ENEMY", "ACTION_IF_PERSISTENT_EVENT",
    "INCREASING_AREA",
};
constexpr std::size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

// What only the fallback makes, and two names that neither factory makes.
constexpr const char* kFallbackKeys[] = {
    "VISUALIZATION", "VISUALIZATION_EDITOR", "FOCUS_POINT", "LIGHT", "FX", "PLAYER_CIRCLE", "UPDATEMINIMAP",
    "PLAYER_GUI", "QUESTGIVER", "NULL",
};
constexpr std::size_t kFallbackKeyCount = sizeof(kFallbackKeys) / sizeof(kFallbackKeys[0]);
constexpr std::size_t kMadeByFallback = 8;

std::string root;

void AskPickup(const IComponentDef* def, std::uint16_t inputKey)
{
    const auto* pickup = dynamic_cast<const CComponentPickupDef*>(def);
    if (!pickup)
        return;
    for (const std::uint16_t key : {std::uint16_t(0), std::uint16_t(1), inputKey}) {
        pickup->GetInventoryTexture(key);
        pickup->GetInventoryTextureHandle(key);
        pickup->GetRandomName(key);
        pickup->GetRandomDesc(key);
        std::string text;
        pickup->BuildStatsText(text, key, 1);
        std::uint32_t gold = 0;
        CVector3 scale;
        CColor colour;
        std::int32_t model = -1;
        std::int32_t texture = -1;
        pickup->GetCoinVariant(key, &gold, &scale, &colour, &model, &texture);
    }
}

void WriteWhole(const std::string& path, const char* text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DefinitionBlock::SetSyntaxFaultReports(false);
    Platform::SetMessageBoxHeadless(true);
    for (const char* key : kKeys) {
        if (!GetComponentDefConstructor(ComponentTypeFromName(key)))
            std::abort(); // the list has fallen behind the factory
    }
    for (std::size_t i = 0; i < kFallbackKeyCount; ++i) {
        const std::string text = std::string("*COMPONENT \"") + kFallbackKeys[i] + "\"\n";
        DefinitionBlock::CDefNodeRef block;
        if (!block.LoadDefFromMemory("component.def", text.data(), text.size(), -1))
            std::abort();
        IComponentDef* def = CreateClientComponentDef(nullptr, block, "FUZZ");
        if ((def != nullptr) != (i < kMadeByFallback) || GetComponentDefConstructor(ComponentTypeFromName(kFallbackKeys[i])))
            std::abort(); // the list has fallen behind the fallback
        if (def)
            def->Release();
    }
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
    root = (parent / ("fjt-fuzz-components-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(root + "DataCommon/Trees");
    WriteWhole(root + "DataCommon/Trees/Tree.def", "{ *TYPE \"SEQUENCE\" }\n");
    WriteWhole(root + "DataCommon/Trees/Empty.def", "*NAME \"EMPTY\"\n");
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        std::abort();
    GetFileSystem()->SetDataRoot(root);
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");
    std::atexit([] {
        DestroyFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Keys appended after the registered ones, so that a seed keeps its key.
    const std::size_t pick = data[0] % (kKeyCount + kFallbackKeyCount);
    const char* key = pick < kKeyCount ? kKeys[pick] : kFallbackKeys[pick - kKeyCount];
    const std::uint8_t setting = data[1];
    std::string text = std::string("*COMPONENT \"") + key + "\"\n*PARAMS\n{\n";
    text.append(reinterpret_cast<const char*>(data + 2), size - 2);
    text += "\n}\n";
    DefinitionBlock::CDefNodeRef block;
    if (!block.LoadDefFromMemory("component.def", text.data(), text.size(), -1))
        return 0;

    CPhysicWorld physics(true);
    CServerMetaManager serverMeta;
    const bool withMeta = (setting & 4) && serverMeta.Init();
    CArchetypeManager manager(withMeta ? &serverMeta : nullptr, (setting & 1) ? &physics : nullptr, nullptr,
                              &CreateClientComponentDef);
    CArchetypeManager* used = (setting & 2) ? nullptr : &manager;
    IComponentDef* def = CreateComponentDef(used, block, "FUZZ");
    if (!def)
        return 0;
    def->HasClientPart();
    def->HasServerPart();
    def->HasChangedOnDisk();
    def->FindDef(def->GetBaseType(), def->GetType());
    const auto inputKey = static_cast<std::uint16_t>(data[size - 2] << 8 | data[size - 1]);
    def->AcquireCounted();
    def->AcquireCounted();
    AskPickup(def, inputKey);
    def->ReleaseCounted();
    def->ReleaseCounted();
    AskPickup(def, inputKey);
    def->Release();
    return 0;
}
