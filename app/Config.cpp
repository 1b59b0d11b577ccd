#include "app/Config.h"

#include "app/Standins.h"
#include "core/defs/DefNode.h"
#include "core/defs/DefWriter.h"
#include "core/input/InputNames.h"
#include "net/SteamPlatform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr std::uint32_t kMaxQualityLevel = 3;
constexpr const char* kDefaultServerIp = "127.0.0.1";

std::uint32_t ClampQuality(std::uint32_t level)
{
    return std::min(level, kMaxQualityLevel);
}

std::uint8_t Switch(bool on)
{
    return on ? 1 : 0;
}

float ClampVolume(float volume)
{
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

// Ports are 1..65535; anything else keeps the default with a word on stderr.
std::uint16_t ReadPort(const DefinitionBlock::CDefNodeRef& root, const char* key, std::uint16_t fallback)
{
    const std::uint32_t value = root.GetUInt(key, fallback);
    if (value >= 1 && value <= 65535)
        return static_cast<std::uint16_t>(value);
    std::fprintf(stderr, "%s: %s %u is no port (1 to 65535); using %u\n", kNetworkConfigFile, key, value, fallback);
    return fallback;
}

// Flushes a written file (or a folder, for a rename in it) to the disk.
bool SyncPath(const std::string& path, bool folder)
{
    const int fd = ::open(path.empty() ? "." : path.c_str(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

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

std::uint32_t ReadWindowedSize(const DefinitionBlock::CDefNodeRef& root, const char* key, std::uint32_t fallback,
                               std::int64_t minimum, std::int64_t displayMaximum)
{
    std::int64_t maximum = displayMaximum > 0 ? std::min(displayMaximum, kMaxDeviceSize) : kMaxDeviceSize;
    maximum = std::max(maximum, minimum);
    const std::int64_t value = root.GetInt(key, static_cast<std::int32_t>(std::min<std::uint32_t>(fallback, INT32_MAX)));
    if (value >= minimum && value <= maximum)
        return static_cast<std::uint32_t>(value);
    const std::int64_t clamped = std::clamp(value, minimum, maximum);
    std::fprintf(stderr, "%s: windowed %s %lld is outside %lld to %lld; using %lld\n", kPCConfigFile, key,
                 static_cast<long long>(value), static_cast<long long>(minimum), static_cast<long long>(maximum),
                 static_cast<long long>(clamped));
    return static_cast<std::uint32_t>(clamped);
}

} // namespace

void ReadNetworkConfig(SStartupSettings& settings, const SDisplayInfo& display)
{
    DefinitionBlock::CDefNodeRef root;
    root.LoadDefFile(kNetworkConfigFile, -1, true);

    settings.notifyPadConnections = Switch(root.GetBool("NOTIFY_CONNECTION_EVENTS", true));
    settings.defaultGameMode = GameModeFromName(root.GetString("DEFAULT_GAME_MODE", "INTRO"));
    settings.levelDebug = Switch(root.GetBool("LEVEL_DEBUG", false));
    settings.simulatedPingSeconds = static_cast<float>(root.GetUInt("SIMULATED_PING", 0)) * 0.001f;
    settings.simulatedPacketLoss = root.GetFloat("SIMULATED_PACKET_LOSS_RATE", 0.0f);
    settings.simulatedUploadRate = root.GetUInt("SIMULATED_UPLOAD_RATE", 0);
    settings.createServer = Switch(root.GetBool("CREATE_SERVER", true));
    settings.createClient = Switch(root.GetBool("CREATE_CLIENT", true));
    settings.serverPort = ReadPort(root, "SERVER_PORT", 27015);
    settings.masterServerUpdaterPort = ReadPort(root, "MASTER_SERVER_UPDATER_PORT", 27016);
    const std::uint16_t directPort = ReadPort(root, "DIRECT_SERVER_PORT", 27015);
    const char* directIp = root.GetString("DIRECT_SERVER_IP", kDefaultServerIp);
    if (!MakeSockAddr(settings.directServerAddress, directIp, directPort)) {
        std::fprintf(stderr, "%s: DIRECT_SERVER_IP \"%s\" is no address a.b.c.d; using %s\n", kNetworkConfigFile,
                     directIp ? directIp : "", kDefaultServerIp);
        MakeSockAddr(settings.directServerAddress, kDefaultServerIp, directPort);
    }

    ReadPCConfig(settings, display);
}

void ReadPCConfig(SStartupSettings& settings, const SDisplayInfo& display)
{
    DefinitionBlock::CDefNodeRef root;
    root.LoadDefFile(kPCConfigFile, -1, true);

    settings.verticalSync = Switch(root.GetBool("VSYNC", true));
    settings.fullScreen = Switch(root.GetBool("FULLSCREEN", true));
    settings.displayMode.width = root.GetUInt("WIDTH", display.desktop.width);
    settings.displayMode.height = root.GetUInt("HEIGHT", display.desktop.height);
    settings.displayMode.format = display.desktop.format;

    SGraphicsSettings& graphics = settings.graphics;
    graphics.forwardPath = root.GetBool("DEFERRED_PATH", true) ? 0 : 1;
    graphics.motionBlur = Switch(root.GetBool("MOTION_BLUR", false));
    graphics.edgeAA = Switch(root.GetBool("EDGE_AA", true));
    graphics.bloom = Switch(root.GetBool("BLOOM", true));
    graphics.depthOfField = Switch(root.GetBool("DOF", true));
    graphics.heatDistortion = Switch(root.GetBool("HEAT_DIST", true));
    graphics.sunRays = Switch(root.GetBool("SUN_RAYS", true));
    graphics.softAlpha = Switch(root.GetBool("SOFT_ALPHA", true));
    graphics.ssaoLevel = ClampQuality(root.GetUInt("SSAO", 3));
    graphics.decalLevel = ClampQuality(root.GetUInt("DECALS", 3));
    graphics.shadowLevel = ClampQuality(root.GetUInt("SHADOWS", 3));
    graphics.lightLevel = ClampQuality(root.GetUInt("LIGHTS", 3));

    settings.textPlatform = 1;
    if (settings.fullScreen && !HasMode(display, settings.displayMode))
        settings.displayMode = display.desktop;
    if (!settings.fullScreen) {
        std::int64_t widest = display.desktop.width;
        std::int64_t tallest = display.desktop.height;
        for (const SDisplayMode& mode : display.modes) {
            widest = std::max<std::int64_t>(widest, mode.width);
            tallest = std::max<std::int64_t>(tallest, mode.height);
        }
        settings.displayMode.width =
            ReadWindowedSize(root, "WIDTH", display.desktop.width, kMinWindowedWidth, widest);
        settings.displayMode.height =
            ReadWindowedSize(root, "HEIGHT", display.desktop.height, kMinWindowedHeight, tallest);
    }

    const std::string steamLanguage = GetSteamLanguageName();
    settings.language = static_cast<std::uint32_t>(LanguageFromName(root.GetString("LANGUAGE", steamLanguage.c_str())));
    settings.audio.audioOn = 1;
    settings.firstProfilerPage = root.GetUInt("PROFILER_FIRST_INDEX", 0);
    settings.randomSeed = Switch(root.GetBool("RANDOM_SEED", true));
    settings.disableDraw3D = Switch(root.GetBool("DISABLE_DRAW_3D", false));
    settings.colorBlindMode = Switch(root.GetBool("COLOR_BLIND_MODE", false));
    settings.audio.masterVolume = root.GetFloat("MASTER_VOLUME", 1.0f);
    settings.audio.musicVolume = root.GetFloat("MUSIC_VOLUME", 0.4f);
    settings.audio.effectsVolume = root.GetFloat("FX_VOLUME", 0.8f);
    settings.audio.videoVolume = root.GetFloat("VIDEO_VOLUME", 1.0f);
    settings.kilobytesPerClient = root.GetUInt("MAX_KBS_PER_CLIENT", 10);
}

const char* LanguageNameFromNumber(std::uint32_t language)
{
    static const char* const kNames[] = {"JAPANESE", "ENGLISH", "GERMAN", "FRENCH", "SPANISH", "ITALIAN", "DUTCH"};
    return language < sizeof kNames / sizeof kNames[0] ? kNames[language] : "ENGLISH";
}

bool WritePCConfig(const SStartupSettings& settings, const char* folder)
{
    const std::string base = folder ? folder : "";
    const std::string finalPath = base + kPCConfigFile;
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
    SyncPath(base, true); // the rename itself; the new file is whole either way
    return true;
}
