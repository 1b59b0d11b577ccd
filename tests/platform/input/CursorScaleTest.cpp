// The cursor from window units into the drawable's pixels, the space the GUI
// and the back buffer share.

#include "platform/input/Input.h"

#include <gtest/gtest.h>

TEST(CursorScale, WindowUnitsBecomeDrawablePixels)
{
    struct SCase {
        int windowWidth, windowHeight, drawableWidth, drawableHeight;
        float x, y, expectedX, expectedY;
    };
    const SCase cases[] = {
        {640, 480, 640, 480, 100.0f, 50.0f, 100.0f, 50.0f},   // no scaling
        {640, 480, 1280, 960, 100.0f, 50.0f, 200.0f, 100.0f}, // a 2x screen
        {800, 600, 1200, 600, 400.0f, 300.0f, 600.0f, 300.0f}, // axes apart
        {640, 480, 1280, 960, 640.0f, 480.0f, 1280.0f, 960.0f}, // the far corner
        {0, 480, 1280, 960, 10.0f, 20.0f, 10.0f, 20.0f},      // empty window
        {640, 480, 0, 0, 10.0f, 20.0f, 10.0f, 20.0f},         // no drawable size
        {640, -1, 1280, 960, 10.0f, 20.0f, 10.0f, 20.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << "x" << c.windowHeight << " -> " << c.drawableWidth << "x"
                                        << c.drawableHeight);
        float x = c.x;
        float y = c.y;
        Platform::ScaleCursorToDrawable(x, y, c.windowWidth, c.windowHeight, c.drawableWidth, c.drawableHeight);
        EXPECT_FLOAT_EQ(x, c.expectedX);
        EXPECT_FLOAT_EQ(y, c.expectedY);
    }
}
