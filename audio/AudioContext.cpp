/*
 * Creates emitters and decides when they die. CreateSound checks a new sound against the repeat
 * windows; PlaySound then puts the emitter on the one-shot list, while StopAfterFade puts one on
 * the fading list. Update advances both lists and destroys what has finished, then ages the
 * windows. allPlayers also holds emitters that callers update themselves. DestroyPlayer takes an
 * emitter off the lists and out of the windows before deleting it, so that no later walk meets a
 * dead pointer.
 */
#include "audio/AudioContext.h"

#include "audio/AudioManager.h"
#include "audio/SoundEmitter.h"
#include "core/math/MathUtils.h"

#include <algorithm>
#include <new>

namespace Audio {

CAudioContext::~CAudioContext() { Clear(); }

bool CAudioContext::Init()
{
    // Starting from an empty state makes Init repeatable.
    Clear();
    ready = true;
    return true;
}

void CAudioContext::Clear()
{
    // DestroyAll deletes one-shot and fading emitters; what is left in allPlayers afterwards is
    // tracked by callers, and clearing the list forgets those without deleting them.
    DestroyAll();
    allPlayers.clear();
    ready = false;
}

void CAudioContext::DestroyAll()
{
    // The arrays are emptied first: DestroyPlayer walks them.
    std::vector<CSoundEmitter*> oneShots;
    oneShots.swap(oneShotPlayers);
    std::vector<SFadingPlayer> fading;
    fading.swap(fadingPlayers);
    for (CSoundEmitter* player : oneShots)
        DestroyPlayer(player);
    for (const SFadingPlayer& entry : fading)
        DestroyPlayer(entry.player);
    // Windows may still name tracked emitters, which the loops above did not touch.
    recentByEffect.clear();
    recentByOwner.clear();
}

void CAudioContext::SetListenerPosition(const CVector3& position)
{
    listener.position = position;
    // The inverse is recomputed on the next request, so several moves in one frame cost a single
    // inversion.
    inverseValid = false;
}

const CTransform& CAudioContext::GetListenerInverse()
{
    if (!inverseValid) {
        listenerInverse = listener.GetInverse();
        inverseValid = true;
    }
    return listenerInverse;
}

void CAudioContext::Update(float dt)
{
    // A step of about zero gives zero velocity instead of a division by zero.
    if (CompareFloats(dt, 0.0f, GetEpsilon()) == 0) {
        listenerVelocity = CVector3();
    } else {
        CTransform moved;
        // The listener's move is taken relative to its previous transform and divided by the step:
        // 0.1 units in 0.02 seconds is 5 units per second.
        previousListener.GetInverse().Combine(moved, listener);
        listenerVelocity = moved.position / dt;
    }
    previousListener = listener;

    for (std::size_t i = 0; i < oneShotPlayers.size();) {
        CSoundEmitter* player = oneShotPlayers[i];
        player->Update(dt);
        if (player->GetState() == AUDIO_PLAYER_STOPPED) {
            // Erased before DestroyPlayer, and the index stays put because the next emitter has
            // moved into this place.
            oneShotPlayers.erase(oneShotPlayers.begin() + static_cast<std::ptrdiff_t>(i));
            DestroyPlayer(player);
        } else {
            ++i;
        }
    }
    for (std::size_t i = 0; i < fadingPlayers.size();) {
        SFadingPlayer& entry = fadingPlayers[i];
        entry.player->Update(dt);
        entry.timeLeft -= dt;
        if (entry.timeLeft <= 0.0f) {
            // The pointer is copied out first: the erase below leaves the entry reference naming
            // something else.
            CSoundEmitter* player = entry.player;
            fadingPlayers.erase(fadingPlayers.begin() + static_cast<std::ptrdiff_t>(i));
            DestroyPlayer(player);
        } else {
            ++i;
        }
    }
    // The time is tested before it is reduced, so a window that runs out in this update is removed
    // in the next one. A sound can therefore be limited slightly longer than the 66 ms, depending
    // on the frame time.
    for (auto it = recentByEffect.begin(); it != recentByEffect.end();) {
        if (CompareFloats(it->second.timeLeft, 0.0f, GetEpsilon()) > 0) {
            it->second.timeLeft -= dt;
            ++it;
        } else {
            it = recentByEffect.erase(it);
        }
    }
    for (auto it = recentByOwner.begin(); it != recentByOwner.end();) {
        if (CompareFloats(it->second.timeLeft, 0.0f, GetEpsilon()) > 0) {
            it->second.timeLeft -= dt;
            ++it;
        } else {
            it = recentByOwner.erase(it);
        }
    }
}

namespace {

// Whether a new sound of the given audibility may start beside the window's
// sound: a louder one silences the old one; otherwise it is refused.
template <typename Map, typename Key>
bool PassesWindow(CAudioContext& context, Map& windows, const Key& key, float audibility)
{
    const auto found = windows.find(key);
    if (found == windows.end())
        return true;
    // Equal loudness is refused: 0.5 against 0.5 fails, 0.6 against 0.5 passes.
    if (!(audibility > found->second.audibility))
        return false;
    // The pointer is saved first because UnregisterLimits may erase this very entry and invalidate
    // the iterator; that is also why the erase below goes by key.
    CSoundEmitter* cut = found->second.player;
    context.UnregisterLimits(cut);
    // Still in the map when it no longer names its player's keys.
    windows.erase(key);
    // The old sound is muted, not destroyed: it stays with whoever updates it until it ends there.
    if (cut)
        cut->SetVolume(0.0f);
    return true;
}

} // namespace

CSoundEmitter* CAudioContext::CreateSound(std::uint32_t ownerLow, std::uint32_t ownerHigh, std::int32_t sound,
                                          const CVector3& position, float radius, float volume, float pitch,
                                          std::uint32_t priority, std::uint32_t flags)
{
    // A non-positional sound counts as being at the listener, so its audibility is the curve's
    // start level, 1, times the volume. With no manager audibility is 0, and such a sound cannot
    // pass an open window.
    const float distance = (flags & AUDIO_PLAYER_NOT_POSITIONAL) ? 0.0f : (position - listener.position).Length();
    const float audibility = (manager ? manager->GetCurveAttenuation(radius, distance) : 0.0f) * volume;
    const bool limited = (flags & AUDIO_PLAYER_NOT_LIMITED) == 0;
    const bool owned = IsValidOwner(ownerLow, ownerHigh);
    const std::uint64_t ownerKey = OwnerKey(ownerLow, ownerHigh);
    if (limited) {
        if (!PassesWindow(*this, recentByEffect, static_cast<std::uint32_t>(sound), audibility))
            return nullptr;
        if (owned && !PassesWindow(*this, recentByOwner, ownerKey, audibility))
            return nullptr;
    }

    auto* emitter = new (std::nothrow) CSoundEmitter(manager, this);
    if (!emitter)
        return nullptr;
    // The emitter joins allPlayers and the windows after it has opened, so a failure needs no more
    // than the delete.
    if (!emitter->OpenSound(ownerLow, ownerHigh, sound, priority, flags)) {
        delete emitter;
        return nullptr;
    }
    emitter->SetPosition(position);
    emitter->SetRadius(radius);
    emitter->SetVolume(volume);
    emitter->SetPitch(pitch);
    emitter->SetState(AUDIO_PLAYER_PLAYING);
    allPlayers.push_back(emitter);
    if (limited) {
        // Overwrites any window under the same key and restarts its time. Unlimited sounds open no
        // window, so they do not hold back later ones either.
        recentByEffect[static_cast<std::uint32_t>(sound)] = {emitter, kRepeatWindowSeconds, audibility};
        if (owned)
            recentByOwner[ownerKey] = {emitter, kRepeatWindowSeconds, audibility};
    }
    return emitter;
}

bool CAudioContext::PlaySound(std::uint32_t ownerLow, std::uint32_t ownerHigh, std::int32_t sound,
                              const CVector3& position, float radius, float volume, float pitch,
                              std::uint32_t priority, std::uint32_t flags)
{
    // A refused or failed sound is dropped silently; the result is true all the same.
    if (CSoundEmitter* emitter =
            CreateSound(ownerLow, ownerHigh, sound, position, radius, volume, pitch, priority, flags))
        oneShotPlayers.push_back(emitter);
    return true;
}

bool CAudioContext::PlaySoundAtListener(std::uint32_t ownerLow, std::uint32_t ownerHigh, std::int32_t sound,
                                        float volume, float pitch, std::uint32_t priority)
{
    // Position and radius are fillers: the flag makes the distance 0, where radius 1 gives full
    // level, so audibility equals the volume.
    return PlaySound(ownerLow, ownerHigh, sound, CVector3(), 1.0f, volume, pitch, priority,
                     AUDIO_PLAYER_NOT_POSITIONAL);
}

bool CAudioContext::PlaySound2D(std::uint32_t ownerLow, std::uint32_t ownerHigh, std::int32_t sound,
                                std::uint32_t priority)
{
    return PlaySound(ownerLow, ownerHigh, sound, CVector3(), 1.0f, 1.0f, 1.0f, priority, AUDIO_PLAYER_NOT_POSITIONAL);
}

bool CAudioContext::PlaySoundAt(std::uint32_t ownerLow, std::uint32_t ownerHigh, std::int32_t sound,
                                const CVector3& position, float radius, std::uint32_t priority, std::uint32_t flags)
{
    return PlaySound(ownerLow, ownerHigh, sound, position, radius, 1.0f, 1.0f, priority, flags);
}

CSoundEmitter* CAudioContext::CreateTrackedSound(std::uint32_t ownerLow, std::uint32_t ownerHigh,
                                                 std::int32_t sound, std::uint32_t priority, std::uint32_t flags)
{
    // Starting values for the caller to replace. The repeat limit is judged with them, before the
    // caller can set its own.
    return CreateSound(ownerLow, ownerHigh, sound, CVector3(), 5.0f, 1.0f, 1.0f, priority, flags);
}

void CAudioContext::StopAfterFade(CSoundEmitter* player, float seconds)
{
    if (!player)
        return;
    // The fade and the entry's countdown share this time. With 0 seconds the emitter is destroyed
    // in the next Update. From here on the context updates the player, so the caller should stop
    // doing so.
    const float time = MaxFloat(seconds, 0.0f);
    player->FadeOut(time, AUDIO_PLAYER_NONE);
    fadingPlayers.push_back({player, time});
}

void CAudioContext::DestroyPlayer(CSoundEmitter* player)
{
    if (!player)
        return;
    const auto found = std::find(allPlayers.begin(), allPlayers.end(), player);
    if (found != allPlayers.end())
        allPlayers.erase(found);
    // A player destroyed early must not stay behind in the arrays the update walks.
    const auto oneShot = std::find(oneShotPlayers.begin(), oneShotPlayers.end(), player);
    if (oneShot != oneShotPlayers.end())
        oneShotPlayers.erase(oneShot);
    const auto fading = std::find_if(fadingPlayers.begin(), fadingPlayers.end(),
                                     [player](const SFadingPlayer& entry) { return entry.player == player; });
    if (fading != fadingPlayers.end())
        fadingPlayers.erase(fading);
    // Has to come before the delete, since it reads the sound and owner from the player.
    UnregisterLimits(player);
    delete player;
}

void CAudioContext::UnregisterLimits(const CSoundEmitter* player)
{
    if (!player)
        return;
    const auto effect = recentByEffect.find(static_cast<std::uint32_t>(player->GetSound()));
    // The pointer is compared because a newer sound may have taken over the window under the same
    // key; that one must stay.
    if (effect != recentByEffect.end() && effect->second.player == player)
        recentByEffect.erase(effect);
    const auto owner = recentByOwner.find(OwnerKey(player->GetOwnerLow(), player->GetOwnerHigh()));
    if (owner != recentByOwner.end() && owner->second.player == player)
        recentByOwner.erase(owner);
}

void CAudioContext::DrawDebug(IDbgDraw& drawer) const
{
    for (const CSoundEmitter* player : allPlayers)
        player->DrawDebug(drawer);
}

} // namespace Audio
