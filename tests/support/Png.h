#pragma once
// Small PNG images for render tests: read and write 8-bit RGBA files, and
// compare read-back pixels with a golden image under a tolerance.

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Pixels as A8R8G8B8 words, top row first (what the device's read-back gives).
struct SImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

bool WritePng(const std::string& path, const SImage& image, std::string* error = nullptr);
bool ReadPng(const std::string& path, SImage& image, std::string* error = nullptr);

// True when both have one size and no channel differs by more than tolerance;
// report names the worst pixel otherwise.
bool ImagesMatch(const SImage& actual, const SImage& expected, int tolerance, std::string* report = nullptr);

// Compares with the golden file; with FJT_UPDATE_GOLDENS=1 in the environment
// it writes the golden instead (and passes).
bool MatchesGolden(const SImage& actual, const std::string& goldenPath, int tolerance, std::string* report);

} // namespace TestSupport
