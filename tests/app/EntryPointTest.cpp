/*
 * Pins down two decisions taken from the command line: which folder is the data root, and whether
 * a run has nobody to answer a dialog. The root tests build real folders in a scratch directory,
 * since the answer depends on what exists on disk, and delete them at the end. The unattended test
 * passes the terminal state in, so its result does not depend on where the tests run.
 */
#include "app/EntryPoint.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(EntryPoint, DataRootIsFoundBesideTheExecutable)
{
    const fs::path root = TestSupport::MakeScratchFolder("fjt-root");
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "tree" / "bin");
    fs::create_directories(root / "tree" / "DataCommon");
    fs::create_directories(root / "flat" / "DataPC");
    fs::create_directories(root / "none" / "bin");

    const char* plain[] = {"game"};
    // Three layouts: the parent of bin holds a data folder and wins, the executable's own folder
    // holds one, or neither does and the executable's folder comes back without its trailing
    // slash.
    EXPECT_EQ(FindDataRoot(1, plain, (root / "tree" / "bin").string() + "/"), (root / "tree").string());
    EXPECT_EQ(FindDataRoot(1, plain, (root / "tree" / "bin").string()), (root / "tree").string());
    EXPECT_EQ(FindDataRoot(1, plain, (root / "flat").string() + "/"), (root / "flat").string());
    EXPECT_EQ(FindDataRoot(1, plain, (root / "none" / "bin").string() + "/"), (root / "none" / "bin").string());

    // The argument wins and is taken whole, blanks included.
    const char* given[] = {"game", "+max_frames", "3", "+data_root", "/some where/data"};
    EXPECT_EQ(FindDataRoot(5, given, (root / "tree" / "bin").string()), "/some where/data");
    // An option with no value after it counts as not given, so the search beside the executable
    // decides.
    const char* dangling[] = {"game", "+data_root"};
    EXPECT_EQ(FindDataRoot(2, dangling, (root / "tree" / "bin").string()), (root / "tree").string());
    fs::remove_all(root);
}

TEST(EntryPoint, ADataFolderGivenAsTheRootStandsForTheFolderThatHoldsIt)
{
    const fs::path root = TestSupport::MakeScratchFolder("fjt-root");
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "data" / "DataCommon");
    fs::create_directories(root / "odd" / "DataPC" / "DataCommon");
    const std::string data = (root / "data").string();
    struct SCase {
        std::string given;
        std::string expected;
    };
    // DataPC is never created under data, so its name alone is enough to step up a level. A bare
    // "DataCommon/" has no parent in its text and becomes ".".
    const SCase cases[] = {
        {data + "/DataCommon", data},
        {data + "/DataCommon/", data},
        {data + "/DataPC", data},
        {data, data},
        {"DataCommon/", "."},
        // A root that holds its own data folders is taken as it is.
        {(root / "odd" / "DataPC").string(), (root / "odd" / "DataPC").string()},
    };
    for (const SCase& c : cases) {
        const char* argv[] = {"game", "+data_root", c.given.c_str()};
        EXPECT_EQ(FindDataRoot(3, argv, "/elsewhere/bin"), c.expected) << c.given;
    }
    fs::remove_all(root);
}

TEST(EntryPoint, AnUnattendedRunIsOneNobodyCanAnswer)
{
    struct SCase {
        std::vector<const char*> argv;
        bool terminal;
        bool unattended;
    };
    const SCase cases[] = {
        {{"game"}, false, false},                           // started from a desktop launcher
        {{"game", "+max_frames", "60"}, true, false},       // someone watches in a terminal
        {{"game", "+max_frames", "60"}, false, true},       // a script or a CI job
        {{"game", "+no_message_box"}, true, true},          // asked for
        {{"game", "+data_root", "x"}, false, false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(IsUnattendedRun(static_cast<int>(c.argv.size()), c.argv.data(), c.terminal), c.unattended)
            << c.argv.size() << " arguments, terminal " << c.terminal;
}

} // namespace
