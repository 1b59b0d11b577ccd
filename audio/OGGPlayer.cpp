/*
 * Decodes an Ogg Vorbis sound into two short buffers that take turns on a streaming voice. Taking
 * a voice raises a start request; the streaming side answers it in Stream by seeking and priming
 * both buffers, and later refills one whenever fewer than two are queued. When Stream returns
 * true, QueueFillBuffer must follow, as it queues the buffer and swaps the two. A serial number
 * copied at the start of each Stream pass ties decoded data to the voice it was made for.
 */
#include "audio/OGGPlayer.h"

#include "audio/AudioManager.h"
#include "audio/SoundOGG.h"
#include "audio/SoundOGGManager.h"
#include "core/Threads.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector3.h"

#include <climits>
#include <cstring>
#include <new>

namespace Audio {

COGGPlayer::COGGPlayer(CAudioManager* manager, CSoundOGGManager* oggManager)
    : CAudioPlayer(manager), oggManager(oggManager), bufferA(manager), bufferB(manager)
{
}

COGGPlayer::~COGGPlayer() { COGGPlayer::Close(); }

// Each step runs only if those before it worked. A failure leaves what was already taken in place
// for Close to give back: if the decoder does not open, the sound's reference and both buffers are
// still held until then.
bool COGGPlayer::OpenOgg(std::int32_t newSound, std::uint32_t newPriority, std::uint32_t newCategories, bool loop)
{
    Close();
    bool ok = CAudioPlayer::Open(newPriority, loop ? AUDIO_PLAYER_LOOP : 0u) && newSound != -1 && oggManager;
    if (ok) {
        lock = CCriticalSection::Create();
        ok = lock != nullptr;
    }
    const CSoundOGG* resource = nullptr;
    if (ok) {
        categories = newCategories;
        endOfData.store(false, std::memory_order_release);
        // A handle the manager does not hold would be given back without having been taken.
        ok = oggManager->AddRef(newSound) > 0;
        if (ok)
            sound = newSound;
    }
    if (ok) {
        resource = oggManager->GetResource(sound);
        ok = resource && resource->IsLoaded();
    }
    if (ok) {
        resource->OpenStream(stream);
        ok = stream.IsOpen();
    }
    if (ok) {
        currentSection = 0;
        channels = resource->GetChannels();
        sampleRate = resource->GetSampleRate();
        length = resource->GetLength();
        ok = CreateBuffers(channels, sampleRate);
    }
    if (ok) {
        decoder = new (std::nothrow) OggVorbis_File();
        ok = decoder != nullptr;
    }
    if (ok) {
        std::lock_guard<std::mutex> guard(decoderLock);
        // Kept apart from the pointer because Close may call ov_clear only on a decoder that
        // opened, while the allocation is deleted either way.
        decoderOpen = ov_open_callbacks(&stream, decoder, nullptr, 0, GetOggCallbacks()) == 0;
        ok = decoderOpen;
        if (ok)
            TellDecoder();
    }
    // Set last, since Stream does nothing until it is true.
    opened = ok;
    return ok;
}

bool COGGPlayer::CreateBuffers(std::int32_t newChannels, std::int32_t rate)
{
    if ((newChannels != 1 && newChannels != 2) || rate <= 0)
        return false;
    // At 44100 Hz this is about 4410 frames; a rate so low that it rounds to 0 frames is refused
    // below.
    const std::uint32_t frames = RoundToUnsigned(static_cast<float>(rate) * kBufferSeconds);
    const std::int32_t format = newChannels == 2 ? SOUND_FORMAT_STEREO16 : SOUND_FORMAT_MONO16;
    if (frames == 0 || !bufferA.Create(format, static_cast<std::int32_t>(frames), rate, nullptr, 0) ||
        !bufferB.Create(format, static_cast<std::int32_t>(frames), rate, nullptr, 0)) {
        bufferA.Clear();
        bufferB.Clear();
        return false;
    }
    fillBuffer = &bufferA;
    otherBuffer = &bufferB;
    return true;
}

// The order matters. The voice goes first, while the lock it needs and the buffers it may have
// queued still exist. The decoder is cleared before the stream it reads from is closed, and the
// sound's reference is given back after both, because the stream reads the file that the manager
// holds.
void COGGPlayer::Close()
{
    ReleaseVoice();
    {
        std::lock_guard<std::mutex> guard(decoderLock);
        if (decoderOpen)
            ov_clear(decoder);
        decoderOpen = false;
        delete decoder;
        decoder = nullptr;
    }
    CCriticalSection::Destroy(lock);
    lock = nullptr;
    stream.Close();
    bufferA.Clear();
    bufferB.Clear();
    fillBuffer = nullptr;
    otherBuffer = nullptr;
    if (sound != -1 && oggManager)
        oggManager->Release(sound);
    sound = -1;
    state = AUDIO_PLAYER_STOPPED;
    opened = false;
}

void COGGPlayer::Rewind()
{
    position = 0;
    {
        std::lock_guard<std::mutex> guard(decoderLock);
        if (decoderOpen) {
            SeekDecoder(0);
            TellDecoder();
        }
    }
    // Cleared after the seek: a pass that decoded between the two would still stand at the end and
    // set the flag again.
    endOfData.store(false, std::memory_order_release);
}

std::uint32_t COGGPlayer::GetLength() const { return length > 0 ? static_cast<std::uint32_t>(length) : 0; }

std::uint32_t COGGPlayer::GetSampleRate() const
{
    return sampleRate > 0 ? static_cast<std::uint32_t>(sampleRate) : 0;
}

bool COGGPlayer::AcquireVoice()
{
    if (slot == -1 && bufferA.IsValid()) {
        const std::int32_t got =
            manager->AcquireVoice(this, priority, bufferA.GetFormat(), bufferA.GetSampleRate(), true);
        if (got != -1) {
            CScopedLock guard(lock);
            slot = got;
            // These change together under the lock, so Stream sees either no request or a complete
            // one. The position is copied here so that the streaming side need not read the main
            // thread's own value.
            startRequest = true;
            streaming = false;
            startPosition = position;
            ++voiceSerial;
        }
    }
    return slot != -1;
}

void COGGPlayer::ReleaseVoice()
{
    if (slot == -1)
        return;
    CScopedLock guard(lock);
    manager->ReleaseVoice(slot);
    slot = -1;
}

void COGGPlayer::SetVoiceState(std::int32_t voiceState)
{
    if (slot != -1)
        manager->SetVoiceState(slot, voiceState);
}

void COGGPlayer::ApplyToVoice(float volumeValue, float pitchValue)
{
    // Once the data has ended, the voice's state is no longer pushed to match the player's.
    if (!IsEndOfData() && manager->GetVoiceState(slot) != state)
        manager->SetVoiceState(slot, state);
    manager->Update3D(slot, CVector3(), CVector3(), 1.0f, volumeValue, pitchValue, categories);
}

std::int32_t COGGPlayer::GetVoiceState() const
{
    // Both tests are needed: an empty queue before the end only means that decoding has not caught
    // up, and at the end up to two buffers may still be playing.
    if (IsEndOfData() && manager->GetBuffersQueued(slot) == 0)
        return AUDIO_PLAYER_STOPPED;
    return state;
}

// Forgets the slot without calling the manager's ReleaseVoice. With streaming off, Stream decodes
// nothing more until a new voice raises a start request.
void COGGPlayer::OnVoiceLost(std::int32_t)
{
    CScopedLock guard(lock);
    slot = -1;
    streaming = false;
}

bool COGGPlayer::HasStartRequest() const
{
    CScopedLock guard(lock);
    return startRequest;
}

bool COGGPlayer::IsStreaming() const
{
    CScopedLock guard(lock);
    return streaming;
}

int COGGPlayer::SeekDecoder(ogg_int64_t frame) { return ov_pcm_seek(decoder, frame); }

// Publishes the decoder's frame for readers that do not take the decoder lock, which the caller
// must hold. The error codes of ov_pcm_tell are negative and become 0.
void COGGPlayer::TellDecoder()
{
    const ogg_int64_t at = ov_pcm_tell(decoder);
    decoderPosition.store(at < 0 ? 0u : (at > INT32_MAX ? static_cast<std::uint32_t>(INT32_MAX) : static_cast<std::uint32_t>(at)),
                          std::memory_order_relaxed);
}

bool COGGPlayer::Decode(CSoundBuffer& buffer)
{
    std::lock_guard<std::mutex> guard(decoderLock);
    // Without an open decoder or a locked buffer the result is true, so the sound is not marked as
    // ended.
    std::uint8_t* data = decoderOpen ? buffer.Lock(0, buffer.GetSize()) : nullptr;
    if (!data)
        return true;
    const std::uint32_t size = buffer.GetSize();
    const bool loop = (flags & AUDIO_PLAYER_LOOP) != 0;
    std::uint32_t filled = 0;
    bool ended = false;
    bool failed = false;
    // A pass from frame 0 that gives nothing means there is nothing to loop:
    // seeking back again would never end.
    bool passFromStart = ov_pcm_tell(decoder) == 0;
    std::uint32_t passBytes = 0;
    while (filled < size && !ended && !failed) {
        // ov_read may give fewer bytes than asked for, hence the loop. The arguments ask for
        // little-endian, signed 16-bit samples.
        const long n = ov_read(decoder, reinterpret_cast<char*>(data + filled), static_cast<int>(size - filled), 0, 2,
                               1, &currentSection);
        // 0 is the end of the stream. A looping sound entered at frame 5000 seeks to 0 here and
        // starts a new pass; if the next read is 0 again, passBytes is still 0 and the loop gives
        // up.
        if (n == 0) {
            if (!loop)
                ended = true;
            else if ((passFromStart && passBytes == 0) || SeekDecoder(0) != 0)
                failed = true;
            else {
                passFromStart = true;
                passBytes = 0;
            }
        } else if (n < 0 || static_cast<unsigned long>(n) > size - filled) {
            // OV_HOLE, OV_EINVAL, OV_EBADLINK, or anything else the decoder
            // might report: never a count to advance by.
            failed = true;
        } else {
            filled += static_cast<std::uint32_t>(n);
            passBytes += static_cast<std::uint32_t>(n);
        }
    }
    if (ended || failed)
        std::memset(data + filled, 0, size - filled);
    buffer.Unlock();
    TellDecoder();
    return !ended;
}

// The lock is free during each decode so that the main thread is not held up; the voice may change
// meanwhile and is checked again before each queueing. The results of Decode are not used: if a
// short sound ends here, the next refill meets the end and sets endOfData.
void COGGPlayer::PrimeBuffers()
{
    Decode(bufferA);
    {
        CScopedLock guard(lock);
        if (slot != -1 && voiceSerial == streamSerial)
            manager->QueueStreamBuffer(slot, &bufferA);
    }
    Decode(bufferB);
    {
        CScopedLock guard(lock);
        if (slot != -1 && voiceSerial == streamSerial)
            manager->QueueStreamBuffer(slot, &bufferB);
    }
    fillBuffer = &bufferA;
    otherBuffer = &bufferB;
}

void COGGPlayer::QueueFillBuffer()
{
    {
        CScopedLock guard(lock);
        // Only onto the voice the buffer was decoded for.
        if (slot != -1 && streaming && !startRequest && voiceSerial == streamSerial)
            manager->QueueStreamBuffer(slot, fillBuffer);
    }
    // The buffers swap even when nothing was queued.
    CSoundBuffer* queued = fillBuffer;
    fillBuffer = otherBuffer;
    otherBuffer = queued;
}

bool COGGPlayer::Stream()
{
    if (!opened || !fillBuffer)
        return false;
    bool start;
    std::uint32_t seekTo;
    {
        CScopedLock guard(lock);
        start = startRequest;
        seekTo = startPosition;
        // If the serial was 3 here and a new voice makes it 4 during the decode, nothing decoded
        // in this pass is queued, and the start request stays up for the next pass.
        streamSerial = voiceSerial;
    }
    if (start) {
        {
            std::lock_guard<std::mutex> guard(decoderLock);
            SeekDecoder(static_cast<ogg_int64_t>(seekTo));
            TellDecoder();
        }
        PrimeBuffers();
        CScopedLock guard(lock);
        // A voice that came meanwhile asks again.
        if (voiceSerial == streamSerial) {
            startRequest = false;
            streaming = true;
        }
        // False because PrimeBuffers has done its own queueing.
        return false;
    }
    bool need;
    {
        CScopedLock guard(lock);
        // After priming, A and B are queued and A is the fill buffer. When A has played, the count
        // drops to 1 and A is decoded again; the swap then makes B next.
        need = streaming && slot != -1 && manager->GetBuffersQueued(slot) < 2;
    }
    if (need && !IsEndOfData()) {
        endOfData.store(!Decode(*fillBuffer), std::memory_order_release);
        return true;
    }
    return false;
}

} // namespace Audio
