// An action list and a buff list of any shape: the first two bytes are the
// seed of the runtime list, the text up to the first zero byte is the body of
// an ACTIONS block and the text after it the body of a BUFF block, both inside
// a fixed component entry. The lists are loaded over an archetype manager that
// holds nothing, their resources acquired and released, and the actions
// created, then performed, updated and stopped by tag for thirty steps
// between two entities of a server world while the buffs go on and off. The
// kinds the game registers are used; a kind not built yet gets a plain action
// here, so the lists still have members. Nothing crashes, overruns or leaks.

#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/actions/ActionList.h"
#include "game/actions/BuffList.h"
#include "game/components/ComponentParams.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "platform/MessageBox.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG and the fuzzer
// keeps the failing input.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// A kind's stand-in for the fuzzer: loads like the base, does nothing.
class CPlainActionDef final : public IActionDef {
public:
    CPlainActionDef(CArchetypeManager* manager, EActionType kind) : IActionDef(manager), kind(kind) {}
    EActionType GetType() const override { return kind; }

private:
    EActionType kind;
};
// Takes its kind from the definition, so one class and one maker serve all kinds.
class CPlainAction final : public IAction {
public:
    CPlainAction(const IActionDef* def, IActionHandler* handler) : IAction(def, handler) {}
    EActionType GetType() const override { return GetDef()->GetType(); }
};
// The makers are registered as plain function pointers, which cannot carry a captured value, so
// the kind is a template argument and each kind gets its own function.
template <EActionType Kind> IActionDef* MakePlainDef(CArchetypeManager* manager)
{
    return new CPlainActionDef(manager, Kind);
}
IAction* MakePlainAction(const IActionDef* def, IActionHandler* handler)
{
    return new CPlainAction(def, handler);
}

// Registering returns the makers that were there before, so the plain pair goes in first and the
// earlier pair is put back when both of its makers exist. If either is null, the plain pair stays
// for both.
template <EActionType Kind> void FillKind()
{
    const SActionKindMakers previous = RegisterActionKind(Kind, {&MakePlainDef<Kind>, &MakePlainAction});
    if (previous.def != nullptr && previous.action != nullptr)
        RegisterActionKind(Kind, previous);
}

// The sequence starts at 0 and has kActionTypeCount - 1 members, so the + 1 covers kinds 1 to
// kActionTypeCount - 1 and leaves kind 0 alone.
template <std::int32_t... Kinds> void FillKinds(std::integer_sequence<std::int32_t, Kinds...>)
{
    (FillKind<static_cast<EActionType>(Kinds + 1)>(), ...);
}

// Holds definitions and runtime actions in one object. Both bases have a ClearActions, so calls to
// it must name the base they mean.
class CList : public IActionDefHandler, public IActionHandler {};
class CBuffs : public IBuffRegister {};

// Pairs of a path below DataCommon/ and the whole text of that file, written to disk before the
// file system is set up.
constexpr const char* kFiles[][2] = {
    {"Archetypes/Index.def", "{ *FILE \"Archetypes/Player.def\" }\n{ *FILE \"Archetypes/Target.def\" }\n"},
    // The world makes the players' avatars at Init.
    {"Archetypes/Player.def", "*NAME \"PLAYER\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"PLAYERS\"\n"
                              "*IS_PLAYER 1 *ALWAYS_PERSIST 1 *COMPONENTS { }\n"},
    {"Archetypes/Preload.def", "// nothing stays acquired\n"},
    {"Archetypes/Target.def", "*NAME \"FUZZ_TARGET\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"ENEMIES\"\n"
                              "*COMPONENTS { { *COMPONENT \"BUFFS\" } }\n"},
};

std::string root;
CGameInfo* gameInfo = nullptr;

void WriteWhole(const std::string& path, const char* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

// Wraps the input so that a body X under the key BUFF becomes *PARAMS { *BUFF { X } }, and returns
// the inner block. Braces in the input can close these blocks early. The load's result is not
// looked at, so text that fails to parse still reaches the list loaders.
DefinitionBlock::CDefNodeRef Parse(const std::string& key, const char* data, std::size_t size)
{
    std::string text = "*COMPONENT \"FUZZ\"\n*PARAMS\n{\n*" + key + "\n{\n";
    text.append(data, size);
    text += "\n}\n}\n";
    DefinitionBlock::CDefNodeRef ref;
    ref.LoadDefFromMemory("fuzz.def", text.data(), text.size(), -1);
    return ref.GetChild("PARAMS").GetChild(key);
}

} // namespace

// Runs once per process before the first input. What it sets up is shared by all inputs, while the
// world and the lists are made anew for each.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DefinitionBlock::SetSyntaxFaultReports(false);
    Platform::SetMessageBoxHeadless(true);
    FillKinds(std::make_integer_sequence<std::int32_t, kActionTypeCount - 1>());
    // Prefers the memory-backed directory when there is one. The process id in the folder name
    // keeps fuzzers running side by side from overwriting each other's files.
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
    root = (parent / ("fjt-fuzz-actions-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(root + "DataCommon/Archetypes");
    for (const auto& [path, text] : kFiles)
        WriteWhole(root + "DataCommon/" + path, text, std::char_traits<char>::length(text));
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        std::abort();
    GetFileSystem()->SetDataRoot(root);
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");
    gameInfo = new CGameInfo();
    for (const char* name : {"SLOW", "BURN", "TAUNT"})
        gameInfo->AddBuff(name);
    // atexit takes a plain function, so the lambda captures nothing and reaches root and gameInfo
    // as globals. The error code keeps remove_all from throwing on a file system error during
    // exit.
    std::atexit([] {
        delete gameInfo;
        DestroyFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Two bytes are needed for the seed; inputs above 65536 bytes are skipped.
    if (size < 2 || size > (1u << 16))
        return 0;
    // Low byte first: 0x34 0x12 gives 0x1234, so the seed is at most 0xFFFF.
    const std::uint32_t seed = data[0] | (static_cast<std::uint32_t>(data[1]) << 8);
    const char* text = reinterpret_cast<const char*>(data + 2);
    const std::size_t length = size - 2;
    // With 10 bytes of input, length is 8; a zero at text[3] gives 3 bytes of actions and 4 of
    // buffs starting at text[4]. Without a zero, all of the text is actions and the buff part is
    // empty.
    const void* zero = std::memchr(text, 0, length);
    const std::size_t actionsLength = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : length;
    const char* buffText = zero ? text + actionsLength + 1 : text + length;
    const std::size_t buffLength = zero ? length - actionsLength - 1 : 0;

    CWorld world;
    if (!world.Init(1, nullptr))
        std::abort();
    CEntityManager& entities = *world.GetEntityManager();
    const CHandle<CEntity> source = entities.SpawnEntityWithDefaultTeam("FUZZ_TARGET", {}, {}, {}, -1,
                                                                        CComponentParamsMap(), 0, false, 0, 0);
    const CHandle<CEntity> target = entities.SpawnEntityWithDefaultTeam("FUZZ_TARGET", {2.0f, 0.0f, 0.0f}, {}, {}, -1,
                                                                        CComponentParamsMap(), 0, false, 0, 0);
    Check(source.IsValid() && target.IsValid());

    CArchetypeManager manager(nullptr, nullptr, nullptr, nullptr);
    CList list;
    // Loading must succeed for any text, however broken; the same goes for the buffs below.
    Check(list.LoadActions(Parse("ACTIONS", text, actionsLength), &manager));
    CBuffs definitionBuffs;
    Check(definitionBuffs.LoadBuffs(Parse("BUFF", buffText, buffLength), gameInfo, "FUZZ"));
    for (const SBuffEntry& entry : definitionBuffs.GetBuffEntries())
        Check(entry.buff != nullptr);

    std::vector<IActionDef*> defs;
    list.CopyActionDefs(defs);
    // Acquiring may fail, since the manager holds no archetypes, but not for a list without
    // definitions. The release follows either way, so it must also cope with a partly acquired
    // list.
    Check(list.AcquireResources() || !defs.empty());
    list.IActionDefHandler::ReleaseResources();

    list.CreateActions(defs, seed);
    list.SetDefHandler(&list);
    Check(list.GetActions().size() <= defs.size());
    // A single definition or a nonzero seed limits the runtime list to three actions. With seed 0
    // and several definitions only the check above applies.
    if (defs.size() == 1 || (seed & 0xFFFFu) != 0)
        Check(list.GetActions().size() <= 3);

    CBuffs buffs;
    definitionBuffs.CopyBuffsTo(buffs);
    const std::uint32_t level = 2;
    const float angle = 0.5f;
    // Every third step uses the empty tag and the others walk through the definitions: with two of
    // them, step 1 takes defs[1] and step 2 takes defs[0]. Odd steps also pass an angle, even ones
    // null.
    for (std::uint32_t step = 0; step < 30; ++step) {
        std::string tag;
        if (!defs.empty() && step % 3 != 0)
            tag = defs[step % defs.size()]->GetTag();
        std::vector<IAction*> selection;
        list.SelectActionsByName(tag, selection);
        Check(list.HasActionsNamed(tag) == !selection.empty());
        list.PerformActions(source, target, step % 2 ? &angle : nullptr, &level, tag);
        // The pick is an index into the selection, so it is only checked when the selection has
        // members.
        if (list.IsRandom() && !selection.empty())
            Check(list.GetLastPick() < selection.size());
        list.UpdateActions(source, 1.0f / 30.0f);
        if (step % 4 == 3)
            list.StopActions(source, target, tag);

        // One call may add at most one affected entity per buff entry: with 2 before and 3
        // entries, no more than 5 after. Every fifth step applies the buffs with an invalid source
        // handle.
        const std::size_t before = buffs.GetAffectedEntities().size();
        buffs.ApplyBuffs(step % 5 == 0 ? CHandle<CEntity>() : source, target);
        Check(buffs.GetAffectedEntities().size() <= before + buffs.GetBuffEntries().size());
        // Happens on steps 6, 13, 20 and 27, which are even and odd in turn, so both values of the
        // flag are used.
        if (step % 7 == 6)
            buffs.RemoveBuffsFrom(target, step % 2 == 0);
        world.Update(1.0f / 30.0f);
    }
    buffs.RemoveAllBuffs();
    Check(buffs.GetAffectedEntities().empty());
    buffs.ReleaseBuffs();

    // Runtime actions refer to their definitions through GetDef, so they are cleared before the
    // definitions are. The world goes last, after everything that acted on its entities.
    list.IActionHandler::ClearActions();
    list.IActionDefHandler::ReleaseResources();
    list.IActionDefHandler::ClearActions();
    world.Clear();
    return 0;
}
