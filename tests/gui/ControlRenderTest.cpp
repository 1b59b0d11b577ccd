// What a control tree queues into the 2D command buffer of the rasterizer
// over the recording device, through a control kind made for the tests that
// queues one rectangle each: the records, their placement and colour, in
// drawing order.

#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Commands2D.h"
#include "engine/draw2d/Primitives2D.h"
#include "gui/GUIManager.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace GUI;
using GUITest::AddRect;
using GUITest::CRectControl;

namespace {

class GUIControlRender : public TexturesTest::TextureManagerFixture {
protected:
    void SetUp() override
    {
        TextureManagerFixture::SetUp();
        ASSERT_TRUE(Start());
        primitives = rasterizer->GetPrimitives2D();
        ASSERT_NE(primitives, nullptr);
        ASSERT_TRUE(primitives->IsReady());
        WritePack(GUITest::ManagerFiles());
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        if (root)
            root->Release();
        if (primitives)
            primitives->ReleaseCommands();
        manager.Shutdown();
        TextureManagerFixture::TearDown();
    }
    std::vector<Engine::S2DRectCommand> Rects()
    {
        std::vector<Engine::S2DRectCommand> rects;
        for (const Draw2DTest::SRecord& record : Draw2DTest::Records(*primitives)) {
            EXPECT_EQ(record.header.type, static_cast<std::uint32_t>(Engine::COMMAND_2D_RECT));
            Engine::S2DRectCommand rect;
            Engine::Read2DCommand(record.payload, rect);
            rects.push_back(rect);
        }
        return rects;
    }

    CGUIManager manager;
    Engine::CPrimitives2D* primitives = nullptr;
    CRectControl* root = nullptr;
};

} // namespace

TEST_F(GUIControlRender, TheTreeQueuesByPriorityLowestFirstWithTheAbsoluteState)
{
    EXPECT_EQ(manager.GetScreenWidth(), 1280u); // the rasterizer's
    root = new CRectControl(&manager, primitives, "Root");
    root->SetPositionImmediate(CVector2(100, 50));
    root->SetSizeImmediate(CVector2(200, 100));
    root->SetColorImmediate(CColor(1, 0.5f, 1, 1));
    struct SChild {
        const char* name;
        std::int32_t priority;
        CVector2 position;
    };
    for (const SChild& c : {SChild{"B", 0, {0, 10}}, SChild{"A", 0, {0, 20}}, SChild{"C", 5, {0, 30}},
                            SChild{"D", -1, {0, 40}}, SChild{"Hidden", 9, {0, 50}}}) {
        CRectControl* child = AddRect(*root, primitives, c.name);
        ASSERT_NE(child, nullptr);
        child->SetPriority(c.priority);
        child->SetPositionImmediate(c.position);
        child->SetSizeImmediate(CVector2(10, 4));
    }
    root->FindChild("Hidden")->SetVisible(false);
    // A turned child of C: its rectangle turns with it around its own centre.
    CRectControl* turned = AddRect(*root->FindChild("C"), primitives, "Turned");
    turned->SetSizeImmediate(CVector2(8, 2));
    turned->SetRotationImmediate(90);
    turned->SetAlphaImmediate(0.5f);

    root->Render();
    const std::vector<Engine::S2DRectCommand> rects = Rects();
    struct SExpected {
        float centreX, centreY, width, height, rotation;
        CColor colour;
    };
    const CColor pink(1, 0.5f, 1, 1);
    // Children below the root from the lowest priority up; equal priorities
    // in reverse name order, so that the first in name order lies on top.
    const SExpected expected[] = {
        {200, 100, 200, 100, 0, pink},            // Root
        {105, 92, 10, 4, 0, pink},                // D
        {105, 62, 10, 4, 0, pink},                // B
        {105, 72, 10, 4, 0, pink},                // A
        {105, 82, 10, 4, 0, pink},                // C
        {99, 84, 8, 2, 90, {1, 0.5f, 1, 0.5f}},  // Turned, under C
    };
    ASSERT_EQ(rects.size(), std::size(expected));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_FLOAT_EQ(rects[i].centreX, expected[i].centreX) << i;
        EXPECT_FLOAT_EQ(rects[i].centreY, expected[i].centreY) << i;
        EXPECT_FLOAT_EQ(rects[i].width, expected[i].width) << i;
        EXPECT_FLOAT_EQ(rects[i].height, expected[i].height) << i;
        EXPECT_FLOAT_EQ(rects[i].rotation, expected[i].rotation) << i;
        EXPECT_EQ(rects[i].color, expected[i].colour.ToARGB()) << i;
    }

    // A priority change re-sorts on the next render.
    primitives->ReleaseCommands();
    root->FindChild("D")->SetPriority(7);
    root->Render();
    const std::vector<Engine::S2DRectCommand> again = Rects();
    ASSERT_EQ(again.size(), 6u);
    EXPECT_FLOAT_EQ(again.back().centreY, 92.0f); // D on top

    // A root without alpha draws nothing below it.
    primitives->ReleaseCommands();
    root->SetAlphaImmediate(0.0f);
    root->Render();
    EXPECT_EQ(primitives->GetUsedBytes(), 0u);
}
