// The renderer's frame on llvmpipe under the shipped environment templates:
// the ray-cast test room in the deferred path with the sky box behind it and
// the sun billboard in the open sky, lit and fogged by each template, against
// golden images. The camera looks towards the sun, tilted so that it shows
// in the sky above the room's back wall. Regenerate the goldens once with
// FJT_UPDATE_GOLDENS=1 after a deliberate change of what these draw.

#include "core/math/Quaternion.h"
#include "core/math/Random.h"
#include "engine/pipeline/environment/ColorGradingLUT.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "tests/engine/pipeline/FrameGlFixture.h"
#include "tests/engine/pipeline/RenderListTestUtil.h"
#include "tests/engine/pipeline/TestRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;
constexpr float kFrameTime = 1.0f / 30.0f;

class EnvironmentFrameGlTest : public PipelineTest::CFrameGlFixture {
protected:
    void SetUp() override
    {
        CFrameGlFixture::SetUp();
        goldenFolder = "tests/engine/pipeline/environment/golden";
        WritePack("Shaders/TestRoom.ps", PipelineTest::kRoomPixelShader);
        SGraphicsSettings settings;
        settings.lightLevel = 1;
        settings.ssaoLevel = 2;
        ASSERT_NO_FATAL_FAILURE(StartRenderer(kWidth, kHeight, settings));
        renderer->SetRenderListMaterials(&materials);
        environment = rasterizer->GetEnvironmentManager();
        ASSERT_NE(environment, nullptr);
        ASSERT_TRUE(environment->IsInitialised());
        room = std::make_unique<PipelineTest::CRoomRenderable>(rasterizer);
        ASSERT_TRUE(room->IsReady());
    }
    void TearDown() override
    {
        if (renderer) {
            renderer->ResetFrame();
            renderer->SetRenderListMaterials(nullptr);
        }
        room.reset();
        CFrameGlFixture::TearDown();
    }

    // The template at once, no lightning, and a camera at the origin facing
    // the sun's bearing, its view tilted up to put the sun in the upper sky.
    void UseTemplate(const char* path)
    {
        GetGlobalRandom().SetSeed(77);
        const std::size_t before = environment->GetTemplateCount();
        environment->SetEnvironmentTemplate(path, 0.0f);
        ASSERT_EQ(environment->GetTemplateCount(), before);
        ASSERT_NE(environment->GetCurrentTemplate(), nullptr) << path;
        environment->SetLightningIntensity(0.0f);
        const CVector3 axis = environment->GetSunDirection();
        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        ASSERT_GT(length, 0.0f);
        const CVector3 toSun(-axis.x / length, -axis.y / length, -axis.z / length);
        const float bearing = std::sqrt(toSun.x * toSun.x + toSun.z * toSun.z);
        ASSERT_GT(bearing, 0.0f);
        const float pitch = std::max(std::asin(toSun.y) - 0.25f, 0.05f);
        const CVector3 ahead(toSun.x / bearing * std::cos(pitch), std::sin(pitch), toSun.z / bearing * std::cos(pitch));
        camera = std::make_unique<CCamera>(rasterizer);
        camera->SetFieldOfView(0.9f);
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(50.0f);
        CQuaternion look;
        look.SetLookAtUp(CVector3(0, 0, 0), ahead, CVector3(0, 1, 0));
        camera->SetRotation(look);
        camera->Update(kFrameTime);
        camera->Apply();
        environment->Update(kFrameTime);
        environment->UploadShaderConstants();
    }
    void DrawFrame()
    {
        renderer->SetForwardPath(0);
        renderer->AddRenderElem(1, RenderListTest::MakeElem(room.get(), 1));
        renderer->BuildRenderLists();
        renderer->RenderFrame();
        renderer->ApplyPostFilters();
        renderer->ResetFrame();
    }
    CEnvironmentManager* environment = nullptr;
    std::unique_ptr<PipelineTest::CRoomRenderable> room;
    RenderListTest::CallLog materialLog;
    RenderListTest::CRecordingMaterials materials{&materialLog};
};

} // namespace

TEST_F(EnvironmentFrameGlTest, RoomUnderTheDefaultTemplate)
{
    UseTemplate("EnvironmentTemplates/Default.def");
    DrawFrame();
    ExpectGolden("EnvironmentDefault");
}

TEST_F(EnvironmentFrameGlTest, RoomUnderTheDuskTemplate)
{
    UseTemplate("EnvironmentTemplates/Dusk.def");
    DrawFrame();
    ExpectGolden("EnvironmentDusk");
}

TEST_F(EnvironmentFrameGlTest, RoomUnderTheStormTemplate)
{
    UseTemplate("EnvironmentTemplates/Storm.def");
    DrawFrame();
    ExpectGolden("EnvironmentStorm");
}

namespace {

using PipelineTest::Channel;

// The colour-grading table built on llvmpipe and read back: every table is
// first read through a stack of itself over the neutral table, whose texels
// stand exactly on the lookup's grid and so hand back the table as it is.
class ColorGradingBuildGlTest : public PipelineTest::CPipelineFixture {
protected:
    static constexpr const char* kDead = "Textures/Engine/ColorGrading/ColorGradingDead.tex";
    static constexpr const char* kDmg = "Textures/Engine/ColorGrading/ColorGradingDmg.tex";
    static constexpr const char* kDusk = "Textures/Engine/ColorGrading/ColorGradingDusk.tex";

    void SetUp() override
    {
        factory = PipelineTest::MakeGlSystem;
        CPipelineFixture::SetUp();
        // The filters' quads are sized by the back buffer: it must cover the table.
        ASSERT_TRUE(Start(kWidth, kHeight)) << "no GL 3.3 context on EGL surfaceless";
        lut = std::make_unique<CColorGradingLUT>(rasterizer);
        ASSERT_TRUE(lut->Init());
    }
    void TearDown() override
    {
        for (std::int32_t handle : loaded)
            textures->Release(handle);
        if (lut)
            lut->Release();
        lut.reset();
        CPipelineFixture::TearDown();
    }
    std::int32_t Table(const char* file)
    {
        const std::int32_t handle = textures->Load(file, 2);
        EXPECT_NE(handle, -1) << file;
        if (handle != -1)
            loaded.push_back(handle);
        return handle;
    }
    // The table's texels as the grading filter sees them.
    std::vector<std::uint32_t> Read(std::int32_t table)
    {
        lut->ClearStack();
        EXPECT_TRUE(lut->Push(table));
        lut->Build(0.0f);
        EXPECT_EQ(lut->GetResult(), lut->GetSecondTarget());
        std::vector<std::uint32_t> pixels = ReadTarget(lut->GetResult());
        lut->ClearStack();
        return pixels;
    }
    std::vector<std::uint32_t> ReadResult()
    {
        EXPECT_NE(lut->GetResult(), -1);
        return ReadTarget(lut->GetResult());
    }

    std::unique_ptr<CColorGradingLUT> lut;
    std::vector<std::int32_t> loaded;
};

constexpr std::size_t kTexels = std::size_t(CColorGradingLUT::kWidth) * CColorGradingLUT::kHeight;

// The grading shader's lookup on the CPU: bilinear within a slice, the two
// nearest slices blended by blue.
struct SRgb {
    float r, g, b;
};

SRgb Texel(const std::vector<std::uint32_t>& table, int x, int y)
{
    x = std::clamp(x, 0, 255);
    y = std::clamp(y, 0, 15);
    const std::uint32_t word = table[std::size_t(y) * 256 + std::size_t(x)];
    return {Channel(word, PipelineTest::kRed), Channel(word, PipelineTest::kGreen), Channel(word, PipelineTest::kBlue)};
}

SRgb Slice(const std::vector<std::uint32_t>& table, float slice, const SRgb& c)
{
    const float x = slice * 16.0f + c.r * 15.0f;
    const float y = c.g * 15.0f;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const SRgb a = Texel(table, x0, y0), b = Texel(table, x0 + 1, y0);
    const SRgb d = Texel(table, x0, y0 + 1), e = Texel(table, x0 + 1, y0 + 1);
    auto mix = [](float p, float q, float t) { return p + (q - p) * t; };
    return {mix(mix(a.r, b.r, fx), mix(d.r, e.r, fx), fy), mix(mix(a.g, b.g, fx), mix(d.g, e.g, fx), fy),
            mix(mix(a.b, b.b, fx), mix(d.b, e.b, fx), fy)};
}

SRgb Grade(const std::vector<std::uint32_t>& table, const SRgb& c)
{
    const float blue = c.b * 15.0f;
    const float lower = std::floor(blue);
    const float upper = std::min(lower + 1.0f, 15.0f);
    const SRgb p = Slice(table, lower, c), q = Slice(table, upper, c);
    const float t = blue - lower;
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t};
}

// Worst channel difference in 8-bit steps between a read-back and floats.
int WorstDifference(const std::vector<std::uint32_t>& actual, const std::vector<SRgb>& expected)
{
    int worst = 0;
    for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
        const float channels[3] = {expected[i].r, expected[i].g, expected[i].b};
        const int shifts[3] = {PipelineTest::kRed, PipelineTest::kGreen, PipelineTest::kBlue};
        for (int k = 0; k < 3; ++k) {
            const int want = static_cast<int>(std::lround(std::clamp(channels[k], 0.0f, 1.0f) * 255.0f));
            const int got = static_cast<int>((actual[i] >> shifts[k]) & 0xFF);
            worst = std::max(worst, std::abs(want - got));
        }
    }
    return worst;
}

} // namespace

TEST_F(ColorGradingBuildGlTest, TwoStackedGradingsApplyInTurn)
{
    const std::int32_t dead = Table(kDead);
    const std::int32_t dmg = Table(kDmg);
    ASSERT_TRUE(dead != -1 && dmg != -1);
    const std::vector<std::uint32_t> deadTable = Read(dead);
    const std::vector<std::uint32_t> dmgTable = Read(dmg);
    ASSERT_EQ(deadTable.size(), kTexels);
    ASSERT_EQ(dmgTable.size(), kTexels);
    ASSERT_NE(deadTable, dmgTable);

    ASSERT_TRUE(lut->Push(dead));
    ASSERT_TRUE(lut->Push(dmg));
    lut->Build(0.0f);
    EXPECT_EQ(lut->GetResult(), lut->GetFirstTarget()) << "the second grading ping-pongs back";
    const std::vector<std::uint32_t> stacked = ReadResult();
    ASSERT_EQ(stacked.size(), kTexels);
    std::vector<SRgb> expected;
    for (std::uint32_t word : deadTable)
        expected.push_back(Grade(dmgTable, {Channel(word, PipelineTest::kRed), Channel(word, PipelineTest::kGreen),
                                            Channel(word, PipelineTest::kBlue)}));
    EXPECT_LE(WorstDifference(stacked, expected), 3);

    // The other order grades the other way round.
    lut->ClearStack();
    ASSERT_TRUE(lut->Push(dmg));
    ASSERT_TRUE(lut->Push(dead));
    lut->Build(0.0f);
    EXPECT_EQ(lut->GetResult(), lut->GetFirstTarget());
    const std::vector<std::uint32_t> reversed = ReadResult();
    ASSERT_EQ(reversed.size(), kTexels);
    EXPECT_NE(reversed, stacked);
}

TEST_F(ColorGradingBuildGlTest, ABlendHalfwayIsTheMeanOfTheTwoTables)
{
    const std::int32_t dead = Table(kDead);
    const std::int32_t dmg = Table(kDmg);
    ASSERT_TRUE(dead != -1 && dmg != -1);
    const std::vector<std::uint32_t> deadTable = Read(dead);
    const std::vector<std::uint32_t> dmgTable = Read(dmg);
    ASSERT_EQ(deadTable.size(), kTexels);
    ASSERT_EQ(dmgTable.size(), kTexels);

    ASSERT_TRUE(lut->SetFrom(kDead));
    ASSERT_TRUE(lut->SetTo(kDmg));
    lut->Build(0.5f);
    EXPECT_EQ(lut->GetResult(), lut->GetFirstTarget());
    const std::vector<std::uint32_t> blended = ReadResult();
    ASSERT_EQ(blended.size(), kTexels);
    std::vector<SRgb> expected;
    for (std::size_t i = 0; i < kTexels; ++i) {
        auto half = [&](int shift) { return 0.5f * (Channel(deadTable[i], shift) + Channel(dmgTable[i], shift)); };
        expected.push_back({half(PipelineTest::kRed), half(PipelineTest::kGreen), half(PipelineTest::kBlue)});
    }
    EXPECT_LE(WorstDifference(blended, expected), 2);
}

// One file on both sides is the source table itself, with or without a
// grading on top.
TEST_F(ColorGradingBuildGlTest, EqualFilesGiveTheSourceTable)
{
    const std::int32_t dead = Table(kDead);
    ASSERT_NE(dead, -1);
    ASSERT_TRUE(lut->SetFrom(kDusk));
    lut->Build(0.0f);
    ASSERT_NE(lut->GetResult(), -1);
    EXPECT_EQ(lut->GetResult(), lut->GetSource());
    ASSERT_TRUE(lut->Push(dead));
    lut->Build(0.0f);
    const std::vector<std::uint32_t> fromAlone = ReadResult();
    ASSERT_EQ(fromAlone.size(), kTexels);
    lut->ClearStack();

    ASSERT_TRUE(lut->SetTo(kDusk));
    lut->Build(0.5f);
    EXPECT_EQ(lut->GetResult(), lut->GetSource());
    ASSERT_TRUE(lut->Push(dead));
    lut->Build(0.5f);
    EXPECT_EQ(ReadResult(), fromAlone);
}
