#include "engine/draw2d/Commands2D.h"

#include <cstring>

namespace Engine {

namespace {

constexpr std::uint32_t kPayloadSizes[COMMAND_2D_TYPE_COUNT] = {24, 32, 60, k2DTextHeadBytes, 32, k2DTextHeadBytes, 28, 0};

// A cursor over a payload; each call moves it past its field.
class CFieldWriter {
public:
    explicit CFieldWriter(std::uint8_t* out) : out(out) {}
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

private:
    std::uint8_t* out;
};

class CFieldReader {
public:
    explicit CFieldReader(const std::uint8_t* in) : in(in) {}
    std::uint32_t U32()
    {
        const std::uint32_t value = std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
                                    std::uint32_t(in[3]) << 24;
        in += 4;
        return value;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32()
    {
        const std::uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t* in;
};

} // namespace

std::uint32_t Get2DCommandSize(std::uint32_t type)
{
    return type < COMMAND_2D_TYPE_COUNT ? kPayloadSizes[type] : 0;
}

std::uint32_t Get2DCommandRecordSize(std::uint32_t type) { return k2DHeaderBytes + Get2DCommandSize(type); }

std::uint64_t Get2DTextPayloadSize(std::int64_t length, std::uint32_t charBytes)
{
    const std::uint64_t bytes = length > 0 ? std::uint64_t(length) * charBytes : 0;
    return k2DTextHeadBytes + (bytes + 3) / 4 * 4;
}

void Write2DHeader(std::uint8_t* out, const S2DCommandHeader& header)
{
    CFieldWriter writer(out);
    writer.U32(header.type);
    writer.U32(header.size);
}

S2DCommandHeader Read2DHeader(const std::uint8_t* in)
{
    CFieldReader reader(in);
    S2DCommandHeader header;
    header.type = reader.U32();
    header.size = reader.U32();
    return header;
}

void Write2DCommand(std::uint8_t* out, const S2DLineCommand& command)
{
    CFieldWriter writer(out);
    writer.F32(command.fromX);
    writer.F32(command.fromY);
    writer.F32(command.toX);
    writer.F32(command.toY);
    writer.U32(command.fromColor);
    writer.U32(command.toColor);
}

void Read2DCommand(const std::uint8_t* in, S2DLineCommand& command)
{
    CFieldReader reader(in);
    command.fromX = reader.F32();
    command.fromY = reader.F32();
    command.toX = reader.F32();
    command.toY = reader.F32();
    command.fromColor = reader.U32();
    command.toColor = reader.U32();
}

void Write2DCommand(std::uint8_t* out, const S2DRectOutlineCommand& command)
{
    CFieldWriter writer(out);
    writer.F32(command.centreX);
    writer.F32(command.centreY);
    writer.F32(command.width);
    writer.F32(command.height);
    writer.F32(command.rotation);
    writer.U32(command.color);
    writer.U32(command.reserved0);
    writer.U32(command.reserved1);
}

void Read2DCommand(const std::uint8_t* in, S2DRectOutlineCommand& command)
{
    CFieldReader reader(in);
    command.centreX = reader.F32();
    command.centreY = reader.F32();
    command.width = reader.F32();
    command.height = reader.F32();
    command.rotation = reader.F32();
    command.color = reader.U32();
    command.reserved0 = reader.U32();
    command.reserved1 = reader.U32();
}

void Write2DCommand(std::uint8_t* out, const S2DSpriteCommand& command)
{
    CFieldWriter writer(out);
    writer.F32(command.centreX);
    writer.F32(command.centreY);
    writer.F32(command.width);
    writer.F32(command.height);
    writer.F32(command.rotation);
    writer.I32(command.texture);
    writer.U32(command.color);
    writer.F32(command.uvOffsetU);
    writer.F32(command.uvOffsetV);
    writer.F32(command.uvScaleU);
    writer.F32(command.uvScaleV);
    writer.F32(command.uvRotation);
    writer.I32(command.sourceBlend);
    writer.I32(command.destBlend);
    writer.U32(command.flags);
}

void Read2DCommand(const std::uint8_t* in, S2DSpriteCommand& command)
{
    CFieldReader reader(in);
    command.centreX = reader.F32();
    command.centreY = reader.F32();
    command.width = reader.F32();
    command.height = reader.F32();
    command.rotation = reader.F32();
    command.texture = reader.I32();
    command.color = reader.U32();
    command.uvOffsetU = reader.F32();
    command.uvOffsetV = reader.F32();
    command.uvScaleU = reader.F32();
    command.uvScaleV = reader.F32();
    command.uvRotation = reader.F32();
    command.sourceBlend = reader.I32();
    command.destBlend = reader.I32();
    command.flags = reader.U32();
}

void Write2DCommand(std::uint8_t* out, const S2DTextCommand& command)
{
    CFieldWriter writer(out);
    writer.I32(command.align);
    writer.F32(command.positionX);
    writer.F32(command.positionY);
    writer.F32(command.scaleX);
    writer.F32(command.scaleY);
    writer.F32(command.rotation);
    writer.I32(command.font);
    writer.U32(command.color);
    writer.F32(command.shadowOffsetX);
    writer.F32(command.shadowOffsetY);
    writer.U32(command.shadowColor);
    writer.U32(command.shadow ? 1u : 0u); // the flag byte and three zeros
    writer.I32(command.length);
}

void Read2DCommand(const std::uint8_t* in, S2DTextCommand& command)
{
    CFieldReader reader(in);
    command.align = reader.I32();
    command.positionX = reader.F32();
    command.positionY = reader.F32();
    command.scaleX = reader.F32();
    command.scaleY = reader.F32();
    command.rotation = reader.F32();
    command.font = reader.I32();
    command.color = reader.U32();
    command.shadowOffsetX = reader.F32();
    command.shadowOffsetY = reader.F32();
    command.shadowColor = reader.U32();
    command.shadow = (reader.U32() & 0xFFu) != 0;
    command.length = reader.I32();
}

void Write2DCommand(std::uint8_t* out, const S2DRectCommand& command)
{
    CFieldWriter writer(out);
    writer.F32(command.centreX);
    writer.F32(command.centreY);
    writer.F32(command.width);
    writer.F32(command.height);
    writer.F32(command.rotation);
    writer.U32(command.color);
    writer.I32(command.sourceBlend);
    writer.I32(command.destBlend);
}

void Read2DCommand(const std::uint8_t* in, S2DRectCommand& command)
{
    CFieldReader reader(in);
    command.centreX = reader.F32();
    command.centreY = reader.F32();
    command.width = reader.F32();
    command.height = reader.F32();
    command.rotation = reader.F32();
    command.color = reader.U32();
    command.sourceBlend = reader.I32();
    command.destBlend = reader.I32();
}

void Write2DCommand(std::uint8_t* out, const SViewport& viewport)
{
    CFieldWriter writer(out);
    writer.U32(viewport.x);
    writer.U32(viewport.y);
    writer.U32(viewport.width);
    writer.U32(viewport.height);
    writer.F32(viewport.minZ);
    writer.F32(viewport.maxZ);
    writer.U32(viewport.reserved & 0xFFu); // the flag byte and three zeros
}

void Read2DCommand(const std::uint8_t* in, SViewport& viewport)
{
    CFieldReader reader(in);
    viewport.x = reader.U32();
    viewport.y = reader.U32();
    viewport.width = reader.U32();
    viewport.height = reader.U32();
    viewport.minZ = reader.F32();
    viewport.maxZ = reader.F32();
    viewport.reserved = reader.U32() & 0xFFu;
}

} // namespace Engine
