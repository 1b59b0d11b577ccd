#pragma once
// The damage world with the game's level machines: movers, magnets, the
// fence, the energy ball, the wall bouncer, synchronization, cannons and
// spike traps, with the shooting they use. Lag compensation is off, so that
// velocity changes apply at once.

#include "game/components/ComponentParams.h"
#include "game/session/NetSwitches.h"
#include "game/world/physics/PhysicContact.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MachinesTest {

// Away from the avatars the world makes at the origin.
constexpr CVector3 kHere{40.0f, 0.0f, 40.0f};

class MachinesWorld : public DamageTest::DamageWorld {
protected:
    static constexpr EComponentType kRealTypes[] = {
        COMPONENT_BUMPER,          COMPONENT_ACCELERATOR,     COMPONENT_MAGNET,       COMPONENT_ELECTRIC_FENCE,
        COMPONENT_ENERGYBALL,      COMPONENT_BRAIN_WALL_BOUNCE, COMPONENT_SYNCHRONIZATION, COMPONENT_BRAIN_CANNON,
        COMPONENT_BRAIN_SPIKES_BLOCK, COMPONENT_BRAIN_SPIKES, COMPONENT_SHOOT};

    MachinesWorld()
    {
        for (const EComponentType type : kRealTypes)
            UseGameClasses(type);
    }
    void SetUp() override
    {
        SetLagCompensationEnabled(false);
        DamageWorld::SetUp();
    }
    void TearDown() override
    {
        DamageWorld::TearDown();
        SetLagCompensationEnabled(true);
    }

    // With a sync index and a zone.
    CHandle<CEntity> Place(const std::string& name, const CVector3& at, std::uint32_t syncIndex = 0,
                           std::int32_t zone = -1, const CVector3& velocity = {},
                           const CHandle<CEntity>& parent = {})
    {
        const CHandle<CEntity> spawned = Entities().SpawnEntityWithDefaultTeam(
            name, at, velocity, parent, zone, CComponentParamsMap(), 0, false, syncIndex, 0);
        EXPECT_TRUE(spawned.IsValid()) << name;
        return spawned;
    }
    template <class T> static T* Get(const CHandle<CEntity>& entity, EComponentType type)
    {
        return entity.Get() ? dynamic_cast<T*>(entity.Get()->GetComponent(type)) : nullptr;
    }
    // A touch of the other on one of the own bodies.
    static SPhysicContactEx Touch(const CHandle<CEntity>& other, CPhysicBody* ownBody = nullptr)
    {
        const std::int32_t group = other.Get() ? other.Get()->GetCollisionGroup() : 0;
        return SPhysicContactEx(other, nullptr, ownBody, group, false, CVector3(), CVector3(), false, CVector3());
    }
    static CVector3 Velocity(const CHandle<CEntity>& entity) { return entity.Get()->GetVelocity(); }
    // The entities made since the last MarkShots: the cannons' projectiles.
    void MarkShots() { shotBaseline = Entities().GetEntityCount(); }
    std::size_t Shots() { return Entities().GetEntityCount() - shotBaseline; }
    void TickFor(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kTick)
            Tick();
    }

    std::size_t shotBaseline = 0;
};

} // namespace MachinesTest
