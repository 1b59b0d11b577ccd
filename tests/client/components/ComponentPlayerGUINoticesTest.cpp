// What the local player's HUD shows of the server's logic commands: buffs,
// notices, items taken and used, horde titles, help pop-ups and the pickup
// check. The help pop-up and the notice are real layouts; the buff list, the
// world's entities and the message manager are recorded; the profile lives
// in memory.

#include "client/components/ComponentPlayerGUI.h"

#include "core/BitStream.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/rules/GameInfo.h"
#include "game/session/ProfileData.h"
#include "game/world/ClientEntity.h"
#include "game/world/SnapshotRecords.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "gui/TypedWrappers.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Id of the entity that owns the HUD in these tests. Commands that carry it concern the local
// player, and kOwnId + 1 serves as some other entity whose buffs must be left alone.
constexpr std::uint16_t kOwnId = 7;

const char* const kHelpLayout = R"(*NAME "HelpDialog" *CHILDREN {
    { *TYPE "LABEL" *NAME "HelpTitle" } { *TYPE "LABEL" *NAME "HelpText" }
    { *NAME "HELP_HIDE" } { *NAME "HELP_HIDEALWAYS" } })";
const char* const kNoticeLayout = R"(*NAME "InventoryMsg" *CHILDREN { { *TYPE "LABEL" *NAME "Label" } })";

// The last values written to one buff slot. Both times are in seconds, while the server's payloads
// carry tenths.
struct SShownBuff {
    std::uint16_t index;
    float remaining;
    float total;
};

// Stands in for the on-screen list and keeps only what would still be visible: SetBuff overwrites
// a slot and HideBuffsFrom drops the slots from a given one on, so the size of the map is the
// number of buffs shown.
class CRecordingBuffList : public CPlayerGUIBuffList {
public:
    bool CreateSlots(std::uint32_t) override { return true; }
    void SetBuff(std::int32_t slot, std::uint16_t index, std::int32_t, float remaining, float total) override
    {
        shown[slot] = {index, remaining, total};
        ++writes;
    }
    // Erases from the first slot not below the given one to the end. With slots 0, 1 and 2 shown,
    // a call with 1 leaves only slot 0.
    void HideBuffsFrom(std::int32_t slot) override
    {
        hiddenFrom = slot;
        for (auto it = shown.lower_bound(slot); it != shown.end();)
            it = shown.erase(it);
    }
    void SetLoaPassive(std::int32_t texture) override { passive = texture; }

    std::map<std::int32_t, SShownBuff> shown;
    std::int32_t hiddenFrom = -1;
    // Starts at -2 because the HUD passes -1 for a god without a passive. A test expecting -1
    // therefore fails if SetLoaPassive was never called.
    std::int32_t passive = -2;
    int writes = 0;
};

// The HUD under test with its outward calls replaced: lookups answer from the maps below, and
// sounds, messages, titles and minimap changes go to one log. Sharing a single log lets a test
// check the order between different kinds of effect as well as their presence.
class CNoticeHUD : public CComponentPlayerGUI {
public:
    CNoticeHUD(CClientEntity* owner, SProfileData& profile) : CComponentPlayerGUI(owner, nullptr), profile(profile)
    {
        // Done in the body because the base constructor runs before the member list is created, so
        // the pointer could not be handed over any earlier.
        SetBuffList(list);
    }

    bool SendCommand(std::uint16_t, const void*, std::uint32_t) override { return true; }
    const SProfileData& Profile() const override { return profile; }
    SProfileData* EditProfile() override { return &profile; }
    void RequestProfileSave() override { ++saves; }
    void PlaySound(const char* name) override { log.push_back(std::string("sound ") + name); }
    void AddFloatingText(const char*, const CColor&) override {}
    // Null for an index without a definition, which is how a test presents the HUD with an unknown
    // buff.
    const SBuffInfo* FindBuffDef(std::uint16_t index) const override
    {
        const auto found = buffDefs.find(index);
        return found == buffDefs.end() ? nullptr : &found->second;
    }
    const SGodInfo* FindGodDef(std::uint32_t index) const override
    {
        const auto found = gods.find(index);
        return found == gods.end() ? nullptr : &found->second;
    }
    const SLibraryEntry* FindLibraryEntry(const std::string& name) const override
    {
        const auto found = library.find(name);
        return found == library.end() ? nullptr : &found->second;
    }
    // Null until AddEntity has been called for the id. The tests use this to play a command that
    // names an entity the world does not have yet.
    CClientEntity* FindEntity(std::uint16_t id) const override
    {
        const auto found = entities.find(id);
        return found == entities.end() ? nullptr : found->second.get();
    }
    SEntityInfo DescribeEntity(const CClientEntity& entity) const override
    {
        const auto found = infos.find(entity.GetId());
        return found == infos.end() ? SEntityInfo() : found->second;
    }
    void PlayEntitySound(CClientEntity& entity, EEntitySound sound) override
    {
        // Indexed by the numeric value of the sound, so the order of the names must follow the
        // order of the enumerators in EEntitySound.
        static const char* const names[] = {"pickup", "use", "usable"};
        log.push_back(std::string(names[sound]) + " sound of " + std::to_string(entity.GetId()));
    }
    void PlayPanelSound(const char* name) override { log.push_back(std::string("panel ") + name); }
    void ShowStatMessage(std::int32_t id) override { log.push_back("message " + std::to_string(id)); }
    void ShowLevelTitle(const std::string& text) override { log.push_back("title " + text); }
    void SetMinimapHidden(bool hidden) override { log.push_back(hidden ? "minimap hidden" : "minimap shown"); }
    void SetMinimapRevealAll(bool reveal) override { log.push_back(reveal ? "reveal all" : "reveal explored"); }
    // A fixed screen size, because the expected position of the help pop-up is worked out from it.
    CVector2 GetBackBufferSize() const override { return CVector2(1280.0f, 720.0f); }
    SItemInfo DescribeItem(std::uint16_t id, std::uint16_t) const override
    {
        const auto found = items.find(id);
        return found == items.end() ? SItemInfo() : found->second;
    }

    // An entity of the world the commands may name, with what the HUD reads of it.
    SEntityInfo& AddEntity(std::uint16_t id)
    {
        entities[id] = std::make_unique<CClientEntity>(nullptr, id, 0xFFFF, 0, CVector3(), 0.0f, 0, 0, false);
        // The returned reference stays valid while further entities are added, since inserting
        // into a std::map does not move its elements. Tests can therefore fill in the description
        // at leisure, also after other calls.
        return infos[id];
    }

    // Held by reference and owned by the fixture, so what one HUD writes to the profile is still
    // there for the HUD that replaces it.
    SProfileData& profile;
    CRecordingBuffList* list = new CRecordingBuffList;
    int saves = 0;
    std::vector<std::string> log;
    std::map<std::uint16_t, SBuffInfo> buffDefs;
    std::map<std::uint32_t, SGodInfo> gods;
    std::map<std::string, SLibraryEntry> library;
    std::map<std::uint16_t, std::unique_ptr<CClientEntity>> entities;
    std::map<std::uint16_t, SEntityInfo> infos;
    std::map<std::uint16_t, SItemInfo> items;
};

// Appends the low byte first and drops whatever is above 16 bits: 0x0102 becomes 02 01.
void Put16(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, so the four bytes end up in little-endian order like those of Put16.
void Put32(Bytes& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Payload of SERVER_BUFF_ADDED, 12 bytes: entity, key, buff index, a zero 16-bit field and the
// duration in tenths of a second. 30 means 3.0 s; a negative value such as -10 means no time
// limit. The key names this one buff in later commands, while the index picks its definition.
Bytes BuffAdded(std::uint16_t entity, std::uint16_t key, std::uint16_t index, std::int32_t tenths)
{
    Bytes out;
    Put16(out, entity);
    Put16(out, key);
    Put16(out, index);
    Put16(out, 0);
    Put32(out, static_cast<std::uint32_t>(tenths));
    return out;
}

// Payload of SERVER_BUFF_REFRESHED, also 12 bytes: entity, key, a zero 32-bit field and the new
// duration in tenths. There is no buff index, so the key alone has to find the running buff.
Bytes BuffRefreshed(std::uint16_t entity, std::uint16_t key, std::int32_t tenths)
{
    Bytes out;
    Put16(out, entity);
    Put16(out, key);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(tenths));
    return out;
}

// Serves as the payload of SERVER_BUFF_REMOVED, with the entity first and the buff's key second.
Bytes Two(std::uint16_t a, std::uint16_t b)
{
    Bytes out;
    Put16(out, a);
    Put16(out, b);
    return out;
}

Bytes One16(std::uint16_t value)
{
    Bytes out;
    Put16(out, value);
    return out;
}

Bytes One32(std::uint32_t value)
{
    Bytes out;
    Put32(out, value);
    return out;
}

// Gives each test a HUD, a profile and a GUI manager whose pack holds the two layouts. Tests of
// logged effects use the first HUD as it is, without Init or pop-ups; those that look at the help
// pop-up or the notice call Restart first.
class PlayerGUINoticesTest : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        WritePack({{"GUI/TestHelp.gui", kHelpLayout}, {"GUI/TestNotice.gui", kNoticeLayout}});
        ASSERT_TRUE(manager.Init());
        // Defines buffs 0 to 39, so 999 is an unknown index. The definitions belong to this HUD
        // only: one made later by Restart starts without them.
        for (std::uint16_t i = 0; i < 40; ++i) {
            SBuffInfo& def = hud->buffDefs[i];
            def.name = "BUFF_" + std::to_string(i);
            def.index = static_cast<std::int16_t>(i);
            def.textureHandle = 100 + i;
        }
    }
    void TearDown() override
    {
        // The HUD may hold wrappers that were loaded from the manager, so it is destroyed before
        // the base fixture is torn down.
        hud.reset();
        ManagerFixture::TearDown();
    }

    // Passes raw bytes through the HUD's own command entry point, so the tests cover the decoding
    // of the payload and its length checks along with the effect.
    void Send(std::int32_t id, const Bytes& payload) { Send(*hud, id, payload); }
    static void Send(CComponentPlayerGUI& target, std::int32_t id, const Bytes& payload)
    {
        CBitReader reader(payload.data(), payload.size());
        target.ProcessOnlineCommand(id, reader);
    }
    // A new HUD after its Init, with the real help pop-up and notice as
    // Init leaves them: both hidden.
    void Restart()
    {
        // Stands for a new run: topics already shown are forgotten with the old HUD, while choices
        // stored in the profile carry over. The save counter and the log start afresh too.
        hud = std::make_unique<CNoticeHUD>(&owner, profile);
        hud->Init(0);
        helpWrapper = manager.LoadGUI("GUI/TestHelp.gui");
        noticeWrapper = manager.LoadGUI("GUI/TestNotice.gui");
        ASSERT_NE(helpWrapper, nullptr);
        ASSERT_NE(noticeWrapper, nullptr);
        helpWrapper->SetVisible(false);
        noticeWrapper->FadeOut(0.0f);
        hud->SetPopups(helpWrapper, noticeWrapper);
    }
    // Returns a marker text instead of dereferencing null when the parent or the child is absent,
    // so a wrong name shows up as a readable mismatch.
    static std::u16string LabelOf(GUI::CGUIControlWrapper* parent, const char* name)
    {
        GUI::CGUIControlWrapper* found = parent ? parent->FindChild(name) : nullptr;
        if (!found)
            return u"<none>";
        GUI::CGUILabelWrapper label(*found);
        return label.GetText();
    }
    void Press(const char* button)
    {
        GUI::CGUIControlWrapper* found = Help()->FindChild(button);
        ASSERT_NE(found, nullptr);
        // Hands the activation straight to the HUD with the button's control as its source, so no
        // mouse position or focus is needed.
        hud->OnGUIEvent(GUI::SGUIEvent(found->GetControl(), GUI::GUI_EVENT_ACTIVATE, 0));
    }
    GUI::CGUIControlWrapper* Help() { return helpWrapper; }
    void Run(float seconds, float step = 0.1f)
    {
        // The small tolerance absorbs the rounding error that builds up in t. Without it a sum
        // just under the limit could add one more step: Run(1.9f) is meant to make 19 updates of
        // 0.1 s, and the timer checks depend on that number.
        for (float t = 0.0f; t < seconds - 1e-4f; t += step)
            hud->Update(step);
    }

    SProfileData profile;
    CClientEntity owner{nullptr, kOwnId, 0xFFFF, 0, CVector3(), 0.0f, 0, 0, false};
    // Declared after profile and owner because its initializer uses both, and members are
    // initialized in the order of declaration.
    std::unique_ptr<CNoticeHUD> hud = std::make_unique<CNoticeHUD>(&owner, profile);
    GUI::CGUIControlWrapper* helpWrapper = nullptr;
    GUI::CGUIControlWrapper* noticeWrapper = nullptr;
};

// Buffs

TEST_F(PlayerGUINoticesTest, ATimedBuffCountsDownAndGoesAFrameAfterItsTime)
{
    Send(CComponentPlayerGUI::SERVER_BUFF_ADDED, BuffAdded(kOwnId, 1, 4, 30));
    // An update of zero seconds writes the list without using up any of the buff's time, so the
    // full 3.0 s can be checked.
    hud->Update(0.0f);
    ASSERT_EQ(hud->list->shown.count(0), 1u);
    EXPECT_EQ(hud->list->shown[0].index, 4);
    EXPECT_FLOAT_EQ(hud->list->shown[0].remaining, 3.0f);
    EXPECT_FLOAT_EQ(hud->list->shown[0].total, 3.0f);
    EXPECT_EQ(hud->GetBuffs().at(1).name, "BUFF_4");

    // Eleven steps of 0.25 s use 2.75 of the 3 seconds. The twelfth brings the time to zero but
    // only queues the removal, and the thirteenth takes the buff out. Quarters are exact in
    // binary, so rounding cannot shift the frame in which this happens.
    Run(2.75f, 0.25f);
    EXPECT_EQ(hud->GetBuffs().size(), 1u);
    hud->Update(0.25f); // the time is up: queued
    EXPECT_EQ(hud->GetBuffs().size(), 1u);
    hud->Update(0.25f);
    EXPECT_TRUE(hud->GetBuffs().empty());
    EXPECT_EQ(hud->list->hiddenFrom, 0);
}

TEST_F(PlayerGUINoticesTest, AnUnlimitedBuffGoesOnlyWhenRemovedOrAtALevelStartOrDeath)
{
    // -10 tenths arrive as -1.0 s, and the value is still -1.0 after 100 seconds: an unlimited
    // buff is not counted down.
    Send(CComponentPlayerGUI::SERVER_BUFF_ADDED, BuffAdded(kOwnId, 2, 1, -10));
    Run(100.0f, 1.0f);
    ASSERT_EQ(hud->GetBuffs().size(), 1u);
    EXPECT_FLOAT_EQ(hud->list->shown[0].remaining, -1.0f);

    Send(CComponentPlayerGUI::SERVER_BUFF_REMOVED, Two(kOwnId, 2));
    hud->Update(0.1f);
    EXPECT_TRUE(hud->GetBuffs().empty());

    Send(CComponentPlayerGUI::SERVER_BUFF_ADDED, BuffAdded(kOwnId, 3, 1, -10));
    // The buff is gone once the next Update has run, which is why an update follows each way of
    // ending one here.
    hud->OnLevelLoaded();
    hud->Update(0.1f);
    EXPECT_TRUE(hud->GetBuffs().empty());

    SNetPlayerBlock block;
    SNetEntityState state{};
    // The player is first alive with 10 of 100 health, so that the later state with 0 health is a
    // death.
    state.health = 10;
    state.healthStat = 100;
    hud->ApplyServerState(block, state);
    Send(CComponentPlayerGUI::SERVER_BUFF_ADDED, BuffAdded(kOwnId, 4, 1, -10));
    state.health = 0;
    hud->ApplyServerState(block, state);
    hud->Update(0.1f);
    EXPECT_TRUE(hud->GetBuffs().empty());
}

TEST_F(PlayerGUINoticesTest, SmallerKeysTakeTheFirstSlotsAndARefreshRestartsTheTime)
{
    // The buff with key 9 arrives first, yet key 3 gets slot 0: slots follow the order of the
    // keys, not of arrival. With two buffs, slots from 2 on are hidden.
    Send(CComponentPlayerGUI::SERVER_BUFF_ADDED, BuffAdded(kOwnId, 9, 5, 100));
    Send(CComponentPlayerGUI::SERVER_BUFF_ADDED, BuffAdded(kOwnId, 3, 6, 100));
    hud->Update(1.0f);
    EXPECT_EQ(hud->list->shown[0].index, 6);
    EXPECT_EQ(hud->list->shown[1].index, 5);
    EXPECT_EQ(hud->list->hiddenFrom, 2);

    // Key 9 has 9 of its 10 seconds left at this point. The refresh replaces both the remaining
    // and the total time with 5 s instead of adding to them.
    Send(CComponentPlayerGUI::SERVER_BUFF_REFRESHED, BuffRefreshed(kOwnId, 9, 50));
    Send(CComponentPlayerGUI::SERVER_BUFF_REFRESHED, BuffRefreshed(kOwnId, 11, 50)); // no such key
    hud->Update(0.0f);
    EXPECT_FLOAT_EQ(hud->list->shown[1].remaining, 5.0f);
    EXPECT_FLOAT_EQ(hud->list->shown[1].total, 5.0f);
    EXPECT_EQ(hud->GetBuffs().size(), 2u);
}

TEST_F(PlayerGUINoticesTest, BuffCommandsForAnotherEntityShortOrUnknownChangeNothing)
{
    Send(CComponentPlayerGUI::SERVER_BUFF_ADDED, BuffAdded(kOwnId + 1, 1, 1, 30));
    Bytes shortAdd = BuffAdded(kOwnId, 2, 1, 30);
    // Nine of the twelve bytes keep the ids whole and cut into the duration, so the command has to
    // be refused for its length alone.
    shortAdd.resize(9);
    Send(CComponentPlayerGUI::SERVER_BUFF_ADDED, shortAdd);
    Send(CComponentPlayerGUI::SERVER_BUFF_ADDED, BuffAdded(kOwnId, 3, 999, 30)); // no such buff
    EXPECT_TRUE(hud->GetBuffs().empty());

    // One valid buff of 3 s is set up as the target. Each command after it either names another
    // entity or is too short, and the total staying at 3.0 rather than 9.0 shows that neither
    // refresh got through.
    Send(CComponentPlayerGUI::SERVER_BUFF_ADDED, BuffAdded(kOwnId, 4, 1, 30));
    Send(CComponentPlayerGUI::SERVER_BUFF_REFRESHED, BuffRefreshed(kOwnId + 1, 4, 90));
    Bytes shortRefresh = BuffRefreshed(kOwnId, 4, 90);
    shortRefresh.resize(10);
    Send(CComponentPlayerGUI::SERVER_BUFF_REFRESHED, shortRefresh);
    Send(CComponentPlayerGUI::SERVER_BUFF_REMOVED, Two(kOwnId + 1, 4));
    Send(CComponentPlayerGUI::SERVER_BUFF_REMOVED, One16(kOwnId));
    hud->Update(0.0f);
    ASSERT_EQ(hud->GetBuffs().size(), 1u);
    EXPECT_FLOAT_EQ(hud->GetBuffs().at(4).total, 3.0f);
}

TEST_F(PlayerGUINoticesTest, BuffsPastTheTwentySlotsWaitForAFreeOne)
{
    // Keys 0 to 20 make 21 buffs for slots 0 to 19, so the one with key 20 is kept but not shown.
    // Key and index are equal here, which lets the slots be checked by index.
    for (std::uint16_t key = 0; key < 21; ++key)
        Send(CComponentPlayerGUI::SERVER_BUFF_ADDED, BuffAdded(kOwnId, key, key, -10));
    hud->Update(0.1f);
    EXPECT_EQ(hud->list->shown.size(), 20u);
    EXPECT_EQ(hud->list->shown.rbegin()->first, 19);
    EXPECT_EQ(hud->list->hiddenFrom, 20);

    // With key 0 gone each buff moves up a slot: slot 0 now shows index 1, and slot 19 shows index
    // 20, the one that had been waiting.
    Send(CComponentPlayerGUI::SERVER_BUFF_REMOVED, Two(kOwnId, 0));
    hud->Update(0.1f);
    EXPECT_EQ(hud->list->shown.size(), 20u);
    EXPECT_EQ(hud->list->shown[0].index, 1);
    EXPECT_EQ(hud->list->shown[19].index, 20);
}

TEST_F(PlayerGUINoticesTest, TheGodsPassiveShowsWithTheBuffs)
{
    hud->gods[2].passiveTextureHandle = 55;
    SNetPlayerBlock block;
    SNetEntityState state{};
    state.health = state.healthStat = 100;
    block.godIndex = 2;
    hud->ApplyServerState(block, state);
    hud->Update(0.1f);
    EXPECT_EQ(hud->list->passive, 55);
    // God 3 has no definition, so the lookup returns null and the HUD must clear the earlier
    // texture with -1 instead of leaving 55 on display.
    block.godIndex = 3;
    hud->ApplyServerState(block, state);
    hud->Update(0.1f);
    EXPECT_EQ(hud->list->passive, -1);
}

// Items, usables and the run's events

TEST_F(PlayerGUINoticesTest, TakingALibraryItemUnlocksItsCardOnce)
{
    CComponentPickupDef def(nullptr);
    ASSERT_TRUE(def.Load(ComponentTest::ParseBlock("*PICKUPTYPE \"RELIC\" *SHOWGUIMSG \"SECRET_FOUND\""), "CHARM"));
    // Two separate entities of the same archetype, so the second pick-up meets a card that is
    // already unlocked.
    for (std::uint16_t id : {20, 21}) {
        CComponentPlayerGUI::SEntityInfo& info = hud->AddEntity(id);
        info.hasPickupClient = true;
        info.archetypeName = "CHARM";
        info.pickup = &def;
    }
    hud->library["CHARM"].index = 5;

    Send(CComponentPlayerGUI::SERVER_ITEM_TAKEN, One16(20));
    EXPECT_EQ(profile.libraryCards[5], 1);
    Send(CComponentPlayerGUI::SERVER_ITEM_TAKEN, One16(21));
    // Message 24 comes with the unlocked card and appears for the first item only; the sound and
    // the item's own message 1 come both times. Unlocking changes the profile without asking for a
    // save.
    EXPECT_EQ(hud->log, (std::vector<std::string>{"pickup sound of 20", "message 1", "message 24",
                                                  "pickup sound of 21", "message 1"}));
    EXPECT_EQ(hud->saves, 0);
}

TEST_F(PlayerGUINoticesTest, GoodsBoughtUsedItemsAndUsablesSayWhatHappened)
{
    CComponentPickupDef potion(nullptr);
    ASSERT_TRUE(potion.Load(ComponentTest::ParseBlock("*PICKUPTYPE \"HEALTHPOTION\" *ONUSEGUIMSG \"HEALTH_INCR\""),
                            "POTION"));
    CComponentPlayerGUI::SEntityInfo& good = hud->AddEntity(30);
    // Being for sale is what makes this a purchase: the log then has the panel sound and message
    // 23 in place of the entity's pickup sound.
    good.hasPickupClient = good.forSale = true;
    good.pickup = &potion;
    hud->AddEntity(31).pickup = &potion;
    hud->AddEntity(32).usableMessage = "EXTRA_LIFE";
    hud->AddEntity(33); // a usable without a message

    Send(CComponentPlayerGUI::SERVER_ITEM_TAKEN, One16(30));
    Send(CComponentPlayerGUI::SERVER_ITEM_USED, One16(31));
    Send(CComponentPlayerGUI::SERVER_USABLE_USED, One16(32));
    Send(CComponentPlayerGUI::SERVER_USABLE_USED, One16(33));
    // Entities the world lacks, or a payload too short for an id, change nothing.
    Send(CComponentPlayerGUI::SERVER_ITEM_TAKEN, One16(99));
    // Entity 31 exists, so only the absent second byte of the id keeps this from being a valid
    // use.
    Send(CComponentPlayerGUI::SERVER_ITEM_USED, Bytes{31});
    Send(CComponentPlayerGUI::SERVER_USABLE_USED, Bytes{});
    EXPECT_EQ(hud->log, (std::vector<std::string>{"panel BUY_ITEM", "message 23", "use sound of 31", "message 3",
                                                  "message 12", "usable sound of 32", "usable sound of 33"}));
}

TEST_F(PlayerGUINoticesTest, AnItemTakenBeforeItsEntityArrivesShowsOnceItDoes)
{
    // A drop picked up in the step it appeared: the command comes before the
    // snapshot that brings the item.
    CComponentPickupDef def(nullptr);
    ASSERT_TRUE(def.Load(ComponentTest::ParseBlock("*PICKUPTYPE \"RELIC\" *SHOWGUIMSG \"SECRET_FOUND\""), "CHARM"));
    struct SCase {
        const char* what;
        std::uint16_t id;
        int framesBefore; // of 0.1 s each
        bool levelLoaded;
        bool shown;
    };
    // The command waits for its entity for about two seconds: 19 frames of 0.1 s are still in
    // time, 25 are too many, and a level start drops the wait at once. Each case has its own id,
    // so an entity added by one is not found by the next.
    const SCase cases[] = {
        {"next frame", 60, 0, false, true},
        {"after 1.9 s", 61, 19, false, true},
        {"after 2.5 s", 62, 25, false, false},
        {"after a level start", 63, 1, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        hud->log.clear();
        Send(CComponentPlayerGUI::SERVER_ITEM_TAKEN, One16(c.id));
        Send(CComponentPlayerGUI::SERVER_ITEM_TAKEN, One16(c.id)); // a repeat waits once
        for (int frame = 0; frame < c.framesBefore; ++frame)
            hud->Update(0.1f);
        if (c.levelLoaded)
            hud->OnLevelLoaded();
        // Nothing may be shown or played while the entity is still absent.
        EXPECT_TRUE(hud->log.empty());
        CComponentPlayerGUI::SEntityInfo& info = hud->AddEntity(c.id);
        info.hasPickupClient = true;
        info.pickup = &def;
        hud->Update(0.1f);
        // The second update would reveal a notice shown twice, whether from the repeated command
        // or from a wait that was not cleared.
        hud->Update(0.1f);
        const std::vector<std::string> expected = {"pickup sound of " + std::to_string(c.id), "message 1"};
        EXPECT_EQ(hud->log, c.shown ? expected : std::vector<std::string>{});
    }
}

TEST_F(PlayerGUINoticesTest, HordesTitlesMinimapAndResurrections)
{
    const std::pair<std::int32_t, Bytes> commands[] = {
        {CComponentPlayerGUI::SERVER_HORDE, One32(0)},
        {CComponentPlayerGUI::SERVER_HORDE, One32(3)},
        {CComponentPlayerGUI::SERVER_HORDE, Bytes{3, 0}},
        {CComponentPlayerGUI::SERVER_HIDE_MINIMAP, {}},
        {CComponentPlayerGUI::SERVER_REVEAL_MINIMAP, Bytes{1}},
        {CComponentPlayerGUI::SERVER_REVEAL_MINIMAP, Bytes{}},
        {CComponentPlayerGUI::SERVER_RESURRECTED_BY_ITEM, {}},
        {CComponentPlayerGUI::SERVER_RESURRECTED_WITHOUT, {}},
        {99, One32(5)},
    };
    for (const auto& [id, payload] : commands)
        Send(id, payload);
    // Nine commands leave six entries. Horde 0 is titled as the bonus and other numbers by their
    // value; the two-byte horde number, the reveal without its byte and the unknown command 99
    // leave no trace.
    EXPECT_EQ(hud->log, (std::vector<std::string>{"title Bonus!", "title Horde 3", "minimap hidden", "reveal all",
                                                  "message 25", "message 26"}));
}

// The notice

TEST_F(PlayerGUINoticesTest, TheInventoryNoticeShowsTwoSecondsThenFades)
{
    Restart();
    GUI::CGUIControlWrapper* notice = noticeWrapper;
    EXPECT_FLOAT_EQ(notice->GetControl()->GetFader(), 0.0f);

    Send(CComponentPlayerGUI::SERVER_NOT_ENOUGH_GOLD, {});
    EXPECT_FLOAT_EQ(notice->GetControl()->GetFader(), 1.0f);
    EXPECT_EQ(LabelOf(notice, "Label"), u"TEXT_NOT_ENOUGH_GOLD");
    Run(1.9f);
    EXPECT_FLOAT_EQ(notice->GetControl()->GetFader(), 1.0f);
    Send(CComponentPlayerGUI::SERVER_INVENTORY_FULL, {}); // restarts the two seconds
    EXPECT_EQ(LabelOf(notice, "Label"), u"TEXT_INVENTORY_FULL");
    // 3.8 s have passed since the first notice but only 1.9 s since the second, so the text is
    // still fully visible only if the second one restarted the timer.
    Run(1.9f);
    EXPECT_FLOAT_EQ(notice->GetControl()->GetFader(), 1.0f);
    // Reaches 2.1 s after the second notice, so the timer has run out and the fade has begun; the
    // following second is enough for it to finish.
    Run(0.2f);
    EXPECT_FLOAT_EQ(hud->GetNoticeTimer(), 0.0f);
    EXPECT_EQ(notice->GetControl()->GetFadeState(), 2);
    Run(1.0f);
    EXPECT_FLOAT_EQ(notice->GetControl()->GetFader(), 0.0f);
}

// Help pop-ups

TEST_F(PlayerGUINoticesTest, AHelpTopicShowsOnceAndNeverAgainOnceHiddenForGood)
{
    Restart();
    hud->ShowHelpPopup(CComponentPlayerGUI::HELP_LOW_HEALTH);
    EXPECT_TRUE(helpWrapper->IsVisible());
    EXPECT_EQ(LabelOf(helpWrapper, "HelpTitle"), u"TEXT_HELPTITLE_LOWHEALTH");
    EXPECT_EQ(LabelOf(helpWrapper, "HelpText"), u"TEXT_HELPTEXT_LOWHEALTH");
    // Follows from the 1280 by 720 back buffer: 20 in from the right edge and 150 up from the
    // bottom.
    EXPECT_FLOAT_EQ(helpWrapper->GetControl()->GetPosition().x, 1260.0f);
    EXPECT_FLOAT_EQ(helpWrapper->GetControl()->GetPosition().y, 570.0f);
    Press("HELP_HIDE");
    EXPECT_FALSE(helpWrapper->IsVisible());
    // The HUD remembers the topic as shown, so it stays away although the player only closed it.
    // The profile is untouched, which is what lets the next run offer it again.
    hud->ShowHelpPopup(CComponentPlayerGUI::HELP_LOW_HEALTH); // once a run
    EXPECT_FALSE(helpWrapper->IsVisible());
    EXPECT_EQ(profile.hiddenHelpTopics, 0u);

    // The next run offers it again; hidden for good, never after.
    Restart();
    hud->ShowHelpPopup(CComponentPlayerGUI::HELP_LOW_HEALTH);
    EXPECT_TRUE(helpWrapper->IsVisible());
    Press("HELP_HIDEALWAYS");
    EXPECT_FALSE(helpWrapper->IsVisible());
    // Topics are bits of a mask, so hiding one for good leaves the others available, as the medals
    // topic shows after the next Restart.
    EXPECT_EQ(profile.hiddenHelpTopics, CComponentPlayerGUI::HELP_LOW_HEALTH);
    // One save for the choice just made; the counter belongs to the HUD created by the last
    // Restart.
    EXPECT_EQ(hud->saves, 1);
    EXPECT_EQ(hud->GetHelpOnScreen(), 0u);

    Restart();
    hud->ShowHelpPopup(CComponentPlayerGUI::HELP_LOW_HEALTH);
    EXPECT_FALSE(helpWrapper->IsVisible());
    hud->ShowHelpPopup(CComponentPlayerGUI::HELP_MEDALS);
    EXPECT_TRUE(helpWrapper->IsVisible());
    EXPECT_EQ(LabelOf(helpWrapper, "HelpTitle"), u"TEXT_HELPTITLE_MEDALS");
}

TEST_F(PlayerGUINoticesTest, TopicsComeFromLowHealthMedalsAndTheFirstItem)
{
    // Without the pop-up a topic still counts as shown.
    SNetPlayerBlock block;
    // 0xFFFF marks a slot without an item. The bar and the held item must start out empty so that
    // the item placed further down counts as the first one.
    for (std::uint16_t& id : block.itemIds)
        id = 0xFFFF;
    block.heldItemId = 0xFFFF;
    block.byte86 = 6;
    block.byte87 = 5;
    SNetEntityState state{};
    state.health = state.healthStat = 100;
    hud->ApplyServerState(block, state);
    EXPECT_EQ(hud->GetHelpShown(), 0u);
    // Health of 20 out of 100 and the changed value78 arrive in the same state, and both topics
    // must be recorded from it.
    state.health = 20;
    block.value78 = 1;
    hud->ApplyServerState(block, state);
    EXPECT_EQ(hud->GetHelpShown(), CComponentPlayerGUI::HELP_LOW_HEALTH | CComponentPlayerGUI::HELP_MEDALS);
    hud->ShowHelpPopup(CComponentPlayerGUI::HELP_REVIVE);
    EXPECT_EQ(hud->GetHelpShown() & CComponentPlayerGUI::HELP_REVIVE, CComponentPlayerGUI::HELP_REVIVE);
    // No pop-up was set on this HUD, so a topic can be recorded as shown while none is on screen.
    EXPECT_EQ(hud->GetHelpOnScreen(), 0u);

    // The first item after Init, once.
    hud->items[4].known = hud->items[4].hasPickup = true;
    block.itemIds[6] = 4;
    hud->ApplyServerState(block, state);
    EXPECT_NE(hud->GetHelpShown() & CComponentPlayerGUI::HELP_JUVO_PICKED, 0u);
}

// The pickup check

TEST_F(PlayerGUINoticesTest, WhatThePlayerCanTakeOnContact)
{
    struct SCase {
        const char* params;
        bool held; // the bar holds an item of the same archetype
        std::uint8_t unlocked;
        bool expected;
    };
    // An item marked PICK_ALWAYS passes without being equipable; the others need EQUIPABLE. UNIQUE
    // refuses a relic of an archetype already held but not a weapon. A health potion also needs an
    // unlocked item slot, so the same potion passes with 6 and fails with 0, while gold passes
    // with 0.
    const SCase cases[] = {
        {"*PICKUPTYPE \"GOLD\" *PICK_ALWAYS 1", false, 0, true},
        {"*PICKUPTYPE \"OBJECT\"", false, 6, false}, // not equipable
        {"*PICKUPTYPE \"GOLD\" *EQUIPABLE 1", false, 0, true},
        {"*PICKUPTYPE \"WEAPON\" *EQUIPABLE 1 *UNIQUE 1", true, 0, true},
        {"*PICKUPTYPE \"RELIC\" *EQUIPABLE 1 *UNIQUE 1", true, 6, false},
        {"*PICKUPTYPE \"RELIC\" *EQUIPABLE 1 *UNIQUE 1", false, 6, true},
        {"*PICKUPTYPE \"HEALTHPOTION\" *EQUIPABLE 1", false, 6, true},
        {"*PICKUPTYPE \"HEALTHPOTION\" *EQUIPABLE 1", false, 0, false}, // no free item slot
    };
    constexpr std::uint16_t kArchetype = 3;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        // A new HUD for each case, so no items or entity descriptions are left over from the one
        // before.
        hud = std::make_unique<CNoticeHUD>(&owner, profile);
        hud->AddEntity(50).hasPickupClient = true;
        // The same archetype id goes into the bar when the case holds the item, and that match is
        // what the UNIQUE rule is tested against.
        hud->infos[50].archetypeId = kArchetype;
        CComponentPickupDef def(nullptr);
        ASSERT_TRUE(def.Load(ComponentTest::ParseBlock(c.params), "ITEM"));
        hud->infos[50].pickup = &def;
        hud->items[kArchetype].known = hud->items[kArchetype].hasPickup = true;
        SNetPlayerBlock block;
        for (std::uint16_t& id : block.itemIds)
            id = 0xFFFF;
        block.heldItemId = 0xFFFF;
        block.byte86 = c.unlocked;
        block.byte87 = 5;
        if (c.held)
            block.itemIds[2] = kArchetype; // a relic slot
        SNetEntityState state{};
        state.health = state.healthStat = 100;
        hud->ApplyServerState(block, state);
        EXPECT_EQ(hud->CanTakePickup(hud->entities[50]->GetHandle()), c.expected);
    }
    // An empty handle refers to no entity and has to be answered with false.
    EXPECT_FALSE(hud->CanTakePickup(CHandle<CClientEntity>()));
    hud->AddEntity(51); // no pickup client
    EXPECT_FALSE(hud->CanTakePickup(hud->entities[51]->GetHandle()));
}

} // namespace
