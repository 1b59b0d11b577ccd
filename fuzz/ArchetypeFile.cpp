// One archetype file of any shape behind a fixed index, on a data root in
// memory (tmpfs where the machine has one): the index also names a fixed base
// and the input a second time (a duplicate NAME). Every archetype is loaded,
// resolved, acquired, reloaded and released; then the same bytes are read as an
// archetype set, which is acquired, picked from and released. Every component
// block goes to the game's own definition class for its type, so whole files
// reach the real loaders and their acquisitions. Nothing crashes, overruns or
// leaks.

#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ArchetypeSet.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeMetaManager.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr const char* kIndex = "{ *FILE \"Archetypes/Fuzz/Base.def\" }\n"
                               "{ *FILE \"Archetypes/Fuzz/Input.def\" }\n"
                               "{ *FILE \"Archetypes/Fuzz/Input.def\" }\n";
constexpr const char* kBase = "*NAME \"FUZZ_BASE\" *ENTITY_PROFILE \"CHARACTERS\" *PRIORITY 2\n"
                              "*ROGUE_LIKE_TEXTURE \"Textures/RogueLike/Base.tex\"\n"
                              "*COMPONENTS { { *COMPONENT \"LIFE_TIME\" } { *COMPONENT \"PHYSIC\" } }\n";

std::string root;

void WriteWhole(const std::string& path, const char* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DefinitionBlock::SetSyntaxFaultReports(false);
    Platform::SetMessageBoxHeadless(true);
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
    root = (parent / ("fjt-fuzz-archetypes-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(root + "DataCommon/Archetypes/Fuzz");
    WriteWhole(root + "DataCommon/Archetypes/Index.def", kIndex, std::char_traits<char>::length(kIndex));
    WriteWhole(root + "DataCommon/Archetypes/Fuzz/Base.def", kBase, std::char_traits<char>::length(kBase));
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
    const char* path = "Archetypes/Fuzz/Input.def";
    WriteWhole(root + "DataCommon/" + path, reinterpret_cast<const char*>(data), size);

    TestSupport::CFakeMetaManager meta;
    // Some textures fail, so failed acquisitions run too.
    if (size > 0 && (data[0] & 1))
        meta.textures.missing.insert("Textures/RogueLike/Default.tex");
    CArchetypeManager manager(&meta, nullptr, nullptr, nullptr);
    if (!manager.LoadArchetypes())
        std::abort(); // the index is fixed and the game info always loads
    manager.ResolveAllBases();
    const std::uint32_t count = manager.GetArchetypeCount();
    for (std::uint32_t id = 0; id < count; ++id) {
        manager.AcquireArchetype(static_cast<std::uint16_t>(id));
        manager.AcquireArchetype(static_cast<std::uint16_t>(id));
    }
    for (std::uint32_t id = 0; id < count; ++id) {
        const CArchetype* archetype = manager.GetArchetype(static_cast<std::uint16_t>(id));
        archetype->IsUsable();
        archetype->HasFocusPoint();
        manager.FindArchetype(archetype->GetBaseName());
    }
    // A reload of everything while the acquisitions are held.
    for (std::uint32_t id = 0; id < count; ++id)
        manager.GetArchetype(static_cast<std::uint16_t>(id))->MarkChanged();
    manager.ReloadChangedArchetypes();
    for (std::uint32_t id = count; id > 0; --id) {
        manager.ReleaseArchetype(static_cast<std::uint16_t>(id - 1));
        manager.ReleaseArchetype(static_cast<std::uint16_t>(id - 1));
    }

    std::unique_ptr<CArchetypeSet> set(manager.LoadArchetypeSet(path));
    if (set) {
        set->AcquireArchetypes();
        for (float r : {-1.0f, 0.0f, 0.25f, 0.5f, 0.99999f, 1.0f, 2.0f})
            set->Pick(r, static_cast<std::uint32_t>(size), nullptr);
        set->ReleaseArchetypes();
    }
    return 0;
}
