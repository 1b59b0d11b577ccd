#pragma once
// Which bits of an entity's snapshot record each writer owns: a writer's bits
// are those it changes on a cleared or a filled record, so two writers that
// touch one bit would overwrite each other on the client.

#include "game/world/SnapshotRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace TestSupport {

using SnapshotBits = std::array<std::uint8_t, sizeof(SNetEntityState)>;

// Which bits of the record a writer changes: set on a cleared record or
// cleared on a filled one.
template <typename Write>
SnapshotBits TouchedBits(Write&& write)
{
    SNetEntityState cleared;
    SNetEntityState filled;
    std::memset(&cleared, 0x00, sizeof cleared);
    std::memset(&filled, 0xFF, sizeof filled);
    write(cleared);
    write(filled);
    SnapshotBits touched{};
    const auto* zero = reinterpret_cast<const std::uint8_t*>(&cleared);
    const auto* ones = reinterpret_cast<const std::uint8_t*>(&filled);
    for (std::size_t i = 0; i < touched.size(); ++i)
        touched[i] = static_cast<std::uint8_t>(zero[i] | static_cast<std::uint8_t>(~ones[i]));
    return touched;
}

template <typename Field>
void MarkField(SnapshotBits& bits, const Field SNetEntityState::*member, std::uint64_t mask = ~0ull)
{
    SNetEntityState probe;
    const std::size_t offset = reinterpret_cast<const std::uint8_t*>(&(probe.*member)) -
                               reinterpret_cast<const std::uint8_t*>(&probe);
    for (std::size_t i = 0; i < sizeof(Field); ++i)
        bits[offset + i] |= static_cast<std::uint8_t>(mask >> (8 * i));
}

// What the entity writes itself, around its components.
inline SnapshotBits EntityOwnBits()
{
    SnapshotBits bits{};
    MarkField(bits, &SNetEntityState::flags,
              SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible | SNetEntityState::kFlagAiming |
                  SNetEntityState::kFlagTeleport0 | SNetEntityState::kFlagTeleport1 |
                  SNetEntityState::kFlagAppearing | SNetEntityState::kFlagLagCorrection |
                  SNetEntityState::kFlagRefreshed);
    MarkField(bits, &SNetEntityState::flags2,
              SNetEntityState::kFlag2FollowParent | SNetEntityState::kFlag2RotateWithParent);
    MarkField(bits, &SNetEntityState::position);
    MarkField(bits, &SNetEntityState::archetypeId);
    MarkField(bits, &SNetEntityState::yaw);
    MarkField(bits, &SNetEntityState::yawSpeed);
    MarkField(bits, &SNetEntityState::parentId);
    MarkField(bits, &SNetEntityState::creationLevel);
    MarkField(bits, &SNetEntityState::directionIndex);
    MarkField(bits, &SNetEntityState::team);
    MarkField(bits, &SNetEntityState::ownerPlayerIndex);
    return bits;
}

// The bytes and masks both hold, as text; empty when they share none.
inline std::string Overlap(const SnapshotBits& a, const SnapshotBits& b)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] & b[i])
            out << " byte " << i << " mask 0x" << std::hex << int(a[i] & b[i]) << std::dec;
    return out.str();
}

} // namespace TestSupport
