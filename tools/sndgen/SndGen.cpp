// sndgen: writes PCM WAV files (8-bit unsigned or 16-bit signed) or, for an
// output ending in ".ogg", Ogg Vorbis files from short text recipes. A recipe
// is one "key values..." per line; "#" starts a comment. Keys before the
// first "layer" describe the whole sound:
//   rate R        frames per second, 8000..96000 (22050)
//   bits B        8 or 16 (16); WAV only
//   channels C    1 or 2 (1)
//   length S      seconds (required): WAV 0.001..10, Ogg 0..600
//   gain G        0..4, applied to the sum before clipping (1)
//   quality Q     Ogg: the encoder's VBR quality, -0.1..1 (0.4)
//   loop S        seconds, 0.001..10: the sound repeats without a seam; what
//                 sounds past its end is cross-faded into its first S seconds
// Each "layer tone|sweep|noise" starts a layer that is added to the sum:
//   wave sine|square|triangle|saw   tone and sweep (sine)
//   freq F        tone: Hz, 1..20000
//   sweep F0 F1   sweep: from F0 to F1 Hz over the layer, exponentially
//   seed N        noise: 0..2^31 (1)
//   start S       seconds from the start of the sound (0); at most 10, Ogg 600
//   duration S    seconds (to the end of the sound); at most 10, Ogg 600
//   volume V      0..4 (1)
//   envelope A D S R   attack and decay seconds, sustain level 0..1, release
//                 seconds at the layer's end (0 0 1 0: flat)
//   lowpass F / highpass F   one-pole filters, Hz, 1..48000 (off)
//   pan P         -1 (left) .. 1 (right), constant power; stereo only (0)
// An unknown key, kind or wave, a value out of range, or a layer without
// its frequency fails the recipe, and a failed run leaves no output behind.
// usage: sndgen <recipe> <output.wav|output.ogg>

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

int Error(const std::string& message)
{
    std::fprintf(stderr, "sndgen: %s\n", message.c_str());
    return 1;
}

bool Fail(std::string& error, const std::string& message)
{
    error = message;
    return false;
}

enum class EKind { Tone, Sweep, Noise };
enum class EWave { Sine, Square, Triangle, Saw };

struct SLayer {
    EKind kind = EKind::Tone;
    EWave wave = EWave::Sine;
    double frequency = 0.0, sweepFrom = 0.0, sweepTo = 0.0;
    bool hasFrequency = false;
    std::uint32_t seed = 1;
    double start = 0.0;
    double duration = -1.0; // to the end
    double volume = 1.0;
    double attack = 0.0, decay = 0.0, sustain = 1.0, release = 0.0;
    double lowpass = 0.0, highpass = 0.0;
    double pan = 0.0;
    int line = 0;
};

struct SRecipe {
    std::uint32_t rate = 22050;
    std::uint32_t bits = 16;
    double length = 0.0;
    double gain = 1.0;
    std::uint32_t channels = 1;
    double quality = 0.4;
    double loop = 0.0; // seconds of cross-fade; 0: no loop
    std::vector<SLayer> layers;
};

bool ReadNumber(std::istringstream& in, double low, double high, double& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    std::size_t used = 0;
    try {
        value = std::stod(word, &used);
    } catch (...) {
        return false;
    }
    return used == word.size() && std::isfinite(value) && value >= low && value <= high;
}

bool ParseRecipe(std::istream& text, bool ogg, SRecipe& recipe, std::string& error)
{
    std::string line;
    int number = 0;
    bool haveLength = false;
    const double maxSeconds = ogg ? 600.0 : 10.0;
    while (std::getline(text, line)) {
        ++number;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::string key;
        if (!(in >> key))
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        double a = 0, b = 0, c = 0, d = 0;
        bool good = true;
        SLayer* layer = recipe.layers.empty() ? nullptr : &recipe.layers.back();
        if (key == "layer") {
            std::string kind;
            in >> kind;
            SLayer added;
            added.line = number;
            if (kind == "tone")
                added.kind = EKind::Tone;
            else if (kind == "sweep")
                added.kind = EKind::Sweep;
            else if (kind == "noise")
                added.kind = EKind::Noise;
            else
                return Fail(error, where + "unknown layer kind '" + kind + "'");
            recipe.layers.push_back(added);
        } else if (!layer && key == "rate") {
            good = ReadNumber(in, 8000, 96000, a) && a == std::floor(a);
            recipe.rate = static_cast<std::uint32_t>(a);
        } else if (!layer && key == "bits") {
            good = ReadNumber(in, 8, 16, a) && (a == 8 || a == 16);
            recipe.bits = static_cast<std::uint32_t>(a);
        } else if (!layer && key == "length") {
            // Effects are short and held in memory; music is streamed.
            good = ogg ? ReadNumber(in, 0, 600, recipe.length) : ReadNumber(in, 0.001, 10, recipe.length);
            haveLength = good;
        } else if (!layer && key == "channels") {
            good = ReadNumber(in, 1, 2, a) && a == std::floor(a);
            recipe.channels = static_cast<std::uint32_t>(a);
        } else if (!layer && key == "quality" && ogg) {
            good = ReadNumber(in, -0.1, 1, recipe.quality);
        } else if (!layer && key == "loop") {
            good = ReadNumber(in, 0.001, 10, recipe.loop);
        } else if (!layer && key == "gain") {
            good = ReadNumber(in, 0, 4, recipe.gain);
        } else if (layer && key == "wave") {
            std::string wave;
            in >> wave;
            if (wave == "sine")
                layer->wave = EWave::Sine;
            else if (wave == "square")
                layer->wave = EWave::Square;
            else if (wave == "triangle")
                layer->wave = EWave::Triangle;
            else if (wave == "saw")
                layer->wave = EWave::Saw;
            else
                return Fail(error, where + "unknown wave '" + wave + "'");
        } else if (layer && key == "freq" && layer->kind == EKind::Tone) {
            good = ReadNumber(in, 1, 20000, layer->frequency);
            layer->hasFrequency = good;
        } else if (layer && key == "sweep" && layer->kind == EKind::Sweep) {
            good = ReadNumber(in, 1, 20000, layer->sweepFrom) && ReadNumber(in, 1, 20000, layer->sweepTo);
            layer->hasFrequency = good;
        } else if (layer && key == "seed" && layer->kind == EKind::Noise) {
            good = ReadNumber(in, 0, 2147483648.0, a) && a == std::floor(a);
            layer->seed = static_cast<std::uint32_t>(a);
        } else if (layer && key == "start") {
            good = ReadNumber(in, 0, maxSeconds, layer->start);
        } else if (layer && key == "duration") {
            good = ReadNumber(in, 0.0001, maxSeconds, layer->duration);
        } else if (layer && key == "volume") {
            good = ReadNumber(in, 0, 4, layer->volume);
        } else if (layer && key == "envelope") {
            good = ReadNumber(in, 0, 10, a) && ReadNumber(in, 0, 10, b) && ReadNumber(in, 0, 1, c) &&
                   ReadNumber(in, 0, 10, d);
            layer->attack = a;
            layer->decay = b;
            layer->sustain = c;
            layer->release = d;
        } else if (layer && (key == "lowpass" || key == "highpass")) {
            good = ReadNumber(in, 1, 48000, a);
            (key == "lowpass" ? layer->lowpass : layer->highpass) = a;
        } else if (layer && key == "pan" && recipe.channels == 2) {
            good = ReadNumber(in, -1, 1, layer->pan);
        } else {
            return Fail(error, where + "unknown key '" + key + "'" + (layer ? " in a layer" : ""));
        }
        std::string extra;
        if (!good || (in >> extra))
            return Fail(error, where + "bad value for '" + key + "'");
    }
    if (!haveLength)
        return Fail(error, "the recipe has no length");
    if (recipe.loop > 0.0 && recipe.loop > recipe.length)
        return Fail(error, "the loop's cross-fade is longer than the sound");
    if (recipe.layers.empty())
        return Fail(error, "the recipe has no layer");
    for (const SLayer& layer : recipe.layers)
        if (layer.kind != EKind::Noise && !layer.hasFrequency)
            return Fail(error, "line " + std::to_string(layer.line) + ": the layer has no frequency");
    return true;
}

double Wave(EWave wave, double phase)
{
    const double t = phase - std::floor(phase); // one cycle in [0, 1)
    switch (wave) {
    case EWave::Square: return t < 0.5 ? 1.0 : -1.0;
    case EWave::Triangle: return t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
    case EWave::Saw: return 2.0 * t - 1.0;
    case EWave::Sine: break;
    }
    return std::sin(2.0 * kPi * t);
}

double Envelope(const SLayer& layer, double t, double duration)
{
    double level = layer.sustain;
    if (t < layer.attack)
        level = t / layer.attack;
    else if (t < layer.attack + layer.decay)
        level = 1.0 + (layer.sustain - 1.0) * (t - layer.attack) / layer.decay;
    const double left = duration - t;
    if (layer.release > 0.0 && left < layer.release)
        level *= left / layer.release;
    return level < 0.0 ? 0.0 : level;
}

// The filter coefficient of a one-pole section at cut-off f.
double OnePole(double frequency, double rate) { return 1.0 - std::exp(-2.0 * kPi * frequency / rate); }

// Interleaved frames of the recipe's channels, clipped to [-1, 1].
std::vector<double> Render(const SRecipe& recipe)
{
    const double rate = recipe.rate;
    const std::size_t channels = recipe.channels;
    const std::size_t frames = static_cast<std::size_t>(std::llround(recipe.length * rate));
    const std::size_t fadeFrames = recipe.loop > 0.0 ? static_cast<std::size_t>(std::llround(recipe.loop * rate)) : 0;
    // A loop is rendered on past its end; that tail is folded into the start.
    const std::size_t rendered = frames + fadeFrames;
    std::vector<double> sum(rendered * channels, 0.0);
    for (const SLayer& layer : recipe.layers) {
        const std::size_t first = static_cast<std::size_t>(std::llround(layer.start * rate));
        if (first >= rendered)
            continue;
        std::size_t count = rendered - first;
        if (layer.duration > 0.0) {
            const std::size_t wanted = static_cast<std::size_t>(std::llround(layer.duration * rate));
            count = wanted < count ? wanted : count;
        }
        const double duration = static_cast<double>(count) / rate;
        const double angle = (layer.pan + 1.0) * kPi / 4.0;
        const double gains[2] = {channels == 2 ? std::cos(angle) : 1.0, std::sin(angle)};
        std::uint32_t state = layer.seed;
        double phase = 0.0, low = 0.0, highLow = 0.0;
        const double lowA = layer.lowpass > 0.0 ? OnePole(layer.lowpass, rate) : 1.0;
        const double highA = layer.highpass > 0.0 ? OnePole(layer.highpass, rate) : 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / rate;
            double x;
            if (layer.kind == EKind::Noise) {
                state = state * 1103515245u + 12345u;
                x = static_cast<double>((state >> 8) & 0xFFFF) / 32767.5 - 1.0;
            } else {
                double frequency = layer.frequency;
                if (layer.kind == EKind::Sweep)
                    frequency = layer.sweepFrom * std::pow(layer.sweepTo / layer.sweepFrom, t / duration);
                x = Wave(layer.wave, phase);
                phase += frequency / rate;
            }
            low += lowA * (x - low);
            x = low;
            if (layer.highpass > 0.0) {
                // The high-pass is the input less its own low-passed copy.
                highLow += highA * (x - highLow);
                x -= highLow;
            }
            x *= layer.volume * Envelope(layer, t, duration);
            for (std::size_t c = 0; c < channels; ++c)
                sum[(first + i) * channels + c] += x * gains[c];
        }
    }
    // Cross-fade the tail into the head: the last frame runs on into the
    // first without a step.
    for (std::size_t i = 0; i < fadeFrames && i < frames; ++i) {
        const double in = static_cast<double>(i) / static_cast<double>(fadeFrames);
        for (std::size_t c = 0; c < channels; ++c)
            sum[i * channels + c] = sum[i * channels + c] * in + sum[(frames + i) * channels + c] * (1.0 - in);
    }
    sum.resize(frames * channels);
    for (double& s : sum) {
        s *= recipe.gain;
        s = s < -1.0 ? -1.0 : (s > 1.0 ? 1.0 : s);
    }
    return sum;
}

void Put16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string MakeWav(const SRecipe& recipe, const std::vector<double>& samples)
{
    const std::uint32_t bytesPerSample = recipe.bits / 8;
    const std::uint32_t bytesPerFrame = bytesPerSample * recipe.channels;
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * bytesPerSample);
    std::string out = "RIFF";
    Put32(out, 4 + 8 + 16 + 8 + dataSize);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, recipe.channels);
    Put32(out, recipe.rate);
    Put32(out, recipe.rate * bytesPerFrame);
    Put16(out, bytesPerFrame);
    Put16(out, recipe.bits);
    out += "data";
    Put32(out, dataSize);
    for (double s : samples) {
        if (recipe.bits == 8)
            out += static_cast<char>(static_cast<std::uint8_t>(std::lround(s * 127.0) + 128));
        else
            Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0))));
    }
    return out;
}


// Vorbis through libvorbisenc at the recipe's quality; one logical stream,
// serial 1, so the same recipe always gives the same bytes.
bool MakeOgg(const SRecipe& recipe, const std::vector<double>& samples, std::string& out)
{
    const long frames = static_cast<long>(samples.size() / recipe.channels);
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, static_cast<long>(recipe.channels), static_cast<long>(recipe.rate),
                               static_cast<float>(recipe.quality)) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "sndgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    auto writePage = [&out](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
    };
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // Audio starts on a page of its own.
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    constexpr long kChunk = 4096;
    long done = 0;
    bool ended = false;
    while (!ended) {
        const long count = frames - done < kChunk ? frames - done : kChunk;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                for (std::uint32_t c = 0; c < recipe.channels; ++c)
                    buffer[c][i] = static_cast<float>(samples[static_cast<std::size_t>(done + i) * recipe.channels + c]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0); // end of the sound
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        if (count == 0 && !ended) {
            // No audio packet carried the end (a sound of no frames): close the stream by hand.
            while (ogg_stream_flush(&stream, &page) != 0)
                writePage(page);
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Error("usage: sndgen <recipe> <output.wav|output.ogg>");
    const std::string output = argv[2];
    const bool ogg = EndsWith(output, ".ogg");
    std::ifstream in(argv[1]);
    if (!in)
        return Error(std::string("cannot read ") + argv[1]);
    SRecipe recipe;
    std::string error;
    if (!ParseRecipe(in, ogg, recipe, error))
        return Error(std::string(argv[1]) + ": " + error);
    std::string wav;
    if (!ogg)
        wav = MakeWav(recipe, Render(recipe));
    else if (!MakeOgg(recipe, Render(recipe), wav))
        return Error(std::string(argv[1]) + ": the encoder refused the rate, channels or quality");
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(wav.data(), static_cast<std::streamsize>(wav.size()));
        if (!out.flush()) {
            out.close();
            std::remove(temporary.c_str());
            return Error("cannot write " + output);
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Error("cannot write " + output);
    }
    return 0;
}
