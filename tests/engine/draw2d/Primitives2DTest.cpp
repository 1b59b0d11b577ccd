// The 2D command buffer on the rasterizer over the recording device: record
// sizes and bytes, the room boundary, the references queued commands hold,
// the tag registries, and what the pass writes into its vertex rings.

#include "core/math/Color.h"
#include "core/math/Matrix44.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/TextureManager.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Engine;
using Draw2DTest::Records;

namespace {

const CColor kWhite(1, 1, 1, 1);
const CVector2 kOrigin(0, 0);
const CVector2 kUnit(1, 1);

// The layout in which the triangle ring is read back: position, packed colour and texture
// coordinates, 24 bytes without padding. TriangleVertices copies raw bytes into it, so the fields
// must stay in step with what the pass writes.
struct STexturedVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

class Primitives2DTest : public Draw2DTest::CDraw2DFixture {
protected:
    // The handle must still be alive: GetResource gives null for a freed texture, and this would
    // dereference it.
    std::int32_t RefCount(std::int32_t texture) { return textures->GetResource(texture)->GetRefCount(); }
    std::int32_t FontRefCount() { return fonts->GetResource(font)->GetRefCount(); }
    // A 2 x 2 chequer of opaque white and black. The caller owns one reference and gives it back
    // with Release.
    std::int32_t MakeTexture(const char* name)
    {
        const std::uint32_t texels[4] = {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu};
        return textures->CreateTextureFromData(name, texels, 2, 2, 6);
    }
    // The first count vertices of the current set's triangle ring.
    std::vector<STexturedVertex> TriangleVertices(std::uint32_t count)
    {
        // Reads from the start of the current set's ring, so call it after Render and before
        // EndFrame, which moves on to another set.
        CPrimitiveBuffer* ring = primitives->GetTriangleRing(primitives->GetCurrentSet());
        std::vector<STexturedVertex> vertices(count);
        auto* bytes = static_cast<const std::uint8_t*>(
            device->LockBuffer(ring->GetDeviceBuffer(), 0, count * sizeof(STexturedVertex), 0));
        // ASSERT_NE cannot be used in a function that returns a value. After a failed lock the
        // copy is skipped and the vertices stay zero.
        EXPECT_NE(bytes, nullptr);
        if (bytes)
            std::memcpy(vertices.data(), bytes, count * sizeof(STexturedVertex));
        device->UnlockBuffer(ring->GetDeviceBuffer());
        return vertices;
    }
    // Counts since the last ClearCalls, so the tests clear the recording just before the Render
    // they measure.
    std::size_t Draws() { return Recording().Count("DrawPrimitive"); }
    // Fills the buffer with lines and one text so that exactly used bytes are taken.
    void FillTo(std::uint32_t used)
    {
        // The buffer must be empty and used at least 60, since the subtraction is unsigned. Those
        // 60 bytes are the closing text record without characters: an 8-byte header and 52 bytes
        // of fixed fields.
        const std::uint32_t line = Get2DCommandRecordSize(COMMAND_2D_LINE);
        std::uint32_t lines = (used - 60) / line;
        std::uint32_t rest = used - lines * line - 60;
        while (rest % 4 != 0) {
            --lines;
            rest += line;
        }
        for (std::uint32_t i = 0; i < lines; ++i)
            primitives->DrawLine(kOrigin, kUnit, kWhite);
        // With rest a multiple of 4 the characters need no padding, so this record takes exactly
        // 60 + rest bytes. Font -1 means that it holds no font reference.
        primitives->AddTextShort(0, kOrigin, std::string(rest, 'x').c_str(), -1, kWhite, -1);
        ASSERT_EQ(primitives->GetUsedBytes(), used);
    }
};

} // namespace

TEST(Commands2D, PayloadSizesComeFromOneTable)
{
    // Payload bytes by command type, from 0 to 7; a record adds its 8-byte header. The last type
    // has no payload, so its record is the header alone.
    const std::uint32_t sizes[] = {24, 32, 60, 52, 32, 52, 28, 0};
    for (std::uint32_t type = 0; type < 8; ++type) {
        EXPECT_EQ(Get2DCommandSize(type), sizes[type]) << type;
        EXPECT_EQ(Get2DCommandRecordSize(type), sizes[type] + 8) << type;
    }
    EXPECT_EQ(Get2DCommandSize(8), 0u);
    // A text payload is 52 bytes plus the characters, rounded up to a multiple of 4: 52 + 5 = 57
    // gives 60, and 52 + 3 * 2 = 58 gives 60 too. A negative length counts as no characters.
    EXPECT_EQ(Get2DTextPayloadSize(5, 1), 60u);
    EXPECT_EQ(Get2DTextPayloadSize(3, 2), 60u);
    EXPECT_EQ(Get2DTextPayloadSize(0, 2), 52u);
    EXPECT_EQ(Get2DTextPayloadSize(-3, 1), 52u);
}

TEST_F(Primitives2DTest, RecordsAreWrittenFieldByFieldInAppendOrder)
{
    primitives->AddLine(CVector2(1, 2), CVector2(3, 4), CColor(1, 0, 0, 1), CColor(0, 0, 1, 0.5f));
    primitives->DrawRectOutline(CVector2(10, 20), CVector2(30, 60), CColor(0, 1, 0, 1));
    primitives->DrawRect(CVector2(0, 0), CVector2(4, 2), kWhite, 1, 1);
    // The two rotations differ, as do the parts of the offset and of the scale, so fields written
    // in the wrong order would show up below.
    primitives->AddSprite(CVector2(5, 6), CVector2(7, 8), 45, -1, CVector2(0.25f, 0.5f), CVector2(2, 3), 90, kWhite,
                          9, 4, 1);
    SViewport viewport{1, 2, 3, 4, 0.0f, 1.0f, 7};
    primitives->PushViewport(viewport);
    primitives->PopViewport();

    const auto records = Records(*primitives);
    ASSERT_EQ(records.size(), 6u);
    const std::uint32_t types[] = {COMMAND_2D_LINE,   COMMAND_2D_RECT_OUTLINE,  COMMAND_2D_RECT,
                                   COMMAND_2D_SPRITE, COMMAND_2D_PUSH_VIEWPORT, COMMAND_2D_POP_VIEWPORT};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].header.type, types[i]);
        EXPECT_EQ(records[i].header.size, Get2DCommandSize(types[i]));
    }
    const std::uint8_t* line = records[0].payload;
    // Little-endian floats and the packed colours.
    EXPECT_EQ(std::vector<std::uint8_t>(line, line + 4), (std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0x3F}));
    S2DLineCommand lineCommand;
    Read2DCommand(line, lineCommand);
    // Colours are packed as alpha, red, green, blue from the top byte down. An alpha of 0.5 is
    // 127.5 out of 255 and is cut to 0x7F, not rounded up.
    EXPECT_EQ(lineCommand.fromColor, 0xFFFF0000u);
    EXPECT_EQ(lineCommand.toColor, 0x7F0000FFu);

    S2DRectOutlineCommand outline;
    Read2DCommand(records[1].payload, outline);
    // The two corners are stored as centre and size: (10 + 30) / 2 = 20 and (20 + 60) / 2 = 40,
    // then 30 - 10 = 20 and 60 - 20 = 40.
    EXPECT_FLOAT_EQ(outline.centreX, 20.0f);
    EXPECT_FLOAT_EQ(outline.centreY, 40.0f);
    EXPECT_FLOAT_EQ(outline.width, 20.0f);
    EXPECT_FLOAT_EQ(outline.height, 40.0f);
    // The outline call takes no blend factors, yet the record carries the fixed values 4 and 5 in
    // these fields.
    EXPECT_EQ(outline.reserved0, 4u);
    EXPECT_EQ(outline.reserved1, 5u);

    S2DRectCommand rect;
    Read2DCommand(records[2].payload, rect);
    EXPECT_EQ(rect.sourceBlend, 1);
    EXPECT_EQ(rect.destBlend, 1);

    // The flags argument comes before the blend factors, the record stores it after them.
    S2DSpriteCommand sprite;
    Read2DCommand(records[3].payload, sprite);
    EXPECT_EQ(sprite.texture, -1);
    EXPECT_FLOAT_EQ(sprite.rotation, 45.0f);
    EXPECT_FLOAT_EQ(sprite.uvOffsetV, 0.5f);
    EXPECT_FLOAT_EQ(sprite.uvScaleV, 3.0f);
    EXPECT_FLOAT_EQ(sprite.uvRotation, 90.0f);
    EXPECT_EQ(sprite.sourceBlend, 4);
    EXPECT_EQ(sprite.destBlend, 1);
    EXPECT_EQ(sprite.flags, 9u);

    SViewport read;
    Read2DCommand(records[4].payload, read);
    EXPECT_EQ(read, viewport);
    EXPECT_EQ(records[4].payload[27], 0) << "the bytes after the flag are zeros";
}

TEST_F(Primitives2DTest, TextRecordsTakeTheLengthTheStringHas)
{
    struct SCase {
        const char* text;
        std::int32_t length;
        std::int32_t stored;
        std::uint32_t size;
    };
    // A length of -1 takes the whole string, one past the end is cut to the string's 5 characters,
    // and a null text counts as empty. The sizes follow from 52 + 5 = 57, rounded to 60, and 52 +
    // 2 = 54, rounded to 56.
    const SCase cases[] = {
        {"Hello", -1, 5, 60}, {"Hello", 99, 5, 60}, {"Hello", 2, 2, 56}, {"Hello", 0, 0, 52}, {nullptr, -1, 0, 52},
    };
    for (const SCase& c : cases) {
        // Empties the buffer so that record 0 belongs to this case, and gives back the font
        // reference of the case before.
        primitives->ReleaseCommands();
        primitives->AddText(0, CVector2(1, 2), CVector2(2, 3), 10, c.text, font, kWhite, true, CColor(0, 0, 0, 1),
                            CVector2(1, 1), c.length);
        const auto records = Records(*primitives);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].header.type, COMMAND_2D_TEXT);
        EXPECT_EQ(records[0].header.size, c.size);
        S2DTextCommand text;
        Read2DCommand(records[0].payload, text);
        EXPECT_EQ(text.length, c.stored);
        EXPECT_TRUE(text.shadow);
        EXPECT_EQ(text.font, font);
        EXPECT_FLOAT_EQ(text.scaleY, 3.0f);
        // The three bytes after the shadow flag and the string's padding are zeros.
        EXPECT_EQ(std::vector<std::uint8_t>(records[0].payload + 45, records[0].payload + 48),
                  (std::vector<std::uint8_t>{0, 0, 0}));
        // Characters start at payload byte 52 and no terminator is counted, so the loop covers
        // just the padding: bytes 57 to 59 for the whole "Hello", 54 and 55 for its first two
        // letters.
        for (std::uint32_t i = 52 + c.stored; i < c.size; ++i)
            EXPECT_EQ(records[0].payload[i], 0) << i;
    }
    primitives->ReleaseCommands();
    primitives->AddTextWShort(0, kOrigin, u"\u00e9AB", font, kWhite, -1);
    const auto records = Records(*primitives);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].header.type, COMMAND_2D_TEXT_WIDE);
    EXPECT_EQ(records[0].header.size, 60u);
    const std::uint8_t* characters = records[0].payload + 52;
    // Wide characters take two bytes each, low byte first. Three of them fill 6 bytes, and two
    // zeros bring the payload from 58 to 60.
    EXPECT_EQ(std::vector<std::uint8_t>(characters, characters + 8),
              (std::vector<std::uint8_t>{0xE9, 0x00, 'A', 0x00, 'B', 0x00, 0x00, 0x00}));
    S2DTextCommand text;
    Read2DCommand(records[0].payload, text);
    // The short form takes no shadow arguments and stores them as off and 0.
    EXPECT_FALSE(text.shadow);
    EXPECT_EQ(text.shadowColor, 0u);
}

TEST_F(Primitives2DTest, ARecordMustBeStrictlySmallerThanTheRoomLeft)
{
    EXPECT_TRUE(primitives->CanAppend(CPrimitives2D::kBufferBytes - 1));
    EXPECT_FALSE(primitives->CanAppend(CPrimitives2D::kBufferBytes));
    // This leaves 8 bytes of room. A record of 8 is refused because the test is strict, while 7
    // would pass; the pop below is a bare header and so exactly 8 bytes.
    FillTo(CPrimitives2D::kBufferBytes - 8);
    EXPECT_FALSE(primitives->CanAppend(8));
    EXPECT_TRUE(primitives->CanAppend(7));
    primitives->PopViewport();
    EXPECT_EQ(primitives->GetUsedBytes(), CPrimitives2D::kBufferBytes - 8) << "an 8-byte record is refused";

    // Dropped commands take no reference; a smaller one may still fit.
    const std::int32_t texture = MakeTexture("Sprite");
    // Taken before the refused calls. A dropped command leaves no record behind, so a reference
    // taken for it would never be found and given back by ReleaseCommands.
    const std::int32_t textureRefs = RefCount(texture), fontRefs = FontRefCount();
    primitives->AddSprite(kOrigin, kUnit, 0, texture, kOrigin, kUnit, 0, kWhite, 0, 4, 5);
    primitives->AddTextShort(0, kOrigin, "A", font, kWhite, -1);
    EXPECT_EQ(RefCount(texture), textureRefs);
    EXPECT_EQ(FontRefCount(), fontRefs);
    EXPECT_EQ(primitives->GetUsedBytes(), CPrimitives2D::kBufferBytes - 8);

    // Appending after the release starts again at the first byte.
    primitives->ReleaseCommands();
    // The release resets the write position, so the buffer takes commands again although it was
    // full a moment before.
    EXPECT_EQ(primitives->GetUsedBytes(), 0u);
    primitives->PopViewport();
    EXPECT_EQ(Records(*primitives).size(), 1u);
    EXPECT_EQ(Read2DHeader(primitives->GetBufferStart()).type, COMMAND_2D_POP_VIEWPORT);
    textures->Release(texture);
}

TEST_F(Primitives2DTest, QueuedCommandsHoldTheirTextureAndFontUntilReleased)
{
    const std::int32_t texture = MakeTexture("Sprite");
    ASSERT_NE(texture, -1);
    const std::int32_t textureRefs = RefCount(texture), fontRefs = FontRefCount();
    primitives->AddSprite(kOrigin, kUnit, 0, texture, kOrigin, kUnit, 0, kWhite, 0, 4, 5);
    primitives->DrawTexturedRect(kOrigin, kUnit, texture, kOrigin, kUnit, 0, kWhite, 0, 4, 5);
    primitives->AddSprite(kOrigin, kUnit, 0, -1, kOrigin, kUnit, 0, kWhite, 0, 4, 5);
    primitives->AddTextShort(0, kOrigin, "AB", font, kWhite, -1);
    primitives->AddTextWShort(0, kOrigin, u"AB", font, kWhite, -1);
    primitives->AddTextShort(0, kOrigin, "AB", -1, kWhite, -1);
    // Two of the three sprites name the texture and two of the three texts name the font. Each
    // such command adds one reference of its own, and -1 adds none.
    EXPECT_EQ(RefCount(texture), textureRefs + 2);
    EXPECT_EQ(FontRefCount(), fontRefs + 2);

    // The owner lets go during the frame: the commands keep the texture alive.
    textures->Release(texture);
    // Two command references remain after the owner's is gone, so Render can still look the
    // texture up.
    ASSERT_NE(textures->GetResource(texture), nullptr);
    primitives->Render();
    primitives->ReleaseCommands();
    // Render does not give the references back; ReleaseCommands does. The last one frees the
    // texture, so its handle now leads to null.
    EXPECT_EQ(textures->GetResource(texture), nullptr);
    EXPECT_EQ(FontRefCount(), fontRefs);

    // A handle the manager does not hold is queued as none and released as none.
    primitives->AddSprite(kOrigin, kUnit, 0, texture, kOrigin, kUnit, 0, kWhite, 0, 4, 5);
    primitives->AddTextShort(0, kOrigin, "AB", font + 50, kWhite, -1);
    const std::int32_t other = MakeTexture("Other"); // may take the freed handle
    const std::int32_t otherRefs = RefCount(other);
    // The payload pointers lead into the buffer, so both records are read before EndFrame empties
    // it.
    const auto records = Records(*primitives);
    S2DSpriteCommand sprite;
    Read2DCommand(records[0].payload, sprite);
    EXPECT_EQ(sprite.texture, -1);
    S2DTextCommand text;
    Read2DCommand(records[1].payload, text);
    EXPECT_EQ(text.font, -1);
    primitives->EndFrame();
    // Had the sprite kept the stale number, and had the new texture been given that same handle,
    // ending the frame would have taken a reference from a texture which the sprite never held.
    EXPECT_EQ(RefCount(other), otherRefs);
    EXPECT_EQ(FontRefCount(), fontRefs);
    textures->Release(other);
}

TEST_F(Primitives2DTest, TagMapsGoToTheRegistryOfTheirWidthAndTheRenderTakesThem)
{
    CTextTagSpanMap tags;
    // The tags are parsed from the wide string, but the same map serves the narrow text, since
    // both hold the same characters at the same positions.
    ParseTextTags(u"x<%KEY%>y", tags);
    primitives->AddText(0, kOrigin, kUnit, 0, "x<%KEY%>y", font, kWhite, false, kWhite, kOrigin, -1, tags);
    // Of these characters the font has just the space, which lies on page 0; the letters become
    // '#' on page 1. That is why this text accounts for two draws.
    primitives->AddTextShort(0, kOrigin, "no tags", font, kWhite, -1);
    primitives->AddTextW(0, kOrigin, kUnit, 0, u"x<%KEY%>y", font, kWhite, false, kWhite, kOrigin, -1, tags);
    primitives->AddTextWShort(0, kOrigin, u"x<%KEY%>y", font, kWhite, -1, tags);
    // The untagged text adds no map, so the four texts give one narrow map and two wide ones.
    EXPECT_EQ(primitives->GetNarrowTagMapCount(), 1u);
    EXPECT_EQ(primitives->GetWideTagMapCount(), 2u);

    Recording().ClearCalls();
    primitives->Render();
    EXPECT_EQ(primitives->GetNarrowTagMapCount(), 0u);
    EXPECT_EQ(primitives->GetWideTagMapCount(), 0u);
    EXPECT_EQ(Records(*primitives).size(), 4u) << "the pass leaves the commands";
    // Each tagged text: one glyph batch (x, y on page 0) and one tag sprite;
    // the untagged one: page 0 and '#' on page 1.
    EXPECT_EQ(Draws(), 3u * 2u + 2u);
}

// A frame that was not rendered must not leave its tag maps to the text
// records that reuse its addresses in a later frame.
TEST_F(Primitives2DTest, TheEndOfAFrameForgetsTheTagMapsOfCommandsNeverDrawn)
{
    CTextTagSpanMap tags;
    ParseTextTags(u"x<%KEY%>y", tags);
    // Queued first so that its record starts at the first byte of the buffer, where the untagged
    // text below will start as well. With its map left behind, that later text would draw the
    // picture in place of its characters.
    primitives->AddTextW(0, kOrigin, kUnit, 0, u"x<%KEY%>y", font, kWhite, false, kWhite, kOrigin, -1, tags);
    primitives->AddText(0, kOrigin, kUnit, 0, "x<%KEY%>y", font, kWhite, false, kWhite, kOrigin, -1, tags);
    primitives->EndFrame(); // a minimised window: no render
    EXPECT_EQ(primitives->GetWideTagMapCount(), 0u);
    EXPECT_EQ(primitives->GetNarrowTagMapCount(), 0u);

    // The same text without tags at the same address draws its characters.
    primitives->AddTextWShort(0, kOrigin, u"x<%KEY%>y", font, kWhite, -1);
    Recording().ClearCalls();
    primitives->Render();
    // 'x', '<', '>' and 'y' are on page 0; '%', 'K', 'E' and 'Y' have no glyph and share the '#'
    // on page 1.
    EXPECT_EQ(Draws(), 2u) << "pages 0 and 1, no tag sprite";
}

TEST_F(Primitives2DTest, AShortenedTextIgnoresTagsItCuts)
{
    CTextTagSpanMap tags;
    ParseTextTags(u"x<%KEY%>y", tags);
    // A length of 4 keeps "x<%K". The tag begins inside that range but ends beyond it, so it is
    // ignored as a whole and the characters that are left are laid out as plain text.
    primitives->AddTextW(0, kOrigin, kUnit, 0, u"x<%KEY%>y", font, kWhite, false, kWhite, kOrigin, 4, tags);
    Recording().ClearCalls();
    primitives->Render();
    EXPECT_EQ(Draws(), 2u) << "x and '<' on page 0, '%' and 'K' as '#' on page 1";
}

TEST_F(Primitives2DTest, AFrameWithoutCommandsStillRestoresEveryState)
{
    // Each matrix is marked in a different cell, so one restored into the place of another would
    // fail the check.
    CMatrix44 world, view, projection;
    world(0, 3) = 5.0f;
    view(1, 3) = 6.0f;
    projection(2, 2) = 0.5f;
    rasterizer->SetWorldMatrix(world);
    rasterizer->SetViewMatrix(view);
    rasterizer->SetProjection(projection, 0, 0.5f, 50.0f);
    rasterizer->SetWireframe(true);
    rasterizer->SetCullMode(2);
    rasterizer->SetBlendFunc(1, 0);
    rasterizer->SetDepthState(true, true, 3);
    // Used after both renders. The states are not set again in between, so the second pass starts
    // from what the first one restored.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FLOAT_EQ(rasterizer->GetWorldMatrix()(0, 3), 5.0f);
        EXPECT_FLOAT_EQ(rasterizer->GetViewMatrix()(1, 3), 6.0f);
        EXPECT_FLOAT_EQ(rasterizer->GetProjection()(2, 2), 0.5f);
        EXPECT_EQ(rasterizer->GetProjectionKind(), 0u);
        EXPECT_FLOAT_EQ(rasterizer->GetFar(), 50.0f);
        EXPECT_TRUE(rasterizer->GetWireframe());
        EXPECT_EQ(rasterizer->GetCullMode(), 2u);
        EXPECT_EQ(rasterizer->GetBlendSource(), 1u);
        EXPECT_EQ(rasterizer->GetBlendDest(), 0u);
        EXPECT_TRUE(rasterizer->GetDepthTest());
        EXPECT_TRUE(rasterizer->GetDepthWrite());
        // Has to be 0 after the second render too, although its commands pop once with nothing
        // pushed and then leave a push open.
        EXPECT_EQ(rasterizer->GetViewportStackDepth(), 0u);
    };
    primitives->Render();
    check("empty");

    // Also with commands, an unmatched pop and a push left open.
    primitives->PopViewport();
    primitives->DrawRect(kOrigin, kUnit, kWhite, 1, 1);
    primitives->AddTextShort(0, kOrigin, "AB", font, kWhite, -1);
    primitives->PushViewport(SViewport{10, 10, 20, 20, 0.0f, 1.0f, 0});
    primitives->DrawLine(kOrigin, kUnit, kWhite);
    primitives->Render();
    check("with commands");
}

TEST_F(Primitives2DTest, ShapesAndSpritesWriteTheirCornersAndTextureCoordinates)
{
    // A rectangle turned by 90 degrees covers 50 pixels across and 100 down.
    primitives->AddRect(CVector2(100, 100), CVector2(100, 50), 90, kWhite, 4, 5);
    primitives->Render();
    std::vector<STexturedVertex> v = TriangleVertices(6);
    // Compares the extent of all six vertices, so the result does not depend on which corner the
    // turn brings first.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const STexturedVertex& vertex : v) {
        minX = std::min(minX, vertex.x);
        maxX = std::max(maxX, vertex.x);
        minY = std::min(minY, vertex.y);
        maxY = std::max(maxY, vertex.y);
    }
    EXPECT_NEAR(maxX - minX, 50.0f, 1e-3f);
    EXPECT_NEAR(maxY - minY, 100.0f, 1e-3f);
    EXPECT_EQ(v[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(v[0].z, 0.0f);

    struct SCase {
        const char* name;
        std::uint32_t flags;
        float uvRotation;
        // u, v of P0 (top-left) and P2 (bottom-right).
        float u0, v0, u2, v2;
    };
    // Flag 1 flips v, and flag 8 moves the pivot of the texture's turn from the middle to the
    // corner. A turn by 90 degrees takes (x, y) to (-y, x). About the middle, P0 lies at (-0.5,
    // -0.5) and goes to (0.5, -0.5), which is u, v = 1, 0. About the corner, P0 stays where it is
    // and P2 goes from (1, 1) to (-1, 1).
    const SCase cases[] = {
        {"plain", 0, 0, 0, 0, 1, 1},
        {"flipped", 1, 0, 0, 1, 1, 0},
        {"turned about the middle", 0, 90, 1, 0, 0, 1},
        {"turned about the corner", 8, 90, 0, 0, -1, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // EndFrame also drops the commands of the last case, so the Render below draws this sprite
        // alone and writes it at the start of the ring.
        primitives->EndFrame();
        primitives->EndFrame();
        primitives->EndFrame(); // back to the same ring set, from its start
        primitives->AddSprite(CVector2(10, 10), CVector2(20, 20), 0, -1, kOrigin, kUnit, c.uvRotation, kWhite,
                              static_cast<std::int32_t>(c.flags), 4, 5);
        primitives->Render();
        v = TriangleVertices(6);
        // (P0, P1, P2) and (P0, P2, P3).
        EXPECT_FLOAT_EQ(v[0].x, 0.0f);
        // Centre (10, 10) and size 20 put P0 at (0, 0) and P2 at (20, 20); they are vertices 0 and
        // 2 of the first triangle.
        EXPECT_FLOAT_EQ(v[0].y, 0.0f);
        EXPECT_FLOAT_EQ(v[2].x, 20.0f);
        EXPECT_FLOAT_EQ(v[2].y, 20.0f);
        EXPECT_NEAR(v[0].u, c.u0, 1e-5f);
        EXPECT_NEAR(v[0].v, c.v0, 1e-5f);
        EXPECT_NEAR(v[2].u, c.u2, 1e-5f);
        EXPECT_NEAR(v[2].v, c.v2, 1e-5f);
    }
    // A sprite without a texture samples the white texture.
    EXPECT_NE(primitives->GetWhiteTexture(), -1);
    EXPECT_EQ(rasterizer->GetTexture(0), primitives->GetWhiteTexture());
}

TEST_F(Primitives2DTest, AShadowedTextDrawsEachGlyphTwiceShadowFirst)
{
    const CColor red(1, 0, 0, 1), black(0, 0, 0, 1);
    primitives->AddText(0, CVector2(0, 0), CVector2(2, 2), 0, "AA", font, red, true, black, CVector2(1, 3), -1);
    Recording().ClearCalls();
    primitives->Render();
    EXPECT_EQ(Draws(), 1u) << "one page, one batch";
    // Two glyphs with two quads of six vertices each make 24. Glyph n has its shadow at 12 * n and
    // its face at 12 * n + 6. The order matters inside the single batch, since the face has to
    // cover the shadow.
    const std::vector<STexturedVertex> v = TriangleVertices(24);
    // Per glyph: the shadow quad moved by the offset times the scale, then the glyph.
    for (int glyph = 0; glyph < 2; ++glyph) {
        const STexturedVertex& shadow = v[glyph * 12];
        const STexturedVertex& face = v[glyph * 12 + 6];
        EXPECT_EQ(shadow.color, 0xFF000000u);
        EXPECT_EQ(face.color, 0xFFFF0000u);
        // The offset (1, 3) is multiplied by the scale 2, which moves the shadow by (2, 6).
        EXPECT_FLOAT_EQ(shadow.x - face.x, 2.0f);
        EXPECT_FLOAT_EQ(shadow.y - face.y, 6.0f);
        // 'A' spans u from 0 to 0.5 in the small font.
        EXPECT_FLOAT_EQ(face.u, 0.0f);
        EXPECT_FLOAT_EQ(v[glyph * 12 + 8].u, 0.5f); // P2 at (uMax, vMax)
    }
    // The advance of 'A' is 10, so at scale 2 the next glyph starts 20 further on. The indices
    // compare the two faces, not the shadows.
    EXPECT_FLOAT_EQ(v[12 + 6].x - v[6].x, 20.0f) << "the second A one scaled advance on";
}

TEST_F(Primitives2DTest, EndFrameTurnsTheRingSetsOverThreeFrames)
{
    EXPECT_EQ(primitives->GetCurrentSet(), 0u);
    std::vector<CPrimitiveBuffer*> seen;
    for (int frame = 0; frame < 3; ++frame) {
        seen.push_back(primitives->GetTriangleRing(primitives->GetCurrentSet()));
        primitives->DrawRect(kOrigin, kUnit, kWhite, 4, 5);
        primitives->Render();
        // Shows that this frame did write to the ring; without it, the check for an empty ring at
        // the end would prove nothing.
        EXPECT_GT(seen.back()->GetWriteOffset(), 0u);
        rasterizer->BeginScene();
        rasterizer->EndScene(); // the end-of-scene resets end the 2D frame
        EXPECT_EQ(primitives->GetUsedBytes(), 0u);
    }
    // After three frames the count wraps from set 2 back to set 0, the one that the first frame
    // used.
    EXPECT_EQ(primitives->GetCurrentSet(), 0u);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_EQ(seen[0]->GetWriteOffset(), 0u) << "the set comes back empty";
}

TEST_F(Primitives2DTest, ReleaseBuffersUndoesInitAndInitMayRunAgain)
{
    primitives->AddTextShort(0, kOrigin, "AB", font, kWhite, -1);
    // Read while the text is queued, so it includes that command's reference. ReleaseBuffers has
    // to give it back, hence one less below.
    const std::int32_t fontRefs = FontRefCount();
    const std::size_t buffers = rasterizer->GetBufferCount();
    primitives->ReleaseBuffers();
    EXPECT_FALSE(primitives->IsReady());
    EXPECT_EQ(primitives->GetBufferStart(), nullptr);
    EXPECT_EQ(FontRefCount(), fontRefs - 1);
    EXPECT_EQ(rasterizer->GetBufferCount(), buffers - 6);
    // Without buffers, queuing, rendering and a second release must all pass without effect; the
    // checks after Init show that nothing of the line is left.
    primitives->AddLine(kOrigin, kUnit, kWhite, kWhite);
    primitives->Render();
    primitives->ReleaseBuffers();
    ASSERT_TRUE(primitives->Init());
    // Init makes the six buffers again and no more, so the count is back at its first value.
    EXPECT_EQ(rasterizer->GetBufferCount(), buffers);
    EXPECT_EQ(primitives->GetUsedBytes(), 0u);
}
