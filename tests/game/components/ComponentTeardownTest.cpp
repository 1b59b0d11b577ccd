/*
 * Spawns entities from archetype definitions into a test world, destroys them, and checks that
 * their parts, bodies, buffs and entity counts go with them. One fixture adds a tower archetype to
 * what WorldFixture sets up; the other puts the game's own constructors back for the types in
 * kTypes, so that real components run. A destroy call is only a request here: the tests call Tick
 * before they look at the result. Counts are taken before the spawn or destruction under test and
 * compared afterwards, so a test does not depend on what else the world holds.
 */
#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentBrainBasicEnemy.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/combat/ComponentBrainRotativeTower.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/ComponentCast.h"
#include "game/rules/Skill.h"
#include "game/rules/ComponentLoa.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicWorld.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

class ComponentTeardown : public TestSupport::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // With NUM_ARMS 0 the tower should bring no parts of its own. The test pushes its parts by
        // hand and needs the list to start empty, so that GetParts()[1] is the part whose id is
        // ids[1].
        Rewrite("Archetypes/Test/Tower.def", R"(*NAME "TEARDOWN_TOWER"
*ENTITY_PROFILE "CHARACTERS"
*DEFAULT_ENTITY_TEAM "ENEMIES"
*COMPONENTS
{
    { *COMPONENT "BRAIN_ROTATIVE_TOWER" *PARAMS { *ARM_ARQ "WORLD_ENEMY" *NUM_ARMS 0 } }
}
)");
        CArchetype* tower = world.GetArchetypeManager()->LoadArchetypeFile("Archetypes/Test/Tower.def");
        ASSERT_NE(tower, nullptr);
        ASSERT_TRUE(tower->ResolveBase());
    }
    // Counts the destroy notices for an id instead of looking for one, so a part destroyed twice
    // shows up as 2.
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
    // Taken with the tower and its three parts alive. One part goes first, then the tower with the
    // other two, which makes the before - 4 checked at the end.
    const std::size_t before = Entities().GetEntityCount();
    Entities().DestroyEntityByHandle(brain->GetParts()[1].entity, true, false);
    Tick();
    // The dead part's entry has to stay in the list with an invalid handle. If the brain removed
    // it, index 1 would be the third part, which is still alive.
    EXPECT_FALSE(brain->GetParts()[1].entity.IsValid());
    EXPECT_EQ(Notices(ids[1]), 1);

    // The test asks only for the tower, so the two remaining parts must go as a consequence. The
    // second tick leaves room for requests made during the first.
    Entities().DestroyEntityByHandle(tower, true, false);
    Tick();
    Tick();
    EXPECT_FALSE(tower.IsValid());
    EXPECT_EQ(Entities().GetEntityCount(), before - 4);
    // The part destroyed earlier is included: the tower still lists its dead handle and must not
    // cause a second notice for it.
    for (const std::uint16_t id : ids) {
        EXPECT_EQ(Notices(id), 1) << id;
    }
}

// The game's own definition and component classes for the types the test
// names, over the fixture's recording ones, for entities spawned from files
// loaded after SetUp.
class ServerClassesWorld : public TestSupport::WorldFixture {
protected:
    // The constructors have to be read while the game's own are still registered, which is why
    // this happens before WorldFixture::SetUp and not after it. Entry i of both lists belongs to
    // kTypes[i].
    ServerClassesWorld()
    {
        for (const EComponentType type : kTypes) {
            builtInDefs.push_back(GetComponentDefConstructor(type));
            builtInClasses.push_back(GetComponentConstructor(type));
        }
    }
    // Runs before WorldFixture's destructor, so the base class finds the same registrations it had
    // before this fixture changed them. The loops are written out because std::vector does not
    // promise the order in which it destroys its elements.
    ~ServerClassesWorld() override
    {
        // Last registered, first restored.
        while (!scopedClasses.empty())
            scopedClasses.pop_back();
        while (!scopedDefs.empty())
            scopedDefs.pop_back();
    }
    void SetUp() override
    {
        WorldFixture::SetUp();
        // Comes after the base SetUp, so that each scope remembers the constructor registered at
        // that point and puts that one back later.
        for (std::size_t i = 0; i < std::size(kTypes); ++i) {
            scopedDefs.push_back(std::make_unique<ComponentTest::CScopedDefClass>(kTypes[i], builtInDefs[i]));
            scopedClasses.push_back(
                std::make_unique<ComponentTest::CScopedComponentClass>(kTypes[i], builtInClasses[i]));
        }
        physics = world.GetPhysicWorld();
        ASSERT_NE(physics, nullptr);
    }
    // Writes the text to the path, loads it and resolves its base. It uses EXPECT because ASSERT
    // needs a function returning void; callers therefore check for null themselves. A failed
    // ResolveBase marks the test as failed but still returns the archetype.
    CArchetype* Load(const std::string& path, const std::string& text)
    {
        Rewrite(path, text);
        CArchetype* archetype = world.GetArchetypeManager()->LoadArchetypeFile(path.c_str());
        EXPECT_NE(archetype, nullptr) << path;
        if (archetype != nullptr) {
            EXPECT_TRUE(archetype->ResolveBase()) << path;
        }
        return archetype;
    }
    // Includes hit volumes, so a teardown check against this total also notices a volume that was
    // left behind.
    std::size_t BodyCount() const { return physics->GetBodies().size(); }
    // Without the hit volumes of characters.
    std::size_t MainBodyCount() const
    {
        return static_cast<std::size_t>(
            std::count_if(physics->GetBodies().begin(), physics->GetBodies().end(), [](const CPhysicBody* body) {
                return body->GetCollisionGroup() != COLLISION_GROUP_HIT_VOLUME;
            }));
    }
    // Gives null in three cases: the entity is gone, it has no component of that type, or the
    // component is of another class than T.
    template <typename T> static T* Component(const CHandle<CEntity>& entity, EComponentType type)
    {
        return entity.Get() ? dynamic_cast<T*>(entity.Get()->GetComponent(type)) : nullptr;
    }

    // The order ties builtInDefs and builtInClasses to their types by index. Types not listed keep
    // whatever WorldFixture leaves registered.
    static constexpr EComponentType kTypes[] = {COMPONENT_PHYSIC,     COMPONENT_STATS,       COMPONENT_TAKE_DAMAGE,
                                                COMPONENT_INVENTORY,  COMPONENT_NAVIGATION,  COMPONENT_BUFFS,
                                                COMPONENT_BRAIN_PLAYER, COMPONENT_BRAIN_CHASE_ENEMY};
    std::vector<FComponentDefConstructor> builtInDefs;
    std::vector<FComponentConstructor> builtInClasses;
    std::vector<std::unique_ptr<ComponentTest::CScopedDefClass>> scopedDefs;
    std::vector<std::unique_ptr<ComponentTest::CScopedComponentClass>> scopedClasses;
    // Null until SetUp has run; both body counts need it set.
    CPhysicWorld* physics = nullptr;
};

TEST_F(ServerClassesWorld, APhysicsComponentMakesOneBodyFromItsKeysAndTakesItBack)
{
    struct SCase {
        const char* profile;
        const char* keys;
        bool dynamic;
        // Compared for equality with the whole flag word, so an extra bit fails the case just as a
        // missing one does.
        std::uint32_t flags;
        // Checked for dynamic bodies only, so the 0 in the static row is never compared. The
        // second row has no MASS key and expects 1.
        float mass;
        float restitution;
    };
    const SCase cases[] = {
        // Characters have hit volumes and so leave projectiles to them.
        {"CHARACTERS", "*SENSOR 1 *IGNORE_WALLS 1 *MASS 2", true,
         PHYSIC_BODY_SENSOR | PHYSIC_BODY_IGNORE_WALLS | PHYSIC_BODY_NO_PROJECTILES, 2.0f, 0.0f},
        {"CHARACTERS", "*BULLET 1 *GHOST 1 *FREE_ROTATION 1 *IGNORE_HOLES 1 *RESTITUTION 0.25", true,
         PHYSIC_BODY_CCD | PHYSIC_BODY_GHOST | PHYSIC_BODY_FREE_ROTATION | PHYSIC_BODY_IGNORE_HOLES |
             PHYSIC_BODY_NO_PROJECTILES,
         1.0f, 0.25f},
        // A negative restitution is 1 for static bodies; big groups and
        // bodies that leave the path finder alone carry their bits.
        {"STATIC_BIG", "*AFFECT_PATHFINDING 0", false, PHYSIC_BODY_BIG | PHYSIC_BODY_NO_EVENTS, 0.0f, 1.0f},
    };
    // Both counts are taken once and hold for each pass, because a case removes its entity before
    // the next one starts.
    const std::size_t before = BodyCount();
    const std::size_t mainBefore = MainBodyCount();
    int n = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string name = "BODY_" + std::to_string(n);
        // The name was built from n before the increment here, so BODY_0 goes with Body0.def,
        // BODY_1 with Body1.def.
        ASSERT_NE(Load("Archetypes/Test/Body" + std::to_string(n++) + ".def",
                       "*NAME \"" + name + "\"\n*ENTITY_PROFILE \"" + c.profile +
                           "\"\n*COMPONENTS\n{\n    { *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"BOX\" " + c.keys +
                           " } }\n}\n"),
                  nullptr);
        const CHandle<CEntity> entity = Spawn(name, {3.0f, 0.0f, 1.0f});
        ASSERT_TRUE(entity.IsValid());
        auto* physic = Component<CComponentPhysic>(entity, COMPONENT_PHYSIC);
        ASSERT_NE(physic, nullptr);
        CPhysicBody* body = physic->GetBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(MainBodyCount(), mainBefore + 1);
        EXPECT_EQ(body->GetOwner(), entity.Get());
        EXPECT_EQ(body->IsDynamic(), c.dynamic);
        EXPECT_EQ(body->GetFlags(), c.flags);
        if (c.dynamic) {
            EXPECT_FLOAT_EQ(body->GetMass(), c.mass);
        }
        EXPECT_FLOAT_EQ(body->GetRestitution(), c.restitution);
        EXPECT_EQ(body->GetCollisionGroup(), entity.Get()->GetCollisionGroup());

        // Disabling takes the body out of the physics world but must not free it: the same pointer
        // is read again after each call.
        physic->DisableCollisions();
        EXPECT_FALSE(body->IsInWorld());
        physic->RestoreCollisions();
        EXPECT_TRUE(body->IsInWorld());

        // The body goes with its entity, so the pointer is not used from here on.
        Entities().DestroyEntityByHandle(entity, true, false);
        Tick();
        EXPECT_FALSE(entity.IsValid());
        EXPECT_EQ(BodyCount(), before);
    }
}

TEST_F(ServerClassesWorld, TakeDamageStartsAtFourAndTakesTheHealthStatAtPostInit)
{
    ASSERT_NE(Load("Archetypes/Test/Health.def", R"(*NAME "HEALTH_ACTOR"
*ENTITY_PROFILE "CHARACTERS"
*COMPONENTS
{
    { *COMPONENT "STATS" *PARAMS { *HEALTH 60 } }
    { *COMPONENT "TAKE_DAMAGE" }
}
)"),
              nullptr);
    ASSERT_NE(Load("Archetypes/Test/NoStats.def", R"(*NAME "HEALTH_WITHOUT_STATS"
*ENTITY_PROFILE "CHARACTERS"
*COMPONENTS
{
    { *COMPONENT "TAKE_DAMAGE" }
}
)"),
              nullptr);
    const CHandle<CEntity> actor = Spawn("HEALTH_ACTOR");
    auto* health = Component<CComponentTakeDamage>(actor, COMPONENT_TAKE_DAMAGE);
    ASSERT_NE(health, nullptr);
    // The stat's 60 has replaced the start value. The previous health must follow it, or the spawn
    // itself would look like a change of health.
    EXPECT_FLOAT_EQ(health->GetHealth(), 60.0f);
    EXPECT_FLOAT_EQ(health->GetPreviousHealth(), 60.0f);
    // A reset has to undo death too: health goes from 60 to 0 and back to 60, and IsDead is false
    // again.
    health->SetHealth(0.0f);
    health->ResetHealth();
    EXPECT_FLOAT_EQ(health->GetHealth(), 60.0f);
    EXPECT_FALSE(health->IsDead());

    // Without stats the starting health stays, and a reset has nothing to go back to.
    const CHandle<CEntity> bare = Spawn("HEALTH_WITHOUT_STATS");
    auto* kept = Component<CComponentTakeDamage>(bare, COMPONENT_TAKE_DAMAGE);
    ASSERT_NE(kept, nullptr);
    EXPECT_FLOAT_EQ(kept->GetHealth(), CComponentTakeDamage::kStartHealth);
    // 1 differs from the start value of four in the test's name, so a reset that went back to
    // kStartHealth would be noticed.
    kept->SetHealth(1.0f);
    kept->ResetHealth();
    EXPECT_FLOAT_EQ(kept->GetHealth(), 1.0f);
}

TEST_F(ServerClassesWorld, DestroyingAnEntityOfEveryFamilyLeavesNoBodyEntityOrBuffBehind)
{
    // The enemy first: the spawner acquires it.
    const char* const files[] = {"BasicEnemy", "UsableChest", "Door", "Spawner", "Player"};
    for (const char* file : files) {
        CArchetype* archetype =
            world.GetArchetypeManager()->LoadArchetypeFile((std::string("Archetypes/Families/") + file + ".def").c_str());
        ASSERT_NE(archetype, nullptr) << file;
        ASSERT_TRUE(archetype->ResolveBase()) << file;
    }
    // Taken after the archetypes are loaded and before anything is spawned, so only the spawned
    // entities and what they create make a difference.
    const std::size_t bodiesBefore = BodyCount();
    const std::size_t mainBodiesBefore = MainBodyCount();
    const std::size_t entitiesBefore = Entities().GetEntityCount();

    std::vector<CHandle<CEntity>> spawned;
    float x = 0.0f;
    for (const char* name :
         {"FAMILY_BASIC_ENEMY", "FAMILY_USABLE_CHEST", "FAMILY_DOOR", "FAMILY_SPAWNER", "FAMILY_PLAYER"}) {
        // Each entity is placed 4 further along x, from 4 to 20, which keeps them apart.
        spawned.push_back(Spawn(name, {x += 4.0f, 0.0f, 0.0f}));
        ASSERT_TRUE(spawned.back().IsValid()) << name;
    }
    // References into the vector stay valid because nothing is added to it after this point.
    const CHandle<CEntity>& enemy = spawned[0];
    const CHandle<CEntity>& player = spawned[4];
    // One body for each physics component, and the door's trigger and two spheres.
    EXPECT_EQ(MainBodyCount(), mainBodiesBefore + 4 + 3);
    // Index 3, the spawner, is left out: the count above allows for four physics components among
    // the five entities.
    for (const std::size_t i : {0u, 1u, 2u, 4u}) {
        auto* physic = Component<CComponentPhysic>(spawned[i], COMPONENT_PHYSIC);
        ASSERT_NE(physic, nullptr) << i;
        ASSERT_NE(physic->GetBody(), nullptr) << i;
        EXPECT_EQ(physic->GetBody()->GetOwner(), spawned[i].Get()) << i;
    }
    EXPECT_NE(dynamic_cast<CComponentBrainBasicEnemy*>(enemy.Get()->GetComponent(COMPONENT_BRAIN)), nullptr);
    EXPECT_NE(dynamic_cast<CComponentUsableCompound*>(spawned[1].Get()->GetComponent(COMPONENT_USABLE)), nullptr);
    EXPECT_FLOAT_EQ(Component<CComponentTakeDamage>(enemy, COMPONENT_TAKE_DAMAGE)->GetHealth(), 30.0f);

    // The player's owned members: a god, a skill and buffs.
    auto* health = Component<CComponentTakeDamage>(player, COMPONENT_TAKE_DAMAGE);
    ASSERT_NE(health, nullptr);
    EXPECT_FLOAT_EQ(health->GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(health->GetShieldFov(), 60.0f);
    ASSERT_NE(Component<CComponentInventory>(player, COMPONENT_INVENTORY), nullptr);
    auto* cast = Component<CComponentCast>(player, COMPONENT_CAST);
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->GetSkill(0), nullptr); // no skill definitions
    // The component takes over the skill from the raw new; the test keeps no pointer and does not
    // delete it.
    cast->SetSkill(0, new CSkill());
    auto* loa = Component<CComponentLoa>(player, COMPONENT_LOA);
    ASSERT_NE(loa, nullptr);
    // Gods are picked by index from 0, so three additions make index 2 exist even if the list was
    // empty.
    for (int god = 0; god < 3; ++god)
        world.GetArchetypeManager()->GetGameInfo()->AddGod("GOD");
    loa->CreateLoa(2);
    ASSERT_NE(loa->GetLoa(), nullptr);
    auto* buffs = Component<CComponentBuffs>(player, COMPONENT_BUFFS);
    ASSERT_NE(buffs, nullptr);
    CGameInfo* info = world.GetArchetypeManager()->GetGameInfo();
    ASSERT_NE(info, nullptr);
    // The definition has to be added before FindBuffDef can look it up by name.
    info->AddBuff("SLOW");
    const CHandle<CBuff> buff = buffs->AddBuff(info->FindBuffDef("SLOW"), -1.0f, enemy.Get()->GetId());
    ASSERT_TRUE(buff.IsValid());

    // All five requests are made before the first tick, so an entity may be torn down while others
    // it refers to, such as the enemy whose id the buff was given, are going as well.
    for (const CHandle<CEntity>& entity : spawned)
        Entities().DestroyEntityByHandle(entity, true, false);
    Tick();
    Tick();
    for (const CHandle<CEntity>& entity : spawned) {
        EXPECT_FALSE(entity.IsValid());
    }
    // The buff was never removed by the test; its handle must become invalid through the player's
    // teardown alone.
    EXPECT_FALSE(buff.IsValid());
    EXPECT_EQ(BodyCount(), bodiesBefore);
    // Would also show an entity that the spawner had created and left behind.
    EXPECT_EQ(Entities().GetEntityCount(), entitiesBefore);
}

} // namespace
