/*
 * Lets a test launch an archetype with a velocity and a parent, step the world by ticks, and read
 * the outcome from the brain component, the count of live entities or the destruction check.
 * Entities travel as handles and are resolved at each use, so one that vanished during a tick
 * reads as null.
 */
#pragma once
// The navigation world with the game's own projectile, follower, token and
// champion classes and the two action components, and a drop table whose
// gold is CHAMP_LOOT.

#include "game/components/combat/ComponentPhysic.h"
#include "game/world/EntityEvent.h"
#include "game/world/physics/PhysicContact.h"
#include "tests/game/components/NavigationTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace BrainKindsTest {

class BrainKindsWorld : public NavigationTest::NavigationWorld {
protected:
    BrainKindsWorld()
    {
        for (const EComponentType type :
             {COMPONENT_BRAIN_SHOOTSEEK, COMPONENT_BRAIN_ORBIT, COMPONENT_BRAIN_SHOOTBOOMERANG, COMPONENT_BRAIN_CIRCLE,
              COMPONENT_BRAIN_FOLLOWER, COMPONENT_BRAIN_GOTOENTITY, COMPONENT_BRAIN_FLAG, COMPONENT_BRAIN_KOHTOKEN,
              COMPONENT_SPECIAL_ENEMY, COMPONENT_ACTION_ON_EVENT, COMPONENT_ACTION_ON_COLLISION})
            UseGameClasses(type);
    }
    void RegisterMoreClasses() override
    {
        // The base registers its own classes first. The table then written has a single entry
        // holding all the weight, so a draw from it can only give CHAMP_LOOT.
        NavigationWorld::RegisterMoreClasses();
        Rewrite("Archetypes/Drops.def",
                R"({ *TYPE "GOLD" *ENTRIES { { *ARCHETYPE "CHAMP_LOOT" *WEIGHT 1 } } })");
    }

    CHandle<CEntity> Launch(const std::string& name, const CVector3& at, const CVector3& velocity,
                            const CHandle<CEntity>& parent = {})
    {
        // A failed spawn is reported but does not stop the test, so the caller may get an invalid
        // handle back.
        const CHandle<CEntity> spawned =
            Entities().SpawnEntityWithDefaultTeam(name, at, velocity, parent, -1, {}, 0, false, 0, 0);
        EXPECT_TRUE(spawned.IsValid()) << name;
        return spawned;
    }
    template <class T> static T* Brain(const CHandle<CEntity>& entity, EComponentType type)
    {
        // Null when the entity is gone, lacks the component, or has one of another class than T.
        return entity.Get() ? dynamic_cast<T*>(entity.Get()->FindComponent(COMPONENT_BRAIN, type)) : nullptr;
    }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Tick();
    }
    // Gone, or waiting for the flush.
    bool IsGone(const CHandle<CEntity>& entity)
    {
        return entity.Get() == nullptr || Entities().IsPendingDestruction(entity.Get()->GetId());
    }
    // The live entities of an archetype.
    int CountNamed(const std::string& name)
    {
        int count = 0;
        // Stops before 0xFFFF: a 16-bit counter that had to include it would wrap to 0 and never
        // end.
        for (std::uint16_t id = 0; id < 0xFFFF; ++id) {
            const CEntity* entity = Entities().GetEntityById(id).Get();
            count += entity != nullptr && entity->GetName() == name && !Entities().IsPendingDestruction(id) ? 1 : 0;
        }
        return count;
    }
    static SPhysicContactEx Touch(const CHandle<CEntity>& other)
    {
        // Just the other entity is filled in; the remaining fields keep what the default
        // construction gives them.
        SPhysicContactEx contact;
        contact.otherEntity = other;
        return contact;
    }
};

} // namespace BrainKindsTest
