#pragma once
// What the usable and door client tests share: one entity's client
// component, made from a definition read from text, fed scripted snapshots
// of its two flag words and updated at 30 steps a second beside a local
// player.

#include "game/components/SnapshotLayout.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/physics/PhysicWorld.h"
#include "tests/game/components/ComponentTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ScriptedClient {

inline constexpr float kStep = 1.0f / 30.0f;

inline SNetEntityState State(std::uint32_t word0, std::uint32_t word1 = 0)
{
    SNetEntityState state;
    state.*SnapshotLayout::kFlags = word0;
    state.*SnapshotLayout::kFlags2 = word1;
    return state;
}

// TComponent is the recording twin of the component under test; it points
// at the local player through its `local` member.
template <typename TDef, typename TComponent> class CScriptedClientTest : public ::testing::Test {
protected:
    // The entity's id and place, and the way the local player stands off it.
    CScriptedClientTest(std::uint16_t id, const CVector3& at, const CVector3& away)
        : entity{nullptr, id, 0xFFFF, 255, at, 0.0f, 2, 0, false}, awayAxis(away)
    {
    }

    // A fresh definition of the keys in params and its component beside the
    // local player; before changes the component ahead of its Init.
    template <typename F> bool MakeComponent(const std::string& params, const char* archetype, F&& before)
    {
        component.reset();
        def = std::make_unique<TDef>(&manager);
        EXPECT_TRUE(def->Load(ComponentTest::ParseBlock("*X 0 " + params), archetype));
        component = std::make_unique<TComponent>(&entity, def.get());
        component->local = &local;
        before(*component);
        return component->Init(0);
    }
    void Apply(const SNetEntityState& state, bool reset = false)
    {
        component->ApplySnapshot(state, previous, reset);
        previous = state;
    }
    void Run(float seconds)
    {
        const int steps = static_cast<int>(seconds * 30.0f + 0.5f);
        for (int i = 0; i < steps; ++i)
            component->Update(kStep);
    }
    void PlaceLocal(float distance) { local.SetPosition(entity.GetPosition() + awayAxis * distance); }

    // Definitions that make shapes make them in a physics world.
    CPhysicWorld physics{true};
    CArchetypeManager manager{nullptr, &physics, nullptr, nullptr};
    CClientEntity entity;
    CClientEntity local{nullptr, 1, 0xFFFF, 0, CVector3(), 0.0f, 1, 0, false};
    std::unique_ptr<TDef> def;
    std::unique_ptr<TComponent> component;
    SNetEntityState previous;

private:
    CVector3 awayAxis;
};

} // namespace ScriptedClient
