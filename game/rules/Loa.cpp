/*
 * Keeps a charge between 0 and 100 and sends a message when AddCharge fills it.
 */
#include "game/rules/Loa.h"

#include "core/math/MathUtils.h"
#include "game/components/ComponentStats.h"
#include "game/rules/ComponentLoa.h"
#include "game/world/SnapshotRecords.h"

#include <algorithm>

void CLoa::WriteSpawnData(SNetPlayerBlock& block)
{
    block.value104 = static_cast<std::uint16_t>(RoundToUnsigned(charge));
}

void CLoa::AddCharge(float amount)
{
    if (CComponentStats* stats = CComponentStats::Of(holder.GetEntity()))
        amount *= stats->GetStat(STAT_JUVOMULTIPLIER);
    // Read before the change, so gains at full charge send nothing; after a drop, refilling sends
    // it again.
    const bool wasFull = charge >= kMaxCharge;
    SetValue(charge + amount);
    if (!wasFull && charge >= kMaxCharge)
        holder.SendGodMessage(CComponentLoa::kMessagePleased);
}

void CLoa::SetValue(float value) { charge = std::clamp(value, 0.0f, kMaxCharge); }
