#pragma once
// Config.cfg (network and debug keys) and ConfigPC.cfg (video, audio,
// language, a few switches) read into the start-up settings, and ConfigPC.cfg
// written back by the options menu. Both are definition files read from disk
// only: the save folder first, then "DataPC/", then "DataCommon/". A missing
// file or key gives the key's default.

#include "app/StartupSettings.h"

#include <cstdint>
#include <vector>

struct SOptionsConfig;

constexpr const char* kNetworkConfigFile = "Config.cfg";
constexpr const char* kPCConfigFile = "ConfigPC.cfg";

// What the rasterizer knows of the display when ConfigPC.cfg is read.
struct SDisplayInfo {
    SDisplayMode desktop;
    std::vector<SDisplayMode> modes; // the adapter's modes
};

// Reads Config.cfg, then ReadPCConfig.
void ReadNetworkConfig(SStartupSettings& settings, const SDisplayInfo& display);
void ReadPCConfig(SStartupSettings& settings, const SDisplayInfo& display);

// The language's LANGUAGE name ("JAPANESE" ... "DUTCH"), "ENGLISH" for others.
const char* LanguageNameFromNumber(std::uint32_t language);

// Writes every ConfigPC.cfg key with the settings' values (volumes clamped to
// 0..1) to "<folder>ConfigPC.cfg" through a temporary file that replaces the
// old one only when it was written whole. False (old file untouched) on any
// failure.
bool WritePCConfig(const SStartupSettings& settings, const char* folder);

// The options menu's values put into the settings, then WritePCConfig: the
// keys the menu does not show keep the settings' values. settings changes
// only when the file was written.
bool WriteOptionsConfig(SStartupSettings& settings, const SOptionsConfig& values, const char* folder);
