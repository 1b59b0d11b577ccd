// The eleven game-info files of any text, on a data root in memory (tmpfs
// where the machine has one). The input is cut at every byte 0x01 into up to
// twelve parts: parts 0 to 10 are the files in their load order (a file past
// the last part is absent), part 11 the archetype file behind the library's
// first FILE line, which always comes before the library part's own text.
// The game info loads, is looked up, acquires and releases its resources,
// first with the server's null managers, then with recording managers that
// refuse some names; after the release the recorders hold nothing. Nothing
// crashes, overruns or leaks.

#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "engine/resources/NullResourceManager.h"
#include "game/rules/GameInfo.h"
#include "game/rules/Skill.h"
#include "game/world/ArchetypeManager.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeMetaManager.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kFiles[] = {"masks.def",      "mainquests.def", "pins.def",         "gods.def",
                                  "skills.def",     "buffs.def",      "weapons.def",      "challenges.def",
                                  "tips.def",       "achievements.def", "library_juvos.def"};
constexpr std::size_t kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);
constexpr const char* kItemPath = "Archetypes/Fuzz/Item.def";
constexpr const char* kLibraryLine = "{ *FILE \"Archetypes/Fuzz/Item.def\" }\n";

class CNullMetaManager final : public IMetaManager {
public:
    IResourceManager* GetModelManager() override { return &null; }
    IResourceManager* GetDecalManager() override { return &null; }
    IResourceManager* GetAnimGraphManager() override { return &null; }
    IResourceManager* GetParticleSystemManager() override { return &null; }
    IResourceManager* GetRayManager() override { return &null; }
    IResourceManager* GetTextureManager() override { return &null; }
    IResourceManager* GetGUIManager() override { return &null; }
    IResourceManager* GetSoundBankManager() override { return &null; }
    IResourceManager* GetDebrisManager() override { return &null; }

private:
    CNullResourceManager null;
};

std::string root;

void WriteWhole(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Every name a recorder handed out is back to no reference.
void CheckReleased(TestSupport::CRecordingResourceManager& resources)
{
    for (const std::string& line : resources.log) {
        if (line.rfind("Acquire ", 0) == 0)
            Check(resources.Count(line.substr(8)) == 0);
    }
}

void LookUp(const CGameInfo& info, std::uint32_t number)
{
    const auto small = static_cast<std::uint8_t>(number);
    info.GetMaskDef(static_cast<std::int32_t>(small));
    std::int32_t index = -1;
    if (const SMaskInfo* mask = info.GetMaskDef(0))
        Check(info.FindMaskByName(mask->name, &index) != nullptr && index >= 0);
    Check(info.GetMainQuest(small) != nullptr);
    SPinInfo pin;
    info.CopyPinDef(small, pin);
    if (const SGodInfo* god = info.GetGodDef(small)) {
        for (std::size_t s = 0; s <= god->skills.size(); ++s)
            info.FindSkillDef(god->GetSkillName(s));
        info.FindGodByName(god->nameId);
    }
    info.GetSkillDefById(small);
    for (const CSkillDef* skill : info.GetSkillDefs()) {
        Check(skill->GetSteps() >= 1);
        skill->GetStepTexture(number);
    }
    if (const SBuffInfo* buff = info.GetBuffInfo(static_cast<std::uint16_t>(number)))
        Check(info.FindBuffInfo(buff->name) != nullptr);
    Check(info.GetWeaponCount() <= CGameInfo::kMaxWeapons);
    info.GetWeaponDef(info.FindWeaponId("WEAPON_TRIPLE"));
    info.GetChallengeDef(small);
    for (const auto& [name, entry] : info.GetLibraryTable())
        Check(info.FindLibraryEntry(name) == &entry);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DefinitionBlock::SetSyntaxFaultReports(false);
    Platform::SetMessageBoxHeadless(true);
    // The missing keys of arbitrary entries would fill the log.
    CGameInfo::SetLoadReports(false);
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
    root = (parent / ("fjt-fuzz-gameinfo-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(root + "DataCommon/GameInfo");
    std::filesystem::create_directories(root + "DataCommon/Archetypes/Fuzz");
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
    if (size > 65536)
        return 0;
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0x01 && parts.size() < kFileCount + 1)
            parts.emplace_back();
        else
            parts.back().push_back(static_cast<char>(data[i]));
    }
    for (std::size_t i = 0; i < kFileCount; ++i) {
        const std::string path = root + "DataCommon/GameInfo/" + kFiles[i];
        if (i < parts.size())
            WriteWhole(path, i + 1 == kFileCount ? kLibraryLine + parts[i] : parts[i]);
        else
            std::filesystem::remove(path);
    }
    WriteWhole(root + "DataCommon/" + kItemPath, parts.size() > kFileCount ? parts[kFileCount] : std::string());
    const std::uint32_t number = size > 0 ? data[0] | (static_cast<std::uint32_t>(data[size - 1]) << 8) : 0;

    {
        CNullMetaManager meta;
        CArchetypeManager manager(&meta, nullptr, nullptr, nullptr);
        CGameInfo info;
        Check(info.Load(&manager));
        LookUp(info, number);
        Check(info.AcquireResources(&manager));
        info.ReleaseResources(&manager);
    }
    {
        TestSupport::CFakeMetaManager meta;
        // The starting weapon's model fails when the first byte asks for it.
        if (number & 1)
            meta.models.missing.insert("Models/VaraDef.mdl");
        if (number & 2)
            meta.textures.missing.insert("");
        CArchetypeManager manager(&meta, nullptr, nullptr, nullptr);
        CGameInfo info;
        Check(info.Load(&manager));
        info.AcquireResources(&manager);
        // Gameplay's own references, taken and given back around the preload's.
        info.AcquireBuffResources(&meta, static_cast<std::uint16_t>(number));
        info.ReleaseBuffResources(&meta, static_cast<std::uint16_t>(number));
        info.ReleaseResources(&manager);
        info.ReleaseBuffResources(&meta, static_cast<std::uint16_t>(number));
        for (auto* resources : {&meta.models, &meta.textures, &meta.particleSystems})
            CheckReleased(*resources);
    }
    return 0;
}
