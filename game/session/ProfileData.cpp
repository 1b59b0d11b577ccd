/*
 * Converts a player record between its members and a fixed little-endian byte image, and fills,
 * checks and upgrades it. Bytes from a client go through SPlayerInfo::Assign, which reads them
 * into a local record, replaces the values it finds out of range and only then stores the result.
 * Older saves enter through UpgradeFromV2 or UpgradeFromV3, which reset the record first and lay
 * the old values over the defaults. Write, Read and the older records' constructors rest on one
 * set of offsets, so a layout change has to reach them together.
 */
#include "game/session/ProfileData.h"

#include "core/StringUtils.h"

#include <cstring>

namespace {

struct SBindingDefault {
    std::int32_t code;
    std::int32_t kind;
};

// Indexed by binding row, so the order matters: row 1 is key 0x57, row 6 is mouse button 1. A
// missing entry at the end would silently become {0, 0}.
constexpr SBindingDefault kBindingDefaults[SKeyBindings::kRowCount] = {
    {0, 0},    {0x57, 0}, {0x53, 0}, {0x41, 0}, {0x44, 0}, {0x10, 0}, {1, 1},    {0x45, 0},
    {0x51, 0}, {0x20, 0}, {0x02, 0}, {0x11, 0}, {0x09, 0}, {0x31, 0}, {0x32, 0}, {0x33, 0},
    {0x34, 0}, {0x35, 0}, {0x36, 0}, {0x5A, 0}, {0x58, 0}, {0x43, 0},
};

// Offsets of the record on the wire and in the save file.
constexpr std::size_t kOffNickname = 8;
constexpr std::size_t kOffSelectedMask = 44;
constexpr std::size_t kOffGold = 48;
constexpr std::size_t kOffMedals = 52;
constexpr std::size_t kOffExperience = 56;
constexpr std::size_t kOffMaskOwned = 60;
constexpr std::size_t kOffPinLevel = 124;
constexpr std::size_t kOffEquippedPins = 188;
constexpr std::size_t kOffKeyCodes = 196;
// Codes and kinds are two arrays one after the other, not pairs: 196 + 4 * 22 = 284. Row 1 has its
// code at 200 and its kind at 288.
constexpr std::size_t kOffKeyKinds = kOffKeyCodes + 4 * SKeyBindings::kRowCount;
constexpr std::size_t kOffGodUnlocked = 372;
constexpr std::size_t kOffGodSkills = 388;
constexpr std::size_t kOffLevel = 644; // then the six bytes up to selectedGod
constexpr std::size_t kOffHiddenHelp = 652;
constexpr std::size_t kOffQuestState = 656;
constexpr std::size_t kOffReserved672 = 672;
constexpr std::size_t kOffLibraryCards = 800;
constexpr std::size_t kOffReserved1056 = 1056;
constexpr std::size_t kOffSelectedQuest = 1060;
static_assert(kOffKeyKinds + 4 * SKeyBindings::kRowCount == kOffGodUnlocked);
// The quest is one byte at 1060; three bytes of padding bring the record to 1064.
static_assert(kOffSelectedQuest + 4 == SProfileData::kSize);

void PutU32(std::uint8_t* out, std::size_t offset, std::uint32_t value) { WriteLittleEndian32(out + offset, value); }
std::uint32_t GetU32(const std::uint8_t* data, std::size_t offset) { return ReadLittleEndian32(data + offset); }

// N comes from the member array itself, so the copied length follows the member's declaration; a
// bare pointer doesn't compile here.
template <std::size_t N>
void PutBytes(std::uint8_t* out, std::size_t offset, const std::uint8_t (&bytes)[N])
{
    std::memcpy(out + offset, bytes, N);
}

template <std::size_t N>
void GetBytes(const std::uint8_t* data, std::size_t offset, std::uint8_t (&bytes)[N])
{
    std::memcpy(bytes, data + offset, N);
}

} // namespace

// A row outside 0 to 21 yields code 0 and kind 0 instead of reading past the table.
void SKeyBindings::GetDefault(int row, std::int32_t& outCode, std::int32_t& outKind)
{
    const bool inRange = row >= 0 && row < kRowCount;
    outCode = inRange ? kBindingDefaults[row].code : 0;
    outKind = inRange ? kBindingDefaults[row].kind : 0;
}

void SKeyBindings::Reset()
{
    for (int row = 0; row < kRowCount; ++row)
        GetDefault(row, code[row], kind[row]);
}

// Runs from the constructor, so a new record holds usable values at once, and again at the start
// of both upgrades.
void SProfileData::Reset()
{
    version = kVersion;
    storageUser = 0;
    std::memset(nickname, 0, sizeof nickname);
    selectedMask = 0;
    gold = 0;
    medals = 0;
    experience = 0;
    std::memset(maskOwned, 0, sizeof maskOwned);
    maskOwned[0] = maskOwned[1] = 1;
    std::memset(pinLevel, 0, sizeof pinLevel);
    // Zero is a valid pin index, so empty slots need 255; the members are single bytes, which lets
    // memset store it.
    std::memset(equippedPins, kNoPin, sizeof equippedPins);
    keyBindings.Reset();
    std::memset(godUnlocked, 0, sizeof godUnlocked);
    godUnlocked[0] = 1;
    std::memset(godSkillUnlocked, 0, sizeof godSkillUnlocked);
    // The first two skills of gods 0 to 7 start unlocked: god 3 gets entries 48 and 49. The skills
    // of gods 8 to 15 stay locked.
    for (int god = 0; god < 8; ++god)
        godSkillUnlocked[god * kSkillsPerGod] = godSkillUnlocked[god * kSkillsPerGod + 1] = 1;
    level = 1;
    pinSlots = 0;
    healthLevel = damageLevel = speedLevel = rateLevel = 0;
    selectedGod = 0;
    hiddenHelpTopics = 0;
    std::memset(questState, 0, sizeof questState);
    questState[0] = questState[2] = 1;
    std::memset(reserved672, 0, sizeof reserved672);
    std::memset(libraryCards, 0, sizeof libraryCards);
    reserved1056 = 0;
    selectedQuest = 0;
}

void SProfileData::Assign(const SProfileData& other)
{
    // The whole-record copy below overwrites the version too, so it is set aside first.
    const std::uint8_t keptVersion = version;
    *this = other;
    version = keptVersion;
}

bool SProfileData::IsQuestCompleted(std::uint8_t quest) const
{
    // The range test comes first because a quest number can reach 255 while the table has 16
    // entries; a number past the end counts as not completed.
    return quest < kQuestCount && questState[quest] == kQuestCompleted;
}

// The counterpart of Read. The caller provides all 1064 bytes: the array parameter is really a
// pointer, so the compiler doesn't check its size.
void SProfileData::Write(std::uint8_t out[kSize]) const
{
    std::memset(out, 0, kSize); // the padding goes out as zeros
    out[0] = version;
    PutU32(out, 4, static_cast<std::uint32_t>(storageUser));
    for (int i = 0; i < kNicknameUnits; ++i)
        WriteLittleEndian16(out + kOffNickname + 2 * i, nickname[i]);
    PutU32(out, kOffSelectedMask, static_cast<std::uint32_t>(selectedMask));
    PutU32(out, kOffGold, gold);
    PutU32(out, kOffMedals, medals);
    PutU32(out, kOffExperience, experience);
    PutBytes(out, kOffMaskOwned, maskOwned);
    PutBytes(out, kOffPinLevel, pinLevel);
    PutBytes(out, kOffEquippedPins, equippedPins);
    for (int row = 0; row < SKeyBindings::kRowCount; ++row) {
        PutU32(out, kOffKeyCodes + 4 * row, static_cast<std::uint32_t>(keyBindings.code[row]));
        PutU32(out, kOffKeyKinds + 4 * row, static_cast<std::uint32_t>(keyBindings.kind[row]));
    }
    PutBytes(out, kOffGodUnlocked, godUnlocked);
    PutBytes(out, kOffGodSkills, godSkillUnlocked);
    // Seven neighbouring bytes, 644 to 650, go out in one copy. Read unpacks them by position, so
    // the order has to be the same in both.
    const std::uint8_t levels[7] = {level, pinSlots, healthLevel, damageLevel, speedLevel, rateLevel, selectedGod};
    PutBytes(out, kOffLevel, levels);
    PutU32(out, kOffHiddenHelp, hiddenHelpTopics);
    PutBytes(out, kOffQuestState, questState);
    PutBytes(out, kOffReserved672, reserved672);
    PutBytes(out, kOffLibraryCards, libraryCards);
    PutU32(out, kOffReserved1056, static_cast<std::uint32_t>(reserved1056));
    out[kOffSelectedQuest] = selectedQuest;
}

bool SProfileData::Read(const std::uint8_t* data, std::size_t size)
{
    // Tested before the first member is written, so a failed call leaves no half-read record.
    // Bytes past kSize are ignored.
    if (!data || size < kSize)
        return false;
    version = data[0];
    storageUser = static_cast<std::int32_t>(GetU32(data, 4));
    // All 17 units are taken without forcing a terminator; SPlayerInfo::Assign and CopyShared set
    // the last unit themselves.
    for (int i = 0; i < kNicknameUnits; ++i)
        nickname[i] = static_cast<char16_t>(ReadLittleEndian16(data + kOffNickname + 2 * i));
    selectedMask = static_cast<std::int32_t>(GetU32(data, kOffSelectedMask));
    gold = GetU32(data, kOffGold);
    medals = GetU32(data, kOffMedals);
    experience = GetU32(data, kOffExperience);
    GetBytes(data, kOffMaskOwned, maskOwned);
    GetBytes(data, kOffPinLevel, pinLevel);
    GetBytes(data, kOffEquippedPins, equippedPins);
    for (int row = 0; row < SKeyBindings::kRowCount; ++row) {
        keyBindings.code[row] = static_cast<std::int32_t>(GetU32(data, kOffKeyCodes + 4 * row));
        keyBindings.kind[row] = static_cast<std::int32_t>(GetU32(data, kOffKeyKinds + 4 * row));
    }
    GetBytes(data, kOffGodUnlocked, godUnlocked);
    GetBytes(data, kOffGodSkills, godSkillUnlocked);
    std::uint8_t levels[7];
    GetBytes(data, kOffLevel, levels);
    level = levels[0];
    pinSlots = levels[1];
    healthLevel = levels[2];
    damageLevel = levels[3];
    speedLevel = levels[4];
    rateLevel = levels[5];
    selectedGod = levels[6];
    hiddenHelpTopics = GetU32(data, kOffHiddenHelp);
    GetBytes(data, kOffQuestState, questState);
    GetBytes(data, kOffReserved672, reserved672);
    GetBytes(data, kOffLibraryCards, libraryCards);
    reserved1056 = static_cast<std::int32_t>(GetU32(data, kOffReserved1056));
    selectedQuest = data[kOffSelectedQuest];
    return true;
}

// Works on a local copy, so out changes only in the last step, after the corrections. One bad
// value costs that value alone and doesn't reject the record.
bool SPlayerInfo::Assign(const std::uint8_t* bytes, std::size_t size, SProfileData& out)
{
    if (!bytes || size != SProfileData::kSize)
        return false;
    SProfileData received;
    // The result can be dropped: the pointer and size test above is stricter than Read's own.
    received.Read(bytes, size);
    const SProfileData defaults;

    // A name that reaches the last unit is cut there.
    received.nickname[SProfileData::kNicknameUnits - 1] = 0;
    if (received.level < 1 || received.level > SProfileData::kMaxLevel)
        received.level = defaults.level;
    // The member is unsigned, so the upper bound is enough.
    if (received.selectedGod >= SProfileData::kGodCount)
        received.selectedGod = defaults.selectedGod;
    // Each slot is judged alone: pin 63 stays, 64 to 254 become 255, and 255 already means empty.
    for (std::uint8_t& pin : received.equippedPins)
        if (pin >= SProfileData::kPinCount && pin != SProfileData::kNoPin)
            pin = SProfileData::kNoPin;
    // This is a count, not an index, so 8 itself is allowed.
    if (received.pinSlots > SProfileData::kPinSlotCount)
        received.pinSlots = defaults.pinSlots;
    if (received.speedLevel > 8)
        received.speedLevel = defaults.speedLevel;
    if (received.rateLevel > 12)
        received.rateLevel = defaults.rateLevel;
    for (int row = 0; row < SKeyBindings::kRowCount; ++row) {
        const std::int32_t code = received.keyBindings.code[row];
        const std::int32_t kind = received.keyBindings.kind[row];
        const bool kindValid = kind == SKeyBindings::kKindKey || kind == SKeyBindings::kKindMouse;
        // Code and kind fall back together, since one is meaningless without the other: row 1 with
        // code 300 and kind 0 becomes 0x57 and 0.
        if (code < 0 || code > 255 || !kindValid)
            SKeyBindings::GetDefault(row, received.keyBindings.code[row], received.keyBindings.kind[row]);
    }
    // Signed, unlike the god and quest numbers, so a negative value has to be caught as well.
    if (received.selectedMask < 0 || received.selectedMask >= SProfileData::kMaskCount)
        received.selectedMask = defaults.selectedMask;
    if (received.selectedQuest >= SProfileData::kQuestCount)
        received.selectedQuest = defaults.selectedQuest;
    // Goes through SProfileData::Assign rather than plain assignment, so the version byte the
    // client sent never replaces the one in out.
    out.Assign(received);
    return true;
}

namespace {

constexpr std::size_t kSharedPrefix = kOffQuestState; // 0 to 655 alike in every version
// Five quest states instead of 16 put the reserved bytes at 656 + 5 = 661, 11 bytes earlier than
// in the current record.
constexpr std::size_t kV2OffReserved = kOffQuestState + SProfileDataV2::kQuestStates;

// The fields every version keeps, from an older record's first bytes over
// the defaults.
void CopyShared(SProfileData& to, const std::uint8_t* oldBytes)
{
    std::uint8_t image[SProfileData::kSize];
    const SProfileData defaults;
    defaults.Write(image);
    std::memcpy(image, oldBytes, kSharedPrefix);
    SProfileData old;
    old.Read(image, sizeof image);
    std::memcpy(to.nickname, old.nickname, sizeof to.nickname);
    // The old bytes may fill all 17 units, so the terminator is forced.
    to.nickname[SProfileData::kNicknameUnits - 1] = 0;
    to.storageUser = old.storageUser;
    to.selectedMask = old.selectedMask;
    to.gold = old.gold;
    to.medals = old.medals;
    to.experience = old.experience;
    to.keyBindings = old.keyBindings;
    to.level = old.level;
    to.pinSlots = old.pinSlots;
    to.healthLevel = old.healthLevel;
    to.damageLevel = old.damageLevel;
    to.speedLevel = old.speedLevel;
    to.rateLevel = old.rateLevel;
    to.selectedGod = old.selectedGod;
    to.hiddenHelpTopics = old.hiddenHelpTopics;
    std::memcpy(to.maskOwned, old.maskOwned, sizeof to.maskOwned);
    std::memcpy(to.pinLevel, old.pinLevel, sizeof to.pinLevel);
    std::memcpy(to.equippedPins, old.equippedPins, sizeof to.equippedPins);
    std::memcpy(to.godUnlocked, old.godUnlocked, sizeof to.godUnlocked);
    std::memcpy(to.godSkillUnlocked, old.godSkillUnlocked, sizeof to.godSkillUnlocked);
}

} // namespace

// Takes the shared prefix from the current defaults, so a change to Reset below offset 656 shows
// up here too. The reserved bytes and the end padding stay zero.
SProfileDataV2::SProfileDataV2()
{
    std::uint8_t image[SProfileData::kSize];
    SProfileData().Write(image);
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes, image, kSharedPrefix);
    // Has to follow the copy, which brought the current version number along.
    bytes[0] = kVersion;
    // Differs from the current defaults in quest 3, which starts at 1 here and at 0 in Reset.
    const std::uint8_t quests[kQuestStates] = {1, 0, 1, 1, 0};
    std::memcpy(bytes + kOffQuestState, quests, sizeof quests);
}

SProfileDataV3::SProfileDataV3()
{
    std::uint8_t image[SProfileData::kSize];
    SProfileData().Write(image);
    std::memset(bytes, 0, sizeof bytes);
    // The layouts agree up to 799, so quest states and reserved bytes come along as well; the last
    // 32 bytes stay zero.
    std::memcpy(bytes, image, kOffLibraryCards);
    bytes[0] = kVersion;
}

void SProfileData::UpgradeFromV2(const SProfileDataV2& old)
{
    Reset();
    CopyShared(*this, old.bytes);
    // Fills quests 0 to 4; 5 to 15 keep the zeros from Reset.
    std::memcpy(questState, old.bytes + kOffQuestState, SProfileDataV2::kQuestStates);
    std::memcpy(reserved672, old.bytes + kV2OffReserved, sizeof reserved672);
}

// All 16 quest states carry over directly. The 32 bytes from 800 on aren't copied, so the library
// cards keep their defaults.
void SProfileData::UpgradeFromV3(const SProfileDataV3& old)
{
    Reset();
    CopyShared(*this, old.bytes);
    std::memcpy(questState, old.bytes + kOffQuestState, sizeof questState);
    std::memcpy(reserved672, old.bytes + kOffReserved672, sizeof reserved672);
}
