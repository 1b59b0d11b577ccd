/*
 * Plays the nodes of one sound bank. SetResource binds the instance to a loaded bank; each play
 * then goes through DrawPlay, which picks a variant and random volume and pitch, and the result
 * goes to the audio context. PlayAt hands the sound over and keeps nothing, while PlayTracked
 * returns an emitter that the caller can pass to StopPlayer or DestroyPlayer.
 */
#include "audio/SoundBankInstance.h"

#include "audio/AudioContext.h"
#include "audio/AudioManager.h"
#include "audio/SoundBank.h"
#include "audio/SoundEmitter.h"
#include "core/math/Random.h"

#include <new>

namespace Audio {

CSoundBankInstance::CSoundBankInstance(CAudioManager* audioManager, CSoundBankManager* bankManager)
    : IAudioInstance(audioManager, bankManager), bankManager(bankManager)
{
}

CAudioContext* CSoundBankInstance::Context() const
{
    const CAudioManager* audio = IAudioManaged::GetManager();
    return audio ? audio->GetAudioContext() : nullptr;
}

CSoundBankInstance::~CSoundBankInstance() { CSoundBankInstance::ReleaseResource(); }

bool CSoundBankInstance::SetResource(std::int32_t handle)
{
    // Cleared first, so a failed bind cannot leave the instance pointing at its former bank.
    bank = nullptr;
    if (IResourceInstance::SetResource(handle) && bankManager) {
        CSoundBank* found = bankManager->GetResource(handle);
        if (found && found->IsLoaded())
            bank = found;
    }
    // Also reached when the base accepted the handle but the bank is not loaded; the base must
    // then let go of it.
    if (!bank)
        ReleaseResource();
    return IsBound();
}

void CSoundBankInstance::ReleaseResource()
{
    bank = nullptr;
    IResourceInstance::ReleaseResource();
}

// Factors multiply: a volume of 0.5, a draw of 0.9 from the node's range and a variant volume of
// 0.5 give 0.225. The output is written only on success, and its node pointer leads into the bank,
// so it must be used before the bank is released.
bool CSoundBankInstance::DrawPlay(const char* name, float volume, float pitch, float radiusScale,
                                  SDrawnPlay& play) const
{
    if (!bank || !name)
        return false;
    const SSoundBankNode* node = bank->FindNode(name);
    if (!node)
        return false;
    CRandom& random = GetGlobalRandom();
    volume *= RandomRange(random, node->minVolume, node->maxVolume);
    pitch *= RandomRange(random, node->minPitch, node->maxPitch);
    // Checked before the index is drawn, because size() - 1 would wrap around for an empty list.
    // Three variants give the bounds 0 and 2.
    if (node->variants.empty())
        return false;
    const std::uint32_t index = random.RangeInt(0, static_cast<std::uint32_t>(node->variants.size() - 1));
    const SSoundBankVariant& variant = node->variants[index];
    if (variant.sound == -1)
        return false;
    play.node = node;
    play.sound = variant.sound;
    play.volume = volume * variant.volume;
    play.pitch = pitch * variant.pitch;
    play.radius = node->radius * radiusScale;
    return true;
}

bool CSoundBankInstance::PlayAt(const char* name, bool localPlayer, const CVector3& position, float volume,
                                float pitch, float radiusScale)
{
    SDrawnPlay play;
    if (!DrawPlay(name, volume, pitch, radiusScale, play))
        return false;
    CAudioContext* context = Context();
    if (!context)
        return false;
    // A node marked as a local player sound loses its position only when the local player makes
    // it; for others the same node is still placed in the world.
    const bool positional = play.node->positional && !(play.node->localPlayerSound && localPlayer);
    // Every node of every bank has a repeat window of its own.
    context->PlaySound(static_cast<std::uint32_t>(play.node->index), static_cast<std::uint32_t>(GetResourceId()),
                       play.sound, position, play.radius, play.volume, play.pitch,
                       static_cast<std::uint32_t>(play.node->priority), positional ? 0u : AUDIO_PLAYER_NOT_POSITIONAL);
    // True means that the sound was handed to the context; what the context did with it is not
    // checked.
    return true;
}

bool CSoundBankInstance::Play(const char* name, bool localPlayer, float volume, float pitch)
{
    // The zero position is only a filler for nodes that are not positional; a positional node is
    // placed at the origin.
    return PlayAt(name, localPlayer, CVector3(), volume, pitch, 1.0f);
}

CSoundEmitter* CSoundBankInstance::PlayTracked(const char* name, const CVector3& position, bool loop, float volume,
                                               float pitch, float radiusScale)
{
    SDrawnPlay play;
    if (!DrawPlay(name, volume, pitch, radiusScale, play))
        return nullptr;
    CAudioContext* context = Context();
    if (!context)
        return nullptr;
    // The looping flag is added only on request, and the emitter is created without an owner.
    const std::uint32_t flags = AUDIO_PLAYER_NOT_LIMITED | (loop ? AUDIO_PLAYER_LOOP : 0u);
    return context->CreateSound(CSoundEmitter::kNoOwner, CSoundEmitter::kNoOwner, play.sound, position, play.radius,
                                play.volume, play.pitch, static_cast<std::uint32_t>(play.node->priority), flags);
}

void CSoundBankInstance::StopPlayer(CSoundEmitter* player, float seconds)
{
    CAudioContext* context = Context();
    if (player && context)
        context->StopAfterFade(player, seconds);
}

void CSoundBankInstance::DestroyPlayer(CSoundEmitter* player)
{
    CAudioContext* context = Context();
    if (player && context)
        context->DestroyPlayer(player);
}

CSoundBankInstance* CSoundBankManager::CreateInstance(std::int32_t handle)
{
    if (handle == -1)
        return nullptr;
    auto* instance = new (std::nothrow) CSoundBankInstance(IAudioManaged::GetManager(), this);
    if (!instance)
        return nullptr;
    if (!instance->SetResource(handle)) {
        // The instance is reference counted, so its single reference is given up instead of
        // deleting it directly.
        instance->Release();
        return nullptr;
    }
    return instance;
}

} // namespace Audio
