// Records a client or server receives, over any bytes. The first byte picks
// the reader: 0 the player information (SEND_LOCAL_INFO), 1-4 the snapshot
// records, 5 the input record, 6 the bit reader with widths taken from the
// data, 7 the typed stream readers. Each reader must stay within the bytes,
// and what it accepts must come out again as it went in.
#include "core/files/StreamIn.h"
#include "game/session/PlayerInput.h"
#include "game/session/ProfileData.h"
#include "game/world/SnapshotRecords.h"
#include "core/BitStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Read, write, read again: the second reading writes the same bytes.
template <class R>
void RoundTrip(const std::uint8_t* data, std::size_t size)
{
    R record;
    const bool read = record.Read(data, size);
    Check(read == (size >= R::kSize));
    if (!read)
        return;
    std::uint8_t first[R::kSize];
    record.Write(first);
    R again;
    Check(again.Read(first, sizeof first));
    std::uint8_t second[R::kSize];
    again.Write(second);
    Check(std::memcmp(first, second, sizeof first) == 0);
}

void PlayerInfo(const std::uint8_t* data, std::size_t size)
{
    SProfileData out;
    const bool taken = SPlayerInfo::Assign(data, size, out);
    Check(taken == (size == SProfileData::kSize));
    if (!taken)
        return;
    Check(out.nickname[SProfileData::kNicknameUnits - 1] == 0);
    Check(out.level >= 1 && out.level <= SProfileData::kMaxLevel);
    Check(out.selectedGod < SProfileData::kGodCount);
    Check(out.pinSlots <= SProfileData::kPinSlotCount && out.speedLevel <= 8 && out.rateLevel <= 12);
    Check(out.selectedMask >= 0 && out.selectedMask < SProfileData::kMaskCount);
    for (std::uint8_t pin : out.equippedPins)
        Check(pin < SProfileData::kPinCount || pin == SProfileData::kNoPin);
    for (int row = 0; row < SKeyBindings::kRowCount; ++row) {
        Check(out.keyBindings.code[row] >= 0 && out.keyBindings.code[row] <= 255);
        Check(out.keyBindings.kind[row] == 0 || out.keyBindings.kind[row] == 1);
    }
}

void Bits(const std::uint8_t* data, std::size_t size)
{
    // Widths come from the data itself, five bits each (0 and 33 included
    // through the offset), read in the same stream as the values.
    CBitReader reader(data, size);
    std::vector<std::uint8_t> copy(size + 1);
    CBitWriter writer(copy.data(), copy.size());
    for (int steps = 0; steps < 4096 && !reader.HasError(); ++steps) {
        const int width = static_cast<int>(reader.ReadBits(5)) + (steps % 3 == 0 ? 0 : 1);
        if (reader.HasError())
            break;
        const std::size_t before = reader.GetBitsRead();
        const std::uint32_t value = reader.ReadBits(width);
        Check(reader.GetBitsRead() <= size * 8);
        if (reader.HasError()) {
            Check(value == 0 && reader.GetBitsRead() == before);
            break;
        }
        Check(width == 32 || value < (std::uint64_t{1} << width));
        writer.WriteBits(value, width);
    }
    // What was read fits where it came from; after an error nothing more reads.
    Check(!writer.HasOverflowed());
    Check(writer.GetBitsWritten() <= reader.GetBitsRead());
    if (reader.HasError())
        Check(reader.ReadBits(1) == 0);
}

void Stream(const std::uint8_t* data, std::size_t size)
{
    CStreamInMem stream;
    if (!stream.Open(data, static_cast<std::uint32_t>(size)))
        return;
    std::uint32_t expected = 0;
    for (int steps = 0; steps < 4096 && !stream.HasFailed(); ++steps) {
        const std::uint32_t before = stream.Tell();
        switch (stream.ReadUInt8() % 5) {
        case 0: stream.ReadUInt8(), expected = 1; break;
        case 1: stream.ReadUInt16(), expected = 2; break;
        case 2: stream.ReadUInt32(), expected = 4; break;
        case 3: stream.ReadInt32(), expected = 4; break;
        default: stream.ReadFloat(), expected = 4; break;
        }
        Check(stream.Tell() <= stream.Size());
        if (stream.HasFailed())
            Check(stream.Tell() == before || stream.Tell() == before + 1);
        else
            Check(stream.Tell() == before + 1 + expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 0x100000)
        return 0;
    const std::uint8_t* body = data + 1;
    const std::size_t bodySize = size - 1;
    switch (data[0] % 8) {
    case 0: PlayerInfo(body, bodySize); break;
    case 1: RoundTrip<SNetEntityState>(body, bodySize); break;
    case 2: RoundTrip<SNetPlayerBlock>(body, bodySize); break;
    case 3: RoundTrip<SNetOwnerEntry>(body, bodySize); break;
    case 4: RoundTrip<SSnapshotHeader>(body, bodySize); break;
    case 5: RoundTrip<SPlayerInput>(body, bodySize); break;
    case 6: Bits(body, bodySize); break;
    default: Stream(body, bodySize); break;
    }
    return 0;
}
