/*
 * Writes configuration files into a scratch folder, reads them back through the game's own file
 * system and checks the resulting settings, often together with the lines printed on stderr. The
 * fixture sets up a save folder, a data folder and a display with two modes for each test, and
 * takes them down again. Most tests are tables of file text paired with a check function. Later
 * tests cover which folder wins, writing the PC file, and files nested too deeply.
 */
#include "app/Config.h"
#include "net/GameMode.h"
#include "core/files/FileSystem.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The file system is reached through a global accessor, so each test creates its own and destroys
// it again; no test sees the paths or files of another.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means that no folder could be made. The assertion then ends the set-up
        // before anything is created relative to the working folder.
        root = TestSupport::MakeScratchFolder("fjt-config");
        ASSERT_FALSE(root.empty());
        save = root / "save";
        fs::create_directories(save);
        fs::create_directories(root / "data");
        // Has to come first: GetFileSystem is used right below to set both paths.
        ASSERT_TRUE(CreateFileSystem(94));
        GetFileSystem()->SetBasePath(save.string() + "/");
        GetFileSystem()->SetDataRoot((root / "data").string());
        // The desktop is also the largest mode, so 1920 x 1080 is both the full-screen fallback
        // and the upper limit for windowed sizes in the tests below.
        display.desktop = SDisplayMode(1920, 1080, 11);
        display.modes = {SDisplayMode(1280, 720, 11), SDisplayMode(1920, 1080, 11)};
    }
    void TearDown() override
    {
        // Destroyed before the folders its paths point to are deleted.
        DestroyFileSystem();
        fs::remove_all(root);
    }

    void Write(const fs::path& path, const std::string& text) { TestSupport::WriteFile(path, text); }
    std::string Read(const fs::path& path) { return TestSupport::ReadFile(path); }
    // Starts from default settings on every call, so a key missing from the files shows its
    // default and not the value of an earlier read. The one call covers both Config.cfg and
    // ConfigPC.cfg, as the tests that write only one of them rely on.
    SStartupSettings ReadBoth()
    {
        SStartupSettings settings;
        ReadNetworkConfig(settings, display);
        return settings;
    }

    fs::path root;
    fs::path save;
    SDisplayInfo display;
};

std::string AddressText(const SIPv4SockAddr& address)
{
    return FormatAddress(address);
}

TEST_F(ConfigTest, WithoutFilesEveryKeyHasItsDefault)
{
    // Nothing has been written to either folder at this point, so every value below comes from the
    // defaults.
    const SStartupSettings s = ReadBoth();
    EXPECT_EQ(s.displayMode, display.desktop);
    EXPECT_EQ(s.fullScreen, 1);
    EXPECT_EQ(s.verticalSync, 1);
    EXPECT_EQ(s.graphics.forwardPath, 0u);
    EXPECT_EQ(s.graphics.motionBlur, 0);
    // Six switches in one sum: with each at 1 the total is 6, and one that is off by default would
    // lower it.
    EXPECT_EQ(s.graphics.edgeAA + s.graphics.bloom + s.graphics.depthOfField + s.graphics.heatDistortion +
                  s.graphics.sunRays + s.graphics.softAlpha,
              6);
    // Four levels in one sum, 3 each, which is also the highest level that a larger number in the
    // file is reduced to.
    EXPECT_EQ(s.graphics.ssaoLevel + s.graphics.decalLevel + s.graphics.lightLevel + s.graphics.shadowLevel, 12u);
    EXPECT_FLOAT_EQ(s.audio.masterVolume, 1.0f);
    EXPECT_FLOAT_EQ(s.audio.musicVolume, 0.4f);
    EXPECT_FLOAT_EQ(s.audio.effectsVolume, 0.8f);
    EXPECT_FLOAT_EQ(s.audio.videoVolume, 1.0f);
    EXPECT_EQ(s.language, 1u);
    EXPECT_EQ(s.defaultGameMode, MODE_INTRO);
    EXPECT_EQ(s.createServer, 1);
    EXPECT_EQ(s.createClient, 1);
    EXPECT_EQ(s.serverPort, 27015);
    EXPECT_EQ(s.masterServerUpdaterPort, 27016);
    EXPECT_EQ(AddressText(s.directServerAddress), "127.0.0.1:27015");
    EXPECT_EQ(s.kilobytesPerClient, 10u);
    EXPECT_EQ(s.randomSeed, 1);
    EXPECT_EQ(s.textPlatform, 1u);
}

// Each row replaces the whole of Config.cfg, so a key that its text does not name is at its
// default.
TEST_F(ConfigTest, NetworkKeys)
{
    struct SCase {
        const char* text;
        std::function<void(const SStartupSettings&)> check;
    };
    // Some rows check two keys in one sum. With notifyPadConnections at 0 and levelDebug at 1, 0 *
    // 2 + 1 is 1, while the reverse would give 2. The ping is written in milliseconds and kept in
    // seconds, so 150 becomes 0.15. Mode names are case sensitive: "menu" is unknown and gives 3,
    // where "MENU" gives 2. Text that does not parse leaves the mode at its default of 1.
    const SCase cases[] = {
        {"*DEFAULT_GAME_MODE \"MENU\"", [](const SStartupSettings& s) { EXPECT_EQ(s.defaultGameMode, 2); }},
        {"*DEFAULT_GAME_MODE \"TEST\"", [](const SStartupSettings& s) { EXPECT_EQ(s.defaultGameMode, 4); }},
        {"*DEFAULT_GAME_MODE \"NONE\"", [](const SStartupSettings& s) { EXPECT_EQ(s.defaultGameMode, 3); }},
        {"*DEFAULT_GAME_MODE \"menu\"", [](const SStartupSettings& s) { EXPECT_EQ(s.defaultGameMode, 3); }},
        {"*SIMULATED_PING 150", [](const SStartupSettings& s) { EXPECT_FLOAT_EQ(s.simulatedPingSeconds, 0.15f); }},
        {"*SIMULATED_PACKET_LOSS_RATE 0.25",
         [](const SStartupSettings& s) { EXPECT_FLOAT_EQ(s.simulatedPacketLoss, 0.25f); }},
        {"*SIMULATED_UPLOAD_RATE 9000", [](const SStartupSettings& s) { EXPECT_EQ(s.simulatedUploadRate, 9000u); }},
        {"*CREATE_SERVER 0\n*CREATE_CLIENT 0",
         [](const SStartupSettings& s) { EXPECT_EQ(s.createServer + s.createClient, 0); }},
        {"*NOTIFY_CONNECTION_EVENTS 0\n*LEVEL_DEBUG 1",
         [](const SStartupSettings& s) { EXPECT_EQ(s.notifyPadConnections * 2 + s.levelDebug, 1); }},
        {"*SERVER_PORT 4000\n*MASTER_SERVER_UPDATER_PORT 4001",
         [](const SStartupSettings& s) { EXPECT_EQ(s.serverPort + s.masterServerUpdaterPort, 8001); }},
        // Out of range ports keep their defaults instead of being cut to 16 bits.
        {"*SERVER_PORT 70000\n*MASTER_SERVER_UPDATER_PORT 0",
         [](const SStartupSettings& s) { EXPECT_EQ(s.serverPort + s.masterServerUpdaterPort, 27015 + 27016); }},
        {"*DIRECT_SERVER_IP \"10.0.0.7\"\n*DIRECT_SERVER_PORT 3000",
         [](const SStartupSettings& s) { EXPECT_EQ(AddressText(s.directServerAddress), "10.0.0.7:3000"); }},
        // A bad address keeps 127.0.0.1 rather than becoming the broadcast address.
        {"*DIRECT_SERVER_IP \"10.0.0.300\"",
         [](const SStartupSettings& s) { EXPECT_EQ(AddressText(s.directServerAddress), "127.0.0.1:27015"); }},
        {"*DIRECT_SERVER_IP \"localhost\"\n*DIRECT_SERVER_PORT 99999",
         [](const SStartupSettings& s) { EXPECT_EQ(AddressText(s.directServerAddress), "127.0.0.1:27015"); }},
        {"this is { not valid", [](const SStartupSettings& s) { EXPECT_EQ(s.defaultGameMode, 1); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Overwrites the file of the previous row, so nothing carries over between rows.
        Write(save / "Config.cfg", std::string(c.text) + "\n");
        c.check(ReadBoth());
    }
}

// Windowed sizes stay between 320 x 240 and the largest display mode (1920 x
// 1080 here), each brought in with one line; full-screen modes are the
// adapter's own.
TEST_F(ConfigTest, WindowedSizesAreBroughtIntoRange)
{
    struct SCase {
        const char* text;
        SDisplayMode expected;
        // How many corrections must be reported, one for each dimension that was changed.
        int lines;
    };
    // Width and height are handled separately: 0 x 1081 becomes 320 x 1080 with two lines, while
    // 100000 x 700 changes only the width and gives one. The limits themselves, 320 and 1080, pass
    // without a line. Without WIDTH and HEIGHT the window takes the desktop size. In full screen
    // an unknown size becomes the desktop mode, and no windowed line is printed.
    const SCase cases[] = {
        {"*FULLSCREEN 0\n*WIDTH 100000\n*HEIGHT 700", SDisplayMode(1920, 700, 11), 1},
        {"*FULLSCREEN 0\n*WIDTH -5\n*HEIGHT -5", SDisplayMode(320, 240, 11), 2},
        {"*FULLSCREEN 0\n*WIDTH 0\n*HEIGHT 1081", SDisplayMode(320, 1080, 11), 2},
        {"*FULLSCREEN 0\n*WIDTH 320\n*HEIGHT 1080", SDisplayMode(320, 1080, 11), 0},
        {"*FULLSCREEN 0\n*WIDTH 640\n*HEIGHT 480", SDisplayMode(640, 480, 11), 0},
        {"*FULLSCREEN 0", SDisplayMode(1920, 1080, 11), 0},
        {"*FULLSCREEN 1\n*WIDTH 100000\n*HEIGHT 700", SDisplayMode(1920, 1080, 11), 0},
    };
    for (const SCase& c : cases) {
        Write(save / "ConfigPC.cfg", std::string(c.text) + "\n");
        // Captures only what the read itself prints, since the lines are counted below.
        testing::internal::CaptureStderr();
        const SStartupSettings s = ReadBoth();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.displayMode, c.expected) << c.text;
        int lines = 0;
        // Counts the lines by their shared beginning. Each search starts one character past the
        // last hit, so the loop moves on and ends once no further match is found.
        for (std::size_t at = said.find("ConfigPC.cfg: windowed "); at != std::string::npos;
             at = said.find("ConfigPC.cfg: windowed ", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.lines) << c.text << "\n" << said;
    }
}

// Numbers past their key's range saturate instead of wrapping, and the line
// quotes them as the file has them.
TEST_F(ConfigTest, NumbersPastTheirRangeSaturateAndAreQuotedAsWritten)
{
    // One row names the file to write, its text, a check of the settings and the message expected
    // for it.
    struct SCase {
        const char* file;
        const char* text;
        std::function<void(const SStartupSettings&)> check;
        const char* line; // nullptr: nothing said
    };
    // Sizes and ports that are corrected are reported, while levels, rates and the client limit
    // saturate silently. SSAO 1e40 becomes 3 and LIGHTS -3 becomes 0, so the combined check is 3 *
    // 10 + 0 = 30. A port does not saturate but returns to its default, because the nearest valid
    // port would be a different one from what was asked for. Exponents are read as numbers: 1.28e3
    // is 1280. In the last row the commented-out ping of 5 is ignored and 7 gives 0.007 seconds.
    const SCase cases[] = {
        {"ConfigPC.cfg", "*FULLSCREEN 0\n*WIDTH 99999999999999999999999",
         [](const SStartupSettings& s) { EXPECT_EQ(s.displayMode.width, 1920u); },
         "windowed WIDTH 99999999999999999999999 is outside 320 to 1920; using 1920"},
        {"ConfigPC.cfg", "*FULLSCREEN 0\n*WIDTH 1e40",
         [](const SStartupSettings& s) { EXPECT_EQ(s.displayMode.width, 1920u); },
         "windowed WIDTH 1e40 is outside 320 to 1920; using 1920"},
        {"ConfigPC.cfg", "*FULLSCREEN 0\n*HEIGHT -99999999999999999999",
         [](const SStartupSettings& s) { EXPECT_EQ(s.displayMode.height, 240u); },
         "windowed HEIGHT -99999999999999999999 is outside 240 to 1080; using 240"},
        {"ConfigPC.cfg", "*FULLSCREEN 0\n*WIDTH 1.28e3",
         [](const SStartupSettings& s) { EXPECT_EQ(s.displayMode.width, 1280u); }, nullptr},
        {"ConfigPC.cfg", "*SSAO 1e40\n*LIGHTS -3",
         [](const SStartupSettings& s) { EXPECT_EQ(s.graphics.ssaoLevel * 10 + s.graphics.lightLevel, 30u); }, nullptr},
        {"ConfigPC.cfg", "*MAX_KBS_PER_CLIENT 4294967296",
         [](const SStartupSettings& s) { EXPECT_EQ(s.kilobytesPerClient, 4294967295u); }, nullptr},
        // 2^32 + 1 once wrapped to port 1.
        {"Config.cfg", "*SERVER_PORT 4294967297",
         [](const SStartupSettings& s) { EXPECT_EQ(s.serverPort, 27015); },
         "SERVER_PORT 4294967297 is no port (1 to 65535); using 27015"},
        {"Config.cfg", "*SIMULATED_UPLOAD_RATE 99999999999999999999\n// *SIMULATED_PING 5\n*SIMULATED_PING 7",
         [](const SStartupSettings& s) {
             EXPECT_EQ(s.simulatedUploadRate, 4294967295u);
             EXPECT_FLOAT_EQ(s.simulatedPingSeconds, 0.007f);
         },
         nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Both files go, because rows write different ones: a ConfigPC.cfg left from an earlier
        // row could still print its line during a Config.cfg row. Removing a file that is not
        // there is no error.
        fs::remove(save / "Config.cfg");
        fs::remove(save / "ConfigPC.cfg");
        Write(save / c.file, std::string(c.text) + "\n");
        testing::internal::CaptureStderr();
        const SStartupSettings s = ReadBoth();
        const std::string said = testing::internal::GetCapturedStderr();
        c.check(s);
        // A row without a message requires complete silence, not just the absence of one
        // particular line.
        if (c.line)
            EXPECT_NE(said.find(c.line), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
    }
}

TEST_F(ConfigTest, AnUnknownGameModeIsNamedAndStartsTheMainMode)
{
    struct SCase {
        const char* name;
        std::int32_t mode;
        bool said;
    };
    // The mode alone cannot tell a known name from an unknown one, since BOGUS, NONE and MAIN all
    // give 3. The last field does: only names that are not recognised are reported, and "menu" is
    // one of them because of its case.
    const SCase cases[] = {{"BOGUS", 3, true}, {"menu", 3, true}, {"NONE", 3, false}, {"MAIN", 3, false},
                           {"INTRO", 1, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write(save / "Config.cfg", std::string("*DEFAULT_GAME_MODE \"") + c.name + "\"\n");
        testing::internal::CaptureStderr();
        const SStartupSettings s = ReadBoth();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.defaultGameMode, c.mode);
        const std::string line = std::string("Config.cfg: DEFAULT_GAME_MODE \"") + c.name + "\" is no game mode";
        EXPECT_EQ(said.find(line) != std::string::npos, c.said) << said;
        // Counts every line printed, so an additional message of any kind fails the row, as does
        // any output at all for a known name.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.said ? 1 : 0) << said;
    }
}

TEST_F(ConfigTest, PCKeys)
{
    struct SCase {
        const char* text;
        std::function<void(const SStartupSettings&)> check;
    };
    // DEFERRED_PATH is stored inverted: 0 in the file sets forwardPath to 1. SSAO 7 is cut to the
    // highest level, 3, while the levels 2, 1 and 0 pass unchanged. Language names are case
    // sensitive as well, so "German" is not recognised and leaves the default 1, where "GERMAN"
    // gives 2.
    const SCase cases[] = {
        {"*FULLSCREEN 1\n*WIDTH 1280\n*HEIGHT 720",
         [](const SStartupSettings& s) { EXPECT_EQ(s.displayMode, SDisplayMode(1280, 720, 11)); }},
        // A full-screen size the adapter lacks falls back to the desktop; windowed is taken as written.
        {"*FULLSCREEN 1\n*WIDTH 1000\n*HEIGHT 700",
         [](const SStartupSettings& s) { EXPECT_EQ(s.displayMode, SDisplayMode(1920, 1080, 11)); }},
        {"*FULLSCREEN 0\n*WIDTH 1000\n*HEIGHT 700",
         [](const SStartupSettings& s) { EXPECT_EQ(s.displayMode, SDisplayMode(1000, 700, 11)); }},
        {"*DEFERRED_PATH 0", [](const SStartupSettings& s) { EXPECT_EQ(s.graphics.forwardPath, 1u); }},
        {"*SSAO 7\n*DECALS 2\n*SHADOWS 1\n*LIGHTS 0",
         [](const SStartupSettings& s) {
             EXPECT_EQ(s.graphics.ssaoLevel, 3u);
             EXPECT_EQ(s.graphics.decalLevel, 2u);
             EXPECT_EQ(s.graphics.shadowLevel, 1u);
             EXPECT_EQ(s.graphics.lightLevel, 0u);
         }},
        {"*LANGUAGE \"GERMAN\"", [](const SStartupSettings& s) { EXPECT_EQ(s.language, 2u); }},
        {"*LANGUAGE \"JAPANESE\"", [](const SStartupSettings& s) { EXPECT_EQ(s.language, 0u); }},
        {"*LANGUAGE \"German\"", [](const SStartupSettings& s) { EXPECT_EQ(s.language, 1u); }},
        {"*MASTER_VOLUME 0.5\n*MUSIC_VOLUME 1.5\n*FX_VOLUME 0.1\n*VIDEO_VOLUME 0",
         [](const SStartupSettings& s) {
             EXPECT_FLOAT_EQ(s.audio.masterVolume, 0.5f);
             EXPECT_FLOAT_EQ(s.audio.musicVolume, 1.5f); // taken as written
             EXPECT_FLOAT_EQ(s.audio.effectsVolume, 0.1f);
             EXPECT_FLOAT_EQ(s.audio.videoVolume, 0.0f);
         }},
        {"*PROFILER_FIRST_INDEX 2\n*RANDOM_SEED 0\n*DISABLE_DRAW_3D 1\n*COLOR_BLIND_MODE 1\n*MAX_KBS_PER_CLIENT 25",
         [](const SStartupSettings& s) {
             EXPECT_EQ(s.firstProfilerPage, 2u);
             EXPECT_EQ(s.randomSeed, 0);
             EXPECT_EQ(s.disableDraw3D, 1);
             EXPECT_EQ(s.colorBlindMode, 1);
             EXPECT_EQ(s.kilobytesPerClient, 25u);
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Replaces the whole file each time; keys set by an earlier row are gone.
        Write(save / "ConfigPC.cfg", std::string(c.text) + "\n");
        c.check(ReadBoth());
    }
}

TEST_F(ConfigTest, SaveFolderShadowsTheInstallation)
{
    // The file exists in up to three places. DataPC is preferred to DataCommon, and the save
    // folder to both.
    Write(root / "data" / "DataCommon" / "ConfigPC.cfg", "*SSAO 1\n*DECALS 1\n");
    Write(root / "data" / "DataPC" / "ConfigPC.cfg", "*SSAO 2\n");
    SStartupSettings s = ReadBoth();
    EXPECT_EQ(s.graphics.ssaoLevel, 2u);
    // DECALS 1 stands only in the DataCommon file, which the DataPC file hides, so the level is
    // the default 3 and not 1.
    EXPECT_EQ(s.graphics.decalLevel, 3u); // whole files shadow, keys do not merge
    // Both installed files are still in place here, so the 0 read next can only come from the save
    // folder.
    Write(save / "ConfigPC.cfg", "*SSAO 0\n");
    s = ReadBoth();
    EXPECT_EQ(s.graphics.ssaoLevel, 0u);
}

TEST_F(ConfigTest, WrittenFileKeepsEveryKeyAndReadsBack)
{
    SStartupSettings written;
    // Values chosen here differ from the defaults that the test without files checks, so a key
    // lost in writing or reading would come back as its default and fail. The size is windowed and
    // lies within the allowed range, so reading does not change it.
    written.displayMode = SDisplayMode(1280, 720, 11);
    written.fullScreen = 0;
    written.verticalSync = 0;
    written.graphics.forwardPath = 1;
    written.graphics.ssaoLevel = 1;
    written.graphics.bloom = 0;
    written.audio.masterVolume = 0.5f;
    written.audio.musicVolume = 2.0f; // clamped when written
    written.audio.videoVolume = 0.25f;
    written.language = 3;
    written.firstProfilerPage = 4;
    written.randomSeed = 0;
    written.disableDraw3D = 1;
    written.colorBlindMode = 1;
    written.kilobytesPerClient = 30;
    // The folder is passed with its trailing slash, as the base path in the fixture is.
    ASSERT_TRUE(WritePCConfig(written, (save.string() + "/").c_str()));
    // The text is first written under this temporary name, and a successful write must leave
    // nothing behind there.
    EXPECT_FALSE(fs::exists(save / "ConfigPC.cfg.tmp"));

    SStartupSettings read;
    ReadPCConfig(read, display);
    EXPECT_EQ(read.displayMode, written.displayMode);
    EXPECT_EQ(read.fullScreen, 0);
    EXPECT_EQ(read.verticalSync, 0);
    EXPECT_EQ(read.graphics.forwardPath, 1u);
    EXPECT_EQ(read.graphics.ssaoLevel, 1u);
    EXPECT_EQ(read.graphics.bloom, 0);
    EXPECT_FLOAT_EQ(read.audio.masterVolume, 0.5f);
    // 2.0 comes back as 1.0. The reader takes a volume of 1.5 as written, see PCKeys, so the limit
    // is applied on writing.
    EXPECT_FLOAT_EQ(read.audio.musicVolume, 1.0f);
    EXPECT_FLOAT_EQ(read.audio.videoVolume, 0.25f);
    EXPECT_EQ(read.language, 3u);
    EXPECT_EQ(read.firstProfilerPage, 4u);
    EXPECT_EQ(read.randomSeed, 0);
    EXPECT_EQ(read.disableDraw3D, 1);
    EXPECT_EQ(read.colorBlindMode, 1);
    EXPECT_EQ(read.kilobytesPerClient, 30u);
}

TEST_F(ConfigTest, FailedWriteReportsAndKeepsTheOldFile)
{
    // Known content, so that the comparison at the end can tell whether a failed write touched the
    // file.
    Write(save / "ConfigPC.cfg", "*SSAO 1\n");
    SStartupSettings settings;
    // A folder that does not exist cannot take the temporary file.
    EXPECT_FALSE(WritePCConfig(settings, (root / "missing" / "").string().c_str()));
    // A temporary name taken by a folder cannot be written either.
    fs::create_directories(save / "ConfigPC.cfg.tmp");
    // Unlike the first attempt, this one targets the folder that holds the existing file, so it is
    // the one that could damage it.
    EXPECT_FALSE(WritePCConfig(settings, (save.string() + "/").c_str()));
    // The old file must be the same to the last byte: a failure at the temporary file must come
    // before the real one is replaced.
    EXPECT_EQ(Read(save / "ConfigPC.cfg"), "*SSAO 1\n");
}

} // namespace

TEST_F(ConfigTest, FilesNestedPastTheBoundAreSkippedWithOneLineEach)
{
    // The player's own files in the save folder: 100,000 closed blocks
    // (600 KB) and 200,000 that never close. Each is refused with its line
    // and the start goes on with the defaults.
    std::string closed;
    closed.reserve(600000);
    for (int i = 0; i < 100000; ++i)
        closed += "*B {\n";
    // Sits inside the innermost block, far past the bound, so its 0 must never reach the settings.
    closed += "*SSAO 0\n";
    for (int i = 0; i < 100000; ++i)
        closed += "}\n";
    // VSYNC 0 is valid and stands before the first block. It shows whether a refused file is
    // dropped whole or applied up to the point of the error.
    Write(save / "ConfigPC.cfg", "*VSYNC 0\n" + closed);
    Write(save / "Config.cfg", "*SERVER_PORT 4000\n" + std::string(200000, '{'));
    testing::internal::CaptureStderr();
    const SStartupSettings s = ReadBoth();
    const std::string said = testing::internal::GetCapturedStderr();
    // Still the default 1 although the file said 0: keys read before the refusal do not count
    // either. The port below behaves the same way, 27015 and not 4000.
    EXPECT_EQ(s.verticalSync, 1);
    EXPECT_EQ(s.graphics.ssaoLevel, 3u);
    EXPECT_EQ(s.serverPort, 27015);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("ConfigPC.cfg\": blocks nested deeper than 256; the file is refused at line 258\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Config.cfg\": blocks nested deeper than 256; the file is refused at line 2\n"), std::string::npos)
        << said;
}
