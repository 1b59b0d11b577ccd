#pragma once
// A fixture for tests over the shipped content: a server world started on it
// (seed 7) behind a recording server of the test's choice.

#include "core/files/FileSystem.h"
#include "game/components/ClientComponentDefs.h"
#include "game/world/World.h"
#include "tests/support/ShippedContent.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace TestSupport {

template <typename TServer = CRecordingWorldServer>
class CShippedWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenShippedContent(scratch));
        world.SetServer(&server);
        // The client-only blocks as the game's server thread reads them.
        ASSERT_TRUE(world.Init(7, &CreateClientComponentDef));
    }
    void TearDown() override
    {
        world.Clear();
        DestroyFileSystem();
    }

    FilesTest::CScratch scratch;
    TServer server;
    CWorld world;
};

} // namespace TestSupport
