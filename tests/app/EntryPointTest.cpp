#include "app/EntryPoint.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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
    EXPECT_EQ(FindDataRoot(1, plain, (root / "tree" / "bin").string() + "/"), (root / "tree").string());
    EXPECT_EQ(FindDataRoot(1, plain, (root / "tree" / "bin").string()), (root / "tree").string());
    EXPECT_EQ(FindDataRoot(1, plain, (root / "flat").string() + "/"), (root / "flat").string());
    EXPECT_EQ(FindDataRoot(1, plain, (root / "none" / "bin").string() + "/"), (root / "none" / "bin").string());

    // The argument wins and is taken whole, blanks included.
    const char* given[] = {"game", "+max_frames", "3", "+data_root", "/some where/data"};
    EXPECT_EQ(FindDataRoot(5, given, (root / "tree" / "bin").string()), "/some where/data");
    const char* dangling[] = {"game", "+data_root"};
    EXPECT_EQ(FindDataRoot(2, dangling, (root / "tree" / "bin").string()), (root / "tree").string());
    fs::remove_all(root);
}

} // namespace
