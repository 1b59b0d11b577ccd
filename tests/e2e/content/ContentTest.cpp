// The content as the build left it: the packs and loose files in the build
// tree's data root, read through the game's own file system and readers.

#include "tests/e2e/content/ContentTestUtil.h"

#include "app/Config.h"
#include "core/TextTable.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using DefinitionBlock::CDefNodeRef;

// The key/text pairs of one UTF-8 source, in file order.
std::vector<std::pair<std::string, std::u16string>> ReadSourcePairs(const fs::path& file)
{
    // Keys and texts alternate, one line each, and blank lines are skipped in both places: with no
    // key pending a blank line leaves the key empty, and with one pending it is passed over.
    // "TEXT_YES", "", "Yes" gives the single pair TEXT_YES/Yes. A second line of text would be
    // read as the next key, and a key at the end of the file without a text is dropped.
    std::vector<std::pair<std::string, std::u16string>> pairs;
    std::string key;
    for (const std::string& line : ContentTest::SplitLines(ContentTest::ReadFile(file))) {
        if (key.empty()) {
            key = line;
        } else if (!line.empty()) {
            pairs.emplace_back(key, ContentTest::Utf8ToUtf16(line));
            key.clear();
        }
    }
    return pairs;
}

// The archive paths the content build packed, from the list it gave pakbuild.
std::vector<std::string> PackedPaths()
{
    std::vector<std::string> paths;
    // The archive path is what follows the last '=', so a source path that holds one itself is
    // still cut in the right place: "a=b.png=Textures/b.png" yields "Textures/b.png". Lines
    // without '=' are skipped.
    for (const std::string& line : ContentTest::SplitLines(ContentTest::ReadFile(FJT_BINARY_DIR "/data/Base.list")))
        if (const std::size_t at = line.rfind('='); at != std::string::npos)
            paths.push_back(line.substr(at + 1));
    return paths;
}

// Adds only the suite's name. The base creates the global file system before each test and
// destroys it afterwards, so a test may point the data root elsewhere without affecting the next
// one.
class BuiltContent : public ContentTest::CDataRootTest {};

} // namespace

TEST_F(BuiltContent, EveryEnglishTextReachesTheTableOnceAndUnchanged)
{
    CTextTable table;
    ASSERT_TRUE(table.Load(1));
    // Maps each key to the file that first held it. A second emplace leaves that entry as it is
    // and returns it, so the failure message can name both files.
    std::map<std::string, std::string> owner;
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(ContentTest::SourceData() / "Text/English")) {
        const std::string file = entry.path().filename().string();
        EXPECT_TRUE(GetFileSystem()->IsInPack(("Text/English/" + file).c_str())) << file;
        for (const auto& [key, text] : ReadSourcePairs(entry.path())) {
            const auto [at, fresh] = owner.emplace(key, file);
            EXPECT_TRUE(fresh) << key << " is in " << at->second << " and " << file;
            EXPECT_EQ(table.GetText(key.c_str()), text) << key;
            ++count;
        }
    }
    // The lower bound keeps the test from passing on nothing: with an empty source folder the
    // loop's checks would not run at all.
    EXPECT_GT(count, 100u);
    // The loop proves that each source text is in the table; equal counts prove the reverse, that
    // the table holds no key beyond the sources.
    EXPECT_EQ(table.GetCount(), count);
    // A language without files of its own reads the English ones.
    CTextTable german;
    german.Load(2);
    EXPECT_EQ(german.GetText("TEXT_YES"), u"Yes");
}

TEST_F(BuiltContent, ShippedConfigurationHoldsTheReadersDefaults)
{
    // Both reads get the same made-up display with a single mode, so the result does not hang on
    // the machine's monitor and a difference can only come from the files.
    SDisplayInfo display;
    display.desktop = SDisplayMode(1600, 900, 22);
    display.modes = {display.desktop};
    // Without these two checks, missing files would leave the first read with the defaults as
    // well, and the comparison would prove nothing.
    ASSERT_TRUE(GetFileSystem()->DiskFileExists("Config.cfg"));
    ASSERT_TRUE(GetFileSystem()->DiskFileExists("ConfigPC.cfg"));
    SStartupSettings shipped;
    ReadNetworkConfig(shipped, display);

    // The new folder holds no configuration and neither does the fixture's save folder, so the
    // second read keeps what the reader sets by itself. The switch has to come after the shipped
    // files were read.
    GetFileSystem()->SetDataRoot(Scratch("empty-root"));
    SStartupSettings defaults;
    ReadNetworkConfig(defaults, display);

    EXPECT_EQ(shipped.displayMode.width, defaults.displayMode.width);
    EXPECT_EQ(shipped.displayMode.height, defaults.displayMode.height);
    EXPECT_EQ(shipped.displayMode.format, defaults.displayMode.format);
    // Compared as bytes, so a field added to SGraphicsSettings is covered here at once. The
    // settings compared by name need a line of their own for each new field.
    EXPECT_EQ(std::memcmp(&shipped.graphics, &defaults.graphics, sizeof(SGraphicsSettings)), 0);
    EXPECT_EQ(shipped.fullScreen, defaults.fullScreen);
    EXPECT_EQ(shipped.verticalSync, defaults.verticalSync);
    EXPECT_EQ(shipped.audio.audioOn, defaults.audio.audioOn);
    EXPECT_EQ(shipped.audio.masterVolume, defaults.audio.masterVolume);
    EXPECT_EQ(shipped.audio.musicVolume, defaults.audio.musicVolume);
    EXPECT_EQ(shipped.audio.effectsVolume, defaults.audio.effectsVolume);
    EXPECT_EQ(shipped.audio.videoVolume, defaults.audio.videoVolume);
    EXPECT_EQ(shipped.createServer, defaults.createServer);
    EXPECT_EQ(shipped.createClient, defaults.createClient);
    EXPECT_EQ(std::memcmp(&shipped.directServerAddress, &defaults.directServerAddress, sizeof(SIPv4SockAddr)), 0);
    EXPECT_EQ(shipped.simulatedPingSeconds, defaults.simulatedPingSeconds);
    EXPECT_EQ(shipped.simulatedPacketLoss, defaults.simulatedPacketLoss);
    EXPECT_EQ(shipped.simulatedUploadRate, defaults.simulatedUploadRate);
    EXPECT_EQ(shipped.kilobytesPerClient, defaults.kilobytesPerClient);
    EXPECT_EQ(shipped.serverPort, defaults.serverPort);
    EXPECT_EQ(shipped.masterServerUpdaterPort, defaults.masterServerUpdaterPort);
    EXPECT_EQ(shipped.language, defaults.language);
    EXPECT_EQ(shipped.defaultGameMode, defaults.defaultGameMode);
    EXPECT_EQ(shipped.notifyPadConnections, defaults.notifyPadConnections);
    EXPECT_EQ(shipped.levelDebug, defaults.levelDebug);
    EXPECT_EQ(shipped.randomSeed, defaults.randomSeed);
    EXPECT_EQ(shipped.disableDraw3D, defaults.disableDraw3D);
    EXPECT_EQ(shipped.colorBlindMode, defaults.colorBlindMode);
    EXPECT_EQ(shipped.firstProfilerPage, defaults.firstProfilerPage);
}

TEST_F(BuiltContent, EveryNamedResourceIsInThePack)
{
    const char* const sections[] = {"TEXTURES", "PARTICLES", "FONTS", "SOUNDS"};
    // Gathers the paths from both preload lists and from the text tags, to be looked up together
    // at the end. A path named twice is just looked up twice.
    std::vector<std::string> named;
    for (const char* list : {"PreloadPhase1.def", "PreloadPhase2.def"}) {
        CDefNodeRef root;
        ASSERT_TRUE(root.LoadDefFile(list, -1, false)) << list;
        for (const char* section : sections) {
            const CDefNodeRef block = root.GetChild(section);
            // A missing section would give the loop below nothing to visit and so go unnoticed. It
            // is reported without ending the test, so the other sections are still read.
            EXPECT_FALSE(block.IsEmpty()) << list << " lacks " << section;
            // An entry without FILE adds an empty path, which is looked up like the others instead
            // of being passed over.
            for (std::uint32_t i = 0; i < block.GetChildCount(); ++i)
                named.push_back(block.GetChildAt(i).GetString("FILE", ""));
        }
    }
    const std::vector<std::string> packed = PackedPaths();
    ASSERT_FALSE(packed.empty());
    // Compares the build's own list with the packs that were really mounted, whether or not a
    // definition names the file.
    for (const std::string& path : packed)
        EXPECT_TRUE(GetFileSystem()->IsInPack(path.c_str())) << path;
    CDefNodeRef tags;
    ASSERT_TRUE(tags.LoadDefFile("TextTags.def", -1, false));
    EXPECT_GT(tags.GetChildCount(), 0u);
    for (std::uint32_t i = 0; i < tags.GetChildCount(); ++i) {
        // Compares the characters; EXPECT_NE on two C strings would compare their addresses.
        EXPECT_STRNE(tags.GetChildAt(i).GetString("TAG", ""), "");
        named.push_back(tags.GetChildAt(i).GetString("SPRITE", ""));
    }
    for (const std::string& path : named)
        EXPECT_TRUE(GetFileSystem()->IsInPack(path.c_str())) << path;
}
