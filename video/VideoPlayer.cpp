/*
 * Runs on the main thread and steers a film that is decoded on another. Play, Pause, Stop and the
 * rest only write commands to a ring, while Update reads the events coming back, answers the sound
 * format with a voice, and collects finished frames. Render draws the frame that Update kept, and
 * older ones go back to the decoder for reuse. Open creates the rings, context and thread; Close
 * ends the thread before it frees what the thread uses.
 */
#include "video/VideoPlayer.h"

#include "audio/AudioManager.h"
#include "core/ByteRingBuffer.h"
#include "core/Threads.h"
#include "core/WorkerPool.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RasterizerContext.h"
#include "engine/draw2d/Commands2D.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/TextureManager.h"
#include "video/VideoDecoder.h"

#include <cmath>
#include <new>

namespace Video {

namespace {

constexpr std::int32_t kBlendSourceAlpha = 4;
constexpr std::int32_t kBlendInverseSourceAlpha = 5;

} // namespace

CVideoPlayer::~CVideoPlayer() { Close(); }

// On failure a ring already made stays in its member, and the next Close deletes it.
bool CVideoPlayer::MakeRings()
{
    commands = new (std::nothrow) CByteRingBuffer();
    if (!commands || !commands->Init(kRingBytes))
        return false;
    events = new (std::nothrow) CByteRingBuffer();
    return events && events->Init(kRingBytes);
}

// Sets up the rings with no decode thread: commands wait in their ring, and Update handles
// whatever is put into the event ring.
bool CVideoPlayer::OpenRingsOnly()
{
    Close();
    ok = MakeRings();
    return ok;
}

// True means that the thread has started, not that the film could be opened; the thread finds that
// out later.
bool CVideoPlayer::Open(const std::string& path)
{
    Close();
    if (!MakeRings())
        return false;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    // The decode thread makes no device call: its textures are staged.
    context = rasterizer ? rasterizer->CreateContext(false) : new (std::nothrow) Engine::CRasterizerContext(nullptr, false);
    if (!context)
        return false;
    threadArgs.events = events;
    threadArgs.commands = commands;
    threadArgs.context = context;
    // Close leaves the stop request raised, so it is lowered here, or a second film would end at
    // once.
    threadArgs.stopRequest.store(false, std::memory_order_release);
    // Raised before the thread exists. If the thread raised it itself, a Close straight after Open
    // could see false and not wait.
    threadArgs.running.store(true, std::memory_order_release);
    threadArgs.path = path;
    BeginVideoDecoding();
    thread = new (std::nothrow) CThread();
    if (!thread || !thread->Start(DecodeVideoThread, &threadArgs, kThreadStackBytes, CThread::kPriorityNormal)) {
        delete thread;
        thread = nullptr;
        // Balances BeginVideoDecoding; when the thread does start, Close makes this call instead.
        EndVideoDecoding();
        threadArgs.running.store(false, std::memory_order_release);
        return false;
    }
    ok = true;
    return true;
}

// Can be called at any time, even with nothing open: the members are null or -1 then and each step
// is passed over.
void CVideoPlayer::Close()
{
    if (thread) {
        threadArgs.stopRequest.store(true, std::memory_order_release);
        // The thread clears running as its last use of threadArgs, so after this wait and the join
        // nothing else reads the rings or the context.
        while (threadArgs.running.load(std::memory_order_acquire))
            SleepMs(2);
        thread->Join();
        delete thread;
        thread = nullptr;
        EndVideoDecoding();
    }
    delete context;
    context = nullptr;
    delete commands;
    commands = nullptr;
    delete events;
    events = nullptr;
    threadArgs.events = nullptr;
    threadArgs.commands = nullptr;
    threadArgs.context = nullptr;
    // The sound stream was given this slot, so it is released only after the decode thread has
    // ended.
    ReleaseVoice();
    // The handles are borrowed from the decoder's track and are dropped here, not released.
    frames.clear();
    ok = false;
}

void CVideoPlayer::Send(std::uint32_t type)
{
    if (commands)
        WriteRecord(*commands, type, nullptr, 0);
}

void CVideoPlayer::Play(bool loop)
{
    Send(loop ? VIDEO_COMMAND_PLAY_LOOPING : VIDEO_COMMAND_PLAY_ONCE);
    // Changed at once, without waiting for the decode thread, so Update keeps the next frame that
    // arrives.
    stopped = false;
}

// Leaves stopped alone, so the last frame stays on the screen during the pause.
void CVideoPlayer::Pause() { Send(VIDEO_COMMAND_PAUSE); }

void CVideoPlayer::Stop()
{
    Send(VIDEO_COMMAND_STOP);
    // Hides the picture from the next Render on; the next Update hands the frames back.
    stopped = true;
}

void CVideoPlayer::Rewind() { Send(VIDEO_COMMAND_REWIND); }

void CVideoPlayer::SetStreamValue(float volume)
{
    if (commands)
        WriteFloat(*commands, VIDEO_COMMAND_SOUND_VOLUME, volume);
}

// Empties the event ring first and sorts out the frames afterwards, so that several frames
// arriving together cost one drawn picture.
void CVideoPlayer::Update(float)
{
    if (events) {
        std::uint32_t type = 0;
        std::uint32_t length = 0;
        while (events->ReadHeader(type, length)) {
            switch (type) {
            case VIDEO_EVENT_SOUND_FORMAT: {
                std::uint8_t bytes[8] = {};
                // A short payload counts as no format, and the answer below is then -1.
                const bool whole = ReadPayload(*events, length, bytes, 8) == 8;
                auto get = [&bytes](int at) {
                    return static_cast<std::int32_t>(std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
                                                     (std::uint32_t{bytes[at + 2]} << 16) |
                                                     (std::uint32_t{bytes[at + 3]} << 24));
                };
                const bool voiced = whole && AcquireVoice(get(0), get(4));
                // An answer is sent even when no voice was found, because the decoder holds its
                // steps until it comes; -1 makes it play without sound.
                if (commands)
                    WriteInt(*commands, VIDEO_COMMAND_SOUND_VOICE, voiced ? voiceSlot : -1);
                break;
            }
            case VIDEO_EVENT_PICTURE: {
                std::uint8_t bytes[SVideoPicture::kBytes];
                // A payload of another size leaves the previous picture layout in place.
                if (ReadPayload(*events, length, bytes, SVideoPicture::kBytes) == SVideoPicture::kBytes)
                    picture = SVideoPicture::Read(bytes);
                break;
            }
            case VIDEO_EVENT_FRAME: {
                const std::int32_t texture = ReadIntPayload(*events, length, -1);
                if (texture != -1)
                    frames.push_back(texture);
                break;
            }
            case VIDEO_EVENT_ENDED:
                ReadPayload(*events, length, nullptr, 0);
                stopped = true;
                if (receiver)
                    receiver->OnVideoEnded();
                break;
            case VIDEO_EVENT_LOOPED:
                ReadPayload(*events, length, nullptr, 0);
                if (receiver)
                    receiver->OnVideoLooped();
                break;
            default:
                ReadPayload(*events, length, nullptr, 0);
                break;
            }
        }
    }
    // While playing, the newest frame is kept for Render; once stopped, none is. If textures 5, 6
    // and 7 are waiting, 5 and 6 go back and 7 is shown. Keeping more would starve the decoder,
    // which has just three textures and drops pictures when none is free.
    const std::size_t keep = stopped ? 0 : 1;
    while (frames.size() > keep) {
        const std::int32_t texture = frames.front();
        frames.pop_front();
        if (commands)
            WriteInt(*commands, VIDEO_COMMAND_FRAME_DONE, texture);
    }
}

// Compares the shape of the picture, after its pixel aspect, with a square: a wide one takes the
// full screen width, a tall one the full height, and the other side follows from the ratio and is
// centred. On a 1024 by 768 screen, 1280 by 720 with square pixels becomes 1024 by 576 at y 96,
// and 600 by 800 becomes 576 by 768 at x 224.
CVideoPlayer::SFit CVideoPlayer::FitPicture(const SVideoPicture& shown, float screenWidth, float screenHeight)
{
    const float pictureWidth = static_cast<float>(shown.width) * shown.pixelAspect;
    const float pictureHeight = static_cast<float>(shown.height);
    const float ratio = pictureHeight > 0.0f ? pictureWidth / pictureHeight : 0.0f;
    SFit fit{};
    // Written as a negated test so that a ratio that is not a number is caught along with zero and
    // negative ones.
    if (!(ratio > 0.0f) || !std::isfinite(ratio)) {
        // A picture without size fills the screen rather than dividing by zero.
        fit.width = screenWidth;
        fit.height = screenHeight;
        return fit;
    }
    if (ratio >= 1.0f) {
        fit.width = screenWidth;
        fit.height = screenWidth / ratio;
        fit.y = (screenHeight - fit.height) * 0.5f;
    } else {
        fit.height = screenHeight;
        fit.width = screenHeight * ratio;
        fit.x = (screenWidth - fit.width) * 0.5f;
    }
    return fit;
}

void CVideoPlayer::Render(float alpha)
{
    // No frame may have arrived yet; nothing is drawn then, not even the black background.
    if (frames.empty() || stopped)
        return;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CPrimitives2D* primitives = rasterizer ? rasterizer->GetPrimitives2D() : nullptr;
    if (!primitives)
        return;
    const std::int32_t texture = frames.front();
    // The frame's bytes go up here, on the main thread, before the 2D pass draws them.
    Engine::CTextureManager* textures = rasterizer->GetTextureManager();
    if (!textures || !textures->PrepareTexture(texture))
        return;
    const float screenWidth = static_cast<float>(rasterizer->GetBackBufferWidth());
    const float screenHeight = static_cast<float>(rasterizer->GetBackBufferHeight());
    const SFit fit = FitPicture(picture, screenWidth, screenHeight);
    // Black covers the whole screen first, so the bars beside or above the picture do not show
    // what was drawn before. It uses the same alpha as the picture, and both fade together.
    primitives->DrawRect(CVector2(0.0f, 0.0f), CVector2(screenWidth, screenHeight), CColor(0.0f, 0.0f, 0.0f, alpha),
                         kBlendSourceAlpha, kBlendInverseSourceAlpha);
    // The offset is the picture's corner in the texture: the scale acts from
    // that corner, not about the middle, or a picture inside a larger frame
    // would be drawn shifted into the border.
    primitives->DrawTexturedRect(CVector2(fit.x, fit.y), CVector2(fit.x + fit.width, fit.y + fit.height), texture,
                                 CVector2(picture.offsetU, picture.offsetV), CVector2(picture.scaleU, picture.scaleV),
                                 0.0f, CColor(1.0f, 1.0f, 1.0f, alpha), Engine::SPRITE_2D_UV_FROM_CORNER,
                                 kBlendSourceAlpha, kBlendInverseSourceAlpha);
}

bool CVideoPlayer::AcquireVoice(std::int32_t channels, std::int32_t rate)
{
    // A voice already held is kept, so a repeated format event does not take a second one.
    if (voiceSlot != -1)
        return true;
    CAudioManager* audio = GetAudioManager();
    if (!audio)
        return false;
    // Two channels take the stereo format, any other count the mono one.
    const std::int32_t format = channels == 2 ? SOUND_FORMAT_STEREO16 : SOUND_FORMAT_MONO16;
    voiceSlot = audio->AcquireVoice(this, kVoicePriority, format, rate, true);
    return voiceSlot != -1;
}

void CVideoPlayer::ReleaseVoice()
{
    if (voiceSlot == -1)
        return;
    if (CAudioManager* audio = GetAudioManager())
        audio->ReleaseVoice(voiceSlot);
    // Forgetting the slot makes a second release do nothing.
    voiceSlot = -1;
}

// The voice is already gone, so the slot is only forgotten; ReleaseVoice then skips it and cannot
// release a slot that may have a new owner.
void CVideoPlayer::OnVoiceLost(std::int32_t) { voiceSlot = -1; }

} // namespace Video
