// Fuzzes the TGA reader and the size limit's downscale: every write stays in
// the pixel block, and a file shorter than it claims is refused.

#include "engine/device/Image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Engine::SImageInfo info;
    void* pixels = nullptr;
    if (Engine::ReadTGA(data, size, info, pixels)) {
        // Touch the last byte so a short block shows.
        volatile unsigned char last = static_cast<unsigned char*>(pixels)[std::size_t(info.width) * info.height * 4 - 1];
        (void)last;
    }
    Engine::FreeImagePixels(pixels);

    // The byte after the header picks a size limit: none, -1..-8 or 1..3 halvings.
    const std::int32_t limits[] = {0, -1, -4, -8, 1, 2, 3, 0};
    const std::int32_t limit = size > 17 ? limits[data[17] & 7] : 0;
    pixels = nullptr;
    Engine::DecodeImageFromMemory(data, size, info, pixels, limit);
    Engine::FreeImagePixels(pixels);
    return 0;
}
