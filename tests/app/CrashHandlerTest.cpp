/*
 * Lets child processes crash and examines what they leave behind. A child installs the crash
 * handler and raises or provokes SIGSEGV; the parent then checks that the signal killed it and
 * looks for the report in a scratch folder or on stderr. The functions at the top are what the
 * crashing threads run, and the reports are searched for their names. Two further tests work
 * without a crash, on the report's file name and on a thread's signal stack.
 */
#include "platform/CrashHandler.h"
#include "platform/Thread.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Outside the anonymous namespace: the test program exports its symbols as
// the game does, so the report's backtrace names these.
volatile int crashTestDepthLimit = 1 << 30;
// Counts the threads that have reached the meeting point. It is raised only inside children, so
// each forked child starts with its own copy at 0.
std::atomic<int> crashTestArrived{0};

// Recurses until the stack runs out: at 2 KB or more per level, the limit of 2^30 levels lies far
// beyond any stack. The limit is volatile so that the compiler cannot work out the depth in
// advance.
__attribute__((noinline)) int CrashTestOverflowTheStack(int depth)
{
    // Volatile, so the array has to exist and each call really uses that much stack.
    volatile char frame[2048];
    frame[0] = static_cast<char>(depth);
    if (depth >= crashTestDepthLimit)
        return frame[0];
    // The addition after the call keeps this from being a tail call, which could be turned into a
    // loop that never uses up the stack.
    return CrashTestOverflowTheStack(depth + 1) + frame[0];
}

void CrashTestOverflowRoutine(void*)
{
    CrashTestOverflowTheStack(0);
}

// Both threads fault at once, after meeting here. Kept out of line and its
// frame kept under the call: an optimised build would otherwise jump to
// raise as a tail call, and the backtrace would not name this function.
#if defined(__clang__)
#define CRASH_TEST_OUT_OF_LINE __attribute__((noinline))
#else
// noipa is an attribute of GCC, which is why the Clang branch does with noinline alone.
#define CRASH_TEST_OUT_OF_LINE __attribute__((noinline, noipa))
#endif
// Spins until both threads have arrived, so it must be started exactly twice; a single thread
// would wait here for ever.
CRASH_TEST_OUT_OF_LINE void CrashTestFaultTogether(void*)
{
    crashTestArrived.fetch_add(1);
    while (crashTestArrived.load() < 2) {
    }
    std::raise(SIGSEGV);
    // An empty statement the compiler may not remove, so raise is not the last thing the function
    // does.
    asm volatile("" ::: "memory");
}

namespace {

TEST(CrashHandler, ReportNameFollowsTheDumpFormat)
{
    struct SCase {
        const char* folder;
        int version, year, month, day, hour, minute, second;
        long pid, tid;
    };
    // The widths are minimums: year 999 is padded to 0999 and 12345 keeps its five digits. The
    // first row gives "/save/Version0.94-20140307-090502-1234-1240.dmp".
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
        // The returned length does not count the terminator.
        EXPECT_EQ(length, std::string(expected).size());
    }
    // Room for nine characters and the terminator: the eight of "/folder/" and the "V".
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
    // The handler puts the file name directly after this text, so the slash has to be part of it.
    const std::string prefix = folder.string() + "/";
    // The child must die of the signal itself. A handler that ended the process with an exit code
    // would fail here, even with a good report.
    EXPECT_EXIT(
        {
            Platform::InstallCrashHandler(prefix, 94);
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");

    int reports = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        ASSERT_EQ(name.rfind("Version0.94-", 0), 0u) << name;
        // Needed before the substr below, whose start would wrap round for a name shorter than
        // four characters.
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

TEST(CrashHandlerDeathTest, WithoutASaveFolderTheReportGoesToStderr)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::filesystem::path folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path previous = std::filesystem::current_path();
    // With an empty prefix a report file would have a relative name. Working inside the empty
    // scratch folder makes such a file show up in the check below.
    std::filesystem::current_path(folder);
    EXPECT_EXIT(
        {
            Platform::InstallCrashHandler("", 94);
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "Signal: 11");
    // Goes back before the scratch folder is deleted, so that the process does not stay in a
    // folder that no longer exists.
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(folder)); // nothing in the working folder
    std::filesystem::remove_all(folder);
}

TEST(CrashHandlerDeathTest, AWrittenReportIsNamedOnStderr)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::filesystem::path folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    const std::string prefix = folder.string() + "/";
    // The bracketed part of the pattern stands for the date, time, process and thread numbers,
    // which differ from run to run.
    EXPECT_EXIT(
        {
            Platform::InstallCrashHandler(prefix, 94);
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "Crash report written to .*/Version0\\.94-[-0-9]*\\.dmp\n");
    std::filesystem::remove_all(folder);
}

// A report the file cannot take whole goes to stderr, and no cut file stays.
TEST(CrashHandlerDeathTest, AReportTheFileCannotHoldGoesToStderr)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::filesystem::path folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    const std::string prefix = folder.string() + "/";
    // Never created, which looks the same to the handler as a folder that was deleted.
    const std::string gone = folder.string() + "/gone/";
    // The save folder deleted under the running game.
    EXPECT_EXIT(
        {
            Platform::InstallCrashHandler(gone, 94);
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "could not be written to .*/gone/Version0\\.94-.*Signal: 11.*End of report");
    // A full disk: the file opens, its writes fail. The child's stderr is a
    // pipe here, which a file size limit does not cut.
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Puts the pipe in place of stderr; the two original descriptors are then no longer needed
        // in the child.
        dup2(channel[1], STDERR_FILENO);
        close(channel[0]);
        close(channel[1]);
        Platform::InstallCrashHandler(prefix, 94);
        // Exceeding the size limit sends SIGXFSZ, which would kill the child by default. When it
        // is ignored, the write fails with an error instead, as it does on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        // The file can be created but takes no more than 16 bytes, far less than a report.
        limit.rlim_cur = 16;
        limit.rlim_max = 16;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::raise(SIGSEGV);
        // Reached only if the signal did not kill the child. The parent then sees a normal exit
        // and the signal check fails.
        _exit(0);
    }
    // The parent's copy of the writing end must go, or the reads below would never see the end of
    // the data.
    close(channel[1]);
    std::string said;
    char chunk[4096];
    // Reads to the end before waiting for the child: if the report were larger than the pipe
    // holds, the child would block on writing while the parent waited for it to die.
    for (ssize_t got; (got = read(channel[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
    EXPECT_NE(said.find("Crash report could not be written to " + prefix + "Version0.94-"), std::string::npos) << said;
    EXPECT_NE(said.find("Signal: 11"), std::string::npos) << said;
    EXPECT_NE(said.find("End of report\n"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a cut report was left behind";
    std::filesystem::remove_all(folder);
}

// The reports a crashed child left in folder, as text.
std::vector<std::string> ReadReports(const std::filesystem::path& folder)
{
    std::vector<std::string> reports;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        reports.push_back(TestSupport::ReadFile(entry.path()));
    return reports;
}

// Returns the number after the first "key: " in the report, or -1 when the key does not occur. The
// 2 skips the colon and the space.
long ReportValue(const std::string& report, const std::string& key)
{
    const std::size_t at = report.find(key + ": ");
    return at == std::string::npos ? -1 : std::strtol(report.c_str() + at + key.size() + 2, nullptr, 10);
}

// The child is this program started again: it finds the folder in the
// environment and runs without AddressSanitizer's own per-thread signal
// stacks, so that only the program's stacks count, as in the shipped game.
TEST(CrashHandlerDeathTest, StackOverflowOnAnotherThreadLeavesANamedBacktrace)
{
    // In this style the child runs the test body again from the top, which is why the folder has
    // to be handed over instead of simply being inherited in a variable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* kFolderVariable = "FJT_CRASH_TEST_FOLDER";
    const char* given = std::getenv(kFolderVariable);
    // The parent finds no variable and makes the folder; the child finds it set and uses the same
    // one.
    const std::filesystem::path folder = given ? std::filesystem::path(given) : MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string sanitizerBefore = sanitizer ? sanitizer : "";
    if (!given) {
        setenv(kFolderVariable, folder.c_str(), 1);
        // Adds to options that are already there, separated by a colon: "a=1" becomes
        // "a=1:use_sigaltstack=0". The child reads them as it starts, so they must be set before
        // it is launched.
        setenv("ASAN_OPTIONS", (sanitizerBefore + (sanitizerBefore.empty() ? "" : ":") + "use_sigaltstack=0").c_str(),
               1);
    }
    const std::string prefix = folder.string() + "/";
    // Exit code 3 covers a thread that did not start as well as one that returned. Neither counts
    // as death by signal, so both fail the test.
    EXPECT_EXIT(
        {
            Platform::InstallCrashHandler(prefix, 94);
            Platform::SNativeThread thread;
            if (Platform::StartNativeThread(thread, &CrashTestOverflowRoutine, nullptr, 0))
                Platform::JoinNativeThread(thread);
            std::_Exit(3);
        },
        testing::KilledBySignal(SIGSEGV), "");
    // The child has ended, so the environment is put back for the tests that follow in this
    // process.
    unsetenv(kFolderVariable);
    if (sanitizer)
        setenv("ASAN_OPTIONS", sanitizerBefore.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");

    const std::vector<std::string> reports = ReadReports(folder);
    ASSERT_EQ(reports.size(), 1u);
    const std::string& report = reports[0];
    EXPECT_NE(report.find("Signal: 11"), std::string::npos) << report;
    // On Linux the main thread's number equals the process number, so two different values show
    // that the report names the other thread.
    EXPECT_NE(ReportValue(report, "Thread"), ReportValue(report, "Process")) << "not the main thread\n" << report;
    EXPECT_NE(report.find("CrashTestOverflowTheStack"), std::string::npos) << report;
    EXPECT_NE(report.find("End of report\n"), std::string::npos) << report;
    std::filesystem::remove_all(folder);
}

TEST(CrashHandlerDeathTest, ASecondFaultingThreadWaitsForTheReport)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // Whether the second fault comes while the first is still writing is up
    // to the scheduler: several children make it near certain once.
    for (int run = 0; run < 5; ++run) {
        const std::filesystem::path folder = MakeTempFolder();
        ASSERT_FALSE(folder.empty());
        const std::string prefix = folder.string() + "/";
        // Both threads raise the signal at nearly the same moment. The one that comes second must
        // not end the process while the first is still writing.
        EXPECT_EXIT(
            {
                Platform::InstallCrashHandler(prefix, 94);
                Platform::SNativeThread first;
                Platform::SNativeThread second;
                Platform::StartNativeThread(first, &CrashTestFaultTogether, nullptr, 0);
                Platform::StartNativeThread(second, &CrashTestFaultTogether, nullptr, 0);
                Platform::JoinNativeThread(first);
                Platform::JoinNativeThread(second);
                std::_Exit(3);
            },
            testing::KilledBySignal(SIGSEGV), "");

        const std::vector<std::string> reports = ReadReports(folder);
        // Two faults, but a single report.
        ASSERT_EQ(reports.size(), 1u) << "run " << run;
        // Either thread may be the one that reports; both run the same function, so the name is
        // expected in both cases.
        EXPECT_NE(reports[0].find("CrashTestFaultTogether"), std::string::npos) << "run " << run << "\n" << reports[0];
        // The closing line comes last, so finding it shows that the report was not cut off by the
        // other thread's fault.
        EXPECT_NE(reports[0].find("End of report\n"), std::string::npos) << "run " << run << "\n" << reports[0];
        std::filesystem::remove_all(folder);
    }
}

// A thread's own signal stack goes back to what it had before.
TEST(CrashHandler, ThreadStackIsInstalledOnceAndPutBack)
{
    stack_t before {};
    // With a null first argument sigaltstack changes nothing and only reports the current stack.
    ASSERT_EQ(sigaltstack(nullptr, &before), 0);
    ASSERT_TRUE(Platform::InstallThreadCrashStack());
    stack_t during {};
    ASSERT_EQ(sigaltstack(nullptr, &during), 0);
    EXPECT_NE(during.ss_sp, before.ss_sp);
    EXPECT_GE(during.ss_size, 64u * 1024u);
    // Also succeeds when the thread already has its stack; the query after it shows that nothing
    // was replaced.
    EXPECT_TRUE(Platform::InstallThreadCrashStack());
    stack_t again {};
    ASSERT_EQ(sigaltstack(nullptr, &again), 0);
    EXPECT_EQ(again.ss_sp, during.ss_sp) << "a second call keeps the first stack";
    Platform::RemoveThreadCrashStack();
    stack_t after {};
    ASSERT_EQ(sigaltstack(nullptr, &after), 0);
    EXPECT_EQ(after.ss_sp, before.ss_sp);
    // Compared with the earlier state rather than with "disabled", because the thread may already
    // have had a signal stack, for example from AddressSanitizer.
    EXPECT_EQ(after.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE);
    Platform::RemoveThreadCrashStack(); // nothing left to remove
}

} // namespace
