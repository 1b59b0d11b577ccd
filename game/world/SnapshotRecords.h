#pragma once
// The records the server writes into each client's snapshot and the client
// reads back: the state of one entity, the local player block, the owner part
// of a player entry and the world header. Each has a fixed little-endian
// layout on the wire, written and read field by field; the field comments
// give the wire offsets. Fields named after their offset are the components'
// to fill.

#include <cstddef>
#include <cstdint>

struct SNetEntityState {
    static constexpr std::size_t kSize = 60;

    // Flags word bits the entity itself sets; components add their own.
    static constexpr std::uint32_t kFlagActive = 0x1;
    static constexpr std::uint32_t kFlagVisible = 0x2;
    static constexpr std::uint32_t kFlagAiming = 0x8;
    static constexpr std::uint32_t kFlagTeleport0 = 0x100000;
    static constexpr std::uint32_t kFlagTeleport1 = 0x200000;
    static constexpr std::uint32_t kFlagAppearing = 0x2000000;
    static constexpr std::uint32_t kFlagLagCorrection = 0x20000000;
    static constexpr std::uint32_t kFlagRefreshed = 0x40000000;
    // Second flags word.
    static constexpr std::uint32_t kFlag2FollowParent = 0x2000000;
    static constexpr std::uint32_t kFlag2RotateWithParent = 0x4000000;

    SNetEntityState();

    std::uint32_t flags;          // 0
    std::uint32_t flags2;         // 4
    std::uint32_t packedVector;   // 8, PackVector3Packed32
    std::uint32_t word12;         // 12
    std::uint32_t word16;         // 16
    std::uint32_t word20;         // 20
    std::uint32_t health;         // 24
    std::uint32_t healthStat;     // 28
    std::int16_t position[3];     // 32, PackVector3Short
    std::uint16_t archetypeId;    // 38
    std::uint16_t yaw;            // 40, half
    std::uint16_t yawSpeed;       // 42, half, radians per second
    std::uint16_t parentId;       // 44
    std::uint16_t value46;        // 46
    std::uint16_t itemKey;        // 48
    std::uint16_t creationLevel;  // 50
    std::uint16_t half52;         // 52
    std::int16_t value54;         // 54
    std::uint8_t directionIndex;  // 56
    std::uint8_t team;            // 57
    std::uint8_t byte58;          // 58
    std::uint8_t ownerPlayerIndex; // 59

    void Write(std::uint8_t out[kSize]) const;
    // False, record unchanged, when fewer than kSize bytes are given.
    bool Read(const std::uint8_t* data, std::size_t size);

    // Whether the entity changed for its client: the fields most likely to
    // differ come first, and value54 takes no part.
    bool operator==(const SNetEntityState& other) const;
    bool operator!=(const SNetEntityState& other) const { return !(*this == other); }
};

struct SNetPlayerBlock {
    static constexpr std::size_t kSize = 108;
    static constexpr int kSlotCount = 12;

    SNetPlayerBlock();

    std::uint32_t gold;                   // 0
    std::uint16_t itemIds[kSlotCount];    // 4, 0xFFFF empty
    std::uint16_t itemKeys[kSlotCount];   // 28
    std::uint16_t itemLevels[kSlotCount]; // 52
    std::uint16_t movementSpeed;          // 76, half
    std::uint16_t value78;                // 78
    std::uint16_t heldItemId;             // 80, 0xFFFF none
    std::uint16_t heldItemLevel;          // 82
    std::uint16_t heldItemKey;            // 84
    std::uint8_t byte86;                  // 86
    std::uint8_t byte87;                  // 87
    std::uint16_t entityId;               // 88
    std::uint8_t extraLives;              // 90
    std::uint8_t attackRate;              // 91, fraction of the maximum times 255
    std::uint16_t healthStat;             // 92
    std::uint16_t damageStat;             // 94
    std::uint8_t castSlots[2];            // 96
    std::uint8_t bytes98[2];              // 98
    std::uint16_t value100;               // 100
    std::uint16_t focusEntityId;          // 102
    std::uint16_t value104;               // 104
    std::uint8_t levelByte;               // 106
    std::uint8_t godIndex;                // 107

    void Write(std::uint8_t out[kSize]) const;
    bool Read(const std::uint8_t* data, std::size_t size);
};

struct SNetOwnerEntry {
    static constexpr std::size_t kSize = 44;
    static constexpr std::uint8_t kFlagDead = 0x1;
    static constexpr std::uint8_t kFlagDoorTimer = 0x2;
    static constexpr std::uint8_t kFlagHidden = 0x4;

    SNetOwnerEntry();

    std::uint32_t gold;        // 0
    std::uint32_t word4;       // 4
    std::uint32_t word8;       // 8
    std::uint32_t health;      // 12
    std::uint32_t healthStat;  // 16
    std::int16_t position[3];  // 20, PackVector3Short
    std::int16_t score2;       // 26, the match manager's second value
    std::int16_t score1;       // 28
    std::int16_t score3;       // 30
    std::uint16_t latency;     // 32
    std::uint16_t entityId;    // 34
    std::int16_t score4;       // 36
    std::int16_t value38;      // 38
    std::uint8_t team;         // 40
    std::uint8_t flags;        // 41
    std::uint8_t mapNode;      // 42
    std::uint8_t selectedMask; // 43

    void Write(std::uint8_t out[kSize]) const;
    bool Read(const std::uint8_t* data, std::size_t size);
};

struct SSnapshotHeader {
    static constexpr std::size_t kSize = 20;
    static constexpr std::uint32_t kFlagHostPause = 0x1; // paused by the client in the server's process
    static constexpr std::uint32_t kFlagPause = 0x2;
    static constexpr std::uint32_t kFlagSlowMotion = 0x4;
    static constexpr std::uint32_t kFlagGameOver = 0x8;
    static constexpr std::uint32_t kFlagCountdown = 0x1000; // level-change countdown

    std::uint32_t flags = 0;       // 0
    std::int16_t stage = 0;        // 4, 6 holds 0
    std::uint32_t countdownMs = 0; // 8
    std::uint8_t questKind = 0;    // 12
    std::uint8_t questState = 0;   // 13
    std::int16_t lives = 0;        // 14
    std::int16_t level = 0;        // 16
    std::uint8_t matchPhase = 0;   // 18
    std::uint8_t gameMode = 0;     // 19

    void Write(std::uint8_t out[kSize]) const;
    bool Read(const std::uint8_t* data, std::size_t size);
};

// The wire layouts hold no padding: the in-memory records mirror their sizes.
static_assert(sizeof(SNetEntityState) == SNetEntityState::kSize);
static_assert(sizeof(SNetPlayerBlock) == SNetPlayerBlock::kSize);
static_assert(sizeof(SNetOwnerEntry) == SNetOwnerEntry::kSize);
static_assert(sizeof(SSnapshotHeader) == SSnapshotHeader::kSize);
