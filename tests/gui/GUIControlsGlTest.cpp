// GUI controls drawn by the 2D pass on llvmpipe through the shipped shaders,
// compared with small golden PNGs in golden/: the default message box over
// its shipped layout and pictures, the same box with its OK button under the
// cursor, and a wrapped label with a tag picture. The pictures come from the
// shipped recipes through texgen and texc, the font from fontc. After a
// deliberate change of what these draw, regenerate the goldens once with
//   FJT_UPDATE_GOLDENS=1 build/debug/bin/gui_gl_tests
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at them, and commit them.

#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "gui/Control.h"
#include "gui/GUIManager.h"
#include "gui/MsgBox.h"
#include "gui/controls/Button.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <string>

using namespace GUI;

namespace {

namespace Gfx = Platform::Gfx;

constexpr std::uint32_t kWidth = 480;
constexpr std::uint32_t kHeight = 240;
constexpr int kTolerance = 4;

std::string SourceData(const std::string& path) { return std::string(FJT_SOURCE_DIR) + "/data/" + path; }

// Opening a box needs an opener to report to. The tests never look at the result, so it is
// dropped.
class CSilentOpener : public IMsgBoxOpener {
public:
    void OnMsgBoxResult(CMsgBox*, std::int32_t) override {}
};

// Builds a small pack from shipped and generated content and starts the fonts, text table and
// manager over it, on a real GL device without a visible window.
class GUIControlsGlTest : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        // The factory and the start mode have to be set before the base SetUp, which creates the
        // device from them.
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        FontFixture::SetUp();
        // A failed assertion in the base SetUp leaves just that function, so without this check
        // the lines below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
        ASSERT_TRUE(rasterizer->GetMaterialTypesManager()->Init());
        primitives = rasterizer->GetPrimitives2D();
        ASSERT_NE(primitives, nullptr);

        GUITest::PackFiles files = Draw2DTest::ShaderFiles();
        // The face holds the characters 32 to 126 alone, so the texts in these tests have to stay
        // within printable ASCII.
        ASSERT_EQ(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' '" +
                                                 scratch.Path("Face.fnt") + "' --size 13 --page 256 --range 32-126"),
                  0);
        files.emplace_back(CGUIManager::kDefaultFontPath, FontTest::AsText(scratch.Read("Face.fnt")));
        for (const char* picture : {"GUI/MsgBox/Panel", "GUI/MsgBox/Spinner", "GUI/MsgBox/ErrorIcon",
                                    "GUI/MsgBox/TooltipBack", "GUI/Buttons/Default", "GUI/Buttons/Selected",
                                    "GUI/Buttons/Pressed", "GUI/Buttons/DefaultBackground",
                                    "GUI/Buttons/SelectedBackground", "GUI/Buttons/PressedBackground"})
            AddRecipe(files, picture);
        // This picture exists as a TGA in the sources and not as a recipe, so it skips texgen and
        // goes straight to the texture compiler.
        const std::string goldTga = TestSupport::ReadFile(SourceData("Textures/Tags/Gold.tga"));
        const Draw2DTest::Bytes gold = TexturesTest::CompileTexture(
            scratch, Draw2DTest::Bytes(goldTga.begin(), goldTga.end()), "--no-mipmaps --clamp");
        ASSERT_FALSE(gold.empty());
        files.emplace_back("Textures/Tags/Gold.tex", FontTest::AsText(gold));
        // Ties the name GOLD to the picture, which is how <%GOLD%> in the label's text below turns
        // into a sprite.
        files.emplace_back("TextTags.def", "{\n *TAG \"GOLD\"\n *SPRITE \"Textures/Tags/Gold.tex\"\n *USE_BORDER 0\n}\n");
        // The layouts are read from the source data, so a change to a shipped layout shows up as a
        // difference from the golden picture.
        for (const char* layout : CGUIManager::kMsgBoxLayouts)
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        files.emplace_back(CGUIManager::kHelpTooltipPath, TestSupport::ReadFile(SourceData("GUI/HelpTooltip.gui")));
        // The line size of 18 is far shorter than the sentence, which forces the wrapping.
        // TRANSLATE 0 makes the label show the text itself instead of looking it up as a key.
        files.emplace_back("GUI/Test/Label.gui",
                           "*TYPE \"LABEL\" *POS_X 20 *POS_Y 20 *TRANSLATE 0 *MAX_LINE_SIZE 18 *SHADOW 1"
                           " *TEXT \"A purse of <%GOLD%> coins waits behind the sealed door\"\n");
        // Everything must be in the list by now, because the fonts and later the manager start
        // over these files. The text table follows before the manager's Init, so captions can be
        // looked up.
        StartFonts(files);
        ASSERT_TRUE(fontsReady);
        ASSERT_TRUE(CreateTextTable());
        (*GetTextTable())["TEXT_MSGBOX_OK"] = u"OK";
        (*GetTextTable())["TEXT_MSGBOX_CANCEL"] = u"Cancel";
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        manager.Shutdown();
        DestroyTextTable();
        // Null when SetUp stopped early. Otherwise the commands are released here, while the
        // rasterizer that owns the pass still exists.
        if (primitives)
            primitives->ReleaseCommands();
        FontFixture::TearDown();
    }
    // Textures/<name>.tex from data/Textures/<name>.texgen, compiled as the content build does.
    void AddRecipe(GUITest::PackFiles& files, const std::string& name)
    {
        // The picture names contain slashes, so they cannot serve as plain file names in the
        // scratch folder. The list grows by one with each recipe, which makes its size a unique
        // number.
        const std::string tga = "recipe-" + std::to_string(files.size()) + ".tga";
        ASSERT_EQ(FontTest::RunTool("texgen",
                                    "'" + SourceData("Textures/" + name + ".texgen") + "' '" + scratch.Path(tga) + "'"),
                  0)
            << name;
        const Draw2DTest::Bytes tex = TexturesTest::CompileTexture(scratch, scratch.Read(tga), "--clamp");
        ASSERT_FALSE(tex.empty()) << name;
        files.emplace_back("Textures/" + name + ".tex", FontTest::AsText(tex));
    }
    CMsgBox* OpenBox()
    {
        // The box has both buttons and the error icon, so one picture covers most of the layout's
        // parts.
        CMsgBox* box = manager.OpenDefaultMsgBox(&opener, "The door is sealed. Break the seal and step through?",
                                                 false, MSGBOX_OK | MSGBOX_CANCEL | MSGBOX_ICON_ERROR, 0, 0.0f);
        if (box) {
            // Both updates pass zero seconds: they let the box take up its state before and after
            // Show without moving anything that runs on time. A real frame time could make the
            // picture differ between runs.
            manager.Update(0.0f);
            box->Show();
            manager.Update(0.0f);
        }
        return box;
    }
    // Draws one frame and compares it with golden/<name>.png. A control that the manager does not
    // hold is passed as extra and drawn before the manager's own.
    void ExpectGolden(const char* name, CControl* extra = nullptr)
    {
        rasterizer->SetClearColor(CColor(0.1f, 0.1f, 0.2f, 1.0f));
        ASSERT_TRUE(rasterizer->BeginScene());
        rasterizer->BeginFrame();
        if (extra)
            extra->Render();
        manager.Render();
        // The controls draw through the 2D pass, so it is run after all of them have rendered and
        // before the frame ends.
        primitives->Render();
        rasterizer->EndFrame();
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/gui/golden/" + name + ".png";
        // The back buffer is read after the frame has ended but before EndScene closes the scene.
        TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, name);
        rasterizer->EndScene();
    }

    // Borrowed from the rasterizer and not owned here.
    Engine::CPrimitives2D* primitives = nullptr;
    CGUIManager manager;
    CSilentOpener opener;
};

} // namespace

TEST_F(GUIControlsGlTest, TheDefaultMessageBox)
{
    ASSERT_NE(OpenBox(), nullptr);
    ExpectGolden("DefaultMsgBox");
}

TEST_F(GUIControlsGlTest, AHoveredButton)
{
    CMsgBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    auto* ok = dynamic_cast<CButton*>(box->FindControl("MSG_BUTTON_OK"));
    ASSERT_NE(ok, nullptr);
    // The hover is started directly on the button, since this fixture sends no cursor events. The
    // update then lets the button change its state.
    ok->OnHoverBegin(false);
    manager.Update(0.0f);
    // Checked before drawing, so that a button left in its default state fails here and not as an
    // unexplained difference in the picture, or ends up in a regenerated golden.
    ASSERT_EQ(ok->GetState(), BUTTON_STATE_SELECTED);
    ExpectGolden("HoveredButton");
}

TEST_F(GUIControlsGlTest, AWrappedLabelWithATagPicture)
{
    CControl* label = manager.InstantiateGUIFile("GUI/Test/Label.gui");
    ASSERT_NE(label, nullptr);
    // The label has no wrapper in the manager, so nobody else updates or draws it. The test does
    // both and releases its reference at the end.
    label->Update(0.0f);
    ExpectGolden("WrappedLabel", label);
    label->Release();
}
