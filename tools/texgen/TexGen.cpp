// texgen: writes TGA sources (32-bit, uncompressed) from short text
// recipes. A recipe is one "key values..." per line; "#" starts a comment.
//   kind ramp|noise|radial|solid|sky|cells|lut|glyphs|dither|grading|ripples
//   size W H            (sky: the face size, W only)
//   color0 r g b a / color1 r g b a   end colours (0..1)
//   ramp:   function linear|smooth|rim|highlight|pow, power P
//           the value of the function of x in [0, 1] across the width
//   noise:  seed S, cells C (1-1024), octaves O (1-8): value noise, grey, tiling;
//           channels 2: red and green independent noises (blue 0, alpha 1)
//   radial: power P: colour0 at the centre to colour1 at the edge; with
//           atlas C R, one blob per cell of C columns and R rows, each of
//           its own size (seed S), taller than wide: frames of a flame
//   sky:    zenith, horizon, ground colours; six faces <out>_POS_X.tga ...
//   cells:  grid N, seed S: an N x N atlas of cells of random grey
//   lut:    a 2D table, red along x and green along y, blue the mean
//   glyphs: a strip of 8 x 8 character-like cells of rising coverage,
//           white ink on black; the width picks how many (8 per cell, up to 8)
//   dither: the 4 x 4 ordered-dither thresholds (i + 0.5) / 16, grey, tiled
//   grading: the neutral colour-grading table, 16 slices of 16 x 16 side by
//           side: texel (16 b + r, g) holds (r, g, b) / 15 (size 256 16);
//           saturation S (0..1, default 1) mixes each entry with its grey,
//           then color1 tints it (default white: the neutral table)
//   ring:   radius R, width W (fractions of the half size): colour0 on a soft
//           ring of that radius, colour1 away from it
//   arrow:  colour0 inside an arrow pointing to the bottom edge (v = 1),
//           its edges smoothed, colour1 around it
//   ripples: a tangent-space normal map (0.5 + 0.5 n) of rings spreading
//           from cells C x C centres (seed S), tiling; with atlas 1 R, R rows
//           of one centred ring each, growing and flattening row by row
// Sizes, counts and seeds are whole numbers; powers go from 0.001 to 1000. An
// unknown key, kind or function, or a value out of its range, fails the
// recipe, and a failed run leaves no output behind.
// usage: texgen <recipe> <output.tga>   (sky: <output> is the faces' base)

#include "engine/device/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kMaxSize = 4096;

int Error(const std::string& message)
{
    std::fprintf(stderr, "texgen: %s\n", message.c_str());
    return 1;
}

struct SColor {
    float r = 0, g = 0, b = 0, a = 1;
};

struct SRecipe {
    std::string kind;
    std::uint32_t width = 0, height = 0;
    std::map<std::string, std::vector<float>> numbers;
    std::map<std::string, std::string> words;

    float Number(const std::string& key, float fallback) const
    {
        auto at = numbers.find(key);
        return at == numbers.end() || at->second.empty() ? fallback : at->second[0];
    }
    SColor Color(const std::string& key, SColor fallback) const
    {
        auto at = numbers.find(key);
        if (at == numbers.end())
            return fallback;
        const std::vector<float>& v = at->second;
        return SColor{v.size() > 0 ? v[0] : 0, v.size() > 1 ? v[1] : 0, v.size() > 2 ? v[2] : 0, v.size() > 3 ? v[3] : 1};
    }
};

// What a numeric key takes: a count of numbers and, per number, a range;
// integral keys take whole numbers only.
struct SKeyRule {
    const char* key;
    std::size_t minCount, maxCount;
    bool integral;
    float low, high;
};
constexpr float kAny = std::numeric_limits<float>::max();
constexpr SKeyRule kKeyRules[] = {
    {"size", 1, 2, true, 1, kMaxSize},     {"color", 3, 4, false, -kAny, kAny},  {"color0", 3, 4, false, -kAny, kAny},
    {"color1", 3, 4, false, -kAny, kAny},  {"zenith", 3, 4, false, -kAny, kAny}, {"horizon", 3, 4, false, -kAny, kAny},
    {"ground", 3, 4, false, -kAny, kAny},  {"power", 1, 1, false, 0.001f, 1000}, {"seed", 1, 1, true, 0, 16777216},
    {"cells", 1, 1, true, 1, 1024},        {"octaves", 1, 1, true, 1, 8},        {"grid", 1, 1, true, 1, kMaxSize},
    {"atlas", 2, 2, true, 1, 64},
    {"channels", 1, 1, true, 1, 2},
    {"saturation", 1, 1, false, 0, 1},
    {"radius", 1, 1, false, 0, 1},         {"width", 1, 1, false, 0.001f, 1},
};
const char* const kKinds[] = {"ramp", "noise",  "radial", "solid",   "sky",    "cells",
                              "lut",  "glyphs", "dither", "grading", "ripples", "ring", "arrow"};

// The glyph strip's cells, our own shapes, from blank to nearly full; '#' is ink.
constexpr const char* kGlyphs[8][8] = {
    {"        ", "        ", "        ", "        ", "        ", "        ", "        ", "        "},
    {"        ", "        ", "        ", "        ", "        ", "   ##   ", "   ##   ", "        "},
    {"        ", "   ##   ", "   ##   ", "        ", "        ", "   ##   ", "   ##   ", "        "},
    {"        ", "   ##   ", "   ##   ", " ###### ", " ###### ", "   ##   ", "   ##   ", "        "},
    {"        ", " ##  ## ", "  ####  ", "########", "  ####  ", " ##  ## ", "        ", "        "},
    {" ## ##  ", "########", " ## ##  ", " ## ##  ", "########", " ## ##  ", " ## ##  ", "        "},
    {" ###### ", "##    ##", "## ## ##", "## #### ", "## #### ", "##    ##", " ###### ", "        "},
    {"########", "## ## ##", "########", "# #### #", "########", "## ## ##", "########", "########"},
};
const char* const kFunctions[] = {"linear", "smooth", "rim", "highlight", "pow"};

template <std::size_t N> bool OneOf(const std::string& word, const char* const (&names)[N])
{
    return std::find(std::begin(names), std::end(names), word) != std::end(names);
}

std::string Number(float value)
{
    std::ostringstream text;
    text << std::setprecision(10) << value;
    return text.str();
}

bool ParseRecipe(const std::string& path, SRecipe& recipe, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& message) {
        error = path + ":" + std::to_string(number) + ": " + message;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string key;
        if (!(words >> key))
            continue;
        if (key == "kind" || key == "function") {
            std::string value, extra;
            if (!(words >> value))
                return fail(key + " needs a value");
            if (words >> extra)
                return fail(key + " takes one word");
            if (key == "kind" && !OneOf(value, kKinds))
                return fail("unknown kind " + value);
            if (key == "function" && !OneOf(value, kFunctions))
                return fail("unknown function " + value);
            (key == "kind" ? recipe.kind : recipe.words[key]) = value;
            continue;
        }
        const SKeyRule* rule = nullptr;
        for (const SKeyRule& candidate : kKeyRules)
            if (key == candidate.key)
                rule = &candidate;
        if (!rule)
            return fail("unknown key " + key);
        std::vector<float> values;
        std::string word;
        while (words >> word) {
            char* end = nullptr;
            const float value = std::strtof(word.c_str(), &end);
            if (end == word.c_str() || *end || !std::isfinite(value))
                return fail("not a number: " + word);
            values.push_back(value);
        }
        if (values.size() < rule->minCount || values.size() > rule->maxCount)
            return fail(key + (rule->minCount == rule->maxCount
                                   ? " takes " + std::to_string(rule->minCount)
                                   : " takes " + std::to_string(rule->minCount) + " to " + std::to_string(rule->maxCount)) +
                        (rule->maxCount == 1 ? " number" : " numbers"));
        for (float value : values) {
            if (rule->integral && value != std::floor(value))
                return fail(key + " takes whole numbers");
            if (value < rule->low || value > rule->high)
                return fail(key + " goes from " + Number(rule->low) + " to " + Number(rule->high));
        }
        if (key == "size") {
            recipe.width = static_cast<std::uint32_t>(values[0]);
            recipe.height = values.size() > 1 ? static_cast<std::uint32_t>(values[1]) : recipe.width;
        }
        recipe.numbers[key] = values;
    }
    if (recipe.kind.empty() || recipe.width == 0) {
        error = path + ": a recipe needs a kind and a size";
        return false;
    }
    return true;
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SColor Mix(const SColor& a, const SColor& b, float t)
{
    return SColor{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

struct SImage {
    std::uint32_t width, height;
    std::vector<SColor> pixels; // top row first
    SImage(std::uint32_t w, std::uint32_t h) : width(w), height(h), pixels(std::size_t(w) * h) {}
    SColor& At(std::uint32_t x, std::uint32_t y) { return pixels[std::size_t(y) * width + x]; }
};

bool WriteTga(const std::string& path, const SImage& image)
{
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = image.width & 0xFF;
    bytes[13] = image.width >> 8;
    bytes[14] = image.height & 0xFF;
    bytes[15] = image.height >> 8;
    bytes[16] = 32;
    bytes[17] = 0x08; // 8 alpha bits, rows bottom-up
    for (std::uint32_t y = image.height; y-- > 0;)
        for (std::uint32_t x = 0; x < image.width; ++x) {
        const SColor& c = image.pixels[std::size_t(y) * image.width + x];
        bytes.push_back(Byte(c.b));
        bytes.push_back(Byte(c.g));
        bytes.push_back(Byte(c.r));
        bytes.push_back(Byte(c.a));
        }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out.fail()) {
        // No half-written source for the content build to pick up.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

float Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

// Tiling value noise: cells per side, smooth interpolation.
float ValueNoise(float u, float v, std::uint32_t cells, std::uint32_t seed)
{
    const float x = u * cells, y = v * cells;
    const std::uint32_t x0 = static_cast<std::uint32_t>(std::floor(x)) % cells, y0 = static_cast<std::uint32_t>(std::floor(y)) % cells;
    const std::uint32_t x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
    float fx = x - std::floor(x), fy = y - std::floor(y);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = Hash(x0, y0, seed), b = Hash(x1, y0, seed), c = Hash(x0, y1, seed), d = Hash(x1, y1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float RampFunction(const std::string& function, float x, float power)
{
    if (function == "smooth")
        return x * x * (3 - 2 * x);
    if (function == "rim")
        return std::pow(1.0f - x, power); // strongest where the surface turns away
    if (function == "highlight")
        return 0.35f + 0.65f * std::pow(1.0f - x, power);
    if (function == "pow")
        return std::pow(x, power);
    return x;
}

int Generate(const SRecipe& r, const std::string& output)
{
    const SColor c0 = r.Color("color0", SColor{0, 0, 0, 1});
    const SColor c1 = r.Color("color1", SColor{1, 1, 1, 1});
    const std::uint32_t seed = static_cast<std::uint32_t>(r.Number("seed", 1));
    SImage image(r.width, r.height);
    if (r.kind == "ramp") {
        const auto function = r.words.count("function") ? r.words.at("function") : std::string("linear");
        const float power = r.Number("power", 2.0f);
        for (std::uint32_t x = 0; x < r.width; ++x) {
            const float t = r.width > 1 ? static_cast<float>(x) / (r.width - 1) : 0.0f;
            const SColor c = Mix(c0, c1, std::clamp(RampFunction(function, t, power), 0.0f, 1.0f));
            for (std::uint32_t y = 0; y < r.height; ++y)
                image.At(x, y) = c;
        }
    } else if (r.kind == "noise") {
        const std::uint32_t cells = static_cast<std::uint32_t>(r.Number("cells", 8));
        const std::uint32_t octaves = static_cast<std::uint32_t>(r.Number("octaves", 3));
        const bool two = r.Number("channels", 1) == 2;
        auto noise = [&](std::uint32_t x, std::uint32_t y, std::uint32_t base) {
            float value = 0, weight = 0, amplitude = 1;
            for (std::uint32_t o = 0; o < octaves; ++o) {
                value += amplitude * ValueNoise((x + 0.5f) / r.width, (y + 0.5f) / r.height, cells << o, base + o);
                weight += amplitude;
                amplitude *= 0.5f;
            }
            return value / weight;
        };
        for (std::uint32_t y = 0; y < r.height; ++y)
            for (std::uint32_t x = 0; x < r.width; ++x)
                image.At(x, y) = two ? SColor{noise(x, y, seed), noise(x, y, seed + 1000), 0, 1}
                                     : Mix(c0, c1, noise(x, y, seed));
    } else if (r.kind == "radial") {
        const float power = r.Number("power", 1.0f);
        const auto atlas = r.numbers.find("atlas");
        if (atlas == r.numbers.end()) {
            for (std::uint32_t y = 0; y < r.height; ++y)
                for (std::uint32_t x = 0; x < r.width; ++x) {
                    const float dx = (x + 0.5f) / r.width * 2 - 1, dy = (y + 0.5f) / r.height * 2 - 1;
                    image.At(x, y) = Mix(c0, c1, std::pow(std::min(std::sqrt(dx * dx + dy * dy), 1.0f), power));
                }
        } else {
            const std::uint32_t columns = static_cast<std::uint32_t>(atlas->second[0]);
            const std::uint32_t rows = static_cast<std::uint32_t>(atlas->second[1]);
            for (std::uint32_t y = 0; y < r.height; ++y)
                for (std::uint32_t x = 0; x < r.width; ++x) {
                    const std::uint32_t cx = x * columns / r.width, cy = y * rows / r.height;
                    // Cell-local coordinates in [-1, 1], the blob's base below its middle.
                    const float u = (x + 0.5f) * columns / r.width - cx, v = (y + 0.5f) * rows / r.height - cy;
                    const float radius = 0.6f + 0.4f * Hash(cx, cy, seed);
                    const float dx = (u * 2 - 1) / (radius * 0.7f), dy = (v * 2 - 1.2f) / radius;
                    image.At(x, y) = Mix(c0, c1, std::pow(std::min(std::sqrt(dx * dx + dy * dy), 1.0f), power));
                }
        }
    } else if (r.kind == "ring") {
        const float radius = r.Number("radius", 0.8f), width = r.Number("width", 0.1f);
        for (std::uint32_t y = 0; y < r.height; ++y)
            for (std::uint32_t x = 0; x < r.width; ++x) {
                const float dx = (x + 0.5f) / r.width * 2 - 1, dy = (y + 0.5f) / r.height * 2 - 1;
                const float t = (std::sqrt(dx * dx + dy * dy) - radius) / width;
                image.At(x, y) = Mix(c0, c1, 1.0f - std::exp(-t * t));
            }
    } else if (r.kind == "arrow") {
        // The head from the tip at the bottom edge to 0.2 below the middle,
        // then a shaft a third as wide to the top edge; four by four samples
        // per texel smooth the edges.
        auto inside = [](float u, float v) {
            if (v < -1.0f || v > 1.0f)
                return false;
            if (v <= -0.2f)
                return std::fabs(u) <= 0.9f * (v + 1.0f) / 0.8f;
            return std::fabs(u) <= 0.3f;
        };
        for (std::uint32_t y = 0; y < r.height; ++y)
            for (std::uint32_t x = 0; x < r.width; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        const float u = (x + (sx + 0.5f) / 4) / r.width * 2 - 1;
                        const float v = (y + (sy + 0.5f) / 4) / r.height * 2 - 1;
                        hits += inside(u * 1.05f, -v * 1.05f) ? 1 : 0;
                    }
                image.At(x, y) = Mix(c1, c0, hits / 16.0f);
            }
    } else if (r.kind == "ripples") {
        const auto atlas = r.numbers.find("atlas");
        const bool atlased = atlas != r.numbers.end();
        const std::uint32_t rows = atlased ? static_cast<std::uint32_t>(atlas->second[1]) : 1;
        const std::uint32_t cells = atlased ? 1 : static_cast<std::uint32_t>(r.Number("cells", 4));
        for (std::uint32_t y = 0; y < r.height; ++y)
            for (std::uint32_t x = 0; x < r.width; ++x) {
                const std::uint32_t row = y * rows / r.height;
                const float u = (x + 0.5f) / r.width * cells;
                const float v = ((y + 0.5f) * rows / r.height - row) * cells;
                const auto ix = static_cast<std::uint32_t>(u), iy = static_cast<std::uint32_t>(v);
                // One ring per cell, its centre kept inside so the map tiles.
                const float cx = atlased ? 0.5f : 0.3f + 0.4f * Hash(ix, iy, seed);
                const float cy = atlased ? 0.5f : 0.3f + 0.4f * Hash(ix, iy, seed + 7);
                const float phase = atlased ? (row + 0.5f) / rows : Hash(ix, iy, seed + 13);
                const float dx = u - ix - cx, dy = v - iy - cy;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float radius = 0.05f + 0.4f * phase, width = 0.06f;
                const float t = (d - radius) / width;
                // The slope of a bump exp(-t^2) whose height fades as the ring grows.
                const float slope = d > 1e-4f ? -2.0f * t / width * std::exp(-t * t) * (1.0f - phase) * 0.05f : 0.0f;
                float nx = -slope * dx / std::max(d, 1e-4f), ny = -slope * dy / std::max(d, 1e-4f), nz = 1.0f;
                const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
                nx /= length, ny /= length, nz /= length;
                image.At(x, y) = SColor{0.5f + 0.5f * nx, 0.5f + 0.5f * ny, 0.5f + 0.5f * nz, 1};
            }
    } else if (r.kind == "solid") {
        std::fill(image.pixels.begin(), image.pixels.end(), r.Color("color", c1));
    } else if (r.kind == "cells") {
        const std::uint32_t grid = std::clamp(static_cast<std::uint32_t>(r.Number("grid", 4)), 1u, r.width);
        for (std::uint32_t y = 0; y < r.height; ++y)
            for (std::uint32_t x = 0; x < r.width; ++x)
                image.At(x, y) = Mix(c0, c1, Hash(x * grid / r.width, y * grid / r.height, seed));
    } else if (r.kind == "lut") {
        for (std::uint32_t y = 0; y < r.height; ++y)
            for (std::uint32_t x = 0; x < r.width; ++x) {
                const float u = r.width > 1 ? float(x) / (r.width - 1) : 0, v = r.height > 1 ? float(y) / (r.height - 1) : 0;
                image.At(x, y) = SColor{u, v, (u + v) * 0.5f, 1};
            }
    } else if (r.kind == "glyphs") {
        if (r.height != 8 || r.width % 8 != 0 || r.width > 64)
            return Error("a glyph strip is 8 to 64 wide in steps of 8 and 8 high");
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < r.width; ++x) {
                const char ink = kGlyphs[x / 8][y][x % 8];
                image.At(x, y) = ink == '#' ? c1 : c0;
            }
    } else if (r.kind == "dither") {
        constexpr std::uint32_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        for (std::uint32_t y = 0; y < r.height; ++y)
            for (std::uint32_t x = 0; x < r.width; ++x) {
                const float t = (static_cast<float>(kBayer[y % 4][x % 4]) + 0.5f) / 16.0f;
                image.At(x, y) = SColor{t, t, t, 1};
            }
    } else if (r.kind == "grading") {
        if (r.width != 256 || r.height != 16)
            return Error("a grading table is 256 x 16");
        const float saturation = r.Number("saturation", 1.0f);
        for (std::uint32_t y = 0; y < 16; ++y)
            for (std::uint32_t x = 0; x < 256; ++x)
            {
                const SColor plain{static_cast<float>(x % 16) / 15.0f, static_cast<float>(y) / 15.0f,
                                   static_cast<float>(x / 16) / 15.0f, 1};
                const float grey = 0.299f * plain.r + 0.587f * plain.g + 0.114f * plain.b;
                const SColor mixed = Mix(SColor{grey, grey, grey, 1}, plain, saturation);
                image.At(x, y) = SColor{mixed.r * c1.r, mixed.g * c1.g, mixed.b * c1.b, 1};
            }
    } else if (r.kind == "sky") {
        const SColor zenith = r.Color("zenith", SColor{0.25f, 0.4f, 0.8f, 1});
        const SColor horizon = r.Color("horizon", SColor{0.75f, 0.8f, 0.9f, 1});
        const SColor ground = r.Color("ground", SColor{0.2f, 0.18f, 0.15f, 1});
        const std::uint32_t n = r.width;
        for (std::uint32_t face = 0; face < Engine::kCubeFaceCount; ++face) {
            SImage faceImage(n, n);
            for (std::uint32_t y = 0; y < n; ++y)
                for (std::uint32_t x = 0; x < n; ++x) {
                    const float s = (x + 0.5f) / n * 2 - 1, t = (y + 0.5f) / n * 2 - 1;
                    // The height of the direction through this texel, faces as a cube map orders them.
                    const float dirs[6][3] = {{1, -t, -s}, {-1, -t, s}, {s, 1, t}, {s, -1, -t}, {s, -t, 1}, {-s, -t, -1}};
                    const float* d = dirs[face];
                    const float h = d[1] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                    faceImage.At(x, y) = h >= 0 ? Mix(horizon, zenith, std::sqrt(h)) : Mix(horizon, ground, std::min(-h * 4, 1.0f));
                }
            const std::string path = output + Engine::kCubeFaceSuffixes[face] + ".tga";
            if (!WriteTga(path, faceImage)) {
                // A cube of fewer than six faces is no cube.
                for (std::uint32_t written = 0; written < face; ++written)
                    std::remove((output + Engine::kCubeFaceSuffixes[written] + ".tga").c_str());
                return Error("cannot write " + path);
            }
        }
        return 0;
    } else {
        return Error("unknown kind " + r.kind);
    }
    return WriteTga(output, image) ? 0 : Error("cannot write " + output);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: texgen <recipe> <output.tga>   (sky: <output> is the faces' base)\n");
        return 2;
    }
    SRecipe recipe;
    std::string error;
    if (!ParseRecipe(argv[1], recipe, error))
        return Error(error);
    return Generate(recipe, argv[2]);
}
