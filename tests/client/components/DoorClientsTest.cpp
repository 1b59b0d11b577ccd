// The level door, the automatic door, the shockwave and the electric fence
// on the client, with their world replaced: scripted snapshots drive the
// sinking model, the particles' colours, the notices and the confirmation.

#include "client/components/ComponentAutomaticDoorClient.h"
#include "client/components/ComponentDoorClient.h"
#include "client/components/ComponentElectricFenceClient.h"
#include "client/components/ComponentShockwaveClient.h"
#include "core/BitStream.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentElectricFence.h"
#include "game/components/combat/ComponentShockwave.h"
#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/components/interaction/ComponentDoor.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/physics/PhysicWorld.h"
#include "game/world/SnapshotRecords.h"
#include "tests/client/components/ScriptedClientTest.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/RecordingPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ScriptedClient::kStep;
using ScriptedClient::State;

// The open bit goes into the first word given to State, the reason bits below it into the second.
// The two words are read separately, so a reason passed in the first place would not be seen as
// one.
constexpr std::uint32_t kOpen = 0x1000000;
constexpr std::uint32_t kEnemies = 0x20;
constexpr std::uint32_t kQuest = 0x40;
constexpr std::uint32_t kRoom = 0x80;
constexpr std::uint32_t kPlayers = 0x100;
constexpr std::uint32_t kOnlyPlayers = 0x800;

// Replaces only what makes parts or reaches the outside: the snapshot, sliding, fading and command
// logic under test is the base class's own. Sounds, box calls and commands share one log, so their
// order can be checked, while draws go to a list of their own that a test can clear between
// frames.
class CTestDoor : public CComponentDoorClient {
public:
    using CComponentDoorClient::CComponentDoorClient;
    // Deinit runs here while the object is still a CTestDoor, so a CloseBox it causes lands in the
    // override below. From the base class's destructor a virtual call would no longer reach this
    // class.
    ~CTestDoor() override { Deinit(); }

    // What fails to be made: "model", "box", "notice" or a particle index.
    std::string failing;
    bool draws = true;
    CClientEntity* local = nullptr;
    bool rogueLike = false;
    // The dash marks a box that was never asked for, which an empty text could not be told from.
    std::string boxText = "-";
    // Borrowed: the panel belongs to whoever took the pointer LoadPanel returned, so this is good
    // only while the door keeps its notice.
    CRecordingPanel* panel = nullptr;
    std::vector<std::string> log;
    std::vector<std::string> drawn;

protected:
    bool DrawsAnything() const override { return draws; }
    Engine::CEngineModelWrapper* CreateModel(std::int32_t) override
    {
        return failing == "model" ? nullptr : new Engine::CEngineModelWrapper(nullptr);
    }
    // The enum value is compared as decimal text, so a failing of "3" makes just the particles
    // with index 3 fail and lets the others be made.
    Engine::CEngineParticleWrapper* CreateParticles(EParticles which, std::int32_t) override
    {
        return failing == std::to_string(which) ? nullptr : new Engine::CEngineParticleWrapper(nullptr);
    }
    std::unique_ptr<IClientPanel> LoadPanel(std::int32_t) override
    {
        if (failing == "notice")
            return nullptr;
        auto made = std::make_unique<CRecordingPanel>("GUI/NoEnemyFree.gui");
        panel = made.get();
        return made;
    }
    // The text is kept even when the box is told to fail, so boxText shows what was asked for and
    // not whether it worked.
    bool OpenBox(const std::string& text) override
    {
        boxText = text;
        return failing != "box";
    }
    void ShowBox() override { log.push_back("show"); }
    void HideBox() override { log.push_back("hide"); }
    void CloseBox() override { log.push_back("close"); }
    CClientEntity* LocalPlayerEntity() const override { return local; }
    bool IsRogueLikeWorld() const override { return rogueLike; }
    void PlaySound(const char* name) override { log.push_back(std::string("sound ") + name); }
    // Writes the command and then each payload byte in decimal. A two-byte id of 0x0203 sent low
    // byte first reads "3 2", so the log also pins the byte order.
    void SendCommand(std::uint16_t commandId, const void* payload, std::uint32_t size) override
    {
        std::string line = "send " + std::to_string(commandId);
        for (std::uint32_t i = 0; i < size; ++i)
            line += " " + std::to_string(static_cast<const std::uint8_t*>(payload)[i]);
        log.push_back(line);
    }
    void SubmitParticles(EParticles which) override { drawn.push_back("particles " + std::to_string(which)); }
    void SubmitModel() override { drawn.push_back("model"); }
    void RenderNotice() override { drawn.push_back("notice"); }
};

class DoorClient : public ScriptedClient::CScriptedClientTest<CComponentDoorDef, CTestDoor> {
protected:
    // The two bytes of the id 0x0203 differ, so swapped bytes would be noticed. The door stands at
    // height 1, which is why a slide of -2 puts the model at -1 in the tests below.
    DoorClient() : CScriptedClientTest(0x0203, CVector3(5.0f, 1.0f, 5.0f), CVector3(0.0f, 0.0f, 1.0f)) {}
    void SetUp() override { ASSERT_TRUE(Make("*GUI_MESSAGE \"TEXT_GO_ON\" *PLAYER_RADIUS 7")); }
    // Makes a new door in place of the fixture's current one, with an empty log. The callback sets
    // failing on that door, which has to happen before its parts are made for the result to be
    // false.
    bool Make(const std::string& params, const std::string& failing = "")
    {
        return MakeComponent(params, "DOOR", [&](CTestDoor& door) { door.failing = failing; });
    }
    // Reads the transform the component last handed to the wrapper. The wrapper is bound to no
    // engine object, so the pending value is the one to look at.
    float ModelHeight() const { return component->GetModel()->GetPendingTransform().position.y; }
    CColor Colour(CComponentDoorClient::EParticles which) const
    {
        return component->GetParticles(which)->GetPendingInstanceColor();
    }
    // Lays the id out low byte first. A size of 1 cuts the payload short; a size above 2 would let
    // the reader run past the array.
    void Send(std::int32_t command, std::uint16_t id, std::size_t size = 2)
    {
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
        CBitReader reader(bytes, size);
        component->ProcessOnlineCommand(command, reader);
    }
};

TEST_F(DoorClient, ADoorFirstSeenOpenStandsSunkAtOnceAndOneOpeningInViewSinksOverASecond)
{
    // The true marks the first snapshot of the entity. Then the slide jumps to its end value
    // instead of moving there, and the model stands at 1 - 2 = -1 before any Update has run.
    Apply(State(kOpen), true);
    EXPECT_EQ(component->GetSlide(), -2.0f);
    EXPECT_NEAR(ModelHeight(), -1.0f, 1e-5f) << "placed at once, 2 below the door";
    component->Update(kStep);
    EXPECT_EQ(Colour(CComponentDoorClient::PARTICLES_OPEN).a, 1.0f);
    EXPECT_EQ(Colour(CComponentDoorClient::PARTICLES_CLOSED).a, 0.0f);
    EXPECT_TRUE(component->log.empty()) << "no sound for a door found open";

    ASSERT_TRUE(Make(""));
    Apply(State(0), true);
    component->Update(kStep);
    const CColor closed = Colour(CComponentDoorClient::PARTICLES_CLOSED);
    EXPECT_EQ(closed.r, 1.0f);
    EXPECT_EQ(closed.g, 0.0f);
    EXPECT_EQ(closed.a, 1.0f) << "the closed colour, fully";
    // Not a first snapshot, so the change from closed to open is an event: the sound is logged as
    // the snapshot is applied, before the next Update.
    Apply(State(kOpen));
    EXPECT_EQ(component->log, (std::vector<std::string>{"sound OPEN"}));
    // The slide covers 2 units in a second, so half a second gives -1, and the open particles have
    // reached half their alpha on the same clock.
    Run(0.5f);
    EXPECT_NEAR(component->GetSlide(), -1.0f, 1e-4f);
    EXPECT_NEAR(Colour(CComponentDoorClient::PARTICLES_OPEN).a, 0.5f, 1e-4f);
    Run(0.5f);
    EXPECT_NEAR(component->GetSlide(), -2.0f, 1e-4f);
    EXPECT_NEAR(ModelHeight(), -1.0f, 1e-4f);
    // Another whole second would take an unbounded slide to -4; it has to stop at -2.
    Run(1.0f);
    EXPECT_EQ(component->GetSlide(), -2.0f) << "and no further";
    Apply(State(0));
    EXPECT_EQ(component->log.back(), "sound CLOSE");
}

// The reasons have a fixed rank: the quest comes before enemies, and enemies or a fighting room
// come before missing players. Text and visibility are checked apart, since a reason sets the text
// even when the player is too far off to see it.
TEST_F(DoorClient, TheNoticeNamesTheFirstReasonAndShowsWithinTwoUnits)
{
    struct SCase {
        std::uint32_t word1;
        float distance;
        const char* text;
        bool wanted;
    };
    // The distances 1.9 and 2.1 sit on either side of the limit of 2. The last row shows that
    // kOnlyPlayers by itself is no reason: the text stays empty although the player is near.
    const SCase cases[] = {
        {kQuest | kEnemies, 1.0f, "TEXT_QUEST_OPEN_DOOR", true},
        {kEnemies, 1.0f, "TEXT_NO_ENEMY_FREE", true},
        {kRoom | kPlayers, 1.9f, "TEXT_NO_ENEMY_FREE", true},
        {kPlayers, 1.9f, "TEXT_NO_ENOUGH_PLAYERS", true},
        {kEnemies, 2.1f, "TEXT_NO_ENEMY_FREE", false},
        {kOnlyPlayers, 1.0f, "", false},
    };
    for (const SCase& c : cases) {
        // Each row needs a fresh door, because a door keeps its last text when no reason is given
        // and the row expecting no text would otherwise see the one before it.
        ASSERT_TRUE(Make(""));
        PlaceLocal(c.distance);
        Apply(State(0, c.word1), true);
        // The distance to the local player is judged in Update, so the player has to be placed and
        // the snapshot applied before it.
        component->Update(kStep);
        EXPECT_EQ(component->GetNoticeText(), c.text) << c.word1;
        EXPECT_EQ(component->IsNoticeWanted(), c.wanted) << c.word1 << " at " << c.distance;
        EXPECT_EQ(component->panel->FadedIn(), c.wanted);
        EXPECT_EQ(component->panel->fadeTime, 0.5f);
    }
    // Once the quest is done the enemies speak; with no reason the text stays.
    ASSERT_TRUE(Make(""));
    PlaceLocal(1.0f);
    Apply(State(0, kQuest | kEnemies), true);
    component->Update(kStep);
    // Only the quest bit has gone. The enemies bit was set all along but outranked, so the text
    // has to change without any new reason arriving.
    Apply(State(0, kEnemies));
    component->Update(kStep);
    EXPECT_EQ(component->panel->labels[""], "TEXT_NO_ENEMY_FREE");
    EXPECT_TRUE(component->panel->localised[""]);
    Apply(State(0));
    component->Update(kStep);
    EXPECT_EQ(component->panel->labels[""], "TEXT_NO_ENEMY_FREE");
    EXPECT_FALSE(component->panel->FadedIn());
}

TEST_F(DoorClient, TheGatheringCircleShowsToEveryoneWhileOnlyPlayersAreMissing)
{
    // The scale comes from the *PLAYER_RADIUS 7 that SetUp passes, and the circle lies a quarter
    // unit above the door: 1 + 0.25 = 1.25.
    auto* circle = component->GetParticles(CComponentDoorClient::PARTICLES_RADIUS);
    EXPECT_EQ(circle->GetPendingTransform().scale.y, 7.0f);
    EXPECT_NEAR(circle->GetPendingTransform().position.y, 1.25f, 1e-5f);
    // At 30 units the player is far outside both the circle and the notice's range, so what shows
    // here cannot depend on distance.
    PlaceLocal(30.0f);
    Apply(State(0, kPlayers | kOnlyPlayers), true);
    // The circle's alpha climbs by 2 a second: 0.3 s gives 0.6, and the further 0.2 s brings it to
    // 1.
    Run(0.3f);
    EXPECT_NEAR(component->GetRadiusAlpha(), 0.6f, 1e-4f);
    Run(0.2f);
    EXPECT_NEAR(circle->GetPendingInstanceColor().a, 1.0f, 1e-4f);
    component->Render(false);
    // Particles 2 are the gathering circle, submitted here because its alpha is above 0. The
    // notice is submitted even when not wanted, since its panel handles its own fading.
    EXPECT_EQ(component->drawn, (std::vector<std::string>{"particles 0", "particles 1", "particles 2", "model", "notice"}));
    EXPECT_FALSE(component->IsNoticeWanted()) << "the notice stays with the players near it";
    Apply(State(0));
    // Half a second is the full fade from 1 back to 0, after which the circle drops out of the
    // list. Any less and it would still be submitted.
    Run(0.5f);
    component->drawn.clear();
    component->Render(false);
    EXPECT_EQ(component->drawn, (std::vector<std::string>{"particles 0", "particles 1", "model", "notice"}));
}

TEST_F(DoorClient, ARogueLikeDoorShowsOnlyItsRogueLikeParticles)
{
    // Set after the door was initialised, and it still takes effect: the kind of world is asked
    // for while the door runs, not fixed when its parts are made.
    component->rogueLike = true;
    Apply(State(0, kOnlyPlayers), true);
    Run(0.5f);
    EXPECT_NEAR(component->GetParticles(CComponentDoorClient::PARTICLES_ROGUE_LIKE_RADIUS)->GetPendingInstanceColor().a,
                1.0f, 1e-4f);
    EXPECT_EQ(component->GetParticles(CComponentDoorClient::PARTICLES_ROGUE_LIKE_CLOSED)->GetPendingInstanceColor().a,
              1.0f);
    // The argument picks the rogue-like look. Only indices 3 to 5 are submitted then, with neither
    // the model nor the notice.
    component->Render(true);
    EXPECT_EQ(component->drawn, (std::vector<std::string>{"particles 3", "particles 4", "particles 5"}));
}

TEST_F(DoorClient, TheConfirmationAnswersOnlyForThisDoorAndSendsOnlyOnOK)
{
    // The box is opened with its text when the door is made, long before it is shown. Command 21
    // only shows it.
    EXPECT_EQ(component->boxText, "TEXT_GO_ON");
    Send(21, 0x0204);
    // The id is the right one but just one of its two bytes arrives, so the command has to be
    // dropped rather than matched on half an id.
    Send(21, 0x0203, 1);
    EXPECT_TRUE(component->log.empty()) << "another door's id, or a short payload";
    Send(21, 0x0203);
    Send(21, 0x0203);
    EXPECT_EQ(component->log, (std::vector<std::string>{"show"})) << "once while shown";
    // A result of 0 is Cancel: the box counts as hidden again, so the next command 21 can show it
    // once more, and nothing goes to the server.
    component->OnMsgBoxResult(nullptr, 0);
    EXPECT_FALSE(component->IsBoxShown());
    EXPECT_EQ(component->log.size(), 1u) << "Cancel sends nothing";
    Send(21, 0x0203);
    component->OnMsgBoxResult(nullptr, 1);
    EXPECT_EQ(component->log.back(), "send 22 3 2") << "OK sends the door's id";
    // Command 23 hides the box under the same id check. The one for 0x0204 is ignored, the first
    // for 0x0203 hides it, and the second finds nothing shown, which leaves a single "hide" in the
    // log.
    Send(21, 0x0203);
    Send(23, 0x0204);
    Send(23, 0x0203);
    Send(23, 0x0203);
    EXPECT_EQ(component->log, (std::vector<std::string>{"show", "show", "send 22 3 2", "show", "hide"}));
    // The destructor calls Deinit again on this door, so a second Deinit has to be harmless.
    component->Deinit();
    EXPECT_EQ(component->log.back(), "close");
}

TEST_F(DoorClient, ADoorMissingAPartFailsAndAnAutoExitDoorHasNoModel)
{
    // Three of the six particle indices are tried, from both looks: the rogue-like ones are
    // required even in a world that is not rogue-like.
    for (const std::string failing : {"model", "box", "notice", "0", "3", "5"})
        EXPECT_FALSE(Make("", failing)) << failing;
    // The model is still set to fail, yet the door is made: with *AUTO_EXIT_DOOR the missing model
    // is expected. Opening it must then get by without a model to move.
    ASSERT_TRUE(Make("*AUTO_EXIT_DOOR 1", "model"));
    EXPECT_EQ(component->GetModel(), nullptr);
    Apply(State(kOpen), true);
    component->Update(kStep);
    component->Render(false);
    // SubmitModel is called although there is no model, so the check for one belongs behind that
    // call and not in Render.
    EXPECT_EQ(component->drawn, (std::vector<std::string>{"particles 0", "particles 1", "model", "notice"}));
}

TEST_F(DoorClient, ADoorOnAClientThatDrawsNothingKeepsItsEntityAndStillOpens)
{
    // A client without a renderer makes none of the door's parts; it must
    // keep the door (the party's way on) rather than refuse the entity.
    component.reset();
    // Built by hand and not through Make, because draws has to be false before Init. That also
    // means the local player must be set here.
    component = std::make_unique<CTestDoor>(&entity, def.get());
    component->draws = false;
    component->local = &local;
    ASSERT_TRUE(component->Init(0));
    EXPECT_EQ(component->GetModel(), nullptr);
    EXPECT_EQ(component->GetNotice(), nullptr);
    EXPECT_EQ(component->boxText, "-") << "no confirmation box is asked for";

    // Whether the notice is wanted is worked out from the reason and the distance alone, so it
    // holds true even with no panel to show it.
    Apply(State(0, kEnemies), true);
    PlaceLocal(1.0f);
    Run(0.5f);
    EXPECT_TRUE(component->IsNoticeWanted());
    Apply(State(kOpen));
    Run(1.0f);
    EXPECT_TRUE(component->IsOpen());
    EXPECT_EQ(component->log, (std::vector<std::string>{"sound OPEN"}));
    // The id matches, so only the absence of a box can stop this command. The door must not count
    // as showing one it never made.
    Send(CComponentDoorClient::kShowBoxCommand, entity.GetId());
    EXPECT_FALSE(component->IsBoxShown());
}

// Here sounds and model draws share one log, and sounds are logged by their bare name. A test that
// looks at draws has to clear the log first.
class CTestAutomaticDoor : public CComponentAutomaticDoorClient {
public:
    using CComponentAutomaticDoorClient::CComponentAutomaticDoorClient;
    ~CTestAutomaticDoor() override { Deinit(); }
    bool modelFails = false;
    bool layoutFails = false;
    CClientEntity* local = nullptr;
    CRecordingPanel* panel = nullptr;
    std::vector<std::string> log;

protected:
    Engine::CEngineModelWrapper* CreateModel(std::int32_t) override
    {
        return modelFails ? nullptr : new Engine::CEngineModelWrapper(nullptr);
    }
    std::unique_ptr<IClientPanel> LoadPanel(std::int32_t) override
    {
        if (layoutFails)
            return nullptr;
        auto made = std::make_unique<CRecordingPanel>("GUI/UsableLocked.gui");
        panel = made.get();
        return made;
    }
    CClientEntity* LocalPlayerEntity() const override { return local; }
    void PlaySound(const char* name) override { log.push_back(name); }
    void SubmitModel() override { log.push_back("model"); }
};

TEST(AutomaticDoorClient, TellsAPlayerWhoWaitedASecondInFrontAndCountsAgainAfterEachOpening)
{
    CClientEntity entity{nullptr, 40, 0xFFFF, 255, CVector3(), 0.0f, 2, 0, false};
    CClientEntity local{nullptr, 1, 0xFFFF, 0, CVector3(1.5f, 0.0f, 0.0f), 0.0f, 1, 0, false};
    CComponentAutomaticDoorDef def{nullptr};
    // The door keeps pointers to the entity and the definition, so both are declared before it and
    // outlive it.
    CTestAutomaticDoor door{&entity, &def};
    door.local = &local;
    ASSERT_TRUE(door.Init(0));
    EXPECT_EQ(door.panel->fadeTime, 0.0f);
    door.ApplySnapshot(State(0), State(0), true);
    // Thirty steps make the second, so these twenty leave the notice ten short.
    for (int i = 0; i < 20; ++i)
        door.Update(kStep);
    EXPECT_FALSE(door.IsNoticeWanted());
    // Walking away keeps the time spent.
    local.SetPosition(CVector3(5.0f, 0.0f, 0.0f));
    // Thirty steps out of reach neither add to the count nor reset it. If they counted, the notice
    // would appear here; if they reset it, the ten steps below would not be enough.
    for (int i = 0; i < 30; ++i)
        door.Update(kStep);
    local.SetPosition(CVector3(0.0f, 0.0f, 1.0f));
    for (int i = 0; i < 10; ++i)
        door.Update(kStep);
    EXPECT_TRUE(door.IsNoticeWanted()) << "a second in front in all";
    EXPECT_EQ(door.GetNoticeText(), "TEXT_NO_ACTIVE_ROOM");
    EXPECT_TRUE(door.panel->FadedIn());
    // Bit 0x80 is the room's. The notice is already wanted, so only its text changes, and this
    // shows that the text follows the snapshot after the waiting is over.
    door.ApplySnapshot(State(0, 0x80), State(0), false);
    door.Update(kStep);
    EXPECT_EQ(door.GetNoticeText(), "TEXT_NO_ENEMY_FREE") << "while the room fights";

    door.ApplySnapshot(State(kOpen), State(0), false);
    EXPECT_EQ(door.log, (std::vector<std::string>{"OPEN"}));
    // One second of opening sinks the door fully, clears the time spent in front and takes the
    // notice away, although the player has not moved.
    for (int i = 0; i < 30; ++i)
        door.Update(kStep);
    EXPECT_NEAR(door.GetSlide(), -2.0f, 1e-4f);
    EXPECT_EQ(door.GetNearTime(), 0.0f);
    EXPECT_FALSE(door.panel->FadedIn());
    door.ApplySnapshot(State(0), State(kOpen), false);
    // Closed again, the door counts anew: 29 steps are just short of the second, and the two that
    // follow carry it past.
    for (int i = 0; i < 29; ++i)
        door.Update(kStep);
    EXPECT_FALSE(door.IsNoticeWanted()) << "the second count starts from 0";
    door.Update(kStep);
    door.Update(kStep);
    EXPECT_TRUE(door.IsNoticeWanted());
    door.log.clear();
    door.Render(true);
    EXPECT_TRUE(door.log.empty()) << "nothing in the rogue-like look";
    EXPECT_EQ(door.panel->renders, 0);
    door.Render(false);
    EXPECT_EQ(door.log, (std::vector<std::string>{"model"}));

    CTestAutomaticDoor broken{&entity, &def};
    // The model and the panel are each required by themselves. After a failed Init the destructor
    // still calls Deinit, which therefore has to accept a door that is only partly made.
    broken.modelFails = true;
    EXPECT_FALSE(broken.Init(0));
    CTestAutomaticDoor unlabelled{&entity, &def};
    unlabelled.layoutFails = true;
    EXPECT_FALSE(unlabelled.Init(0));
}

TEST(AutomaticDoorClient, ADoorFirstSeenOpenIsSunkWithoutASound)
{
    CClientEntity entity{nullptr, 40, 0xFFFF, 255, CVector3(0.0f, 3.0f, 0.0f), 0.0f, 2, 0, false};
    CComponentAutomaticDoorDef def{nullptr};
    CTestAutomaticDoor door{&entity, &def};
    ASSERT_TRUE(door.Init(0));
    door.ApplySnapshot(State(kOpen), State(0), true);
    EXPECT_EQ(door.GetSlide(), -2.0f);
    // The entity stands at 3, so the sunk model is at 3 - 2 = 1 straight away.
    EXPECT_NEAR(door.GetModel()->GetPendingTransform().position.y, 1.0f, 1e-5f);
    EXPECT_TRUE(door.log.empty());
}

class CTestShockwave : public CComponentShockwaveClient {
public:
    using CComponentShockwaveClient::CComponentShockwaveClient;
    std::uint32_t roundTrip = 0;
    bool visualization = true;
    CColor colour{0.2f, 0.4f, 1.0f, 1.0f};
    CVector3 scale{1.0f, 1.0f, 1.0f};
    // Counts the writes, so that writing an unchanged colour can be told from not writing at all.
    int colourWrites = 0;

protected:
    std::uint32_t RoundTripTime() const override { return roundTrip; }
    // A false return means there is no model to colour, and the wave then has to leave both colour
    // and scale alone.
    bool GetModelColour(CColor& out) const override
    {
        out = colour;
        return visualization;
    }
    void SetModelColour(const CColor& value) override
    {
        colour = value;
        ++colourWrites;
    }
    void SetModelScale(const CVector3& value) override { scale = value; }
};

TEST(ShockwaveClient, GrowsFromItsHeadStartToTheRadiusAndFadesOverTheLastQuarter)
{
    CClientEntity entity{nullptr, 50, 0xFFFF, 255, CVector3(), 0.0f, 2, 0, false};
    CComponentShockwaveDef def{nullptr};
    ASSERT_TRUE(def.Load(ComponentTest::ParseBlock("*RADIUS 10 *TIME 0.5"), "WAVE"));
    CTestShockwave wave{&entity, &def};
    // Half the round trip is added to a fixed head start of 0.099 s: 0.099 + 0.050 = 0.149.
    wave.roundTrip = 100;
    ASSERT_TRUE(wave.Init(0));
    EXPECT_NEAR(wave.GetElapsed(), 0.149f, 1e-6f);
    // The scale is taken from the time before this step is added: 10 * 0.149 / 0.5 = 2.98. The
    // fade begins at 0.375 s, so no colour is written yet.
    wave.Update(kStep);
    EXPECT_NEAR(wave.scale.x, 2.98f, 1e-4f);
    EXPECT_EQ(wave.colourWrites, 0) << "no fade before three quarters";
    // The small margin lets a sum that rounds to just under 0.5 count as finished. As Update draws
    // the time before its own step, one more call after the loop is needed to reach full size and
    // alpha 0.
    while (wave.GetElapsed() < 0.5f - 1e-4f)
        wave.Update(kStep);
    wave.Update(kStep);
    EXPECT_NEAR(wave.scale.z, 10.0f, 1e-4f);
    EXPECT_NEAR(wave.colour.a, 0.0f, 1e-4f);
    EXPECT_EQ(wave.colour.b, 1.0f) << "only the alpha changes";

    CComponentShockwaveDef instant{nullptr};
    // With a duration of 0 there is nothing to divide by, so the first Update has to give the full
    // radius and alpha 0 directly.
    ASSERT_TRUE(instant.Load(ComponentTest::ParseBlock("*RADIUS 4 *TIME 0"), "WAVE"));
    CTestShockwave flash{&entity, &instant};
    ASSERT_TRUE(flash.Init(0));
    flash.Update(kStep);
    EXPECT_EQ(flash.scale.y, 4.0f);
    EXPECT_EQ(flash.colour.a, 0.0f);

    CTestShockwave bare{&entity, &def};
    bare.visualization = false;
    ASSERT_TRUE(bare.Init(0));
    // With no round trip the head start is the bare 0.099 s. The scale stays at 1, but time must
    // go on running.
    bare.Update(0.25f);
    EXPECT_EQ(bare.scale.x, 1.0f);
    EXPECT_NEAR(bare.GetElapsed(), 0.099f + 0.25f, 1e-6f) << "only counts its time";
}

class CTestFence : public CComponentElectricFenceClient {
public:
    using CComponentElectricFenceClient::CComponentElectricFenceClient;
    ~CTestFence() override { Deinit(); }
    std::int32_t handle = 3;
    int failAt = -1;
    int made = 0;
    int submitted = 0;

protected:
    std::int32_t RayHandle() const override { return handle; }
    Engine::CEngineRayWrapper* CreateRay(std::int32_t) override
    {
        // The count is compared before it is raised, so failAt is zero-based: 1 fails the second
        // ray, and -1 matches none.
        return made++ == failAt ? nullptr : new Engine::CEngineRayWrapper(nullptr);
    }
    void SubmitRay(Engine::CEngineRayWrapper*) override { ++submitted; }
};

TEST(ElectricFenceClient, FourRaysOutlineTheSquareOneUnitUp)
{
    CClientEntity entity{nullptr, 60, 0xFFFF, 255, CVector3(10.0f, 0.0f, 20.0f), 0.0f, 2, 0, false};
    // Each of these is given a pointer to the one before it, down to the fences, so this order of
    // declaration also makes them go away in a valid order.
    CPhysicWorld physics{true};
    CArchetypeManager manager{nullptr, &physics, nullptr, nullptr};
    CComponentElectricFenceDef def{&manager};
    ASSERT_TRUE(def.Load(ComponentTest::ParseBlock("*SIZE 3 *RAY_EFFECT \"Rays/Link.def\""), "FENCE"));
    CTestFence fence{&entity, &def};
    ASSERT_TRUE(fence.Init(0));
    ASSERT_EQ(fence.GetRayCount(), 4u);
    const auto& segments = fence.GetSegments();
    // *SIZE is half a side: around (10, 0, 20) a size of 3 spans x from 7 to 13 and z from 17 to
    // 23, raised by 1.
    const CVector3 corners[4] = {{7.0f, 1.0f, 23.0f}, {13.0f, 1.0f, 23.0f}, {13.0f, 1.0f, 17.0f}, {7.0f, 1.0f, 17.0f}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(segments[i].first.Differs(corners[i])) << i;
        // The modulo closes the outline: the ray with index 3 ends at corner 0.
        EXPECT_FALSE(segments[i].second.Differs(corners[(i + 1) % 4])) << i;
    }
    fence.Render(true);
    fence.Render(false);
    EXPECT_EQ(fence.submitted, 8) << "in either look";

    CTestFence gap{&entity, &def};
    gap.failAt = 1;
    ASSERT_TRUE(gap.Init(0)) << "a ray not made is left out";
    EXPECT_EQ(gap.GetRayCount(), 3u);
    CTestFence dark{&entity, &def};
    // A handle of -1 means no ray effect. Init still succeeds, and the fence simply has nothing to
    // draw.
    dark.handle = -1;
    ASSERT_TRUE(dark.Init(0));
    EXPECT_EQ(dark.GetRayCount(), 0u);
}

} // namespace
