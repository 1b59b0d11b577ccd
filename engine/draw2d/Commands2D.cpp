/*
 * Turns the records of the 2D command buffer into bytes and back, and tells how many bytes each
 * type takes. A record's field list is one Fields template; WriteFields walks it with a cursor
 * that stores, ReadFields with a cursor that loads, and the public overloads pick the list by
 * argument type. Each field takes four bytes, so a payload is four times its field count, and the
 * size table has to be kept equal to those counts by hand. The characters of a text are not copied
 * here, just counted.
 */
#include "engine/draw2d/Commands2D.h"

#include <concepts>
#include <cstring>
#include <type_traits>

namespace Engine {

namespace {

// Indexed by E2DCommandType, so the order follows the enum. Each fixed size is four times the
// calls in the matching Fields list: a line has 6 and takes 24, a sprite has 5 placement fields
// and 10 of its own and takes 60. A field added to a list needs its four bytes added here, or for
// text in k2DTextHeadBytes.
constexpr std::uint32_t kPayloadSizes[COMMAND_2D_TYPE_COUNT] = {24, 32, 60, k2DTextHeadBytes, 32, k2DTextHeadBytes, 28, 0};

// Cursors over a payload with one set of field calls: each record lists its
// fields once, in Fields below, and the writer and the reader walk that list,
// so the two orders cannot drift apart. Each call moves past its field.
class CFieldWriter {
public:
    explicit CFieldWriter(std::uint8_t* out) : out(out) {}
    // Shifts instead of a memory copy fix the byte order whatever the host's is: 0x11223344 is
    // stored as 44 33 22 11.
    void U32(std::uint32_t value)
    {
        out[0] = static_cast<std::uint8_t>(value);
        out[1] = static_cast<std::uint8_t>(value >> 8);
        out[2] = static_cast<std::uint8_t>(value >> 16);
        out[3] = static_cast<std::uint8_t>(value >> 24);
        out += 4;
    }
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void F32(float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        U32(bits);
    }
    // A flag byte and three zeros.
    void Flag(bool value) { U32(value ? 1u : 0u); }
    // The field still takes four bytes, but bits above the low eight are dropped: 0x1FF comes back
    // as 0xFF.
    void Byte(std::uint32_t value) { U32(value & 0xFFu); }

private:
    std::uint8_t* out;
};

class CFieldReader {
public:
    explicit CFieldReader(const std::uint8_t* in) : in(in) {}
    void U32(std::uint32_t& value)
    {
        // Each byte is widened before its shift, so the top byte reaches bit 31 of an unsigned
        // value and not of a signed int.
        value = std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
                std::uint32_t(in[3]) << 24;
        in += 4;
    }
    void I32(std::int32_t& value)
    {
        std::uint32_t bits;
        U32(bits);
        value = static_cast<std::int32_t>(bits);
    }
    void F32(float& value)
    {
        std::uint32_t bits;
        U32(bits);
        std::memcpy(&value, &bits, sizeof value);
    }
    void Flag(bool& value)
    {
        std::uint32_t bits;
        U32(bits);
        // The low byte alone decides; the three bytes after it are ignored.
        value = (bits & 0xFFu) != 0;
    }
    void Byte(std::uint32_t& value)
    {
        U32(value);
        value &= 0xFFu;
    }

private:
    const std::uint8_t* in;
};

// C is the record, const when writing.
template <class C, class Record>
concept RecordOf = std::same_as<std::remove_const_t<C>, Record>;

template <class IO, RecordOf<S2DCommandHeader> C>
void Fields(IO& io, C& header)
{
    io.U32(header.type);
    io.U32(header.size);
}

template <class IO, RecordOf<S2DLineCommand> C>
void Fields(IO& io, C& command)
{
    io.F32(command.fromX);
    io.F32(command.fromY);
    io.F32(command.toX);
    io.F32(command.toY);
    io.U32(command.fromColor);
    io.U32(command.toColor);
}

// The centre, size and turn that the outline, sprite and rectangle records
// open with.
template <class IO, class C>
void PlacementFields(IO& io, C& command)
{
    io.F32(command.centreX);
    io.F32(command.centreY);
    io.F32(command.width);
    io.F32(command.height);
    io.F32(command.rotation);
}

template <class IO, RecordOf<S2DRectOutlineCommand> C>
void Fields(IO& io, C& command)
{
    PlacementFields(io, command);
    io.U32(command.color);
    io.U32(command.reserved0);
    io.U32(command.reserved1);
}

template <class IO, RecordOf<S2DSpriteCommand> C>
void Fields(IO& io, C& command)
{
    PlacementFields(io, command);
    io.I32(command.texture);
    io.U32(command.color);
    io.F32(command.uvOffsetU);
    io.F32(command.uvOffsetV);
    io.F32(command.uvScaleU);
    io.F32(command.uvScaleV);
    io.F32(command.uvRotation);
    io.I32(command.sourceBlend);
    io.I32(command.destBlend);
    io.U32(command.flags);
}

// Thirteen fields make up the 52 bytes of k2DTextHeadBytes, which is also where the characters
// begin. The length at the end counts characters, not bytes, so a reader needs the command type to
// know their width.
template <class IO, RecordOf<S2DTextCommand> C>
void Fields(IO& io, C& command)
{
    io.I32(command.align);
    io.F32(command.positionX);
    io.F32(command.positionY);
    io.F32(command.scaleX);
    io.F32(command.scaleY);
    io.F32(command.rotation);
    io.I32(command.font);
    io.U32(command.color);
    io.F32(command.shadowOffsetX);
    io.F32(command.shadowOffsetY);
    io.U32(command.shadowColor);
    io.Flag(command.shadow);
    io.I32(command.length);
}

template <class IO, RecordOf<S2DRectCommand> C>
void Fields(IO& io, C& command)
{
    PlacementFields(io, command);
    io.U32(command.color);
    io.I32(command.sourceBlend);
    io.I32(command.destBlend);
}

template <class IO, RecordOf<SViewport> C>
void Fields(IO& io, C& viewport)
{
    io.U32(viewport.x);
    io.U32(viewport.y);
    io.U32(viewport.width);
    io.U32(viewport.height);
    io.F32(viewport.minZ);
    io.F32(viewport.maxZ);
    io.Byte(viewport.reserved);
}

template <class Record>
void WriteFields(std::uint8_t* out, const Record& record)
{
    CFieldWriter writer(out);
    Fields(writer, record);
}

template <class Record>
void ReadFields(const std::uint8_t* in, Record& record)
{
    CFieldReader reader(in);
    Fields(reader, record);
}

} // namespace

// An unknown type and COMMAND_2D_POP_VIEWPORT both give 0, so the result does not tell them apart.
std::uint32_t Get2DCommandSize(std::uint32_t type)
{
    return type < COMMAND_2D_TYPE_COUNT ? kPayloadSizes[type] : 0;
}

std::uint32_t Get2DCommandRecordSize(std::uint32_t type) { return k2DHeaderBytes + Get2DCommandSize(type); }

// The product is taken in 64 bits, so the largest 32-bit length of two-byte characters does not
// wrap. Five one-byte characters round up to 8 bytes and give 60; five two-byte ones take 10,
// round up to 12 and give 64. A length of zero or less gives the bare head of 52.
std::uint64_t Get2DTextPayloadSize(std::int64_t length, std::uint32_t charBytes)
{
    const std::uint64_t bytes = length > 0 ? std::uint64_t(length) * charBytes : 0;
    return k2DTextHeadBytes + (bytes + 3) / 4 * 4;
}

void Write2DHeader(std::uint8_t* out, const S2DCommandHeader& header) { WriteFields(out, header); }

S2DCommandHeader Read2DHeader(const std::uint8_t* in)
{
    S2DCommandHeader header;
    ReadFields(in, header);
    return header;
}

void Write2DCommand(std::uint8_t* out, const S2DLineCommand& command) { WriteFields(out, command); }
void Read2DCommand(const std::uint8_t* in, S2DLineCommand& command) { ReadFields(in, command); }

void Write2DCommand(std::uint8_t* out, const S2DRectOutlineCommand& command) { WriteFields(out, command); }
void Read2DCommand(const std::uint8_t* in, S2DRectOutlineCommand& command) { ReadFields(in, command); }

void Write2DCommand(std::uint8_t* out, const S2DSpriteCommand& command) { WriteFields(out, command); }
void Read2DCommand(const std::uint8_t* in, S2DSpriteCommand& command) { ReadFields(in, command); }

void Write2DCommand(std::uint8_t* out, const S2DTextCommand& command) { WriteFields(out, command); }
void Read2DCommand(const std::uint8_t* in, S2DTextCommand& command) { ReadFields(in, command); }

void Write2DCommand(std::uint8_t* out, const S2DRectCommand& command) { WriteFields(out, command); }
void Read2DCommand(const std::uint8_t* in, S2DRectCommand& command) { ReadFields(in, command); }

void Write2DCommand(std::uint8_t* out, const SViewport& viewport) { WriteFields(out, viewport); }
void Read2DCommand(const std::uint8_t* in, SViewport& viewport) { ReadFields(in, viewport); }

} // namespace Engine
