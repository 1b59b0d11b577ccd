// Leaves out the shipped archetypes (its own three stand for them), the models, the sound device and the graph evaluation: the visualization draws nothing yet, banks are silent and each graph only advances its clock.
// One client-world frame of 300 client entities (each with visualization,
// audio, physics client and animation client; a quarter of them animated
// characters whose layers follow their snapshots, the rest props and
// pickups): snapshots applied, Update, UpdateVisuals and the render
// submission, on real Bullet bodies. Beside it, a plain loop over arrays
// doing the same position blends, quaternion turns and graph-time advances
// for 300 records.
#include "bench/support/AlternatingRounds.h"
#include "bench/support/ScratchDataRoot.h"
#include "client/components/ClientComponentRegistry.h"
#include "client/components/ComponentAnimationClient.h"
#include "core/files/FileSystem.h"
#include "core/math/MathUtils.h"
#include "core/math/Quaternion.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/ClientComponentFactory.h"
#include "game/components/SnapshotLayout.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeMetaManager.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs a whole client world through snapshot, update, visual and render steps and sets its time
// beside simple arithmetic on arrays. SWorld writes three archetype files to a scratch data root,
// starts the file system and the world on it, and brings the entities to life by applying their
// first snapshots. The benchmark alternates batches of world frames with batches of SPlain frames,
// keeps the fastest of each and leaves the results in two globals for main to print. If the setup
// stops early, the ready flag stays false and the benchmark is skipped.
constexpr int kEntities = 300;
// 75 entities, at indices 0 to 74; the remaining 225 are props and pickups.
constexpr int kCharacters = kEntities / 4;
constexpr float kStep = 1.0f / 30.0f;
constexpr float kFrame = 1.0f / 60.0f;

// A graph that keeps a clock per layer, as a played graph advances its states.
class CClockGraph final : public IClientAnimGraph {
public:
    void SetModel(Anim::IAnimableModelWrapper*) override {}
    void Update(float dt, float) override
    {
        // Taking away 1 instead of resetting to 0 keeps the overshoot: 0.99 plus 1/30 continues at
        // about 0.023. The limit matches the duration GetStateDuration reports.
        for (float& time : times) {
            time += dt;
            if (time > 1.0f)
                time -= 1.0f;
        }
    }
    bool SetStateByName(const char*) override { return true; }
    bool SetLayerState(std::int32_t layer, const char*) override
    {
        // The remainder maps whatever layer number is passed onto an existing clock; with one
        // clock that is always index 0. A state change restarts the clock.
        times[static_cast<std::size_t>(layer) % times.size()] = 0.0f;
        return true;
    }
    float GetStateDuration(const char*) const override { return 1.0f; }
    std::uint32_t GetLayerCount() const override { return 1; }
    const char* GetStateName(std::uint32_t, std::uint32_t index) const override
    {
        static const char* const kStates[] = {"Normal", "Run", "Attack"};
        // Null marks the end of the names. The three valid indices are the values 0 to 2 that
        // ApplyAll writes into the characters' snapshots.
        return index < 3 ? kStates[index] : nullptr;
    }
    void AddEventListener(Anim::IAnimEventListener*, std::uint32_t) override {}
    void RemoveEventListener(Anim::IAnimEventListener*) override {}

private:
    std::array<float, 1> times{};
};

// Replaces only the creation of the graph, so the rest of the animation component's code runs as
// it is in the measured frames.
class CBenchAnimation final : public CComponentAnimationClient {
public:
    using CComponentAnimationClient::CComponentAnimationClient;
    // Runs Deinit while this class is still intact, before the base destructor starts. The
    // qualified name makes it a direct call, not a virtual one.
    ~CBenchAnimation() override { CComponentAnimationClient::Deinit(); }

protected:
    std::unique_ptr<IClientAnimGraph> CreateGraph(std::int32_t graphId) override
    {
        // An id of -1 gives no graph; every other id gets a fresh clock, whichever graph file the
        // archetype named.
        return graphId == -1 ? nullptr : std::make_unique<CClockGraph>();
    }
};

IClientComponent* MakeAnimation(CClientEntity* owner, const IComponentDef* def)
{
    return new CBenchAnimation(owner, def);
}

// Each entry is a path and the file's text. SWorld picks by position: 0 for characters, 1 for
// props and 2 for pickups, so the order must stay.
const char* const kArchetypes[][2] = {
    {"Archetypes/Bench/Character.def", R"(*NAME "BENCH_CHARACTER"
*ENTITY_PROFILE "CHARACTERS"
*COMPONENTS
{
    { *COMPONENT "PHYSIC" *PARAMS { *SHAPE "CAPSULE" *RADIUS 0.5 *HEIGHT 2 *GRAVITY_MOD 0 } }
    { *COMPONENT "ANIMATION" *PARAMS { *ANIM_GRAPH "AnimGraphs/Enemy.ang" } }
    { *COMPONENT "VISUALIZATION" }
    { *COMPONENT "AUDIO" *PARAMS { *SOUND_BANK "SoundBanks/Enemy.def" } }
}
)"},
    {"Archetypes/Bench/Prop.def", R"(*NAME "BENCH_PROP"
*ENTITY_PROFILE "DYNAMIC_BIG"
*COMPONENTS
{
    { *COMPONENT "PHYSIC" *PARAMS { *SHAPE "BOX" *SIZE_X 1 *SIZE_Y 1 *SIZE_Z 1 *GRAVITY_MOD 0 } }
    { *COMPONENT "ANIMATION" *PARAMS { *ANIM_GRAPH "AnimGraphs/Chest.ang" } }
    { *COMPONENT "VISUALIZATION" }
    { *COMPONENT "AUDIO" *PARAMS { *SOUND_BANK "SoundBanks/Well.def" *EMITTER_SOUND "HUM" } }
}
)"},
    {"Archetypes/Bench/Pickup.def", R"(*NAME "BENCH_PICKUP"
*ENTITY_PROFILE "DYNAMIC_SMALL"
*COMPONENTS
{
    { *COMPONENT "PHYSIC" *PARAMS { *SHAPE "SPHERE" *RADIUS 0.3 *GRAVITY_MOD 0 } }
    { *COMPONENT "ANIMATION" *PARAMS { *ANIM_GRAPH "AnimGraphs/Chest.ang" } }
    { *COMPONENT "VISUALIZATION" }
    { *COMPONENT "AUDIO" *PARAMS { *SOUND_BANK "SoundBanks/Player.def" } }
}
)"},
};

// The scratch root and the meta manager are declared before the world, so they exist before it and
// outlast it. ready becomes true only on the constructor's last line, and only if the last entity
// exists.
struct SWorld {
    Bench::CScratchDataRoot data{"client-components"};
    TestSupport::CFakeMetaManager meta;
    std::unique_ptr<CClientWorld> world;
    std::vector<SNetEntityState> states;
    std::vector<std::uint16_t> ids;
    std::uint32_t frame = 0;
    bool ready = false;

    SWorld()
    {
        Platform::SetMessageBoxHeadless(true);
        RegisterClientComponents();
        // Comes after the general registration, so that this constructor is the one left in place
        // for animation components.
        SetClientComponentConstructor(COMPONENT_ANIMATION, &MakeAnimation);
        // The files must be on disk before the world is asked to load them further down.
        for (const auto& file : kArchetypes)
            data.Write(file[0], file[1]);
        if (!CreateFileSystem(CFileSystem::kDataVersion))
            return;
        CFileSystem* fileSystem = GetFileSystem();
        // The root is set between creating the file system and Init, so Init already works with
        // the scratch folder.
        fileSystem->SetDataRoot(data.root);
        if (!fileSystem->Init(CFileSystem::kDataVersion))
            return;
        fileSystem->SetBasePath("");
        world = std::make_unique<CClientWorld>(&meta, &CreateClientComponentDef);
        if (!world->Init()) {
            std::fprintf(stderr, "client components bench: the client world did not start\n");
            return;
        }
        std::vector<const CArchetype*> archetypes;
        for (const auto& file : kArchetypes) {
            // Pushed before the null test, so positions in this vector match those in kArchetypes.
            archetypes.push_back(world->GetArchetypeManager().LoadArchetypeFile(file[0]));
            if (!archetypes.back()) {
                std::fprintf(stderr, "client components bench: %s did not load\n", file[0]);
                return;
            }
        }
        for (int i = 0; i < kEntities; ++i) {
            // Past the characters, odd indices take pickups and even ones props: 75 gives 1 + 1 =
            // 2, 76 gives 1 + 0 = 1. That makes 113 pickups and 112 props.
            const CArchetype* archetype = i < kCharacters ? archetypes[0] : archetypes[1 + i % 2];
            SNetEntityState state{};
            state.flags = SnapshotLayout::kWord0Active | SnapshotLayout::kWord0Visible |
                          SnapshotLayout::kWord0PhysicEnabled;
            state.archetypeId = static_cast<std::uint16_t>(archetype->GetId());
            PackVector3Short(CVector3(static_cast<float>(i % 20) * 3.0f, 0.0f, static_cast<float>(i / 20) * 3.0f),
                             state.position);
            state.parentId = 0xFFFF;
            states.push_back(state);
            ids.push_back(static_cast<std::uint16_t>(100 + i));
        }
        // The first snapshots are what create the entities; nothing else here adds them. The check
        // that follows looks up id 399, the last one applied.
        ApplyAll();
        ready = world->GetEntityManager().GetEntityAnyState(ids.back()).Get() != nullptr;
    }
    // Entities go first, then the world shuts down, and the archetypes they were made from are
    // cleared after that. The file system is destroyed last. The world is null when the
    // constructor returned before making it.
    ~SWorld()
    {
        if (world) {
            world->GetEntityManager().Clear();
            world->Shutdown();
            world->GetArchetypeManager().Clear();
        }
        world.reset();
        DestroyFileSystem();
    }

    // A step's snapshot: everything moves a little and turns; every
    // character changes its layer state twice a second.
    void ApplyAll()
    {
        CClientEntityManager& entities = world->GetEntityManager();
        // Read once before the loop, so all 300 states of a step carry the same counter.
        const std::int32_t counter = entities.GetApplyCounter();
        for (int i = 0; i < kEntities; ++i) {
            SNetEntityState& state = states[static_cast<std::size_t>(i)];
            const float t = static_cast<float>(frame) * kStep;
            // Sways each entity by at most 1 unit around its grid column; adding i to the phase
            // keeps neighbours out of step.
            const CVector3 at(static_cast<float>(i % 20) * 3.0f + std::sin(t + static_cast<float>(i)), 0.0f,
                              static_cast<float>(i / 20) * 3.0f);
            PackVector3Short(at, state.position);
            // The cosine is the rate of change of the sine used for x, so the vector agrees with
            // the movement.
            state.packedVector = PackVector3Packed32(CVector3(std::cos(t + static_cast<float>(i)), 0.0f, 0.0f));
            // Wrapping keeps the angle small before it is cut to a half float, which loses
            // precision as values grow.
            state.yaw = FloatToHalf(WrapAngle(t * 0.5f + static_cast<float>(i)));
            // Moves to the next of three states every 15 frames: character 0 has state 0 at frame
            // 0, 1 at frame 15, 2 at frame 30 and 0 again at 45. Adding i spreads the changes, so
            // 75 / 15 = 5 characters switch in each frame.
            if (i < kCharacters)
                state.*SnapshotLayout::kAnimation = ((frame + static_cast<std::uint32_t>(i)) / 15) % 3;
            entities.ApplyEntityState(ids[static_cast<std::size_t>(i)], state, counter, 0);
        }
        ++frame;
    }

    void Frame()
    {
        // Snapshots come first, so Update works on this step's states, and the visual and render
        // passes then follow its results.
        ApplyAll();
        CClientEntityManager& entities = world->GetEntityManager();
        entities.Update(kStep);
        entities.UpdateVisuals(kFrame, 0.5f);
        entities.RenderAll(false);
        benchmark::ClobberMemory();
    }
};

// The same work on plain arrays: blend two positions, turn a rotation
// towards its yaw, advance the graph's clock.
struct SPlain {
    std::vector<CVector3> previous, current, blended;
    std::vector<CQuaternion> rotation;
    std::vector<float> yaw, clock;
    std::uint32_t frame = 0;

    SPlain()
        : previous(kEntities), current(kEntities), blended(kEntities), rotation(kEntities), yaw(kEntities),
          clock(kEntities)
    {
    }

    void Frame()
    {
        const float t = static_cast<float>(frame++) * kStep;
        for (int i = 0; i < kEntities; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            // Kept before the new position is written, as the blend in the second loop needs both.
            previous[k] = current[k];
            current[k] = CVector3(static_cast<float>(i % 20) * 3.0f + std::sin(t + static_cast<float>(i)), 0.0f,
                                  static_cast<float>(i / 20) * 3.0f);
            yaw[k] = WrapAngle(t * 0.5f + static_cast<float>(i));
        }
        for (int i = 0; i < kEntities; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            blended[k] = previous[k] + (current[k] - previous[k]) * 0.5f;
            CQuaternion target;
            target.FromAxisAngle(CVector3(0.0f, 1.0f, 0.0f), yaw[k]);
            // Turns the stored rotation halfway to the target in place, so each frame starts from
            // the previous frame's result.
            rotation[k].Slerp(target, 0.5f);
            clock[k] += kFrame;
            if (clock[k] > 1.0f)
                clock[k] -= 1.0f;
        }
        benchmark::DoNotOptimize(blended.data());
        benchmark::DoNotOptimize(rotation.data());
        benchmark::DoNotOptimize(clock.data());
        benchmark::ClobberMemory();
    }
};

// Filled in when the benchmark finishes; both stay 0 when it is skipped or filtered out.
double worldMicros = 0.0;
double plainMicros = 0.0;

void BM_ClientWorldFrame(benchmark::State& state)
{
    constexpr int kFrames = 30;
    // Statics, because the library may call this function more than once and the world is costly
    // to build. They are constructed before the timed loop.
    static SWorld world;
    static SPlain plain;
    // Returns before the loop, so a half-built world is never stepped.
    if (!world.ready) {
        state.SkipWithError("the client world or its entities did not load");
        return;
    }
    double plainSeconds = 1e30, worldSeconds = 1e30;
    bool plainFirst = true;
    for (auto _ : state) {
        Bench::Round(
            plainFirst, plainSeconds, worldSeconds,
            [&] {
                for (int i = 0; i < kFrames; ++i)
                    plain.Frame();
            },
            [&] {
                for (int i = 0; i < kFrames; ++i)
                    world.Frame();
            });
        plainFirst = !plainFirst;
    }
    Bench::ReportRounds(state, "plain", plainSeconds, "world", worldSeconds, "world_vs_plain", kFrames);
    // Divides the fastest batch by its 30 frames: 0.009 s would give 300 us per frame.
    worldMicros = worldSeconds / kFrames * 1e6;
    plainMicros = plainSeconds / kFrames * 1e6;
    state.counters["world_us_per_frame"] = worldMicros;
    state.counters["plain_us_per_frame"] = plainMicros;
}

// 20 rounds of 30 frames per side step the world 600 times, and each side leads ten rounds.
BENCHMARK(BM_ClientWorldFrame)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Must follow the runs, which set both values. Without a plain time the ratio prints as 0 and
    // no division takes place.
    std::printf("client world frame of %d entities: %.1f us; plain arrays: %.1f us; world / plain %.1f\n", kEntities,
                worldMicros, plainMicros, plainMicros > 0.0 ? worldMicros / plainMicros : 0.0);
    return 0;
}
