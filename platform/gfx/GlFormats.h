#pragma once
// GL values for the layer's codes: pixel formats, compare and blend codes,
// addressing, primitives and vertex attribute types. Used only inside platform/gfx.

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GlFunctions.h"

namespace Platform::Gfx {

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY 0x84FF
#endif

struct SGlFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

bool GetGlFormat(EFormat format, SGlFormat& out);
bool HasAlpha(EFormat format);
GLenum ToGlCompare(std::uint32_t code);
GLenum ToGlStencilOp(std::uint32_t code);
GLenum ToGlBlend(std::uint32_t code);
GLenum ToGlBlendOp(std::uint32_t code);
GLenum ToGlAddress(std::uint32_t code);
GLenum ToGlPrimitive(EPrimitive primitive);

struct SGlAttributeType {
    GLint size;
    GLenum type;
    GLboolean normalized;
};
SGlAttributeType ToGlAttribute(EDeclType type);
// Bytes one element of the type reads from its vertex.
std::uint32_t GetDeclTypeBytes(EDeclType type);
// The glPolygonOffset units of a depth bias given in depth (0..1): GL counts
// steps of 2^-24, the resolution of the 24-bit depth buffers.
float DepthBiasUnits(float bias);

} // namespace Platform::Gfx
