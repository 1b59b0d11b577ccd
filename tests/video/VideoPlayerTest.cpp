/*
 * Checks the player's half of film playback, mostly with no decoder at all: the tests write events
 * into its event ring as a decoder would, call Update to have them read, and look at the frames it
 * keeps, the receiver's counts and the commands it wrote. Frame textures are lent, so each one the
 * player lets go of must show up as a command returning it. One test turns the roles round and
 * feeds a command ring to a decoder; the last goes on from Update to Render and the 2D primitives.
 */
#include "tests/video/VideoTestUtil.h"

#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/TextureManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace VideoTest;

// Empties the ring into (type, value) pairs, so a later call sees just the commands written since.
// The payload has to be read after each header, or the next header would be looked for in the
// middle of a record. A command without an integer payload, such as play, comes out with -1.
std::vector<std::pair<std::uint32_t, std::int32_t>> ReadCommands(CByteRingBuffer& ring)
{
    std::vector<std::pair<std::uint32_t, std::int32_t>> out;
    std::uint32_t type = 0, length = 0;
    while (ring.ReadHeader(type, length))
        out.emplace_back(type, Video::ReadIntPayload(ring, length, -1));
    return out;
}

TEST(VideoPlayerFit, ALandscapePictureFillsTheWidthAndAPortraitOneTheHeight)
{
    struct SCase {
        std::uint32_t width, height;
        float aspect, screenWidth, screenHeight;
        Video::CVideoPlayer::SFit expected;
    };
    // The longer side decides which side of the screen is filled; the other follows from the
    // proportions and is centred. 640 x 360 on 1280 x 1024: the height is 1280 * 360 / 640 = 720,
    // and y = (1024 - 720) / 2 = 152. 480 x 640 on 1280 x 720: the width is 720 * 480 / 640 = 540,
    // and x = (1280 - 540) / 2 = 370. A negative y means the picture overhangs the screen: 640 x
    // 480 gives a height of 960 and y = -120.
    const SCase cases[] = {
        {640, 360, 1.0f, 1280, 1024, {0, 152, 1280, 720}},
        {480, 640, 1.0f, 1280, 720, {370, 0, 540, 720}},
        // Wider than tall but not as wide as the screen: cropped at top and bottom.
        {640, 480, 1.0f, 1280, 720, {0, -120, 1280, 960}},
        // The pixel aspect widens the picture before fitting.
        {480, 360, 4.0f / 3.0f, 1280, 720, {0, 0, 1280, 720}},
        {360, 480, 0.5f, 1280, 720, {505, 0, 270, 720}},
        // A square picture counts as landscape.
        {100, 100, 1.0f, 800, 600, {0, -100, 800, 800}},
        // No height: the screen, not a division by zero.
        {64, 0, 1.0f, 800, 600, {0, 0, 800, 600}},
    };
    for (const SCase& c : cases) {
        SVideoPicture picture;
        picture.width = c.width;
        picture.height = c.height;
        picture.pixelAspect = c.aspect;
        const auto fit = Video::CVideoPlayer::FitPicture(picture, c.screenWidth, c.screenHeight);
        EXPECT_FLOAT_EQ(fit.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(fit.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(fit.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(fit.height, c.expected.height) << c.width << "x" << c.height;
    }
}

TEST(VideoPlayerRings, OnlyTheNewestFrameStaysWhilePlayingAndAllGoBackWhenItEnds)
{
    VideoTest::CReceiver receiver;
    Video::CVideoPlayer player(&receiver);
    EXPECT_TRUE(player.IsStopped());
    // Rings without a decoder: what the test writes is all the player hears, and its commands stay
    // in the ring to be read.
    ASSERT_TRUE(player.OpenRingsOnly());
    player.Play(false);
    ASSERT_EQ(ReadCommands(*player.GetCommandRing()), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{0, -1}}));
    // Three frames wait before a single update, as when the main thread falls behind; two are
    // outdated before they could be drawn.
    for (const std::int32_t texture : {11, 12, 13})
        ASSERT_TRUE(Video::WriteInt(*player.GetEventRing(), VIDEO_EVENT_FRAME, texture));
    player.Update(0.016f);
    EXPECT_EQ(player.GetFrames(), std::deque<std::int32_t>{13});
    EXPECT_EQ(ReadCommands(*player.GetCommandRing()),
              (std::vector<std::pair<std::uint32_t, std::int32_t>>{{VIDEO_COMMAND_FRAME_DONE, 11},
                                                                   {VIDEO_COMMAND_FRAME_DONE, 12}}));
    // Texture 11 may be sent again because its return was seen above. The loop and the end arrive
    // in the same update, and both must reach the receiver.
    ASSERT_TRUE(Video::WriteInt(*player.GetEventRing(), VIDEO_EVENT_FRAME, 11));
    ASSERT_TRUE(player.GetEventRing()->Write(VIDEO_EVENT_LOOPED, nullptr, 0));
    ASSERT_TRUE(player.GetEventRing()->Write(VIDEO_EVENT_ENDED, nullptr, 0));
    player.Update(0.016f);
    EXPECT_EQ(receiver.looped, 1);
    EXPECT_EQ(receiver.ended, 1);
    EXPECT_TRUE(player.IsStopped());
    EXPECT_TRUE(player.GetFrames().empty());
    // Oldest first: 13 was held from the update before, 11 came with this one. A texture missing
    // here would be lost to the decoder.
    EXPECT_EQ(ReadCommands(*player.GetCommandRing()),
              (std::vector<std::pair<std::uint32_t, std::int32_t>>{{VIDEO_COMMAND_FRAME_DONE, 13},
                                                                   {VIDEO_COMMAND_FRAME_DONE, 11}}));
    // The commands carry what the player asks for.
    player.Play(true);
    player.Pause();
    player.Rewind();
    player.Stop();
    player.SetStreamValue(0.25f);
    std::vector<std::uint32_t> types;
    std::uint32_t type = 0, length = 0;
    // A value no volume test would give, so a volume command that is absent or of the wrong length
    // shows.
    float volume = -1.0f;
    // Payloads of other types are read into nothing, which still moves the ring on to the next
    // header.
    while (player.GetCommandRing()->ReadHeader(type, length)) {
        types.push_back(type);
        if (type == VIDEO_COMMAND_SOUND_VOLUME)
            volume = Video::ReadFloatPayload(*player.GetCommandRing(), length, -1.0f);
        else
            Video::ReadPayload(*player.GetCommandRing(), length, nullptr, 0);
    }
    EXPECT_EQ(types, (std::vector<std::uint32_t>{1, 2, 4, 3, 7}));
    EXPECT_EQ(volume, 0.25f);
    EXPECT_TRUE(player.IsStopped());
}

// A header is a type and a length of four bytes each, so eight stray payload bytes can pass for a
// whole record. The payloads here are built to do that if a reader leaves them behind.
TEST(VideoPlayerRings, RecordsOfUnknownTypeOrLengthAreConsumedWhole)
{
    VideoTest::CReceiver receiver;
    Video::CVideoPlayer player(&receiver);
    ASSERT_TRUE(player.OpenRingsOnly());
    player.Play(false);
    CByteRingBuffer& events = *player.GetEventRing();
    // An unknown event whose payload reads like an "ended" record.
    const std::uint8_t lookalike[8] = {VIDEO_EVENT_ENDED, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(events.Write(77, lookalike, sizeof(lookalike)));
    // A picture too short to be one, and a frame with bytes beyond its handle.
    const std::uint8_t shortPicture[20] = {};
    ASSERT_TRUE(events.Write(VIDEO_EVENT_PICTURE, shortPicture, sizeof(shortPicture)));
    // Four bytes of handle, 5, then four that would be taken for the type of an ended event if the
    // reader stopped after the handle.
    const std::uint8_t longFrame[8] = {5, 0, 0, 0, VIDEO_EVENT_ENDED, 0, 0, 0};
    ASSERT_TRUE(events.Write(VIDEO_EVENT_FRAME, longFrame, sizeof(longFrame)));
    // A proper frame comes last: it arrives as 6 only if the reader is still at a record's start
    // after the odd ones.
    ASSERT_TRUE(Video::WriteInt(events, VIDEO_EVENT_FRAME, 6));
    player.Update(0.016f);
    EXPECT_EQ(receiver.ended, 0);
    EXPECT_FALSE(player.IsStopped());
    EXPECT_EQ(player.GetPicture().width, 1u) << "a short picture record is not taken";
    EXPECT_EQ(player.GetFrames(), std::deque<std::int32_t>{6});
    EXPECT_EQ(events.GetQueuedBytes(), 0u);

    // The decode thread's side: an unknown command whose payload reads like "play".
    CByteRingBuffer commands;
    ASSERT_TRUE(commands.Init(Video::CVideoPlayer::kRingBytes));
    // No film is opened; the decoder is there just to read commands, so a null stop flag will do
    // for its step.
    Video::CVideoDecoder decoder(nullptr, &commands);
    const std::uint8_t play[8] = {VIDEO_COMMAND_PLAY_LOOPING, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(commands.Write(42, play, sizeof(play)));
    // Pause is a known command, but with a payload it does not need. Read as a record, those bytes
    // would start looping play after the pause, and both checks below would fail.
    ASSERT_TRUE(commands.Write(VIDEO_COMMAND_PAUSE, play, sizeof(play)));
    decoder.Step(0.016f, nullptr);
    EXPECT_EQ(decoder.GetState(), Video::CVideoDecoder::STATE_PAUSED);
    EXPECT_FALSE(decoder.IsLooping());
    EXPECT_EQ(commands.GetQueuedBytes(), 0u);
}

class VideoPlayerRender : public VideoHarness {};

// Follows one staged texture from its creation, when no device texture exists yet, through the
// Render that uploads it, to the end of the film.
TEST_F(VideoPlayerRender, TheNewestFrameIsUploadedAndDrawnOverABlackBackdropUntilTheFilmEnds)
{
    const std::int32_t texture =
        textures->CreateTexture("Film_0", 64, 48, 6, Engine::kTextureDynamic | Engine::kTextureStaged, 2);
    ASSERT_NE(texture, -1);
    EXPECT_EQ(Texture(texture)->GetDeviceTexture(), Platform::Gfx::TextureId::None);
    Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D();
    ASSERT_TRUE(player.OpenRingsOnly());

    // The level with nothing queued; the later checks compare against it to tell whether Render
    // added anything.
    const std::uint32_t empty = primitives->GetUsedBytes();
    player.Render(1.0f);
    EXPECT_EQ(primitives->GetUsedBytes(), empty) << "nothing to draw without a frame";

    player.Play(false);
    ASSERT_TRUE(Video::WriteInt(*player.GetEventRing(), VIDEO_EVENT_FRAME, texture));
    player.Update(0.016f);
    player.Render(0.5f);
    EXPECT_GT(primitives->GetUsedBytes(), empty);
    EXPECT_NE(Texture(texture)->GetDeviceTexture(), Platform::Gfx::TextureId::None) << "made on the main thread";
    // Clears what was just drawn, so that the used bytes are back at the starting level before the
    // last check.
    primitives->ReleaseCommands();

    ASSERT_TRUE(player.GetEventRing()->Write(VIDEO_EVENT_ENDED, nullptr, 0));
    player.Update(0.016f);
    player.Render(1.0f);
    EXPECT_EQ(primitives->GetUsedBytes(), empty) << "a stopped film is not drawn";
    EXPECT_EQ(receiver.ended, 1);
    // The test made this texture itself, with no decoder track to own it, so it releases it too.
    textures->Release(texture);
}

} // namespace
