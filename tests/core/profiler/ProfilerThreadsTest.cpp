/*
 * Checks that a profiler's trees belong to the thread that owns it: other threads call into the
 * same profiler while the owner has a frame open, and the finished frame must hold the owner's
 * sections alone. The trees are read after the threads have joined, when nothing changes them any
 * more.
 */
#include "ProfilerTestUtil.h"

#include "core/Profiler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(profiler.Init()); }

    CProfiler profiler;
};

TEST_F(ProfilerTest, OtherThreadsLeaveTheTreesAlone)
{
    profiler.BeginFrame();
    profiler.BeginSection("Outer");
    std::atomic<bool> go{false};
    std::atomic<int> done{0};
    std::vector<std::thread> others;
    for (int t = 0; t < 4; ++t) {
        others.emplace_back([&] {
            while (!go.load()) {
            }
            for (int i = 0; i < 200; ++i) {
                profiler.BeginSection("Foreign");
                profiler.EndSection();
                profiler.EndSection(); // would unbalance the owner's tree
                profiler.BeginRenderSection(nullptr, "ForeignRender");
                profiler.EndRenderSection(nullptr);
                profiler.BeginFrame();
                profiler.EndFrame();
            }
            done.fetch_add(1);
        });
    }
    go.store(true);
    while (done.load() < 4) {
        profiler.BeginSection("Inner");
        profiler.EndSection();
    }
    // The lambdas use go and done by reference, so the threads must end before these locals do.
    for (std::thread& thread : others)
        thread.join();
    profiler.EndSection();
    profiler.EndFrame();

    // The four threads closed 200 frames each, yet only the owner's single EndFrame counts.
    EXPECT_EQ(profiler.GetFrameIndex(), 1);
    const SProfileNode* root = profiler.GetLastFrameRoot();
    ASSERT_EQ(root->children.size(), 1u);
    const SProfileNode* outer = Child(root, "Outer");
    ASSERT_NE(outer, nullptr);
    // However often Inner ran, it is one child: repeated sections of one name share a node.
    ASSERT_EQ(outer->children.size(), 1u);
    EXPECT_NE(Child(outer, "Inner"), nullptr);
    EXPECT_EQ(outer->callCount, 1u);
    EXPECT_TRUE(profiler.GetCompletedRenderRoot()->children.empty());
}

} // namespace
