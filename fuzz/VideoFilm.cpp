// Bytes of any shape as a film: served as the one entry of a pack archive,
// opened by the video decoder and stepped with fixed times while the test
// answers its events as the player would, on an offline mixer and the
// recording device. Broken pages and packets end the film or are skipped.

#include "RecordingRasterizer.h"

#include "audio/AudioManager.h"
#include "audio/VoiceUser.h"
#include "core/ByteRingBuffer.h"
#include "core/StringUtils.h"
#include "core/files/FileSystem.h"
#include "core/files/PackArchive.h"
#include "platform/audio/Mixer.h"
#include "video/VideoDecoder.h"
#include "video/VideoProtocol.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The rasterizer, audio manager and scratch file are set up once and shared by all inputs; for
// each input the file is rewritten as a new pack and mounted. The decoder and AnswerEvents talk
// through two byte rings, events one way and commands the other, taking turns in a loop of at most
// 120 steps. The voice slot outlives the decoder, so the entry point gives it back after the
// decoder is gone.
struct SStubUser final : Audio::IVoiceUser {
    void OnVoiceLost(std::int32_t) override {}
};

// The pack's scratch file, in shared memory where there is some, else the
// temporary folder; gone at exit.
std::string gScratchPath;

std::string ScratchPath(int& descriptor)
{
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    // With an error code, a missing /dev/shm yields false instead of an exception.
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path(error);
    // The process id keeps fuzzers running side by side from sharing a file.
    gScratchPath = (parent / ("fjt-fuzz-film-" + std::to_string(::getpid()) + ".pak")).string();
    descriptor = ::open(gScratchPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        std::abort();
    // atexit takes a plain function, so the lambda cannot capture the path and reads the global
    // instead.
    std::atexit([] { ::unlink(gScratchPath.c_str()); });
    return gScratchPath;
}

// A pack of one stored entry holding the bytes.
std::vector<unsigned char> PackOf(const std::uint8_t* data, std::size_t size, const char* path)
{
    // The layout is header, film bytes padded with zeros, one table entry, then the trailer.
    std::vector<unsigned char> bytes(kPackHeaderBytes, 0);
    SPackEntry entry{};
    // The entry is zeroed and one byte is held back, so the path stays terminated.
    std::strncpy(entry.path, path, kPackPathBytes - 1);
    entry.size = entry.storedSize = static_cast<std::uint32_t>(size);
    entry.offset = kPackHeaderBytes;
    entry.compression = kPackStored;
    bytes.insert(bytes.end(), data, data + size);
    // Rounds the table's start up to a multiple of 32: 33 becomes 64, and 64 stays. The entry
    // keeps the unpadded size.
    bytes.resize((bytes.size() + 31) & ~std::size_t{31}, 0);
    std::memcpy(bytes.data(), kPackMagicBytes, 4);
    WriteBigEndian32(bytes.data() + 4, kPackFormatVersion);
    WriteBigEndian32(bytes.data() + 8, CFileSystem::kDataVersion);
    WriteBigEndian32(bytes.data() + 12, 1);
    const std::size_t at = bytes.size();
    bytes.resize(at + kPackEntryBytes, 0);
    std::memcpy(bytes.data() + at, entry.path, kPackPathBytes);
    WriteBigEndian32(bytes.data() + at + 256, entry.size);
    WriteBigEndian32(bytes.data() + at + 260, entry.storedSize);
    WriteBigEndian32(bytes.data() + at + 264, entry.offset);
    WriteBigEndian32(bytes.data() + at + 268, entry.compression);
    bytes.resize(bytes.size() + kPackTrailerBytes, 0);
    // The checksum is computed from the entry, so its fields must be final by now.
    WriteBigEndian32(bytes.data() + bytes.size() - kPackTrailerBytes, PackTableCrc({entry}, kCrc32Start));
    return bytes;
}

// The player's part: a voice for the sound, every frame straight back.
bool AnswerEvents(CByteRingBuffer& events, CByteRingBuffer& commands, std::int32_t& slot, SStubUser& user)
{
    bool ended = false;
    std::uint32_t type = 0, length = 0;
    while (events.ReadHeader(type, length)) {
        std::uint8_t payload[64] = {};
        const std::uint32_t kept = Video::ReadPayload(events, length, payload, sizeof(payload));
        auto get = [&payload](int at) {
            return static_cast<std::int32_t>(ReadLittleEndian32(payload + at));
        };
        // Only the first well-formed format event takes a voice; later ones reuse the slot, so
        // there is a single voice to release.
        if (type == VIDEO_EVENT_SOUND_FORMAT && kept == 8 && slot == -1)
            slot = GetAudioManager()->AcquireVoice(&user, 31, get(0) == 2 ? SOUND_FORMAT_STEREO16 : SOUND_FORMAT_MONO16,
                                                   get(4), true);
        // Every format event is answered, a malformed one too; the reply carries -1 while no voice
        // is held.
        if (type == VIDEO_EVENT_SOUND_FORMAT)
            Video::WriteInt(commands, VIDEO_COMMAND_SOUND_VOICE, slot);
        else if (type == VIDEO_EVENT_FRAME && kept == 4)
            Video::WriteInt(commands, VIDEO_COMMAND_FRAME_DONE, get(0));
        else if (type == VIDEO_EVENT_ENDED)
            ended = true;
    }
    return ended;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Engine::CRasterizer* rasterizer = FuzzSupport::StartRecordingRasterizer();
    static const bool audio = CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline);
    // Must be declared before path, whose initialiser stores the open descriptor here.
    static int descriptor = -1;
    static const std::string path = ScratchPath(descriptor);
    if (!rasterizer || !audio || size == 0 || size > (1u << 24))
        return 0;

    const std::vector<unsigned char> pack = PackOf(data, size, "video/fuzz.ogv");
    // Emptying the file first keeps the tail of a longer earlier film from following a shorter
    // one.
    if (ftruncate(descriptor, 0) != 0 ||
        pwrite(descriptor, pack.data(), pack.size(), 0) != static_cast<ssize_t>(pack.size()))
        std::abort();
    CFileSystem* fileSystem = GetFileSystem();
    fileSystem->UnmountAll();
    auto* archive = new CPackArchive(fileSystem);
    // If opening fails, the archive was never added to the file system, so it is released here.
    if (!archive->Open(path.c_str(), CFileSystem::kDataVersion)) {
        archive->Release();
        return 0;
    }
    fileSystem->AddArchive(archive);

    CByteRingBuffer events, commands;
    events.Init(1024);
    commands.Init(1024);
    SStubUser user;
    std::int32_t slot = -1;
    {
        // The inner block destroys the decoder before its voice is released, the pack unmounted
        // and the rings destroyed.
        Video::CVideoDecoder decoder(&events, &commands);
        // The pack spells this path in lower case, so the film is found only by a lookup that
        // ignores case.
        if (decoder.Open("Video/Fuzz.ogv")) {
            Video::WriteRecord(commands, VIDEO_COMMAND_PLAY_ONCE, nullptr, 0);
            // Each step advances the film by 1/30 s and the mixer by 1600 frames, which is 48000
            // frames a second; 120 steps make four seconds.
            std::vector<float> mixed(1600 * 2);
            for (int step = 0; step < 120; ++step) {
                decoder.Step(1.0f / 30.0f, nullptr);
                if (AnswerEvents(events, commands, slot, user))
                    break;
                GetAudioManager()->GetMixer()->Render(1600, mixed.data());
            }
        }
    }
    if (slot != -1)
        GetAudioManager()->ReleaseVoice(slot);
    fileSystem->UnmountAll();
    return 0;
}
