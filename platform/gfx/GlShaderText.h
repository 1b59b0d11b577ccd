#pragma once
// The text the GL back end compiles for one shader: the version line, the
// register blocks and emulated state, the caller's #define lines, "#line 1",
// the source, and the shared epilogue that converts the device conventions.

#include "platform/gfx/GfxDevice.h"

#include <string>

namespace Platform::Gfx {

// Uniform block bindings, the same in every program.
constexpr unsigned kVertexConstantBinding = 0;
constexpr unsigned kPixelConstantBinding = 1;
constexpr unsigned kVertexIntBinding = 2;
constexpr unsigned kPixelIntBinding = 3;
constexpr unsigned kStateBinding = 4;
constexpr unsigned kBlockBindingCount = 5;

extern const char* const kVertexConstantBlock;
extern const char* const kPixelConstantBlock;
extern const char* const kVertexIntBlock;
extern const char* const kPixelIntBlock;
extern const char* const kStateBlock;

// Byte layout of the emulated-state block (std140).
struct SGlStateBlock {
    float clipPlanes[kMaxClipPlanes][4];
    std::int32_t alphaTest[4]; // enable, compare code, reference 0..255, clip-plane enable bits
    float params[4];           // unused, y scale, unused, unused
};

std::string BuildShaderText(EShaderStage stage, const char* defines, const char* source, std::size_t length);
// A pixel shader's text from BuildShaderText with the alpha test's discard
// left out; empty when the text does not end with that epilogue. A shader
// that may discard has its depth and stencil tests run after it, so every
// rejected pixel would pay for the whole shader.
std::string WithoutAlphaTest(const char* code, std::size_t length);
// Whether code came from BuildShaderText for this stage (a cached shader).
bool IsShaderText(EShaderStage stage, const char* code, std::size_t length);

} // namespace Platform::Gfx
