// The front end's factories: a mode for every mode id and a state for every
// state id; the test scene owns no screen.

#include "frontend/GameModeFactory.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

namespace {

class FrontEndFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        previous = GetGameModeStateFactory();
        SetGameModeStateFactory(&CreateFrontEndState);
    }
    void TearDown() override { SetGameModeStateFactory(previous); }

    FGameModeStateFactory previous = nullptr;
    CStandinClientServices services;
    CClient client{nullptr, &services};
};

TEST_F(FrontEndFactory, EveryModeIdAndEveryStateIdHasItsObject)
{
    for (std::int32_t id = MODE_INTRO; id <= MODE_TEST; ++id) {
        std::unique_ptr<IGameMode> mode = CreateFrontEndGameMode(id, client);
        ASSERT_NE(mode, nullptr) << id;
        EXPECT_EQ(mode->GetModeId(), id);
        EXPECT_EQ(mode->GetClient(), &client);
        for (std::int32_t state = kFirstStateId; state <= kLastStateId; ++state) {
            std::unique_ptr<IGameModeState> made = CreateFrontEndState(state, *mode);
            ASSERT_NE(made, nullptr) << state;
            EXPECT_EQ(made->GetStateId(), state);
            EXPECT_EQ(made->GetGameMode(), mode.get());
        }
        EXPECT_EQ(CreateFrontEndState(0, *mode), nullptr);
        EXPECT_EQ(CreateFrontEndState(11, *mode), nullptr);
    }
    EXPECT_EQ(CreateFrontEndGameMode(MODE_NONE, client), nullptr);
    EXPECT_EQ(CreateFrontEndGameMode(5, client), nullptr);
}

TEST_F(FrontEndFactory, TheTestSceneOwnsNoScreen)
{
    // Without an engine its assets cannot load; it makes no screen either way.
    std::unique_ptr<IGameMode> mode = CreateFrontEndGameMode(MODE_TEST, client);
    EXPECT_FALSE(mode->Load());
    EXPECT_EQ(mode->GetStateCount(), 0u);
    EXPECT_EQ(mode->GetCurrentState(), nullptr);
}

} // namespace
