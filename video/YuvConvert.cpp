/*
 * Converts a decoded Theora frame from Y'CbCr planes to 32-bit pixels stored as blue, green, red,
 * alpha. BuildYuvTables must run first; ConvertFrame then checks the planes, derives the chroma
 * subsampling from their sizes and picks a route. The common layouts go through fixed-point row
 * functions, portable or SSE2, which share tables and give equal results, while other layouts go
 * pixel by pixel through separately rounded integer tables. After the build the tables are only
 * read, so several threads may convert at once.
 */
#include "video/YuvConvert.h"

#include "core/math/MathUtils.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Four signed 16-bit values per entry, in the order blue, green, red, alpha, scaled by 64.
struct alignas(8) SYuvEntry {
    // Eight bytes, so that one 64-bit load brings in all four channels of a sample.
    std::int16_t c[4];
};

SYuvEntry lumaTable[256];
SYuvEntry cbTable[256];
SYuvEntry crTable[256];
// The general path's tables hold whole colour steps, already rounded, instead of 64ths.
int lumaInt[256];
int crToRed[256];
int crToGreen[256];
int cbToGreen[256];
int cbToBlue[256];

std::once_flag tablesOnce;
std::atomic<bool> tablesBuilt{false};

// Adds a half and cuts towards zero, so 14465.024 becomes 14465 and -14465.024 becomes -14464.
std::int16_t Fixed(int c, double scale) { return static_cast<std::int16_t>(static_cast<int>(c * scale + 0.5)); }
int Rounded(int c, double scale) { return RoundToInt(static_cast<float>(c * scale)); }

void FillTables()
{
    for (int i = 0; i < 256; ++i) {
        // Video range: luma runs from 16 to 235 and chroma from 16 to 240 around 128, so y lies in
        // 0..219 and c in -112..112. Samples outside are clamped, not extrapolated.
        const int y = std::clamp(i, 16, 235) - 16;
        const int c = std::clamp(i, 16, 240) - 128;
        // The scales are the general path's factors times 64, as 1.164 * 64 = 74.496. The largest
        // sum is white luma plus the strongest blue, 16315 + 14465 = 30780, which still fits in 16
        // bits.
        const std::int16_t l = Fixed(y, 74.496);
        // Alpha comes from the luma entry alone: 255 * 64 = 16320, and the chroma entries add 0,
        // so each pixel is opaque.
        lumaTable[i] = SYuvEntry{{l, l, l, 16320}};
        cbTable[i] = SYuvEntry{{Fixed(c, 129.152), Fixed(c, -25.024), 0, 0}};
        crTable[i] = SYuvEntry{{0, Fixed(c, -52.032), Fixed(c, 102.144), 0}};
        lumaInt[i] = Rounded(y, 1.164);
        crToRed[i] = Rounded(c, 1.596);
        crToGreen[i] = Rounded(c, -0.813);
        cbToGreen[i] = Rounded(c, -0.391);
        cbToBlue[i] = Rounded(c, 2.018);
    }
    // The release store comes after the last table write; a thread that reads true through
    // AreYuvTablesBuilt therefore sees complete tables.
    tablesBuilt.store(true, std::memory_order_release);
}

std::uint8_t Saturate(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// The chroma sum of one sample pair; the 16-bit additions never overflow
// with these tables, so the vector code's saturating ones give the same.
inline SYuvEntry Chroma(std::uint8_t cb, std::uint8_t cr)
{
    const SYuvEntry& b = cbTable[cb];
    const SYuvEntry& r = crTable[cr];
    return SYuvEntry{{static_cast<std::int16_t>(b.c[0] + r.c[0]), static_cast<std::int16_t>(b.c[1] + r.c[1]),
                      static_cast<std::int16_t>(b.c[2] + r.c[2]), static_cast<std::int16_t>(b.c[3] + r.c[3])}};
}

inline void PixelPortable(const SYuvEntry& chroma, std::uint8_t y, std::uint8_t* out)
{
    // Example with Y 81, Cb 90, Cr 240: red is (4842 + 11440) >> 6 = 254, green (4842 + 951 -
    // 5827) >> 6 = -1 and blue (4842 - 4907) >> 6 = -2, both saturated to 0. The shift rounds
    // down, so white luma 235 gives 16315 >> 6 = 254 here, where the general path gives 255.
    const SYuvEntry& l = lumaTable[y];
    for (int k = 0; k < 4; ++k)
        out[k] = Saturate((chroma.c[k] + l.c[k]) >> 6);
}

// One row of pixels whose chroma repeats every (1 << chromaShift) pixels.
void RowPortable(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, std::uint8_t* out,
                 std::uint32_t width, int chromaShift)
{
    if (chromaShift == 0) {
        for (std::uint32_t x = 0; x < width; ++x)
            PixelPortable(Chroma(cb[x], cr[x]), y[x], out + x * 4);
        return;
    }
    // Writes two pixels a turn, so width must be even; ConvertFrame sends only even widths here.
    for (std::uint32_t x = 0; x < width; x += 2) {
        const SYuvEntry chroma = Chroma(cb[x >> 1], cr[x >> 1]);
        PixelPortable(chroma, y[x], out + x * 4);
        PixelPortable(chroma, y[x + 1], out + x * 4 + 4);
    }
}

// Two rows of 4:2:0: each chroma pair serves a 2 x 2 block.
void RowPairPortable(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* cb, const std::uint8_t* cr,
                     std::uint8_t* out0, std::uint8_t* out1, std::uint32_t width)
{
    for (std::uint32_t x = 0; x < width; x += 2) {
        const SYuvEntry chroma = Chroma(cb[x >> 1], cr[x >> 1]);
        PixelPortable(chroma, y0[x], out0 + x * 4);
        PixelPortable(chroma, y0[x + 1], out0 + x * 4 + 4);
        PixelPortable(chroma, y1[x], out1 + x * 4);
        PixelPortable(chroma, y1[x + 1], out1 + x * 4 + 4);
    }
}

#if defined(__SSE2__)
inline __m128i LoadEntry(const SYuvEntry& entry) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(entry.c)); }

void RowSse2(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, std::uint8_t* out,
             std::uint32_t width, int chromaShift)
{
    std::uint32_t x = 0;
    if (chromaShift == 0) {
        // Two pixels a turn: the low half of each register holds the first pixel's four channels
        // and the high half the second's.
        for (; x + 2 <= width; x += 2) {
            const __m128i c = _mm_unpacklo_epi64(_mm_adds_epi16(LoadEntry(cbTable[cb[x]]), LoadEntry(crTable[cr[x]])),
                                                 _mm_adds_epi16(LoadEntry(cbTable[cb[x + 1]]),
                                                                LoadEntry(crTable[cr[x + 1]])));
            const __m128i l = _mm_unpacklo_epi64(LoadEntry(lumaTable[y[x]]), LoadEntry(lumaTable[y[x + 1]]));
            const __m128i v = _mm_srai_epi16(_mm_adds_epi16(c, l), 6);
            // The unsigned pack does the work of Saturate, and the store writes just 8 bytes, so
            // nothing beyond the second pixel is touched.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x * 4), _mm_packus_epi16(v, v));
        }
        // An odd width leaves one pixel for the portable code, which gives the same values.
        for (; x < width; ++x)
            PixelPortable(Chroma(cb[x], cr[x]), y[x], out + x * 4);
        return;
    }
    for (; x + 2 <= width; x += 2) {
        const __m128i one = _mm_adds_epi16(LoadEntry(cbTable[cb[x >> 1]]), LoadEntry(crTable[cr[x >> 1]]));
        // One chroma sum serves both pixels, so it is copied into both halves.
        const __m128i c = _mm_unpacklo_epi64(one, one);
        const __m128i l = _mm_unpacklo_epi64(LoadEntry(lumaTable[y[x]]), LoadEntry(lumaTable[y[x + 1]]));
        const __m128i v = _mm_srai_epi16(_mm_adds_epi16(c, l), 6);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x * 4), _mm_packus_epi16(v, v));
    }
}

void RowPairSse2(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* cb, const std::uint8_t* cr,
                 std::uint8_t* out0, std::uint8_t* out1, std::uint32_t width)
{
    for (std::uint32_t x = 0; x < width; x += 2) {
        const __m128i one = _mm_adds_epi16(LoadEntry(cbTable[cb[x >> 1]]), LoadEntry(crTable[cr[x >> 1]]));
        const __m128i c = _mm_unpacklo_epi64(one, one);
        const __m128i top = _mm_unpacklo_epi64(LoadEntry(lumaTable[y0[x]]), LoadEntry(lumaTable[y0[x + 1]]));
        const __m128i bottom = _mm_unpacklo_epi64(LoadEntry(lumaTable[y1[x]]), LoadEntry(lumaTable[y1[x + 1]]));
        const __m128i a = _mm_srai_epi16(_mm_adds_epi16(c, top), 6);
        const __m128i b = _mm_srai_epi16(_mm_adds_epi16(c, bottom), 6);
        // One pack takes both rows: the low 8 bytes are the upper row's two pixels, the high 8 the
        // lower row's, which the shift below brings down for storing.
        const __m128i packed = _mm_packus_epi16(a, b);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out0 + x * 4), packed);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out1 + x * 4), _mm_srli_si128(packed, 8));
    }
}
#endif

using RowPairFunction = void (*)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                                 std::uint8_t*, std::uint8_t*, std::uint32_t);

void Path420(const th_ycbcr_buffer planes, std::uint8_t* bits, std::uint32_t pitch, std::uint32_t width,
             std::uint32_t height, RowPairFunction pair)
{
    // Takes two rows at a time and reads and writes row r + 1 as well, so height must be even.
    // Luma rows 4 and 5, for example, share chroma row 2.
    for (std::uint32_t r = 0; r < height; r += 2) {
        const std::uint8_t* y0 = planes[0].data + static_cast<std::ptrdiff_t>(r) * planes[0].stride;
        const std::uint8_t* y1 = y0 + planes[0].stride;
        const std::ptrdiff_t chromaRow = static_cast<std::ptrdiff_t>(r >> 1);
        std::uint8_t* out0 = bits + static_cast<std::size_t>(r) * pitch;
        pair(y0, y1, planes[1].data + chromaRow * planes[1].stride, planes[2].data + chromaRow * planes[2].stride,
             out0, out0 + pitch, width);
    }
}

using RowFunction = void (*)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::uint8_t*,
                             std::uint32_t, int);

void FastPath(const th_ycbcr_buffer planes, std::uint8_t* bits, std::uint32_t pitch, std::uint32_t width,
              std::uint32_t height, int horizontal, int vertical, RowFunction row)
{
    for (std::uint32_t r = 0; r < height; ++r) {
        // The product is formed in ptrdiff_t; in 32-bit unsigned arithmetic it could wrap on a
        // large plane.
        const std::uint8_t* y = planes[0].data + static_cast<std::ptrdiff_t>(r) * planes[0].stride;
        const std::ptrdiff_t chromaRow = static_cast<std::ptrdiff_t>(r >> vertical);
        const std::uint8_t* cb = planes[1].data + chromaRow * planes[1].stride;
        const std::uint8_t* cr = planes[2].data + chromaRow * planes[2].stride;
        row(y, cb, cr, bits + static_cast<std::size_t>(r) * pitch, width, horizontal);
    }
}

void GeneralPath(const th_ycbcr_buffer planes, std::uint8_t* bits, std::uint32_t pitch, std::uint32_t width,
                 std::uint32_t height, const int shiftX[3], const int shiftY[3])
{
    for (std::uint32_t r = 0; r < height; ++r) {
        const std::uint8_t* rows[3];
        for (int p = 0; p < 3; ++p)
            rows[p] = planes[p].data + static_cast<std::ptrdiff_t>(r >> shiftY[p]) * planes[p].stride;
        auto* out = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::size_t>(r) * pitch);
        for (std::uint32_t x = 0; x < width; ++x) {
            const int l = lumaInt[rows[0][x >> shiftX[0]]];
            const std::uint8_t cb = rows[1][x >> shiftX[1]];
            const std::uint8_t cr = rows[2][x >> shiftX[2]];
            const int red = std::clamp(l + crToRed[cr], 0, 255);
            // Both chroma parts are added before the clamp; clamping in between would lose a
            // negative or too large intermediate sum.
            const int green = std::clamp(l + cbToGreen[cb] + crToGreen[cr], 0, 255);
            const int blue = std::clamp(l + cbToBlue[cb], 0, 255);
            const std::uint32_t pixel = PackARGB(static_cast<std::uint32_t>(red), static_cast<std::uint32_t>(green),
                                                 static_cast<std::uint32_t>(blue), 255);
            // Memory order blue, green, red, alpha whatever the host's byte order.
            auto* bytes = reinterpret_cast<std::uint8_t*>(out + x);
            bytes[0] = static_cast<std::uint8_t>(pixel);
            bytes[1] = static_cast<std::uint8_t>(pixel >> 8);
            bytes[2] = static_cast<std::uint8_t>(pixel >> 16);
            bytes[3] = static_cast<std::uint8_t>(pixel >> 24);
        }
    }
}

} // namespace

// May be called from several threads or repeatedly: one call fills the tables and the others wait
// until they are complete.
void BuildYuvTables() { std::call_once(tablesOnce, FillTables); }

bool AreYuvTablesBuilt() { return tablesBuilt.load(std::memory_order_acquire); }

bool ConvertFrame(const th_info& info, const th_ycbcr_buffer planes, std::uint8_t* bits, std::uint32_t pitch,
                  EYuvConvertPath path)
{
    const std::uint32_t width = info.frame_width;
    const std::uint32_t height = info.frame_height;
    // The row size is compared in 64 bits, since width * 4 could wrap in 32 and let a short pitch
    // pass.
    if (!AreYuvTablesBuilt() || !bits || width == 0 || height == 0 || std::uint64_t{width} * 4 > pitch)
        return false;
    int shiftX[3] = {0, 0, 0};
    int shiftY[3] = {0, 0, 0};
    for (int p = 0; p < 3; ++p) {
        const th_img_plane& plane = planes[p];
        if (!plane.data || plane.width <= 0 || plane.height <= 0 || plane.stride < plane.width)
            return false;
        if (p > 0) {
            // The shift follows from the ratio of the sizes: 640 over a 320-wide chroma plane is
            // 2, so shift 1, and equal widths give shift 0. Luma keeps shift 0 and must cover the
            // whole frame.
            shiftX[p] = CeilLog2(width / static_cast<std::uint32_t>(plane.width));
            shiftY[p] = CeilLog2(height / static_cast<std::uint32_t>(plane.height));
        }
        // Every sample a pixel reads must lie inside its plane.
        const std::uint64_t needX = ((std::uint64_t{width} - 1) >> shiftX[p]) + 1;
        // The last row's index is shifted and 1 added. With 480 rows and shift 1 that is (479 >>
        // 1) + 1 = 240, so a chroma plane of 239 rows is refused.
        const std::uint64_t needY = ((std::uint64_t{height} - 1) >> shiftY[p]) + 1;
        if (needX > static_cast<std::uint64_t>(plane.width) || needY > static_cast<std::uint64_t>(plane.height))
            return false;
    }
    const bool sameChroma = shiftX[1] == shiftX[2] && shiftY[1] == shiftY[2];
    const bool evenWidth = (width & 1) == 0;
    const bool evenHeight = (height & 1) == 0;
    int layout = -1; // the horizontal chroma shift of a fast layout
    // The three fast layouts are 4:2:0, 4:2:2 and 4:4:4, in this order. Halved chroma needs an
    // even size on that axis because the pixels are handled in pairs; a layout that fails this
    // falls back to the general path.
    if (sameChroma && shiftX[1] == 1 && shiftY[1] == 1 && evenWidth && evenHeight)
        layout = 1;
    else if (sameChroma && shiftX[1] == 1 && shiftY[1] == 0 && evenWidth)
        layout = 1;
    else if (sameChroma && shiftX[1] == 0 && shiftY[1] == 0)
        layout = 0;
    if (layout < 0 || path == EYuvConvertPath::General) {
        GeneralPath(planes, bits, pitch, width, height, shiftX, shiftY);
        return true;
    }
    RowFunction row = RowPortable;
    RowPairFunction pair = RowPairPortable;
#if defined(__SSE2__)
    // Without SSE2 in the build, Fast runs the portable functions set above.
    if (path == EYuvConvertPath::Fast) {
        row = RowSse2;
        pair = RowPairSse2;
    }
#endif
    // Only 4:2:0 shares chroma between rows and can use the pair function; the other two layouts
    // have one chroma row for each luma row.
    if (layout == 1 && shiftY[1] == 1)
        Path420(planes, bits, pitch, width, height, pair);
    else
        FastPath(planes, bits, pitch, width, height, layout, shiftY[1], row);
    return true;
}
