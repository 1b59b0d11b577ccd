/*
 * Turns the two configuration files into start-up settings and writes the PC one back. A file is
 * read twice: as a parsed definition tree, which supplies switches, strings, floats and defaults,
 * and as raw text, from which whole numbers are taken so that huge or fractional ones saturate or
 * round instead of wrapping. ReadNetworkConfig ends by calling ReadPCConfig, so one call fills
 * both sets. A bad port, address, mode name or window size costs a line on stderr and gets a
 * usable replacement. Saving works on a merged copy of the settings and goes through a temporary
 * file and a rename.
 */
#include "app/Config.h"

#include "net/GameMode.h"
#include "core/defs/DefNode.h"
#include "core/defs/DefWriter.h"
#include "core/files/File.h"
#include "core/files/FileSystem.h"
#include "core/input/InputNames.h"
#include "frontend/FrontEndServices.h"
#include "net/SteamPlatform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t kMaxQualityLevel = 3;
// Serves DIRECT_SERVER_IP twice: when the key is missing, and when its text is no address.
constexpr const char* kDefaultServerIp = "127.0.0.1";

// Applied on reading and again on writing, so a level of 7 is used and saved as 3. The level is
// unsigned and needs no lower bound; ReadInteger has already turned a negative number into 0.
std::uint32_t ClampQuality(std::uint32_t level)
{
    return std::min(level, kMaxQualityLevel);
}

std::uint8_t Switch(bool on)
{
    return on ? 1 : 0;
}

// 1.5 becomes 1 and -0.2 becomes 0. Only the writing side calls this; ReadPCConfig takes volumes
// as the file has them.
float ClampVolume(float volume)
{
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

// A configuration file's text, kept to quote and read numbers as they were
// written: the parsed values wrap past 32 bits and read "1e40" as 1.
class CConfigText {
public:
    // With no file system, no file or an empty one the text stays empty. Find then returns "" for
    // every key, and ReadInteger falls back on the parsed tree.
    explicit CConfigText(const char* path)
    {
        CFileSystem* files = GetFileSystem();
        IFile* file = files ? files->OpenDisk(path) : nullptr;
        if (!file)
            return;
        text.resize(file->GetSize());
        // A short read drops the whole text: it could end inside a number, and "1280" cut to "12"
        // would pass for a width.
        if (file->Read(text.data(), static_cast<std::uint32_t>(text.size())) != text.size())
            text.clear();
        CloseFile(file);
    }

    // The value token after the first "*KEY" outside any block; empty when none.
    std::string Find(const char* key) const
    {
        const std::string wanted = std::string("*") + key;
        // Counts the open braces, so that a "*WIDTH" inside a block is not taken for the top-level
        // key.
        int depth = 0;
        std::size_t at = 0;
        std::string token;
        bool found = false;
        while (Next(at, token)) {
            if (token == "{")
                ++depth;
            else if (token == "}")
                depth = depth > 0 ? depth - 1 : 0;
            else if (found)
                return token;
            else if (depth == 0 && token == wanted)
                found = true;
        }
        // Reached when the key is absent or is the last token of the file.
        return "";
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

    // Cuts the next token out of the text and leaves "at" just behind it, so repeated calls walk
    // the file once. False means that only blanks and comments were left.
    bool Next(std::size_t& at, std::string& token) const
    {
        while (at < text.size()) {
            if (IsBlank(text[at])) {
                ++at;
            } else if (text.compare(at, 2, "//") == 0) {
                // A comment counts only where a token could begin: the "//" in "a//b" stays part
                // of that token. The line end is left for the blank test above.
                while (at < text.size() && text[at] != '\n' && text[at] != '\r')
                    ++at;
            } else {
                break;
            }
        }
        if (at >= text.size())
            return false;
        const std::size_t first = at;
        // A brace is a token of its own even without blanks around it: "{A}" gives "{", "A" and
        // "}".
        if (text[at] == '{' || text[at] == '}') {
            ++at;
        } else {
            while (at < text.size() && !IsBlank(text[at]) && text[at] != '{' && text[at] != '}')
                ++at;
        }
        token.assign(text, first, at - first);
        return true;
    }

    std::string text;
};

// An integer as written, saturated at [minimum, maximum]: digits with a sign,
// or a number with a fraction or an exponent (rounded). False for anything else.
bool ParseSaturated(const std::string& written, std::int64_t minimum, std::int64_t maximum, std::int64_t& value)
{
    // Empty text is how ReadInteger passes on that there is no number to take from the file.
    if (written.empty() || written.size() > 512)
        return false;
    const char* first = written.c_str();
    char* last = nullptr;
    errno = 0;
    const double real = std::strtod(first, &last);
    // The number must fill the whole word, so "12px" is refused. Only NaN differs from itself, and
    // it is refused too, since no range test could place it.
    if (last != first + written.size() || real != real)
        return false;
    // The limits are tested as doubles first, because a value such as 1e40 does not fit the
    // integer conversions below. In an unsigned 32-bit range 5000000000 gives 4294967295 and -5
    // gives 0. Within the range "2.5" rounds away from zero to 3.
    if (real >= static_cast<double>(maximum))
        value = maximum;
    else if (real <= static_cast<double>(minimum))
        value = minimum;
    else if (written.find_first_of(".eE") == std::string::npos)
        value = std::strtoll(first, nullptr, 10); // exact, no double rounding
    else
        value = std::llround(real);
    value = std::clamp(value, minimum, maximum);
    return true;
}

// A whole-number key of its type's range. written gets the value's text as
// the file has it (the number itself when the file has no such key).
template <typename Integer>
Integer ReadInteger(const DefinitionBlock::CDefNodeRef& root, const CConfigText& file, const char* key,
                    Integer fallback, std::string* written = nullptr)
{
    // The raw text is searched only when the parser also knows the key and holds it as a number,
    // so both views of the file must agree that it is there.
    const std::string raw = root.HasParam(key) && !root.IsStringParam(key) ? file.Find(key) : std::string();
    std::int64_t value = 0;
    Integer result = fallback;
    // The written number wins. Without one the parsed tree answers, and it is also what turns a
    // missing key into the fallback.
    if (ParseSaturated(raw, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max(), value))
        result = static_cast<Integer>(value);
    else if (std::is_signed_v<Integer>)
        result = static_cast<Integer>(root.GetInt(key, static_cast<std::int32_t>(fallback)));
    else
        result = static_cast<Integer>(root.GetUInt(key, static_cast<std::uint32_t>(fallback)));
    if (written)
        *written = raw.empty() ? std::to_string(result) : raw;
    return result;
}

// The names the configuration may give; "NONE" falls back to the main mode on purpose.
bool IsGameModeName(const char* name)
{
    // The comparison is exact, case included: "menu" is reported as no game mode, and so is a null
    // name.
    static const char* const kNames[] = {"INTRO", "MENU", "TEST", "MAIN", "NONE"};
    for (const char* known : kNames)
        if (name && std::strcmp(name, known) == 0)
            return true;
    return false;
}

// Ports are 1..65535; anything else keeps the default with a word on stderr.
std::uint16_t ReadPort(const DefinitionBlock::CDefNodeRef& root, const CConfigText& file, const char* key,
                       std::uint16_t fallback)
{
    std::string written;
    // Read with 64 bits and not as a port's 16: there 70000 would saturate to 65535 and pass for a
    // valid port. This way it fails the range test, and the message can quote it as written.
    const std::int64_t value = ReadInteger<std::int64_t>(root, file, key, fallback, &written);
    if (value >= 1 && value <= 65535)
        return static_cast<std::uint16_t>(value);
    std::fprintf(stderr, "%s: %s %s is no port (1 to 65535); using %u\n", kNetworkConfigFile, key, written.c_str(),
                 fallback);
    return fallback;
}

// Flushes a written file (or a folder, for a rename in it) to the disk.
bool SyncPath(const std::string& path, bool folder)
{
    // An empty path stands for the current folder, which is where WritePCConfig writes when it
    // gets no folder name. O_DIRECTORY makes the open fail when the path is not a folder.
    const int fd = ::open(path.empty() ? "." : path.c_str(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// An empty mode list matches nothing, and ReadPCConfig then takes the desktop mode for full
// screen.
bool HasMode(const SDisplayInfo& display, const SDisplayMode& mode)
{
    return std::find(display.modes.begin(), display.modes.end(), mode) != display.modes.end();
}

// Windowed sizes the display can show and the device can back: at most the
// largest size of any display mode (the device presents full screen there)
// and never beyond what the graphics hardware the game needs takes as a
// render target.
constexpr std::int64_t kMinWindowedWidth = 320;
constexpr std::int64_t kMinWindowedHeight = 240;
constexpr std::int64_t kMaxDeviceSize = 8192;

std::uint32_t ReadWindowedSize(const DefinitionBlock::CDefNodeRef& root, const CConfigText& file, const char* key,
                               std::uint32_t fallback, std::int64_t minimum, std::int64_t displayMaximum)
{
    // A display size of 0 means no known limit, and the device limit stands alone.
    std::int64_t maximum = displayMaximum > 0 ? std::min(displayMaximum, kMaxDeviceSize) : kMaxDeviceSize;
    // std::clamp needs its lower bound not to exceed the upper one, so a display smaller than the
    // minimum raises the maximum to it.
    maximum = std::max(maximum, minimum);
    std::string written;
    // As 64 bits a negative size keeps its sign: with a minimum of 320, "-5" is reported as -5 and
    // becomes 320. On a display 1920 wide, 10000 becomes 1920.
    const std::int64_t value = ReadInteger<std::int64_t>(root, file, key, fallback, &written);
    if (value >= minimum && value <= maximum)
        return static_cast<std::uint32_t>(value);
    const std::int64_t clamped = std::clamp(value, minimum, maximum);
    std::fprintf(stderr, "%s: windowed %s %s is outside %lld to %lld; using %lld\n", kPCConfigFile, key,
                 written.c_str(), static_cast<long long>(minimum), static_cast<long long>(maximum),
                 static_cast<long long>(clamped));
    return static_cast<std::uint32_t>(clamped);
}

} // namespace

void ReadNetworkConfig(SStartupSettings& settings, const SDisplayInfo& display)
{
    DefinitionBlock::CDefNodeRef root;
    root.LoadDefFile(kNetworkConfigFile, -1, true);
    // The same file as raw text, for the ReadInteger and ReadPort calls below.
    const CConfigText file(kNetworkConfigFile);

    settings.notifyPadConnections = Switch(root.GetBool("NOTIFY_CONNECTION_EVENTS", true));
    const char* modeName = root.GetString("DEFAULT_GAME_MODE", "INTRO");
    settings.defaultGameMode = GameModeFromName(modeName);
    // The mode is already set at this point; the test only decides whether the name deserves a
    // message.
    if (!IsGameModeName(modeName))
        std::fprintf(stderr, "%s: DEFAULT_GAME_MODE \"%s\" is no game mode (INTRO, MENU, TEST, MAIN or NONE); using MAIN\n",
                     kNetworkConfigFile, modeName ? modeName : "");
    settings.levelDebug = Switch(root.GetBool("LEVEL_DEBUG", false));
    // The key is in milliseconds and the setting in seconds: 150 becomes 0.15.
    settings.simulatedPingSeconds = static_cast<float>(ReadInteger<std::uint32_t>(root, file, "SIMULATED_PING", 0)) * 0.001f;
    settings.simulatedPacketLoss = root.GetFloat("SIMULATED_PACKET_LOSS_RATE", 0.0f);
    settings.simulatedUploadRate = ReadInteger<std::uint32_t>(root, file, "SIMULATED_UPLOAD_RATE", 0);
    settings.createServer = Switch(root.GetBool("CREATE_SERVER", true));
    settings.createClient = Switch(root.GetBool("CREATE_CLIENT", true));
    settings.serverPort = ReadPort(root, file, "SERVER_PORT", 27015);
    settings.masterServerUpdaterPort = ReadPort(root, file, "MASTER_SERVER_UPDATER_PORT", 27016);
    // Read before the address, since both the configured address and its replacement are built
    // with this port.
    const std::uint16_t directPort = ReadPort(root, file, "DIRECT_SERVER_PORT", 27015);
    const char* directIp = root.GetString("DIRECT_SERVER_IP", kDefaultServerIp);
    if (!MakeSockAddr(settings.directServerAddress, directIp, directPort)) {
        std::fprintf(stderr, "%s: DIRECT_SERVER_IP \"%s\" is no address a.b.c.d; using %s\n", kNetworkConfigFile,
                     directIp ? directIp : "", kDefaultServerIp);
        // Only the address is replaced; a valid DIRECT_SERVER_PORT from the file is kept.
        MakeSockAddr(settings.directServerAddress, kDefaultServerIp, directPort);
    }

    ReadPCConfig(settings, display);
}

void ReadPCConfig(SStartupSettings& settings, const SDisplayInfo& display)
{
    DefinitionBlock::CDefNodeRef root;
    root.LoadDefFile(kPCConfigFile, -1, true);
    const CConfigText file(kPCConfigFile);

    settings.verticalSync = Switch(root.GetBool("VSYNC", true));
    settings.fullScreen = Switch(root.GetBool("FULLSCREEN", true));
    // This first reading is unbounded and serves full screen, where the size must match a display
    // mode. A windowed game reads both keys again below, with limits.
    settings.displayMode.width = ReadInteger<std::uint32_t>(root, file, "WIDTH", display.desktop.width);
    settings.displayMode.height = ReadInteger<std::uint32_t>(root, file, "HEIGHT", display.desktop.height);
    settings.displayMode.format = display.desktop.format;

    SGraphicsSettings& graphics = settings.graphics;
    // The key and the setting have opposite senses: DEFERRED_PATH 1 gives forwardPath 0.
    // WritePCConfig turns it back the same way.
    graphics.forwardPath = root.GetBool("DEFERRED_PATH", true) ? 0 : 1;
    graphics.motionBlur = Switch(root.GetBool("MOTION_BLUR", false));
    graphics.edgeAA = Switch(root.GetBool("EDGE_AA", true));
    graphics.bloom = Switch(root.GetBool("BLOOM", true));
    graphics.depthOfField = Switch(root.GetBool("DOF", true));
    graphics.heatDistortion = Switch(root.GetBool("HEAT_DIST", true));
    graphics.sunRays = Switch(root.GetBool("SUN_RAYS", true));
    graphics.softAlpha = Switch(root.GetBool("SOFT_ALPHA", true));
    graphics.ssaoLevel = ClampQuality(ReadInteger<std::uint32_t>(root, file, "SSAO", 3));
    graphics.decalLevel = ClampQuality(ReadInteger<std::uint32_t>(root, file, "DECALS", 3));
    graphics.shadowLevel = ClampQuality(ReadInteger<std::uint32_t>(root, file, "SHADOWS", 3));
    graphics.lightLevel = ClampQuality(ReadInteger<std::uint32_t>(root, file, "LIGHTS", 3));

    settings.textPlatform = 1;
    // A full-screen size the display does not list is replaced whole by the desktop mode, not by
    // the nearest one.
    if (settings.fullScreen && !HasMode(display, settings.displayMode))
        settings.displayMode = display.desktop;
    if (!settings.fullScreen) {
        // Starting from the desktop size gives sensible limits even when the mode list is empty.
        std::int64_t widest = display.desktop.width;
        std::int64_t tallest = display.desktop.height;
        // Width and height are limited separately: modes of 2560x1080 and 1920x1200 together allow
        // a window of 2560x1200.
        for (const SDisplayMode& mode : display.modes) {
            widest = std::max<std::int64_t>(widest, mode.width);
            tallest = std::max<std::int64_t>(tallest, mode.height);
        }
        settings.displayMode.width =
            ReadWindowedSize(root, file, "WIDTH", display.desktop.width, kMinWindowedWidth, widest);
        settings.displayMode.height =
            ReadWindowedSize(root, file, "HEIGHT", display.desktop.height, kMinWindowedHeight, tallest);
    }

    const std::string steamLanguage = GetSteamLanguageName();
    // The Steam language is only the default; a LANGUAGE key in the file goes before it.
    settings.language = static_cast<std::uint32_t>(LanguageFromName(root.GetString("LANGUAGE", steamLanguage.c_str())));
    settings.audio.audioOn = 1;
    settings.firstProfilerPage = ReadInteger<std::uint32_t>(root, file, "PROFILER_FIRST_INDEX", 0);
    settings.randomSeed = Switch(root.GetBool("RANDOM_SEED", true));
    settings.disableDraw3D = Switch(root.GetBool("DISABLE_DRAW_3D", false));
    settings.colorBlindMode = Switch(root.GetBool("COLOR_BLIND_MODE", false));
    settings.audio.masterVolume = root.GetFloat("MASTER_VOLUME", 1.0f);
    settings.audio.musicVolume = root.GetFloat("MUSIC_VOLUME", 0.4f);
    settings.audio.effectsVolume = root.GetFloat("FX_VOLUME", 0.8f);
    settings.audio.videoVolume = root.GetFloat("VIDEO_VOLUME", 1.0f);
    settings.kilobytesPerClient = ReadInteger<std::uint32_t>(root, file, "MAX_KBS_PER_CLIENT", 10);
}

const char* LanguageNameFromNumber(std::uint32_t language)
{
    // Indexed by the language number. LanguageFromName produces that number when reading and this
    // table names it when saving, so the order must match, or a save would change the language.
    static const char* const kNames[] = {"JAPANESE", "ENGLISH", "GERMAN", "FRENCH", "SPANISH", "ITALIAN", "DUTCH"};
    return language < sizeof kNames / sizeof kNames[0] ? kNames[language] : "ENGLISH";
}

// The folder is put directly before the file name, so it must end with its separator: "save/"
// gives "save/ConfigPC.cfg". The file is replaced, not edited: a key that ReadPCConfig reads but
// this does not write would be lost at the next save.
bool WritePCConfig(const SStartupSettings& settings, const char* folder)
{
    const std::string base = folder ? folder : "";
    const std::string finalPath = base + kPCConfigFile;
    // Next to the final file, so that the rename stays within one file system and can replace the
    // old file in one step.
    const std::string tempPath = finalPath + ".tmp";

    DefinitionBlock::CDefWriter writer;
    if (!writer.Open(tempPath.c_str(), false)) {
        std::fprintf(stderr, "%s: cannot write %s\n", kPCConfigFile, tempPath.c_str());
        return false;
    }
    const SGraphicsSettings& graphics = settings.graphics;
    const SAudioSettings& audio = settings.audio;
    writer.WriteUInt("WIDTH", settings.displayMode.width, true, false);
    writer.WriteUInt("HEIGHT", settings.displayMode.height, true, false);
    writer.WriteInt("FULLSCREEN", settings.fullScreen ? 1 : 0, true, false);
    writer.WriteInt("VSYNC", settings.verticalSync ? 1 : 0, true, false);
    writer.WriteInt("COLOR_BLIND_MODE", settings.colorBlindMode ? 1 : 0, true, false);
    writer.WriteUInt("MAX_KBS_PER_CLIENT", settings.kilobytesPerClient, true, false);
    writer.WriteInt("DEFERRED_PATH", graphics.forwardPath ? 0 : 1, true, false);
    writer.WriteInt("BLOOM", graphics.bloom ? 1 : 0, true, false);
    writer.WriteInt("DOF", graphics.depthOfField ? 1 : 0, true, false);
    writer.WriteInt("EDGE_AA", graphics.edgeAA ? 1 : 0, true, false);
    writer.WriteInt("HEAT_DIST", graphics.heatDistortion ? 1 : 0, true, false);
    writer.WriteInt("SUN_RAYS", graphics.sunRays ? 1 : 0, true, false);
    writer.WriteInt("SOFT_ALPHA", graphics.softAlpha ? 1 : 0, true, false);
    writer.WriteInt("MOTION_BLUR", graphics.motionBlur ? 1 : 0, true, false);
    writer.WriteUInt("DECALS", ClampQuality(graphics.decalLevel), true, false);
    writer.WriteUInt("LIGHTS", ClampQuality(graphics.lightLevel), true, false);
    writer.WriteUInt("SHADOWS", ClampQuality(graphics.shadowLevel), true, false);
    writer.WriteUInt("SSAO", ClampQuality(graphics.ssaoLevel), true, false);
    writer.WriteFloat("MUSIC_VOLUME", ClampVolume(audio.musicVolume), true, false);
    writer.WriteFloat("FX_VOLUME", ClampVolume(audio.effectsVolume), true, false);
    // The keys the menu does not show are kept as they are, so saving loses nothing.
    writer.WriteString("LANGUAGE", LanguageNameFromNumber(settings.language), true, false);
    writer.WriteFloat("MASTER_VOLUME", ClampVolume(audio.masterVolume), true, false);
    writer.WriteFloat("VIDEO_VOLUME", ClampVolume(audio.videoVolume), true, false);
    writer.WriteUInt("PROFILER_FIRST_INDEX", settings.firstProfilerPage, true, false);
    writer.WriteInt("RANDOM_SEED", settings.randomSeed ? 1 : 0, true, false);
    writer.WriteInt("DISABLE_DRAW_3D", settings.disableDraw3D ? 1 : 0, true, false);
    // The data must be on the disk before the rename. Otherwise a power cut could leave the final
    // name on a file whose contents never arrived.
    if (writer.CloseFile() != 0 || !SyncPath(tempPath, false)) {
        std::fprintf(stderr, "%s: writing %s failed\n", kPCConfigFile, tempPath.c_str());
        std::remove(tempPath.c_str());
        return false;
    }
    if (std::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot replace %s\n", kPCConfigFile, finalPath.c_str());
        std::remove(tempPath.c_str());
        return false;
    }
    // The result is ignored: the replacement has already happened, and a failure here only leaves
    // open when it reaches the disk.
    SyncPath(base, true); // the rename itself; the new file is whole either way
    return true;
}

// Works on a copy, so a failed write leaves the running settings as they were. After a success
// they hold the clamped volumes that went into the file.
bool WriteOptionsConfig(SStartupSettings& settings, const SOptionsConfig& values, const char* folder)
{
    SStartupSettings merged = settings;
    // Without the flag the current size stays. The format is never taken from the menu's values.
    if (values.hasDisplayMode) {
        merged.displayMode.width = values.displayMode.width;
        merged.displayMode.height = values.displayMode.height;
    }
    merged.fullScreen = Switch(values.fullScreen);
    merged.verticalSync = Switch(values.verticalSync);
    merged.colorBlindMode = Switch(values.colorBlindMode);
    if (values.hasSendLimit)
        merged.kilobytesPerClient = values.kilobytesPerClient;
    // Replaced as a whole, so the caller must have filled every graphics field, not only the
    // changed ones.
    merged.graphics = values.graphics;
    merged.audio.musicVolume = ClampVolume(values.musicVolume);
    merged.audio.effectsVolume = ClampVolume(values.soundVolume);
    if (!WritePCConfig(merged, folder))
        return false;
    settings = merged;
    return true;
}
