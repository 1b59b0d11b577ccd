// The input manager the aim mark reads its cursor from starts its pad thread.

#include "client/components/ClientComponentRegistry.h"
#include "client/components/ComponentPlayerCircle.h"
#include "core/files/FileSystem.h"
#include "core/input/InputManager.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/ClientMatchManager.h"
#include "game/session/GameSettings.h"
#include "game/session/Snapshot.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/world/ClientWorldStandins.h"
#include "tests/engine/scene/SceneTestUtil.h"
#include "tests/support/FakeMetaManager.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The fake managers, but the rasterizer's own decals, so that the circle's
// definitions name decals its wrappers can be made of.
class CDecalMetaManager final : public IMetaManager {
public:
    IResourceManager* GetModelManager() override { return fake.GetModelManager(); }
    IResourceManager* GetDecalManager() override { return Engine::GetRasterizer()->GetDecalManager(); }
    IResourceManager* GetAnimGraphManager() override { return fake.GetAnimGraphManager(); }
    IResourceManager* GetParticleSystemManager() override { return fake.GetParticleSystemManager(); }
    IResourceManager* GetRayManager() override { return fake.GetRayManager(); }
    IResourceManager* GetTextureManager() override { return fake.GetTextureManager(); }
    IResourceManager* GetGUIManager() override { return fake.GetGUIManager(); }
    IResourceManager* GetSoundBankManager() override { return fake.GetSoundBankManager(); }
    IResourceManager* GetDebrisManager() override { return fake.GetDebrisManager(); }

    TestSupport::CFakeMetaManager fake;
};

// Lets a test switch between mouse and pad in the middle of a run.
class CAimingClient : public CRecordingClientWorldClient {
public:
    bool IsMouseAiming() const override { return mouseAiming; }
    bool mouseAiming = true;
};

constexpr std::uint16_t kLocalId = 30;
constexpr std::uint16_t kOtherId = 31;
constexpr float kStep = 1.0f / 30.0f;

// The client world on the built content and the recording rasterizer, with
// a ringed archetype of the test's own from the save folder.
class PlayerCircle : public SceneTest::CRecordingRasterizerTest {
protected:
    void SetUp() override
    {
        CRecordingRasterizerTest::SetUp();
        RegisterClientComponents();
        ASSERT_TRUE(CreateInputManager());
        save = TestSupport::MakeScratchFolder("fjt-circle");
        ASSERT_FALSE(save.empty());
        std::filesystem::create_directories(save / "Archetypes");
        // The temporary stream closes with this statement, so the file is complete when it is
        // loaded. AIM_SCALE_Y 2 is the aim mark's length, and the distances and alphas expected in
        // the tests follow from it.
        std::ofstream(save / "Archetypes/Ringed.def")
            << "*NAME \"RINGED\"\n*ENTITY_PROFILE \"CHARACTERS\"\n*IS_PLAYER 1\n*COMPONENTS\n{\n"
               "    { *COMPONENT \"PLAYER_CIRCLE\" *PARAMS { *DECAL \"Decals/PlayerCircle.def\" *SCALE_X 1.5\n"
               "        *AIM_DECAL \"Decals/AimMark.def\" *AIM_SCALE_Y 2 } }\n}\n";
        // Must come before the archetype is loaded, as its path is relative and the file exists
        // just in the save folder.
        GetFileSystem()->SetBasePath(save.string());
        ASSERT_TRUE(world->InitClientWorld());
        ringed = world->GetArchetypeManager().LoadArchetypeFile("Archetypes/Ringed.def");
        ASSERT_NE(ringed, nullptr);
    }
    void TearDown() override
    {
        // The world goes first, while the input manager and the rasterizer that its components use
        // still exist.
        world.reset();
        DestroyInputManager();
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(save, ignored);
        CRecordingRasterizerTest::TearDown();
    }

    SNetEntityState State(std::uint8_t playerIndex, std::uint8_t team, const CVector3& at)
    {
        // Starts from zeros, so flags2 has no hidden bit: a state from here is a shown player
        // until a test adds the bit.
        SNetEntityState state{};
        state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
        state.archetypeId = ringed->GetId();
        PackVector3Short(at, state.position);
        state.parentId = 0xFFFF;
        state.ownerPlayerIndex = playerIndex;
        state.team = team;
        return state;
    }
    // Gives null when the entity was not made or has no circle component, so callers check the
    // result before using it.
    CComponentPlayerCircle* Spawn(std::uint16_t id, const SNetEntityState& state)
    {
        world->GetEntityManager().ApplyEntityState(id, state, world->GetEntityManager().GetApplyCounter(), 0);
        CClientEntity* entity = world->GetEntityManager().GetEntityById(id).Get();
        return entity ? dynamic_cast<CComponentPlayerCircle*>(entity->GetComponent(COMPONENT_PLAYER_CIRCLE)) : nullptr;
    }
    // The local player at the origin, under the game camera.
    CComponentPlayerCircle* SpawnLocal(std::uint8_t team = 0)
    {
        // The id is made local before the entity is created, and the camera is applied after it,
        // since PointAt needs an active camera to project through.
        world->SetLocalEntityId(kLocalId);
        CComponentPlayerCircle* circle = Spawn(kLocalId, State(0, team, CVector3(0.0f, 0.0f, 0.0f)));
        CGameCamera* camera = world->GetGameCamera();
        camera->SetTargetId(kLocalId);
        camera->Update(kStep);
        camera->Apply();
        return circle;
    }
    // The cursor over a ground point.
    void PointAt(const CVector3& ground)
    {
        // The projection gives whole pixels, so the ground point the aim finds again is slightly
        // off the one asked for. The checks on aim alpha and position allow 0.05 for that.
        std::int32_t pixel[2] = {0, 0};
        // A failure here returns from this helper alone: the cursor keeps its former place and the
        // calling test goes on.
        ASSERT_TRUE(Engine::GetActiveCamera()->WorldToScreen(ground, pixel));
        SMouseState& mouse = GetInputManager()->GetCursorPositionRef();
        mouse.cursorX = static_cast<float>(pixel[0]);
        mouse.cursorY = static_cast<float>(pixel[1]);
    }
    // Reads the colour the component last asked for on the wrapper, so no frame has to be rendered
    // for a check.
    static float Alpha(Engine::CEngineDecalWrapper* decal) { return decal->GetPendingDecalColor().a; }

    std::filesystem::path save;
    CDecalMetaManager meta;
    CAimingClient client;
    CRecordingClientWorldServices services;
    // Constructed together with the fixture, before SetUp runs, and initialised there by
    // InitClientWorld. It keeps to the members above, which are declared first for that reason.
    std::unique_ptr<CClientWorld> world = std::make_unique<CClientWorld>(&client, &services, &meta);
    CArchetype* ringed = nullptr;
};

} // namespace

TEST_F(PlayerCircle, AHiddenHostilePlayersCircleFadesOutAndBackWhileAFriendsStays)
{
    // A deathmatch in which the local player (slot 0) plays for team 1.
    CSnapshot snapshot;
    SSnapshotHeader header;
    header.gameMode = GAME_MODE_DEATHMATCH;
    snapshot.SetHeader(header);
    SNetOwnerEntry owner;
    owner.team = 1;
    owner.entityId = kLocalId;
    ASSERT_TRUE(snapshot.SetPlayerEntry(0, u"Local", owner));
    // Applied before the players are spawned, so the match already knows the local player's team
    // when friend and foe are told apart.
    world->GetMatchManager()->ApplySnapshot(snapshot);
    CComponentPlayerCircle* hostile = Spawn(kOtherId, State(1, 2, CVector3(3.0f, 0.0f, 0.0f)));
    ASSERT_NE(hostile, nullptr);
    ASSERT_NE(hostile->GetCircle(), nullptr);
    // Starts as true, so the false checked below must have been written by the call.
    bool friendly = true;
    world->GetMatchManager()->GetPlayerColour(1, 2, &friendly);
    ASSERT_FALSE(friendly);
    CComponentPlayerCircle* self = SpawnLocal(1);
    ASSERT_NE(self, nullptr);

    // The hidden bit is in the second flag word and is added to an otherwise unchanged state.
    SNetEntityState hidden = State(1, 2, CVector3(3.0f, 0.0f, 0.0f));
    hidden.flags2 |= SnapshotLayout::kWord1PlayerHidden;
    hostile->ApplySnapshot(hidden, hidden, false);
    SNetEntityState selfHidden = State(0, 1, CVector3(0.0f, 0.0f, 0.0f));
    selfHidden.flags2 |= SnapshotLayout::kWord1PlayerHidden;
    // The same bit goes to the local player's circle, so the two differ in being friendly and not
    // in what they were sent.
    self->ApplySnapshot(selfHidden, selfHidden, false);
    EXPECT_EQ(hostile->GetFadeDirection(), -1);
    hostile->Update(0.5f);
    self->Update(0.5f);
    // The fade runs at 1 per second: from 1 it is at 0.5 after half a second and at 0 after the
    // next half, where the direction returns to 0.
    EXPECT_NEAR(hostile->GetFade(), 0.5f, 1e-5f);
    EXPECT_NEAR(Alpha(hostile->GetCircle()), 0.5f, 1e-5f);
    hostile->Update(0.5f);
    EXPECT_FLOAT_EQ(hostile->GetFade(), 0.0f);
    EXPECT_EQ(hostile->GetFadeDirection(), 0);
    EXPECT_FLOAT_EQ(Alpha(hostile->GetCircle()), 0.0f);
    // Still hidden: it stays out.
    hostile->ApplySnapshot(hidden, hidden, false);
    // Snapshots keep repeating the hidden bit, so a fade that has ended must not be started again
    // by the next one.
    EXPECT_EQ(hostile->GetFadeDirection(), 0);
    // The friend's circle (the local player's own) kept its colour throughout.
    self->Update(0.5f);
    // This circle has been updated for a whole second with the hidden bit set, long enough for a
    // hostile one to vanish.
    EXPECT_FLOAT_EQ(Alpha(self->GetCircle()), 1.0f);

    // Shown again, it comes back over a second.
    const SNetEntityState shown = State(1, 2, CVector3(3.0f, 0.0f, 0.0f));
    hostile->ApplySnapshot(shown, shown, false);
    EXPECT_EQ(hostile->GetFadeDirection(), 1);
    // Four quarters make exactly 1 in binary floating point.
    for (int i = 0; i < 4; ++i)
        hostile->Update(0.25f);
    EXPECT_FLOAT_EQ(hostile->GetFade(), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(hostile->GetCircle()), 1.0f);
}

// The distance part of the alpha is the cursor's distance from the player less half the mark's
// length, held between 0 and 1. A cursor at 1.5 gives 1.5 - 1 = 0.5, and one at (-3, 0, 4) is 5
// away and is held at 1.
TEST_F(PlayerCircle, TheAimMarkReachesFullAlphaOneUnitPastHalfItsLength)
{
    CComponentPlayerCircle* circle = SpawnLocal();
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(circle->GetAimMark(), nullptr);
    // Fully faded in first.
    PointAt(CVector3(0.0f, 0.0f, 5.0f));
    // Ten steps at 4 per second come to 1.33, held at 1. With the mouse fade full, the alphas
    // below depend on distance alone.
    for (int i = 0; i < 10; ++i)
        circle->Update(kStep);
    ASSERT_FLOAT_EQ(circle->GetMouseAimFade(), 1.0f);
    struct SCase {
        CVector3 cursor;
        float alpha;
    };
    // Half the aim mark's length is 1.
    const SCase cases[] = {
        {{0.0f, 0.0f, 0.5f}, 0.0f}, {{0.0f, 0.0f, 1.0f}, 0.0f}, {{1.5f, 0.0f, 0.0f}, 0.5f},
        {{0.0f, 0.0f, -2.0f}, 1.0f}, {{-3.0f, 0.0f, 4.0f}, 1.0f},
    };
    for (const SCase& c : cases) {
        PointAt(c.cursor);
        circle->Update(kStep);
        EXPECT_TRUE(circle->IsAimPlaced());
        EXPECT_NEAR(circle->GetAimAlpha(), c.alpha, 0.05f) << c.cursor.x << " " << c.cursor.z;
        EXPECT_NEAR(Alpha(circle->GetAimMark()), c.alpha, 0.05f);
        // Its far end on the cursor: its centre half its length back.
        const CVector3 centre = circle->GetAimMark()->GetPendingTransform().position;
        // The centre lies half the length, 1, back from the cursor towards the player. For (-3, 0,
        // 4) the direction is (-0.6, 0, 0.8) and the centre (-2.4, 0, 3.2). For a cursor at 0.5
        // the centre falls behind the player, at -0.5, where the alpha is 0.
        const CVector3 d = CVector3(c.cursor.x, 0.0f, c.cursor.z).GetNormalized();
        EXPECT_NEAR(centre.x, c.cursor.x - d.x, 0.05f);
        EXPECT_NEAR(centre.z, c.cursor.z - d.z, 0.05f);
        EXPECT_FLOAT_EQ(centre.y, 0.0f);
    }
}

TEST_F(PlayerCircle, TheAimMarkFadesAtFourPerSecondAndIsOnlyTheLocalPlayers)
{
    CComponentPlayerCircle* other = Spawn(kOtherId, State(1, 0, CVector3(3.0f, 0.0f, 0.0f)));
    CComponentPlayerCircle* circle = SpawnLocal();
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(other, nullptr);
    // Five units away, so distance takes nothing off and the mark's alpha equals the mouse fade.
    PointAt(CVector3(0.0f, 0.0f, 5.0f));
    circle->Update(0.125f);
    // 0.125 seconds at 4 per second give 0.5. The next 0.25 seconds would add 1 more, and the fade
    // stops at 1.
    EXPECT_NEAR(circle->GetMouseAimFade(), 0.5f, 1e-5f);
    EXPECT_NEAR(Alpha(circle->GetAimMark()), 0.5f, 1e-3f);
    circle->Update(0.25f);
    EXPECT_FLOAT_EQ(circle->GetMouseAimFade(), 1.0f);
    // A pad takes over.
    client.mouseAiming = false;
    // The fade out runs at the same rate: 1 - 0.125 * 4 = 0.5. The whole second after it would go
    // far below zero and is held at 0.
    circle->Update(0.125f);
    EXPECT_NEAR(circle->GetMouseAimFade(), 0.5f, 1e-5f);
    circle->Update(1.0f);
    EXPECT_FLOAT_EQ(circle->GetMouseAimFade(), 0.0f);
    EXPECT_FLOAT_EQ(Alpha(circle->GetAimMark()), 0.0f);
    // Another player's aim mark is never placed.
    other->Update(kStep);
    EXPECT_FALSE(other->IsAimPlaced());
    EXPECT_FLOAT_EQ(other->GetMouseAimFade(), 0.0f);
}

// The mark is placed where the ray through the cursor meets the ground. Each case starts from a
// mark that was placed or a camera that was there, so Update has to withdraw the placement and not
// just leave it unset.
TEST_F(PlayerCircle, ARayAlongTheGroundOrNoCameraLeavesTheAimMarkUnplaced)
{
    CComponentPlayerCircle* circle = SpawnLocal();
    ASSERT_NE(circle, nullptr);
    PointAt(CVector3(0.0f, 0.0f, 5.0f));
    circle->Update(kStep);
    ASSERT_TRUE(circle->IsAimPlaced());
    // A camera at ground height looking along it.
    {
        // Lives in its own block, so it is destroyed before the part without a camera begins.
        Engine::CCamera level(&Raster());
        level.FrameSphere({{0.0f, 0.0f, 10.0f}, 1.0f}, {0.0f, 0.0f, 0.0f}, 0);
        level.Apply();
        SMouseState& mouse = GetInputManager()->GetCursorPositionRef();
        mouse.cursorX = 640.0f;
        mouse.cursorY = 360.0f;
        // The view ray runs level and never meets the ground plane, so there is no point to put
        // the mark on and its alpha falls to 0.
        circle->Update(kStep);
        EXPECT_FALSE(circle->IsAimPlaced());
        EXPECT_FLOAT_EQ(circle->GetAimAlpha(), 0.0f);
    }
    // The level camera is gone, and no other was applied since.
    Engine::CCamera::ClearCurrentCamera();
    circle->Update(kStep);
    EXPECT_FALSE(circle->IsAimPlaced());
    // Rogue-like rendering or not, rendering an unplaced mark is harmless.
    circle->Render(true);
    circle->Render(false);
}

TEST_F(PlayerCircle, ATeleportPlacesTheCircleAtOnceOnTheGround)
{
    CComponentPlayerCircle* circle = SpawnLocal();
    ASSERT_NE(circle, nullptr);
    const SNetEntityState moved = State(0, 0, CVector3(8.0f, 2.0f, -3.0f));
    // The last argument marks the teleport. No Update follows before the node is read, so
    // ApplySnapshot itself must move the circle.
    circle->ApplySnapshot(moved, moved, true);
    const CVector3 at = circle->GetCircle()->GetNode()->GetLocalTransform().position;
    EXPECT_NEAR(at.x, 8.0f, 0.01f);
    // The entity is 2 units up, yet its circle stays at height 0. The other two axes get a
    // tolerance because the position went through the packed snapshot form.
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    EXPECT_NEAR(at.z, -3.0f, 0.01f);
    // The decal looks straight down.
    const CVector3 down = circle->GetCircle()->GetNode()->GetLocalTransform().rotation.Rotate(CVector3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(down.y, -1.0f, 1e-4f);
}
