// Relayout of 500 labels of 200 characters each, wrapped at 40 characters a
// line with four tag pictures apiece (parse, wrap, parse again, measure),
// beside the font's own MeasureText and LayoutText of the same strings with
// their tags parsed beforehand. Both run in alternating rounds in the same
// run; the ratio is the labels' time per character over the font's. A label
// keeps its wrapped text, so each round hands every label its string again
// (SetTextW: a copy, then Relayout). Run from the build tree (the manager
// reads the built font and text tags).

#include "bench/support/AlternatingRounds.h"
#include "bench/support/BenchRasterizer.h"
#include "engine/draw2d/TextLayout.h"
#include "engine/resources/Font.h"
#include "engine/resources/FontManager.h"
#include "gui/ControlFactory.h"
#include "gui/GUIManager.h"
#include "gui/controls/Label.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kLabels = 500;
constexpr std::size_t kLength = 200;
constexpr std::uint32_t kLineSize = 40;

// 200 characters of words of varied length with four tags, different per label.
std::u16string MakeText(int index)
{
    static const char16_t* const kWords[] = {u"gold", u"the", u"sealed", u"door", u"waits", u"a", u"lantern",
                                             u"beyond", u"quiet", u"halls", u"of", u"stone"};
    static const char16_t* const kTags[] = {u"<%GOLD%>", u"<%MEDAL%>", u"<%HEART%>", u"<%GOLD%>"};
    std::u16string text;
    int word = index;
    int tag = 0;
    while (text.size() < kLength) {
        if (tag < 4 && text.size() >= static_cast<std::size_t>(tag + 1) * 40)
            text += kTags[tag++];
        else
            text += kWords[word++ % 12];
        text += u' ';
    }
    text.resize(kLength);
    return text;
}

struct SFixture {
    TestSupport::CHeadlessWindow window;
    GUI::CGUIManager manager;
    const Engine::CFont* font = nullptr;
    std::vector<std::u16string> texts;
    std::vector<Engine::CTextTagSpanMap> tags;
    std::vector<GUI::CLabel*> labels;
    Engine::CGlyphQuadArray quads;
    bool ready = false;

    SFixture()
    {
        if (!Bench::StartRasterizer(window, 1280, 720) || !manager.Init())
            return;
        font = Engine::GetRasterizer()->GetFontManager()->GetResource(manager.GetDefaultFont());
        if (!font)
            return;
        for (int i = 0; i < kLabels; ++i) {
            texts.push_back(MakeText(i));
            tags.emplace_back();
            Engine::ParseTextTags(texts.back().c_str(), tags.back());
            auto* label = static_cast<GUI::CLabel*>(GUI::CreateControl(&manager, GUI::CONTROL_TYPE_LABEL));
            if (!label)
                return;
            label->SetMaxLineSize(kLineSize);
            labels.push_back(label);
        }
        ready = true;
    }
    ~SFixture()
    {
        for (GUI::CLabel* label : labels)
            label->Release();
        manager.Shutdown();
        Bench::StopRasterizer();
    }
    void Relayout()
    {
        for (int i = 0; i < kLabels; ++i)
            labels[i]->SetTextW(texts[i]);
    }
    void FontAlone()
    {
        float sum = 0.0f;
        for (int i = 0; i < kLabels; ++i) {
            const auto length = static_cast<std::int32_t>(texts[i].size());
            sum += font->MeasureText(CVector2(1, 1), texts[i].c_str(), length, tags[i]).x;
            font->LayoutText(0, CVector2(0, 0), CVector2(1, 1), 0.0f, texts[i].c_str(), length, quads, tags[i]);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(quads.data());
    }
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void BM_LabelRelayout(benchmark::State& state)
{
    SFixture& fixture = Fixture();
    if (!fixture.ready) {
        state.SkipWithError("no rasterizer, built content or GL 3.3 context on EGL surfaceless");
        return;
    }
    // The labels wrap and keep their tags.
    fixture.Relayout();
    if (fixture.labels[0]->GetText().find(u'\n') == std::u16string::npos || fixture.labels[0]->GetTags().size() != 4) {
        state.SkipWithError("the labels neither wrap nor keep their four tags");
        return;
    }
    double fontSeconds = 1e30, labelSeconds = 1e30;
    bool fontFirst = true;
    for (auto _ : state) {
        Bench::Round(
            fontFirst, fontSeconds, labelSeconds, [&] { fixture.FontAlone(); }, [&] { fixture.Relayout(); });
        fontFirst = !fontFirst;
    }
    const double characters = static_cast<double>(kLabels) * static_cast<double>(kLength);
    state.counters["relayout_ns_per_char"] = labelSeconds / characters * 1e9;
    state.counters["measure_layout_ns_per_char"] = fontSeconds / characters * 1e9;
    Bench::ReportRounds(state, "measure_layout", fontSeconds, "relayout", labelSeconds, "relayout_vs_measure_layout",
                        characters);
}

BENCHMARK(BM_LabelRelayout)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
