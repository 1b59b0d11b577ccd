// The FX component in a client world over the recording device: its
// definition's keys and resources, the particle systems it places and
// switches, the decals it leaves, the debris it throws, what it hangs on
// bones, the animation events it takes, and what becomes of its particles
// when the entity goes.

#include "anim/AnimEvent.h"
#include "client/components/ComponentFX.h"
#include "client/components/ComponentVisualization.h"
#include "engine/particles/EmitterInst.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/world/DebrisManager.h"
#include "tests/client/components/ComponentFXTestUtil.h"
#include "tests/game/components/ClientComponentTestUtil.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// One frame at thirty a second, about 0.0333 s. The decal repeats of 0.1 and 0.01 below are chosen
// against it, so a change here shifts the expected decal counts and timers.
constexpr float kStep = 1.0f / 30.0f;

// The world's rogue-like flag needs a generated level; the tests set it here.
bool& RogueLike()
{
    // Outlives any single test, so the fixture clears it both before and after each one.
    static bool on = false;
    return on;
}

// Answers the level question from the test's flag on every call, so a test can change the mode
// while an entity lives and the component sees it at its next check.
class CTestFX final : public CComponentFX {
public:
    using CComponentFX::CComponentFX;

protected:
    bool IsRogueLikeLevel() const override { return RogueLike(); }
};

// Registered under COMPONENT_FX for the length of a test, so entities built from archetypes get a
// CTestFX. Looking them up as CComponentFX still works, since CTestFX derives from it.
IClientComponent* MakeTestFX(CClientEntity* owner, const IComponentDef* def) { return new CTestFX(owner, def); }

// Wraps bare keys in a component block: "*SCALE_X 2" becomes { *COMPONENT "FX" *PARAMS { *SCALE_X
// 2 } }.
std::string FX(const std::string& params) { return "{ *COMPONENT \"FX\" *PARAMS { " + params + " } }"; }

// Three separate resource names, one for each accessor the tests read. The offset of 1 lets the
// reset test see that a state at height 0 puts the systems at height 1.
const char* const kThree = "*PARTICLE_SYSTEM \"ParticleSystems/T/Main.ps\" "
                           "*ROGUE_LIKE_PARTICLE_SYSTEM \"ParticleSystems/T/Rogue.ps\" "
                           "*PARTICLE_SYSTEM_ON_DISABLE \"ParticleSystems/T/Off.ps\" *OFFSET_Y 1";

class ComponentFXWorld : public FXTest::CFXWorldFixture {
protected:
    FXTest::SArchetypes Archetypes() const override
    {
        // FX_STAYS differs from FX_THREE only in *CONVERT_TO_FREE, so a different outcome on
        // removal comes from that key alone. FX_BONES gives one particle resource to two bones on
        // purpose, to make the two entries collide, and it needs the VISUALIZATION block for a
        // model to hang things on.
        return {
            {"FX_THREE", FX(kThree)},
            {"FX_STAYS", FX(std::string(kThree) + " *CONVERT_TO_FREE 0")},
            {"FX_OWN_DECAL", FX("*DECAL \"Decals/T/Mark.def\" *DECAL_LIFE 0 *DECAL_REPEAT 0.1")},
            {"FX_FAST_DECALS", FX("*DECAL \"Decals/T/Mark.def\" *DECAL_REPEAT 0.01")},
            {"FX_TRAIL", FX("*DECAL \"Decals/T/Mark.def\" *DECAL_ON_DIST 1 *DECAL_DISTANCE 5")},
            {"FX_TRAIL_ZERO", FX("*DECAL \"Decals/T/Mark.def\" *DECAL_ON_DIST 1 *DECAL_DISTANCE 0")},
            {"FX_DEBRIS", FX("*DEBRIS \"Debris/T/Crate.def\" *DEBRIS_LIFE 3")},
            {"FX_BEAM", FX("*RAY_EFFECT \"Rays/T/Beam.def\"")},
            {"FX_NOTHING", FX("*SCALE_X 2")},
            {"FX_BONES",
             "{ *COMPONENT \"VISUALIZATION\" *PARAMS { *MODEL \"Models/Main.mdl\" *APPEAR_ARQ \"\" } }\n" +
                 FX("*ATTACHS { { *BONE \"head\" *TYPE \"PARTICLE\" *RESOURCE \"ParticleSystems/T/Bone.ps\" } "
                    "{ *BONE \"spine\" *TYPE \"PARTICLE\" *RESOURCE \"ParticleSystems/T/Bone.ps\" } "
                    "{ *BONE \"head\" *TYPE \"MODEL\" *RESOURCE \"Models/Hat.mdl\" } { *TYPE \"NONE\" } }")},
        };
    }
    void SetUp() override
    {
        // Cleared before the world is built, so a flag left set elsewhere cannot affect entities
        // made in this test.
        RogueLike() = false;
        CFXWorldFixture::SetUp();
        // After the registry's own classes.
        fxClass = std::make_unique<ClientComponentTest::CScopedClientClass>(COMPONENT_FX, &MakeTestFX);
    }
    void TearDown() override
    {
        // The world and its entities go first; only then is the test's FX class taken out of the
        // registry.
        CFXWorldFixture::TearDown();
        fxClass.reset();
        RogueLike() = false;
    }

    // Creates the entity by applying a snapshot and returns its FX component, or null if there is
    // none. The entity itself stays in the member, which a second call overwrites.
    CComponentFX* Make(std::uint16_t id, const std::string& archetype, const CVector3& at = {2.0f, 0.0f, 3.0f})
    {
        entity = Apply(id, State(archetype, at));
        return Component<CComponentFX>(entity, COMPONENT_FX);
    }

    CClientEntity* entity = nullptr;
    std::unique_ptr<ClientComponentTest::CScopedClientClass> fxClass;
};

// True only if the node is active and its root emitter is emitting. A null system, a missing node
// and a missing root all count as not emitting, so a test expecting false should first assert that
// the system exists.
bool IsEmitting(const Engine::CEngineParticleWrapper* system)
{
    Engine::CParticleSysInst* node = system ? system->GetNode() : nullptr;
    return node && node->GetState() == Engine::EMITTER_STATE_ACTIVE && node->GetRoot() &&
           node->GetRoot()->IsEmitting();
}

} // namespace

TEST(FXDef, KeysTheirDefaultsAndTheAttachmentKinds)
{
    // Load is used on its own here, so no archetype manager is needed. The block holds only a key
    // with no matching field, which leaves the defaults to be read back.
    CComponentFXDef empty(nullptr);
    ASSERT_TRUE(empty.Load(ComponentTest::ParseBlock("*UNUSED 0"), "T"));
    EXPECT_FLOAT_EQ(empty.decalLife, 5.0f);
    EXPECT_FLOAT_EQ(empty.debrisLife, 10.0f);
    EXPECT_TRUE(empty.convertToFree);
    EXPECT_TRUE(empty.attach);
    EXPECT_TRUE(empty.decalRandomRotation);
    EXPECT_FALSE(empty.decalOnDistance);
    EXPECT_TRUE(empty.attachments.empty());

    CComponentFXDef def(nullptr);
    ASSERT_TRUE(def.Load(ComponentTest::ParseBlock(
                             "*COLOR_G 0.5 *ROGUE_LIKE_SCALE_Z 3 *DECAL_LIFE 0 *DEBRIS_MAX_FORCE 4 *ATTACH 0 "
                             "*ATTACHS { { *BONE \"a\" *TYPE \"PARTICLE\" *RESOURCE \"P\" } { *TYPE \"MODEL\" } "
                             "{ *TYPE \"model\" *RESOURCE \"M\" } { *TYPE \"PARTICLES\" } { } }"),
                         "T"));
    EXPECT_FLOAT_EQ(def.colour.g, 0.5f);
    // Only the green channel was given, so red keeps its default of 1.
    EXPECT_FLOAT_EQ(def.colour.r, 1.0f);
    EXPECT_FLOAT_EQ(def.rogueLikeScale.z, 3.0f);
    EXPECT_FLOAT_EQ(def.decalLife, 0.0f);
    EXPECT_FLOAT_EQ(def.debrisMaxForce, 4.0f);
    EXPECT_FALSE(def.attach);
    ASSERT_EQ(def.attachments.size(), 5u);
    // Type names match exactly, case included: "model" and "PARTICLES" become NONE, as does an
    // empty entry. A MODEL without a resource keeps its type, and entries of type NONE still take
    // a place in the list, hence five.
    const EFXType kinds[] = {FX_TYPE_PARTICLE, FX_TYPE_MODEL, FX_TYPE_NONE, FX_TYPE_NONE, FX_TYPE_NONE};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(def.attachments[i].type, kinds[i]) << i;
    EXPECT_EQ(def.attachments[0].bone, "a");
    EXPECT_EQ(def.attachments[0].resource, "P");
    EXPECT_EQ(FXTypeFromName(nullptr), FX_TYPE_NONE);
}

TEST(FXDef, ANoneAttachmentWithAResourceFailsAndOneWithoutIsIgnored)
{
    // Counts the references taken on each resource, logs the requests and refuses the names put in
    // a kind's missing set.
    TestSupport::CFakeMetaManager meta;
    CArchetypeManager manager(&meta, nullptr, nullptr, &CreateClientComponentDef);
    const struct {
        const char* attachs;
        bool acquires;
    } cases[] = {
        {"{ *TYPE \"NONE\" }", true},
        {"{ *TYPE \"NONE\" *RESOURCE \"Models/Hat.mdl\" }", false},
        {"{ *TYPE \"MODEL\" *RESOURCE \"Models/Hat.mdl\" } { *TYPE \"PARTICLE\" *RESOURCE \"P.ps\" }", true},
    };
    for (const auto& c : cases) {
        CComponentFXDef def(&manager);
        ASSERT_TRUE(def.Load(ComponentTest::ParseBlock(std::string("*ATTACHS { ") + c.attachs + " }"), "T"));
        EXPECT_EQ(def.AcquireCounted(), c.acquires) << c.attachs;
        // Release follows a failed acquire as well as a successful one, and either way every count
        // must come back to zero.
        def.ReleaseCounted();
        EXPECT_EQ(meta.models.Count("Models/Hat.mdl"), 0) << c.attachs;
        EXPECT_EQ(meta.particleSystems.Count("P.ps"), 0) << c.attachs;
    }
    // The first failure stops the walk: nothing after a missing decal is asked for.
    meta.decals.missing.insert("Decals/Gone.def");
    CComponentFXDef def(&manager);
    ASSERT_TRUE(def.Load(ComponentTest::ParseBlock("*PARTICLE_SYSTEM \"A.ps\" *DECAL \"Decals/Gone.def\" "
                                                   "*RAY_EFFECT \"Rays/B.def\""),
                         "T"));
    EXPECT_FALSE(def.AcquireCounted());
    // A failed acquire keeps what it had already taken: the particle system is still held after
    // the decal fails, so the caller has to release even then.
    EXPECT_EQ(meta.particleSystems.Count("A.ps"), 1);
    EXPECT_EQ(meta.rays.log.size(), 0u);
    def.ReleaseCounted();
    EXPECT_EQ(meta.particleSystems.Count("A.ps"), 0);
}

TEST_F(ComponentFXWorld, AnFXBlockWithoutNamesMakesAndDrawsNothing)
{
    CComponentFX* fx = Make(1, "FX_NOTHING");
    ASSERT_NE(fx, nullptr);
    // Counted after creation, so the comparison below covers the update, draw and decal calls; the
    // null checks cover what creation made.
    const std::size_t systems = particles->GetInstanceCount();
    fx->Update(kStep);
    fx->UpdateVisuals(kStep, 0.5f);
    fx->Render(false);
    fx->SpawnDecal();
    EXPECT_EQ(fx->GetParticles(), nullptr);
    EXPECT_EQ(fx->GetDecal(), nullptr);
    EXPECT_EQ(fx->GetRay(), nullptr);
    EXPECT_EQ(particles->GetInstanceCount(), systems);
    EXPECT_EQ(decals->GetLiveDecals().size(), 0u);
}

TEST_F(ComponentFXWorld, DecalsFollowTheirRepeatLifeAndDistance)
{
    // Creation itself leaves the first timed decal, so afterInit is 1 outside rogue-like levels
    // unless the decal is the component's own. For FX_TRAIL at 10 the first frame adds a second
    // decal, and since the entity then stands still the count stays at 2; at 3 the spacing of 5 is
    // not reached. A spacing of 0 is met even without moving, so each frame adds one.
    const struct {
        const char* archetype;
        CVector3 at;
        bool rogueLike;
        std::size_t afterInit;
        std::size_t perFrame[3]; // timed decals after each frame
        bool ownDecal;
    } cases[] = {
        // Life 0: one decal of its own, moved rather than left behind.
        {"FX_OWN_DECAL", {2, 0, 3}, false, 0, {0, 0, 0}, true},
        // A repeat shorter than the frame: one per frame, the rest carried.
        {"FX_FAST_DECALS", {2, 0, 3}, false, 1, {2, 3, 4}, false},
        // The distance counts from the origin: ten metres out, a second decal at once.
        {"FX_TRAIL", {10, 0, 0}, false, 1, {2, 2, 2}, false},
        {"FX_TRAIL", {3, 0, 0}, false, 1, {1, 1, 1}, false},
        {"FX_TRAIL_ZERO", {1, 0, 1}, false, 1, {2, 3, 4}, false},
        // Rogue-like levels get no timed decals.
        {"FX_FAST_DECALS", {2, 0, 3}, true, 0, {0, 0, 0}, false},
    };
    std::uint16_t id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archetype);
        decals->ClearAll();
        // Set before the entity is made, because creation already decides whether to leave a
        // decal.
        RogueLike() = c.rogueLike;
        CComponentFX* fx = Make(id++, c.archetype, c.at);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(decals->GetLiveDecals().size(), c.afterInit);
        EXPECT_EQ(fx->GetDecal() != nullptr, c.ownDecal);
        for (int frame = 0; frame < 3; ++frame) {
            fx->Update(kStep);
            EXPECT_EQ(decals->GetLiveDecals().size(), c.perFrame[frame]) << "frame " << frame;
        }
        // Three frames add up to 0.1 s only to within float rounding, so the timer is checked
        // after a fourth, when the repeat has surely passed.
        if (c.ownDecal) {
            // Four frames pass the 0.1 s repeat once more; still one decal in the world.
            fx->Update(kStep);
            ASSERT_NE(fx->GetDecal(), nullptr);
            // The component's own decal counts here but is absent from the live list, which is why
            // the table expects 0 there.
            EXPECT_EQ(decals->GetDecalCount(), 1u);
            // 0.1333 s elapsed less one repeat of 0.1 leaves about 0.0333.
            EXPECT_NEAR(fx->GetDecalTimer(), 4 * kStep - 0.1f, 1e-5f);
        }
        // Each frame adds 0.0333 and its single decal takes off 0.01, so 0.0233 is carried each
        // time and about 0.07 after three frames.
        if (std::strcmp(c.archetype, "FX_FAST_DECALS") == 0 && !c.rogueLike)
            EXPECT_NEAR(fx->GetDecalTimer(), 3 * (kStep - 0.01f), 1e-5f);
        // The id was already advanced when the entity was made, so this removes the current case's
        // entity before the next one starts.
        Manager().RemoveEntities({static_cast<std::uint16_t>(id - 1)}, false, false);
    }
}

TEST_F(ComponentFXWorld, AnEntityOutOfThePlayersSightLeavesNoDecal)
{
    CComponentFX* fx = Make(3, "FX_FAST_DECALS");
    ASSERT_NE(fx, nullptr);
    SNetEntityState hidden = State("FX_FAST_DECALS");
    hidden.flags &= ~SNetEntityState::kFlagVisible;
    Apply(3, hidden);
    ASSERT_FALSE(entity->IsVisibleFor(false));
    // Creation left a decal while the entity was still visible. It is cleared here so that the
    // count shows only what the hidden entity leaves; a visible one would add a decal in each of
    // the two frames.
    decals->ClearAll();
    fx->Update(kStep);
    fx->Update(kStep);
    EXPECT_EQ(decals->GetLiveDecals().size(), 0u);
}

TEST_F(ComponentFXWorld, DebrisIsThrownOnceAtCreationAndNeverInRogueLikeLevels)
{
    CDebrisManager* debris = world.GetDebrisManager();
    ASSERT_NE(debris, nullptr);
    CComponentFX* fx = Make(1, "FX_DEBRIS");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(debris->GetTimedDebris().size(), 1u);
    for (int i = 0; i < 5; ++i)
        fx->Update(kStep);
    // The last argument asks for a reset, which restarts particle systems but must not throw the
    // debris again.
    fx->ApplySnapshot(State("FX_DEBRIS"), State("FX_DEBRIS"), true);
    EXPECT_EQ(debris->GetTimedDebris().size(), 1u);

    RogueLike() = true;
    ASSERT_NE(Make(2, "FX_DEBRIS"), nullptr);
    // Still the one piece from the first entity, so the second added none.
    EXPECT_EQ(debris->GetTimedDebris().size(), 1u);
}

TEST_F(ComponentFXWorld, TheEffectsBitSwitchesTheMainAndOnDisableSystemsOppositeWays)
{
    CComponentFX* fx = Make(1, "FX_THREE");
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->GetParticles(), nullptr);
    ASSERT_NE(fx->GetRogueLikeParticles(), nullptr);
    ASSERT_NE(fx->GetOnDisableParticles(), nullptr);
    EXPECT_TRUE(IsEmitting(fx->GetParticles()));
    EXPECT_FALSE(IsEmitting(fx->GetOnDisableParticles())) << "idle until the effects go off";

    SNetEntityState off = State("FX_THREE");
    off.flags |= CComponentFX::kEffectsOffFlag;
    // The new state comes first and the previous one second. Without a reset, the switch follows
    // from the effects bit in the new state.
    fx->ApplySnapshot(off, State("FX_THREE"), false);
    EXPECT_FALSE(fx->AreEffectsOn());
    EXPECT_FALSE(IsEmitting(fx->GetParticles()));
    EXPECT_FALSE(IsEmitting(fx->GetRogueLikeParticles()));
    EXPECT_TRUE(IsEmitting(fx->GetOnDisableParticles()));

    fx->ApplySnapshot(State("FX_THREE"), off, false);
    EXPECT_TRUE(fx->AreEffectsOn());
    EXPECT_TRUE(IsEmitting(fx->GetParticles()));
    EXPECT_TRUE(IsEmitting(fx->GetRogueLikeParticles()));
    EXPECT_FALSE(IsEmitting(fx->GetOnDisableParticles()));
}

TEST_F(ComponentFXWorld, AResetRestartsAllThreeSystemsAtTheStatesPosition)
{
    CComponentFX* fx = Make(1, "FX_THREE", {2.0f, 0.0f, 3.0f});
    ASSERT_NE(fx, nullptr);
    // Stopped first, so the restart shows.
    for (Engine::CEngineParticleWrapper* system :
         {fx->GetParticles(), fx->GetRogueLikeParticles(), fx->GetOnDisableParticles()})
        system->StopEmitting();
    // Passed as both the new and the previous state, so no difference between them can cause the
    // restart; only the reset argument can.
    const SNetEntityState moved = State("FX_THREE", {8.0f, 0.0f, -4.0f});
    fx->ApplySnapshot(moved, moved, true);
    for (Engine::CEngineParticleWrapper* system :
         {fx->GetParticles(), fx->GetRogueLikeParticles(), fx->GetOnDisableParticles()}) {
        const CVector3& at = system->GetNode()->GetLocalPosition();
        EXPECT_NEAR(at.x, 8.0f, 0.01f);
        EXPECT_NEAR(at.y, 1.0f, 0.01f) << "with the offset";
        EXPECT_NEAR(at.z, -4.0f, 0.01f);
    }
    EXPECT_TRUE(IsEmitting(fx->GetParticles()));
    EXPECT_TRUE(IsEmitting(fx->GetRogueLikeParticles()));
    // Restarted too, but idle again while the effects are on.
    EXPECT_FALSE(IsEmitting(fx->GetOnDisableParticles()));
    SNetEntityState off = moved;
    off.flags |= CComponentFX::kEffectsOffFlag;
    // A reset with the effects off ends the other way round: the bit still decides which systems
    // run after the restart.
    fx->ApplySnapshot(off, moved, true);
    EXPECT_FALSE(IsEmitting(fx->GetParticles()));
    EXPECT_TRUE(IsEmitting(fx->GetOnDisableParticles()));
}

TEST_F(ComponentFXWorld, RemovalHandsTheVisibleSystemsOverOrDeletesThem)
{
    const struct {
        const char* archetype;
        bool rogueLike;
        bool withImpact;
        std::size_t handedOver;
    } cases[] = {
        // Main and on-disable drift on with the last velocity...
        {"FX_THREE", false, false, 2},
        // ...or stay where they were after an impact.
        {"FX_THREE", false, true, 2},
        // Rogue-like levels delete everything, their own systems included.
        {"FX_THREE", true, false, 0},
        {"FX_STAYS", false, false, 0},
    };
    std::uint16_t id = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.archetype) + (c.rogueLike ? " rogue-like" : "") + (c.withImpact ? " impact" : ""));
        // Systems handed over by the previous case still belong to the manager; destroying them
        // starts the free-running count at zero.
        particles->DestroyAll();
        RogueLike() = c.rogueLike;
        SNetEntityState state = State(c.archetype, {0.0f, 0.0f, 0.0f});
        // Two metres a second along x. Packing into 32 bits may round it, so the expected speed
        // further down is unpacked from the state again.
        state.packedVector = PackVector3Packed32({2.0f, 0.0f, 0.0f});
        CClientEntity* made = Apply(id, state);
        CComponentFX* fx = Component<CComponentFX>(made, COMPONENT_FX);
        ASSERT_NE(fx, nullptr);
        fx->ApplySnapshot(state, state, false);
        // Emitting, so the systems have live particles to hand over.
        for (int i = 0; i < 3; ++i) {
            fx->Update(kStep);
            fx->UpdateVisuals(kStep, 1.0f);
        }
        const std::size_t before = particles->GetInstanceCount();
        Manager().RemoveEntities({id}, c.withImpact, false);
        ++id;
        EXPECT_EQ(particles->GetFreeRunningCount(), c.handedOver);
        // The component held three systems. With two handed over the total falls by one, and with
        // none it falls by three.
        EXPECT_EQ(particles->GetInstanceCount(), before - 3 + c.handedOver) << "the rest deleted";
        if (c.handedOver == 0)
            continue;
        const float startX = particles->GetFreeRunning(0)->GetLocalPosition().x;
        // After 0.1 s a system moving at 2 has gone about 0.2, well clear of the 0.05 tolerance,
        // so drifting and standing still cannot be confused.
        particles->Update(0.1f);
        ASSERT_GT(particles->GetFreeRunningCount(), 0u);
        const float speed = UnpackVector3Packed32(state.packedVector).x;
        EXPECT_NEAR(particles->GetFreeRunning(0)->GetLocalPosition().x - startX, c.withImpact ? 0.0f : speed * 0.1f,
                    0.05f);
    }
}

TEST_F(ComponentFXWorld, BoneAttachmentsAndAnimationEvents)
{
    // Baseline taken before the entity exists; later counts are relative to it, so they include
    // systems that creation made and dropped.
    const std::size_t before = particles->GetInstanceCount();
    CComponentFX* fx = Make(1, "FX_BONES");
    ASSERT_NE(fx, nullptr);
    auto* visualization = Component<CComponentVisualization>(entity, COMPONENT_VISUALIZATION);
    ASSERT_NE(visualization, nullptr);
    Engine::CEngineModelWrapper* model = visualization->GetCurrentModel();
    ASSERT_NE(model, nullptr);

    // Two entries of one name: the later is kept, the earlier is off the
    // model and gone; the NONE entry made nothing.
    ASSERT_EQ(fx->GetAttachedParticles().size(), 1u);
    EXPECT_EQ(particles->GetInstanceCount(), before + 1);
    const Engine::CEngineParticleWrapper* kept = fx->GetAttachedParticles().begin()->second;
    EXPECT_EQ(kept->GetNode()->GetParent() != nullptr, true);
    ASSERT_EQ(fx->GetAttachedModels().size(), 1u);
    EXPECT_NE(fx->GetAttachedModels().begin()->second->GetNode()->GetParent(), nullptr);

    Anim::SAnimEvent attach;
    // The event carries the resource name in params and the bone in params2.
    attach.type = Anim::ANIM_EVENT_ATTACH_PARTICLE;
    std::strcpy(attach.params, "ParticleSystems/T/Main.ps");
    std::strcpy(attach.params2, "head");
    fx->OnAnimEvent(attach);
    EXPECT_EQ(fx->GetAttachedParticles().size(), 2u);
    const Engine::CEngineParticleWrapper* hung = fx->GetAttachedParticles().at("ParticleSystems/T/Main.ps");
    EXPECT_NE(hung->GetNode()->GetParent(), nullptr);
    // The same name again does nothing.
    fx->OnAnimEvent(attach);
    EXPECT_EQ(fx->GetAttachedParticles().size(), 2u);
    EXPECT_EQ(particles->GetInstanceCount(), before + 2);
    // The name alone decides, so asking for another bone is refused too and the system stays on
    // the head.
    EXPECT_FALSE(fx->AttachParticle("ParticleSystems/T/Main.ps", "spine"));

    Anim::SAnimEvent detach;
    detach.type = Anim::ANIM_EVENT_DETTACH_PARTICLE;
    // Detaching a name that is not attached must leave the others alone.
    std::strcpy(detach.params, "ParticleSystems/T/Nowhere.ps");
    fx->OnAnimEvent(detach);
    EXPECT_EQ(fx->GetAttachedParticles().size(), 2u);
    std::strcpy(detach.params, "ParticleSystems/T/Main.ps");
    fx->OnAnimEvent(detach);
    EXPECT_EQ(fx->GetAttachedParticles().size(), 1u);
    EXPECT_EQ(particles->GetInstanceCount(), before + 1);
    // The event above already removed it, so a second detach reports false.
    EXPECT_FALSE(fx->DetachParticle("ParticleSystems/T/Main.ps"));

    // A placed system belongs to the manager; none in rogue-like levels.
    Anim::SAnimEvent burst;
    // Unlike an attached system, this one goes into the manager's free-running count and the
    // component keeps no entry for it.
    burst.type = Anim::ANIM_EVENT_PARTICLE_INSTANCE;
    std::strcpy(burst.params, "ParticleSystems/T/Bone.ps");
    fx->OnAnimEvent(burst);
    EXPECT_EQ(particles->GetFreeRunningCount(), 1u);
    // Changed on a living entity: the level is asked about at each event, so the second burst adds
    // nothing.
    RogueLike() = true;
    fx->OnAnimEvent(burst);
    EXPECT_EQ(particles->GetFreeRunningCount(), 1u);
}

TEST_F(ComponentFXWorld, ABeamIsDrawnOnlyWhileTheParentLives)
{
    // The parent's archetype names no effect resources, so the beam is the only effect in the
    // scene.
    CClientEntity* parent = Apply(5, State("FX_NOTHING", {6.0f, 0.0f, 0.0f}));
    ASSERT_NE(parent, nullptr);
    SNetEntityState child = State("FX_BEAM", {0.0f, 0.0f, 0.0f});
    child.parentId = 5;
    CClientEntity* made = Apply(6, child);
    CComponentFX* fx = Component<CComponentFX>(made, COMPONENT_FX);
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->GetRay(), nullptr);
    fx->Update(kStep);
    EXPECT_TRUE(fx->RayHasEnd());
    // The beam ends at the parent's position, 6 along x.
    EXPECT_NEAR(fx->GetRay()->GetPendingEndTransform().position.x, 6.0f, 1e-4f);
    EXPECT_TRUE(Submits(fx->GetRay()->GetNode(), [&] { fx->Render(false); }));

    // Only the parent goes. The child still carries id 5, and its next update has to find that
    // nobody answers to it.
    Manager().RemoveEntities({5}, false, false);
    fx->Update(kStep);
    EXPECT_FALSE(fx->RayHasEnd());
    // The ray object still exists; without an end it is simply not submitted.
    EXPECT_FALSE(Submits(fx->GetRay()->GetNode(), [&] { fx->Render(false); }));

    // A parent id that names nobody leaves the beam unattached.
    SNetEntityState orphan = State("FX_BEAM");
    orphan.parentId = 77;
    CComponentFX* lone = Component<CComponentFX>(Apply(7, orphan), COMPONENT_FX);
    ASSERT_NE(lone, nullptr);
    lone->Update(kStep);
    EXPECT_FALSE(lone->RayHasEnd());
}
