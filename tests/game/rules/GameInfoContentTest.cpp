// The shipped game-info files as the build packed them: every file loads
// without a complaint, what one record names of another exists, and every
// resource and text they name is in the packs.

#include "core/TextTable.h"
#include "game/rules/GameInfo.h"
#include "game/rules/Skill.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ServerMetaManager.h"
#include "tests/e2e/content/ContentTestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Hands out a handle for every name the packs hold and keeps the others.
class CPackedResources final : public IResourceManager {
public:
    // The second argument plays no part here: the name alone decides.
    std::int32_t Acquire(const char* name, std::int32_t) override { return Acquire(name); }
    std::int32_t Acquire(const char* name) override
    {
        // A null name is recorded as an empty string, so it makes missing non-empty and fails the
        // test as an unknown name does.
        if (!name || !GetFileSystem()->IsInPack(name)) {
            missing.insert(name ? name : "");
            return -1;
        }
        ++held[name];
        // All names share one handle, so Release cannot tell which one comes back. That is why
        // released is a bare total, to be compared with the sum over held.
        return 7;
    }
    std::int32_t Find(const char*, std::int32_t) override { return -1; }
    std::int32_t Find(const char*) override { return -1; }
    // Not counted in held, so a reference taken this way and then released would upset the
    // balance.
    std::int32_t AddRef(std::int32_t) override { return 1; }
    std::int32_t Release(std::int32_t) override
    {
        ++released;
        return 0;
    }
    IManagedResource* Get(std::int32_t) override { return nullptr; }

    std::set<std::string> missing;
    std::map<std::string, int> held;
    int released = 0;
};

// Models, particles and textures each have their own recorder, because the release test counts
// them. The other kinds share one, which is checked for missing names but left out of that count.
class CPackedMetaManager final : public IMetaManager {
public:
    IResourceManager* GetModelManager() override { return &models; }
    IResourceManager* GetDecalManager() override { return &others; }
    IResourceManager* GetAnimGraphManager() override { return &others; }
    IResourceManager* GetParticleSystemManager() override { return &particles; }
    IResourceManager* GetRayManager() override { return &others; }
    IResourceManager* GetTextureManager() override { return &textures; }
    IResourceManager* GetGUIManager() override { return &others; }
    IResourceManager* GetSoundBankManager() override { return &others; }
    IResourceManager* GetDebrisManager() override { return &others; }

    CPackedResources models, particles, textures, others;
};

class ShippedGameInfo : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        ContentTest::CDataRootTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the load would go on without its data.
        if (HasFatalFailure())
            return;
        info = std::make_unique<CGameInfo>();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(info->Load(&manager));
        // Kept rather than checked here, so a complaint fails the one test that looks at it and
        // the others still run.
        log = testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        info.reset();
        ContentTest::CDataRootTest::TearDown();
    }

    // Texts the table knows; an unknown key comes back as itself.
    void ExpectTexts(const CTextTable& table, const std::vector<std::string>& keys)
    {
        for (const std::string& key : keys) {
            // The key is widened one char at a time, which is right for ASCII keys. A text that
            // reads the same as its key would also fail.
            const std::u16string text = table.GetText(key.c_str());
            EXPECT_NE(text, std::u16string(key.begin(), key.end())) << key;
        }
    }

    // Order matters: manager holds a pointer to meta, and info is loaded over manager. Members are
    // destroyed in reverse, so each goes before what it was built on.
    CPackedMetaManager meta;
    CArchetypeManager manager{&meta, nullptr, nullptr, nullptr};
    std::unique_ptr<CGameInfo> info;
    std::string log;
};

} // namespace

TEST_F(ShippedGameInfo, EveryFileLoadsWithEveryKeyItNeeds)
{
    EXPECT_EQ(log, "");
    // The exact numbers follow the shipped data, so adding or removing a record means changing
    // them here. Weapons have only a lower bound, and tips and achievements just have to exist.
    EXPECT_EQ(info->GetMaskTable().size(), 19u);
    EXPECT_EQ(info->GetMainQuestTable().size(), 4u);
    EXPECT_EQ(info->GetPinTable().size(), 4u);
    EXPECT_EQ(info->GetGodTable().size(), 5u);
    EXPECT_EQ(info->GetSkillDefs().size(), 10u);
    EXPECT_EQ(info->GetBuffCount(), 5u);
    EXPECT_GE(info->GetWeaponCount(), 2u);
    EXPECT_EQ(info->GetChallengeTable().size(), 2u);
    EXPECT_FALSE(info->GetTips().empty());
    EXPECT_FALSE(info->GetAchievementTable().empty());
    EXPECT_EQ(info->GetLibraryTable().size(), 3u);

    // Masks 0 and 1 are the free ones; the veve screen's cannot be bought.
    for (std::int32_t i : {0, 1})
        EXPECT_EQ(info->GetMaskDef(i)->price, 0u) << i;
    for (std::int32_t i : {11, 12, 14, 17, 18})
        EXPECT_FALSE(info->GetMaskDef(i)->canUnlock) << i;
    // The counterexample to the loop above: a flag that was false for each mask would pass there
    // and fail here.
    EXPECT_TRUE(info->GetMaskDef(10)->canUnlock);
}

TEST_F(ShippedGameInfo, RecordsFindWhatTheyName)
{
    for (const char* god : {"ERZULIE", "DAMBALLAH", "GHEDE", "LEGBA", "BRIGITTE"}) {
        const SGodInfo* record = info->FindGodByName(god);
        // An ASSERT, since the record is dereferenced right after.
        ASSERT_NE(record, nullptr) << god;
        ASSERT_EQ(record->skills.size(), 2u) << god;
        for (const std::string& skill : record->skills)
            EXPECT_NE(info->FindSkillDef(skill), nullptr) << god << " names " << skill;
    }
    for (const CSkillDef* skill : info->GetSkillDefs()) {
        EXPECT_TRUE(skill->HasActions()) << skill->GetIdString();
        // With two or more step textures there must be one for each step; with none or one the
        // skill must have a single step. Three textures need 3 steps, and no texture needs 1.
        EXPECT_EQ(skill->GetStepTextures().size() > 1 ? skill->GetStepTextures().size() : 1u, skill->GetSteps())
            << skill->GetIdString();
    }
    std::set<EBuffFxType> kinds;
    for (const char* buff : {"DAMAGE_UP", "SPEED_UP", "THORNS"}) {
        ASSERT_NE(info->FindBuffDef(buff), nullptr) << buff;
        kinds.insert(info->FindBuffDef(buff)->fxType);
    }
    // A set drops duplicates, so 3 means that no two of the three buffs share an effect type.
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_EQ(info->GetWeaponDef(0)->model, "Models/VaraDef.mdl");
    // Id 0 belongs to the weapon checked just above, so this name must lead to another one.
    EXPECT_NE(info->FindWeaponId("WEAPON_TRIPLE"), 0);

    const SMainQuestInfo* first = info->GetMainQuest(0);
    EXPECT_NE(info->FindMaskByName(first->rewardMask), nullptr) << first->rewardMask;
    EXPECT_GT(first->rewardUnlockQuest, 0u);
    EXPECT_FALSE(info->GetMainQuest(2)->mainQuest);
    EXPECT_FALSE(info->GetMainQuest(2)->dungeonTemplate.empty());
    // The record holds a bare name, to which folder and extension are added before the lookup: "X"
    // becomes "DungeonTemplates/X.def".
    EXPECT_TRUE(GetFileSystem()->IsInPack(("DungeonTemplates/" + info->GetMainQuest(2)->dungeonTemplate + ".def").c_str()));
    for (const auto& [index, quest] : info->GetMainQuestTable()) {
        EXPECT_FALSE(quest.progression.empty()) << index;
        // A quest may list no achievements, and then nothing is checked, whereas the progression
        // must have at least one step.
        for (const std::string& name : quest.achievements)
            EXPECT_NE(info->FindAchievement(name), nullptr) << index << " names " << name;
    }
    for (const auto& [index, pin] : info->GetPinTable()) {
        ASSERT_EQ(pin.bonuses.size(), 1u) << index;
    }
    bool bossTip = false;
    for (const STipInfo& tip : info->GetTips())
        bossTip = bossTip || tip.boss != 0;
    EXPECT_TRUE(bossTip);
    for (const auto& [index, mask] : info->GetMaskTable())
        EXPECT_TRUE(GetFileSystem()->IsInPack(mask.model.c_str())) << mask.model;
}

TEST_F(ShippedGameInfo, EveryResourceIsInThePacksAndGoesBack)
{
    ASSERT_TRUE(info->AcquireResources(&manager));
    // The message is evaluated only when the expectation fails, which means missing has an
    // element, so begin() is not dereferenced on an empty set.
    for (CPackedResources* resources : {&meta.models, &meta.particles, &meta.textures, &meta.others})
        EXPECT_TRUE(resources->missing.empty()) << *resources->missing.begin();
    // Keeps the test from passing on nothing: had no texture been asked for, missing would be
    // empty too.
    EXPECT_FALSE(meta.textures.held.empty());
    int held = 0;
    for (CPackedResources* resources : {&meta.models, &meta.particles, &meta.textures})
        for (const auto& [name, count] : resources->held)
            held += count;
    info->ReleaseResources(&manager);
    EXPECT_EQ(meta.models.released + meta.particles.released + meta.textures.released, held);

    // The same steps must also succeed over the server's meta manager. serverInfo is declared
    // last, so it is destroyed before the two managers beneath it.
    CServerMetaManager server;
    ASSERT_TRUE(server.Init());
    CArchetypeManager serverArchetypes(&server, nullptr, nullptr, nullptr);
    CGameInfo serverInfo;
    ASSERT_TRUE(serverInfo.Load(&serverArchetypes));
    EXPECT_TRUE(serverInfo.AcquireResources(&serverArchetypes));
    serverInfo.ReleaseResources(&serverArchetypes);
}

TEST_F(ShippedGameInfo, EveryTextKeyIsInTheTable)
{
    CTextTable table;
    ASSERT_TRUE(table.Load(1));
    // Keys from all the tables are gathered first and looked up together at the end. A new text
    // field in a record is checked only once it is added here.
    std::vector<std::string> keys;
    for (const auto& [index, mask] : info->GetMaskTable())
        keys.insert(keys.end(), {mask.name, mask.desc});
    for (const auto& [index, quest] : info->GetMainQuestTable()) {
        keys.insert(keys.end(), {quest.name, quest.desc});
        for (const SProgressionStep& step : quest.progression)
            keys.push_back(step.text);
    }
    for (const auto& [index, pin] : info->GetPinTable()) {
        keys.push_back(pin.name);
        for (const SBonusInfo& bonus : pin.bonuses)
            keys.push_back(bonus.desc);
    }
    for (const SGodInfo& god : info->GetGodTable())
        keys.insert(keys.end(), {god.name, god.desc, god.lockedText, god.passiveText, god.passiveTextDesc});
    for (const CSkillDef* skill : info->GetSkillDefs())
        keys.insert(keys.end(), {skill->GetName(), skill->GetDesc()});
    for (const char* buff : {"DAMAGE_UP", "SPEED_UP", "THORNS"})
        keys.push_back(info->FindBuffDef(buff)->description);
    // The 0 is spelled as std::uint8_t because a braced list in a range for needs elements of one
    // type, and a plain 0 would be an int.
    for (std::uint8_t id : {std::uint8_t{0}, info->FindWeaponId("WEAPON_TRIPLE")})
        keys.insert(keys.end(), {info->GetWeaponDef(id)->nameDesc, info->GetWeaponDef(id)->desc});
    for (const auto& [index, challenge] : info->GetChallengeTable()) {
        keys.insert(keys.end(), {challenge.name, challenge.text});
        for (const SChallengeOption& option : challenge.options) {
            keys.push_back(option.text);
            // The dialog text is optional, and an empty one is no key. The other fields are added
            // without such a test, so they must be filled in.
            if (!option.dialogText.empty())
                keys.push_back(option.dialogText);
        }
    }
    for (const STipInfo& tip : info->GetTips())
        keys.push_back(tip.tip);
    for (const auto& [name, achievement] : info->GetAchievementTable())
        keys.insert(keys.end(), {achievement.desc, achievement.reward});
    for (const auto& [name, item] : info->GetLibraryTable())
        keys.insert(keys.end(), {item.itemName, item.desc, item.quote});
    // EXPECT_NE inside does not stop at the first failure, so one run names each key that has no
    // text.
    ExpectTexts(table, keys);
}
