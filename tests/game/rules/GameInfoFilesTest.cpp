// The game-info tables as read from small files in a scratch data root, and
// the resources their records take and give back.

#include "core/files/FileSystem.h"
#include "engine/resources/NullResourceManager.h"
#include "game/rules/GameInfo.h"
#include "game/rules/Skill.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ServerMetaManager.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Each test writes the tables it needs and then calls Load, which points the file system at the
// scratch root and reads them. A table that a test does not write is absent for that test. The
// fixture owns the loaded CGameInfo and the managers passed to it, so pointers taken from the game
// info are good until TearDown.
class GameInfoFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the file system is created, so that the setting already holds for everything
        // the set-up and the loaders do.
        Platform::SetMessageBoxHeadless(true);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // unusable scratch directory. TearDown still runs in that case, with info still null.
        ASSERT_FALSE(scratch.Root().empty());
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
    }
    void TearDown() override
    {
        // The members are destroyed only after TearDown returns. Without this reset the game info
        // would outlive the file system it was loaded through.
        info.reset();
        DestroyFileSystem();
    }

    void Write(const std::string& path, const std::string& text) const
    {
        // The path is relative to DataCommon below the root that Load sets. WriteInfo("masks.def",
        // ...) thus ends up as data/DataCommon/GameInfo/masks.def in the scratch directory.
        scratch.Write("data/DataCommon/" + path, text);
    }
    void WriteInfo(const std::string& file, const std::string& text) const { Write("GameInfo/" + file, text); }

    // Call it after the files are written. A second call in the same test would replace the owned
    // object and leave the first reference dangling. The reference is not const, because the
    // resource tests go on to acquire and release through it.
    CGameInfo& Load()
    {
        CFileSystem* fileSystem = GetFileSystem();
        fileSystem->SetDataRoot(scratch.Path("data/"));
        // SetUp only creates the file system. Initialising it waits until here, when the root is
        // known and the test's files exist.
        EXPECT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        fileSystem->SetBasePath("");
        info = std::make_unique<CGameInfo>();
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and so cannot
        // stand in a function that returns a reference.
        EXPECT_TRUE(info->Load(&manager));
        return *info;
    }

    FilesTest::CScratch scratch;
    TestSupport::CFakeMetaManager meta;
    // Built from the address of meta, so meta has to be declared above it. Members are destroyed
    // in reverse order, which also lets the manager go before the fake it points to.
    CArchetypeManager manager{&meta, nullptr, nullptr, nullptr};
    std::unique_ptr<CGameInfo> info;
};

// Joins count copies of one entry, to bring a table up to the size where its numbers run out. A
// count of zero or less gives an empty string.
std::string Repeat(const std::string& entry, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += entry;
    return text;
}

} // namespace

// Two masks share the name B. Both stay in the table under their own positions, 1 and 2, but a
// search by name stops at the first.
TEST_F(GameInfoFiles, MasksAreNumberedInFileOrderAndFoundByName)
{
    WriteInfo("masks.def", "{ *NAME \"A\" *DESC \"D\" *TEXTURE \"T\" *MODEL \"M\" }\n"
                           "{ *NAME \"B\" *DESC \"D\" *TEXTURE \"T\" *MODEL \"M\" *PRICE 30 *CAN_UNLOCK 0 }\n"
                           "{ *NAME \"B\" *DESC \"D\" *TEXTURE \"T\" *MODEL \"M\" }\n");
    const CGameInfo& game = Load();
    ASSERT_EQ(game.GetMaskTable().size(), 3u);
    const SMaskInfo* first = game.GetMaskDef(0);
    ASSERT_NE(first, nullptr);
    // The first entry names neither *PRICE nor *CAN_UNLOCK, so this shows the defaults: free and
    // unlockable.
    EXPECT_EQ(first->price, 0u);
    EXPECT_TRUE(first->canUnlock);
    // Loading reads only the texture's name. The handle stays at -1 until AcquireResources is
    // called.
    EXPECT_EQ(first->textureHandle, -1);
    EXPECT_EQ(game.GetMaskDef(1)->price, 30u);
    EXPECT_FALSE(game.GetMaskDef(1)->canUnlock);
    EXPECT_EQ(game.GetMaskDef(2)->index, 2);
    // Three entries have the indices 0 to 2, so 3 is the first index past the end and gives null.
    EXPECT_EQ(game.GetMaskDef(3), nullptr);

    // 77 is an index this table cannot give, so it shows whether a failed search writes to the
    // output. It must not: the caller's value stays as it was.
    std::int32_t index = 77;
    EXPECT_EQ(game.FindMaskByName("NOBODY", &index), nullptr);
    EXPECT_EQ(index, 77);
    // The pointer and the index have to agree on the same record, the earlier of the two named B.
    EXPECT_EQ(game.FindMaskByName("B", &index), game.GetMaskDef(1));
    EXPECT_EQ(index, 1);
    // This form has no pointer to return, so -1 is how it reports an unknown name. Contrast
    // FindWeaponId, which answers 0.
    EXPECT_EQ(game.FindMaskIndex("NOBODY"), -1);
}

// Looking up a quest can change the table. An index without a record does not give null, as it
// does for masks and pins, but adds an empty record and returns that.
TEST_F(GameInfoFiles, MainQuestsKeepTheirListsAndAMissingIndexGetsAnEmptyRecordOfItsOwn)
{
    WriteInfo("mainquests.def",
              "{ *NAME \"Q0\" *TEXTURE \"T0\" *DESC \"D0\" *REWARD_MASK \"M2\" *REWARD_UNLOCK_QUEST 1\n"
              "  *PROGRESSION { { *IMAGE \"I0\" *TEXT \"S0\" } { *IMAGE \"I1\" *TEXT \"S1\" } }\n"
              "  *ACHIEVEMENTS { { *NAME \"A0\" } { *NAME \"A1\" } } *BONUS { { *NAME \"B\" *DESC \"BD\" *VALUE 2.5 } } }\n"
              "{ *NAME \"Q1\" *TEXTURE \"T1\" *DESC \"D1\" }\n"
              "{ *NAME \"Q2\" *TEXTURE \"T2\" *DESC \"D2\" *MAINQUEST 0 *DUNGEON_TEMPLATE \"Crypt\"\n"
              "  *DUNGEON_TEMPLATE_HARDCORE \"CryptHard\" }\n"
              "{ *NAME \"Q3\" *TEXTURE \"T3\" *DESC \"D3\" }\n");
    const CGameInfo& game = Load();
    ASSERT_EQ(game.GetMainQuestTable().size(), 4u);
    // The tests use GetMainQuest and GetQuestDef side by side. Both look in the same table, as the
    // comparison for index 9 at the end shows.
    const SMainQuestInfo* first = game.GetMainQuest(0);
    EXPECT_EQ(first->rewardMask, "M2");
    EXPECT_EQ(first->rewardUnlockQuest, 1u);
    ASSERT_EQ(first->progression.size(), 2u);
    EXPECT_EQ(first->progression[1].image, "I1");
    EXPECT_EQ(first->progression[1].text, "S1");
    // Each achievement is a block with a single *NAME, and the list is flattened to plain strings
    // in file order.
    EXPECT_EQ(first->achievements, (std::vector<std::string>{"A0", "A1"}));
    ASSERT_EQ(first->bonuses.size(), 1u);
    EXPECT_FLOAT_EQ(first->bonuses[0].value, 2.5f);
    const SMainQuestInfo* side = game.GetQuestDef(2);
    // Only Q2 writes *MAINQUEST, with 0. Q1 leaves the key out and is checked below to be a main
    // quest, so the default is true.
    EXPECT_FALSE(side->mainQuest);
    EXPECT_EQ(side->dungeonTemplate, "Crypt");
    EXPECT_EQ(side->dungeonTemplateHardcore, "CryptHard");
    EXPECT_TRUE(game.GetMainQuest(1)->mainQuest);

    // From here on the table grows, even though the game info is held by a const reference. The
    // earlier pointers are not read again after this call, so nothing here promises that they
    // survive the growth.
    const SMainQuestInfo* missing = game.GetMainQuest(9);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->mainQuest);
    EXPECT_TRUE(missing->name.empty() && missing->texture.empty() && missing->dungeonTemplate.empty() &&
                missing->rewardMask.empty());
    EXPECT_EQ(missing->rewardUnlockQuest, 0u);
    EXPECT_TRUE(missing->progression.empty());
    // One record is added, 4 + 1 = 5. The gap up to index 9 is not filled, so the size of the
    // table says nothing about the highest index asked for.
    EXPECT_EQ(game.GetMainQuestTable().size(), 5u);
    // Asked again: the same record, no further growth.
    EXPECT_EQ(game.GetQuestDef(9), missing);
    EXPECT_EQ(game.GetMainQuestTable().size(), 5u);
}

// GetPinDef hands out a pointer into the table, while CopyPinDef fills a record of the caller's
// and reports by its result whether the index exists.
TEST_F(GameInfoFiles, PinsTakeTheirDefaultsAndCopyOnlyWhatTheTableHolds)
{
    WriteInfo("pins.def", "{ *NAME \"P\" *TEXTURE \"T\" *TEXTURELOCKED \"L\" }\n"
                          "{ *NAME \"Q\" *TEXTURE \"T\" *TEXTURELOCKED \"L\" *LEVELS 4 *LEVEL_VALUE 0.5 *UPGRADE_COST 3\n"
                          "  *PRICE 40 *SHOW_VALUE 0 *PERCENT_VALUE 1 *BONUS { { *NAME \"EXTRAHEALTH\" *DESC \"D\" *VALUE 10 } } }\n");
    const CGameInfo& game = Load();
    const SPinInfo* plain = game.GetPinDef(0);
    ASSERT_NE(plain, nullptr);
    // Entry 0 has only its names and textures, so these are the defaults: one level, an upgrade
    // cost of 10, no price, and a value that is shown but not as a percentage.
    EXPECT_EQ(plain->levels, 1u);
    EXPECT_EQ(plain->upgradeCost, 10u);
    EXPECT_EQ(plain->price, 0u);
    EXPECT_TRUE(plain->showValue);
    EXPECT_FALSE(plain->percentValue);
    EXPECT_TRUE(plain->bonuses.empty());

    SPinInfo copy;
    // Entry 1 sets every key that the first left at its default, each to a different value, so a
    // key that was not read would show up as the default.
    ASSERT_TRUE(game.CopyPinDef(1, copy));
    EXPECT_EQ(copy.levels, 4u);
    EXPECT_FLOAT_EQ(copy.levelValue, 0.5f);
    EXPECT_EQ(copy.upgradeCost, 3u);
    EXPECT_EQ(copy.price, 40u);
    EXPECT_FALSE(copy.showValue);
    EXPECT_TRUE(copy.percentValue);
    ASSERT_EQ(copy.bonuses.size(), 1u);
    EXPECT_EQ(copy.bonuses[0].name, "EXTRAHEALTH");
    // A marker for the failing call below. The table has the indices 0 and 1, so 2 must return
    // false and leave the whole record alone, instead of clearing it first.
    copy.name = "untouched";
    EXPECT_FALSE(game.CopyPinDef(2, copy));
    EXPECT_EQ(copy.name, "untouched");
}

// *NAME is a text key and *NAME_ID the identifier. The two differ in both entries, so a search
// that used the wrong one would be noticed.
TEST_F(GameInfoFiles, GodsAreFoundByTheirIdentifierAndAGodWithoutSkillsNamesNone)
{
    WriteInfo("gods.def", "{ *NAME \"TEXT_A\" *NAME_ID \"ERZULIE\" *TEXTURE \"T\" *DESC \"D\"\n"
                          "  *SKILLS { { *SKILL \"HEAL\" } { *SKILL \"MIRROR\" } } }\n"
                          "{ *NAME \"TEXT_B\" *NAME_ID \"GHEDE\" *TEXTURE \"T\" *DESC \"D\" }\n");
    const CGameInfo& game = Load();
    ASSERT_EQ(game.GetGodTable().size(), 2u);
    EXPECT_EQ(game.FindGodByName("GHEDE"), game.GetGodDef(1));
    // TEXT_B is the *NAME of the second god, and it must not be found by that.
    EXPECT_EQ(game.FindGodByName("TEXT_B"), nullptr);
    EXPECT_EQ(game.GetGodDef(0)->GetSkillName(1), "MIRROR");
    // The first god has two skills, so position 2 is past the end. It gives an empty string, the
    // same answer as for a god with no *SKILLS at all, so a caller can ask for a position without
    // checking the count.
    EXPECT_EQ(game.GetGodDef(0)->GetSkillName(2), "");
    EXPECT_EQ(game.GetGodDef(1)->GetSkillName(0), "");
    // *TEXTURE_LOCKED may be left out, and is then empty.
    EXPECT_TRUE(game.GetGodDef(1)->textureLocked.empty());
    EXPECT_EQ(game.GetGodDef(2), nullptr);
}

// Absent files are no error. Load itself expects success, and afterwards searches by index or name
// give null.
TEST_F(GameInfoFiles, MissingFilesLeaveEveryTableEmptyAndLoadingStillSucceeds)
{
    const CGameInfo& game = Load();
    EXPECT_TRUE(game.GetGodTable().empty());
    EXPECT_EQ(game.GetGodDef(0), nullptr);
    EXPECT_EQ(game.FindGodByName("ERZULIE"), nullptr);
    EXPECT_TRUE(game.GetMaskTable().empty());
    EXPECT_TRUE(game.GetPinTable().empty());
    EXPECT_TRUE(game.GetChallengeTable().empty());
    EXPECT_TRUE(game.GetLibraryTable().empty());
    EXPECT_TRUE(game.GetTips().empty());
    EXPECT_EQ(game.GetBuffCount(), 0u);
    EXPECT_EQ(game.GetWeaponDef(0), nullptr);
    // No skill has been read, so even the empty id finds nothing. Once a table has an entry
    // without *ID the empty id does find one, as the test on 256 entries shows.
    EXPECT_EQ(game.FindSkillDef(""), nullptr);
}

// A rejected duplicate still uses up a number. The entries are numbered 0, 1 and 2; the second A
// is dropped together with number 1, and B keeps 2.
TEST_F(GameInfoFiles, TheFirstSkillOfAnIdWinsAndEveryEntryUsesAnId)
{
    WriteInfo("skills.def", "{ *ID \"A\" *NAME \"first\" }\n"
                            "{ *ID \"A\" *NAME \"second\" }\n"
                            "{ *ID \"B\" *STEPS 0 *TEXTURE \"Textures/B.tex\"\n"
                            "  *STEPS_TEXTURES { { *TEXTURE \"Textures/B0.tex\" } }\n"
                            "  *ACTIONS { { *TYPE \"HURTSELF\" *TAG \"STEP0\" *VALUE -5 } } }\n");
    CGameInfo& game = Load();
    const CSkillDef* a = game.FindSkillDef("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetName(), "first");
    EXPECT_EQ(a->GetId(), 0);
    // The price of 10 and the time-out of -1 are what a skill gets when its entry gives neither.
    EXPECT_EQ(a->GetPrice(), 10u);
    EXPECT_FLOAT_EQ(a->GetTimeOut(), -1.0f);
    EXPECT_FALSE(a->HasActions());
    const CSkillDef* b = game.FindSkillDef("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetId(), 2);
    EXPECT_EQ(game.GetSkillDefById(2), b);
    // Number 1 belonged to the second A, which was not kept, so the numbers have a gap and a loop
    // over them has to expect null.
    EXPECT_EQ(game.GetSkillDefById(1), nullptr);
    // Steps are counted modulo their number: none would divide by zero.
    EXPECT_EQ(b->GetSteps(), 1u);
    EXPECT_TRUE(b->HasActions());

    ASSERT_TRUE(game.AcquireResources(&manager));
    // B lists one step texture. Step 0 therefore has a handle of its own, while step 1 is past the
    // list and falls back to the skill's main texture.
    EXPECT_NE(b->GetStepTexture(0), b->GetTextureHandle());
    EXPECT_EQ(b->GetStepTexture(1), b->GetTextureHandle());
    EXPECT_NE(b->GetTextureHandle(), -1);
    game.ReleaseResources(&manager);
    // Releasing has to give back the step textures as well as the main one.
    EXPECT_EQ(meta.textures.Count("Textures/B.tex"), 0);
    EXPECT_EQ(meta.textures.Count("Textures/B0.tex"), 0);
}

// Skill numbers have eight bits. LAST is entry 256, counted from 0, and 256 mod 256 is 0, so it
// shares its number with the very first entry. It must still be found by its *ID.
TEST_F(GameInfoFiles, SkillIdsWrapRoundAfter256Entries)
{
    WriteInfo("skills.def", Repeat("{ }\n", 256) + "{ *ID \"LAST\" }\n");
    const CGameInfo& game = Load();
    ASSERT_NE(game.FindSkillDef("LAST"), nullptr);
    EXPECT_EQ(game.FindSkillDef("LAST")->GetId(), 0);
    // The 256 empty entries share the empty id, and the first of them was kept with number 0. Of
    // the two skills with that number, the search by number gives this one and not LAST.
    EXPECT_EQ(game.GetSkillDefById(0), game.FindSkillDef(""));
}

// Buffs settle a repeated name the other way from masks and skills: the later entry wins the
// search by name. The earlier HASTE stays reachable by index, as the checks on buff 0 show.
TEST_F(GameInfoFiles, BuffsAreFoundByTheSixteenBitIndexAndByTheLaterNamesake)
{
    WriteInfo("buffs.def", "{ *NAME \"HASTE\" *BUFF_TYPE \"SPEED\" *FX_TYPE \"PARTICLES\" }\n"
                           "{ *NAME \"BURN\" *BUFF_TYPE \"NOT_A_KIND\" *FX_TYPE \"SMOKE\" *DESCRIPTION \"D\" }\n"
                           "{ *NAME \"HASTE\" *BUFF_TYPE \"THORNS\" *FX_TYPE \"MODEL\" *ROT_SPEED 2 *SPEED_ALPHA_MOD 1 }\n");
    const CGameInfo& game = Load();
    ASSERT_EQ(game.GetBuffCount(), 3u);
    EXPECT_EQ(game.GetBuffDef(3), nullptr);
    // The cast cuts 65538 down to its low sixteen bits, 65538 - 65536 = 2, before the call is
    // made. So this must find the third buff, not null.
    EXPECT_EQ(game.GetBuffInfo(static_cast<std::uint16_t>(65536 + 2)), game.GetBuffDef(2));
    const SBuffInfo* haste = game.FindBuffDef("HASTE");
    ASSERT_NE(haste, nullptr);
    // Index 2 and the THORNS kind both belong to the later HASTE; the earlier one has index 0 and
    // the kind SPEED.
    EXPECT_EQ(haste->index, 2);
    EXPECT_EQ(haste->buffType, BUFF_TYPE_THORNS);
    EXPECT_EQ(haste->fxType, BUFF_FX_MODEL);
    EXPECT_FLOAT_EQ(haste->rotSpeed, 2.0f);
    EXPECT_TRUE(haste->speedAlphaMod);
    EXPECT_EQ(game.GetBuffDef(0)->fxType, BUFF_FX_PARTICLES);
    // An entry without *DESCRIPTION gets this placeholder rather than an empty string.
    EXPECT_EQ(game.GetBuffDef(0)->description, "Missing description...");
    const SBuffInfo* burn = game.FindBuffInfo("BURN");
    ASSERT_NE(burn, nullptr);
    // Words that name no known kind become NONE for the buff and for its effect. The entry is kept
    // all the same and can be found by name.
    EXPECT_EQ(burn->buffType, BUFF_TYPE_NONE);
    EXPECT_EQ(burn->fxType, BUFF_FX_NONE);
    EXPECT_EQ(game.FindBuffDef("NOBODY"), nullptr);
}

// A weapon always has a model to show: an entry without *MODEL takes the starting weapon's. An
// unknown *WEAPON_TYPE is read as NORMAL.
TEST_F(GameInfoFiles, WeaponsDefaultToTheStartingModelAndAnUnknownNameGivesWeaponZero)
{
    WriteInfo("weapons.def", "{ *NAME \"START\" }\n"
                             "{ *NAME \"BEAM\" *WEAPON_TYPE \"RAY_BLAST\" *MODEL \"Models/Beam.mdl\" }\n"
                             "{ *NAME \"ODD\" *WEAPON_TYPE \"LASER\" }\n");
    const CGameInfo& game = Load();
    const SWeaponInfo* start = game.GetWeaponDef(0);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->model, "Models/VaraDef.mdl");
    EXPECT_EQ(start->desc, "Missing description...");
    EXPECT_EQ(start->weaponType, WEAPON_TYPE_NORMAL);
    EXPECT_EQ(game.FindWeaponId("BEAM"), 1);
    EXPECT_EQ(game.GetWeaponDef(1)->weaponType, WEAPON_TYPE_RAY_BLAST);
    EXPECT_EQ(game.GetWeaponDef(game.FindWeaponId("ODD"))->weaponType, WEAPON_TYPE_NORMAL);
    // The answer for an unknown name is also the id of START, so a caller cannot tell the two
    // apart from the result alone.
    EXPECT_EQ(game.FindWeaponId("NOBODY"), 0);
    EXPECT_EQ(game.GetWeaponDef(3), nullptr);
}

// Weapon ids have eight bits, which leaves room for 0 to 255. START and the 255 fillers use them
// all, so INTRUDER would be number 256 and wrap to 0, taking the place of START. It is skipped
// instead.
TEST_F(GameInfoFiles, AWeaponPastTheEightBitKeysIsSkippedAndTheStartingWeaponStays)
{
    WriteInfo("weapons.def", "{ *NAME \"START\" }\n" + Repeat("{ *NAME \"FILLER\" }\n", 255) +
                                 "{ *NAME \"INTRUDER\" }\n");
    // The capture spans only the load, so the log holds what the loaders wrote and nothing else.
    testing::internal::CaptureStderr();
    const CGameInfo& game = Load();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.GetWeaponCount(), 256u);
    EXPECT_EQ(game.GetWeaponDef(0)->name, "START");
    // This 0 is the answer for an unknown name, not an id that INTRUDER was given.
    EXPECT_EQ(game.FindWeaponId("INTRUDER"), 0);
    EXPECT_NE(log.find("GameInfo/weapons.def"), std::string::npos) << log;
    // One line in all: the skipped weapon is reported once, and neither the repeated FILLER names
    // nor the tables without a file add a line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

// Covers three small tables at once. The tips are written as B, then A, so a table that sorted
// them would fail.
TEST_F(GameInfoFiles, ChallengesTipsAndAchievementsKeepTheirOrderAndDefaults)
{
    WriteInfo("challenges.def", "{ *CHALLENGE_NAME \"C\" *TEXT \"T\" *OPTIONS {\n"
                                "  { *TEXT \"O0\" *ACTION \"LOAD_LEVEL\" *DUNGEONTEMPLATE \"Hall\" *DISABLE_NODE 1 }\n"
                                "  { *TEXT \"O1\" *ACTION \"GIVE_GOLD\" *REWARD \"GOLD\" *NUM 25 *FAILED 1 } } }\n");
    WriteInfo("tips.def", "{ *TIP \"B\" *BOSS 3 }\n{ *TIP \"A\" }\n");
    WriteInfo("achievements.def", "{ *NAME \"WIN\" *DESC \"first\" *TEXTURE \"T\" }\n"
                                  "{ *NAME \"WIN\" *DESC \"second\" *TEXTURE \"T\" }\n");
    const CGameInfo& game = Load();
    const SChallengeInfo* challenge = game.GetChallengeDef(0);
    ASSERT_NE(challenge, nullptr);
    // The entry has no *TEXTURE, so the default picture's path is filled in.
    EXPECT_EQ(challenge->texture, "GUI/Challenges/default.tex");
    ASSERT_EQ(challenge->options.size(), 2u);
    EXPECT_EQ(challenge->options[0].dungeonTemplate, "Hall");
    EXPECT_TRUE(challenge->options[0].disableNode);
    // The first option leaves *FAILED out and the second sets it, so the flag of one option must
    // not leak into another.
    EXPECT_FALSE(challenge->options[0].failed);
    EXPECT_EQ(challenge->options[1].num, 25u);
    EXPECT_TRUE(challenge->options[1].failed);
    EXPECT_EQ(game.GetChallengeDef(1), nullptr);

    ASSERT_EQ(game.GetTips().size(), 2u);
    EXPECT_EQ(game.GetTips()[0].boss, 3u);
    EXPECT_EQ(game.GetTips()[1].tip, "A");
    ASSERT_NE(game.FindAchievement("WIN"), nullptr);
    // Both entries are called WIN and the later one is found, as with buffs.
    EXPECT_EQ(game.FindAchievement("WIN")->desc, "second");
    EXPECT_EQ(game.FindAchievement("LOSE"), nullptr);
}

// The library file only lists paths. Each archetype file named there is opened and its PICKUP
// components become entries under the archetype's *NAME.
TEST_F(GameInfoFiles, TheLibraryReadsThePickupsOfTheArchetypeFilesItNames)
{
    // The PHYSIC component carries a key that a pickup would use. It has to be ignored, because
    // the component's kind decides what is read and not the keys in it.
    Write("Archetypes/Charm.def",
          "*NAME \"CHARM\" *COMPONENTS {\n"
          "  { *COMPONENT \"PHYSIC\" *PARAMS { *INVENTORY_TEXTURE \"not a pickup\" } }\n"
          "  { *COMPONENT \"PICKUP\" *PARAMS { *PICKUPTYPE \"RELIC\" *INVENTORY_TEXTURE \"T1\" *ITEMNAME \"I1\" } }\n"
          "  { *COMPONENT \"PICKUP\" *PARAMS { *PICKUPTYPE \"ZUMBRA\" *INVENTORY_TEXTURE \"T2\" *QUOTE \"Q2\" } } }\n");
    Write("Archetypes/Bare.def", "*NAME \"BARE\" *COMPONENTS { { *COMPONENT \"PHYSIC\" } }\n");
    // The indices count the lines of this file, including the two that yield no entry: Missing.def
    // is 0, Bare.def is 1 and Charm.def is 2.
    WriteInfo("library_juvos.def", "{ *FILE \"Archetypes/Missing.def\" }\n{ *FILE \"Archetypes/Bare.def\" }\n"
                                   "{ *FILE \"Archetypes/Charm.def\" }\n");
    const CGameInfo& game = Load();
    ASSERT_EQ(game.GetLibraryTable().size(), 1u);
    const SLibraryEntry* charm = game.FindLibraryEntry("CHARM");
    ASSERT_NE(charm, nullptr);
    // The second pickup replaces the first under the archetype's name.
    EXPECT_EQ(charm->index, 2);
    EXPECT_EQ(charm->pickupType, "ZUMBRA");
    EXPECT_EQ(charm->inventoryTexture, "T2");
    EXPECT_EQ(charm->quote, "Q2");
    // The first pickup had an *ITEMNAME and the second has none. The empty name shows that the
    // record is replaced as a whole, not merged key by key.
    EXPECT_TRUE(charm->itemName.empty());
    EXPECT_EQ(game.FindLibraryEntry("BARE"), nullptr);
}

// A required key that is left out does not cost the entry its place: it is kept with an empty
// value, so the positions of later entries do not shift.
TEST_F(GameInfoFiles, AnEntryWithoutARequiredKeyReadsItEmptyAndSaysWhere)
{
    WriteInfo("masks.def", "{ *NAME \"A\" *DESC \"D\" *TEXTURE \"T\" *MODEL \"M\" }\n"
                           "{ *NAME \"B\" *DESC \"D\" *MODEL \"M\" }\n");
    testing::internal::CaptureStderr();
    const CGameInfo& game = Load();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(game.GetMaskDef(1), nullptr);
    EXPECT_EQ(game.GetMaskDef(1)->name, "B");
    EXPECT_TRUE(game.GetMaskDef(1)->texture.empty());
    // Entries are counted from 0 in the message, so the second mask is entry 1. Comparing the
    // whole log also shows that the complete entry and the absent tables are silent.
    EXPECT_EQ(log, "GameInfo/masks.def: entry 1 has no TEXTURE; it is read as empty.\n");
}

namespace {

// The game info with one of everything that names a resource.
class GameInfoResources : public GameInfoFiles {
protected:
    void SetUp() override
    {
        // The override replaces the base set-up, so it has to be called by hand. Without it there
        // would be no file system for Load to use.
        GameInfoFiles::SetUp();
        WriteInfo("weapons.def", "{ *NAME \"START\" *TEXTURE \"Textures/Start.tex\" }\n"
                                 "{ *NAME \"BEAM\" *MODEL \"Models/Beam.mdl\" *TEXTURE \"Textures/Beam.tex\" }\n");
        // *FX_TYPE decides which manager is asked for an effect: particle systems for GLOW, models
        // for RING. ODD names the same idle effect as GLOW, but its kind has no manager, so a
        // count of 1 for PS/Idle.ps means that ODD did not take it.
        WriteInfo("buffs.def",
                  "{ *NAME \"GLOW\" *FX_TYPE \"PARTICLES\" *FX_INIT \"PS/Init.ps\" *FX_IDLE \"PS/Idle.ps\" *TEXTURE \"Textures/Glow.tex\" }\n"
                  "{ *NAME \"RING\" *FX_TYPE \"MODEL\" *FX_IDLE \"Models/Ring.mdl\" *TEXTURE \"Textures/Ring.tex\" }\n"
                  "{ *NAME \"ODD\" *FX_TYPE \"NONE\" *FX_IDLE \"PS/Idle.ps\" *TEXTURE \"Textures/Odd.tex\" }\n");
        WriteInfo("skills.def", "{ *ID \"S\" *TEXTURE \"Textures/Skill.tex\" }\n");
        WriteInfo("gods.def", "{ *NAME \"G\" *DESC \"D\" *TEXTURE \"Textures/God.tex\" *TEXTURE_LOCKED \"Textures/GodL.tex\"\n"
                              "  *TEXTURE_CHAT \"Textures/GodC.tex\" *PASSIVE_TEXTURE \"Textures/GodP.tex\" }\n");
        WriteInfo("masks.def", "{ *NAME \"M\" *DESC \"D\" *TEXTURE \"Textures/Mask.tex\" *MODEL \"Models/Mask.mdl\" }\n");
        WriteInfo("mainquests.def", "{ *NAME \"Q\" *DESC \"D\" *TEXTURE \"Textures/Quest.tex\"\n"
                                    "  *PROGRESSION { { *IMAGE \"Textures/Step.tex\" *TEXT \"S\" } } }\n");
        WriteInfo("pins.def", "{ *NAME \"P\" *TEXTURE \"Textures/Pin.tex\" *TEXTURELOCKED \"Textures/PinL.tex\" }\n");
        WriteInfo("tips.def", "{ *TIP \"T\" *TEXTURE \"Textures/Tip.tex\" }\n{ *TIP \"U\" }\n");
        WriteInfo("achievements.def", "{ *NAME \"A\" *TEXTURE \"Textures/Ach.tex\" }\n");
        Write("Archetypes/Item.def",
              "*NAME \"ITEM\" *COMPONENTS { { *COMPONENT \"PICKUP\" *PARAMS { *PICKUPTYPE \"RELIC\" *INVENTORY_TEXTURE \"Textures/Item.tex\" } } }\n");
        WriteInfo("library_juvos.def", "{ *FILE \"Archetypes/Item.def\" }\n");
    }

    // The number of references still out under this name: 0 before anything was taken and again
    // once everything went back.
    std::int32_t Held(TestSupport::CRecordingResourceManager& resources, const char* name)
    {
        return resources.Count(name);
    }
};

} // namespace

// Acquires the whole set and releases it through the same manager, checking both the counts on the
// manager's side and the handles in the records.
TEST_F(GameInfoResources, EveryNamedResourceIsAcquiredOnceAndEveryHandleGoesBack)
{
    CGameInfo& game = Load();
    ASSERT_TRUE(game.AcquireResources(&manager));
    for (const char* name : {"Textures/Start.tex", "Textures/Beam.tex", "Textures/Glow.tex", "Textures/Ring.tex",
                             "Textures/Skill.tex", "Textures/God.tex", "Textures/GodL.tex", "Textures/GodC.tex",
                             "Textures/GodP.tex", "Textures/Mask.tex", "Textures/Quest.tex", "Textures/Step.tex",
                             "Textures/Pin.tex", "Textures/PinL.tex", "Textures/Tip.tex", "Textures/Ach.tex",
                             "Textures/Item.tex"})
        EXPECT_EQ(Held(meta.textures, name), 1) << name;
    // START has no *MODEL, and the default path it was given while loading is acquired like any
    // other.
    EXPECT_EQ(Held(meta.models, "Models/VaraDef.mdl"), 1);
    EXPECT_EQ(Held(meta.models, "Models/Beam.mdl"), 1);
    EXPECT_EQ(Held(meta.models, "Models/Ring.mdl"), 1);
    EXPECT_EQ(Held(meta.particleSystems, "PS/Init.ps"), 1);
    EXPECT_EQ(Held(meta.particleSystems, "PS/Idle.ps"), 1);
    // The effect of no known kind was asked of nobody, and its texture never.
    EXPECT_EQ(Held(meta.textures, "Textures/Odd.tex"), 0);
    // A mask's head model is not the game info's to load.
    EXPECT_EQ(Held(meta.models, "Models/Mask.mdl"), 0);
    EXPECT_NE(game.GetMaskDef(0)->textureHandle, -1);
    EXPECT_NE(game.GetWeaponDef(1)->modelHandle, -1);

    game.ReleaseResources(&manager);
    // Walks the managers' own logs instead of a list of names, so a resource that was acquired but
    // not listed above is still checked for its release.
    for (auto* resources : {&meta.textures, &meta.models, &meta.particleSystems}) {
        for (const std::string& line : resources->log) {
            // "Acquire " is eight characters long, so substr(8) leaves the bare name to look up.
            if (line.rfind("Acquire ", 0) == 0 && line != "Acquire Textures/Odd.tex")
                EXPECT_EQ(resources->Count(line.substr(8)), 0) << line;
        }
    }
    // Giving a resource back must also reset the stored handle to -1. A number left behind would
    // look like a live resource to whoever reads the record next. The checks below take one or
    // more handles from most of the tables.
    EXPECT_EQ(game.GetMaskDef(0)->textureHandle, -1);
    EXPECT_EQ(game.GetGodDef(0)->passiveTextureHandle, -1);
    EXPECT_EQ(game.GetMainQuest(0)->progression[0].imageHandle, -1);
    EXPECT_EQ(game.GetWeaponDef(1)->modelHandle, -1);
    EXPECT_EQ(game.GetWeaponDef(1)->textureHandle, -1);
    EXPECT_EQ(game.FindBuffDef("GLOW")->fxIdleHandle, -1);
    EXPECT_EQ(game.FindBuffDef("GLOW")->refCount, 0);
    EXPECT_EQ(game.GetTips()[0].textureHandle, -1);
    EXPECT_EQ(game.FindLibraryEntry("ITEM")->textureHandle, -1);
    EXPECT_EQ(game.FindSkillDef("S")->GetTextureHandle(), -1);
}

// Weapons are acquired first and in file order, so START succeeds, BEAM fails and nothing further
// is asked for.
TEST_F(GameInfoResources, AWeaponThatCannotLoadStopsEverythingAfterIt)
{
    // Makes the fake manager refuse this one model.
    meta.models.missing.insert("Models/Beam.mdl");
    CGameInfo& game = Load();
    EXPECT_FALSE(game.AcquireResources(&manager));
    // There is no roll-back on failure: what START took stays held until the caller releases it.
    EXPECT_EQ(Held(meta.models, "Models/VaraDef.mdl"), 1);
    EXPECT_EQ(Held(meta.textures, "Textures/Start.tex"), 1);
    // The failed weapon's texture, the buffs, skills and every picture: nothing.
    EXPECT_EQ(meta.textures.log, (std::vector<std::string>{"Acquire Textures/Start.tex"}));
    EXPECT_TRUE(meta.particleSystems.log.empty());
    // A caller may, and must, release after a failed acquisition. Only what was really taken goes
    // back, and the count of the failed weapon ends at 0.
    game.ReleaseResources(&manager);
    EXPECT_EQ(Held(meta.models, "Models/VaraDef.mdl"), 0);
    EXPECT_EQ(Held(meta.textures, "Textures/Start.tex"), 0);
    EXPECT_EQ(game.GetWeaponDef(1)->refCount, 0);
}

// A buff's resources are taken with its first reference and given back with its last. The
// references made by name and by index go to the same count.
TEST_F(GameInfoResources, BuffResourcesAreCountedAndAnIdleEffectOfNoKindFails)
{
    CGameInfo& game = Load();
    IMetaManager* resources = &meta;
    ASSERT_TRUE(game.AcquireBuffResourcesByName(resources, "GLOW"));
    // GLOW is buff 0, so this is the second reference to the same buff. The manager still sees
    // only one acquisition.
    ASSERT_TRUE(game.AcquireBuffResources(resources, 0));
    EXPECT_EQ(Held(meta.particleSystems, "PS/Idle.ps"), 1);
    // The count goes from 2 to 1, so the effect and the texture both stay.
    game.ReleaseBuffResources(resources, 0);
    EXPECT_EQ(Held(meta.particleSystems, "PS/Idle.ps"), 1);
    EXPECT_EQ(Held(meta.textures, "Textures/Glow.tex"), 1);
    // The last reference goes, and with it both effects and the texture.
    game.ReleaseBuffResourcesByName(resources, "GLOW");
    EXPECT_EQ(Held(meta.particleSystems, "PS/Idle.ps"), 0);
    EXPECT_EQ(Held(meta.particleSystems, "PS/Init.ps"), 0);
    EXPECT_EQ(Held(meta.textures, "Textures/Glow.tex"), 0);
    // Remembering the length of the log shows that one release too many does not reach the
    // manager. The count also stops at 0, where a negative one would spoil the next acquisition.
    const std::size_t released = meta.particleSystems.log.size();
    game.ReleaseBuffResources(resources, 0);
    EXPECT_EQ(meta.particleSystems.log.size(), released);
    EXPECT_EQ(game.GetBuffDef(0)->refCount, 0);

    // ODD fails at its idle effect, which comes before its texture, so no texture is taken either.
    EXPECT_FALSE(game.AcquireBuffResources(resources, 2));
    EXPECT_EQ(Held(meta.textures, "Textures/Odd.tex"), 0);
    // A later reference does not try again.
    EXPECT_TRUE(game.AcquireBuffResourcesByName(resources, "ODD"));
    // Three buffs have the indices 0 to 2. An index past them and an unknown name both give false.
    EXPECT_FALSE(game.AcquireBuffResources(resources, 3));
    EXPECT_FALSE(game.AcquireBuffResourcesByName(resources, "NOBODY"));
}

// The server needs no pictures or models, yet runs the same acquisition code. Its managers answer
// every name with one fixed handle, so the records look loaded.
TEST_F(GameInfoResources, OnTheServerEveryAcquisitionSucceedsWithTheNullHandle)
{
    CServerMetaManager server;
    ASSERT_TRUE(server.Init());
    // Textures and models share one null manager; the animation graphs have another.
    EXPECT_EQ(server.GetTextureManager(), server.GetModelManager());
    EXPECT_NE(server.GetAnimGraphManager(), server.GetModelManager());
    // Load still uses the fixture's own manager. The handles come from the manager given to
    // AcquireResources, so the two may differ.
    CArchetypeManager serverArchetypes(&server, nullptr, nullptr, nullptr);
    CGameInfo& game = Load();
    ASSERT_TRUE(game.AcquireResources(&serverArchetypes));
    EXPECT_EQ(game.GetWeaponDef(1)->modelHandle, CNullResourceManager::kHandle);
    EXPECT_EQ(game.FindBuffDef("GLOW")->fxIdleHandle, CNullResourceManager::kHandle);
    EXPECT_EQ(game.GetMaskDef(0)->textureHandle, CNullResourceManager::kHandle);
    // An idle effect of no known kind has no manager on either side.
    EXPECT_EQ(game.FindBuffDef("ODD")->textureHandle, -1);
    // The handles go back through the manager they came from, not the fixture's.
    game.ReleaseResources(&serverArchetypes);
    EXPECT_EQ(game.GetWeaponDef(1)->modelHandle, -1);
}
