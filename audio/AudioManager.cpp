/*
 * Owns the mixer, the output device, a fixed table of voice slots and the managers for effects,
 * streams, banks and the audio context. Users acquire a slot by priority, submit or queue buffers
 * on it, place it with Update3D and release it. Update moves the volume faders first, marks
 * drained slots as stopped, then runs the context and the streams, which see the fresh values.
 * Slot state 0 means playing and 1 stopped; priority 0 marks a free slot. A single global instance
 * is made and destroyed by the functions at the end.
 */
#include "audio/AudioManager.h"

#include "audio/AudioContext.h"
#include "audio/SoundBank.h"
#include "audio/SoundBuffer.h"
#include "audio/SoundFX.h"
#include "audio/SoundOGGManager.h"
#include "audio/VoiceUser.h"
#include "audio/XiphAllocator.h"
#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "platform/MessageBox.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Positional.h"

#include <new>

namespace {

using Platform::Audio::SDistanceCurvePoint;

// Points pair a distance, as a fraction of the radius, with a level. Distances must rise from 0 to
// 1 without gaps, because GetCurveAttenuation looks for the segment that encloses its value.
constexpr SDistanceCurvePoint kQuadraticPoints[] = {
    {0.0f, 1.0f},     {0.067f, 0.98f}, {0.133f, 0.937f}, {0.2f, 0.625f},   {0.267f, 0.469f}, {0.333f, 0.375f},
    {0.4f, 0.313f},   {0.467f, 0.268f}, {0.533f, 0.232f}, {0.6f, 0.204f},  {0.667f, 0.18f},  {0.733f, 0.154f},
    {0.8f, 0.126f},   {0.867f, 0.104f}, {0.933f, 0.05f},  {1.0f, 0.0f},
};
constexpr SDistanceCurvePoint kSoftQuadraticPoints[] = {
    {0.0f, 1.0f},   {0.125f, 0.98f}, {0.25f, 0.95f},  {0.4f, 0.8f},    {0.533f, 0.625f}, {0.6f, 0.469f},
    {0.667f, 0.313f}, {0.733f, 0.234f}, {0.8f, 0.158f}, {0.867f, 0.096f}, {0.933f, 0.046f}, {1.0f, 0.0f},
};
constexpr SDistanceCurvePoint kLinearPoints[] = {{0.0f, 1.0f}, {1.0f, 0.0f}};

// Update3D and GetCurveAttenuation both read these tables, so the loudness that limits repeats
// follows the same curve as the one that is heard.
constexpr SAttenuationCurve kCurves[CAudioManager::kAttenuationCurveCount] = {
    {"Quadratic attenuation", kQuadraticPoints, sizeof kQuadraticPoints / sizeof kQuadraticPoints[0]},
    {"Soft quadratic attenuation", kSoftQuadraticPoints, sizeof kSoftQuadraticPoints / sizeof kSoftQuadraticPoints[0]},
    {"Linear attenuation", kLinearPoints, 2},
};

constexpr float kStartFadeSeconds = 0.3f;

CAudioManager* audioManager = nullptr;

Platform::Audio::SVoiceFormat VoiceFormat(std::int32_t format, std::int32_t sampleRate)
{
    Platform::Audio::SVoiceFormat voice;
    // Anything that names no layout plays as mono 8-bit.
    switch (format) {
    case SOUND_FORMAT_MONO16: voice.channels = 1; voice.bitsPerSample = 16; break;
    case SOUND_FORMAT_STEREO8: voice.channels = 2; voice.bitsPerSample = 8; break;
    case SOUND_FORMAT_STEREO16: voice.channels = 2; voice.bitsPerSample = 16; break;
    default: voice.channels = 1; voice.bitsPerSample = 8; break;
    }
    // A negative rate becomes 0 instead of wrapping to a huge unsigned number.
    voice.sampleRate = sampleRate > 0 ? static_cast<std::uint32_t>(sampleRate) : 0;
    return voice;
}

Platform::Audio::SSourceBuffer DescribeBuffer(const Audio::ISoundBuffer& buffer)
{
    Platform::Audio::SSourceBuffer source;
    const std::uint32_t frames = static_cast<std::uint32_t>(buffer.GetSampleCount());
    source.audioData = buffer.GetData();
    // Call this after IsPlayable has passed, which rules out overflow in this 32-bit product. 1000
    // frames of 16-bit stereo make 4000 bytes.
    source.audioBytes = frames * BytesPerFrame(buffer.GetFormat());
    source.playLength = frames;
    // The voice hands this pointer back as the context of the playing buffer, and GetPlayPosition
    // reads the sample count through it. The buffer must stay alive for as long as the voice may
    // report it.
    source.context = const_cast<Audio::ISoundBuffer*>(&buffer);
    return source;
}

bool IsPlayable(const Audio::ISoundBuffer* buffer)
{
    // The size is multiplied in 64 bits: 1073741824 frames of 4 bytes are 4294967296, which is
    // refused here but would wrap to 0 in 32 bits. The count is tested as positive before it is
    // cast.
    return buffer && buffer->GetData() && buffer->GetSampleCount() > 0 && BytesPerFrame(buffer->GetFormat()) > 0 &&
           static_cast<std::uint64_t>(buffer->GetSampleCount()) * BytesPerFrame(buffer->GetFormat()) <= UINT32_MAX;
}

} // namespace

CAudioManager::CAudioManager(EOutput output) : outputMode(output)
{
    for (std::uint32_t i = 0; i < kVoiceSlotCount; ++i)
        slots[i].index = static_cast<std::int32_t>(i);
}

// Also clears up after an Init that failed partway.
CAudioManager::~CAudioManager() { Shutdown(); }

bool CAudioManager::Init(const SAudioVolumes& volumes)
{
    // The music fade is a second factor on top of the music volume and starts at 1, where it
    // changes nothing.
    musicFadeFader.Set(1.0f);
    musicFadeFader.Reset(1.0f);
    for (std::uint32_t i = 0; i < kVoiceSlotCount; ++i) {
        slots[i].index = static_cast<std::int32_t>(i);
        slots[i].priority = 0;
        slots[i].state = 1;
        slots[i].user = nullptr;
    }
    voicesInUse = 0;
    // Each later step runs just when the ones before it succeeded. On failure the parts already
    // built stay in place until Shutdown.
    ok = StartXAudio2();
    if (ok)
        SetXiphAllocator(&XiphManagerAllocate, &XiphManagerAllocateZeroed, &XiphManagerReallocate, &XiphManagerFree);
    if (ok) {
        soundFXManager = new (std::nothrow) Audio::CSoundFXManager(this);
        ok = soundFXManager && soundFXManager->Init();
    }
    if (ok) {
        oggManager = new (std::nothrow) Audio::CSoundOGGManager(this);
        ok = oggManager && oggManager->Init();
    }
    if (ok) {
        soundBankManager = new (std::nothrow) Audio::CSoundBankManager(this);
        ok = soundBankManager && soundBankManager->Init();
    }
    if (ok) {
        // Created last, and released first in Shutdown, because its emitters work through this
        // manager and its parts.
        context = new (std::nothrow) Audio::CAudioContext(this);
        ok = context && context->Init();
    }
    if (ok) {
        masterFader.Set(volumes.master);
        musicFader.Set(volumes.music);
        soundFader.Set(volumes.sound);
        videoFader.Set(volumes.video);
        // Sound fades in at start-up.
        mixer->SetMasterVolume(0.0f);
        // The master level climbs from 0 to 1 over the first 0.3 seconds of Update calls.
        masterFader.Reset(0.0f);
        masterFader.FadeTo(1.0f, kStartFadeSeconds);
    }
    return ok;
}

void CAudioManager::Shutdown()
{
    // Taken down in the reverse order of Init. The context is reference counted, so it is released
    // instead of deleted. Pointers are set to null on the way, which makes a second Shutdown
    // harmless.
    if (context)
        context->Release();
    context = nullptr;
    delete soundBankManager;
    soundBankManager = nullptr;
    delete oggManager;
    oggManager = nullptr;
    delete soundFXManager;
    soundFXManager = nullptr;
    // Voices still held go with the mixer; their users are gone by now.
    for (SVoiceSlot& slot : slots) {
        if (slot.voice && mixer)
            mixer->DestroyVoice(slot.voice);
        slot.voice = nullptr;
        slot.priority = 0;
        slot.state = 1;
        slot.user = nullptr;
    }
    voicesInUse = 0;
    outputChannels = 0;
    outputChannelMask = 0;
    delete output; // the output stops pulling before the mixer goes
    output = nullptr;
    delete mixer;
    mixer = nullptr;
}

bool CAudioManager::StartXAudio2()
{
    // Remembers the thread that started the audio.
    audioThread = std::this_thread::get_id();
    if (!mixer)
        mixer = new (std::nothrow) Platform::Audio::CMixer();
    bool started = mixer != nullptr;
    // In the other output modes no device is opened and the mixer stands alone, with output left
    // null.
    if (started && outputMode == EOutput::Device) {
        if (!output)
            output = new (std::nothrow) Platform::Audio::CAudioOutput(*mixer);
        started = output && output->Open();
    }
    for (SVoiceSlot& slot : slots)
        slot.voice = nullptr;
    if (started) {
        outputChannels = mixer->GetChannelCount();
        outputChannelMask = mixer->GetChannelMask();
        // A mixer without channels counts as a failure, since Update3D needs a channel count for
        // its output matrix.
        started = outputChannels > 0;
    }
    if (!started) {
        Platform::ShowMessageBox("Audio error", "Error initializing XAudio2!");
        // The output was built on a reference to the mixer, so it goes first here as well.
        delete output;
        output = nullptr;
        delete mixer;
        mixer = nullptr;
    }
    return started;
}

void CAudioManager::Update(float dt)
{
    masterFader.Update(dt);
    musicFader.Update(dt);
    musicFadeFader.Update(dt);
    soundFader.Update(dt);
    videoFader.Update(dt);
    if (mixer)
        mixer->SetMasterVolume(masterFader.GetValue());
    for (SVoiceSlot& slot : slots) {
        // A slot in use whose queue has run empty becomes stopped. This comes before the context's
        // update, so an emitter that asks GetVoiceState there learns of it in the same frame.
        if (slot.priority != 0 && slot.voice && slot.voice->GetState().buffersQueued == 0)
            slot.state = 1;
    }
    if (context)
        context->Update(dt);
    if (oggManager)
        oggManager->Update(dt);
}

Platform::Audio::CSourceVoice* CAudioManager::CreateSourceVoice(std::int32_t format, std::int32_t sampleRate)
{
    return mixer ? mixer->CreateSourceVoice(VoiceFormat(format, sampleRate)) : nullptr;
}

std::int32_t CAudioManager::AcquireVoice(Audio::IVoiceUser* user, std::uint32_t priority, std::int32_t format,
                                         std::int32_t sampleRate, bool music)
{
    // Priority 0 marks a free slot: a user of it could not be told apart
    // from one and its voice would be overwritten.
    if (priority == 0 || !mixer)
        return -1;
    std::int32_t chosen = -1;
    if (voicesInUse >= kVoiceSlotCount) {
        std::int32_t victim = -1;
        for (std::uint32_t i = 0; i < kVoiceSlotCount; ++i) {
            // Picks the lowest priority strictly below the new one, and the first slot among
            // equals. With priorities 5, 3, 3, 8 a request of 4 takes the second slot, while a
            // request of 3 is refused, because equals do not displace each other.
            if (slots[i].priority < priority && (victim < 0 || slots[i].priority < slots[victim].priority))
                victim = static_cast<std::int32_t>(i);
        }
        if (victim < 0)
            return -1;
        // The user is told while the slot still holds its voice. Should it release the slot
        // itself, the ReleaseVoice below finds priority 0 and does not count it twice.
        if (Audio::IVoiceUser* lost = slots[victim].user)
            lost->OnVoiceLost(victim);
        ReleaseVoice(victim);
        chosen = victim;
    } else {
        for (std::uint32_t i = 0; i < kVoiceSlotCount; ++i) {
            if (slots[i].priority == 0) {
                chosen = static_cast<std::int32_t>(i);
                break;
            }
        }
        // Guards against a count that disagrees with the table.
        if (chosen < 0)
            return -1;
    }
    SVoiceSlot& slot = slots[chosen];
    // Counted as in use from here; a failure gives it back through ReleaseVoice.
    slot.priority = priority;
    ++voicesInUse;
    slot.voice = CreateSourceVoice(format, sampleRate);
    // The slot has a priority but no voice yet, which ReleaseVoice accepts: it skips the voice and
    // lowers the count again.
    if (!slot.voice) {
        ReleaseVoice(chosen);
        return -1;
    }
    slot.user = user;
    slot.format = format;
    slot.sampleRate = sampleRate;
    slot.music = music;
    slot.state = 1;
    // A new voice is silent until Update3D sets its volume, so nothing is heard from a wrong place
    // or at a wrong level.
    slot.voice->SetVolume(0.0f);
    slot.voice->SetFrequencyRatio(1.0f);
    return chosen;
}

void CAudioManager::ReleaseVoice(std::int32_t slotIndex)
{
    if (slotIndex < 0 || slotIndex >= static_cast<std::int32_t>(kVoiceSlotCount))
        return;
    SVoiceSlot& slot = slots[slotIndex];
    if (slot.voice) {
        slot.voice->Stop();
        slot.voice->FlushSourceBuffers();
        if (mixer)
            mixer->DestroyVoice(slot.voice);
    }
    // Read before the priority is cleared. It keeps a repeated release from lowering the count
    // again.
    const bool counted = slot.priority != 0;
    slot.voice = nullptr;
    slot.priority = 0;
    slot.state = 1;
    slot.user = nullptr;
    if (counted && voicesInUse > 0)
        --voicesInUse;
}

void CAudioManager::SubmitBuffer(std::int32_t slotIndex, const Audio::ISoundBuffer* buffer, std::int32_t startFrame,
                                 bool loop)
{
    if (!IsSlotInUse(slotIndex) || !IsPlayable(buffer))
        return;
    SVoiceSlot& slot = slots[slotIndex];
    Platform::Audio::SSourceBuffer source = DescribeBuffer(*buffer);
    const std::uint32_t frames = source.playLength;
    // A negative start turns into a very large number and is then treated like one past the end.
    std::uint32_t start = static_cast<std::uint32_t>(startFrame);
    // A play length of 0 would mean the whole buffer from frame 0: a start
    // at the end wraps when looping, and otherwise there is nothing to play.
    if (start >= frames) {
        if (!loop) {
            slot.state = 1;
            return;
        }
        start %= frames;
    }
    // The first pass plays from the start to the end, later passes the whole buffer. For 1000
    // looping frames and a start of 2500, the start wraps to 500, 500 frames play, and the loop
    // then covers frames 0 to 999.
    source.endOfStream = true;
    source.playBegin = start;
    source.playLength = frames - start;
    source.loopBegin = 0;
    source.loopLength = loop ? frames : 0;
    source.loopCount = loop ? Platform::Audio::kLoopInfinite : 0;
    // The voice starts if the buffer was accepted. The slot's state is left as it was;
    // SetVoiceState is what changes it to 0.
    if (slot.voice->SubmitSourceBuffer(source))
        slot.voice->Start();
}

void CAudioManager::QueueStreamBuffer(std::int32_t slotIndex, const Audio::ISoundBuffer* buffer)
{
    if (!IsSlotInUse(slotIndex) || !IsPlayable(buffer))
        return;
    // Appends without starting the voice or marking the end of the stream, so further pieces can
    // follow.
    slots[slotIndex].voice->SubmitSourceBuffer(DescribeBuffer(*buffer));
}

void CAudioManager::EndStream(std::int32_t slotIndex)
{
    if (!IsSlotInUse(slotIndex))
        return;
    Platform::Audio::CSourceVoice* voice = slots[slotIndex].voice;
    // Stopped and flushed first, which drops audio still waiting. The marker carries no samples,
    // just the end of the stream, and the voice is started again to reach it.
    voice->Stop();
    voice->FlushSourceBuffers();
    Platform::Audio::SSourceBuffer marker;
    marker.endOfStream = true;
    voice->SubmitSourceBuffer(marker);
    voice->Start();
}

void CAudioManager::SetVoiceState(std::int32_t slotIndex, std::int32_t state)
{
    if (!IsSlotInUse(slotIndex))
        return;
    SVoiceSlot& slot = slots[slotIndex];
    // The voice is touched on a change alone, so setting the same state every frame is cheap. A
    // value other than 0 or 1 is stored without starting or stopping anything.
    if (state != slot.state) {
        if (state == 0)
            slot.voice->Start();
        else if (state == 1)
            slot.voice->Stop();
    }
    slot.state = state;
}

std::int32_t CAudioManager::GetVoiceState(std::int32_t slotIndex) const
{
    // A slot that is not in use reads as stopped.
    return IsSlotInUse(slotIndex) ? slots[slotIndex].state.load() : 1;
}

std::uint32_t CAudioManager::GetBuffersQueued(std::int32_t slotIndex) const
{
    return IsSlotInUse(slotIndex) ? slots[slotIndex].voice->GetState().buffersQueued : 0;
}

std::uint32_t CAudioManager::GetSamplesPlayed(std::int32_t slotIndex) const
{
    // Keeps the low 32 bits: at 48000 samples a second the result wraps after nearly 25 hours.
    return IsSlotInUse(slotIndex) ? static_cast<std::uint32_t>(slots[slotIndex].voice->GetState().samplesPlayed) : 0;
}

std::uint32_t CAudioManager::GetPlayPosition(std::int32_t slotIndex) const
{
    if (!IsSlotInUse(slotIndex))
        return 0;
    const Platform::Audio::SVoiceState state = slots[slotIndex].voice->GetState();
    const auto* playing = static_cast<const Audio::ISoundBuffer*>(state.currentContext);
    if (!playing || playing->GetSampleCount() <= 0)
        return 0;
    // Reduces the running total to a place in the current buffer: 2500 samples played of a
    // 1000-sample loop give 500. The remainder is taken in 64 bits, so the wrap of
    // GetSamplesPlayed does not affect it.
    return static_cast<std::uint32_t>(state.samplesPlayed % static_cast<std::uint64_t>(playing->GetSampleCount()));
}

void CAudioManager::Update3D(std::int32_t slotIndex, const CVector3& position, const CVector3& velocity, float radius,
                             float volume, float pitch, std::uint32_t categories)
{
    if (!IsSlotInUse(slotIndex))
        return;
    Platform::Audio::CSourceVoice* voice = slots[slotIndex].voice;
    // Just mono voices are placed in space. Stereo ones keep their own channel layout and get
    // pitch and volume alone.
    if (voice->GetFormat().channels == 1) {
        const SAttenuationCurve& curve = GetAttenuationCurve();
        // No listener is passed along, so position and velocity are expected relative to it.
        Platform::Audio::SPositionalEmitter emitter;
        emitter.position[0] = position.x;
        emitter.position[1] = position.y;
        emitter.position[2] = position.z;
        emitter.velocity[0] = velocity.x;
        emitter.velocity[1] = velocity.y;
        emitter.velocity[2] = velocity.z;
        emitter.radius = radius;
        emitter.curve = curve.points;
        emitter.curvePointCount = curve.pointCount;
        const Platform::Audio::SPositionalResult placed = Platform::Audio::CalculatePositional(emitter);
        voice->SetOutputMatrix(1, outputChannels, placed.coefficients);
        // Turns the filter coefficient into a filter frequency: 1 gives 2 * sin(30 degrees) = 1,
        // and 0.5 gives about 0.52.
        voice->SetLowPass(2.0f * SinFloat(PI / 6.0f * placed.lowPassDirect), 1.0f);
        pitch *= placed.dopplerFactor;
    }
    // Clamped after the Doppler factor was applied, so that the product of both stays within the
    // range the mixer takes.
    voice->SetFrequencyRatio(Clamp(pitch, Platform::Audio::kMinFrequencyRatio, Platform::Audio::kMaxFrequencyRatio));
    voice->SetVolume(volume * GetVolumeFactor(categories));
}

float CAudioManager::GetVolumeFactor(std::uint32_t categories) const
{
    // Factors multiply when several categories are set: sound at 0.5 with music at 0.8 and a music
    // fade of 0.5 gives 0.5 * 0.4 = 0.2. Without a category the factor is 1. The master volume is
    // left out because Update applies it to the whole mix.
    float factor = 1.0f;
    if (categories & VOLUME_CATEGORY_SOUND)
        factor *= soundFader.GetValue();
    if (categories & VOLUME_CATEGORY_MUSIC)
        factor *= musicFader.GetValue() * musicFadeFader.GetValue();
    if (categories & VOLUME_CATEGORY_VIDEO)
        factor *= videoFader.GetValue();
    return factor;
}

void CAudioManager::FadeVolumes(std::uint32_t categories, float target, float seconds)
{
    if (categories & VOLUME_CATEGORY_SOUND)
        soundFader.FadeTo(target, seconds);
    // Moves the music volume itself; musicFadeFader is a separate factor and stays as it is.
    if (categories & VOLUME_CATEGORY_MUSIC)
        musicFader.FadeTo(target, seconds);
    if (categories & VOLUME_CATEGORY_VIDEO)
        videoFader.FadeTo(target, seconds);
}

const SAttenuationCurve& CAudioManager::GetAttenuationCurve() const
{
    // The remainder keeps any index inside the table: one equal to the count selects the first
    // curve again.
    return kCurves[attenuationCurve % kAttenuationCurveCount];
}

const char* CAudioManager::GetAttenuationCurveName() const { return GetAttenuationCurve().name; }

float CAudioManager::GetCurveAttenuation(float radius, float distance) const
{
    // At or beyond the radius a sound is silent. This also catches radius 0 at distance 0 before
    // the division below.
    if (CompareFloats(distance, radius, GetEpsilon()) >= 0)
        return 0.0f;
    const float c = distance / radius;
    const SAttenuationCurve& curve = GetAttenuationCurve();
    for (std::uint32_t i = 0; i + 1 < curve.pointCount; ++i) {
        const SDistanceCurvePoint& p = curve.points[i];
        const SDistanceCurvePoint& q = curve.points[i + 1];
        if (p.distance <= c && c <= q.distance) {
            const float span = q.distance - p.distance;
            // Linear between the two points. On the quadratic curve, radius 10 and distance 3 give
            // c = 0.3, halfway between 0.267 and 0.333, so the level is halfway between 0.469 and
            // 0.375: 0.422. Points at the same distance would divide by zero and yield the first
            // level instead.
            return span > 0.0f ? p.level + (q.level - p.level) * (c - p.distance) / span : p.level;
        }
    }
    return 0.0f;
}

void CAudioManager::DrawAttenuationCurve(IDbgDraw& drawer, const CVector2& origin) const
{
    const SAttenuationCurve& curve = GetAttenuationCurve();
    if (curve.pointCount < 2)
        return;
    // Pixels for a full radius or full level. The axes are 132 long, a tenth more than the curve.
    // Screen y grows downwards, so levels are subtracted: from an origin at y 500, level 1 is
    // drawn at 380.
    constexpr float kScale = 120.0f;
    const CColor white(1.0f, 1.0f, 1.0f, 1.0f);
    const CColor green(0.0f, 1.0f, 0.0f, 1.0f);
    drawer.DrawLine2D(origin, CVector2(origin.x + 132.0f, origin.y), white);
    drawer.DrawLine2D(origin, CVector2(origin.x, origin.y - 132.0f), white);
    for (std::uint32_t i = 0; i + 1 < curve.pointCount; ++i) {
        const SDistanceCurvePoint& p = curve.points[i];
        const SDistanceCurvePoint& q = curve.points[i + 1];
        drawer.DrawLine2D(CVector2(origin.x + kScale * p.distance, origin.y - kScale * p.level),
                          CVector2(origin.x + kScale * q.distance, origin.y - kScale * q.level), green);
    }
}

void CAudioManager::PrintDebugInfo(IDbgDraw& drawer)
{
    if (!debugDraw)
        return;
    const CColor green(0.0f, 1.0f, 0.0f, 1.0f);
    const struct {
        const char* format;
        // References, so the table copies no faders; it lives for this call alone.
        const CAudioVolume& fader;
        float y;
    } lines[] = {{"Master Volume: %.3f (%.3f)", masterFader, 250.0f},
                 {"Music  Volume: %.3f (%.3f)", musicFader, 266.0f},
                 {"Sound  Volume: %.3f (%.3f)", soundFader, 282.0f},
                 {"Video  Volume: %.3f (%.3f)", videoFader, 298.0f}};
    for (const auto& line : lines)
        drawer.DrawText(CVector2(100.0f, line.y), 1.0f, green, 0, line.format,
                        static_cast<double>(line.fader.Get()), static_cast<double>(line.fader.GetLevel()));
    drawer.DrawText(CVector2(100.0f, 314.0f), 1.0f, green, 0, "Attenuation curve: %s", GetAttenuationCurveName());
    DrawAttenuationCurve(drawer, CVector2(100.0f, 500.0f));
    drawer.DrawText(CVector2(100.0f, 330.0f), 1.0f, green, 0, "Voices: %u / %u", voicesInUse, kVoiceSlotCount);
    if (context)
        context->DrawDebug(drawer);
}

bool CreateAudioManager(const SAudioVolumes& volumes, CAudioManager::EOutput output)
{
    // The old manager goes before the new one is built, so two never exist at once.
    DestroyAudioManager();
    audioManager = new (std::nothrow) CAudioManager(output);
    // The global is already set while Init runs, so code called from there can reach the manager
    // through GetAudioManager. After a failure it is null again and the caller gets false.
    if (audioManager && !audioManager->Init(volumes))
        DestroyAudioManager();
    return audioManager != nullptr;
}

void DestroyAudioManager()
{
    // The pointer is cleared after the delete, so GetAudioManager still answers while the parts
    // shut down.
    delete audioManager;
    audioManager = nullptr;
}

CAudioManager* GetAudioManager() { return audioManager; }

Audio::CSoundBankManager* GetSoundBankManager()
{
    // Null as long as there is no audio manager, so callers have to check.
    return audioManager ? audioManager->GetSoundBankManager() : nullptr;
}
