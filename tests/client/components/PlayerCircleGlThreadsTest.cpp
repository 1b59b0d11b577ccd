// The local player's ring and aim arrow under the game camera, drawn by the
// renderer on llvmpipe over the light tests' room floor and compared with a
// golden image. The input manager the aim reads its cursor from starts its
// pad thread. Regenerate the golden once with FJT_UPDATE_GOLDENS=1 after a
// deliberate change of what it draws.

#include "client/components/ClientComponentRegistry.h"
#include "client/components/ComponentPlayerCircle.h"
#include "core/input/InputManager.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/renderer/RenderList.h"
#include "engine/scene/effects/DecalManager.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/world/ClientWorldStandins.h"
#include "tests/engine/pipeline/FrameGlFixture.h"
#include "tests/engine/pipeline/RenderListTestUtil.h"
#include "tests/engine/pipeline/lights/LightRoom.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace Engine;

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr std::uint16_t kLocalId = 40;

// The fake managers, but the rasterizer's own decals.
class CDecalMetaManager final : public IMetaManager {
public:
    IResourceManager* GetModelManager() override { return fake.GetModelManager(); }
    // Asks for the rasterizer at the time of the call, so the renderer must have been started
    // before the world loads an archetype that names decals.
    IResourceManager* GetDecalManager() override { return GetRasterizer()->GetDecalManager(); }
    IResourceManager* GetAnimGraphManager() override { return fake.GetAnimGraphManager(); }
    IResourceManager* GetParticleSystemManager() override { return fake.GetParticleSystemManager(); }
    IResourceManager* GetRayManager() override { return fake.GetRayManager(); }
    IResourceManager* GetTextureManager() override { return fake.GetTextureManager(); }
    IResourceManager* GetGUIManager() override { return fake.GetGUIManager(); }
    IResourceManager* GetSoundBankManager() override { return fake.GetSoundBankManager(); }
    IResourceManager* GetDebrisManager() override { return fake.GetDebrisManager(); }

    TestSupport::CFakeMetaManager fake;
};

// The room binds its own shaders; the game's materials for everything else.
constexpr std::int32_t kRoomType = 1000;

// Splits the materials of one render list between two owners by material type. The list's Begin
// and End calls must come in pairs, because EndMaterial relies on what the last BeginMaterial
// found.
class CRoomAndGameMaterials : public IRenderListMaterials {
public:
    explicit CRoomAndGameMaterials(CMaterialTypesManager* types) : game(types) {}
    std::int32_t BeginMaterial(const SRenderElemProperties& p, bool velocity) override
    {
        // Remembered for EndMaterial, which is not told the type. Ending a room element through
        // the game's materials would close a material they never began.
        room = p.MaterialType == kRoomType;
        return room ? 0 : game.BeginMaterial(p, velocity);
    }
    void EndMaterial() override
    {
        if (!room)
            game.EndMaterial();
    }
    std::int32_t ApplyMaterial(CMultiMaterial* m, CMultiMaterialInstance* i, std::int32_t sub) override
    {
        return game.ApplyMaterial(m, i, sub);
    }
    void RestoreMaterial(CMultiMaterial* m) override { game.RestoreMaterial(m); }

private:
    CRenderListMaterials game;
    bool room = false;
};

class CMouseClient : public CRecordingClientWorldClient {
public:
    bool IsMouseAiming() const override { return true; }
};

// Holds the renderer, the lit room and a client world with one archetype that carries the circle
// component. The test places the player and the cursor, and DrawFrame then turns the world and the
// room into one picture.
class PlayerCircleGl : public PipelineTest::CFrameGlFixture {
protected:
    void SetUp() override
    {
        CFrameGlFixture::SetUp();
        goldenFolder = "tests/client/components/golden";
        // A fatal failure inside the helper returns from the helper alone; this macro makes it end
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(StartRenderer(640, 360, PipelineTest::SingleFrameSettings()));
        materials = std::make_unique<CRoomAndGameMaterials>(rasterizer->GetMaterialTypesManager());
        // The renderer is given a raw pointer, so TearDown takes it back before the materials are
        // destroyed.
        renderer->SetRenderListMaterials(materials.get());
        environment = rasterizer->GetEnvironmentManager();
        environment->ambientColor = CColor(0.6f, 0.6f, 0.65f, 1.0f);
        environment->fogType = 0;
        PipelineTest::UseSceneLightsOnly(*environment);
        room = std::make_unique<LightRoom::CRoom>(rasterizer);
        ASSERT_TRUE(room->IsReady());
        rasterizer->GetDecalManager()->SetOption(3);

        RegisterClientComponents();
        // Created before the world and destroyed after it, because the aim reads the cursor from
        // the input manager while the world updates.
        ASSERT_TRUE(CreateInputManager());
        const std::filesystem::path save = scratch / "save" / "Archetypes";
        std::filesystem::create_directories(save);
        // The stream is a temporary that closes at the end of this statement, so the definition is
        // completely written before it is loaded below.
        std::ofstream(save / "Ringed.def")
            << "*NAME \"RINGED\"\n*ENTITY_PROFILE \"CHARACTERS\"\n*IS_PLAYER 1\n*COMPONENTS\n{\n"
               "    { *COMPONENT \"PLAYER_CIRCLE\" *PARAMS { *DECAL \"Decals/PlayerCircle.def\" *SCALE_X 1.6\n"
               "        *SCALE_Y 1.6 *SCALE_Z 2 *AIM_DECAL \"Decals/AimMark.def\" *AIM_SCALE_Y 2 *AIM_SCALE_Z 2 } }\n}\n";
        world = std::make_unique<CClientWorld>(&client, &services, &meta);
        ASSERT_TRUE(world->InitClientWorld());
        ringed = world->GetArchetypeManager().LoadArchetypeFile("Archetypes/Ringed.def");
        ASSERT_NE(ringed, nullptr);
    }
    // Undoes SetUp from the user down to what it uses: the world goes before the input manager,
    // and the renderer lets go of the materials before they are freed.
    void TearDown() override
    {
        world.reset();
        DestroyInputManager();
        // TearDown also runs after a SetUp that failed early, and then there may be no renderer
        // yet.
        if (renderer) {
            renderer->ResetFrame();
            renderer->SetRenderListMaterials(nullptr);
        }
        room.reset();
        materials.reset();
        CFrameGlFixture::TearDown();
    }
    // Draws one picture. The environment's constants are uploaded first, then the world and the
    // room hand in their elements, and after that the lists are built and rendered. An element
    // added after BuildRenderLists would come too late for this frame. The frame and the decals
    // are reset at the end.
    void DrawFrame()
    {
        environment->Update(kStep);
        environment->UploadShaderConstants();
        renderer->SetForwardPath(0);
        world->Render();
        for (std::uint32_t i = 0; i < room->GetBlockCount(); ++i) {
            SRenderElem elem;
            elem.SetRenderable(room.get());
            // The room's own type makes CRoomAndGameMaterials leave these elements alone. There is
            // one element per block, told apart by PartIndex.
            elem.Properties = SRenderElemProperties(kRoomType, 0, 0, 1, 0, 3);
            elem.PartIndex = i;
            elem.ViewDepth = room->GetBlocks()[i].box.GetCenter().z;
            renderer->AddRenderElem(RENDER_LIST_DEFERRED, elem);
        }
        renderer->BuildRenderLists();
        renderer->RenderFrame();
        renderer->ApplyPostFilters();
        renderer->ResetFrame();
        rasterizer->GetDecalManager()->EndFrame();
    }

    CEnvironmentManager* environment = nullptr;
    std::unique_ptr<CRoomAndGameMaterials> materials;
    std::unique_ptr<LightRoom::CRoom> room;
    CDecalMetaManager meta;
    CMouseClient client;
    CRecordingClientWorldServices services;
    // Built from pointers to meta, client and services, so it is declared after them and goes
    // first.
    std::unique_ptr<CClientWorld> world;
    CArchetype* ringed = nullptr;
};

} // namespace

TEST_F(PlayerCircleGl, TheLocalPlayersRingAndAimArrowUnderTheGameCamera)
{
    SNetEntityState state{};
    state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
    state.archetypeId = ringed->GetId();
    PackVector3Short(CVector3(0.0f, 0.0f, 6.0f), state.position);
    state.parentId = 0xFFFF;
    state.ownerPlayerIndex = 0;
    // Set before the state is applied, so that code running while the entity is created can
    // already tell that it is the local player.
    world->SetLocalEntityId(kLocalId);
    world->GetEntityManager().ApplyEntityState(kLocalId, state, world->GetEntityManager().GetApplyCounter(), 0);
    ASSERT_NE(world->GetEntityManager().GetEntityById(kLocalId).Get(), nullptr);
    world->GetGameCamera()->SetTargetId(kLocalId);
    world->GetGameCamera()->Update(kStep);
    // Apply makes this the active camera, which the projection of the cursor point below depends
    // on.
    world->GetGameCamera()->Apply();
    // The cursor over a point up and to the right of the player.
    std::int32_t pixel[2] = {0, 0};
    // The player stands at (0, 0, 6), so this point is (-3, 0, 3) away, about 4.24 units. With an
    // aim length of 2 the mark is at full alpha from 2 units on, so distance does not dim it here.
    ASSERT_TRUE(GetActiveCamera()->WorldToScreen(CVector3(-3.0f, 0.0f, 9.0f), pixel));
    SMouseState& mouse = GetInputManager()->GetCursorPositionRef();
    mouse.cursorX = static_cast<float>(pixel[0]);
    mouse.cursorY = static_cast<float>(pixel[1]);
    // A second of play: the camera settles and the aim fades in.
    for (int i = 0; i < 30; ++i) {
        // 30 steps of 1/30 make one second. The aim fades at 4 per second and so is full after a
        // quarter of it, by the eighth step.
        world->Update(kStep);
        world->Interpolate(kStep, 1.0f);
    }
    // Nothing was rendered during the steps above; the golden is compared with this single frame.
    DrawFrame();
    ExpectGolden("PlayerCircle");
}
