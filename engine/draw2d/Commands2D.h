#pragma once
// The records of the 2D command buffer: an 8-byte header (type, payload
// bytes) and a payload per type, written and read here field by field in
// little-endian order. Coordinates are float pixels of the current viewport
// (origin top-left, y down), sizes full widths and heights, rotations degrees
// turning clockwise on the screen, colours A8R8G8B8 words.

#include "engine/device/Viewport.h"

#include <cstdint>

namespace Engine {

enum E2DCommandType : std::uint32_t {
    COMMAND_2D_LINE = 0,
    COMMAND_2D_RECT_OUTLINE = 1,
    COMMAND_2D_SPRITE = 2,
    COMMAND_2D_TEXT = 3,
    COMMAND_2D_RECT = 4,
    COMMAND_2D_TEXT_WIDE = 5,
    COMMAND_2D_PUSH_VIEWPORT = 6,
    COMMAND_2D_POP_VIEWPORT = 7,
    COMMAND_2D_TYPE_COUNT = 8,
};

enum E2DSpriteFlags : std::uint32_t {
    SPRITE_2D_FLIP_VERTICAL = 1,
    SPRITE_2D_ALPHA_AS_COLOR = 2,
    // The UV rectangle turns and scales about its corner instead of its middle.
    SPRITE_2D_UV_FROM_CORNER = 8,
};

constexpr std::uint32_t k2DHeaderBytes = 8;
constexpr std::uint32_t k2DTextHeadBytes = 52;

struct S2DCommandHeader {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
};

struct S2DLineCommand {
    float fromX = 0.0f, fromY = 0.0f;
    float toX = 0.0f, toY = 0.0f;
    std::uint32_t fromColor = 0;
    std::uint32_t toColor = 0;
};

struct S2DRectOutlineCommand {
    float centreX = 0.0f, centreY = 0.0f;
    float width = 0.0f, height = 0.0f;
    float rotation = 0.0f;
    std::uint32_t color = 0;
    // Always the outline's blend, 4 and 5; never read.
    std::uint32_t reserved0 = 4;
    std::uint32_t reserved1 = 5;
};

struct S2DSpriteCommand {
    float centreX = 0.0f, centreY = 0.0f;
    float width = 0.0f, height = 0.0f;
    float rotation = 0.0f;
    std::int32_t texture = -1;
    std::uint32_t color = 0;
    float uvOffsetU = 0.0f, uvOffsetV = 0.0f;
    float uvScaleU = 1.0f, uvScaleV = 1.0f;
    float uvRotation = 0.0f;
    std::int32_t sourceBlend = 4;
    std::int32_t destBlend = 5;
    std::uint32_t flags = 0;
};

// The head of a text record; the characters follow it.
struct S2DTextCommand {
    std::int32_t align = 0;
    float positionX = 0.0f, positionY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotation = 0.0f;
    std::int32_t font = -1;
    std::uint32_t color = 0;
    float shadowOffsetX = 0.0f, shadowOffsetY = 0.0f;
    std::uint32_t shadowColor = 0;
    bool shadow = false;
    std::int32_t length = 0;
};

struct S2DRectCommand {
    float centreX = 0.0f, centreY = 0.0f;
    float width = 0.0f, height = 0.0f;
    float rotation = 0.0f;
    std::uint32_t color = 0;
    std::int32_t sourceBlend = 4;
    std::int32_t destBlend = 5;
};

// Payload bytes of a type from the fixed table (text: the head only); 0 for
// a type outside the table.
std::uint32_t Get2DCommandSize(std::uint32_t type);
// The same with the header.
std::uint32_t Get2DCommandRecordSize(std::uint32_t type);
// Payload bytes of a text of length characters of charBytes each: the head
// and the characters padded to a multiple of 4.
std::uint64_t Get2DTextPayloadSize(std::int64_t length, std::uint32_t charBytes);

// Writers: each writes its payload at out, which has room for it; padding
// bytes are written as zeros.
void Write2DHeader(std::uint8_t* out, const S2DCommandHeader& header);
void Write2DCommand(std::uint8_t* out, const S2DLineCommand& command);
void Write2DCommand(std::uint8_t* out, const S2DRectOutlineCommand& command);
void Write2DCommand(std::uint8_t* out, const S2DSpriteCommand& command);
void Write2DCommand(std::uint8_t* out, const S2DTextCommand& command);
void Write2DCommand(std::uint8_t* out, const S2DRectCommand& command);
void Write2DCommand(std::uint8_t* out, const SViewport& viewport);

// Readers of a payload of the type's size.
S2DCommandHeader Read2DHeader(const std::uint8_t* in);
void Read2DCommand(const std::uint8_t* in, S2DLineCommand& command);
void Read2DCommand(const std::uint8_t* in, S2DRectOutlineCommand& command);
void Read2DCommand(const std::uint8_t* in, S2DSpriteCommand& command);
void Read2DCommand(const std::uint8_t* in, S2DTextCommand& command);
void Read2DCommand(const std::uint8_t* in, S2DRectCommand& command);
void Read2DCommand(const std::uint8_t* in, SViewport& viewport);

} // namespace Engine
