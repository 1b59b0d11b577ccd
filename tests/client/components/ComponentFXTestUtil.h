/*
 * Builds a whole client world out of text. SetUp turns each pair from the suite's Archetypes()
 * into a definition file, packs it with compiled models and tiny effect definitions, then starts
 * the world, loads the archetypes and resolves their bases. Tests build a snapshot with State,
 * feed it through Apply and fetch the component under test with Component. The random generator
 * and the environment effects flag are global, so they are saved on the way in and restored on the
 * way out. The world is shut down before its archetypes are cleared, and the base fixture goes
 * last.
 */
#pragma once
// A client world over the recording device for the light and FX tests: its
// own meta manager (so debris reaches the world's debris manager), the
// test's archetypes, particle systems, decals, rays, debris and models in
// one pack, and snapshot entities applied through its entity manager.

#include "client/components/ClientComponentRegistry.h"
#include "core/math/Random.h"
#include "engine/scene/nodes/DrawableEngineNode.h"
#include "game/components/ClientComponentDefs.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientStateStandins.h"
#include "game/world/ClientWorld.h"
#include "game/world/DebrisManager.h"
#include "tests/engine/scene/models/ModelInstanceTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace FXTest {

// Used for every particle system file in the pack, so tests tell systems apart by name or
// accessor, not by how they behave.
inline const char* const kSystem =
    "*PARTICLE_SYSTEM { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *EMIT_RATE 20 *LIFE 0.5 } } }";
inline const char* const kRay = "*RAYS { { *SUBS_PER_METER 1 *WIDTH 0.5 *NOISE_SCALE_X 0 *NOISE_SCALE_Y 0 } }";

// The test archetypes: a name and its component blocks.
using SArchetypes = std::vector<std::pair<std::string, std::string>>;

class CFXWorldFixture : public ModelInstanceTest::ModelInstanceFixture {
protected:
    // The archetypes a test suite needs, each with a DYNAMIC_SMALL profile.
    virtual SArchetypes Archetypes() const = 0;

    void SetUp() override
    {
        ModelInstanceFixture::SetUp();
        // Saved ahead of the first ASSERT. A fatal failure leaves SetUp early, yet GoogleTest
        // still runs TearDown, which then has real values to restore.
        savedRandom = GetGlobalRandom();
        GetGlobalRandom().SetSeed(77);
        previousEffects = GetEnvironmentEffectsFlagStandin();
        SetEnvironmentEffectsFlagStandin(true);
        RegisterClientComponents();
        const ModelTest::Bytes figure = Compile(ModelInstanceTest::kFigure);
        const ModelTest::Bytes crate = Compile(ModelInstanceTest::kCrate);
        ASSERT_FALSE(figure.empty());
        ASSERT_FALSE(crate.empty());
        // Compiled models are binary. Building the strings from iterator pairs keeps any zero
        // bytes inside them.
        std::vector<std::pair<std::string, std::string>> files = {
            {"Models/Main.mdl", std::string(figure.begin(), figure.end())},
            {"Models/Hat.mdl", std::string(crate.begin(), crate.end())},
            {CComponentVisualizationDef::kDefaultRogueLikeModel, std::string(crate.begin(), crate.end())},
            {"ParticleSystems/T/Main.ps", kSystem},
            {"ParticleSystems/T/Rogue.ps", kSystem},
            {"ParticleSystems/T/Off.ps", kSystem},
            {"ParticleSystems/T/Bone.ps", kSystem},
            {"Decals/T/Mark.def", "// no map at all\n"},
            {"Rays/T/Beam.def", kRay},
            {"Debris/T/Crate.def", "*FRAGMENTS { { *MODEL \"Models/Hat.mdl\" } }"},
        };
        // FX_BEAM, for example, becomes Archetypes/T/FX_BEAM.def. The loads below use that path,
        // while Get looks up the bare name written inside the file.
        for (const auto& [name, components] : Archetypes())
            files.push_back({"Archetypes/T/" + name + ".def", "*ROGUE_LIKE_TEXTURE \"\"\n*NAME \"" + name +
                                                                  "\" *ENTITY_PROFILE \"DYNAMIC_SMALL\"\n*COMPONENTS {\n" +
                                                                  components + "\n}\n"});
        WritePack(files);
        ASSERT_TRUE(world.Init());
        for (const auto& [name, components] : Archetypes())
            ASSERT_NE(world.GetArchetypeManager().LoadArchetypeFile(("Archetypes/T/" + name + ".def").c_str()),
                      nullptr)
                << name;
        ASSERT_TRUE(world.GetArchetypeManager().ResolveAllBases());
    }
    void TearDown() override
    {
        // Entities go while the particle and decal managers still exist; whatever remains in those
        // managers is cleared afterwards.
        world.Shutdown();
        world.GetArchetypeManager().Clear();
        // The debris holds model instances: gone while the rasterizer is.
        if (CDebrisManager* debris = world.GetDebrisManager())
            debris->Shutdown();
        if (particles)
            particles->DestroyAll();
        if (decals)
            decals->ClearAll();
        SetEnvironmentEffectsFlagStandin(previousEffects);
        GetGlobalRandom() = savedRandom;
        ModelInstanceFixture::TearDown();
    }

    CClientEntityManager& Manager() { return world.GetEntityManager(); }
    const CArchetype* Get(const std::string& name) { return world.GetArchetypeManager().FindArchetype(name); }
    // Describes an active, visible entity with no parent and no owning player. The position goes
    // through 16-bit packing, so compare it with a tolerance. An unknown archetype gives id 0xFFFF
    // and no failure here.
    SNetEntityState State(const std::string& archetype, const CVector3& position = {0.0f, 0.0f, 0.0f})
    {
        SNetEntityState state{};
        state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
        const CArchetype* found = Get(archetype);
        state.archetypeId = found ? static_cast<std::uint16_t>(found->GetId()) : 0xFFFF;
        PackVector3Short(position, state.position);
        state.parentId = 0xFFFF;
        state.ownerPlayerIndex = 255;
        return state;
    }
    // Creates the entity on the first call for an id and updates it on later ones. The lookup
    // accepts any entity state, so hidden entities are returned too.
    CClientEntity* Apply(std::uint16_t id, const SNetEntityState& state)
    {
        Manager().ApplyEntityState(id, state, Manager().GetApplyCounter(), 0);
        return Manager().GetEntityAnyState(id).Get();
    }
    // Null for a null entity, a missing component or one of another class, so a single check in
    // the test covers all three.
    template <typename T> static T* Component(CClientEntity* entity, EComponentType type)
    {
        return entity ? dynamic_cast<T*>(entity->GetComponent(type)) : nullptr;
    }
    // Whether draw() submitted the node this frame.
    template <typename F> static bool Submits(const Engine::CDrawableEngineNode* node, F&& draw)
    {
        constexpr std::uint32_t kMark = 0xDEADu;
        auto* writable = const_cast<Engine::CDrawableEngineNode*>(node);
        // Overwrites the node's stamp before drawing, so a change afterwards can only come from
        // draw(). The old stamp is not put back.
        writable->SetSubmitStamp(kMark);
        const std::uint32_t frame = writable->GetFrameStamp();
        draw();
        // Either stamp changing counts as a submit, so a new submit stamp that happened to equal
        // the mark would still show if the frame stamp had moved.
        return writable->GetSubmitStamp() != kMark || writable->GetFrameStamp() != frame;
    }

    CClientWorld world{nullptr, nullptr, nullptr};
    CRandom savedRandom;
    bool previousEffects = true;
};

} // namespace FXTest
