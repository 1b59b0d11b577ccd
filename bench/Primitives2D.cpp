// One frame of 10,000 sprites over four textures and 20,000 glyphs (200
// texts of 100 characters in the built debug font) appended to the 2D
// command buffer (in four fills, as it holds a quarter of them) and drawn
// by its pass on the GL device, beside the same
// triangles drawn straight from one pre-filled vertex buffer with one device
// draw per texture. Both end by waiting for the card. Run from the build tree
// (it reads the built content); prints the ratio.

#include "bench/support/Timing.h"
#include "bench/support/BenchRasterizer.h"
#include "core/math/Color.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/TextureManager.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using Bench::Seconds;

using namespace Engine;

constexpr int kSprites = 10000;
constexpr int kTextureCount = 4;
// Together with kTextLength this makes the 20,000 glyphs: 200 * 100.
constexpr int kTexts = 200;
constexpr int kTextLength = 100;
// Through2D cuts both sprites and texts into this many slices, here 2,500 sprites and 50 texts
// each. Fewer fills would put more into the command buffer than it has room for.
constexpr int kFills = 4;
constexpr std::uint32_t kWidth = 640;
constexpr std::uint32_t kHeight = 480;

// Copied byte for byte into the vertex buffer, so field order and size (24 bytes) must agree with
// CPrimitives2D::kTriangleFormat, the format the buffer is created and drawn with.
struct SVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

// Holds what both timed paths need. The rasterizer and primitives pointers are set as the last
// step of construction, so a null rasterizer tells the benchmark that set-up stopped early.
struct SFixture {
    TestSupport::CHeadlessWindow window;
    CRasterizer* rasterizer = nullptr;
    CPrimitives2D* primitives = nullptr;
    std::int32_t textures[kTextureCount] = {-1, -1, -1, -1};
    std::int32_t font = -1;
    // Built once and kept as long as the fixture, so the c_str() pointers handed to the layout and
    // to the command buffer stay valid through the whole frame.
    std::string texts[kTexts];
    // The baseline: every triangle of the frame, grouped by texture.
    CVertexBuffer* prefilled = nullptr;
    // One draw call of Straight: the first vertex counts vertices from the start of the buffer,
    // while the size is in triangles, a third of the group's vertices.
    struct SGroup {
        std::int32_t texture;
        std::uint32_t firstVertex;
        std::uint32_t triangles;
    };
    std::vector<SGroup> groups;

    // Each early return leaves the rasterizer member null, and the resources made so far are kept
    // in the other members for the destructor to release.
    SFixture()
    {
        CRasterizer* r = Bench::StartRasterizer(window, kWidth, kHeight);
        if (!r)
            return;
        if (!r->GetMaterialTypesManager()->IsReady()) {
            std::fprintf(stderr, "no rasterizer: run from the build tree, on a machine with EGL\n");
            return;
        }
        CTextureManager* manager = r->GetTextureManager();
        for (int i = 0; i < kTextureCount; ++i) {
            std::uint32_t texels[16];
            // The index is scaled into the third byte, giving 0xFF400080, 0xFF800080 and
            // 0xFFC00080. For i = 3 the product is 0x1000000, which falls into the top byte that
            // is already full, so the texel is 0xFF000080 and the four textures still differ.
            for (std::uint32_t& texel : texels)
                texel = 0xFF000000u | (0x400000u * (i + 1)) | 0x80u;
            textures[i] = manager->CreateTextureFromData(("Bench" + std::to_string(i)).c_str(), texels, 4, 4, 6);
        }
        font = r->GetFontManager()->Acquire("Fonts/Arial16.fnt");
        if (font == -1 || textures[kTextureCount - 1] == -1) {
            std::fprintf(stderr, "no debug font or textures\n");
            return;
        }
        // Characters run from '!' to 'z' and never include a space. For t = 1 and c = 2 the sum is
        // 33, which gives 'B'. As 13 and 90 share no factor, a text goes through 90 different
        // characters before it repeats.
        for (int t = 0; t < kTexts; ++t)
            for (int c = 0; c < kTextLength; ++c)
                texts[t].push_back(static_cast<char>('!' + (t * 7 + c * 13) % 90));
        // Needs the font and the textures in place, since it lays out the texts and groups
        // triangles by texture handle.
        if (!BuildBaseline(*r))
            return;
        rasterizer = r;
        primitives = r->GetPrimitives2D();
    }
    ~SFixture()
    {
        if (prefilled)
            prefilled->Release();
        // Asks for the global rasterizer and not the member, because the member is still null
        // after a partial set-up that may already have made textures or a font. These go back to
        // their managers before the rasterizer is stopped.
        if (GetRasterizer()) {
            for (std::int32_t texture : textures)
                if (texture != -1)
                    GetRasterizer()->GetTextureManager()->Release(texture);
            if (font != -1)
                GetRasterizer()->GetFontManager()->Release(font);
        }
        Bench::StopRasterizer();
    }

    // Scatters the 16 x 16 sprites without a random generator, so both paths get identical places.
    // The 8 pixel margin keeps a sprite wholly on the screen: x lies in 8 to 631 and y in 8 to
    // 471. Sprite 100 sits at (588, 204).
    static CVector2 SpriteCentre(int i)
    {
        return CVector2(static_cast<float>(8 + (i * 37) % (kWidth - 16)), static_cast<float>(8 + (i * 53) % (kHeight - 16)));
    }
    // The row repeats after 20 texts, as 20 * 23 is 460, the modulus. The 200 texts therefore lie
    // ten deep on 20 rows, 23 pixels apart.
    static CVector2 TextPosition(int t) { return CVector2(4.0f, static_cast<float>((t * 23) % (kHeight - 20))); }

    // What the pass would write, laid out once and grouped by texture.
    bool BuildBaseline(CRasterizer& r)
    {
        std::vector<std::vector<SVertex>> byTexture;
        std::vector<std::int32_t> keys;
        // Finds the vertex list of a texture or starts one, keeping keys and byTexture parallel
        // and in order of first use. The returned reference holds only until the next new texture,
        // as growing byTexture may move the lists, so callers use it at once.
        auto group = [&](std::int32_t texture) -> std::vector<SVertex>& {
            const auto at = std::find(keys.begin(), keys.end(), texture);
            if (at != keys.end())
                return byTexture[static_cast<std::size_t>(at - keys.begin())];
            keys.push_back(texture);
            byTexture.emplace_back();
            return byTexture.back();
        };
        // Takes a corner and two edge vectors, so it serves sprites and laid-out glyphs alike. It
        // writes two triangles, a b c and a c d, as six whole vertices because the draw uses no
        // index buffer.
        auto quad = [](std::vector<SVertex>& out, CVector2 p0, CVector2 across, CVector2 down, float u0, float v0,
                       float u1, float v1) {
            const SVertex a{p0.x, p0.y, 0, 0xFFFFFFFFu, u0, v0};
            const SVertex b{p0.x + across.x, p0.y + across.y, 0, 0xFFFFFFFFu, u1, v0};
            const SVertex c{p0.x + across.x + down.x, p0.y + across.y + down.y, 0, 0xFFFFFFFFu, u1, v1};
            const SVertex d{p0.x + down.x, p0.y + down.y, 0, 0xFFFFFFFFu, u0, v1};
            out.insert(out.end(), {a, b, c, a, c, d});
        };
        for (int i = 0; i < kSprites; ++i) {
            const CVector2 centre = SpriteCentre(i);
            quad(group(textures[i % kTextureCount]), centre - CVector2(8, 8), CVector2(16, 0), CVector2(0, 16), 0, 0, 1,
                 1);
        }
        const CFont* face = r.GetFontManager()->GetResource(font);
        CGlyphQuadArray quads;
        for (int t = 0; t < kTexts; ++t) {
            face->LayoutText(0, TextPosition(t), CVector2(1, 1), 0, texts[t].c_str(), -1, quads,
                             CPrimitives2D::NoTextTags());
            // A glyph names its own texture, so the font's quads form groups of their own beside
            // those of the sprites.
            for (const SGlyphQuad& q : quads)
                quad(group(q.texture), CVector2(q.originX, q.originY), CVector2(q.widthX, q.widthY),
                     CVector2(q.heightX, q.heightY), q.glyph->left, q.glyph->top, q.glyph->right, q.glyph->bottom);
        }
        // The sprites give 60,000 vertices. If each character yields a quad the glyphs add
        // 120,000, and the buffer takes 180,000 * 24 = 4,320,000 bytes.
        std::uint32_t total = 0;
        for (const auto& vertices : byTexture)
            total += static_cast<std::uint32_t>(vertices.size());
        auto* data = static_cast<SVertex*>(FileAlloc(std::uint64_t(total) * sizeof(SVertex), 15));
        if (!data)
            return false;
        std::uint32_t at = 0;
        // Lays the lists end to end and records where each begins. With distinct sprite textures
        // the first group has 2,500 * 6 = 15,000 vertices, so it is stored as first vertex 0 and
        // 5,000 triangles, and the second starts at 15,000.
        for (std::size_t g = 0; g < byTexture.size(); ++g) {
            std::memcpy(data + at, byTexture[g].data(), byTexture[g].size() * sizeof(SVertex));
            groups.push_back({keys[g], at, static_cast<std::uint32_t>(byTexture[g].size() / 3)});
            at += static_cast<std::uint32_t>(byTexture[g].size());
        }
        prefilled = r.CreateVertexBuffer(CPrimitives2D::kTriangleFormat, data, total);
        return prefilled != nullptr;
    }

    // The frame through the command buffer and its pass.
    double Through2D()
    {
        const auto start = std::chrono::steady_clock::now();
        const CColor white(1, 1, 1, 1);
        // The 256 KiB buffer holds some 3,800 sprites: the frame goes in
        // four fills, each drawn and released before the next.
        for (int fill = 0; fill < kFills; ++fill) {
            // Multiplying before dividing makes neighbouring slices meet exactly, even for counts
            // that kFills does not divide. Fill 1 covers sprites 2,500 to 4,999 and texts 50 to
            // 99.
            for (int i = fill * kSprites / kFills; i < (fill + 1) * kSprites / kFills; ++i)
                primitives->AddSprite(SpriteCentre(i), CVector2(16, 16), 0, textures[i % kTextureCount],
                                      CVector2(0, 0), CVector2(1, 1), 0, white, 0, 4, 5);
            for (int t = fill * kTexts / kFills; t < (fill + 1) * kTexts / kFills; ++t)
                primitives->AddTextShort(0, TextPosition(t), texts[t].c_str(), font, white, -1);
            primitives->Render();
            primitives->ReleaseCommands();
        }
        // Without this wait the clock would stop once the commands were handed over, leaving out
        // the card's work. EndFrame comes after the reading and is not part of the time.
        rasterizer->ForceSync();
        const double seconds = Seconds(start);
        primitives->EndFrame();
        return seconds;
    }

    // The same triangles from the pre-filled buffer, one draw per texture.
    double Straight()
    {
        const auto start = std::chrono::steady_clock::now();
        CMaterialTypesManager* types = rasterizer->GetMaterialTypesManager();
        types->BeginMaterial(MATERIAL_TYPE_VCOLOR_TEXTURE, 0, 0, 4, 5, 3, false);
        rasterizer->SetBlendFunc(4, 5);
        rasterizer->SetDepthState(false, false, 3);
        rasterizer->SetCullMode(0);
        rasterizer->SetProjection(rasterizer->GetScreenProjection(), 1, 0.0f, 10.0f);
        rasterizer->SetVertexDeclaration(rasterizer->GetVertexDeclaration(CPrimitives2D::kTriangleFormat, 0, false));
        rasterizer->SetStreamSources(prefilled, nullptr, nullptr);
        for (const SGroup& g : groups) {
            rasterizer->SetTexture(0, g.texture);
            rasterizer->DrawPrimitive(PRIM_TRIANGLE_LIST, g.firstVertex, g.triangles);
        }
        types->EndMaterial();
        rasterizer->ForceSync();
        return Seconds(start);
    }
};

void BM_Primitives2D(benchmark::State& state)
{
    // Built on the first call and reused by later ones, outside the timed loop. A failed
    // allocation gives null and is reported in the same way as a failed set-up.
    static SFixture* fixture = new (std::nothrow) SFixture();
    if (!fixture || !fixture->rasterizer) {
        state.SkipWithError("no rasterizer, content or GL 3.3 context on EGL surfaceless");
        return;
    }
    CRasterizer& r = *fixture->rasterizer;
    // Start values far above any real frame time, so that the first iteration replaces them.
    double through = 1e9, straight = 1e9;
    for (auto _ : state) {
        r.BeginScene();
        // Both paths run inside the same frame. Through2D has waited for the card before it
        // returns, so its drawing does not spill into the time of Straight.
        r.BeginFrame();
        // The fastest of each, side by side in one run.
        through = std::min(through, fixture->Through2D());
        straight = std::min(straight, fixture->Straight());
        r.EndFrame();
        r.EndScene();
    }
    state.counters["pass_ms"] = through * 1e3;
    state.counters["straight_ms"] = straight * 1e3;
    // Above 1 the command buffer and its pass are slower than the plain draws. The time the
    // library reports itself covers both paths together, so these counters carry the comparison.
    state.counters["pass_vs_straight"] = through / straight;
    std::printf("one frame (fastest of %lld): 2D command buffer and pass %.2f ms, pre-filled buffer with %zu draws "
                "%.2f ms (%.2fx)\n",
                static_cast<long long>(state.iterations()), through * 1e3, fixture->groups.size(), straight * 1e3,
                through / straight);
}

} // namespace

// A fixed count gives the minimum 20 samples of each path.
BENCHMARK(BM_Primitives2D)->Iterations(20)->Unit(benchmark::kMillisecond);
