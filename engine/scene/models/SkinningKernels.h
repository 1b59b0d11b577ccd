#pragma once
// The skinning arithmetic: one kernel per number of bone influences, reading
// skinned source vertices (position, four weights, four byte bone indices,
// normal, tangent, binormal at their fixed offsets) and writing 64-byte
// skinned vertices (each of the four values widened to x, y, z, 0). Weights
// are used as stored; nothing is renormalised. The one-bone kernel ignores
// the weight. Only the first three rows of a skinning matrix are read.
//
// SkinVertices1..4 pick the SSE3 versions when the processor has SSE3 and the
// portable ones otherwise; both are exposed for the tests and benchmarks.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Engine {

// Byte offsets inside a skinned source vertex.
constexpr std::uint32_t kSkinSourcePosition = 0;
constexpr std::uint32_t kSkinSourceWeights = 12;
constexpr std::uint32_t kSkinSourceIndices = 28;
constexpr std::uint32_t kSkinSourceNormal = 32;
constexpr std::uint32_t kSkinSourceTangent = 44;
constexpr std::uint32_t kSkinSourceBinormal = 56;
// The smallest source stride the kernels can read.
constexpr std::uint32_t kSkinSourceMinStride = 68;
constexpr std::uint32_t kSkinnedVertexBytes = 64;

using SkinKernel = void (*)(void* destination, const void* source, const CMatrix44* matrices, std::uint32_t stride,
                            std::uint32_t count);

void SkinVertices1(void* destination, const void* source, const CMatrix44* matrices, std::uint32_t stride,
                   std::uint32_t count);
void SkinVertices2(void* destination, const void* source, const CMatrix44* matrices, std::uint32_t stride,
                   std::uint32_t count);
void SkinVertices3(void* destination, const void* source, const CMatrix44* matrices, std::uint32_t stride,
                   std::uint32_t count);
void SkinVertices4(void* destination, const void* source, const CMatrix44* matrices, std::uint32_t stride,
                   std::uint32_t count);

// The kernel for 1 to 4 influences (index 0 to 3), as SkinVertices1..4 choose it.
SkinKernel GetSkinKernel(std::uint32_t influences);
// The portable kernel of 1 to 4 influences.
SkinKernel GetPortableSkinKernel(std::uint32_t influences);
// The SSE3 kernel, or null when the processor or the build has none.
SkinKernel GetSse3SkinKernel(std::uint32_t influences);

} // namespace Engine
