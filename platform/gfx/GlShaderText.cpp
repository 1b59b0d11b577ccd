/*
 * Builds the complete GLSL text for one shader around the caller's source and recognises such text
 * again later. BuildShaderText strings together fixed pieces in a set order: version, stage
 * marker, uniform blocks, defines, source and epilogue. The prelude renames the caller's main
 * through a macro, and the epilogue undoes the macro and adds the real main, which calls the
 * renamed one. WithoutAlphaTest and IsShaderText compare bytes with the same constants, so a
 * change to a constant also changes which stored texts they accept.
 */
#include "platform/gfx/GlShaderText.h"

#include <cstring>

namespace Platform::Gfx {

// These names must match the block names spelled out in the preludes below, because ResolveProgram
// looks the blocks up by them.
const char* const kVertexConstantBlock = "FjtVertexConstants";
const char* const kPixelConstantBlock = "FjtPixelConstants";
const char* const kVertexIntBlock = "FjtVertexIntConstants";
const char* const kPixelIntBlock = "FjtPixelIntConstants";
const char* const kStateBlock = "FjtState";

namespace {

const char* const kVersion = "#version 330 core\n";

// Follows the version line directly; IsShaderText tells the stages apart by it.
const char* const kVertexMarker = "// fjt vertex shader\n";
const char* const kPixelMarker = "// fjt pixel shader\n";

// Must keep the std140 layout of SGlStateBlock: the planes fill bytes 0 to 95, the alpha test
// starts at 96 and the parameters at 112.
const char* const kCommonPrelude =
    "layout(std140) uniform FjtState {\n"
    "    vec4 fjt_ClipPlanes[6];\n"
    "    ivec4 fjt_AlphaTest;\n"
    "    vec4 fjt_Params;\n"
    "};\n";

const char* const kVertexPrelude =
    "layout(std140) uniform FjtVertexConstants { vec4 vc[256]; };\n"
    "layout(std140) uniform FjtVertexIntConstants { ivec4 vi[16]; ivec4 vb[16]; };\n"
    "out float gl_ClipDistance[6];\n"
    "#define main fjt_UserMain\n";

// Clip planes work in the caller's clip space (planes that are off write a
// positive distance: some drivers clip by every distance written); then depth 0..1 becomes -1..1
// and y is mirrored, because every target is stored top row first.
const char* const kVertexEpilogue =
    "#undef main\n"
    "void main()\n"
    "{\n"
    "    fjt_UserMain();\n"
    "    vec4 p = gl_Position;\n"
    "    for (int i = 0; i < 6; ++i)\n"
    "        gl_ClipDistance[i] = (fjt_AlphaTest.w & (1 << i)) != 0 ? dot(p, fjt_ClipPlanes[i]) : 1.0;\n"
    "    gl_Position = vec4(p.x, p.y * fjt_Params.y, 2.0 * p.z - p.w, p.w);\n"
    "}\n";

const char* const kPixelPrelude =
    "layout(std140) uniform FjtPixelConstants { vec4 pc[224]; };\n"
    "layout(std140) uniform FjtPixelIntConstants { ivec4 pi[16]; ivec4 pb[16]; };\n"
    "layout(location = 0) out vec4 o_COLOR0;\n"
    "layout(location = 1) out vec4 o_COLOR1;\n"
    "layout(location = 2) out vec4 o_COLOR2;\n"
    "layout(location = 3) out vec4 o_COLOR3;\n"
    "#define main fjt_UserMain\n";

// The alpha test compares in 8 bits, as the fixed-function test did.
const char* const kPixelEpilogue =
    "#undef main\n"
    "bool fjt_AlphaPasses(float alpha)\n"
    "{\n"
    "    int a = int(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);\n"
    "    int r = fjt_AlphaTest.z;\n"
    "    switch (fjt_AlphaTest.y) {\n"
    "    case 0: return false;\n"
    "    case 1: return a < r;\n"
    "    case 2: return a == r;\n"
    "    case 3: return a <= r;\n"
    "    case 4: return a > r;\n"
    "    case 5: return a != r;\n"
    "    case 6: return a >= r;\n"
    "    }\n"
    "    return true;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    fjt_UserMain();\n"
    "    if (fjt_AlphaTest.x != 0 && !fjt_AlphaPasses(o_COLOR0.a))\n"
    "        discard;\n"
    "}\n";

const char* const kPlainPixelEpilogue =
    "#undef main\n"
    "void main()\n"
    "{\n"
    "    fjt_UserMain();\n"
    "}\n";

} // namespace

std::string WithoutAlphaTest(const char* code, std::size_t length)
{
    const std::size_t epilogue = std::strlen(kPixelEpilogue);
    // The length is compared first, so the memcmp never starts before the text.
    if (!code || length < epilogue || std::memcmp(code + length - epilogue, kPixelEpilogue, epilogue) != 0)
        return std::string();
    std::string text(code, length - epilogue);
    text += kPlainPixelEpilogue;
    return text;
}

std::string BuildShaderText(EShaderStage stage, const char* defines, const char* source, std::size_t length)
{
    const bool vertex = stage == EShaderStage::Vertex;
    std::string text;
    text.reserve(length + 2048);
    text += kVersion;
    text += vertex ? kVertexMarker : kPixelMarker;
    text += kCommonPrelude;
    text += vertex ? kVertexPrelude : kPixelPrelude;
    if (defines) {
        text += defines;
        // The #line directive that follows must begin on a line of its own.
        if (!text.empty() && text.back() != '\n')
            text += '\n';
    }
    // Compile messages then count lines from the caller's source, not from the prelude.
    text += "#line 1\n";
    text.append(source, length);
    // Keeps a source without a final newline from running into the epilogue's #undef.
    text += '\n';
    text += vertex ? kVertexEpilogue : kPixelEpilogue;
    return text;
}

bool IsShaderText(EShaderStage stage, const char* code, std::size_t length)
{
    const std::size_t versionLength = std::strlen(kVersion);
    const char* marker = stage == EShaderStage::Vertex ? kVertexMarker : kPixelMarker;
    const std::size_t markerLength = std::strlen(marker);
    // The length test keeps both compares inside the text, and being strict it refuses a text that
    // is nothing but the two header lines.
    return code && length > versionLength + markerLength && std::memcmp(code, kVersion, versionLength) == 0 &&
           std::memcmp(code + versionLength, marker, markerLength) == 0;
}

} // namespace Platform::Gfx
