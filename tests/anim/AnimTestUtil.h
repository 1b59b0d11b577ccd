#pragma once
// Fixtures of the animation tests: clips compiled by animc into a pack under a
// scratch data root, a graph manager of the test's own with its clip manager,
// and an empty graph of that manager that leads node definitions to the clips.

#include "anim/Anim.h"
#include "anim/AnimManager.h"
#include "anim/AnimGraph.h"
#include "anim/AnimGraphManager.h"
#include "core/StringUtils.h"
#include "tests/core/defs/DefTestUtil.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace AnimTest {

using Bytes = std::vector<unsigned char>;

inline std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Offsets inside a compiled clip file (header included).
constexpr std::size_t kBody = 32;
constexpr std::size_t kTrackCount = kBody + Anim::kAnimTrackCountOffset;
inline std::size_t TrackAt(std::size_t index) { return kTrackCount + 4 + 24 * index; }
// The count word of the key arrays: 0 position, 1 rotation, 2 scale.
inline std::size_t KeyArrayAt(const Bytes& file, int array)
{
    std::size_t at = TrackAt(ReadLittleEndian32(file.data() + kTrackCount));
    for (int i = 0; i < array; ++i)
        at += 4 + 8 * std::size_t{ReadLittleEndian32(file.data() + at)};
    return at;
}
inline std::size_t KeyAt(const Bytes& file, int array, std::size_t index) { return KeyArrayAt(file, array) + 4 + 8 * index; }

inline void PutU32(Bytes& file, std::size_t at, std::uint32_t value) { WriteLittleEndian32(file.data() + at, value); }
inline void PutU16(Bytes& file, std::size_t at, std::uint16_t value) { WriteLittleEndian16(file.data() + at, value); }

class AnimFixture : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ASSERT_TRUE(graphs.Init());
        clips = graphs.GetAnimManager();
    }
    void TearDown() override
    {
        graph.Unload();
        for (std::size_t handle = 0; clips && handle < clips->GetTableSize(); ++handle)
            while (clips->GetSlotResource(handle))
                clips->Release(static_cast<std::int32_t>(handle));
        graphs.Unload();
        DataFolderTest::TearDown();
    }

    // The clip file animc writes from the description; empty when it fails.
    Bytes Compile(const std::string& description, int* status = nullptr)
    {
        const std::string name = "clip-" + std::to_string(++compiled);
        scratch.Write(name + ".txt", description);
        const int result = TestSupport::RunTool(
            "animc", TestSupport::Quote(scratch.Path(name + ".txt")) + " " + TestSupport::Quote(scratch.Path(name + ".anim")));
        if (status)
            *status = result;
        return result == 0 ? scratch.Read(name + ".anim") : Bytes();
    }
    // One pack holding the clips (pack path, file bytes).
    void PackClips(const std::vector<std::pair<std::string, Bytes>>& files)
    {
        std::vector<std::pair<std::string, std::string>> texts;
        for (const auto& [path, bytes] : files)
            texts.emplace_back(path, AsText(bytes));
        WritePack(texts);
    }
    // Compiles, packs under the path and acquires; -1 when any step fails.
    std::int32_t LoadClip(const std::string& path, const std::string& description)
    {
        const Bytes file = Compile(description);
        if (file.empty())
            return -1;
        PackClips({{path, file}});
        return clips->Acquire(path.c_str());
    }
    Anim::CAnim* Clip(std::int32_t handle) { return clips->GetResource(handle); }

    Anim::CAnimGraphManager graphs;
    Anim::CAnimManager* clips = nullptr;
    Anim::CAnimGraph graph{0, &graphs};
    int compiled = 0;
};

} // namespace AnimTest
