#include "platform/CrashHandler.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

TEST(CrashHandler, ReportNameFollowsTheDumpFormat)
{
    struct SCase {
        const char* folder;
        int version, year, month, day, hour, minute, second;
        long pid, tid;
    };
    const SCase cases[] = {
        {"/save/", 94, 2014, 3, 7, 9, 5, 2, 1234, 1240},
        {"", 94, 999, 12, 31, 23, 59, 59, 1, 2},
        {"/a b/", 7, 12345, 1, 1, 0, 0, 0, 4194304, 4194305},
    };
    for (const SCase& c : cases) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%sVersion0.%d-%04d%02d%02d-%02d%02d%02d-%ld-%ld.dmp", c.folder,
                      c.version, c.year, c.month, c.day, c.hour, c.minute, c.second, c.pid, c.tid);
        char actual[512];
        const std::size_t length = Platform::FormatCrashReportName(actual, sizeof actual, c.folder, c.version, c.year,
                                                                   c.month, c.day, c.hour, c.minute, c.second, c.pid,
                                                                   c.tid);
        EXPECT_STREQ(actual, expected);
        EXPECT_EQ(length, std::string(expected).size());
    }
    char small[10];
    Platform::FormatCrashReportName(small, sizeof small, "/folder/", 94, 2014, 1, 1, 0, 0, 0, 1, 1);
    EXPECT_STREQ(small, "/folder/V"); // cut and terminated
}

std::filesystem::path MakeTempFolder()
{
    return TestSupport::MakeScratchFolder("fjt-crash");
}

TEST(CrashHandlerDeathTest, FatalSignalWritesReportThenDies)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must see this folder
    const std::filesystem::path folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    const std::string prefix = folder.string() + "/";
    EXPECT_EXIT(
        {
            Platform::InstallCrashHandler(prefix, 94);
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");

    int reports = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        ASSERT_EQ(name.rfind("Version0.94-", 0), 0u) << name;
        ASSERT_GE(name.size(), 4u);
        EXPECT_EQ(name.substr(name.size() - 4), ".dmp");
        const std::string text = TestSupport::ReadFile(entry.path());
        EXPECT_NE(text.find("Signal: 11"), std::string::npos) << text;
        EXPECT_NE(text.find("Backtrace:\n"), std::string::npos);
        ++reports;
    }
    EXPECT_EQ(reports, 1);
    std::filesystem::remove_all(folder);
}

} // namespace
