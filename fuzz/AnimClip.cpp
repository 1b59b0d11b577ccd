// Fuzzes the clip load through the resource base and, when a clip loads,
// samples every bone at times inside, on the edges of and outside the clip.
// Input that does not start with "RSRC" is taken as the clip's body and given
// a valid header, so that most runs reach the body checks.

#include "anim/Anim.h"
#include "core/StringUtils.h"
#include "core/files/MemoryFile.h"
#include "core/files/Resource.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFF)
        return 0;
    std::vector<unsigned char> file;
    if (size >= 4 && std::memcmp(data, "RSRC", 4) == 0) {
        file.assign(data, data + size);
    } else {
        file.assign(kResourceHeaderBytes, 0);
        std::memcpy(file.data(), "RSRC", 4);
        std::memcpy(file.data() + 4, GetResourceKindTag(kResourceAnim), 4);
        WriteLittleEndian32(file.data() + 8, GetResourceKindVersion(kResourceAnim));
        WriteLittleEndian32(file.data() + 12, static_cast<std::uint32_t>(size));
        file.insert(file.end(), data, data + size);
    }
    CMemoryFile memory(file.data(), static_cast<std::uint32_t>(file.size()));
    auto* clip = new Anim::CAnim();
    if (clip->LoadFromFile(&memory)) {
        const float last = static_cast<float>(clip->GetFrameCount());
        const float times[] = {-3.5f, 0.0f, 0.5f, last * 0.5f, last - 1.0f, last - 0.25f, last + 7.0f, 70000.0f};
        volatile float sink = 0.0f;
        for (std::uint32_t bone = 0; bone < clip->GetTrackCount() && bone < 4096; ++bone)
            for (float time : times) {
                CTransform pose;
                clip->SampleBone(pose, bone, time);
                sink = sink + pose.position.x + pose.rotation.w + pose.scale.z;
            }
        (void)sink;
    } else if (clip->GetStream() || clip->GetData()) {
        std::abort(); // a failed load keeps nothing
    }
    clip->Release();
    return 0;
}
