/*
 * Mixes queued PCM voices into a stereo float block, resampling each by linear interpolation.
 * Callers queue buffers and set levels on a CSourceVoice; Render, called from the output's thread,
 * walks the mixer's voice list and lets Mix pull frames through Advance and PeekNext. The mixer's
 * one mutex guards the list and the voices' playing state. It is not recursive, so the public
 * methods that lock it must not call one another, while helpers such as BeginHead and UpdateStep
 * leave locking to their callers.
 */
#include "platform/audio/Mixer.h"

#include <cmath>
#include <new>

namespace Platform::Audio {
namespace {

// Positions are 32.32 fixed point: the upper 32 bits count whole source frames, the lower 32 the
// fraction between two frames.
constexpr double kPhaseOne = 4294967296.0; // 1.0 in 32.32
constexpr std::uint64_t kPhaseMask = 0xFFFFFFFFull;
constexpr float kPhaseToFloat = 1.0f / 4294967296.0f;
// The largest level a volume or matrix coefficient may take.
constexpr float kMaxLevel = 16777216.0f;
// Within this of 1 the filter is bypassed: the manager computes its "no
// filtering" value 1 in float as 2 sin(pi / 6).
constexpr float kBypassTolerance = 0.00001f;

// NaN and infinity become 0, because a single such level would spoil the sum of the whole block,
// not just its own voice.
float SaneLevel(float level)
{
    if (!std::isfinite(level))
        return 0.0f;
    return level < -kMaxLevel ? -kMaxLevel : (level > kMaxLevel ? kMaxLevel : level);
}

template <std::uint32_t Bits>
inline float ReadSample(const std::uint8_t* frame, std::uint32_t channel)
{
    // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 192 gives 0.5.
    if constexpr (Bits == 8) {
        return (static_cast<float>(frame[channel]) - 128.0f) * (1.0f / 128.0f);
    } else {
        // Built byte by byte, low byte first, so neither alignment nor the machine's byte order
        // matters: bytes 00 C0 make -16384, which gives -0.5.
        const std::uint8_t* p = frame + channel * 2;
        const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
        return static_cast<float>(value) * (1.0f / 32768.0f);
    }
}

} // namespace

// ---- voice -----------------------------------------------------------------

CSourceVoice::CSourceVoice(CMixer& mixer, const SVoiceFormat& format)
    : mixer(mixer), format(format), frameBytes(format.channels * format.bitsPerSample / 8)
{
    // The matrix holds two slots per output channel, at output * 2 + source. Mono therefore uses
    // slots 0 and 2, and stereo passes straight through with 1 in slots 0 and 3.
    if (format.channels == 1) {
        matrix[0] = kCentreGain;
        matrix[2] = kCentreGain;
    } else {
        matrix[0] = 1.0f;
        matrix[3] = 1.0f;
    }
    UpdateStep();
}

// Source frames to move per output frame, in 32.32. A 24000 Hz voice at ratio 1 on a 48000 Hz
// output moves 0.5, a step of 2147483648. Must run after any change of ratio, with the lock held
// once the voice is in the list.
void CSourceVoice::UpdateStep()
{
    const double sourceFramesPerOutput =
        static_cast<double>(format.sampleRate) * static_cast<double>(ratio) / kDeviceSampleRate;
    step = static_cast<std::uint64_t>(std::llround(sourceFramesPerOutput * kPhaseOne));
}

void CSourceVoice::Start()
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    running = true;
}

void CSourceVoice::Stop()
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    // Queue, cursor and phase stay as they are, so Start resumes at the same place. Since Render
    // holds the lock for its whole block, the voice is no longer being mixed when this returns.
    running = false;
}

bool CSourceVoice::IsRunning() const
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    return running;
}

// Checks the buffer before taking the lock, and works out the end positions once so that mixing
// can rely on them. A refused buffer leaves the queue unchanged.
bool CSourceVoice::SubmitSourceBuffer(const SSourceBuffer& buffer)
{
    if (buffer.audioBytes > 0 && !buffer.audioData)
        return false;
    if (buffer.audioBytes % frameBytes != 0)
        return false;
    SQueued entry;
    entry.buffer = buffer;
    entry.frames = buffer.audioBytes / frameBytes;
    if (entry.frames == 0) {
        // Only the end-of-stream marker may be empty.
        if (!buffer.endOfStream || buffer.playBegin != 0 || buffer.playLength != 0)
            return false;
    }
    // Length 0 stands for the whole buffer and is allowed just with begin 0: 100 frames with 0 and
    // 0 play up to frame 100.
    if (buffer.playLength == 0) {
        if (buffer.playBegin != 0)
            return false;
        entry.buffer.playLength = entry.frames;
    }
    // Added in 64 bits, as a 32-bit sum could wrap round to a small number and pass the check.
    const std::uint64_t playEnd = static_cast<std::uint64_t>(entry.buffer.playBegin) + entry.buffer.playLength;
    if (playEnd > entry.frames)
        return false;
    entry.playEnd = static_cast<std::uint32_t>(playEnd);
    if (buffer.loopCount > 0) {
        // An empty loop would jump back to where it stands for ever.
        const std::uint64_t loopEnd = static_cast<std::uint64_t>(buffer.loopBegin) + buffer.loopLength;
        // Advance jumps back when the cursor equals loopEnd exactly. A loop ending at or before
        // playBegin would never be met, and the cursor would run past the data.
        if (buffer.loopLength == 0 || loopEnd > entry.frames || loopEnd <= buffer.playBegin)
            return false;
        entry.loopEnd = static_cast<std::uint32_t>(loopEnd);
    }

    std::lock_guard<std::mutex> guard(mixer.mutex);
    if (count == kMaxQueuedBuffers)
        return false;
    if (count == 0 && entry.frames == 0) {
        // Nothing plays before the marker: it completes at once.
        samplesPlayed = 0;
        return true;
    }
    // The queue is a ring: the free slot lies count places after head, wrapping at the end of the
    // array.
    queue[(head + count) % kMaxQueuedBuffers] = entry;
    ++count;
    // The first entry sets the cursor now; later ones get theirs when Advance reaches them.
    if (count == 1)
        BeginHead();
    return true;
}

void CSourceVoice::FlushSourceBuffers()
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    if (count == 0)
        return;
    // A running voice keeps the buffer it is playing, with the loops it has left, and loses those
    // behind it. A stopped voice loses them all. samplesPlayed is kept in both cases.
    if (running) {
        count = 1;
        return;
    }
    count = 0;
    head = 0;
    phase = 0;
}

SVoiceState CSourceVoice::GetState() const
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    // Filled under one lock, so the three values belong to the same moment. samplesPlayed counts
    // source frames, not output frames, and starts again from 0 after an end of stream.
    SVoiceState state;
    state.buffersQueued = count;
    state.samplesPlayed = samplesPlayed;
    state.currentContext = count > 0 ? Head().buffer.context : nullptr;
    return state;
}

void CSourceVoice::SetVolume(float newVolume)
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    volume = SaneLevel(newVolume);
}

float CSourceVoice::GetVolume() const
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    return volume;
}

void CSourceVoice::SetFrequencyRatio(float newRatio)
{
    // Comparisons with NaN are false, so it would slip through both clamps below. Infinity needs
    // no such test.
    if (std::isnan(newRatio))
        newRatio = 1.0f;
    newRatio = newRatio < kMinFrequencyRatio ? kMinFrequencyRatio : newRatio;
    newRatio = newRatio > kMaxFrequencyRatio ? kMaxFrequencyRatio : newRatio;
    std::lock_guard<std::mutex> guard(mixer.mutex);
    ratio = newRatio;
    UpdateStep();
}

float CSourceVoice::GetFrequencyRatio() const
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    return ratio;
}

bool CSourceVoice::SetOutputMatrix(std::uint32_t sourceChannels, std::uint32_t destinationChannels,
                                   const float* levels)
{
    if (!levels || sourceChannels != format.channels || destinationChannels != kDeviceChannels)
        return false;
    // Incoming levels are packed by source channel, the stored ones always two wide: mono {0.5,
    // 0.25} goes to slots 0 and 2. The unused slots become 0.
    float next[4] = {};
    for (std::uint32_t d = 0; d < kDeviceChannels; ++d)
        for (std::uint32_t s = 0; s < sourceChannels; ++s)
            next[d * 2 + s] = SaneLevel(levels[d * sourceChannels + s]);
    std::lock_guard<std::mutex> guard(mixer.mutex);
    for (int i = 0; i < 4; ++i)
        matrix[i] = next[i];
    return true;
}

void CSourceVoice::GetOutputMatrix(float levels[4]) const
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    for (int i = 0; i < 4; ++i)
        levels[i] = matrix[i];
}

// Sets up a one-pole filter that moves its state by the fraction a towards each new sample.
// Frequency 0.5 gives 1 - exp(-0.505), about 0.40. Frequency 1 would still give about 0.65 and
// dull the sound, hence the bypass. Negative input counts as 0; NaN fails the comparison and
// bypasses the filter.
void CSourceVoice::SetLowPass(float frequency, float /*oneOverQ*/)
{
    bool on = false;
    float a = 1.0f;
    if (frequency < 1.0f - kBypassTolerance) {
        // fc = fs / pi * asin(f / 2), so 2 pi fc / fs = 2 asin(f / 2).
        const double f = frequency > 0.0f ? frequency : 0.0;
        a = static_cast<float>(1.0 - std::exp(-2.0 * std::asin(f / 2.0)));
        on = true;
    }
    std::lock_guard<std::mutex> guard(mixer.mutex);
    lowPassFrequency = on ? (frequency > 0.0f ? frequency : 0.0f) : 1.0f;
    lowPassA = a;
    lowPassOn = on;
}

float CSourceVoice::GetLowPassFrequency() const
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    return lowPassFrequency;
}

// ---- queue walking (under the mixer's lock) -------------------------------

void CSourceVoice::PopHead()
{
    head = (head + 1) % kMaxQueuedBuffers;
    --count;
}

// Prepares whatever is now at the head for playing. When the queue has run dry the phase is
// cleared, so the next buffer starts exactly on its first frame; otherwise the fraction carries
// over and joined buffers play without a seam.
void CSourceVoice::BeginHead()
{
    // Empty end-of-stream markers complete as soon as they are reached.
    while (count > 0 && Head().frames == 0) {
        samplesPlayed = 0;
        PopHead();
    }
    if (count == 0) {
        head = 0;
        phase = 0;
        return;
    }
    cursor = Head().buffer.playBegin;
    loopsLeft = Head().buffer.loopCount;
}

// Moves on by one source frame and returns false when the queue is empty. With 100 frames,
// loopBegin 20, loopEnd 80 and loopCount 1, it plays 0 to 79 and then 20 to 99, 160 frames in all.
bool CSourceVoice::Advance()
{
    const SQueued& entry = Head();
    ++samplesPlayed;
    ++cursor;
    if (loopsLeft > 0 && cursor == entry.loopEnd) {
        cursor = entry.buffer.loopBegin;
        if (loopsLeft != kLoopInfinite)
            --loopsLeft;
    }
    if (loopsLeft == 0 && cursor >= entry.playEnd) {
        const bool endOfStream = entry.buffer.endOfStream;
        PopHead();
        if (endOfStream)
            samplesPlayed = 0;
        BeginHead();
        return count > 0;
    }
    return true;
}

// Finds the frame that Advance would move to, without changing anything. The loop and end rules
// here must match those in Advance, or interpolation would blend towards a frame that is not
// played next.
const std::uint8_t* CSourceVoice::PeekNext() const
{
    const SQueued& entry = Head();
    std::uint32_t at = cursor + 1;
    std::uint32_t loops = loopsLeft;
    if (loops > 0 && at == entry.loopEnd) {
        at = entry.buffer.loopBegin;
        if (loops != kLoopInfinite)
            --loops;
    }
    if (loops > 0 || at < entry.playEnd)
        return FrameAt(entry, at);
    // The buffer ends here, so the neighbour is the first frame of the next buffer that has data;
    // empty markers are passed over.
    for (std::uint32_t k = 1; k < count; ++k) {
        const SQueued& later = queue[(head + k) % kMaxQueuedBuffers];
        if (later.frames > 0)
            return FrameAt(later, later.buffer.playBegin);
    }
    // Nothing follows yet: hold the last frame.
    return FrameAt(entry, cursor);
}

// Adds one voice to the block. For each output frame it blends the current source frame with the
// next by the phase, filters, applies the gains and then moves on by step. It stops early when the
// queue runs dry, leaving the rest of the block as the other voices made it.
template <std::uint32_t Channels, std::uint32_t Bits>
void CSourceVoice::Mix(float* out, std::uint32_t frames)
{
    const float m00 = volume * matrix[0], m01 = volume * matrix[1];
    const float m10 = volume * matrix[2], m11 = volume * matrix[3];
    for (std::uint32_t i = 0; i < frames && count > 0; ++i) {
        const SQueued& entry = Head();
        const std::uint8_t* current = FrameAt(entry, cursor);
        const std::uint32_t segmentEnd = loopsLeft > 0 ? entry.loopEnd : entry.playEnd;
        // Inside a segment the next frame is the neighbour in memory; PeekNext is needed only at a
        // loop or buffer end.
        const std::uint8_t* following = cursor + 1 < segmentEnd ? current + frameBytes : PeekNext();
        const float t = static_cast<float>(phase) * kPhaseToFloat;

        float x[Channels];
        for (std::uint32_t c = 0; c < Channels; ++c) {
            const float a = ReadSample<Bits>(current, c);
            const float b = ReadSample<Bits>(following, c);
            // Samples 0.4 and 0.8 at phase 0.25 give 0.5.
            x[c] = a + (b - a) * t;
            if (lowPassOn) {
                lowPassState[c] += lowPassA * (x[c] - lowPassState[c]);
                x[c] = lowPassState[c];
            } else {
                // The state follows the plain signal, so switching the filter on later starts from
                // the present level instead of jumping.
                lowPassState[c] = x[c];
            }
        }
        if constexpr (Channels == 1) {
            out[2 * i] += m00 * x[0];
            out[2 * i + 1] += m10 * x[0];
        } else {
            out[2 * i] += m00 * x[0] + m01 * x[1];
            out[2 * i + 1] += m10 * x[0] + m11 * x[1];
        }

        phase += step;
        std::uint64_t advance = phase >> 32;
        // Masked before Advance runs, because BeginHead may reset the phase and that 0 has to
        // last. At a step of 1.5 from phase 0 the frame moves are 1, 2, 1, 2.
        phase &= kPhaseMask;
        while (advance-- > 0)
            if (!Advance())
                break;
    }
}

// ---- mixer -----------------------------------------------------------------

CMixer::~CMixer()
{
    while (first) {
        CSourceVoice* voice = first;
        // The link is read before the voice that holds it is deleted.
        first = voice->next;
        delete voice;
    }
}

CSourceVoice* CMixer::CreateSourceVoice(const SVoiceFormat& format)
{
    // Channels and bits are limited to the four combinations for which Render has a Mix.
    if (format.channels != 1 && format.channels != 2)
        return nullptr;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return nullptr;
    if (format.sampleRate < kMinSourceRate || format.sampleRate > kMaxSourceRate)
        return nullptr;
    CSourceVoice* voice = new (std::nothrow) CSourceVoice(*this, format);
    if (!voice)
        return nullptr;
    // Built outside the lock and linked in under it, so the output thread meets the voice only
    // when it is complete.
    std::lock_guard<std::mutex> guard(mutex);
    voice->next = first;
    if (first)
        first->previous = voice;
    first = voice;
    ++voiceCount;
    return voice;
}

void CMixer::DestroyVoice(CSourceVoice* voice)
{
    if (!voice)
        return;
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (voice->previous)
            voice->previous->next = voice->next;
        else
            first = voice->next;
        if (voice->next)
            voice->next->previous = voice->previous;
        --voiceCount;
    }
    // Deleted after the unlinking: Render holds the lock throughout its walk, so it can no longer
    // be on this voice. The voice must belong to this mixer, and the pointer is dead afterwards.
    delete voice;
}

std::uint32_t CMixer::GetVoiceCount() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return voiceCount;
}

void CMixer::SetMasterVolume(float volume)
{
    std::lock_guard<std::mutex> guard(mutex);
    masterVolume = SaneLevel(volume);
}

float CMixer::GetMasterVolume() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return masterVolume;
}

// Clears the block, sums the voices that are running and have data, then applies the master
// volume. The lock is held across the whole walk, so setters wait for the block to end and their
// changes take effect from the next one.
void CMixer::Render(std::uint32_t frames, float* out)
{
    if (!out || frames == 0)
        return;
    const std::size_t samples = static_cast<std::size_t>(frames) * kDeviceChannels;
    for (std::size_t i = 0; i < samples; ++i)
        out[i] = 0.0f;
    std::lock_guard<std::mutex> guard(mutex);
    for (CSourceVoice* voice = first; voice; voice = voice->next) {
        if (!voice->running || voice->count == 0)
            continue;
        const bool stereo = voice->format.channels == 2;
        if (voice->format.bitsPerSample == 8) {
            if (stereo)
                voice->Mix<2, 8>(out, frames);
            else
                voice->Mix<1, 8>(out, frames);
        } else {
            if (stereo)
                voice->Mix<2, 16>(out, frames);
            else
                voice->Mix<1, 16>(out, frames);
        }
    }
    for (std::size_t i = 0; i < samples; ++i) {
        const float v = out[i] * masterVolume;
        // Clipped after summing, so loud voices of opposite sign can still cancel: 1.5 and -0.8
        // give 0.7, where clipping each first would give 0.2.
        out[i] = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    }
}

} // namespace Platform::Audio
