/*
 * Checks the helpers that component definitions share for reading blocks and holding what the
 * blocks name: key lookups, drop groups, stat modifiers, buffs, resource handles, archetypes and
 * collision shapes. Block readers get a small parsed text and write into variables passed by
 * reference. The stat and buff readers give two separate answers, the return value for whether the
 * block was there and a flag for whether it was good. The acquire and create helpers are tested
 * together with their release counterparts.
 */
#include "game/actions/BuffList.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/StatModifierRegister.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/game/components/DefsTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace DefBlocks;
using ComponentTest::ParseBlock;

namespace {

TEST(DefBlocks, NameTablesGiveTheirIndicesAndFallbacks)
{
    struct SCase {
        std::int32_t (*lookup)(const char*);
        const char* name;
        std::int32_t value;
    };
    // A name outside the table gives 0, except with EntityEventKey, where 0 is already
    // DRAGGING_OBJECT and 44 is the fallback. Names must match whole and in case: "sphere", "void"
    // and "Q3" all fall back.
    const SCase cases[] = {
        {&CollisionShapeKey, "NULL", 0},          {&CollisionShapeKey, "CAPSULE", 4},
        {&CollisionShapeKey, "CONVEX", 5},        {&CollisionShapeKey, "sphere", 0},
        {&CollisionShapeKey, "", 0},              {&CollisionShapeKey, nullptr, 0},
        {&TeamRelationKey, "SAME", 1},            {&TeamRelationKey, "OPPOSITE", 2},
        {&TeamRelationKey, "ENEMIES", 0},         {&WorldEventKey, "NONE", 1},
        {&WorldEventKey, "SWITCH_OFF", 11},       {&WorldEventKey, "NOTHING", 0},
        {&WorldEventKey, "", 0},                  {&PersistentEventKey, "Q3_POISON_DISABLED", 2},
        {&PersistentEventKey, "Q3_CANNONS_MAGNET_DISABLED", 4},
        {&PersistentEventKey, "Q3", 0},           {&EntityEventKey, "DRAGGING_OBJECT", 0},
        {&EntityEventKey, "SPAWN_AMBUSH", 42},    {&EntityEventKey, "", 44},
        {&EntityEventKey, "UNKNOWN", 44},         {&EntityEventKey, nullptr, 44},
        {&DropTypeKey, "VOID", 1},                {&DropTypeKey, "MEDAL", 7},
        {&DropTypeKey, "void", 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(c.lookup(c.name), c.value);
    }
}

TEST(DefBlocks, DropGroupSetsBitsAndKeepsTheLastProbabilityOfAType)
{
    struct SCase {
        const char* block;
        const char* defaultType;
        // One bit per drop type, set by each entry whether or not it gives a probability.
        std::uint32_t mask;
        // Compared as a vector, so the pairs must stand in the order in which the table is walked,
        // not in the order of the text.
        std::vector<std::pair<EDropType, float>> probabilities;
    };
    // The default type applies per entry: a block without any entry, as in the first case, leaves
    // the mask at 0 instead of setting the default's bit.
    const SCase cases[] = {
        {"*PARAMS 1", "VOID", 0, {}},
        // An entry without DROP_TYPE takes the default; without PROBABILITY it
        // sets its bit only.
        {"{ }", "VOID", 1u << DROP_TYPE_VOID, {}},
        {"{ }", "NULL", 1u << DROP_TYPE_NULL, {}},
        {"{ *DROP_TYPE \"GOLD\" *PROBABILITY 0.25 } { *DROP_TYPE \"MEDAL\" }",
         "VOID",
         (1u << DROP_TYPE_GOLD) | (1u << DROP_TYPE_MEDAL),
         {{DROP_TYPE_GOLD, 0.25f}}},
        // The later value of a type replaces the earlier one.
        {"{ *DROP_TYPE \"GOLD\" *PROBABILITY 0.25 } { *DROP_TYPE \"TRASH\" *PROBABILITY 0.5 } "
         "{ *DROP_TYPE \"GOLD\" *PROBABILITY 0.75 }",
         "VOID",
         (1u << DROP_TYPE_GOLD) | (1u << DROP_TYPE_TRASH),
         {{DROP_TYPE_GOLD, 0.75f}, {DROP_TYPE_TRASH, 0.5f}}},
        // A repeat without PROBABILITY leaves the earlier value.
        {"{ *DROP_TYPE \"GOLD\" *PROBABILITY 0.25 } { *DROP_TYPE \"GOLD\" }", "VOID", 1u << DROP_TYPE_GOLD,
         {{DROP_TYPE_GOLD, 0.25f}}},
        // A name outside the table is NULL, bit 0.
        {"{ *DROP_TYPE \"DIAMONDS\" *PROBABILITY 1 }", "VOID", 1u << DROP_TYPE_NULL, {{DROP_TYPE_NULL, 1.0f}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.block);
        const DefinitionBlock::CDefNodeRef block = ParseBlock(c.block);
        std::uint32_t mask = 0;
        DropProbabilities table;
        ReadDropGroup(block, mask, &table, c.defaultType);
        EXPECT_EQ(mask, c.mask);
        std::vector<std::pair<EDropType, float>> read;
        for (const auto& [key, probability] : table) {
            read.emplace_back(key.type, probability);
            // The weight can be read from the key as well as from the mapped value. When a later
            // GOLD entry turns 0.25 into 0.75, both must change, or the two would disagree.
            EXPECT_FLOAT_EQ(key.GetWeight(), probability);
        }
        EXPECT_EQ(read, c.probabilities);

        // Mask only: the same bits, and no table to fill.
        std::uint32_t onlyMask = 0;
        ReadDropGroup(block, onlyMask, nullptr, c.defaultType);
        EXPECT_EQ(onlyMask, c.mask);
    }
}

TEST(DefBlocks, StatsModifBlockDecidesTheResultOnlyWhenPresent)
{
    struct SCase {
        const char* params;
        bool present;
        bool result; // starting from true
        std::size_t entries;
    };
    // Being present and being good are separate: the unknown stat "NOPE" still counts as a block
    // that was found, but it adds no entry and turns the result false. An empty block is good.
    const SCase cases[] = {
        {"*OTHER 1", false, true, 0},
        {"*STATSMODIF { { *STAT \"HEALTH\" *TYPE \"ADD\" } }", true, true, 1},
        {"*STATSMODIF { { *STAT \"NOPE\" *TYPE \"ADD\" } }", true, false, 0},
        {"*STATSMODIF { }", true, true, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        IStatModifierRegister modifiers;
        bool result = true;
        EXPECT_EQ(ReadStatsModifBlock(ParseBlock(c.params), modifiers, result), c.present);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(modifiers.GetStatModifiers().size(), c.entries);
    }
    // A good block also mends an earlier failure: the result is the block's.
    IStatModifierRegister modifiers;
    // Starts at false, the opposite of the table above, so the reader has to write true itself.
    bool result = false;
    ReadStatsModifBlock(ParseBlock("*STATSMODIF { { *STAT \"HEALTH\" *TYPE \"ADD\" } }"), modifiers, result);
    EXPECT_TRUE(result);
}

// GoogleTest allows one fixture class per suite, so tests that need a world cannot join the plain
// DefBlocks suite and get this one.
class DefBlocksWorld : public DefsTest::DefsWorld {};

TEST_F(DefBlocksWorld, BuffBlockIsGoodExactlyWithAGameInfo)
{
    const DefinitionBlock::CDefNodeRef withBuff = ParseBlock("*BUFF { *CLEAN_ON_DESTROY 1 { *NAME \"EVADE\" } }");
    const DefinitionBlock::CDefNodeRef withoutBuff = ParseBlock("*OTHER 1");
    struct SBuffs : IBuffRegister {};

    // Both starting values are needed: from true it shows that a missing game info clears the
    // flag, from false that a missing block does not set it.
    for (const bool start : {true, false}) {
        SCOPED_TRACE(start);
        SBuffs buffs;
        bool result = start;
        EXPECT_FALSE(ReadBuffBlock(withoutBuff, buffs, &manager, result));
        EXPECT_EQ(result, start);
        EXPECT_TRUE(ReadBuffBlock(withBuff, buffs, nullptr, result));
        EXPECT_FALSE(result);
        // The call with a null manager left false here, which would hide a reader that does not
        // touch the flag.
        result = start;
        // The manager has no game info before its archetypes load.
        ASSERT_EQ(manager.GetGameInfo(), nullptr);
        EXPECT_TRUE(ReadBuffBlock(withBuff, buffs, &manager, result));
        EXPECT_FALSE(result);
    }

    // Loading the archetypes brings the game info, the one thing that was lacking; the same block
    // is good from here on.
    ASSERT_TRUE(manager.LoadArchetypes());
    ASSERT_NE(manager.GetGameInfo(), nullptr);
    SBuffs buffs;
    bool result = false;
    EXPECT_TRUE(ReadBuffBlock(withBuff, buffs, &manager, result));
    EXPECT_TRUE(result);
    EXPECT_TRUE(buffs.IsCleanOnDestroy());
}

TEST(DefBlocks, ResourceHandlesResolveOnlyThroughAManager)
{
    TestSupport::CFakeMetaManager meta;
    CArchetypeManager manager(&meta, nullptr, nullptr, nullptr);
    // Makes the fake fail for this one name, which the failure case further down asks for.
    meta.particleSystems.missing.insert("ParticleSystems/Gone.ps");

    // Any value but -1 will do, so that the empty name is seen to overwrite the handle.
    std::int32_t handle = 7;
    // An empty name holds nothing and succeeds.
    EXPECT_TRUE(AcquireDefResource(&manager, EResource::PARTICLE_SYSTEM, "", handle));
    EXPECT_EQ(handle, -1);
    EXPECT_TRUE(meta.particleSystems.log.empty());

    EXPECT_TRUE(AcquireDefResource(&manager, EResource::PARTICLE_SYSTEM, "ParticleSystems/Spark.ps", handle));
    EXPECT_NE(handle, -1);
    EXPECT_EQ(meta.particleSystems.Count("ParticleSystems/Spark.ps"), 1);
    // The kind picks the manager.
    EXPECT_TRUE(meta.rays.log.empty());
    ReleaseDefResource(&manager, EResource::PARTICLE_SYSTEM, handle);
    // The release resets the handle through the reference, and this is what makes a second release
    // harmless.
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(meta.particleSystems.Count("ParticleSystems/Spark.ps"), 0);
    // A second release gives nothing back.
    ReleaseDefResource(&manager, EResource::PARTICLE_SYSTEM, handle);
    // Two entries in all, one for the acquire and one for the single real release.
    EXPECT_EQ(meta.particleSystems.log.size(), 2u);

    EXPECT_FALSE(AcquireDefResource(&manager, EResource::PARTICLE_SYSTEM, "ParticleSystems/Gone.ps", handle));
    EXPECT_EQ(handle, -1);
    EXPECT_TRUE(AcquireDefResource(&manager, EResource::RAY, "Rays/Beam.ray", handle));
    EXPECT_EQ(meta.rays.Count("Rays/Beam.ray"), 1);
    ReleaseDefResource(&manager, EResource::RAY, handle);

    // Without a manager, or one without resource managers, a name cannot resolve.
    EXPECT_FALSE(AcquireDefResource(nullptr, EResource::DECAL, "Decals/Crack.dcl", handle));
    EXPECT_EQ(handle, -1);
    CArchetypeManager bare(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(AcquireDefResource(&bare, EResource::DECAL, "Decals/Crack.dcl", handle));
    // An empty name needs no lookup, so it succeeds even where a real name cannot.
    EXPECT_TRUE(AcquireDefResource(&bare, EResource::DECAL, "", handle));
}

TEST_F(DefBlocksWorld, ArchetypesAreAllTriedAndReleasedInReverse)
{
    // B fails, yet C is still tried and B is released with the others. The release is given the
    // same list and no word of which names failed, so every non-empty name must have been tried
    // once for the two to balance.
    manager.failing.insert("B");
    EXPECT_FALSE(AcquireArchetypes(&manager, {"A", "", "B", nullptr, "C"}));
    ReleaseArchetypes(&manager, {"A", "", "B", nullptr, "C"});
    EXPECT_EQ(manager.log, (std::vector<std::string>{"+A", "+B", "+C", "-C", "-B", "-A"}));
    // With no real name in the list there is nothing to fail, with or without a manager.
    EXPECT_TRUE(AcquireArchetypes(&manager, {"", nullptr}));
    EXPECT_TRUE(AcquireArchetypes(nullptr, {""}));
    EXPECT_FALSE(AcquireArchetypes(nullptr, {"A"}));
}

TEST_F(DefBlocksWorld, ShapesFollowTheirKindAndFullSize)
{
    const CVector3 size(2.0f, 3.0f, 4.0f);
    const std::pair<std::int32_t, ECollisionShape> made[] = {
        {COLLISION_SHAPE_SPHERE, COLLISION_SHAPE_SPHERE},
        {COLLISION_SHAPE_BOX, COLLISION_SHAPE_BOX},
        {COLLISION_SHAPE_CYLINDER, COLLISION_SHAPE_CYLINDER},
        {COLLISION_SHAPE_CAPSULE, COLLISION_SHAPE_CAPSULE},
    };
    for (const auto& [kind, type] : made) {
        SCOPED_TRACE(kind);
        CPhysicShape* shape = CreateShape(&physics, kind, size);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetType(), type);
        EXPECT_TRUE(shape->IsCreated());
        // Takes the pointer by reference and clears it, so the caller keeps no dangling shape.
        ReleaseShape(shape);
        EXPECT_EQ(shape, nullptr);
    }
    // Kind 0 is no shape at all, 5 is CONVEX, which has a key but is not built by this function,
    // and 9 and -1 lie outside the table. All give null.
    for (const std::int32_t kind : {0, 5, 9, -1}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(CreateShape(&physics, kind, size), nullptr);
    }
    EXPECT_EQ(CreateShape(nullptr, COLLISION_SHAPE_SPHERE, size), nullptr);
}

} // namespace
