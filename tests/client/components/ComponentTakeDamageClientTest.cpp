// The damage display over one entity with its world replaced: the bar's
// showing and placing, boss bars stacking, the status icons, damage numbers
// from the damage message, heal texts, the sounds and the death grading.

#include "client/components/ComponentAudio.h"
#include "client/components/ComponentTakeDamageClient.h"
#include "core/BitStream.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/presentation/HUDMessageManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/SnapshotRecords.h"
#include "tests/game/components/ComponentTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using SnapshotLayout::kWord1Chatting;
using SnapshotLayout::kWord1EmoteLol;
using SnapshotLayout::kWord1InMenu;
using SnapshotLayout::kWord1PlayerHidden;
using SnapshotLayout::kWord1Using;
using SnapshotLayout::kWord1WaitingDead;

// Projects every point to a fixed pixel, or to nothing.
class CFixedCanvas : public IHUDMessageCanvas {
public:
    // The pixel is written even when the point counts as off screen, so only the return value
    // tells the two cases apart.
    bool WorldToScreen(const CVector3&, std::int32_t out[2]) override
    {
        out[0] = 400;
        out[1] = 300;
        return onScreen;
    }
    float GetBackBufferHeight() const override { return 720.0f; }
    std::int32_t AcquireFont(const char*) override { return 1; }
    void ReleaseFont(std::int32_t) override {}
    void DrawRect(const CVector2&, const CVector2&, const CColor&, std::int32_t, std::int32_t) override {}
    void AddText(std::int32_t, const CVector2&, const CVector2&, const char*, std::int32_t, const CColor&, bool,
                 const CColor&, const CVector2&) override
    {
    }
    bool onScreen = true;
};

// Replaces the two sound calls with words in a list, so that a test can check both which sounds
// were asked for and in what order.
class CRecordingAudio : public CComponentAudio {
public:
    using CComponentAudio::CComponentAudio;
    void OnTakeDamage() override { calls.push_back("hit"); }
    void OnPlayerDead() override { calls.push_back("dead"); }
    std::vector<std::string> calls;
};

// Swaps each lookup into the world for a field that the test sets, while the rules for bars,
// icons, texts and sounds remain those of the base class.
class CTestTakeDamage : public CComponentTakeDamageClient {
public:
    using CComponentTakeDamageClient::CComponentTakeDamageClient;
    // The grading goes through this class while it still exists.
    ~CTestTakeDamage() override { Deinit(); }

    CClientEntity* local = nullptr;
    bool player = false;
    CHUDMessageManager* hud = nullptr;
    CRecordingAudio* audio = nullptr;
    bool onScreen = true;
    // Points at a counter owned by the test, so that several components can share it as they would
    // share one frame's count of boss bars.
    std::int32_t* bossSlots = nullptr;
    bool rogueLike = false;
    std::vector<std::string> log;

protected:
    CClientEntity* LocalPlayerEntity() const override { return local; }
    bool OwnerIsPlayer() const override { return player; }
    CComponentAudio* Audio() const override { return audio; }
    CHUDMessageManager* HUDMessages() const override { return hud; }
    // Ten pixels per unit, with z ignored. An entity at x = 10 with a bar offset of 2 therefore
    // lands at pixel (100, 20), which the placement test expects.
    bool ProjectToScreen(const CVector3& point, std::int32_t out[2]) const override
    {
        out[0] = static_cast<std::int32_t>(point.x * 10.0f);
        out[1] = static_cast<std::int32_t>(point.y * 10.0f);
        return onScreen;
    }
    // Hands out the present value and moves the counter on, so the next bar to ask gets the next
    // place. Without a counter each bar takes place 0.
    std::int32_t NextBossBarIndex() const override { return bossSlots ? (*bossSlots)++ : 0; }
    CColor PlayerColour() const override { return CColor(0.0f, 0.0f, 1.0f, 1.0f); }
    bool IsRogueLikeWorld() const override { return rogueLike; }
    void SetDeathGrading(bool on) override { log.push_back(on ? "grade" : "ungrade"); }
    void SpawnDeathParticles(std::int32_t particles, const CVector3&) override
    {
        log.push_back("particles " + std::to_string(particles));
    }
};

// The team defaults to 2, the same as the fixture's entity, so snapshots do not change sides
// unless a test asks for it.
SNetEntityState State(std::uint32_t health, std::uint32_t maxHealth, std::uint32_t word1 = 0, std::uint8_t team = 2)
{
    SNetEntityState state;
    state.*SnapshotLayout::kHealth = health;
    state.*SnapshotLayout::kHealthStat = maxHealth;
    state.flags2 = word1;
    state.team = team;
    return state;
}

// The bytes come from the message's own Write, so the tests follow its layout without repeating
// it. Only the target, the amount and the flags are chosen here.
std::vector<std::uint8_t> DamageMessage(std::uint16_t target, std::uint16_t amount, std::uint32_t flags)
{
    SDamageMessage message;
    message.entityId = target;
    message.shown = amount;
    message.flags = flags;
    std::vector<std::uint8_t> bytes(SDamageMessage::kSize);
    message.Write(bytes.data());
    return bytes;
}

class TakeDamageClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        hud.SetCanvas(&canvas);
        Make("*DRAWGUIHEALTH 1 *GUIHEALTHOFFSET 2");
    }
    void Make(const std::string& params)
    {
        // The old component goes first because it was built with a raw pointer to the definition
        // replaced on the next line, and its destructor still runs Deinit.
        component.reset();
        def = std::make_unique<CComponentTakeDamageDef>(nullptr);
        ASSERT_TRUE(def->Load(ComponentTest::ParseBlock(params), "TEST"));
        component = std::make_unique<CTestTakeDamage>(&entity, def.get());
        // These links belong to the component and not to the fixture, so they have to be set again
        // for each new one. A test that calls Make must likewise set its own fields afterwards.
        component->hud = &hud;
        component->audio = &audio;
        ASSERT_TRUE(component->Init(0));
    }
    void Apply(const SNetEntityState& state, bool reset = false)
    {
        // Each snapshot is handed over together with the one before it and then takes its place.
        // Changes such as a hit or a heal are found by comparing the two, so tests go through here
        // to keep the chain unbroken.
        component->ApplySnapshot(state, previous, reset);
        previous = state;
    }
    void Step(float dt = 1.0f / 30.0f) { component->Update(dt); }
    // The first snapshot counts as a change of health: its bar shows too.
    void Spawn(std::uint32_t health, std::uint32_t maxHealth)
    {
        Apply(State(health, maxHealth), true);
        // One step as long as the whole showing time uses up the bar's timer, and the short one
        // after it leaves the bar hidden. Tests that begin here see only what their own hits
        // cause.
        Step(CComponentTakeDamageClient::kDamageShowTime);
        Step();
    }
    void Command(const std::vector<std::uint8_t>& bytes)
    {
        // A fresh reader for each message, so every command is read from its first bit.
        CBitReader reader(bytes.data(), bytes.size());
        component->ProcessOnlineCommand(SDamageMessage::kCommand, reader);
    }

    CFixedCanvas canvas;
    CHUDMessageManager hud;
    CClientEntity entity{nullptr, 7, 0xFFFF, 255, CVector3(10.0f, 0.0f, 0.0f), 0.0f, 2, 0, false};
    CClientEntity localEntity{nullptr, 1, 0xFFFF, 0, CVector3(), 0.0f, 1, 0, false};
    CRecordingAudio audio{&entity, nullptr};
    std::unique_ptr<CComponentTakeDamageDef> def;
    // Declared after the canvas, messages, entities, audio and definition. Members are destroyed
    // in reverse order, so the component's Deinit still finds all of them alive.
    std::unique_ptr<CTestTakeDamage> component;
    SNetEntityState previous;
};

TEST_F(TakeDamageClient, AnEnemyBarShowsForFourSecondsAfterAHitThenHides)
{
    Apply(State(60, 60), true);
    Step();
    EXPECT_TRUE(component->GetBarView().shown) << "shown as it appears";
    // A single step of the full showing time is enough to hide the bar, so the hit below starts
    // from a hidden one.
    Step(CComponentTakeDamageClient::kDamageShowTime);
    EXPECT_FALSE(component->GetBarView().shown) << "and gone before the first hit";

    Apply(State(50, 60));
    Step();
    EXPECT_TRUE(component->GetBarView().shown);
    EXPECT_TRUE(component->GetBarView().healthVisible);
    // 50 of 60 is about 83.33 percent. The value is on a scale of 0 to 100, not 0 to 1.
    EXPECT_NEAR(component->GetBarView().percent, 50.0f / 60.0f * 100.0f, 1e-3f);
    // Placed above the entity by the offset.
    EXPECT_EQ(component->GetBarView().position.x, 100.0f);
    EXPECT_EQ(component->GetBarView().position.y, 20.0f);

    // 120 steps of 1/30 s make four seconds, and the step before them has already counted, so
    // rounding in the sum cannot leave the bar up for one frame more.
    for (int i = 0; i < 30 * 4; ++i)
        Step();
    EXPECT_FALSE(component->GetBarView().shown);
    // The timer stops at exactly 0 and does not run on below it.
    EXPECT_EQ(component->GetDamageTimer(), 0.0f);
}

TEST_F(TakeDamageClient, AnEnemyWithoutTheKeyNeverShowsABar)
{
    // The definition gives an offset but leaves out the key that turns the bar on. Neither the
    // first snapshot nor a large loss of health may then show it.
    Make("*GUIHEALTHOFFSET 1");
    Apply(State(60, 60), true);
    Step();
    EXPECT_FALSE(component->GetBarView().shown);
    Apply(State(20, 60));
    Step();
    EXPECT_FALSE(component->GetBarView().shown);
}

TEST_F(TakeDamageClient, AHiddenBarJumpsToItsPlaceAndThenSlides)
{
    Spawn(60, 60);
    EXPECT_FALSE(component->GetBarView().shown);
    Apply(State(50, 60));
    Step();
    EXPECT_TRUE(component->GetBarView().placedAtOnce) << "first placement";
    Step();
    EXPECT_FALSE(component->GetBarView().placedAtOnce) << "later ones slide";
    // A hit while the bar still shows keeps it sliding.
    Apply(State(40, 60));
    Step();
    EXPECT_FALSE(component->GetBarView().placedAtOnce);
    // Off the camera the bar hides; back on it jumps again.
    component->onScreen = false;
    Step();
    EXPECT_FALSE(component->GetBarView().shown);
    // Having been hidden for even one step is enough: the bar must appear at its new place and not
    // slide there from where it was last seen.
    component->onScreen = true;
    Step();
    EXPECT_TRUE(component->GetBarView().placedAtOnce);
}

TEST_F(TakeDamageClient, AZeroMaximumShowsZeroPercent)
{
    // Health falls from 60 to 50, so the bar has a reason to show, but a maximum of 0 leaves
    // nothing to divide by. The percentage must then be exactly 0, not infinity or NaN.
    Apply(State(60, 0), true);
    Step();
    Apply(State(50, 0));
    Step();
    EXPECT_TRUE(component->GetBarView().shown);
    EXPECT_EQ(component->GetBarView().percent, 0.0f);
    EXPECT_EQ(component->GetHealthPercent(), 0.0f);
}

TEST_F(TakeDamageClient, TwoBossesStackTheirBarsInUpdateOrder)
{
    std::int32_t slots = 0;
    Make("*DRAWGUIHEALTH 1 *BOSS_GUI 1 *NAME \"TEXT_BOSS\"");
    // Set after Make, which has just built a new component. Both bosses point at the same counter,
    // so the order of their updates decides their places.
    component->bossSlots = &slots;
    CTestTakeDamage second(&entity, def.get());
    second.bossSlots = &slots;
    ASSERT_TRUE(second.Init(0));
    Apply(State(500, 600), true);
    second.ApplySnapshot(State(300, 600), SNetEntityState(), true);
    component->Update(0.03f);
    second.Update(0.03f);
    // The first place is at 60 and each further one lies 34 pixels lower, so the second boss comes
    // out at 60 + 34 = 94.
    EXPECT_EQ(component->GetBarView().position.y, 60.0f);
    EXPECT_EQ(second.GetBarView().position.y, 94.0f);
    EXPECT_TRUE(component->GetBarView().percentAtOnce) << "the first value is set at once";
    EXPECT_TRUE(component->GetBarView().nameVisible);
    // The next frame the slots count from 0 again.
    slots = 0;
    // Only the second boss updates this time, so it takes place 0 and moves up to 60. A place is
    // asked for anew on each update and not kept.
    second.Update(0.03f);
    EXPECT_EQ(second.GetBarView().position.y, 60.0f);
    EXPECT_FALSE(second.GetBarView().percentAtOnce);
}

// The last flag says whether the entity is the local player itself, because some icons are meant
// only for other players.
struct SStatusCase {
    const char* name;
    std::uint32_t word1;
    bool onLocalPlayer;
    std::int32_t icon;
};

TEST_F(TakeDamageClient, StatusIconsFollowTheFlagsWithDeathOverAll)
{
    using C = CComponentTakeDamageClient;
    // Several flags are set together to show which one wins. Chatting beats the emote, and death
    // beats everything. The menu and using icons are skipped on oneself, which lets chatting show
    // through from below them.
    const SStatusCase cases[] = {
        {"none", 0, false, C::STATUS_NONE},
        {"emote", kWord1EmoteLol, false, C::STATUS_LOL},
        {"chatting over emote", kWord1EmoteLol | kWord1Chatting, false, C::STATUS_CHATTING},
        {"menu to others", kWord1InMenu, false, C::STATUS_MENU},
        {"menu not to oneself", kWord1InMenu, true, C::STATUS_NONE},
        {"using not to oneself", kWord1Using | kWord1Chatting, true, C::STATUS_CHATTING},
        {"death over all", kWord1InMenu | kWord1Using | kWord1Chatting | kWord1WaitingDead, false, C::STATUS_DEATH},
        {"death to oneself", kWord1WaitingDead | kWord1InMenu, true, C::STATUS_DEATH},
    };
    for (const SStatusCase& c : cases) {
        component->player = true;
        component->local = c.onLocalPlayer ? &entity : &localEntity;
        // No update follows: the icon is worked out while the snapshot is applied. All cases run
        // on the same component, so an icon left over from the case before would be noticed.
        Apply(State(10, 10, c.word1));
        EXPECT_EQ(component->GetStatusIcon(), c.icon) << c.name;
    }
}

TEST_F(TakeDamageClient, AHiddenEnemyPlayerShowsNoBarButItsIcon)
{
    component->player = true;
    component->local = &localEntity; // team 1, the entity is team 2
    Apply(State(10, 10, kWord1PlayerHidden | kWord1Chatting), true);
    Step();
    // The bar as a whole is shown only to carry the status icon. The health part stays off, so the
    // hidden player's health is not given away.
    EXPECT_FALSE(component->ShowsBar());
    EXPECT_TRUE(component->GetBarView().shown);
    EXPECT_FALSE(component->GetBarView().healthVisible);
    EXPECT_TRUE(component->GetBarView().statusVisible);
    EXPECT_EQ(component->GetBarView().statusPosition.y, 5.0f);
    // A hidden ally still shows its bar.
    Apply(State(10, 10, kWord1PlayerHidden, 1));
    Step();
    EXPECT_TRUE(component->ShowsBar());
    EXPECT_TRUE(component->GetBarView().healthVisible);
}

// One row holds the flags of a message and what its number must look like. The failure text uses
// the name, since all rows run in one loop.
struct SDamageCase {
    const char* name;
    std::uint32_t flags;
    const char* text;
    float scale;
    CColor colour;
};

TEST_F(TakeDamageClient, DamageNumbersTakeTheirTextColourAndScale)
{
    // A critical hit adds "!!" and scales the text by 1.15: 0.75 * 1.15 = 0.8625. In 0x12 the
    // block and critical bits are both set, so the text takes both marks and the larger scale,
    // while the colour comes from the block alone.
    const SDamageCase cases[] = {
        {"plain", 0, "12", 0.75f, CColor(0.9f, 0.79f, 0.9f, 1.0f)},
        {"critical", 0x2, "12!!", 0.8625f, CColor(1.0f, 1.0f, 0.0f, 1.0f)},
        {"percentage", 0x40, "12%", 0.75f, CColor(1.0f, 0.55f, 0.9f, 1.0f)},
        {"blocked critical", 0x12, "Block(12!!)", 0.8625f, CColor(0.0f, 0.8f, 1.0f, 1.0f)},
        {"colour bit 2", 0x4, "12", 0.75f, CColor(0.48f, 1.0f, 0.13f, 1.0f)},
    };
    for (const SDamageCase& c : cases) {
        // The texts of the earlier cases are removed, so the one found below must belong to this
        // message.
        hud.ClearMessages();
        Command(DamageMessage(7, 12, c.flags));
        ASSERT_EQ(hud.GetFloatingTexts().size(), 1u) << c.name;
        const SFloatingText& text = hud.GetFloatingTexts().front();
        EXPECT_EQ(text.text, c.text) << c.name;
        EXPECT_NEAR(text.scale, c.scale, 1e-5f) << c.name;
        EXPECT_EQ(text.colour.r, c.colour.r) << c.name;
        EXPECT_EQ(text.colour.g, c.colour.g) << c.name;
        EXPECT_EQ(text.colour.b, c.colour.b) << c.name;
        EXPECT_EQ(text.motion, 0) << c.name;
        EXPECT_TRUE(text.anchored) << c.name;
        EXPECT_EQ(text.offset.y, -50.0f) << c.name;
        EXPECT_EQ(text.speed, 5.0f) << c.name;
        EXPECT_FLOAT_EQ(text.lifetime, 0.75f) << c.name;
    }
}

TEST_F(TakeDamageClient, DamageToTheLocalPlayerIsRedAndSounds)
{
    component->player = true;
    component->local = &entity;
    Apply(State(10, 10), true);
    // No snapshot or update follows the message, so the hit sound comes from the message itself.
    // For an enemy the sounds come from the change of health instead, as a later test shows.
    Command(DamageMessage(7, 3, 0));
    ASSERT_EQ(hud.GetFloatingTexts().size(), 1u);
    // A plain number on an enemy has green at 0.79, so 0 here tells the player's own colour from
    // it.
    EXPECT_EQ(hud.GetFloatingTexts().front().colour.g, 0.0f);
    EXPECT_EQ(audio.calls, std::vector<std::string>{"hit"});
}

TEST_F(TakeDamageClient, ShortOrForeignDamageMessagesChangeNothing)
{
    const std::vector<std::uint8_t> whole = DamageMessage(7, 12, 0);
    // Tries every shorter length, from no bytes up to one less than a whole message, so that a cut
    // inside any field is refused and no half-read number is shown.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        Command(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_TRUE(hud.GetFloatingTexts().empty()) << size << " bytes";
    }
    // Complete messages for id 8 and for 0xFFFF. The component must compare the target with its
    // own entity's id, 7, before it shows anything.
    Command(DamageMessage(8, 12, 0));
    Command(DamageMessage(0xFFFF, 12, 0));
    EXPECT_TRUE(hud.GetFloatingTexts().empty());
    // The largest amount fits its text with the block wrap.
    Command(DamageMessage(7, 65535, 0x12));
    ASSERT_EQ(hud.GetFloatingTexts().size(), 1u);
    EXPECT_EQ(hud.GetFloatingTexts().front().text, "Block(65535!!)");
}

TEST_F(TakeDamageClient, ReadingTheMessageLeavesItForTheOtherEntities)
{
    const std::vector<std::uint8_t> bytes = DamageMessage(7, 12, 0);
    CBitReader reader(bytes.data(), bytes.size());
    // The same reader is passed on to other entities, and each has to find the message from its
    // start. Reading must therefore not move the caller's position.
    component->ProcessOnlineCommand(SDamageMessage::kCommand, reader);
    EXPECT_EQ(reader.GetBitsRead(), 0u);
}

TEST_F(TakeDamageClient, TheFirstHealIsHiddenAndLaterOnesShow)
{
    Apply(State(30, 60), true);
    // The rise from 30 to 40 is the first one and stays silent. The next, from 40 to 55, gives a
    // text with the difference of 15.
    Apply(State(40, 60));
    Step();
    EXPECT_TRUE(hud.GetFloatingTexts().empty());
    Apply(State(55, 60));
    Step();
    ASSERT_EQ(hud.GetFloatingTexts().size(), 1u);
    const SFloatingText& text = hud.GetFloatingTexts().front();
    EXPECT_EQ(text.text, "+15 HP");
    // A heal text differs from a damage number in three ways: its motion is 1 and not 0, its scale
    // is much smaller, and it is not anchored.
    EXPECT_EQ(text.motion, 1);
    EXPECT_EQ(text.scale, 0.15f);
    EXPECT_FALSE(text.anchored);
}

TEST_F(TakeDamageClient, AnEnemySoundsItsHitsAndItsDeath)
{
    Apply(State(30, 60), true);
    Step();
    Apply(State(20, 60));
    Step();
    // The last blow takes health from 20 to 0. It must give the death sound alone, without a hit
    // sound before it.
    Apply(State(0, 60));
    Step();
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"hit", "dead"}));
}

TEST_F(TakeDamageClient, TheLocalPlayersDeathGradesTheScreenUntilItLivesAgain)
{
    component->player = true;
    component->local = &entity;
    Apply(State(10, 10), true);
    Step();
    Apply(State(0, 10));
    Step();
    // A second update while still dead must not switch the grading on again; the log below holds a
    // single "grade" for this death.
    Step();
    EXPECT_TRUE(component->IsGradingOn());
    Apply(State(10, 10));
    Step();
    EXPECT_EQ(component->log, (std::vector<std::string>{"grade", "ungrade"}));
    // Dead again when the entity goes: the grading is taken back.
    Apply(State(0, 10));
    Step();
    // Called by hand so that the log can still be read afterwards. The destructor runs Deinit once
    // more when the fixture goes.
    component->Deinit();
    EXPECT_EQ(component->log, (std::vector<std::string>{"grade", "ungrade", "grade", "ungrade"}));
}

TEST_F(TakeDamageClient, ThePlayerNameKeepsSixteenCharacters)
{
    component->SetPlayerName(u"AVeryLongPlayerNameIndeed", false);
    // The name is cut after sixteen UTF-16 units, which here falls just after the N of "Name". A
    // null pointer is taken as an empty name.
    EXPECT_EQ(component->GetPlayerName(), u"AVeryLongPlayerN");
    component->SetPlayerName(nullptr, false);
    EXPECT_TRUE(component->GetPlayerName().empty());
    EXPECT_FALSE(component->OnHovered());
}

TEST(DamageStateColour, TheFirstFlagThatHoldsPicksTheColour)
{
    // The rows form a chain: each sets a flag together with one that ranks below it, giving the
    // order 0x10, 0x40, 0x1, 0x2, 0x4, 0x8. The last row, 0x20, has no colour of its own and falls
    // back to that of a plain hit.
    const std::pair<std::uint32_t, CColor> cases[] = {
        {0x10 | 0x40 | 0x1, CColor(0.0f, 0.8f, 1.0f, 1.0f)}, {0x40 | 0x1, CColor(1.0f, 0.55f, 0.9f, 1.0f)},
        {0x1 | 0x2, CColor(1.0f, 0.0f, 0.0f, 1.0f)},         {0x2 | 0x4, CColor(1.0f, 1.0f, 0.0f, 1.0f)},
        {0x4 | 0x8, CColor(0.48f, 1.0f, 0.13f, 1.0f)},       {0x8, CColor(0.78f, 0.26f, 0.04f, 1.0f)},
        {0x20, CColor(0.9f, 0.79f, 0.9f, 1.0f)},
    };
    for (const auto& [flags, colour] : cases) {
        const CColor got = DamageStateColour(flags);
        EXPECT_EQ(got.r, colour.r) << flags;
        EXPECT_EQ(got.g, colour.g) << flags;
        EXPECT_EQ(got.b, colour.b) << flags;
        EXPECT_EQ(got.a, colour.a) << flags;
    }
}

} // namespace
