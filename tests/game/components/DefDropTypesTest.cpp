/*
 * Checks that a definition with a drop group can be acquired only once the archetypes behind its
 * drop types are loaded. A rewritten drop file ties gold to COIN and GEM; the two are then
 * acquired one at a time, and readiness is asked both directly and through a SPECIAL_ENEMY
 * definition. The definition goes first at the end, then the drop tables, then the manager.
 */
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentDefFactory.h"
#include "game/rules/DropDefsOwner.h"
#include "game/world/ArchetypeManager.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/game/components/DefsTestUtil.h"
#include "tests/game/rules/DropTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

namespace {

class DefDropTypes : public DropTest::DropWorld {};

TEST_F(DefDropTypes, SpecialEnemyNeedsTheArchetypesOfItsDropTypes)
{
    ASSERT_TRUE(LoadArchetypes({"COIN", "GEM", "SWORD", "POISONFIELD", "PROJ_ORBIT_ENEMY_FIRE"}));
    // Written before the owner loads, because its tables come from this file.
    Rewrite(CDropManagerDef::kFile,
            DropTest::TypeBlock("GOLD", {{"COIN", "3"}, {"GEM", "1"}}) + DropTest::TypeBlock("WEAPON", {{"SWORD", "1"}}));
    TestSupport::CFakeMetaManager meta;
    CDropDefsOwner owner;
    // Manager and owner need each other: the manager is built with the owner, and the owner fills
    // its tables through the manager, whose archetypes must be loaded by then.
    CArchetypeManager archetypes(&meta, nullptr, &owner, nullptr);
    ASSERT_TRUE(archetypes.LoadArchetypes());
    ASSERT_TRUE(owner.Load(&archetypes));
    const std::uint32_t gold = 1u << DROP_TYPE_GOLD;
    ASSERT_EQ(owner.GetDropDefs()->GetEntries(DROP_TYPE_GOLD).size(), 2u);
    ASSERT_EQ(archetypes.GetDropDefs(), owner.GetDropDefs());

    // An empty mask asks for nothing, so it is ready even with a null manager below.
    EXPECT_TRUE(DefBlocks::AreDropTypesReady(&archetypes, 0));
    EXPECT_TRUE(DefBlocks::AreDropTypesReady(&archetypes, 1u << DROP_TYPE_MEDAL)) << "a type without entries";
    EXPECT_FALSE(DefBlocks::AreDropTypesReady(&archetypes, gold));
    EXPECT_TRUE(DefBlocks::AreDropTypesReady(nullptr, 0));
    EXPECT_FALSE(DefBlocks::AreDropTypesReady(nullptr, gold));

    DefsTest::DefPtr special(CreateComponentDef(
        &archetypes,
        ComponentTest::ParseBlock(DefsTest::ComponentBlock("SPECIAL_ENEMY", "*DROP_GROUP { { *DROP_TYPE \"GOLD\" } }")),
        "IMP"));
    ASSERT_NE(special, nullptr);
    // Its own archetypes are there, the gold is not loaded.
    EXPECT_FALSE(special->AcquireCounted());
    // A failed acquire must be released too, or the archetypes it did take would stay held.
    special->ReleaseCounted();
    EXPECT_EQ(archetypes.FindArchetype("POISONFIELD")->GetAcquireCount(), 0u);

    ASSERT_TRUE(archetypes.AcquireArchetypeByName("COIN"));
    EXPECT_FALSE(DefBlocks::AreDropTypesReady(&archetypes, gold)) << "GEM is still not loaded";
    ASSERT_TRUE(archetypes.AcquireArchetypeByName("GEM"));
    EXPECT_TRUE(DefBlocks::AreDropTypesReady(&archetypes, gold));
    // The same definition now succeeds without being rebuilt, as readiness is checked at each
    // acquire.
    EXPECT_TRUE(special->AcquireCounted());
    EXPECT_EQ(archetypes.FindArchetype("PROJ_ORBIT_ENEMY_FIRE")->GetAcquireCount(), 1u);
    special->ReleaseCounted();
    EXPECT_EQ(archetypes.FindArchetype("PROJ_ORBIT_ENEMY_FIRE")->GetAcquireCount(), 0u);

    archetypes.ReleaseArchetypeByName("GEM");
    archetypes.ReleaseArchetypeByName("COIN");
    special.reset();
    // The tables hold the manager: they go first.
    owner.Unload();
}

} // namespace
