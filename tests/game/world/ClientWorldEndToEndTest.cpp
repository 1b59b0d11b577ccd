// The server world and the client world in one process, joined by snapshots
// handed over as they are written (no codec): one player whose avatar moves
// by its input on both sides, through the same kind of component.

#include "core/math/MathUtils.h"
#include "game/world/ClientPrediction.h"
#include "game/world/ClientWorldStandins.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "tests/game/world/ClientWorldFullTestUtil.h"
#include "tests/game/world/ClientWorldTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <cmath>
#include <deque>
#include <fstream>
#include <set>

namespace {

// Runs a server world and a client world step by step to compare where each puts the same player.
// The input stick is turned into a move by StepOf on both sides: the server's mover applies it in
// Update, the client's in ApplyInput, so a difference in position comes from delay, prediction or
// interpolation and not from the arithmetic. In each step the input goes into a queue, the server
// takes what is due, updates and writes a snapshot, and the client stores the snapshots that are
// due before it runs its prediction step. The fixture owns both worlds and the component classes
// they use.
constexpr float kDt = 1.0f / 30.0f;
constexpr float kSpeed = 3.0f; // units per second at a full stick

// Where an input takes an entity in one step: the move stick's angle in
// degrees (0 along +z, 90 along +x) and its amount.
CVector3 StepOf(const SPlayerInput& input, float dt)
{
    // A full stick at 90 degrees gives sin = 1 and cos = 0, so one step of 1/30 s moves 3 / 30 =
    // 0.1 along +x. The tests' distances are multiples of this.
    const float angle = input.GetMoveAngle() * PI / 180.0f;
    const float distance = input.GetMoveAmount() * kSpeed * dt;
    return CVector3(std::sin(angle) * distance, 0.0f, std::cos(angle) * distance);
}

// The server's side: the avatar moves by the input of its owner's slot.
class CServerMover : public ComponentTest::CRecordingComponent {
public:
    using CRecordingComponent::CRecordingComponent;
    // The slot's input is read in every update and not used up. When no new input has arrived the
    // avatar goes on with the last one.
    void Update(float dt) override
    {
        CRecordingComponent::Update(dt);
        CEntity* entity = GetEntity();
        // Without an entity manager, a world or a player in the owner's slot, the update is
        // recorded but moves nothing.
        const CWorld* world = entity->GetEntityManager() ? entity->GetEntityManager()->GetWorld() : nullptr;
        const CPlayer* player = world ? world->GetPlayerManager()->GetPlayerInSlot(entity->GetOwnerPlayerIndex())
                                      : nullptr;
        if (player)
            entity->SetPosition(entity->GetPosition() + StepOf(player->GetInput(), dt));
    }
};

// The client's side: the replayed input moves the predicted entity.
class CClientMover : public ClientComponentTest::CRecordingClientComponent {
public:
    using CRecordingClientComponent::CRecordingClientComponent;
    // The call is recorded before the move. This is the client mover's one source of motion: with
    // prediction off the entity moves by snapshots alone.
    void ApplyInput(float dt, const SPlayerInput& input) override
    {
        CRecordingClientComponent::ApplyInput(dt, input);
        GetOwner()->SetPosition(GetOwner()->GetPosition() + StepOf(input, dt));
    }
};

// A body the test gives a velocity.
class CDriftPhysic : public ClientWorldTest::CTestPhysicClient {
public:
    // The velocity belongs to the client's body and is not taken from a snapshot, so an entity the
    // server holds still can nevertheless be extrapolated: 2 units a second along +x.
    CDriftPhysic(CClientEntity* owner, const IComponentDef* def) : CTestPhysicClient(owner, def)
    {
        velocity = CVector3(2.0f, 0.0f, 0.0f);
    }
};

IComponent* MakeServerMover(CEntity* entity, const IComponentDef* def)
{
    return new CServerMover(entity, def);
}

IClientComponent* MakeClientMover(CClientEntity* owner, const IComponentDef* def)
{
    return new CClientMover(owner, def);
}

IClientComponent* MakeDriftPhysic(CClientEntity* owner, const IComponentDef* def)
{
    return new CDriftPhysic(owner, def);
}

// The angle is packed as a half float and the amount as a byte, with 255 for a full stick. Both
// sides read the same packed input, so they share any rounding. Fields not set here keep their
// defaults.
SPlayerInput Move(float degrees, std::uint8_t amount)
{
    SPlayerInput input;
    input.moveAngle = FloatToHalf(degrees);
    input.moveAmount = amount;
    return input;
}

class ClientWorldEndToEnd : public ArchetypeTest::ArchetypeWorld {
protected:
    void SetUp() override
    {
        ArchetypeWorld::SetUp();
        // A failed assertion in the base SetUp returns from that function alone, so this one has
        // to stop by itself before it uses what was not set up.
        if (HasFatalFailure())
            return;
        // The log is shared and outlives a single test. It is cleared here and again in TearDown,
        // so that no test sees the entries of another.
        ClientWorldStandinLog().clear();
        // The player, with a profile the client knows and the mover on both sides.
        Rewrite("Archetypes/Test/Player.def",
                "*NAME \"PLAYER\"\n*BASE_ARCHETYPE \"BASE_ACTOR\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                "*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n*IS_PLAYER 1\n*ALWAYS_PERSIST 1\n*COMPONENTS\n{\n"
                "    { *COMPONENT \"BRAIN_PLAYER\" *PARAMS { *CLIENT_PART 1 } }\n"
                "    { *COMPONENT \"VISUALIZATION\" *PARAMS { *CLIENT_PART 1 } }\n}\n");
        // A mirrored entity with a body that moves, for the extrapolation.
        std::ofstream(DataPath(kDrifterPath))
            << "*NAME \"E2E_DRIFTER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n*EXTRAPOLATION_MODE \"NORMAL\"\n"
               "*MAX_EXTRAPOLATION_MS 200\n*COMPONENTS\n{\n"
               "    { *COMPONENT \"PHYSIC\" *PARAMS { *CLIENT_PART 1 } }\n"
               "    { *COMPONENT \"VISUALIZATION\" *PARAMS { *CLIENT_PART 1 } }\n}\n";
        TestSupport::RegisterWorldTestClasses(classes);
        // Registered after the general test classes, so that the avatar's brain is the mover and
        // not the class they supply.
        movers.Component(COMPONENT_BRAIN_PLAYER, &MakeServerMover);
        clientClasses.Client(COMPONENT_VISUALIZATION, &ClientComponentTest::MakeRecordingClient);
        clientClasses.Client(COMPONENT_LIFE_TIME, &ClientComponentTest::MakeRecordingClient);
        // The same component type as the server's mover, so one entry in the player's archetype
        // gives both sides their motion.
        clientClasses.Client(COMPONENT_BRAIN_PLAYER, &MakeClientMover);
        clientClasses.Client(COMPONENT_PHYSIC, &MakeDriftPhysic);
        serverWorld.SetServer(&server);
        // The server is set before Init, and slot 0 is made active before its player is placed, so
        // the avatar exists once SetUp has finished.
        ASSERT_TRUE(serverWorld.Init(1234, nullptr));
        CPlayerList& players = *serverWorld.GetPlayerManager();
        players.SetPlayerState(0, PLAYER_STATE_ACTIVE);
        players.PlacePlayer(0, CVector3(1.0f, 0.0f, 2.0f), true);
        ASSERT_TRUE(clientWorld->InitClientWorld());
    }
    void TearDown() override
    {
        // The client world goes first, while the client, services and meta manager it was given
        // pointers to are still there. Both worlds are emptied before the base fixture is torn
        // down.
        clientWorld.reset();
        serverWorld.Clear();
        ClientWorldStandinLog().clear();
        ArchetypeWorld::TearDown();
    }

    // Slot 0 must hold a player with a living entity, since nothing here is checked for null. The
    // entity is looked up anew on each call, so a reference should not be kept across a
    // PlacePlayer.
    const CEntity& Avatar() const
    {
        return *serverWorld.GetPlayerManager()->GetPlayerInSlot(0)->GetEntityHandle().Get();
    }

    static constexpr const char* kDrifterPath = "Archetypes/ClientWorld/E2EDrifter.def";

    TestSupport::CRecordingWorldServer server;
    TestSupport::CTestWorld serverWorld;
    // After the fixture's classes: put back first.
    ComponentTest::CScopedClasses movers;
    // Declared before clientWorld and so destroyed after it: the client classes stay registered
    // for as long as that world can hold their components.
    ClientComponentTest::CScopedClientClasses clientClasses;
    TestSupport::CFakeMetaManager clientMeta;
    CRecordingClientWorldClient client;
    CRecordingClientWorldServices services;
    // Declared last because its initialiser takes the addresses of the three members above, which
    // must be constructed before it and outlive it.
    std::unique_ptr<CClientWorld> clientWorld = std::make_unique<CClientWorld>(&client, &services, &clientMeta);
};

// One run of the link: inputs and snapshots each take two steps on the way,
// and every fifth snapshot arrives with a fragment missing.
struct SRunResult {
    CVector3 server;
    CVector3 local;
    // Tells a missing local entity from one that stands at the origin, which is also the value of
    // an unset position.
    bool localKnown = false;
    // Every fifth tick: 5, 10 and so on up to 90. At the end of the run none of these may be found
    // in applied.
    std::set<std::uint16_t> incomplete;
    std::set<std::uint16_t> applied; // server states and pair ends
    int predictions = 0;
    int pairs = 0;
};

} // namespace

TEST_F(ClientWorldEndToEnd, TheLocalEntityEndsWhereTheServersAvatarIsWithAndWithoutPrediction)
{
    struct SSegment {
        float degrees;
        std::uint8_t amount;
        int steps;
    };
    // 90 inputs, ending still so that both sides settle.
    const SSegment script[] = {{90.0f, 255, 20}, {0.0f, 128, 15}, {-135.0f, 255, 20}, {45.0f, 64, 10}, {0.0f, 0, 25}};
    constexpr int kLinkSteps = 2;

    for (const bool prediction : {true, false}) {
        SCOPED_TRACE(prediction ? "prediction on" : "prediction off");
        // Each pass from the same place on fresh rings and a fresh client.
        serverWorld.GetPlayerManager()->PlacePlayer(0, CVector3(1.0f, 0.0f, 2.0f), true);
        clientWorld->ResetEntities(false, false);
        SClientPredictionRings rings;
        // 2 * 2 * 33 = 132 ms, the time of two steps out and two steps back.
        rings.roundTripMs = 2 * kLinkSteps * 33;
        struct SInFlight {
            int arrival;
            std::uint16_t sequence;
            SPlayerInput input;
        };
        struct SSnapshotInFlight {
            int arrival;
            CSnapshot snapshot;
            std::uint32_t timeMs;
        };
        std::deque<SInFlight> inputs;
        std::deque<SSnapshotInFlight> snapshots;
        CSnapshot previous;
        bool hasPrevious = false;
        // One before the head means that nothing is pending yet. The server repeats this value
        // until the first input arrives, so its early snapshots acknowledge no input of this run.
        // The cast keeps the result in 16 bits.
        std::uint16_t ack = static_cast<std::uint16_t>(rings.inputHead - 1);
        SRunResult result;
        SClientStepSettings settings;
        settings.prediction = prediction;

        std::vector<SPlayerInput> sampled;
        for (const SSegment& segment : script) {
            for (int i = 0; i < segment.steps; ++i)
                sampled.push_back(Move(segment.degrees, segment.amount));
        }
        ASSERT_EQ(sampled.size(), 90u);

        for (int step = 0; step < static_cast<int>(sampled.size()); ++step) {
            const auto tick = static_cast<std::uint16_t>(step + 1);
            const std::uint32_t nowMs = 5000u + 33u * tick;
            // The client samples and sends.
            inputs.push_back({step + kLinkSteps, rings.inputHead, sampled[step]});
            StoreInput(rings, sampled[step]);
            // The server takes what has arrived and ticks.
            while (!inputs.empty() && inputs.front().arrival <= step) {
                // The input sampled in step 0 is applied by the server in step 2, and the snapshot
                // acknowledging it reaches the client in step 4. By then inputs 1 to 4 have been
                // stored, so four are replayed.
                serverWorld.GetPlayerManager()->GetPlayerInSlot(0)->SetInput(inputs.front().input);
                ack = inputs.front().sequence;
                inputs.pop_front();
            }
            serverWorld.Update(kDt);
            CSnapshot written;
            // The client's own input epoch is written into the snapshot. With another one the
            // prediction would not replay any input.
            serverWorld.WriteClientState(tick, ack, rings.inputEpoch, 1, 0, written, hasPrevious ? &previous : nullptr);
            const bool lost = tick % 5 == 0;
            written.SetComplete(!lost);
            if (lost)
                result.incomplete.insert(tick);
            // A snapshot that loses a fragment is still the base of the next one: the server
            // writes on without knowing of the loss.
            previous = written;
            hasPrevious = true;
            snapshots.push_back({step + kLinkSteps, written, nowMs});
            // The client takes what has arrived and steps.
            while (!snapshots.empty() && snapshots.front().arrival <= step) {
                StoreSnapshot(rings, snapshots.front().snapshot, snapshots.front().timeMs);
                snapshots.pop_front();
            }
            // The render time is 99 ms, three ticks, behind this tick, and the newest arrival is
            // two behind. At tick 9 the pair is 6 and 7. At tick 8 snapshot 5 is incomplete, so
            // the pair is 4 and 6. At tick 7 the newest arrival is the incomplete 5, so there is
            // no pair.
            rings.serverTimeMs = nowMs;
            const SClientStepReport report = RunClientPredictionStep(*clientWorld, rings, settings);
            if (report.predicted) {
                ++result.predictions;
                result.applied.insert(report.serverStateTick);
            }
            if (report.pairApplied) {
                ++result.pairs;
                result.applied.insert(report.pairFrom);
                result.applied.insert(report.pairTo);
            }
            // The world is updated after the step, so its components see the positions that this
            // step has set.
            clientWorld->Update(kDt);
        }

        result.server = Avatar().GetPosition();
        if (const CClientEntity* local = clientWorld->GetLocalPlayerEntityAnyState()) {
            result.localKnown = true;
            result.local = local->GetPosition();
        }
        // Checked before the positions are compared, since a missing entity would leave local at
        // its default and give a misleading difference.
        ASSERT_TRUE(result.localKnown);
        EXPECT_EQ(clientWorld->GetLocalEntityId(), Avatar().GetId());
        // The avatar went somewhere: the comparison is not of two standing starts.
        EXPECT_GT((result.server - CVector3(1.0f, 0.0f, 2.0f)).Length(), 0.5f);
        EXPECT_NEAR(result.local.x, result.server.x, 0.05f);
        EXPECT_NEAR(result.local.z, result.server.z, 0.05f);
        EXPECT_NEAR(result.local.y, result.server.y, 0.05f);
        EXPECT_GT(result.pairs, 0);
        if (prediction) {
            EXPECT_GT(result.predictions, 0);
        } else {
            EXPECT_EQ(result.predictions, 0);
        }
        // Covers the prediction's server states as well as both ends of the pairs. An incomplete
        // snapshot used in either way would appear here with its tick.
        for (const std::uint16_t tick : result.applied)
            EXPECT_EQ(result.incomplete.count(tick), 0u) << "incomplete snapshot " << tick << " applied";
    }
}

TEST_F(ClientWorldEndToEnd, WhilePredictingTheLocalEntityLeadsTheLastServerState)
{
    // Moving steadily along +x with the link's delay: the predicted entity is
    // ahead of the acknowledged state, the unpredicted one behind the avatar.
    for (const bool prediction : {true, false}) {
        SCOPED_TRACE(prediction ? "prediction on" : "prediction off");
        serverWorld.GetPlayerManager()->PlacePlayer(0, CVector3(0.0f, 0.0f, 0.0f), true);
        clientWorld->ResetEntities(false, false);
        SClientPredictionRings rings;
        SClientStepSettings settings;
        settings.prediction = prediction;
        std::deque<std::pair<std::uint16_t, SPlayerInput>> inputs;
        std::deque<std::pair<CSnapshot, std::uint32_t>> snapshots;
        std::uint16_t ack = static_cast<std::uint16_t>(rings.inputHead - 1);
        for (int step = 0; step < 30; ++step) {
            const auto tick = static_cast<std::uint16_t>(step + 1);
            const SPlayerInput input = Move(90.0f, 255);
            inputs.emplace_back(rings.inputHead, input);
            StoreInput(rings, input);
            // Holding back the two newest entries gives the same two-step delay as the arrival
            // numbers of the test above: the first input is taken in step 2.
            if (inputs.size() > 2) {
                serverWorld.GetPlayerManager()->GetPlayerInSlot(0)->SetInput(inputs.front().second);
                ack = inputs.front().first;
                inputs.pop_front();
            }
            serverWorld.Update(kDt);
            CSnapshot written;
            serverWorld.WriteClientState(tick, ack, rings.inputEpoch, 1, 0, written, nullptr);
            // Without this the prediction would have no server state to start from and no pair
            // could form.
            written.SetComplete(true);
            snapshots.emplace_back(written, 5000u + 33u * tick);
            if (snapshots.size() > 2) {
                StoreSnapshot(rings, snapshots.front().first, snapshots.front().second);
                snapshots.pop_front();
            }
            rings.serverTimeMs = 5000u + 33u * tick;
            RunClientPredictionStep(*clientWorld, rings, settings);
        }
        const CClientEntity* local = clientWorld->GetLocalPlayerEntityAnyState();
        ASSERT_NE(local, nullptr);
        const float server = Avatar().GetPosition().x;
        if (prediction) {
            // In the last step the newest snapshot acknowledges the input of step 25, and those of
            // 26 to 29 are replayed on top of it. Four moves of 0.1 put the entity about 0.4
            // ahead, so 0.1 leaves room for the correction's smoothing.
            EXPECT_GT(local->GetPosition().x, clientWorld->GetLastServerPosition().x + 0.1f);
        } else {
            // The entity is drawn at the render time, three ticks back. At 0.1 a tick that is
            // about 0.3 behind the avatar.
            EXPECT_LT(local->GetPosition().x, server - 0.1f);
        }
    }
}

TEST_F(ClientWorldEndToEnd, AMovingEntityIsDrawnAheadWithExtrapolationButNeverTheLocalOne)
{
    // The client's archetype manager is given the file directly, because the snapshots below name
    // the archetype without a server world having spawned it. The bases are resolved before an
    // entity is made from it.
    CArchetype* drifter = clientWorld->GetArchetypeManager().LoadArchetypeFile(kDrifterPath);
    ASSERT_NE(drifter, nullptr);
    clientWorld->GetArchetypeManager().ResolveAllBases();
    constexpr std::uint16_t kLocal = 7;
    constexpr std::uint16_t kOther = 20;
    // Both entities use the same archetype and so have the same velocity and extrapolation mode.
    // The one difference between them is that one is the local player.
    for (const bool extrapolation : {true, false}) {
        SCOPED_TRACE(extrapolation ? "extrapolation on" : "extrapolation off");
        // Removes the entities of the first pass with the offset they have built up. Otherwise the
        // second pass would not start from zero.
        clientWorld->ResetEntities(false, false);
        SClientPredictionRings rings;
        rings.roundTripMs = 100; // latency 149 ms, within the archetype's 200
        SClientStepSettings settings;
        settings.prediction = false;
        settings.extrapolation = extrapolation;
        for (std::uint16_t tick = 1; tick <= 12; ++tick) {
            CSnapshot snapshot;
            snapshot.Reset(tick, 0, 0, 1);
            SNetPlayerBlock block;
            block.entityId = kLocal;
            block.focusEntityId = kLocal;
            // Both hold still on the server's side; their bodies say they move.
            snapshot.SetLocalPlayerState(block, ClientWorldFullTest::LiveState(drifter, CVector3(1.0f, 0.0f, 1.0f)));
            snapshot.AddEntityState(kOther, ClientWorldFullTest::LiveState(drifter, CVector3(4.0f, 0.0f, 1.0f)),
                                    snapshot.GetSequence());
            snapshot.SetComplete(true);
            StoreSnapshot(rings, snapshot, 1000u + 33u * tick);
            // The clock advances with each snapshot, so that the offset has a dozen steps in which
            // to approach its full length.
            rings.serverTimeMs = 1000u + 33u * tick + kInterpolationDelayMs;
            RunClientPredictionStep(*clientWorld, rings, settings);
        }
        const CClientEntity* other = clientWorld->GetEntityManager().GetEntityById(kOther).Get();
        const CClientEntity* local = clientWorld->GetEntityManager().GetEntityById(kLocal).Get();
        ASSERT_NE(other, nullptr);
        ASSERT_NE(local, nullptr);
        // Shows that the local entity has a body that reports a velocity. Without this, its zero
        // offset below could simply mean that there was nothing to extrapolate from.
        ASSERT_NE(dynamic_cast<IPhysicClientAccess*>(local->GetComponent(COMPONENT_PHYSIC)), nullptr);
        // The extrapolation leaves GetPosition at the snapshot's place and shows in the smoothed
        // position alone.
        EXPECT_NEAR(other->GetPosition().x, 4.0f, 1e-2f);
        if (extrapolation) {
            // Velocity 2 for 149 ms, nearly reached after a dozen smoothed steps.
            EXPECT_GT(other->GetSmoothedPosition().x, other->GetPosition().x + 0.25f);
            // The full offset is 2 * 0.149 = 0.298. The smoothing approaches it from below, so the
            // result must lie between 0.25 and that value.
            EXPECT_LT(other->GetSmoothedPosition().x, other->GetPosition().x + 2.0f * 0.149f + 1e-3f);
        } else {
            EXPECT_FLOAT_EQ(other->GetSmoothedPosition().x, other->GetPosition().x);
        }
        EXPECT_FLOAT_EQ(local->GetSmoothedPosition().x, local->GetPosition().x);
        EXPECT_FLOAT_EQ(local->GetExtrapolationOffset().x, 0.0f);
    }
}
