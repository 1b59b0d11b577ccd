/*
 * Reads and writes PNG files through libpng's simplified API and compares images channel by
 * channel. MatchesGolden ties these together: it either writes the actual image as the new golden,
 * or reads the stored one and passes both to ImagesMatch. Failures return false and put a message
 * in an optional string, which success leaves untouched.
 */
#include "tests/support/Png.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace TestSupport {

namespace {

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

} // namespace

bool WritePng(const std::string& path, const SImage& image, std::string* error)
{
    // Checked first because libpng reads height rows of width pixels from the vector and cannot
    // know its length. The cast makes the product a size_t before it can overflow 32 bits.
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        SetError(error, "bad image size");
        return false;
    }
    png_image header;
    // libpng expects a zeroed structure with its version set before the first call.
    std::memset(&header, 0, sizeof(header));
    header.version = PNG_IMAGE_VERSION;
    header.width = image.width;
    header.height = image.height;
    // For example, the word 80FF0000 lies in memory as 00 00 FF 80: blue, green, red, alpha.
    header.format = PNG_FORMAT_BGRA; // A8R8G8B8 words in little-endian memory
    const int ok = png_image_write_to_file(&header, path.c_str(), 0, image.pixels.data(),
                                 static_cast<png_int_32>(image.width * 4), nullptr);
    if (!ok)
        SetError(error, header.message);
    png_image_free(&header);
    return ok != 0;
}

bool ReadPng(const std::string& path, SImage& image, std::string* error)
{
    png_image header;
    std::memset(&header, 0, sizeof(header));
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&header, path.c_str())) {
        SetError(error, path + ": " + header.message);
        png_image_free(&header);
        return false;
    }
    // Set between the two read calls, this makes libpng convert whatever the file holds to the
    // same words WritePng takes.
    header.format = PNG_FORMAT_BGRA;
    // Golden images are small; anything large is not one of ours.
    if (header.width == 0 || header.height == 0 || header.width > 4096 || header.height > 4096) {
        SetError(error, path + ": unexpected size");
        png_image_free(&header);
        return false;
    }
    // Until here the caller's image is unchanged. A failure in the final read leaves it resized
    // with unreliable pixels, so it should be used only when the result is true. The size limit
    // keeps the buffer to at most 64 MiB.
    image.width = header.width;
    image.height = header.height;
    image.pixels.assign(static_cast<std::size_t>(header.width) * header.height, 0);
    const int ok = png_image_finish_read(&header, nullptr, image.pixels.data(), static_cast<png_int_32>(header.width * 4),
                                  nullptr);
    if (!ok)
        SetError(error, path + ": " + header.message);
    png_image_free(&header);
    return ok != 0;
}

bool ImagesMatch(const SImage& actual, const SImage& expected, int tolerance, std::string* report)
{
    if (actual.width != expected.width || actual.height != expected.height ||
        actual.pixels.size() != expected.pixels.size()) {
        SetError(report, "sizes differ");
        return false;
    }
    int worst = 0;
    std::size_t worstIndex = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((actual.pixels[i] >> shift) & 0xFF);
            const int b = static_cast<int>((expected.pixels[i] >> shift) & 0xFF);
            const int difference = a > b ? a - b : b - a;
            // The strict comparison keeps the first of several equally bad pixels. FF102030
            // against FF102530 differs by 5 in one channel, which passes at tolerance 5 and fails
            // at 4.
            if (difference > worst) {
                worst = difference;
                worstIndex = i;
            }
        }
    }
    if (worst <= tolerance)
        return true;
    char text[128];
    // The index becomes column and row: with a width of 64, index 130 is pixel (2, 2).
    std::snprintf(text, sizeof(text), "pixel (%zu, %zu) is %08X, expected %08X (difference %d)",
                  worstIndex % actual.width, worstIndex / actual.width, actual.pixels[worstIndex],
                  expected.pixels[worstIndex], worst);
    SetError(report, text);
    return false;
}

bool MatchesGolden(const SImage& actual, const std::string& goldenPath, int tolerance, std::string* report)
{
    const char* update = std::getenv("FJT_UPDATE_GOLDENS");
    // Only the exact value 1 switches to writing; with 0 or true the comparison still runs.
    if (update && std::strcmp(update, "1") == 0)
        return WritePng(goldenPath, actual, report);
    // A golden that is absent or unreadable fails the test with ReadPng's message and is not
    // created.
    SImage expected;
    if (!ReadPng(goldenPath, expected, report))
        return false;
    return ImagesMatch(actual, expected, tolerance, report);
}

} // namespace TestSupport
