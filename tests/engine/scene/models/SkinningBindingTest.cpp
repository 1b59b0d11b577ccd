// Binding a skinned model checks the bone indices its skinning will read:
// one past the bones would index outside the skinning matrices.

#include "tests/engine/scene/models/ModelInstanceTestUtil.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace ModelInstanceTest;

namespace {

constexpr std::size_t kSkinnedStride = 76;
constexpr std::size_t kIndicesAt = 28;

std::size_t VertexData(const Bytes& file)
{
    for (const ModelTest::SResourceSpan& span : ModelTest::ListResources(file))
        if (span.tag == "VTXB")
            return span.offset + 32 + 32;
    return 0;
}

class SkinningBinding : public ModelInstanceFixture {};

} // namespace

TEST_F(SkinningBinding, BoneIndicesOutsideTheSkeletonAreRefused)
{
    struct SCase {
        const char* name;
        std::size_t vertex;
        std::size_t slot;
        std::uint8_t bone;
        bool accepted;
    };
    // The figure has four bones; its first vertices have one influence, the last ones three.
    const SCase cases[] = {
        {"last bone", 0, 0, 3, true},
        {"one past the bones", 0, 0, 4, false},
        {"far past the bones", 70, 1, 255, false},
        {"unused slot of a one-bone vertex", 0, 3, 4, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = Compile(kFigure);
        ASSERT_FALSE(file.empty());
        const std::size_t at = VertexData(file) + c.vertex * kSkinnedStride + kIndicesAt + c.slot;
        ASSERT_LT(at, file.size());
        file[at] = c.bone;
        WriteModels({{"Models/Test.mdl", file}});
        CModelInstance* instance = models->CreateInstanceByName("Models/Test.mdl", 0);
        EXPECT_EQ(instance != nullptr, c.accepted);
        if (instance)
            instance->Release();
        // A refused model stays refused for the next instance.
        if (!c.accepted) {
            EXPECT_EQ(models->CreateInstanceByName("Models/Test.mdl", 0), nullptr);
        }
        TexturesTest::ReleaseAll(*models);
    }
}
