// What the server sends the client world: world commands of any id with any
// payload, 20-byte world headers of any content, match states, the slow
// motion and pause flags, local player blocks and states of any content for
// the local player's own components (its HUD), and client steps in between
// that show the lives announcements. A talking entity and a bumper stand in
// the world for every input: each command's payload is also tried as the
// bumper's bump word. Nothing crashes, a refused command blends nothing, and the
// time scale stays between the slow motion's and 1.
// Usable, vendor and door entities stand in the world with their flag words
// of any content, so the commands they read (shop offers, boxes shown and
// hidden) meet them too; their layouts and models are stand-ins, since the
// world has no GUI or renderer here.

#include "client/components/ClientComponentRegistry.h"
#include "game/components/ClientComponentFactory.h"
#include "tests/support/OfflineUsables.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/session/Snapshot.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/components/SnapshotLayout.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/ClientWorldStandins.h"
#include "core/BitStream.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeMetaManager.h"

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every blend it is asked for is checked against the templates it has.
class CCheckingServices final : public CRecordingClientWorldServices {
public:
    void BlendEnvironmentToTemplate(std::uint32_t index, float seconds) override
    {
        // The index is unsigned, so a negative value converted to it becomes huge and fails the
        // first test. NaN needs the isfinite test, because seconds < 0.0f is false for it.
        if (index >= templateCount || !std::isfinite(seconds) || seconds < 0.0f)
            std::abort();
    }
};

std::string root;
TestSupport::CFakeMetaManager* meta = nullptr;
CRecordingClientWorldClient* client = nullptr;
CCheckingServices* services = nullptr;
CClientWorld* world = nullptr;
// Runs on across inputs and is not set back with the world, so each snapshot is numbered one after
// the last. It wraps from 65535 to 0.
std::uint16_t tick = 0;

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Reads the input front to back; past its end every value is 0.
class CBytes {
public:
    CBytes(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool More() const { return at < size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    std::vector<std::uint8_t> Take(std::size_t count)
    {
        std::vector<std::uint8_t> out;
        // Stops at the end of the input, so the result can be shorter than asked: Take(8) with
        // three bytes left returns three. Callers have to go by the vector's size, not by the
        // count they passed.
        while (count-- > 0 && More())
            out.push_back(Byte());
        return out;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// The usables and doors, with their GUI and engine parts stood in for.
namespace UsablesAndDoors {

// Each name gets an index line from IndexLines and a file with a RELIC pickup from
// WriteArchetypes, so both follow when this list changes.
const char* const kStock[] = {"JUVO_ADD_PROJECTILE", "VARA_ARCANA", "AB_FIRETORNADO", "JUVO_STEADY_SHOT", "VARA_RAY",
                              "AB_FRENZY", "HEALTHPOTION", "VARA_ELEMENTAL", "AB_ARIETE"};
// The order sets the ids: Apply gives entry i the id 20 + i. Its loop bound of 3 has to match the
// length of this list.
const char* const kEntities[] = {"FUZZ_USABLE", "FUZZ_DOOR", "FUZZ_AUTO_DOOR"};

class CCompound final : public CComponentUsableCompoundClient {
public:
    using CComponentUsableCompoundClient::CComponentUsableCompoundClient;
    ~CCompound() override { Deinit(); }

protected:
    std::unique_ptr<IClientPanel> LoadPanel(std::int32_t, const char* layout) override
    {
        return std::make_unique<CRecordingPanel>(layout);
    }
    Engine::CEngineParticleWrapper* CreateParticles(std::int32_t, const std::string&) override
    {
        return new Engine::CEngineParticleWrapper(nullptr);
    }
};

void Register()
{
    for (const OfflineUsables::SClass& entry : OfflineUsables::kClasses)
        SetClientComponentConstructor(entry.type, entry.constructor);
}

// Each file listed here has to be written by WriteArchetypes under the same name.
std::string IndexLines()
{
    std::string lines = "{ *FILE \"Archetypes/Usables.def\" }\n{ *FILE \"Archetypes/Doors.def\" }\n"
                        "{ *FILE \"Archetypes/AutoDoor.def\" }\n";
    for (const char* name : kStock)
        lines += std::string("{ *FILE \"Archetypes/") + name + ".def\" }\n";
    return lines;
}

void WriteArchetypes(const std::string& dir)
{
    // The compound holds a vendor and a door as sub-components, so the flag words of one entity
    // are there for both to read.
    WriteText(dir + "Usables.def", "*NAME \"FUZZ_USABLE\" *ENTITY_PROFILE \"STATIC\"\n"
                                   "*COMPONENTS { { *COMPONENT \"USABLE_COMPOUND\" *PARAMS { *USE_TIME 2 "
                                   "*REQUIRE_ALL_PLAYERS 1 *DISSOLVE_AFTER_USE 1 *SUB_COMPONENTS { "
                                   "{ *COMPONENT \"USABLE_VENDOR\" } { *COMPONENT \"USABLE_DOOR\" } } } } }\n");
    WriteText(dir + "Doors.def", "*NAME \"FUZZ_DOOR\" *ENTITY_PROFILE \"STATIC\"\n"
                                 "*COMPONENTS { { *COMPONENT \"DOOR\" *PARAMS { *GUI_MESSAGE \"TEXT_X\" } } }\n");
    WriteText(dir + "AutoDoor.def", "*NAME \"FUZZ_AUTO_DOOR\" *ENTITY_PROFILE \"STATIC\"\n"
                                    "*COMPONENTS { { *COMPONENT \"AUTOMATIC_DOOR\" } }\n");
    for (const char* name : kStock)
        WriteText(dir + name + ".def", std::string("*NAME \"") + name +
                                           "\" *ENTITY_PROFILE \"STATIC\"\n"
                                           "*COMPONENTS { { *COMPONENT \"PICKUP\" *PARAMS { *PICKUPTYPE \"RELIC\" } } }\n");
}

// The three entities, ids 20 to 22, with flag words from the input.
void Apply(CBytes& in)
{
    CSnapshot snapshot;
    snapshot.Reset(++tick, 0, 0, 1);
    for (std::uint16_t i = 0; i < 3; ++i) {
        // The archetype is looked up by name, so its id does not depend on the order of the index.
        // The files are fixed, and a missing one is a setup error, hence the abort.
        const CArchetype* archetype = world->GetArchetypeManager().FindArchetype(kEntities[i]);
        if (!archetype)
            std::abort();
        SNetEntityState state;
        const std::vector<std::uint8_t> bytes = in.Take(8);
        // The first four bytes go into flags and the next four into flags2, low byte first, with
        // the shift starting again at byte 4. Bytes 01 02 00 00 80 add 0x201 to flags and 0x80 to
        // flags2.
        for (std::size_t b = 0; b < bytes.size(); ++b)
            (b < 4 ? state.flags : state.flags2) |= static_cast<std::uint32_t>(bytes[b]) << (8 * (b % 4));
        // Set after the input's bits are in, so that the entity is active and visible whatever the
        // input says.
        state.flags |= SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
        state.archetypeId = static_cast<std::uint16_t>(archetype->GetId());
        state.parentId = 0xFFFF;
        state.ownerPlayerIndex = 255;
        snapshot.AddEntityState(static_cast<std::uint16_t>(20 + i), state, snapshot.GetSequence());
    }
    // The snapshot is marked complete only once all three entities are in it, and is then handed
    // to the world.
    snapshot.SetComplete(true);
    world->ApplyWorldState(snapshot, 0);
}

} // namespace UsablesAndDoors

// The talking entity and the bumper, beside the usables' ids.
constexpr std::uint16_t kTalkerId = 30;
// Ids in this world must not collide: the local player uses 7, the usable and the doors 20 to 22,
// and the two machines 30 and 31.
constexpr std::uint16_t kBumperId = 31;

// Builds the fixed part of a machine's state. The flags are assigned and not merged, so the input
// has no say in them; FeedBumper then changes one field of the result.
SNetEntityState MachineState(const char* archetype)
{
    SNetEntityState state;
    const CArchetype* found = world->GetArchetypeManager().FindArchetype(archetype);
    if (!found)
        std::abort();
    state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
    state.archetypeId = static_cast<std::uint16_t>(found->GetId());
    state.parentId = 0xFFFF;
    state.ownerPlayerIndex = 255;
    return state;
}

void SpawnMachines()
{
    CClientEntityManager& entities = world->GetEntityManager();
    // The states go straight to the entity manager with its current apply counter, not through a
    // snapshot.
    entities.ApplyEntityState(kTalkerId, MachineState("FUZZ_TALKER"), entities.GetApplyCounter(), 0);
    entities.ApplyEntityState(kBumperId, MachineState("FUZZ_BUMPER"), entities.GetApplyCounter(), 0);
    // Without this check a machine that failed to spawn would go unnoticed, and the inputs would
    // run without it.
    if (!entities.GetEntityAnyState(kTalkerId).Get() || !entities.GetEntityAnyState(kBumperId).Get())
        std::abort();
}

// The first four bytes as the bumper's bump word.
void FeedBumper(const std::vector<std::uint8_t>& bytes)
{
    SNetEntityState state = MachineState("FUZZ_BUMPER");
    std::uint32_t word = 0;
    // A payload shorter than four bytes leaves the upper bytes at 0: 01 02 gives 0x0201, and an
    // empty payload gives 0.
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
        word |= std::uint32_t{bytes[i]} << (8 * i);
    // The field is reached through a pointer to member, so the snapshot layout decides which one
    // holds the bump word and nothing here repeats that choice.
    state.*SnapshotLayout::kBumpState = word;
    CClientEntityManager& entities = world->GetEntityManager();
    // The id is the one SpawnMachines used, so this state is meant for the bumper already there
    // and not for a second one.
    entities.ApplyEntityState(kBumperId, state, entities.GetApplyCounter(), 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DefinitionBlock::SetSyntaxFaultReports(false);
    Platform::SetMessageBoxHeadless(true);
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
    root = (parent / ("fjt-fuzz-client-world-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(root + "DataCommon/Archetypes");
    // The index has to list each archetype that is later looked up by name, since those lookups
    // abort when they find nothing.
    WriteText(root + "DataCommon/Archetypes/Index.def",
              "{ *FILE \"Archetypes/Prop.def\" }\n{ *FILE \"Archetypes/Player.def\" }\n"
              "{ *FILE \"Archetypes/Talker.def\" }\n{ *FILE \"Archetypes/Bumper.def\" }\n" +
                  UsablesAndDoors::IndexLines());
    UsablesAndDoors::WriteArchetypes(root + "DataCommon/Archetypes/");
    WriteText(root + "DataCommon/Archetypes/Talker.def",
              "*NAME \"FUZZ_TALKER\" *ENTITY_PROFILE \"STATIC\"\n"
              "*COMPONENTS { { *COMPONENT \"DIALOG\" *PARAMS { *DIALOG { { *STEP {\n"
              "{ *START_CONVERSATION { { *TEXT \"A\" } { *CHARACTER \"PLAYER\" *TEXT \"B\" *CAMERA_SHAKE 1 } } }\n"
              "{ *REQUIRE_CONFIRMATION 1 *IDLE_CONVERSATION { { *TEXT \"C\" *VOX \"V\" } } } } } } } } }\n");
    WriteText(root + "DataCommon/Archetypes/Bumper.def",
              "*NAME \"FUZZ_BUMPER\" *ENTITY_PROFILE \"STATIC\" *COMPONENTS { { *COMPONENT \"BUMPER\" } }\n");
    WriteText(root + "DataCommon/Archetypes/Player.def",
              "*NAME \"FUZZ_PLAYER\" *ENTITY_PROFILE \"CHARACTERS\" *IS_PLAYER 1\n"
              "*COMPONENTS { { *COMPONENT \"PLAYER_GUI\" } }\n");
    RegisterClientComponents();
    // Comes after RegisterClientComponents so that, for the types both of them set, the offline
    // constructors are the ones left in place.
    UsablesAndDoors::Register();
    // Holds only a comment, so it names nothing to preload. It is not in the index either.
    WriteText(root + "DataCommon/Archetypes/Preload.def", "// nothing to keep\n");
    WriteText(root + "DataCommon/Archetypes/Prop.def", "*NAME \"PROP\" *ENTITY_PROFILE \"STATIC\"\n");
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        std::abort();
    GetFileSystem()->SetDataRoot(root);
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");

    meta = new TestSupport::CFakeMetaManager();
    client = new CRecordingClientWorldClient();
    services = new CCheckingServices();
    world = new CClientWorld(client, services, meta);
    // Needs the files written, the file system mounted and the constructors registered, so it
    // stays after all three.
    if (!world->InitClientWorld())
        std::abort();
    std::atexit([] {
        // The world goes first because it was given pointers to the other three objects.
        delete world;
        delete services;
        delete client;
        delete meta;
        DestroyFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CBytes in(data, size);
    // The world lives through all inputs, so each one starts with a reset. The machines are
    // spawned after it, not before, so that they are there when the first operation runs.
    world->Reset();
    SpawnMachines();
    constexpr float dt = 1.0f / 30.0f;
    while (in.More()) {
        // Remainder 5 has no case of its own and falls to the default, a client step: byte 12
        // gives 5 and steps, while byte 13 gives 6 and feeds the usables.
        switch (in.Byte() % 7) {
        case 0: {
            // A command: its id, a payload length and the payload.
            const std::int32_t id = in.Byte();
            // The length byte is read before the payload and folded to 0 to 31: 40 asks for 8
            // bytes. The command gets the real size, which is smaller when the input runs out.
            const std::vector<std::uint8_t> payload = in.Take(in.Byte() % 32);
            CBitReader reader(payload.data(), payload.size());
            world->ProcessOnlineCommand(id, reader, payload.data(), payload.size());
            // Runs whether or not the world took the command, so the same bytes are tried in both
            // places.
            FeedBumper(payload);
            break;
        }
        case 1: {
            const std::vector<std::uint8_t> bytes = in.Take(SSnapshotHeader::kSize);
            SSnapshotHeader header;
            // Read gets the number of bytes really taken, and a header it refuses is not applied.
            if (header.Read(bytes.data(), bytes.size()))
                world->ApplyWorldHeader(header);
            break;
        }
        case 2: {
            const std::vector<std::uint8_t> bytes = in.Take(in.Byte());
            world->ReadMatchState(bytes.data(), bytes.size());
            break;
        }
        case 3: {
            // Bit 0 is slow motion, bits 1 and 2 are the pause flags and the top two bits are the
            // dialog state, 0 to 3. 0x85 gives slow motion on, the first pause flag off, the
            // second on and dialog state 2.
            const std::uint8_t flags = in.Byte();
            world->SetSlowMotion((flags & 1) != 0);
            world->SetPauseFlags((flags & 2) != 0, (flags & 4) != 0);
            world->SetDialogState(flags >> 6);
            break;
        }
        case 4: {
            // The local player's block and state, of any content.
            const CArchetype* player = world->GetArchetypeManager().FindArchetype("FUZZ_PLAYER");
            if (!player)
                std::abort();
            SNetPlayerBlock block;
            const std::vector<std::uint8_t> bytes = in.Take(SNetPlayerBlock::kSize);
            block.Read(bytes.data(), bytes.size());
            // Overwrites the id read from the input. It has to equal the one given to
            // SetLocalEntityId below, so that the block belongs to the local player.
            block.entityId = 7;
            SNetEntityState state;
            const std::vector<std::uint8_t> stateBytes = in.Take(SNetEntityState::kSize);
            state.Read(stateBytes.data(), stateBytes.size());
            state.flags |= SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
            // The archetype is fixed after the read so that the state goes to the player with the
            // PLAYER_GUI component; the fields not set here keep the input's content.
            state.archetypeId = static_cast<std::uint16_t>(player->GetId());
            state.parentId = 0xFFFF;
            state.ownerPlayerIndex = 255;
            world->SetLocalEntityId(7);
            CSnapshot snapshot;
            snapshot.Reset(++tick, 0, 0, 1);
            snapshot.SetLocalPlayerState(block, state);
            snapshot.SetComplete(true);
            // Both calls take the same snapshot, the server state before the world state.
            world->ApplyServerState(snapshot);
            world->ApplyWorldState(snapshot, 0);
            break;
        }
        case 6:
            UsablesAndDoors::Apply(in);
            break;
        default:
            world->Update(dt);
            world->Interpolate(dt, 0.5f);
            break;
        }
        const float scale = world->GetTimeScale();
        // Written as a negated range so that NaN, which fails both comparisons, aborts as well.
        // The margin of 1e-5 allows for float rounding: 1.000005 passes and 1.1 does not. It is
        // tested after each operation, not only after steps.
        if (!(scale >= CClientWorld::kSlowMotionScale - 1e-5f && scale <= 1.0f + 1e-5f))
            std::abort();
    }
    return 0;
}
