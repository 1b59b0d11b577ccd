// An item with random actions lists in its stats text exactly the actions its
// key creates, over the real action lists.

#include "game/actions/ActionList.h"
#include "game/components/interaction/ComponentPickup.h"
#include "tests/game/actions/RecordingActions.h"
#include "tests/game/components/InteractionDefsTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CList : public IActionHandler {
public:
    ~CList() override { ClearActions(); }
};

class PickupActionsTest : public DefsTest::InteractionDefs {
protected:
    ActionTest::CScopedRecordingKinds kinds;
};

TEST_F(PickupActionsTest, TheStatsTextListsTheActionsTheKeyCreates)
{
    // Health, Attack Rate, Damage, Projectiles and Speed, one action each.
    const char* labels[] = {"Health ", "Attack Rate ", "Damage ", "Projectiles ", "Speed "};
    const int stats[] = {STAT_HEALTH, STAT_ATTACK_RATE, STAT_DAMAGE, STAT_PROJECTILES_COUNT, STAT_MOVEMENT_SPEED};
    std::string params = "*PICKUPTYPE \"OBJECT\" *RANDOM_ACTIONS 1 *ACTIONS { ";
    for (int i = 0; i < 5; ++i)
        params += "{ *TYPE \"STAT\" *ID \"" + std::to_string(i) + "\" *STAT_NO " + std::to_string(stats[i]) + " } ";
    params += "}";
    DefsTest::DefPtr def = Make("PICKUP", params.c_str());
    ASSERT_NE(def, nullptr);
    const auto& pickup = static_cast<const CComponentPickupDef&>(*def);
    std::vector<IActionDef*> defs;
    pickup.CopyActionDefs(defs);
    ASSERT_EQ(defs.size(), 5u);

    std::string all;
    pickup.BuildStatsText(all, 0, 1);
    for (const char* label : labels)
        EXPECT_NE(all.find(label), std::string::npos) << label;

    std::size_t sizes[4] = {};
    // Keys spread over the whole range (the first draw of a small key is small).
    for (std::uint32_t i = 0; i < 300; ++i) {
        const std::uint32_t key = i * 7919u % 65535u + 1u;
        CList list;
        list.CreateActions(defs, key);
        std::vector<bool> made(5, false);
        for (const IAction* action : list.GetActions())
            made[std::stoul(static_cast<const ActionTest::CRecordingActionDef*>(action->GetDef())->id)] = true;
        ++sizes[list.GetActions().size()];
        std::string text;
        pickup.BuildStatsText(text, static_cast<std::uint16_t>(key), 1);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(text.find(labels[i]) != std::string::npos, made[i]) << "key " << key << ": " << text;
    }
    // One or two most of the time, three now and then.
    EXPECT_EQ(sizes[0], 0u);
    EXPECT_GT(sizes[1], 0u);
    EXPECT_GT(sizes[2], 0u);
    EXPECT_GT(sizes[3], 0u);
    EXPECT_LT(sizes[3], sizes[1]);
}

} // namespace
