/*
 * Converts a level record to and from its fixed 168-byte form and names the reasons for refusing
 * one. Write and Read share one table of offsets, with the generation parameters nested as the
 * last 84 bytes. Read works in two phases, checking on local copies and then storing, so control
 * reaches the first assignment only after the last possible refusal.
 */
#include "game/dungeon/LevelRecord.h"

#include "core/StringUtils.h"
#include "game/dungeon/DungeonStage.h"

#include <cstring>

namespace {

// Offsets are bytes from the start of the record and leave no gaps: name 0 to 63, checksum to 67,
// four single bytes to 71, two 16-bit values to 75, two 32-bit values to 83, then the parameters.
constexpr std::size_t kCrcAt = 64;
constexpr std::size_t kLevelTypeAt = 68;
constexpr std::size_t kLevelIndexAt = 69;
constexpr std::size_t kThemeAt = 70;
constexpr std::size_t kVariantAt = 71;
constexpr std::size_t kStageAt = 72;
constexpr std::size_t kWorldInstanceAt = 74;
constexpr std::size_t kBossAt = 76;
constexpr std::size_t kSeedAt = 80;
constexpr std::size_t kParamsAt = 84;
static_assert(kParamsAt + SDungeonGenParams::kByteSize == SLevelRecord::kByteSize);

} // namespace

bool SLevelRecord::SetTemplateName(const std::string& name)
{
    // The longest accepted name has 63 characters, which leaves room for the terminator. An
    // embedded zero is refused because GetTemplateName would cut the name there.
    if (name.size() >= kNameSize || name.find('\0') != std::string::npos)
        return false;
    std::memset(templateName, 0, sizeof(templateName));
    std::memcpy(templateName, name.data(), name.size());
    return true;
}

std::string SLevelRecord::GetTemplateName() const
{
    return std::string(templateName, strnlen(templateName, kNameSize));
}

void SLevelRecord::Write(std::uint8_t (&out)[kByteSize]) const
{
    std::memset(out, 0, kByteSize);
    // Stopping at 63 keeps the last name byte zero even if the array holds no terminator, and Read
    // refuses a name field without one.
    const std::size_t nameLength = strnlen(templateName, kNameSize - 1);
    std::memcpy(out, templateName, nameLength);
    WriteLittleEndian32(out + kCrcAt, templateCrc);
    out[kLevelTypeAt] = levelType;
    out[kLevelIndexAt] = levelIndex;
    out[kThemeAt] = theme;
    out[kVariantAt] = variant;
    WriteLittleEndian16(out + kStageAt, static_cast<std::uint16_t>(stage));
    WriteLittleEndian16(out + kWorldInstanceAt, worldInstance);
    WriteLittleEndian32(out + kBossAt, bossId);
    WriteLittleEndian32(out + kSeedAt, seed);
    std::uint8_t words[SDungeonGenParams::kByteSize];
    params.Write(words);
    std::memcpy(out + kParamsAt, words, sizeof(words));
}

ELevelRecordError SLevelRecord::Read(const std::uint8_t* data, std::uint64_t size)
{
    if (!data || size != kByteSize)
        return ELevelRecordError::SIZE;
    const void* end = std::memchr(data, 0, kNameSize);
    if (!end)
        return ELevelRecordError::NAME;
    const std::string name(reinterpret_cast<const char*>(data),
                           static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - data));
    // Letters, digits, '_' and '-' only: no separator, no "..", nothing that leaves the folder.
    if (!IsDungeonTemplateName(name))
        return ELevelRecordError::NAME;
    if (data[kLevelTypeAt] >= LEVEL_TYPE_COUNT)
        return ELevelRecordError::LEVEL_TYPE;
    // The cast through int16 restores the sign: stage -1 is written as 0xFFFF and would otherwise
    // read as 65535.
    const std::int16_t readStage = static_cast<std::int16_t>(ReadLittleEndian16(data + kStageAt));
    if (readStage < kMinStage || readStage > kMaxStage)
        return ELevelRecordError::STAGE;
    SDungeonGenParams readParams;
    if (!readParams.Read(data + kParamsAt, SDungeonGenParams::kByteSize))
        return ELevelRecordError::SIZE;
    // Validation runs on a copy because a needed correction means refusal here. Quietly adjusting
    // the values could make this side build a different layout from the sender's.
    SDungeonGenParams checked = readParams;
    if (!checked.Validate())
        return ELevelRecordError::PARAMS;

    // The whole array is zeroed first so that no tail of a longer earlier name remains.
    std::memset(templateName, 0, sizeof(templateName));
    std::memcpy(templateName, name.data(), name.size());
    templateCrc = ReadLittleEndian32(data + kCrcAt);
    levelType = data[kLevelTypeAt];
    levelIndex = data[kLevelIndexAt];
    theme = data[kThemeAt];
    variant = data[kVariantAt];
    stage = readStage;
    worldInstance = ReadLittleEndian16(data + kWorldInstanceAt);
    bossId = ReadLittleEndian32(data + kBossAt);
    seed = ReadLittleEndian32(data + kSeedAt);
    params = readParams;
    return ELevelRecordError::NONE;
}

const char* LevelRecordErrorText(ELevelRecordError error)
{
    switch (error) {
    case ELevelRecordError::NONE:
        return "no error";
    case ELevelRecordError::SIZE:
        return "level record: wrong size";
    case ELevelRecordError::NAME:
        return "level record: bad template name";
    case ELevelRecordError::LEVEL_TYPE:
        return "level record: unknown level type";
    case ELevelRecordError::STAGE:
        return "level record: stage out of range";
    case ELevelRecordError::PARAMS:
        return "level record: bad generation parameters";
    }
    // Reached for a number cast to the enum that matches none of its names.
    return "level record: unknown error";
}
