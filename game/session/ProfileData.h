#pragma once
// The lasting record of a player as the server keeps it: the client sends its
// whole profile (1064 bytes, little-endian) when it joins and after a restart.

#include <cstddef>
#include <cstdint>

struct SKeyBindings {
    static constexpr int kRowCount = 22;
    static constexpr std::int32_t kKindKey = 0;   // code is a virtual-key code
    static constexpr std::int32_t kKindMouse = 1; // code is a mouse button (1 left, 2 middle, 3 right)

    std::int32_t code[kRowCount];
    std::int32_t kind[kRowCount];

    void Reset();
    // The default of one row; row 0 belongs to no action.
    static void GetDefault(int row, std::int32_t& code, std::int32_t& kind);
};

struct SProfileDataV2;
struct SProfileDataV3;

struct SProfileData {
    static constexpr std::size_t kSize = 1064;
    static constexpr std::uint8_t kVersion = 4;
    static constexpr int kNicknameUnits = 17; // 16 characters and the terminator
    static constexpr int kMaskCount = 64;
    static constexpr int kPinCount = 64;
    static constexpr int kPinSlotCount = 8;
    static constexpr std::uint8_t kNoPin = 255;
    static constexpr int kGodCount = 16;
    static constexpr int kSkillsPerGod = 16;
    static constexpr int kQuestCount = 16;
    static constexpr std::uint8_t kQuestCompleted = 255;
    static constexpr int kLibraryCardCount = 256;
    static constexpr std::uint8_t kMaxLevel = 15;

    SProfileData() { Reset(); }

    // Every default, nickname emptied.
    void Reset();
    // Every field of another record but the version and the padding.
    void Assign(const SProfileData& other);
    bool IsQuestCompleted(std::uint8_t quest) const;
    // Defaults, then what an older record carries over (the version stays 4).
    void UpgradeFromV2(const SProfileDataV2& old);
    void UpgradeFromV3(const SProfileDataV3& old);

    void Write(std::uint8_t out[kSize]) const;
    // False, record unchanged, when fewer than kSize bytes are given; the
    // values are taken as they stand (see SPlayerInfo::Assign for checks).
    bool Read(const std::uint8_t* data, std::size_t size);

    std::uint8_t version;                                   // 0
    std::int32_t storageUser;                               // 4
    char16_t nickname[kNicknameUnits];                      // 8
    std::int32_t selectedMask;                              // 44
    std::uint32_t gold;                                     // 48
    std::uint32_t medals;                                   // 52
    std::uint32_t experience;                               // 56
    std::uint8_t maskOwned[kMaskCount];                     // 60
    std::uint8_t pinLevel[kPinCount];                       // 124
    std::uint8_t equippedPins[kPinSlotCount];               // 188
    SKeyBindings keyBindings;                               // 196
    std::uint8_t godUnlocked[kGodCount];                    // 372
    std::uint8_t godSkillUnlocked[kGodCount * kSkillsPerGod]; // 388, [god * 16 + skill]
    std::uint8_t level;                                     // 644
    std::uint8_t pinSlots;                                  // 645
    std::uint8_t healthLevel;                               // 646
    std::uint8_t damageLevel;                               // 647
    std::uint8_t speedLevel;                                // 648
    std::uint8_t rateLevel;                                 // 649
    std::uint8_t selectedGod;                               // 650
    std::uint32_t hiddenHelpTopics;                         // 652
    std::uint8_t questState[kQuestCount];                   // 656
    std::uint8_t reserved672[128];                          // 672
    std::uint8_t libraryCards[kLibraryCardCount];           // 800
    std::int32_t reserved1056;                              // 1056
    std::uint8_t selectedQuest;                             // 1060
};

// Older save records, kept as their bytes: offsets 0 to 655 are the current
// record's. Version 2 (792 bytes) has 5 quest states at 656 and its 128
// reserved bytes at 661; version 3 (832 bytes) matches the current record up
// to 799 and then holds 32 bytes no rule reads.
struct SProfileDataV2 {
    static constexpr std::size_t kSize = 792;
    static constexpr std::uint8_t kVersion = 2;
    static constexpr std::size_t kQuestStates = 5;
    SProfileDataV2(); // the defaults
    std::uint8_t bytes[kSize];
};

struct SProfileDataV3 {
    static constexpr std::size_t kSize = 832;
    static constexpr std::uint8_t kVersion = 3;
    SProfileDataV3(); // the defaults
    std::uint8_t bytes[kSize];
};

// The player information a client sends (SEND_LOCAL_INFO) as the server takes it.
struct SPlayerInfo {
    // Exactly SProfileData::kSize bytes or false with out untouched. The
    // nickname is cut to 16 units and terminated; a field whose value could
    // index past a table (level, god, pins, pin slots, upgrades, key codes,
    // mask, quest) takes its default instead.
    static bool Assign(const std::uint8_t* bytes, std::size_t size, SProfileData& out);
};
