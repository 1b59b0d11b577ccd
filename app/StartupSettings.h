#pragma once
// The start-up settings record: filled from Config.cfg, ConfigPC.cfg and the
// command line, then handed to the application object, which keeps a copy.

#include "engine/device/DisplaySettings.h"
#include "net/NetAddress.h"

#include <cstdint>

struct SAudioSettings {
    std::uint32_t audioOn = 1;
    float masterVolume = 1.0f;
    float musicVolume = 0.8f;
    float effectsVolume = 1.0f;
    float videoVolume = 1.0f;
};

struct SStartupSettings {
    Engine::IWindow* window = nullptr; // not owned
    SDisplayMode displayMode;
    SGraphicsSettings graphics;
    std::uint8_t fullScreen = 1;
    std::uint8_t verticalSync = 1;
    std::uint8_t finalTextures = 0;
    SAudioSettings audio;
    std::uint8_t createServer = 1;
    std::uint8_t createClient = 1;
    SIPv4SockAddr directServerAddress;
    float simulatedPingSeconds = 0.0f;
    float simulatedPacketLoss = 0.0f;
    std::uint32_t simulatedUploadRate = 0;
    std::uint32_t kilobytesPerClient = 10;
    std::uint16_t serverPort = 27015;
    std::uint16_t masterServerUpdaterPort = 27016;
    std::uint32_t textPlatform = 1;
    std::uint32_t language = 1;
    std::int32_t defaultGameMode = 0;
    std::uint8_t notifyPadConnections = 1;
    std::uint8_t levelDebug = 0;
    std::uint8_t randomSeed = 1;
    std::uint8_t disableDraw3D = 0;
    std::uint8_t colorBlindMode = 0;
    std::uint32_t firstProfilerPage = 0;
    // Headless runs (tests, CI): end after this many frames; 0 runs until closed.
    std::uint32_t maxFrames = 0;
};
