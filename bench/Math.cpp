// 4x4 matrix products and point transforms beside GLM's, on the same data in
// the same run. Each benchmark times both in alternation and reports the
// throughput of each from its fastest round (the least disturbed by other
// processes) and ours_vs_glm, GLM's time over ours: >= 1 means ours is at
// least as fast.

#include "bench/support/AlternatingRounds.h"
#include "core/math/Matrix44.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

CMatrix44 SampleMatrix(int seed)
{
    CMatrix44 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = std::sin(static_cast<float>(seed * 17 + i * i) * 0.37f);
    return m;
}

// GLM is column-major: its column j holds our row j, so A * B of ours is
// B' * A' of GLM's transposes; the transposed product is the same work.
glm::mat4 ToGlm(const CMatrix44& m)
{
    glm::mat4 g;
    std::memcpy(&g, m.m, sizeof m.m);
    return g;
}

using Bench::Round;

void BM_Matrix44Multiply(benchmark::State& state)
{
    constexpr int kCount = 1024;
    std::vector<CMatrix44> a(kCount), b(kCount), out(kCount);
    std::vector<glm::mat4> ga(kCount), gb(kCount), gout(kCount);
    for (int i = 0; i < kCount; ++i) {
        a[i] = SampleMatrix(i);
        b[i] = SampleMatrix(i + kCount);
        ga[i] = ToGlm(a[i]);
        gb[i] = ToGlm(b[i]);
    }
    double ours = 1e30, glm = 1e30;
    bool oursFirst = true;
    for (auto _ : state) {
        Round(
            oursFirst, ours, glm,
            [&] {
                for (int i = 0; i < kCount; ++i)
                    CMatrix44::Multiply(a[i], out[i], b[i]);
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            },
            [&] {
                for (int i = 0; i < kCount; ++i)
                    gout[i] = gb[i] * ga[i];
                benchmark::DoNotOptimize(gout.data());
                benchmark::ClobberMemory();
            });
        oursFirst = !oursFirst;
    }
    Bench::ReportRounds(state, "ours", ours, "glm", glm, "ours_vs_glm", kCount);
}
BENCHMARK(BM_Matrix44Multiply);

void BM_TransformMillionPoints(benchmark::State& state)
{
    constexpr std::size_t kCount = 1000000;
    std::vector<CVector3> in(kCount), out(kCount);
    std::vector<glm::vec3> gin(kCount), gout(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        const float f = static_cast<float>(i);
        in[i] = {std::sin(f), std::cos(f * 0.5f), f * 0.001f};
        gin[i] = {in[i].x, in[i].y, in[i].z};
    }
    const CMatrix44 m = SampleMatrix(3);
    // GLM transforms column vectors with the transpose of our row-major layout.
    glm::mat4 gm;
    CMatrix44 transposed;
    m.Transpose(transposed);
    std::memcpy(&gm, transposed.m, sizeof transposed.m);

    double ours = 1e30, glm = 1e30;
    bool oursFirst = true;
    for (auto _ : state) {
        Round(
            oursFirst, ours, glm,
            [&] {
                m.TransformPoints(in.data(), out.data(), kCount);
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            },
            [&] {
                for (std::size_t i = 0; i < kCount; ++i)
                    gout[i] = glm::vec3(gm * glm::vec4(gin[i], 1.0f));
                benchmark::DoNotOptimize(gout.data());
                benchmark::ClobberMemory();
            });
        oursFirst = !oursFirst;
    }
    Bench::ReportRounds(state, "ours", ours, "glm", glm, "ours_vs_glm", static_cast<double>(kCount));
}
BENCHMARK(BM_TransformMillionPoints)->Unit(benchmark::kMillisecond);

} // namespace
