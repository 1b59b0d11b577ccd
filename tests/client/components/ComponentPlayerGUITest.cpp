// The local player's HUD without its layouts: recording bars, a recording
// client (the logic commands with their bytes) and a profile in memory.

#include "client/components/ComponentPlayerGUI.h"

#include "core/StringUtils.h"
#include "core/input/InputDevices.h"
#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/Skill.h"
#include "game/session/ProfileData.h"
#include "game/session/VectorPacking.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/SnapshotRecords.h"
#include "gui/GUIEvent.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Holds one command exactly as the component sent it. Equality covers the id and every payload
// byte, so comparing two lists checks the order, the number and the contents of the commands at
// once.
struct SCommand {
    std::uint16_t id;
    Bytes payload;
    bool operator==(const SCommand& other) const { return id == other.id && payload == other.payload; }
};

// googletest prints a failed comparison through this operator. The cast to int matters because a
// uint8_t would be written as a character; command 3 with bytes 7 and 128 comes out as "3 [ 7 128
// ]".
std::ostream& operator<<(std::ostream& out, const SCommand& command)
{
    out << command.id << " [";
    for (std::uint8_t byte : command.payload)
        out << ' ' << static_cast<int>(byte);
    return out << " ]";
}

// Turns each drawing call into one line of text, so that tests can search for an exact string or
// count its repeats. Visibility, the enabled state and the help flags are kept apart from the log
// as plain values.
class CRecordingBar : public CPlayerGUIBar {
public:
    void SetSkillCount(std::uint32_t count) override { log.push_back("skills " + std::to_string(count)); }
    void SetMode(std::uint32_t usable, std::uint32_t relic) override
    {
        log.push_back("mode " + std::to_string(usable) + " " + std::to_string(relic));
    }
    void RefreshSlot(std::int32_t slot, std::int32_t flag) override
    {
        log.push_back("refresh " + std::to_string(slot) + " " + std::to_string(flag));
    }
    // Recorded twice: the log keeps its place among the other calls, while the separate list lets
    // a test compare the hidden slots by number and order.
    void HideSlot(std::int32_t slot) override
    {
        log.push_back("hide " + std::to_string(slot));
        hidden.push_back(slot);
    }
    // Only the slot, texture, usable state and key text reach the log, as in "set 5 Sword usable
    // A". A slot that is not usable shows "-" in that place. Changes to the other arguments go
    // unnoticed by the tests.
    void SetSlot(std::int32_t slot, const std::string& texture, const CColor&, bool usable, float, bool,
                 const std::string& keyText, bool) override
    {
        log.push_back("set " + std::to_string(slot) + " " + texture + " " + (usable ? "usable" : "-") + " " + keyText);
    }
    void SetActiveWeapon(const std::string& texture, const CColor&) override { log.push_back("weapon " + texture); }
    void SetDefaultActiveWeapon(bool rogueLike) override
    {
        log.push_back(rogueLike ? "default weapon rogue" : "default weapon");
    }
    void EndItemDrags() override { log.push_back("end drags"); }
    void ResetSelection() override { log.push_back("reset selection"); }
    void ShowHelpText(std::uint32_t flags) override { help.push_back(flags); }
    void SetVisible(bool value) override { visible = value; }
    bool IsVisible() const override { return visible; }
    void SetEnabled(bool value) override { enabled = value; }

    std::vector<std::string> log;
    std::vector<std::int32_t> hidden;
    std::vector<std::uint32_t> help;
    bool visible = true;
    bool enabled = true;
};

// Answers the component's questions about the world from plain fields that a test sets beforehand.
// The rules under test stay those of the base class; only the lookups, sounds, texts and sending
// are replaced here.
class CTestPlayerGUI : public CComponentPlayerGUI {
public:
    // The base gets null for both of its arguments, so no entity and no definition stand behind
    // the component in these tests.
    CTestPlayerGUI() : CComponentPlayerGUI(nullptr, nullptr)
    {
        // The default member initialisers have already run when this body starts, so both bars
        // exist here although they are declared further down.
        SetBars(normal, rogue);
        // Set after SetBars, so each test starts with two visible bars whatever that call did to
        // them.
        normal->visible = rogue->visible = true;
    }

    bool SendCommand(std::uint16_t id, const void* payload, std::uint32_t size) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(payload);
        // The bytes are copied because the payload belongs to the caller and may be gone after the
        // call. A null payload is stored as an empty list without looking at the size.
        commands.push_back({id, bytes ? Bytes(bytes, bytes + size) : Bytes()});
        return true;
    }
    const SProfileData& Profile() const override { return profile; }
    bool IsClientBlocked() const override { return blocked; }
    std::int32_t GetActivePad() const override { return 0; }
    bool IsUsingGamepad() const override { return gamepad; }
    bool IsGUIInputCaptured() const override { return captured; }
    bool IsGUIDragging() const override { return false; }
    void PlaySound(const char* name) override { sounds.push_back(name); }
    void AddFloatingText(const char* text, const CColor&) override { texts.push_back(text); }
    // An id that was not added gives null, which is also the answer for the 255 that Block() puts
    // into empty cast slots.
    const CSkillDef* FindSkillDef(std::uint8_t id) const override
    {
        const auto found = skillDefs.find(id);
        return found == skillDefs.end() ? nullptr : found->second.get();
    }
    // An id that a test did not register gives a default SItemInfo. That is how item 77 becomes an
    // unknown item further down.
    SItemInfo DescribeItem(std::uint16_t id, std::uint16_t) const override
    {
        const auto found = items.find(id);
        return found == items.end() ? SItemInfo() : found->second;
    }
    std::int16_t GetRemainingLives() const override { return lives; }
    bool IsRogueLikeWorld() const override { return rogueLikeWorld; }

    // The text goes through the real parser and Load, so a test states a skill in the same keys as
    // a definition block. Adding the same id again replaces the earlier definition.
    void AddSkill(std::uint8_t id, const std::string& params)
    {
        auto def = std::make_unique<CSkillDef>(nullptr);
        def->Load(ComponentTest::ParseBlock("*ID \"S\" " + params), id);
        skillDefs[id] = std::move(def);
    }

    CRecordingBar* normal = new CRecordingBar;
    CRecordingBar* rogue = new CRecordingBar;
    std::vector<SCommand> commands;
    std::vector<std::string> sounds;
    std::vector<std::string> texts;
    SProfileData profile;
    std::map<std::uint8_t, std::unique_ptr<CSkillDef>> skillDefs;
    std::map<std::uint16_t, SItemInfo> items;
    bool blocked = false;
    bool gamepad = false;
    bool captured = false;
    std::int16_t lives = 3;
    bool rogueLikeWorld = false;
};

// A player block with nothing in it: 0xFFFF marks an empty item or weapon, and 255 an empty cast
// slot. Tests start from it and fill in only what they are about.
SNetPlayerBlock Block()
{
    SNetPlayerBlock block;
    for (std::uint16_t& id : block.itemIds)
        id = 0xFFFF;
    block.heldItemId = 0xFFFF;
    block.castSlots[0] = block.castSlots[1] = 255;
    // byte86 counts the open slots from 5 upwards and byte87 those from 0 upwards. With 6 and 5,
    // slots 5 to 10 and 0 to 4 are all open, so no slot is hidden unless a test lowers these.
    block.byte86 = 6;
    block.byte87 = 5;
    return block;
}

// The braces clear every field first, so the state carries the active flag and no special
// condition. Tests add the dead, stunned or frenzy bits on top.
SNetEntityState State(std::uint32_t health, std::uint32_t maximum)
{
    SNetEntityState state{};
    state.flags = SnapshotLayout::kWord0Active;
    state.health = health;
    state.healthStat = maximum;
    return state;
}

// For pad events data1 is the pad's number. Its default of 0 equals what GetActivePad returns in
// the test class.
SInputEvent Event(std::int32_t kind, std::int32_t data0, std::int32_t data1 = 0)
{
    SInputEvent event;
    event.Set(kind, data0, data1);
    return event;
}

class PlayerGUITest : public ::testing::Test {
protected:
    // The global generator is shared by all tests in the process. Its state is kept here and put
    // back in TearDown, so random choices made by one test do not shift the numbers another one
    // sees.
    void SetUp() override { savedRandom = GetGlobalRandom().GetState(); }
    void TearDown() override { GetGlobalRandom().SetSeed(savedRandom); }

    // The block is taken by value and defaults to a fresh empty one, so a call that names only the
    // health also empties slots filled by an earlier call.
    void Apply(std::uint32_t health, std::uint32_t maximum = 100, SNetPlayerBlock block = Block())
    {
        gui.ApplyServerState(block, State(health, maximum));
    }
    // Writes one row of the profile's key table. With the mouse kind the code is a button number,
    // with the default kind a key code.
    void BindRow(int row, std::int32_t code, std::int32_t kind = SKeyBindings::kKindKey)
    {
        gui.profile.keyBindings.code[row] = code;
        gui.profile.keyBindings.kind[row] = kind;
    }

    std::uint32_t savedRandom = 0;
    CTestPlayerGUI gui;
};

// Health

TEST_F(PlayerGUITest, DamageFlashesOnlyOnADropAfterTheFirstState)
{
    Apply(50);
    EXPECT_FALSE(gui.IsDamageFlashOn()); // the first state only records
    // An equal value, a rise and then a drop of a single point: only the last may flash, which
    // shows that the comparison is strict and made against the previous state, not the first one.
    Apply(50);
    EXPECT_FALSE(gui.IsDamageFlashOn());
    Apply(60);
    EXPECT_FALSE(gui.IsDamageFlashOn());
    Apply(59);
    ASSERT_TRUE(gui.IsDamageFlashOn());
    EXPECT_FLOAT_EQ(gui.GetDamageFlashTimer(), 1.5f);
    // The stain is one of three pictures, so only its range is checked and not a particular index.
    EXPECT_GE(gui.GetChosenStain(), 0);
    EXPECT_LE(gui.GetChosenStain(), 2);
    gui.Update(1.0f);
    EXPECT_TRUE(gui.IsDamageFlashOn());
    // 1.0 and 0.5 add up to exactly the 1.5 seconds of the timer, and both are exact in binary, so
    // this tests the boundary itself: the flash is over when the timer reaches its end.
    gui.Update(0.5f);
    EXPECT_FALSE(gui.IsDamageFlashOn());
}

TEST_F(PlayerGUITest, LowHealthIsAtMostAFifthOfTheMaximumAndAboveZero)
{
    struct SCase {
        std::uint32_t health, maximum;
        bool low;
    };
    // At a maximum of 100 the limit is 20: 20 * 5 = 100 still counts, 21 * 5 = 105 does not. Zero
    // health and a zero maximum never count as low. For the largest health, a product by 5 in 32
    // bits would wrap to 4294967291, just under the maximum, and wrongly turn the warning on.
    const SCase cases[] = {
        {20, 100, true}, {21, 100, false}, {1, 100, true}, {0, 100, false}, {5, 0, false}, {0, 0, false},
        // No overflow of the product.
        {0xFFFFFFFFu, 0xFFFFFFFFu, false}, {1, 0xFFFFFFFFu, true},
    };
    for (const SCase& c : cases) {
        // A new component for each case, because the sound depends on whether the warning was
        // already on in the state before.
        CTestPlayerGUI fresh;
        fresh.ApplyServerState(Block(), State(c.health, c.maximum));
        EXPECT_EQ(fresh.IsLowHealthOn(), c.low) << c.health << "/" << c.maximum;
        // The chosen picture doubles as a marker: it is -1 while the warning is off and 0 or more
        // while it is on.
        EXPECT_EQ(fresh.GetChosenLowLife() >= 0, c.low);
        EXPECT_EQ(fresh.sounds, c.low ? std::vector<std::string>{"ON_LOW_HEALTH"} : std::vector<std::string>{});
    }
    // The sound plays as it turns on, not on every state.
    Apply(10);
    // From 10 to 9 the warning stays on, so the sound count must remain at one. The rise to 80
    // then turns it off and clears the chosen picture.
    Apply(9);
    EXPECT_EQ(gui.sounds.size(), 1u);
    Apply(80);
    EXPECT_FALSE(gui.IsLowHealthOn());
    EXPECT_EQ(gui.GetChosenLowLife(), -1);
}

TEST_F(PlayerGUITest, MedalsAndFrenzyShowTheirTextOncePerRise)
{
    // The counter goes 0, 3, 5, 5, 4. Two of these steps are rises, so two texts appear: one per
    // rise, not one per medal. The fall to 4 adds no text, yet the stored count follows it.
    SNetPlayerBlock block = Block();
    block.value78 = 3;
    Apply(100, 100, block); // from the profile's 0
    block.value78 = 5;
    Apply(100, 100, block);
    Apply(100, 100, block);
    block.value78 = 4;
    Apply(100, 100, block);
    EXPECT_EQ(gui.texts, (std::vector<std::string>{"Medal Found!", "Medal Found!"}));
    EXPECT_EQ(gui.GetMedals(), 4u);

    gui.texts.clear();
    SNetEntityState state = State(100, 100);
    // The frenzy flag is sent in two states running, and only the first, where it turns on, may
    // add the text.
    state.flags2 = SnapshotLayout::kWord1Frenzy;
    gui.ApplyServerState(block, state);
    gui.ApplyServerState(block, state);
    EXPECT_EQ(gui.texts, std::vector<std::string>{"TAVORAK"});
}

TEST_F(PlayerGUITest, OutsideValuesAreBounded)
{
    SNetPlayerBlock block = Block();
    // The speed travels as a 16-bit float. A value that is not finite must end up as 0 and not
    // reach the display.
    block.movementSpeed = 0x7C00; // infinity
    block.attackRate = 255;
    block.value104 = 42;
    Apply(100, 100, block);
    EXPECT_EQ(gui.GetSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(gui.GetAttackRate(), 1.0f); // no stats definition
    EXPECT_FLOAT_EQ(gui.GetJuvo(), 42.0f);
    // NaN needs its own case because every ordered comparison with it is false, so a plain range
    // check that stops infinity could let it through.
    block.movementSpeed = 0x7E00; // NaN
    Apply(100, 100, block);
    EXPECT_EQ(gui.GetSpeed(), 0.0f);
}

TEST_F(PlayerGUITest, TheRogueLikeLabelsAreBoundedTexts)
{
    EXPECT_EQ(CComponentPlayerGUI::FormatLives(0), "");
    EXPECT_EQ(CComponentPlayerGUI::FormatLives(-4), "");
    EXPECT_EQ(CComponentPlayerGUI::FormatLives(2), "X X ");
    std::string full;
    // 32 lives make 64 characters of "X ". Without the last space 63 remain, which with the
    // terminator fill 64 exactly. That is why 32, 33 and 30000 lives all give the same text.
    for (int i = 0; i < 32; ++i)
        full += "X ";
    full.pop_back(); // 63 characters and the terminator
    EXPECT_EQ(CComponentPlayerGUI::FormatLives(32), full);
    EXPECT_EQ(CComponentPlayerGUI::FormatLives(33), full);
    EXPECT_EQ(CComponentPlayerGUI::FormatLives(30000), full);

    SNetPlayerBlock block = Block();
    // Larger than the signed 32-bit maximum of 2147483647, so a label formatted as a signed number
    // would come out negative.
    block.gold = 4000000000u;
    block.healthStat = 7;
    block.damageStat = 65535;
    block.value104 = 100;
    Apply(30, 120, block);
    // A step of zero length refreshes the labels from the state just applied without moving any
    // timer.
    gui.Update(0.0f);
    EXPECT_EQ(gui.GetRogueLikeLabel("Health"), "HP: 30/120");
    EXPECT_EQ(gui.GetRogueLikeLabel("Gold"), "Gold: 4000000000");
    EXPECT_EQ(gui.GetRogueLikeLabel("Stat_Damage"), "Dmg: 65535");
    EXPECT_EQ(gui.GetRogueLikeLabel("Juvo"), "Juvo: 100.0%");
    // The lives come from GetRemainingLives, here the test class's default of 3, and not from the
    // block.
    EXPECT_EQ(gui.GetRogueLikeLabel("Lifes"), "X X X ");
}

TEST_F(PlayerGUITest, DeathHidesTheBarAndEndsDragsUntilItEnds)
{
    Apply(100);
    SNetEntityState dead = State(0, 100);
    // A dead state has both zero health and the dead flag; State() sets only the health, so the
    // flag is added here.
    dead.flags |= SnapshotLayout::kWord0Dead;
    gui.ApplyServerState(Block(), dead);
    EXPECT_FALSE(gui.normal->visible);
    EXPECT_FALSE(gui.normal->enabled);
    // The count must be exactly one, so a drag that was under way is ended once by the death.
    EXPECT_EQ(std::count(gui.rogue->log.begin(), gui.rogue->log.end(), "end drags"), 1);
    EXPECT_FALSE(gui.IsLowHealthOn()); // no overlay on death
    gui.ApplyServerState(Block(), State(100, 100));
    EXPECT_TRUE(gui.normal->visible);
    EXPECT_TRUE(gui.normal->enabled);
}

TEST_F(PlayerGUITest, DeinitTwiceAndVisibility)
{
    gui.SetHUDVisible(false);
    EXPECT_FALSE(gui.normal->visible);
    EXPECT_FALSE(gui.rogue->visible);
    gui.SetHUDVisible(true);
    EXPECT_TRUE(gui.IsHUDVisible());
    gui.Deinit();
    // The second call finds the component already taken down and must change nothing.
    gui.Deinit();
    EXPECT_FALSE(gui.IsInitialised());
    gui.SetHUDVisible(true); // no bars left: nothing to touch
}

TEST_F(PlayerGUITest, TheLevelsKindChoosesTheEnabledBar)
{
    gui.rogueLikeWorld = true;
    // The level's kind is read during Update, so the bars change over on the next update. Both
    // directions are tried, because each bar has to be switched off as well as on.
    gui.Update(0.0f);
    EXPECT_FALSE(gui.normal->enabled);
    EXPECT_TRUE(gui.rogue->enabled);
    gui.rogueLikeWorld = false;
    gui.Update(0.0f);
    EXPECT_TRUE(gui.normal->enabled);
    EXPECT_FALSE(gui.rogue->enabled);
}

// Skills

TEST_F(PlayerGUITest, ATwoStepSkillStartsItsCooldownOnTheSecondCast)
{
    gui.AddSkill(4, "*STEPS 2 *COOLDOWN 1");
    SNetPlayerBlock block = Block();
    block.castSlots[0] = 4;
    Apply(100, 100, block);
    // The first cast only moves the sequence to step 1. The second completes it and starts the
    // cooldown. Each of them sends command 13 with the cast slot as its one byte.
    gui.CastSkill(0);
    EXPECT_FALSE(gui.GetSkill(0).cooling);
    EXPECT_EQ(gui.GetSkill(0).step, 1u);
    gui.CastSkill(0);
    EXPECT_TRUE(gui.GetSkill(0).cooling);
    EXPECT_EQ(gui.commands, (std::vector<SCommand>{{13, {0}}, {13, {0}}}));
    EXPECT_FALSE(gui.CanCastSkill(0));
    // A cast during the cooldown gives the failure sound and sends nothing, so the command count
    // stays at two.
    gui.CastSkill(0);
    EXPECT_EQ(gui.sounds, std::vector<std::string>{"ON_CAST_FAIL"});
    EXPECT_EQ(gui.commands.size(), 2u);
    for (int i = 0; i < 12; ++i)
        gui.UpdateSkillTimers(0.1f);
    EXPECT_TRUE(gui.GetSkill(0).cooling); // 1.2 s of 1.3
    // Thirteen steps would make 1.3 s on paper, but 0.1 is not exact in binary. The fourteenth
    // step takes the sum clearly past the end whichever way the rounding went.
    gui.UpdateSkillTimers(0.1f);
    gui.UpdateSkillTimers(0.1f);
    EXPECT_FALSE(gui.GetSkill(0).cooling);
    EXPECT_TRUE(gui.CanCastSkill(0));
}

TEST_F(PlayerGUITest, AnUnfinishedSequenceTimesOutFromItsFirstStep)
{
    gui.AddSkill(4, "*STEPS 2 *COOLDOWN 0 *TIME_OUT 2");
    SNetPlayerBlock block = Block();
    block.castSlots[1] = 4;
    Apply(100, 100, block);
    gui.CastSkill(1);
    // Twenty steps are about 2 s and leave the sequence waiting. The next one, at about 2.1 s,
    // gives it up: the cooldown starts although the second cast never came, and the step returns
    // to 0.
    for (int i = 0; i < 20; ++i)
        gui.UpdateSkillTimers(0.1f);
    EXPECT_FALSE(gui.GetSkill(1).cooling);
    gui.UpdateSkillTimers(0.1f);
    EXPECT_TRUE(gui.GetSkill(1).cooling);
    EXPECT_EQ(gui.GetSkill(1).step, 0u);
}

TEST_F(PlayerGUITest, ASkillWithAnAnimationLocksBothFor025Seconds)
{
    gui.AddSkill(1, "*ANIM \"Cast\"");
    gui.AddSkill(2, "");
    SNetPlayerBlock block = Block();
    block.castSlots[0] = 1;
    block.castSlots[1] = 2;
    Apply(100, 100, block);
    gui.CastSkill(1); // no animation: no lock
    EXPECT_FALSE(gui.IsCastLocked());
    // Lets time pass in the skill timers only, so that slot 1's refusal below comes from the
    // animation lock and not from its own earlier cast.
    gui.UpdateSkillTimers(1.0f);
    gui.UpdateSkillTimers(1.0f);
    gui.CastSkill(0);
    EXPECT_TRUE(gui.IsCastLocked());
    EXPECT_FALSE(gui.CanCastSkill(1));
    // The lock runs down in Update: 0.2 s leaves it on, and the further 0.05 s brings it to 0.25 s
    // and frees both slots.
    gui.Update(0.2f);
    EXPECT_TRUE(gui.IsCastLocked());
    gui.Update(0.05f);
    EXPECT_FALSE(gui.IsCastLocked());
}

TEST_F(PlayerGUITest, RestrictedStatesAndFrenzyRefuseSkills)
{
    gui.AddSkill(1, "");
    SNetPlayerBlock block = Block();
    block.castSlots[0] = 1;
    // Each condition is tried alone. The plain state after the loop allows the cast again, which
    // proves that the flags caused the refusals and not the slot itself.
    for (const std::uint32_t word1 : {SnapshotLayout::kWord1Frenzy, SnapshotLayout::kWord1Feared,
                                      SnapshotLayout::kWord1Charmed, SnapshotLayout::kWord1OtherSpecialState}) {
        SNetEntityState state = State(100, 100);
        state.flags2 = word1;
        gui.ApplyServerState(block, state);
        EXPECT_FALSE(gui.CanCastSkill(0)) << word1;
    }
    gui.ApplyServerState(block, State(100, 100));
    EXPECT_TRUE(gui.CanCastSkill(0));
    EXPECT_FALSE(gui.CanCastSkill(1)); // no skill
    // There are two cast slots, 0 and 1, so 2 and -1 lie just outside on either side and must be
    // refused without reading past the array.
    EXPECT_FALSE(gui.CanCastSkill(2));
    EXPECT_FALSE(gui.CanCastSkill(-1));

    // In frenzy the skill key plays the failure and sends nothing.
    BindRow(9, 'Q');
    SNetEntityState frenzy = State(100, 100);
    frenzy.flags2 = SnapshotLayout::kWord1Frenzy;
    gui.ApplyServerState(block, frenzy);
    // The key still counts as handled, so the event goes no further even though no command
    // results.
    EXPECT_TRUE(gui.OnInputEvent(Event(EV_KEY_PRESSED, 'Q')));
    EXPECT_TRUE(gui.commands.empty());
    EXPECT_EQ(gui.sounds, std::vector<std::string>{"ON_CAST_FAIL"});
}

// Input

TEST_F(PlayerGUITest, KeysMouseButtonsAndThePadSendTheirCommands)
{
    gui.AddSkill(1, "");
    SNetPlayerBlock block = Block();
    block.castSlots[1] = 1;
    block.itemIds[5] = 20;
    gui.items[20].known = gui.items[20].hasPickup = gui.items[20].usable = true;
    Apply(100, 100, block);
    BindRow(7, 'E');
    BindRow(8, 'R');
    // The kind keeps mouse button 3 apart from a key whose code is 3.
    BindRow(10, 3, SKeyBindings::kKindMouse);
    BindRow(13, '1');
    BindRow(19, 'Z');
    BindRow(21, 'C');

    gui.OnInputEvent(Event(EV_KEY_PRESSED, 'R'));
    EXPECT_TRUE(gui.commands.empty()); // the potion acts on release
    EXPECT_TRUE(gui.OnInputEvent(Event(EV_KEY_RELEASED, 'R')));
    gui.OnInputEvent(Event(EV_KEY_PRESSED, 'E'));
    gui.OnInputEvent(Event(EV_KEY_RELEASED, 'E'));
    gui.OnInputEvent(Event(EV_MOUSE_PRESSED, 3));
    gui.OnInputEvent(Event(EV_KEY_PRESSED, '1'));
    gui.OnInputEvent(Event(EV_KEY_PRESSED, 'Z'));
    gui.OnInputEvent(Event(EV_KEY_PRESSED, 'C'));
    // Command 5 comes from R's release, 8 and 9 from E going down and up, and 13 with byte 1 from
    // the mouse casting slot 1. Then row 13 uses item slot 5, and rows 19 and 21 send command 37
    // with 1 and 3.
    EXPECT_EQ(gui.commands, (std::vector<SCommand>{{5, {}}, {8, {}}, {9, {}}, {13, {1}}, {0, {5}}, {37, {1}}, {37, {3}}}));

    // The pad presses the rows whatever they are bound to, only from the active pad.
    gui.commands.clear();
    // Pad 1 is not the active pad, so its press is refused. The same press from pad 0 acts like
    // row 7 and gives command 8, and releasing the left button acts like row 8 and gives 5.
    EXPECT_FALSE(gui.OnInputEvent(Event(EV_GAMEPAD_BUTTON_PRESSED, BUTTON_X, 1)));
    EXPECT_TRUE(gui.OnInputEvent(Event(EV_GAMEPAD_BUTTON_PRESSED, BUTTON_X, 0)));
    EXPECT_TRUE(gui.OnInputEvent(Event(EV_GAMEPAD_BUTTON_RELEASED, BUTTON_LEFT, 0)));
    EXPECT_EQ(gui.commands, (std::vector<SCommand>{{8, {}}, {5, {}}}));

    // A mouse button over a window belongs to the GUI.
    gui.commands.clear();
    gui.captured = true;
    EXPECT_FALSE(gui.OnInputEvent(Event(EV_MOUSE_PRESSED, 3)));
    EXPECT_TRUE(gui.commands.empty());
}

TEST_F(PlayerGUITest, AKeyBoundToTwoRowsActsForBoth)
{
    BindRow(19, 'X');
    BindRow(20, 'X');
    // The search through the rows does not stop at the first match, so both commands go out, in
    // row order.
    EXPECT_TRUE(gui.OnInputEvent(Event(EV_KEY_PRESSED, 'X')));
    EXPECT_EQ(gui.commands, (std::vector<SCommand>{{37, {1}}, {37, {2}}}));
}

TEST_F(PlayerGUITest, InputIsIgnoredWhileTheHUDCannotAct)
{
    BindRow(19, 'X');
    struct SCase {
        const char* what;
        std::uint32_t word0, word1;
        bool blocked, barsHidden;
    };
    // Each case sets a single obstacle, so a failure names the one check that let the key through.
    const SCase cases[] = {
        {"dead", SnapshotLayout::kWord0Dead, 0, false, false},
        {"feared", 0, SnapshotLayout::kWord1Feared, false, false},
        {"stunned", 0, SnapshotLayout::kWord1Stunned, false, false},
        {"console or pause", 0, 0, true, false},
        {"bars hidden", 0, 0, false, true},
    };
    for (const SCase& c : cases) {
        CTestPlayerGUI fresh;
        // The bindings are copied so that X is bound in the new component too. Otherwise the key
        // would do nothing for want of a binding and the test would pass without reaching the
        // checks.
        fresh.profile = gui.profile;
        SNetEntityState state = State(100, 100);
        state.flags |= c.word0;
        state.flags2 = c.word1;
        fresh.ApplyServerState(Block(), state);
        fresh.blocked = c.blocked;
        if (c.barsHidden)
            fresh.SetHUDVisible(false);
        EXPECT_FALSE(fresh.OnInputEvent(Event(EV_KEY_PRESSED, 'X'))) << c.what;
        EXPECT_TRUE(fresh.commands.empty()) << c.what;
    }
}

// Inventory

TEST_F(PlayerGUITest, OnlyTheUnlockedSlotsAreShown)
{
    SNetPlayerBlock block = Block();
    // 3 opens slots 5, 6 and 7 of the upper group, and 2 opens slots 0 and 1 of the lower one. The
    // six others must be hidden.
    block.byte86 = 3;
    block.byte87 = 2;
    // Every slot gets an item, so a slot that reads -1 afterwards was emptied by its lock and not
    // because the block had nothing for it.
    for (int i = 0; i < 11; ++i)
        block.itemIds[i] = 20;
    gui.items[20].known = gui.items[20].hasPickup = true;
    gui.items[20].texture = "Tex";
    Apply(100, 100, block);
    const std::vector<std::int32_t> hidden{2, 3, 4, 8, 9, 10};
    // Both bars are told, in rising order and once per slot, although only one of them is enabled.
    EXPECT_EQ(gui.normal->hidden, hidden);
    EXPECT_EQ(gui.rogue->hidden, hidden);
    for (int i : hidden)
        EXPECT_EQ(gui.GetSlot(i).archetypeId, -1);
    for (int i : {0, 1, 5, 6, 7})
        EXPECT_EQ(gui.GetSlot(i).archetypeId, 20);
}

TEST_F(PlayerGUITest, SlotsFollowTheBlockAndUnknownItemsLeaveThemAlone)
{
    BindRow(13, 'A');
    gui.items[20] = {};
    gui.items[20].known = gui.items[20].hasPickup = gui.items[20].weapon = true;
    gui.items[20].texture = "Sword";
    gui.items[20].rogueLikeTexture = "";
    SNetPlayerBlock block = Block();
    block.itemIds[5] = 20;
    // The key and the level have different values, 9 and 4, so mixing up the two arrays would
    // show.
    block.itemKeys[5] = 9;
    block.itemLevels[5] = 4;
    block.itemIds[6] = 77; // unknown
    block.heldItemId = 20;
    Apply(100, 100, block);
    EXPECT_EQ(gui.GetSlot(5).archetypeId, 20);
    EXPECT_EQ(gui.GetSlot(5).key, 9);
    EXPECT_EQ(gui.GetSlot(5).value, 4);
    EXPECT_EQ(gui.GetSlot(6).archetypeId, -1);
    // The "A" at the end of the line is the key of row 13, which belongs to item slot 5.
    EXPECT_NE(std::find(gui.normal->log.begin(), gui.normal->log.end(), "set 5 Sword usable A"), gui.normal->log.end());
    EXPECT_NE(std::find(gui.normal->log.begin(), gui.normal->log.end(), "weapon Sword"), gui.normal->log.end());
    EXPECT_EQ(gui.GetActiveWeapon().archetypeId, 20);

    // Rogue-like levels show the archetype's own picture, or the default one.
    gui.rogueLikeWorld = true;
    gui.Update(0.0f);
    // Cleared after the switch, so that the lines found below can only come from the next state.
    gui.rogue->log.clear();
    block.heldItemId = 0xFFFF;
    Apply(100, 100, block);
    EXPECT_NE(std::find(gui.rogue->log.begin(), gui.rogue->log.end(), "set 5 Textures/RogueLike/Default.tex usable A"),
              gui.rogue->log.end());
    EXPECT_NE(std::find(gui.rogue->log.begin(), gui.rogue->log.end(), "default weapon rogue"), gui.rogue->log.end());
    EXPECT_EQ(gui.GetActiveWeapon().archetypeId, -1);
}

TEST_F(PlayerGUITest, UsesAndSlotEventsSendTheirBytes)
{
    gui.items[20].known = gui.items[20].hasPickup = gui.items[20].usable = true;
    gui.items[21].known = gui.items[21].hasPickup = gui.items[21].weapon = true;
    SNetPlayerBlock block = Block();
    block.itemIds[5] = 20;
    block.itemIds[7] = 21;
    block.heldItemId = 21;
    Apply(100, 100, block);

    // Slot 5 holds a usable item and sends command 0. Slot 7 holds a weapon, so it is moved to
    // 128, the number that stands for the weapon in hand. Using 128 itself sends command 1 without
    // bytes.
    gui.UseSlot(5);
    gui.UseSlot(7);
    gui.UseSlot(6);   // empty
    gui.UseSlot(11);  // no such slot
    gui.UseSlot(-1);
    gui.UseSlot(128); // the weapon back into the inventory
    EXPECT_EQ(gui.commands, (std::vector<SCommand>{{0, {5}}, {3, {7, 128}}, {1, {}}}));

    gui.commands.clear();
    CParamMap move;
    move.SetUInt("ORIGIN", 5);
    move.SetUInt("DEST", 128);
    gui.OnGUIEvent(GUI::SGUIEvent(nullptr, GUI::GUI_EVENT_SLOT_MOVE, 0, &move));
    CParamMap badMove;
    // 200 is no slot, so the whole move is dropped, even though its destination 1 would be a valid
    // one.
    badMove.SetUInt("ORIGIN", 200);
    badMove.SetUInt("DEST", 1);
    gui.OnGUIEvent(GUI::SGUIEvent(nullptr, GUI::GUI_EVENT_SLOT_MOVE, 0, &badMove));
    gui.OnGUIEvent(GUI::SGUIEvent(nullptr, GUI::GUI_EVENT_WEAPON_ACCEPT, 0));
    CParamMap drop;
    drop.SetUInt("SLOT", 7);
    gui.OnGUIEvent(GUI::SGUIEvent(nullptr, GUI::GUI_EVENT_SLOT_DROP, 0, &drop));
    // The drop payload has eight bytes: the packed position in the first four, lowest byte first,
    // then the slot number. The last three stay 0. The position expected here is the zero vector.
    Bytes dropBytes(8, 0);
    WriteLittleEndian32(dropBytes.data(), PackVector3Packed32(CVector3()));
    dropBytes[4] = 7;
    EXPECT_EQ(gui.commands, (std::vector<SCommand>{{3, {5, 128}}, {1, {}}, {2, dropBytes}}));

    // While stunned nothing drops.
    gui.commands.clear();
    SNetEntityState stunned = State(100, 100);
    stunned.flags2 = SnapshotLayout::kWord1Stunned;
    gui.ApplyServerState(block, stunned);
    // This is the same event that was accepted above, so only the stunned state can be what stops
    // it.
    gui.OnGUIEvent(GUI::SGUIEvent(nullptr, GUI::GUI_EVENT_SLOT_DROP, 0, &drop));
    EXPECT_TRUE(gui.commands.empty());
}

TEST_F(PlayerGUITest, PickingASlotStartsMoveModeOnlyForAnItem)
{
    gui.items[20].known = gui.items[20].hasPickup = gui.items[20].relic = true;
    SNetPlayerBlock block = Block();
    block.itemIds[0] = 20;
    Apply(100, 100, block);
    // Slot 1 exists but is empty. 11 and 129 lie just past the valid numbers, and 0xFFFFFFFF would
    // turn into -1 if read as signed.
    for (const std::uint32_t slot : {1u, 11u, 129u, 0xFFFFFFFFu}) {
        CParamMap pick;
        pick.SetUInt("SLOTID", slot);
        gui.OnGUIEvent(GUI::SGUIEvent(nullptr, GUI::GUI_EVENT_SLOT_PICKED, 0, &pick));
        EXPECT_FALSE(gui.IsMoveMode()) << slot;
    }
    CParamMap pick;
    pick.SetUInt("SLOTID", 0);
    gui.OnGUIEvent(GUI::SGUIEvent(nullptr, GUI::GUI_EVENT_SLOT_PICKED, 0, &pick));
    EXPECT_TRUE(gui.IsMoveMode());
    // A relic moving: an empty relic slot fits it, a usable one takes any item.
    EXPECT_EQ(gui.GetSlotHelpFlags(false, 1), 8u);
    EXPECT_EQ(gui.GetSlotHelpFlags(false, 6), 8u);
    // Slot 0 holds the very relic being moved, so it adds 2 to the 8 for a fitting place.
    EXPECT_EQ(gui.GetSlotHelpFlags(false, 0), 2u + 8u);
    EXPECT_EQ(gui.GetSlotHelpFlags(true, 0), 8u);
    EXPECT_EQ(gui.GetSlotHelpFlags(false, 128), 0u);
    gui.OnGUIEvent(GUI::SGUIEvent(nullptr, GUI::GUI_EVENT_PAD_SELECTION_RESET, 0));
    EXPECT_FALSE(gui.IsMoveMode());
    // With the move mode over, the same slot offers 4 in place of 8, while the 2 for its item
    // stays.
    EXPECT_EQ(gui.GetSlotHelpFlags(false, 0), 2u + 4u);
}

// The definition

TEST(PlayerGUIDef, AcquiresInOrderAndStopsAtTheFirstFailure)
{
    // The fake counts what is held under each path and fails for paths listed in its missing set,
    // so both leaks and double releases become visible as numbers.
    TestSupport::CFakeMetaManager meta;
    CArchetypeManager manager(&meta, nullptr, nullptr, &CreateClientComponentDef);
    CComponentPlayerGUIDef def(&manager);
    ASSERT_TRUE(def.AcquireResources());
    for (std::int32_t handle : def.resources)
        EXPECT_NE(handle, -1);
    EXPECT_EQ(meta.gui.Count("GUI/InventoryMsg.gui"), 1);
    EXPECT_EQ(meta.decals.Count("Decals/SkillTarget.def"), 1);
    def.ReleaseResources();
    // A second release must leave the counts at 0, which needs each handle to be forgotten once it
    // has been given back.
    def.ReleaseResources(); // each released once
    EXPECT_EQ(meta.gui.Count("GUI/InventoryMsg.gui"), 0);
    EXPECT_EQ(meta.textures.Count("Textures/GUI/Low_Life03.tex"), 0);

    // With this one picture missing, the stain before it is acquired, the picture itself keeps -1,
    // and the buffs after it are not even tried. The release that follows must then return only
    // what was really acquired.
    meta.textures.missing.insert("Textures/GUI/Low_Life01.tex");
    EXPECT_FALSE(def.AcquireResources());
    EXPECT_NE(def.Get(CComponentPlayerGUIDef::DAMAGE_STAINS_03), -1);
    EXPECT_EQ(def.Get(CComponentPlayerGUIDef::LOW_LIFE_01), -1);
    EXPECT_EQ(def.Get(CComponentPlayerGUIDef::BUFFS), -1);
    EXPECT_EQ(meta.gui.Count("GUI/Buffs.gui"), 0);
    def.ReleaseResources();
    EXPECT_EQ(meta.gui.Count("GUI/HUDPlayerStats.gui"), 0);
}

} // namespace
