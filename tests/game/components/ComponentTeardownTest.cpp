#include "game/components/combat/ComponentBrainRotativeTower.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

class ComponentTeardown : public TestSupport::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        Rewrite("Archetypes/Test/Tower.def", R"(*NAME "TEARDOWN_TOWER"
*ENTITY_PROFILE "CHARACTERS"
*DEFAULT_ENTITY_TEAM "ENEMIES"
*COMPONENTS
{
    { *COMPONENT "BRAIN_ROTATIVE_TOWER" *PARAMS { *ARM_ARQ "WORLD_ENEMY" } }
}
)");
        CArchetype* tower = world.GetArchetypeManager()->LoadArchetypeFile("Archetypes/Test/Tower.def");
        ASSERT_NE(tower, nullptr);
        ASSERT_TRUE(tower->ResolveBase());
    }
    int Notices(std::uint16_t id) const
    {
        return static_cast<int>(std::count_if(server.destroyed.begin(), server.destroyed.end(),
                                              [id](const auto& notice) { return notice.first == id; }));
    }
};

TEST_F(ComponentTeardown, ARotativeTowerDestroysOnlyItsPartsStillAlive)
{
    const CHandle<CEntity> tower = Spawn("TEARDOWN_TOWER");
    ASSERT_TRUE(tower.IsValid());
    auto* brain = dynamic_cast<CComponentBrainRotativeTower*>(tower.Get()->GetComponent(COMPONENT_BRAIN));
    ASSERT_NE(brain, nullptr);
    std::vector<std::uint16_t> ids;
    for (int i = 0; i < 3; ++i) {
        const CHandle<CEntity> part = Spawn("WORLD_ENEMY", {2.0f * static_cast<float>(i + 1), 0.0f, 0.0f});
        ASSERT_TRUE(part.IsValid());
        ids.push_back(part.Get()->GetId());
        brain->GetParts().push_back({static_cast<float>(i), part});
    }
    const std::size_t before = Entities().GetEntityCount();
    Entities().DestroyEntityByHandle(brain->GetParts()[1].entity, true, false);
    Tick();
    EXPECT_FALSE(brain->GetParts()[1].entity.IsValid());
    EXPECT_EQ(Notices(ids[1]), 1);

    Entities().DestroyEntityByHandle(tower, true, false);
    Tick();
    Tick();
    EXPECT_FALSE(tower.IsValid());
    EXPECT_EQ(Entities().GetEntityCount(), before - 4);
    for (const std::uint16_t id : ids) {
        EXPECT_EQ(Notices(id), 1) << id;
    }
}

} // namespace
