/*
 * Transforms source vertices by blended bone matrices, in a portable and an SSE3 version of the
 * same sums. Both are templates on the number of influences, instantiated for 1 to 4 and kept in
 * tables indexed by influences - 1. GetSkinKernel prefers the SSE3 table and falls back to the
 * portable one; each SkinVertices function asks it once and keeps the answer. A change to the
 * arithmetic of one version has to be made in the other too, or results will differ between
 * processors.
 */
#include "engine/scene/models/SkinningKernels.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <pmmintrin.h>
// Set on x86 builds only; elsewhere the SSE3 table does not exist and GetSse3SkinKernel returns
// null.
#define FJT_HAS_SSE3_KERNELS 1
#endif

namespace Engine {

namespace {

struct SSourceVertex {
    float position[3];
    float weights[4];
    std::uint8_t bones[4];
    float normal[3];
    float tangent[3];
    float binormal[3];
};

// Field by field: the source may be unaligned and its stride is the mesh's.
void ReadSource(const std::uint8_t* v, SSourceVertex& out)
{
    std::memcpy(out.position, v + kSkinSourcePosition, sizeof out.position);
    std::memcpy(out.weights, v + kSkinSourceWeights, sizeof out.weights);
    std::memcpy(out.bones, v + kSkinSourceIndices, sizeof out.bones);
    std::memcpy(out.normal, v + kSkinSourceNormal, sizeof out.normal);
    std::memcpy(out.tangent, v + kSkinSourceTangent, sizeof out.tangent);
    std::memcpy(out.binormal, v + kSkinSourceBinormal, sizeof out.binormal);
}

// row · (x, y, z, w), summed in the pairs the horizontal adds use.
float Dot(const float* row, const float* xyz, float w)
{
    // Float addition is not associative, so the brackets matter: summing left to right could round
    // differently from the SSE3 kernel.
    return (row[0] * xyz[0] + row[1] * xyz[1]) + (row[2] * xyz[2] + row[3] * w);
}

// The vertex's three matrix rows blended by its weights first (the one-bone
// kernel takes its bone's rows as they are), then each value transformed:
// the same sums as weighting each bone's result, with fewer products.
template <std::uint32_t K>
void SkinPortable(void* destination, const void* source, const CMatrix44* matrices, std::uint32_t stride,
                  std::uint32_t count)
{
    auto* out = static_cast<std::uint8_t*>(destination);
    const auto* in = static_cast<const std::uint8_t*>(source);
    for (std::uint32_t i = 0; i < count; ++i, out += kSkinnedVertexBytes, in += stride) {
        SSourceVertex v;
        ReadSource(in, v);
        float rows[12];
        // Element c is row c / 4, column c % 4 of the blended matrix; the fourth matrix row is not
        // needed, as the output's fourth value is a constant 0.
        for (std::uint32_t c = 0; c < 12; ++c) {
            float sum = 0.0f;
            for (std::uint32_t k = 0; k < K; ++k) {
                // With K = 2, weights 0.75 and 0.25 and elements 2 and 6 the blend is 1.5 + 1.5 =
                // 3. Only the first K bones and weights are used, and each of those bone indices
                // must have a matrix.
                const float term = K == 1 ? matrices[v.bones[k]].m[c] : matrices[v.bones[k]].m[c] * v.weights[k];
                sum = k == 0 ? term : sum + term;
            }
            rows[c] = sum;
        }
        const float* inputs[4] = {v.position, v.normal, v.tangent, v.binormal};
        // Zeroed because the loops fill only three of each four floats. The normal's z, for
        // example, is e = 1, r = 2, so result[6], at byte 24 of the output vertex.
        float result[16] = {};
        for (std::uint32_t e = 0; e < 4; ++e)
            for (std::uint32_t r = 0; r < 3; ++r)
                result[4 * e + r] = Dot(rows + 4 * r, inputs[e], e == 0 ? 1.0f : 0.0f);
        std::memcpy(out, result, sizeof result);
    }
}

#ifdef FJT_HAS_SSE3_KERNELS

// The target attribute allows SSE3 instructions in this function alone, whatever the build's
// baseline is. It may therefore be called only after CpuHasSse3 has answered true.
template <std::uint32_t K>
__attribute__((target("sse3"))) void SkinSse3(void* destination, const void* source, const CMatrix44* matrices,
                                              std::uint32_t stride, std::uint32_t count)
{
    auto* out = static_cast<std::uint8_t*>(destination);
    const auto* in = static_cast<const std::uint8_t*>(source);
    // A negative weight would leave -0 in the fourth lane.
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    for (std::uint32_t i = 0; i < count; ++i, out += kSkinnedVertexBytes, in += stride) {
        SSourceVertex v;
        ReadSource(in, v);
        __m128 rows[3];
        for (std::uint32_t r = 0; r < 3; ++r) {
            __m128 sum = _mm_setzero_ps();
            for (std::uint32_t k = 0; k < K; ++k) {
                // Unaligned load, so the matrices need no 16-byte alignment.
                const __m128 row = _mm_loadu_ps(matrices[v.bones[k]].m + 4 * r);
                const __m128 term = K == 1 ? row : _mm_mul_ps(row, _mm_set1_ps(v.weights[k]));
                sum = k == 0 ? term : _mm_add_ps(sum, term);
            }
            rows[r] = sum;
        }
        const __m128 inputs[4] = {_mm_set_ps(1.0f, v.position[2], v.position[1], v.position[0]),
                                  _mm_set_ps(0.0f, v.normal[2], v.normal[1], v.normal[0]),
                                  _mm_set_ps(0.0f, v.tangent[2], v.tangent[1], v.tangent[0]),
                                  _mm_set_ps(0.0f, v.binormal[2], v.binormal[1], v.binormal[0])};
        for (std::uint32_t e = 0; e < 4; ++e) {
            const __m128 x = inputs[e];
            const __m128 p0 = _mm_mul_ps(rows[0], x), p1 = _mm_mul_ps(rows[1], x), p2 = _mm_mul_ps(rows[2], x);
            // The inner adds give the pair sums of rows 0 and 1, then those of row 2 and two
            // zeros; the outer add joins the pairs into (row 0, row 1, row 2, 0), the same
            // grouping as Dot.
            const __m128 result = _mm_hadd_ps(_mm_hadd_ps(p0, p1), _mm_hadd_ps(p2, _mm_setzero_ps()));
            _mm_storeu_ps(reinterpret_cast<float*>(out) + 4 * e, _mm_and_ps(result, xyz));
        }
    }
}

bool CpuHasSse3()
{
    static const bool has = __builtin_cpu_supports("sse3");
    return has;
}

#endif

constexpr SkinKernel kPortable[4] = {SkinPortable<1>, SkinPortable<2>, SkinPortable<3>, SkinPortable<4>};
#ifdef FJT_HAS_SSE3_KERNELS
constexpr SkinKernel kSse3[4] = {SkinSse3<1>, SkinSse3<2>, SkinSse3<3>, SkinSse3<4>};
#endif

} // namespace

SkinKernel GetPortableSkinKernel(std::uint32_t influences)
{
    // The range test comes before the subtraction, since 0 - 1 would wrap to a huge unsigned
    // index.
    return influences >= 1 && influences <= 4 ? kPortable[influences - 1] : nullptr;
}

SkinKernel GetSse3SkinKernel(std::uint32_t influences)
{
#ifdef FJT_HAS_SSE3_KERNELS
    if (CpuHasSse3() && influences >= 1 && influences <= 4)
        return kSse3[influences - 1];
#endif
    (void)influences;
    return nullptr;
}

SkinKernel GetSkinKernel(std::uint32_t influences)
{
    SkinKernel kernel = GetSse3SkinKernel(influences);
    // Null only when influences is outside 1 to 4, as the portable table covers that whole range.
    return kernel ? kernel : GetPortableSkinKernel(influences);
}

void SkinVertices1(void* destination, const void* source, const CMatrix44* matrices, std::uint32_t stride,
                   std::uint32_t count)
{
    // Chosen on the first call and kept; C++ makes this initialisation thread-safe, so several
    // threads may make that first call together.
    static const SkinKernel kernel = GetSkinKernel(1);
    kernel(destination, source, matrices, stride, count);
}

void SkinVertices2(void* destination, const void* source, const CMatrix44* matrices, std::uint32_t stride,
                   std::uint32_t count)
{
    static const SkinKernel kernel = GetSkinKernel(2);
    kernel(destination, source, matrices, stride, count);
}

void SkinVertices3(void* destination, const void* source, const CMatrix44* matrices, std::uint32_t stride,
                   std::uint32_t count)
{
    static const SkinKernel kernel = GetSkinKernel(3);
    kernel(destination, source, matrices, stride, count);
}

void SkinVertices4(void* destination, const void* source, const CMatrix44* matrices, std::uint32_t stride,
                   std::uint32_t count)
{
    static const SkinKernel kernel = GetSkinKernel(4);
    kernel(destination, source, matrices, stride, count);
}

} // namespace Engine
