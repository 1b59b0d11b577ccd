// The states a server sends, as the client's entity manager takes them: the
// bytes fill snapshots (entity records with any archetype ids, flags, parent
// ids and half floats, NaN and infinities included, the local player's state
// and the three removal lists), and each is applied and followed by a client
// step with extrapolation on: the update, the save, restore and correction of
// the prediction, the extrapolation with its rays, the contacts and a physics
// step. Nothing crashes, and no value that is not finite reaches the client
// physics world or an entity's drawn position.

#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "core/math/MathUtils.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentFactory.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/session/NetSwitches.h"
#include "game/session/Snapshot.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicShape.h"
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

namespace {

// Stands in for the definition of whichever component type it is built with, so the archetypes
// load without that component's real class. It reports a client part in every case, while the
// server part is read from the block.
class CFuzzDef final : public IComponentDef {
public:
    CFuzzDef(CArchetypeManager* manager, EComponentType type) : IComponentDef(manager), type(type) {}
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override
    {
        const bool ok = IComponentDef::Load(params, archetypeName);
        // A missing SERVER_PART counts as true. FLASH sets it to 0 on both of its components,
        // which leaves that archetype without a server part.
        serverPart = params.GetBool("SERVER_PART", true);
        SetLoaded(ok);
        return ok;
    }
    EComponentType GetType() const override { return type; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return serverPart; }

private:
    EComponentType type;
    bool serverPart = true;
};

// The type is a template argument so that each instantiation is a plain function that already
// knows its type and needs no captured state.
template <EComponentType Type> IComponentDef* MakeDef(CArchetypeManager* manager)
{
    return new CFuzzDef(manager, Type);
}

void RequireFinite(const CVector3& v)
{
    // Rejects NaN and both infinities on each axis. The abort is what makes the fuzzer report the
    // input.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        std::abort();
}

// The body's velocity comes from the state's bytes, so that any half float,
// not finite ones included, is what the extrapolation reads.
class CFuzzPhysicClient final : public IClientComponent, public IPhysicClientAccess {
public:
    using IClientComponent::IClientComponent;
    EComponentType GetType() const override { return COMPONENT_PHYSIC; }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState&, bool) override
    {
        // The fields carry raw half-float bits for x and z. value54 is signed, so it is cast back
        // to its bit pattern first: -1024 becomes 0xFC00, which reads as minus infinity.
        velocity = {HalfToFloat(state.half52), 0.0f, HalfToFloat(static_cast<std::uint16_t>(state.value54))};
    }
    CVector3 GetVelocity() const override { return velocity; }
    void SetVelocity(const CVector3& value) override { velocity = value; }
    // Velocities may be NaN or infinite by design, so the check sits here, on the position worked
    // out from them. No body is moved.
    void MoveBodyTo(const CVector3& position) override { RequireFinite(position); }

private:
    CVector3 velocity;
};

class CFuzzClient final : public IClientComponent {
public:
    using IClientComponent::IClientComponent;
    EComponentType GetType() const override { return GetDef()->GetType(); }
};

IClientComponent* MakePhysic(CClientEntity* owner, const IComponentDef* def)
{
    return new CFuzzPhysicClient(owner, def);
}
IClientComponent* MakeClient(CClientEntity* owner, const IComponentDef* def)
{
    return new CFuzzClient(owner, def);
}

constexpr const char* kModes[] = {"NORMAL", "ROTATIVE", "NORMAL_ROTATIVE", "PROJECTILE", "PROJECTILE_NO_COLLISION",
                                  "RAY"};

std::string root;
TestSupport::CFakeMetaManager* meta = nullptr;
// Built once in LLVMFuzzerInitialize and shared by all inputs, so what an input puts in it has to
// be cleared before the next one.
CClientWorld* world = nullptr;

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Writes ten archetypes, numbered in the order of the add calls: 0 to 5 are the bolts, then HERO
// is 6, PROP 7, COIN 8 and FLASH 9. The loading loop expects std::size(kModes) + 4 files, so an
// archetype added here needs that 4 raised too.
void WriteArchetypes()
{
    const std::string folder = root + "DataCommon/Archetypes/Fuzz/";
    std::filesystem::create_directories(folder);
    int n = 0;
    auto add = [&](const std::string& text) { WriteText(folder + std::to_string(n++) + ".def", text); };
    for (const char* mode : kModes) {
        add(std::string("*NAME \"BOLT_") + mode + "\" *ENTITY_PROFILE \"PROJECTILES\" *EXTRAPOLATION_MODE \"" + mode +
            "\" *MAX_EXTRAPOLATION_MS 150 *COMPONENTS { { *COMPONENT \"PHYSIC\" } { *COMPONENT \"VISUALIZATION\" } }");
    }
    add("*NAME \"HERO\" *ENTITY_PROFILE \"CHARACTERS\" *IS_PLAYER 1 *LERP_POS_ON_CLIENT 1"
        " *COMPONENTS { { *COMPONENT \"PHYSIC\" } }");
    add("*NAME \"PROP\" *ENTITY_PROFILE \"STATIC\" *COMPONENTS { { *COMPONENT \"PHYSIC\" } }");
    add("*NAME \"COIN\" *ENTITY_PROFILE \"DYNAMIC_SMALL\" *HANDLE_UNDER_CURSOR 1"
        " *COMPONENTS { { *COMPONENT \"VISUALIZATION\" } }");
    add("*NAME \"FLASH\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { { *COMPONENT \"LIFE_TIME\" *PARAMS { *SERVER_PART 0 } }"
        " { *COMPONENT \"VISUALIZATION\" *PARAMS { *SERVER_PART 0 } } }");
}

// Reads the input front to back; past its end every value is 0.
class CBytes {
public:
    CBytes(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool More() const { return at < size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    std::uint16_t Word()
    {
        // The low byte is read in its own statement because the operands of | have no fixed order
        // of evaluation. Bytes 34 12 give 0x1234, and a lone last byte 34 gives 0x0034.
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// A record from a short form: ids and archetypes from small ranges so that
// entities meet again, or the whole record from the bytes.
SNetEntityState ReadState(CBytes& in, std::uint32_t archetypeCount)
{
    SNetEntityState state{};
    const std::uint8_t form = in.Byte();
    // The top bit picks the raw form, where ids and flags come from the input without limits.
    // Bytes missing at the end read as 0, so raw is filled in full.
    if (form & 0x80) {
        std::uint8_t raw[SNetEntityState::kSize];
        for (std::uint8_t& b : raw)
            b = in.Byte();
        state.Read(raw, sizeof raw);
        return state;
    }
    // The modulus goes two past the archetype count so that ids naming none turn up too: with ten
    // archetypes, form 23 gives 23 % 12 = 11.
    state.archetypeId = static_cast<std::uint16_t>(form % (archetypeCount + 2));
    const std::uint8_t flags = in.Byte();
    // One byte is spread over flags that lie far apart: 0x05 gives 0x41. Bit 0x40 is left out here
    // and goes to flags2, where it sets two bits at once.
    state.flags = (flags & 0x01 ? 0x1u : 0u) | (flags & 0x02 ? 0x2u : 0u) | (flags & 0x04 ? 0x40u : 0u) |
                  (flags & 0x08 ? 0x100000u : 0u) | (flags & 0x10 ? 0x200000u : 0u) |
                  (flags & 0x20 ? 0x20000000u : 0u) | (flags & 0x80 ? 0x8u : 0u);
    state.flags2 = flags & 0x40 ? 0x6000000u : 0u;
    for (std::int16_t& c : state.position)
        c = static_cast<std::int16_t>(in.Word());
    state.yaw = in.Word();
    state.yawSpeed = in.Word();
    const std::uint8_t parent = in.Byte();
    // Parents fall in 0 to 31, the range the main loop uses for entity ids, so a parent may be
    // present, absent or the entity itself. 0xFF becomes 0xFFFF, outside that range.
    state.parentId = parent == 0xFF ? 0xFFFF : parent % 32;
    state.half52 = in.Word();
    state.value54 = static_cast<std::int16_t>(in.Word());
    state.directionIndex = in.Byte();
    state.team = in.Byte() % 4;
    return state;
}

void CheckEntities(CClientEntityManager& manager)
{
    for (const auto& [id, entity] : manager.GetEntities()) {
        if (!entity->IsAlive())
            continue;
        RequireFinite(entity->GetPosition());
        RequireFinite(entity->GetPreviousPosition());
        RequireFinite(entity->GetSmoothedPosition());
        RequireFinite(entity->GetExtrapolationOffset());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DefinitionBlock::SetSyntaxFaultReports(false);
    Platform::SetMessageBoxHeadless(true);
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
    // The process id keeps parallel fuzzing jobs from overwriting each other's archetypes or
    // removing them at exit.
    root = (parent / ("fjt-fuzz-client-snapshots-" + std::to_string(::getpid()))).string() + "/";
    WriteArchetypes();
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        std::abort();
    GetFileSystem()->SetDataRoot(root);
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");
    SetComponentDefConstructor(COMPONENT_PHYSIC, &MakeDef<COMPONENT_PHYSIC>);
    SetComponentDefConstructor(COMPONENT_VISUALIZATION, &MakeDef<COMPONENT_VISUALIZATION>);
    SetComponentDefConstructor(COMPONENT_LIFE_TIME, &MakeDef<COMPONENT_LIFE_TIME>);
    SetClientComponentConstructor(COMPONENT_PHYSIC, &MakePhysic);
    SetClientComponentConstructor(COMPONENT_VISUALIZATION, &MakeClient);
    SetClientComponentConstructor(COMPONENT_LIFE_TIME, &MakeClient);
    SetClientExtrapolationEnabled(true);

    meta = new TestSupport::CFakeMetaManager();
    world = new CClientWorld(meta);
    if (!world->Init())
        std::abort();
    // The files are loaded by path, without an index. Their texts are fixed, so a failure means a
    // broken setup and not a finding.
    for (std::uint32_t i = 0; i < std::size(kModes) + 4; ++i) {
        const std::string path = "Archetypes/Fuzz/" + std::to_string(i) + ".def";
        if (!world->GetArchetypeManager().LoadArchetypeFile(path.c_str()))
            std::abort();
    }
    world->GetArchetypeManager().ResolveAllBases();
    // A wall for the rays to meet.
    CPhysicWorld& physics = world->GetPhysicWorld();
    CPhysicShape* shape = physics.CreateBoxShape({4.0f, 4.0f, 0.5f});
    physics.CreateBodySimple(false, COLLISION_GROUP_STATIC_WALL, 0, 0, shape, {0.0f, 0.0f, 3.0f}, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, 0);
    if (shape)
        shape->Release();
    std::atexit([] {
        // The loop walks a copy of the list, since destroying bodies while walking the world's own
        // list could invalidate the iteration. The world is deleted before meta, whose pointer it
        // was given.
        for (CPhysicBody* body : std::vector<CPhysicBody*>(world->GetPhysicWorld().GetBodies()))
            world->GetPhysicWorld().DestroyBody(body);
        delete world;
        delete meta;
        DestroyFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    });
    return 0;
}

// The input is a run of one-byte operations: op % 8 from 0 to 6 fills the snapshot or handles
// local entities, and 7 applies the snapshot and runs a step. Records gathered after the last 7
// are dropped unapplied.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CBytes in(data, size);
    CClientEntityManager& manager = world->GetEntityManager();
    manager.Init();
    const std::uint32_t archetypes = world->GetArchetypeManager().GetArchetypeCount();
    const std::uint32_t latency = in.Word() % 1000;
    // The same range as the record ids, so that entity records and removals can hit the local
    // player's own entity.
    const std::uint16_t localId = in.Byte() % 32;
    world->SetLocalEntityId(localId);
    constexpr float dt = 1.0f / 30.0f;

    std::uint16_t tick = 1;
    CSnapshot snapshot;
    snapshot.Reset(tick, 0, 0, 0);
    int steps = 0;
    // The step limit bounds the time one input can take. Every pass reads at least the operation
    // byte, so the loop also ends without it.
    while (in.More() && steps < 64) {
        const std::uint8_t op = in.Byte();
        switch (op % 8) {
        case 0:
        case 1: {
            const std::uint16_t id = in.Byte() % 32;
            // op % 8 leaves the high bits free: 0x80 is still case 0, but gives the record the
            // sequence number before the snapshot's own.
            const bool stale = op & 0x80;
            const SNetEntityState state = ReadState(in, archetypes);
            snapshot.AddEntityState(id, state, snapshot.GetSequence() - (stale ? 1 : 0));
            break;
        }
        case 2: snapshot.AddRemovedEntity(in.Byte() % 32); break;
        case 3: snapshot.AddDestroyedEntity(in.Byte() % 32); break;
        case 4: snapshot.AddKilledEntity(in.Byte() % 32); break;
        case 5: {
            SNetPlayerBlock block{};
            block.entityId = localId;
            snapshot.SetLocalPlayerState(block, ReadState(in, archetypes));
            break;
        }
        case 6: {
            const std::uint8_t which = in.Byte();
            // Bit 0 chooses between spawning and destroying: 3 spawns FLASH, 1 spawns COIN, and 6
            // with four local entities destroys the one at index 2. With none present, an even
            // byte does nothing.
            if (which & 1) {
                manager.SpawnLocalEntityByName(which & 2 ? "FLASH" : "COIN", {0.0f, 0.0f, 0.0f}, 0);
            } else if (!manager.GetLocalEntities().empty()) {
                CClientEntity* entity = manager.GetLocalEntities()[which % manager.GetLocalEntities().size()];
                manager.DestroyLocalEntity(entity, which & 4);
            }
            break;
        }
        default: {
            // The client world's order: the states, the removals, the local player.
            manager.ApplySnapshot(snapshot, latency);
            manager.RemoveEntities(snapshot.GetLeftEntities(), false, true);
            manager.RemoveEntities(snapshot.GetDestroyedEntities(), false, false);
            manager.RemoveEntities(snapshot.GetKilledEntities(), true, false);
            manager.ApplyLocalPlayerState(snapshot);
            // Checked before the step as well as after it, so a bad value from the snapshot shows
            // up before the step can change it.
            CheckEntities(manager);
            // One client step with its prediction replay.
            manager.SaveStates(localId);
            manager.UpdateExtrapolateAll(dt);
            manager.RestoreStates(localId);
            manager.UpdateLocalEntity(dt, localId);
            world->GetPhysicWorld().Step(dt, true, true, CPhysicWorld::kEveryEntity);
            manager.Update(dt);
            manager.ExtrapolateAll(dt, latency, localId);
            manager.UpdateVisuals(dt, 0.5f);
            manager.RenderAll(op & 0x80);
            // Reloads the archetypes while entities made from them exist. Operation 0x47 takes
            // this path, and 0xC7 also passes the set top bit to RenderAll.
            if (op & 0x40) {
                manager.BeginArchetypeReload();
                manager.FinishArchetypeReload();
            }
            CheckEntities(manager);
            ++steps;
            // Starts the next snapshot under a new tick, so that records already applied are not
            // applied again.
            snapshot.Reset(++tick, 0, 0, 0);
            break;
        }
        }
    }
    manager.Clear();
    return 0;
}
