/*
 * Passes play time, snapshot values and one command on to the player's profile, which is looked up
 * at each call; without one, only the timer moves.
 */
#include "game/session/ProfileSync.h"

#include "game/session/PlayerProfile.h"
#include "game/session/Snapshot.h"

CPlayerProfile* CProfileSync::Profile() const { return profile ? profile : GetPlayerProfile(); }

void CProfileSync::Update(float dt)
{
    sinceSave += dt;
    if (sinceSave <= kAutosaveSeconds)
        return;
    // Restarts even when no profile takes the request, and drops the excess: 30.02 seconds becomes
    // 0, not 0.02.
    sinceSave = 0.0f;
    if (CPlayerProfile* target = Profile())
        target->RequestSave();
}

void CProfileSync::OnProfileUpdate(const CSnapshot& snapshot)
{
    CPlayerProfile* target = Profile();
    if (!target)
        return;
    const SNetPlayerBlock& block = snapshot.GetHeader();
    target->SetGold(block.gold);
    // The snapshot's 16-bit count, capped like every other medal count.
    target->SetMedals(block.value78);
}

void CProfileSync::OnOnlineCommand(std::uint16_t commandId, const std::uint8_t*, std::size_t)
{
    if (commandId != kSaveCommand)
        return;
    if (CPlayerProfile* target = Profile())
        target->RequestSave();
}
