// Input records as clients send them: the data is cut into 12-byte records
// handed round the eight slots of a world's player list, every slot active,
// with a world step after each round. No avatar may then have a position,
// yaw or body place that is not finite.
#include "bench/support/ScratchDataRoot.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/session/PlayerInput.h"
#include "game/world/Entity.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "core/math/Quaternion.h"
#include "game/world/physics/PhysicBody.h"
#include "platform/MessageBox.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Caps one input at 64 steps of 1/30 s, a little over two simulated seconds. With eight slots and
// 12-byte records a round takes 96 bytes, so bytes past 6144 are never read.
constexpr int kMaxRounds = 64;

bool Finite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Aborting makes the fuzzer keep the input that led here; the text on stderr tells which value
// failed.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "not finite: %s\n", what);
        std::abort();
    }
}

// Runs once, from the static initializer in the entry point. Returns null when the file system or
// the world fails to start, which the caller turns into an abort.
CWorld* StartWorld()
{
    // Static, because the file system is pointed at this folder and goes on being used after the
    // function returns.
    static Bench::CScratchDataRoot data("player-input");
    data.Write("Archetypes/Index.def", "{ *FILE \"Archetypes/Player.def\" }\n");
    data.Write("Archetypes/Preload.def", "// Nothing preloaded.\n");
    data.Write("Archetypes/Player.def", "*NAME \"PLAYER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                        "*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n*IS_PLAYER 1\n*ALWAYS_PERSIST 1\n"
                                        "*COMPONENTS\n{\n    { *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"CAPSULE\" *RADIUS 0.5 *HEIGHT 2 } }\n"
                                        "    { *COMPONENT \"BRAIN_PLAYER\" }\n}\n");
    Platform::SetMessageBoxHeadless(true);
    DefinitionBlock::SetSyntaxFaultReports(false);
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        return nullptr;
    GetFileSystem()->SetDataRoot(data.root);
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");
    static CWorld world;
    if (!world.Init(1, nullptr))
        return nullptr;
    // The check after each step dereferences the player of every slot, so all of them are
    // activated here.
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot)
        world.GetPlayerManager()->SetPlayerState(slot, PLAYER_STATE_ACTIVE);
    return &world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first input and kept for later ones, so whatever PlacePlayersAt does not reset
    // carries over between inputs.
    static CWorld* world = StartWorld();
    if (world == nullptr) {
        std::fprintf(stderr, "the fuzz world did not build\n");
        std::abort();
    }
    CPlayerList& players = *world->GetPlayerManager();
    players.PlacePlayersAt(CVector3(10.0f, 0.0f, 10.0f));
    std::size_t offset = 0;
    // A round needs at least one whole record. With 30 bytes, slots 0 and 1 get one each, the
    // world steps once and the last 6 bytes are dropped.
    for (int round = 0; round < kMaxRounds && offset + SPlayerInput::kSize <= size; ++round) {
        for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount && offset + SPlayerInput::kSize <= size; ++slot) {
            SPlayerInput input;
            input.Read(data + offset, SPlayerInput::kSize);
            offset += SPlayerInput::kSize;
            players.SetPlayerInput(slot, input);
        }
        world->Update(1.0f / 30.0f);
        // Covers slots that a short last round left without a record too.
        for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
            const CEntity* avatar = players.GetPlayerInSlot(slot)->GetEntityHandle().Get();
            // Has to come first, as the checks below dereference the avatar.
            Check(avatar != nullptr, "avatar gone");
            Check(Finite(avatar->GetPosition()), "position");
            Check(std::isfinite(avatar->GetYaw()) && std::isfinite(avatar->GetDisplayedYaw()), "yaw");
            const auto* physic = static_cast<const CComponentPhysic*>(
                const_cast<CEntity*>(avatar)->GetComponent(COMPONENT_PHYSIC));
            // Without a component or body, only the entity's own values are checked.
            if (physic && physic->GetBody()) {
                const CQuaternion turn = physic->GetBody()->GetRotation();
                Check(Finite(physic->GetBody()->GetPosition()), "body position");
                Check(std::isfinite(turn.x) && std::isfinite(turn.y) && std::isfinite(turn.z) && std::isfinite(turn.w),
                      "body rotation");
            }
        }
    }
    return 0;
}
