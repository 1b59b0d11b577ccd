// The entity manager's queries over the entities updated this tick: nearest,
// in a radius, by name, in a cone, and where to flee.
#include "core/math/MathUtils.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/ComponentStatsDef.h"
#include "game/world/Archetype.h"
#include "game/world/Entity.h"
#include "game/world/GameDefs.h"
#include "game/world/EntityManager.h"
#include "game/world/physics/CollisionGroup.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The enemies and the players' WORLD_PARENT both pass this group mask, so in the tests below the
// team mask is what tells them apart.
constexpr std::uint16_t kCharacters = 0x0001;

// Adds the game's own stats component to the shared world, along with an archetype, QUERY_MOB,
// that carries it. The tests spawn entities, tick once so that they enter the update list, then
// often move them by hand and ask the queries again without another tick.
class EntityQueriesTest : public TestSupport::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // An enemy with the game's stats, for the health limits.
        statsDef = std::make_unique<ComponentTest::CScopedDefClass>(
            COMPONENT_STATS, [](CArchetypeManager* archetypes) -> IComponentDef* {
                return new CComponentStatsDef(archetypes);
            });
        // Both registrations must stand before the archetype file below is loaded, because that
        // file names STATS as a component.
        statsClass = std::make_unique<ComponentTest::CScopedComponentClass>(
            COMPONENT_STATS, &TestSupport::MakeTestComponent<CComponentStats>);
        Rewrite("Archetypes/Test/QueryMob.def", R"(*NAME "QUERY_MOB"
*ENTITY_PROFILE "CHARACTERS"
*DEFAULT_ENTITY_TEAM "ENEMIES"
*ALLWAYS_UPDATE 1
*COMPONENTS
{
    { *COMPONENT "TAKE_DAMAGE" }
    { *COMPONENT "STATS" *PARAMS { *HEALTH 100 } }
}
)");
        // The checks are ASSERTs because the next step dereferences the archetype.
        CArchetype* mob = world.GetArchetypeManager()->LoadArchetypeFile("Archetypes/Test/QueryMob.def");
        ASSERT_NE(mob, nullptr);
        ASSERT_TRUE(mob->ResolveBase());
    }
    void TearDown() override
    {
        // The base tears down while both registrations still stand; they then go in the reverse of
        // the order in which SetUp made them.
        WorldFixture::TearDown();
        statsClass.reset();
        statsDef.reset();
    }

    // The entity must be alive and own a take-damage component, since neither pointer is checked.
    // WORLD_ENEMY and QUERY_MOB qualify, WORLD_PARENT does not.
    static CComponentTakeDamage& Health(const CHandle<CEntity>& entity)
    {
        return *static_cast<CComponentTakeDamage*>(entity.Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    }
    // Team 2 is the enemies' team; the players' entities are asked for with team 1.
    static std::uint32_t EnemyMask() { return GetTeamMask(2, false); }
    // Returns a copy of the list, so a caller can walk it while entities change. The pointers in
    // it last only as long as the entities do.
    std::vector<CEntity*> Updated() const { return world.GetEntityManager()->GetUpdateList(); }

    // Held by pointer so that SetUp can register them once the world exists and TearDown can end
    // them in a chosen order.
    std::unique_ptr<ComponentTest::CScopedDefClass> statsDef;
    std::unique_ptr<ComponentTest::CScopedComponentClass> statsClass;
};

// Four enemies stand at distances 0, 2, 2 and 5 from the origin, and each search takes one more of
// them out of the running.
TEST_F(EntityQueriesTest, TheNearestIsNeverAtTheCentreAndSkipsTheExcludedAndTheDead)
{
    const CHandle<CEntity> atCentre = Spawn("WORLD_ENEMY", {0.0f, 0.0f, 0.0f});
    const CHandle<CEntity> left = Spawn("WORLD_ENEMY", {-2.0f, 0.0f, 0.0f});
    const CHandle<CEntity> right = Spawn("WORLD_ENEMY", {2.0f, 0.0f, 0.0f});
    const CHandle<CEntity> far = Spawn("WORLD_ENEMY", {0.0f, 0.0f, 5.0f});
    Tick();
    // Of the two at distance 2 the first in the list wins.
    CEntity* first = nullptr;
    // Which of the two comes first is read from the list itself, so the test does not depend on
    // how entities of equal priority are sorted.
    for (CEntity* entity : Updated()) {
        if (entity == left.Get() || entity == right.Get()) {
            first = entity;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    const CHandle<CEntity> second = first == left.Get() ? right : left;

    float distance = 0.0f;
    CEntityManager& e = Entities();
    EXPECT_EQ(e.FindNearestEntity({}, kCharacters, EnemyMask(), &distance, {}, 100.0f).Get(), first);
    EXPECT_FLOAT_EQ(distance, 2.0f);
    // With the winner excluded, the other one at distance 2 takes its place.
    EXPECT_EQ(e.FindNearestEntity({}, kCharacters, EnemyMask(), &distance, first->GetHandle(), 100.0f), second);
    // No tick follows: the search must read health at the time of the call. With one of the pair
    // excluded and the other dead, the enemy at 5 is next.
    Health(second).SetHealth(0.0f);
    EXPECT_EQ(e.FindNearestEntity({}, kCharacters, EnemyMask(), &distance, first->GetHandle(), 100.0f), far);
    EXPECT_FLOAT_EQ(distance, 5.0f);
    // Neither the group nor the team of the entities: nothing, at the largest distance.
    EXPECT_FALSE(e.FindNearestEntity({}, 0x0020, EnemyMask(), &distance, {}, 100.0f).IsValid());
    // The variable still held 5 from the search before, so this shows that a failed search writes
    // its output too.
    EXPECT_EQ(distance, FLT_MAX);
    EXPECT_FALSE(e.FindNearestEntity({}, kCharacters, GetTeamMask(1, false), &distance, {}, 100.0f).IsValid());
    EXPECT_EQ(distance, FLT_MAX);
    // It is still alive, so it was passed over for standing on the centre and not for being gone.
    EXPECT_TRUE(atCentre.IsValid());
}

// The mob has 80 of 100 health at distance 1, and an enemy without stats waits behind it at
// distance 3.
TEST_F(EntityQueriesTest, TheHealthLimitsReadHealthAgainstTheHealthStat)
{
    const CHandle<CEntity> mob = Spawn("QUERY_MOB", {1.0f, 0.0f, 0.0f});
    const CHandle<CEntity> plain = Spawn("WORLD_ENEMY", {3.0f, 0.0f, 0.0f});
    ASSERT_TRUE(mob.IsValid());
    // An entity without stats passes every limit, so the table below would prove nothing if the
    // mob had none.
    ASSERT_NE(CComponentStats::Of(mob.Get()), nullptr);
    Tick();
    Health(mob).SetHealth(80.0f);
    // Both limits are inclusive: a maximum of 80 admits the mob's 80, while 79 leaves only the
    // plain enemy. In the last row the nearest search, which takes no minimum, still returns the
    // mob, but the radius search drops it because 80 is below 81.
    const struct {
        float minimum;
        float maximum;
        bool nearestIsMob;
        bool mobInRadius;
    } cases[] = {
        {0.0f, 100.0f, true, true},
        {0.0f, 80.0f, true, true},
        {0.0f, 79.0f, false, false},
        {81.0f, 100.0f, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << " to " << c.maximum);
        const CHandle<CEntity> nearest = Entities().FindNearestEntity({}, kCharacters, EnemyMask(), nullptr, {},
                                                                      c.maximum);
        EXPECT_EQ(nearest, c.nearestIsMob ? mob : plain);
        std::vector<CHandle<CEntity>> found;
        // True in every row, because the plain enemy is found even when the mob is not.
        EXPECT_TRUE(Entities().FindEntitiesInRadius({}, kCharacters, EnemyMask(), 3.0f, found, {}, c.minimum,
                                                    c.maximum));
        // Without stats the plain enemy always qualifies; 3 is on the radius.
        EXPECT_EQ(found.size(), c.mobInRadius ? 2u : 1u);
        // The count alone would not tell which of the two was found.
        EXPECT_EQ(std::find(found.begin(), found.end(), mob) != found.end(), c.mobInRadius);
    }
    // No health left is never within the limits.
    Health(mob).SetHealth(0.0f);
    std::vector<CHandle<CEntity>> found;
    // The plain enemy is excluded so that an empty result speaks for the mob alone. Its zero
    // health would pass a bare comparison with 0 and 100.
    Entities().FindEntitiesInRadius({}, kCharacters, EnemyMask(), 3.0f, found, plain, 0.0f, 100.0f);
    EXPECT_TRUE(found.empty());
}

// The queries read the update list, which a new entity joins only at the next tick. Until then all
// four miss an enemy one metre away.
TEST_F(EntityQueriesTest, AnEntityMadeEarlierInTheTickIsNotFound)
{
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY", {1.0f, 0.0f, 0.0f});
    CHandle<CEntity> named;
    std::vector<CHandle<CEntity>> found;
    CEntityManager& e = Entities();
    EXPECT_FALSE(e.FindNearestEntity({}, kCharacters, EnemyMask(), nullptr, {}, 100.0f).IsValid());
    EXPECT_FALSE(e.FindEntitiesInRadius({}, kCharacters, EnemyMask(), 5.0f, found, {}, 0.0f, 100.0f));
    EXPECT_FALSE(e.IsAnyEntityNear({}, kCharacters, EnemyMask(), 5.0f));
    EXPECT_FALSE(e.FindEntityByName({}, "WORLD_ENEMY", 5.0f, named));
    Tick();
    EXPECT_EQ(e.FindNearestEntity({}, kCharacters, EnemyMask(), nullptr, {}, 100.0f), enemy);
    // The radius is inclusive: an enemy at distance 1 is near for 1.0 and not for 0.99.
    EXPECT_TRUE(e.IsAnyEntityNear({}, kCharacters, EnemyMask(), 1.0f));
    EXPECT_FALSE(e.IsAnyEntityNear({}, kCharacters, EnemyMask(), 0.99f));
    EXPECT_TRUE(e.FindEntityByName({}, "WORLD_ENEMY", 5.0f, named));
    EXPECT_EQ(named, enemy);
}

TEST_F(EntityQueriesTest, ByNameTheFirstInListOrderWinsNotTheNearest)
{
    Spawn("WORLD_ENEMY");
    Spawn("WORLD_ENEMY");
    // Nearer than both enemies will be, but under another name, so the name search must pass it
    // over.
    const CHandle<CEntity> parent = Spawn("WORLD_PARENT", {0.5f, 0.0f, 0.0f});
    Tick();
    std::vector<CEntity*> enemies;
    for (CEntity* entity : Updated()) {
        if (entity->GetName() == "WORLD_ENEMY")
            enemies.push_back(entity);
    }
    ASSERT_EQ(enemies.size(), 2u);
    // Placed only once the list order is known, with the first in the list farther out. A radius
    // of 5 holds both, so the first wins at distance 4; a radius of 2 holds only the second.
    enemies[0]->SetPosition({4.0f, 0.0f, 0.0f});
    enemies[1]->SetPosition({1.0f, 0.0f, 0.0f});

    CHandle<CEntity> named;
    EXPECT_TRUE(Entities().FindEntityByName({}, "WORLD_ENEMY", 5.0f, named));
    EXPECT_EQ(named.Get(), enemies[0]);
    EXPECT_TRUE(Entities().FindEntityByName({}, "WORLD_ENEMY", 2.0f, named));
    EXPECT_EQ(named.Get(), enemies[1]);
    // A dead one is passed over.
    Health(enemies[0]->GetHandle()).SetHealth(0.0f);
    EXPECT_TRUE(Entities().FindEntityByName({}, "WORLD_ENEMY", 5.0f, named));
    EXPECT_EQ(named.Get(), enemies[1]);

    // The list form: alive, in the radius, and the inactive ones on request.
    std::vector<CHandle<CEntity>> found{parent};
    // By now the first enemy is dead and the second inactive, so the plain request finds nobody.
    // The request that includes inactive ones returns the second, and still not the dead one.
    enemies[1]->SetActive(false, 0.0f);
    Entities().FindEntitiesByName({}, "WORLD_ENEMY", 5.0f, found, false);
    // The vector went in holding the parent, so being empty shows that the search clears what it
    // is given.
    EXPECT_TRUE(found.empty());
    Entities().FindEntitiesByName({}, "WORLD_ENEMY", 5.0f, found, true);
    EXPECT_EQ(found, (std::vector<CHandle<CEntity>>{enemies[1]->GetHandle()}));
}

TEST_F(EntityQueriesTest, TheConeFindsATargetStraightAheadAndTheSmallestAngleWithinTheLimit)
{
    // Normalised in floats, this direction's dot product with itself comes
    // out above 1.
    const CVector3 aim(1.0f / 7.0f, 0.0f, 2.0f);
    const CHandle<CEntity> ahead = Spawn("WORLD_ENEMY", aim);
    // Stands on the point the searches start from, so there is no direction towards it to compare
    // with the aim.
    const CHandle<CEntity> atOrigin = Spawn("WORLD_ENEMY");
    Tick();
    CEntityManager& e = Entities();
    // The arc cosine of a value above 1 is NaN, and no ordering comparison with NaN holds, so an
    // unclamped angle would lose this target. The limit of 0 asks for an angle of exactly zero.
    EXPECT_EQ(e.FindTargetInCone({}, aim, EnemyMask(), 10.0f, 0.0f), ahead);
    EXPECT_EQ(e.FindTargetInCone({}, aim, EnemyMask(), 10.0f, 0.5f), ahead);
    // Nothing to aim with finds nothing.
    EXPECT_FALSE(e.FindTargetInCone({}, {}, EnemyMask(), 10.0f, PI).IsValid());
    EXPECT_TRUE(atOrigin.IsValid());

    // At 0.3 radian from +z: inside a limit of 0.31, outside one of 0.29.
    e.DestroyEntityNow(ahead.Get()->GetId(), false);
    const CHandle<CEntity> side = Spawn("WORLD_ENEMY", {3.0f * std::sin(0.3f), 0.0f, 3.0f * std::cos(0.3f)});
    // At 0.6 radian on the other side of +z, so a limit of 1.0 takes in both enemies and the
    // smaller angle has to decide.
    const CHandle<CEntity> wide = Spawn("WORLD_ENEMY", {3.0f * std::sin(-0.6f), 0.0f, 3.0f * std::cos(-0.6f)});
    const CHandle<CEntity> plain = Spawn("WORLD_PARENT", {0.0f, 0.0f, 2.0f});
    Tick();
    const CVector3 forward(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(e.FindTargetInCone({}, forward, EnemyMask(), 10.0f, 0.31f), side);
    EXPECT_FALSE(e.FindTargetInCone({}, forward, EnemyMask(), 10.0f, 0.29f).IsValid());
    EXPECT_EQ(e.FindTargetInCone({}, forward, EnemyMask(), 10.0f, 1.0f), side);
    // This aim points 0.785 radian to the -x side and is not of unit length. The wide enemy is
    // about 0.19 radian off it, the side one about 1.09 and so outside the limit.
    EXPECT_EQ(e.FindTargetInCone({}, CVector3(-1.0f, 0.0f, 1.0f), EnemyMask(), 10.0f, 1.0f), wide);
    // Both enemies are 3 away, just past the range of 2.9.
    EXPECT_FALSE(e.FindTargetInCone({}, forward, EnemyMask(), 2.9f, 1.0f).IsValid());
    // Without a take-damage component the player-team entity is never a target.
    EXPECT_FALSE(e.FindTargetInCone({}, forward, GetTeamMask(1, false), 10.0f, 1.0f).IsValid());
    EXPECT_TRUE(plain.IsValid());
}

TEST_F(EntityQueriesTest, AFleePositionLiesBeyondTheFriendsAwayFromTheThreatsWhenTheWayIsOpen)
{
    const CHandle<CEntity> fleeing = Spawn("WORLD_ENEMY", {0.0f, 0.0f, 0.0f});
    Spawn("WORLD_ENEMY", {1.0f, 0.0f, 0.0f});
    Spawn("WORLD_ENEMY", {1.0f, 0.0f, 2.0f});
    Tick();
    // Filled with values no answer here gives, so that the zero after a failed search must have
    // been written by it.
    CVector3 position(9.0f, 9.0f, 9.0f);
    // Friends without threats: nowhere to flee from.
    EXPECT_FALSE(Entities().FindFleePosition(fleeing, 5.0f, 3.0f, position));
    EXPECT_FLOAT_EQ(position.x, 0.0f);

    const CHandle<CEntity> threat = Spawn("WORLD_PARENT", {-1.0f, 0.0f, 1.0f});
    // If it were averaged in, the threats' centre would shift to (-15.5, 0, 0.5) and z would come
    // out near 1.09 instead of 1.
    Spawn("WORLD_PARENT", {-30.0f, 0.0f, 0.0f}); // beyond the radius
    Tick();
    // The fleeing entity does not count among its own friends: with it, their centre would lie at
    // x = 0.67 and not at 1.
    ASSERT_TRUE(Entities().FindFleePosition(fleeing, 5.0f, 3.0f, position));
    // Friends' centre (1, 0, 1), threat at (-1, 0, 1): three on along +x.
    EXPECT_NEAR(position.x, 4.0f, 1e-5f);
    EXPECT_NEAR(position.z, 1.0f, 1e-5f);

    // A wall on the way blocks it.
    Spawn("WALL", {2.5f, 0.0f, 1.0f});
    position = CVector3(9.0f, 9.0f, 9.0f);
    // The wall stands at x = 2.5, between the friends' centre at 1 and the goal at 4. It blocks
    // the way although no tick has passed since it was spawned.
    EXPECT_FALSE(Entities().FindFleePosition(fleeing, 5.0f, 3.0f, position));
    EXPECT_FLOAT_EQ(position.x, 0.0f);
    EXPECT_TRUE(threat.IsValid());
}

// Where several entities of different teams pass, list order decides as it
// would in one walk: the queries look at each team's entities apart.
TEST_F(EntityQueriesTest, AcrossTeamsTheFirstInTheListStillWinsAndRadiusResultsKeepListOrder)
{
    // The players' entity is known to the queries before the enemies come,
    // though the enemies' higher priority puts them first in the list.
    const CVector3 centre(40.0f, 0.0f, 40.0f);
    const CHandle<CEntity> parent = Spawn("WORLD_PARENT");
    Tick();
    // The answer is dropped; what matters is that a search of the players' team has run before the
    // enemies exist.
    Entities().FindNearestEntity(centre, kCharacters, GetTeamMask(1, false), nullptr, {}, 100.0f);
    const CHandle<CEntity> first = Spawn("WORLD_ENEMY");
    const CHandle<CEntity> second = Spawn("WORLD_ENEMY");
    Tick();
    std::vector<CHandle<CEntity>> listed;
    for (CEntity* entity : Updated())
        if (entity == parent.Get() || entity == first.Get() || entity == second.Get())
            listed.push_back(entity->GetHandle());
    ASSERT_EQ(listed.size(), 3u);
    // The checks below need the parent last, so that a tie won by list order cannot be mistaken
    // for one won by team or by age.
    ASSERT_EQ(listed.back(), parent);
    // All three at distance 2 from the centre; the second enemy joins the players.
    parent.Get()->SetPosition(centre + CVector3(-2.0f, 0.0f, 0.0f));
    listed[0].Get()->SetPosition(centre + CVector3(0.0f, 0.0f, 2.0f));
    // At distance 4 this one stays out of the first tie, which is between the first enemy and the
    // parent. Moved to distance 2 further down, it makes the tie three-way.
    listed[1].Get()->SetPosition(centre + CVector3(0.0f, 0.0f, 4.0f));
    listed[1].Get()->SetTeam(1);
    const std::uint32_t both = EnemyMask() | GetTeamMask(1, false);

    float distance = 0.0f;
    EXPECT_EQ(Entities().FindNearestEntity(centre, kCharacters, both, &distance, {}, 100.0f), listed[0]);
    EXPECT_FLOAT_EQ(distance, 2.0f);
    listed[0].Get()->SetPosition(centre + CVector3(2.0f, 0.0f, 0.0f));
    listed[1].Get()->SetPosition(centre + CVector3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(Entities().FindNearestEntity(centre, kCharacters, both, &distance, {}, 100.0f), listed[0]);
    std::vector<CHandle<CEntity>> found;
    // The coordinates 38, 40 and 42 are exact in floats, so all three lie exactly on the radius.
    // The result must interleave the teams as the list does, not group them.
    ASSERT_TRUE(Entities().FindEntitiesInRadius(centre, kCharacters, both, 2.0f, found, {}, 0.0f, 100.0f));
    EXPECT_EQ(found, listed);
    // Straight ahead both, the nearer one later in the list: the first wins.
    listed[0].Get()->SetPosition(centre + CVector3(0.0f, 0.0f, 4.0f));
    // The parent is a quarter turn off this aim, far outside 0.1 radian, so only the two enemies
    // spawned here compete, now on different teams.
    EXPECT_EQ(Entities().FindTargetInCone(centre, CVector3(0.0f, 0.0f, 1.0f), both, 10.0f, 0.1f), listed[0]);
}

// The queries hear of what changes within the tick: a team changed, an
// entity destroyed, an entity moved.
TEST_F(EntityQueriesTest, WithinTheTickATeamChangeARemovalAndAMoveAreSeenAtOnce)
{
    const CVector3 centre(-40.0f, 0.0f, 40.0f);
    const CHandle<CEntity> near = Spawn("WORLD_ENEMY");
    const CHandle<CEntity> far = Spawn("WORLD_ENEMY");
    const CHandle<CEntity> parent = Spawn("WORLD_PARENT");
    Tick();
    // Distances from the centre are now 1 and 3 for the enemies and 2 for the parent. No tick runs
    // after this, so each later answer must follow from the change itself.
    near.Get()->SetPosition(centre + CVector3(1.0f, 0.0f, 0.0f));
    far.Get()->SetPosition(centre + CVector3(3.0f, 0.0f, 0.0f));
    parent.Get()->SetPosition(centre + CVector3(0.0f, 0.0f, 2.0f));
    const std::uint32_t players = GetTeamMask(1, false);
    CEntityManager& e = Entities();
    // Both teams are searched before anything changes, so that whatever a search may keep for the
    // next one is already there when the team changes.
    ASSERT_EQ(e.FindNearestEntity(centre, kCharacters, EnemyMask(), nullptr, {}, 100.0f), near);
    ASSERT_EQ(e.FindNearestEntity(centre, kCharacters, players, nullptr, {}, 100.0f), parent);

    near.Get()->SetTeam(1);
    // The enemy at 1 now counts as a player: the enemies' nearest moves out to 3, and the players'
    // nearest comes in from 2 to 1.
    EXPECT_EQ(e.FindNearestEntity(centre, kCharacters, EnemyMask(), nullptr, {}, 100.0f), far);
    EXPECT_EQ(e.FindNearestEntity(centre, kCharacters, players, nullptr, {}, 100.0f), near);
    EXPECT_FALSE(e.IsAnyEntityNear(centre, kCharacters, EnemyMask(), 2.0f));
    EXPECT_TRUE(e.IsAnyEntityNear(centre, kCharacters, players, 1.0f));
    // Both lie straight along +x, so only the team rules the nearer one out.
    EXPECT_EQ(e.FindTargetInCone(centre, CVector3(1.0f, 0.0f, 0.0f), EnemyMask(), 10.0f, 0.1f), far);

    e.DestroyEntityNow(far.Get()->GetId(), false);
    // The other former enemy is still on team 1, so nothing matches the enemy mask even within
    // 100.
    EXPECT_FALSE(e.FindNearestEntity(centre, kCharacters, EnemyMask(), nullptr, {}, 100.0f).IsValid());
    std::vector<CHandle<CEntity>> found;
    EXPECT_FALSE(e.FindEntitiesInRadius(centre, kCharacters, EnemyMask(), 10.0f, found, {}, 0.0f, 100.0f));
    EXPECT_FALSE(e.FindTargetInCone(centre, CVector3(1.0f, 0.0f, 0.0f), EnemyMask(), 10.0f, 0.1f).IsValid());

    parent.Get()->SetPosition(centre + CVector3(0.0f, 0.0f, 0.5f));
    float distance = 0.0f;
    // At 0.5 the parent now beats the entity at 1, which is still on the players' team here.
    EXPECT_EQ(e.FindNearestEntity(centre, kCharacters, players, &distance, {}, 100.0f), parent);
    EXPECT_FLOAT_EQ(distance, 0.5f);
    // Back to its team: an enemy again, and no longer among the players.
    near.Get()->SetTeam(2);
    EXPECT_EQ(e.FindNearestEntity(centre, kCharacters, EnemyMask(), nullptr, {}, 100.0f), near);
    // The parent at 0.5 is exactly on this edge and just outside the next one.
    EXPECT_TRUE(e.IsAnyEntityNear(centre, kCharacters, players, 0.5f));
    EXPECT_FALSE(e.IsAnyEntityNear(centre, kCharacters, players, 0.49f));
}

// Many of one team: the same answers as a walk of the list, ties and the
// radius's edge included.
TEST_F(EntityQueriesTest, AmongManyOfOneTeamTheAnswersMatchAWalkOfTheList)
{
    std::vector<CHandle<CEntity>> enemies;
    for (int i = 0; i < 48; ++i)
        enemies.push_back(Spawn("WORLD_ENEMY"));
    Tick();
    // On a grid of 1 m, six rows of eight, so that many lie at equal distances.
    const CVector3 base(60.0f, 0.0f, -60.0f);
    // The remainder gives the column and the quotient the row: enemy 13 stands at (5, 0, 1).
    for (std::size_t i = 0; i < enemies.size(); ++i)
        enemies[i].Get()->SetPosition(base + CVector3(static_cast<float>(i % 8), 0.0f, static_cast<float>(i / 8)));
    // The first centre lies between four enemies at equal distance. The second is outside the
    // grid, 4 from the closest, so its radius holds nobody. The third and fourth stand on an
    // enemy, which the nearest search must skip and the radius search must keep.
    const CVector3 centres[] = {base + CVector3(3.5f, 0.0f, 2.5f), base + CVector3(-4.0f, 0.0f, 0.0f),
                                base + CVector3(2.0f, 0.0f, 2.0f), base + CVector3(7.0f, 0.0f, 5.0f)};
    for (const CVector3& centre : centres) {
        SCOPED_TRACE(testing::Message() << centre.x - base.x << ", " << centre.z - base.z);
        CEntity* nearest = nullptr;
        float nearestSquared = FLT_MAX;
        std::vector<CHandle<CEntity>> inRadius;
        for (CEntity* entity : Updated()) {
            if (entity->GetName() != "WORLD_ENEMY")
                continue;
            const float squared = (entity->GetPosition() - centre).LengthSquared();
            // The strict comparison keeps the first of several equals, which is the tie rule
            // expected of the search; the test against zero leaves out an enemy on the centre.
            if (squared > 0.0f && squared < nearestSquared) {
                nearest = entity;
                nearestSquared = squared;
            }
            // The square of the radius 2, edge included. Around the third centre four enemies lie
            // exactly on it.
            if (squared <= 4.0f)
                inRadius.push_back(entity->GetHandle());
        }
        EXPECT_EQ(Entities().FindNearestEntity(centre, kCharacters, EnemyMask(), nullptr, {}, 100.0f).Get(), nearest);
        std::vector<CHandle<CEntity>> found;
        Entities().FindEntitiesInRadius(centre, kCharacters, EnemyMask(), 2.0f, found, {}, 0.0f, 100.0f);
        // Comparing the vectors checks the order as well as the members.
        EXPECT_EQ(found, inRadius);
    }
}

} // namespace
