#include "engine/device/ManagerStandins.h"

#include "tests/support/StandinLog.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FJT_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FJT_TEST_ASAN 1
#endif
#ifdef FJT_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

// The sanitizer brings its own allocator, whose blocks glibc's figures would miss; hence the two
// sources.
std::size_t HeapInUse()
{
#ifdef FJT_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// The game calls the remaining stand-ins every frame for the whole run.
TEST(ManagerStandins, WithoutAWatcherTheyKeepNothingPerCall)
{
    const std::size_t before = HeapInUse();
    for (int frame = 0; frame < 100000; ++frame)
        Engine::ReportStandinCall("CDecalManager", "RenderDecals0");
    const std::size_t after = HeapInUse();
    // 64 KiB over 100000 calls is about 0.66 bytes a call, so even one byte kept per call fails.
    EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) << " bytes";
}

TEST(ManagerStandins, AWatcherHearsTheCallsUntilItGoes)
{
    TestSupport::GetStandinLog().clear(); // starts listening
    Engine::ReportStandinCall("CDecalManager", "RenderDecals0");
    EXPECT_EQ(TestSupport::GetStandinLog(), (std::vector<std::string>{"CDecalManager::RenderDecals0"}));
    TestSupport::StopStandinLog();
    Engine::ReportStandinCall("CDecalManager", "RenderDecals1");
    EXPECT_TRUE(TestSupport::GetStandinLog().empty()) << "nothing is heard once the watcher is gone";
    // The check above touched the log again, so the watcher is stopped once more.
    TestSupport::StopStandinLog();
}

} // namespace
