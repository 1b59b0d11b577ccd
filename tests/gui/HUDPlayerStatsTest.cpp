// The HUD player panel: the pushed values in their children, the gold and
// medal counters running toward their targets, the life icons sliding into
// their row, and the HUD sound bank it holds.

#include "audio/AudioManager.h"
#include "gui/TypedWrappers.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Label.h"
#include "gui/controls/ProgressBar.h"
#include "gui/hud/HUDPlayerStats.h"
#include "tests/gui/GUISoundTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using GUI::CHUDPlayerStats;

namespace {

// Drives the player panel with pushed values and fixed time steps and checks what its children
// show. SetUp writes a pack with a sound bank made from these two names, and Build creates the
// panel from a layout string with the same nesting as the lookups. Stats pushes values into the
// panel, Run advances it in steps of 1/30 s, and At, Text and Bar read the result back. Run also
// empties the log of played sounds after each step and adds to the pickup count, so a test that
// counts in two phases has to reset that count itself.
const std::vector<std::string> kSounds = {"GOLD_PICKUP", "BUY_ITEM"};

// The nesting matters, as children are found level by level. Translation is off for the labels
// because they receive finished text, not keys for the text table.
const char* const kChildren = R"(*CHILDREN {
  { *NAME "PlayerInfo" *CHILDREN {
      { *TYPE "BITMAP" *NAME "PlayerMask" }
      { *NAME "NameBck" *CHILDREN { { *TYPE "LABEL" *NAME "PlayerName" *TRANSLATE 0 } } }
      { *TYPE "PROGRESS_BAR" *NAME "HealthBar" }
      { *TYPE "PROGRESS_BAR" *NAME "JuvoBar" }
      { *TYPE "LABEL" *NAME "HealthText" *TRANSLATE 0 }
      { *TYPE "LABEL" *NAME "ExtraLifes" *TRANSLATE 0 } } }
  { *NAME "GoldContainer" *CHILDREN {
      { *NAME "Gold" *CHILDREN { { *TYPE "LABEL" *NAME "GoldNum" *TRANSLATE 0 } } }
      { *TYPE "BITMAP" *NAME "GoldFX" } } }
  { *NAME "MedalsContainer" *CHILDREN {
      { *NAME "Medals" *CHILDREN { { *TYPE "LABEL" *NAME "MedalsNum" *TRANSLATE 0 } } } } }
  { *NAME "Stats" *CHILDREN {
      { *TYPE "LABEL" *NAME "Stat_Health" *TRANSLATE 0 } { *TYPE "LABEL" *NAME "Stat_Damage" *TRANSLATE 0 }
      { *TYPE "LABEL" *NAME "Stat_Speed" *TRANSLATE 0 } { *TYPE "LABEL" *NAME "Stat_Rate" *TRANSLATE 0 } } } }
)";

// The width of 20 is also the distance between icons in the row, which the life icon test relies
// on.
const char* const kLife = "*LIFES { *TYPE \"BITMAP\" *SIZE_X 20 *SIZE_Y 16 } ";

class HUDPlayerPanel : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        GUITest::PackFiles files;
        // The bank has to be in the pack before a panel is built, because the panel takes hold of
        // it by this path.
        GUITest::AddSoundBank(files, CHUDPlayerStats::kSoundBankPath, kSounds);
        WritePack(files);
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        // The panel goes before the managers, as it still holds the sound bank and its controls.
        if (panel)
            panel->Release();
        panel = nullptr;
        manager.Shutdown();
        DestroyAudioManager();
        ManagerFixture::TearDown();
    }
    CHUDPlayerStats* Build(const std::string& keys = kLife)
    {
        GUI::CControl* control =
            GUITest::BuildTree(manager, "*TYPE \"PLAYER_STATS\" *NAME \"Player\" " + keys + kChildren);
        panel = dynamic_cast<CHUDPlayerStats*>(control);
        // A tree whose root is another kind of control is released here, since TearDown only knows
        // the panel.
        if (!panel && control)
            control->Release();
        return panel;
    }
    // Follows the names one level at a time from the panel. Once a step is missing the rest stays
    // null, and an empty path gives the panel itself.
    GUI::CControl* At(std::initializer_list<const char*> path) const
    {
        const GUI::CControl* at = panel;
        for (const char* step : path)
            at = at ? at->FindChild(step) : nullptr;
        return const_cast<GUI::CControl*>(at);
    }
    std::string Text(std::initializer_list<const char*> path) const
    {
        const auto* label = dynamic_cast<const GUI::CLabel*>(At(path));
        if (!label)
            return "<none>";
        // Each UTF-16 unit is narrowed to a char, which is enough for the ASCII texts used in
        // these tests.
        return std::string(label->GetText().begin(), label->GetText().end());
    }
    // A missing bar gives -1, outside the 0 to 100 the bars show.
    float Bar(const char* name) const
    {
        const auto* bar = dynamic_cast<const GUI::CProgressBar*>(At({"PlayerInfo", name}));
        return bar ? bar->GetValue() : -1.0f;
    }
    // Passing -1 for lives leaves the icons as they are, so the tests about other values use it.
    void Stats(std::uint32_t health, std::uint32_t maxHealth, float juvo, std::uint32_t gold, std::uint32_t medals,
               std::int16_t lives, std::uint32_t extraLives = 0)
    {
        panel->SetPlayerStats(u"Ann", health, maxHealth, juvo, gold, medals, lives, extraLives);
    }
    // Updates of 1/30 s; the pickups each played are counted one by one.
    void Run(int frames, std::vector<std::string>* goldTexts = nullptr)
    {
        for (int i = 0; i < frames; ++i) {
            panel->Update(1.0f / 30.0f);
            if (goldTexts)
                goldTexts->push_back(Text({"GoldContainer", "Gold", "GoldNum"}));
            pickups += Played("GOLD_PICKUP");
            // Without this the sounds of earlier steps would be counted again in every later one.
            GUITest::ForgetSounds();
        }
    }
    int Played(const std::string& node) const
    {
        int count = 0;
        for (const std::string& played : GUITest::PlayedSounds(kSounds))
            count += played == node ? 1 : 0;
        return count;
    }

    CHUDPlayerStats* panel = nullptr;
    int pickups = 0;
};

} // namespace

TEST_F(HUDPlayerPanel, PushedValuesFillTheNamedChildren)
{
    ASSERT_NE(Build(), nullptr);
    struct SRow {
        std::uint32_t health, maxHealth;
        float juvo;
        std::uint32_t extraLives;
        float healthBar;
        const char* healthText;
        float juvoBar;
        const char* juvoTip;
        const char* extraText;
        bool extraShown;
    };
    // The health bar is a percentage, 30 / 120 = 25. The juvo bar keeps its fraction while the tip
    // drops it, 42.9 becoming 42. In the last row 4000000000 exceeds a signed 32-bit integer, so
    // it would turn negative if printed as one, and the health text ends after 15 characters.
    const SRow rows[] = {
        {30, 120, 42.9f, 0, 25.0f, "30 / 120", 42.9f, "42 / 100", "+0", false},
        {120, 120, 100.0f, 2, 100.0f, "120 / 120", 100.0f, "100 / 100", "+2", true},
        // No maximum: the bar is empty, never a division by zero.
        {7, 0, 0.0f, 1, 0.0f, "7 / 0", 0.0f, "0 / 100", "+1", true},
        // The texts are bounded to their buffers.
        {4000000000u, 4000000000u, 5.0f, 4000000000u, 100.0f, "4000000000 / 40", 5.0f, "5 / 100", "+4000000000",
         true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.healthText);
        Stats(row.health, row.maxHealth, row.juvo, 0, 0, -1, row.extraLives);
        EXPECT_EQ(Text({"PlayerInfo", "NameBck", "PlayerName"}), "Ann");
        EXPECT_FLOAT_EQ(Bar("HealthBar"), row.healthBar);
        EXPECT_EQ(Text({"PlayerInfo", "HealthText"}), row.healthText);
        EXPECT_FLOAT_EQ(Bar("JuvoBar"), row.juvoBar);
        EXPECT_EQ(At({"PlayerInfo", "JuvoBar"})->GetHelpTooltip(), row.juvoTip);
        EXPECT_EQ(Text({"PlayerInfo", "ExtraLifes"}), row.extraText);
        // The text is written even for no extra lives, as "+0"; only the visible flag hides it.
        EXPECT_EQ((At({"PlayerInfo", "ExtraLifes"})->GetFlags() & GUI::CONTROL_VISIBLE) != 0, row.extraShown);
    }

    panel->SetStatValues(150, -12, 1.25f, 123456.0f);
    EXPECT_EQ(Text({"Stats", "Stat_Health"}), "150");
    EXPECT_EQ(Text({"Stats", "Stat_Damage"}), "-12");
    // 1.25 is an exact tie in binary and comes out as 1.2, not 1.3.
    EXPECT_EQ(Text({"Stats", "Stat_Speed"}), "1.2");
    EXPECT_EQ(Text({"Stats", "Stat_Rate"}), "123456."); // seven characters at most
}

TEST_F(HUDPlayerPanel, GoldCountsUpWithAPickupPerUnitAndDownInSilence)
{
    ASSERT_NE(Build(), nullptr);
    ASSERT_NE(panel->GetSounds(), nullptr);
    Stats(1, 1, 0.0f, 90, 0, -1);
    std::vector<std::string> texts;
    // At 30 units a second a step of 1/30 s adds one unit, so 89 steps stop just short of 90.
    Run(89, &texts);
    EXPECT_LT(panel->GetShownGold(), 90.0);
    EXPECT_TRUE(dynamic_cast<GUI::CBitmap*>(At({"GoldContainer", "GoldFX"}))->IsPulsing());
    Run(2, &texts);
    // An exact comparison works because the counter stops on its target: 91 steps would otherwise
    // have brought it to about 91.
    EXPECT_EQ(panel->GetShownGold(), 90.0);
    // One step per update at 30 units a second: the text counts 1, 2, 3, ...
    for (std::size_t i = 0; i + 1 < 89; ++i) {
        // Entry i is taken after i + 1 steps. The sum of rounded steps can lie a hair under the
        // whole number, so the text may still show i.
        if (texts[i] != std::to_string(i + 1) && texts[i] != std::to_string(i)) {
            ADD_FAILURE() << "frame " << i << " shows " << texts[i];
            break;
        }
    }
    EXPECT_EQ(texts.back(), "90");
    // One pickup per unit makes 90; the range leaves a little room for rounding in the steps.
    EXPECT_GE(pickups, 88);
    EXPECT_LE(pickups, 90);

    pickups = 0;
    Stats(1, 1, 0.0f, 0, 0, -1);
    Run(45);
    // Half way down about 45 are left, so the counter runs down instead of jumping to the new
    // value.
    EXPECT_GT(panel->GetShownGold(), 0.0);
    Run(46);
    EXPECT_EQ(panel->GetShownGold(), 0.0);
    EXPECT_EQ(Text({"GoldContainer", "Gold", "GoldNum"}), "0");
    EXPECT_EQ(pickups, 0);

    panel->PlayBuySound();
    // Run cleared the log after its last step, so exactly this one sound is in it.
    EXPECT_EQ(Played("BUY_ITEM"), 1);
}

TEST_F(HUDPlayerPanel, TheMedalsBoxFadesFiveSecondsAfterTheLastChange)
{
    ASSERT_NE(Build(), nullptr);
    GUI::CControl* box = At({"MedalsContainer"});
    Stats(1, 1, 0.0f, 0, 10, -1);
    Run(15); // 20 a second: half a second to count 10
    EXPECT_FLOAT_EQ(panel->GetShownMedals(), 10.0f);
    EXPECT_EQ(Text({"MedalsContainer", "Medals", "MedalsNum"}), "10");
    EXPECT_TRUE(panel->AreMedalsVisible());
    Run(120); // four seconds
    // The same value again restarts nothing.
    Stats(1, 1, 0.0f, 0, 10, -1);
    // With the 120 steps before, this makes 151 since the count ended, just over five seconds. Had
    // the repeated value restarted the timer, about four seconds would be left and the box would
    // still show.
    Run(31);
    EXPECT_FALSE(panel->AreMedalsVisible());
    // The box is only fading at this point, so the panel already reports it as not shown while the
    // control stays visible until the fade ends.
    EXPECT_EQ(box->GetFadeState(), 2);
    Run(30);
    EXPECT_FALSE(box->IsVisible());

    // A new value brings the box back with a full timer.
    Stats(1, 1, 0.0f, 0, 8, -1);
    Run(1);
    EXPECT_TRUE(panel->AreMedalsVisible());
    // One step covers only 0.67 of the way from 10 to 8. The count is still running, and the timer
    // stays full until it ends.
    EXPECT_FLOAT_EQ(panel->GetMedalsTimer(), CHUDPlayerStats::kMedalsShowTime);
    EXPECT_EQ(box->GetFadeState(), 1);
}

TEST_F(HUDPlayerPanel, LifeIconsSlideIntoTheirRowAndLeaveFromTheEnd)
{
    ASSERT_NE(Build(), nullptr);
    Stats(1, 1, 0.0f, 0, 0, 3);
    ASSERT_EQ(panel->GetLifeIcons().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        GUI::CControl* icon = panel->GetLifeIcons()[i];
        EXPECT_EQ(icon->GetParent(), panel);
        // The target is set, the icon slides there from its template place.
        icon->SnapInterpolation();
        // The row starts one icon width past 45, so the three icons stand at 65, 85 and 105.
        EXPECT_FLOAT_EQ(icon->GetPosition().x, 45.0f + 20.0f * static_cast<float>(i + 1)) << i;
        EXPECT_FLOAT_EQ(icon->GetPosition().y, 95.0f);
    }
    // Kept to show that going from three to one drops the last icons and leaves the first object
    // in place.
    GUI::CControl* first = panel->GetLifeIcons()[0];
    Stats(1, 1, 0.0f, 0, 0, 1);
    ASSERT_EQ(panel->GetLifeIcons().size(), 1u);
    EXPECT_EQ(panel->GetLifeIcons()[0], first);
    // A dropped icon has to leave the child list as well, or it would still be drawn.
    EXPECT_EQ(panel->GetChildren().size(), 5u); // the four named parts and one icon
    Stats(1, 1, 0.0f, 0, 0, -1);
    EXPECT_EQ(panel->GetLifeIcons().size(), 1u);
    Stats(1, 1, 0.0f, 0, 0, 2);
    ASSERT_EQ(panel->GetLifeIcons().size(), 2u);
    panel->GetLifeIcons()[1]->SnapInterpolation();
    // The new icon gets the second place again, 45 + 2 * 20 = 85.
    EXPECT_FLOAT_EQ(panel->GetLifeIcons()[1]->GetPosition().x, 85.0f);
}

TEST_F(HUDPlayerPanel, ALifeTemplateOtherThanABitmapGivesNoIcons)
{
    // The label is a valid control, but the icons are made from a bitmap template only, so three
    // lives give an empty row.
    ASSERT_NE(Build("*LIFES { *TYPE \"LABEL\" } "), nullptr);
    Stats(1, 1, 0.0f, 0, 0, 3);
    EXPECT_TRUE(panel->GetLifeIcons().empty());
}

TEST_F(HUDPlayerPanel, TheTypedWrapperPushesTheValues)
{
    ASSERT_NE(Build(), nullptr);
    GUI::CGUIControlWrapper found(panel, nullptr);
    GUI::CHUDPlayerStatsWrapper stats(found);
    // The typed wrapper starts from an untyped one, so its kind is confirmed before values are
    // pushed through it.
    ASSERT_TRUE(stats.IsOfKind());
    stats.SetPlayerStats(u"Bob", 3, 4, 10.0f, 0, 0, 2, 0);
    EXPECT_EQ(Text({"PlayerInfo", "NameBck", "PlayerName"}), "Bob");
    EXPECT_EQ(Text({"PlayerInfo", "HealthText"}), "3 / 4");
    EXPECT_EQ(panel->GetLifeIcons().size(), 2u);
}
