/*
 * Plays a film on the decode thread as a chain of pulls: Step asks a stream for packets,
 * ReadPacket asks for pages, and ReadPage asks the file for blocks. Pages met on the way go to
 * whichever active stream owns them, so reading for the sound also fills the picture's queue. Two
 * rings link it to the player: commands are applied at the start of a step, and events report the
 * formats, loops and the end. Open comes first, and after a sound stream is chosen nothing is
 * decoded until the player answers with a voice slot.
 */
#include "video/VideoDecoder.h"

#include "core/ByteRingBuffer.h"
#include "core/RasterizerContext.h"
#include "core/Threads.h"
#include "core/files/File.h"
#include "core/files/FileSystem.h"
#include "core/math/MathUtils.h"
#include "core/math/Timer.h"
#include "video/VideoProtocol.h"
#include "video/VideoStream.h"

#include <cmath>
#include <new>

namespace Video {

// On failure the file and any streams already made are kept until Close, which the destructor also
// calls. Streams are chosen only after the headers succeed, so a failed Open sends no events.
bool CVideoDecoder::Open(const std::string& path)
{
    Close();
    endOfFile = false;
    soundDrained = false;
    soundPending = false;
    CFileSystem* fileSystem = GetFileSystem();
    // A film is read from the packs only.
    file = fileSystem ? fileSystem->OpenPacked(path.c_str()) : nullptr;
    if (!file)
        return false;
    if (ogg_sync_init(&sync) != 0)
        return false;
    // Close and ReadPage use sync only while this is set.
    syncReady = true;
    ok = ReadHeaders();
    if (ok)
        ChooseStreams(path);
    return ok;
}

bool CVideoDecoder::ReadHeaders()
{
    bool done = false;
    ogg_page page;
    while (!done) {
        if (!ReadPage(page))
            break; // the file ended: the headers read so far stand
        const std::int32_t serial = ogg_page_serialno(&page);
        // A page that begins a stream makes a new entry only for an unseen serial. A page whose
        // serial is still unknown after this step makes the headers fail below.
        if (ogg_page_bos(&page) && streams.find(serial) == streams.end()) {
            if (streams.size() >= kMaxStreams)
                return false;
            auto* stream = new (std::nothrow) CVideoStream(this);
            if (!stream)
                return false;
            if (!stream->Init(serial)) {
                delete stream;
                return false;
            }
            // From here the map owns the stream, and Close deletes it whatever happens next.
            streams[serial] = stream;
        }
        const auto found = streams.find(serial);
        if (found == streams.end() || !found->second->PageIn(page) || !found->second->ReadHeaders(done))
            return false;
    }
    // A stream cut inside its headers is not played; with none left there is no film.
    for (const auto& [serial, stream] : streams)
        if (stream->HasCompleteHeaders())
            return true;
    return false;
}

// The map is ordered by serial, so the stream taken of each kind is the one with the lowest
// serial, not the one that comes first in the file. The sound stream is only announced here; it
// starts when the player's voice arrives. The picture needs no voice and starts at once.
void CVideoDecoder::ChooseStreams(const std::string& path)
{
    for (const auto& [serial, stream] : streams) {
        if (soundStream && pictureStream)
            break;
        if (!stream->HasCompleteHeaders())
            continue;
        if (!soundStream && stream->GetKind() == CVideoStream::KIND_VORBIS) {
            soundStream = stream;
            // Sent as two 32-bit values, lowest byte first, whatever the machine's own order: 2
            // channels at 48000 become 02 00 00 00 80 BB 00 00. The player puts them together the
            // same way.
            const std::int32_t format[2] = {stream->GetChannels(), stream->GetSampleRate()};
            std::uint8_t bytes[8];
            for (int i = 0; i < 2; ++i)
                for (int b = 0; b < 4; ++b)
                    bytes[i * 4 + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(format[i]) >> (8 * b));
            if (events)
                WriteRecord(*events, VIDEO_EVENT_SOUND_FORMAT, bytes, 8);
            // Holds Step back until VIDEO_COMMAND_SOUND_VOICE answers, so the picture does not run
            // ahead of a sound that has no voice yet.
            soundPending = true;
        } else if (!pictureStream && stream->GetKind() == CVideoStream::KIND_THEORA) {
            pictureStream = stream;
            // A picture track that cannot start leaves the film without pictures.
            stream->Start(path, -1);
            std::uint8_t bytes[SVideoPicture::kBytes];
            stream->GetPicture().Write(bytes);
            if (events)
                WriteRecord(*events, VIDEO_EVENT_PICTURE, bytes, SVideoPicture::kBytes);
        }
    }
}

void CVideoDecoder::Close()
{
    // These two only point into the map, so they are cleared and not deleted.
    pictureStream = nullptr;
    soundStream = nullptr;
    for (auto& [serial, stream] : streams)
        delete stream;
    streams.clear();
    if (syncReady)
        ogg_sync_clear(&sync);
    syncReady = false;
    CloseFile(file);
    file = nullptr;
    ok = false;
}

void CVideoDecoder::SetState(std::int32_t newState)
{
    // Asking for the current state does nothing; a stop while already stopped does not rewind.
    if (newState == state)
        return;
    state = newState;
    switch (newState) {
    case STATE_STOPPED:
        if (soundStream)
            soundStream->Stop();
        if (pictureStream)
            pictureStream->Stop();
        // Stopping differs from pausing in this step alone: a paused film goes on from where it
        // was, a stopped one from the beginning.
        Rewind();
        break;
    case STATE_PAUSED:
        if (soundStream)
            soundStream->Stop();
        if (pictureStream)
            pictureStream->Stop();
        break;
    case STATE_PLAYING:
        if (soundStream)
            soundStream->Play();
        if (pictureStream)
            pictureStream->Play();
        break;
    default:
        break;
    }
}

// State and loop are left as they are, so a film that is playing goes on from its start.
void CVideoDecoder::Rewind()
{
    if (soundStream)
        soundStream->Rewind();
    if (pictureStream)
        pictureStream->Rewind();
    // Bytes still buffered belong to the old position; without the reset their pages would come
    // out before those of the file's start.
    if (syncReady)
        ogg_sync_reset(&sync);
    if (file)
        file->Rewind();
    clock = 0.0f;
    endOfFile = false;
    soundDrained = false;
}

bool CVideoDecoder::ReadPage(ogg_page& page)
{
    if (!syncReady)
        return false;
    // With the file read to its end, the sync buffer may still hold whole pages; they are handed
    // out one per call until none is left.
    if (!file || file->GetSize() - file->Tell() == 0)
        return ogg_sync_pageout(&sync, &page) == 1;
    while (ogg_sync_pageout(&sync, &page) != 1) {
        char* block = ogg_sync_buffer(&sync, kReadBlockBytes);
        if (!block)
            return false;
        const std::uint32_t read = file->Read(block, kReadBlockBytes);
        if (read == 0)
            return false;
        // libogg must be told how much was really written, as a read near the end may be shorter
        // than the block.
        ogg_sync_wrote(&sync, static_cast<long>(read));
    }
    return true;
}

// Packets already queued in the stream are taken before the file is touched. The packet's data
// lies in libogg's own memory, so it has to be decoded before the stream is read again.
bool CVideoDecoder::ReadPacket(CVideoStream& stream, ogg_packet& packet)
{
    while (ogg_stream_packetout(&stream.GetStreamState(), &packet) != 1) {
        ogg_page page;
        if (!ReadPage(page)) {
            // The sound reads ahead of the picture: the film ends when the
            // picture has nothing left, not when the sound took the last page.
            if (&stream == pictureStream || !pictureStream)
                endOfFile = true;
            return false;
        }
        const auto found = streams.find(ogg_page_serialno(&page));
        // Pages of streams that are unknown or inactive are dropped, or their queues would grow
        // with nobody to empty them.
        if (found != streams.end() && found->second->IsActive())
            found->second->PageIn(page);
    }
    return true;
}

// Each case takes its payload off the ring, if only to throw it away, because the next header
// begins right after it.
void CVideoDecoder::ApplyCommands()
{
    if (!commands)
        return;
    std::uint32_t type = 0;
    std::uint32_t length = 0;
    while (commands->ReadHeader(type, length)) {
        switch (type) {
        case VIDEO_COMMAND_PLAY_ONCE:
        case VIDEO_COMMAND_PLAY_LOOPING:
            SetState(STATE_PLAYING);
            // Set even when the film is already playing, so a second play command can switch
            // looping on or off without a restart.
            loop = type == VIDEO_COMMAND_PLAY_LOOPING;
            ReadPayload(*commands, length, nullptr, 0);
            break;
        case VIDEO_COMMAND_PAUSE:
            SetState(STATE_PAUSED);
            ReadPayload(*commands, length, nullptr, 0);
            break;
        case VIDEO_COMMAND_STOP:
            SetState(STATE_STOPPED);
            ReadPayload(*commands, length, nullptr, 0);
            break;
        case VIDEO_COMMAND_REWIND:
            Rewind();
            ReadPayload(*commands, length, nullptr, 0);
            break;
        case VIDEO_COMMAND_SOUND_VOICE: {
            const std::int32_t slot = ReadIntPayload(*commands, length, -1);
            // Without a voice, or with one the track cannot use, the sound
            // is dropped: its pages are no longer kept and the clock runs alone.
            if (soundStream && (slot == -1 || !soundStream->Start("", slot))) {
                soundStream->Deactivate();
                soundStream = nullptr;
            } else if (soundStream && state == STATE_PLAYING) {
                // The play command may have come before the voice did; the sound stream has only
                // now been started, so it is told to play again.
                soundStream->Play();
            }
            // The wait ends with or without a usable voice.
            soundPending = false;
            break;
        }
        case VIDEO_COMMAND_FRAME_DONE: {
            const std::int32_t texture = ReadIntPayload(*commands, length, -1);
            if (pictureStream)
                pictureStream->ReturnFrame(texture);
            break;
        }
        case VIDEO_COMMAND_SOUND_VOLUME: {
            const float volume = ReadFloatPayload(*commands, length, 1.0f);
            if (soundStream)
                soundStream->SetVolume(volume);
            break;
        }
        default:
            ReadPayload(*commands, length, nullptr, 0);
            break;
        }
    }
}

void CVideoDecoder::Step(float dt, const std::atomic<bool>* stop)
{
    ApplyCommands();
    if (state != STATE_PLAYING || soundPending)
        return;
    clock += dt;

    // Sound goes first because the clock is taken from it, and the picture is then decoded up to
    // that clock.
    if (soundStream) {
        ogg_packet packet;
        while (!soundDrained && !Stopping(stop) && soundStream->WantsData()) {
            if (!ReadPacket(*soundStream, packet)) {
                soundDrained = true;
                break;
            }
            soundStream->Decode(packet);
        }
        // Once the sound has no more packets its voice falls silent short of
        // the last pictures: the clock runs on alone until they are shown.
        const float heard = soundStream->GetTime();
        // Small differences are left alone so that the clock runs smoothly. With the clock at
        // 2.00, a sound at 1.97 changes nothing, while one at 1.90 sets the clock back to 1.90.
        if (!soundDrained && std::fabs(clock - heard) > kClockTolerance)
            clock = heard;
    }

    if (pictureStream) {
        float shown = pictureStream->GetTime();
        ogg_packet packet;
        // Decodes until the picture's time reaches the clock. If the clock is at 1.00, the picture
        // at 0.90 and each packet adds 0.04, three packets bring it to 1.02. A picture further
        // behind catches up over several steps, so one step cannot hold up commands and sound for
        // long.
        for (std::uint32_t i = 0; i < kMaxPicturePacketsPerStep && !Stopping(stop) && shown < clock; ++i) {
            if (ReadPacket(*pictureStream, packet))
                pictureStream->Decode(packet);
            shown = pictureStream->GetTime();
        }
    }

    if (Stopping(stop))
        return;
    for (auto& [serial, stream] : streams)
        stream->Update(dt);

    // Handled after the streams' update, so a last picture is sent before the event that ends or
    // loops the film.
    if (endOfFile) {
        if (loop) {
            if (events)
                WriteRecord(*events, VIDEO_EVENT_LOOPED, nullptr, 0);
            Rewind();
        } else {
            if (events)
                WriteRecord(*events, VIDEO_EVENT_ENDED, nullptr, 0);
            SetState(STATE_STOPPED);
        }
    }
}

} // namespace Video

// If the film does not open, the loop is skipped and the thread ends without an event; the player
// can tell only from running.
void DecodeVideoThread(void* raw)
{
    auto* args = static_cast<SVideoThreadArgs*>(raw);
    if (!args)
        return;
    if (args->context)
        args->context->OnThreadStart();
    {
        auto* decoder = new (std::nothrow) Video::CVideoDecoder(args->events, args->commands);
        if (decoder && decoder->Open(args->path)) {
            CTimer clockTimer;
            CTimer paceTimer;
            clockTimer.Reset();
            paceTimer.Reset();
            while (!args->stopRequest.load(std::memory_order_acquire)) {
                paceTimer.Start();
                const float dt = clockTimer.GetDeltaSeconds(true);
                decoder->Step(dt, &args->stopRequest);
                const std::uint32_t ms = RoundToUnsigned(paceTimer.GetDeltaSeconds(true) * 1000.0f);
                // The test also keeps the unsigned subtraction from wrapping: 0 ms sleeps 2, 1 ms
                // sleeps 1, and a longer step does not sleep.
                if (ms < 2 && !args->stopRequest.load(std::memory_order_acquire))
                    SleepMs(2 - ms);
            }
        }
        // Deleted before the context is told that the thread ends, so the decoder's cleanup still
        // runs inside the context.
        delete decoder;
    }
    if (args->context)
        args->context->OnThreadEnd();
    // Comes last: Close waits for this flag before it joins the thread and frees the rings and
    // context.
    args->running.store(false, std::memory_order_release);
}
