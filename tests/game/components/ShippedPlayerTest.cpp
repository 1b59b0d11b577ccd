// The shipped player's avatar on the shipped content: what buffs, skills and
// gods act through is on it, and a buff of the shipped game info takes hold.

#include "game/components/combat/ComponentTakeDamage.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/ComponentCast.h"
#include "game/rules/ComponentLoa.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/EntityManager.h"
#include "game/world/Entity.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "tests/support/ShippedWorldTest.h"

#include <gtest/gtest.h>

namespace {

using ShippedPlayerTest = TestSupport::CShippedWorldTest<>;

// The avatar is made by the world itself, through activating a player slot, so the test sees the
// components that a real player gets.
TEST_F(ShippedPlayerTest, TheAvatarCarriesBuffsSkillSlotsAndItsGod)
{
    CPlayerList& players = *world.GetPlayerManager();
    players.SetPlayerState(0, PLAYER_STATE_ACTIVE);
    // The slot's entity is read only after this update.
    world.Update(1.0f / 30.0f);
    CEntity* avatar = players.GetPlayerInSlot(0)->GetEntityHandle().Get();
    ASSERT_NE(avatar, nullptr);
    EXPECT_NE(dynamic_cast<CComponentCast*>(avatar->GetComponent(COMPONENT_CAST)), nullptr);
    EXPECT_NE(dynamic_cast<CComponentLoa*>(avatar->GetComponent(COMPONENT_LOA)), nullptr);
    auto* buffs = dynamic_cast<CComponentBuffs*>(avatar->GetComponent(COMPONENT_BUFFS));
    ASSERT_NE(buffs, nullptr);
    // The skills' thorns: a hitter is hurt back while it runs.
    const SBuffInfo* thorns = world.GetArchetypeManager()->GetGameInfo()->FindBuffDef("THORNS");
    ASSERT_NE(thorns, nullptr);
    ASSERT_TRUE(buffs->AddBuff(thorns, 6.0f, avatar->GetId()).IsValid());
    // The grunt stands 1.5 units from the avatar. No world tick follows, so it neither moves nor
    // attacks by itself, and the one hit below is the only one.
    const CHandle<CEntity> grunt = world.GetEntityManager()->SpawnEntityWithDefaultTeam(
        "ENEMY_GRUNT", avatar->GetPosition() + CVector3(0.0f, 0.0f, 1.5f), {}, {}, -1, {}, 0, false, 0, 0);
    ASSERT_NE(grunt.Get(), nullptr);
    auto* gruntHealth = dynamic_cast<CComponentTakeDamage*>(grunt.Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    auto* avatarHealth = dynamic_cast<CComponentTakeDamage*>(avatar->GetComponent(COMPONENT_TAKE_DAMAGE));
    ASSERT_TRUE(gruntHealth != nullptr && avatarHealth != nullptr);
    const std::uint32_t before = gruntHealth->GetHealth();
    SDamageOptions plain;
    // Criticals and blocks are ruled out so that the hit stays at exactly 8.
    plain.noCritical = true;
    plain.noBlock = true;
    // The hit is applied to the avatar with the grunt as its dealer, which makes the grunt the one
    // that the thorns hurt.
    avatarHealth->ApplyDamage(grunt, grunt.Get()->GetPosition(), 8, 0.0f, plain, 0);
    // All 8 points come back: a grunt at 50 would be left with 42. The subtraction is unsigned, so
    // the grunt needs at least 8 health to begin with.
    EXPECT_EQ(gruntHealth->GetHealth(), before - 8);
}

} // namespace
