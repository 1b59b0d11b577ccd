#pragma once
// Fixtures of the model tests: modelc runs, a walk over the resources of a
// compiled file, and the managers a model loads through (textures, particle
// systems, models) on the recording device.

#include "engine/device/RasterizerStateCache.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Model.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/RayManager.h"
#include "tests/engine/fonts/FontTestUtil.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ModelTest {

using Bytes = std::vector<unsigned char>;

struct SResourceSpan {
    std::string tag;
    std::size_t offset = 0; // of the header
    std::uint32_t dataSize = 0;
};

// The resources of a compiled file, one after the other.
inline std::vector<SResourceSpan> ListResources(const Bytes& file)
{
    std::vector<SResourceSpan> spans;
    for (std::size_t at = 0; at + 32 <= file.size();) {
        SResourceSpan span{std::string(file.begin() + at + 4, file.begin() + at + 8), at,
                           ReadLittleEndian32(file.data() + at + 12)};
        spans.push_back(span);
        at += 32 + span.dataSize;
    }
    return spans;
}

// Inserts bytes into a resource's data at offset, growing its data size.
inline void InsertIntoResource(Bytes& file, const SResourceSpan& span, std::size_t offset, const Bytes& bytes)
{
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(span.offset + 32 + offset), bytes.begin(), bytes.end());
    WriteLittleEndian32(file.data() + span.offset + 12, span.dataSize + static_cast<std::uint32_t>(bytes.size()));
}

inline void PutFloat(Bytes& file, std::size_t at, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteLittleEndian32(file.data() + at, bits);
}

// The rasterizer's model, particle-system, decal and ray managers.
class ModelFixture : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        cache = rasterizer;
        particles = rasterizer->GetParticleSystemManager();
        models = rasterizer->GetModelManager();
        decals = rasterizer->GetDecalManager();
        rays = rasterizer->GetRayManager();
        ASSERT_TRUE(particles && models && decals && rays);
    }
    void TearDown() override
    {
        if (models) {
            TexturesTest::ReleaseAll(*models);
            TexturesTest::ReleaseAll(*rays);
            TexturesTest::ReleaseAll(*decals);
            TexturesTest::ReleaseAll(*particles);
        }
        models = nullptr;
        FontFixture::TearDown();
    }
    // Compiles a description; gives the model file's bytes (empty on failure).
    Bytes Compile(const std::string& description)
    {
        static int counter = 0;
        const std::string name = "model-" + std::to_string(++counter);
        scratch.Write(name + ".txt", description);
        if (FontTest::RunTool("modelc", "'" + scratch.Path(name + ".txt") + "' '" + scratch.Path(name + ".mdl") + "'") != 0)
            return {};
        return scratch.Read(name + ".mdl");
    }
    Engine::CModel* Model(std::int32_t handle) { return models->GetResource(handle); }

    Engine::CRasterizerStateCache* cache = nullptr;
    Engine::CParticleSystemManager* particles = nullptr;
    Engine::CModelManager* models = nullptr;
    Engine::CDecalManager* decals = nullptr;
    Engine::CRayManager* rays = nullptr;
};

} // namespace ModelTest
