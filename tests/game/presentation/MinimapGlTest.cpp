// The small and the big minimap over a test grid, drawn by the 2D pass on
// llvmpipe at 1280 x 720 through the shipped shaders and picture recipes,
// compared with golden/MinimapSmall.png and golden/MinimapBig.png. After a
// deliberate change of what it draws, regenerate the goldens once with
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/game_presentation_gl_tests
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at them, and commit them.

#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/resources/TextureManager.h"
#include "game/presentation/MinimapManager.h"
#include "game/presentation/ScreenCanvas.h"
#include "game/session/ProfileData.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace Gfx = Platform::Gfx;

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kTolerance = 4;

std::string SourceData(const std::string& path) { return std::string(FJT_SOURCE_DIR) + "/data/" + path; }

// A 60 x 40 dungeon: an outer wall, two rooms joined by a corridor, a
// pillar, and the rest rock.
class CTestGridWorld : public IMinimapWorld {
public:
    CTestGridWorld()
    {
        cells.assign(static_cast<std::size_t>(kW) * kH, SDungeonCell());
        for (SDungeonCell& cell : cells)
            cell.flags = SDungeonCell::kWall | SDungeonCell::kNoFloor;
        Carve(6, 8, 22, 30, 1);
        Carve(34, 10, 54, 26, 2);
        Carve(22, 18, 34, 20, -1);
        At(14, 18).flags = SDungeonCell::kObstacle;
        bindings.Reset();
    }
    bool GetMinimapLevel(SMinimapLevel& out) override
    {
        out.grid.cells = cells.data();
        out.grid.width = kW;
        out.grid.height = kH;
        out.kind = DUNGEON_KIND_DUNGEON;
        out.stageIndex = 4;
        return true;
    }
    // Only walls stop the ray: sampled along the segment.
    bool IsRayBlocked(const CVector3& from, const CVector3& to) override
    {
        for (int step = 1; step < 16; ++step) {
            const float t = static_cast<float>(step) / 16.0f;
            const CIntVector2 c = WorldToCell(from + (to - from) * t);
            if (c.x >= 0 && c.y >= 0 && c.x < kW && c.y < kH && (At(c.x, c.y).flags & SDungeonCell::kWall))
                return true;
        }
        return false;
    }
    const SKeyBindings* GetKeyBindings() override { return &bindings; }
    std::int32_t GetActivePad() override { return 0; }
    void AddInputReceiver(IInputReceiver*) override {}
    void RemoveInputReceiver(IInputReceiver*) override {}

    static constexpr std::int32_t kW = 60;
    static constexpr std::int32_t kH = 40;
    SKeyBindings bindings;

private:
    SDungeonCell& At(std::int32_t x, std::int32_t y) { return cells[static_cast<std::size_t>(y) * kW + x]; }
    void Carve(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t room)
    {
        for (std::int32_t y = y0; y < y1; ++y) {
            for (std::int32_t x = x0; x < x1; ++x) {
                At(x, y).flags = room < 0 ? SDungeonCell::kCorridor : 0;
                At(x, y).roomId = room;
            }
        }
    }
    std::vector<SDungeonCell> cells;
};

class MinimapGlTest : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        FontFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
        ASSERT_TRUE(rasterizer->GetMaterialTypesManager()->Init());
        primitives = rasterizer->GetPrimitives2D();
        ASSERT_NE(primitives, nullptr);
        GUITest::PackFiles files = Draw2DTest::ShaderFiles();
        for (const char* picture : {"GUI/MapTexture", "GUI/HUD/PlayerStats/minimap_back", "GUI/Minimap/ExitDoor"})
            AddRecipe(files, picture);
        StartFonts(files);
        ASSERT_TRUE(fontsReady);
    }
    void TearDown() override
    {
        if (primitives)
            primitives->ReleaseCommands();
        FontFixture::TearDown();
    }
    // Textures/<name>.tex from data/Textures/<name>.texgen, compiled as the content build does.
    void AddRecipe(GUITest::PackFiles& files, const std::string& name)
    {
        const std::string tga = "recipe-" + std::to_string(files.size()) + ".tga";
        ASSERT_EQ(FontTest::RunTool("texgen",
                                    "'" + SourceData("Textures/" + name + ".texgen") + "' '" + scratch.Path(tga) + "'"),
                  0)
            << name;
        const Draw2DTest::Bytes tex = TexturesTest::CompileTexture(scratch, scratch.Read(tga), "--clamp");
        ASSERT_FALSE(tex.empty()) << name;
        files.emplace_back("Textures/" + name + ".tex", FontTest::AsText(tex));
    }
    // One frame of the minimap with its markers, compared with the golden.
    void DrawAndCompare(CMinimapManager& minimap, std::int32_t icon, const char* golden)
    {
        const CColor red(1.0f, 0.2f, 0.2f, 1.0f);
        const CColor green(0.3f, 1.0f, 0.3f, 1.0f);
        minimap.AddMarker(CVector3(29.0f, 0.0f, 37.0f), green, 6.0f, -1, false); // the player
        minimap.AddMarker(CVector3(40.0f, 0.0f, 30.0f), red, 5.0f, -1, false);   // in the explored room
        minimap.AddMarker(CVector3(90.0f, 0.0f, 36.0f), red, 5.0f, -1, false);   // unexplored: hidden
        minimap.AddMarker(CVector3(100.0f, 0.0f, 40.0f), CColor(1, 1, 1, 1), 12.0f, icon, true);
        rasterizer->SetClearColor(CColor(0.22f, 0.26f, 0.3f, 1.0f));
        ASSERT_TRUE(rasterizer->BeginScene());
        rasterizer->BeginFrame();
        minimap.Render();
        primitives->Render();
        rasterizer->EndFrame();
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/game/presentation/golden/" + golden + ".png";
        TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, golden);
        rasterizer->EndScene();
        primitives->ReleaseCommands();
        minimap.ReleaseMarkerTextures();
    }

    Engine::CPrimitives2D* primitives = nullptr;
    CTestGridWorld world;
};

TEST_F(MinimapGlTest, TheSmallAndTheBigMapOverATestGrid)
{
    CMinimapManager minimap(&world, &GetEngineScreenCanvas());
    ASSERT_TRUE(minimap.LoadTextures());
    SMinimapLevel level;
    world.GetMinimapLevel(level);
    ASSERT_TRUE(minimap.BuildTileTextures(level));
    // The player stands in the first room near the corridor: the room shows
    // at once, the corridor as far as the ray sees, the second room not yet.
    minimap.SetPlayerPosition(CVector3(29.0f, 0.0f, 37.0f));
    for (int frame = 0; frame < 2; ++frame) {
        minimap.MarkDirty();
        minimap.Update(1.0f / 30.0f);
    }
    minimap.SetPlayerPosition(CVector3(60.0f, 0.0f, 38.0f));
    minimap.MarkDirty();
    minimap.Update(1.0f / 30.0f);
    minimap.SetPlayerPosition(CVector3(29.0f, 0.0f, 37.0f));

    const std::int32_t icon = rasterizer->GetTextureManager()->Load("Textures/GUI/Minimap/ExitDoor.tex");
    ASSERT_NE(icon, -1);
    DrawAndCompare(minimap, icon, "MinimapSmall");

    SInputEvent key;
    key.Set(EV_KEY_PRESSED, world.bindings.code[CMinimapManager::kKeyMapRow], 0);
    ASSERT_TRUE(minimap.OnInputEvent(key));
    DrawAndCompare(minimap, icon, "MinimapBig");
    rasterizer->GetTextureManager()->Release(icon);
    minimap.Release();
}

} // namespace
