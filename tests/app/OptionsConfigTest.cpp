// The options menu's values merged into the start-up settings and written as
// ConfigPC.cfg: a value the menu leaves out keeps the settings' own, and a
// write that fails changes neither the file nor the settings.

#include "app/Config.h"
#include "core/files/FileSystem.h"
#include "frontend/FrontEndServices.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A scratch folder with save and data inside it backs the file system, so the config files written
// here stay out of the real save folder. The display info is filled by hand, which keeps mode
// checks independent of the machine's screen.
class OptionsConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestSupport::MakeScratchFolder("fjt-options-config");
        ASSERT_FALSE(root.empty());
        save = root / "save";
        fs::create_directories(save);
        fs::create_directories(root / "data");
        ASSERT_TRUE(CreateFileSystem(94));
        GetFileSystem()->SetBasePath(save.string() + "/");
        GetFileSystem()->SetDataRoot((root / "data").string());
        display.desktop = SDisplayMode(1920, 1080, 11);
        display.modes = {SDisplayMode(1280, 720, 11), SDisplayMode(1920, 1080, 11)};
    }
    void TearDown() override
    {
        DestroyFileSystem();
        fs::remove_all(root);
    }
    std::string Folder() const { return save.string() + "/"; }

    fs::path root;
    fs::path save;
    SDisplayInfo display;
};

TEST_F(OptionsConfig, ValuesTheMenuLeavesOutKeepTheSettingsOwn)
{
    TestSupport::WriteFile(save / kPCConfigFile, "*FULLSCREEN 1\n*WIDTH 1280\n*HEIGHT 720\n*MAX_KBS_PER_CLIENT 25\n"
                                                 "*LANGUAGE \"DUTCH\"\n*MASTER_VOLUME 0.5\n");
    SStartupSettings settings;
    ReadPCConfig(settings, display);
    SOptionsConfig values;
    values.hasDisplayMode = false;
    // The 1920x1080 mode and the limit of 7 are set while their flags are false. A merge that
    // ignored the flags would read back as 1920 and 7 instead of 1280 and 25.
    values.displayMode = SDisplayMode(1920, 1080, 11);
    values.hasSendLimit = false;
    values.kilobytesPerClient = 7;
    // 1.5 is above the volume range: both the file and the merged settings must end up with 1.0.
    values.musicVolume = 1.5f;
    ASSERT_TRUE(WriteOptionsConfig(settings, values, Folder().c_str()));
    SStartupSettings read;
    ReadPCConfig(read, display);
    EXPECT_EQ(read.displayMode.width, 1280u);
    EXPECT_EQ(read.displayMode.height, 720u);
    EXPECT_EQ(read.kilobytesPerClient, 25u);
    EXPECT_EQ(std::string(LanguageNameFromNumber(read.language)), "DUTCH");
    EXPECT_FLOAT_EQ(read.audio.masterVolume, 0.5f);
    EXPECT_FLOAT_EQ(read.audio.musicVolume, 1.0f);
    EXPECT_FLOAT_EQ(settings.audio.musicVolume, 1.0f);
}

TEST_F(OptionsConfig, AFailedWriteChangesNeitherTheFileNorTheSettings)
{
    TestSupport::WriteFile(save / kPCConfigFile, "*VSYNC 0\n");
    SStartupSettings settings;
    ReadPCConfig(settings, display);
    // A folder now occupies the temporary file's name, so no file can be opened for writing there.
    fs::create_directories(save / "ConfigPC.cfg.tmp");
    SOptionsConfig values;
    values.verticalSync = true;
    EXPECT_FALSE(WriteOptionsConfig(settings, values, Folder().c_str()));
    // The menu asked for true, so settings may take the menu's values only once the write has
    // succeeded.
    EXPECT_EQ(settings.verticalSync, 0);
    EXPECT_EQ(TestSupport::ReadFile(save / kPCConfigFile), "*VSYNC 0\n");
}

} // namespace
