// The usable compound and its kinds on a server world with the game's
// physics and health, behind a real server with joined slots.

#include "game/components/ComponentUsableCompound.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/interaction/ComponentUsableDrop.h"
#include "game/components/interaction/ComponentUsableEvent.h"
#include "game/components/interaction/ComponentUsableSkill.h"
#include "game/components/interaction/ComponentUsableAnim.h"
#include "game/components/interaction/ComponentUsableBuff.h"
#include "game/rules/ComponentBuffs.h"
#include "game/world/physics/PhysicBody.h"
#include "core/math/MathUtils.h"
#include "game/rules/ComponentCast.h"
#include "game/rules/DropManagerDef.h"
#include "game/rules/GameInfo.h"
#include "game/world/LevelHolder.h"
#include "game/world/Player.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "game/components/ComponentSet.h"
#include "game/world/PlayerList.h"
#include "game/world/ProcessList.h"
#include "game/world/WorldEventScript.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace DamageTest;

// Counts the ready hook of an animated usable.
class CReadyCounter : public CComponentUsableAnim {
public:
    using CComponentUsableAnim::CComponentUsableAnim;
    // Counts first and then runs the base hook, so the animated usable behaves as it does without
    // the counter.
    void OnReady() override
    {
        ++Count();
        CComponentUsableAnim::OnReady();
    }
    // The component factory creates the instances, so a test has no object to hand a counter to.
    // This one is shared by all instances and outlives a test; whoever reads it has to reset it
    // first.
    static int& Count()
    {
        static int count = 0;
        return count;
    }
};

class UsableWorld : public DamageWorld {
protected:
    // Cast and buffs are registered as the game's classes, and avatars get both as extra
    // components. The skill and buff tests read them from the entity that Avatar returns.
    UsableWorld()
    {
        UseGameClasses(COMPONENT_CAST);
        UseGameClasses(COMPONENT_BUFFS);
        avatarComponents = "{ *COMPONENT \"CAST\" } { *COMPONENT \"BUFFS\" }";
    }

    // Null for a dead entity as well as for one without a compound. The locking test relies on the
    // second case with USE_LOCK.
    static CComponentUsableCompound* Usable(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentUsableCompound*>(
                                  entity.Get()->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND))
                            : nullptr;
    }
    // The kinds are parts inside the compound, not components of the entity, so they are looked up
    // in its own set by type. Null if the compound, the set or the part is absent or the part is
    // of another class.
    template <class T> static T* Kind(const CHandle<CEntity>& entity, EComponentType type)
    {
        CComponentUsableCompound* usable = Usable(entity);
        CComponentSet* parts = usable ? usable->GetSubComponents() : nullptr;
        return parts ? dynamic_cast<T*>(parts->GetComponent(type)) : nullptr;
    }
    // Only the first n slots stay connected.
    void KeepClients(int n)
    {
        // Slots from n up are set free, which changes how many clients a usable for all players
        // has to wait for. KeepClients(1) leaves slot 0 alone.
        for (int slot = 0; slot < kJoinedSlots; ++slot)
            server->GetSlot(slot)->SetState(slot < n ? CLIENT_SLOT_JOINED : CLIENT_SLOT_FREE);
    }
    static SNetEntityState Snapshot(CComponentUsableCompound& usable)
    {
        // Zeroed first, so that a bit found in the flags was put there by this WriteSnapshot call.
        SNetEntityState state{};
        usable.WriteSnapshot(state);
        return state;
    }
    static std::uint32_t Flags(CComponentUsableCompound& usable) { return Snapshot(usable).*SnapshotLayout::kFlags; }
    // Counts every entity in the world, not just drops. Only the difference around a single Use
    // means anything, and the user must be created before the first reading.
    std::size_t Drops() const
    {
        return world.GetEntityManager()->GetEntityCount();
    }
    // The player gets its entity in a world step after the slot turns active, hence the Step
    // between the two. The handle is empty if the slot has no player.
    CHandle<CEntity> Avatar(std::uint8_t slot)
    {
        world.GetPlayerManager()->SetPlayerState(slot, PLAYER_STATE_ACTIVE);
        Step();
        const CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(slot);
        return player ? player->GetEntityHandle() : CHandle<CEntity>();
    }
    void UseGoldDrops()
    {
        // A fatal assertion in a helper ends the helper only; the calling test carries on after a
        // failure here.
        ASSERT_TRUE(world.GetDropDefs()->AcquireDropTypes(1u << DROP_TYPE_GOLD));
    }
};

constexpr std::uint32_t kNotReady = 0x80000u | 0x80000000u;

TEST_F(UsableWorld, ChargesAndCooldownDecideWhenItIsReady)
{
    // Unlimited without a cooldown: ready after every use.
    const CHandle<CEntity> hero = Hero(0);
    CComponentUsableCompound* lever = Usable(Spawn("USE_BEACON"));
    ASSERT_NE(lever, nullptr);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(lever->Use(hero));
        Step();
        EXPECT_TRUE(lever->IsReady());
    }
    // -1 stands for unlimited and is not counted down: after five uses it is still -1.
    EXPECT_EQ(lever->GetChargesLeft(), -1);

    // One charge and two minutes: spent for good, and says so.
    CComponentUsableCompound* idol = Usable(Spawn("USE_IDOL"));
    ASSERT_TRUE(idol->Use(hero));
    EXPECT_FALSE(idol->Use(hero));
    // 3750 ticks are 125 seconds, past the two minutes of cooldown. What keeps the idol from being
    // ready now is the missing charge, not the timer.
    for (int i = 0; i < 30 * 125; ++i)
        idol->Update(kTick);
    EXPECT_FALSE(idol->IsReady());
    // Compared with the whole mask, since both bits have to be set; a test against zero would pass
    // with one of them.
    EXPECT_EQ(Flags(*idol) & kNotReady, kNotReady);
    EXPECT_NE(Flags(*idol) & 0x20000u, 0u) << "UPDATE_FX_STATE reports the spent usable";
}

TEST_F(UsableWorld, ACooldownRunsOutAndTheReadyHookRunsInEveryReadyStep)
{
    const CHandle<CEntity> hero = Hero(0);
    CComponentUsableCompound* idol = Usable(Spawn("USE_IDOL"));
    // Replaces the archetype's single charge and two minutes, so that the cooldown can run out
    // within the test with charges left.
    idol->ApplyParams([] {
        CComponentParams params;
        params.SetInt("CHARGES", 3);
        params.SetFloat("COOLDOWN", 1.0f);
        return params;
    }());
    ASSERT_TRUE(idol->Use(hero));
    EXPECT_FALSE(idol->IsReady());
    // The use itself starts the cooldown at its full length, before any update.
    EXPECT_FLOAT_EQ(idol->GetCooldownTimer(), 1.0f);
    for (int i = 0; i < 29; ++i)
        idol->Update(kTick);
    EXPECT_FALSE(idol->IsReady());
    // Two updates, because thirty rounded ticks may leave a sliver of the second on the timer.
    idol->Update(kTick);
    idol->Update(kTick);
    EXPECT_TRUE(idol->IsReady());
    EXPECT_EQ(idol->GetChargesLeft(), 2);
}

TEST_F(UsableWorld, ADragKeepsItInUseAndTheFullCooldownStartsWhenLetGo)
{
    const CHandle<CEntity> hero = Hero(0);
    const CHandle<CEntity> crate = Victim("USE_CRATE");
    CComponentUsableCompound* usable = Usable(crate);
    ASSERT_TRUE(usable->Use(hero));
    EXPECT_TRUE(usable->IsInUse(true));
    // 300 ticks are ten seconds, twice the crate's cooldown of five. Had it run during the drag,
    // it would be over by now.
    for (int i = 0; i < 300; ++i)
        usable->Update(kTick);
    EXPECT_FALSE(usable->IsReady());
    EXPECT_FLOAT_EQ(usable->GetCooldownTimer(), 0.0f) << "no countdown while dragged";
    crate.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_STOP_BEING_DRAGGED));
    // The event ends the drag, and this update starts the cooldown. It does not take its own tick
    // off, so the timer reads the full 5.
    usable->Update(kTick);
    EXPECT_FALSE(usable->IsInUse(false));
    EXPECT_FLOAT_EQ(usable->GetCooldownTimer(), 5.0f);
    EXPECT_FALSE(usable->IsReady());
}

TEST_F(UsableWorld, ATimedUseHappensAfterItsTimeAndReleasingRewindsIt)
{
    const CHandle<CEntity> hero = Hero(0);
    CComponentUsableCompound* lever = Usable(Spawn("USE_LEVER"));
    ASSERT_TRUE(lever->Use(hero));
    EXPECT_TRUE(lever->IsTimedUseRunning());
    EXPECT_NE(Flags(*lever) & 0x800u, 0u);
    for (int i = 0; i < 30; ++i)
        lever->Update(kTick);
    lever->ReleaseUser(hero);
    EXPECT_FALSE(lever->IsTimedUseRunning());
    // Released after one of its two seconds, the use goes back to the full 2 rather than keeping
    // the remaining 1: a timed use has to be held in one go.
    EXPECT_FLOAT_EQ(lever->GetUseTimer(), 2.0f);

    ASSERT_TRUE(lever->Use(hero));
    // Drops the events of the use that was broken off, so that the count below belongs to the
    // second one.
    SeenEvents().clear();
    // 59 ticks are one short of two seconds, so the use must still be running. Two more updates
    // follow because of rounding.
    for (int i = 0; i < 59; ++i)
        lever->Update(kTick);
    EXPECT_TRUE(lever->IsTimedUseRunning());
    lever->Update(kTick);
    lever->Update(kTick);
    EXPECT_FALSE(lever->IsTimedUseRunning());
    // Exactly one event, although one of the two updates may come after the use has ended:
    // finishing must not repeat.
    EXPECT_EQ(EventsOf(hero, ENTITY_EVENT_REVERT_SPECIAL_STATE).size(), 1u);
    EXPECT_NE(Flags(*lever) & 0x200u, 0u) << "recently used";
}

TEST_F(UsableWorld, AUseTellsOnlyTheUsersClientWhichUsableItWas)
{
    const CHandle<CEntity> hero = Hero(2);
    const CHandle<CEntity> beacon = Spawn("USE_BEACON");
    // Empties what the slots received while the entities were created, so that only messages of
    // this use are counted.
    DrainAll();
    ASSERT_TRUE(Usable(beacon)->Use(hero));
    for (int slot = 0; slot < kJoinedSlots; ++slot) {
        const auto sent = Reliable(slot, CComponentUsableCompound::kUsedCommand);
        ASSERT_EQ(sent.size(), slot == 2 ? 1u : 0u) << slot;
        if (slot == 2) {
            const std::uint16_t id = beacon.Get()->GetId();
            // The payload is the usable's 16-bit id, low byte first: an id of 0x0102 would be sent
            // as 02 01.
            EXPECT_EQ(sent[0].commandPayload, (std::vector<std::uint8_t>{std::uint8_t(id & 0xFF), std::uint8_t(id >> 8)}));
        }
    }
    // A user owned by no player reaches nobody.
    const CHandle<CEntity> stray = Victim("DMG_VICTIM");
    // The victim belongs to no player, so there is no slot to send to. The use itself still
    // succeeds.
    DrainAll();
    ASSERT_TRUE(Usable(beacon)->Use(stray));
    for (int slot = 0; slot < kJoinedSlots; ++slot)
        EXPECT_TRUE(Reliable(slot, CComponentUsableCompound::kUsedCommand).empty()) << slot;
}

TEST_F(UsableWorld, EveryPlayerMustStandInsideWhenThereAreSeveralClients)
{
    KeepClients(1);
    CComponentUsableCompound* gate = Usable(Spawn("USE_GATE", {20.0f, 0.0f, 0.0f}));
    ASSERT_NE(gate, nullptr);
    Step();
    EXPECT_TRUE(gate->IsReady()) << "a single client is always all of them";
    EXPECT_EQ(Snapshot(*gate).*SnapshotLayout::kFlags2 & 0x100u, 0u);

    KeepClients(3);
    // Two of the three connected players stand half a unit from the gate. The third has no entity
    // yet and still counts as missing, so the number of clients decides, not the number of heroes.
    Hero(0, {20.5f, 0.0f, 0.0f});
    Hero(1, {19.5f, 0.0f, 0.0f});
    // The players are found by a sensor body, which needs world steps to notice who has come to
    // stand inside it.
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_FALSE(gate->IsReady());
    EXPECT_NE(Snapshot(*gate).*SnapshotLayout::kFlags2 & 0x100u, 0u);
    Hero(2, {20.0f, 0.0f, 0.5f});
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_TRUE(gate->IsReady());
}

TEST_F(UsableWorld, AVisibilityDistanceHidesTheReadyBitUntilAPlayerIsNear)
{
    CPlayerList& players = *world.GetPlayerManager();
    players.SetPlayerState(0, PLAYER_STATE_ACTIVE);
    players.PlacePlayer(0, {10.0f, 0.0f, 0.0f}, false);
    Step();
    CComponentUsableCompound* far = Usable(Spawn("USE_BEACON"));
    // The crate serves as control: it stands in the same place and shows the bit with the player
    // 10 units away, so the beacon's missing bit comes from its distance.
    CComponentUsableCompound* always = Usable(Spawn("USE_CRATE"));
    far->Update(kTick);
    always->Update(kTick);
    EXPECT_EQ(Flags(*far) & 0x100u, 0u);
    EXPECT_NE(Flags(*always) & 0x100u, 0u);
    players.PlacePlayer(0, {5.0f, 0.0f, 0.0f}, false);
    Step();
    // The nearness is worked out in Update, so the flags would still show the old answer without
    // this call.
    far->Update(kTick);
    EXPECT_NE(Flags(*far) & 0x100u, 0u);
}

TEST_F(UsableWorld, TheLockEntityShowsExactlyWhileLockedEnabledAndActive)
{
    const CHandle<CEntity> sw = Spawn("USE_SWITCH");
    CComponentUsableCompound* usable = Usable(sw);
    ASSERT_NE(usable, nullptr);
    EXPECT_TRUE(usable->IsLockable());
    CEntity* lock = usable->GetLockEntity().Get();
    ASSERT_NE(lock, nullptr);
    // The lock entity exists from the start and is only switched on and off, which is why the same
    // pointer can be checked throughout.
    EXPECT_FALSE(lock->IsActive());
    usable->Lock();
    EXPECT_TRUE(lock->IsActive());
    // Refused because of the lock alone; the usable is enabled at this point.
    EXPECT_FALSE(usable->Use(Hero(0)));
    EXPECT_NE(Flags(*usable) & 0x800000u, 0u);
    // Disabling hides the lock entity but keeps the locked state, so enabling brings it back
    // without another Lock.
    usable->SetEnabled(false);
    EXPECT_FALSE(lock->IsActive());
    usable->SetEnabled(true);
    EXPECT_TRUE(lock->IsActive());
    // Another zone's room leaves it locked; its own unlocks it.
    const std::int32_t zone = sw.Get()->GetZoneId();
    // Room events carry a zone id, and the usable compares it with its entity's own zone.
    usable->OnWorldEvent(SWorldEvent(WORLD_EVENT_ACTIVATE_ROOM, zone + 1));
    EXPECT_TRUE(usable->IsLocked());
    usable->OnWorldEvent(SWorldEvent(WORLD_EVENT_ROOM_COMPLETE, zone));
    EXPECT_FALSE(usable->IsLocked());
    EXPECT_FALSE(lock->IsActive());
    // Unlocking an unlocked usable is harmless.
    usable->OnWorldEvent(SWorldEvent(WORLD_EVENT_ACTIVATE_ROOM, zone));
    EXPECT_FALSE(usable->IsLocked());
}

TEST_F(UsableWorld, AGenerationLocksOnlyLockableUsablesThroughTheirCompound)
{
    CUsableCompoundLocks locks;
    const CHandle<CEntity> sw = Spawn("USE_SWITCH");
    const CHandle<CEntity> lever = Spawn("USE_LEVER");
    const CHandle<CEntity> lock = Spawn("USE_LOCK");
    ASSERT_NE(Usable(sw), nullptr);
    ASSERT_NE(Usable(lever), nullptr);
    ASSERT_TRUE(lock.IsValid());
    // Makes sure this entity really has no compound, as the last two calls on it are about exactly
    // that case.
    ASSERT_EQ(Usable(lock), nullptr);

    EXPECT_TRUE(locks.IsLockable(*sw.Get()));
    EXPECT_FALSE(locks.IsLockable(*lever.Get()));
    EXPECT_FALSE(locks.IsLockable(*lock.Get())) << "no compound, nothing to lock";
    locks.LockUsable(*sw.Get());
    EXPECT_TRUE(Usable(sw)->IsLocked());
    EXPECT_FALSE(Usable(sw)->Use(Hero(0)));
    // Without a compound the call is harmless.
    locks.LockUsable(*lock.Get());
}

TEST_F(UsableWorld, AWorldEventUsableBroadcastsOnEveryUse)
{
    const CHandle<CEntity> sw = Spawn("USE_SWITCH");
    const CHandle<CEntity> hero = Hero(0);
    world.events.clear();
    ASSERT_TRUE(Usable(sw)->Use(hero));
    // The second use follows without a step between, so neither a cooldown nor a spent charge may
    // hold it back.
    ASSERT_TRUE(Usable(sw)->Use(hero));
    const auto events = world.Events(WORLD_EVENT_SWITCH_OFF);
    ASSERT_EQ(events.size(), 2u);
    // The event names the switch by its entity id, so listeners can tell several switches apart.
    EXPECT_EQ(events[1].param, sw.Get()->GetId());
}

TEST_F(UsableWorld, TheRangeDecidesThePrompt)
{
    CComponentUsableCompound* crate = Usable(Spawn("USE_CRATE"));
    crate->SetUserInRange(true);
    EXPECT_TRUE(crate->IsPromptShown());
    EXPECT_NE(Flags(*crate) & 0x80u, 0u);
    crate->SetUserInRange(false);
    // One leave too many. The count stops at 0; at -1 the next user to arrive would bring it only
    // to 0 and see no prompt.
    crate->SetUserInRange(false);
    EXPECT_EQ(crate->GetUsersInRange(), 0);
    EXPECT_FALSE(crate->IsPromptShown());
}

TEST_F(UsableWorld, DropUsablesSpawnTheirCountAndAnInvertedSpanIsRaised)
{
    // A single entry makes the weighted choice certain: each gold drop is a DMG_VICTIM. The table
    // must be loaded before the drop types are acquired and used.
    Rewrite(CDropManagerDef::kFile, "{ *TYPE \"GOLD\" *ENTRIES {\n    { *ARCHETYPE \"DMG_VICTIM\" *WEIGHT 1 }\n} }\n");
    ASSERT_TRUE(world.GetDropDefs()->Load(world.GetArchetypeManager()));
    UseGoldDrops();
    const CHandle<CEntity> hero = Hero(0);
    const CHandle<CEntity> urn = Spawn("USE_URN");
    const auto* def = static_cast<const CComponentUsableDropDef*>(
        Kind<CComponentUsableDrop>(urn, COMPONENT_USABLE_DROP)->GetDef());
    EXPECT_EQ(def->GetMaxDrops(), 2u);
    // Read after the hero and the urn were created, so that the difference holds only what the use
    // spawned.
    const std::size_t before = Drops();
    ASSERT_TRUE(Usable(urn)->Use(hero));
    EXPECT_EQ(Drops() - before, 3u) << "two drops and the archetype";

    // MAX_DROPS below MIN_DROPS is raised to it.
    const CHandle<CEntity> jar = Spawn("USE_JAR");
    const auto* jarDef = static_cast<const CComponentUsableDropDef*>(
        Kind<CComponentUsableDrop>(jar, COMPONENT_USABLE_DROP)->GetDef());
    EXPECT_EQ(jarDef->GetMaxDrops(), 3u);
    const std::size_t beforeJar = Drops();
    ASSERT_TRUE(Usable(jar)->Use(hero));
    // With the maximum raised to the minimum of 3 the span holds one value, so the number of drops
    // is certain.
    EXPECT_EQ(Drops() - beforeJar, 3u);
}

TEST_F(UsableWorld, ASkillUsablePicksOnlyWhatIsNeitherOfferedNorHeld)
{
    // Skills 0, 1 and 2 in the game info; 0 is offered, the avatar of slot 0 holds 1.
    CArchetypeManager* archetypes = world.GetArchetypeManager();
    // The order of adding gives the ids: US_A is 0, US_B is 1 and US_C is 2.
    for (const char* id : {"US_A", "US_B", "US_C"})
        archetypes->GetGameInfo()->AddSkill(
            archetypes, ComponentTest::ParseBlock(std::string("*ID \"") + id + "\" *ACTIONS { { *TYPE \"SPAWN\" } }"));
    const CHandle<CEntity> avatars[2] = {Avatar(0), Avatar(1)};
    ASSERT_NE(avatars[1].Get(), nullptr);
    const auto cast = [](const CHandle<CEntity>& avatar) {
        return dynamic_cast<CComponentCast*>(avatar.Get()->GetComponent(COMPONENT_CAST));
    };
    ASSERT_NE(cast(avatars[0]), nullptr);
    cast(avatars[0])->AddSkill(1);
    world.MarkSkillOffered(0);

    const CHandle<CEntity> first = Spawn("USE_TOME");
    // Of 0, 1 and 2, skill 0 is already offered and 1 is held by a player, which leaves 2 whatever
    // the random choice. The pick is made when the tome spawns, not when it is used.
    EXPECT_EQ(Kind<CComponentUsableSkill>(first, COMPONENT_USABLE_SKILL)->GetOfferedSkill(), 2);
    // The tome's own pick joins the offered list, which is why the second tome finds nothing left.
    EXPECT_EQ(world.GetOfferedSkills(), (std::vector<std::uint8_t>{0, 2}));
    ASSERT_TRUE(Usable(first)->Use(avatars[1]));
    EXPECT_TRUE(cast(avatars[1])->HasSkill(2));

    // Nothing left: no skill, and a use grants nothing (not skill 0).
    const CHandle<CEntity> second = Spawn("USE_TOME");
    EXPECT_EQ(Kind<CComponentUsableSkill>(second, COMPONENT_USABLE_SKILL)->GetOfferedSkill(),
              CComponentUsableSkill::kNoSkill);
    ASSERT_TRUE(Usable(second)->Use(avatars[1]));
    // The marker for no skill must not end up as id 0, which is a real skill here.
    EXPECT_FALSE(cast(avatars[1])->HasSkill(0));
    EXPECT_EQ(cast(avatars[1])->GetSkill(1), nullptr);
    world.MarkSkillOffered(2);
    EXPECT_EQ(world.GetOfferedSkills().size(), 2u) << "no duplicates";
    // A new level offers everything again.
    world.BeginLevelLoad(nullptr);
    EXPECT_TRUE(world.GetOfferedSkills().empty());
}

TEST_F(UsableWorld, AnUnknownBuffGivesNothingAndTheEventUsableStartsItsScript)
{
    // Buff 0 exists by the time of the use; the fountain's name is none of them.
    world.GetArchetypeManager()->GetGameInfo()->AddBuff("SLOW_DOWN", BUFF_TYPE_SPEED);
    const CHandle<CEntity> drinker = Avatar(0);
    auto* buffs = dynamic_cast<CComponentBuffs*>(drinker.Get()->GetComponent(COMPONENT_BUFFS));
    ASSERT_NE(buffs, nullptr);
    const CHandle<CEntity> fountain = Spawn("USE_FOUNTAIN");
    // An unknown name becomes -1 rather than 0. With 0 the fountain would hand out SLOW_DOWN, the
    // buff that does exist.
    EXPECT_EQ(static_cast<const CComponentUsableBuffDef*>(
                  Kind<CComponentUsableBuff>(fountain, COMPONENT_USABLE_BUFF)->GetDef())->GetBuffId(),
              -1);
    // The use counts as successful even though it gives nothing.
    EXPECT_TRUE(Usable(fountain)->Use(drinker));
    EXPECT_TRUE(buffs->GetBuffs().empty());

    const CHandle<CEntity> hero = Hero(0);
    const CHandle<CEntity> bell = Spawn("USE_BELL");
    auto* event = Kind<CComponentUsableEvent>(bell, COMPONENT_USABLE_EVENT);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->HasEvent());
    const CProcessList& running = *world.GetEventScript()->GetRunningList();
    // Other steps may already be running, so the list is compared with its size just before the
    // use.
    const std::size_t before = running.GetCount();
    EXPECT_TRUE(Usable(bell)->Use(hero));
    EXPECT_EQ(running.GetCount(), before + 1) << "the bell's step runs";
}

TEST_F(UsableWorld, WithoutACooldownTheReadyHookNeverRunsAndWithOneItRunsInEveryReadyStep)
{
    // Has to come before the spawns, as the components are built then. It replaces the animated
    // usable's class for the length of this scope.
    const ComponentTest::CScopedComponentClass counter(
        COMPONENT_USABLE_ANIM, &TestSupport::MakeTestComponent<CReadyCounter>);
    CReadyCounter::Count() = 0;
    const CHandle<CEntity> hero = Hero(0);
    CComponentUsableCompound* beacon = Usable(Spawn("USE_BEACON"));
    ASSERT_NE(beacon, nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(beacon->Use(hero));
        for (int step = 0; step < 10; ++step)
            beacon->Update(kTick);
        EXPECT_TRUE(beacon->IsReady());
    }
    // The beacon was ready for all thirty updates, yet without a cooldown the hook is not called
    // at all.
    EXPECT_EQ(CReadyCounter::Count(), 0);

    CComponentUsableCompound* idol = Usable(Spawn("USE_IDOL"));
    idol->ApplyParams([] {
        CComponentParams params;
        params.SetInt("CHARGES", 3);
        params.SetFloat("COOLDOWN", 1.0f);
        return params;
    }());
    for (int step = 0; step < 4; ++step)
        idol->Update(kTick);
    // Four updates without any use give four calls: the hook runs in every ready step, not only
    // when a cooldown ends.
    EXPECT_EQ(CReadyCounter::Count(), 4);
    ASSERT_TRUE(idol->Use(hero));
    for (int step = 0; step < 29; ++step)
        idol->Update(kTick);
    EXPECT_EQ(CReadyCounter::Count(), 4) << "cooling down";
    for (int step = 0; step < 5; ++step)
        idol->Update(kTick);
    // Rounding decides whether the idol is ready in the 30th or the 31st update after its use. Of
    // the five updates here five or four are then ready, giving 9 or 8 calls.
    EXPECT_GE(CReadyCounter::Count(), 8);
    EXPECT_LE(CReadyCounter::Count(), 9);
}

TEST_F(UsableWorld, ADropUsableThrowsAlongItsTurnedVelocity)
{
    Rewrite(CDropManagerDef::kFile, "{ *TYPE \"GOLD\" *ENTRIES {\n    { *ARCHETYPE \"DMG_VICTIM\" *WEIGHT 1 }\n} }\n");
    ASSERT_TRUE(world.GetDropDefs()->Load(world.GetArchetypeManager()));
    UseGoldDrops();
    const CVector3 at(40.0f, 0.0f, 40.0f);
    const CHandle<CEntity> urn = Spawn("USE_URN", at);
    // Yaw 0 faces +z, so a quarter turn sends the forward speed of 2 along +x and leaves the
    // upward 5 as it is.
    urn.Get()->SetYawImmediate(HALF_PI); // facing +X
    ASSERT_TRUE(Usable(urn)->Use(Hero(0)));
    std::vector<CHandle<CEntity>> dropped;
    // Walks the whole 16-bit id range. The counter is wider than the id, because a 16-bit one
    // would wrap after 0xFFFF and the loop would never end.
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
        const CHandle<CEntity> entity = Entities().GetEntityById(static_cast<std::uint16_t>(id));
        if (entity.Get() && entity.Get()->GetName() == "DMG_VICTIM" && (entity.Get()->GetPosition() - at).Length() < 3.0f)
            dropped.push_back(entity);
    }
    ASSERT_EQ(dropped.size(), 2u);
    for (const CHandle<CEntity>& drop : dropped) {
        const auto* body = dynamic_cast<CComponentPhysic*>(drop.Get()->GetComponent(COMPONENT_PHYSIC));
        ASSERT_NE(body, nullptr);
        // Read before any world step, so gravity has not yet changed the upward speed.
        const CVector3 velocity = body->GetLinearVelocity();
        EXPECT_NEAR(velocity.x, 2.0f, 1e-3f);
        EXPECT_NEAR(velocity.y, 5.0f, 1e-3f);
        EXPECT_NEAR(velocity.z, 0.0f, 1e-3f);
        EXPECT_NEAR(drop.Get()->GetPosition().y, at.y + 0.5f, 1e-3f) << "USE_OFFSET lifts the drop";
    }
}

TEST_F(UsableWorld, TheAllPlayersSphereMeetsOnlyCharacters)
{
    CComponentUsableCompound* gate = Usable(Spawn("USE_GATE", {20.0f, 0.0f, 0.0f}));
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(gate->GetAllPlayersBody(), nullptr);
    EXPECT_EQ(gate->GetAllPlayersBody()->GetCollisionMask(), 1u);
    // A sensor reports who is inside without pushing anybody, so players can walk into the sphere
    // freely.
    EXPECT_NE(gate->GetAllPlayersBody()->GetFlags() & PHYSIC_BODY_SENSOR, 0u);
}

TEST_F(UsableWorld, TheLastChargeOfThePlankTakesItsBodyAway)
{
    const CHandle<CEntity> plank = Spawn("USE_PLANK");
    IComponent* physic = plank.Get()->GetComponent(COMPONENT_PHYSIC);
    ASSERT_NE(physic, nullptr);
    ASSERT_TRUE(Usable(plank)->Use(Hero(0)));
    // The body is disabled, not removed: the component fetched before the use is still there to be
    // asked.
    EXPECT_FALSE(physic->IsEnabled());
}

TEST_F(UsableWorld, ATeamMateRaisesAFallenPlayerAndNobodyElseCan)
{
    const CHandle<CEntity> fallen = Victim("USE_FALLEN", {}, {{"HEALTH", 100.0f}});
    // With an owner the victim counts as a player's entity, which is what a team mate is able to
    // raise.
    fallen.Get()->SetOwnerPlayerIndex(1);
    const CHandle<CEntity> mate = Hero(0, {1.0f, 0.0f, 0.0f});
    const CHandle<CEntity> foe = Victim("DMG_VICTIM", {2.0f, 0.0f, 0.0f});
    CComponentUsableCompound* usable = Usable(fallen);
    ASSERT_NE(usable, nullptr);
    // Enabled by hand, so that the refusal below comes from the player being alive and not from a
    // disabled usable.
    usable->SetEnabled(true);
    EXPECT_FALSE(usable->CanBeUsedBy(mate)) << "still alive";
    // 1000 damage against 100 health leaves no doubt about the death, and the next line checks
    // that a corpse remains to be raised.
    Hit(fallen, foe, 1000, Certain());
    ASSERT_EQ(Health(fallen)->GetDeathState(), CComponentTakeDamage::DEATH_STATE_CORPSE);
    usable->SetEnabled(true);
    // The fallen player itself and the foe are refused in the same state in which the mate is
    // accepted, so only the user makes the difference.
    EXPECT_FALSE(usable->CanBeUsedBy(fallen));
    EXPECT_FALSE(usable->CanBeUsedBy(foe));
    ASSERT_TRUE(usable->CanBeUsedBy(mate));
    ASSERT_TRUE(usable->Use(mate));
    // Raising is a timed use, so the player is not alive again right after Use. 62 updates are
    // slightly more than two seconds.
    for (int i = 0; i < 62; ++i)
        usable->Update(kTick);
    EXPECT_EQ(Health(fallen)->GetDeathState(), CComponentTakeDamage::DEATH_STATE_ALIVE);
}

} // namespace
