#pragma once
// Y'CbCr (ITU-R BT.601, studio range) to A8R8G8B8, from lookup tables built
// once per process. The three chroma layouts Theora defines have fast paths
// (16-bit packed arithmetic with saturation, in SSE2 where the processor has
// it, with a portable twin giving the same bytes); any other layout takes
// the general path.

#include <theora/codec.h>

#include <cstdint>

// Which code converts the three known layouts; tests and benchmarks pick.
enum class EYuvConvertPath {
    Fast,     // SSE2 where built for it, else the portable code
    Portable, // the fast paths' arithmetic without vector instructions
    General,  // the per-pixel path for every layout
};

// Fills the tables; safe to call more than once.
void BuildYuvTables();
bool AreYuvTablesBuilt();

// Writes the whole frame (frame width x height of the info, any border
// included) as pixels in memory order blue, green, red, alpha, rows pitch
// bytes apart. False, writing nothing, when the planes do not cover the
// frame or the tables are not built.
bool ConvertFrame(const th_info& info, const th_ycbcr_buffer planes, std::uint8_t* bits, std::uint32_t pitch,
                  EYuvConvertPath path = EYuvConvertPath::Fast);
