// texc: compiles TGA images into compiled textures (".tex"): a mip chain made
// by box filtering, one of the uncompressed formats, or six faces as a cube.

#include "core/StringUtils.h"
#include "core/files/Resource.h"
#include "engine/device/Image.h"
#include "engine/device/Texture.h"
#include "engine/device/TextureFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void PrintUsage()
{
    std::fprintf(stderr,
                 "usage:\n"
                 "  texc [options] <image.tga> <output.tex>\n"
                 "  texc --cube [options] <base> <output.tex>   (faces <base>_POS_X.tga ... <base>_NEG_Z.tga)\n"
                 "options:\n"
                 "  --format N      2 L8, 6 A8R8G8B8 (default), 10 A8L8, 11 X8R8G8B8, 22 R5G6B5, 23 X1R5G5B5\n"
                 "  --no-mipmaps    level 0 only\n"
                 "  --clamp         clamp addressing (default wrap)\n"
                 "  --min-filter N  minification filter code (default 8, or 6 without mipmaps)\n"
                 "  --mag-filter N  magnification filter code (default 1)\n");
}

// Returns 1 so that main can print a message and give the failing exit code in one statement, as
// in return Error(...).
int Error(const std::string& message)
{
    std::fprintf(stderr, "texc: %s\n", message.c_str());
    return 1;
}

// Accepts a decimal number that fills the whole argument: "12x" is refused because parsing stops
// at the x, and an empty string because its first character is the terminator. On failure value
// keeps what it held before.
bool ParseNumber(const char* text, std::uint32_t& value)
{
    char* end = nullptr;
    // Where unsigned long has 64 bits, 4294967296 parses without complaint and the cast below
    // would turn it into 0, hence the upper bound.
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (!text[0] || *end || parsed > 0xFFFFFFFFul)
        return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

// Keep this list in step with the switch in ConvertLevel. A code added here without a case there
// falls into the default and is written as four bytes a pixel.
bool IsSupportedFormat(std::uint32_t format)
{
    return format == 2 || format == 6 || format == 10 || format == 11 || format == 22 || format == 23;
}

// Rows are packed without padding, so bgra holds exactly width * height * 4 bytes. HalveImage and
// ConvertLevel index it on that assumption and check no bounds.
struct SImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes bgra; // four bytes a pixel: B, G, R, A
};

// Loads the whole file, decodes it and copies the pixels into image. On failure image is left as
// it was and error holds the text for the user.
bool ReadImage(const std::string& path, SImage& image, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Engine::SImageInfo info;
    void* pixels = nullptr;
    const bool ok = Engine::DecodeImageFromMemory(file.data(), file.size(), info, pixels, 0);
    if (ok) {
        image.width = info.width;
        image.height = info.height;
        const auto* bytes = static_cast<const unsigned char*>(pixels);
        image.bgra.assign(bytes, bytes + std::size_t(info.width) * info.height * 4);
    } else {
        error = "not a 24- or 32-bit true-colour TGA of at most 16384 x 16384: " + path;
    }
    // The decoder's buffer was copied above, so it is released here on both paths; pixels starts
    // as null in case decoding never set it.
    Engine::FreeImagePixels(pixels);
    return ok;
}

// The next level down: each side halves but stays at least 1.
SImage HalveImage(const SImage& source)
{
    SImage result;
    // Integer division drops the odd pixel: 5 x 3 becomes 2 x 1. Repeated halving therefore gives
    // the same sizes as the shifts main uses for its table of level sizes.
    result.width = std::max(1u, source.width / 2);
    result.height = std::max(1u, source.height / 2);
    if (source.width >= 2 && source.height >= 2) {
        Engine::SImageInfo info{source.width, source.height, 6, 32};
        Engine::SImageInfo smallerInfo;
        void* smaller = nullptr;
        // The smaller image arrives in a buffer of the engine's, which is copied into result and
        // then freed.
        if (Engine::DownscaleImage(info, source.bgra.data(), smallerInfo, smaller, 1)) {
            const auto* bytes = static_cast<const unsigned char*>(smaller);
            result.bgra.assign(bytes, bytes + std::size_t(result.width) * result.height * 4);
            Engine::FreeImagePixels(smaller);
            return result;
        }
    }
    // A row or a column: average pairs along the longer side.
    result.bgra.resize(std::size_t(result.width) * result.height * 4);
    // With one side equal to 1, neighbours along the other side are adjacent in memory, so a row
    // and a column need the same code. A 5 x 1 row averages pixels 0 and 1, then 2 and 3; pixel 4
    // is dropped. The source needs at least two pixels, as b is the one after a.
    for (std::uint32_t i = 0; i < std::max(result.width, result.height); ++i) {
        const std::size_t a = std::size_t(2 * i) * 4;
        const std::size_t b = a + 4;
        for (int c = 0; c < 4; ++c) {
            // The average rounds down: 10 and 13 give 11.
            const unsigned sum = source.bgra[a + c] + source.bgra[b + c];
            result.bgra[std::size_t(i) * 4 + c] = static_cast<unsigned char>(sum / 2);
        }
    }
    return result;
}

// Appends one level to out, pixel by pixel, without clearing what is there, so the caller can
// build the payload by calling it level after level.
void ConvertLevel(const SImage& image, std::uint32_t format, Bytes& out)
{
    const std::size_t count = std::size_t(image.width) * image.height;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned b = image.bgra[i * 4 + 0], g = image.bgra[i * 4 + 1], r = image.bgra[i * 4 + 2],
                       a = image.bgra[i * 4 + 3];
        // The weights add up to 1000 and the 500 rounds to nearest. White gives 255500 / 1000 =
        // 255, so the result fits a byte; pure red gives 76.
        const auto luminance = static_cast<unsigned char>((299 * r + 587 * g + 114 * b + 500) / 1000);
        switch (format) {
        case 2: out.push_back(luminance); break;
        case 10:
            out.push_back(luminance);
            out.push_back(static_cast<unsigned char>(a));
            break;
        case 11:
            // Source alpha is dropped and the fourth byte is filled with 255.
            out.insert(out.end(), {static_cast<unsigned char>(b), static_cast<unsigned char>(g),
                                   static_cast<unsigned char>(r), 255});
            break;
        case 22: {
            // Keeps the top 5, 6 and 5 bits of red, green and blue. For r 255, g 128, b 0 this is
            // 0xF800 | 0x0400 = 0xFC00, stored low byte first as 00 FC.
            const unsigned value = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
            out.push_back(static_cast<unsigned char>(value & 0xFF));
            out.push_back(static_cast<unsigned char>(value >> 8));
            break;
        }
        case 23: {
            // The top bit is set whatever the source alpha is. The same colour, r 255, g 128, b 0,
            // gives 0x8000 | 0x7C00 | 0x0200 = 0xFE00.
            const unsigned value = 0x8000u | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            out.push_back(static_cast<unsigned char>(value & 0xFF));
            out.push_back(static_cast<unsigned char>(value >> 8));
            break;
        }
        default:
            out.insert(out.end(), {static_cast<unsigned char>(b), static_cast<unsigned char>(g),
                                   static_cast<unsigned char>(r), static_cast<unsigned char>(a)});
            break;
        }
    }
}

// The padding is zero bytes and is counted from the start of the payload, not of the file, since
// the header is built separately.
void PadTo32(Bytes& bytes) { bytes.resize(static_cast<std::size_t>(Engine::AlignTo32(bytes.size())), 0); }

void AppendWord(Bytes& bytes, std::uint32_t value)
{
    unsigned char word[4];
    WriteLittleEndian32(word, value);
    bytes.insert(bytes.end(), word, word + 4);
}

struct SOptions {
    bool cube = false;
    bool mipmaps = true;
    bool clamp = false;
    std::uint32_t format = 6;
    // Marks "not given on the command line"; main replaces it once the options are read.
    std::uint32_t minFilter = 0xFFFFFFFFu;
    std::uint32_t magFilter = Engine::kFilterLinear;
};

} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as a file name. When no argument is left, i stays put and the option
        // fails.
        auto number = [&](std::uint32_t& value) {
            return i + 1 < argc && ParseNumber(argv[++i], value);
        };
        if (arg == "--cube") {
            options.cube = true;
        } else if (arg == "--no-mipmaps") {
            options.mipmaps = false;
        } else if (arg == "--clamp") {
            options.clamp = true;
        } else if (arg == "--format") {
            if (!number(options.format) || !IsSupportedFormat(options.format))
                return Error("--format takes 2, 6, 10, 11, 22 or 23");
        } else if (arg == "--min-filter") {
            if (!number(options.minFilter))
                return Error("--min-filter takes a number");
        } else if (arg == "--mag-filter") {
            if (!number(options.magFilter))
                return Error("--mag-filter takes a number");
        } else if (arg == "--help" || arg == "-h") {
            PrintUsage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            PrintUsage();
            return Error("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        PrintUsage();
        return 1;
    }
    // Chosen after the loop because the default depends on --no-mipmaps, which may come before or
    // after the other options.
    if (options.minFilter == 0xFFFFFFFFu)
        options.minFilter = options.mipmaps ? Engine::kFilterAnisotropicMipLinear : Engine::kFilterAnisotropic;

    std::vector<SImage> faces(options.cube ? Engine::kCubeFaceCount : 1);
    std::string error;
    for (std::size_t face = 0; face < faces.size(); ++face) {
        const std::string path =
            options.cube ? positional[0] + Engine::kCubeFaceSuffixes[face] + ".tga" : positional[0];
        if (!ReadImage(path, faces[face], error))
            return Error(error);
    }
    // Face 0 is checked for being square and the others for matching it, which makes them square
    // too. One width, height and level table can then describe the whole cube.
    if (options.cube) {
        if (faces[0].width != faces[0].height)
            return Error("cube faces must be square");
        for (const SImage& face : faces)
            if (face.width != faces[0].width || face.height != faces[0].height)
                return Error("cube faces must all have one size");
    }

    const std::uint32_t width = faces[0].width;
    const std::uint32_t height = faces[0].height;
    const std::uint32_t levels = options.mipmaps ? Engine::GetFullMipChain(width, height) : 1;
    Bytes payload;
    // The payload opens with eight words, followed by one byte size per level. With 9 levels that
    // is 17 words, or 68 bytes, before padding. The order is the file format, so a change here
    // must be matched by whatever reads it.
    AppendWord(payload, options.format);
    AppendWord(payload, width);
    AppendWord(payload, height);
    AppendWord(payload, options.mipmaps ? Engine::kTextureMipmaps : 0);
    AppendWord(payload, options.clamp ? Engine::kAddressClamp : Engine::kAddressWrap);
    AppendWord(payload, options.minFilter);
    AppendWord(payload, options.magFilter);
    AppendWord(payload, levels);
    for (std::uint32_t level = 0; level < levels; ++level)
        AppendWord(payload, static_cast<std::uint32_t>(Engine::GetTextureLevelBytes(
                                options.format, std::max(1u, width >> level), std::max(1u, height >> level))));
    PadTo32(payload);
    // The copy is deliberate work space: each face starts again at level 0 and is overwritten as
    // it shrinks. Levels are written largest first, and a face is finished before the next begins.
    for (SImage image : faces) {
        for (std::uint32_t level = 0; level < levels; ++level) {
            // Halving works on the BGRA pixels of the level before, not on converted output, so
            // the bits lost in a 16-bit format do not build up down the chain.
            if (level > 0)
                image = HalveImage(image);
            ConvertLevel(image, options.format, payload);
            PadTo32(payload);
        }
    }
    // The header stores the payload size in 32 bits, so this check has to come before the
    // narrowing cast below.
    if (payload.size() > 0xFFFFFFFFu)
        return Error("texture too large");

    // Starts zeroed, so bytes past the four fields written here stay 0. The fields are four bytes
    // each: the mark, the kind tag, the kind's version and the payload size without the header.
    unsigned char header[kResourceHeaderBytes] = {};
    std::memcpy(header, "RSRC", 4);
    std::memcpy(header + 4, GetResourceKindTag(kResourceTexture2D), 4);
    WriteLittleEndian32(header + 8, GetResourceKindVersion(kResourceTexture2D));
    WriteLittleEndian32(header + 12, static_cast<std::uint32_t>(payload.size()));

    const std::string& output = positional[1];
    // Opened after the inputs have been read and converted, so a bad image leaves an existing
    // output untouched.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    // Closing first flushes buffered data, so the test below also catches a late write error,
    // along with a failed open. The partial file is then removed.
    out.close();
    if (!out) {
        std::remove(output.c_str());
        return Error("cannot write " + output);
    }
    return 0;
}
