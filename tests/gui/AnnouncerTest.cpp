// The announcer's timeline: each text still, animating, still at its final
// look, then gone; two slots with a margin between starts; a silent
// announcer; Clear; and a disabled announcer's frozen slots.

#include "gui/GUIControlWrapper.h"
#include "gui/controls/Announcer.h"
#include "gui/controls/Label.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GUI::CAnnouncer;

namespace {

constexpr float kStep = 0.25f;

class GUIAnnouncer : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        if (announcer)
            announcer->Release();
        ManagerFixture::TearDown();
    }
    CAnnouncer* Build(const std::string& keys,
                      const std::string& label = "*LABEL { *TYPE \"LABEL\" *NAME \"Text\" *TRANSLATE 0 "
                                                 "*POS_X 40 *POS_Y 20 *SCALE_X 2 *SCALE_Y 2 *COLOR_A 0.8 } ")
    {
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"ANNOUNCER\" *NAME \"News\" " + label + keys);
        announcer = dynamic_cast<CAnnouncer*>(control);
        if (!announcer && control)
            control->Release();
        return announcer;
    }
    GUI::CControl* Label(std::size_t slot) const
    {
        const GUI::SAnnouncerSlot* s = announcer->GetSlot(slot);
        return s && s->label ? s->label->GetControl() : nullptr;
    }
    // The text a slot shows, "" when hidden.
    std::string Showing(std::size_t slot) const
    {
        const auto* label = dynamic_cast<const GUI::CLabel*>(Label(slot));
        if (!label || !(label->GetFlags() & GUI::CONTROL_VISIBLE))
            return "";
        return std::string(label->GetText().begin(), label->GetText().end());
    }
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            announcer->Update(kStep);
    }

    CAnnouncer* announcer = nullptr;
};

} // namespace

TEST_F(GUIAnnouncer, OneAnnouncementStaysAnimatesHoldsAndGoes)
{
    ASSERT_NE(Build(""), nullptr);
    ASSERT_NE(Label(0), nullptr);
    ASSERT_NE(Label(1), nullptr);
    EXPECT_EQ(Label(0)->GetParent(), nullptr); // not a child of the announcer
    EXPECT_EQ(Showing(0), "");
    const GUI::SAnnouncerSlot& slot = *announcer->GetSlot(0);
    EXPECT_EQ(slot.basePosition.y, 20.0f);
    EXPECT_EQ(slot.baseScale.x, 2.0f);
    EXPECT_FLOAT_EQ(slot.baseAlpha, 0.8f);

    announcer->Announce(u"Wave", CColor(1.0f, 0.0f, 0.0f, 1.0f));
    Step(); // starts at once: nothing held it back yet
    EXPECT_EQ(Showing(0), "Wave");
    EXPECT_EQ(Showing(1), "");
    EXPECT_EQ(announcer->GetQueueSize(), 0u);
    EXPECT_EQ(Label(0)->GetColor().g, 0.0f);

    // The target look after each later update: elapsed goes 0, 0.25, ... and
    // the animation runs while it lies in (1, 2]. The announcement's colour
    // set the alpha to 1; the fade starts from the label's own 0.8.
    struct SLook {
        float elapsedBefore;
        float y;
        float scale;
        float alpha;
    };
    const SLook looks[] = {
        {0.0f, 20.0f, 2.0f, 1.0f},    {1.0f, 20.0f, 2.0f, 1.0f},  {1.25f, 22.5f, 1.625f, 0.725f},
        {1.5f, 25.0f, 1.25f, 0.65f},  {2.0f, 30.0f, 0.5f, 0.5f},  {2.75f, 30.0f, 0.5f, 0.5f},
    };
    for (const SLook& look : looks) {
        while (slot.elapsed < look.elapsedBefore)
            Step();
        Step();
        const GUI::SControlState& target = Label(0)->GetTargetState();
        EXPECT_FLOAT_EQ(target.position.x, 40.0f) << look.elapsedBefore;
        EXPECT_FLOAT_EQ(target.position.y, look.y) << look.elapsedBefore;
        EXPECT_FLOAT_EQ(target.scale.x, look.scale) << look.elapsedBefore;
        EXPECT_FLOAT_EQ(target.scale.y, look.scale) << look.elapsedBefore;
        EXPECT_FLOAT_EQ(target.colour.a, look.alpha) << look.elapsedBefore;
        EXPECT_EQ(Showing(0), "Wave") << look.elapsedBefore;
    }
    // Elapsed 3 = 2 x still + animation: gone.
    Step();
    EXPECT_EQ(Showing(0), "");
    EXPECT_TRUE(slot.idle);
}

TEST_F(GUIAnnouncer, TwoSlotsStartAMarginApartAndTheThirdWaitsForAFreeSlot)
{
    ASSERT_NE(Build("*MARGIN_TIME 1"), nullptr);
    for (const char16_t* text : {u"a", u"b", u"c"})
        announcer->Announce(text, CColor::WHITE);
    // The frame each slot's text changes, from the first update on.
    std::vector<std::string> timeline;
    for (int frame = 1; frame <= 16; ++frame) {
        Step();
        timeline.push_back(Showing(0) + "|" + Showing(1));
    }
    const std::vector<std::string> expected = {
        "a|",  "a|",  "a|",  "a|",  "a|b", "a|b", "a|b", "a|b",
        "a|b", "a|b", "a|b", "a|b", "a|b", "|b",  "c|b", "c|b",
    };
    EXPECT_EQ(timeline, expected);
    EXPECT_EQ(announcer->GetQueueSize(), 0u);
}

TEST_F(GUIAnnouncer, ALabelOfAnotherKindLeavesItSilent)
{
    ASSERT_NE(Build("*MARGIN_TIME 0", "*LABEL { *TYPE \"BITMAP\" *NAME \"Pic\" } "), nullptr);
    EXPECT_EQ(Label(0), nullptr);
    EXPECT_EQ(Label(1), nullptr);
    announcer->Announce(u"one", CColor::WHITE);
    announcer->Announce(u"two", CColor::WHITE);
    announcer->Announce(u"three", CColor::WHITE);
    Step();
    EXPECT_EQ(announcer->GetQueueSize(), 1u); // one per slot and frame
    Step();
    EXPECT_EQ(announcer->GetQueueSize(), 0u);
    announcer->Render();
    announcer->Interpolate(kStep, 1.0f);
}

TEST_F(GUIAnnouncer, ClearHidesBothAndTheNextTextWaitsAMargin)
{
    ASSERT_NE(Build("*MARGIN_TIME 0.5"), nullptr);
    for (const char16_t* text : {u"a", u"b", u"c"})
        announcer->Announce(text, CColor::WHITE);
    Step(3);
    ASSERT_EQ(Showing(0) + "|" + Showing(1), "a|b");
    announcer->Clear();
    EXPECT_EQ(Showing(0) + "|" + Showing(1), "|");
    EXPECT_EQ(announcer->GetQueueSize(), 0u);
    EXPECT_TRUE(announcer->GetSlot(0)->idle);
    EXPECT_TRUE(announcer->GetSlot(1)->idle);
    EXPECT_EQ(dynamic_cast<GUI::CLabel*>(Label(0))->GetText(), u"");

    announcer->Announce(u"d", CColor::WHITE);
    Step(2);
    EXPECT_EQ(Showing(0), "");
    Step();
    EXPECT_EQ(Showing(0), "d");
}

TEST_F(GUIAnnouncer, ADisabledAnnouncerFreezesItsSlotsButNotItsClock)
{
    ASSERT_NE(Build(""), nullptr);
    announcer->Announce(u"a", CColor::WHITE);
    Step(3);
    announcer->Clear();
    announcer->Announce(u"b", CColor::WHITE);
    announcer->SetEnabled(false);
    Step(8);
    EXPECT_EQ(announcer->GetQueueSize(), 1u);
    EXPECT_EQ(Showing(0), "");
    EXPECT_FLOAT_EQ(announcer->GetSinceLastStart(), 8 * kStep);
    announcer->SetEnabled(true);
    Step();
    EXPECT_EQ(Showing(0), "b");
    EXPECT_EQ(announcer->GetQueueSize(), 0u);

    // A busy slot does not advance while disabled.
    Step(2);
    const float before = announcer->GetSlot(0)->elapsed;
    EXPECT_EQ(before, 2 * kStep);
    announcer->SetEnabled(false);
    Step(4);
    EXPECT_EQ(announcer->GetSlot(0)->elapsed, before);
}
