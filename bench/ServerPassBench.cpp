// One server pass with four clients linked over the in-process ring and 300
// always-updated entities with capsule bodies: the world's step
// (CWorld::Update) timed beside everything else of the pass in the same
// iterations (inputs, each client's snapshot built, coded and queued, and
// the links' sends). The rest is timed with the server suspended, which
// skips only the world's step; the ratio and the time per client are printed.
#include "bench/support/ChurnWorld.h"
#include "game/world/PlayerList.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"
#include "game/world/physics/PhysicsMemory.h"
#include "net/LogicSocket.h"
#include "net/Packet.h"
#include "net/Server.h"
#include "net/Sockets.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A walled field of moving capsules is stepped and sent to four clients, and the time is split
// between the world and the rest of the server pass. SWorldScene builds the field on the shared
// churn world, where each entity's CBodyPhysic creates a body and lists it in a static vector that
// the scene then pushes about. BM_ServerPass warms the scene up, runs the passes and adds its
// times to globals, from which main prints averages. Teardown runs in a fixed order: the server is
// detached and destroyed, the rings closed, the hand-made walls removed, and the world cleared
// last.
constexpr int kActors = 300;
constexpr int kClients = 4;
constexpr float kHalfField = 30.0f;
constexpr float kTick = 1.0f / 30.0f;

// A small generator with a fixed start, so the bodies get the same pushes in every run.
struct SRandom {
    std::uint32_t state = 12345;
    float Next(float low, float high)
    {
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly, and dividing by 2^24 gives a
        // fraction from 0 to just under 1. For -4 to 4, a value of 8388608 is one half and gives
        // 0.
        return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

struct SBox {
    CVector3 size;
    CVector3 centre;
    std::int32_t group;
};

// With size as full extents, the ground's top lies at y = 0 and the walls' inner faces at 30 on
// each side. The extra 2 in length takes ground and walls out to 31, which closes the corners.
const SBox kStatics[] = {
    {{2 * kHalfField + 2, 1, 2 * kHalfField + 2}, {0, -0.5f, 0}, COLLISION_GROUP_STATIC_GROUND},
    {{2 * kHalfField + 2, 3, 1}, {0, 1.5f, kHalfField + 0.5f}, COLLISION_GROUP_STATIC_WALL},
    {{2 * kHalfField + 2, 3, 1}, {0, 1.5f, -kHalfField - 0.5f}, COLLISION_GROUP_STATIC_WALL},
    {{1, 3, 2 * kHalfField + 2}, {kHalfField + 0.5f, 1.5f, 0}, COLLISION_GROUP_STATIC_WALL},
    {{1, 3, 2 * kHalfField + 2}, {-kHalfField - 0.5f, 1.5f, 0}, COLLISION_GROUP_STATIC_WALL},
};

// Lays the actors out in 15 rows of 20, 2.5 apart: actor 45 is column 5, row 2, at x = -11.5, z =
// -13. The grid spans -24 to 23.5 by -18 to 17, inside the walls.
CVector3 ActorStart(int i)
{
    const int side = 20;
    return {static_cast<float>(i % side) * 2.5f - 24.0f, 1.0f, static_cast<float>(i / side) * 2.5f - 18.0f};
}

// A physics component with a capsule body in the world's physics world.
class CBodyPhysic final : public CComponentPhysic {
public:
    CBodyPhysic(CEntity* entity, const IComponentDef* def) : CComponentPhysic(entity, def) {}
    ~CBodyPhysic() override
    {
        // Null when PostInit never ran or made no body.
        if (own != nullptr)
            own->GetWorld()->DestroyBody(own);
    }
    bool PostInit() override
    {
        CPhysicWorld* physics = Bench::ChurnWorld().GetPhysicWorld();
        CPhysicShape* capsule = physics->CreateCapsuleShape(0.4f, 1.8f);
        own = physics->CreateBody(true, COLLISION_GROUP_CHARACTERS, 0, 0, capsule, GetEntity()->GetPosition(),
                                  CQuaternion::IDENTITY, 1, 0, 0, 1, 0, 0.5f, 0);
        // Drops this method's own hold on the shape, needed whether or not the body was made, so
        // it comes before the null test.
        capsule->Release();
        if (own == nullptr)
            return false;
        own->SetOwner(GetEntity());
        bodies.push_back(own);
        return true;
    }
    // Plain pointers without ownership. A component does not take its entry out when it dies, so
    // the list may be used only while all the entities live; Stop empties it before clearing the
    // world.
    static std::vector<CPhysicBody*> bodies;

private:
    CPhysicBody* own = nullptr;
};
std::vector<CPhysicBody*> CBodyPhysic::bodies;

struct SWorldScene {
    bool Start()
    {
        if (!Bench::StartChurnWorld(data))
            return false;
        // Must come before the first CreateEntity, so that the entities' physics components are
        // CBodyPhysic and add their bodies to the list.
        SetComponentConstructor(COMPONENT_PHYSIC, &Bench::MakeChurnComponent<CBodyPhysic>);
        CWorld& world = Bench::ChurnWorld();
        CPhysicWorld* physics = world.GetPhysicWorld();
        for (const SBox& box : kStatics) {
            CPhysicShape* shape = physics->CreateBoxShape(box.size);
            walls.push_back(physics->CreateBody(false, box.group, 0, 0, shape, box.centre, CQuaternion::IDENTITY, 0, 0,
                                                0, 1, 0, 0.5f, 0));
            shape->Release();
        }
        for (std::uint32_t slot = 0; slot < kClients; ++slot)
            world.GetPlayerManager()->SetPlayerState(slot, PLAYER_STATE_ACTIVE);
        CEntityManager& entities = *world.GetEntityManager();
        for (int i = 0; i < kActors; ++i) {
            const CHandle<CEntity> made = entities.CreateEntity(2, Bench::Churn(), ActorStart(i), CVector3(), {}, -1,
                                                                CComponentParamsMap(), 0, false, 0, 0);
            if (!made.IsValid())
                return false;
        }
        // Valid handles alone do not prove that bodies exist, so the bodies are counted too: one
        // for each actor, or the scene has failed.
        return static_cast<int>(CBodyPhysic::bodies.size()) == kActors;
    }
    void Step()
    {
        // Fresh sideways speeds on every step keep the bodies moving and colliding instead of
        // coming to rest. The braces fix the order of the two draws, x before z.
        for (CPhysicBody* body : CBodyPhysic::bodies)
            body->SetLinearVelocity({random.Next(-4, 4), 0, random.Next(-4, 4)});
        Bench::ChurnWorld().Update(kTick);
    }

    // Destroyed before the world goes: it does not own what was made on it by hand.
    void Stop()
    {
        for (CPhysicBody* wall : walls)
            if (wall != nullptr)
                wall->GetWorld()->DestroyBody(wall);
        walls.clear();
        CBodyPhysic::bodies.clear();
        Bench::ChurnWorld().Clear();
    }

    Bench::SChurnDataRoot data{"serverpass"};
    std::vector<CPhysicBody*> walls;
    SRandom random;
};

// Sums over all passes, in seconds and bytes; they are global because main reads them after the
// benchmark has returned.
double gWorldSeconds = 0;
double gRestSeconds = 0;
std::int64_t gPasses = 0;
std::size_t gSnapshotBytes = 0;

void BM_ServerPass(benchmark::State& state)
{
    SWorldScene scene;
    if (!scene.Start() || !InitSockets()) {
        state.SkipWithError("the scene did not build");
        return;
    }
    CWorld& world = Bench::ChurnWorld();
    CLogicSocket serverRing;
    CLogicSocket clientRing;
    SLogicSocketSetup setup;
    // One setup opens both ends of the ring, with only serverEnd changed between the two calls.
    setup.serverEnd = true;
    serverRing.Open(setup);
    setup.serverEnd = false;
    clientRing.Open(setup);
    {
        // The block ends the server's life before the rings it points to are closed and the
        // sockets shut down.
        CServer server(kClients, SGameSettings());
        server.SetWorld(&world);
        world.SetServer(&server);
        server.SetSockets(&serverRing, nullptr);
        // Remote clients, so that each snapshot is coded against its base under the default budget.
        for (int slot = 0; slot < kClients; ++slot) {
            server.GetSlot(slot)->SetState(CLIENT_SLOT_IN_GAME);
            server.GetSlot(slot)->OpenLink(SNetAddress::FromSide(0), 0, 1);
        }
        server.SetKilobytesPerClient(0);
        std::uint8_t drain[kReceiveBufferBytes];
        std::int64_t now = 0;
        using Clock = std::chrono::steady_clock;
        // Thirty untimed steps, one second of simulated time, let the actors leave their starting
        // grid before measuring begins.
        for (int i = 0; i < 30; ++i)
            scene.Step();
        for (auto _ : state) {
            // One tick in nanoseconds, matching kTick, so the links' clock keeps pace with the
            // world.
            now += 33333333;
            // The same push as in Step, written out here so that it falls before the timer starts.
            for (CPhysicBody* body : CBodyPhysic::bodies)
                body->SetLinearVelocity({scene.random.Next(-4, 4), 0, scene.random.Next(-4, 4)});
            const auto t0 = Clock::now();
            world.Update(kTick);
            const auto t1 = Clock::now();
            // The world has already been stepped above; left unsuspended, server.Update would step
            // it again and the second step would be counted with the rest.
            server.SetSuspended(true);
            server.ReceiveLinks(now);
            server.Update(kTick);
            // Sends after Update, so the snapshots queued in this pass also leave in it and their
            // cost is counted here.
            server.SendLinks(now);
            server.SetSuspended(false);
            const auto t2 = Clock::now();
            gWorldSeconds += std::chrono::duration<double>(t1 - t0).count();
            gRestSeconds += std::chrono::duration<double>(t2 - t1).count();
            ++gPasses;
            // Reports t0 to t2 as the iteration's time, which leaves out the pushes before it and
            // the draining after it.
            state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
            // The clients' end takes the datagrams; nobody reads them.
            std::size_t size = 0;
            SNetAddress from;
            // Emptying the ring after each pass keeps old datagrams from piling up in it, and adds
            // up the sizes for main's bytes per pass.
            while (clientRing.Receive(drain, sizeof drain, size, from))
                gSnapshotBytes += size;
        }
        // The world holds a plain pointer to the server, so it is cleared before the server goes
        // at the end of the block.
        world.SetServer(nullptr);
    }
    serverRing.Close();
    clientRing.Close();
    ShutdownSockets();
    scene.Stop();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Manual time makes the library use SetIterationTime. The fixed 600 passes, 20 simulated seconds,
// also spare it trial runs to choose a count, each of which would build the scene again and add to
// the global sums.
BENCHMARK(BM_ServerPass)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace

int main(int argc, char** argv)
{
    // Installed before any benchmark runs, because the benchmark is what creates the physics
    // bodies and shapes.
    InstallPhysicsAllocHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // No passes are counted if a filter left the benchmark out or the scene failed to build; the
    // averages would then divide by zero.
    if (gPasses > 0) {
        // Mean microseconds per pass: 1.2 s over 600 passes gives 2,000.
        const double world = gWorldSeconds / static_cast<double>(gPasses) * 1e6;
        const double rest = gRestSeconds / static_cast<double>(gPasses) * 1e6;
        std::printf("server pass, %d ring clients, %d entities: CWorld::Update %.1f us, the rest %.1f us "
                    "(%.1f us per client), rest / world %.2f, %.0f bytes sent per pass\n",
                    kClients, kActors, world, rest, rest / kClients, world > 0 ? rest / world : 0.0,
                    static_cast<double>(gSnapshotBytes) / static_cast<double>(gPasses));
    }
    DestroyFileSystem();
    return 0;
}
