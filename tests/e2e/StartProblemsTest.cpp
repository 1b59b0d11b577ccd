// What the real executable says when its data is missing, damaged or
// pointed at the wrong way: one line that names the folder and what it held,
// and a prompt end rather than a wait.

#include "tests/support/Files.h"
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kBuiltPack = fs::path(FJT_BINARY_DIR) / "DataCommon" / "Base.pak";

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class StartProblemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestSupport::MakeScratchFolder("fjt-start");
        ASSERT_FALSE(root.empty());
        data = root / "data";
        fs::create_directories(data);
        // A small window, from the save folder so that every data layout gets it.
        TestSupport::WriteFile(root / "home/Quarnel/Full Juvo Tavorak/ConfigPC.cfg",
                               "*FULLSCREEN 0\n*WIDTH 320\n*HEIGHT 240\n*VSYNC 0\n");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    int Run(const std::string& dataRoot, const std::vector<std::string>& extra = {"+max_frames", "5"})
    {
        std::vector<std::string> arguments = {"+data_root", dataRoot};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const int status = TestSupport::RunGame(arguments, root / "home", root / "game.txt", std::chrono::seconds(180));
        output = TestSupport::ReadFile(root / "game.txt");
        return status;
    }

    // The built pack cut to its first bytes.
    std::string BuiltPackStart(std::size_t bytes)
    {
        std::string pack = TestSupport::ReadFile(kBuiltPack);
        pack.resize(std::min(pack.size(), bytes));
        return pack;
    }

    fs::path root;
    fs::path data;
    std::string output;
};

TEST_F(StartProblemsTest, AStartWithoutUsableDataNamesTheFolderAndWhatItHeld)
{
    ASSERT_TRUE(fs::exists(kBuiltPack)) << "the content build makes " << kBuiltPack;
    std::string wrongVersion = BuiltPackStart(4096);
    wrongVersion[11] = static_cast<char>(wrongVersion[11] + 1); // the data version's low byte
    struct SCase {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // path under the data root, bytes
        std::vector<std::string> said;
    };
    const std::string folder = data.string();
    const SCase cases[] = {
        {"an empty folder", {},
         {"no data pack in " + folder + ": it has no DataCommon/, DataPC/ or DataLinux/ folder",
          "+data_root names the folder that holds DataCommon/"}},
        {"a data folder without a pack", {{"DataPC/ConfigPC.cfg", "*VSYNC 0\n"}},
         {"no data pack in " + folder + ": DataPC/ holds no .pak file"}},
        {"an empty pack", {{"DataCommon/Base.pak", ""}},
         {"Base.pak dropped: header too short", "no data pack in " + folder + ": DataCommon/ holds Base.pak (dropped)"}},
        {"a cut pack", {{"DataCommon/Base.pak", BuiltPackStart(65536)}},
         {"Base.pak dropped: ", "no data pack in " + folder + ": DataCommon/ holds Base.pak (dropped)"}},
        {"a pack of another version", {{"DataCommon/Base.pak", wrongVersion}},
         {"Base.pak dropped: wrong data version", "DataCommon/ holds Base.pak (dropped)"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        fs::create_directories(data);
        for (const auto& [path, bytes] : c.files)
            TestSupport::WriteFile(data / path, bytes);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Run(folder), 1) << output;
        // Unattended (+max_frames, no terminal): nothing waits for an OK.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
        for (const std::string& line : c.said)
            EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
        EXPECT_EQ(Count(output, "could not start"), 1u) << output;
        // Not blamed on the first step that reads data.
        EXPECT_EQ(output.find("Shaders/Deferred.vs"), std::string::npos) << output;
        EXPECT_EQ(output.find("graphics device"), std::string::npos) << output;
        for (const auto& [path, bytes] : c.files)
            EXPECT_EQ(TestSupport::ReadFile(data / path), bytes) << "the data was touched: " << path;
    }
}

TEST_F(StartProblemsTest, TheDataFolderItselfIsTakenAsTheRoot)
{
    ASSERT_TRUE(fs::exists(kBuiltPack));
    fs::create_directories(data / "DataCommon");
    fs::create_symlink(kBuiltPack, data / "DataCommon" / "Base.pak");
    EXPECT_EQ(Run((data / "DataCommon").string() + "/"), 0) << output;
    EXPECT_EQ(output.find("could not start"), std::string::npos) << output;
}

// A missing or damaged menu scene leaves the menu black but says which file.
TEST_F(StartProblemsTest, AMenuSceneThatCannotBeReadIsNamed)
{
    ASSERT_TRUE(fs::exists(kBuiltPack));
    fs::create_directories(data / "DataCommon");
    fs::create_symlink(kBuiltPack, data / "DataCommon" / "Base.pak");
    struct SCase {
        const char* what;
        std::string scene;
    };
    const SCase cases[] = {{"an empty scene", ""}, {"an unclosed block", "*CAMERA\n{\n*FOV 60\n"}};
    // Straight to the menus, where the scene is read.
    TestSupport::WriteFile(root / "home/Quarnel/Full Juvo Tavorak/Config.cfg", "*DEFAULT_GAME_MODE \"MENU\"\n");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A later pack shadows the shipped scene.
        const fs::path patch = root / "patch";
        fs::remove_all(patch);
        TestSupport::WriteFile(patch / "Scenes" / "Menu2.txt", c.scene);
        ASSERT_EQ(TestSupport::RunTool("pakbuild",
                                       "build " + TestSupport::Quote((data / "DataCommon" / "Patch.pak").string()) +
                                           " " + TestSupport::Quote(patch.string()),
                                       (root / "pakbuild.txt").string()),
                  0)
            << TestSupport::ReadFile(root / "pakbuild.txt");
        EXPECT_EQ(Run(data.string(), {"+max_frames", "30"}), 0) << output;
        EXPECT_NE(output.find("The menu scene Scenes/Menu2.txt could not be read"), std::string::npos) << output;
    }
}

} // namespace
