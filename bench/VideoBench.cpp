// Video decoding and colour conversion. ConvertFrame on 4:2:0 frames of
// 1280 x 720 beside a plain floating-point BT.601 loop over the same planes
// (per pixel); and the built intro decoded and converted frame by frame
// beside th_decode_packetin and th_decode_ycbcr_out alone on the same
// packets, as a ratio. The intro comes from the build's packs.

#include "bench/support/AlternatingRounds.h"
#include "core/files/File.h"
#include "core/files/FileSystem.h"
#include "platform/MessageBox.h"
#include "video/YuvConvert.h"

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;

// buffer points into the vectors in data. Moving the struct keeps their storage and so the
// pointers; a copy would still point at the planes of the one it was copied from.
struct SPlanes {
    th_info info{};
    std::vector<std::uint8_t> data[3];
    th_ycbcr_buffer buffer{};
};

SPlanes MakePlanes()
{
    SPlanes planes;
    // Leaves the pixel format at zero, which is TH_PF_420 and agrees with the half-size chroma
    // planes made below.
    th_info_init(&planes.info);
    planes.info.frame_width = kWidth;
    planes.info.frame_height = kHeight;
    std::mt19937 random(7);
    for (int p = 0; p < 3; ++p) {
        // Plane 0 is luma at full size; the two chroma planes have half the width and height, 640
        // x 360.
        const int w = p == 0 ? kWidth : kWidth / 2;
        const int h = p == 0 ? kHeight : kHeight / 2;
        planes.data[p].resize(static_cast<std::size_t>(w) * h);
        // The remainder runs from 0 to 219, so the samples lie between 16 and 235.
        for (auto& v : planes.data[p])
            v = static_cast<std::uint8_t>(16 + random() % 220);
        planes.buffer[p] = {w, h, w, planes.data[p].data()};
    }
    return planes;
}

// The textbook conversion in floats, one pixel at a time: the baseline.
void PlainConvert(const th_ycbcr_buffer planes, std::uint8_t* out, std::uint32_t pitch)
{
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        const std::uint8_t* luma = planes[0].data + y * planes[0].stride;
        // Two rows share one chroma row: y = 6 and y = 7 both read row 3. The x >> 1 below does
        // the same for columns.
        const std::uint8_t* cb = planes[1].data + (y >> 1) * planes[1].stride;
        const std::uint8_t* cr = planes[2].data + (y >> 1) * planes[2].stride;
        std::uint8_t* row = out + y * pitch;
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const float l = 1.164f * (static_cast<float>(luma[x]) - 16.0f);
            const float b = static_cast<float>(cb[x >> 1]) - 128.0f;
            const float r = static_cast<float>(cr[x >> 1]) - 128.0f;
            // Bytes are written blue, green, red, alpha. Clamping comes before the cast because a
            // float outside the byte's range has no defined conversion: luma 16 with cb 16 gives
            // 2.018 * -112, about -226, and is stored as 0.
            row[x * 4 + 0] = static_cast<std::uint8_t>(std::clamp(l + 2.018f * b, 0.0f, 255.0f));
            row[x * 4 + 1] = static_cast<std::uint8_t>(std::clamp(l - 0.391f * b - 0.813f * r, 0.0f, 255.0f));
            row[x * 4 + 2] = static_cast<std::uint8_t>(std::clamp(l + 1.596f * r, 0.0f, 255.0f));
            row[x * 4 + 3] = 255;
        }
    }
}

void BM_ConvertFrame420At720p(benchmark::State& state)
{
    // Done before the loop so that building the tables is not timed.
    BuildYuvTables();
    SPlanes planes = MakePlanes();
    const std::uint32_t pitch = kWidth * 4;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(pitch) * kHeight);
    constexpr int kFrames = 20;
    // Starting at the largest double lets the first round replace both, as Round keeps the smaller
    // time.
    double fast = std::numeric_limits<double>::max(), plain = fast;
    bool fastFirst = true;
    for (auto _ : state) {
        // One iteration times both halves, so the benchmark's own time covers the two together and
        // the counters below hold the separate results.
        Bench::Round(
            fastFirst, fast, plain,
            [&] {
                for (int i = 0; i < kFrames; ++i)
                    ConvertFrame(planes.info, planes.buffer, out.data(), pitch);
                benchmark::DoNotOptimize(out.data());
            },
            [&] {
                for (int i = 0; i < kFrames; ++i)
                    PlainConvert(planes.buffer, out.data(), pitch);
                benchmark::DoNotOptimize(out.data());
            });
        fastFirst = !fastFirst;
    }
    // A round covers 1280 * 720 * 20 = 18,432,000 pixels; its seconds over that, times 1e9, are
    // nanoseconds per pixel.
    const double pixels = static_cast<double>(kWidth) * kHeight * kFrames;
    state.counters["convert_ns_per_pixel"] = fast / pixels * 1e9;
    state.counters["plain_float_ns_per_pixel"] = plain / pixels * 1e9;
    state.counters["plain_over_convert"] = plain / fast;
}
BENCHMARK(BM_ConvertFrame420At720p)->Iterations(10)->Unit(benchmark::kMillisecond);

// The intro's Theora packets, headers first, read once from the built packs.
struct SIntro {
    std::vector<std::vector<unsigned char>> packets;
    bool ok = false;
};

const SIntro& Intro()
{
    // Runs once and keeps its result, a failure included: the early returns leave ok false and
    // later calls do not try again.
    static SIntro intro = [] {
        SIntro loaded;
        Platform::SetMessageBoxHeadless(true);
        std::error_code error;
        const std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path();
        if (!CreateFileSystem(CFileSystem::kDataVersion))
            return loaded;
        GetFileSystem()->SetDataRoot(build.string());
        GetFileSystem()->Init(CFileSystem::kDataVersion);
        IFile* file = GetFileSystem()->OpenPacked("Video/Intro.ogv");
        if (!file)
            return loaded;
        std::vector<char> bytes(file->GetSize());
        const bool read = file->Read(bytes.data(), file->GetSize()) == file->GetSize();
        CloseFile(file);
        DestroyFileSystem();
        if (!read)
            return loaded;
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), buffer);
        ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
        ogg_stream_state stream;
        bool haveStream = false;
        ogg_page page;
        // The whole file was handed over at once, so 0 means the end; a -1 for skipped bytes also
        // ends the loop.
        while (ogg_sync_pageout(&sync, &page) == 1) {
            // The picture stream begins with a packet starting 0x80 "theora".
            if (!haveStream && ogg_page_bos(&page) && page.body_len > 7 && page.body[0] == 0x80 &&
                std::string(reinterpret_cast<const char*>(page.body) + 1, 6) == "theora") {
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                haveStream = true;
            }
            // haveStream is tested first because stream is uninitialised until then. Pages of
            // other streams, such as sound, are passed over.
            if (!haveStream || ogg_page_serialno(&page) != stream.serialno)
                continue;
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            // A packet's bytes belong to the stream and last only until a later call on it, hence
            // the copy.
            while (ogg_stream_packetout(&stream, &packet) == 1)
                loaded.packets.emplace_back(packet.packet, packet.packet + packet.bytes);
        }
        if (haveStream)
            ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
        // Theora has three header packets, so a fourth is needed for there to be a picture.
        loaded.ok = loaded.packets.size() > 3;
        return loaded;
    }();
    return intro;
}

// Decodes every frame of the intro, converting each when bits is not null.
std::uint32_t DecodeIntro(const SIntro& intro, std::vector<std::uint8_t>* bits)
{
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    std::size_t next = 0;
    // The header call returns 0 at the first picture packet. The break leaves next on it, so with
    // headers 0 to 2 the loop below starts at packet 3.
    for (; next < intro.packets.size(); ++next) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(intro.packets[next].data());
        packet.bytes = static_cast<long>(intro.packets[next].size());
        packet.b_o_s = next == 0;
        if (th_decode_headerin(&info, &comment, &setup, &packet) <= 0)
            break;
    }
    // Null when the headers were not usable; the loop is then skipped and the count is 0.
    th_dec_ctx* decoder = th_decode_alloc(&info, setup);
    std::uint32_t frames = 0;
    if (bits)
        bits->resize(static_cast<std::size_t>(info.frame_width) * info.frame_height * 4);
    for (; decoder && next < intro.packets.size(); ++next) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(intro.packets[next].data());
        packet.bytes = static_cast<long>(intro.packets[next].size());
        packet.granulepos = -1;
        ogg_int64_t position = 0;
        // Skips failed packets and also repeats of the last frame, which return TH_DUPFRAME;
        // neither adds to frames.
        if (th_decode_packetin(decoder, &packet, &position) != 0)
            continue;
        // The planes point into the decoder's memory and hold until the next packet goes in, so
        // they are converted at once.
        th_ycbcr_buffer planes;
        if (th_decode_ycbcr_out(decoder, planes) != 0)
            continue;
        if (bits)
            ConvertFrame(info, planes, bits->data(), info.frame_width * 4);
        benchmark::DoNotOptimize(planes[0].data);
        ++frames;
    }
    if (decoder)
        th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    return frames;
}

void BM_IntroDecodeAndConvert(benchmark::State& state)
{
    BuildYuvTables();
    const SIntro& intro = Intro();
    if (!intro.ok) {
        state.SkipWithError("Video/Intro.ogv is not in the built packs");
        return;
    }
    std::vector<std::uint8_t> bits;
    double withConvert = std::numeric_limits<double>::max(), decodeOnly = withConvert;
    std::uint32_t frames = 0;
    bool convertFirst = true;
    for (auto _ : state) {
        // Each half sets up a decoder and decodes the whole intro, so their difference is the
        // conversion.
        Bench::Round(
            convertFirst, withConvert, decodeOnly, [&] { frames = DecodeIntro(intro, &bits); },
            [&] { DecodeIntro(intro, nullptr); });
        convertFirst = !convertFirst;
    }
    state.counters["frames"] = frames;
    state.counters["decode_convert_ms_per_frame"] = withConvert / frames * 1e3;
    state.counters["decode_only_ms_per_frame"] = decodeOnly / frames * 1e3;
    // A value of 1.25 would mean that conversion adds a quarter to the decoding time.
    state.counters["with_convert_over_decode_only"] = withConvert / decodeOnly;
}
BENCHMARK(BM_IntroDecodeAndConvert)->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace
