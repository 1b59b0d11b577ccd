#pragma once
// Where each writer puts its part of an entity's state: one name per bit of
// the two flag words and per field the components fill. The client reads the
// same bits, so a bit moves here or nowhere.

#include "game/world/SnapshotRecords.h"

#include <cstddef>
#include <cstdint>

namespace SnapshotLayout {

// First flag word (offset 0): the entity's own bits and its components'.
inline constexpr std::uint32_t kWord0Active = 0x1;
inline constexpr std::uint32_t kWord0Visible = 0x2;
inline constexpr std::uint32_t kWord0PhysicEnabled = 0x4;
inline constexpr std::uint32_t kWord0Aiming = 0x8;
inline constexpr std::uint32_t kWord0Invulnerable = 0x10;
inline constexpr std::uint32_t kWord0Red = 0x20;
inline constexpr std::uint32_t kWord0Dead = 0x40;
inline constexpr std::uint32_t kWord0OffScreenArrow = 0x1000;
// The customization choices a player has made.
inline constexpr std::uint32_t kWord0ForcedAttach1 = 0x2000;
inline constexpr std::uint32_t kWord0ForcedTexture1 = 0x4000;
inline constexpr std::uint32_t kWord0ForcedAttach2 = 0x8000;
inline constexpr std::uint32_t kWord0ForcedTexture2 = 0x10000;
inline constexpr std::uint32_t kWord0AmbushRunning = 0x20000;
inline constexpr std::uint32_t kWord0ForSale = 0x40000;
inline constexpr std::uint32_t kWord0Teleport0 = 0x100000;
inline constexpr std::uint32_t kWord0Teleport1 = 0x200000;
inline constexpr std::uint32_t kWord0Appearing = 0x2000000;
inline constexpr std::uint32_t kWord0Ghost = 0x4000000;
inline constexpr std::uint32_t kWord0ActivationPending = 0x8000000;
inline constexpr std::uint32_t kWord0Picked = 0x10000000;
inline constexpr std::uint32_t kWord0LagCorrection = 0x20000000;
inline constexpr std::uint32_t kWord0Refreshed = 0x40000000;

// Second flag word (offset 4): the brains' bits and the attachment.
inline constexpr std::uint32_t kWord1Feared = 0x1;
inline constexpr std::uint32_t kWord1Stunned = 0x2;
inline constexpr std::uint32_t kWord1Charmed = 0x4;
inline constexpr std::uint32_t kWord1OtherSpecialState = 0x8;
inline constexpr std::uint32_t kWord1SpecialStateMask = 0xF;
inline constexpr std::uint32_t kWord1Frenzy = 0x10;
inline constexpr std::uint32_t kWord1RoomLocked = 0x80;
inline constexpr std::uint32_t kWord1LaserAlerted = 0x200;
inline constexpr std::uint32_t kWord1PlayerHidden = 0x400;
inline constexpr std::uint32_t kWord1PvpHit0 = 0x2000;
inline constexpr std::uint32_t kWord1PvpHit1 = 0x4000;
inline constexpr std::uint32_t kWord1Chatting = 0x8000;
inline constexpr std::uint32_t kWord1InMenu = 0x10000;
inline constexpr std::uint32_t kWord1WaitingDead = 0x20000;
inline constexpr std::uint32_t kWord1Using = 0x40000;
inline constexpr std::uint32_t kWord1EmoteLol = 0x80000;
inline constexpr std::uint32_t kWord1EmoteOmg = 0x100000;
inline constexpr std::uint32_t kWord1EmoteWtf = 0x200000;
inline constexpr std::uint32_t kWord1FollowParent = 0x2000000;
inline constexpr std::uint32_t kWord1RotateWithParent = 0x4000000;

// The component fields: the wire offset and the record member behind it.
inline constexpr std::size_t kFlagsOffset = 0;
inline constexpr std::size_t kFlags2Offset = 4;
inline constexpr std::size_t kVelocityOffset = 8;
inline constexpr std::size_t kAnimationOffset = 12;
inline constexpr std::size_t kCustomizationOffset = 16;
inline constexpr std::size_t kBuffOffset = 20;
inline constexpr std::size_t kHealthOffset = 24;
inline constexpr std::size_t kHealthStatOffset = 28;
inline constexpr std::size_t kAuxiliaryIdOffset = 46;
inline constexpr std::size_t kPickupKeyOffset = 48;
inline constexpr std::size_t kRadiusHalfOffset = 52;
inline constexpr std::size_t kSpecialKindOffset = 54;
inline constexpr std::size_t kWeaponByteOffset = 58;

inline constexpr auto kFlags = &SNetEntityState::flags;
inline constexpr auto kFlags2 = &SNetEntityState::flags2;
inline constexpr auto kVelocity = &SNetEntityState::packedVector;
inline constexpr auto kAnimation = &SNetEntityState::word12;
inline constexpr auto kCustomization = &SNetEntityState::word16;
inline constexpr auto kBuff = &SNetEntityState::word20;
inline constexpr auto kHealth = &SNetEntityState::health;
inline constexpr auto kHealthStat = &SNetEntityState::healthStat;
inline constexpr auto kAuxiliaryId = &SNetEntityState::value46;
inline constexpr auto kPickupKey = &SNetEntityState::itemKey;
inline constexpr auto kRadiusHalf = &SNetEntityState::half52;
inline constexpr auto kSpecialKind = &SNetEntityState::value54;
inline constexpr auto kWeaponByte = &SNetEntityState::byte58;
// A bumper carries no customization: its last bumped id and bump counter
// (BUMPER) share the customization's word.
inline constexpr auto kBumpState = &SNetEntityState::word16;

// The owner entry's component word that carries the customization choices.
inline constexpr auto kOwnerCustomization = &SNetOwnerEntry::word4;

// The record's own names for the entity's bits must agree.
static_assert(SNetEntityState::kFlagActive == kWord0Active && SNetEntityState::kFlagVisible == kWord0Visible &&
              SNetEntityState::kFlagAiming == kWord0Aiming && SNetEntityState::kFlagTeleport0 == kWord0Teleport0 &&
              SNetEntityState::kFlagTeleport1 == kWord0Teleport1 &&
              SNetEntityState::kFlagAppearing == kWord0Appearing &&
              SNetEntityState::kFlagLagCorrection == kWord0LagCorrection &&
              SNetEntityState::kFlagRefreshed == kWord0Refreshed &&
              SNetEntityState::kFlag2FollowParent == kWord1FollowParent &&
              SNetEntityState::kFlag2RotateWithParent == kWord1RotateWithParent);

} // namespace SnapshotLayout
