/*
 * Turns an entity's events into sounds from one sound bank instance, and keeps one tracked emitter
 * that moves with the entity. Two adapters at the top hide the audio classes behind the small
 * interfaces that the component drives. Init makes the bank, and PostInit then registers for
 * animation events and starts the emitter, so both depend on what Init left behind. Snapshots fade
 * the emitter with the active flag, while one-shot sounds all pass through PlaySound. Deinit
 * undoes this in reverse, because the bank owns the emitter.
 */
#include "client/components/ComponentAudio.h"

#include "audio/AudioPlayer.h"
#include "audio/SoundBank.h"
#include "audio/SoundBankInstance.h"
#include "audio/SoundEmitter.h"
#include "client/components/ComponentAnimationClient.h"
#include "game/components/ComponentAudio.h"
#include "game/components/SnapshotLayout.h"
#include "game/session/VectorPacking.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientStateStandins.h"
#include "game/world/ClientWorld.h"

#include <new>
#include <vector>

namespace {

// Forwards to an emitter it does not own: destroying the adapter leaves the sound itself alone, so
// whoever drops one must stop the player first.
class CEmitterAdapter final : public IComponentSoundEmitter {
public:
    explicit CEmitterAdapter(Audio::CSoundEmitter* emitter) : emitter(emitter) {}
    void SetVolumeImmediate(float volume) override { emitter->ResetFade(volume); }
    void FadeTo(float volume, float seconds, std::int32_t endState) override
    {
        emitter->FadeTo(volume, seconds, endState);
    }
    void SetState(std::int32_t state) override { emitter->SetState(state); }
    void SetTargetPosition(const CVector3& position) override { emitter->MoveTo(position); }
    void PlaceAt(const CVector3& position) override { emitter->SetPosition(position); }
    void Update(float dt) override { emitter->Update(dt); }

    Audio::CSoundEmitter* emitter; // the audio context's
};

// Holds one reference to the bank instance for its whole life, and owns an adapter for each
// tracked sound that has not been handed back.
class CSoundBankAdapter final : public IComponentSoundBank {
public:
    explicit CSoundBankAdapter(Audio::CSoundBankInstance* instance) : instance(instance) {}
    ~CSoundBankAdapter() override
    {
        // Emitters not handed back end with the bank.
        for (std::unique_ptr<CEmitterAdapter>& held : emitters)
            instance->StopPlayer(held->emitter, 0.0f);
        // Released last, since the loop above still calls the instance to stop its players.
        instance->Release();
    }

    bool PlayAt(const char* name, bool localPlayer, const CVector3& position, float volume, float pitch,
                float radiusScale) override
    {
        return instance->PlayAt(name, localPlayer, position, volume, pitch, radiusScale);
    }
    IComponentSoundEmitter* PlayTracked(const char* name, const CVector3& position, bool loop, float volume,
                                        float pitch, float radiusScale) override
    {
        Audio::CSoundEmitter* played = instance->PlayTracked(name, position, loop, volume, pitch, radiusScale);
        if (!played)
            return nullptr;
        // The sound is already playing here, so a failed allocation has to stop it; no caller
        // would hold a pointer to do so later.
        auto* adapter = new (std::nothrow) CEmitterAdapter(played);
        if (!adapter) {
            instance->StopPlayer(played, 0.0f);
            return nullptr;
        }
        emitters.emplace_back(adapter);
        return adapter;
    }
    void StopPlayer(IComponentSoundEmitter* emitter, float fadeSeconds) override
    {
        // Finds the adapter by address; a pointer this bank did not hand out, or null, matches
        // nothing and is ignored. The erase destroys the adapter, so the caller's pointer is dead
        // after this call even when the sound has a fade to run.
        for (auto it = emitters.begin(); it != emitters.end(); ++it) {
            if (it->get() == emitter) {
                instance->StopPlayer((*it)->emitter, fadeSeconds);
                emitters.erase(it);
                return;
            }
        }
    }

private:
    Audio::CSoundBankInstance* instance; // one reference held
    std::vector<std::unique_ptr<CEmitterAdapter>> emitters;
};

bool IsActive(const SNetEntityState& state) { return (state.flags & SnapshotLayout::kWord0Active) != 0; }

} // namespace

const CComponentAudioDef* CComponentAudio::AudioDef() const
{
    return dynamic_cast<const CComponentAudioDef*>(GetDef());
}

// Walks from the definition to the bank manager, and any missing link gives null, as does the id
// -1, which means no bank. The returned adapter takes over the instance's reference.
std::unique_ptr<IComponentSoundBank> CComponentAudio::CreateSoundBank(std::int32_t bankId)
{
    if (bankId == -1)
        return nullptr;
    const CComponentAudioDef* def = AudioDef();
    CArchetypeManager* archetypes = def ? def->GetArchetypeManager() : nullptr;
    IMetaManager* meta = archetypes ? archetypes->GetMetaManager() : nullptr;
    auto* banks = meta ? dynamic_cast<Audio::CSoundBankManager*>(meta->GetSoundBankManager()) : nullptr;
    Audio::CSoundBankInstance* instance = banks ? banks->CreateInstance(bankId) : nullptr;
    if (!instance)
        return nullptr;
    std::unique_ptr<IComponentSoundBank> adapter(new (std::nothrow) CSoundBankAdapter(instance));
    // Without an adapter no destructor will give the reference back, so it is released here.
    if (!adapter)
        instance->Release();
    return adapter;
}

bool CComponentAudio::Init(std::uint32_t initValue)
{
    const bool ok = IClientComponent::Init(initValue);
    const CComponentAudioDef* def = AudioDef();
    bank = def ? CreateSoundBank(def->soundBank) : nullptr;
    // Only the base result counts: a null bank leaves ok untouched, and the later calls test the
    // bank themselves.
    SetInitialised(ok);
    return ok;
}

bool CComponentAudio::PostInit(std::uint32_t initValue)
{
    if (!IClientComponent::PostInit(initValue))
        return false;
    CClientEntity* owner = GetOwner();
    if (auto* animation = owner ? dynamic_cast<CComponentAnimationClient*>(owner->GetComponent(COMPONENT_ANIMATION))
                                : nullptr) {
        animation->AddEventListener(this, Anim::ANIM_CHANNEL_AUDIO);
        // Set only after a real registration, so Deinit knows whether there is a listener to
        // remove.
        listening = true;
    }
    const CComponentAudioDef* def = AudioDef();
    if (def && !def->emitterSound.empty() && bank && owner) {
        emitter = bank->PlayTracked(def->emitterSound.c_str(), owner->GetSmoothedPosition(), def->emitterLoop, 1.0f,
                                    1.0f, 1.0f);
        // Silent until a snapshot says the entity is active.
        if (emitter)
            emitter->SetVolumeImmediate(0.0f);
    }
    if (def && !def->creationSound.empty())
        PlaySound(def->creationSound.c_str());
    return true;
}

// Each step clears what it undid, so the second run from the destructor finds no listener, emitter
// or bank left.
void CComponentAudio::Deinit()
{
    if (listening) {
        CClientEntity* owner = GetOwner();
        if (auto* animation = owner
                                  ? dynamic_cast<CComponentAnimationClient*>(owner->GetComponent(COMPONENT_ANIMATION))
                                  : nullptr)
            animation->RemoveEventListener(this);
        listening = false;
    }
    // Must come before the bank is reset: the emitter is an adapter inside the bank and dies with
    // it.
    if (emitter && bank)
        bank->StopPlayer(emitter, kEmitterStopFade);
    emitter = nullptr;
    bank.reset();
    IClientComponent::Deinit();
}

void CComponentAudio::Update(float dt)
{
    IClientComponent::Update(dt);
    if (emitter) {
        // The target is set before the emitter's update, which is the step that moves it there.
        if (const CClientEntity* owner = GetOwner())
            emitter->SetTargetPosition(owner->GetSmoothedPosition());
        emitter->Update(dt);
    }
}

void CComponentAudio::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    const bool active = IsActive(state);
    if (emitter) {
        // Acts on changes only, so a running fade is not restarted by every snapshot. lastActive
        // starts false: the states active, active, inactive give one fade in, nothing, then one
        // fade out.
        if (active != lastActive) {
            if (active) {
                // An earlier fade out ends in the stopped state, so the emitter is set playing
                // again before its volume rises.
                emitter->SetState(Audio::AUDIO_PLAYER_PLAYING);
                emitter->FadeTo(1.0f, kEmitterFadeIn, Audio::AUDIO_PLAYER_NONE);
            } else {
                emitter->FadeTo(0.0f, kEmitterFadeOut, Audio::AUDIO_PLAYER_STOPPED);
            }
        }
        // Places the emitter at the snapshot's own unpacked position, so a teleport is not heard
        // as a fast movement.
        if (teleported)
            emitter->PlaceAt(UnpackVector3Short(state.position));
    }
    // Recorded even without an emitter.
    lastActive = active;
}

void CComponentAudio::OnDestroyed(bool withEffects)
{
    IClientComponent::OnDestroyed(withEffects);
    const CComponentAudioDef* def = AudioDef();
    if (def && !def->deathSound.empty())
        PlaySound(def->deathSound.c_str());
}

void CComponentAudio::OnAnimEvent(const Anim::SAnimEvent& event)
{
    if (event.type != Anim::ANIM_EVENT_PLAY_SOUND)
        return;
    const CClientEntity* owner = GetOwner();
    if (!owner || !owner->IsVisibleFor(GetEnvironmentEffectsFlagStandin()))
        return;
    // The text comes from a graph file: bounded by its own buffer.
    char name[sizeof(event.params) + 1] = {};
    // Copies at most the size of params into a zeroed buffer one byte longer, so a text that fills
    // params with no terminator still ends in a zero.
    for (std::size_t i = 0; i < sizeof(event.params) && event.params[i] != '\0'; ++i)
        name[i] = event.params[i];
    if (name[0] != '\0')
        PlaySound(name);
}

bool CComponentAudio::IsLocalPlayerSound() const
{
    const CClientEntity* owner = GetOwner();
    const CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    if (!world)
        return false;
    const std::uint16_t local = world->GetLocalEntityId();
    // The kNoEntity test comes first: with no local player, an owner or parent id of kNoEntity
    // would otherwise count as a match.
    return local != CClientEntity::kNoEntity && (local == owner->GetId() || local == owner->GetParentId());
}

bool CComponentAudio::PlaySound(const char* name)
{
    const CClientEntity* owner = GetOwner();
    if (!bank || !name || !owner)
        return false;
    return bank->PlayAt(name, IsLocalPlayerSound(), owner->GetSmoothedPosition(), 1.0f, 1.0f, 1.0f);
}

// Entities that are not players sound on every client that gets here; a player's entity needs a
// world whose local id equals its own.
void CComponentAudio::OnTakeDamage()
{
    const CClientEntity* owner = GetOwner();
    if (!owner)
        return;
    if (owner->IsPlayer()) {
        const CClientWorld* world = owner->GetWorld();
        if (!world || world->GetLocalEntityId() != owner->GetId())
            return;
    }
    PlaySound("ON_TAKE_DAMAGE");
}

void CComponentAudio::OnPlayerDead() { PlaySound("ON_PLAYER_DEAD"); }

void CComponentAudio::OnPickup() { PlaySound("ON_PICKUP"); }

void CComponentAudio::OnUse() { PlaySound("ON_USE"); }
