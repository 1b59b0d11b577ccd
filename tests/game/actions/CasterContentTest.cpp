// The shipped action-tree caster against a scripted player on the shipped
// archetypes: it fires bursts and, when hurt, stops shooting to run.

#include "game/actions/ComponentActionTree.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "platform/MessageBox.h"
#include "tests/support/ShippedWorldTest.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <string>

namespace {

class CasterContentTest : public TestSupport::CShippedWorldTest<> {
protected:
    CHandle<CEntity> Spawn(const char* name, const CVector3& at)
    {
        const CHandle<CEntity> made =
            world.GetEntityManager()->SpawnEntityWithDefaultTeam(name, at, {}, {}, -1, {}, 0, false, 0, 0);
        EXPECT_NE(made.Get(), nullptr) << name;
        return made;
    }
    // Steps while the player is held in place; the enemy shots counted. A
    // shot is told by its entity, not its id: a spent shot's id comes back.
    int Run(int steps)
    {
        int shots = 0;
        for (int i = 0; i < steps; ++i) {
            player.Get()->Teleport(playerAt);
            world.Update(1.0f / 30.0f);
            std::erase_if(live, [](const CHandle<CEntity>& shot) { return shot.Get() == nullptr; });
            for (std::uint16_t id = 0; id < 0xFFFF; ++id) {
                const CHandle<CEntity> entity = world.GetEntityManager()->GetEntityById(id);
                if (entity.Get() == nullptr || entity.Get()->GetName() != "PROJ_ENEMY")
                    continue;
                if (std::find(live.begin(), live.end(), entity) == live.end()) {
                    live.push_back(entity);
                    ++shots;
                }
            }
        }
        return shots;
    }
    float Distance() const
    {
        CVector3 d = caster.Get()->GetPosition() - player.Get()->GetPosition();
        d.y = 0.0f;
        return d.Length();
    }
    void StartFight()
    {
        // The avatar of an active slot is the scripted player: held in place.
        CPlayerList& players = *world.GetPlayerManager();
        players.SetPlayerState(0, PLAYER_STATE_ACTIVE);
        world.Update(1.0f / 30.0f);
        player = players.GetPlayerInSlot(0)->GetEntityHandle();
        caster = Spawn("ENEMY_AT", CVector3());
        ASSERT_NE(caster.Get(), nullptr);
        ASSERT_NE(player.Get(), nullptr);
        ASSERT_NE(dynamic_cast<CComponentActionTree*>(caster.Get()->GetComponent(COMPONENT_BRAIN)), nullptr);
    }

    CHandle<CEntity> caster;
    CHandle<CEntity> player;
    CVector3 playerAt{14.0f, 0.0f, 0.0f};
    std::vector<CHandle<CEntity>> live;
};

TEST_F(CasterContentTest, TheCasterFiresBurstsAndStopsShootingWhenHurt)
{
    StartFight();
    if (HasFatalFailure())
        return;
    // It fires bursts of three at the player, again and again.
    EXPECT_GE(Run(360), 6);

    // Below 30 % health it stops shooting to run instead, once the round
    // under way has ended.
    auto* health = dynamic_cast<CComponentTakeDamage*>(caster.Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    ASSERT_NE(health, nullptr);
    health->SetHealth(5.0f);
    Run(100);
    EXPECT_EQ(Run(90), 0);
}

// Off until the caster backs away: on this world (no dungeon) it keeps
// closing in on the held player, to within a unit, instead of fleeing.
TEST_F(CasterContentTest, TheCasterKeepsItsDistanceAndRunsWhenHurt)
{
    StartFight();
    if (HasFatalFailure())
        return;
    // From 14 units it walks in to shooting range, and stays there.
    Run(150);
    EXPECT_LT(Distance(), 8.0f);
    EXPECT_GT(Distance(), 4.0f);
    // A player who closes in is backed away from.
    playerAt = caster.Get()->GetPosition() + CVector3(2.0f, 0.0f, 0.0f);
    Run(120);
    EXPECT_GT(Distance(), 4.0f);
    // Hurt, it runs: the distance grows past its shooting range.
    auto* health = dynamic_cast<CComponentTakeDamage*>(caster.Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    ASSERT_NE(health, nullptr);
    health->SetHealth(5.0f);
    float farthest = 0.0f;
    for (int i = 0; i < 8; ++i) {
        Run(15);
        farthest = std::max(farthest, Distance());
    }
    EXPECT_GT(farthest, 8.0f);
}

} // namespace
