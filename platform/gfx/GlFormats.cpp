/*
 * Translates the layer's own codes into the values GL calls expect. GetGlFormat is the one
 * translator here that can refuse a value; the rest answer an unlisted code with a default, so
 * their callers get a usable value but no sign of the mismatch. The functions keep no state and
 * call no GL. ToGlAttribute and GetDeclTypeBytes describe the same vertex types and have to change
 * together.
 */
#include "platform/gfx/GlFormats.h"

namespace Platform::Gfx {

// False means the format has no GL counterpart here, and out then holds the plain SGlFormat
// defaults.
bool GetGlFormat(EFormat format, SGlFormat& out)
{
    // Clears what an earlier call left in out, since the cases write the swizzle and the
    // compressed flag only where they differ from the defaults.
    out = SGlFormat{};
    auto set = [&](GLenum internalFormat, GLenum dataFormat, GLenum type) {
        out.internalFormat = internalFormat;
        out.format = dataFormat;
        out.type = type;
    };
    auto swizzle = [&](GLint r, GLint g, GLint b, GLint a) {
        out.swizzle[0] = r;
        out.swizzle[1] = g;
        out.swizzle[2] = b;
        out.swizzle[3] = a;
    };
    switch (format) {
    case EFormat::L8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        // A red-only texture would sample as (r, 0, 0, 1); repeating red gives grey.
        swizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
        return true;
    case EFormat::A8L8:
        set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
        // Luminance is the first byte and alpha the second, so alpha is read from green.
        swizzle(GL_RED, GL_RED, GL_RED, GL_GREEN);
        return true;
    case EFormat::A8R8G8B8:
        set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE); // bytes B, G, R, A
        return true;
    case EFormat::A8B8G8R8:
        set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        return true;
    case EFormat::X8R8G8B8:
        set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
        // The fourth byte is still uploaded but holds no meaning, so sampling takes alpha as 1.
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    case EFormat::X8B8G8R8:
        set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    case EFormat::R5G6B5:
        set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        return true;
    case EFormat::X1R5G5B5:
        set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
        // REV puts blue in the low five bits and the unused bit on top, where GL expects alpha;
        // the swizzle hides it.
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    case EFormat::D32:
        set(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT);
        return true;
    // Both share one packed layout, so D24X8 gets stencil bits too.
    case EFormat::D24X8:
    case EFormat::D24S8:
        set(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
        return true;
    case EFormat::D16:
        set(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
        return true;
    case EFormat::DXT1:
        set(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0);
        // Blocks have no per-pixel format or type, hence the zeros above; callers tell the case by
        // this flag.
        out.compressed = true;
        return true;
    // DXT2 differs from DXT3 only in premultiplied colour, not in block layout; DXT4 and DXT5 pair
    // up likewise.
    case EFormat::DXT2:
    case EFormat::DXT3:
        set(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0);
        out.compressed = true;
        return true;
    case EFormat::DXT4:
    case EFormat::DXT5:
        set(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0);
        out.compressed = true;
        return true;
    case EFormat::R16F:
        set(GL_R16F, GL_RED, GL_HALF_FLOAT);
        // Channels the format lacks read as 1 here, where GL would give 0 for green and blue.
        swizzle(GL_RED, GL_ONE, GL_ONE, GL_ONE);
        return true;
    case EFormat::R32F:
        set(GL_R32F, GL_RED, GL_FLOAT);
        swizzle(GL_RED, GL_ONE, GL_ONE, GL_ONE);
        return true;
    case EFormat::G16R16F:
        set(GL_RG16F, GL_RG, GL_HALF_FLOAT);
        swizzle(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        return true;
    case EFormat::G32R32F:
        set(GL_RG32F, GL_RG, GL_FLOAT);
        swizzle(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        return true;
    case EFormat::A16B16G16R16F:
        set(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
        return true;
    default:
        return false;
    }
}

// Works by exclusion, so a new format counts as having alpha until it is listed here.
bool HasAlpha(EFormat format)
{
    return format != EFormat::X8R8G8B8 && format != EFormat::X8B8G8R8 && format != EFormat::X1R5G5B5 &&
           format != EFormat::R5G6B5;
}

GLenum ToGlCompare(std::uint32_t code)
{
    static const GLenum table[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // The bound has to match the table's length. Code 3 gives GL_LEQUAL, and so does anything from
    // 8 up.
    return code < 8 ? table[code] : GL_LEQUAL;
}

GLenum ToGlStencilOp(std::uint32_t code)
{
    static const GLenum table[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return code < 8 ? table[code] : GL_KEEP;
}

GLenum ToGlBlend(std::uint32_t code)
{
    static const GLenum table[] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                   GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
    // Codes 4 and 5 give the usual pair, source alpha and one minus source alpha.
    return code < 10 ? table[code] : GL_ONE;
}

GLenum ToGlBlendOp(std::uint32_t code)
{
    static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return code < 5 ? table[code] : GL_FUNC_ADD;
}

GLenum ToGlAddress(std::uint32_t code)
{
    switch (static_cast<ETextureAddress>(code)) {
    case ETextureAddress::Mirror:
        return GL_MIRRORED_REPEAT;
    case ETextureAddress::Clamp:
        return GL_CLAMP_TO_EDGE;
    case ETextureAddress::Border:
        return GL_CLAMP_TO_BORDER;
    // The cast is unchecked, so codes matching no enumerator also land here and repeat.
    default:
        return GL_REPEAT;
    }
}

GLenum ToGlPrimitive(EPrimitive primitive)
{
    switch (primitive) {
    case EPrimitive::PointList:
        return GL_POINTS;
    case EPrimitive::LineList:
        return GL_LINES;
    case EPrimitive::LineStrip:
        return GL_LINE_STRIP;
    case EPrimitive::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case EPrimitive::TriangleFan:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}


SGlAttributeType ToGlAttribute(EDeclType type)
{
    switch (type) {
    case EDeclType::Float1:
        return {1, GL_FLOAT, GL_FALSE};
    case EDeclType::Float2:
        return {2, GL_FLOAT, GL_FALSE};
    case EDeclType::Float4:
        return {4, GL_FLOAT, GL_FALSE};
    case EDeclType::Color:
        // GL_BGRA stands in for the component count and makes GL swap red and blue; GL accepts it
        // with unsigned bytes only when normalized.
        return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE}; // packed A8R8G8B8
    case EDeclType::UByte4:
        return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case EDeclType::UByte4N:
        return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case EDeclType::Short2:
        return {2, GL_SHORT, GL_FALSE};
    case EDeclType::Short4:
        return {4, GL_SHORT, GL_FALSE};
    // Three floats, matching the 12 bytes GetDeclTypeBytes gives by default.
    default:
        return {3, GL_FLOAT, GL_FALSE};
    }
}

// Component count times component size: Short4 is 4 * 2 = 8.
std::uint32_t GetDeclTypeBytes(EDeclType type)
{
    switch (type) {
    case EDeclType::Float1:
    case EDeclType::Color:
    case EDeclType::UByte4:
    case EDeclType::UByte4N:
    case EDeclType::Short2:
        return 4;
    case EDeclType::Float2:
    case EDeclType::Short4:
        return 8;
    case EDeclType::Float4:
        return 16;
    default:
        return 12;
    }
}

float DepthBiasUnits(float bias)
{
    // 16777216 is 2^24, so a bias of 0.001 becomes about 16777 units; the sign is kept.
    return bias * 16777216.0f;
}

} // namespace Platform::Gfx
