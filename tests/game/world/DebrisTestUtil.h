/*
 * SetUp builds a small world in which debris can be spawned and stepped: the physics world first,
 * then the pack, then the manager, and last a static floor body. TearDown takes the manager down
 * before the world, since the manager was given a pointer to it. The file list behind the pack is
 * kept, so a test can add entries and have the pack written again.
 */
#pragma once
// The debris fixture: two shard models compiled by modelc, the crate debris
// of the test data beside them in one pack, a client physics world with a
// floor, and a debris manager over it on the recording device.

#include "engine/resources/Model.h"
#include "game/world/Debris.h"
#include "game/world/DebrisInstance.h"
#include "game/world/DebrisManager.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"
#include "tests/engine/models/ModelTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace DebrisTest {

constexpr const char* kCrate = "Debris/Crate.def";
constexpr const char* kShardA = "Models/Debris/ShardA.mdl";
constexpr const char* kShardB = "Models/Debris/ShardB.mdl";

// A flat slab, and an upright post whose vertices centre on (0, 1, 0).
constexpr const char* kShardASource = "mesh\nbox 0.4 0.2 0.4\n";
constexpr const char* kShardBSource = "mesh\noffset 0 1 0\nbox 0.2 0.6 0.2\n";

// Reads a whole file below the source directory, in binary so that line ends stay as they are. A
// file that can't be opened gives an empty string and no error, so the caller has to check for
// that, as SetUp does.
inline std::string ReadSource(const std::string& path)
{
    std::ifstream in(std::string(FJT_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DebrisFixture : public ModelTest::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_TRUE(world.CreateWorld());
        const ModelTest::Bytes shardA = Compile(kShardASource);
        const ModelTest::Bytes shardB = Compile(kShardBSource);
        ASSERT_FALSE(shardA.empty());
        ASSERT_FALSE(shardB.empty());
        const std::string crate = ReadSource("tests/game/data/DataCommon/Debris/Crate.def");
        ASSERT_FALSE(crate.empty());
        files = {{kShardA, FontTest::AsText(shardA)}, {kShardB, FontTest::AsText(shardB)}, {kCrate, crate}};
        WritePack(files);
        manager = std::make_unique<CDebrisManager>(&world);
        ASSERT_TRUE(manager->Init());
        floorShape = world.CreateBoxShape({40.0f, 1.0f, 40.0f});
        floor = world.CreateBody(false, COLLISION_GROUP_STATIC_GROUND, 0, 0, floorShape, {0.0f, -0.5f, 0.0f},
                                 CQuaternion::IDENTITY, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0);
        ASSERT_NE(floor, nullptr);
    }
    void TearDown() override
    {
        manager.reset();
        world.DestroyBody(floor);
        // googletest runs TearDown even when an assertion stopped SetUp, so the shape may still be
        // null here.
        if (floorShape)
            floorShape->Release();
        world.DestroyWorld();
        ModelFixture::TearDown();
    }

    // Adds debris files to the test's pack.
    void AddFiles(const std::vector<std::pair<std::string, std::string>>& more)
    {
        // The whole list is written again, so the shards, the crate and files added earlier stay
        // in the pack.
        files.insert(files.end(), more.begin(), more.end());
        WritePack(files);
    }

    CDebris* Resource(std::int32_t handle) { return manager->GetResource(handle); }
    // Runs fixed steps of 1/30 s: Step(30) simulates one second, and a count of zero does nothing.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            world.Step(1.0f / 30.0f, true, false, CPhysicWorld::kEveryEntity);
    }

    CPhysicWorld world{false};
    std::unique_ptr<CDebrisManager> manager;
    CPhysicShape* floorShape = nullptr;
    CPhysicBody* floor = nullptr;
    std::vector<std::pair<std::string, std::string>> files;
};

// Lets a unique_ptr call Release on an instance where the default deleter would call delete.
struct SInstanceRelease {
    void operator()(CDebrisInstance* instance) const
    {
        if (instance)
            instance->Release();
    }
};
using InstanceRef = std::unique_ptr<CDebrisInstance, SInstanceRelease>;

} // namespace DebrisTest
