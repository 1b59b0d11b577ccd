/*
 * Drives the profiler through whole frames and inspects the resulting trees, the report lines and
 * the drawn text. Sections opened between BeginFrame and EndFrame build two trees, one for the
 * main loop and one for rendering; after EndFrame the finished trees can be read. A fake sync
 * supplies draw-call counts and counts waits, and a sink or a text recorder captures what the
 * report would show. Key events change the first line and the depth limit, sent directly or
 * through the global input manager.
 */
#include "ProfilerTestUtil.h"

#include "core/Profiler.h"

#include "core/DbgDraw.h"
#include "core/input/InputManager.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// x already includes the indent, and the name is copied, so a line stays valid when the profiler
// reuses the node in a later frame.
struct SLine {
    float x;
    float y;
    std::string name;
    std::uint32_t calls;
};

class CRecordingSink : public IProfileReportSink {
public:
    void OnLine(float originX, float indent, float y, const SProfileNode& node) override
    {
        lines.push_back(SLine{originX + indent, y, node.name, node.callCount});
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const SLine& line : lines)
            names.push_back(line.name);
        return names;
    }
    std::vector<SLine> lines;
};

// A test sets drawCalls between begin and end, so the difference a section records is known in
// advance.
class CFakeSync : public IForceSync {
public:
    void ForceSync() override { ++syncs; }
    std::uint32_t GetDrawCallCount() override { return drawCalls; }
    int syncs = 0;
    std::uint32_t drawCalls = 0;
};

SInputEvent Key(int code, std::int32_t kind = EV_KEY_PRESSED)
{
    SInputEvent event;
    event.Set(kind, code, 0);
    return event;
}

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(profiler.Init()); }

    // One frame with a render section, so both trees have lines.
    void RecordFrame()
    {
        profiler.BeginFrame();
        profiler.BeginSection("Update");
        // Physics is opened twice on purpose: it must give one report line with two calls.
        profiler.BeginSection("Physics");
        profiler.EndSection();
        profiler.BeginSection("Physics");
        profiler.EndSection();
        profiler.EndSection();
        profiler.BeginSection("Render");
        profiler.EndSection();
        profiler.BeginRenderSection(&sync, "Opaque");
        profiler.EndRenderSection(&sync);
        profiler.EndFrame();
    }

    CProfiler profiler;
    CFakeSync sync;
};

TEST_F(ProfilerTest, SectionsNestAndRepeatedOnesAccumulate)
{
    profiler.BeginFrame();
    profiler.BeginSection("Update");
    profiler.BeginSection("Physics");
    // A real delay gives the first Physics call a known minimum duration.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    profiler.EndSection();
    profiler.BeginSection("Physics");
    profiler.EndSection();
    profiler.EndSection();
    profiler.EndFrame();

    const SProfileNode* root = profiler.GetLastFrameRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->name, "Main Loop");
    ASSERT_EQ(root->children.size(), 1u);
    const SProfileNode* update = Child(root, "Update");
    // The second BeginSection finds the child of the same name under the open section and adds to
    // it instead of creating a sibling.
    const SProfileNode* physics = Child(update, "Physics");
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(update->children.size(), 1u) << "a repeated section is one node";
    EXPECT_EQ(physics->callCount, 2u);
    EXPECT_EQ(physics->parent, update);
    // The bound equals the 1 ms sleep when a tick is one nanosecond.
    EXPECT_GE(physics->accumulatedTicks, 1000000) << "both durations summed";
    // Times include the children, so a parent never has less than its child.
    EXPECT_GE(update->accumulatedTicks, physics->accumulatedTicks);
    EXPECT_GE(root->accumulatedTicks, update->accumulatedTicks);
}

TEST_F(ProfilerTest, RenderSectionsCountDrawCallsAndSyncOnlyWhenShown)
{
    profiler.BeginFrame();
    sync.drawCalls = 10;
    profiler.BeginRenderSection(&sync, "Lights");
    sync.drawCalls = 17;
    profiler.EndRenderSection(&sync);
    // With the render report hidden, the begin and end marks read the counter but do not wait.
    EXPECT_EQ(sync.syncs, 0);
    profiler.BeginSection(&sync, "Main");
    sync.drawCalls = 20;
    profiler.EndSection(&sync);
    profiler.EndFrame();

    const SProfileNode* lights = Child(profiler.GetCompletedRenderRoot(), "Lights");
    ASSERT_NE(lights, nullptr);
    // Each section records the difference between its two marks: 17 - 10 = 7 for Lights, and 20 -
    // 17 = 3 for Main, which goes into the main tree although it also takes a sync.
    EXPECT_EQ(lights->counterTotal, 7);
    EXPECT_EQ(Child(profiler.GetLastFrameRoot(), "Main")->counterTotal, 3);

    profiler.SetShowRender(true);
    profiler.BeginFrame();
    profiler.BeginRenderSection(&sync, "Lights");
    profiler.EndRenderSection(&sync);
    profiler.EndFrame();
    // One wait at the beginning and one at the end. The counter stayed at 20 throughout, so the
    // section's total is 0 this time and must not add to the old 7.
    EXPECT_EQ(sync.syncs, 2);
    // The trees swapped: the one completed before is recorded again.
    EXPECT_EQ(Child(profiler.GetCompletedRenderRoot(), "Lights")->counterTotal, 0);
}

TEST_F(ProfilerTest, ReportDepthAndSkippedLinesAcrossBothTrees)
{
    RecordFrame();
    profiler.SetShowMain(true);
    profiler.SetShowRender(true);

    CRecordingSink all;
    profiler.WriteReport(all);
    // Depth first, main tree before render tree. The empty name is the root of the render tree.
    EXPECT_EQ(all.Names(), (std::vector<std::string>{"Main Loop", "Update", "Physics", "Render", "", "Opaque"}));
    ASSERT_EQ(all.lines.size(), 6u);
    // Each level indents by 32 and each line moves down by 16: Physics at depth 2 has x = 30 + 64
    // = 94, and Render, the fourth line, has y = 30 + 48 = 78. The render tree starts a new column
    // at x = 512, back at y = 30.
    EXPECT_FLOAT_EQ(all.lines[0].x, 30.0f);
    EXPECT_FLOAT_EQ(all.lines[0].y, 30.0f);
    EXPECT_FLOAT_EQ(all.lines[2].x, 94.0f);
    EXPECT_FLOAT_EQ(all.lines[3].y, 78.0f);
    EXPECT_FLOAT_EQ(all.lines[4].x, 512.0f);
    EXPECT_FLOAT_EQ(all.lines[4].y, 30.0f);
    EXPECT_EQ(all.lines[2].calls, 2u);

    // The limit goes from 0, which means none, to 1, which leaves just the two roots.
    profiler.OnInputEvent(Key(107)); // depth 1
    CRecordingSink roots;
    profiler.WriteReport(roots);
    EXPECT_EQ(roots.Names(), (std::vector<std::string>{"Main Loop", ""}));

    profiler.OnInputEvent(Key(109)); // back to no limit
    // Four steps skip exactly the four lines of the main tree. Skipped lines take no space, so the
    // render column still begins at y = 30.
    for (int i = 0; i < 4; ++i)
        profiler.OnInputEvent(Key(34));
    CRecordingSink skipped;
    profiler.WriteReport(skipped);
    EXPECT_EQ(skipped.Names(), (std::vector<std::string>{"", "Opaque"}));
    ASSERT_EQ(skipped.lines.size(), 2u);
    EXPECT_FLOAT_EQ(skipped.lines[0].y, 30.0f);

    // The first line is still 4, and the render tree alone has two lines, so nothing is left to
    // show.
    profiler.SetShowMain(false);
    CRecordingSink renderOnly;
    profiler.WriteReport(renderOnly);
    EXPECT_TRUE(renderOnly.lines.empty()) << "the skip counts across the trees shown";
}

TEST_F(ProfilerTest, PageAndDepthKeys)
{
    struct SCase {
        SInputEvent event;
        bool handled;
        std::int32_t firstLine;
        std::int32_t maxDepth;
    };
    // The cases share one profiler and build on each other, so their order matters. Both values
    // stop at 0: keys 33 and 109 are handled there but change nothing. A release, a character
    // event and an unrelated key are reported as not handled and leave the state as it was.
    const SCase cases[] = {
        {Key(33), true, 0, 0},  {Key(109), true, 0, 0}, {Key(34), true, 1, 0},
        {Key(34), true, 2, 0},  {Key(33), true, 1, 0},  {Key(107), true, 1, 1},
        {Key(107), true, 1, 2}, {Key(109), true, 1, 1}, {Key(34, EV_KEY_RELEASED), false, 1, 1},
        {Key(65), false, 1, 1}, {Key(33, EV_CHAR), false, 1, 1},
    };
    for (const SCase& test : cases) {
        EXPECT_EQ(profiler.OnInputEvent(test.event), test.handled) << test.event.kind << " " << test.event.data0;
        EXPECT_EQ(profiler.GetFirstLine(), test.firstLine);
        EXPECT_EQ(profiler.GetMaxDepth(), test.maxDepth);
    }
}

TEST_F(ProfilerTest, SectionLeftOpenDoesNotOutliveItsFrame)
{
    profiler.BeginFrame();
    profiler.BeginSection("Left open");
    // Both trees get an open section, as each has its own cursor to reset. A null sync is accepted
    // for render sections.
    profiler.BeginRenderSection(nullptr, "Also open");
    profiler.EndFrame();
    // Around the ring back to the same frame: its children go, and so must
    // the cursor that pointed at one of them.
    for (int i = 1; i < CProfiler::kFrameCount; ++i) {
        profiler.BeginFrame();
        profiler.EndFrame();
    }
    // After kFrameCount - 1 further frames this one reuses the first slot. A cursor still at the
    // removed section would attach Next to a node that is gone instead of to the root.
    profiler.BeginFrame();
    profiler.BeginSection("Next");
    profiler.EndSection();
    profiler.BeginRenderSection(nullptr, "Next render");
    profiler.EndRenderSection(nullptr);
    profiler.EndFrame();
    const SProfileNode* root = profiler.GetLastFrameRoot();
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_STREQ(root->children[0]->name, "Next");
}

TEST_F(ProfilerTest, LongNamesFindTheirNodeAndDumpVisitsCompletedFrames)
{
    // 200 characters are cut to 127 when stored. The lookup has to match the cut name, or the
    // three calls would make three nodes.
    const std::string longName(200, 'x');
    profiler.BeginFrame();
    for (int i = 0; i < 3; ++i) {
        profiler.BeginSection(longName.c_str());
        profiler.EndSection();
    }
    profiler.EndFrame();
    const SProfileNode* root = profiler.GetLastFrameRoot();
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0]->callCount, 3u);
    EXPECT_EQ(std::string(root->children[0]->name), longName.substr(0, 127));

    // 31 completed frames, one root each, plus the one child above.
    EXPECT_EQ(profiler.DumpFrames(), 32);
}

TEST(ProfilerLifecycleTest, CreateAttachAndDestroy)
{
    // An input manager left by an earlier test would let the first AttachInput succeed.
    DestroyInputManager();
    ASSERT_TRUE(CreateProfiler());
    CProfiler* profiler = GetProfiler();
    ASSERT_NE(profiler, nullptr);
    EXPECT_TRUE(profiler->IsOk());
    EXPECT_FALSE(profiler->AttachInput(2)) << "no input manager";
    EXPECT_FALSE(profiler->IsOk());
    // The failed attach has still stored the first line it was given.
    EXPECT_EQ(profiler->GetFirstLine(), 2);
    ASSERT_TRUE(CreateProfiler()) << "a second create replaces the first";
    // The first profiler was replaced, so the old pointer must not be used and is fetched again.
    profiler = GetProfiler();

    ASSERT_TRUE(CreateInputManager());
    EXPECT_TRUE(profiler->AttachInput(0));
    EXPECT_TRUE(profiler->IsOk());
    // The event arrives through the registered listener this time: the attach set the first line
    // to 0, and key 34 moves it to 1.
    GetInputManager()->OnKeyPressed(34);
    EXPECT_EQ(profiler->GetFirstLine(), 1);

    DestroyProfiler(); // unregisters: the manager must not call it any more
    EXPECT_EQ(GetProfiler(), nullptr);
    GetInputManager()->OnKeyPressed(34);
    // Destroying again when there is no profiler must be harmless.
    DestroyProfiler();
    DestroyInputManager();
}

class CTextRecorder : public TestSupport::CNullDbgDraw {
public:
    struct SText {
        float x, y, scale;
        float r, g, b, a;
        std::string text;
    };

    // Formats while the argument list is still valid. The unnamed int is not recorded.
    void DrawText(const CVector2& position, float scale, const CColor& color, int, const char* format, ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        texts.push_back(SText{position.x, position.y, scale, color.r, color.g, color.b, color.a,
                              TestSupport::FormatDbgText(format, arguments)});
        va_end(arguments);
    }

    std::vector<SText> texts;
};

TEST_F(ProfilerTest, RenderDrawsNameAndValuesInGreen)
{
    profiler.BeginFrame();
    sync.drawCalls = 2;
    profiler.BeginSection(&sync, "%s%n"); // a name is text, never a format
    sync.drawCalls = 5;
    profiler.EndSection(&sync);
    profiler.EndFrame();
    profiler.SetShowMain(true);

    CTextRecorder drawer;
    profiler.Render(&drawer);
    profiler.Render(nullptr);
    // Two lines with a name and a values text each make four, so the null drawer added none.
    ASSERT_EQ(drawer.texts.size(), 4u);
    EXPECT_EQ(drawer.texts[0].text, "Main Loop");
    EXPECT_EQ(drawer.texts[2].text, "%s%n");
    // The section is one level and one line below the root: 30 + 32 = 62 and 30 + 16 = 46. Its
    // values stand in a column at 450, without the indent.
    EXPECT_FLOAT_EQ(drawer.texts[2].x, 62.0f);
    EXPECT_FLOAT_EQ(drawer.texts[2].y, 46.0f);
    EXPECT_FLOAT_EQ(drawer.texts[3].x, 450.0f);
    // One call in square brackets, then 5 - 2 = 3 draw calls. The time varies between runs, so
    // just the text after it is compared.
    EXPECT_NE(drawer.texts[3].text.find(" ms - [1] (3)"), std::string::npos) << drawer.texts[3].text;
    for (const CTextRecorder::SText& text : drawer.texts) {
        EXPECT_FLOAT_EQ(text.scale, 1.0f);
        EXPECT_FLOAT_EQ(text.r, 0.0f);
        EXPECT_FLOAT_EQ(text.g, 1.0f);
        EXPECT_FLOAT_EQ(text.b, 0.0f);
        EXPECT_FLOAT_EQ(text.a, 1.0f);
    }
}

} // namespace
