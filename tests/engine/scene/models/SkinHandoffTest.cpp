// A mesh's hand-off to the skinning worker on its own: the quality requests
// of a frame, and what a hand-off that has not been skinned reads as.

#include "engine/scene/models/SkinHandoff.h"

#include <gtest/gtest.h>

using namespace Engine;

TEST(SkinHandoff, RequestsOfAFrameOnlyRaiseTheQualityAndANewFrameStartsAgain)
{
    struct SStep {
        std::int32_t frame, quality, expected;
    };
    const SStep steps[] = {
        {3, 0, 0}, // first-bone skinning for the shadow view
        {3, 1, 1}, // the colour pass asks for every influence
        {3, 0, 1}, // a later shadow view of the same frame does not lower it
        {4, 0, 0}, // the next frame starts from its own first request
        {4, 1, 1},
        {2, 0, 0}, // any other frame, even an earlier one
    };
    CSkinHandoff skin;
    for (const SStep& step : steps) {
        SCOPED_TRACE(testing::Message() << "frame " << step.frame << ", quality " << step.quality);
        // Without a job nothing is ever to be submitted.
        EXPECT_EQ(skin.Request(step.quality, step.frame), nullptr);
        EXPECT_EQ(skin.GetQuality(), step.expected);
        EXPECT_EQ(skin.GetRequestFrame(), step.frame);
    }
}

TEST(SkinHandoff, ANeverSkinnedHandOffHasNoFrameNoBuffersAndTheFirstSlots)
{
    const CSkinHandoff skin;
    EXPECT_EQ(skin.GetJob(), nullptr);
    const CSkinHandoff::CSettled settled = skin.Settle();
    EXPECT_EQ(settled.GetSkinnedFrame(), -1);
    EXPECT_EQ(settled.GetPreviousSkinnedFrame(), -1);
    EXPECT_EQ(settled.GetSkinnedFrames(), 0);
    EXPECT_EQ(settled.GetSlot(), 1);
    EXPECT_EQ(settled.GetPreviousSlot(), 0);
    // Slot numbers wrap onto the four buffers.
    for (std::int32_t slot = -1; slot < 9; ++slot) {
        EXPECT_EQ(settled.GetBuffer(slot), nullptr) << slot;
        EXPECT_EQ(settled.GetVertexCount(slot), 0) << slot;
    }
    EXPECT_EQ(settled.GetCurrentBuffer(), nullptr);
    EXPECT_EQ(settled.GetPreviousBuffer(), nullptr);
}
