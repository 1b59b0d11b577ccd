// Decoding a 60-second stereo track the way a music player streams it (its
// decode into two 100 ms buffers taking turns, with the loop and end checks
// of each fill) beside plain ov_read of the same file into one buffer in the
// same run. Reports the throughput of each and the player's over ov_read's.
// The track is made by sndgen, found beside this program.

#include "audio/AudioManager.h"
#include "audio/OGGPlayer.h"
#include "audio/SoundBuffer.h"
#include "audio/SoundOGGManager.h"
#include "bench/support/AlternatingRounds.h"
#include "core/files/FileSystem.h"
#include "core/files/StreamIn.h"
#include "platform/MessageBox.h"

#include <vorbis/vorbisfile.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compares the music player's decoding into two alternating buffers with a bare ov_read loop over
// the same Ogg Vorbis bytes. MakeTrack runs two tools to generate the track and pack it; the
// player opens it through the file system, while the ov_read side reads the loose copy from
// memory. Each round decodes the whole track once per side, starting with a rewind. The audio
// manager lives in an inner scope so that it is gone before the file system is destroyed and the
// scratch folder removed.
constexpr const char* kRecipe = "rate 44100\nchannels 2\nlength 60\nquality 0.4\nloop 0.05\n"
                                "layer tone\nwave triangle\nfreq 220\nvolume 0.3\npan -0.4\n"
                                "layer tone\nwave saw\nfreq 331\nvolume 0.1\nlowpass 3000\npan 0.4\n"
                                "layer noise\nseed 9\nlowpass 1500\nvolume 0.15\n";

fs::path ProgramFolder()
{
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    // readlink does not terminate the string, so its length comes from n. On failure the tools are
    // looked for in the current folder.
    return n > 0 ? fs::path(std::string(path.data(), static_cast<std::size_t>(n))).parent_path() : fs::path(".");
}

// Runs a tool that sits beside this program and returns the shell's status, 0 for success. The
// tool's path is quoted here; callers quote their own arguments.
int RunTool(const char* tool, const std::string& arguments)
{
    // Appended piece by piece: GCC 12 warns falsely about a chain of string sums here.
    std::string command = "'";
    command.append((ProgramFolder() / tool).string());
    command.append("' ");
    command.append(arguments);
    return std::system(command.c_str());
}

// The track's bytes, packed as "Musics/Bench.ogg" under a data root of its own.
bool MakeTrack(const fs::path& root, std::string& bytes)
{
    fs::create_directories(root / "save");
    fs::create_directories(root / "data/DataCommon");
    const fs::path recipe = root / "track.sndgen";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the tool reads it. The list file below relies on the same thing.
    std::ofstream(recipe) << kRecipe;
    const fs::path track = root / "Bench.ogg";
    const fs::path list = root / "pack.list";
    std::ofstream(list) << track.string() << "=Musics/Bench.ogg\n";
    // sndgen has to finish first, because pakbuild packs the file it writes. If sndgen fails,
    // pakbuild is not started.
    if (RunTool("sndgen", "'" + recipe.string() + "' '" + track.string() + "'") != 0 ||
        RunTool("pakbuild", "build '" + (root / "data/DataCommon/Bench.pak").string() + "' --list '" + list.string() +
                                "' > /dev/null") != 0)
        return false;
    std::ifstream in(track, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

void BM_MusicStreamVsOvRead(benchmark::State& state)
{
    Platform::SetMessageBoxHeadless(true);
    // The process id keeps two runs at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("fjt-music-bench-" + std::to_string(getpid()));
    std::string bytes;
    if (!MakeTrack(root, bytes)) {
        state.SkipWithError("sndgen did not make the track");
        return;
    }
    CreateFileSystem(CFileSystem::kDataVersion);
    GetFileSystem()->SetDataRoot((root / "data").string());
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath((root / "save").string() + "/");
    {
        CAudioManager audio(CAudioManager::EOutput::Offline);
        if (!audio.Init(SAudioVolumes{})) {
            state.SkipWithError("no audio manager");
            return;
        }
        Audio::CSoundOGGManager* oggs = audio.GetSoundOGGManager();
        // Stopped before Play, so that the decoding measured is done by the calls in the loop
        // below and not shared with a second thread.
        oggs->StopStreamingThread();
        Audio::COGGPlayer* player = oggs->Play("Musics/Bench.ogg", 31, VOLUME_CATEGORY_MUSIC, false);
        if (!player) {
            state.SkipWithError("the track did not open");
            return;
        }
        // Two buffers as the player makes them, taking turns.
        Audio::CSoundBuffer buffers[2] = {Audio::CSoundBuffer(&audio), Audio::CSoundBuffer(&audio)};
        // Sized from the player's own buffer, so each Decode call fills as much as it does during
        // playback.
        for (Audio::CSoundBuffer& buffer : buffers)
            buffer.Create(SOUND_FORMAT_STEREO16, player->GetBufferA().GetSampleCount(), 44100, nullptr, 0);

        CStreamInMem stream;
        stream.Open(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        OggVorbis_File plain;
        // The decoder keeps the address of stream, which therefore has to stay alive until
        // ov_clear.
        ov_open_callbacks(&stream, &plain, nullptr, 0, Audio::GetOggCallbacks());
        // Four bytes per frame, two channels of 16 bits: 60 s at 44100 Hz is 2,646,000 frames or
        // 10,584,000 bytes.
        const std::size_t pcmBytes = static_cast<std::size_t>(ov_pcm_total(&plain, -1)) * 4;
        // The spare 4096 bytes leave room after the last sample, so the loop ends on ov_read
        // returning 0 and not on a full buffer.
        std::vector<char> whole(pcmBytes + 4096);

        double streamSeconds = 1e30, plainSeconds = 1e30;
        bool streamFirst = true;
        for (auto _ : state) {
            Bench::Round(
                streamFirst, streamSeconds, plainSeconds,
                [&] {
                    player->Rewind();
                    // Runs until Decode returns false, which ends the round; turn ^= 1 switches
                    // between buffers 0 and 1.
                    for (int turn = 0; player->Decode(buffers[turn]); turn ^= 1)
                        benchmark::DoNotOptimize(buffers[turn].GetData());
                },
                [&] {
                    ov_pcm_seek(&plain, 0);
                    int section = 0;
                    std::size_t done = 0;
                    // ov_read returns a short piece per call, so the pieces are appended. Zero at
                    // the end of the track or a negative error stops the loop. The arguments ask
                    // for little-endian, 2-byte, signed samples.
                    for (long n; done < whole.size() &&
                                 (n = ov_read(&plain, whole.data() + done, static_cast<int>(whole.size() - done), 0,
                                              2, 1, &section)) > 0;)
                        done += static_cast<std::size_t>(n);
                    benchmark::DoNotOptimize(whole.data());
                });
            streamFirst = !streamFirst;
        }
        ov_clear(&plain);
        const double frames = static_cast<double>(pcmBytes / 4);
        Bench::ReportRounds(state, "stream", streamSeconds, "ov_read", plainSeconds, "stream_vs_ov_read_throughput",
                            frames);
        // Seconds of music per second of decoding: a 0.2 s pass over the track gives 300.
        state.counters["stream_realtime_factor"] = 60.0 / streamSeconds;
    }
    DestroyFileSystem();
    std::error_code ignored;
    // The error_code overload reports a failed cleanup without throwing.
    fs::remove_all(root, ignored);
}
BENCHMARK(BM_MusicStreamVsOvRead)->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace
