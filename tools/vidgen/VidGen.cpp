// vidgen: renders a short film from a text recipe into an Ogg file with one
// Theora picture stream and an optional Vorbis sound stream. A recipe is one
// "key values..." per line; "#" starts a comment. Keys before the first
// "layer" describe the whole film:
//   size W H        picture size in pixels, 16..1920 x 16..1080 (required
//                   unless "picture off")
//   frame W H       coded frame size, multiples of 16 holding the picture at
//                   its offset (the picture size rounded up to 16)
//   offset X Y      the picture's place in the frame, 0..255 (0 0)
//   chroma 420|422|444                                     (420)
//   fps N [D]       frames per second as N / D, 1..120     (30 1)
//   aspect N D      pixel aspect, width over height        (1 1)
//   length S        seconds, 0.05..60 (required)
//   quality Q       Theora quality 0..63                   (48)
//   picture on|off  off writes the sound stream alone       (on)
//   sound A.wav [B.wav]  PCM WAV files (sndgen's), relative to the recipe;
//                   one file plays in every channel, two give left and right
//   channels 1|2    (2)    rate R  8000..96000 (48000)    gain G 0..4 (1)
// Each "layer gradient|box|circle|title" starts a layer drawn over the
// previous ones:
//   colour R G B    0..255 each (white); colour2 R G B: a gradient's far end
//   direction horizontal|vertical   a gradient's axis (vertical)
//   rect X Y W H    a box; centre X Y and radius R: a circle
//   move DX DY      pixels per second from the start position
//   text WORD...    a title in capitals, digits and ".,!-:'"; scale N (4);
//                   at X Y, or "at centre" (centre)
//   start S, duration S  seconds (the whole film); fade S  seconds in and out
// An unknown key, a value out of range or an unreadable sound fails the
// recipe, and a failed run leaves no output behind.
// usage: vidgen <recipe> <output.ogv> [--sound A.wav [B.wav]]

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns 1 so that main can report a failure and set the exit status in one statement.
int Error(const std::string& message)
{
    std::fprintf(stderr, "vidgen: %s\n", message.c_str());
    return 1;
}

// Returns false, whatever the message, so a bool function can store its reason and leave with
// "return Fail(...)".
bool Fail(std::string& error, const std::string& message)
{
    error = message;
    return false;
}

struct SRgb {
    double r = 255.0, g = 255.0, b = 255.0;
};

// Chooses the branch in DrawLayer; a new kind also needs its name in ParseRecipe, since the names
// are matched there by hand.
enum class ELayer { Gradient, Box, Circle, Title };

// One flat struct serves the four kinds, and a layer simply ignores the fields its kind doesn't
// draw with. ParseLayerKey doesn't look at the kind, so a radius on a box parses and has no
// effect.
struct SLayer {
    ELayer kind = ELayer::Gradient;
    SRgb colour, colour2{0.0, 0.0, 0.0};
    bool horizontal = false;
    // x and y are shared: the top left corner of a box or a placed title, but the middle of a
    // circle.
    double x = 0.0, y = 0.0, width = 32.0, height = 32.0, radius = 16.0;
    double moveX = 0.0, moveY = 0.0;
    std::string text;
    int scale = 4;
    // Changed by the "at" key alone, so "centre X Y" on a title sets x and y and still leaves it
    // centred.
    bool centred = true;
    // A negative duration means "until the film ends" and is resolved in LayerAlpha. The parser
    // accepts nothing below 0.001, so a recipe can't produce the marker itself.
    double start = 0.0, duration = -1.0, fade = 0.0;
};

// Filled by ParseRecipe, which also derives the frame size, and read-only from then on.
struct SRecipe {
    // Zero stands for "not given" in the sizes, since the parser accepts no size under 16.
    int width = 0, height = 0, frameWidth = 0, frameHeight = 0, offsetX = 0, offsetY = 0;
    th_pixel_fmt chroma = TH_PF_420;
    int fpsNumerator = 30, fpsDenominator = 1, aspectNumerator = 1, aspectDenominator = 1;
    double length = 0.0;
    int quality = 48;
    bool picture = true;
    // File names as written in the recipe; main turns them into paths before they are opened.
    std::vector<std::string> sounds;
    int channels = 2;
    int rate = 48000;
    double gain = 1.0;
    std::vector<SLayer> layers;
};

// Stores the value only on success, so a rejected word leaves the default in place. The range test
// is written as a negated "inside" so that a NaN, which fails every comparison, is refused too.
bool ReadNumber(std::istringstream& in, double low, double high, double& value)
{
    double v = 0.0;
    if (!(in >> v) || !(v >= low && v <= high))
        return false;
    value = v;
    return true;
}

// Reads through a double and then insists on a whole number: "1e3" is accepted as 1000, while
// "29.5" is refused instead of being cut to 29. The limits passed in keep the cast within int.
bool ReadInt(std::istringstream& in, int low, int high, int& value)
{
    double v = 0.0;
    if (!ReadNumber(in, low, high, v) || v != std::floor(v))
        return false;
    value = static_cast<int>(v);
    return true;
}

// Stops at the first bad channel. Channels before it are already stored by then, which doesn't
// matter because one bad line fails the whole recipe.
bool ReadColour(std::istringstream& in, SRgb& colour)
{
    return ReadNumber(in, 0, 255, colour.r) && ReadNumber(in, 0, 255, colour.g) && ReadNumber(in, 0, 255, colour.b);
}

// Applies one key to the layer opened last. Most branches only set "good" and fall through to the
// shared check for surplus words at the end; "text" and "at" return early because they consume the
// rest of the line themselves.
bool ParseLayerKey(const std::string& key, std::istringstream& in, SLayer& layer, std::string& error)
{
    bool good = true;
    if (key == "colour")
        good = ReadColour(in, layer.colour);
    else if (key == "colour2")
        good = ReadColour(in, layer.colour2);
    else if (key == "direction") {
        std::string axis;
        in >> axis;
        good = axis == "horizontal" || axis == "vertical";
        layer.horizontal = axis == "horizontal";
    } else if (key == "rect")
        good = ReadNumber(in, -4096, 4096, layer.x) && ReadNumber(in, -4096, 4096, layer.y) &&
               ReadNumber(in, 1, 4096, layer.width) && ReadNumber(in, 1, 4096, layer.height);
    else if (key == "centre")
        good = ReadNumber(in, -4096, 4096, layer.x) && ReadNumber(in, -4096, 4096, layer.y);
    else if (key == "radius")
        good = ReadNumber(in, 1, 4096, layer.radius);
    else if (key == "move")
        good = ReadNumber(in, -4096, 4096, layer.moveX) && ReadNumber(in, -4096, 4096, layer.moveY);
    else if (key == "text") {
        std::string word;
        // A second "text" line replaces the first instead of adding to it.
        layer.text.clear();
        // Words are joined with one space each, so a run of blanks in the recipe shrinks to one.
        // The limit of 64 counts those spaces: "HELLO   WORLD" is stored as 11 characters.
        while (in >> word)
            layer.text += (layer.text.empty() ? "" : " ") + word;
        good = !layer.text.empty() && layer.text.size() <= 64;
        return good ? true : Fail(error, "text: 1 to 64 characters");
    } else if (key == "scale")
        good = ReadInt(in, 1, 32, layer.scale);
    else if (key == "at") {
        std::string first;
        in >> first;
        if (first == "centre") {
            layer.centred = true;
        } else {
            // The first word has been taken off the line to test for "centre", so it is put back
            // in front of the remaining text and the pair is read as numbers from a new stream.
            std::istringstream both(first + " " + std::string(std::istreambuf_iterator<char>(in), {}));
            layer.centred = false;
            good = ReadNumber(both, -4096, 4096, layer.x) && ReadNumber(both, -4096, 4096, layer.y);
            return good ? true : Fail(error, "at: X Y or centre");
        }
    } else if (key == "start")
        good = ReadNumber(in, 0, 60, layer.start);
    else if (key == "duration")
        good = ReadNumber(in, 0.001, 60, layer.duration);
    else if (key == "fade")
        good = ReadNumber(in, 0, 30, layer.fade);
    else
        return Fail(error, "unknown layer key '" + key + "'");
    // A word left over after the expected values fails the line, so "radius 10 20" is an error and
    // not a radius of 10.
    std::string extra;
    if (good && (in >> extra))
        good = false;
    return good ? true : Fail(error, "bad value for '" + key + "'");
}

// Counterpart of ParseLayerKey for the lines before the first layer. It checks each value alone;
// rules that tie several keys together wait until ParseRecipe has read every line, so the keys may
// come in any order.
bool ParseFilmKey(const std::string& key, std::istringstream& in, SRecipe& recipe, std::string& error)
{
    bool good = true;
    if (key == "size")
        good = ReadInt(in, 16, 1920, recipe.width) && ReadInt(in, 16, 1080, recipe.height);
    else if (key == "frame")
        good = ReadInt(in, 16, 2048, recipe.frameWidth) && ReadInt(in, 16, 2048, recipe.frameHeight) &&
               recipe.frameWidth % 16 == 0 && recipe.frameHeight % 16 == 0;
    else if (key == "offset")
        good = ReadInt(in, 0, 255, recipe.offsetX) && ReadInt(in, 0, 255, recipe.offsetY);
    else if (key == "chroma") {
        std::string layout;
        in >> layout;
        if (layout == "420")
            recipe.chroma = TH_PF_420;
        else if (layout == "422")
            recipe.chroma = TH_PF_422;
        else if (layout == "444")
            recipe.chroma = TH_PF_444;
        else
            good = false;
    } else if (key == "fps") {
        good = ReadInt(in, 1, 120, recipe.fpsNumerator);
        std::string denominator;
        // The denominator is optional: with "fps 25" this read fails, the stored denominator
        // stays, and the surplus check below finds nothing. "fps 25 2" gives 12.5 frames per
        // second.
        if (good && (in >> denominator)) {
            std::istringstream d(denominator);
            good = ReadInt(d, 1, 1001, recipe.fpsDenominator);
        }
    } else if (key == "aspect")
        good = ReadInt(in, 1, 255, recipe.aspectNumerator) && ReadInt(in, 1, 255, recipe.aspectDenominator);
    else if (key == "length")
        good = ReadNumber(in, 0.05, 60, recipe.length);
    else if (key == "quality")
        good = ReadInt(in, 0, 63, recipe.quality);
    else if (key == "picture") {
        std::string value;
        in >> value;
        good = value == "on" || value == "off";
        recipe.picture = value == "on";
    } else if (key == "sound") {
        // The last "sound" line wins, as the list is emptied first.
        recipe.sounds.clear();
        std::string file;
        while (in >> file)
            recipe.sounds.push_back(file);
        good = recipe.sounds.size() == 1 || recipe.sounds.size() == 2;
        return good ? true : Fail(error, "sound: one or two files");
    } else if (key == "channels")
        good = ReadInt(in, 1, 2, recipe.channels);
    else if (key == "rate")
        good = ReadInt(in, 8000, 96000, recipe.rate);
    else if (key == "gain")
        good = ReadNumber(in, 0, 4, recipe.gain);
    else
        return Fail(error, "unknown key '" + key + "'");
    std::string extra;
    if (good && (in >> extra))
        good = false;
    return good ? true : Fail(error, "bad value for '" + key + "'");
}

// Reads line by line, sending each key to the film or to the newest layer, then checks what can
// only be judged with the whole recipe known. Errors inside a line carry its number, counted from
// 1 with blank and comment lines included.
bool ParseRecipe(std::istream& text, SRecipe& recipe, std::string& error)
{
    std::string line;
    int number = 0;
    while (std::getline(text, line)) {
        ++number;
        // The cut happens before any key is looked at, so a "#" ends the line inside a title's
        // text as well.
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::string key;
        // Blank lines and lines holding only a comment have no key and are skipped.
        if (!(in >> key))
            continue;
        std::string message;
        bool good = true;
        if (key == "layer") {
            std::string kind;
            in >> kind;
            SLayer layer;
            if (kind == "gradient")
                layer.kind = ELayer::Gradient;
            else if (kind == "box")
                layer.kind = ELayer::Box;
            else if (kind == "circle")
                layer.kind = ELayer::Circle;
            else if (kind == "title")
                layer.kind = ELayer::Title;
            else
                good = Fail(message, "unknown layer kind '" + kind + "'");
            // From here on the list isn't empty, which is what switches later lines from film keys
            // to layer keys. Film keys therefore have to come before the first layer.
            recipe.layers.push_back(layer);
        } else if (recipe.layers.empty()) {
            good = ParseFilmKey(key, in, recipe, message);
        } else {
            good = ParseLayerKey(key, in, recipe.layers.back(), message);
        }
        if (!good)
            return Fail(error, "line " + std::to_string(number) + ": " + message);
    }
    // An accepted length is at least 0.05, so zero can only mean that the key never appeared.
    if (recipe.length <= 0.0)
        return Fail(error, "length is required");
    if (!recipe.picture && recipe.sounds.empty())
        return Fail(error, "a film needs a picture or a sound");
    if (recipe.picture) {
        if (recipe.width == 0)
            return Fail(error, "size is required");
        // Adding 15 before the division rounds up to the next multiple of 16: offset 8 and width
        // 100 give 123 / 16 = 7, so a frame 112 wide. A size that is already a multiple stays as
        // it is.
        if (recipe.frameWidth == 0) {
            recipe.frameWidth = (recipe.offsetX + recipe.width + 15) / 16 * 16;
            recipe.frameHeight = (recipe.offsetY + recipe.height + 15) / 16 * 16;
        }
        // FillPlanes writes picture pixels at their offset with no bounds check of its own and
        // relies on this test.
        if (recipe.offsetX + recipe.width > recipe.frameWidth || recipe.offsetY + recipe.height > recipe.frameHeight)
            return Fail(error, "the picture does not fit in the frame at its offset");
    }
    // Has to wait for the end of the recipe, because a title's text arrives on a line after the
    // one that opens the layer.
    for (const SLayer& layer : recipe.layers)
        if (layer.kind == ELayer::Title && layer.text.empty())
            return Fail(error, "a title layer needs its text");
    return true;
}

// A 5 x 7 bitmap font: each glyph is seven rows of five bits, high bit left.
struct SGlyph {
    char character;
    std::uint8_t rows[7];
};

const SGlyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
};

// Linear search by exact character. A space or a small letter has no entry and gives nullptr,
// which DrawLayer takes as a blank cell.
const SGlyph* FindGlyph(char c)
{
    for (const SGlyph& glyph : kFont)
        if (glyph.character == c)
            return &glyph;
    return nullptr;
}

// The picture in RGB, 0..255 per channel.
struct SImage {
    // Whoever sets the size must also size the pixels to width * height * 3; Blend indexes by
    // these two numbers.
    int width = 0, height = 0;
    // Rows run from top to bottom. Values stay as doubles until FillPlanes, so stacked fades don't
    // gather rounding errors.
    std::vector<double> pixels; // r, g, b per pixel

    // Moves a pixel towards the colour by the fraction alpha: 0 under 255 at alpha 0.5 becomes
    // 127.5. With alpha in 0..1 and colours in 0..255 the result stays in 0..255.
    void Blend(int x, int y, const SRgb& c, double alpha)
    {
        // This clipping lets DrawLayer loop over shapes that lie partly or wholly outside the
        // picture, as moving layers do.
        if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0.0)
            return;
        double* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] += (c.r - p[0]) * alpha;
        p[1] += (c.g - p[1]) * alpha;
        p[2] += (c.b - p[2]) * alpha;
    }
};

// Opacity at film time t, from 0 to 1. With start 1, duration 4 and fade 1 it is 0.5 at t = 1.5, 1
// at t = 3 and 0.25 at t = 4.75.
double LayerAlpha(const SLayer& layer, double t, double filmLength)
{
    // A layer starting at or after the film's end gets a duration of zero or less here and so is
    // never visible.
    const double duration = layer.duration < 0.0 ? filmLength - layer.start : layer.duration;
    const double local = t - layer.start;
    // The end is exclusive, so a layer that begins exactly when another stops doesn't share a
    // frame with it.
    if (local < 0.0 || local >= duration)
        return 0.0;
    // Also keeps the division below away from a zero fade.
    if (layer.fade <= 0.0)
        return 1.0;
    // The nearer end decides, which gives the same ramp in and out. If the fade is longer than
    // half the duration, full opacity is never reached: duration 2 and fade 2 peak at 0.5.
    return std::clamp(std::min(local, duration - local) / layer.fade, 0.0, 1.0);
}

// Paints one layer over what the image already holds, so calling it in recipe order is what puts
// later layers on top.
void DrawLayer(SImage& image, const SLayer& layer, double t, double filmLength)
{
    const double alpha = LayerAlpha(layer, t, filmLength);
    if (alpha <= 0.0)
        return;
    // Movement counts from the layer's own start, so x and y are its place when it appears, not at
    // the film's first frame.
    const double local = t - layer.start;
    const double dx = layer.moveX * local;
    const double dy = layer.moveY * local;
    switch (layer.kind) {
    // Fills the whole picture; position, size and movement play no part.
    case ELayer::Gradient:
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // Dividing by size - 1 puts f at exactly 0 on the first pixel and 1 on the last,
                // so both end colours appear in full. The max guards against dividing by zero for
                // a side of one pixel.
                const double f = layer.horizontal ? static_cast<double>(x) / std::max(1, image.width - 1)
                                                  : static_cast<double>(y) / std::max(1, image.height - 1);
                const SRgb c{layer.colour.r + (layer.colour2.r - layer.colour.r) * f,
                             layer.colour.g + (layer.colour2.g - layer.colour.g) * f,
                             layer.colour.b + (layer.colour2.b - layer.colour.b) * f};
                image.Blend(x, y, c, alpha);
            }
        break;
    case ELayer::Box: {
        // Only the corner is rounded to a pixel, and the size is added afterwards, so a slowly
        // moving box keeps a constant size instead of flickering by a pixel.
        const int x0 = static_cast<int>(std::lround(layer.x + dx));
        const int y0 = static_cast<int>(std::lround(layer.y + dy));
        for (int y = y0; y < y0 + static_cast<int>(layer.height); ++y)
            for (int x = x0; x < x0 + static_cast<int>(layer.width); ++x)
                image.Blend(x, y, layer.colour, alpha);
        break;
    }
    case ELayer::Circle: {
        const double cx = layer.x + dx, cy = layer.y + dy, r = layer.radius;
        // The extra pixel on each side makes room for the soft edge and for the cast, which cuts
        // towards zero and so rounds a negative bound inwards.
        for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
            for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x) {
                // Distance is measured from the pixel's middle, hence the 0.5.
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                // Coverage falls from 1 to 0 across one pixel at the rim: with radius 16, a
                // distance of 15.5 gives 1, 16 gives 0.5 and 16.5 gives 0.
                image.Blend(x, y, layer.colour, alpha * std::clamp(r - d + 0.5, 0.0, 1.0));
            }
        break;
    }
    case ELayer::Title: {
        const int s = layer.scale;
        // A cell is five columns of glyph and one of gap, each s pixels wide.
        const int advance = 6 * s;
        // The gap after the last character is taken off so that centring goes by the visible text:
        // 5 characters at scale 4 are 5 * 24 - 4 = 116 pixels, which start at x = 102 in a picture
        // 320 wide.
        const int textWidth = static_cast<int>(layer.text.size()) * advance - s;
        // A centred title is placed from the picture size alone, so "move" has no effect on it.
        // Text wider than the picture gets a negative start and is clipped by Blend.
        const int x0 = layer.centred ? (image.width - textWidth) / 2 : static_cast<int>(std::lround(layer.x + dx));
        const int y0 = layer.centred ? (image.height - 7 * s) / 2 : static_cast<int>(std::lround(layer.y + dy));
        for (std::size_t i = 0; i < layer.text.size(); ++i) {
            const SGlyph* glyph = FindGlyph(layer.text[i]);
            // Skipping a character without a glyph still uses up its cell, because the position
            // comes from the index i. This is how spaces work.
            if (!glyph)
                continue;
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                    if (glyph->rows[row] & (0x10 >> column))
                        for (int py = 0; py < s; ++py)
                            for (int px = 0; px < s; ++px)
                                image.Blend(x0 + static_cast<int>(i) * advance + column * s + px, y0 + row * s + py,
                                            layer.colour, alpha);
        }
        break;
    }
    }
}

// Rounds to nearest and limits to 0..255. The bounds are written as longs because lround returns a
// long and clamp needs one common type.
std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// BT.601 studio range, written into the frame's planes at the picture's place.
void FillPlanes(const SRecipe& recipe, const SImage& image, std::vector<std::uint8_t> planes[3], const th_info& info)
{
    // The chroma planes are half as wide except in 4:4:4, and half as high only in 4:2:0.
    // EncodeFilm works out the same sizes for the encoder's buffers, and the two must agree.
    const int cw = recipe.chroma == TH_PF_444 ? info.frame_width : info.frame_width / 2;
    const int ch = recipe.chroma == TH_PF_420 ? info.frame_height / 2 : info.frame_height;
    // Luma pixels per chroma sample along each axis, 1 or 2.
    const int sx = static_cast<int>(info.frame_width) / cw;
    const int sy = static_cast<int>(info.frame_height) / ch;
    // 16 is black in studio range. The planes are filled anew for each frame, so the part of the
    // frame outside the picture stays black.
    planes[0].assign(static_cast<std::size_t>(info.frame_width) * info.frame_height, 16);
    // Chroma is summed at full precision and divided by the number of pixels added, so rounding
    // happens once.
    std::vector<double> cb(static_cast<std::size_t>(cw) * ch, 0.0), cr(cb.size(), 0.0), count(cb.size(), 0.0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
            const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
            const int fx = x + recipe.offsetX, fy = y + recipe.offsetY;
            planes[0][static_cast<std::size_t>(fy) * info.frame_width + fx] =
                ToByte(16.0 + 65.481 * r + 128.553 * g + 24.966 * b);
            // Index of the chroma sample covering this pixel, taken from frame coordinates and not
            // picture coordinates. With an odd offset the picture's first column therefore shares
            // its sample with a frame column outside the picture.
            const std::size_t c = static_cast<std::size_t>(fy / sy) * cw + fx / sx;
            cb[c] += 128.0 - 37.797 * r - 74.203 * g + 112.0 * b;
            cr[c] += 128.0 + 112.0 * r - 93.786 * g - 18.214 * b;
            count[c] += 1.0;
        }
    // 128 is neutral chroma and stays wherever no picture pixel contributes.
    planes[1].assign(cb.size(), 128);
    planes[2].assign(cb.size(), 128);
    for (std::size_t i = 0; i < cb.size(); ++i)
        if (count[i] > 0.0) {
            planes[1][i] = ToByte(cb[i] / count[i]);
            planes[2][i] = ToByte(cr[i] / count[i]);
        }
}

// A PCM WAV file as floats in -1..1, mixed down to its first channel.
bool ReadWav(const std::string& path, std::vector<float>& samples, int& rate, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A file that can't be opened leaves the stream failed without reaching its end, and that is
    // what this catches.
    if (!in && !in.eof())
        return Fail(error, "cannot read " + path);
    // Reads little-endian regardless of the host. Going through uint8_t first stops a signed char
    // from spreading its sign bit over the upper bits. Neither reader checks bounds, so callers
    // must have checked the size.
    auto u16 = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) |
               (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8);
    };
    auto u32 = [&u16](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return Fail(error, path + ": not a WAV file");
    std::uint32_t channels = 0, bits = 0;
    rate = 0;
    std::size_t at = 12;
    // Eight bytes are the chunk's name and its size; fewer than that at the end are ignored.
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        // Kept in 64 bits so that adding a size near 4 GiB to the position can't wrap and slip
        // past the check below.
        const std::uint64_t size = u32(at + 4);
        const std::size_t body = at + 8;
        if (body + size > bytes.size())
            return Fail(error, path + ": a chunk runs past the end");
        // Reads the first 16 bytes of the format chunk and steps over any extension behind them.
        if (id == "fmt " && size >= 16) {
            if (u16(body) != 1)
                return Fail(error, path + ": not PCM");
            channels = u16(body + 2);
            rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        } else if (id == "data") {
            // Bits and channels are still 0 if no format chunk came before the data, so that order
            // ends here too. The test also keeps frameBytes from being zero in the division below.
            if ((bits != 8 && bits != 16) || channels == 0 || rate <= 0)
                return Fail(error, path + ": unsupported format");
            const std::uint32_t frameBytes = channels * bits / 8;
            // Whole frames only: 10 bytes of 16-bit stereo are two frames of 4 bytes, and the last
            // 2 bytes are dropped.
            const std::uint64_t frames = size / frameBytes;
            samples.resize(frames);
            for (std::uint64_t i = 0; i < frames; ++i) {
                // Points at the start of the frame, where the first channel lies; other channels
                // are not read.
                const std::size_t s = body + i * frameBytes;
                // 8-bit samples are unsigned with silence at 128, 16-bit ones are signed with
                // silence at 0. Both scale so that the lowest value becomes exactly -1.
                samples[i] = bits == 8 ? (static_cast<float>(static_cast<std::uint8_t>(bytes[s])) - 128.0f) / 128.0f
                                       : static_cast<float>(static_cast<std::int16_t>(u16(s))) / 32768.0f;
            }
            return true;
        }
        // Chunks are padded to an even length and the pad byte isn't part of the size: a chunk of
        // 5 bytes is followed by the next one 6 bytes on.
        at = body + size + (size & 1);
    }
    return Fail(error, path + ": no data");
}

// The film's sound: one channel per entry, the film's length at its rate.
bool MakeSound(const SRecipe& recipe, const std::vector<std::string>& files, std::vector<std::vector<float>>& out,
               std::string& error)
{
    std::vector<std::vector<float>> sources;
    for (const std::string& file : files) {
        std::vector<float> samples;
        int rate = 0;
        if (!ReadWav(file, samples, rate, error))
            return false;
        // Linear resampling to the film's rate.
        const std::size_t frames = static_cast<std::size_t>(std::llround(recipe.length * recipe.rate));
        std::vector<float> resampled(frames, 0.0f);
        for (std::size_t i = 0; i < frames; ++i) {
            // Position in the source, worked out from i each time so that no error builds up. From
            // 24000 to 48000, i = 3 lands at 1.5, halfway between samples 1 and 2.
            const double at = static_cast<double>(i) * rate / recipe.rate;
            const std::size_t k = static_cast<std::size_t>(at);
            if (k + 1 < samples.size()) {
                const double f = at - static_cast<double>(k);
                resampled[i] = static_cast<float>(samples[k] * (1.0 - f) + samples[k + 1] * f);
            } else if (k < samples.size()) {
                resampled[i] = samples[k];
            }
            // A gain above 1 can push samples out of range: 0.5 at gain 4 would be 2 and is held
            // at 1.
            resampled[i] = std::clamp(static_cast<float>(resampled[i] * recipe.gain), -1.0f, 1.0f);
        }
        sources.push_back(std::move(resampled));
    }
    out.clear();
    // Channel c takes file c, or the last file if there are fewer. One file thus feeds both
    // channels, and with one channel the first of two files is used.
    for (int c = 0; c < recipe.channels; ++c)
        out.push_back(sources[std::min<std::size_t>(static_cast<std::size_t>(c), sources.size() - 1)]);
    return true;
}

// A finished Ogg page held back until the streams are interleaved. Header pages carry time 0,
// which isn't consulted, as they are written in a fixed order.
struct SPage {
    std::string bytes;
    double time = 0.0; // the end of its last packet, seconds
};

// Copies the page, because libogg hands out pointers into the stream's own buffers, which later
// calls on that stream overwrite.
std::string PageBytes(const ogg_page& page)
{
    return std::string(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len)) +
           std::string(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

// Encodes the whole picture stream, then the whole sound stream, into lists of pages, and merges
// the lists at the end. The sound must hold recipe.channels channels of equal length, as MakeSound
// delivers, or be empty for a silent film.
bool EncodeFilm(const SRecipe& recipe, const std::vector<std::vector<float>>& sound, std::string& file,
                std::string& error)
{
    std::vector<SPage> pictureHeaders, soundHeaders, pictureData, soundData;
    // Serials fixed so that the same recipe gives the same bytes.
    ogg_stream_state pictureStream, soundStream;
    // Both streams are set up even if one goes unused, so the clean-up can clear them without
    // asking.
    ogg_stream_init(&pictureStream, 0x46a1);
    ogg_stream_init(&soundStream, 0x46a2);
    th_enc_ctx* encoder = nullptr;
    th_info info;
    th_info_init(&info);
    bool ok = true;

    if (recipe.picture) {
        info.frame_width = static_cast<ogg_uint32_t>(recipe.frameWidth);
        info.frame_height = static_cast<ogg_uint32_t>(recipe.frameHeight);
        info.pic_width = static_cast<ogg_uint32_t>(recipe.width);
        info.pic_height = static_cast<ogg_uint32_t>(recipe.height);
        info.pic_x = static_cast<ogg_uint32_t>(recipe.offsetX);
        info.pic_y = static_cast<ogg_uint32_t>(recipe.offsetY);
        info.colorspace = TH_CS_UNSPECIFIED;
        info.pixel_fmt = recipe.chroma;
        // With no target bitrate the encoder goes by the quality value instead.
        info.target_bitrate = 0;
        info.quality = recipe.quality;
        info.fps_numerator = static_cast<ogg_uint32_t>(recipe.fpsNumerator);
        info.fps_denominator = static_cast<ogg_uint32_t>(recipe.fpsDenominator);
        info.aspect_numerator = static_cast<ogg_uint32_t>(recipe.aspectNumerator);
        info.aspect_denominator = static_cast<ogg_uint32_t>(recipe.aspectDenominator);
        // Allows up to 2^6 = 64 frames from one keyframe to the next.
        info.keyframe_granule_shift = 6;
        encoder = th_encode_alloc(&info);
        if (!encoder)
            return Fail(error, "the Theora encoder refuses this frame layout");
        th_comment comment;
        th_comment_init(&comment);
        th_comment_add_tag(&comment, const_cast<char*>("ENCODER"), const_cast<char*>("vidgen"));
        ogg_packet packet;
        ogg_page page;
        bool first = true;
        // Hands out the header packets one per call and returns 0 when they are done. They must
        // all be fetched before the first frame goes in.
        while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
            ogg_stream_packetin(&pictureStream, &packet);
            if (first) {
                // The first header alone on the stream's first page.
                while (ogg_stream_flush(&pictureStream, &page) > 0)
                    pictureHeaders.push_back({PageBytes(page), 0.0});
                first = false;
            }
        }
        // Flushing closes the page, so that the first frame starts on a new one and no page mixes
        // headers with picture data.
        while (ogg_stream_flush(&pictureStream, &page) > 0)
            pictureHeaders.push_back({PageBytes(page), 0.0});
        th_comment_clear(&comment);

        // 2 seconds at 30 / 1 are 60 frames. The lower bound matters for short, slow films: 0.05
        // seconds at 1 frame per second rounds to 0 and still gets one frame.
        const std::int64_t frameCount =
            std::max<std::int64_t>(1, std::llround(recipe.length * recipe.fpsNumerator / recipe.fpsDenominator));
        SImage image;
        image.width = recipe.width;
        image.height = recipe.height;
        std::vector<std::uint8_t> planes[3];
        for (std::int64_t f = 0; ok && f < frameCount; ++f) {
            // Computed from the frame's index and not summed up, so long films don't drift: at 25
            // / 2, frame 5 is at 0.4 seconds.
            const double t = static_cast<double>(f) * recipe.fpsDenominator / recipe.fpsNumerator;
            // Starts each frame from black, as nothing carries over from the previous frame.
            image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 3, 0.0);
            for (const SLayer& layer : recipe.layers)
                DrawLayer(image, layer, t, recipe.length);
            FillPlanes(recipe, image, planes, info);
            th_ycbcr_buffer buffer;
            const int cw = recipe.chroma == TH_PF_444 ? recipe.frameWidth : recipe.frameWidth / 2;
            const int ch = recipe.chroma == TH_PF_420 ? recipe.frameHeight / 2 : recipe.frameHeight;
            // Width, height, stride and data; the planes are packed without gaps, so stride equals
            // width. The encoder gets the full frame here, and the picture's place within it comes
            // from the info above.
            buffer[0] = {recipe.frameWidth, recipe.frameHeight, recipe.frameWidth, planes[0].data()};
            buffer[1] = {cw, ch, cw, planes[1].data()};
            buffer[2] = {cw, ch, cw, planes[2].data()};
            if (th_encode_ycbcr_in(encoder, buffer) != 0) {
                ok = Fail(error, "the Theora encoder refused a frame");
                break;
            }
            // The encoder must be told of the last frame so that it can mark the final packet as
            // the end of the stream.
            const bool last = f + 1 == frameCount;
            while (th_encode_packetout(encoder, last ? 1 : 0, &packet) > 0) {
                ogg_stream_packetin(&pictureStream, &packet);
                // Gives out pages only once enough data has gathered. The flush after the loop
                // collects what is left.
                while (ogg_stream_pageout(&pictureStream, &page) > 0)
                    pictureData.push_back({PageBytes(page), th_granule_time(encoder, ogg_page_granulepos(&page))});
            }
        }
        while (ogg_stream_flush(&pictureStream, &page) > 0)
            pictureData.push_back({PageBytes(page), th_granule_time(encoder, ogg_page_granulepos(&page))});
    }

    if (ok && !sound.empty()) {
        vorbis_info vi;
        vorbis_info_init(&vi);
        // Variable bitrate at quality 0.3. Not every pair of channel count and rate has an encoder
        // setup, so this can fail with values the parser accepted.
        if (vorbis_encode_init_vbr(&vi, recipe.channels, recipe.rate, 0.3f) != 0) {
            vorbis_info_clear(&vi);
            ok = Fail(error, "the Vorbis encoder refuses this channel count and rate");
        } else {
            vorbis_comment vc;
            vorbis_comment_init(&vc);
            vorbis_comment_add_tag(&vc, "ENCODER", "vidgen");
            vorbis_dsp_state vd;
            vorbis_block vb;
            vorbis_analysis_init(&vd, &vi);
            vorbis_block_init(&vd, &vb);
            ogg_packet header, commentPacket, codebooks;
            vorbis_analysis_headerout(&vd, &vc, &header, &commentPacket, &codebooks);
            ogg_page page;
            // The identification header gets the first page to itself, as in the picture stream.
            // The other two headers follow together, and the flush after them makes the sound data
            // start on a new page.
            ogg_stream_packetin(&soundStream, &header);
            while (ogg_stream_flush(&soundStream, &page) > 0)
                soundHeaders.push_back({PageBytes(page), 0.0});
            ogg_stream_packetin(&soundStream, &commentPacket);
            ogg_stream_packetin(&soundStream, &codebooks);
            while (ogg_stream_flush(&soundStream, &page) > 0)
                soundHeaders.push_back({PageBytes(page), 0.0});

            const std::size_t frames = sound[0].size();
            const std::size_t chunk = 1024;
            // Moves everything the encoder has ready through block, packet and page. It runs after
            // every write, since one write can complete several blocks or none.
            auto drain = [&]() {
                ogg_packet packet;
                while (vorbis_analysis_blockout(&vd, &vb) == 1) {
                    // No packet is asked for here, because the packets come out of the bitrate
                    // calls that follow.
                    vorbis_analysis(&vb, nullptr);
                    vorbis_bitrate_addblock(&vb);
                    while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                        ogg_stream_packetin(&soundStream, &packet);
                        while (ogg_stream_pageout(&soundStream, &page) > 0)
                            soundData.push_back(
                                {PageBytes(page), static_cast<double>(ogg_page_granulepos(&page)) / recipe.rate});
                    }
                }
            };
            for (std::size_t at = 0; at < frames; at += chunk) {
                // The last chunk may be shorter: 96000 frames make 93 full chunks and one of 768.
                const std::size_t n = std::min(chunk, frames - at);
                float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
                for (int c = 0; c < recipe.channels; ++c)
                    std::memcpy(buffer[c], sound[static_cast<std::size_t>(c)].data() + at, n * sizeof(float));
                vorbis_analysis_wrote(&vd, static_cast<int>(n));
                drain();
            }
            // Writing zero samples announces the end. Without it the encoder would keep its
            // buffered tail and never mark the last packet, so another drain has to follow.
            vorbis_analysis_wrote(&vd, 0);
            drain();
            while (ogg_stream_flush(&soundStream, &page) > 0)
                soundData.push_back({PageBytes(page), static_cast<double>(ogg_page_granulepos(&page)) / recipe.rate});
            // Torn down in reverse order of set-up, since the block refers to the DSP state and
            // that to the info.
            vorbis_block_clear(&vb);
            vorbis_dsp_clear(&vd);
            vorbis_comment_clear(&vc);
            vorbis_info_clear(&vi);
        }
    }

    if (encoder)
        th_encode_free(encoder);
    th_info_clear(&info);
    ogg_stream_clear(&pictureStream);
    ogg_stream_clear(&soundStream);
    // Tested only after the clean-up above, so a refused frame or sound setup still frees the
    // encoder and the streams.
    if (!ok)
        return false;

    // Every stream's first page, then the rest of the headers, then the data
    // pages of both streams in time order.
    file.clear();
    if (!pictureHeaders.empty())
        file += pictureHeaders[0].bytes;
    if (!soundHeaders.empty())
        file += soundHeaders[0].bytes;
    for (std::size_t i = 1; i < pictureHeaders.size(); ++i)
        file += pictureHeaders[i].bytes;
    for (std::size_t i = 1; i < soundHeaders.size(); ++i)
        file += soundHeaders[i].bytes;
    std::size_t p = 0, s = 0;
    while (p < pictureData.size() || s < soundData.size()) {
        // Takes the page that ends earlier, with the picture first on a tie. If one list has run
        // out the other supplies the rest, and the size tests come first so that neither index is
        // used past its end.
        const bool takePicture =
            s >= soundData.size() || (p < pictureData.size() && pictureData[p].time <= soundData[s].time);
        file += takePicture ? pictureData[p++].bytes : soundData[s++].bytes;
    }
    return true;
}

// Keeps the slash so a name can be appended directly: "films/a.txt" gives "films/". A bare "a.txt"
// gives an empty string, which means the current folder.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Error("usage: vidgen <recipe> <output.ogv> [--sound A.wav [B.wav]]");
    std::ifstream in(argv[1]);
    if (!in)
        return Error(std::string("cannot read ") + argv[1]);
    SRecipe recipe;
    std::string error;
    if (!ParseRecipe(in, recipe, error))
        return Error(std::string(argv[1]) + ": " + error);
    std::vector<std::string> soundFiles;
    // Names in the recipe are relative to the recipe's folder unless they begin with a slash.
    // Names after --sound are used as typed, so they are relative to the working directory.
    for (const std::string& name : recipe.sounds)
        soundFiles.push_back(!name.empty() && name[0] == '/' ? name : FolderOf(argv[1]) + name);
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--sound") {
            // The option replaces the recipe's sounds and doesn't add to them.
            soundFiles.clear();
            // Takes words until the next one that begins with "--"; i moves along, so the outer
            // loop carries on behind them.
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
                soundFiles.push_back(argv[++i]);
            if (soundFiles.empty() || soundFiles.size() > 2)
                return Error("--sound takes one or two files");
        } else {
            return Error(std::string("unknown option ") + argv[i]);
        }
    }
    if (!recipe.picture && soundFiles.empty())
        return Error("a film needs a picture or a sound");
    std::vector<std::vector<float>> sound;
    if (!soundFiles.empty() && !MakeSound(recipe, soundFiles, sound, error))
        return Error(error);
    // The film is complete in memory before any file is opened, so an encoding failure leaves the
    // disk untouched.
    std::string bytes;
    if (!EncodeFilm(recipe, sound, bytes, error))
        return Error(error);
    const std::string output = argv[2];
    // Written under a second name beside the target and renamed at the end, so the output name
    // never shows a half-written film. Being in the same folder keeps the rename within one file
    // system.
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Buffered data may reach the disk only now, so this is where a full disk shows up, as
        // does a file that couldn't be opened. The stream is closed before the removal.
        if (!out.flush()) {
            out.close();
            std::remove(temporary.c_str());
            return Error("cannot write " + output);
        }
    }
    // The braces above have closed the stream by this point, so the file is complete when it takes
    // its final name.
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Error("cannot write " + output);
    }
    return 0;
}
