/*
 * Queues 2D drawing as byte records during a frame and plays them back in one pass. The Add and
 * Draw calls append records at cursor and take a reference on the texture or font they name.
 * Render walks the records in order, turns them into triangles or lines in the current ring set
 * and leaves the queue standing. EndFrame gives the references back, empties the queue and moves
 * to the next ring set. Init has to succeed first; a record that does not fit is dropped without a
 * report.
 */
#include "engine/draw2d/Primitives2D.h"

#include "core/files/FileSystem.h"
#include "core/math/Color.h"
#include "core/math/Matrix44.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

constexpr float kPi = 3.14159274f;
constexpr std::uint32_t kMaterialVColor = MATERIAL_TYPE_VCOLOR;
constexpr std::uint32_t kMaterialVColorTexture = MATERIAL_TYPE_VCOLOR_TEXTURE;
constexpr std::uint32_t kMaterialGlyphAlpha = MATERIAL_TYPE_VCOLOR_TEXTURE_ALPHA;
constexpr std::uint32_t kMaterialAlphaAsColor = MATERIAL_TYPE_VCOLOR_TEXTURE_ALPHA_AS_COLOR;
// No state flags and the normal depth compare: the material binds its
// shaders and changes no render state; the pass sets blending itself.
constexpr std::uint32_t kMaterialFlags = 0;
constexpr std::uint32_t kMaterialDepthFunction = 3;
// The blend that Render sets for the whole pass, equal to the defaults of the sprite and rectangle
// records. A sprite or rectangle carrying exactly this pair leaves the blend state alone.
constexpr std::int32_t kDefaultSource = 4;
constexpr std::int32_t kDefaultDest = 5;

// The vertex that AppendLine writes into the line rings: 12 bytes of position and a 4-byte colour
// word, with no padding. It has to match the format the line rings are created with, so a change
// here needs the same change there.
struct SColorVertex {
    float x, y, z;
    std::uint32_t color;
};
static_assert(sizeof(SColorVertex) == 16);

// The vertex of the triangle rings, used by sprites, glyphs and plain rectangles alike: position,
// colour, then one texture coordinate pair, in the order of the rings' vertex format.
struct STexturedVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(STexturedVertex) == 24);

struct SCorners {
    CVector2 p[4];
};

// Top-left, top-right, bottom-right, bottom-left at rotation 0.
SCorners RotatedCorners(float centreX, float centreY, float width, float height, float rotation)
{
    const float phi = rotation * kPi / 180.0f;
    const float c = std::cos(phi), s = std::sin(phi);
    const CVector2 centre(centreX, centreY);
    // Half edges of the turned rectangle: a runs along its width, b along its height, and the
    // corners are the centre plus or minus each. With y down a positive angle turns clockwise. A 4
    // by 2 rectangle at (10, 10) turned by 90 degrees has a = (0, 2) and b = (-1, 0), so its
    // top-left corner moves from (8, 9) to (11, 8).
    const CVector2 a(width * 0.5f * c, width * 0.5f * s);
    const CVector2 b(-height * 0.5f * s, height * 0.5f * c);
    return {{centre - a - b, centre + a - b, centre + a + b, centre - a + b}};
}

// The two triangles (P0, P1, P2) and (P0, P2, P3).
void AppendQuad(CPrimitiveBuffer* triangles, const CVector2 (&p)[4], std::uint32_t color, const CVector2 (&uv)[4])
{
    const STexturedVertex v[4] = {{p[0].x, p[0].y, 0.0f, color, uv[0].x, uv[0].y},
                                  {p[1].x, p[1].y, 0.0f, color, uv[1].x, uv[1].y},
                                  {p[2].x, p[2].y, 0.0f, color, uv[2].x, uv[2].y},
                                  {p[3].x, p[3].y, 0.0f, color, uv[3].x, uv[3].y}};
    // A triangle list shares no vertices between triangles, so corners 0 and 2 are written twice
    // and a quad costs six vertices of the ring.
    const STexturedVertex first[3] = {v[0], v[1], v[2]};
    const STexturedVertex second[3] = {v[0], v[2], v[3]};
    triangles->Append(first);
    triangles->Append(second);
}

void AppendLine(CPrimitiveBuffer* lines, const CVector2& from, std::uint32_t fromColor, const CVector2& to,
                std::uint32_t toColor)
{
    const SColorVertex line[2] = {{from.x, from.y, 0.0f, fromColor}, {to.x, to.y, 0.0f, toColor}};
    lines->Append(line);
}

// The layout gives a glyph as an origin and two edge vectors, so turned text needs no trigonometry
// here. The corners go round in the order AppendQuad expects, which is also the order of uv:
// origin, end of the width edge, far corner, end of the height edge.
void AppendGlyphQuad(CPrimitiveBuffer* triangles, const SGlyphQuad& quad, const CVector2& offset, std::uint32_t color,
                     const CVector2 (&uv)[4])
{
    const CVector2 origin(quad.originX + offset.x, quad.originY + offset.y);
    const CVector2 across(quad.widthX, quad.widthY), down(quad.heightX, quad.heightY);
    const CVector2 p[4] = {origin, origin + across, origin + across + down, origin + down};
    AppendQuad(triangles, p, color, uv);
}

// A command's own blend, applied only when it differs from the pass's.
class CCommandBlend {
public:
    // With always set the pair is applied even when it equals the pass's own. Lines and outlines
    // ask for that; sprites, with their own blend, and rectangles do not.
    CCommandBlend(CRasterizerStateCache* cache, std::int32_t source, std::int32_t dest, bool always)
        : state(cache), active(always || source != kDefaultSource || dest != kDefaultDest)
    {
        if (!active)
            return;
        state.source = static_cast<std::uint32_t>(source);
        state.dest = static_cast<std::uint32_t>(dest);
        state.Apply();
    }
    // Undoes the blend only if the constructor applied one. The callers keep the object in an
    // inner block, so this runs after the draw and before EndMaterial.
    ~CCommandBlend()
    {
        if (active)
            state.Restore();
    }
    CCommandBlend(const CCommandBlend&) = delete;
    CCommandBlend& operator=(const CCommandBlend&) = delete;

private:
    CBlendState state;
    bool active;
};

// Characters to use of a text: up to its terminator, or up to length when that is not negative and
// comes first. "hello" gives 5 for a length of -1 or 9, and 3 for a length of 3. A null text
// counts as empty, so the result is never negative.
template <typename TChar>
std::int32_t TextLength(const TChar* text, std::int32_t length)
{
    std::int32_t count = 0;
    if (text)
        while (text[count] && count < 0x7FFFFFFF && (length < 0 || count < length))
            ++count;
    return count;
}

} // namespace

CPrimitives2D::CPrimitives2D(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}

CPrimitives2D::~CPrimitives2D() { ReleaseBuffers(); }

// One empty map shared by all callers. Being a static it outlives each call, so the returned
// reference stays good.
const CTextTagSpanMap& CPrimitives2D::NoTextTags()
{
    static const CTextTagSpanMap none;
    return none;
}

CTextureManager* CPrimitives2D::Textures() const { return rasterizer ? rasterizer->GetTextureManager() : nullptr; }

CFontManager* CPrimitives2D::Fonts() const { return rasterizer ? rasterizer->GetFontManager() : nullptr; }

// Starts by dropping whatever an earlier Init made, so it can be called again; commands still
// queued at that moment are lost. On any failure everything made so far is released and ready
// stays false, which keeps Render from drawing.
bool CPrimitives2D::Init()
{
    ReleaseBuffers();
    if (!rasterizer)
        return false;
    buffer = static_cast<std::uint8_t*>(FileAlloc(kBufferBytes, kMemoryCategory));
    cursor = buffer;
    bool ok = buffer != nullptr;
    if (ok)
        glyphQuads.reserve(kGlyphQuadReserve);
    // Once one creation fails, ok stops the remaining ones. Their slots are still null from
    // ReleaseBuffers, so the cleanup below meets either a real buffer or null.
    for (CPrimitiveBuffer*& ring : triangleRings)
        ok = ok && (ring = rasterizer->CreatePrimitiveBuffer(PRIM_TRIANGLE_LIST, kTriangleFormat,
                                                             kTriangleRingVertices)) != nullptr;
    for (CPrimitiveBuffer*& ring : lineRings)
        ok = ok && (ring = rasterizer->CreatePrimitiveBuffer(PRIM_LINE_LIST, kLineFormat, kLineRingVertices)) != nullptr;
    if (!ok) {
        ReleaseBuffers();
        return false;
    }
    currentSet = 0;
    ready = true;
    return true;
}

// Serves as the destructor's work, as the first step of Init and as its failure path, so each part
// has to cope with not having been made. Afterwards the object is as before Init: Add calls are
// refused and Render returns at once.
void CPrimitives2D::ReleaseBuffers()
{
    // The queued records hold texture and font references, and they can be read only while the
    // buffer exists, so this comes before FileFree.
    if (buffer)
        ReleaseCommands();
    narrowTags.clear();
    wideTags.clear();
    for (CPrimitiveBuffer** rings : {triangleRings, lineRings})
        for (std::uint32_t set = 0; set < kRingSets; ++set) {
            if (rings[set])
                rings[set]->Release();
            rings[set] = nullptr;
        }
    if (whiteTexture != -1)
        if (CTextureManager* textures = Textures())
            textures->Release(whiteTexture);
    whiteTexture = -1;
    // Cleared together with the handle, so the white texture may be made again after a new Init.
    whiteTried = false;
    FileFree(buffer);
    buffer = nullptr;
    cursor = nullptr;
    ready = false;
}

// Before a successful Init there is no buffer and each record is refused. The comparison is
// strict: a record exactly as large as the free space is refused too, so cursor stays below the
// end of the buffer.
bool CPrimitives2D::CanAppend(std::uint32_t recordSize) const
{
    if (!buffer)
        return false;
    const std::uint64_t used = static_cast<std::uint64_t>(cursor - buffer);
    return recordSize < kBufferBytes - used;
}

// Writes the header at cursor but does not move cursor. The record joins the queue when the
// caller, having written the payload, adds recordSize to cursor; until then the next record would
// overwrite it. Null means there is no room, and the caller then leaves without having changed
// anything.
std::uint8_t* CPrimitives2D::BeginRecord(std::uint32_t type, std::uint32_t recordSize)
{
    if (!CanAppend(recordSize))
        return nullptr;
    std::uint8_t* record = cursor;
    Write2DHeader(record, S2DCommandHeader{type, recordSize - k2DHeaderBytes});
    return record;
}

void CPrimitives2D::AddLine(const CVector2& from, const CVector2& to, const CColor& colorFrom, const CColor& colorTo)
{
    const std::uint32_t size = Get2DCommandRecordSize(COMMAND_2D_LINE);
    std::uint8_t* record = BeginRecord(COMMAND_2D_LINE, size);
    if (!record)
        return;
    Write2DCommand(record + k2DHeaderBytes,
                   S2DLineCommand{from.x, from.y, to.x, to.y, colorFrom.ToARGB(), colorTo.ToARGB()});
    cursor += size;
}

void CPrimitives2D::AddRectOutline(const CVector2& centre, const CVector2& size, float rotation, const CColor& color)
{
    const std::uint32_t recordSize = Get2DCommandRecordSize(COMMAND_2D_RECT_OUTLINE);
    std::uint8_t* record = BeginRecord(COMMAND_2D_RECT_OUTLINE, recordSize);
    if (!record)
        return;
    // The two reserved words keep the defaults of the struct and go into the record as they are.
    S2DRectOutlineCommand command;
    command.centreX = centre.x;
    command.centreY = centre.y;
    command.width = size.x;
    command.height = size.y;
    command.rotation = rotation;
    command.color = color.ToARGB();
    Write2DCommand(record + k2DHeaderBytes, command);
    cursor += recordSize;
}

void CPrimitives2D::AddRect(const CVector2& centre, const CVector2& size, float rotation, const CColor& color,
                            std::int32_t sourceBlend, std::int32_t destBlend)
{
    const std::uint32_t recordSize = Get2DCommandRecordSize(COMMAND_2D_RECT);
    std::uint8_t* record = BeginRecord(COMMAND_2D_RECT, recordSize);
    if (!record)
        return;
    Write2DCommand(record + k2DHeaderBytes, S2DRectCommand{centre.x, centre.y, size.x, size.y, rotation,
                                                           color.ToARGB(), sourceBlend, destBlend});
    cursor += recordSize;
}

void CPrimitives2D::AddSprite(const CVector2& centre, const CVector2& size, float rotation, std::int32_t texture,
                              const CVector2& uvOffset, const CVector2& uvScale, float uvRotation, const CColor& color,
                              std::int32_t flags, std::int32_t sourceBlend, std::int32_t destBlend)
{
    // Room is secured before the texture reference is taken. In the other order a sprite dropped
    // for lack of space would keep a reference that no record could give back.
    const std::uint32_t recordSize = Get2DCommandRecordSize(COMMAND_2D_SPRITE);
    std::uint8_t* record = BeginRecord(COMMAND_2D_SPRITE, recordSize);
    if (!record)
        return;
    // A handle the manager does not hold is queued as none: the release at
    // the frame's end must give back only what was taken.
    if (texture != -1) {
        CTextureManager* textures = Textures();
        if (!textures || textures->AddRef(texture) == 0)
            texture = -1;
    }
    S2DSpriteCommand command;
    command.centreX = centre.x;
    command.centreY = centre.y;
    command.width = size.x;
    command.height = size.y;
    command.rotation = rotation;
    command.texture = texture;
    command.color = color.ToARGB();
    command.uvOffsetU = uvOffset.x;
    command.uvOffsetV = uvOffset.y;
    command.uvScaleU = uvScale.x;
    command.uvScaleV = uvScale.y;
    command.uvRotation = uvRotation;
    command.sourceBlend = sourceBlend;
    command.destBlend = destBlend;
    command.flags = static_cast<std::uint32_t>(flags);
    Write2DCommand(record + k2DHeaderBytes, command);
    cursor += recordSize;
}

// Shared by narrow and wide text; type has to agree with TChar, because the reader takes the
// character width from the type. The characters are copied into the record, so the caller's text
// need not live until Render.
template <typename TChar>
void CPrimitives2D::AppendText(std::uint32_t type, std::int32_t align, const CVector2& position,
                               const CVector2& scale, float rotation, const TChar* text, std::int32_t font,
                               const CColor& color, bool shadow, const CColor& shadowColor,
                               const CVector2& shadowOffset, std::int32_t length, const CTextTagSpanMap& tags)
{
    length = TextLength(text, length);
    const std::uint64_t payloadSize = Get2DTextPayloadSize(length, sizeof(TChar));
    // Tested in 64 bits before the cast below, so a huge text is dropped here and cannot shrink to
    // a small 32-bit size. The bound matches that of CanAppend for an empty buffer.
    if (payloadSize + k2DHeaderBytes >= kBufferBytes)
        return;
    const std::uint32_t recordSize = static_cast<std::uint32_t>(payloadSize) + k2DHeaderBytes;
    std::uint8_t* record = BeginRecord(type, recordSize);
    if (!record)
        return;
    if (font != -1) {
        // A font the manager does not hold is queued as -1, so ReleaseCommands returns just the
        // references taken here.
        CFontManager* fonts = Fonts();
        if (!fonts || fonts->AddRef(font) == 0)
            font = -1;
    }
    S2DTextCommand command;
    command.align = align;
    command.positionX = position.x;
    command.positionY = position.y;
    command.scaleX = scale.x;
    command.scaleY = scale.y;
    command.rotation = rotation;
    command.font = font;
    command.color = color.ToARGB();
    command.shadowOffsetX = shadowOffset.x;
    command.shadowOffsetY = shadowOffset.y;
    command.shadowColor = shadowColor.ToARGB();
    command.shadow = shadow;
    command.length = length;
    std::uint8_t* payload = record + k2DHeaderBytes;
    Write2DCommand(payload, command);
    std::uint8_t* characters = payload + k2DTextHeadBytes;
    const std::size_t characterBytes = std::size_t(length) * sizeof(TChar);
    if constexpr (sizeof(TChar) == 1) {
        if (characterBytes > 0)
            std::memcpy(characters, text, characterBytes);
    } else {
        // Written low byte first, the order in which RenderText puts the code units together
        // again.
        for (std::int32_t i = 0; i < length; ++i) {
            const std::uint16_t code = static_cast<std::uint16_t>(text[i]);
            characters[2 * i] = static_cast<std::uint8_t>(code);
            characters[2 * i + 1] = static_cast<std::uint8_t>(code >> 8);
        }
    }
    // Zeros the padding that brings the characters to a multiple of 4. Five narrow characters have
    // a payload of 60 bytes, so 60 - 52 - 5 = 3 bytes are cleared; a multiple of 4 leaves none.
    std::memset(characters + characterBytes, 0, payloadSize - k2DTextHeadBytes - characterBytes);
    cursor += recordSize;
    // The tags do not go into the record; a copy is kept under the record's address, where
    // RenderText looks it up. The address identifies the record until ReleaseCommands rewinds the
    // buffer.
    if (!tags.empty())
        (type == COMMAND_2D_TEXT ? narrowTags : wideTags)[record] = tags;
}

void CPrimitives2D::AddText(std::int32_t align, const CVector2& position, const CVector2& scale, float rotation,
                            const char* text, std::int32_t font, const CColor& color, bool shadow,
                            const CColor& shadowColor, const CVector2& shadowOffset, std::int32_t length,
                            const CTextTagSpanMap& tags)
{
    AppendText(COMMAND_2D_TEXT, align, position, scale, rotation, text, font, color, shadow, shadowColor,
               shadowOffset, length, tags);
}

void CPrimitives2D::AddTextShort(std::int32_t align, const CVector2& position, const char* text, std::int32_t font,
                                 const CColor& color, std::int32_t length, const CTextTagSpanMap& tags)
{
    AddText(align, position, CVector2(1.0f, 1.0f), 0.0f, text, font, color, false, CColor(0.0f, 0.0f, 0.0f, 0.0f),
            CVector2(0.0f, 0.0f), length, tags);
}

void CPrimitives2D::AddTextW(std::int32_t align, const CVector2& position, const CVector2& scale, float rotation,
                             const char16_t* text, std::int32_t font, const CColor& color, bool shadow,
                             const CColor& shadowColor, const CVector2& shadowOffset, std::int32_t length,
                             const CTextTagSpanMap& tags)
{
    AppendText(COMMAND_2D_TEXT_WIDE, align, position, scale, rotation, text, font, color, shadow, shadowColor,
               shadowOffset, length, tags);
}

void CPrimitives2D::AddTextWShort(std::int32_t align, const CVector2& position, const char16_t* text,
                                  std::int32_t font, const CColor& color, std::int32_t length,
                                  const CTextTagSpanMap& tags)
{
    AddTextW(align, position, CVector2(1.0f, 1.0f), 0.0f, text, font, color, false, CColor(0.0f, 0.0f, 0.0f, 0.0f),
             CVector2(0.0f, 0.0f), length, tags);
}

// Takes effect in queue order during Render: commands added after it are placed in pixels of this
// viewport until the matching PopViewport.
void CPrimitives2D::PushViewport(const SViewport& viewport)
{
    const std::uint32_t recordSize = Get2DCommandRecordSize(COMMAND_2D_PUSH_VIEWPORT);
    std::uint8_t* record = BeginRecord(COMMAND_2D_PUSH_VIEWPORT, recordSize);
    if (!record)
        return;
    Write2DCommand(record + k2DHeaderBytes, viewport);
    cursor += recordSize;
}

void CPrimitives2D::PopViewport()
{
    const std::uint32_t recordSize = Get2DCommandRecordSize(COMMAND_2D_POP_VIEWPORT);
    // The record is a header without payload, so there is nothing to write after BeginRecord.
    if (BeginRecord(COMMAND_2D_POP_VIEWPORT, recordSize))
        cursor += recordSize;
}

void CPrimitives2D::DrawLine(const CVector2& from, const CVector2& to, const CColor& color)
{
    AddLine(from, to, color, color);
}

void CPrimitives2D::DrawRectOutline(const CVector2& corner0, const CVector2& corner1, const CColor& color)
{
    // Opposite corners become a centre and a full size: (10, 20) and (30, 60) give size (20, 40)
    // and centre (20, 40). Corners given in the other order give a negative size, which covers the
    // same area with the corner order mirrored.
    const CVector2 size = corner1 - corner0;
    AddRectOutline(corner0 + size * 0.5f, size, 0.0f, color);
}

void CPrimitives2D::DrawRect(const CVector2& corner0, const CVector2& corner1, const CColor& color,
                             std::int32_t sourceBlend, std::int32_t destBlend)
{
    const CVector2 size = corner1 - corner0;
    AddRect(corner0 + size * 0.5f, size, 0.0f, color, sourceBlend, destBlend);
}

void CPrimitives2D::DrawTexturedRect(const CVector2& corner0, const CVector2& corner1, std::int32_t texture,
                                     const CVector2& uvOffset, const CVector2& uvScale, float uvRotation,
                                     const CColor& color, std::int32_t flags, std::int32_t sourceBlend,
                                     std::int32_t destBlend)
{
    // Same conversion from corners to centre and size as for the outline. Here a negative size
    // also mirrors the picture, because the texture coordinates stay tied to the corner order.
    const CVector2 size = corner1 - corner0;
    AddSprite(corner0 + size * 0.5f, size, 0.0f, texture, uvOffset, uvScale, uvRotation, color, flags, sourceBlend,
              destBlend);
}

// Walks the queue as Render does and gives back the one reference that AddSprite or AppendText
// took for each record. Without a buffer the loop does not start and just the maps are cleared.
void CPrimitives2D::ReleaseCommands()
{
    CTextureManager* textures = Textures();
    CFontManager* fonts = Fonts();
    for (const std::uint8_t* at = buffer; at && at + k2DHeaderBytes <= cursor;) {
        const S2DCommandHeader header = Read2DHeader(at);
        const std::uint8_t* payload = at + k2DHeaderBytes;
        // Compares the size with the bytes left instead of forming a pointer past cursor. A size
        // that runs beyond the queue ends the walk, since no later record could be found from it.
        if (header.size > static_cast<std::uint64_t>(cursor - payload))
            break;
        // The size test keeps Read2DCommand within the payload. A handle of -1 was queued without
        // a reference, so nothing is released for it.
        if (header.type == COMMAND_2D_SPRITE && header.size >= Get2DCommandSize(COMMAND_2D_SPRITE)) {
            S2DSpriteCommand sprite;
            Read2DCommand(payload, sprite);
            if (sprite.texture != -1 && textures)
                textures->Release(sprite.texture);
        } else if ((header.type == COMMAND_2D_TEXT || header.type == COMMAND_2D_TEXT_WIDE) &&
                   header.size >= k2DTextHeadBytes) {
            S2DTextCommand text;
            Read2DCommand(payload, text);
            if (text.font != -1 && fonts)
                fonts->Release(text.font);
        }
        at = payload + header.size;
    }
    // From here new records overwrite the old ones, so the references must have been given back by
    // now.
    cursor = buffer;
    // The maps are keyed by record addresses, which the next frame reuses.
    narrowTags.clear();
    wideTags.clear();
}

// Has to run once the frame's Render calls are done, because it empties the queue. The ring set
// just drawn from is left alone; the set that comes next is the one reset, and the index wraps
// round after kRingSets frames.
void CPrimitives2D::EndFrame()
{
    ReleaseCommands();
    currentSet = (currentSet + 1) % kRingSets;
    if (triangleRings[currentSet])
        triangleRings[currentSet]->Reset();
    if (lineRings[currentSet])
        lineRings[currentSet]->Reset();
}

// Size of a text under the length rules of TextLength, laid out without tags. A font that cannot
// be found gives a zero size.
CVector2 CPrimitives2D::MeasureText(const char16_t* text, std::int32_t length, const CVector2& scale,
                                    std::int32_t font)
{
    CFontManager* fonts = Fonts();
    const CFont* resource = fonts ? fonts->GetResource(font) : nullptr;
    if (!resource)
        return CVector2(0.0f, 0.0f);
    return resource->MeasureText(scale, text, TextLength(text, length), NoTextTags());
}

CVector2 CPrimitives2D::MeasureTextA(const char* text, std::int32_t length, const CVector2& scale, std::int32_t font)
{
    CFontManager* fonts = Fonts();
    const CFont* resource = fonts ? fonts->GetResource(font) : nullptr;
    if (!resource)
        return CVector2(0.0f, 0.0f);
    return resource->MeasureText(scale, text, TextLength(text, length), NoTextTags());
}

// The pass --------------------------------------------------------------------------------

void CPrimitives2D::BeginMaterial(std::uint32_t index)
{
    if (CMaterialTypesManager* types = rasterizer->GetMaterialTypesManager())
        types->BeginMaterial(index, kMaterialFlags, 0, kDefaultSource, kDefaultDest, kMaterialDepthFunction, false);
}

void CPrimitives2D::EndMaterial()
{
    if (CMaterialTypesManager* types = rasterizer->GetMaterialTypesManager())
        types->EndMaterial();
}

void CPrimitives2D::BindTexture(std::int32_t texture)
{
    // A textured command without a texture samples white, made the first
    // time it is needed; without it the stage stays empty.
    if (texture == -1 && whiteTexture == -1 && !whiteTried) {
        // Set before the attempt, so if the creation fails it is not repeated for each untextured
        // command; ReleaseBuffers clears it.
        whiteTried = true;
        if (CTextureManager* textures = Textures()) {
            const std::uint32_t white = 0xFFFFFFFFu;
            whiteTexture = textures->CreateTextureFromData(kWhiteTextureName, &white, 1, 1, TEXFMT_A8R8G8B8);
        }
    }
    rasterizer->SetTexture(0, texture != -1 ? texture : whiteTexture);
}

// Draws the queued records in the order they were added, which decides what lies on top. The
// states are changed through objects that are restored at the end. Nothing is removed from the
// queue and no reference is released; both are left to EndFrame.
void CPrimitives2D::Render()
{
    if (!ready || !rasterizer)
        return;
    CPrimitiveBuffer* triangles = triangleRings[currentSet];
    CPrimitiveBuffer* lines = lineRings[currentSet];

    CStoreMatricesState matrices(rasterizer);
    CWireFrameState wireframe(rasterizer, false);
    CCullState cull(rasterizer, 0);
    // Applied before the matrices are replaced below; in the other order the pass's own matrices
    // would be the ones put back at the end.
    matrices.Apply();
    wireframe.Apply();
    const CMatrix44 identity;
    // Vertices are written in pixels already, so world and view are identity and the screen
    // projection does the whole conversion.
    rasterizer->SetWorldMatrix(identity);
    rasterizer->SetViewMatrix(identity);
    rasterizer->SetProjection(rasterizer->GetScreenProjection(), 1, 0.0f, 10.0f);
    cull.Apply();
    // Passes on the depth function in force, so the pass switches the two flags and keeps the
    // comparison as it found it.
    CZState depth(rasterizer, false, false, rasterizer->GetDepthFunction());
    CBlendState blend(rasterizer);
    blend.source = kDefaultSource;
    blend.dest = kDefaultDest;
    depth.Apply();
    blend.Apply();

    // Pops match the pushes of this pass only; pushes left open are closed
    // before the states go back.
    std::uint32_t pushed = 0;
    for (const std::uint8_t* at = buffer; at + k2DHeaderBytes <= cursor;) {
        const S2DCommandHeader header = Read2DHeader(at);
        const std::uint8_t* payload = at + k2DHeaderBytes;
        if (header.size > static_cast<std::uint64_t>(cursor - payload))
            break;
        // A payload shorter than its type's fixed size is sent to the default case, so the readers
        // below stay within the record. For text the table holds just the head, so RenderText
        // checks the characters itself. Types outside the table have size 0 and reach the default
        // case by their own value.
        const bool complete = header.size >= Get2DCommandSize(header.type);
        switch (complete ? header.type : COMMAND_2D_TYPE_COUNT) {
        case COMMAND_2D_LINE: {
            S2DLineCommand command;
            Read2DCommand(payload, command);
            RenderLine(command, lines);
            break;
        }
        case COMMAND_2D_RECT_OUTLINE: {
            S2DRectOutlineCommand command;
            Read2DCommand(payload, command);
            RenderRectOutline(command, lines);
            break;
        }
        case COMMAND_2D_RECT: {
            S2DRectCommand command;
            Read2DCommand(payload, command);
            RenderRect(command, triangles);
            break;
        }
        case COMMAND_2D_SPRITE: {
            S2DSpriteCommand command;
            Read2DCommand(payload, command);
            RenderSprite(command, triangles);
            break;
        }
        case COMMAND_2D_TEXT:
        case COMMAND_2D_TEXT_WIDE:
            RenderText(at, payload, header.size, header.type == COMMAND_2D_TEXT_WIDE, triangles);
            break;
        case COMMAND_2D_PUSH_VIEWPORT: {
            SViewport viewport;
            Read2DCommand(payload, viewport);
            rasterizer->PushViewport(viewport);
            // The projection is fetched and set again after each viewport change, because
            // coordinates count pixels of the current viewport.
            rasterizer->SetProjection(rasterizer->GetScreenProjection(), 1, 0.0f, 10.0f);
            ++pushed;
            break;
        }
        case COMMAND_2D_POP_VIEWPORT:
            // A pop without an open push from this queue is ignored, so the pass cannot take away
            // a viewport that its caller pushed.
            if (pushed > 0) {
                --pushed;
                rasterizer->PopViewport();
                rasterizer->SetProjection(rasterizer->GetScreenProjection(), 1, 0.0f, 10.0f);
            }
            break;
        default:
            break;
        }
        // Advances by the size in the header, not by the table, so skipped records and texts of
        // varying length are stepped over correctly.
        at = payload + header.size;
    }
    for (; pushed > 0; --pushed)
        rasterizer->PopViewport();

    blend.Restore();
    depth.Restore();
    cull.Restore();
    matrices.Restore();
    wireframe.Restore();
}

void CPrimitives2D::RenderLine(const S2DLineCommand& command, CPrimitiveBuffer* lines)
{
    BeginMaterial(kMaterialVColor);
    {
        // The blend is set after BeginMaterial, which is given a blend of its own, and goes back
        // before EndMaterial. The other drawing methods nest the two in the same way.
        CCommandBlend blend(rasterizer, kDefaultSource, kDefaultDest, true);
        if (lines && lines->Begin(1, 1) == 1) {
            AppendLine(lines, CVector2(command.fromX, command.fromY), command.fromColor,
                       CVector2(command.toX, command.toY), command.toColor);
            lines->End();
            lines->Draw();
        }
    }
    EndMaterial();
}

void CPrimitives2D::RenderRectOutline(const S2DRectOutlineCommand& command, CPrimitiveBuffer* lines)
{
    BeginMaterial(kMaterialVColor);
    {
        CCommandBlend blend(rasterizer, kDefaultSource, kDefaultDest, true);
        // All four sides are asked for together and drawn just if all are granted, so an outline
        // does not appear with sides absent.
        if (lines && lines->Begin(4, 4) == 4) {
            const SCorners corners =
                RotatedCorners(command.centreX, command.centreY, command.width, command.height, command.rotation);
            // The modulo closes the loop: side 3 runs from corner 3 back to corner 0.
            for (int side = 0; side < 4; ++side)
                AppendLine(lines, corners.p[side], command.color, corners.p[(side + 1) % 4], command.color);
            lines->End();
            lines->Draw();
        }
    }
    EndMaterial();
}

void CPrimitives2D::RenderRect(const S2DRectCommand& command, CPrimitiveBuffer* triangles)
{
    BeginMaterial(kMaterialVColor);
    {
        CCommandBlend blend(rasterizer, command.sourceBlend, command.destBlend, false);
        if (triangles && triangles->Begin(2, 2) == 2) {
            const SCorners corners =
                RotatedCorners(command.centreX, command.centreY, command.width, command.height, command.rotation);
            // The triangle rings hold textured vertices, so a plain rectangle has to write texture
            // coordinates as well, though it binds no texture.
            static const CVector2 uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
            AppendQuad(triangles, corners.p, command.color, uv);
            triangles->End();
            triangles->Draw();
        }
    }
    EndMaterial();
}

void CPrimitives2D::RenderSprite(const S2DSpriteCommand& command, CPrimitiveBuffer* triangles)
{
    BeginMaterial((command.flags & SPRITE_2D_ALPHA_AS_COLOR) ? kMaterialAlphaAsColor : kMaterialVColorTexture);
    {
        CCommandBlend blend(rasterizer, command.sourceBlend, command.destBlend, false);
        const float f = (command.flags & SPRITE_2D_FLIP_VERTICAL) ? 1.0f : 0.0f;
        // Texture coordinates in the corner order of RotatedCorners. Without the flip the top
        // corners get v = 0 and the bottom ones 1; with it f is 1 and the two swap.
        const CVector2 unit[4] = {{0.0f, f}, {1.0f, f}, {1.0f, 1.0f - f}, {0.0f, 1.0f - f}};
        const float theta = command.uvRotation * kPi / 180.0f;
        const float c = std::cos(theta), s = std::sin(theta);
        const float su = command.uvScaleU, sv = command.uvScaleV;
        // About the corner with flag 8, else about the middle.
        const float pivot = (command.flags & SPRITE_2D_UV_FROM_CORNER) ? 0.0f : 0.5f;
        CVector2 uv[4];
        // Moves each coordinate to the pivot, scales, turns, then moves back and adds the offset.
        // A scale of 2 without turn or offset gives the range -0.5 to 1.5 about the middle, and 0
        // to 2 about the corner. A turn of 90 degrees about the middle at scale 1 takes (0, 0) to
        // (1, 0).
        for (int i = 0; i < 4; ++i) {
            const float x = unit[i].x - pivot, y = unit[i].y - pivot;
            uv[i] = CVector2(c * su * x - s * sv * y + pivot + command.uvOffsetU,
                             s * su * x + c * sv * y + pivot + command.uvOffsetV);
        }
        if (triangles && triangles->Begin(2, 2) == 2) {
            const SCorners corners =
                RotatedCorners(command.centreX, command.centreY, command.width, command.height, command.rotation);
            AppendQuad(triangles, corners.p, command.color, uv);
            triangles->End();
            // Bound just before the draw that samples it; a handle of -1 selects the white
            // texture.
            BindTexture(command.texture);
            triangles->Draw();
        }
    }
    EndMaterial();
}

// Checks the record, fetches its font and tags, lets the font lay the characters out into
// glyphQuads and hands those to DrawGlyphs. The record address is needed besides the payload
// because the tag maps are keyed by it.
void CPrimitives2D::RenderText(const std::uint8_t* record, const std::uint8_t* payload, std::uint32_t payloadSize,
                               bool wide, CPrimitiveBuffer* triangles)
{
    S2DTextCommand command;
    Read2DCommand(payload, command);
    const std::uint32_t charBytes = wide ? 2 : 1;
    // Render has checked just the head, so the claimed length is held against the real payload
    // before a character is read. Five wide characters, for example, need a payload of at least 64
    // bytes.
    if (command.length < 0 || Get2DTextPayloadSize(command.length, charBytes) > payloadSize)
        return;
    CFontManager* fonts = Fonts();
    const CFont* font = fonts ? fonts->GetResource(command.font) : nullptr;
    if (!font)
        return;

    // The record's tag map, taken out of its registry.
    tagScratch.clear();
    // An address is in one of the two maps at most, so the search may stop at the first hit. Most
    // texts have no entry, and tagScratch then stays empty.
    for (CTagRegistry* registry : {&narrowTags, &wideTags}) {
        const auto found = registry->find(record);
        if (found != registry->end()) {
            // The map is swapped out instead of copied and its entry erased, so the tags serve one
            // layout of the record.
            tagScratch.swap(found->second);
            registry->erase(found);
            break;
        }
    }

    const CVector2 position(command.positionX, command.positionY), scale(command.scaleX, command.scaleY);
    const std::uint8_t* characters = payload + k2DTextHeadBytes;
    if (wide) {
        // Code units are rebuilt from their bytes into a member vector, which keeps its storage
        // from text to text and spares the layout any concern for byte order.
        wideScratch.resize(static_cast<std::size_t>(command.length));
        for (std::int32_t i = 0; i < command.length; ++i)
            wideScratch[i] = static_cast<char16_t>(characters[2 * i] | characters[2 * i + 1] << 8);
        font->LayoutText(command.align, position, scale, command.rotation, wideScratch.data(), command.length,
                         glyphQuads, tagScratch);
    } else {
        // Narrow characters are read in place. No terminator is promised after them, since four
        // characters fill their space without padding, so the length has to go along.
        font->LayoutText(command.align, position, scale, command.rotation,
                         reinterpret_cast<const char*>(characters), command.length, glyphQuads, tagScratch);
    }
    DrawGlyphs(command, triangles);
}

// Draws the laid-out quads in two steps: first the glyphs, in batches of one texture, then the
// quads without a glyph, which stand for tag sprites and are set aside in tagSprites meanwhile.
void CPrimitives2D::DrawGlyphs(const S2DTextCommand& command, CPrimitiveBuffer* triangles)
{
    const std::uint32_t quadsPerGlyph = command.shadow ? 2 : 1;
    // The offset grows with the text's scale but does not turn with its rotation: an offset of (2,
    // 2) at scale (1.5, 1) becomes (3, 2).
    const CVector2 shadowOffset(command.shadowOffsetX * command.scaleX, command.shadowOffsetY * command.scaleY);
    const CVector2 noOffset(0.0f, 0.0f);
    CTextureManager* textures = Textures();
    tagSprites.clear();

    std::uint32_t material = kMaterialGlyphAlpha;
    BeginMaterial(material);
    bool drawing = triangles != nullptr;
    for (std::size_t next = 0; next < glyphQuads.size();) {
        // One batch: the records of one texture, up to the quad cap.
        const std::int32_t texture = glyphQuads[next].texture;
        const std::size_t first = next;
        std::uint32_t glyphs = 0;
        while (next < glyphQuads.size() && glyphQuads[next].texture == texture) {
            // A tag quad is set aside and does not count towards the cap. It still lies between
            // first and next, so the writing loop below has to step over it.
            if (!glyphQuads[next].glyph) {
                tagSprites.push_back(glyphQuads[next]);
            } else {
                // A glyph and its shadow are never split between batches: with a shadow each glyph
                // counts as two quads, so a batch holds half as many glyphs. The glyph that would
                // pass the cap opens the next batch.
                if ((glyphs + 1) * quadsPerGlyph > kMaxBatchQuads)
                    break;
                ++glyphs;
            }
            ++next;
        }
        // Placed after the scan, so tag sprites are still gathered when a run holds no glyph or
        // glyph drawing has stopped.
        if (glyphs == 0 || !drawing)
            continue;

        const CTexture* page = textures && texture != -1 ? textures->GetResource(texture) : nullptr;
        // A one-channel page needs the glyph material; other formats, and a page that cannot be
        // found, go through the ordinary textured material.
        const std::uint32_t wanted = page && page->GetFormat() == TEXFMT_L8 ? kMaterialGlyphAlpha : kMaterialVColorTexture;
        // The material is switched just when the page kind changes, so a text on one-channel pages
        // keeps the material begun above.
        if (wanted != material) {
            EndMaterial();
            material = wanted;
            BeginMaterial(material);
        }
        BindTexture(texture);

        const std::uint32_t perGlyph = 2 * quadsPerGlyph;
        std::size_t at = first;
        for (std::uint32_t left = glyphs; left > 0;) {
            // Begin counts triangles, two for each quad, and may grant fewer than asked; the
            // division turns the grant into whole glyphs. Ten shadowed glyphs ask for 40
            // triangles, and a grant of 28 writes 7 glyphs and leaves 3 for the next round.
            const std::uint32_t granted = triangles->Begin(left * perGlyph, perGlyph) / perGlyph;
            if (granted == 0) {
                triangles->End();
                // With no room for even one glyph the rest of the glyphs are given up, which also
                // keeps this loop from asking for ever.
                drawing = false;
                break;
            }
            // The position at carries on from one grant to the next and moves past tag quads
            // without counting them. It cannot leave the batch, because the grants add up to the
            // glyphs counted in it.
            for (std::uint32_t written = 0; written < granted; ++at) {
                const SGlyphQuad& quad = glyphQuads[at];
                if (!quad.glyph)
                    continue;
                const CVector2 uv[4] = {{quad.glyph->left, quad.glyph->top},
                                        {quad.glyph->right, quad.glyph->top},
                                        {quad.glyph->right, quad.glyph->bottom},
                                        {quad.glyph->left, quad.glyph->bottom}};
                // The shadow goes in first, so the glyph is drawn over its own shadow.
                if (command.shadow)
                    AppendGlyphQuad(triangles, quad, shadowOffset, command.shadowColor, uv);
                AppendGlyphQuad(triangles, quad, noOffset, command.color, uv);
                ++written;
            }
            triangles->End();
            triangles->Draw();
            left -= granted;
        }
    }
    EndMaterial();

    // Drawn after the glyphs and so above them, and without a shadow. The test is on the ring and
    // not on drawing, so tag sprites are still tried after the glyphs ran out of room.
    if (!tagSprites.empty() && triangles) {
        BeginMaterial(kMaterialVColorTexture);
        // Tag sprites keep their own colours and take just the text's alpha: 0x80FF0000 becomes
        // 0x80FFFFFF.
        const std::uint32_t color = (command.color & 0xFF000000u) | 0x00FFFFFFu;
        static const CVector2 uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        // A separate flag is needed because -1 is also a possible texture of a tag; without it the
        // first such sprite would skip BindTexture and sample whatever was bound before.
        bool bound = false;
        std::int32_t boundTexture = -1;
        for (const SGlyphQuad& tag : tagSprites) {
            if (!bound || tag.texture != boundTexture) {
                BindTexture(tag.texture);
                bound = true;
                boundTexture = tag.texture;
            }
            if (triangles->Begin(2, 2) != 2) {
                triangles->End();
                continue;
            }
            AppendGlyphQuad(triangles, tag, noOffset, color, uv);
            triangles->End();
            triangles->Draw();
        }
        EndMaterial();
    }
}

} // namespace Engine
