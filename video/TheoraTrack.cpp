/*
 * Turns Theora packets into textures the player can draw. Decode feeds packets to libtheora and
 * notes that a picture is waiting; Update later converts that picture into a free texture and
 * sends the handle through the event ring; ReturnFrame puts the handle back in the queue. A handle
 * missing from freeTextures is thus out with the receiver of the event, and Update leaves it
 * alone. Start makes the decoder and textures the rest relies on, and Clear gives them up.
 */
#include "video/TheoraTrack.h"

#include "engine/device/Texture.h"
#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"
#include "video/VideoProtocol.h"
#include "video/YuvConvert.h"

#include <algorithm>
#include <cstring>

namespace Video {

namespace {

// Four bytes a pixel, the size ClearTexture counts on for its rows.
constexpr std::uint32_t kFrameFormat = 6; // A8R8G8B8

} // namespace

// A failure at any step leaves decoder null, which Decode and Update test before they use it.
bool CTheoraTrack::MakeDecoder(const th_info& info, const th_setup_info* setup)
{
    FreeDecoder();
    if (!setup)
        return false;
    decoder = th_decode_alloc(&info, setup);
    if (!decoder)
        return false;
    int maxLevel = 0;
    // Level 0 turns libtheora's post-processing off.
    int level = 0;
    if (th_decode_ctl(decoder, TH_DECCTL_GET_PPLEVEL_MAX, &maxLevel, sizeof(maxLevel)) != 0 ||
        th_decode_ctl(decoder, TH_DECCTL_SET_PPLEVEL, &level, sizeof(level)) != 0) {
        FreeDecoder();
        return false;
    }
    return true;
}

void CTheoraTrack::FreeDecoder()
{
    if (decoder)
        th_decode_free(decoder);
    decoder = nullptr;
}

bool CTheoraTrack::ClearTexture(std::int32_t texture, std::uint32_t width, std::uint32_t height)
{
    Engine::CTextureManager* manager = Engine::GetTextureManager();
    std::uint32_t pitch = 0;
    auto* bits = manager ? static_cast<std::uint8_t*>(manager->LockTexture(texture, pitch)) : nullptr;
    if (!bits)
        return false;
    // The pitch may be wider than the picture, so rows are cleared one by one and the padding is
    // left alone: at width 1920, 7680 bytes of each row are zeroed. The product is taken in 64
    // bits so that it cannot wrap. A pitch too narrow for a row skips the clearing, but the
    // texture is still unlocked.
    if (pitch >= std::uint64_t{width} * 4)
        for (std::uint32_t row = 0; row < height; ++row)
            std::memset(bits + static_cast<std::size_t>(row) * pitch, 0, static_cast<std::size_t>(width) * 4);
    manager->UnlockTexture(texture);
    return true;
}

bool CTheoraTrack::Start(const std::string& path, const th_info& info, const th_comment&, const th_setup_info* setup)
{
    Clear();
    if (!AreYuvTablesBuilt())
        BuildYuvTables();
    // The sizes are checked before anything is allocated from them. The limit itself passes: a
    // side of 4096 is accepted, 4097 is not.
    if (info.frame_width == 0 || info.frame_height == 0 || info.frame_width > kMaxFrameSide ||
        info.frame_height > kMaxFrameSide)
        return false;
    if (!MakeDecoder(info, setup))
        return false;
    freeTextures.clear();
    Engine::CTextureManager* manager = Engine::GetTextureManager();
    if (!manager)
        return false;
    for (std::uint32_t i = 0; i < kTextureCount; ++i) {
        // Built whole: a long path keeps the three names apart.
        const std::string name = path + "_" + std::to_string(i);
        textures[i] = manager->CreateTexture(name.c_str(), info.frame_width, info.frame_height, kFrameFormat,
                                             Engine::kTextureDynamic | Engine::kTextureStaged, 2);
        // What was made so far stays with the track; the next Clear, which the destructor and
        // Start also call, releases it.
        if (textures[i] == -1)
            return false;
        ClearTexture(textures[i], info.frame_width, info.frame_height);
        freeTextures.push_back(textures[i]);
    }
    return true;
}

void CTheoraTrack::Clear()
{
    Engine::CTextureManager* manager = Engine::GetTextureManager();
    for (std::int32_t& texture : textures) {
        if (texture != -1 && manager)
            manager->Release(texture);
        texture = -1;
    }
    freeTextures.clear();
    FreeDecoder();
    newFrame = false;
    frameTime = 0.0f;
    granulePosition = 0;
}

bool CTheoraTrack::Decode(const th_info&, ogg_packet& packet)
{
    if (!decoder)
        return true;
    // A copy, so that a packet the decoder rejects cannot disturb the stored position.
    ogg_int64_t position = granulePosition;
    const int result = th_decode_packetin(decoder, &packet, &position);
    if (result == 0)
        newFrame = true;
    // A duplicate frame gives a positive result: it has no new picture but still moves the time
    // on, or playback would seem to stand still over it.
    if (result >= 0) {
        granulePosition = position;
        const double seconds = th_granule_time(decoder, position);
        if (seconds >= 0.0)
            frameTime = static_cast<float>(seconds);
    }
    return true;
}

void CTheoraTrack::Update(float, const th_info& info)
{
    if (!newFrame)
        return;
    // Lowered before the checks below, so a picture that cannot be delivered now is dropped and
    // not tried again.
    newFrame = false;
    if (freeTextures.empty() || !decoder)
        return;
    th_ycbcr_buffer planes;
    if (th_decode_ycbcr_out(decoder, planes) != 0)
        return;
    Engine::CTextureManager* manager = Engine::GetTextureManager();
    if (!manager)
        return;
    const std::int32_t texture = freeTextures.front();
    freeTextures.pop_front();
    std::uint32_t pitch = 0;
    auto* bits = static_cast<std::uint8_t*>(manager->LockTexture(texture, pitch));
    if (!bits) {
        freeTextures.push_back(texture);
        return;
    }
    ConvertFrame(info, planes, bits, pitch);
    manager->UnlockTexture(texture);
    // The texture is unlocked before its handle is sent, so the receiver gets a finished picture.
    // Once the event is written the handle belongs to the receiver until ReturnFrame.
    if (!events || !WriteInt(*events, VIDEO_EVENT_FRAME, texture))
        freeTextures.push_back(texture); // not sent: it stays ours
}

// A fresh decoder forgets the reference frames of the old position. Textures are not touched:
// those out with the player stay out until they are returned.
void CTheoraTrack::Rewind(const th_info& info, const th_setup_info* setup)
{
    if (decoder) {
        ogg_int64_t zero = 0;
        th_decode_ctl(decoder, TH_DECCTL_SET_GRANPOS, &zero, sizeof(zero));
    }
    if (MakeDecoder(info, setup)) {
        ogg_int64_t zero = 0;
        th_decode_ctl(decoder, TH_DECCTL_SET_GRANPOS, &zero, sizeof(zero));
    }
    granulePosition = 0;
    frameTime = 0.0f;
    newFrame = false;
}

void CTheoraTrack::ReturnFrame(std::int32_t texture)
{
    // A handle queued twice would let Update write into a texture that the player is still
    // showing.
    if (texture == -1 || std::find(std::begin(textures), std::end(textures), texture) == std::end(textures) ||
        std::find(freeTextures.begin(), freeTextures.end(), texture) != freeTextures.end())
        return;
    freeTextures.push_back(texture);
}

} // namespace Video
