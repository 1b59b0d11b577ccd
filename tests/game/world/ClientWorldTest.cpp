// The client world as the client session drives it: its step, its headers,
// its world commands, the death dialog, the run map's GUI events and level
// loading, on the recording stand-ins.

#include "game/rules/ClientMatchManager.h"
#include "game/rules/QuestManagerClient.h"
#include "game/dungeon/LevelRecord.h"
#include "gui/GUIManager.h"
#include "gui/controls/Announcer.h"
#include "core/BitStream.h"
#include "tests/game/world/ClientWorldFullTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

using namespace ClientWorldFullTest;

namespace {

// The ramp test counts in these steps: nine of them are 0.3 s of passed time.
constexpr float kStep = 1.0f / 30.0f;

// The level defaults to 1, so tests about lives can leave it out, while a test that checks the
// level passes another number to tell the headers apart.
SSnapshotHeader Header(std::int16_t lives, std::int16_t level = 1)
{
    SSnapshotHeader header;
    header.lives = lives;
    header.level = level;
    return header;
}

// A command record of a template index and a time, cut to size bytes.
std::vector<std::uint8_t> BlendRecord(std::uint32_t index, float seconds, std::size_t size = 8)
{
    // Both fields are written lowest byte first: the index in bytes 0 to 3, the time's bits in
    // bytes 4 to 7. BlendRecord(2, 1.5f) gives 02 00 00 00 00 00 C0 3F.
    std::vector<std::uint8_t> bytes(8);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(index >> (8 * i));
    // The float is copied bit for bit, so NaN, infinity and negative times reach the world
    // unchanged. Shifting the integer afterwards keeps the byte order the same on any host.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &seconds, 4);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    // Cutting happens at the end: a size of 7 keeps the index whole and loses only the highest
    // byte of the time.
    bytes.resize(size);
    return bytes;
}

// Hands the world the same bytes twice, as a fresh reader standing at the start and as a raw
// buffer. The result is the world's own answer: true even for a blend record it refuses, false
// while a level is loading.
bool Command(CClientWorld& world, std::int32_t id, const std::vector<std::uint8_t>& bytes)
{
    CBitReader reader(bytes.data(), bytes.size());
    return world.ProcessOnlineCommand(id, reader, bytes.data(), bytes.size());
}

std::size_t Count(const std::vector<std::string>& log, const std::string& entry)
{
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
}

} // namespace

// The light factor must follow the time scale down and come back to the value it had at
// initialisation, not to a fixed 1.0.
TEST_F(ClientWorldFull, SlowMotionRampsToItsScaleInNineStepsEachWay)
{
    services.lightFactor = 0.8f;
    // SetUp has already initialised the world once. Running it again with 0.8 in place makes that
    // the light's starting value, and the mover has to be loaded anew after each initialisation.
    ASSERT_TRUE(world->InitClientWorld());
    ASSERT_TRUE(LoadMover());
    world->SetSlowMotion(true);
    for (int step = 1; step <= 9; ++step) {
        world->Update(kStep);
        if (step < 9) {
            // Catches a ramp that arrives early: after eight steps the scale must still be above
            // 0.4. The margin of 1e-4 is wider than the 1e-5 allowed at the end, so no value can
            // pass both checks.
            EXPECT_GT(world->GetTimeScale(), 0.4f + 1e-4f) << step;
        }
    }
    EXPECT_NEAR(world->GetTimeScale(), 0.4f, 1e-5f);
    // A tenth step must not carry the scale past its target.
    world->Update(kStep);
    EXPECT_FLOAT_EQ(world->GetTimeScale(), 0.4f);
    EXPECT_FLOAT_EQ(services.timeScale, 0.4f);
    // 0.8 * 0.4 = 0.32: the slowed light is a share of the starting value.
    EXPECT_NEAR(services.lightFactor, 0.8f * 0.4f, 1e-5f);

    // On the way back the light has to reach 0.8 again, which fails if the world scales the
    // already dimmed value instead of the starting one.
    world->SetSlowMotion(false);
    for (int step = 1; step <= 9; ++step) {
        world->Update(kStep);
        if (step < 9) {
            EXPECT_LT(world->GetTimeScale(), 1.0f - 1e-4f) << step;
        }
    }
    EXPECT_NEAR(world->GetTimeScale(), 1.0f, 1e-5f);
    EXPECT_NEAR(services.lightFactor, 0.8f, 1e-5f);
}

TEST_F(ClientWorldFull, LosingALifeAnnouncesTheNewCountOnce)
{
    services.texts = {{"TEXT_ANNOUNCE_LIFES", u"%d lives left"},
                      {"TEXT_ANNOUNCE_ONE_LIFE", u"Last life (%d)"},
                      {"TEXT_ANNOUNCE_NO_LIFES_PART_1", u"No lives"},
                      {"TEXT_ANNOUNCE_NO_LIFES_PART_2", u"left"}};
    const CColor white(1.0f, 1.0f, 1.0f, 1.0f);
    const CColor red(1.0f, 0.0f, 0.0f, 1.0f);
    struct SCase {
        std::int16_t before;
        std::int16_t after;
        bool announced;
        std::u16string text;
        CColor colour;
    };
    // The count after the loss picks the text: several lives and the last one each have a format
    // taking the number, while zero joins two texts with a line break and turns red. A gained life
    // and an unchanged count stay silent.
    const SCase cases[] = {
        {3, 2, true, u"2 lives left", white},
        {2, 1, true, u"Last life (1)", white},
        {1, 0, true, u"No lives\nleft", red},
        {1, 2, false, u"", white},
        {2, 2, false, u"", white},
    };
    for (const SCase& c : cases) {
        // All cases share one world. This header sets the starting count, the step lets out
        // whatever it may have raised, and the clear below empties the recorder, so only the
        // second header is measured.
        world->ApplyWorldHeader(Header(c.before));
        world->Update(kStep);
        CRecordingAnnouncerGUI* announcer = Announcer();
        ASSERT_NE(announcer, nullptr);
        announcer->announcements.clear();
        // Level 7 differs from the 1 of the header before it, so the level check can't pass on a
        // leftover value.
        world->ApplyWorldHeader(Header(c.after, 7));
        EXPECT_EQ(world->GetLives(), c.after);
        EXPECT_EQ(world->GetLevelNumber(), 7);
        // The first step shows the announcement; the second proves it isn't shown again.
        world->Update(kStep);
        world->Update(kStep);
        ASSERT_EQ(announcer->announcements.size(), c.announced ? 1u : 0u) << c.before << " -> " << c.after;
        if (c.announced) {
            EXPECT_EQ(announcer->announcements[0].text, c.text);
            const CColor& colour = announcer->announcements[0].colour;
            EXPECT_FLOAT_EQ(colour.r, c.colour.r);
            EXPECT_FLOAT_EQ(colour.g, c.colour.g);
            EXPECT_FLOAT_EQ(colour.b, c.colour.b);
        }
    }
}

TEST_F(ClientWorldFull, AHeaderWithoutLivesCancelsAPendingAnnouncement)
{
    world->ApplyWorldHeader(Header(3));
    world->ApplyWorldHeader(Header(2));
    EXPECT_TRUE(world->IsLivesAnnouncementPending());
    // A count of -1 isn't taken as a loss from 2: it withdraws the announcement that was waiting
    // for the next step.
    world->ApplyWorldHeader(Header(-1));
    EXPECT_FALSE(world->IsLivesAnnouncementPending());
    world->Update(kStep);
    EXPECT_TRUE(Announcer()->announcements.empty());
    // Two losses before a step announce once, the last count.
    world->ApplyWorldHeader(Header(3));
    world->ApplyWorldHeader(Header(2));
    // Repeating the same count is no further loss, and it must not drop the announcement still
    // pending from the header before.
    world->ApplyWorldHeader(Header(2));
    world->Update(kStep);
    EXPECT_EQ(Announcer()->announcements.size(), 1u);
}

TEST_F(ClientWorldFull, TheBlendCommandStillReachesEveryReceiver)
{
    CArchetype* archetype = Get("CWF_MOVER");
    ASSERT_NE(archetype, nullptr);
    // An entity with a component has to exist first, or there would be nobody besides the
    // environment to receive the command.
    world->GetEntityManager().ApplyEntityState(5, LiveState(archetype, CVector3(1.0f, 0.0f, 1.0f)),
                                               world->GetEntityManager().GetApplyCounter(), 0);
    ASSERT_NE(world->GetEntityManager().GetEntityById(5).Get(), nullptr);
    // Creating the entity may have left entries in the component log; from here on it holds only
    // what the commands cause.
    ComponentTest::Log().clear();

    EXPECT_TRUE(Command(*world, CClientWorld::kCommandEnvironmentBlend, BlendRecord(2, 1.5f)));
    ASSERT_EQ(services.calls.size(), 1u);
    EXPECT_EQ(services.calls[0], "Blend 2 1.500000");
    // The environment's handling doesn't use the command up. The mover's archetype declares one
    // component and there is one entity, so exactly one call is expected.
    EXPECT_EQ(ComponentTest::Reached("ProcessOnlineCommand").size(), 1u);

    EXPECT_TRUE(Command(*world, CClientWorld::kCommandLightning, {}));
    EXPECT_EQ(services.calls.back(), "TriggerLightning");

    // The quest's own command reaches it through the world.
    EXPECT_TRUE(Command(*world, CQuestManagerClient::kCommandHorde, {9, 0, 0, 0}));
    // The record 9, 0, 0, 0 is the number 9 with its lowest byte first.
    EXPECT_EQ(world->GetQuestManager()->GetHorde(), 9u);
}

// Refusing a record means no call to the services and one more on the refusal counter. The command
// still returns true, so the return value can't be used to detect a bad record.
TEST_F(ClientWorldFull, ABadBlendRecordIsRefusedYetPassedOn)
{
    struct SCase {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Index 4 is refused here and 3 is accepted at the end of the test, which fixes the limit from
    // both sides. NaN needs its own case because every ordered comparison with it is false, so a
    // bare "less than zero" test would let it through.
    const SCase cases[] = {
        {"index past the templates", BlendRecord(4, 1.0f)},
        {"huge index", BlendRecord(0xFFFFFFFFu, 1.0f)},
        {"negative time", BlendRecord(1, -0.5f)},
        {"NaN time", BlendRecord(1, std::numeric_limits<float>::quiet_NaN())},
        {"infinite time", BlendRecord(1, std::numeric_limits<float>::infinity())},
        {"short record", BlendRecord(1, 1.0f, 7)},
        {"empty record", {}},
    };
    std::uint32_t refused = 0;
    for (const SCase& c : cases) {
        ClientWorldStandinLog().clear();
        EXPECT_TRUE(Command(*world, CClientWorld::kCommandEnvironmentBlend, c.bytes)) << c.what;
        EXPECT_TRUE(services.calls.empty()) << c.what;
        // The expected count grows by one with each case, so a record counted twice fails as
        // surely as one not counted.
        EXPECT_EQ(world->GetRefusedCommandCount(), ++refused) << c.what;
    }
    // The last template and a zero time are fine.
    EXPECT_TRUE(Command(*world, CClientWorld::kCommandEnvironmentBlend, BlendRecord(3, 0.0f)));
    EXPECT_EQ(services.calls.size(), 1u);
    EXPECT_EQ(world->GetRefusedCommandCount(), refused);
}

TEST_F(ClientWorldFull, TheDeathDialogKnowsTheHostAndTheMultiplayerGame)
{
    struct SCase {
        bool host;
        int players;
        std::int32_t flags;
    };
    // The last number labels the case in failure messages: 1 for a host plus 2 for more than one
    // player. A host with three players is therefore 3, and a lone guest 0.
    const SCase cases[] = {{true, 2, 3}, {false, 2, 2}, {true, 1, 1}, {false, 1, 0}, {true, 3, 3}};
    for (const SCase& c : cases) {
        client.serverThreadRunning = c.host;
        CSnapshot snapshot;
        snapshot.Reset(1, 0, 0, 1);
        for (int slot = 0; slot < c.players; ++slot) {
            SNetOwnerEntry owner;
            owner.entityId = static_cast<std::uint16_t>(10 + slot);
            snapshot.SetPlayerEntry(slot, u"P", owner);
        }
        snapshot.SetComplete(true);
        world->ApplyWorldState(snapshot, 0);
        // The count must also fall: the third case goes from two players to one in the same world,
        // so a snapshot replaces the earlier players instead of adding to them.
        ASSERT_EQ(world->GetMatchManager()->GetPlayerCount(), c.players);
        world->SetDialogState(1);
        EXPECT_TRUE(world->GetEndGameDialog()->IsOpen()) << c.flags;
        // The world has to be the opener, since the dialog's results are meant to come back to its
        // OnDialogBoxResult.
        EXPECT_EQ(world->GetEndGameDialog()->GetOpener(), world.get());
        world->SetDialogState(0);
        EXPECT_FALSE(world->GetEndGameDialog()->IsOpen());
    }
    // Another state is kept but changes nothing.
    world->SetDialogState(2);
    EXPECT_EQ(world->GetDialogState(), 2);
    EXPECT_FALSE(world->GetEndGameDialog()->IsOpen());
}

TEST_F(ClientWorldFull, TheDialogsButtonsRestartOrLeaveTheLevel)
{
    // With a result kind of 0, button 0 leads to FinishLevelLoad and button 1 to
    // FinishLevelLoadAlt. The three calls after these must leave no trace in the client's list.
    world->OnDialogBoxResult(world->GetEndGameDialog(), 0, 0);
    world->OnDialogBoxResult(world->GetEndGameDialog(), 0, 1);
    world->OnDialogBoxResult(world->GetEndGameDialog(), 1, 0); // another kind
    // Same class and same arguments as the accepted call, so the world has to compare the dialog
    // itself and not just the kind of result.
    CEndGameDialog other;
    world->OnDialogBoxResult(&other, 0, 0); // another dialog
    world->OnDialogBoxResult(nullptr, 0, 0);
    EXPECT_EQ(client.calls, (std::vector<std::string>{"FinishLevelLoad", "FinishLevelLoadAlt"}));
}

TEST_F(ClientWorldFull, InputGoesToTheDialogOnlyWhileItIsUp)
{
    SInputEvent event{};
    event.Set(EV_KEY_PRESSED, 'A', 0);
    EXPECT_FALSE(world->OnInputEvent(event));
    world->SetDialogState(1);
    // The return value says whether the world took the event; false leaves it to other receivers.
    EXPECT_TRUE(world->OnInputEvent(event));
    world->SetDialogState(0);
    EXPECT_FALSE(world->OnInputEvent(event));
}

TEST_F(ClientWorldFull, GUIEventsDuringALevelReachOnlyTheDialog)
{
    GUI::CGUIManager manager;
    GUI::CControl* control = GUITest::BuildTree(manager, "*LOGIC_BUTTON \"GOTOMAPNODE\"\n");
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->GetLogicButton(), 4);
    control->SetLogicParam1(6);
    world->SetDialogState(1);
    // Outside a game the map button must send nothing, even with a valid node number set.
    client.inGame = false;
    world->OnGUIEvent(GUI::SGUIEvent(control, 0, 0));
    EXPECT_TRUE(client.calls.empty());

    client.inGame = true;
    world->OnGUIEvent(GUI::SGUIEvent(control, 1, 0)); // not an activation
    EXPECT_TRUE(client.calls.empty());
    world->OnGUIEvent(GUI::SGUIEvent(control, 0, 0));
    // 255 is not sent as a node, so the list below still holds the single choice of node 6.
    control->SetLogicParam1(255);
    world->OnGUIEvent(GUI::SGUIEvent(control, 0, 0));
    EXPECT_EQ(client.calls, (std::vector<std::string>{"SendMapNodeChoice 6"}));
    // The test owns the built tree and frees it while the manager is still alive.
    delete control;
}

TEST_F(ClientWorldFull, TheRunMapsResultButtonHidesTheChallengeResult)
{
    GUI::CGUIManager manager;
    GUI::CControl* control = GUITest::BuildTree(manager, "*LOGIC_BUTTON \"CHALLENGERESULT_OK\"\n");
    ASSERT_NE(control, nullptr);
    client.inGame = true;
    world->OnGUIEvent(GUI::SGUIEvent(control, 0, 0));
    EXPECT_EQ(client.calls, (std::vector<std::string>{"HideChallengeResult"}));
    delete control;
}

TEST_F(ClientWorldFull, WithoutALocalEntityTheListenerAndMinimapKeepTheirPositions)
{
    world->Update(kStep);
    EXPECT_EQ(services.listenerUpdates, 0);
    EXPECT_FALSE(world->GetMinimap()->GetPlayerPosition().Differs(CVector3()));

    world->ApplyServerState(LocalSnapshot(1, 7, CVector3(4.0f, 0.0f, 2.0f)));
    CSnapshot focus = LocalSnapshot(1, 7, CVector3(4.0f, 0.0f, 2.0f));
    // ApplyServerState supplies the local player's id and position, ApplyWorldState the world
    // around it. After both, the local entity can be found.
    world->ApplyWorldState(focus, 0);
    ASSERT_NE(world->GetLocalPlayerEntity(), nullptr);
    world->Update(kStep);
    EXPECT_EQ(services.listenerUpdates, 1);
    const CVector3 listener = services.listenerPosition;
    // The player stands at (4, 0, 2) and the listener at height 5 and depth -3: five up and five
    // back.
    EXPECT_NEAR(listener.y, 5.0f, 1e-3f);
    EXPECT_NEAR(listener.z, 2.0f - 5.0f, 1e-3f);
    EXPECT_NEAR(world->GetMinimap()->GetPlayerPosition().x, 4.0f, 1e-3f);

    world->ResetEntities(false, false);
    world->Update(kStep);
    // With the entity gone the step skips the listener, so the count stays at 1, and the minimap
    // keeps the last x of 4 instead of jumping to the origin.
    EXPECT_EQ(services.listenerUpdates, 1);
    EXPECT_NEAR(world->GetMinimap()->GetPlayerPosition().x, 4.0f, 1e-3f);
    // The last server position answers for the missing entity.
    EXPECT_NEAR(world->GetLocalPlayerPosition().x, 4.0f, 1e-3f);
}

TEST_F(ClientWorldFull, InitialisationFailsWithoutEachOfItsLayouts)
{
    for (const char* path : {CClientWorld::kEndLevelPopupPath, CClientWorld::kAnnouncerPath,
                             CClientWorld::kAnnouncerRogueLikePath}) {
        // Assigning replaces the list, so exactly one layout is missing in each round. SetUp had
        // initialised the world, so a failed run must also take that state away.
        services.missingGUIs = {path};
        EXPECT_FALSE(world->InitClientWorld()) << path;
        EXPECT_FALSE(world->IsInitialised());
    }
    services.missingGUIs.clear();
    EXPECT_TRUE(world->InitClientWorld());
    EXPECT_TRUE(LoadMover());
    // Registered once however often the world is initialised.
    EXPECT_EQ(services.guiListeners, 1);
    // By now there have been two successful initialisations and three failed ones, and still only
    // one registration of each kind.
    EXPECT_EQ(services.inputReceivers, 1);
    world->Clear();
    EXPECT_EQ(services.guiListeners, 0);
    EXPECT_EQ(services.inputReceivers, 0);
}

TEST_F(ClientWorldFull, AnnouncementsGoToTheAnnouncerOfTheLevelsKind)
{
    world->ShowAnnouncement(u"hello", CColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Announcer()->announcements.size(), 1u);
    EXPECT_TRUE(Announcer(true)->announcements.empty());

    // Set before InitClientWorld, because that is where the announcer layouts are created. An
    // announcement without a usable announcer must be dropped without failing.
    services.announcersAreAnnouncers = false;
    ASSERT_TRUE(world->InitClientWorld());
    ASSERT_TRUE(LoadMover());
    world->ShowAnnouncement(u"dropped", CColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(Announcer()->announcements.empty());
}

TEST_F(ClientWorldFull, RunMapDataMakesItsClientOnceAndShowsEachUpdate)
{
    SRunMapState data;
    data.Init(0);
    world->UpdateDungeonMasterClient(data); // nothing to update yet
    EXPECT_EQ(world->GetDungeonMasterClient(), nullptr);
    world->CreateDungeonMasterClient(data);
    CDungeonMasterClient* runMap = world->GetDungeonMasterClient();
    ASSERT_NE(runMap, nullptr);
    EXPECT_EQ(runMap->GetNodeCount(), 21u);
    EXPECT_TRUE(runMap->IsShown());
    // A later message changes the states only: the graph stays.
    runMap->SetShown(false);
    data.open[8] = 1;
    world->CreateDungeonMasterClient(data);
    // The pointer must be the same one: a second call updates the existing client, and it also
    // shows the run map again after the test hid it.
    EXPECT_EQ(world->GetDungeonMasterClient(), runMap);
    EXPECT_EQ(runMap->GetNode(8u)->open, 1);
    EXPECT_EQ(runMap->GetNodeCount(), 21u);
    EXPECT_TRUE(runMap->IsShown());
    // The world's reset empties it until the next run.
    world->Reset();
    // Reset removes the nodes but keeps the object, which is why the pointer taken earlier can
    // still be used here.
    EXPECT_EQ(runMap->GetNodeCount(), 0u);
}

// While the loader thread builds the level, the main thread leaves the world
// alone: a header waits for the level, a command is handed back, a snapshot
// changes nothing.
TEST_F(ClientWorldFull, NothingReachesTheWorldWhileTheLevelLoads)
{
    world->ApplyWorldHeader(Header(3, 2));
    // A record without a template: generation fails, but the level is loading
    // from the start of the call.
    world->CreateRandomDungeon(SLevelRecord(), 1, 0, 0, 0);
    // The checks below mean something only while loading lasts, so the test stops here if it
    // doesn't.
    ASSERT_TRUE(world->IsLevelLoading());

    world->ApplyWorldHeader(Header(2, 5));
    EXPECT_EQ(world->GetLives(), 3);
    EXPECT_EQ(world->GetLevelNumber(), 2);
    // False tells the caller that the command was not taken. The same command returns true once
    // the level is loaded.
    EXPECT_FALSE(Command(*world, CClientWorld::kCommandLightning, {}));
    EXPECT_TRUE(services.calls.empty());
    world->ApplyServerState(LocalSnapshot(1, 7, CVector3(1.0f, 0.0f, 1.0f)));
    world->ApplyWorldState(LocalSnapshot(1, 7, CVector3(1.0f, 0.0f, 1.0f)), 0);
    EXPECT_EQ(world->GetLocalEntityId(), CClientWorld::kNoEntity);
    EXPECT_TRUE(world->GetEntityManager().GetEntities().empty());

    // The waiting header lands with the level.
    world->OnLevelLoaded();
    EXPECT_FALSE(world->IsLevelLoading());
    EXPECT_EQ(world->GetLives(), 2);
    EXPECT_EQ(world->GetLevelNumber(), 5);
    // The waiting header is compared with the count in force when it lands: 3 became 2, so the
    // loss is announced as if it had just arrived.
    EXPECT_TRUE(world->IsLivesAnnouncementPending());
    EXPECT_TRUE(Command(*world, CClientWorld::kCommandLightning, {}));
}

TEST_F(ClientWorldFull, AFailedLevelIsDroppedWithItsWaitingHeader)
{
    world->CreateRandomDungeon(SLevelRecord(), 1, 0, 0, 0);
    world->ApplyWorldHeader(Header(4, 3));
    // Destroying the dungeon ends the loading state without OnLevelLoaded. If it didn't, the
    // snapshot below would be ignored and the local id would never become 7.
    world->DestroyRandomDungeon();
    EXPECT_FALSE(world->IsLevelLoading());
    EXPECT_EQ(world->GetLives(), 4);
    world->ApplyServerState(LocalSnapshot(1, 7, CVector3(1.0f, 0.0f, 1.0f)));
    EXPECT_EQ(world->GetLocalEntityId(), 7);
}

// Needs no world: it reads the real layouts from data/GUI, where the other tests run on the tests'
// own data.
TEST(ClientWorldLayouts, TheShippedLayoutsBuildAndTheAnnouncersAreAnnouncers)
{
    struct SCase {
        const char* file;
        bool announcer;
    };
    const SCase cases[] = {{"Announcer.gui", true}, {"AnnouncerRogueLike.gui", true}, {"EndLevelPopup.gui", false}};
    for (const SCase& c : cases) {
        std::ifstream in(std::string(FJT_SOURCE_DIR) + "/data/GUI/" + c.file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that can't be opened reads as empty text, so a missing layout is reported here by
        // name.
        ASSERT_FALSE(text.empty()) << c.file;
        GUI::CGUIManager manager;
        GUI::CControl* control = GUITest::BuildTree(manager, text);
        ASSERT_NE(control, nullptr) << c.file;
        // Checked in both directions: the two announcer layouts must have an announcer as their
        // root, and the popup must not.
        EXPECT_EQ(dynamic_cast<GUI::CAnnouncer*>(control) != nullptr, c.announcer) << c.file;
        if (!c.announcer) {
            for (const char* name : {"RESTART", "EXIT", "WAITING_HOST", "MSG_LABEL"})
                EXPECT_NE(control->FindChild(name), nullptr) << name;
        }
        delete control;
    }
}

namespace {

// Notes, as it goes, whether the client world still has its match manager.
std::vector<bool>& MatchSeenAtDestruction()
{
    // The list lives as long as the process, so a test must clear it before relying on its
    // contents.
    static std::vector<bool> seen;
    return seen;
}

// Looks at the world from inside the component's destructor, the one moment at which the order of
// the teardown can be seen.
class CMatchWatcher final : public ClientComponentTest::CRecordingClientComponent {
public:
    using CRecordingClientComponent::CRecordingClientComponent;
    ~CMatchWatcher() override
    {
        CClientWorld* owner = GetOwner() ? GetOwner()->GetWorld() : nullptr;
        // True needs the owner, its world and both managers; a null anywhere along the way records
        // false instead of crashing.
        MatchSeenAtDestruction().push_back(owner && owner->GetMatchManager() && owner->GetQuestManager());
    }
};

IClientComponent* MakeMatchWatcher(CClientEntity* owner, const IComponentDef* def)
{
    return new CMatchWatcher(owner, def);
}

} // namespace

TEST_F(ClientWorldFull, ClearDestroysTheEntitiesWhileTheRuleManagersStillExist)
{
    // Must come before the entities are made, since their components are created through the
    // registered factory.
    classes.Client(COMPONENT_VISUALIZATION, &MakeMatchWatcher);
    MatchSeenAtDestruction().clear();
    for (std::uint16_t id : {3, 4}) {
        world->GetEntityManager().ApplyEntityState(id, LiveState(Get("CWF_MOVER"), CVector3(id, 0.0f, 0.0f)),
                                                   world->GetEntityManager().GetApplyCounter(), 0);
    }
    ASSERT_EQ(world->GetEntityManager().GetEntities().size(), 2u);
    world->Clear();
    // Two entries show that both entities were destroyed within Clear, and two trues that each
    // could still reach the managers. Freeing the managers first would record false.
    EXPECT_EQ(MatchSeenAtDestruction(), (std::vector<bool>{true, true}));
    EXPECT_EQ(world->GetMatchManager(), nullptr);
}
