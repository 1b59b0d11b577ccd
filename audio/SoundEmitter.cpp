/*
 * Plays one sound effect through a voice slot borrowed from the audio manager. OpenSound takes a
 * reference on the effect, AcquireVoice submits the effect's buffer to a slot, and Close gives
 * back the slot before the reference. UpdatePosition turns the world position into listener space
 * and ApplyToVoice passes the result on, so the update has to come first for a move to reach the
 * voice. The slot can also be lost through OnVoiceLost, after which the emitter stays open and can
 * acquire another.
 */
#include "audio/SoundEmitter.h"

#include "audio/AudioContext.h"
#include "audio/AudioManager.h"
#include "audio/SoundFX.h"
#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/MathUtils.h"
#include "core/math/Transform.h"

namespace Audio {

namespace {

const ISoundBuffer* EffectBuffer(const CAudioManager* manager, std::int32_t sound)
{
    if (!manager || sound == -1 || !manager->GetSoundFXManager())
        return nullptr;
    const CSoundFX* effect = manager->GetSoundFXManager()->GetResource(sound);
    return effect ? effect->GetSoundBuffer() : nullptr;
}

} // namespace

CSoundEmitter::CSoundEmitter(CAudioManager* manager, CAudioContext* context) : CAudioPlayer(manager), context(context)
{
}

CSoundEmitter::~CSoundEmitter() { CSoundEmitter::Close(); }

bool CSoundEmitter::OpenSound(std::uint32_t newOwnerLow, std::uint32_t newOwnerHigh, std::int32_t newSound,
                              std::uint32_t newPriority, std::uint32_t newFlags)
{
    // Lets go of the earlier voice and sound, so that reopening does not leak a reference.
    Close();
    CAudioPlayer::Open(newPriority, newFlags);
    ownerLow = newOwnerLow;
    ownerHigh = newOwnerHigh;
    CSoundFXManager* effects = manager ? manager->GetSoundFXManager() : nullptr;
    // A handle the manager does not hold would be given back on Close
    // without having been taken.
    opened = newSound != -1 && effects && effects->AddRef(newSound) > 0;
    sound = opened ? newSound : -1;
    return opened;
}

void CSoundEmitter::Close()
{
    // The voice plays from the effect's buffer, so it is let go before the reference on the
    // effect.
    ReleaseVoice();
    if (sound != -1 && manager && manager->GetSoundFXManager())
        manager->GetSoundFXManager()->Release(sound);
    sound = -1;
    state = AUDIO_PLAYER_STOPPED;
    opened = false;
}

std::uint32_t CSoundEmitter::GetLength() const
{
    const ISoundBuffer* buffer = EffectBuffer(manager, sound);
    return buffer && buffer->GetSampleCount() > 0 ? static_cast<std::uint32_t>(buffer->GetSampleCount()) : 0;
}

std::uint32_t CSoundEmitter::GetSampleRate() const
{
    const ISoundBuffer* buffer = EffectBuffer(manager, sound);
    return buffer && buffer->GetSampleRate() > 0 ? static_cast<std::uint32_t>(buffer->GetSampleRate()) : 0;
}

bool CSoundEmitter::AcquireVoice()
{
    // A repeated call keeps the slot and does not submit the sound again.
    if (slot != -1)
        return true;
    const ISoundBuffer* buffer = EffectBuffer(manager, sound);
    if (!buffer)
        return false;
    slot = manager->AcquireVoice(this, priority, buffer->GetFormat(), buffer->GetSampleRate(), false);
    if (slot != -1) {
        // Kept because the voice's own count does not include the frames skipped at the submit.
        startFrame = position;
        manager->SubmitBuffer(slot, buffer, static_cast<std::int32_t>(position), (flags & AUDIO_PLAYER_LOOP) != 0);
    }
    return slot != -1;
}

void CSoundEmitter::ReleaseVoice()
{
    if (slot == -1)
        return;
    manager->ReleaseVoice(slot);
    slot = -1;
}

void CSoundEmitter::SetVoiceState(std::int32_t voiceState) { manager->SetVoiceState(slot, voiceState); }

void CSoundEmitter::ApplyToVoice(float volumeValue, float pitchValue)
{
    manager->Update3D(slot, listenerPosition, relativeVelocity, radius, volumeValue, pitchValue,
                      VOLUME_CATEGORY_SOUND);
}

std::int32_t CSoundEmitter::GetVoiceState() const { return manager->GetVoiceState(slot); }

std::uint32_t CSoundEmitter::GetPlayPosition() const
{
    const std::uint32_t played = manager->GetPlayPosition(slot);
    const std::uint32_t length = GetLength();
    if (length == 0)
        return 0;
    // With startFrame 30000, 25000 frames played and a length of 44100 this gives 55000 % 44100 =
    // 10900. The 64-bit sum cannot wrap before the modulo.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(startFrame) + played) % length);
}

// Only forgets the slot: a ReleaseVoice here would hand back a slot that is no longer this
// emitter's.
void CSoundEmitter::OnVoiceLost(std::int32_t) { slot = -1; }

void CSoundEmitter::UpdatePosition(float dt)
{
    // A time step of about zero cannot be divided by; such an update counts as standing still.
    if (CompareFloats(dt, 0.0f, GetEpsilon()) == 0)
        velocity = CVector3();
    else
        velocity = (currentPosition - previousPosition) / dt;
    // Follows the velocity, which needs the old value. A move from x = 2 to x = 5 in 0.5 s gives a
    // velocity of 6 for this update, then 0 if the emitter stays there.
    previousPosition = currentPosition;
    // The origin of listener space is the listener itself, so the sound plays there with no
    // relative motion.
    if ((flags & AUDIO_PLAYER_NOT_POSITIONAL) || !context) {
        listenerPosition = CVector3();
        relativeVelocity = CVector3();
        return;
    }
    listenerPosition = context->GetListenerInverse().TransformPoint(currentPosition);
    relativeVelocity = velocity - context->GetListenerVelocity();
}

void CSoundEmitter::SetPosition(const CVector3& newPosition)
{
    previousPosition = newPosition;
    currentPosition = newPosition;
}

void CSoundEmitter::DrawDebug(IDbgDraw& drawer) const
{
    if ((flags & AUDIO_PLAYER_NOT_POSITIONAL) || state != AUDIO_PLAYER_PLAYING)
        return;
    const CColor blue(0.0f, 0.0f, 1.0f, 1.0f);
    drawer.DrawWireSphere(currentPosition, 0.1f, blue);
    drawer.DrawWireSphere(currentPosition, radius, blue);
}

} // namespace Audio
