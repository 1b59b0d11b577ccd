// The new-game screen's shop, level-ups, stats panel and start on the shipped
// layouts and texts, with a profile and game info in memory, the screen's own
// boxes, a recording server starter and the fixture's client: what each
// purchase costs and keeps, what the player is told when it cannot be paid,
// and how PLAY reaches the single-player server and the connection.

#include "tests/frontend/screens/NewGameFixture.h"

#include "audio/AudioContext.h"
#include "audio/SoundEmitter.h"
#include "core/defs/DefNode.h"
#include "frontend/FrontEndServices.h"
#include "frontend/screens/StoryNewGameState.h"
#include "gui/MsgBox.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/CoolSlider.h"
#include "gui/controls/Label.h"
#include "gui/controls/ProgressBar.h"
#include "gui/hud/CardList.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace NewGameTest;

const CColor kOrange(1.0f, 0.5f, 0.125f, 1.0f);

// What the application was asked to start, and its answer.
struct SServerStarts {
    std::vector<SLocalServerStart> starts;
    bool answer = true;
};
SServerStarts serverStarts;

bool RecordServerStart(const SLocalServerStart& values)
{
    serverStarts.starts.push_back(values);
    return serverStarts.answer;
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::string BoxText(GUI::CMsgBox* box)
{
    GUI::CControl* label = box ? box->FindControl("MSG_LABEL") : nullptr;
    return label ? Text(label) : "<no label>";
}

class NewGameShop : public NewGame {
protected:
    // God 3 offers two skills; pins 10 to 13 carry the other bonuses; mask 4
    // costs more than the medal cap.
    static constexpr std::int32_t kSkillGod = 3;
    static constexpr std::int32_t kSpeedPin = 10;
    static constexpr std::int32_t kRatePin = 11;
    static constexpr std::int32_t kDamagePin = 12;
    static constexpr std::int32_t kCostlyPin = 13;
    static constexpr std::int32_t kDearMask = 4;

    void SetUp() override
    {
        NewGame::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* skill : {R"(*ID "SHOP_SKILL_A" *PRICE 3)", R"(*ID "SHOP_SKILL_B" *PRICE 8)"}) {
            DefinitionBlock::CDefNodeRef block;
            ASSERT_TRUE(block.LoadDefFromMemory("skills.def", skill, std::strlen(skill), -1));
            info.AddSkill(nullptr, block);
        }
        info.AddGod("TEXT_GOD_NAME_BARON", {"SHOP_SKILL_A", "SHOP_SKILL_B"});
        const struct {
            const char* bonus;
            float value;
            float levelValue;
            std::uint32_t price;
        } pins[] = {{"MOVESPEED", 1.5f, 0.5f, 5}, {"EXTRARATE", 2.0f, 1.0f, 5}, {"EXTRADAMAGE", 4.9f, 2.5f, 5},
                    {"EXTRAHEALTH", 10.0f, 0.0f, 300}};
        for (const auto& entry : pins) {
            SPinInfo pin;
            pin.index = static_cast<std::int32_t>(info.GetPinTable().size());
            pin.name = "TEXT_PIN_NAME_EXTRAHEALTH";
            pin.levels = 3;
            pin.upgradeCost = 10;
            pin.price = entry.price;
            pin.levelValue = entry.levelValue;
            pin.texture = "Textures/GUI/Pins/Extrahealth.tex";
            pin.bonuses.push_back({entry.bonus, "TEXT_PIN_BONUS_EXTRAHEALTH", entry.value});
            info.AddPin(pin);
        }
        SMaskInfo mask;
        mask.name = "TEXT_MASK_NAME_00";
        mask.texture = "Textures/GUI/Masks/Mask00.tex";
        mask.price = 1200;
        info.AddMask(mask);
        serverStarts = SServerStarts();
        SetLocalServerStarter(&RecordServerStart);
    }
    void TearDown() override
    {
        SetLocalServerStarter(nullptr);
        serverStarts = SServerStarts();
        NewGame::TearDown();
    }

    GUI::CControl* Stats(const char* name) { return Find(screen->GetRoot(), "PlayerStats")->FindChild(name); }
    GUI::CControl* Dialog(const char* name = nullptr)
    {
        GUI::CControl* dialog = Find(screen->GetRoot(), "LevelUpDialog");
        return name ? dialog->FindChild(name) : dialog;
    }
    bool Pulsing(GUI::CControl* parent)
    {
        auto* blink = parent ? dynamic_cast<GUI::CBitmap*>(parent->FindChild(parent == Skill(0) || parent == Skill(1)
                                                                                  ? "CastFX"
                                                                                  : "BlinkFX"))
                             : nullptr;
        return blink && blink->IsPulsing();
    }
    GUI::CControl* Skill(int i) { return Find(screen->GetGodPanel(), i == 0 ? "Skill0" : "Skill1"); }
    GUI::CProgressBar* ExperienceBar() { return static_cast<GUI::CProgressBar*>(Stats("ExperienceBar")); }
    void Answer(std::int32_t result) { screen->OnMsgBoxResult(screen->GetConfirmBox(), result); }
    void EquipAll(std::initializer_list<std::int32_t> pins)
    {
        for (std::int32_t pin : pins) {
            Profile().pinLevel[pin] = 1;
            screen->TogglePin(pin);
        }
    }
    // The unlock sounds playing.
    std::size_t Sounds() const
    {
        std::size_t count = 0;
        for (const Audio::CSoundEmitter* player : GetAudioManager()->GetAudioContext()->GetOneShotPlayers())
            count += player->GetSound() == screen->GetUnlockSound() ? 1 : 0;
        return count;
    }
    std::string Nickname() const
    {
        std::string name;
        for (char16_t unit : services.profile.nickname)
            if (unit)
                name.push_back(static_cast<char>(unit));
        return name;
    }
};

// --- Level-ups ---

TEST_F(NewGameShop, TheLevelUpDialogFollowsTheExperienceAndEvenLevelsBringPinSlots)
{
    Profile().experience = 500;
    screen->Open(false);
    EXPECT_TRUE(Shown(Dialog()));
    EXPECT_TRUE(Shown(Dialog("InfoPin"))); // level 1
    const int saves = services.saveRequests;
    Press(Dialog("LevelUpHealth"));
    EXPECT_EQ(Profile().level, 2);
    EXPECT_EQ(Profile().healthLevel, 1);
    EXPECT_EQ(Profile().pinSlots, 1);
    EXPECT_GT(services.saveRequests, saves);
    EXPECT_FALSE(Shown(Dialog()));
    EXPECT_TRUE(Pulsing(Stats("Stat_Health")));
    EXPECT_FALSE(Pulsing(Stats("Stat_Damage")));
    EXPECT_EQ(Text(Stats("Stat_Health")), "260"); // 200 + 40 + 20

    // The next level asks for 2 x 2 x 500.
    Profile().experience = 1999;
    screen->ShowLevelUpIfReady();
    EXPECT_FALSE(Shown(Dialog()));
    Press(Dialog("LevelUpDamage")); // a press that still arrives changes nothing
    EXPECT_EQ(Profile().level, 2);
    Profile().experience = 2000;
    screen->ShowLevelUpIfReady();
    EXPECT_TRUE(Shown(Dialog()));
    EXPECT_FALSE(Shown(Dialog("InfoPin"))); // level 2

    // Slots come on reaching the even levels up to 14, never past 8.
    struct SCase {
        std::uint8_t from;
        std::uint8_t slots;
        std::uint8_t expected;
    };
    const SCase cases[] = {{2, 1, 1}, {3, 1, 2}, {13, 6, 7}, {13, 8, 8}, {14, 7, 7}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from level " << int(c.from));
        Profile().level = c.from;
        Profile().pinSlots = c.slots;
        Profile().experience = CGUINewGame::GetLevelUpExperience(c.from);
        screen->ShowLevelUpIfReady();
        Press(Dialog("LevelUpRate"));
        EXPECT_EQ(Profile().level, c.from + 1);
        EXPECT_EQ(Profile().pinSlots, c.expected);
        EXPECT_TRUE(Pulsing(Stats("Stat_Rate")));
    }
}

TEST_F(NewGameShop, StatButtonsAtTheirCapsAreHiddenAndTheTopLevelHoldsItsExperience)
{
    struct SCase {
        std::uint8_t level;
        std::uint32_t experience;
        std::uint8_t speed;
        std::uint8_t rate;
        bool dialog;
        bool speedButton;
        bool rateButton;
        bool hint;
    };
    const SCase cases[] = {
        {3, 4500, 7, 11, true, true, true, true},    // 3 x 3 x 500
        {3, 4499, 0, 0, false, false, false, false}, // one short
        {6, 18000, 8, 12, true, false, false, true},  // both at their caps
        {9, 40500, 8, 3, true, false, true, true},
        {14, 98000, 0, 0, true, true, true, false},
        {15, 250000, 0, 0, false, false, false, false}, // the top level
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << " experience " << c.experience);
        Profile().level = c.level;
        Profile().experience = c.experience;
        Profile().speedLevel = c.speed;
        Profile().rateLevel = c.rate;
        screen->Open(false);
        EXPECT_EQ(screen->CanLevelUp(), c.dialog);
        EXPECT_EQ(Shown(Dialog()), c.dialog);
        if (c.dialog) {
            EXPECT_EQ(Shown(Dialog("LevelUpSpeed")), c.speedButton);
            EXPECT_EQ(Shown(Dialog("LevelUpRate")), c.rateButton);
            EXPECT_EQ(Shown(Dialog("InfoPin")), c.hint);
        }
        Dialog()->SetVisible(false);
    }
    // Level 15: the experience reads 98000 and the bar is full.
    EXPECT_EQ(Profile().experience, 98000u);
    EXPECT_FLOAT_EQ(ExperienceBar()->GetValue(), 100.0f);
    EXPECT_EQ(Text(Stats("ExperienceText")), "Highest level reached");
    EXPECT_EQ(Text(Stats("Level")), "15");
    // A capped stat cannot be raised by a press that still arrives.
    Profile().level = 6;
    Profile().experience = 18000;
    Profile().speedLevel = 8;
    screen->LevelUpSpeed();
    EXPECT_EQ(Profile().level, 6);
    EXPECT_EQ(Profile().speedLevel, 8);
    // The quest page never shows the choice.
    screen->ShowLevelUpIfReady();
    screen->SetPage(0);
    EXPECT_FALSE(Shown(Dialog()));
}

// --- The stats panel ---

TEST_F(NewGameShop, TheStatsPanelShowsTheFormulasWithThePinsAndTheirLimits)
{
    struct SCase {
        const char* what;
        std::uint8_t level;
        std::uint8_t health, damage, rate, speed;
        std::vector<std::pair<std::int32_t, std::uint8_t>> pins; // pin and its level
        const char* shown[4];                                   // health, damage, rate, speed
        bool green[4];
        std::uint8_t storedSpeed, storedRate;
    };
    const SCase cases[] = {
        {"the first level", 1, 0, 0, 0, 0, {}, {"200", "15", "4.0", "7.0"}, {}, 0, 0},
        {"levels and stats", 3, 2, 1, 2, 1, {}, {"320", "23", "5.0", "7.5"}, {}, 1, 2},
        {"stored above the caps", 1, 0, 0, 13, 9, {}, {"200", "15", "10.0", "11.0"}, {}, 8, 12},
        // 10 + (2 - 1) x 0, and 4.9 cut to 4, then + 2 x 2.5 cut to 2 each.
        {"whole health and damage bonuses",
         1,
         0,
         0,
         0,
         0,
         {{0, 2}, {kDamagePin, 3}},
         {"210", "23", "4.0", "7.0"},
         {true, true, false, false},
         0,
         0},
        {"speed and rate bonuses", 1, 0, 0, 1, 1, {{kSpeedPin, 2}, {kRatePin, 1}}, {"200", "15", "6.5", "9.5"},
         {false, false, true, true}, 1, 1},
        {"bonuses stop at 11 and 10", 1, 0, 0, 12, 8, {{kSpeedPin, 3}, {kRatePin, 3}}, {"200", "15", "10.0", "11.0"},
         {false, false, true, true}, 8, 12},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SProfileData& profile = Profile();
        profile.level = c.level;
        profile.healthLevel = c.health;
        profile.damageLevel = c.damage;
        profile.rateLevel = c.rate;
        profile.speedLevel = c.speed;
        profile.pinSlots = 8;
        std::fill(std::begin(profile.pinLevel), std::end(profile.pinLevel), 0);
        std::fill(std::begin(profile.equippedPins), std::end(profile.equippedPins), SProfileData::kNoPin);
        for (std::size_t i = 0; i < c.pins.size(); ++i) {
            profile.pinLevel[c.pins[i].first] = c.pins[i].second;
            profile.equippedPins[i] = static_cast<std::uint8_t>(c.pins[i].first);
        }
        const int saves = services.saveRequests;
        screen->Open(false);
        const char* names[] = {"Stat_Health", "Stat_Damage", "Stat_Rate", "Stat_Speed"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Text(Stats(names[i])), c.shown[i]) << names[i];
            EXPECT_TRUE(Same(Stats(names[i])->GetColor(), c.green[i] ? kGreen : kWhite)) << names[i];
        }
        EXPECT_EQ(profile.speedLevel, c.storedSpeed);
        EXPECT_EQ(profile.rateLevel, c.storedRate);
        if (c.speed > 8)
            EXPECT_GT(services.saveRequests, saves); // the cut value is kept
    }
}

TEST_F(NewGameShop, TheCountersTheExperienceBarAndThePinInfo)
{
    Profile().gold = 1234;
    Profile().medals = 56;
    Profile().level = 2;
    Profile().experience = 1250; // halfway from 500 to 2000
    Profile().pinSlots = 3;
    screen->Open(false);
    EXPECT_EQ(Text(Find(screen->GetRoot(), "Gold")->FindChild("GoldNum")), "1234");
    EXPECT_EQ(Text(Find(screen->GetRoot(), "Medals")->FindChild("MedalsNum")), "56");
    EXPECT_EQ(Text(Stats("Level")), "2");
    EXPECT_FLOAT_EQ(ExperienceBar()->GetValue(), 50.0f);
    EXPECT_EQ(Text(Stats("ExperienceText")), "1250 / 2000");
    GUI::CControl* cardInfo = Find(screen->GetPinsPanel(), "CardInfo");
    EXPECT_EQ(Text(cardInfo), "Pins equipped: 0/3");
    EXPECT_TRUE(Same(cardInfo->GetColor(), kOrange));
    EquipAll({0, 1, 2});
    EXPECT_EQ(Text(cardInfo), "Pins equipped: 3/3");
    EXPECT_TRUE(Same(cardInfo->GetColor(), kGreen));
    // Experience below the level's start (an edited save) shows an empty bar.
    Profile().experience = 100;
    screen->RefreshStats();
    EXPECT_FLOAT_EQ(ExperienceBar()->GetValue(), 0.0f);
}

// --- Gods, skills and masks ---

TEST_F(NewGameShop, AGodCostsFiveMedalsAfterItsConfirmation)
{
    struct SCase {
        std::uint32_t medals;
        std::int32_t answer; // -1: no confirmation is asked
        std::uint32_t medalsAfter;
        bool unlocked;
    };
    const SCase cases[] = {{4, -1, 4, false}, {7, 0, 7, false}, {7, 1, 2, true}, {5, 1, 0, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.medals << " medals, answer " << c.answer);
        Profile().medals = c.medals;
        Profile().godUnlocked[kSkillGod] = 0;
        Profile().godSkillUnlocked[kSkillGod * 16] = Profile().godSkillUnlocked[kSkillGod * 16 + 1] = 0;
        screen->Open(false);
        screen->GetNoticeBox()->Hide();
        // Past the window in which the same sound is not started twice (the
        // context forgets it at the update after it ran out).
        for (int update = 0; update < 2; ++update)
            GetAudioManager()->GetAudioContext()->Update(1.0f);
        const std::size_t sounds = Sounds();
        Press(screen->GetGodCards()->GetCards()[kSkillGod]);
        if (c.answer < 0) {
            EXPECT_TRUE(screen->GetNoticeBox()->IsShown());
            EXPECT_EQ(BoxText(screen->GetNoticeBox()), "You need 5 medals for that.");
            EXPECT_FALSE(screen->GetConfirmBox()->IsShown());
            EXPECT_EQ(screen->GetPendingConfirmation(), CGUINewGame::kPendingNone);
        } else {
            EXPECT_TRUE(screen->GetConfirmBox()->IsShown());
            EXPECT_EQ(screen->GetPendingConfirmation(), CGUINewGame::kPendingBuyGod);
            EXPECT_EQ(screen->GetPendingGod(), kSkillGod);
            Answer(c.answer);
            EXPECT_EQ(screen->GetPendingConfirmation(), CGUINewGame::kPendingNone);
        }
        EXPECT_EQ(Profile().medals, c.medalsAfter);
        EXPECT_EQ(Profile().godUnlocked[kSkillGod] != 0, c.unlocked);
        EXPECT_EQ(Profile().godSkillUnlocked[kSkillGod * 16] != 0, c.unlocked);
        EXPECT_EQ(Profile().godSkillUnlocked[kSkillGod * 16 + 1] != 0, c.unlocked);
        EXPECT_EQ(Profile().selectedGod == kSkillGod, c.unlocked);
        EXPECT_EQ(Sounds() > sounds, c.unlocked);
        EXPECT_EQ(Text(Find(screen->GetRoot(), "Medals")->FindChild("MedalsNum")), std::to_string(c.medalsAfter));
        Profile().selectedGod = 0;
    }
}

TEST_F(NewGameShop, AnAnswerOfAnotherBoxOrAfterTheQuestionChangesNothing)
{
    Profile().medals = 7;
    screen->Open(false);
    Press(screen->GetGodCards()->GetCards()[kSkillGod]);
    screen->OnMsgBoxResult(screen->GetNoticeBox(), 1);
    screen->OnMsgBoxResult(screen->GetStepBox(), 1);
    screen->OnMsgBoxResult(nullptr, 1);
    EXPECT_EQ(screen->GetPendingConfirmation(), CGUINewGame::kPendingBuyGod);
    Answer(0);
    Answer(1); // nothing is pending any more
    EXPECT_EQ(Profile().medals, 7u);
    EXPECT_EQ(Profile().godUnlocked[kSkillGod], 0);
}

TEST_F(NewGameShop, ASkillIsBoughtAtOnceWhenTheMedalsReachItsPrice)
{
    Profile().godUnlocked[kSkillGod] = 1;
    Profile().godSkillUnlocked[kSkillGod * 16] = 0;
    Profile().godSkillUnlocked[kSkillGod * 16 + 1] = 0;
    Profile().selectedGod = kSkillGod;
    Profile().medals = 7;
    screen->Open(false);
    const int saves = services.saveRequests;
    // 8 medals for the second: nothing happens, nothing is shown.
    Press(Skill(1));
    EXPECT_EQ(Profile().godSkillUnlocked[kSkillGod * 16 + 1], 0);
    EXPECT_EQ(Profile().medals, 7u);
    EXPECT_FALSE(screen->GetNoticeBox()->IsShown());
    EXPECT_FALSE(screen->GetConfirmBox()->IsShown());
    EXPECT_EQ(services.saveRequests, saves);
    // 3 for the first: unlocked without a question, its picture flashes.
    Press(Skill(0));
    EXPECT_EQ(Profile().godSkillUnlocked[kSkillGod * 16], 1);
    EXPECT_EQ(Profile().medals, 4u);
    EXPECT_TRUE(Pulsing(Skill(0)));
    EXPECT_TRUE(Same(static_cast<GUI::CButton*>(Skill(0))->GetDefaultImage()->GetColor(), kWhite));
    EXPECT_FALSE(screen->GetConfirmBox()->IsShown());
    EXPECT_GT(services.saveRequests, saves);
    // Bought once only.
    Press(Skill(0));
    EXPECT_EQ(Profile().medals, 4u);
}

TEST_F(NewGameShop, AMaskIsBoughtWithMedalsAfterItsConfirmation)
{
    struct SCase {
        std::int32_t mask;
        std::uint32_t medals;
        const char* notice; // null: the question is asked
    };
    const SCase cases[] = {
        {2, 49, "You need 50 medals for that."},
        {kDearMask, 999, "You need 1200 medals for that."},
        {2, 60, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << ", " << c.medals << " medals");
        Profile().medals = c.medals;
        screen->Open(false);
        screen->GetNoticeBox()->Hide();
        screen->SelectMask(c.mask);
        if (c.notice) {
            EXPECT_TRUE(screen->GetNoticeBox()->IsShown());
            EXPECT_EQ(BoxText(screen->GetNoticeBox()), c.notice);
            EXPECT_EQ(screen->GetPendingConfirmation(), CGUINewGame::kPendingNone);
            EXPECT_EQ(Profile().maskOwned[c.mask], 0);
            continue;
        }
        EXPECT_EQ(screen->GetPendingConfirmation(), CGUINewGame::kPendingBuyMask);
        EXPECT_EQ(BoxText(screen->GetConfirmBox()), "Spend your medals on this mask?");
        Answer(0);
        EXPECT_EQ(Profile().maskOwned[c.mask], 0);
        screen->SelectMask(c.mask);
        const int saves = services.saveRequests;
        Answer(1);
        EXPECT_EQ(Profile().medals, 10u);
        EXPECT_EQ(Profile().maskOwned[c.mask], 1);
        EXPECT_EQ(Profile().selectedMask, c.mask);
        EXPECT_EQ(screen->worn.back(), c.mask);
        EXPECT_EQ(screen->GetPendingMask(), -1);
        EXPECT_GT(services.saveRequests, saves);
        EXPECT_TRUE(Same(screen->GetMaskCarousel()->GetItem(2)->GetColor(), kWhite));
    }
    // A mask that cannot be bought asks nothing.
    screen->SelectMask(3);
    EXPECT_EQ(screen->GetPendingConfirmation(), CGUINewGame::kPendingNone);
}

// --- Pins ---

TEST_F(NewGameShop, APinIsBoughtWithGoldWithoutAQuestion)
{
    Profile().gold = 299;
    screen->Open(false);
    GUI::CControl* card = screen->GetPinCards()->GetCards()[kCostlyPin];
    const int saves = services.saveRequests;
    // Short of gold: nothing changes and nothing is said.
    Press(card);
    EXPECT_EQ(Profile().pinLevel[kCostlyPin], 0);
    EXPECT_EQ(Profile().gold, 299u);
    EXPECT_FALSE(screen->GetNoticeBox()->IsShown());
    const std::size_t sounds = Sounds();
    Profile().gold = 305;
    Press(card);
    EXPECT_EQ(Profile().pinLevel[kCostlyPin], 1);
    EXPECT_EQ(Profile().gold, 5u);
    EXPECT_GT(Sounds(), sounds);
    EXPECT_GT(services.saveRequests, saves);
    EXPECT_EQ(static_cast<GUI::CBitmap*>(card->FindChild("BackDef"))->GetTextureName(), "Textures/GUI/Pins/Extrahealth.tex");
    EXPECT_TRUE(Same(card->GetColor(), kWhite));
    // Bought: the card now equips it, and costs nothing more.
    Profile().pinSlots = 1;
    Press(card);
    EXPECT_EQ(Profile().gold, 5u);
    EXPECT_EQ(Profile().equippedPins[0], kCostlyPin);
}

TEST_F(NewGameShop, AnUpgradeCostsItsLevelTimesTheUpgradeCostUpToThePinsLevels)
{
    struct SCase {
        std::uint8_t level;
        std::uint32_t gold;
        std::uint8_t levelAfter;
        std::uint32_t goldAfter;
    };
    const SCase cases[] = {
        {0, 100, 0, 100}, // not bought
        {1, 9, 1, 9},     // short of gold
        {1, 10, 2, 0},
        {2, 25, 3, 5},
        {3, 100, 3, 100}, // at its last level
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << ", " << c.gold << " gold");
        Profile().pinLevel[4] = c.level;
        Profile().gold = c.gold;
        Profile().level = 5;
        screen->Open(false);
        const int saves = services.saveRequests;
        GUI::CControl* upgrade = screen->GetPinCards()->GetCards()[4]->FindChild("UPGRADEPIN");
        ASSERT_NE(upgrade, nullptr);
        EXPECT_EQ(Shown(upgrade), c.levelAfter != c.level);
        Press(upgrade);
        EXPECT_EQ(Profile().pinLevel[4], c.levelAfter);
        EXPECT_EQ(Profile().gold, c.goldAfter);
        EXPECT_EQ(services.saveRequests > saves, c.levelAfter != c.level);
    }
    // The button hides once the gold no longer covers the next step.
    Profile().pinLevel[4] = 1;
    Profile().gold = 10;
    screen->Open(false);
    Press(screen->GetPinCards()->GetCards()[4]->FindChild("UPGRADEPIN"));
    EXPECT_FALSE(Shown(screen->GetPinCards()->GetCards()[4]->FindChild("UPGRADEPIN")));
}

// --- Resets ---

TEST_F(NewGameShop, AResetCostsTheSquareOfTheLevelTimesFiveAndKeepsTheRest)
{
    SProfileData& profile = Profile();
    profile.level = 10;
    profile.experience = 50000;
    profile.pinSlots = 5;
    profile.healthLevel = 3;
    profile.damageLevel = 2;
    profile.speedLevel = 2;
    profile.rateLevel = 2;
    profile.medals = 9;
    profile.gold = 499;
    screen->Open(false);
    EquipAll({0, 1, 2});
    GUI::CControl* reset = Find(screen->GetRoot(), "RESET_STATS");
    Press(reset);
    EXPECT_TRUE(screen->GetNoticeBox()->IsShown());
    EXPECT_EQ(BoxText(screen->GetNoticeBox()), "You need 500 gold for that.");
    EXPECT_EQ(screen->GetPendingConfirmation(), CGUINewGame::kPendingNone);

    profile.gold = 600;
    Press(reset);
    EXPECT_EQ(BoxText(screen->GetConfirmBox()), "Reset your stats for 500 gold?");
    EXPECT_EQ(screen->GetPendingConfirmation(), CGUINewGame::kPendingResetStats);
    Answer(0);
    EXPECT_EQ(profile.level, 10);
    Press(reset);
    const int saves = services.saveRequests;
    Answer(1);
    EXPECT_EQ(profile.gold, 100u);
    EXPECT_EQ(profile.level, 1);
    EXPECT_EQ(profile.pinSlots, 0);
    EXPECT_EQ(profile.healthLevel + profile.damageLevel + profile.speedLevel + profile.rateLevel, 0);
    for (std::uint8_t slot : profile.equippedPins)
        EXPECT_EQ(slot, SProfileData::kNoPin);
    EXPECT_TRUE(screen->GetEquippedPins().empty());
    EXPECT_EQ(profile.experience, 50000u);
    EXPECT_EQ(profile.medals, 9u);
    EXPECT_EQ(profile.pinLevel[0], 1);
    EXPECT_GT(services.saveRequests, saves);
    // The experience is spent again.
    EXPECT_TRUE(Shown(Dialog()));
    Press(Dialog("LevelUpHealth"));
    EXPECT_EQ(profile.level, 2);
    EXPECT_EQ(profile.pinSlots, 1);

    // The price is the one of the level at the answer, and stops the gold at 0.
    profile.level = 10;
    profile.gold = 500;
    Press(reset);
    profile.level = 12;
    Answer(1);
    EXPECT_EQ(profile.gold, 0u);
    EXPECT_EQ(profile.level, 1);
}

// --- The start ---

TEST_F(NewGameShop, PlayWarnsOfFreePinSlotsThenStartsTheSinglePlayerRun)
{
    struct SCase {
        std::uint8_t slots;
        std::initializer_list<std::int32_t> pins;
        const char* warning; // null: the run starts at once
        std::int32_t answer;
    };
    const SCase cases[] = {
        {3, {0, 1}, "1 pin slot is still free. Start anyway?", 1},
        {3, {0, 1}, "1 pin slot is still free. Start anyway?", 0},
        {4, {0}, "3 pin slots are still free. Start anyway?", 1},
        {2, {0, 1}, nullptr, 0},
        {0, {}, nullptr, 0},
    };
    auto* story = dynamic_cast<CStoryNewGameState*>(mode->GetState(STATE_STORY_NEW_GAME));
    ASSERT_NE(story, nullptr);
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.slots) << " slots, " << c.pins.size() << " pins");
        client.SetClientState(CLIENT_STATE_IDLE);
        serverStarts.starts.clear();
        mode->ChangeState(STATE_STORY_NEW_GAME);
        Profile().pinSlots = 8;
        std::fill(std::begin(Profile().equippedPins), std::end(Profile().equippedPins), SProfileData::kNoPin);
        screen->Open(false);
        EquipAll(c.pins);
        Profile().pinSlots = c.slots;
        Press(Stats("PLAY"));
        const bool starts = !c.warning || c.answer == 1;
        if (c.warning) {
            EXPECT_TRUE(screen->GetConfirmBox()->IsShown());
            EXPECT_EQ(BoxText(screen->GetConfirmBox()), c.warning);
            EXPECT_EQ(screen->GetPendingConfirmation(), CGUINewGame::kPendingStart);
            EXPECT_TRUE(serverStarts.starts.empty());
            Answer(c.answer);
        }
        ASSERT_EQ(serverStarts.starts.size(), starts ? 1u : 0u);
        EXPECT_EQ(client.GetClientState() == CLIENT_STATE_CONNECT_LOCAL, starts);
        EXPECT_EQ(Current(), STATE_STORY_NEW_GAME);
    }
    const SLocalServerStart& start = serverStarts.starts.back();
    EXPECT_TRUE(start.singlePlayer);
    EXPECT_FALSE(start.directAddress);
    EXPECT_EQ(start.directPort + start.serverPort + start.masterServerUpdaterPort, 0);
    EXPECT_EQ(start.maxPlayers, 1);
    EXPECT_EQ(start.serverOption, 0); // no send limit
    EXPECT_STREQ(start.name, "Single Player Server");
    EXPECT_TRUE(start.lobbyMode);
    EXPECT_EQ(start.gameSettings.gameMode, GAME_MODE_COOP);
    EXPECT_EQ(start.gameSettings.matchParameter, 0);
}

TEST_F(NewGameShop, PlayKeepsTheNicknameJuvitoWhenNoneIsTyped)
{
    struct SCase {
        std::u16string typed;
        const char* kept;
    };
    const SCase cases[] = {{u"", "Juvito"}, {u"Ana", "Ana"}, {u"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(Narrow(c.typed));
        screen->Open(false);
        static_cast<GUI::CLabel*>(Find(screen->GetCustomizePanel(), "NickName"))->SetTextW(c.typed);
        const int saves = services.saveRequests;
        Press(Stats("PLAY"));
        EXPECT_EQ(Nickname(), c.kept);
        EXPECT_EQ(services.saveRequests, saves);
    }
}

TEST_F(NewGameShop, TheRunIsHardcoreOnlyOnACompletedQuestAndStartsAtThePlayerLevel)
{
    struct SCase {
        std::uint8_t quest;
        std::uint8_t progress;
        bool tick;
        std::uint8_t hardcore;
    };
    const SCase cases[] = {{0, 255, true, 1}, {0, 255, false, 0}, {3, 4, true, 0}, {1, 1, true, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "quest " << int(c.quest) << " progress " << int(c.progress));
        serverStarts.starts.clear();
        Profile().selectedQuest = c.quest;
        Profile().questState[c.quest] = c.progress;
        Profile().level = 7;
        screen->Open(true);
        // The tick flips the flag whether or not the quest shows it.
        if (screen->IsHardcore() != c.tick)
            Press(Find(Quest(), "Hardcore")->FindChild("Tick"));
        ASSERT_EQ(screen->IsHardcore(), c.tick);
        screen->StartLocalGame();
        ASSERT_EQ(serverStarts.starts.size(), 1u);
        EXPECT_EQ(serverStarts.starts[0].gameSettings.hardcore, c.hardcore);
        EXPECT_EQ(serverStarts.starts[0].gameSettings.mainQuest, c.quest);
        EXPECT_EQ(serverStarts.starts[0].gameSettings.level, 7);
    }
}

TEST_F(NewGameShop, AServerThatDoesNotStartIsReportedAndTheClientDoesNotConnect)
{
    serverStarts.answer = false;
    screen->Open(false);
    const std::int32_t before = client.GetClientState();
    screen->StartLocalGame();
    EXPECT_EQ(serverStarts.starts.size(), 1u);
    EXPECT_EQ(client.GetClientState(), before);
    EXPECT_NE(client.GetClientState(), CLIENT_STATE_CONNECT_LOCAL);
    EXPECT_TRUE(screen->GetNoticeBox()->IsShown());
    EXPECT_EQ(BoxText(screen->GetNoticeBox()), "The server could not be started.");
    EXPECT_EQ(screen->GetPage(), 1);
    // Without the application nothing starts either.
    SetLocalServerStarter(nullptr);
    screen->GetNoticeBox()->Hide();
    screen->StartLocalGame();
    EXPECT_TRUE(screen->GetNoticeBox()->IsShown());
    EXPECT_EQ(client.GetClientState(), before);
}

} // namespace
