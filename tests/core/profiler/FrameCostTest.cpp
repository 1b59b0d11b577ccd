// The render sections measured for the frame-cost readout, and the table
// that sums their trees over frames.

#include "ProfilerTestUtil.h"

#include "core/Profiler.h"
#include "core/math/Timer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the waits that the profiler asks for. The draw-call count is constant, so it adds nothing
// to a section.
class CCountingSync : public IForceSync {
public:
    void ForceSync() override { ++syncs; }
    std::uint32_t GetDrawCallCount() override { return 0; }
    int syncs = 0;
};

// Work the process's CPU clock sees, whatever the machine's speed.
void BurnCpu()
{
    // volatile forces each load and store to happen, so the compiler cannot drop the loop as
    // unused work.
    volatile double sink = 0.0;
    for (int i = 0; i < 2000000; ++i)
        sink = sink + static_cast<double>(i) * 0.5;
}

// The cast cuts off a fraction of a tick, which is why wall times are compared with a tolerance of
// 0.01 ms later on.
std::int64_t TicksForMs(double ms)
{
    return static_cast<std::int64_t>(ms * static_cast<double>(GetPerformanceFrequency()) / 1000.0);
}

// The pool owns the nodes, while parent and children are plain pointers. Each node is a separate
// heap object, so growth of the pool vector does not move it, but the pool must outlive any use of
// the tree.
SProfileNode* Node(std::vector<std::unique_ptr<SProfileNode>>& pool, SProfileNode* parent, const char* name,
                   double wallMs, double cpuMs)
{
    pool.push_back(std::make_unique<SProfileNode>());
    SProfileNode* node = pool.back().get();
    std::strncpy(node->name, name, SProfileNode::kNameCapacity - 1);
    node->parent = parent;
    node->accumulatedTicks = TicksForMs(wallMs);
    // CPU time is kept in nanoseconds: 8 ms become 8000000.
    node->accumulatedCpuNanos = static_cast<std::int64_t>(cpuMs * 1.0e6);
    node->callCount = 1;
    if (parent)
        parent->children.push_back(node);
    return node;
}

// Prints to a temporary file and reads it back. The rewind is needed between writing and reading.
// If no file can be made the result is empty, and the searches for expected text then fail.
std::string Printed(const CFrameCostTable& table)
{
    std::FILE* file = std::tmpfile();
    if (!file)
        return std::string();
    table.Print(file, "test");
    std::rewind(file);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, file))
        text += buffer;
    std::fclose(file);
    return text;
}

} // namespace

TEST(FrameCost, MeasuredSectionsWaitAtEachMarkAndTakeTheProcessCpu)
{
    CProfiler profiler;
    ASSERT_TRUE(profiler.Init());
    CCountingSync sync;

    // The first frame runs with measuring off, to show that a section then costs no wait and
    // records no CPU time even though work was done.
    profiler.BeginFrame();
    profiler.BeginRenderSection(&sync, "Lights");
    BurnCpu();
    profiler.EndRenderSection(&sync);
    profiler.EndFrame();
    EXPECT_EQ(sync.syncs, 0) << "not measured: no wait";
    EXPECT_EQ(Child(profiler.GetCompletedRenderRoot(), "Lights")->accumulatedCpuNanos, 0);

    profiler.SetMeasureRender(true);
    profiler.BeginFrame();
    profiler.BeginRenderSection(&sync, "Lights");
    profiler.BeginRenderSection(&sync, "Shadow mask");
    BurnCpu();
    profiler.EndRenderSection(&sync);
    profiler.EndRenderSection(&sync);
    profiler.EndFrame();
    // Two sections, each waiting at its beginning and at its end, make four.
    EXPECT_EQ(sync.syncs, 4);
    const SProfileNode* lights = Child(profiler.GetCompletedRenderRoot(), "Lights");
    ASSERT_NE(lights, nullptr);
    const SProfileNode* mask = Child(lights, "Shadow mask");
    ASSERT_NE(mask, nullptr);
    EXPECT_GT(mask->accumulatedCpuNanos, 0);
    EXPECT_GE(lights->accumulatedCpuNanos, mask->accumulatedCpuNanos) << "the parent holds its child's time";
    EXPECT_FALSE(profiler.IsShowingRender()) << "measuring does not show the report";
}

TEST(FrameCost, TableAveragesSectionPathsOverFramesInTreeOrder)
{
    std::vector<std::unique_ptr<SProfileNode>> pool;
    // The nameless root stands for the frame. It gets no row of its own, and its children are at
    // depth 0.
    SProfileNode* first = Node(pool, nullptr, "", 0, 0);
    Node(pool, first, "G-buffer", 4, 8);
    SProfileNode* lights = Node(pool, first, "Lights", 10, 30);
    Node(pool, lights, "Point light", 6, 20);
    Node(pool, first, "Post", 2, 2);

    // The second frame has a section the first had not, under Lights, and
    // a "Point light" under Post, which is another path.
    SProfileNode* second = Node(pool, nullptr, "", 0, 0);
    Node(pool, second, "G-buffer", 6, 12);
    SProfileNode* lights2 = Node(pool, second, "Lights", 20, 50);
    Node(pool, lights2, "Point light", 10, 30);
    SProfileNode* mask = Node(pool, lights2, "Shadow mask", 8, 16);
    Node(pool, mask, "Blur", 3, 6);
    SProfileNode* post = Node(pool, second, "Post", 4, 4);
    Node(pool, post, "Point light", 1, 1);

    CFrameCostTable table;
    table.Add(first);
    table.Add(second);
    // A null tree is skipped and does not count as a frame, so the averages still divide by 2.
    table.Add(nullptr);
    ASSERT_EQ(table.GetFrames(), 2);

    struct SExpected {
        const char* name;
        int depth;
        double wallMs;
        double cpuMs;
    };
    // Rows hold sums over both frames, not averages: Lights has 10 + 20 = 30 ms of wall time and
    // 30 + 50 = 80 of CPU time. Shadow mask appears first in the second frame, yet its row belongs
    // beside its sibling under Lights, ahead of Post. The two Point light rows stay apart because
    // their parents differ.
    const SExpected expected[] = {{"G-buffer", 0, 10, 20},    {"Lights", 0, 30, 80},    {"Point light", 1, 16, 50},
                                  {"Shadow mask", 1, 8, 16},  {"Blur", 2, 3, 6},        {"Post", 0, 6, 6},
                                  {"Point light", 1, 1, 1}};
    const std::vector<CFrameCostTable::SRow>& rows = table.GetRows();
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].depth, expected[i].depth);
        EXPECT_NEAR(rows[i].wallMs, expected[i].wallMs, 0.01);
        EXPECT_NEAR(rows[i].cpuMs, expected[i].cpuMs, 1e-6);
    }
    // A frame is its top-level sections, children not counted twice.
    EXPECT_NEAR(table.GetFrameWallMs(), (10 + 30 + 6) / 2.0, 0.01);
    // The frame values are averages: 106 ms of CPU time over two frames give 53, and 46 ms of wall
    // time give 23.
    EXPECT_NEAR(table.GetFrameCpuMs(), (20 + 80 + 6) / 2.0, 1e-6);

    const std::string text = Printed(table);
    EXPECT_NE(text.find("test: 2 frames"), std::string::npos) << text;
    EXPECT_LT(text.find("Lights"), text.find("    Blur")) << text;
    EXPECT_NE(text.find("  frame "), std::string::npos) << text;

    // Reset must clear the rows and the frame count together. The frame average of an empty table
    // is then 0, not a division by zero.
    table.Reset();
    EXPECT_EQ(table.GetFrames(), 0);
    EXPECT_TRUE(table.GetRows().empty());
    EXPECT_EQ(table.GetFrameCpuMs(), 0.0);
}
