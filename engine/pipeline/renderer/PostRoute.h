#pragma once
// Which image each post filter reads and writes: the filters run in table
// order from FULL_RT; each writes the back buffer when no later filter
// runs (fog of war does not count as later), else whichever temporary
// target does not hold the current image. Fog of war draws into the current
// image itself; sun rays too while a later filter runs. A copy brings FULL_RT
// to the back buffer at light qualities 0 and 1 when no filter but fog of
// war ran.

#include <cstdint>
#include <vector>

namespace Engine {

enum EPostFilter : std::uint32_t {
    POST_HDR = 0,
    POST_FOG_OF_WAR,
    POST_EDGE_AA,
    POST_HEAT_DISTORTION,
    POST_DEPTH_OF_FIELD,
    POST_MOTION_BLUR,
    POST_BLOOM,
    POST_SUN_RAYS,
    POST_COLOR_GRADING,
    POST_ASCII,
    POST_RETRO,
    POST_COPY,
    POST_FILTER_COUNT = POST_COPY,
};

enum EPostImage : std::uint32_t {
    IMAGE_FULL = 0,
    IMAGE_TEMP_1,
    IMAGE_TEMP_2,
    IMAGE_BACK_BUFFER,
};

struct SPostStep {
    std::uint32_t filter = POST_COPY;
    std::uint32_t source = IMAGE_FULL;
    std::uint32_t destination = IMAGE_BACK_BUFFER;
    bool operator==(const SPostStep&) const = default;
};

// runs: whether each filter of the table runs, in EPostFilter order.
std::vector<SPostStep> ComputePostRoute(const bool (&runs)[POST_FILTER_COUNT], std::uint32_t lightQuality);

} // namespace Engine
