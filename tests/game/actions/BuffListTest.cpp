// Buff lists on the world fixture: the BUFF block's keys, giving buffs to
// entities with BUFFS and taking them back.

#include "game/actions/BuffList.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks how a BUFF block is read into a buff register, and how the register gives its buffs to
// entities, keeps track of them and takes them back. The empty subclass adds nothing, so what the
// tests see is the behaviour of IBuffRegister. Tests parse a short text through Load, apply the
// entries from a giver to a target spawned in the fixture's world, and compare two views: the
// target's own buffs component, read by Running, and the register's affected entities and applied
// buffs. SetUp has to add the buff names before a text is loaded, since an entry is looked up
// while it is read.
class CRegister : public IBuffRegister {};

class BuffListTest : public TestSupport::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The buffs component takes only the world's own records.
        gameInfo = world.GetArchetypeManager()->GetGameInfo();
        // Both names must be known before Load runs; an entry whose name is not found is skipped,
        // and the counts below would be short.
        gameInfo->AddBuff("SLOW");
        gameInfo->AddBuff("BURN");
    }
    // The BUFF block of the text loaded into the register.
    bool Load(IBuffRegister& buffs, const std::string& text, const CGameInfo* info)
    {
        // The text is wrapped in a BUFF node here, so a test writes only the inside of the block.
        // BUFF_GIVER is the owner's name that reports about bad entries carry.
        const DefinitionBlock::CDefNodeRef root = ComponentTest::ParseBlock("*BUFF { " + text + " }");
        return buffs.LoadBuffs(root.GetChild("BUFF"), info, "BUFF_GIVER");
    }
    // Names come in the order of the component's own list, so comparing the vectors checks the
    // order too. The entity must be alive and have a BUFFS component: neither pointer is checked.
    std::vector<std::string> Running(const CHandle<CEntity>& entity) const
    {
        std::vector<std::string> names;
        auto* buffs = static_cast<CComponentBuffs*>(entity.Get()->GetComponent(COMPONENT_BUFFS));
        for (const CBuff* buff : buffs->GetBuffs())
            names.push_back(gameInfo->GetBuffDef(buff->GetDefinition())->name);
        return names;
    }

    // Borrowed from the world's archetype manager in SetUp, not owned here.
    CGameInfo* gameInfo = nullptr;
    // The two entries differ in what they leave out: SLOW has a time and the default top owner,
    // BURN has the default time and credits its direct source.
    const std::string twoEntries = "{ *NAME \"SLOW\" *TIME 3 } { *NAME \"BURN\" *GET_TOP_OWNER 0 }";
};

TEST_F(BuffListTest, EntriesTakeTheirKeysOrTheDefaults)
{
    CRegister buffs;
    ASSERT_TRUE(Load(buffs,
                     "{ *NAME \"SLOW\" } { *NAME \"BURN\" *TIME 2.5 *GET_TOP_OWNER 0 *VALUE 4 *DAMAGE 7 "
                     "*DAMAGE_TIME 1.5 *INHERIT_DAMAGE 1 *DAMAGE_FACTOR 0.5 *POISON 1 *FIRE 1 }",
                     gameInfo));
    const std::vector<SBuffEntry>& entries = buffs.GetBuffEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(buffs.IsCleanOnDestroy());

    struct SExpected {
        const char* name;
        float time;
        bool topOwner;
        float modifier, damage, damageTime;
        bool inherit;
        float factor;
        bool poison, fire;
    };
    // SLOW gives only its name and so shows the defaults. BURN's row differs from them in each
    // column after the name, so a key that was not read would show.
    const SExpected expected[] = {
        {"SLOW", -1.0f, true, -1.0f, -1.0f, -1.0f, false, 1.0f, false, false},
        {"BURN", 2.5f, false, 4.0f, 7.0f, 1.5f, true, 0.5f, true, true},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const SBuffEntry& entry = entries[i];
        const SExpected& want = expected[i];
        ASSERT_NE(entry.buff, nullptr);
        EXPECT_EQ(entry.buff->name, want.name);
        EXPECT_FLOAT_EQ(entry.time, want.time) << i;
        EXPECT_EQ(entry.getTopOwner, want.topOwner) << i;
        // VALUE in the block arrives as the parameter MODIFIER. The fallback 99 is none of the
        // expected numbers, so a default that was left out of the parameters fails too.
        EXPECT_FLOAT_EQ(entry.params.GetFloat("MODIFIER", 99.0f), want.modifier) << i;
        EXPECT_FLOAT_EQ(entry.params.GetFloat("DAMAGE", 99.0f), want.damage) << i;
        EXPECT_FLOAT_EQ(entry.params.GetFloat("DAMAGE_TIME", 99.0f), want.damageTime) << i;
        // The fallback is the opposite of the wanted flag, so a missing parameter cannot pass by
        // chance.
        EXPECT_EQ(entry.params.GetBool("INHERIT_DAMAGE", !want.inherit), want.inherit) << i;
        EXPECT_FLOAT_EQ(entry.params.GetFloat("DAMAGE_FACTOR", 99.0f), want.factor) << i;
        EXPECT_EQ(entry.params.GetBool("POISON", !want.poison), want.poison) << i;
        EXPECT_EQ(entry.params.GetBool("FIRE", !want.fire), want.fire) << i;
    }

    // Loading appends; the flag is the block's.
    ASSERT_TRUE(Load(buffs, "*CLEAN_ON_DESTROY 1 { *NAME \"SLOW\" }", gameInfo));
    EXPECT_EQ(buffs.GetBuffEntries().size(), 3u);
    EXPECT_TRUE(buffs.IsCleanOnDestroy());

    CRegister copy;
    // Copying appends as loading does: three entries copied twice make six. The flag goes along.
    buffs.CopyBuffsTo(copy);
    buffs.CopyBuffsTo(copy);
    EXPECT_EQ(copy.GetBuffEntries().size(), 6u);
    EXPECT_TRUE(copy.IsCleanOnDestroy());
    // A copied entry points to the same definition as the one it came from.
    EXPECT_EQ(copy.GetBuffEntries()[1].buff, entries[1].buff);
}

TEST_F(BuffListTest, UnknownOrMissingNamesAreSkippedWithAReport)
{
    CRegister buffs;
    // The capture spans only this Load, so the lines counted below are its own reports.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Load(buffs, "{ *NAME \"SLOW\" } { *NAME \"NO_SUCH_BUFF\" } { *TIME 2 } { *NAME \"BURN\" }",
                     gameInfo));
    const std::string report = testing::internal::GetCapturedStderr();
    ASSERT_EQ(buffs.GetBuffEntries().size(), 2u);
    EXPECT_EQ(buffs.GetBuffEntries()[0].buff->name, "SLOW");
    EXPECT_EQ(buffs.GetBuffEntries()[1].buff->name, "BURN");
    EXPECT_NE(report.find("BUFF_GIVER"), std::string::npos) << report;
    EXPECT_NE(report.find("NO_SUCH_BUFF"), std::string::npos) << report;
    // One line for each skipped entry: the unknown name and the entry without a name. The good
    // entries on either side of them still load.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2) << report;

    // Without a game info nothing can be looked up: false, and no entries.
    CRegister without;
    EXPECT_FALSE(Load(without, twoEntries, nullptr));
    EXPECT_TRUE(without.GetBuffEntries().empty());
}

TEST_F(BuffListTest, TwoEntriesGiveTwoBuffsAndRemovingAllTakesBothOnce)
{
    const CHandle<CEntity> giver = Spawn("WORLD_ENEMY");
    const CHandle<CEntity> target = Spawn("WORLD_ENEMY");
    ASSERT_TRUE(giver.IsValid() && target.IsValid());
    CRegister buffs;
    ASSERT_TRUE(Load(buffs, twoEntries, gameInfo));

    buffs.ApplyBuffs(giver, target);
    EXPECT_EQ(Running(target), (std::vector<std::string>{"SLOW", "BURN"}));
    // The list has one element for each buff given, not for each target, so one target with two
    // buffs stands in it twice.
    EXPECT_EQ(buffs.GetAffectedEntities(), (std::vector<CHandle<CEntity>>{target, target}));
    // Applied buffs are keyed by entity id: one key here, holding both.
    ASSERT_EQ(buffs.GetAppliedBuffs().size(), 1u);
    EXPECT_EQ(buffs.GetAppliedBuffs().at(target.Get()->GetId()).size(), 2u);
    // No time has passed since the grant, so SLOW still has the whole of its TIME 3.
    EXPECT_FLOAT_EQ(static_cast<CComponentBuffs*>(target.Get()->GetComponent(COMPONENT_BUFFS))->GetBuffs()[0]->GetRemaining(),
                    3.0f);

    buffs.RemoveAllBuffs();
    EXPECT_TRUE(Running(target).empty());
    EXPECT_TRUE(buffs.GetAffectedEntities().empty());
    EXPECT_TRUE(buffs.GetAppliedBuffs().empty());

    // A target without BUFFS, a dead one and an empty handle get nothing.
    const CHandle<CEntity> plain = Spawn("WORLD_CHILD");
    ASSERT_TRUE(plain.IsValid());
    buffs.ApplyBuffs(giver, plain);
    buffs.ApplyBuffs(giver, CHandle<CEntity>());
    EXPECT_TRUE(buffs.GetAffectedEntities().empty());
    EXPECT_TRUE(buffs.GetAppliedBuffs().empty());
}

TEST_F(BuffListTest, RemovingFromOneTargetForgetsOnlyWhenAsked)
{
    const CHandle<CEntity> giver = Spawn("WORLD_ENEMY");
    const CHandle<CEntity> first = Spawn("WORLD_ENEMY");
    const CHandle<CEntity> second = Spawn("WORLD_ENEMY");
    CRegister buffs;
    ASSERT_TRUE(Load(buffs, twoEntries, gameInfo));
    buffs.ApplyBuffs(giver, first);
    buffs.ApplyBuffs(giver, second);

    // With false the buffs leave the target but the affected list keeps its elements: two for each
    // target, four in all.
    buffs.RemoveBuffsFrom(first, false);
    EXPECT_TRUE(Running(first).empty());
    EXPECT_EQ(Running(second).size(), 2u);
    EXPECT_EQ(buffs.GetAffectedEntities().size(), 4u);

    buffs.RemoveBuffsFrom(second, true);
    EXPECT_TRUE(Running(second).empty());
    EXPECT_EQ(buffs.GetAffectedEntities(), (std::vector<CHandle<CEntity>>{first, first, second}));
    // The flag concerns the affected list alone. The applied buffs of the first target are gone as
    // well, although it was removed with false.
    EXPECT_TRUE(buffs.GetAppliedBuffs().empty());
}

TEST_F(BuffListTest, ReleasingTakesTheBuffsBackOnlyWithCleanOnDestroy)
{
    const CHandle<CEntity> giver = Spawn("WORLD_ENEMY");
    for (const bool clean : {false, true}) {
        const CHandle<CEntity> target = Spawn("WORLD_ENEMY");
        {
            // The inner scope ends the register's life before the last check, so that check sees
            // what the destructor did.
            CRegister buffs;
            ASSERT_TRUE(Load(buffs, twoEntries + (clean ? " *CLEAN_ON_DESTROY 1" : ""), gameInfo));
            buffs.ApplyBuffs(giver, target);
            buffs.ReleaseBuffs();
            // Without the flag a release leaves both the target's buffs and the register's list as
            // they were.
            EXPECT_EQ(Running(target).size(), clean ? 0u : 2u) << clean;
            EXPECT_EQ(buffs.GetAffectedEntities().size(), clean ? 0u : 2u) << clean;
            buffs.ApplyBuffs(giver, target);
        }
        // The destructor releases the same way; without it the second grant
        // refreshed the buffs the first left.
        EXPECT_EQ(Running(target).size(), clean ? 0u : 2u) << clean;
    }
}

TEST_F(BuffListTest, TopOwnerCreditsTheRootOfTheSourcesParentChain)
{
    const CHandle<CEntity> shooter = Spawn("WORLD_ENEMY");
    const CHandle<CEntity> bolt = Spawn("WORLD_BOLT", {}, shooter);
    const CHandle<CEntity> target = Spawn("WORLD_ENEMY");
    ASSERT_TRUE(shooter.IsValid() && bolt.IsValid() && target.IsValid());
    ASSERT_NE(shooter.Get()->GetId(), bolt.Get()->GetId());
    ASSERT_EQ(bolt.Get()->GetRootId(), shooter.Get()->GetId());
    CRegister buffs;
    ASSERT_TRUE(Load(buffs, twoEntries, gameInfo));
    buffs.ApplyBuffs(bolt, target);
    const auto* running = static_cast<CComponentBuffs*>(target.Get()->GetComponent(COMPONENT_BUFFS));
    ASSERT_EQ(running->GetBuffs().size(), 2u);
    // SLOW has the default GET_TOP_OWNER and credits the shooter at the root of the chain; BURN
    // sets it to 0 and credits the bolt itself.
    EXPECT_EQ(running->GetBuffs()[0]->GetSourceId(), shooter.Get()->GetId());
    EXPECT_EQ(running->GetBuffs()[1]->GetSourceId(), bolt.Get()->GetId());

    // A source already gone credits no one, and the buffs still land.
    CRegister orphan;
    ASSERT_TRUE(Load(orphan, twoEntries, gameInfo));
    orphan.ApplyBuffs(CHandle<CEntity>(), target);
    // Four, not two: these buffs stand beside the bolt's instead of refreshing them. Index 2 is
    // therefore the first buff of the second register.
    ASSERT_EQ(running->GetBuffs().size(), 4u);
    EXPECT_EQ(running->GetBuffs()[2]->GetSourceId(), 0u);
}

} // namespace
