// The front end's factories: a mode for every mode id and a state for every
// state id, the game owning and entering its own screens, and the game's
// fade-out ending a game that asked to leave.

#include "frontend/FrontEndStandins.h"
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

TEST_F(FrontEndFactory, TheGameAndTheTestSceneMakeTheirScreensAndEnterTheFirst)
{
    struct SRow {
        std::int32_t mode;
        std::int32_t first, last;
    };
    const SRow rows[] = {{MODE_MAIN, STATE_PLAYING, STATE_IN_GAME_MENU}, {MODE_TEST, 0, -1}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mode);
        std::unique_ptr<IGameMode> mode = CreateFrontEndGameMode(row.mode, client);
        ASSERT_TRUE(mode->Load());
        ASSERT_TRUE(mode->Init());
        EXPECT_EQ(mode->GetStateCount(), static_cast<std::size_t>(row.last - row.first + 1));
        for (std::int32_t id = kFirstStateId; id <= kLastStateId; ++id)
            EXPECT_EQ(mode->GetState(id) != nullptr, id >= row.first && id <= row.last) << id;
        ASSERT_EQ(mode->GetCurrentState() != nullptr, row.first != 0);
        if (row.first != 0) {
            EXPECT_EQ(mode->GetCurrentState()->GetStateId(), row.first);
        }
    }
}

TEST_F(FrontEndFactory, TheGamesFadeOutLeavesTheGameAtTheNextStepWhenAskedTo)
{
    auto mode = std::make_unique<CStandinFrontEndMode>(&client, MODE_MAIN);
    ASSERT_TRUE(mode->Load());
    ASSERT_TRUE(mode->Init());
    client.SetClientState(CLIENT_STATE_LEVEL);
    mode->SetAfterFadeAction(IMainGameMode::kAfterFadeDisconnect);
    mode->SetFade(IMainGameMode::kFadeOut);
    EXPECT_EQ(client.GetClientState(), CLIENT_STATE_LEVEL);
    mode->Update(1.0f / 30.0f);
    EXPECT_EQ(client.GetClientState(), CLIENT_STATE_IDLE);
    EXPECT_EQ(mode->GetFade(), IMainGameMode::kFadeHoldBlack);
    // A fade-out without an action only holds black.
    client.SetClientState(CLIENT_STATE_LEVEL);
    mode->SetFade(IMainGameMode::kFadeOut);
    mode->Update(1.0f / 30.0f);
    EXPECT_EQ(client.GetClientState(), CLIENT_STATE_LEVEL);
}

} // namespace
