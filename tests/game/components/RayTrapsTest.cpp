// The damage-ray object carried and put down, its ray and its pull, and the
// slow totems' links, their ray and the cap of four per parent.

#include "core/defs/ParamMap.h"
#include "game/components/combat/ComponentBrainTotemSlow.h"
#include "game/components/combat/ComponentDamageRay.h"
#include "game/world/WorldEvent.h"
#include "tests/game/components/TowersTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace TowersTest;

// Both brains sit in the same COMPONENT_BRAIN slot, so the archetype a test placed decides which
// of Ray and Totem fits. Picking up and putting down are played as world events alone, and the
// carrier is told to the object by the second id of the first event.
class RayTraps : public TowersWorld {
protected:
    static CComponentDamageRay* Ray(const CHandle<CEntity>& e) { return Get<CComponentDamageRay>(e, COMPONENT_BRAIN); }
    static CComponentBrainTotemSlow* Totem(const CHandle<CEntity>& e)
    {
        return Get<CComponentBrainTotemSlow>(e, COMPONENT_BRAIN);
    }
    // The new brains hear the world from its next step on.
    void Picked(const CHandle<CEntity>& object, const CHandle<CEntity>& carrier)
    {
        Step();
        world.BroadcastWorldEvent(
            SWorldEvent(WORLD_EVENT_ENTITY_PICKED, object.Get()->GetId(), carrier.Get()->GetId()));
    }
    // Unlike Picked it makes no step first, so a newly placed object has to go through Picked
    // before this.
    void Dropped(const CHandle<CEntity>& object)
    {
        world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_DROPPED, object.Get()->GetId()));
    }
    // A missing parameter fails the test without stopping it, as a fatal assertion cannot be used
    // in a function that returns a value; the caller then compares against 0.
    static float Param(const CBuff& buff, const char* name)
    {
        float value = 0.0f;
        EXPECT_TRUE(buff.GetParams().TryGetFloat(name, value)) << name;
        return value;
    }
};

TEST_F(RayTraps, APutDownObjectElectrocutesTheFoesBetweenItAndItsCarrier)
{
    const CHandle<CEntity> hero = Place("TWR_HERO", kHere);
    const CHandle<CEntity> object = Place("TWR_DAMAGE_RAY", kHere + CVector3(4, 0, 0));
    // The line runs along x from 0 to 4. This grunt is half a unit off it and must still be hit,
    // the next one is two units off and must not, so the pair brackets the ray's width.
    const CHandle<CEntity> between = Place("TWR_GRUNT", kHere + CVector3(2, 0, 0.5f));
    const CHandle<CEntity> aside = Place("TWR_GRUNT", kHere + CVector3(2, 0, 2));
    const CHandle<CEntity> friendOnTheLine = Place("TWR_HERO", kHere + CVector3(3, 0, 0));

    Picked(object, hero);
    TickFor(0.5f);
    EXPECT_EQ(Ray(object)->GetCarrier(), hero);
    EXPECT_FALSE(Alive(Ray(object)->GetRay()));
    EXPECT_TRUE(BuffsNamed(between, "ELECTROCUTE").empty());

    // Another object's drop is not this one's.
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_DROPPED, hero.Get()->GetId()));
    Tick();
    EXPECT_FALSE(Ray(object)->IsPutDown());

    Dropped(object);
    // Two ticks give the ray a second go at the same grunt; after one tick a single buff would
    // prove nothing.
    Tick();
    Tick();
    ASSERT_TRUE(Alive(Ray(object)->GetRay()));
    EXPECT_EQ(Ray(object)->GetRay().Get()->GetParentHandle(), object);
    // The ray has the object as its parent but stands at the carrier.
    EXPECT_NEAR(DistSq(At(Ray(object)->GetRay()), At(hero)), 0.0f, 1e-8f);
    const std::vector<const CBuff*> shocks = BuffsNamed(between, "ELECTROCUTE");
    ASSERT_EQ(shocks.size(), 1u); // refreshed, not added again
    EXPECT_EQ(shocks[0]->GetSourceId(), hero.Get()->GetId());
    EXPECT_NEAR(shocks[0]->GetRemaining(), CComponentDamageRay::kBuffTime, 0.05f);
    EXPECT_FLOAT_EQ(Param(*shocks[0], "DAMAGE"), 10.0f * 0.5f);
    EXPECT_FLOAT_EQ(Param(*shocks[0], "DAMAGE_TIME"), 0.2f);
    EXPECT_TRUE(BuffsNamed(aside, "ELECTROCUTE").empty());
    EXPECT_TRUE(BuffsNamed(friendOnTheLine, "ELECTROCUTE").empty());

    // Picked up again, the ray goes.
    const CHandle<CEntity> ray = Ray(object)->GetRay();
    Picked(object, hero);
    Tick();
    Entities().FlushPendingDestructions();
    EXPECT_FALSE(Alive(ray));
}

TEST_F(RayTraps, TheObjectIsDraggedBeyondHalfItsReachAndLosesItsRayBeyondIt)
{
    struct SCase {
        float distance;
        float pull; // speed gained towards the carrier in one update
        bool ray;
    };
    // The pull is 0.2 of the distance beyond 5: at 7.5 that is 2.5 * 0.2 = 0.5, at 12 it is 7 *
    // 0.2 = 1.4, and at exactly 5 there is none yet. At 12 the ray is gone while the pull still
    // acts, so losing the one does not end the other.
    const SCase cases[] = {{4.0f, 0.0f, true}, {5.0f, 0.0f, true}, {7.5f, 0.5f, true}, {12.0f, 1.4f, false}};
    int index = 0;
    for (const SCase& c : cases) {
        // Earlier pairs stay in the world, so each case gets its own strip, 40 units further along
        // z.
        const CVector3 at = kHere + CVector3(0, 0, 40.0f * static_cast<float>(index++));
        const CHandle<CEntity> hero = Place("TWR_HERO", at);
        const CHandle<CEntity> object = Place("TWR_DAMAGE_RAY", at + CVector3(c.distance, 0, 0));
        Picked(object, hero);
        Dropped(object);
        Tick();
        const CVector3 velocity = Velocity(object);
        EXPECT_NEAR(velocity.x, -c.pull, 1e-4f) << c.distance;
        EXPECT_NEAR(velocity.z, 0.0f, 1e-4f) << c.distance;
        EXPECT_EQ(Alive(Ray(object)->GetRay()), c.ray) << c.distance;
    }
}

TEST_F(RayTraps, TheObjectsRayEndsWithIt)
{
    const CHandle<CEntity> hero = Place("TWR_HERO", kHere);
    const CHandle<CEntity> object = Place("TWR_DAMAGE_RAY", kHere + CVector3(3, 0, 0));
    Picked(object, hero);
    Dropped(object);
    Tick();
    // Taken while the object lives, since its brain cannot be asked once it is destroyed.
    const CHandle<CEntity> ray = Ray(object)->GetRay();
    ASSERT_TRUE(Alive(ray));
    Entities().DestroyEntityByHandle(object, true, false);
    Entities().FlushPendingDestructions();
    EXPECT_FALSE(Alive(ray));
}

TEST_F(RayTraps, TotemsInARowLinkAsAChainAndSlowTheFoesTheirRaysCross)
{
    const CHandle<CEntity> parent = Place("TWR_TOTEM_PARENT", kHere + CVector3(0, 0, -20));
    std::vector<CHandle<CEntity>> totems;
    for (int i = 0; i < 3; ++i)
        totems.push_back(Place("TOTEM_SLOW", kHere + CVector3(4.0f * static_cast<float>(i), 0, 0), 0, -1, {}, parent));
    const CHandle<CEntity> grunt = Place("TWR_GRUNT", kHere + CVector3(2, 0, 0));
    TickFor(0.5f);
    int links = 0;
    for (const CHandle<CEntity>& totem : totems) {
        const CHandle<CEntity>& linked = Totem(totem)->GetLinked();
        if (!Alive(linked)) {
            EXPECT_FALSE(Alive(Totem(totem)->GetRay()));
            continue;
        }
        ++links;
        EXPECT_NE(Totem(linked)->GetLinked(), totem) << "a pair pointing at each other";
        ASSERT_TRUE(Alive(Totem(totem)->GetRay()));
        EXPECT_NEAR(DistSq(At(Totem(totem)->GetRay()), At(linked) + CVector3(0, 1, 0)), 0.0f, 1e-8f);
    }
    // Three links among three totems, with none linked to itself or to one that links back, can
    // only form a closed ring, so the two ends of the row are linked as well.
    EXPECT_EQ(links, 3);

    const std::vector<const CBuff*> slows = BuffsNamed(grunt, "SLOW_DOWN");
    // At x 2 the grunt lies between the totems at 0 and 4 and also between those at 0 and 8, so
    // more than one ray can cross it. The test therefore asks for at least one slow, not for
    // exactly one.
    ASSERT_FALSE(slows.empty());
    const SParamValue* modifier = slows[0]->GetParams().Find("MODIFIER");
    ASSERT_NE(modifier, nullptr);
    EXPECT_EQ(modifier->kind, SParamValue::kDouble);
    EXPECT_DOUBLE_EQ(modifier->f64, -0.6);
    EXPECT_NEAR(slows[0]->GetRemaining(), CComponentBrainTotemSlow::kBuffTime, 0.05f);

    // A totem's ray ends with it.
    const CHandle<CEntity> ray = Totem(totems[0])->GetRay();
    Entities().DestroyEntityByHandle(totems[0], true, false);
    Entities().FlushPendingDestructions();
    EXPECT_FALSE(Alive(ray));
}

TEST_F(RayTraps, AFifthTotemOfAParentRemovesAnOlderOne)
{
    const CHandle<CEntity> parent = Place("TWR_TOTEM_PARENT", kHere + CVector3(0, 0, -20));
    const CHandle<CEntity> stranger = Place("TWR_TOTEM_PARENT", kHere + CVector3(0, 0, -30));
    std::vector<CHandle<CEntity>> totems;
    const auto place = [&](const CHandle<CEntity>& owner, float x) {
        const CHandle<CEntity> totem = Place("TOTEM_SLOW", kHere + CVector3(x, 0, 0), 0, -1, {}, owner);
        Tick();
        return totem;
    };
    // Placed first, so it is the oldest totem of all. With the four that follow there are five in
    // the world and none may go, which shows that the cap counts per parent.
    const CHandle<CEntity> foreign = place(stranger, -3.0f);
    for (int i = 0; i < 4; ++i)
        totems.push_back(place(parent, 3.0f * static_cast<float>(i)));
    EXPECT_TRUE(std::all_of(totems.begin(), totems.end(), Alive));
    totems.push_back(place(parent, 12.0f));
    const auto alive = std::count_if(totems.begin(), totems.end(), Alive);
    // The newest must be among the four that remain; which older one goes is left open.
    EXPECT_EQ(alive, 4);
    EXPECT_TRUE(Alive(totems.back()));
    EXPECT_TRUE(Alive(foreign));
}

} // namespace
