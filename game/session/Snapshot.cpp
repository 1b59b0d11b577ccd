/*
 * Collects the entities, player slots and removal lists of one tick and can fill its gaps from an
 * earlier snapshot. The entity vector stays sorted by id: Find searches it by halves,
 * AddEntityState inserts in place and CarryForward merges two such vectors in one pass.
 * CarryForward reads the removal lists, so they have to be filled before it runs. Reset starts the
 * next tick and clears the refusal count that AddEntityState and CarryForward share.
 */
#include "game/session/Snapshot.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<std::uint16_t>& list, std::uint16_t id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

} // namespace

std::uint32_t CSnapshot::TickCountToMilliseconds(std::int64_t ticks)
{
    // Rounded to the nearest millisecond, flooring below zero too.
    const std::int64_t scaled = ticks * 1000 + 15;
    // The 15 added above is half the divisor, so tick 1 gives 33 and tick 2 gives 67. Division
    // truncates toward zero, so negative values are rounded up in magnitude first: -1 gives -33.
    const std::int64_t ms = scaled >= 0 ? scaled / 30 : -((-scaled + 29) / 30);
    return static_cast<std::uint32_t>(ms);
}

std::uint32_t CSnapshot::MillisecondsBetween(std::uint16_t from, std::uint16_t to)
{
    // The 16-bit cast carries the difference across the wrap: from 65535 to 1 is 2 ticks.
    // Subtracting two rounded times then gives 2184567 - 2184500 = 67 ms.
    const auto ticks = static_cast<std::uint16_t>(to - from);
    return TickCountToMilliseconds(static_cast<std::int64_t>(from) + ticks) - TickToMilliseconds(from);
}

void CSnapshot::Reset(std::uint16_t newTick, std::uint16_t newAckInput, std::uint16_t newInputEpoch,
                      std::uint16_t newWorldInstance)
{
    tick = newTick;
    sequence = TickToMilliseconds(newTick);
    complete = false;
    ackInput = newAckInput;
    inputEpoch = newInputEpoch;
    worldInstance = newWorldInstance;
    worldHeader = SSnapshotHeader();
    localBlock = SNetPlayerBlock();
    localState = SNetEntityState();
    entities.clear(); // the capacity stays for the next tick
    for (SPlayerEntry& player : players)
        player = SPlayerEntry();
    left.clear();
    destroyed.clear();
    killed.clear();
    refused = 0;
}

std::vector<CSnapshot::SEntityEntry>::const_iterator CSnapshot::Find(std::uint16_t id) const
{
    const auto at = std::lower_bound(entities.begin(), entities.end(), id,
                                     [](const SEntityEntry& entry, std::uint16_t key) { return entry.id < key; });
    return at != entities.end() && at->id == id ? at : entities.end();
}

bool CSnapshot::HasEntity(std::uint16_t id) const
{
    return Find(id) != entities.end();
}

bool CSnapshot::UpdateEntityState(std::uint16_t id, SNetEntityState& out) const
{
    const auto at = Find(id);
    if (at == entities.end())
        return false;
    out = at->state;
    return true;
}

bool CSnapshot::AddEntityState(std::uint16_t id, const SNetEntityState& state, std::uint32_t stamp)
{
    if (entities.capacity() == 0)
        entities.reserve(256);
    const auto at = std::lower_bound(entities.begin(), entities.end(), id,
                                     [](const SEntityEntry& entry, std::uint16_t key) { return entry.id < key; });
    // Replacing comes before the capacity test, so a known id is still updated when the snapshot
    // is full.
    if (at != entities.end() && at->id == id) {
        at->state = state;
        at->stamp = stamp;
        return true;
    }
    if (entities.size() >= kMaxEntities) {
        ++refused;
        return false;
    }
    entities.insert(at, SEntityEntry{id, state, stamp});
    return true;
}

bool CSnapshot::AddToList(std::vector<std::uint16_t>& list, std::uint16_t id)
{
    if (list.size() >= kMaxListIds || Contains(list, id))
        return false;
    list.push_back(id);
    return true;
}

bool CSnapshot::IsListed(std::uint16_t id) const
{
    return Contains(left, id) || Contains(destroyed, id) || Contains(killed, id);
}

void CSnapshot::SetLocalPlayerState(const SNetPlayerBlock& block, const SNetEntityState& state)
{
    localBlock = block;
    localState = state;
}

bool CSnapshot::SetPlayerEntry(int slot, const char16_t* name, const SNetOwnerEntry& owner)
{
    if (slot < 0 || slot >= kPlayerSlots)
        return false;
    SPlayerEntry& entry = players[slot];
    // Cleared first, so a shorter name leaves nothing of the old one and the last unit stays zero.
    entry = SPlayerEntry();
    entry.present = true;
    for (int i = 0; name && i < kPlayerNameUnits - 1 && name[i] != 0; ++i)
        entry.name[i] = name[i];
    entry.owner = owner;
    return true;
}

void CSnapshot::CarryForward(const CSnapshot& previous)
{
    if (&previous == this || previous.entities.empty())
        return;
    // The ids the lists name, sorted once, so that the merge stays linear.
    std::vector<std::uint16_t> named;
    named.reserve(left.size() + destroyed.size() + killed.size());
    named.insert(named.end(), left.begin(), left.end());
    named.insert(named.end(), destroyed.begin(), destroyed.end());
    named.insert(named.end(), killed.begin(), killed.end());
    std::sort(named.begin(), named.end());

    // With own ids 2 and 5, old ids 1, 2 and 7, and 7 listed, the result is 1, 2, 5, where 2 is
    // this snapshot's entry.
    std::vector<SEntityEntry> merged;
    merged.reserve(std::min(kMaxEntities, entities.size() + previous.entities.size()));
    auto own = entities.begin();
    for (const SEntityEntry& old : previous.entities) {
        while (own != entities.end() && own->id < old.id)
            merged.push_back(*own++);
        // The own entry wins; it is added by a later round or by the final insert.
        if (own != entities.end() && own->id == old.id)
            continue;
        if (std::binary_search(named.begin(), named.end(), old.id))
            continue;
        // Counts the own entries still waiting, so an old one never takes their room.
        if (merged.size() + static_cast<std::size_t>(entities.end() - own) >= kMaxEntities) {
            ++refused;
            continue;
        }
        merged.push_back(old);
    }
    merged.insert(merged.end(), own, entities.end());
    entities.swap(merged);
}
